// Register numbers of the dogwood core register group.
//
// The number of a register is its row in the core group's register table and
// its word in the group's register block.  Numbers 0-66 are the registers the
// debugger shows; 67-104 are words the cycle model keeps for itself.  A few
// further codes exist only inside decoded instructions and the instruction-
// level model: they name pieces of sr and omr, the limited words of the
// accumulators, and the loop and pc bookkeeping of the fast simulator.
#pragma once

#include <cstdint>

enum core_reg : int32_t {
    reg_none = 0,
    reg_a = 1,
    reg_a0 = 2,
    reg_a1 = 3,
    reg_a2 = 4,
    reg_b = 5,
    reg_b0 = 6,
    reg_b1 = 7,
    reg_b2 = 8,
    reg_bcr = 9,
    reg_ep = 10,
    reg_iprc = 11,
    reg_iprp = 12,
    reg_la = 13,
    reg_lc = 14,
    reg_m0 = 15,
    reg_m1 = 16,
    reg_m2 = 17,
    reg_m3 = 18,
    reg_m4 = 19,
    reg_m5 = 20,
    reg_m6 = 21,
    reg_m7 = 22,
    reg_n0 = 23,
    reg_n1 = 24,
    reg_n2 = 25,
    reg_n3 = 26,
    reg_n4 = 27,
    reg_n5 = 28,
    reg_n6 = 29,
    reg_n7 = 30,
    reg_omr = 31,
    reg_pc = 32,
    reg_r0 = 33,
    reg_r1 = 34,
    reg_r2 = 35,
    reg_r3 = 36,
    reg_r4 = 37,
    reg_r5 = 38,
    reg_r6 = 39,
    reg_r7 = 40,
    reg_sc = 41,
    reg_sp = 42,
    reg_sr = 43,
    reg_ssh = 44,
    reg_ssl = 45,
    reg_sz = 46,
    reg_vba = 47,
    reg_x = 48,
    reg_x0 = 49,
    reg_x1 = 50,
    reg_y = 51,
    reg_y0 = 52,
    reg_y1 = 53,
    reg_ogdb = 54,
    reg_unused55 = 55, // " no reg" row
    reg_idr = 56,
    reg_pctl0 = 57,
    reg_pctl1 = 58,
    reg_par0 = 59,
    reg_par1 = 60,
    reg_par2 = 61,
    reg_par3 = 62,
    reg_bpmrg = 63,
    reg_bpmrl = 64,
    reg_bpmrh = 65,
    reg_misc = 66,

    // Codes of decoded instructions and the instruction-level model.
    reg_ccr = 80,        // low byte of sr (andi/ori target)
    reg_mr = 81,         // bits 8-15 of sr
    reg_saved_lc = 85,   // loop counter saved by rep
    reg_rep_active = 86, // a rep is in progress
    reg_insn_pc = 87,    // address of the executing instruction
    reg_next_pc = 88,    // address of the next instruction
    reg_a_lim_hi = 93,   // a through the limiter, high word (long moves)
    reg_b_lim_hi = 94,   // b through the limiter, high word
    reg_a_lim_lo = 95,   // a through the limiter, low word
    reg_b_lim_lo = 96,   // b through the limiter, low word
    reg_omr_low = 97,    // low byte of omr (shown as omr)
    reg_eom = 98,        // bits 8-15 of omr
};

// Rows of the core group's register table (debugger-visible registers).
constexpr int core_reg_count = 67;
// Words of the register block indexed by register number (0-104).
constexpr int core_reg_words = 105;

// r0-r7, n0-n7 and m0-m7 by address-register number 0-7.
constexpr core_reg core_reg_rn(int n) {
    return core_reg(reg_r0 + (n & 7));
}
constexpr core_reg core_reg_nn(int n) {
    return core_reg(reg_n0 + (n & 7));
}
constexpr core_reg core_reg_mn(int n) {
    return core_reg(reg_m0 + (n & 7));
}
// The 16-bit parts of the data registers (a0, a1, b0, b1, x0, x1, y0, y1),
// whose word sits in the upper 16 bits of the register's 24-bit word.
constexpr bool core_reg_is_data_part(uint32_t reg) {
    return reg == reg_a0 || reg == reg_a1 || reg == reg_b0 || reg == reg_b1 || reg == reg_x0 ||
           reg == reg_x1 || reg == reg_y0 || reg == reg_y1;
}
