// A stretch of a steady loop (pipeline/steady.h): each cycle replays the
// recorded cycle of the loop, the cycles that completed an instruction
// running it through the instruction-level step, and ends in a catch-up
// as soon as a cycle could differ from the recorded one.
//
// Before a step: its words are the recorded ones, its outcome (condition,
// loop end, repeat end) is the recorded one, and every access it makes
// lies in plain internal X or Y RAM.  After it: the flow went to the
// recorded next instruction, it reached nothing else and raised nothing.
// Every cycle: no pin of the core moved, no source asks for an interrupt,
// the memory map is the one the stretch began with.
#include "pipeline/steady.h"

#include <algorithm>
#include <cstring>

#include "core/agu.h"
#include "core/core_pins.h"
#include "core/core_regs.h"
#include "core/fast_cache.h"
#include "core/fast_sim.h"
#include "core/insn_check.h"
#include "core/mem_class_map.h"
#include "core/pipe_regs.h"
#include <cstdio>
#include <cstdlib>
#include "pipeline/pipe_cond.h"
#include "pipeline/pipe_irq.h"
#include "pipeline/pipe_mem_impl.h"
#include "pipeline/pipe_step.h"
#include "pipeline/sim_mode.h"
#include "pipeline/steady_impl.h"
#include "core/core_model_hooks.h"
#include "kernel/brk_point.h"
#include "kernel/dev_run.h"
#include "kernel/dev_step.h"

// DSP_CYCLE_MODEL_ALONE in the environment switches steady loops off for a
// whole run (measurements of the model alone).
int pipe_steady_enabled = getenv("DSP_CYCLE_MODEL_ALONE") == nullptr;

namespace {
// The core reaches the steady loops through its record of the model's
// operations, filled in as the program starts.
const bool hooks_filled = [] {
    core_model = {.take_cycle = pipe_steady_take_cycle,
                  .after_cycle = pipe_steady_after_cycle,
                  .settle = pipe_steady_settle,
                  .store_noted = pipe_steady_store_noted,
                  .unplain = pipe_steady_note_unplain,
                  .run_fast = pipe_steady_run_fast,
                  .unwatched = pipe_steady_unwatched,
                  .forget = pipe_steady_forget};
    return true;
}();
} // namespace
pipe_steady_counts pipe_steady_stats;

