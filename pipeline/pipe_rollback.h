// Roll-back machinery of the cycle model: the snapshot ring, the event log
// of everything that came into the core from outside (bus reads, pin
// inputs, pending interrupts) and the edit slots of debugger writes.  All
// of it lives in the device's own state blocks, found through the binding
// of the live context (cycle_ctx_bind_blocks); a context that is not bound
// has no log, snapshots or slots, and these operations then do nothing.
#pragma once

#include <cstdint>

#include "pipeline/cycle_ctx.h"

// Kinds of event-log entries.
enum cycle_event_kind : uint32_t {
    event_free = 0,
    event_bus_read = 1,
    event_pins = 2,
    event_irq = 5,
};

// Writes a bus-read entry (value read at addr in `space`, stamped with the
// cycle stamp) into the event log `log` of ctx (cycle_ctx_log, not null) at
// its next index, and advances the ring.  The one writer of bus reads:
// pipe_event_post and the fast run's reads share it.  Field by field: a
// whole-record assignment is compiled to a string store that costs more
// than the nine words (a read of every fast-mode cycle).
inline __attribute__((always_inline)) void pipe_event_record_read(cycle_ctx *ctx, cycle_event *log,
                                                                  uint32_t addr, uint32_t value,
                                                                  int32_t space) {
    // The index is below the size but in a context read from outside; one
    // compare in place of two divisions on every bus read.
    uint32_t i = ctx->log_next;
    if (i >= uint32_t(cycle_log_size)) i %= cycle_log_size;
    ctx->log_next = i + 1 < uint32_t(cycle_log_size) ? i + 1 : 0;
    cycle_event *e = &log[i];
    e->kind = event_bus_read;
    e->address = addr;
    e->value = value;
    e->space = uint32_t(space);
    e->stamp = ctx->cycle_stamp;
    e->cycle = 0;
    e->levels = 0;
    e->known = 0;
    e->pending = 0;
}

// Snapshot ring.  pipe_take_snapshot copies cycle_side and what a roll-back
// restores of the context into the next slot; pipe_mark_start fills the
// next slot with the mark of an instruction's start in the first half (the
// words pipe_find_snapshot reads of a slot it never restores);
// pipe_find_snapshot chooses the slot a roll-back restores (0: none
// qualifies); pipe_rollback restores it, keeping the live register
// words, both stacks and the bookkeeping that must survive.
void pipe_take_snapshot(cycle_ctx *ctx);
void pipe_mark_start(cycle_ctx *ctx);
uint32_t pipe_find_snapshot(const cycle_ctx *ctx);
void pipe_rollback(cycle_ctx *ctx);
// Drops every slot (none qualifies until new ones are taken): an edit's
// writes make the copies taken before them another run's, and a roll-back
// to one would lose the edit.
void pipe_forget_snapshots(cycle_ctx *ctx);

// Replayed bus reads so far that found no log entry (and read 0).
uint32_t pipe_event_misses();
// Edits applied by restarting the pipeline so far (a fallback of the edit
// path, with its warning).
uint32_t pipe_edit_restarts();
// Whether the cycle now running is one of an edit's drain past the
// boundary: running as normal, its writes landing and its reads logged
// (roll_state 4), with the first half evaluated at phase 0x500 as well.
bool pipe_edit_drain_running();
// Event log: frees the bus-read entry with the lowest index.
void pipe_event_drop_first(cycle_ctx *ctx);
// Posts a pin-input (kind 2) or pending-interrupt (kind 5) entry stamped
// with the instruction stamp, and finds the first such entry of the current
// instruction stamp (null: none).
void pipe_event_post_stamped(cycle_ctx *ctx, cycle_event e);
const cycle_event *pipe_event_find_stamped(const cycle_ctx *ctx, uint32_t kind);

// The register-write opcode of a core register (for a, b, x and y: the
// number of parts); 0 for registers never edited through the pipeline.
uint32_t pipe_reg_write_opcode(uint32_t reg);

// The fault of a core group block read from a state file (bookkeeping words
// that would index outside the block, a roll-back caught mid-way, an
// access list over its room), or null when the block is sound.
const char *pipe_state_fault(const uint32_t *core_block);
