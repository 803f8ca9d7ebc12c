// Condition codes of the conditional instructions (jcc, jscc, bcc, bscc, tcc,
// brkcc, debugcc, trapcc and the conditional forms of if).
//
// The 4-bit field is evaluated on the condition-code byte of sr:
//
//      bit   6   5   4   3   2   1   0
//            L   E   U   N   Z   V   C
//
// Code c + 8 is always the negation of code c.
#pragma once

#include <cstdint>

enum cond_code : int32_t {
    cc_cc = 0, // also hs
    cc_ge = 1,
    cc_ne = 2, // also neq
    cc_pl = 3,
    cc_nn = 4,
    cc_ec = 5,
    cc_lc = 6,
    cc_gt = 7,
    cc_cs = 8, // also lo
    cc_lt = 9,
    cc_eq = 10,
    cc_mi = 11,
    cc_nr = 12,
    cc_es = 13,
    cc_ls = 14,
    cc_le = 15,
    cc_always = 16, // decoded instructions: no condition
};

// Condition-code flag bits of sr.
enum ccr_flag : uint32_t {
    ccr_c = 0x01,
    ccr_v = 0x02,
    ccr_z = 0x04,
    ccr_n = 0x08,
    ccr_u = 0x10,
    ccr_e = 0x20,
    ccr_l = 0x40,
};

struct cond_code_row {
    cond_code code;
    const char *name;  // as the assembler and disassembler write it
    const char *alias; // the other spelling the assembler accepts, or nullptr
};

// clang-format off
inline constexpr cond_code_row cond_codes[16] = {
    {.code = cc_cc, .name = "cc", .alias = "hs"},
    {.code = cc_ge, .name = "ge", .alias = nullptr},
    {.code = cc_ne, .name = "ne", .alias = "neq"},
    {.code = cc_pl, .name = "pl", .alias = nullptr},
    {.code = cc_nn, .name = "nn", .alias = nullptr},
    {.code = cc_ec, .name = "ec", .alias = nullptr},
    {.code = cc_lc, .name = "lc", .alias = nullptr},
    {.code = cc_gt, .name = "gt", .alias = nullptr},
    {.code = cc_cs, .name = "cs", .alias = "lo"},
    {.code = cc_lt, .name = "lt", .alias = nullptr},
    {.code = cc_eq, .name = "eq", .alias = nullptr},
    {.code = cc_mi, .name = "mi", .alias = nullptr},
    {.code = cc_nr, .name = "nr", .alias = nullptr},
    {.code = cc_es, .name = "es", .alias = nullptr},
    {.code = cc_ls, .name = "ls", .alias = nullptr},
    {.code = cc_le, .name = "le", .alias = nullptr},
};
// clang-format on

// 1 when condition `code` holds on the low byte of `sr`, else 0.  Codes 16
// and above (unconditional) always hold.
int core_cc_true(uint32_t sr, int32_t code);
