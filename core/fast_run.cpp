// The tight loop of fast mode (core_support::run_fast, kernel/dev_run.h):
// cycle after cycle of one device, each with exactly the effect the
// per-cycle driver gives it, for as long as nothing needs the driver.
//
// Per cycle the driver would make the device current, sample the
// interrupt pins, arbitrate, fetch and step one instruction, record it in
// the history, clock every group, copy the pins, count the cycle and run
// the halt check.  Here, once the loop has found on entry that the
// sampling would change nothing, no source asks for an interrupt and the
// groups are idle, a cycle is: the entry of the pc in the decode cache,
// its shape handler or the step on its kept decode, the history, one clock
// call owed to the groups, the cycle count, and the halt check's common
// cycle -- or its full check (through the kernel) when the next pc is
// marked, a report is pending, a break was asked for or the running
// display is due.  After a kept step that may have changed what the entry
// found (a register group reached over the bus, the memory map, omr PCD,
// an interrupt source), the loop returns and the kernel plans again.
#include "core/core_pins.h"
#include "core/core_reg.h"
#include "core/core_regs.h"
#include "core/core_regs_bind.h"
#include "core/fast_shape_bodies.h"
#include "core/insn_check.h"
#include "core/pipe_regs.h"
#include "kernel/dev_run.h"
#include "kernel/group_ops.h"
#include "kernel/device.h"
#include "pipeline/pipe_irq.h"
#include "pipeline/pipe_step.h"
#include "pipeline/sim_mode.h"
#include "core/core_model_hooks.h"

#include <algorithm>

namespace {

// How a cycle of a type runs its core, where the tight loop can take it:
// the core's four clock phases in one call with their pin sampling, or the
// core group's clock (dogwood-p), which samples the pins before its step
// as the phases do.  A type with the
// pin-level edges runs its phases in one call only while the edges stand
// idle: parked (core/core_pins_park.cpp), or fast mode 2 past the reset
// cycles.
enum cycle_kind { cycle_other, cycle_phases, cycle_clock };

// `edges_idle`: the kernel's plan found the edges idle already.
cycle_kind cycle_of(const dev_type *type, const dev_state *st, bool edges_idle = false) {
    if (type->core_pin_ops == &core_pins_ops)
        return !type->pin_iface || !type->pin_iface->enabled || edges_idle || core_pins_edges_idle(st)
                   ? cycle_phases
                   : cycle_other;
    if (!type->core_pin_ops && type->group_count > 0 && type->groups[0].ops &&
        type->groups[0].ops->clock == core_execute_cycle)
        return cycle_clock;
    return cycle_other;
}

bool patches_armed(const cycle_ctx *c) {
    for (uint8_t armed : c->patch_armed)
        if (armed) return true;
    return false;
}

// What the core needs of the current device for the loop: a cycle the loop
// can take, fast mode, no held reset or restart, a step that fetches the
// words at next_pc as the cache holds them (no patch, pc words agreeing),
// nothing for the sampling to do, no access lists of the cycle model, and
// no debug instruction that the core stands at (the driver's step takes
// it).
// A fast interrupt's handler words (after the entry, irq_entered,
// irq_fast) run as kept steps: the step does what the driver's step does
// with them when the arbitration finds nothing, the return to the
// interrupted program included.  Whether the arbitration finds a source
// that asks is the caller's question (pipe_irq_quiet).
bool core_ready(const dev_state *st, const cycle_ctx *c) {
    uint32_t pc = c->next_pc;
    return sim_runs_fast(st->sim) && st->sim->reset_held != 1 && int32_t(c->step_skip) <= 0 &&
           !patches_armed(c) && pc <= 0xffff && c->regs[reg_pc] == pc && c->insn_pc == pc &&
           c->lat.cm_pc == pc && c->lat.cm_fetch == pc && st->pc == pc &&
           !(c->pending_writes.count | c->write_log.count) && c->roll_state == 0 &&
           c->refill_state == 0 && !core_cur.pc_touch && c->debug_resume == 0 &&
           core_sampling_settled(c);
}

// What a kept step may have changed of what the loop found on entry.
bool still_ready(const fsim_run_state &r, uint32_t bus_seen) {
    const cycle_ctx *c = r.c;
    return dev_bus_accesses == bus_seen && dev_region_gen == r.cc->gen &&
           (c->regs[reg_omr] & omr_pcd) == r.cc->pcd &&
           !(c->pending_writes.count | c->write_log.count) && !r.st->analog_pins &&
           pipe_irq_quiet(c);
}

// pipe_history_record for the loop.  Nothing else records in or reads
// the device's history while the loop runs, and of its records only the
// last dev_history_size can remain in the ring: the loop keeps its records
// in a ring of its own, on the loop's cycle count, and `put` writes the
// last of them into the device's rows, index and count (as that many
// pipe_history_record calls leave them) before anything else may look.
static_assert((dev_history_size & (dev_history_size - 1)) == 0, "a power of two");
struct history_cursor {
    struct row {
        uint32_t pc, w1, w2, unused; // 16 bytes: a row's offset is a shift
    };
    uint32_t (*rows)[dev_history_words];
    row ring[dev_history_size];

