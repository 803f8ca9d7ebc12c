// The handler of each phase of the ring (internal to the ring).
#pragma once

#include "pipeline/cycle_ctx.h"

void pipe_phase_0500(cycle_ctx *ctx);
void pipe_phase_0900(cycle_ctx *ctx);
void pipe_phase_1100(cycle_ctx *ctx);
void pipe_phase_2100(cycle_ctx *ctx);
void pipe_phase_4200(cycle_ctx *ctx);
void pipe_phase_8200(cycle_ctx *ctx);
void pipe_phase_10200(cycle_ctx *ctx);
void pipe_phase_120200(cycle_ctx *ctx);

// End of cycle: the holds of the next cycle.
void pipe_update_hold(cycle_ctx *ctx);

// The stage evaluations the handlers run: the pipeline's own unless a
// test of the ring installs others (restored by passing null).
struct pipe_stage_evals {
    void (*full_a)(cycle_ctx *ctx); // first half, pipeline running
    void (*held_a)(cycle_ctx *ctx); // first half, mcdis0 set
    void (*full_b)(cycle_ctx *ctx); // second half, pipeline running
    void (*held_b)(cycle_ctx *ctx); // second half, mcdis1 set
};
void pipe_set_stage_evals(const pipe_stage_evals *e);
