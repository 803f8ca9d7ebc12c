// Which model runs the core of a device.
//
// `fast_mode` (the `count` register) chooses between the eight-phase
// cycle-accurate model (0, the mode after every reset) and the
// instruction-level step (1, 2).  The programs that simulate (dspsim) and
// the tests of the model switch the eight-phase model on; a library user
// that does not (the kernel's own tests, the hardware debuggers, which
// never run a model) gets the instruction-level step in mode 0 too, so
// that a device still executes and stops.  Everything that asks "fast?"
// asks it here.
#pragma once

#include "kernel/dev_records.h"

// Nonzero when mode 0 runs the eight-phase model.
extern int pipe_cycle_model_present;
// Nonzero when a word the eight-phase model does not carry (see
// pipe_cycle_model_carries; every opcode word is carried now) or the word
// named below runs at instruction level instead, with a warning, and the
// model restarts after it.  dspsim leaves it off: every word runs through
// the stages.  The tests of the instruction-level step's accesses inside
// mode 0 switch it on.
extern int pipe_cycle_fallback;
// With the fallback on, a word that runs at instruction level as if the
// stages did not carry it (the tests of the fallback's own accesses;
// pipe_no_fallback_word: none).
constexpr uint32_t pipe_no_fallback_word = 0xffffffff;
extern uint32_t pipe_cycle_fallback_word;
// With the fallback on, whether `word` runs at instruction level: the
// stages do not carry it, or it is pipe_cycle_fallback_word.  Its step
// then makes the word's memory and peripheral accesses, and the stages
// make none of them (the merge drops the word's requests).  False with
// the fallback off.
bool pipe_falls_back(uint32_t word);

inline bool sim_runs_fast(const sim_control *sim)
{
    return !pipe_cycle_model_present || (sim && sim->fast_mode);
}