namespace {

// A roll state no roll-back uses: the step's reads post nothing to the
// roll-back log and its writes notify nothing (the catch-up's replay makes
// both as the run would have).
constexpr uint32_t roll_steady = 8;

constexpr uint32_t sr_lf = 0x8000, sr_fv = 0x1000, omr_sen = 0x1000;

uint32_t agu_add(const cycle_ctx *c, uint32_t n, uint32_t offset, int subtract) {
    uint32_t out = 0;
    dis_agu_add(c->regs[reg_r0 + n], offset, c->regs[reg_m0 + n], subtract, &out, 1);
    return out & 0xffff;
}

// The address an operand accesses, as the registers give it now (no
// register is marked read); false for an operand that accesses no memory.
bool operand_address(const cycle_ctx *c, const insn_operand &op, uint32_t *addr) {
    const uint32_t n = uint32_t(op.reg - reg_r0) & 7;
    switch (op.mode) {
    case opm_post_dec_n:
    case opm_post_inc_n:
    case opm_post_dec:
    case opm_post_inc:
    case opm_indirect:
        *addr = c->regs[reg_r0 + n] & 0xffffff;
        return true;
    case opm_indexed_n:
        *addr = agu_add(c, n, c->regs[reg_n0 + n], 0);
        return true;
    case opm_pre_dec:
        *addr = agu_add(c, n, 1, 1);
        return true;
    case opm_absolute:
        *addr = uint32_t(op.value) & 0xffffff;
        return true;
    case opm_displaced:
        *addr = agu_add(c, n, uint32_t(op.value), 0);
        return true;
    default:
        return false;
    }
}

bool plain_word(int32_t space, uint32_t addr) {
    if (addr > 0xffff) return false;
    const class_block *b = core_mem_plain_block(space, addr);
    if (!b || !b->plain || !b->log_ok || (b->space != space_xi && b->space != space_yi)) return false;
    const dev_type *type = cur_dev_type;
    if (!type || b->row < 0 || b->row >= type->region_count) return false;
    return !(type->regions[b->row].flags & region_write_protect);
}

bool decode_words(const cycle_ctx *c, const uint32_t *words, decoded_insn *d) {
    *d = decoded_insn{};
    d->opcode = int32_t(words[0] & 0xffffff);
    d->ext_word = int32_t(words[1] & 0xffffff);
    uint32_t flags = 0;
    core_decode_insn(*d, c->regs[reg_sr], c->regs[reg_omr], &flags);
    return true;
}

uint32_t outcome_of(cycle_ctx *c, const decoded_insn &d, uint32_t addr) {
    uint32_t out = 0;
    const uint32_t sr = c->regs[reg_sr];
    if (d.cond != cc_always && d.cond >= 0 && d.cond < 16)
        out |= 1u | (pipe_cond_true(d.cond, sr) ? 2u : 0u);
    if (sr & sr_lf) {
        const uint32_t la = c->regs[reg_la] & 0xffff, a = addr & 0xffff;
        const bool two = d.flags & insn_flag_two_word;
        if (a == la || (two && ((a + 1) & 0xffff) == la))
            out |= 4u | ((c->regs[reg_lc] & 0xffff) == 1 && !(sr & sr_fv) ? 8u : 0u);
    }
    if (c->rep_active == 1) out |= 16u | ((c->regs[reg_lc] & 0xffff) == 1 ? 32u : 0u);
    return out;
}

bool operand_plain(const cycle_ctx *c, const insn_operand &op) {
    uint32_t a = 0;
    if (!operand_address(c, op, &a) || op.space == ops_none) return true; // an address alone (lua)
    if (op.space != ops_x && op.space != ops_y) return false;
    return plain_word(op.space == ops_x ? space_x : space_y, a);
}

// The operands of `mask` (steady_step::memory_operands) all in plain
// internal RAM; the stack extension moves stack words to memory and back.
bool plain_accesses(const cycle_ctx *c, const decoded_insn &d, uint32_t mask) {
    if (c->regs[reg_omr] & omr_sen) return false;
    for (; mask; mask &= mask - 1) {
        const int i = __builtin_ctz(mask);
        if (!operand_plain(c, i < 4 ? d.move_operand[i] : d.alu_operand[i - 4])) return false;
    }
    return true;
}

uint32_t memory_operands(const cycle_ctx *c, const decoded_insn &d) {
    uint32_t mask = 0;
    for (int i = 0; i < 8; i++) {
        const insn_operand &op = i < 4 ? d.move_operand[i] : d.alu_operand[i - 4];
        uint32_t a = 0;
        if (operand_address(c, op, &a)) mask |= 1u << i;
    }
    return mask;
}

} // namespace

uint32_t steady_outcome(cycle_ctx *c, const uint32_t *words, uint32_t addr) {
    decoded_insn d;
    decode_words(c, words, &d);
    return outcome_of(c, d, addr);
}

bool steady_accesses_plain(cycle_ctx *c, const uint32_t *words, uint32_t addr) {
    (void)addr;
    decoded_insn d;
    decode_words(c, words, &d);
    return plain_accesses(c, d, memory_operands(c, d));
}

bool steady_accesses_x_only(cycle_ctx *c, const uint32_t *words) {
    decoded_insn d;
    decode_words(c, words, &d);
    for (int i = 0; i < 8; i++) {
        const insn_operand &op = i < 4 ? d.move_operand[i] : d.alu_operand[i - 4];
        uint32_t a = 0;
        if (operand_address(c, op, &a) && op.space != ops_none && op.space != ops_x) return false;
    }
    return true;
}

uint32_t steady_memory_operands(cycle_ctx *c, const uint32_t *words) {
    decoded_insn d;
    decode_words(c, words, &d);
    return memory_operands(c, d);
}

void pipe_steady_note_unplain() {
    dev_state *st = cur_dev_state;
    if (pipe_steady *s = st ? st->steady : nullptr) s->unplain = true;
}

pipe_steady *steady_of(dev_state *st) {
    if (!st) return nullptr;
    if (!st->steady) {
        // Optional: without room the model simply runs every cycle.
        auto *s = static_cast<pipe_steady *>(calloc(1, sizeof(pipe_steady)));
        if (!s) return nullptr;
        s->st = st;
        s->mode = steady_watching;
        st->steady = s;
    }
    return st->steady;
}

bool pipe_steady_running(const dev_state *st) {
    return st && st->steady && st->steady->mode == steady_running;
}

