// The watcher and the learning of steady loops (pipeline/steady.h).
//
// The watcher keeps the last instructions the model completed with their
// cycles and looks, every few instructions, for the shortest period over
// which the sequence repeats twice in a row with the same cycles.  The
// learning then records iterations from that head on; once two in a row
// are the same, cycle for cycle, three trials decide: at a head, the
// catch-up is run from a checkpoint a window back and its state compared
// with the one the model reached itself (the device put back as it was
// after each).  The first measures the restart's refill, the second finds
// the words the restart cannot rebuild (each must be a word the loop never
// changes), the third, an iteration or more later, must agree in every
// word.  Then the stretch begins at that head.
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "core/core_pins.h"
#include "core/core_regs.h"
#include "kernel/brk_point.h"
#include "kernel/device.h"
#include "pipeline/pipe_irq.h"
#include "pipeline/pipe_mem_links.h"
#include "pipeline/pipe_step.h"
#include "pipeline/sim_mode.h"
#include "pipeline/steady.h"
#include "core/core_pins.h"
#include "pipeline/steady_impl.h"

namespace {

// Steps the watcher waits after a failed learning: twice as many after
// each failure in a row, up to backoff_most.
constexpr uint32_t backoff_first = 1024, backoff_most = 1u << 14;
constexpr uint32_t look_every = 16;
constexpr int mismatches_most = 6;
// Heads a learnt loop of a loose head waits for the successions of its
// paths it has not seen yet.
constexpr int follow_waits_most = 256;
constexpr uint32_t window_min = 64, window_most = 1u << 15;

// What a trial puts back: everything of the device the replay may touch.
struct steady_trial_save {
    uint64_t undo_from;
    // The undo log's entries from undo_from on, with each word's value now:
    // the replay rewinds them and logs its own stores over them.
    struct redo_entry {
        steady_undo undo;
        uint32_t now;
    } *redo;
    size_t redo_count;
    dbg_access_ring rings[steady_ring_max][2];
    uint64_t ring_epoch;
    steady_history history;
    uint32_t core_flags[core_table_rows];
    uint32_t csim_flags[csim_table_rows];
    pin_group_pair pins[64];
    int pin_groups;
    uint32_t bus[dev_edge_park::bus_max];
    int bus_words;
    sim_control sim;
    uint32_t pc, run_flags, insn_count, cycle_count;
    int32_t pins_touched;
};

} // namespace

const char *pipe_steady_why = "";

struct steady_trial {
    steady_trial_save save;
};

