// Internals of the disassembler shared by its generators: the token
// numbers, the token list under construction with its two short-address
// texts and five effective-address slots, and the per-class generator table.
//
// Token numbers (text in dis_tokens.cpp):
//   1-100 mnemonics and stems      101-116 conditions (101 + cond_code)
//   117-180 six-bit register field 181-188 long-move registers
//   189-192 / 193-196 X / Y registers of the two-move form
//   197-200 andi/ori control registers  217-219 ss su uu  226, 227 "0" "1"
//   228-245 punctuation and prefixes    246 the undecodable marker "U"
//   247-252 specials: following word, word + 1, short texts 1 and 2,
//           long pc-relative displacement (word, word + 1)
#pragma once

#include <cstdint>

enum dis_tok : uint16_t {
    tk_none = 0,
    tk_abs = 1, tk_adc, tk_add, tk_addl, tk_addr, tk_and, tk_andi, tk_asl, tk_asr, tk_bchg,
    tk_bclr, tk_bset, tk_btst, tk_clr, tk_cmp, tk_cmpm, tk_div, tk_do, tk_enddo, tk_eor,
    tk_j, tk_jclr, tk_jmp, tk_js, tk_jsclr, tk_jset, tk_jsr, tk_jsset, tk_lsl, tk_lsr,
    tk_lua, tk_mac, tk_macr, tk_move, tk_movec, tk_movep, tk_mpy, tk_mpyr, tk_neg, tk_nop,
    tk_norm, tk_not, tk_or, tk_ori, tk_rep, tk_reset, tk_rnd, tk_rol, tk_ror, tk_rti,
    tk_rts, tk_sbc, tk_start, tk_stop, tk_sub, tk_subl, tk_subr, tk_swi, tk_t, tk_tfr,
    tk_tst, tk_wait, tk_illegal, tk_inc, tk_dec, tk_debug, tk_bsset, tk_bsclr, tk_brset,
    tk_brclr, tk_bs, tk_b, tk_bsr, tk_bra, tk_dor, tk_merge, tk_clb, tk_if, tk_dot_u, tk_lra,
    tk_normf, tk_insert, tk_max, tk_maxm, tk_pflush, tk_pfree, tk_plock, tk_plockr,
    tk_punlock, tk_punlockr, tk_extractu, tk_extract, tk_trap, tk_i, tk_dmac, tk_brk,
    tk_forever, tk_cmpu, tk_pflushun, tk_vsl = 100,
    tk_cond = 101,   // + cond_code
    tk_reg6 = 117,   // + six-bit register code
    tk_lreg = 181,   // + LLL
    tk_xreg2 = 189,  // x0 x1 a b
    tk_yreg2 = 193,  // y0 y1 a b
    tk_ctlreg = 197, // mr ccr omr eom
    tk_ss = 217, tk_su, tk_uu, tk_x, tk_y,
    tk_neg_x0 = 222, tk_neg_x1, tk_neg_y0, tk_neg_y1,
    tk_zero = 226, tk_one,
    tk_comma = 228, tk_blank, tk_tab, tk_minus, tk_plus, tk_xmem, tk_ymem, tk_lmem, tk_pmem,
    tk_short, tk_long, tk_io, tk_imm, tk_imm_short, tk_imm_long, tk_lparen, tk_rparen,
    tk_star,
    tk_undef = 246,
    tk_word = 247,          // "$" and the following word; two words
    tk_word_plus1 = 248,    // "$" and the following word + 1; two words
    tk_short1 = 249,        // the first short-address text
    tk_short2 = 250,        // the second short-address text
    tk_rel_word = 251,      // following word as a pc-relative displacement
    tk_rel_word_plus1 = 252,
    tk_count = 253,
};

// Six-bit register codes used by name.
constexpr uint32_t reg6_x0 = 4, reg6_a0 = 8, reg6_a = 14, reg6_b = 15, reg6_r0 = 16,
                   reg6_n0 = 24;

// Effective-address slots and their mode words.
enum dis_slot : int { slot_p = 0, slot_x, slot_y, slot_x2, slot_y2, slot_count };
enum dis_slot_mode : uint32_t {
    sm_addr = 0x100,          // A: a short or I/O short address
    sm_word = 0x2000,         // the following word
    sm_word_plus1 = 0x4000,   // the following word + 1 (loop end)
    sm_field = 0x8000,        // low six bits: an effective-address field MMMRRR
    sm_lua = 0x10000,         // the updated register of lua: two-bit mode in bits 3-4
    sm_rel_short = 0x20000,   // pc + A
    sm_rel_word = 0x40000,    // pc + following word
    sm_disp_short = 0x80000,  // rR + A
    sm_rel_reg = 0x100000,    // pc + rR
    sm_disp_word = 0x200000,  // rR + following word
};

constexpr int dis_token_max = 48;

// The token list of one word under construction.
struct dis_build {
    uint16_t tok[dis_token_max];
    int count;
    char short_text[2][16];
    uint32_t slot_mode[slot_count];
    uint32_t slot_addr[slot_count];
    uint32_t slot_flags;  // dis_ea_flag bits
    bool maxm;            // print max as maxm (low byte $15)
};

void dis_put(dis_build *b, uint32_t token);
// Fills short text 0 or 1 with "$" and the value, and puts its token.
void dis_put_short(dis_build *b, int which, uint32_t value);
// Fills short text 0 or 1 with a short pc-relative text ("<*", "<*+$b7").
void dis_put_rel_short(dis_build *b, int which, int32_t disp);
// A six-bit effective-address field MMMRRR with its memory-space prefix
// (tk_none for none); an immediate long takes no prefix.
void dis_put_ea(dis_build *b, uint32_t field, uint32_t space_tok);
// The four address-register update texts of MMM 0-3 (lua, the address update).
void dis_put_update(dis_build *b, uint32_t mmm, uint32_t r);
void dis_set_slot(dis_build *b, int slot, uint32_t flag, uint32_t mode, uint32_t addr);