    explicit history_cursor(const dev_debug *db) : rows(db->hist) {}
    // The record of the loop's cycle n (counted from 0).
    inline void record(uint32_t n, uint32_t pc, uint32_t w1, uint32_t w2) {
        row &r = ring[n & (dev_history_size - 1)];
        r.pc = pc;
        r.w1 = w1;
        r.w2 = w2;
    }
    // The records of the loop's first `taken` cycles.
    void put(dev_debug *db, uint32_t taken) const {
        if (!rows || taken == 0) return;
        int64_t count = int64_t(db->hist_count) + taken;
        db->hist_count = int32_t(std::min<int64_t>(count, INT32_MAX));
        int32_t first = db->hist_index + 1;
        if (first < 0 || first >= dev_history_size) first = 0;
        uint32_t from = taken - std::min<uint32_t>(taken, dev_history_size);
        for (uint32_t j = from; j < taken; j++) {
            uint32_t *e = rows[(uint32_t(first) + j) & (dev_history_size - 1)];
            const row &r = ring[j & (dev_history_size - 1)];
            e[0] = r.pc;
            e[1] = r.w1;
            e[2] = r.w2;
            for (int k = 3; k < dev_history_words; k++)
                e[k] = 0;
        }
        db->hist_index = int32_t((uint32_t(first) + taken - 1) & (dev_history_size - 1));
    }
};

// The cycles after `from` up to the next count that is a multiple of 1000
// (the halt check's running display), counted modulo 2^32 as the count is.
inline uint32_t cycles_to_display(uint32_t from) {
    uint64_t next = uint64_t(from) - from % 1000 + 1000;
    return uint32_t(std::min<uint64_t>(next, uint64_t(1) << 32) - from);
}

} // namespace

bool fsim_steps_plain(const dev_state *st, const cycle_ctx *c) {
    return sim_runs_fast(st->sim) && st->sim->reset_held != 1 && pipe_irq_quiet(c) &&
           c->rep_active == 0 && !(c->irq_entered | c->irq_fast) && !patches_armed(c);
}

bool fsim_core_ready(const dev_state *st, const cycle_ctx *c) {
    return cycle_of(cur_dev_type, st) != cycle_other && core_ready(st, c);
}

uint64_t fsim_run_steps = 0;
uint64_t fsim_run_turns = 0;
uint64_t fsim_run_irq_steps = 0;
uint64_t fsim_run_entries = 0;

void fsim_run_settle(fsim_run_state &r) {
    r.lane_map = mem_last_map;
    r.lane = fsim_lane_settled(r.c);
    pipe_stack_request_clear();
}

