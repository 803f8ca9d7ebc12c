// The snapshot ring of the roll-back machinery: 15 slots of the context
// and of cycle_side, filled at most twice a cycle (a first-half mark when
// an instruction starts, a second-half copy when the pipeline moved), and
// the roll-back that restores the copy taken before the instruction at the
// end of the start-stamp chain entered the pipeline.
//
//     slot:  1  2  3 ... 15  1  2 ...      snap_index = the newest
//     find:  newest-1, newest-2, ... back to the newest (then: none)
//
// A roll-back restores only second-half copies; a first-half slot is read
// only for the words that find it (half_mask, the start stamp, insn_start),
// so those words are all its mark writes.  The rest of such a slot keeps
// what an older copy left there, which nothing reads.
#include <cstddef>
#include <cstring>

#include "core/pipe_regs_services.h"
#include "pipeline/pipe_mem_impl.h"
#include "pipeline/pipe_rollback.h"

namespace {

constexpr uint32_t half_first = 3;
constexpr uint32_t half_second = 12;

uint32_t older_slot(uint32_t k) {
    return (k + 13) % cycle_snap_count + 1;
}

// The pipeline's own words among the internal registers, which a
// roll-back restores with the rest of the copy.
constexpr int pipe_regs_first = 67;
constexpr int pipe_regs_count = 4;

// The context from the pipeline state to the instruction-level words, and
// from the words after the access lists to its end.
constexpr size_t pipeline_first = offsetof(cycle_ctx, half_mask);
constexpr size_t pipeline_last = offsetof(cycle_ctx, saved_lc);
constexpr size_t tail_first = offsetof(cycle_ctx, model_frozen);
static_assert(pipeline_first == sizeof(cycle_side), "the pipeline state follows the register file");
static_assert(offsetof(cycle_ctx, pending_writes) + sizeof(cycle_access_list) == tail_first,
              "the access lists end the instruction-level words");

bool slot_ok(uint32_t k) {
    return k >= 1 && k <= uint32_t(cycle_snap_count);
}

// The instruction-level model's words, which the re-run does not repeat
// (its step does not run there): they stay as the live run left them, like
// the register words.  Among them the store-ahead entries the steps made
// and the pins the last cycle sampled.
struct lockstep_words {
    uint32_t pin_levels, pin_levels_prev, irq_entered, last_fetch_word;
    uint32_t store[6];
    uint32_t saved_lc, rep_active, insn_pc, next_pc;
    cycle_access_list lists[2];
};

lockstep_words keep_lockstep(const cycle_ctx *c) {
    return {.pin_levels = c->pin_levels,
            .pin_levels_prev = c->pin_levels_prev,
            .irq_entered = c->irq_entered,
            .last_fetch_word = c->last_fetch_word,
            .store = {c->store_ahead_x, c->store_ahead_y, c->store_ahead_p, c->store_left_x, c->store_left_y,
                      c->store_left_p},
            .saved_lc = c->saved_lc,
            .rep_active = c->rep_active,
            .insn_pc = c->insn_pc,
            .next_pc = c->next_pc,
            .lists = {c->write_log, c->pending_writes}};
}

void put_lockstep(cycle_ctx *c, const lockstep_words &k) {
    c->pin_levels = k.pin_levels;
    c->pin_levels_prev = k.pin_levels_prev;
    c->irq_entered = k.irq_entered;
    c->last_fetch_word = k.last_fetch_word;
    uint32_t *store[6] = {&c->store_ahead_x, &c->store_ahead_y, &c->store_ahead_p,
                          &c->store_left_x,  &c->store_left_y,  &c->store_left_p};
    for (int i = 0; i < 6; i++)
        *store[i] = k.store[i];
    c->saved_lc = k.saved_lc;
    c->rep_active = k.rep_active;
    c->insn_pc = k.insn_pc;
    c->next_pc = k.next_pc;
    c->write_log = k.lists[0];
    c->pending_writes = k.lists[1];
}

// The next slot of the ring.
cycle_ctx &next_slot(cycle_ctx *ctx, cycle_ctx *snaps) {
    ctx->snap_index = ctx->snap_index % cycle_snap_count + 1;
    return snaps[ctx->snap_index - 1];
}

// The word of the pins the roll-back puts back, kept in a slot once the
// context's words are in (they hold the live context's own copy).
void keep_pin_word(cycle_ctx &slot) {
    const pin_group *p0 = pipe_pin_view(0);
    slot.snap_pin_word = p0 ? p0->mode_a : 0;
}

} // namespace

