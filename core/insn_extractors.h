// The field extractors of the instruction decoder, one per instruction form
// (several classes that differ only in a field share one).  The table that
// assigns them to classes is core/insn_decoders.cpp.
#pragma once

#include <cstdint>

#include "core/insn_decode.h"

// Parallel moves (each also decodes the data-ALU byte).
void x_dual_move(uint32_t op, decoded_insn &d);
void x_xy_move_ea(uint32_t op, decoded_insn &d);
void x_xy_move_abs(uint32_t op, decoded_insn &d);
void x_long_move_ea(uint32_t op, decoded_insn &d);
void x_long_move_abs(uint32_t op, decoded_insn &d);
void x_imm_move_short(uint32_t op, decoded_insn &d);
void x_reg_move(uint32_t op, decoded_insn &d);
void x_ea_update(uint32_t op, decoded_insn &d);
void x_alu_only(uint32_t op, decoded_insn &d);
void x_acc_x0_y_move(uint32_t op, decoded_insn &d);
void x_x_move_acc_y0(uint32_t op, decoded_insn &d);
void x_y0_acc_y_move(uint32_t op, decoded_insn &d);
void x_acc_x_move_x0(uint32_t op, decoded_insn &d);
void x_if(uint32_t op, decoded_insn &d);

// Bit instructions, by the form of the tested operand.
void x_bit_ea(uint32_t op, decoded_insn &d);
void x_bit_abs(uint32_t op, decoded_insn &d);
void x_bit_io(uint32_t op, decoded_insn &d);
void x_bit_io2(uint32_t op, decoded_insn &d);
void x_bit_reg(uint32_t op, decoded_insn &d);

// Jumps, branches and conditional transfers.
void x_jump_short(uint32_t op, decoded_insn &d);
void x_jump_ea(uint32_t op, decoded_insn &d);
void x_branch_reg(uint32_t op, decoded_insn &d);
void x_branch_long(uint32_t op, decoded_insn &d);
void x_branch_short(uint32_t op, decoded_insn &d);
void x_trap_brk(uint32_t op, decoded_insn &d);
void x_debug(uint32_t op, decoded_insn &d);
void x_tcc_alu(uint32_t op, decoded_insn &d);
void x_tcc_regs(uint32_t op, decoded_insn &d);

// Moves that are not parallel moves.
void x_movep_ea(uint32_t op, decoded_insn &d);
void x_movep2_ea(uint32_t op, decoded_insn &d);
void x_movep_p(uint32_t op, decoded_insn &d);
void x_movep2_p(uint32_t op, decoded_insn &d);
void x_movep_reg(uint32_t op, decoded_insn &d);
void x_movep2_reg(uint32_t op, decoded_insn &d);
void x_move_p_ea(uint32_t op, decoded_insn &d);
void x_move_p_abs(uint32_t op, decoded_insn &d);
void x_movec_ea(uint32_t op, decoded_insn &d);
void x_movec_abs(uint32_t op, decoded_insn &d);
void x_movec_imm(uint32_t op, decoded_insn &d);
void x_movec_reg(uint32_t op, decoded_insn &d);
void x_move_disp_short(uint32_t op, decoded_insn &d);
void x_move_disp_long(uint32_t op, decoded_insn &d);
void x_lua_ea(uint32_t op, decoded_insn &d);
void x_lua_disp(uint32_t op, decoded_insn &d);
void x_lra_reg(uint32_t op, decoded_insn &d);
void x_lra_long(uint32_t op, decoded_insn &d);
void x_andi_ori(uint32_t op, decoded_insn &d);
void x_vsl(uint32_t op, decoded_insn &d);

// Loops: rep (count only), do and dor (count and loop end).
void x_loop_imm(uint32_t op, decoded_insn &d);
void x_loop_reg(uint32_t op, decoded_insn &d);
void x_loop_ea(uint32_t op, decoded_insn &d);
void x_loop_abs(uint32_t op, decoded_insn &d);
void x_do_forever(uint32_t op, decoded_insn &d);

// Stand-alone data-ALU instructions.
void x_norm(uint32_t op, decoded_insn &d);
void x_div(uint32_t op, decoded_insn &d);
void x_inc_dec(uint32_t op, decoded_insn &d);
void x_ashift_imm(uint32_t op, decoded_insn &d);
void x_ashift_reg(uint32_t op, decoded_insn &d);
void x_lshift_imm(uint32_t op, decoded_insn &d);
void x_lshift_reg(uint32_t op, decoded_insn &d);
void x_extract_reg(uint32_t op, decoded_insn &d);
void x_extract_imm(uint32_t op, decoded_insn &d);
void x_insert_reg(uint32_t op, decoded_insn &d);
void x_insert_imm(uint32_t op, decoded_insn &d);
void x_merge_normf(uint32_t op, decoded_insn &d);
void x_clb(uint32_t op, decoded_insn &d);
void x_alu_imm_short(uint32_t op, decoded_insn &d);
void x_alu_imm_long(uint32_t op, decoded_insn &d);
void x_cmpu(uint32_t op, decoded_insn &d);
void x_mpy_imm5(uint32_t op, decoded_insn &d);
void x_mpyi(uint32_t op, decoded_insn &d);
void x_dmac(uint32_t op, decoded_insn &d);

// Instructions without fields, and cache control.
void x_none(uint32_t op, decoded_insn &d);
void x_cache(uint32_t op, decoded_insn &d);
void x_plockr(uint32_t op, decoded_insn &d);
void x_plock(uint32_t op, decoded_insn &d);
