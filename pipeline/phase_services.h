// Services of the other parts of the cycle model that the phase ring, the
// memory path and the instruction step call: the stage evaluations, the
// roll-back machinery, the bus switch and the instruction-level model.
// Those not built yet have stand-ins in pipeline/pipe_standins.cpp.
#pragma once

#include <cstdint>

#include "pipeline/cycle_ctx.h"

// Stage evaluations of the two half-cycles: full, and compact while held.
void pipe_eval_stage_a(cycle_ctx *ctx);
void pipe_eval_stage_a2(cycle_ctx *ctx);
void pipe_eval_stage_b(cycle_ctx *ctx);
void pipe_eval_stage_b2(cycle_ctx *ctx);

// Roll-back: pending edits, cycle stamps, instruction stamps and refill,
// the requests into the pipeline, the end of a cycle; the bus-read log.
void pipe_apply_edits(cycle_ctx *ctx);
void pipe_advance_stamp(cycle_ctx *ctx);
void pipe_count_instruction(cycle_ctx *ctx);
void pipe_clear_requests(cycle_ctx *ctx);
void pipe_end_cycle(cycle_ctx *ctx);
// The value of a logged bus read during a re-run; logs a read.
uint32_t pipe_event_take(cycle_ctx *ctx, uint32_t addr, int32_t space);
void pipe_event_post(cycle_ctx *ctx, uint32_t addr, uint32_t value, int32_t space);

// The bus switch moves freshly read data to its destinations: one pass;
// true when it stored a changed value into a word it also reads.
bool pipe_write_back(cycle_ctx *ctx);

// One instruction of the instruction-level model.  The three lockstep
// values are used only in the cycle model (fast_mode 0).
struct pipe_step_args {
    cycle_ctx *ctx;
    uint32_t addr;       // fetch address
    uint32_t word1;      // instruction word
    uint32_t word2;      // the following word
    uint32_t irq_long;   // the completing instruction runs an interrupt sequence
    uint32_t irq_return; // its return pc
    uint32_t irq_level;  // the level arbitration returned, 0 none
    uint32_t scratch[2];
};
void pipe_run_instruction(pipe_step_args args);
