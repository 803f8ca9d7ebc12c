// Field helpers of the instruction decoder's extractors: bit fields, the
// register-code tables that opcode fields index, and builders of operand
// descriptors.  Only the decoder's own files include this header.
//
// The 6-bit effective-address field MMMRRR (bits 8-13 in most classes):
//
//     MMM  0 (Rn)-Nn  1 (Rn)+Nn  2 (Rn)-  3 (Rn)+  4 (Rn)  5 (Rn+Nn)  7 -(Rn)
//     MMM  6  RRR 0: absolute address in the extension word
//             RRR 4: immediate in the extension word
//
// The parallel moves also use a 5-bit short form MMRRR: MM 0 is MMM 4, MM 1-3
// are MMM 1-3.
#pragma once

#include <cstdint>

#include "core/core_reg.h"
#include "core/insn_decode.h"

// op[hi:lo]
constexpr uint32_t op_bits(uint32_t op, int hi, int lo) {
    return (op >> lo) & ((1u << (hi - lo + 1)) - 1);
}
constexpr uint32_t op_bit(uint32_t op, int n) {
    return (op >> n) & 1;
}

// The 6-bit register field.  Codes that name no register give 0.
// clang-format off
inline constexpr int32_t insn_reg6[64] = {
    reg_none, reg_none, reg_none, reg_none, reg_x0,   reg_x1,   reg_y0,   reg_y1,   //  0- 7
    reg_a0,   reg_b0,   reg_a2,   reg_b2,   reg_a1,   reg_b1,   reg_a,    reg_b,    //  8-15
    reg_r0,   reg_r1,   reg_r2,   reg_r3,   reg_r4,   reg_r5,   reg_r6,   reg_r7,   // 16-23
    reg_n0,   reg_n1,   reg_n2,   reg_n3,   reg_n4,   reg_n5,   reg_n6,   reg_n7,   // 24-31
    reg_m0,   reg_m1,   reg_m2,   reg_m3,   reg_m4,   reg_m5,   reg_m6,   reg_m7,   // 32-39
    reg_none, reg_none, reg_ep,   reg_none, reg_none, reg_none, reg_none, reg_none, // 40-47
    reg_vba,  reg_sc,   reg_none, reg_none, reg_none, reg_none, reg_none, reg_none, // 48-55
    reg_sz,   reg_sr,   reg_omr,  reg_sp,   reg_ssh,  reg_ssl,  reg_la,   reg_lc,   // 56-63
};
// clang-format on

// Register field tables (see the extractors for which field indexes which).
inline constexpr int32_t insn_dual_x_regs[4] = {reg_x0, reg_x1, reg_a, reg_b};
inline constexpr int32_t insn_dual_y_regs[4] = {reg_y0, reg_y1, reg_a, reg_b};
inline constexpr int32_t insn_shift_src[8] = {reg_none, reg_none, reg_a1, reg_b1,
                                              reg_x0,   reg_y0,   reg_x1, reg_y1};
inline constexpr int32_t insn_insert_src[8] = {reg_none, reg_none, reg_a0, reg_b0,
                                               reg_x0,   reg_y0,   reg_x1, reg_y1};
inline constexpr int32_t insn_div_src[4] = {reg_x0, reg_y0, reg_x1, reg_y1};
inline constexpr int32_t insn_mpy_shift_src[4] = {reg_y1, reg_x0, reg_y0, reg_x1};
inline constexpr int32_t insn_ctrl_regs[4] = {reg_mr, reg_ccr, reg_omr_low, reg_eom};

// Long-move register pairs by LLL: the register of the X word, of the Y word.
struct insn_reg_pair {
    int32_t first, second;
};
inline constexpr insn_reg_pair insn_long_pairs[8] = {
    {reg_a1, reg_a0},
    {reg_b1, reg_b0},
    {reg_x1, reg_x0},
    {reg_y1, reg_y0},
    {reg_a_lim_hi, reg_a_lim_lo},
    {reg_b_lim_hi, reg_b_lim_lo},
    {reg_a, reg_b},
    {reg_b, reg_a},
};

// Multiply source pairs by QQQQ (QQQ uses the first eight).
inline constexpr insn_reg_pair insn_mpy_pairs[16] = {
    {reg_x0, reg_x0}, {reg_y0, reg_y0}, {reg_x1, reg_x0}, {reg_y1, reg_y0},
    {reg_x0, reg_y1}, {reg_y0, reg_x0}, {reg_x1, reg_y0}, {reg_y1, reg_x1},
    {reg_x1, reg_x1}, {reg_y1, reg_y1}, {reg_x0, reg_x1}, {reg_y0, reg_y1},
    {reg_y1, reg_x0}, {reg_x0, reg_y0}, {reg_y0, reg_x1}, {reg_x1, reg_y1},
};

inline constexpr insn_kind insn_mpy_kinds[4] = {insn_mpy, insn_mpyr, insn_mac, insn_macr};
inline constexpr insn_kind insn_mpyi_kinds[4] = {insn_mpyi, insn_mpyri, insn_maci, insn_macri};
inline constexpr insn_kind insn_imm_alu_kinds[8] = {insn_add, insn_none, insn_or,  insn_eor,
                                                    insn_sub, insn_cmp,  insn_and, insn_none};

constexpr int32_t insn_acc(uint32_t bit) {
    return bit ? reg_b : reg_a;
}
constexpr int32_t insn_rn(uint32_t n) {
    return reg_r0 + int32_t(n & 7);
}
constexpr int32_t insn_xy(uint32_t bit) {
    return bit ? ops_y : ops_x;
}

// Compare and transfer source (3-bit field): a source equal to the destination
// accumulator becomes the other one, so field 0 names the other accumulator.
constexpr int32_t insn_cmp_src(uint32_t field, int32_t dest) {
    constexpr int32_t table[8] = {reg_a,  reg_none, reg_none, reg_none,
                                  reg_x0, reg_y0,   reg_x1,   reg_y1};
    int32_t r = table[field & 7];
    return r == dest ? reg_b : r;
}

// --- operand builders -----------------------------------------------------

constexpr insn_operand opnd_reg(int32_t reg) {
    return {.mode = opm_register, .reg = reg};
}
constexpr insn_operand opnd_imm(int32_t value) {
    return {.mode = opm_immediate, .value = value};
}
constexpr insn_operand opnd_abs(int32_t value, int32_t space = ops_none) {
    return {.mode = opm_absolute, .value = value, .space = space};
}

// The extension word, consumed.
int32_t insn_take_ext(decoded_insn &d);

// The address-field rule on a 6-bit field MMMRRR, in `space`.
insn_operand opnd_ea(decoded_insn &d, uint32_t field, int32_t space = ops_none);
// The same for the 5-bit short form MMRRR of the parallel moves.
insn_operand opnd_ea_short(uint32_t field, int32_t space);

// A memory-register transfer into the pair starting at move_operand[first]:
// memory to register when `to_reg` is 1, register to memory otherwise.
void insn_put_transfer(decoded_insn &d, int first, const insn_operand &mem, const insn_operand &reg,
                       uint32_t to_reg);
// move_operand[first] to move_operand[first + 1].
void insn_put_move(decoded_insn &d, int first, const insn_operand &src, const insn_operand &dst);

// The data-ALU field rule on op[7:0] of the parallel-move classes.
void core_decode_alu_field(uint32_t op, decoded_insn &d);
