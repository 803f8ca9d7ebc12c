// Services of neighbouring subsystems that the register file and the core
// register groups call.  Those not built yet have stand-ins (see
// pipeline/pipe_standins.cpp and core/core_regs_standins.cpp); each owner
// deletes its stand-in when the real one lands.
#pragma once

#include <cstdint>

// Instruction-level memory access (space 0 P, 1 X, 2 Y).
uint32_t pipe_fast_read_memory(uint32_t addr, int space);
void pipe_fast_write_memory(uint32_t addr, int space, uint32_t value);

// A register with output files changed (group, register index).
void iof_put_reg(int group, int reg);

// The change display: a write of the memory-mapped peripheral space at an
// X address.
void dbg_mem_touch_periph(uint32_t address);

// -- cycle model --
struct cycle_ctx;
struct sim_control;
// One device cycle of the cycle-accurate model.
void pipe_run_cycle(cycle_ctx *ctx);
// The two model phases of clock phase 0-3 (0 restarts the phase ring).
void pipe_run_edge(cycle_ctx *ctx, int edge);
// The instruction-level step of the fast modes.
void pipe_step_instruction(cycle_ctx *ctx);
// Re-samples the reset, NMI, mode and interrupt pins; never resets.
void pipe_sample_mode_pins(cycle_ctx *ctx, sim_control *sim);
// Samples IRQA-IRQD and the device interrupt lines into the request words.
void pipe_sample_irq_pins(cycle_ctx *ctx);
// Records a debugger register write (value record of three words) as a
// pending edit; empties the pending edits.
void pipe_edit_register(cycle_ctx *ctx, uint32_t reg, const uint32_t *value);
void pipe_clear_edits(cycle_ctx *ctx);
// After a full reset: the roll-back's history (snapshots and event log)
// belongs to the run before it, whose stamps the new run counts again; all
// of it is dropped, so that no roll-back restores a copy or replays a read
// from before the reset.
void pipe_forget_history(cycle_ctx *ctx);
// Reset values of the pipeline signals and of the address unit.
void pipe_reset_signals(cycle_ctx *ctx);
void pipe_reset_agu(cycle_ctx *ctx);

// -- fast instruction-level simulator --
// m0-m7, la, omr, sr, vba and sp to their reset values, then pipe_reset_state.
cycle_ctx *pipe_reset_registers(cycle_ctx *ctx, uint32_t omr);
// Empties the write logs and the queue, ends a repeat, next_pc := pc.
cycle_ctx *pipe_reset_state(cycle_ctx *ctx);