bool pipe_steady_model_runs(const dev_state *st) {
    return st && st->sim && !sim_runs_fast(st->sim);
}

namespace {

// The recorder's start of a cycle the model runs.
void begin_model_cycle(pipe_steady *s, const cycle_ctx *c) {
    s->stall = 0;
    s->stepped = 0;
    s->bad = false;
    s->flags_before = s->st->run_flags;
    s->log_before = c->log_next;
    s->snap_before = c->snap_index;
    if (s->mode != steady_learning) return;
    const uint32_t *bus = core_pins_held_bus(s->st);
    s->data_before = bus ? bus[core_pins_data_word] : 0;
    s->data_driven_before = core_pins_data_driven;
    const pin_group_pair *pins = dev_pins(s->st);
    const int groups = std::min(cur_dev_type->pin_group_count, steady_pin_groups);
    for (int g = 0; pins && g < groups; g++) {
        const pin_group &p = pins[g].cur;
        s->pins_before[g] = {uint32_t(g), p.levels, p.known, p.mode_a, p.mode_b, p.word};
    }
}

// Catches the model of the current device up with cycle `target` (the
// cycles before it done), after the stretch that ran to it.
void catch_up(pipe_steady *s, uint32_t target, bool current = false, uint32_t flags_before = 0,
              bool boundary_open = false) {
    dev_state *st = s->st;
    cycle_ctx *c = cycle_ctx_of(st->reg_blocks[0]);
    // What the stretch's steps made of the instruction-level model, which
    // the replay must make again.
    const uint32_t steps = st->insn_count;
    uint32_t regs[core_reg_words];
    memcpy(regs, c->regs, sizeof regs);
    const uint32_t stepped_pc = st->pc;
    const steady_point *p =
        target - s->base_cycle > s->loop.window ? steady_point_for(s, target, s->loop.window) : nullptr;
    bool ok = steady_replay(s, p, target, s->last_head, steps, s->loop, p != nullptr, nullptr, current,
                            flags_before, boundary_open);
    // The instruction-level model of the replay and the stretch's agree,
    // but where the cycle under way went elsewhere than recorded: there the
    // replay's is the cycle the model makes.
    if (ok && !current && (memcmp(regs, c->regs, 67 * sizeof(uint32_t)) != 0 || st->pc != stepped_pc)) ok = false;
    s->mode = ok ? steady_watching : steady_off;
    s->seen_count = 0;
    // A stretch on the kept loop that ended within a window cost as much
    // as the model's cycles: the next ones wait for more heads each time.
    if (s->resumed && target - s->base_cycle < s->loop.window) {
        s->resume_fails = std::min<uint32_t>(s->resume_fails + 1, 12);
        s->resume_wait = 1u << s->resume_fails;
    } else if (s->resumed) {
        s->resume_fails = 0;
    }
    s->undo_on = false;
    pipe_steady_stats.catch_ups++;
    if (getenv("DSP_STEADY_DEBUG"))
        fprintf(stderr, "catch-up at cycle %u (stretch %u cycles, at %d): %s, %s\n", target, target - s->base_cycle,
                s->at, pipe_steady_why, ok ? "agrees" : "DISAGREES");
    if (!ok) {
        // The stretch and the model parted: keep the model's word and run
        // this device without stretches from now on.
        fprintf(stderr, "dspsim: cycle model of dv%d: steady loop at p:$%04x left the model's run at cycle %u\n",
                st->dev_num, s->loop.head & 0xffff, target);
    }
}

// The undo log has no room for a step's stores that no checkpoint could
// give back.
bool undo_full(pipe_steady *s, const dev_state *st) {
    if (s->undo_count - s->base_undo > uint64_t(steady_undo_max) - 64 &&
        !steady_point_for(s, st->cycle_count, s->loop.window)) {
        pipe_steady_why = "undo log full";
        return true;
    }
    return false;
}

// The fast-mode cache of the device, as it stands for the current memory
// map and mode (the last one asked for, while it is still that).
fsim_cache *cache_of(pipe_steady *s, dev_state *st, const cycle_ctx *c) {
    const fsim_cache *cc = s->cache;
    if (cc && cc->st == st && cc->gen == dev_region_gen && cc->pcd == (c->regs[reg_omr] & omr_pcd) &&
        cc->unified == (st->sim ? st->sim->unified : 0))
        return s->cache;
    return s->cache = fsim_cache_for(st, c);
}

} // namespace

