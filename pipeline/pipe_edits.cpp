// The edit path of the cycle model: debugger writes of core registers made
// while instructions are in flight.  The pipeline is rolled back to a
// snapshot taken before the instructions now in flight entered it, re-run
// to the same instruction boundary with the logged inputs, fed every
// edited register as an injected move of an immediate word, and refilled
// until it is where it was:
//
//     roll_state  1 re-run to the boundary -> 2 injected writes
//                 -> 4 finish -> 0 refill (refill_state 1, 3, 2, 0)
//
// The nested cycles of one edit run inside the first phase of the cycle
// that takes it.  Their number is capped; when the cap is reached, or no
// snapshot reaches back far enough, or a replayed read finds no log entry,
// the whole edit is undone and applied by the resync path (the pipeline
// takes the core's registers and restarts at pc) with a warning naming the
// register: the device never hangs and never goes on from a half-applied
// edit.
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/core_reg.h"
#include "core/core_regs.h"
#include "core/pipe_regs_services.h"
#include "kernel/device.h"
#include "pipeline/phase_ring.h"
#include "pipeline/phase_services.h"
#include "pipeline/pipe_mem_impl.h"
#include "pipeline/pipe_rollback.h"

namespace {

// Nested cycles one edit may take in all, and one wait for the pipeline
// (far more than the slowest bus access holds it).
constexpr uint32_t edit_cycle_cap = 10000;
constexpr uint32_t edit_wait_cap = 512;
// Cycles the re-run goes on after the pipeline took the re-run request.
constexpr int rerun_tail_cycles = 10;

constexpr int pin_group_ctrl = 0;

struct edit_run {
    cycle_ctx *ctx;
    uint32_t cycles;
    bool failed;
};

bool run_one(edit_run &r) {
    if (r.failed) return false;
    if (r.cycles >= edit_cycle_cap) {
        r.failed = true;
        return false;
    }
    r.cycles++;
    pipe_run_cycle(r.ctx);
    return true;
}

bool ready(const cycle_ctx *c) {
    return c->sig.pipe_ready != 0;
}
bool not_ready(const cycle_ctx *c) {
    return c->sig.pipe_ready == 0;
}
bool draining(const cycle_ctx *c) {
    return c->sig.drain_busy != 0;
}
bool refilling(const cycle_ctx *c) {
    return c->refill_state != 0;
}

bool run_while(edit_run &r, bool (*cond)(const cycle_ctx *)) {
    for (uint32_t n = 0; cond(r.ctx); n++)
        if (n == edit_wait_cap) {
            r.failed = true;
            return false;
        } else if (!run_one(r)) {
            return false;
        }
    return true;
}

// Cycles while the pipeline is ready, then until it is ready again: the
// pipeline took one request.
bool run_through_request(edit_run &r) {
    return run_while(r, ready) && run_while(r, not_ready);
}

void rerun_to_boundary(edit_run &r) {
    pipe_rollback(r.ctx);
    r.ctx->sig.rb_req_rerun = 1;
    if (!run_through_request(r)) return;
    for (int i = 0; i < rerun_tail_cycles; i++)
        if (!run_one(r)) return;
    run_while(r, draining);
}

void inject_write(edit_run &r, uint32_t reg, uint32_t value) {
    if (r.failed) return;
    cycle_ctx *c = r.ctx;
    c->lat.inject_opcode = pipe_reg_write_opcode(reg);
    c->lat.inject_value = value & 0xffffff;
    c->sig.inject_req = 1;
    c->sig.inject_req_b = 1;
    run_through_request(r);
}

void finish_edits(edit_run &r) {
    if (r.failed) return;
    r.ctx->sig.rb_req_finish = 1;
    pipe_event_drop_first(r.ctx);
    run_while(r, ready);
}

// sr of the pipeline's register file in the architectural layout.
uint32_t folded_sr(uint32_t s) {
    return (s & 0x8fff) | ((s & 0x10000) >> 4) | ((s & 0x300000) >> 7);
}

const char *reg_name(uint32_t reg) {
    const dev_type *t = cur_dev_type;
    if (t && t->groups[0].ops && reg < t->groups[0].ops->reg_count)
        if (const char *n = t->groups[0].ops->reg_table[reg].name) return n;
    return "?";
}

// What an edit that cannot go through the pipeline restores before the
// resync path takes over: everything the nested cycles may have changed.
struct edit_undo {
    cycle_ctx ctx;
    cycle_side side;
    pin_group pins;
    bool has_pins;
    uint32_t pc;
    uint32_t run_flags; // the re-run's completions are no boundaries of the run
};

} // namespace

