// The roll-back bookkeeping that the phase ring runs every cycle: the cycle
// stamp of bus reads, the instruction stamp of pin and interrupt entries,
// the refill after an edit, the requests into the pipeline and the two
// snapshot slots a cycle may fill.  While the core runs normally (roll state 0,
// no refill) pin inputs and pending interrupts are logged; while a
// roll-back re-runs or refills they are replayed from the log.
//
//     refill_state: 0 idle -> 1 requested -> 3 under way -> 2 caught up -> 0
#include "pipeline/phase_services.h"
#include "pipeline/pipe_mem_impl.h"
#include "pipeline/pipe_rollback.h"

namespace {

bool logging(const cycle_ctx *ctx) {
    return ctx->roll_state == 0 && ctx->refill_state == 0;
}

// Snapshots are taken in normal running and after the edits, never in a
// cycle whose first half is held.
bool may_snapshot(const cycle_ctx *ctx) {
    return (ctx->roll_state == 0 || ctx->roll_state == 4) && !ctx->sig.mcdis0;
}

} // namespace

void pipe_advance_stamp(cycle_ctx *ctx) {
    if (ctx->roll_state == 0 || ctx->roll_state == 4) {
        ctx->cycle_stamp++;
        ctx->max_stamp = ctx->cycle_stamp;
    } else if (ctx->cycle_stamp < ctx->max_stamp) {
        ctx->cycle_stamp++;
    }
    pin_group *p0 = pipe_pin(0);
    if (logging(ctx)) {
        if (p0)
            pipe_event_post_stamped(ctx, {.kind = event_pins, .levels = p0->levels, .known = p0->known});
    } else if (const cycle_event *e = pipe_event_find_stamped(ctx, event_pins)) {
        if (p0) {
            p0->levels = e->levels;
            p0->known = e->known;
        }
    }
    ctx->cycle_counter++;
}

// A start counts in the cycle whose second half takes it on.  With the
// second half held it is made again in the next cycle (or, with both
// halves held, its signal stands unevaluated through every held cycle):
// counting it there counted one instruction twice, or once per held
// cycle.  The edit's refill runs until as many instructions have started
// as before the edit, and a re-run that holds decode instead never made
// those extra counts.
void pipe_count_instruction(cycle_ctx *ctx) {
    if (ctx->sig.insn_valid && !ctx->sig.pipe_ready && !ctx->sig.mcdis1) {
        ctx->insn_count++;
        ctx->insn_cycle = 1;
        if (ctx->max_insn_count <= ctx->insn_count) {
            ctx->max_insn_count = ctx->insn_count;
            if (ctx->refill_state == 1 || ctx->refill_state == 3) ctx->refill_state = 2;
        }
    } else {
        ctx->insn_cycle++;
        if (ctx->refill_state == 1) ctx->refill_state = 3;
    }
    if (may_snapshot(ctx) && ctx->sig.insn_start) pipe_mark_start(ctx);
}

void pipe_clear_requests(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    if ((!s.mcdis0 && !s.mcdis1) || s.req_ack) {
        s.rb_req_rerun = 0;
        s.inject_req = 0;
        s.inject_req_b = 0;
        s.rb_req_finish = 0;
    }
}

void pipe_end_cycle(cycle_ctx *ctx) {
    if (logging(ctx))
        pipe_event_post_stamped(ctx, {.kind = event_irq, .pending = ctx->irq_pend_a});
    else if (const cycle_event *e = pipe_event_find_stamped(ctx, event_irq))
        ctx->irq_pend_a = e->pending;
    if (may_snapshot(ctx) && !ctx->sig.mcdis1) pipe_take_snapshot(ctx);
    if (ctx->refill_state == 2) ctx->refill_state = 0;
}

namespace {

struct state_rule {
    const char *message;
    bool (*fault)(const cycle_ctx &c);
};

bool access_over(const cycle_ctx &c) {
    return c.write_log.count > uint32_t(cycle_access_max) ||
           c.pending_writes.count > uint32_t(cycle_access_max);
}

// clang-format off
constexpr state_rule live_rules[] = {
    {.message = "Invalid snapshot index in state file",
     .fault = [](const cycle_ctx &c) { return c.snap_index < 1 || c.snap_index > uint32_t(cycle_snap_count); }},
    {.message = "Invalid event-log index in state file",
     .fault = [](const cycle_ctx &c) { return c.log_next >= uint32_t(cycle_log_size); }},
    {.message = "Register edit under way in state file",
     .fault = [](const cycle_ctx &c) { return c.roll_state != 0 || c.refill_state != 0; }},
    {.message = "Invalid access list in state file",
     .fault = access_over},
};
// clang-format on

} // namespace

const char *pipe_state_fault(const uint32_t *core_block) {
    const auto *blk = reinterpret_cast<const core_state_block *>(core_block);
    for (const state_rule &r : live_rules)
        if (r.fault(blk->live)) return r.message;
    // The slots' access lists: a roll-back keeps the live ones, but a count
    // over the room marks a damaged block as the live one's does.
    for (const cycle_ctx &s : blk->snap)
        if (access_over(s)) return "Invalid access list in state file";
    return nullptr;
}
