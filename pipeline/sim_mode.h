// Which model runs the core of a device.
//
// `fast_mode` (the `count` register) chooses between the eight-phase
// cycle-accurate model (0) and the instruction-level step (1, 2).  While
// the stage evaluation of the eight-phase model is not part of the build,
// a device in mode 0 runs the instruction-level step too, so that it still
// executes and stops; everything that asks "fast?" asks it here.
#pragma once

#include "kernel/dev_records.h"

// Nonzero when the eight-phase model's stage evaluation is linked in
// (tests of the model's services set it to drive them directly).
extern int pipe_cycle_model_present;

inline bool sim_runs_fast(const sim_control *sim)
{
    return !pipe_cycle_model_present || (sim && sim->fast_mode);
}