void steady_cache_key(const pipe_steady *s, const cycle_ctx *c, uint32_t *gen, uint32_t *pcd, uint32_t *unified) {
    *gen = uint32_t(dev_region_gen);
    *pcd = c->regs[reg_omr] & omr_pcd;
    *unified = s->st->sim ? uint32_t(s->st->sim->unified) : 0;
}

bool steady_words_hold(pipe_steady *s, cycle_ctx *c, const steady_loop &loop) {
    fsim_cache *cc = cache_of(s, s->st, c);
    if (!cc) return false;
    for (int j = 0; j < loop.paths; j++)
        for (int i = 0; i < loop.it[j].steps; i++) {
            const steady_step &t = loop.it[j].step[i];
            if (t.addr > 0xffff) return false;
            const fsim_entry &e = fsim_cache_entry(*cc, c, t.addr);
            if (e.tier == fsim_tier_driver || e.w1 != t.w1 || e.w2 != t.w2) return false;
        }
    return true;
}

namespace {

// Whether the stretch may take the current cycle (before its step).
// `looked`: the kernel's tight loop runs it, and the pins and the sources
// of requests are as the last cycle's look found them (nothing clocks the
// groups nor moves a pin between its cycles, and a step that raised a
// request ended the stretch).
bool may_go_on(pipe_steady *s, cycle_ctx *c, bool looked) {
    dev_state *st = s->st;
    if (!pipe_steady_enabled || !st->sim || st->sim->fast_mode != 0 || st->sim->reset_held == 1) {
        pipe_steady_why = "mode";
        return false;
    }
    if (looked) return !undo_full(s, st);
    const pin_group_pair *pins = dev_pins(st);
    if (pins && (pins[0].cur.levels != s->pins_levels || pins[0].cur.known != s->pins_known)) {
        pipe_steady_why = "pins moved";
        return false;
    }
    if (!core_sampling_settled(c)) {
        pipe_steady_why = "sampling";
        return false;
    }
    if (!pipe_irq_quiet_or_disabled(c)) {
        pipe_steady_why = "request";
        return false;
    }
    return !undo_full(s, st);
}

// Beside edges that run live under a steady bus (core/core_pins.h): the
// step's accesses in X memory only (the models' own calls reach Y memory,
// in the cycle's edges, which a stretch runs before its step and the model
// between its phases), then the cycle's edges on the learnt bus.  False
// when the stretch cannot take the cycle: an access in Y, an edge that
// left other words, or a transfer of theirs that caught the stretch up.
// (Called only while some device is live: the call alone cost a loop of
// one-cycle instructions some 25 host instructions a cycle.)
bool live_edges(pipe_steady *s, const cycle_ctx *c, const decoded_insn *d, uint32_t mask) {
    dev_state *st = s->st;
    if (!core_pins_edges_live(st)) return true;
    for (; d && mask; mask &= mask - 1) {
        const int i = __builtin_ctz(mask);
        const insn_operand &op = i < 4 ? d->move_operand[i] : d->alu_operand[i - 4];
        uint32_t a = 0;
        if (operand_address(c, op, &a) && op.space != ops_none && op.space != ops_x) {
            pipe_steady_why = "Y beside live edges";
            return false;
        }
    }
    if (!core_pins_live_stretch_edges(st)) {
        pipe_steady_why = "live edges";
        return false;
    }
    return s->mode == steady_running;
}

// The path that goes on from path `from` where its step `step`, completed
// in cycle `at`, has the outcome `outcome` and (unless `flow` is ~0) went
// to `flow`: one sharing every cycle before and every step before with it
// and that step's words; -1 when no path learnt does.
int path_for(const steady_loop &loop, int from, int at, int step, uint32_t outcome, uint32_t flow) {
    const steady_step &was = loop.it[from].step[step];
    for (int q = 0; q < loop.paths; q++) {
        if (q == from || loop.prefix_cycles[from][q] < at || loop.prefix_steps[from][q] < step) continue;
        const steady_iteration &it = loop.it[q];
        if (it.cycles <= at || it.cycle[at].step != step || step + 1 >= it.steps) continue;
        const steady_step &t = it.step[step];
        if (t.outcome == outcome && t.addr == was.addr && t.w1 == was.w1 && t.w2 == was.w2 &&
            t.report_pc == was.report_pc && (flow == ~0u || it.step[step + 1].addr == flow))
            return q;
    }
    return -1;
}

// The step of a stretch's cycle (step `index` of the current path); false
// when it cannot be taken (nothing done) or, with *after set, when it was
// taken but went elsewhere than the recorded one (the cycle is to be
// caught up).  An outcome another path learnt switches the stretch to it.
bool run_step(pipe_steady *s, cycle_ctx *c, int index, bool *after) {
    dev_state *st = s->st;
    const steady_step *tp = &s->loop.it[s->path].step[index];
    fsim_cache *cc = cache_of(s, st, c);
    if (!cc || tp->addr > 0xffff) return false;
    fsim_entry &e = fsim_cache_entry(*cc, c, tp->addr);
    if (e.tier == fsim_tier_driver || e.w1 != tp->w1 || e.w2 != tp->w2) {
        pipe_steady_why = e.tier == fsim_tier_driver ? "not kept" : "words";
        return false;
    }
    if (const uint32_t outcome = outcome_of(c, e.insn->d, tp->addr); outcome != tp->outcome) {
        const int q = path_for(s->loop, s->path, s->at, index, outcome, ~0u);
        if (q < 0) {
            pipe_steady_why = "outcome";
            return false;
        }
        s->path = q;
        tp = &s->loop.it[q].step[index];
    }
    const steady_iteration *it = &s->loop.it[s->path];
    uint32_t next_addr = it->step[index + 1 < it->steps ? index + 1 : 0].addr;
    if (!plain_accesses(c, e.insn->d, tp->memory_operands)) {
        pipe_steady_why = "accesses";
        return false;
    }
    if (core_pins_live_devices && !live_edges(s, c, &e.insn->d, tp->memory_operands)) return false;

    pipe_bind_context(c);
    c->lat.report_pc = tp->report_pc;
    core_step_pc_written(c, st);
    const uint32_t cycles = st->cycle_count, pend_a = c->irq_pend_a, pend_b = c->irq_pend_b;
    const uint32_t roll = c->roll_state;
    c->roll_state = roll_steady;
    st->sim->fast_mode = 1;
    s->unplain = false;
    s->undo_on = true;
    fsim_cur.ctx = c;
    fsim_cur.fast = 1;
    fsim_run_kept(*e.insn, c, st, tp->addr);
    s->undo_on = false;
    st->sim->fast_mode = 0;
    c->roll_state = roll;
    st->cycle_count = cycles;
    if (c->next_pc != next_addr) {
        // A flow the outcome does not show (a jump on a bit): the path
        // that learnt it, if any.
        const int q = path_for(s->loop, s->path, s->at, index, tp->outcome, c->next_pc);
        if (q >= 0) {
            s->path = q;
            it = &s->loop.it[q];
            tp = &it->step[index];
            next_addr = c->next_pc;
        }
    }
    const steady_step &t = *tp;
    const bool went = c->next_pc == next_addr && !s->unplain && c->irq_pend_a == pend_a &&
                      c->irq_pend_b == pend_b && !(st->run_flags & (run_illegal_opcode | run_illegal_program));
    c->last_fetch_word = t.w1;
    if (dev_debug *db = cur_dev_debug; db && db->hist) pipe_history_record(db, t.addr & 0xffff, t.w1, t.w2);
    c->insn_pc = t.insn_pc;
    c->next_pc = t.next_pc;
    c->regs[reg_pc] = t.reg_pc;
    if (!went) {
        pipe_steady_why = c->next_pc != next_addr ? "flow" : "after the step";
        *after = true;
    }
    return true;
}

} // namespace