void pipe_apply_edits(cycle_ctx *ctx) {
    if (!ctx->edits_pending) return;
    reg_edit *slots = cycle_ctx_edits(ctx);
    cycle_side *side = cycle_ctx_side(ctx);
    dev_state *st = cur_dev_state;
    if (!slots || !side || !st) {
        ctx->edits_pending = 0;
        return;
    }
    ctx->edits_pending = 0;

    // The first pending register names the edit in a warning.
    uint32_t first = 0;
    while (first < uint32_t(cycle_edit_count) && !slots[first].pending)
        first++;
    if (first == uint32_t(cycle_edit_count)) return;

    pin_group *p0 = pipe_pin(pin_group_ctrl);
    const uint32_t saved_levels = p0 ? p0->levels : 0;
    const uint32_t saved_phase = ctx->phase;
    const uint32_t saved_sim_phase = st->sim ? st->sim->phase : saved_phase;

    // Rare and large: on the heap, not on the cycle's stack.
    auto undo = std::make_unique<edit_undo>();
    memcpy(static_cast<void *>(&undo->ctx), ctx, sizeof *ctx);
    memcpy(&undo->side, side, sizeof *side);
    undo->has_pins = p0 != nullptr;
    if (p0) undo->pins = *p0;
    undo->pc = st->pc;
    undo->run_flags = st->run_flags;

    const bool found = pipe_find_snapshot(ctx) != 0;
    const uint32_t misses = pipe_event_misses();
    edit_run r{ctx, 0, !found};

    // 1: back to the snapshot and forward to the boundary.
    if (!r.failed) {
        ctx->roll_state = 1;
        rerun_to_boundary(r);
        if (pipe_event_misses() != misses) r.failed = true;
    }

    // 2: the register writes, sr cleared first and written last.
    if (!r.failed) {
        ctx->roll_state = 2;
        uint32_t sr = folded_sr(side->regs[reg_sr]);
        inject_write(r, reg_sr, 0);
        const uint32_t sp = ctx->regs[reg_sp] & 0xf;
        for (uint32_t reg = 0; reg < uint32_t(cycle_edit_count) && !r.failed; reg++) {
            if (!slots[reg].pending) continue;
            if (reg == reg_sr)
                sr = slots[reg].value;
            else if (reg == reg_ssh)
                side->ssh_stack[sp] = ctx->ssh_stack[sp];
            else if (reg == reg_ssl)
                side->ssl_stack[sp] = ctx->ssl_stack[sp];
            else if (pipe_reg_write_opcode(reg) > 3)
                inject_write(r, reg, ctx->regs[reg]);
        }
        inject_write(r, reg_sr, sr);
    }

    // 3: the pipeline goes on with the instruction it had decoded, and
    // refills until it is back where it was.
    if (!r.failed) {
        ctx->roll_state = 4;
        finish_edits(r);
    }
    if (!r.failed) {
        // The re-run's completions were no boundaries of the run.
        st->run_flags = undo->run_flags;
        ctx->roll_state = 0;
        ctx->refill_state = 1;
        run_while(r, refilling);
    }

    if (r.failed) {
        memcpy(static_cast<void *>(ctx), &undo->ctx, sizeof *ctx);
        memcpy(side, &undo->side, sizeof *side);
        if (p0 && undo->has_pins) *p0 = undo->pins;
        st->pc = undo->pc;
        st->run_flags = undo->run_flags;
        ctx->roll_state = 0;
        ctx->refill_state = 0;
        core_resync_cycle_model();
        char text[96];
        snprintf(text, sizeof text, "Warning: edit of %s applied by restarting the pipeline at pc",
                 reg_name(first));
        dev_warn(text);
    }
    pipe_clear_edits(ctx);
    if (p0) p0->levels = saved_levels;
    ctx->phase = saved_phase;
    if (st->sim) st->sim->phase = saved_sim_phase;
}