namespace {

uint8_t stall_index(const char *w) {
    const char *words[] = {stall_reason_agu,  stall_reason_cont, stall_reason_burst,
                           stall_reason_ws,   stall_reason_dalu, stall_reason_stall};
    for (int i = 0; i < 6; i++)
        if (w == words[i]) return uint8_t(i + 1);
    return 7; // a word of its own: taken as it is
}

pipe_steady *active(cycle_ctx *) {
    dev_state *st = cur_dev_state;
    pipe_steady *s = st ? st->steady : nullptr;
    if (!s || s->replaying || s->mode == steady_running || s->mode == steady_off) return nullptr;
    if (!st->sim || sim_runs_fast(st->sim)) return nullptr;
    return s;
}

void give_up(pipe_steady *s, const char *why) {
    pipe_steady_why = why;
    if (getenv("DSP_STEADY_DEBUG")) fprintf(stderr, "gave up at p:$%04x: %s\n", s->head & 0xffff, why);
    s->mode = steady_watching;
    s->undo_on = false;
    // (The wait has run out by the time the next learning fails: the
    // failures in a row are counted apart.)
    s->failures = std::min<uint32_t>(s->failures + 1, 15);
    s->backoff = std::min(backoff_first << std::min<uint32_t>(s->failures - 1, 14), backoff_most);
    s->seen_count = 0;
    pipe_steady_stats.refused++;
    steady_trial_free(s);
}

// The shortest period (in steps) over which the newest instructions
// repeat twice in a row with the same cycles.
bool find_period(const pipe_steady *s, int *steps, int *cycles) {
    const uint32_t n = std::min<uint32_t>(s->seen_count, steady_watch_steps);
    const uint32_t newest = s->seen_count - 1;
    auto at = [&](uint32_t k) -> const steady_seen & { return s->seen[(newest - k) & (steady_watch_steps - 1)]; };
    for (uint32_t p = 1; p <= uint32_t(steady_max_steps) && 3 * p <= n; p++) {
        if (at(p).addr != at(0).addr) continue;
        const uint32_t cyc = at(0).cycle - at(p).cycle;
        if (cyc == 0 || cyc > uint32_t(steady_max_cycles)) continue;
        bool ok = true;
        for (uint32_t k = 0; k < 2 * p && ok; k++)
            ok = at(k).addr == at(k + p).addr && at(k).cycle - at(k + p).cycle == cyc;
        if (ok) {
            *steps = int(p);
            *cycles = int(cyc);
            return true;
        }
    }
    return false;
}

// The steps before and after a loop's head that every path of its turns
// shares (addresses and cycle distances): the pipeline around the head is
// then the same whatever path the last turn took, and so is a restart's
// refill there.
constexpr uint32_t head_context = 2;
constexpr int paths_turns = 6; // turns a loop of a few paths is judged on

// A loop whose turns take one of a few paths (a conditional jump taken or
// not): an address among the newest instructions met once a turn, the
// last paths_turns turns each within the limits, of at most
// steady_max_paths kinds, all alike in the head_context steps round the
// head.  Of such addresses the head is the one met most often (an address
// on one side of the jump makes turns of several iterations).
//
// A head is *loose* (*loose set) when its turns are alike round it but
// for the distance from the step before the head to the one before that
// (a jump over an instruction a few steps before the head: the step
// before the head follows the jump or the instruction it skips); its
// turns may then be as short as the steps round the head.  A loose head
// met more often than every other one is taken, so that a jump of two
// sides is learnt as a loop of two paths rather than from the instruction
// on one side, whose turns run any number of iterations.  The learning
// of a loose head proves what the distance may change (the paths'
// successions, steady_loop::loose).
bool find_paths(const pipe_steady *s, uint32_t *head, bool *loose, int *kinds_found, bool allow_loose) {
    const uint32_t n = std::min<uint32_t>(s->seen_count, steady_watch_steps);
    const uint32_t newest = s->seen_count - 1;
    auto at = [&](uint32_t k) -> const steady_seen & { return s->seen[(newest - k) & (steady_watch_steps - 1)]; };
    auto gap = [&](uint32_t k) { return at(k).cycle - at(k + 1).cycle; };
    // Steps k and j (and the distance to the one before each) alike.
    auto alike = [&](uint32_t k, uint32_t j) { return at(k).addr == at(j).addr && gap(k) == gap(j); };
    uint32_t best_span = ~0u;
    bool best_loose = false;
    *kinds_found = 0;
    for (uint32_t k = head_context; k < head_context + look_every && k < n; k++) {
        const uint32_t a = at(k).addr;
        uint32_t occ[paths_turns + 1];
        int m = 0;
        bool short_turn = false; // a turn no longer than the steps round its heads
        occ[m++] = k;
        for (uint32_t j = k + 1; j < n && m <= paths_turns; j++) {
            if (at(j).addr != a) continue;
            if (j - occ[m - 1] > uint32_t(steady_max_steps) || j - occ[m - 1] < 2 * head_context) break;
            short_turn = short_turn || j - occ[m - 1] == 2 * head_context;
            occ[m++] = j;
        }
        if (m <= paths_turns || occ[m - 1] + head_context + 1 >= n) continue;
        bool ok = true, strict = !short_turn;
        for (int i = 0; i < paths_turns && ok; i++) {
            const uint32_t cycles = at(occ[i]).cycle - at(occ[i + 1]).cycle;
            ok = cycles > 0 && cycles <= uint32_t(steady_max_cycles);
            // Round the head that closes the turn, and after the one that
            // opens it.
            for (uint32_t h = 0; h < head_context && ok; h++) {
                ok = alike(occ[i + 1] - 1 - h, occ[0] - 1 - h);
                if (h + 1 < head_context) {
                    ok = ok && alike(occ[i] + h, occ[0] + h);
                } else if (ok && !alike(occ[i] + h, occ[0] + h)) {
                    // The farthest step before the head: its address alike
                    // is a loose head.
                    ok = at(occ[i] + h).addr == at(occ[0] + h).addr;
                    strict = false;
                }
            }
        }
        if (!ok || (!strict && !allow_loose)) continue;
        // The kinds of turn.
        int kinds = 0;
        int kind_of[paths_turns];
        for (int i = 0; i < paths_turns && kinds <= steady_max_paths; i++) {
            kind_of[i] = -1;
            for (int j = 0; j < i && kind_of[i] < 0; j++) {
                const uint32_t len = occ[i + 1] - occ[i];
                if (occ[j + 1] - occ[j] != len) continue;
                bool same = true;
                for (uint32_t q = 0; q < len && same; q++)
                    same = alike(occ[i] + q, occ[j] + q);
                if (same) kind_of[i] = kind_of[j];
            }
            if (kind_of[i] < 0) kind_of[i] = kinds++;
        }
        if (kinds > steady_max_paths) continue;
        // The head met most often; of two met as often, the strict one.
        const uint32_t span = occ[paths_turns] - occ[0];
        if (span > best_span || (span == best_span && (!strict || !best_loose))) continue;
        best_span = span;
        best_loose = !strict;
        *kinds_found = kinds;
        *head = a;
    }
    *loose = best_loose;
    return best_span != ~0u;
}

steady_counters counters_now(const cycle_ctx *c) {
    steady_counters k = steady_counters_of(c, cur_dev_debug);
    k.ring_epoch++; // the head's cycle has a boundary, counted after it
    return k;
}

void heads_sample(pipe_steady *s, const cycle_ctx *c, bool first, bool last);

// The entries live clock edges have put in each region's rings so far.
void edge_rings_take(const pipe_steady *s, uint32_t (*out)[2], int rows) {
    for (int i = 0; i < rows; i++)
        for (int k = 0; k < 2; k++)
            out[i][k] = core_pins_live_ring_adds(s->st, i, k);
}

void learn_start(pipe_steady *s, cycle_ctx *c) {
    s->mode = steady_learning;
    s->head = s->step.addr;
    s->head_wanted = false;
    s->rec.cycles = s->rec.steps = s->rec.pin_recs = 0;
    s->rec_posts = s->rec_snaps = 0;
    s->learnt_iterations = 0;
    s->known_count = 0;
    s->last_path = -1;
    memset(s->follows, 0, sizeof s->follows);
    s->follow_waits = 0;
    s->mismatches = 0;
    s->trials = 0;
    s->loop.valid = false;
    s->loop_kept = 0;
    s->loop.window = 0;
    s->loop.point_every = 1;
    s->iteration = 0;
    for (steady_point &p : s->point)
        p.valid = false;
    s->point_next = 0;
    s->undo_on = true;
    s->last_counters = counters_now(c);
    steady_rings_take(s->last_rings, steady_ring_rows());
    edge_rings_take(s, s->last_edge_rings, steady_ring_rows());
    steady_point_take(s, 0, s->last_counters);
    heads_sample(s, c, true, false);
}

bool steady_debug();
#define STEADY_WHY(...) do { if (steady_debug()) fprintf(stderr, __VA_ARGS__); } while (0)

// An iteration's record copied: its counts and what they cover (the rest
// of its arrays is never read).
void copy_iteration(steady_iteration &to, const steady_iteration &from) {
    to.cycles = from.cycles;
    to.steps = from.steps;
    to.pin_recs = from.pin_recs;
    to.d = from.d;
    to.posts = from.posts;
    to.snaps = from.snaps;
    memcpy(to.ring, from.ring, sizeof to.ring);
    memcpy(to.cycle, from.cycle, sizeof(steady_cycle) * size_t(from.cycles));
    memcpy(to.step, from.step, sizeof(steady_step) * size_t(from.steps));
    memcpy(to.pins, from.pins, sizeof(steady_pins) * size_t(from.pin_recs));
}

// A loop's record copied: its paths' iterations as far as they go.
void copy_loop(steady_loop &to, const steady_loop &from) {
    // (the fields before the paths, and those after them)
    constexpr size_t it_first = offsetof(steady_loop, it), it_end = offsetof(steady_loop, head);
    memcpy(static_cast<void *>(&to), &from, it_first);
    memcpy(reinterpret_cast<char *>(&to) + it_end, reinterpret_cast<const char *>(&from) + it_end,
           sizeof(steady_loop) - it_end);
    for (int j = 0; j < from.paths; j++)
        copy_iteration(to.it[j], from.it[j]);
}

// Whether two turns ran the same steps with the same outcomes and flow.
bool same_steps(const steady_iteration &a, const steady_iteration &b) {
    if (a.steps != b.steps) return false;
    for (int i = 0; i < a.steps; i++) {
        const steady_step &x = a.step[i], &y = b.step[i];
        if (x.addr != y.addr || x.w1 != y.w1 || x.w2 != y.w2 || x.outcome != y.outcome ||
            x.report_pc != y.report_pc || x.next_pc != y.next_pc || x.insn_pc != y.insn_pc || x.reg_pc != y.reg_pc ||
            x.memory_operands != y.memory_operands)
            return false;
    }
    return true;
}

// Whether two learnt cycles leave the hold word alike and take the data
// word from the same place.
bool same_bus_source(const steady_bus_word &x, const steady_bus_word &y) {
    return x.hold == y.hold && x.source == y.source &&
           (x.source != steady_data_reg || x.reg == y.reg) && (x.source != steady_data_const || x.value == y.value);
}

// Whether cycle i of turn a and cycle j of turn b are alike (pins too).
bool same_cycle(const steady_iteration &a, int i, const steady_iteration &b, int j) {
    const steady_cycle &x = a.cycle[i], &y = b.cycle[j];
    if (x.pc != y.pc || x.flags != y.flags || x.step != y.step || x.stall != y.stall || x.touched != y.touched ||
        x.pin_count != y.pin_count || !same_bus_source(x.bus, y.bus))
        return false;
    return memcmp(&a.pins[x.pin_first], &b.pins[y.pin_first], sizeof(steady_pins) * x.pin_count) == 0;
}

bool same_counters(const steady_counters &a, const steady_counters &b) {
    return a.cycle_stamp == b.cycle_stamp && a.cycle_counter == b.cycle_counter && a.max_stamp == b.max_stamp &&
           a.insn_count == b.insn_count && a.insn_cycle == b.insn_cycle && a.max_insn_count == b.max_insn_count &&
           a.log_next == b.log_next && a.snap_index == b.snap_index && a.checked == b.checked &&
           a.ring_epoch == b.ring_epoch;
}

bool same_iteration(const steady_iteration &a, const steady_iteration &b, int rows) {
    if (!same_counters(a.d, b.d) || a.posts != b.posts || a.snaps != b.snaps ||
        memcmp(a.ring, b.ring, sizeof(uint32_t) * 2 * size_t(rows)) != 0) {
        STEADY_WHY("iterations: counters differ\n");
        return false;
    }
    if (a.cycles != b.cycles || a.steps != b.steps) {
        STEADY_WHY("iterations: %d/%d cycles, %d/%d steps\n", a.cycles, b.cycles, a.steps, b.steps);
        return false;
    }
    for (int i = 0; i < a.cycles; i++) {
        const steady_cycle &x = a.cycle[i], &y = b.cycle[i];
        if (x.pc != y.pc || x.flags != y.flags || x.step != y.step || x.stall != y.stall || x.bus.hold != y.bus.hold) {
            STEADY_WHY("cycle %d: pc %x/%x flags %x/%x step %d/%d stall %d/%d hold %x/%x\n", i, x.pc, y.pc, x.flags,
                       y.flags, x.step, y.step, x.stall, y.stall, x.bus.hold, y.bus.hold);
            return false;
        }
    }
    if (a.pin_recs != b.pin_recs ||
        memcmp(a.pins, b.pins, sizeof(steady_pins) * size_t(a.pin_recs)) != 0) {
        STEADY_WHY("pins: %d/%d records\n", a.pin_recs, b.pin_recs);
        for (int i = 0; i < a.pin_recs && i < b.pin_recs; i++)
            STEADY_WHY("  group %u/%u levels %x/%x known %x/%x a %x/%x b %x/%x word %x/%x\n", a.pins[i].group,
                       b.pins[i].group, a.pins[i].levels, b.pins[i].levels, a.pins[i].known, b.pins[i].known,
                       a.pins[i].mode_a, b.pins[i].mode_a, a.pins[i].mode_b, b.pins[i].mode_b, a.pins[i].word,
                       b.pins[i].word);
        return false;
    }
    for (int i = 0; i < a.cycles; i++)
        if (a.cycle[i].touched != b.cycle[i].touched || a.cycle[i].pin_first != b.cycle[i].pin_first ||
            a.cycle[i].pin_count != b.cycle[i].pin_count)
            return false;
    for (int i = 0; i < a.steps; i++) {
        const steady_step &x = a.step[i], &y = b.step[i];
        STEADY_WHY("step %d: addr %x/%x outcome %x/%x report %x/%x next %x/%x insn %x/%x reg %x/%x ops %x/%x\n", i,
                   x.addr, y.addr, x.outcome, y.outcome, x.report_pc, y.report_pc, x.next_pc, y.next_pc,
                   x.insn_pc, y.insn_pc, x.reg_pc, y.reg_pc, x.memory_operands, y.memory_operands);
        if (x.addr != y.addr || x.w1 != y.w1 || x.w2 != y.w2 || x.outcome != y.outcome ||
            x.report_pc != y.report_pc || x.next_pc != y.next_pc || x.insn_pc != y.insn_pc || x.reg_pc != y.reg_pc ||
            x.memory_operands != y.memory_operands)
            return false;
    }
    return true;
}

// A turn of a known path: where its data words may come from is what
// held in this turn too.
void merge_bus_words(steady_iteration &known, const steady_iteration &r) {
    for (int i = 0; i < known.cycles; i++) {
        steady_bus_word &k = known.cycle[i].bus;
        const steady_bus_word &w = r.cycle[i].bus;
        k.regs &= w.regs;
        k.seen |= w.seen | (k.value != w.value ? steady_data_varied : 0);
    }
}

// Where each cycle's data word comes from, by what every turn of the path
// showed: the word the cycle began with, where no turn drove or changed
// it; else a register that held it at the cycle's end in every turn (a
// value moved over the bus is in its source register, or in the one it
// was moved to); else the one constant every turn drove.  False when none
// fits (the loop is not learnt).
bool resolve_bus_words(steady_iteration &it) {
    for (int i = 0; i < it.cycles; i++) {
        steady_bus_word &w = it.cycle[i].bus;
        if (!(w.seen & (steady_data_driven | steady_data_changed))) {
            w.source = steady_data_kept;
        } else if (w.regs) {
            w.source = steady_data_reg;
            w.reg = uint8_t(__builtin_ctzll(w.regs));
        } else if (!(w.seen & steady_data_varied)) {
            w.source = steady_data_const;
        } else {
            STEADY_WHY("cycle %d: data word %x from nowhere\n", i, w.value);
            return false;
        }
    }
    return true;
}

uint32_t ceil_div(uint32_t a, uint32_t b) {
    return b ? (a + b - 1) / b : 0;
}

// The window and checkpoint spacing of the loop from its paths' counts:
// enough iterations that a replay writes the whole roll-back log, every
// snapshot slot twice and sixteen accesses into every ring the loop
// touches, and two more, whatever paths they take (each path's rates
// count, at the longest path's cycles).  Every path must reach the same
// rings and make snapshots if any does, or a window of one path's turns
// would leave another's words stale.
bool plan_window(pipe_steady *s) {
    steady_loop &L = s->loop;
    const int rows = steady_ring_rows();
    uint32_t its = 0, P = 0;
    for (int j = 0; j < s->known_count; j++) {
        const steady_iteration &t = s->known[j];
        const steady_iteration &t0 = s->known[0];
        if ((t.snaps != 0) != (t0.snaps != 0)) return false;
        its = std::max(its, ceil_div(uint32_t(cycle_log_size), std::max<uint32_t>(1, t.posts)));
        if (t.snaps) its = std::max(its, ceil_div(2 * cycle_snap_count + 2, t.snaps));
        for (int i = 0; i < rows; i++)
            for (int k = 0; k < 2; k++) {
                if ((t.ring[i][k] != 0) != (t0.ring[i][k] != 0)) return false;
                if (t.ring[i][k]) its = std::max(its, ceil_div(dbg_ring_size, t.ring[i][k]));
            }
        P = std::max(P, uint32_t(t.cycles));
    }
    its += 2;
    its = std::max(its, ceil_div(window_min, P));
    if (uint64_t(its) * P > window_most) return false;
    L.window = its * P;
    L.point_every = std::max<uint32_t>(1, its / 2);
    memcpy(L.ring_per_iteration, s->known[0].ring, sizeof(uint32_t) * 2 * size_t(rows));
    L.ring_count = rows;
    if (getenv("DSP_STEADY_DEBUG"))
        fprintf(stderr, "loop at p:$%04x: %d paths, %u cycles at most: window %u cycles\n", s->head & 0xffff,
                s->known_count, P, L.window);
    return true;
}

// -- trials --

void trial_save(pipe_steady *s, const steady_point *p) {
    dev_state *st = s->st;
    dev_debug *db = cur_dev_debug;
    steady_trial_save &t = s->trial->save;
    memcpy(s->trial_core, st->reg_blocks[0], size_t(core_state_words) * 4);
    memcpy(s->trial_csim, cycle_ctx_side(cycle_ctx_of(st->reg_blocks[0])), size_t(csim_state_words) * 4);
    t.undo_from = p->undo;
    t.redo_count = size_t(s->undo_count - p->undo);
    t.redo = static_cast<steady_trial_save::redo_entry *>(
        realloc(static_cast<void *>(t.redo), (t.redo_count + 1) * sizeof(steady_trial_save::redo_entry)));
    for (size_t i = 0; i < t.redo_count; i++) {
        const steady_undo &u = s->undo[(p->undo + i) & (steady_undo_max - 1)];
        t.redo[i] = {u, *u.word};
    }
    const int rows = steady_ring_rows();
    for (int i = 0; i < rows; i++) {
        t.rings[i][0] = db->region_display[i].writes;
        t.rings[i][1] = db->region_display[i].reads;
    }
    t.ring_epoch = db->ring_epoch;
    steady_history_take(&t.history);
    if (core_cur.core_flags) memcpy(t.core_flags, core_cur.core_flags, sizeof t.core_flags);
    if (core_cur.csim_flags) memcpy(t.csim_flags, core_cur.csim_flags, sizeof t.csim_flags);
    const dev_type *type = cur_dev_type;
    t.pin_groups = std::min(type->pin_group_count, 64);
    if (const pin_group_pair *pins = dev_pins(st)) memcpy(t.pins, pins, sizeof(pin_group_pair) * size_t(t.pin_groups));
    t.bus_words = st->bus_pins && type->pin_iface ? std::min(type->pin_iface->bus_words, dev_edge_park::bus_max) : 0;
    if (t.bus_words) memcpy(t.bus, st->bus_pins, sizeof(uint32_t) * size_t(t.bus_words));
    if (st->sim) t.sim = *st->sim;
    t.pc = st->pc;
    t.run_flags = st->run_flags;
    t.insn_count = st->insn_count;
    t.cycle_count = st->cycle_count;
    t.pins_touched = st->pins_touched;
}

void trial_restore(pipe_steady *s) {
    dev_state *st = s->st;
    dev_debug *db = cur_dev_debug;
    const steady_trial_save &t = s->trial->save;
    memcpy(st->reg_blocks[0], s->trial_core, size_t(core_state_words) * 4);
    memcpy(cycle_ctx_side(cycle_ctx_of(st->reg_blocks[0])), s->trial_csim, size_t(csim_state_words) * 4);
    // Memory: what the replay stored undone (it logged its stores from the
    // checkpoint's place on), then the run's log put back and every word
    // it names given its value as it was.
    steady_undo_to(s, t.undo_from);
    for (size_t i = 0; i < t.redo_count; i++)
        s->undo[(t.undo_from + i) & (steady_undo_max - 1)] = t.redo[i].undo;
    s->undo_count = t.undo_from + t.redo_count;
    for (size_t i = 0; i < t.redo_count; i++)
        *t.redo[i].undo.word = t.redo[i].now;
    const int rows = steady_ring_rows();
    for (int i = 0; i < rows; i++) {
        db->region_display[i].writes = t.rings[i][0];
        db->region_display[i].reads = t.rings[i][1];
    }
    db->ring_epoch = t.ring_epoch;
    steady_history_put(&t.history);
    core_bind_current();
    if (core_cur.core_flags) memcpy(core_cur.core_flags, t.core_flags, sizeof t.core_flags);
    if (core_cur.csim_flags) memcpy(core_cur.csim_flags, t.csim_flags, sizeof t.csim_flags);
    if (pin_group_pair *pins = dev_pins_edit(st)) memcpy(pins, t.pins, sizeof(pin_group_pair) * size_t(t.pin_groups));
    if (t.bus_words) memcpy(st->bus_pins, t.bus, sizeof(uint32_t) * size_t(t.bus_words));
    if (st->sim) *st->sim = t.sim;
    st->pc = t.pc;
    st->run_flags = t.run_flags;
    st->insn_count = t.insn_count;
    st->cycle_count = t.cycle_count;
    st->pins_touched = t.pins_touched;
}

// Whether the replayed device is the saved one in everything but the live
// context's and cycle_side's words (listed, at most steady_patch_max, in
// `diff`): memory, the slots, the log, the rings, the history, the marks,
// the pins and the device's counts.  The epoch of the rings is one on:
// the replay counted the head's boundary.
bool steady_debug() {
    static int on = -1;
    if (on < 0) on = getenv("DSP_STEADY_DEBUG") != nullptr;
    return on != 0;
}

bool trial_compare(pipe_steady *s, uint32_t *diff, uint32_t *mask, int *diff_count, bool *other) {
    dev_state *st = s->st;
    dev_debug *db = cur_dev_debug;
    const steady_trial_save &t = s->trial->save;
    *other = false;
    *diff_count = 0;
    const uint32_t *now_core = st->reg_blocks[0];
    const uint32_t *now_csim = reinterpret_cast<const uint32_t *>(cycle_ctx_side(cycle_ctx_of(st->reg_blocks[0])));
    constexpr uint32_t ctx_words = sizeof(cycle_ctx) / 4, side_words = sizeof(cycle_side) / 4;
    // A differing byte of a word is patched wherever that word lies.
    auto bytes = [](uint32_t x) {
        uint32_t m = 0;
        for (int b = 0; b < 4; b++)
            if (x & (0xffu << (8 * b))) m |= 0xffu << (8 * b);
        return m;
    };
    auto note_bits = [&](uint32_t w, uint32_t bits) {
        for (int i = 0; i < *diff_count; i++)
            if (diff[i] == w) {
                mask[i] |= bytes(bits);
                return;
            }
        if (*diff_count == steady_patch_max) {
            *other = true;
            return;
        }
        mask[*diff_count] = bytes(bits);
        diff[(*diff_count)++] = w;
    };
    for (uint32_t w = 0; w < ctx_words; w++)
        if (now_core[w] != s->trial_core[w]) {
            STEADY_WHY("ctx w%u: run %08x replay %08x base %08x\n", w, s->trial_core[w], now_core[w],
                       reinterpret_cast<const uint32_t *>(&s->base_ctx)[w]);
            note_bits(w, now_core[w] ^ s->trial_core[w]);
        }
    for (uint32_t w = 0; w < side_words; w++)
        if (now_csim[w] != s->trial_csim[w]) {
            STEADY_WHY("side w%u: run %08x replay %08x\n", w, s->trial_csim[w], now_csim[w]);
            note_bits(steady_side_base + w, now_csim[w] ^ s->trial_csim[w]);
        }
    // The slots: a difference is patched in every slot from the base's.
    for (int k = 0; k < cycle_snap_count; k++) {
        const uint32_t off = ctx_words * uint32_t(1 + k);
        for (uint32_t w = 0; w < ctx_words; w++)
            if (now_core[off + w] != s->trial_core[off + w]) {
                STEADY_WHY("slot %d w%u: run %08x replay %08x\n", k, w, s->trial_core[off + w], now_core[off + w]);
                note_bits(w | steady_in_slots, now_core[off + w] ^ s->trial_core[off + w]);
            }
        const uint32_t soff = side_words * uint32_t(1 + k);
        for (uint32_t w = 0; w < side_words; w++)
            if (now_csim[soff + w] != s->trial_csim[soff + w])
                note_bits((steady_side_base + w) | steady_in_slots, now_csim[soff + w] ^ s->trial_csim[soff + w]);
    }
    // The log, the edit slots and the block's tail: exactly.
    const uint32_t rest = ctx_words * uint32_t(1 + cycle_snap_count);
    for (uint32_t w = rest; w < core_state_words; w++)
        if (now_core[w] != s->trial_core[w]) {
            STEADY_WHY("log/edit w%u (entry %u field %u): run %08x replay %08x\n", w - rest,
                       (w - rest) / 9, (w - rest) % 9, s->trial_core[w], now_core[w]);
            *other = true;
            break;
        }
    for (size_t i = 0; i < t.redo_count && !*other; i++)
        if (*t.redo[i].undo.word != t.redo[i].now) {
            STEADY_WHY("memory differs\n");
            *other = true;
        }
    const int rows = steady_ring_rows();
    for (int i = 0; i < rows && !*other; i++)
        if (memcmp(&db->region_display[i].writes, &t.rings[i][0], sizeof(dbg_access_ring)) != 0 ||
            memcmp(&db->region_display[i].reads, &t.rings[i][1], sizeof(dbg_access_ring)) != 0) {
            if (steady_debug()) {
                const dbg_access_ring *rr[2][2] = {{&db->region_display[i].writes, &t.rings[i][0]},
                                                   {&db->region_display[i].reads, &t.rings[i][1]}};
                for (int q = 0; q < 2; q++) {
                    const dbg_access_ring *const *pr = rr[q];
                    fprintf(stderr, "row %d %s: replay total %u newest %d count %u epoch %llu / run total %u newest %d count %u epoch %llu; addr %x/%x\n",
                            i, q == 0 ? "writes" : "reads", pr[0]->total, pr[0]->newest, pr[0]->count,
                            (unsigned long long)pr[0]->epoch, pr[1]->total, pr[1]->newest, pr[1]->count,
                            (unsigned long long)pr[1]->epoch, pr[0]->addr[pr[0]->newest & 15], pr[1]->addr[pr[1]->newest & 15]);
                }
            }
            *other = true;
        }
    if (db->ring_epoch != t.ring_epoch + 1) {
        STEADY_WHY("ring epoch %llu against %llu\n", (unsigned long long)db->ring_epoch,
                   (unsigned long long)t.ring_epoch + 1);
        *other = true;
    }
    steady_history h;
    steady_history_take(&h);
    if (h.index != t.history.index || h.count != t.history.count ||
        memcmp(h.rows, t.history.rows, sizeof h.rows) != 0) {
        STEADY_WHY("history differs\n");
        *other = true;
    }
    core_bind_current();
    if (core_cur.core_flags && memcmp(core_cur.core_flags, t.core_flags, sizeof t.core_flags) != 0) {
        STEADY_WHY("core marks differ\n");
        *other = true;
    }
    if (core_cur.csim_flags && memcmp(core_cur.csim_flags, t.csim_flags, sizeof t.csim_flags) != 0) {
        STEADY_WHY("csim marks differ\n");
        *other = true;
    }
    if (const pin_group_pair *pins = dev_pins(st))
        for (int g = 0; g < t.pin_groups; g++)
            if (memcmp(&pins[g].cur, &t.pins[g].cur, offsetof(pin_group, analog)) != 0) {
                STEADY_WHY("pin group %d differs\n", g);
                *other = true;
            }
    if (t.bus_words && memcmp(st->bus_pins, t.bus, sizeof(uint32_t) * size_t(t.bus_words)) != 0) *other = true;
    if (st->pc != t.pc || st->insn_count != t.insn_count) {
        STEADY_WHY("pc %x/%x insn %u/%u\n", st->pc, t.pc, st->insn_count, t.insn_count);
        *other = true;
    }
    return !*other && *diff_count == 0;
}

// What a stretch needs of the debugger around the device: no I/O file
// (they would see reads, writes and pins cycle by cycle), no profiling, and
// breakpoints only on program addresses outside the loop or on
// expressions (which see the registers the steps keep).
bool may_begin(const steady_loop &L) {
    const dev_debug *db = cur_dev_debug;
    if (!db || db->iof_in_untimed || db->iof_in_timed || db->iof_out_untimed || db->iof_out_timed ||
        prof_enabled || db->prof.enabled)
        return false;
    for (const brk_point *bp = db->brk_list; bp; bp = bp->next) {
        if (!bp->enabled) continue;
        if (bp->kind == brk_address) {
            for (int j = 0; j < L.paths; j++)
                for (int i = 0; i < L.it[j].steps; i++)
                    if ((L.it[j].step[i].addr & 0xffff) == (bp->value.first & 0xffff)) return false;
        } else if (bp->kind != brk_expr && bp->kind != brk_compare && bp->kind != brk_c_expr) {
            return false;
        }
    }
    return true;
}

bool trial_room(pipe_steady *s) {
    if (!s->trial_core) s->trial_core = static_cast<uint32_t *>(malloc(size_t(core_state_words) * 4));
    if (!s->trial_csim) s->trial_csim = static_cast<uint32_t *>(malloc(size_t(csim_state_words) * 4));
    if (!s->trial) s->trial = static_cast<steady_trial *>(calloc(1, sizeof(steady_trial)));
    return s->trial_core && s->trial_csim && s->trial;
}

// Whether every differing word may be patched: the run's value is the one
// the checkpoint's state holds (the loop leaves the word alone).
bool patchable(const pipe_steady *s, const uint32_t *diff, const uint32_t *mask, int n) {
    const uint32_t *core = s->trial_core;
    const uint32_t *csim = s->trial_csim;
    constexpr uint32_t ctx_words = sizeof(cycle_ctx) / 4, side_words = sizeof(cycle_side) / 4;
    for (int i = 0; i < n; i++) {
        const uint32_t w = diff[i] & ~steady_in_slots, m = mask[i];
        if (diff[i] & steady_in_slots) {
            for (int k = 0; k < cycle_snap_count; k++) {
                const bool same =
                    w >= steady_side_base
                        ? !((csim[side_words * uint32_t(1 + k) + w - steady_side_base] ^
                             reinterpret_cast<const uint32_t *>(&s->base_slots.side[k])[w - steady_side_base]) & m)
                        : !((core[ctx_words * uint32_t(1 + k) + w] ^
                             reinterpret_cast<const uint32_t *>(&s->base_slots.ctx[k])[w]) & m);
                if (!same) return false;
            }
            continue;
        }
        if (w >= steady_side_base) {
            const uint32_t o = w - steady_side_base;
            if ((csim[o] ^ reinterpret_cast<const uint32_t *>(&s->base_side)[o]) & m) return false;
        } else if ((core[w] ^ reinterpret_cast<const uint32_t *>(&s->base_ctx)[w]) & m) {
            return false;
        }
    }
    return true;
}

// One trial at this head (the end of its cycle); false to give up.
// `stage` 0 measures the refill (the patches so far applied), 1 compares
// and takes the differing words as patches (*more: it found new ones), 2
// checks that nothing differs.
bool trial(pipe_steady *s, int stage, bool *more = nullptr) {
    dev_state *st = s->st;
    const uint32_t now = st->cycle_count + 1;
    const steady_point *p = steady_point_for(s, now, s->loop.window);
    if (!p || !trial_room(s)) {
        STEADY_WHY("trial %d: no checkpoint a window back\n", stage);
        return false;
    }
    // The restart's base is the checkpoint's own state.
    memcpy(static_cast<void *>(&s->base_ctx), &p->ctx, sizeof s->base_ctx);
    memcpy(static_cast<void *>(&s->base_side), &p->side, sizeof s->base_side);
    memcpy(static_cast<void *>(&s->base_slots), &s->point_slots[p - s->point], sizeof s->base_slots);
    trial_save(s, p);
    const steady_trial_save &t = s->trial->save;
    steady_loop &L = s->loop;
    bool ok = true;
    if (stage == 0) {
        L.refill = {};
        L.refill_cycles = 0;
        memset(L.ring_refill, 0, sizeof L.ring_refill);
        uint32_t ran = 0;
        ok = steady_replay(s, p, now, now, t.insn_count, L, true, &ran);
        if (ok) {
            const cycle_ctx *c = cycle_ctx_of(st->reg_blocks[0]);
            const cycle_ctx *real = reinterpret_cast<const cycle_ctx *>(s->trial_core);
            L.refill_cycles = ran - (now - p->cycle);
            L.patch_cycle = L.refill_cycles;
            L.refill.cycle_stamp = c->cycle_stamp - real->cycle_stamp;
            L.refill.cycle_counter = c->cycle_counter - real->cycle_counter;
            L.refill.max_stamp = c->max_stamp - real->max_stamp;
            L.refill.insn_count = c->insn_count - real->insn_count;
            L.refill.insn_cycle = c->insn_cycle - real->insn_cycle;
            L.refill.max_insn_count = c->max_insn_count - real->max_insn_count;
            L.refill.log_next = (c->log_next + cycle_log_size - real->log_next) % cycle_log_size;
            L.refill.snap_index = (c->snap_index + cycle_snap_count - real->snap_index) % cycle_snap_count;
            L.refill.checked = c->sig.ext_check.cycle - real->sig.ext_check.cycle;
            L.refill.ring_epoch = cur_dev_debug->ring_epoch - (t.ring_epoch + 1);
            const dev_debug *db = cur_dev_debug;
            for (int i = 0; i < steady_ring_rows(); i++) {
                L.ring_refill[i][0] = db->region_display[i].writes.total - t.rings[i][0].total;
                L.ring_refill[i][1] = db->region_display[i].reads.total - t.rings[i][1].total;
            }
            ok = ran >= now - p->cycle;
        }
    } else {
        uint32_t diff[steady_patch_max], mask[steady_patch_max];
        int n = 0;
        bool other = false;
        ok = steady_replay(s, p, now, now, t.insn_count, L, true);
        if (!ok) STEADY_WHY("trial %d: the replay made %u steps, not %u\n", stage, st->insn_count, t.insn_count);
        if (ok) {
            const bool same = trial_compare(s, diff, mask, &n, &other);
            if (stage == 1) {
                // Every patchable word joins the patches; one that is not
                // may follow a patched one (a stale select of the
                // pipeline that a restart clears): another round decides.
                *more = false;
                ok = !other;
                bool unpatchable = false;
                for (int i = 0; ok && i < n; i++) {
                    if (!patchable(s, &diff[i], &mask[i], 1)) {
                        unpatchable = true;
                        continue;
                    }
                    int j = 0;
                    while (j < L.patch_count && L.patch[j] != diff[i])
                        j++;
                    if (j == L.patch_count) {
                        if (j == steady_patch_max) {
                            ok = false;
                            break;
                        }
                        L.patch[j] = diff[i];
                        L.patch_mask[j] = 0;
                        L.patch_count++;
                    }
                    if (mask[i] & ~L.patch_mask[j]) *more = true;
                    L.patch_mask[j] |= mask[i];
                }
                if (unpatchable && !*more) ok = false;
                STEADY_WHY("patch trial: %d words, other %d, unpatchable %d, more %d\n", n, int(other),
                           int(unpatchable), int(*more));
            } else {
                ok = same;
                STEADY_WHY("check trial: %d words differ, other %d\n", n, int(other));
            }
        }
    }
    trial_restore(s);
    return ok;
}

// The paths of a loop as a stretch follows them: for each two, where they
// part must be a step both complete in the same cycle with the same words
// and another outcome or flow, every cycle and step before it alike.
bool plan_paths(steady_loop &L) {
    for (int a = 0; a < L.paths; a++)
        for (int b = 0; b < L.paths; b++) {
            const steady_iteration &x = L.it[a], &y = L.it[b];
            int pc = 0, ps = 0;
            while (pc < x.cycles && pc < y.cycles && same_cycle(x, pc, y, pc))
                pc++;
            while (ps < x.steps && ps < y.steps && memcmp(&x.step[ps], &y.step[ps], sizeof(steady_step)) == 0)
                ps++;
            L.prefix_cycles[a][b] = uint16_t(pc);
            L.prefix_steps[a][b] = uint16_t(ps);
            if (a == b) continue;
            if (ps >= x.steps || ps >= y.steps) return false;
            const steady_step &u = x.step[ps], &v = y.step[ps];
            // Another outcome, or the same and another flow (a jump on a
            // bit that the outcome does not show).
            const bool decided = u.outcome != v.outcome || u.next_pc != v.next_pc;
            if (u.addr != v.addr || u.w1 != v.w1 || u.w2 != v.w2 || u.report_pc != v.report_pc || !decided ||
                u.memory_operands != v.memory_operands || ps + 1 >= x.steps || ps + 1 >= y.steps) {
                STEADY_WHY("paths %d/%d part at step %d: addr %x/%x outcome %x/%x report %x/%x next %x/%x insn %x/%x reg %x/%x\n",
                           a, b, ps, u.addr, v.addr, u.outcome, v.outcome, u.report_pc, v.report_pc, u.next_pc,
                           v.next_pc, u.insn_pc, v.insn_pc, u.reg_pc, v.reg_pc);
                return false;
            }
            int cu = 0;
            while (cu < x.cycles && x.cycle[cu].step != ps)
                cu++;
            if (cu > pc || cu >= y.cycles || y.cycle[cu].step != ps) {
                STEADY_WHY("paths %d/%d part at cycle %d, step %d ($%x) completes in cycle %d\n", a, b, pc, ps,
                           u.addr, cu);
                for (int q = 0; q < x.cycles && q < y.cycles && q < cu + 3; q++)
                    STEADY_WHY("  cycle %d: pc %x/%x flags %x/%x step %d/%d stall %d/%d pins %d/%d\n", q, x.cycle[q].pc,
                               y.cycle[q].pc, x.cycle[q].flags, y.cycle[q].flags, x.cycle[q].step, y.cycle[q].step,
                               x.cycle[q].stall, y.cycle[q].stall, x.cycle[q].pin_count, y.cycle[q].pin_count);
                return false;
            }
        }
    return true;
}

// The stretch begins at this head (the end of its cycle, `now` the
// model's counters there) on the learnt loop.
void stretch_begin(pipe_steady *s, cycle_ctx *c, const steady_counters &now) {
    dev_state *st = s->st;
    dev_debug *db = cur_dev_debug;
    const int rows = steady_ring_rows();
    memcpy(static_cast<void *>(&s->base_ctx), c, sizeof s->base_ctx);
    memcpy(static_cast<void *>(&s->base_side), cycle_ctx_side(c), sizeof s->base_side);
    memcpy(static_cast<void *>(s->base_slots.ctx), cycle_ctx_snaps(c), sizeof s->base_slots.ctx);
    memcpy(static_cast<void *>(s->base_slots.side), cycle_side_snaps(c), sizeof s->base_slots.side);
    steady_history_take(&s->base_history);
    s->base_undo = s->undo_count;
    s->base_cycle = st->cycle_count + 1;
    s->now = s->base_cycle;
    s->base_insn = st->insn_count;
    s->base_counters = now;
    steady_rings_take(s->base_rings, rows);
    for (int i = 0; i < rows; i++) {
        s->base_ring_full[i][0] = db->region_display[i].writes;
        s->base_ring_full[i][1] = db->region_display[i].reads;
    }
    for (steady_point &p : s->point)
        p.valid = false;
    s->iteration = 0;
    memset(s->turns, 0, sizeof s->turns);
    s->path = 0;
    s->last_head = s->base_cycle;
    s->at = 0;
    if (const pin_group_pair *pins = dev_pins(st)) {
        s->pins_levels = pins[0].cur.levels;
        s->pins_known = pins[0].cur.known;
    }
    // The stretch's steps read memory themselves.
    c->write_log.count = 0;
    c->pending_writes.count = 0;
    s->undo_on = false;
    s->head_wanted = false;
    s->failures = 0;
    s->paths_first = s->strict_only = false;
    s->bus_words = core_pins_held_bus(st) != nullptr;
    s->mode = steady_running;
    pipe_steady_stats.stretches++;
}

// Words of the context whose values the stretch's own checks cover
// (outcomes, flow, plain accesses) and that a kept loop's key leaves out:
// the data and address registers and the loop counter, the stacks (their
// words above the pointer are whatever the last pull left), and the data
// ALU's latches of data words (operands, results, the status image).
bool kept_free_word(uint32_t w) {
    constexpr uint32_t stacks_end = core_reg_words + 2 * cycle_stack_depth;
    constexpr uint32_t data_first = offsetof(cycle_ctx, alu_sr) / 4, data_end = offsetof(cycle_ctx, pending_move) / 4;
    constexpr uint32_t res_first = offsetof(cycle_ctx, alu_res_lsp) / 4, res_end = offsetof(cycle_ctx, alu_ccr_mask) / 4;
    constexpr uint32_t alu_first = offsetof(cycle_ctx, alu) / 4, alu_end = offsetof(cycle_ctx, irq_pend_a) / 4;
    if ((w >= data_first && w < data_end) || (w >= res_first && w < res_end) || (w >= alu_first && w < alu_end))
        return true;
    if (w >= stacks_end) return false;
    if (w >= core_reg_words) return true;
    switch (w) {
    case reg_a: case reg_a0: case reg_a1: case reg_a2: case reg_b: case reg_b0: case reg_b1: case reg_b2:
    case reg_x: case reg_x0: case reg_x1: case reg_y: case reg_y0: case reg_y1:
    case reg_lc: // (its end of the loop is the steps' outcome)
        return true;
    default:
        return (w >= reg_r0 && w <= reg_r7) || (w >= reg_n0 && w <= reg_n7);
    }
}

// The learning's heads, as the key of a kept loop sees them: which bits
// of the context and cycle_side (one array, side after context) differ
// from the first head's, at heads at least kept_sample_every cycles apart
// and at the last.
constexpr uint32_t kept_ctx_words = sizeof(cycle_ctx) / 4, kept_side_words = sizeof(cycle_side) / 4;
constexpr uint32_t kept_sample_every = 32;

void heads_sample(pipe_steady *s, const cycle_ctx *c, bool first, bool last) {
    steady_heads &K = s->heads;
    constexpr size_t n = kept_ctx_words + kept_side_words;
    if (!K.first) K.first = static_cast<uint32_t *>(malloc(n * 4));
    if (!K.varies) K.varies = static_cast<uint32_t *>(malloc(n * 4));
    if (!K.first || !K.varies) return;
    const uint32_t now = s->st->cycle_count;
    if (!first && !last && now - K.sampled < kept_sample_every) return;
    K.sampled = now;
    const uint32_t *ctx = reinterpret_cast<const uint32_t *>(c);
    const uint32_t *side = reinterpret_cast<const uint32_t *>(cycle_ctx_side(c));
    if (first) {
        memcpy(K.first, ctx, kept_ctx_words * 4);
        memcpy(K.first + kept_ctx_words, side, kept_side_words * 4);
        memset(K.varies, 0, n * 4);
        return;
    }
    uint32_t *v = K.varies;
    const uint32_t *f = K.first;
    for (uint32_t w = 0; w < kept_ctx_words; w++)
        v[w] |= ctx[w] ^ f[w];
    for (uint32_t w = 0; w < kept_side_words; w++)
        v[kept_ctx_words + w] |= side[w] ^ f[kept_ctx_words + w];
}

// The loop just learnt is kept with its key: the words of the context and
// cycle_side at this head that every head of the learning had alike (a
// word that moved at any of them is the loop's own, rebuilt by a catch-up's
// window), but for the patched latches (taken from the base of every
// stretch, whatever it holds there).  The snapshot slots are no part of it:
// the window writes each of them over but for patched words, and the model
// reads them only to roll back, which a stretch never does.  Of sr, which the loop's steps
// move, its mode bits (8-23).
// Word w of the context or, from steady_side_base on, of cycle_side: the
// live one (slot -1) or snapshot slot `slot`'s copy.
uint32_t kept_slot_word(cycle_ctx *c, uint32_t w, int slot) {
    if (w >= steady_side_base) {
        const cycle_side *side = slot < 0 ? cycle_ctx_side(c) : &cycle_side_snaps(c)[slot];
        return reinterpret_cast<const uint32_t *>(side)[w - steady_side_base];
    }
    const cycle_ctx *x = slot < 0 ? c : &cycle_ctx_snaps(c)[slot];
    return reinterpret_cast<const uint32_t *>(x)[w];
}

// The bytes of context word w that hold one of the counters a whole turn
// moves on (steady_counters: the cycle and instruction counts and stamps,
// the log's and the snapshots' places, the port's wait check's cycles).
// They are no part of a kept loop's key: the stretch computes them, and a
// word that holds only a counter's high bytes (the wait check's, which
// lies across two words) keeps its value through a whole learning and
// moves on later, which would shut the loop out for good.
uint32_t counter_bytes(uint32_t w) {
    struct field {
        size_t at, size;
    };
    static constexpr field counters[] = {
        {offsetof(cycle_ctx, cycle_stamp), sizeof(cycle_ctx::cycle_stamp)},
        {offsetof(cycle_ctx, cycle_counter), sizeof(cycle_ctx::cycle_counter)},
        {offsetof(cycle_ctx, max_stamp), sizeof(cycle_ctx::max_stamp)},
        {offsetof(cycle_ctx, insn_count), sizeof(cycle_ctx::insn_count)},
        {offsetof(cycle_ctx, insn_cycle), sizeof(cycle_ctx::insn_cycle)},
        {offsetof(cycle_ctx, max_insn_count), sizeof(cycle_ctx::max_insn_count)},
        {offsetof(cycle_ctx, log_next), sizeof(cycle_ctx::log_next)},
        {offsetof(cycle_ctx, snap_index), sizeof(cycle_ctx::snap_index)},
        {offsetof(cycle_ctx, sig) + offsetof(cycle_signals, ext_check) + offsetof(cycle_ext_check, cycle),
         sizeof(cycle_ext_check::cycle)},
    };
    uint32_t m = 0;
    for (const field &f : counters)
        for (size_t b = f.at; b < f.at + f.size; b++)
            if (b / 4 == w) m |= 0xffu << (8 * (b % 4));
    return m;
}

void keep_loop(pipe_steady *s, cycle_ctx *c) {
    // Its place in the table: an empty one, or the one least recently used.
    int place = 0;
    for (int i = 0; i < steady_kept_max; i++) {
        if (!s->kept[i].valid) {
            place = i;
            break;
        }
        if (s->kept[i].used < s->kept[place].used) place = i;
    }
    steady_kept &K = s->kept[place];
    constexpr uint32_t ctx_words = kept_ctx_words, side_words = kept_side_words;
    K.valid = false;
    s->loop_kept = 0;
    if (!K.words) K.words = static_cast<steady_kept_word *>(malloc((ctx_words + side_words) * sizeof(steady_kept_word)));
    if (!K.loop) K.loop = static_cast<steady_loop *>(malloc(sizeof(steady_loop)));
    if (!K.words || !K.loop || !s->heads.varies) return;
    const uint32_t *varies = s->heads.varies;
    heads_sample(s, c, false, true);
    const steady_loop &L = s->loop;
    constexpr uint32_t sig_first = offsetof(cycle_ctx, sig) / 4, sig_end = offsetof(cycle_ctx, lat) / 4;
    constexpr size_t irq_at = offsetof(cycle_ctx, sig) + offsetof(cycle_signals, irq_took);
    static_assert(offsetof(cycle_signals, irq_behind) == offsetof(cycle_signals, irq_took) + 1 && irq_at % 4 <= 2);
    constexpr uint32_t irq_word = uint32_t(irq_at / 4), irq_bytes = 0xffffu << (8 * (irq_at % 4));
    auto patched = [&](uint32_t word) {
        for (int i = 0; i < L.patch_count; i++)
            if (L.patch[i] == word) return true;
        return false;
    };
    int n = 0;
    for (int blk = 0; blk < 2; blk++) {
        const uint32_t words = blk ? side_words : ctx_words;
        const uint32_t *now = blk ? reinterpret_cast<const uint32_t *>(cycle_ctx_side(c))
                                  : reinterpret_cast<const uint32_t *>(c);
        for (uint32_t w = 0; w < words; w++) {
            // A patched latch is only carried (the stretch's base gives it,
            // whatever it holds); a patched signal may decide what the
            // model computes, and stays in the key, but for the interrupt
            // sequencer's record of the last vector fetch (read only as a
            // request is taken, which ends a stretch before).
            const uint32_t at = blk ? w | steady_kept_csim : w;
            const uint32_t own = blk ? ~0u : ~counter_bytes(w);
            if (!own) continue;
            if (patched(blk ? steady_side_base + w : w)) {
                if (blk || w < sig_first || w >= sig_end) continue;
                const uint32_t mask = (w == irq_word ? ~irq_bytes : ~0u) & own;
                K.words[n++] = {at, mask, now[w] & mask};
                continue;
            }
            if (!kept_free_word(w) && !varies[blk ? ctx_words + w : w])
                K.words[n++] = {at, own, now[w] & own};
            else if (w == reg_sr)
                K.words[n++] = {at, 0xffff00u, now[w] & 0xffff00u};
        }
    }
    K.word_count = n;
    K.slot_patches = 0;
    for (int i = 0; i < L.patch_count; i++) {
        if (!(L.patch[i] & steady_in_slots)) continue;
        steady_kept::slot_patch &q = K.slot[K.slot_patches++];
        q.word = L.patch[i] & ~steady_in_slots;
        q.mask = L.patch_mask[i];
        q.uniform = true;
        const uint32_t own = kept_slot_word(c, q.word, -1);
        for (int k = 0; k < cycle_snap_count; k++) {
            q.slot_value[k] = kept_slot_word(c, q.word, k);
            q.uniform = q.uniform && !((q.slot_value[k] ^ own) & q.mask);
        }
    }
    steady_cache_key(s, c, &K.region_gen, &K.pcd, &K.unified);
    const uint32_t(*rows)[dev_edge_park::bus_max] = core_pins_live_rows(s->st, &K.bus_words);
    K.live = rows != nullptr;
    if (rows) memcpy(K.rows, rows, sizeof K.rows);
    copy_loop(*K.loop, L);
    K.valid = true;
    K.used = ++s->kept_clock;
    s->loop_kept = place + 1;
}

// The turn that ended at this head, as the watcher saw its steps (their
// addresses and cycles, from the head before it): whether it is one of
// the loop's paths.  A loose loop begins again only after such a turn: the
// pipeline round its head depends on the path of the turn before.
bool last_turn_learnt(const pipe_steady *s, const steady_loop &L) {
    if (s->mode != steady_watching && s->mode != steady_ready) return false;
    const uint32_t n = std::min<uint32_t>(s->seen_count, steady_watch_steps);
    const uint32_t newest = s->seen_count - 1, now = s->st->cycle_count;
    auto at = [&](uint32_t k) -> const steady_seen & { return s->seen[(newest - k) & (steady_watch_steps - 1)]; };
    for (int j = 0; j < L.paths; j++) {
        const steady_iteration &it = L.it[j];
        // Its steps but the head (the step under way), and the head before.
        if (it.steps < 1 || n < uint32_t(it.steps) || uint32_t(it.cycles) > now) continue;
        const uint32_t head_cycle = now - uint32_t(it.cycles);
        bool same = at(uint32_t(it.steps) - 1).addr == L.head && at(uint32_t(it.steps) - 1).cycle == head_cycle;
        for (int q = 0, i = 0; same && q < it.cycles - 1; q++) {
            if (it.cycle[q].step < 0) continue;
            const steady_seen &e = at(uint32_t(it.steps) - 2 - uint32_t(i++));
            same = e.addr == it.step[it.cycle[q].step].addr && e.cycle == head_cycle + 1 + uint32_t(q);
        }
        if (same) return true;
    }
    return false;
}

// Whether the live edges' rows `now` are those a kept loop was learnt on.
// The words of the interrupt acknowledge (the vector a source drives, the
// core's acknowledges) may differ where they stand still through the whole
// cycle in both: the core reads and drives them only as it takes a
// request, which ends a stretch before, and the edges run in a stretch on
// the rows of `now` (the next block's poll finds them as the last block's
// interrupt left them).
bool same_live_rows(const uint32_t (*now)[dev_edge_park::bus_max], const uint32_t (*learnt)[dev_edge_park::bus_max],
                    int words) {
    constexpr int ack_first = bus_irq_vector, ack_end = bus_irq_nmi_ack + 1;
    const int first = std::min(words, ack_first), end = std::min(words, ack_end);
    for (int r = 0; r < 8; r++) {
        if (memcmp(now[r], learnt[r], sizeof(uint32_t) * size_t(first)) != 0 ||
            memcmp(now[r] + end, learnt[r] + end, sizeof(uint32_t) * size_t(words - end)) != 0)
            return false;
        for (int w = first; w < end; w++)
            if (now[r][w] != now[0][w] || learnt[r][w] != learnt[0][w]) return false;
    }
    return true;
}

// At a head of the kept loop while the model runs: the stretch begins
// there again, without learning, when the key holds (the cache, the
// steps' words, the state's words).
bool resume_kept(pipe_steady *s, cycle_ctx *c, int at) {
    steady_kept &K = s->kept[at];
    if (K.loop->loose && !last_turn_learnt(s, *K.loop)) {
        STEADY_WHY("kept loop at p:$%04x: the turn before is none of its paths\n", K.loop->head & 0xffff);
        return false;
    }
    uint32_t gen = 0, pcd = 0, unified = 0;
    steady_cache_key(s, c, &gen, &pcd, &unified);
    if (gen != K.region_gen || pcd != K.pcd || unified != K.unified) return false;
    // The bus it was learnt beside: live edges on the same rows, or none.
    int words = 0;
    const uint32_t(*rows)[dev_edge_park::bus_max] = core_pins_live_rows(s->st, &words);
    if ((rows != nullptr) != K.live) {
        STEADY_WHY("kept loop at p:$%04x: learnt %s live edges\n", K.loop->head & 0xffff, K.live ? "beside" : "without");
        return false;
    }
    if (rows && (words != K.bus_words || !same_live_rows(rows, K.rows, words))) {
        STEADY_WHY("kept loop at p:$%04x: live edges on other bus rows\n", K.loop->head & 0xffff);
        return false;
    }
    const uint32_t *core = s->st->reg_blocks[0];
    const uint32_t *csim = reinterpret_cast<const uint32_t *>(cycle_ctx_side(c));
    for (int i = 0; i < K.word_count; i++) {
        const steady_kept_word &k = K.words[i];
        const uint32_t v = k.at & steady_kept_csim ? csim[k.at & ~steady_kept_csim] : core[k.at];
        if ((v & k.mask) != k.value) {
            STEADY_WHY("kept loop at p:$%04x: %s word %u is %08x, learnt %08x (mask %08x)\n", K.loop->head & 0xffff,
                       k.at & steady_kept_csim ? "csim" : "core", k.at & ~steady_kept_csim, v, k.value, k.mask);
            return false;
        }
    }
    for (int i = 0; i < K.slot_patches; i++) {
        const steady_kept::slot_patch &q = K.slot[i];
        const uint32_t own = kept_slot_word(c, q.word, -1);
        for (int k = 0; k < cycle_snap_count; k++)
            if ((kept_slot_word(c, q.word, k) ^ (q.uniform ? own : q.slot_value[k])) & q.mask) {
                STEADY_WHY("kept loop at p:$%04x: slot %d word %x\n", K.loop->head & 0xffff, k, q.word);
                return false;
            }
    }
    if (!steady_words_hold(s, c, *K.loop) || !may_begin(*K.loop)) return false;
    if (s->mode == steady_learning) {
        s->undo_on = false;
        steady_trial_free(s);
    }
    if (s->loop_kept != at + 1) copy_loop(s->loop, *K.loop);
    s->loop_kept = at + 1;
    K.used = ++s->kept_clock;
    s->head = s->loop.head;
    pipe_steady_stats.resumed++;
    stretch_begin(s, c, counters_now(c));
    s->resumed = true;
    return true;
}

// The iteration ended at this head's cycle: it joins the path it took (a
// new path for a loop of a few paths, while there is room; for a loop
// that repeats exactly, the iterations before it are dropped).  Once three
// turns are in, the trials: the refill and patches at the first head a
// window on, then a check at the end of a turn of each path seen twice.
// The stretch begins when every such path passed its check.
void iteration_end(pipe_steady *s, cycle_ctx *c) {
    steady_loop &L = s->loop;
    const steady_counters now = counters_now(c);
    const int rows = steady_ring_rows();
    steady_ring_mark rings[steady_ring_max][2];
    steady_rings_take(rings, rows);
    steady_iteration &r = s->rec;
    steady_counters &d = r.d;
    d = steady_counters{};
    d.cycle_stamp = now.cycle_stamp - s->last_counters.cycle_stamp;
    d.cycle_counter = now.cycle_counter - s->last_counters.cycle_counter;
    d.max_stamp = now.max_stamp - s->last_counters.max_stamp;
    d.insn_count = now.insn_count - s->last_counters.insn_count;
    d.insn_cycle = now.insn_cycle - s->last_counters.insn_cycle;
    d.max_insn_count = now.max_insn_count - s->last_counters.max_insn_count;
    d.log_next = s->rec_posts;
    d.snap_index = s->rec_snaps;
    d.checked = now.checked - s->last_counters.checked;
    d.ring_epoch = now.ring_epoch - s->last_counters.ring_epoch;
    r.posts = s->rec_posts;
    r.snaps = s->rec_snaps;
    uint32_t edge_rings[steady_ring_max][2];
    edge_rings_take(s, edge_rings, rows);
    memset(r.ring, 0, sizeof r.ring);
    for (int i = 0; i < rows; i++)
        for (int k = 0; k < 2; k++)
            r.ring[i][k] = rings[i][k].total - s->last_rings[i][k].total -
                           (edge_rings[i][k] - s->last_edge_rings[i][k]);
    const bool first = s->learnt_iterations == 0;
    const bool branching = s->period_steps == 0;
    int path = -1;
    for (int j = 0; j < s->known_count && path < 0; j++)
        if (same_iteration(r, s->known[j], rows)) path = j;
    if (path >= 0) {
        s->known_seen[path]++;
        s->learnt_iterations++;
        merge_bus_words(s->known[path], r);
    } else {
        // A turn that ran the steps of a known path in other cycles: its
        // cycles depend on more than its path, and the learning starts over
        // from it (so does a loop that repeats exactly at any new turn).
        bool clash = false;
        for (int j = 0; j < s->known_count; j++)
            clash = clash || same_steps(r, s->known[j]);
        const bool over = first || clash || !branching || s->known_count == steady_max_paths;
        if (over && !first && ++s->mismatches > mismatches_most) {
            give_up(s, "iterations differ");
            return;
        }
        if (over) {
            s->known_count = 0;
            s->learnt_iterations = 0;
            s->trials = 0;
            s->last_path = -1;
            memset(s->follows, 0, sizeof s->follows);
        }
        path = s->known_count++;
        copy_iteration(s->known[path], r);
        s->known_seen[path] = 1;
        s->known_proved[path] = false;
        s->learnt_iterations++;
        if (!plan_window(s)) {
            give_up(s, "window too long");
            return;
        }
    }
    if (s->last_path >= 0) s->follows[path] |= uint8_t(1u << s->last_path);
    s->last_path = path;
    s->last_counters = now;
    memcpy(s->last_rings, rings, sizeof(steady_ring_mark) * 2 * size_t(rows));
    memcpy(s->last_edge_rings, edge_rings, sizeof(uint32_t) * 2 * size_t(rows));
    heads_sample(s, c, false, false);
    s->iteration++;
    if (s->iteration % L.point_every == 0) steady_point_take(s, s->iteration, now);
    r.cycles = r.steps = r.pin_recs = 0;
    s->rec_posts = s->rec_snaps = 0;
    if (s->learnt_iterations < 3 || s->known_seen[path] < 2) return;
    // The trials, one stage a head; each needs a checkpoint a window back.
    if (!steady_point_for(s, s->st->cycle_count + 1, L.window)) return;
    if (s->trials < 2) {
        // The refill and the patches, measured again with each patch found
        // (a word the restart cannot rebuild may change how the replay
        // runs), until the patches stand.
        L.patch_count = 0;
        L.patch_cycle = 0;
        bool more = true;
        for (int round = 0; more; round++) {
            if (round == 4 || !trial(s, 0)) {
                give_up(s, "refill trial");
                return;
            }
            if (!trial(s, 1, &more)) {
                give_up(s, "patch trial");
                return;
            }
        }
        s->trials = 2;
        return;
    }
    if (!s->known_proved[path]) {
        if (!trial(s, 2)) {
            give_up(s, "check trial");
            return;
        }
        s->known_proved[path] = true;
    }
    // Every path seen twice must have passed its check (one seen once is
    // left to the model should it come again).
    for (int j = 0; j < s->known_count; j++)
        if (s->known_seen[j] >= 2 && !s->known_proved[j]) return;
    // A loose head: the step before it follows each path's steps in their
    // own cycles, and a turn's cycles may depend on the path before it.
    // Every succession of the paths to be followed must have been seen
    // (each turn agreed with its path's record), or the learning goes on.
    if (s->loose) {
        uint8_t proved = 0;
        for (int j = 0; j < s->known_count; j++)
            if (s->known_proved[j]) proved |= uint8_t(1u << j);
        bool all = true;
        for (int j = 0; j < s->known_count; j++)
            if (s->known_proved[j] && (s->follows[j] & proved) != proved) all = false;
        if (!all) {
            if (++s->follow_waits > follow_waits_most) {
                s->strict_only = true;
                give_up(s, "successions of paths not seen");
            }
            return;
        }
    }
    // Learnt: the stretch begins at this head.
    L.paths = 0;
    for (int j = 0; j < s->known_count; j++)
        if (s->known_proved[j]) copy_iteration(L.it[L.paths++], s->known[j]);
    for (int j = 0; j < L.paths; j++)
        if (!resolve_bus_words(L.it[j])) {
            give_up(s, "a data word from nowhere");
            return;
        }
    if (!may_begin(L)) {
        // Learnt, but the device is watched by something a stretch does
        // not keep up (files, the profiler, a breakpoint on accesses).
        give_up(s, "watched");
        return;
    }
    if (!plan_paths(L)) {
        give_up(s, "paths part where no outcome decides");
        return;
    }
    L.head = s->head;
    L.loose = s->loose;
    L.valid = true;
    pipe_steady_stats.learnt++;
    keep_loop(s, c);
    stretch_begin(s, c, now);
    s->resumed = false;
    s->resume_fails = s->resume_wait = 0;
}

} // namespace

