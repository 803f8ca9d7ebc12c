// The data-ALU pipeline of the cycle model: the data ALU with the parallel
// moves that read and write its registers, evaluated in the second pass of
// each half-cycle (phases 0x1100 and 0x10200), in a full and a hold
// variant per half.
//
// An operation whose opcode word is decoded in the first half of cycle n
// moves through the stages
//
//     cycle   n           n+1               n+2
//     first   decode      stage 2           stage 3
//             (aluop_d)   (aluop_2, opnd_2  (aluop_4, opnd_4)
//                          read here)
//     second  stage 1     stage 2           execute and write-back
//             (aluop_1)   (aluop_3, opnd_3) (aluop_x, opnd_x)
//
// one more half-cycle for every half in which it is held.  A move's
// source register is read in the second half after its code's first-half
// latch (and driven onto the data words in the first half after that);
// its destination is written in the second half two latches after its
// code entered.  An accumulator that the executing operation writes is
// forwarded: to the operation behind it (through opnd_2) and to a move
// that reads it (with the result's own limit test).
//
// The evaluations allocate nothing and report nothing; registers are read
// and written through core_read_reg and core_write_reg of the bound core.
#pragma once

#include <cstdint>

#include "pipeline/cycle_ctx.h"

// Picks the evaluator: half_mask bits 0-1 (first half) run the first-half
// evaluators, otherwise the second-half ones; full_eval 0 runs the hold
// variant (the half is held: mcdis0 in the first half, mcdis1 in the
// second).
void pipe_stage_dispatch_a(cycle_ctx *ctx, int full_eval);
// The inputs of the data-ALU stage from the rest of the pipeline: the
// move codes of the register-code chain, the move routes of the bus
// port's stage pair and the sr samples.  The stage evaluations call it
// before the data-ALU stage.
void pipe_dalu_inputs(cycle_ctx *ctx);
// The move hazards the data-ALU stage found, to the bus port's stage pair.
void pipe_dalu_outputs(cycle_ctx *ctx);

void pipe_dalu_first(cycle_ctx *ctx);
void pipe_dalu_first_hold(cycle_ctx *ctx);
void pipe_dalu_second(cycle_ctx *ctx);
void pipe_dalu_second_hold(cycle_ctx *ctx);

// The one-hot register decoders: each clears its fourteen next flags and,
// for a valid code naming a register, sets that register's flag.
//     xsrc  from xsrc_code_n (valid: its bit 4)
//     ysrc  from ysrc_code_n (valid: its bit 4)
//     xdst  from xdst_code   (valid: xdst_valid_n)
//     ydst  from ydst_code   (valid: ydst_valid_n)
void pipe_decode_xsrc(cycle_ctx *ctx);
void pipe_decode_ysrc(cycle_ctx *ctx);
void pipe_decode_xdst(cycle_ctx *ctx);
void pipe_decode_ydst(cycle_ctx *ctx);

// The flag of dalu_reg_flags that a 4-bit move code sets (null for the
// codes 0 and 1, which name no register).
uint8_t dalu_reg_flags::*pipe_dalu_flag_of(uint32_t code);
