// Execution kinds of decoded instructions.
//
// The decoder gives every instruction one `insn_kind`; the fast simulator has
// one handler per kind.  Kinds 13 (`if`) and 14 (`ifu`) appear only in the
// `form` of a decoded instruction, which then carries the kind of its data-ALU
// operation.  Kinds 95-101 are never decoded: the instruction statistics use
// them for forms they count apart.
#pragma once

#include <cstdint>

enum insn_kind : int32_t {
    insn_none = 0,
    insn_andi = 1,
    insn_bchg = 2,
    insn_bclr = 3,
    insn_brkcc = 4,
    insn_bset = 5,
    insn_btst = 6,
    insn_debug = 7,
    insn_do = 8,
    insn_doforever = 9,
    insn_dor = 10,
    insn_dorforever = 11,
    insn_enddo = 12,
    insn_if = 13,
    insn_ifu = 14,
    insn_illegal = 15,
    insn_jmp = 16,
    insn_jclr = 17,
    insn_jsclr = 18,
    insn_jset = 19,
    insn_jsr = 20,
    insn_jsset = 21,
    insn_lra = 22,
    insn_lua = 23,
    insn_vsl = 24,
    insn_nop = 25,
    insn_norm = 26,
    insn_ori = 27,
    insn_pflush = 28,
    insn_pflushun = 29,
    insn_pfree = 30,
    insn_plock = 31,
    insn_plockr = 32,
    insn_punlock = 33,
    insn_punlockr = 34,
    insn_rep = 35,
    insn_reset = 36,
    insn_rti = 37,
    insn_rts = 38,
    insn_stop = 39,
    insn_tcc = 40,
    insn_wait = 41,
    insn_trap = 42,
    insn_bra = 43,
    insn_bsr = 44,
    insn_brclr = 45,
    insn_bsclr = 46,
    insn_brset = 47,
    insn_bsset = 48,
    insn_abs = 49,
    insn_adc = 50,
    insn_add = 51,
    insn_addl = 52,
    insn_addr = 53,
    insn_and = 54,
    insn_asl = 55,
    insn_asr = 56,
    insn_clb = 57,
    insn_clr = 58,
    insn_cmp = 59,
    insn_cmpm = 60,
    insn_cmpu = 61,
    insn_dec = 62,
    insn_div = 63,
    insn_dmac = 64,
    insn_eor = 65,
    insn_extract = 66,
    insn_extractu = 67,
    insn_inc = 68,
    insn_insert = 69,
    insn_lsl = 70,
    insn_lsr = 71,
    insn_mac = 72,
    insn_maci = 73,
    insn_macr = 74,
    insn_macri = 75,
    insn_max = 76,
    insn_merge = 77,
    insn_mpy = 78,
    insn_mpyi = 79,
    insn_mpyr = 80,
    insn_mpyri = 81,
    insn_neg = 82,
    insn_normf = 83,
    insn_not = 84,
    insn_or = 85,
    insn_rnd = 86,
    insn_rol = 87,
    insn_ror = 88,
    insn_sbc = 89,
    insn_sub = 90,
    insn_subl = 91,
    insn_subr = 92,
    insn_tfr = 93,
    insn_tst = 94,
    insn_jcc = 95,    // statistics only
    insn_jscc = 96,   // statistics only
    insn_bcc = 97,    // statistics only
    insn_bscc = 98,   // statistics only
    insn_movec = 99,  // statistics only
    insn_movem = 100, // statistics only
    insn_movep = 101, // statistics only
};

constexpr int insn_kind_decoded_count = 95; // kinds 0-94
constexpr int insn_kind_count = 102;        // kinds 0-101

// The name table: the names of kinds 0-94, an entry "ERROR" that no kind
// uses, then the names of kinds 95-101 (so those read one entry further on).
// clang-format off
inline constexpr const char *insn_kind_names[insn_kind_count + 1] = {
    "none", "andi", "bchg", "bclr", "brkcc", "bset", "btst", "debug", "do", "doforever", "dor",
    "dorforever", "enddo", "if", "ifu", "illegal", "jmp", "jclr", "jsclr", "jset", "jsr",
    "jsset", "lra", "lua", "vsl", "nop", "norm", "ori", "pflush", "pflushun", "pfree", "plock",
    "plockr", "punlock", "punlockr", "rep", "reset", "rti", "rts", "stop", "tcc", "wait",
    "trap", "bra", "bsr", "brclr", "bsclr", "brset", "bsset", "abs", "adc", "add", "addl",
    "addr", "and", "asl", "asr", "clb", "clr", "cmp", "cmpm", "cmpu", "dec", "div", "dmac",
    "eor", "extract", "extractu", "inc", "insert", "lsl", "lsr", "mac", "maci", "macr", "macri",
    "max", "merge", "mpy", "mpyi", "mpyr", "mpyri", "neg", "normf", "not", "or", "rnd", "rol",
    "ror", "sbc", "sub", "subl", "subr", "tfr", "tst", "ERROR", "jcc", "jscc", "bcc", "bscc",
    "movec", "movem", "movep",
};
// clang-format on
