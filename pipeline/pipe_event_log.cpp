// The roll-back event log: a ring of 3000 entries of what came into the
// core from outside while it ran normally (bus reads stamped with the cycle
// stamp, pin inputs and pending interrupts stamped with the instruction
// stamp), replayed while a roll-back re-runs the pipeline.  `log_next` is
// the next entry to write, so the oldest entry is the one at `log_next`.
//
// Only the cycle model rolls back, and only its own reads are replayed: a
// device in fast mode (which it leaves only through a reset) logs nothing,
// so that its reads cost nothing here.
#include "kernel/device.h"
#include "kernel/mem_methods.h"
#include "kernel/mem_space.h"
#include "pipeline/phase_services.h"
#include "pipeline/pipe_rollback.h"
#include "pipeline/sim_mode.h"

namespace {

// Replayed reads that found no entry (the edit path checks it).
uint32_t event_misses = 0;

bool program_space(uint32_t space) {
    return space == space_p || space == space_pe || space == space_pi || space == space_pr;
}

// The entry to write next; advances the ring whatever the kind.
cycle_event *next_entry(cycle_ctx *ctx) {
    cycle_event *log = cycle_ctx_log(ctx);
    if (!log) return nullptr;
    // The index is below the size but in a context read from outside;
    // one compare in place of two divisions on every bus read.
    uint32_t i = ctx->log_next;
    if (i >= uint32_t(cycle_log_size)) i %= cycle_log_size;
    ctx->log_next = i + 1 < uint32_t(cycle_log_size) ? i + 1 : 0;
    return &log[i];
}

uint32_t take(cycle_event &e) {
    e.kind = event_free;
    return e.value;
}

// Passes 2 and 3: the oldest bus read not yet replayed (stamp at or after
// the cycle stamp, program reads aside) decides.
cycle_event *oldest_data_read(cycle_ctx *ctx, cycle_event *log, bool skip_mapped_x) {
    uint32_t start = ctx->log_next % cycle_log_size;
    for (int n = 0; n < cycle_log_size; n++) {
        cycle_event &e = log[(start + uint32_t(n)) % cycle_log_size];
        if (e.kind != event_bus_read || e.stamp < ctx->cycle_stamp || program_space(e.space))
            continue;
        if (skip_mapped_x && e.space == uint32_t(space_xi) && cur_dev_type &&
            core_mem_is_mapped_x(space_x, e.address))
            continue;
        return &e;
    }
    return nullptr;
}

} // namespace

void pipe_event_post(cycle_ctx *ctx, uint32_t addr, uint32_t value, int32_t space) {
    if (const dev_state *st = cur_dev_state; st && sim_runs_fast(st->sim)) return;
    if (cycle_event *log = cycle_ctx_log(ctx)) pipe_event_record_read(ctx, log, addr, value, space);
}

void pipe_event_post_stamped(cycle_ctx *ctx, cycle_event e) {
    e.stamp = ctx->insn_count;
    e.cycle = ctx->insn_cycle;
    if (cycle_event *slot = next_entry(ctx)) *slot = e;
}

const cycle_event *pipe_event_find_stamped(const cycle_ctx *ctx, uint32_t kind) {
    const cycle_event *log = cycle_ctx_log(ctx);
    if (!log) return nullptr;
    for (int i = 0; i < cycle_log_size; i++)
        if (log[i].kind == kind && log[i].stamp == ctx->insn_count &&
            log[i].cycle == ctx->insn_cycle)
            return &log[i];
    return nullptr;
}

uint32_t pipe_event_take(cycle_ctx *ctx, uint32_t addr, int32_t space) {
    cycle_event *log = cycle_ctx_log(ctx);
    if (!log) return 0;
    const uint32_t s = uint32_t(space);
    // 1: the read of this very cycle.
    for (int i = 0; i < cycle_log_size; i++) {
        cycle_event &e = log[i];
        if (e.kind == event_bus_read && e.address == addr && e.space == s &&
            e.stamp == ctx->cycle_stamp)
            return take(e);
    }
    // 2, 3: the oldest pending data read, if it is this one; then again with
    // reads of peripheral-mapped X memory aside, whose timing may differ.
    for (bool skip_mapped : {false, true}) {
        cycle_event *e = oldest_data_read(ctx, log, skip_mapped);
        if (e && e->address == addr && e->space == s) return take(*e);
    }
    // 4: a program read, wherever it lies.
    if (program_space(s)) {
        uint32_t start = ctx->log_next % cycle_log_size;
        for (int n = 0; n < cycle_log_size; n++) {
            cycle_event &e = log[(start + uint32_t(n)) % cycle_log_size];
            if (e.kind == event_bus_read && e.space == s && e.address == addr) return take(e);
        }
    }
    event_misses++;
    return 0;
}

uint32_t pipe_event_misses() {
    return event_misses;
}

void pipe_event_drop_first(cycle_ctx *ctx) {
    cycle_event *log = cycle_ctx_log(ctx);
    if (!log) return;
    for (int i = 0; i < cycle_log_size; i++)
        if (log[i].kind == event_bus_read) {
            log[i].kind = event_free;
            return;
        }
}