// Generators: write the tokens of word w (after the maxm substitution).
using dis_gen_fn = void (*)(uint32_t w, const struct dis_class_row &row, dis_build *b);

// One row per instruction class: its generator and the generator's
// parameters (a mnemonic or stem token and a form number).
struct dis_class_row {
    dis_gen_fn gen;
    uint16_t mnem;
    uint8_t form;
};

constexpr int dis_class_count = 206;
extern const dis_class_row dis_class_rows[dis_class_count];
extern const char *const dis_token_text[tk_count];

// The generators (dis_gen_move.cpp, dis_gen_flow.cpp, dis_gen_alu.cpp).
void dis_gen_dc(uint32_t w, const dis_class_row &row, dis_build *b);
void dis_gen_parallel(uint32_t w, const dis_class_row &row, dis_build *b);
void dis_gen_ctl_move(uint32_t w, const dis_class_row &row, dis_build *b);
void dis_gen_pmove(uint32_t w, const dis_class_row &row, dis_build *b);
void dis_gen_movep(uint32_t w, const dis_class_row &row, dis_build *b);
void dis_gen_disp_move(uint32_t w, const dis_class_row &row, dis_build *b);
void dis_gen_lua(uint32_t w, const dis_class_row &row, dis_build *b);
void dis_gen_lua_disp(uint32_t w, const dis_class_row &row, dis_build *b);
void dis_gen_bit(uint32_t w, const dis_class_row &row, dis_build *b);
void dis_gen_jump(uint32_t w, const dis_class_row &row, dis_build *b);
void dis_gen_branch(uint32_t w, const dis_class_row &row, dis_build *b);
void dis_gen_lra(uint32_t w, const dis_class_row &row, dis_build *b);
void dis_gen_loop(uint32_t w, const dis_class_row &row, dis_build *b);
void dis_gen_plain(uint32_t w, const dis_class_row &row, dis_build *b);
void dis_gen_cond(uint32_t w, const dis_class_row &row, dis_build *b);
void dis_gen_plock(uint32_t w, const dis_class_row &row, dis_build *b);
void dis_gen_plockr(uint32_t w, const dis_class_row &row, dis_build *b);
void dis_gen_tcc(uint32_t w, const dis_class_row &row, dis_build *b);
void dis_gen_andi(uint32_t w, const dis_class_row &row, dis_build *b);
void dis_gen_incdec(uint32_t w, const dis_class_row &row, dis_build *b);
void dis_gen_div(uint32_t w, const dis_class_row &row, dis_build *b);
void dis_gen_cmpu(uint32_t w, const dis_class_row &row, dis_build *b);
void dis_gen_vsl(uint32_t w, const dis_class_row &row, dis_build *b);
void dis_gen_shift(uint32_t w, const dis_class_row &row, dis_build *b);
void dis_gen_field(uint32_t w, const dis_class_row &row, dis_build *b);
void dis_gen_mpy_imm(uint32_t w, const dis_class_row &row, dis_build *b);
void dis_gen_mpyi(uint32_t w, const dis_class_row &row, dis_build *b);
void dis_gen_dmac(uint32_t w, const dis_class_row &row, dis_build *b);
void dis_gen_alu_imm(uint32_t w, const dis_class_row &row, dis_build *b);

// The data-ALU operation of the parallel family (low byte), with its
// trailing blank, or "move " for the byte 0.
void dis_put_alu(dis_build *b, uint32_t alu);

static_assert(tk_pflushun == 99 && tk_vsl == 100);
static_assert(tk_star == 245 && tk_zero == 226 && tk_ss == 217);

inline uint32_t bits(uint32_t w, int lo, int n) { return (w >> lo) & ((1u << n) - 1); }
inline uint32_t acc_tok(uint32_t bit) { return tk_reg6 + (bit ? reg6_b : reg6_a); }
inline uint32_t space_tok(uint32_t ybit) { return ybit ? tk_ymem : tk_xmem; }
inline int space_slot(uint32_t ybit) { return ybit ? slot_y : slot_x; }
inline uint32_t space_flag(uint32_t ybit) { return ybit ? 0x4u : 0x2u; }

// Form numbers of the generators that serve several classes.
enum dis_form : uint8_t {
    // parallel moves
    pm_two = 0, pm_ea, pm_short, pm_long_ea, pm_long_short, pm_imm, pm_reg, pm_update, pm_none,
    pm_if, pm_acc_x, pm_x_acc, pm_y0_acc, pm_acc_x0,
    // control-register moves
    cm_ea = 0, cm_short, cm_imm, cm_reg,
    // program-memory moves
    pv_ea = 0, pv_short,
    // peripheral moves, by class
    mp_65 = 0, mp_66, mp_67, mp_176, mp_177, mp_178, mp_179, mp_180,
    // displacement moves
    dm_short = 0, dm_long,
    // bit instructions: the tested operand
    bt_reg = 0, bt_ea, bt_aa, bt_pp, bt_qq,
    // jumps, branches, lra
    jf_short = 0, jf_ea,
    br_reg = 0, br_long, br_short,
    // loops
    lp_reg = 0, lp_ea, lp_imm, lp_short, lp_forever,
    // tcc
    tc_full = 0, tc_alu, tc_reg,
    // shifts
    sh_imm6 = 0, sh_reg3, sh_imm5, sh_reg2,
    // bit-field and normalisation
    fd_extract_imm = 0, fd_extract_reg, fd_insert_imm, fd_insert_reg, fd_merge, fd_clb,
    // immediate data-ALU forms
    ai_short = 0, ai_long,
};
