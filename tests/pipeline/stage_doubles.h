// Stage evaluations that change nothing, for tests of the phase ring and
// the roll-back bookkeeping that set the pipeline's signals by hand.
#pragma once

#include "pipeline/phase_handlers.h"

inline void stage_eval_nothing(cycle_ctx *) {}
inline constexpr pipe_stage_evals stage_evals_none = {
    .full_a = stage_eval_nothing,
    .held_a = stage_eval_nothing,
    .full_b = stage_eval_nothing,
    .held_b = stage_eval_nothing,
};