void pipe_steady_settle(dev_state *st) {
    pipe_steady *s = st ? st->steady : nullptr;
    if (!s || s->mode != steady_running || s->replaying) return;
    // (s->now: the cycles the stretch has run, this cycle's core part
    // included when a group of this cycle asks.)
    dev_state *was_st = cur_dev_state;
    dev_debug *was_db = cur_dev_debug;
    const dev_type *was_type = cur_dev_type;
    const core_support *was_support = cur_core_support;
    if (was_st != st) dev_make_current(st->dev_num);
    core_bind_current();
    // Asked within a cycle the stretch took (a group's transfer), before
    // its halt check: the replay ends with that cycle as the model runs it.
    const bool current = s->now == st->cycle_count + 1;
    // Asked by a breakpoint's hit or action within the halt check of the
    // cycle the stretch took last, before the check counts its boundary.
    const bool open = !current && brk_boundary_open == st;
    catch_up(s, s->now, current, s->flags_at_cycle, open);
    if (was_st != st) {
        cur_dev_state = was_st;
        cur_dev_debug = was_db;
        cur_dev_type = was_type;
        cur_core_support = was_support;
        if (was_st) core_bind_current();
    }
}

void pipe_steady_unwatched(dev_state *st) {
    pipe_steady *s = st ? st->steady : nullptr;
    if (!s) return;
    if (s->mode == steady_running) pipe_steady_settle(st);
    steady_unwatched(s);
}

