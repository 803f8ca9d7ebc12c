// The catch-up of a stretch (pipeline/steady.h): the model run again over
// the last cycles, from a restart at a checkpoint of the registers or from
// the state the stretch began with, on memory put back to that point.
//
//     stretch:  base --- p1 --- p2 --- p3 ---------- now
//                         (checkpoints at the loop's head)
//     catch-up: memory back to p2 (undo log), registers of p2,
//               restart, replay p2 .. now (+ the restart's refill),
//               words the restart cannot rebuild taken from the base
//
// A replay runs the model's phases with the lockstep step, so the
// instruction-level model, memory, the history, the access rings and the
// registers' marks go the way the run went; the device's cycle count, its
// run flags and the trace files are not touched (a stretch runs with no
// file open).
#include <cstring>

#include "core/core_pins.h"
#include "core/core_regs.h"
#include "core/fast_sim.h"
#include "kernel/device.h"
#include "kernel/display_state_log.h"
#include "pipeline/phase_ring.h"
#include "pipeline/pipe_loop.h"
#include "pipeline/pipe_mem.h"
#include "pipeline/steady.h"
#include "pipeline/steady_impl.h"

namespace {

// The context's words from half_mask up to the roll-back bookkeeping: the
// pipeline's own state, which a restart clears and the replay rebuilds.
constexpr size_t pipe_first = offsetof(cycle_ctx, half_mask) / 4;
constexpr size_t pipe_end = offsetof(cycle_ctx, roll_state) / 4;

uint32_t *words_of(cycle_ctx *c) {
    return reinterpret_cast<uint32_t *>(c);
}
const uint32_t *words_of(const cycle_ctx *c) {
    return reinterpret_cast<const uint32_t *>(c);
}

uint32_t mod_sub(uint32_t v, uint32_t d, uint32_t n) {
    return (v + n - d % n) % n;
}

// The counters of a checkpoint less the restart's refill, into the
// context: the replay ends on the run's own values.
void put_counters(cycle_ctx *c, const steady_counters &at, const steady_counters &refill) {
    c->cycle_stamp = at.cycle_stamp - refill.cycle_stamp;
    c->cycle_counter = at.cycle_counter - refill.cycle_counter;
    c->max_stamp = at.max_stamp - refill.max_stamp;
    c->insn_count = at.insn_count - refill.insn_count;
    c->insn_cycle = at.insn_cycle - refill.insn_cycle;
    c->max_insn_count = at.max_insn_count - refill.max_insn_count;
    c->log_next = mod_sub(at.log_next, refill.log_next, cycle_log_size);
    c->snap_index = mod_sub(at.snap_index - 1, refill.snap_index, cycle_snap_count) + 1;
}

// The wait check's cycle count, which the restart clears: set once the
// restart is done.
void put_checked(cycle_ctx *c, const steady_counters &at, const steady_counters &refill) {
    c->sig.ext_check.cycle = at.checked - refill.checked;
}

// The rings of every region continue from a checkpoint's places; what
// they hold is written over by the replay's accesses.
void put_rings(const steady_ring_mark (*marks)[2], int count, const steady_loop &loop) {
    dev_debug *db = cur_dev_debug;
    if (!db || !db->region_display) return;
    for (int i = 0; i < count; i++) {
        dbg_access_ring *r[2] = {&db->region_display[i].writes, &db->region_display[i].reads};
        for (int k = 0; k < 2; k++) {
            // A ring the loop does not reach stays as it is (the replay
            // puts it back whole: its refill may add to the newest entry).
            if (!loop.ring_per_iteration[i][k]) continue;
            r[k]->total = marks[i][k].total - loop.ring_refill[i][k];
            r[k]->newest = int32_t((uint32_t(marks[i][k].newest) - loop.ring_refill[i][k]) & (dbg_ring_size - 1));
            r[k]->count = 0;
            r[k]->epoch = ~uint64_t(0); // no epoch of the run
        }
    }
}

// The rings the loop does not reach, kept before a replay and put back
// after it.
void keep_rings(pipe_steady *s, const steady_loop &loop, bool back) {
    dev_debug *db = cur_dev_debug;
    if (!db || !db->region_display) return;
    const int rows = steady_ring_rows();
    for (int i = 0; i < rows; i++) {
        dbg_access_ring *r[2] = {&db->region_display[i].writes, &db->region_display[i].reads};
        for (int k = 0; k < 2; k++) {
            if (loop.ring_per_iteration[i][k]) continue;
            if (back)
                *r[k] = s->ring_keep[i][k];
            else
                s->ring_keep[i][k] = *r[k];
        }
    }
}

// The words the restart cannot rebuild, taken from the base: in the
// context and cycle_side, and with `slots` in every snapshot slot (a slot
// holds its copy of them).
// Right after the restart (`slots` false) only the signals are set: a
// stale select among them decides what the replay computes (a latch that
// follows the register it names), while a stale latch is only carried.
void apply_patch(const pipe_steady *s, const steady_loop &loop, cycle_ctx *c, cycle_side *side, bool slots) {
    constexpr uint32_t sig_first = offsetof(cycle_ctx, sig) / 4, sig_end = offsetof(cycle_ctx, lat) / 4;
    cycle_ctx *snaps = cycle_ctx_snaps(c);
    cycle_side *side_snaps = cycle_side_snaps(c);
    auto put = [](uint32_t &to, uint32_t v, uint32_t m) { to = (to & ~m) | (v & m); };
    for (int i = 0; i < loop.patch_count; i++) {
        const uint32_t m = loop.patch_mask[i];
        uint32_t w = loop.patch[i];
        if (w & steady_in_slots) {
            // Each slot from the base's same slot.
            if (!slots) continue;
            w &= ~steady_in_slots;
            for (int k = 0; k < cycle_snap_count; k++) {
                if (w >= steady_side_base)
                    put(reinterpret_cast<uint32_t *>(&side_snaps[k])[w - steady_side_base],
                        reinterpret_cast<const uint32_t *>(&s->base_slots.side[k])[w - steady_side_base], m);
                else
                    put(words_of(&snaps[k])[w], words_of(&s->base_slots.ctx[k])[w], m);
            }
            continue;
        }
        if (!slots && (w < sig_first || w >= sig_end)) continue;
        if (w >= steady_side_base) {
            const uint32_t o = w - steady_side_base;
            put(reinterpret_cast<uint32_t *>(side)[o], reinterpret_cast<const uint32_t *>(&s->base_side)[o], m);
        } else {
            put(words_of(c)[w], words_of(&s->base_ctx)[w], m);
        }
    }
}

} // namespace

