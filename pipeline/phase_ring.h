// The phase ring of a device cycle in the cycle-accurate model.  A cycle is
// eight phases, in ring order
//
//     0x500    first half, first pass (edits, stop and wait, evaluation)
//     0x900    bus read
//     0x1100   first half, second pass, stall rule
//     0x2100   bus read, instruction count, stall report
//     0x4200   second half, first pass
//     0x8200   bus read
//     0x10200  second half, second pass
//     0x120200 end of cycle: pc report, lockstep step, holds, pin sampling
//
// (bit 0x100 first half-cycle, 0x200 second).  The code lives in the
// device's sim_control, where peripheral models read it, and in the
// context's `phase`.
#pragma once

#include <cstdint>

#include "pipeline/cw_bits.h"
#include "pipeline/cycle_ctx.h"

struct sim_control;

// Pin group 9 on the bare core: its clock output gclkw (bit 10).
constexpr uint32_t pin_gclkw = 0x400;
// Word of the pin-level bus record that says which clock half runs.
constexpr int bus_word_phase = 26;

// One device cycle: restarts the ring and runs its eight phases.
void pipe_run_cycle(cycle_ctx *ctx);
// One clock edge (0-3) of a pin-level device: the phase pair (0x500,
// 0x900), (0x1100, 0x2100), (0x4200, 0x8200) or (0x10200, 0x120200); edge 0
// restarts the ring, the others continue it.
void pipe_run_edge(cycle_ctx *ctx, int edge);
void pipe_restart_phase(cycle_ctx *ctx);
// Runs the handler of the current phase (unless the cycle is frozen) and
// advances the ring.  A code that is not in the ring runs nothing and
// stays.
void pipe_run_phase(cycle_ctx *ctx);
// Re-samples the core's pins without resetting the register groups.
void pipe_sample_mode_pins(cycle_ctx *ctx, sim_control *sim);

// The core executes a stop instruction.
inline bool pipe_stop_state(const cycle_ctx *ctx) {
    return cw_m(ctx, cw3("stop"));
}
