// Steady loops of the cycle model: a loop whose cycles the eight-phase
// model has shown to repeat exactly runs on without the model.
//
// While the model runs (mode 0), a watcher looks at the instructions the
// pipeline completes.  Once their sequence repeats with a fixed period in
// steps and in cycles, the loop is learnt: a few iterations are recorded
// cycle by cycle (the device pc, the run flags, the stall word and the
// instruction each cycle completes), and the model's state is rebuilt from
// a checkpoint of the registers by the catch-up below and compared, word
// by word, with the state the model reached itself.  When they agree, the
// device runs the loop as a stretch: each cycle replays the recorded
// cycle, and the cycles that completed an instruction run it through the
// instruction-level step, checked before and after against what the
// recorded iteration did (its condition, loop end and repeat end, its flow,
// its accesses all in plain internal memory, no request, no moved pin).
// The model's own state (pipeline, its register file, snapshots, roll-back
// log) is left behind while the stretch runs.
//
// The catch-up brings it to the present whenever anything may look at it
// or the stretch ends: the model restarts from the registers of a
// checkpoint at least a window of cycles back and runs the window again
// (memory put back to the checkpoint first, so the window's reads and
// writes are the ones the run made), after which the few words the
// restart cannot rebuild are taken from the state the stretch began with.
// A stretch shorter than the window runs again from that state itself.
// See pipeline/README.md for the design and why the result is the state
// the model would have reached.
#pragma once

#include <cstdint>

#include "kernel/device.h"
#include "pipeline/cycle_ctx.h"

// Whether steady loops may run at all (1 by default).  Tests and
// measurements switch them off to run the eight-phase model alone.
extern int pipe_steady_enabled;

// The core's cycle in mode 0 (the current device, bound): true when a
// stretch took the cycle, false when the model must run it.  A stretch
// that cannot go on is caught up first.
bool pipe_steady_take_cycle(cycle_ctx *ctx);
// After a cycle the model ran: the watcher, the learning and the start of
// a stretch.
void pipe_steady_after_cycle(cycle_ctx *ctx);
// The kernel's tight loop (kernel/dev_run.h) for a device in a stretch:
// cycle after cycle of the stretch with the end of each cycle as the
// per-cycle driver makes it (one clock call owed to every group, the pin
// copy, the count and the common halt check), up to the plan's budget, a
// cycle that needs the full halt check (which it runs) or one the stretch
// cannot take (left to the driver).  {0, 1} when no stretch runs.
struct dev_fast_plan;
struct dev_fast_result;
dev_fast_result pipe_steady_run_fast(const dev_fast_plan &plan);

// Brings the model of device `st` to the present (anything that reads or
// writes its state calls it first); nothing when no stretch runs.  The
// working device pointers are as they were on return.
void pipe_steady_settle(dev_state *st);
// Whether device st is in a stretch (its model's state is behind).
bool pipe_steady_running(const dev_state *st);
// Whether the device runs the cycle model (mode 0).
bool pipe_steady_model_runs(const dev_state *st);
// Starts the device's watching over and ends a stretch (caught up first):
// what was being learnt, the watcher's waits and the kept loops learnt
// without live edges are dropped (the bus its coprocessors show the core
// changed its kind); those learnt beside live edges stay.
void pipe_steady_forget(dev_state *st);
// A cycle the model runs with the coprocessors' clock edges between its
// phases, which no stretch may take: a stretch is caught up first, and a
// loop being learnt is watched again from the next cycle a stretch may take.
void pipe_steady_unwatched(dev_state *st);
// Frees the device's record (device deletion).
void pipe_steady_free(dev_state *st);
// No stretch for this device from now on (tests: the model alone beside a
// device that runs stretches).
void pipe_steady_disable(dev_state *st);

// -- hooks of the model and the instruction-level step --

// Each asks first whether the current device has steady loops at all, so
// that devices without them (fast mode) pay one test.
//
// The stall word the model reported in this cycle.
void pipe_steady_stall_noted(const char *word);
inline void pipe_steady_note_stall(const char *word) {
    if (cur_dev_state && cur_dev_state->steady) pipe_steady_stall_noted(word);
}
// A lockstep step of the model is about to run (the arch registers as the
// step finds them) and has run.
void pipe_steady_step_noted(cycle_ctx *ctx, uint32_t addr, uint32_t w1, uint32_t w2);
void pipe_steady_stepped_noted(cycle_ctx *ctx);
inline void pipe_steady_note_step(cycle_ctx *ctx, uint32_t addr, uint32_t w1, uint32_t w2) {
    if (cur_dev_state && cur_dev_state->steady) pipe_steady_step_noted(ctx, addr, w1, w2);
}
inline void pipe_steady_note_stepped(cycle_ctx *ctx) {
    if (cur_dev_state && cur_dev_state->steady) pipe_steady_stepped_noted(ctx);
}
// A word of data memory is about to change (its address in the row's
// store and the value it holds now): the undo log of a stretch and of the
// learning.
void pipe_steady_store_noted(uint32_t *word, uint32_t old_value);
inline void pipe_steady_note_store(uint32_t *word, uint32_t old_value) {
    if (cur_dev_state && cur_dev_state->steady) pipe_steady_store_noted(word, old_value);
}
// An access of the instruction-level step outside plain internal RAM.
void pipe_steady_note_unplain();

// Counters for tests and measurements: cycles run in stretches, stretches
// begun, catch-ups made, loops learnt, trials refused, stretches begun on
// a loop kept from before a catch-up (no learning).
struct pipe_steady_counts {
    uint64_t cycles;
    uint64_t stretches;
    uint64_t catch_ups;
    uint64_t learnt;
    uint64_t refused;
    uint64_t resumed;
};
extern pipe_steady_counts pipe_steady_stats;
// Why the last loop was not taken (tests and measurements).
extern const char *pipe_steady_why;
