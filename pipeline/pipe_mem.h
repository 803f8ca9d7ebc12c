// The core's memory access path, shared by both core models and by the DMA
// and DPD peripheral models: a (space, address) pair goes to the paged
// store of external memory, the word store of an internal region, the
// register groups' bus operations or the pin-level bus; then the debugger's
// side channels (access ring, memory and port files, profiler, the access
// list of the lockstep model and the bus-read log of roll-back) hear of it.
// A program read also passes the ROM patch registers.
//
// In phases 0x500 and 0x4200 (the first pass of each half-cycle) reads and
// peripheral writes do nothing; callers outside the ring set the phase to
// 0x1100 around their accesses.
#pragma once

#include <cstdint>

#include "pipeline/cycle_ctx.h"

// Pin group of the external data bus.
constexpr int pin_group_data = 7;
// Word of the pin-level bus record that carries its data.
constexpr int bus_word_data = 5;

void pipe_write_memory(cycle_ctx *ctx, int32_t space, uint32_t addr, const uint32_t *value);
// A re-run's replay met the write a store-ahead entry waits for: made
// when the replay ends (pipe_rerun_make_awaited); forgotten when a roll-back
// starts.
void pipe_rerun_make_awaited(cycle_ctx *ctx);
void pipe_rerun_forget_awaited();
// The word that an instruction just completed by the lockstep step stores
// into X, Y or P memory, put in memory at its boundary: the pipeline's own
// write lands a cycle or more later, and a stop at the boundary shows (and
// a restart keeps) the completed instruction's store.  Plain internal RAM
// is also notified here (access rings, memory files, profiler), and the
// pipeline's write to that address then notifies nothing; external memory
// is notified by the pipeline's write on the bus (pins, port files), or by
// pipe_store_ahead_flush when a restart drops that write.  Peripheral, ROM
// and unmapped X/Y addresses are left to the pipeline's write, their word
// kept for a restart that drops it; protected addresses, and a second
// store of a space while the first is still ahead, are left to the
// pipeline (store_ahead_x, _y, _p).
void pipe_store_ahead(cycle_ctx *ctx, int32_t space, uint32_t addr, uint32_t value);
// Before a restart of the pipeline: the external stores still ahead of the
// pipeline's writes are notified as those writes would have been, the X/Y
// writes left to the pipeline are made, and the entries are emptied.
void pipe_store_ahead_flush(cycle_ctx *ctx);
// Before an output file closes while the run stands (the pipeline's
// writes come only when it goes on): the external stores still ahead of
// the pipeline are notified now, to the files open now, and the
// pipeline's write of each later notifies nothing.  Their entries stay.
void pipe_store_ahead_tell(cycle_ctx *ctx);
// When a run stops: the writes left to the pipeline (peripheral registers,
// ROM rows) of instructions already completed are made now, so that the
// registers and the output files show them at the stop; the pipeline's
// own write of each later makes nothing.
void pipe_store_left_now(cycle_ctx *ctx);
// Leaves *out untouched in phases 0x500 and 0x4200.
void pipe_read_memory(cycle_ctx *ctx, int32_t space, uint32_t addr, uint32_t *out);
// A program fetch: as pipe_read_memory of P, except that an input file on
// the data bus gives it nothing (its values go to the data reads, as in
// the instruction-level step, whose fetches never reach this path).
void pipe_fetch_memory(cycle_ctx *ctx, uint32_t addr, uint32_t *out);
// The internal X and Y RAM keeps 16-bit words: a word that a debugger or
// a load file put there whole reaches the data bus without its top byte,
// as the moves into registers take it (space and address as read; other
// memory and the peripherals give the word as it is).
uint32_t pipe_internal_ram_word(int32_t space, uint32_t addr, uint32_t v);
// The read of a DMA or DPD transfer made with the core's context: as
// pipe_read_memory, but the lockstep model's access list does not take it
// (only the pipeline's own reads answer the core's).
void pipe_read_memory_transfer(cycle_ctx *ctx, int32_t space, uint32_t addr, uint32_t *out);
// The write of such a transfer: as pipe_write_memory.  Neither transfer
// goes through the core's bus port: an external word moved by it holds
// no core wait.
void pipe_write_memory_transfer(cycle_ctx *ctx, int32_t space, uint32_t addr, const uint32_t *value);
// True while a transfer's read or write is under way.
bool pipe_in_transfer();

// A program word that the instruction-level step fetches from external P
// memory under unified mode 3 comes from the data-bus pins, as every read of
// the core's memory path there does (the pipeline's fetches included): true
// with the pins' level word in *word.  False for any other fetch, which the
// memory methods serve.
bool pipe_fetch_from_pins(uint32_t addr, uint32_t *word);

// ROM patching of a program word read through space p from an address that
// is not external: an armed par k holding the address replaces the word by
// a short jump to patch vector k.  `_alt` has the dogwood-p vectors;
// `pipe_patch_check` picks the variant of the current type.
void pipe_patch_fetch(cycle_ctx *ctx, int32_t space, uint32_t addr, uint32_t *word);
void pipe_patch_fetch_alt(cycle_ctx *ctx, int32_t space, uint32_t addr, uint32_t *word);
void pipe_patch_check(cycle_ctx *ctx, int32_t space, uint32_t addr, uint32_t *word);

// The bus cycles of the external port that the stage evaluations set up.
void pipe_bus_write(cycle_ctx *ctx, int data_group);
void pipe_bus_read(cycle_ctx *ctx, int data_group, int ctrl_group);
// Moves freshly read data into the data ALU's move latches.
void pipe_bus_read_route(cycle_ctx *ctx);