void pipe_take_snapshot(cycle_ctx *ctx) {
    cycle_ctx *snaps = cycle_ctx_snaps(ctx);
    cycle_side *side_snaps = cycle_side_snaps(ctx);
    const cycle_side *side = cycle_ctx_side(ctx);
    if (!snaps || !side_snaps || !side) return;
    cycle_ctx &slot = next_slot(ctx, snaps);
    // What pipe_rollback takes from the copy: the pipeline's own register
    // words, the pipeline state and bookkeeping, and the words after the
    // access lists.  The register file, the stacks and the
    // instruction-level words it keeps live are not copied.
    auto *to = reinterpret_cast<unsigned char *>(&slot);
    const auto *from = reinterpret_cast<const unsigned char *>(ctx);
    memcpy(&slot.regs[pipe_regs_first], &ctx->regs[pipe_regs_first], sizeof(uint32_t) * pipe_regs_count);
    memcpy(to + pipeline_first, from + pipeline_first, pipeline_last - pipeline_first);
    memcpy(to + tail_first, from + tail_first, sizeof(cycle_ctx) - tail_first);
    memcpy(static_cast<void *>(&side_snaps[ctx->snap_index - 1]), side, sizeof *side);
    keep_pin_word(slot);
}

void pipe_mark_start(cycle_ctx *ctx) {
    cycle_ctx *snaps = cycle_ctx_snaps(ctx);
    if (!snaps || !cycle_side_snaps(ctx) || !cycle_ctx_side(ctx)) return;
    cycle_ctx &slot = next_slot(ctx, snaps);
    slot.half_mask = ctx->half_mask;
    slot.lat.start_stamp[0] = ctx->lat.start_stamp[0];
    slot.sig.insn_start = ctx->sig.insn_start;
    slot.cycle_counter = ctx->cycle_counter;
    keep_pin_word(slot);
}

uint32_t pipe_find_snapshot(const cycle_ctx *ctx) {
    const cycle_ctx *snaps = cycle_ctx_snaps(ctx);
    uint32_t newest = ctx->snap_index;
    if (!snaps || !slot_ok(newest)) return 0;
    // Three finds in a row along one walk: the first-half copy of the cycle
    // in which the instruction started, then two second-half copies older
    // than it.
    int stage = 0;
    for (uint32_t k = older_slot(newest); k != newest; k = older_slot(k)) {
        const cycle_ctx &s = snaps[k - 1];
        if (stage == 0) {
            if (s.half_mask == half_first && s.lat.start_stamp[0] == ctx->lat.start_stamp[4] &&
                s.sig.insn_start == 1)
                stage = 1;
        } else if (s.half_mask == half_second) {
            if (stage == 2) return k;
            stage = 2;
        }
    }
    return 0;
}

void pipe_rollback(cycle_ctx *ctx) {
    uint32_t k = pipe_find_snapshot(ctx);
    if (k != 0) {
        cycle_ctx *snaps = cycle_ctx_snaps(ctx);
        cycle_side *side = cycle_ctx_side(ctx);
        const cycle_ctx &s = snaps[k - 1];
        // What the roll-back keeps: the debugger's register words and
        // stacks, and the bookkeeping of the roll-back itself.
        cycle_side regs;
        memcpy(&regs, ctx, sizeof regs);
        const uint32_t roll_state = ctx->roll_state, snap_index = ctx->snap_index;
        const uint32_t step_skip = ctx->step_skip;
        const uint32_t log_next = ctx->log_next, max_stamp = ctx->max_stamp;
        const uint32_t max_insn_count = ctx->max_insn_count;
        const lockstep_words lockstep = keep_lockstep(ctx);

        memcpy(static_cast<void *>(ctx), &s, sizeof *ctx);
        if (side) memcpy(static_cast<void *>(side), &cycle_side_snaps(ctx)[k - 1], sizeof *side);

        memcpy(static_cast<void *>(ctx), &regs, sizeof regs);
        ctx->roll_state = roll_state;
        ctx->snap_index = snap_index;
        ctx->step_skip = step_skip;
        ctx->log_next = log_next;
        ctx->max_stamp = max_stamp;
        ctx->max_insn_count = max_insn_count;
        put_lockstep(ctx, lockstep);
        // The pipeline's own words among the internal registers.
        for (int r = pipe_regs_first; r < pipe_regs_first + pipe_regs_count; r++)
            ctx->regs[r] = s.regs[r];
    }
    if (pin_group *p0 = pipe_pin(0)) p0->mode_a = ctx->snap_pin_word;
}

void pipe_forget_snapshots(cycle_ctx *ctx) {
    if (cycle_ctx *snaps = cycle_ctx_snaps(ctx))
        for (int k = 0; k < cycle_snap_count; k++)
            snaps[k].half_mask = 0;
}

void pipe_forget_history(cycle_ctx *ctx) {
    pipe_forget_snapshots(ctx);
    if (cycle_event *log = cycle_ctx_log(ctx))
        for (int i = 0; i < cycle_log_size; i++)
            log[i].kind = event_free;
    ctx->snap_index = 1;
    ctx->log_next = 1;
    ctx->snap_pin_word = 0;
}