int steady_ring_rows() {
    const dev_type *type = cur_dev_type;
    if (!type || !cur_dev_debug || !cur_dev_debug->region_display) return 0;
    return type->region_count < steady_ring_max ? type->region_count : steady_ring_max;
}

void steady_rings_take(steady_ring_mark (*out)[2], int count) {
    const dev_debug *db = cur_dev_debug;
    for (int i = 0; i < count; i++) {
        out[i][0] = {db->region_display[i].writes.total, db->region_display[i].writes.newest};
        out[i][1] = {db->region_display[i].reads.total, db->region_display[i].reads.newest};
    }
}

void steady_history_take(steady_history *h) {
    const dev_debug *db = cur_dev_debug;
    h->index = db->hist_index;
    h->count = db->hist_count;
    if (db->hist) memcpy(h->rows, db->hist, sizeof h->rows);
    core_bind_current();
    if (core_cur.core_flags) memcpy(h->core_marks, core_cur.core_flags, sizeof h->core_marks);
    if (core_cur.csim_flags) memcpy(h->csim_marks, core_cur.csim_flags, sizeof h->csim_marks);
}

void steady_history_put(const steady_history *h) {
    dev_debug *db = cur_dev_debug;
    db->hist_index = h->index;
    db->hist_count = h->count;
    if (db->hist) memcpy(db->hist, h->rows, sizeof h->rows);
    core_bind_current();
    if (core_cur.core_flags) memcpy(core_cur.core_flags, h->core_marks, sizeof h->core_marks);
    if (core_cur.csim_flags) memcpy(core_cur.csim_flags, h->csim_marks, sizeof h->csim_marks);
}

steady_counters steady_counters_of(const cycle_ctx *c, const dev_debug *db) {
    return {.cycle_stamp = c->cycle_stamp,
            .cycle_counter = c->cycle_counter,
            .max_stamp = c->max_stamp,
            .insn_count = c->insn_count,
            .insn_cycle = c->insn_cycle,
            .max_insn_count = c->max_insn_count,
            .log_next = c->log_next,
            .snap_index = c->snap_index,
            .checked = c->sig.ext_check.cycle,
            .ring_epoch = db ? db->ring_epoch : 0};
}

