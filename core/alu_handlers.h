// The handlers of the data ALU operations, one per operation family; the
// table `core_alu_ops` (alu_table.cpp) binds them to the operation codes.
#pragma once

#include "core/alu.h"

// Nothing happens: none, illegal, move, vsl.
void alu_run_nothing(alu_ctx &c, uint32_t &img);

// Additions and subtractions (alu_arith.cpp).
void alu_run_add(alu_ctx &c, uint32_t &img);
void alu_run_adc(alu_ctx &c, uint32_t &img);
void alu_run_addl(alu_ctx &c, uint32_t &img);
void alu_run_addr(alu_ctx &c, uint32_t &img);
void alu_run_sub(alu_ctx &c, uint32_t &img);
void alu_run_sbc(alu_ctx &c, uint32_t &img);
void alu_run_subl(alu_ctx &c, uint32_t &img);
void alu_run_subr(alu_ctx &c, uint32_t &img);
void alu_run_inc(alu_ctx &c, uint32_t &img);
void alu_run_dec(alu_ctx &c, uint32_t &img);
void alu_run_abs(alu_ctx &c, uint32_t &img);
void alu_run_neg(alu_ctx &c, uint32_t &img);
void alu_run_clr(alu_ctx &c, uint32_t &img);
void alu_run_rnd(alu_ctx &c, uint32_t &img);
void alu_run_tfr(alu_ctx &c, uint32_t &img);

// Compares and selections (alu_compare.cpp).
void alu_run_cmp(alu_ctx &c, uint32_t &img);
void alu_run_cmpm(alu_ctx &c, uint32_t &img);
void alu_run_cmpu(alu_ctx &c, uint32_t &img);
void alu_run_tst(alu_ctx &c, uint32_t &img);
void alu_run_max(alu_ctx &c, uint32_t &img);
void alu_run_maxm(alu_ctx &c, uint32_t &img);

// Multiplier and division step (alu_mul.cpp).
void alu_run_mac(alu_ctx &c, uint32_t &img);
void alu_run_macr(alu_ctx &c, uint32_t &img);
void alu_run_mpy(alu_ctx &c, uint32_t &img);
void alu_run_mpyr(alu_ctx &c, uint32_t &img);
void alu_run_dmacss(alu_ctx &c, uint32_t &img);
void alu_run_dmacsu(alu_ctx &c, uint32_t &img);
void alu_run_dmacuu(alu_ctx &c, uint32_t &img);
void alu_run_mpysu(alu_ctx &c, uint32_t &img);
void alu_run_mpyuu(alu_ctx &c, uint32_t &img);
void alu_run_macsu(alu_ctx &c, uint32_t &img);
void alu_run_macuu(alu_ctx &c, uint32_t &img);
void alu_run_div(alu_ctx &c, uint32_t &img);

// Shifts of the whole accumulator (alu_shift.cpp).
void alu_run_asl(alu_ctx &c, uint32_t &img);
void alu_run_asr(alu_ctx &c, uint32_t &img);
void alu_run_asl_n(alu_ctx &c, uint32_t &img);
void alu_run_asr_n(alu_ctx &c, uint32_t &img);
void alu_run_norm(alu_ctx &c, uint32_t &img);
void alu_run_normf(alu_ctx &c, uint32_t &img);

// Operations on the middle word (alu_logic.cpp).
void alu_run_and(alu_ctx &c, uint32_t &img);
void alu_run_or(alu_ctx &c, uint32_t &img);
void alu_run_eor(alu_ctx &c, uint32_t &img);
void alu_run_not(alu_ctx &c, uint32_t &img);
void alu_run_lsl(alu_ctx &c, uint32_t &img);
void alu_run_lsr(alu_ctx &c, uint32_t &img);
void alu_run_rol(alu_ctx &c, uint32_t &img);
void alu_run_ror(alu_ctx &c, uint32_t &img);
void alu_run_lsl_n(alu_ctx &c, uint32_t &img);
void alu_run_lsr_n(alu_ctx &c, uint32_t &img);

// Bit fields and counts (alu_field.cpp).
void alu_run_extract(alu_ctx &c, uint32_t &img);
void alu_run_extractu(alu_ctx &c, uint32_t &img);
void alu_run_insert(alu_ctx &c, uint32_t &img);
void alu_run_merge(alu_ctx &c, uint32_t &img);
void alu_run_clb(alu_ctx &c, uint32_t &img);