namespace {

// fsim_run_settle after a kept step.  The lane's answer holds while the
// last class map is the one it was asked for and the roll state 0: of what
// else it asks, only commands change anything (files, the profiler), and a
// new memory map ends the loop (still_ready).  The stack-extension request
// is cleared after every kept step.
inline void settle_after_kept(fsim_run_state &r) {
    if (mem_last_map != r.lane_map || r.c->roll_state != 0) {
        fsim_run_settle(r);
        return;
    }
    pipe_stack_request_clear();
}

} // namespace

// Whether any register has output files: only commands open or close them,
// so the answer holds for the whole of one loop and is asked once at its
// start (every register's flags are read; after each kept step it cost more
// than the step).
void fsim_run_settle_outputs(fsim_run_state &r) {
    uint32_t outputs = 0;
    const uint32_t *flags = pipe_binding.flags;
    for (uint32_t i = 0; i < pipe_binding.flag_count; i++)
        outputs |= flags[i];
    r.quiet = !(outputs & reg_has_output) && pipe_binding.flag_count >= uint32_t(core_table_rows);
}

namespace {

// One turn of a hardware loop as a run of shapes found it: the entries
// from the loop's start to its last (at la), each linked to the next by
// its memo of this run, the last linked back to the first, with the
// cycles of the turn.  A turn runs without a look between its steps: the
// memos say that every next pc is the one linked (a step in a run goes on
// to its fall-through or, at la, to the loop's start, which no step of a
// run moves), its fetch adds no wait states, no mark lies there and the run
// takes its entry.
constexpr uint32_t loop_turn_max = 8;
struct loop_turn {
    fsim_entry *e[loop_turn_max];
    uint32_t len = 0, cycles = 0;
};
bool loop_turn_find(loop_turn &t, fsim_entry *first, uint32_t start, uint64_t run, uint32_t la) {
    fsim_entry *e = first;
    uint32_t cycles = 0;
    for (uint32_t i = 0; i < loop_turn_max; i++) {
        if (e->memo_run != run) return false;
        t.e[i] = e;
        cycles += e->cycles;
        if (e->last == la) {
            if (e->memo_pc != start || e->memo_next != first) return false;
            t.len = i + 1;
            t.cycles = cycles;
            return true;
        }
        if (e->memo_pc != e->fall) return false;
        e = e->memo_next;
    }
    return false;
}

// How many whole turns of t fit from the run's step `ended` at the cycle
// `since` cycles into the running display's span: each must end inside the
// budget (its last step at most last_end) and before the span ends (spans
// are at most the display's interval, so that nothing wraps).
inline uint32_t whole_turns(const loop_turn &t, uint32_t ended, uint32_t last_end, uint32_t since,
                            uint32_t span) {
    if (ended > last_end || since >= span) return 0;
    return std::min((last_end - ended) / t.len, (span - 1 - since) / t.cycles);
}

// Up to `left` whole turns of t from the run's step `ended`, while none is
// the loop's last (lc 1, not forever): the turns ended.  A turn whose entry
// declines ends them, its entry's index in `at` (the steps before it ran).
// Len: the turn's length where it is one of the short ones the loop unrolls
// (its own registers and no look at the length), or 0 for any.
template <uint32_t Len>
__attribute__((noinline)) uint32_t run_turns(const loop_turn &t, fsim_run_state &r,
                                             fsim_shapes::run_loop &lp, uint32_t ended,
                                             uint32_t left, uint32_t &next, uint32_t &at) {
    using fsim_shapes::loop_inside;
    using fsim_shapes::loop_turn_end;
    const uint32_t len = Len ? Len : t.len;
    fsim_entry *e[loop_turn_max];
    for (uint32_t i = 0; i < len; i++)
        e[i] = t.e[i];
    const uint32_t *regs = r.c->regs;
    uint32_t turns = 0;
    for (; turns < left; turns++) {
        if (regs[reg_lc] == 1 && !(regs[reg_sr] & fsim_sr_fv)) break;
        // The turn's words in order, its last one the loop's end.
        if constexpr (Len > 0) {
#pragma GCC unroll 4
            for (uint32_t i = 0; i + 1 < Len; i++)
                if (!fsim_shape_block_run<loop_inside>(*e[i], r, lp, ended + i, next)) {
                    at = i;
                    return turns;
                }
        } else {
            for (uint32_t i = 0; i + 1 < len; i++)
                if (!fsim_shape_block_run<loop_inside>(*e[i], r, lp, ended + i, next)) {
                    at = i;
                    return turns;
                }
        }
        if (!fsim_shape_block_run<loop_turn_end>(*e[len - 1], r, lp, ended + len - 1, next)) {
            at = len - 1;
            return turns;
        }
        ended += len;
    }
    return turns;
}

// What whole turns from the run's step `from` leave to the run: `turns` of
// them ended, then the first `at` steps of one that declined at its entry
// `at` (at == t.len: none declined).  The steps ended, the cycle, the wait
// states of the last step, the entries of the history's last steps (the
// turn's entries in order) and lc's written mark, which the loop's ends of
// the turns leave to it (nothing in a run reads the marks).
inline void turn_end(const loop_turn &t, uint32_t turns, uint32_t at, uint32_t from,
                     uint32_t &ended, uint32_t &cyc, uint32_t &ws, const fsim_entry **steps,
                     uint32_t n0) {
    const uint32_t part = at < t.len ? at : 0;
    ended += part;
    cyc += turns * t.cycles;
    for (uint32_t i = 0; i < part; i++)
        cyc += t.e[i]->cycles;
    if (part)
        ws = t.e[part - 1]->insn->base_extra;
    else if (turns)
        ws = t.e[t.len - 1]->insn->base_extra;
    if (turns) pipe_binding.flags[reg_lc] |= reg_mark_written;
    uint32_t j = ended - std::min(ended - from, uint32_t(dev_history_size));
    for (uint32_t k = (j - from) % t.len; j < ended; j++) {
        steps[(n0 + j) & (dev_history_size - 1)] = t.e[k];
        if (++k == t.len) k = 0;
    }
}

// What a run of shapes knows of the loop's limits.
struct run_bounds {
    uint32_t budget;                     // the loop's cycles
    uint32_t display_from, display_span; // the running display's next count
    uint32_t marks_from, marks_span;     // where marked addresses lie
};

// What a run of shapes hands back: the entry and pc of its last step (none
// when nothing ran) and whether that step's cycle is still to end (the
// loop ends it, as after any shape), or ended as the common end.
struct shape_run {
    fsim_entry *last;
    uint32_t at;
    bool open;
};

// A run of shapes from entry e at pc, which a run takes (fsim_trait_block,
// seen in this marks generation), with no register with output files and
// the class map the one the lane was asked for: cycle after cycle of such
// entries, with the frame of each step (the pc hand-off, the counts, the
// fields every step writes alike) and the common end of each cycle kept in
// locals.  It ends before an entry it does not take or that declines
// (between cycles: everything written back), or after a step whose cycle's
// end is not the common one (a marked next pc, the display due, the
// budget): then the step's frame is written back and the loop ends the
// cycle.  Nothing a run takes reaches a register group or a pin (its reads
// take the lane), so neither can change within it.  A break asked for from
// outside (an interrupt signal, a stop from the window) is seen where the
// loop next ends a cycle itself, at most the running display's interval
// later: as if it had been asked that much later.  Its own function: the
// loop's registers stay the loop's.
__attribute__((noinline)) shape_run run_shapes(fsim_run_state &r, history_cursor &hist,
                                               uint32_t &n_ref, const run_bounds &bounds,
                                               fsim_entry *e, uint32_t pc) {
    cycle_ctx *const c = r.c;
    dev_state *const st = r.st;
    dev_debug *const db = r.db;
    fsim_cache *const cc = r.cc;
    const uint32_t marks_gen = cc->marks_gen, stamp = cc->stamp;
    // This run's number: an entry's memo of another run is not looked at.
    const uint64_t run = ++cc->runs;
    // The cycles whose common end the run made: the loop's count and the
    // rings' epoch follow from it.
    const uint32_t n0 = n_ref;
    const uint64_t epoch0 = db->ring_epoch;
    uint32_t ended = 0;
    uint32_t cyc = st->cycle_count, ws = 0, next = pc;
    // The step whose cycle ends the budget.
    const uint32_t last_end = bounds.budget - n0 - 1;
    uint32_t page_no = pc >> fsim_page_bits;
    fsim_entry *page = cc->pages[page_no];
    fsim_shapes::run_loop lp = fsim_shapes::run_loop_start(c, run, epoch0);
    // The entries of the ended steps, by their count modulo the history's
    // size: the history's records are made of the last ones when the run
    // ends (no entry changes within a run).
    const fsim_entry *steps[dev_history_size];
    // The block of program addresses of the last fetch and its wait states
    // (none: ~0u): no step of a run changes the memory map, bcr or the
    // attribute registers, so that the loop's answer for a block holds
    // while the run fetches from it.
    uint32_t fetch_block = ~0u, fetch_ws = 0;
    bool open = false; // the last step's cycle has not ended
    // The loop's turn, once the run has linked one; the loop's start (what
    // the loop control at la goes back to, which no step of a run moves).
    loop_turn turn;
    const uint32_t loop_start = lp.lf ? c->ssh_stack[c->regs[reg_sp] & 0xf] : ~0u;
    for (;;) {
        if (next == loop_start) {
            if (!turn.len) loop_turn_find(turn, e, loop_start, run, lp.la);
            if (turn.len && e == turn.e[0]) {
                const uint32_t from = ended;
                uint32_t left = whole_turns(turn, ended, last_end, cyc - bounds.display_from,
                                            bounds.display_span);
                uint32_t turns = 0, at = turn.len;
                switch (turn.len) {
                case 1:
                    turns = run_turns<1>(turn, r, lp, ended, left, next, at);
                    break;
                case 2:
                    turns = run_turns<2>(turn, r, lp, ended, left, next, at);
                    break;
                case 3:
                    turns = run_turns<3>(turn, r, lp, ended, left, next, at);
                    break;
                case 4:
                    turns = run_turns<4>(turn, r, lp, ended, left, next, at);
                    break;
                default:
                    turns = run_turns<0>(turn, r, lp, ended, left, next, at);
                    break;
                }
                ended += turns * turn.len;
                turn_end(turn, turns, at, from, ended, cyc, ws, steps, n0);
                fsim_run_turns += turns;
                if (at < turn.len) {
                    e = turn.e[at];
                    break;
                }
            }
        }
        if (!fsim_shape_block_run(*e, r, lp, ended, next)) break;
        ws = e->insn->base_extra;
        // The step after one whose next pc this run found plain: a fetch
        // without wait states, no mark there, an entry the run takes.  Of the
        // cycle's end only the budget and the running display are asked.
        if (e->memo_run == run && e->memo_pc == next) {
            cyc += ws;
            if (ended == last_end || (cyc + 1) - bounds.display_from >= bounds.display_span) {
                open = true;
                break;
            }
            steps[(n0 + ended) & (dev_history_size - 1)] = e;
            ended++;
            cyc++;
            e = e->memo_next;
            continue;
        }
        // The step's end: the wait states of the next fetch, asked again
        // only in another block.
        if ((next >> class_block_bits) != fetch_block) {
            fetch_ws = fsim_fetch_wait_states(r.fetch, c, next);
            fetch_block = r.fetch.block;
        }
        ws += fetch_ws;
        const bool plain = fetch_block != ~0u && fetch_ws == 0;
        cyc += ws;
        if (ended == last_end || (cyc + 1) - bounds.display_from >= bounds.display_span ||
            (((next & 0xffff) - bounds.marks_from) < bounds.marks_span &&
             fsim_cache_marked(*cc, next))) {
            open = true;
            break;
        }
        // The cycle's common end.
        steps[(n0 + ended) & (dev_history_size - 1)] = e;
        ended++;
        cyc++;
        // The next entry: in the same page without a look at the pages.
        fsim_entry *ne;
        // (An entry of the driver's tier, e.g. at $ffff whose second word
        // is past the end, has no words to compare.)
        if ((next >> fsim_page_bits) == page_no && page[next & (fsim_page_entries - 1)].stamp == stamp &&
            page[next & (fsim_page_entries - 1)].tier != fsim_tier_driver &&
            fsim_entry_current(page[next & (fsim_page_entries - 1)])) {
            ne = &page[next & (fsim_page_entries - 1)];
        } else {
            if (next > 0xffff) break;
            ne = &fsim_cache_entry(*cc, c, next);
            page_no = next >> fsim_page_bits;
            page = cc->pages[page_no];
        }
        // Only a shape's entry has the trait.
        if (!(ne->traits & fsim_trait_block) || ne->seen != marks_gen) break;
        // Nothing the run does changes the words, the marks, the map or the
        // entries' stamps: what was found of next holds for the whole run.
        if (plain) {
            e->memo_run = run;
            e->memo_pc = next;
            e->memo_next = ne;
        }
        e = ne;
    }
    // The history's records of the ended steps.
    for (uint32_t j = ended - std::min<uint32_t>(ended, dev_history_size); j < ended; j++) {
        const fsim_entry *s = steps[(n0 + j) & (dev_history_size - 1)];
        hist.record(n0 + j, (s->fall - s->length) & 0xffff, s->w1, s->w2);
    }
    // Every step the run took ended its cycle, but an open last one.
    const uint32_t taken = ended + uint32_t(open);
    if (taken == 0) return {nullptr, pc, false};
    // The last step's entry and address.
    const fsim_entry *last = open ? e : steps[(n0 + ended - 1) & (dev_history_size - 1)];
    const uint32_t last_at = (last->fall - last->length) & 0xffff;
    fsim_shapes::run_loop_end(c, lp);
    c->sig.irq_take = 0;
    c->sig.wide_access = 0;
    c->irq_entered = 0;
    c->lat.ws_total = ws;
    c->next_pc = next;
    fsim_cur.pc = last_at;
    c->insn_pc = next;
    c->regs[reg_pc] = next;
    c->lat.cm_pc = next;
    c->lat.cm_fetch = next;
    st->pc = next & 0xffff;
    st->insn_count += taken;
    fsim_run_steps += taken;
    // The models' own count takes every cycle the run counted, its wait
    // states included (core/core_pins_park.cpp).
    st->edges.ticks += cyc - st->cycle_count;
    st->cycle_count = cyc;
    if (ended > 0) {
        st->clocks_owed += ended;
        db->boundary_word = 0;
        db->end_of_input = 0;
        db->ring_epoch = epoch0 + ended;
    }
    n_ref = n0 + ended;
    if (!open) {
        c->last_fetch_word = last->w1;
        return {e, last_at, false};
    }
    st->run_flags |= run_insn_done;
    return {e, last_at, true};
}

} // namespace