void steady_point_take(pipe_steady *s, uint64_t iteration, const steady_counters &counters) {
    steady_point &p = s->point[s->point_next];
    s->point_next = (s->point_next + 1) % steady_points;
    const cycle_ctx *c = cycle_ctx_of(s->st->reg_blocks[0]);
    p.valid = true;
    p.iteration = iteration;
    p.cycle = s->st->cycle_count + 1;
    p.insn = s->st->insn_count;
    p.undo = s->undo_count;
    memcpy(static_cast<void *>(&p.ctx), c, sizeof p.ctx);
    if (const cycle_side *side = cycle_ctx_side(c)) memcpy(static_cast<void *>(&p.side), side, sizeof p.side);
    if (s->mode == steady_learning) {
        steady_slots &slots = s->point_slots[&p - s->point];
        memcpy(static_cast<void *>(slots.ctx), cycle_ctx_snaps(c), sizeof slots.ctx);
        memcpy(static_cast<void *>(slots.side), cycle_side_snaps(c), sizeof slots.side);
    }
    p.counters = counters;
    steady_history_take(&p.history);
    const int rows = steady_ring_rows();
    if (s->mode == steady_running) {
        // The rings as the run would have them: the base's places moved on
        // by what the iterations since recorded, each by its path's count.
        for (int i = 0; i < rows; i++)
            for (int k = 0; k < 2; k++) {
                uint32_t n = 0;
                for (int j = 0; j < s->loop.paths; j++)
                    n += uint32_t(s->turns[j]) * s->loop.it[j].ring[i][k];
                p.rings[i][k].total = s->base_rings[i][k].total + n;
                p.rings[i][k].newest = int32_t((uint32_t(s->base_rings[i][k].newest) + n) & (dbg_ring_size - 1));
            }
    } else {
        steady_rings_take(p.rings, rows);
    }
}

const steady_point *steady_point_for(const pipe_steady *s, uint32_t now, uint32_t window) {
    const steady_point *best = nullptr;
    for (const steady_point &p : s->point) {
        if (!p.valid || now - p.cycle < window) continue;
        if (s->undo_count - p.undo > uint64_t(steady_undo_max)) continue;
        if (!best || p.cycle - best->cycle < 0x80000000u) best = &p;
    }
    return best;
}

void pipe_steady_store_noted(uint32_t *word, uint32_t old_value) {
    pipe_steady *s = cur_dev_state->steady;
    // The learning records no store but its steps' own, at their cycle.
    if (s->mode == steady_learning && !s->in_step && !s->replaying) s->bad = true;
    if (!s->undo_on) return;
    steady_undo &u = s->undo[s->undo_count & (steady_undo_max - 1)];
    u.word = word;
    u.old = old_value;
    s->undo_count++;
}

void steady_undo_to(pipe_steady *s, uint64_t pos) {
    for (uint64_t i = s->undo_count; i > pos; i--) {
        const steady_undo &u = s->undo[(i - 1) & (steady_undo_max - 1)];
        *u.word = u.old;
    }
    s->undo_count = pos;
}

