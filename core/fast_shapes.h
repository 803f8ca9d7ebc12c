// Shape handlers of the fast run's tight loop: the instructions that run
// most often in signal-processing loops (multiply-accumulates with their
// parallel reads, data-ALU operations, moves between data registers,
// jumps) run on the registers directly, without the register file's
// deferred writes and marks.  What every run of such an instruction marks
// alike, the kept step marks in its first run of each marks generation
// (fsim_cache::marks_gen); the handler makes only the marks that depend on
// the values.
#pragma once

#include <cstdint>

#include "core/fast_cache.h"
#include "core/mem_class_map.h"

// What the tight loop and its handlers share while it runs.
struct fsim_run_state {
    cycle_ctx *c;
    dev_state *st;
    dev_debug *db;
    fsim_cache *cc;
    // Asked when the loop starts and again after every kept step (fsim_run_settle):
    // the reads' plain lane is settled (fsim_lane_settled) for the class map
    // lane_map.  Asked once when the loop starts (fsim_run_settle_outputs): no
    // register has output files (quiet; only commands give them), so that the
    // shapes store everything at once.
    const class_map *lane_map = nullptr;
    bool lane = false;
    bool quiet = false;
    // The wait states of fetches from the block of the last one.
    fsim_fetch_ws fetch;
};

// Asks again what fsim_run_state keeps of the loop's surroundings.
void fsim_run_settle(fsim_run_state &r);
void fsim_run_settle_outputs(fsim_run_state &r);

// The tight loop of fast mode on the current device (core_support::run_fast).
dev_fast_result fsim_run_fast(const dev_fast_plan &plan);
// Whether the current device's next steps are its program's own: fast
// mode, no reset held, no interrupt being entered or asking, no repeat, no
// patch standing for program words.
bool fsim_steps_plain(const dev_state *st, const cycle_ctx *c);
// Whether the tight loop could take the current device (st, bound to
// context c) as it stands, the arbitration aside.
bool fsim_core_ready(const dev_state *st, const cycle_ctx *c);
// How many steps the current device runs from here, whatever runs them,
// before it could stop, with the plan's marks (at most `most`; 0 when it
// cannot tell): core_support::run_horizon (core/fast_horizon.cpp).
uint32_t fsim_run_horizon(const dev_fast_plan &plan, uint32_t most);
// The instructions the tight loop has run in runs of shapes (its frame in
// locals), for tests and measurements.
extern uint64_t fsim_run_steps;
// The whole turns of hardware loops that runs of shapes have run without a
// look between their steps, for tests and measurements.
extern uint64_t fsim_run_turns;
// The steps of fast interrupts' handlers the tight loop has run, and the
// interrupts it has entered, for tests.
extern uint64_t fsim_run_irq_steps;
extern uint64_t fsim_run_entries;

// Which operands a shape keeps in fsim_entry::arg.
enum : int {
    fsim_arg_low = 0, // the accumulator's low word code (reg_a0 or reg_b0)
    fsim_arg_imm = 1, // the data ALU's immediate field of the opcode
    // The pair's address registers (0-7) of its two reads and the codes of
    // the data words they load.
    fsim_arg_n0 = 2,
    fsim_arg_n1 = 3,
    fsim_arg_dst0 = 4,
    fsim_arg_dst1 = 5,
};

// Chooses the shape of a freshly decoded entry of the kept tier: sets tier
// fsim_tier_shape, the handler, its operands and traits, or leaves the
// entry as it is.
void fsim_shape_choose(fsim_entry &e);