dev_fast_result fsim_run_fast(const dev_fast_plan &plan) {
    dev_fast_result res{0, 1};
    dev_state *st = cur_dev_state;
    // Mode 0: a steady loop's stretch has a tight loop of its own.
    if (st && !sim_runs_fast(st->sim)) return core_model.run_fast ? core_model.run_fast(plan) : res;
    dev_debug *db = cur_dev_debug;
    cycle_kind kind = cycle_of(cur_dev_type, st, plan.edges_idle != 0);
    if (kind == cycle_other || !core_bind_current()) return res;
    cycle_ctx *c = core_cur.ctx;
    if (!core_ready(st, c)) return res;
    // A source that asks (a request, taken or masked): the loop's first
    // step arbitrates as the driver's step does, and the loop ends with its
    // cycle (an acknowledge changes a group, whose answers the kernel asks
    // again).  The groups owe no calls yet.
    const bool arbitrate = !pipe_irq_quiet(c);
    if (arbitrate && (kind != cycle_phases || st->clocks_owed)) return res;
    fsim_cache *cc = fsim_cache_for(st, c);
    if (!cc) return res;
    // A new marks generation only when some mark a kept step made may be
    // gone (a run started, the changes were shown): with every burst
    // starting one, a body longer than a burst never ran its shapes.
    if (!plan.keep_marks) fsim_cache_marks_check(*cc, core_cur.core_flags);
    fsim_cache_mark(*cc, plan);
    fsim_run_state r{c, st, db, cc};
    const int dev = st->dev_num;

    // What every cycle does before its instruction, the same each time:
    // the reported pc written (marks; the halt check clears its run flag)
    // and no illegal-program flag yet.
    core_step_pc_written(c, st);
    st->run_flags &= ~uint32_t(run_pc_written);
    c->illegal_program_flags = 0;
    fsim_cur.ctx = c;
    fsim_cur.fast = 1;
    core_cur.step_ctx = c;
    // The register file on this device: a shape may run before any kept
    // step of the loop binds it, and the outputs are asked of its flags.
    pipe_bind_context(c);
    // This device's class map as the last one (another device's loop may
    // have left its own): the reads' lane is asked of it, and a loop whose
    // shapes run from its first step may never run a kept step that would
    // ask again.
    core_mem_classify_inline(space_p, c->next_pc);
    fsim_run_settle(r);
    fsim_run_settle_outputs(r);
    const uint32_t bus_seen = dev_bus_accesses;
    // Parked edges that wake in a cycle of the loop (a program access to
    // the groups, a pin that moved) run again from the next cycle on: the
    // driver's cycles.
    const bool parked = st->edges.parked;
    bool woke = false;

    uint32_t n = 0;
    bool closed = false;
    history_cursor hist(db);
    // The marked addresses lie in [marks_from, marks_from + marks_span):
    // a next pc outside needs no look at its entry's mark.
    uint32_t marks_from = 0, marks_span = 0;
    if (cc->mark_count > 0) {
        uint32_t lo = 0xffff, hi = 0;
        for (int i = 0; i < cc->mark_count; i++) {
            lo = std::min(lo, cc->marks[i] & 0xffff);
            hi = std::max(hi, cc->marks[i] & 0xffff);
        }
        marks_from = lo;
        marks_span = hi - lo + 1;
    }
    // No count in (display_from, display_from + display_span) is a multiple
    // of 1000: the full check's modulo is taken only when the count reaches
    // the end of the span (or jumps past it by wait states).
    // A breakpoint on the cycle count may hit first at the count after
    // plan.quiet more (a step's wait states may jump past it): the span
    // ends there as well, and the full check looks.
    const uint32_t count0 = st->cycle_count, quiet = plan.quiet;
    auto span_from = [count0, quiet](uint32_t from) {
        uint32_t span = cycles_to_display(from);
        if (quiet != ~0u) {
            const uint32_t done = from - count0;
            span = std::min(span, done <= quiet ? quiet + 1 - done : 1u);
        }
        return span;
    };
    uint32_t display_from = st->cycle_count;
    uint32_t display_span = span_from(display_from);
    const uint32_t budget = plan.budget;
    res.driver_next = 0;
    for (;;) {
        uint32_t pc = c->next_pc;
        if (pc > 0xffff) {
            res.driver_next = 1;
            break;
        }
        fsim_entry *e = &fsim_cache_entry(*cc, c, pc);
        if (e->tier == fsim_tier_driver) {
            res.driver_next = 1;
            break;
        }
        bool kept = true;
        // The count before this cycle's step (a run of shapes before it
        // has its cycles in the models' own count already).
        uint32_t kept_from = st->cycle_count;
        // The shapes know nothing of the arbitration nor of a fast
        // interrupt's entry and return.
        if (e->tier == fsim_tier_shape && e->seen == cc->marks_gen && !arbitrate &&
            !(c->irq_entered | c->irq_fast)) {
            if ((e->traits & fsim_trait_block) && r.quiet && mem_last_map == r.lane_map &&
                c->rep_active == 0 && !(c->write_log.count | c->pending_writes.count)) {
                const run_bounds bounds{budget, display_from, display_span, marks_from, marks_span};
                shape_run run = run_shapes(r, hist, n, bounds, e, pc);
                if (run.last && !run.open) continue;
                if (run.last) {
                    e = run.last;
                    pc = run.at;
                    kept = false;
                }
                kept_from = st->cycle_count;
            }
            if (kept) kept = !fsim_shape_run(*e, r, pc);
        }
        if (kept) {
            fsim_run_irq_steps += c->irq_fast != 0;
            pipe_bind_context(c);
            if (arbitrate) {
                fsim_run_kept_arbitrated(*e->insn, c, st, pc);
                fsim_run_entries += c->irq_entered != 0;
            } else {
                fsim_run_kept(*e->insn, c, st, pc, &r.fetch);
            }
            e->seen = cc->marks_gen;
            settle_after_kept(r);
        }
        c->last_fetch_word = e->w1;
        hist.record(n, pc, e->w1, e->w2);
        st->clocks_owed++;
        if (st->pins_touched) {
            dev_cycle_pins(st);
            woke = parked && !st->edges.parked;
        }
        // The step's own cycle and those it added (wait states, a
        // multi-cycle instruction) in the models' own count.
        st->edges.ticks += st->cycle_count + 1 - kept_from;
        st->cycle_count++;
        n++;

        // Whether the full check must run, in one test (this cycle's flags
        // beyond the instruction's end, a break asked for, the display due).
        uint32_t flags = st->run_flags;
        uint32_t full = (flags & ~uint32_t(run_insn_done | run_rep_done)) |
                        uint32_t(user_break_flag) | uint32_t(st->user_break);
        if (st->cycle_count - display_from >= display_span) {
            full |= st->cycle_count % 1000 == 0 || (quiet != ~0u && st->cycle_count - count0 > quiet);
            display_from = st->cycle_count;
            display_span = span_from(display_from);
        }
        if (full || (((c->next_pc & 0xffff) - marks_from) < marks_span &&
                     fsim_cache_marked(*cc, c->next_pc))) {
            // The full halt check of this cycle, as the driver runs it.
            fsim_cache_marks_note(*cc, core_cur.core_flags);
            hist.put(db, n);
            st->run_flags = flags | run_pc_written;
            dev_clocks_settle();
            core_cur.step_ctx = nullptr;
            dev_cycle_close(dev, st);
            closed = true;
            break;
        }
        st->run_flags = 0;
        dev_halt_common();
        // A shape changes nothing that the loop found on entry but by a
        // read of a register group over the bus (a parallel read from a
        // peripheral's addresses).
        if (n == budget || woke || arbitrate ||
            (kept ? !still_ready(r, bus_seen) : dev_bus_accesses != bus_seen))
            break;
    }
    if (!closed) {
        fsim_cache_marks_note(*cc, core_cur.core_flags);
        hist.put(db, n);
        dev_clocks_settle();
        core_cur.step_ctx = nullptr;
    }
    res.cycles = int(n);
    return res;
}