bool steady_replay(pipe_steady *s, const steady_point *p, uint32_t target, uint32_t head, uint32_t steps,
                   const steady_loop &loop, bool patch, uint32_t *ran, bool current, uint32_t flags_before,
                   bool boundary_open) {
    dev_state *st = s->st;
    dev_debug *db = cur_dev_debug;
    cycle_ctx *c = cycle_ctx_of(st->reg_blocks[0]);
    cycle_side *side = cycle_ctx_side(c);
    if (!side || !db) return false;
    const uint32_t run_flags = st->run_flags;
    const uint32_t cycle_count = st->cycle_count;
    // The replay's own stores are logged (after the rewind, from the
    // checkpoint's place on): a trial takes them back.
    s->replaying = true;
    // Its steps' reads were made once, by the run it does again: an
    // observer of the model's reads does not see them a second time.
    const fsim_read_watch_fn read_watch = fsim_read_watch, unanswered_watch = fsim_unanswered_watch;
    fsim_read_watch = fsim_unanswered_watch = nullptr;
    uint32_t cycles;
    const bool live = core_pins_edges_live(st);
    if (p) {
        steady_undo_to(s, p->undo);
        memcpy(static_cast<void *>(c), &s->base_ctx, sizeof *c);
        memcpy(static_cast<void *>(side), &s->base_side, sizeof *side);
        // The checkpoint's registers, bookkeeping and instruction-level
        // words; the pipeline's state comes from the base and is cleared by
        // the restart but for what the restart keeps.
        uint32_t *to = words_of(c);
        const uint32_t *from = words_of(&p->ctx);
        memcpy(to, from, pipe_first * 4);
        memcpy(to + pipe_end, from + pipe_end, sizeof *c - pipe_end * 4);
        put_counters(c, p->counters, loop.refill);
        c->store_ahead_x = c->store_ahead_y = c->store_ahead_p = 0;
        c->roll_state = 0;
        c->refill_state = 0;
        c->edits_pending = 0;
        core_bind_current();
        const bool in_loop = pipe_loop_holds_pc(c->regs, c->ssh_stack, c->regs[reg_pc]);
        core_resync_cycle_model(in_loop);
        put_checked(c, p->counters, loop.refill);
        // The words the restart cannot rebuild, before the replay reads them.
        if (patch) apply_patch(s, loop, c, side, false);
        steady_history_put(&p->history);
        st->insn_count = p->insn;
        db->ring_epoch = p->counters.ring_epoch - loop.refill.ring_epoch;
        keep_rings(s, loop, false);
        put_rings(p->rings, steady_ring_rows(), loop);
        cycles = target - p->cycle + loop.refill_cycles;
    } else {
        steady_undo_to(s, s->base_undo);
        memcpy(static_cast<void *>(c), &s->base_ctx, sizeof *c);
        memcpy(static_cast<void *>(side), &s->base_side, sizeof *side);
        steady_history_put(&s->base_history);
        st->insn_count = s->base_insn;
        db->ring_epoch = s->base_counters.ring_epoch;
        // The rings the loop does not reach stay as they are: beside live
        // clock edges the models' own memory calls add to them.
        if (live) keep_rings(s, loop, false);
        for (int i = 0; i < steady_ring_rows(); i++) {
            db->region_display[i].writes = s->base_ring_full[i][0];
            db->region_display[i].reads = s->base_ring_full[i][1];
        }
        cycles = target - s->base_cycle;
    }
    sim_control *sim = st->sim;
    // A trial's measure runs to the step count, within a bound.
    // (A refill of more than 256 cycles is no refill.)
    const bool to_steps = ran != nullptr;
    if (to_steps) cycles += 256;
    s->undo_on = true;
    // The patches go in at the last head the replay passes: the trials
    // showed the state there right; from there on the model runs on as it
    // would have (a target between two heads).
    const uint32_t at_head =
        p && patch && !to_steps && head - p->cycle <= target - p->cycle ? head - p->cycle + loop.refill_cycles : ~0u;
    uint32_t n = 0;
    // Parked clock edges stand in the replay as they stood in the run, from
    // the bus every parked cycle began with (so do edges that ran live: the
    // run's saw and left the same bus every cycle); the device's bus is its own
    // again after it (what woke the edges may have moved it).
    bool bus_seen = true;
    uint32_t bus_kept[dev_edge_park::bus_max];
    const bool stand = core_pins_edges_stand(st);
    const int bus_words = stand ? core_pins_replay_bus(st, bus_kept) : 0;
    // There the model's phases ask the register groups for requests
    // themselves: the replay sees none, as the run's cycles saw none (a
    // stretch runs only while no group asks; one that asks now, which
    // ended it, asked after them).
    const uint32_t irq_groups = st->irq_groups;
    if (bus_words) st->irq_groups = 0;
    const uint32_t at_refill = p && patch ? loop.patch_cycle : ~0u;
    for (; n < cycles; n++) {
        if (n == at_head || n == at_refill) apply_patch(s, loop, c, side, true);
        if (to_steps && st->insn_count >= steps) break;
        core_bind_current();
        c->illegal_program_flags = 0;
        st->run_flags = 0;
        if (!stand || !core_pins_replay_parked(st, c, &bus_seen))
            pipe_run_cycle(c);
        const bool last = n + 1 == cycles;
        if ((st->run_flags & (run_insn_done | run_rep_done)) && !((current || boundary_open) && last))
            dbg_mem_ring_counts_clear();
    }
    if (ran) *ran = n;
    if (bus_words) {
        // A replay that ends with the cycle under way (one the stretch did
        // not take as recorded) leaves the core's hold and data words as
        // the model leaves them in it, and the parked models take them.
        uint32_t *held = current && bus_seen ? core_pins_held_bus(st) : nullptr;
        const uint32_t data = held ? held[core_pins_data_word] : 0, hold = held ? held[core_pins_hold_word] : 0;
        memcpy(st->bus_pins, bus_kept, sizeof(uint32_t) * size_t(bus_words));
        st->irq_groups = irq_groups;
        if (held) {
            held[core_pins_data_word] = data;
            held[core_pins_hold_word] = hold;
            core_pins_park_held(st);
        }
    }
    if (p || live) keep_rings(s, loop, true);
    s->replaying = false;
    fsim_read_watch = read_watch;
    fsim_unanswered_watch = unanswered_watch;
    s->undo_on = false;
    core_bind_current();
    if (sim) sim->phase = phase_0500;
    st->run_flags = current ? flags_before | st->run_flags : run_flags;
    st->cycle_count = cycle_count;
    if (st->insn_count != steps || !bus_seen) return false;
    // At the target, when it is a head (or for a measure): the refill may
    // have written them, and the slots hold copies.
    if (patch && p && (n == at_head || to_steps)) apply_patch(s, loop, c, side, true);
    return true;
}
