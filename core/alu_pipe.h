// The data ALU as the cycle-accurate model drives it, on the cycle context:
// the decode-stage enables of an operation and the execute stage.
//
// An operand latch (`opnd_x`, `opnd_2`) is six words:
//
//   [0] dst low  [1] dst middle  [2] dst extension
//   [3] src low  [4] src middle  [5] src extension
#pragma once

#include "pipeline/cycle_ctx.h"

enum alu_opnd_word : unsigned {
    opnd_dst_low,
    opnd_dst_mid,
    opnd_dst_ext,
    opnd_src_low,
    opnd_src_mid,
    opnd_src_ext,
};

// Sets the decode-stage signals op_*_d of the operation in `aluop_d` (all
// cleared first): which registers it reads, whether it writes a or b, and
// what kind of operand its first source is.
void core_alu_pipeline_setup(cycle_ctx *ctx);

// The execute stage: runs `aluop_x` on `opnd_x` under the status word
// `alu_sr` (image layout) into `alu_res_*`, forwards the result to the
// operation in stage 2 (`opnd_2`) and to the move data latches, and reports
// the condition-code changes (`alu_ccr_*`, `sig.alu_*_upd` ...).  It never
// writes sr: the model applies the report.
void core_alu_pipeline_stage(cycle_ctx *ctx);