void pipe_steady_forget(dev_state *st) {
    pipe_steady *s = st ? st->steady : nullptr;
    if (!s) return;
    pipe_steady_settle(st);
    s->mode = steady_watching;
    s->seen_count = 0;
    s->head_wanted = false;
    s->backoff = 0;
    s->failures = 0;
    s->paths_first = s->strict_only = false;
    s->undo_on = false;
    // A loop learnt without live edges has no bus rows in its key (beside
    // parked edges the rows may differ once the coprocessors have worked):
    // it goes.  One learnt beside live edges stays, keyed by their rows.
    for (int i = 0; i < steady_kept_max; i++) {
        if (s->kept[i].live) continue;
        s->kept[i].valid = false;
        if (s->loop_kept == i + 1) s->loop_kept = 0;
    }
}

void pipe_steady_disable(dev_state *st) {
    pipe_steady *s = steady_of(st);
    if (!s) return;
    pipe_steady_settle(st);
    s->mode = steady_off;
    s->undo_on = false;
}

void pipe_steady_free(dev_state *st) {
    if (!st || !st->steady) return;
    steady_trial_free(st->steady);
    for (steady_kept &K : st->steady->kept) {
        free(K.words);
        free(K.loop);
    }
    free(st->steady->heads.first);
    free(st->steady->heads.varies);
    free(st->steady);
    st->steady = nullptr;
}

namespace {

// Beside parked coprocessors: the core's hold and data words as the
// cycle left them in the model, and what the parked models take of them.
void put_bus_words(pipe_steady *s, const cycle_ctx *c, const steady_bus_word &w) {
    uint32_t *bus = s->st->bus_pins;
    bus[core_pins_hold_word] = w.hold;
    if (w.source == steady_data_reg)
        bus[core_pins_data_word] = c->regs[w.reg] & 0xffffff;
    else if (w.source == steady_data_const)
        bus[core_pins_data_word] = w.value;
    core_pins_park_held(s->st);
}

// One cycle of the stretch, the core's part: true when taken (the stretch
// may have ended in it, caught up with the cycle), false when the model
// must run it (caught up before it).
bool stretch_cycle(pipe_steady *s, cycle_ctx *c, bool looked = false) {
    dev_state *st = s->st;
    s->flags_at_cycle = st->run_flags;
    if (!may_go_on(s, c, looked)) {
        catch_up(s, s->now);
        begin_model_cycle(s, c);
        return false;
    }
    const steady_loop &loop = s->loop;
    if (const int step = loop.it[s->path].cycle[s->at].step; step >= 0) {
        const uint32_t flags_before = st->run_flags;
        bool after = false;
        if (!run_step(s, c, step, &after)) {
            // (Caught up already when the live edges' transfer asked.)
            if (s->mode == steady_running) catch_up(s, s->now);
            begin_model_cycle(s, c);
            return false;
        }
        if (after) {
            // This cycle went elsewhere: the model runs it again from the
            // last checkpoint, with the cycle.
            catch_up(s, st->cycle_count + 1, true, flags_before);
            return true;
        }
    } else if (core_pins_live_devices && !live_edges(s, c, nullptr, 0)) {
        if (s->mode == steady_running) catch_up(s, s->now);
        begin_model_cycle(s, c);
        return false;
    }
    // (The path the step chose.)
    const steady_iteration &it = loop.it[s->path];
    const steady_cycle &k = it.cycle[s->at];
    st->pc = k.pc;
    st->run_flags |= k.flags;
    if (s->bus_words) put_bus_words(s, c, k.bus);
    // The pins the core left in this cycle; a cycle that leaves them as
    // they are (the bare core's clock pin, low and high again) touches
    // nothing, and the driver's copy has nothing to do.
    for (int i = k.pin_first; i < k.pin_first + k.pin_count; i++) {
        const steady_pins &r = it.pins[i];
        const pin_group &g = dev_pins(st)[r.group].cur;
        if (g.levels == r.levels && g.known == r.known && g.mode_a == r.mode_a && g.mode_b == r.mode_b &&
            g.word == r.word)
            continue;
        pin_group &w = dev_pins_edit(st)[r.group].cur;
        w.levels = r.levels;
        w.known = r.known;
        w.mode_a = r.mode_a;
        w.mode_b = r.mode_b;
        w.word = r.word;
    }
    s->now = st->cycle_count + 1;
    pipe_steady_stats.cycles++;
    if (++s->at == it.cycles) {
        s->at = 0;
        s->turns[s->path]++;
        s->path = 0; // every path begins as path 0 does
        s->iteration++;
        s->last_head = s->now;
        if (s->iteration % loop.point_every == 0) {
            // The counters as the model would have them: the base's moved on
            // by each path's turns.
            steady_counters n = s->base_counters;
            uint64_t log_next = n.log_next, snap = n.snap_index - 1;
            for (int j = 0; j < loop.paths; j++) {
                const uint32_t i = uint32_t(s->turns[j]);
                const steady_counters &d = loop.it[j].d;
                n.cycle_stamp += i * d.cycle_stamp;
                n.cycle_counter += i * d.cycle_counter;
                n.max_stamp += i * d.max_stamp;
                n.insn_count += i * d.insn_count;
                n.max_insn_count += i * d.max_insn_count;
                log_next += uint64_t(i) * d.log_next;
                snap += uint64_t(i) * d.snap_index;
                n.checked += i * d.checked;
            }
            n.log_next = uint32_t(log_next % cycle_log_size);
            n.snap_index = uint32_t(snap % cycle_snap_count) + 1;
            n.ring_epoch = cur_dev_debug->ring_epoch + 1; // this cycle's boundary is counted after it
            steady_point_take(s, s->iteration, n);
        }
    }
    return true;
}

} // namespace

