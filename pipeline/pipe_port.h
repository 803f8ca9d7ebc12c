// The external bus port of the cycle model: what its stage pairs and the
// core's reset call.
#pragma once

#include "pipeline/cycle_ctx.h"

// The attribute answer for an access: area 0, static; the static and fast
// kinds follow the static-RAM wait-state field of bcr at every call.
void pipe_port_attr(cycle_ctx *ctx);

// The first-half stage pair: runs the port's evaluation of phase 0x500 or
// 0x1100 with half_mask telling the write-back which pass it is; other
// phases do nothing.
void pipe_stage_dispatch_b(cycle_ctx *ctx);
void pipe_bus_eval_0500(cycle_ctx *ctx);
void pipe_bus_eval_1100(cycle_ctx *ctx);
// The second-half stage pair: phases 0x4200 and 0x10200 likewise.
void pipe_stage_dispatch_c(cycle_ctx *ctx);
void pipe_bus_eval_4200(cycle_ctx *ctx);
void pipe_bus_eval_10200(cycle_ctx *ctx);
// The reset values of the port's signals (full reset and pipeline restart).
void pipe_reset_signals(cycle_ctx *ctx);