void pipe_steady_stall_noted(const char *word) {
    dev_state *st = cur_dev_state;
    pipe_steady *s = st ? st->steady : nullptr;
    if (s && !s->replaying) s->stall = stall_index(word);
}

void pipe_steady_step_noted(cycle_ctx *ctx, uint32_t addr, uint32_t w1, uint32_t w2) {
    pipe_steady *s = active(ctx);
    if (!s) return;
    s->in_step = true;
    s->step.addr = addr;
    s->step.w1 = w1;
    s->step.w2 = w2;
    s->step.report_pc = ctx->lat.report_pc;
    if (s->mode == steady_learning) {
        const uint32_t words[2] = {w1, w2};
        s->step.outcome = steady_outcome(ctx, words, addr);
        s->step.memory_operands = steady_memory_operands(ctx, words);
        if (!steady_accesses_plain(ctx, words, addr)) s->bad = true;
        // Beside edges that run live, the models' own calls reach Y memory
        // between the phases: a stretch could not keep their order.
        if (core_pins_edges_live(s->st) && !steady_accesses_x_only(ctx, words)) s->bad = true;
    }
}

void pipe_steady_stepped_noted(cycle_ctx *ctx) {
    pipe_steady *s = active(ctx);
    if (!s) return;
    s->in_step = false;
    s->stepped = 1;
}

