// Which model runs the core of a device.
//
// `fast_mode` (the `count` register) chooses between the eight-phase
// cycle-accurate model (0, the mode after every reset) and the
// instruction-level step (1, 2).  In mode 0 every opcode word runs through
// the stages; nothing runs at instruction level inside it.
//
// The eight-phase model is linked into every program but runs only where
// the program switches it on (pipe_cycle_model_present): dspsim and the
// tests of the model do.  A library user that does not (the kernel's own
// tests, the hardware debuggers, which never run a model) gets the
// instruction-level step in mode 0 too, so that a device still executes
// and stops.  Everything that asks "fast?" asks it here.
#pragma once

#include "kernel/dev_records.h"

// Nonzero when mode 0 runs the eight-phase model (0 until a program sets
// it).
extern int pipe_cycle_model_present;

inline bool sim_runs_fast(const sim_control *sim)
{
    return !pipe_cycle_model_present || (sim && sim->fast_mode);
}