bool pipe_steady_take_cycle(cycle_ctx *c) {
    dev_state *st = cur_dev_state;
    pipe_steady *s = st->steady;
    if (!s) {
        if (!pipe_steady_enabled) return false;
        s = steady_of(st);
        if (!s) return false;
    }
    if (s->mode != steady_running) {
        begin_model_cycle(s, c);
        return false;
    }
    return stretch_cycle(s, c);
}

dev_fast_result pipe_steady_run_fast(const dev_fast_plan &plan) {
    dev_fast_result res{0, 1};
    dev_state *st = cur_dev_state;
    pipe_steady *s = st ? st->steady : nullptr;
    if (!s || s->mode != steady_running || !core_bind_current()) return res;
    cycle_ctx *c = core_cur.ctx;
    const int dev = st->dev_num;
    const uint32_t budget = plan.budget;
    // The marked addresses: the halt check's full look after a cycle that
    // leaves the pc at one of them.
    auto marked = [&](uint32_t pc) {
        for (int i = 0; i < plan.mark_count; i++)
            if ((plan.marks[i] & 0xffff) == (pc & 0xffff)) return true;
        return false;
    };
    res.driver_next = 0;
    uint32_t n = 0;
    bool looked = false; // the pins and sources as the last cycle found them
    while (n < budget) {
        if (s->mode != steady_running || !stretch_cycle(s, c, looked)) {
            // The driver runs the model's cycle.
            res.driver_next = 1;
            break;
        }
        looked = true;
        st->clocks_owed++;
        if (st->pins_touched) {
            dev_cycle_pins(st);
            looked = false;
        }
        st->cycle_count++;
        st->edges.ticks++;
        n++;
        const uint32_t flags = st->run_flags;
        constexpr uint32_t boundary = run_insn_done | run_rep_done;
        const bool full = (flags & ~(boundary | run_pc_written)) || user_break_flag || st->user_break ||
                          st->cycle_count % 1000 == 0 || ((flags & boundary) && marked(st->pc)) ||
                          s->mode != steady_running;
        if (full) {
            dev_clocks_settle();
            dev_cycle_close(dev, st);
            break;
        }
        if (flags & boundary) {
            st->run_flags = 0;
            dev_halt_common();
        } else {
            st->run_flags = flags & ~uint32_t(run_pc_written);
        }
    }
    if (dev_states[dev] == st && st->clocks_owed) dev_clocks_settle();
    res.cycles = int(n);
    return res;
}