void pipe_steady_after_cycle(cycle_ctx *c) {
    pipe_steady *s = active(c);
    if (!s) return;
    dev_state *st = s->st;
    // The head of a kept loop: the stretch may begin again at once.
    if (s->stepped && pipe_steady_enabled) {
        bool head = false;
        for (int i = 0; i < steady_kept_max; i++) {
            if (!s->kept[i].valid || s->step.addr != s->kept[i].loop->head) continue;
            if (!head && s->resume_wait) {
                s->resume_wait--;
                break;
            }
            head = true;
            if (resume_kept(s, c, i)) return;
        }
    }
    if (s->mode == steady_watching || s->mode == steady_ready) {
        if (!s->stepped) return;
        s->seen[s->seen_count & (steady_watch_steps - 1)] = {s->step.addr, st->cycle_count};
        s->seen_count++;
        if (s->backoff) {
            s->backoff--;
            return;
        }
        if (s->head_wanted) {
            // A loop of a few paths learns from its head on.
            if (s->step.addr == s->wanted_head && pipe_steady_enabled) {
                s->period_steps = 0;
                s->period_cycles = 0;
                s->loose = s->wanted_loose;
                learn_start(s, c);
            } else if (--s->wanted_for == 0) {
                s->head_wanted = false;
            }
            return;
        }
        if (s->seen_count % look_every != 0 || !pipe_steady_enabled) return;
        // After a lost period, a loop whose last turns took two paths or
        // more is one of a few paths, even where its newest turns repeat
        // (the same side of its jump taken three times in a row is no
        // period; a loop whose turns take two paths by turns is one).
        int steps = 0, cycles = 0, kinds = 0;
        uint32_t head = 0;
        const bool paths = find_paths(s, &head, &s->wanted_loose, &kinds, !s->strict_only);
        if ((!paths || kinds < 2 || !s->paths_first) && find_period(s, &steps, &cycles)) {
            s->period_steps = steps;
            s->period_cycles = cycles;
            s->loose = false;
            learn_start(s, c);
        } else if (paths) {
            s->head_wanted = true;
            s->wanted_head = head;
            s->wanted_for = 2 * steady_max_steps;
        }
        return;
    }
    // Learning: the cycle into the iteration being recorded.
    steady_iteration &r = s->rec;
    if (s->bad || r.cycles == steady_max_cycles || (s->stepped && r.steps == steady_max_steps) ||
        !pipe_steady_enabled) {
        give_up(s, s->bad ? "a cycle not to repeat" : "iteration too long");
        return;
    }
    s->rec_posts += (c->log_next + cycle_log_size - s->log_before) % cycle_log_size;
    s->rec_snaps += (c->snap_index + cycle_snap_count - s->snap_before) % cycle_snap_count;
    steady_cycle &k = r.cycle[r.cycles++];
    k.pc = st->pc;
    k.flags = st->run_flags & ~s->flags_before;
    k.stall = s->stall;
    k.step = -1;
    k.touched = uint8_t(st->pins_touched != 0);
    k.bus = steady_bus_word{};
    if (const uint32_t *bus = core_pins_held_bus(st)) {
        // The core's hold and data words as it left them, and the registers
        // that hold the data word now.
        const uint32_t data = bus[core_pins_data_word];
        k.bus.hold = bus[core_pins_hold_word];
        k.bus.value = data;
        k.bus.seen = uint8_t((core_pins_data_driven != s->data_driven_before ? steady_data_driven : 0) |
                             (data != s->data_before ? steady_data_changed : 0));
        if (k.bus.seen)
            for (int q = reg_a; q < 64; q++)
                if (q != reg_unused55 && (c->regs[q] & 0xffffff) == data) k.bus.regs |= uint64_t(1) << q;
    }
    k.pin_first = uint16_t(r.pin_recs);
    k.pin_count = 0;
    const pin_group_pair *pins = dev_pins(st);
    const int groups = std::min(cur_dev_type->pin_group_count, steady_pin_groups);
    for (int g = 0; pins && g < groups; g++) {
        const pin_group &p = pins[g].cur;
        const steady_pins now = {uint32_t(g), p.levels, p.known, p.mode_a, p.mode_b, p.word};
        if (memcmp(&now, &s->pins_before[g], sizeof now) == 0) continue;
        if (r.pin_recs == steady_pin_recs) {
            give_up(s, "pins change too much");
            return;
        }
        r.pins[r.pin_recs++] = now;
        k.pin_count++;
    }
    if (s->stepped) {
        steady_step &t = r.step[r.steps];
        t = s->step;
        t.next_pc = c->next_pc;
        t.insn_pc = c->insn_pc;
        t.reg_pc = c->regs[reg_pc];
        k.step = int16_t(r.steps++);
        // An iteration is a period of steps (or, for a loop of a few
        // paths, the steps up to the head); it must end at the head.
        if (s->period_steps ? r.steps == s->period_steps : t.addr == s->head) {
            if (t.addr != s->head) {
                s->paths_first = true;
                give_up(s, "period lost");
                return;
            }
            iteration_end(s, c);
        }
    }
}

void steady_unwatched(pipe_steady *s) {
    if (s->mode == steady_learning) {
        s->mode = steady_watching;
        s->undo_on = false;
        steady_trial_free(s);
    }
    if (s->mode == steady_watching || s->mode == steady_ready) {
        s->seen_count = 0;
        s->head_wanted = false;
    }
}

void steady_kept_drop(pipe_steady *s) {
    for (steady_kept &K : s->kept)
        K.valid = false;
    s->loop_kept = 0;
}

// The trial's rooms: taken when a loop is tried, given back when the try
// fails and when the device goes.
void steady_trial_free(pipe_steady *s) {
    free(s->trial_core);
    free(s->trial_csim);
    s->trial_core = s->trial_csim = nullptr;
    if (s->trial) {
        free(s->trial->save.redo);
        free(s->trial);
        s->trial = nullptr;
    }
}
