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
// Edits of data and address registers take a shorter way through the
// same re-run: the instruction after the boundary is held in decode while
// the ones ahead drain, the values go into the drained register file, and
// the held instruction goes on with them (drain_and_write).
//
// The nested cycles of one edit run inside the first phase of the cycle
// that takes it.  Their number is capped; when the cap is reached, or no
// snapshot reaches back far enough (right after an earlier edit), or the
// fetch has run ahead on loop or stack registers the edit changes, or a
// replayed read finds no log entry, the whole edit is undone and the
// pipeline takes the core's registers, restarts at pc and refills in
// nested cycles until the instruction at pc has started (refill_restarted):
// the run goes on at the cycle it stood at.  Only when that refill cannot
// be made (the instruction at pc never starts) does the run take the
// restart in its own cycles, with a warning naming the register: the
// device never hangs and never goes on from a half-applied edit.
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/core_reg.h"
#include "core/core_regs.h"
#include "core/pipe_regs_services.h"
#include "core/status_layout.h"
#include "kernel/device.h"
#include "pipeline/phase_ring.h"
#include "pipeline/phase_services.h"
#include "pipeline/pipe_dp.h"
#include "pipeline/pipe_irq.h"
#include "pipeline/pipe_loop.h"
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
// The stack error's request bit in the first pending-interrupt word.
constexpr uint32_t stack_error_request = 0x2;

uint32_t edit_restarts = 0;
// Set while the drain of drain_and_write runs past the boundary.
bool drain_running = false;

struct edit_run {
    cycle_ctx *ctx;
    uint32_t cycles;
    bool failed;
    bool refilled;  // the drained pipeline went on to refill
    uint32_t taken; // then: the store-ahead entries its writes took (bit 0 X, 1 Y, 2 P)
};

// The store-ahead entries of the run at the edit (live) that the pipeline's
// writes since took (bit 0 X, 1 Y, 2 P).
uint32_t stores_taken(const cycle_ctx &live, const cycle_ctx &now) {
    const uint32_t was[3] = {live.store_ahead_x, live.store_ahead_y, live.store_ahead_p};
    const uint32_t is[3] = {now.store_ahead_x, now.store_ahead_y, now.store_ahead_p};
    uint32_t taken = 0;
    for (int k = 0; k < 3; k++)
        if (was[k] && is[k] != was[k]) taken |= 1u << k;
    return taken;
}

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

// The data and address registers, which nothing but the instructions
// themselves keeps a copy of.
bool data_address_reg(uint32_t reg) {
    return (reg >= reg_a0 && reg <= reg_a2) || (reg >= reg_b0 && reg <= reg_b2) ||
           (reg >= reg_m0 && reg <= reg_m7) || (reg >= reg_n0 && reg <= reg_n7) ||
           (reg >= reg_r0 && reg <= reg_r7) || (reg >= reg_x0 && reg <= reg_x1) ||
           (reg >= reg_y0 && reg <= reg_y1);
}

// The registers an edit writes straight into the drained pipeline's
// register file: every register with a register-write opcode, and the
// top entry of the system stack.
bool drained_write_reg(uint32_t reg) {
    return pipe_reg_write_opcode(reg) > 3 || reg == reg_ssh || reg == reg_ssl;
}

bool only_drained_writes(const reg_edit *slots) {
    bool any = false;
    for (uint32_t reg = 0; reg < uint32_t(cycle_edit_count); reg++)
        if (slots[reg].pending) {
            if (!drained_write_reg(reg)) return false;
            any = true;
        }
    // sp with an entry at the top: the order of the two at the boundary
    // is not kept, and names the entry the other writes.
    if ((slots[reg_ssh].pending || slots[reg_ssl].pending) && slots[reg_sp].pending) return false;
    return any;
}

constexpr uint32_t sr_loop_flag = 0x8000; // the same bit in both layouts of sr

// Whether an edit of the system stack's top entry leaves the loops the
// fetch is in as it decided them: sp stays (its edit names another entry
// as the loops' top), ssl keeps the loop flag of the status word the
// innermost loop's end takes back (whether an outer loop lies under it),
// and ssh, when it is that loop's start, changes it only while the fetch
// has not gone back to it (the fetch's record then takes the new start,
// in write_drained).
bool loop_stack_top_takes_edit(const cycle_ctx *c, const cycle_side *side, const reg_edit *slots,
                               uint32_t pc) {
    const cycle_flow_signals &f = c->sig.flow;
    if (slots[reg_sp].pending) return false;
    const uint32_t k = side->regs[reg_sp] & 15;
    if (slots[reg_ssl].pending && ((slots[reg_ssl].value ^ side->ssl_stack[k]) & sr_loop_flag)) return false;
    if (!slots[reg_ssh].pending || !f.loop_depth) return true;
    if (f.loop_fetch_depth != f.loop_depth || f.loop_turn || f.loop_depth > 8) return false;
    const cycle_flow_signals::loop_rec &t = f.loop_recs[f.loop_depth - 1];
    if ((side->ssh_stack[k] & 0xffff) != t.start) return true;
    const uint32_t ahead = (c->lat.fetch_next_pc - pc) & 0xffff;
    if (ahead > 8 || (!t.forever && t.left != (side->regs[reg_lc] & 0xffff))) return false;
    auto fetched = [&](uint32_t at) { return ((at - pc) & 0xffff) < ahead; };
    return !fetched(t.la) && !(t.ext_at_la && fetched((t.la + 1u) & 0xffff));
}

// Whether the drained pipeline can take the edits of the loop and stack
// registers as they stand.  The fetch runs ahead of decode, and its record
// of the loops decided the turns of the words it fetched from the
// registers as they were; the edit must not change what it decided:
//   - sr's loop flag, sp, ssh and ssl change the loops only while none
//     runs (the loop's end pops its entries from the top of the stack);
//   - la and lc move a loop's end or turns only while the fetch has made
//     no turn or exit the decode has not reached (it is in the loops
//     decode is in, and neither the old nor the new la lies among the
//     words it fetched past the held instruction), and lc counts no
//     repeat under way.
bool loops_take_edits(const cycle_ctx *c, const cycle_side *side, const reg_edit *slots,
                      uint32_t pc) {
    const cycle_flow_signals &f = c->sig.flow;
    const bool loops = f.loop_depth || f.loop_fetch_depth || (side->regs[reg_sr] & sr_loop_flag);
    if (slots[reg_sr].pending && ((slots[reg_sr].value ^ side->regs[reg_sr]) & sr_loop_flag) &&
        loops)
        return false;
    if ((slots[reg_sp].pending || slots[reg_ssh].pending || slots[reg_ssl].pending) && loops &&
        !loop_stack_top_takes_edit(c, side, slots, pc))
        return false;
    // A loop instruction waiting in decode has run none of its steps: it
    // saves and loads lc, pushes la, lc and sr at sp and reads its count
    // after the writes, as it would after the boundary.
    if (!slots[reg_la].pending && !slots[reg_lc].pending) return true;
    if (slots[reg_lc].pending && (c->rep_active || f.rep_armed || f.rep_run)) return false;
    if (!f.loop_depth && !f.loop_fetch_depth) return true;
    if (f.loop_fetch_depth != f.loop_depth || f.loop_turn) return false;
    const cycle_flow_signals::loop_rec &t = f.loop_recs[(f.loop_depth - 1) & 7];
    // A turn the fetch began that decode has not reached leaves fewer
    // turns to begin than lc counts.  The words of that turn may lie at
    // and behind the held instruction (a loop shorter than the fetch's
    // lead), where the addresses alone do not show them.
    const uint32_t lc = side->regs[reg_lc] & 0xffff;
    if (!t.forever && t.left != lc) {
        // The turns it began stand when the edited count would have begun
        // them too: each went back at la while the count it saw was above
        // 1, turn k (from 0) seeing lc - k.  The fetch's count follows the
        // edit (pipe_loop_lc_written).
        if (slots[reg_la].pending || !slots[reg_lc].pending || t.left > lc) return false;
        const uint32_t edited = slots[reg_lc].value & 0xffff, begun = lc - t.left;
        return edited > begun && lc > begun;
    }
    const uint32_t ahead = (c->lat.fetch_next_pc - pc) & 0xffff;
    if (ahead > 8) return false;
    auto fetched = [&](uint32_t at) { return ((at - pc) & 0xffff) < ahead; };
    // (The fetch turns after the word after la when the instruction at la
    // has two words.)
    if (fetched(t.la) || (t.ext_at_la && fetched((t.la + 1u) & 0xffff)) || fetched(side->regs[reg_la] & 0xffff))
        return false;
    return !slots[reg_la].pending || !fetched(slots[reg_la].value & 0xffff);
}

// An edited register into the drained pipeline's register file, in its
// layout there, with the copies the pipeline keeps of it.
void write_drained(cycle_ctx *c, cycle_side *side, const cycle_ctx &live, uint32_t reg,
                   uint32_t v) {
    uint32_t *r = side->regs;
    switch (reg) {
    case reg_sr:
        v = core_sr_to_csim(v);
        break;
    case reg_omr:
        v = core_omr_to_csim(v);
        break;
    case reg_la:
        pipe_loop_la_written(c, v & 0xffff);
        break;
    case reg_lc:
        pipe_loop_lc_written(c, r[reg_lc], v);
        if (v != 1) c->sig.dp.lc_is_one = 0;
        break;
    case reg_ssh:
    case reg_ssl: {
        // The debugger wrote the entry at the top as the core showed it.
        const uint32_t k = live.regs[reg_sp] & 15;
        uint32_t &entry = (reg == reg_ssh ? side->ssh_stack : side->ssl_stack)[k];
        const uint32_t was = entry;
        entry = (reg == reg_ssh ? live.ssh_stack : live.ssl_stack)[k];
        // The innermost loop's start: the fetch goes back to the new one.
        cycle_flow_signals &f = c->sig.flow;
        if (reg == reg_ssh && f.loop_depth && f.loop_depth <= 8 && f.loop_fetch_depth == f.loop_depth) {
            cycle_flow_signals::loop_rec &t = f.loop_recs[f.loop_depth - 1];
            if ((was & 0xffff) == t.start) t.start = uint16_t(entry & 0xffff);
        }
        return;
    }
    default:
        break;
    }
    // A written stack error flag (sp's error bit, omr's under- or overflow
    // flag) raises the stack error as in fast mode, unless one was already
    // raised for the flags as they were; one owed still is.
    const bool owed = pipe_stack_error_owed(c), due = pipe_stack_error_due(c);
    r[reg] = v & core_reg_write_mask(reg);
    if (reg == reg_a2) c->sig.a2_sign = r[reg_a2] & 0x80;
    if (reg == reg_b2) c->sig.b2_sign = r[reg_b2] & 0x80;
    if (reg == reg_sp || reg == reg_sc || reg == reg_omr) {
        core_stack_copies_follow(c, side);
        pipe_stack_error_settle(c, owed, due);
    }
}

// Cycles the drained pipeline runs on after the re-run came back to the
// boundary: the last instruction before it lands its writes.
constexpr int drain_tail_cycles = 4;
// Cycles the re-run may go on at the boundary for the next instruction to
// enter decode.
constexpr uint32_t drain_wait_cycles = 32;

// The edit of data and address registers.  The re-run from the snapshot
// asks for the drain one cycle before the last instruction that completed
// at the boundary started: the instruction after it waits in decode while
// the ones ahead complete.  With nothing in flight behind decode, the new
// values go into the pipeline's register file; the waiting instruction
// goes on with them, and the pipeline refills until as many instructions
// have started as before the edit.
void drain_and_write(edit_run &r, const reg_edit *slots, const cycle_ctx &live, uint32_t pc, uint32_t run_flags) {
    const uint32_t last_start = live.lat.start_stamp[4];
    cycle_ctx *c = r.ctx;
    cycle_side *side = cycle_ctx_side(c);
    const uint32_t misses = pipe_event_misses();
    struct drain_mark {
        drain_mark() { drain_running = true; }
        ~drain_mark() { drain_running = false; }
    } mark;
    c->roll_state = 1;
    pipe_rerun_forget_awaited();
    pipe_rollback(c);
    bool asked = false;
    auto back = [&] {
        return c->sig.flow.drain_hold && c->lat.start_stamp[4] == last_start && c->cycle_stamp >= c->max_stamp;
    };
    uint32_t past = 0; // cycles run at the boundary's stamp without the hold
    while (!r.failed && !back()) {
        // No instruction entered decode behind the last one (a wait or a
        // stop came next): there is nothing to hold.
        if (c->cycle_stamp >= c->max_stamp && !c->sig.flow.drain_hold && ++past > drain_wait_cycles) {
            r.failed = true;
            break;
        }
        if (!asked && c->cycle_counter + 1 >= last_start) {
            c->sig.rb_req_rerun = 1;
            asked = true;
        }
        if (!run_one(r)) break;
        if (pipe_event_misses() != misses) r.failed = true;
        // Back at the boundary's cycle: what follows has not run before.
        // The writes of the instructions ahead land from now on, as they
        // would have after the boundary; reads are the pipeline's own
        // again, and logged.  These cycles run in full: unlike the finish
        // of injected writes, they evaluate the first half at phase 0x500
        // too (without it the instructions ahead lost that half's terms:
        // a bit operation's read-modify-write of Y memory took no word off
        // the bus, and the one waiting in decode never took its bit
        // number, modifying its word with the number of the one ahead).
        if (c->cycle_stamp >= c->max_stamp && c->roll_state == 1) {
            c->roll_state = 4;
            pipe_rerun_make_awaited(c);
        }
    }
    // The interrupt requests must stand as the run left them: a request
    // raised or taken after the snapshot whose replay the hold moved
    // would be lost or taken twice.
    if (r.failed || c->irq_pend_a != live.irq_pend_a || c->irq_pend_b != live.irq_pend_b) {
        r.failed = true;
        return;
    }
    if (c->roll_state == 1) pipe_rerun_make_awaited(c);
    c->roll_state = 4;
    for (int i = 0; i < drain_tail_cycles && !r.failed; i++)
        run_one(r);
    // Nor may the drained pipeline take a request at the held
    // instruction, where the run would not have taken it.
    if (r.failed || c->irq_pend_a != live.irq_pend_a || c->irq_pend_b != live.irq_pend_b) {
        r.failed = true;
        return;
    }
    if (!loops_take_edits(c, side, slots, pc)) {
        r.failed = true;
        return;
    }
    for (uint32_t reg = 0; reg < uint32_t(cycle_edit_count); reg++)
        if (slots[reg].pending) {
            // The data and address registers as the core's file took them.
            write_drained(c, side, live, reg,
                          data_address_reg(reg) ? c->regs[reg] : slots[reg].value);
        }
    pipe_forget_snapshots(c);
    c->sig.flow.drain_hold = 0;
    c->sig.flow.drain_latch = 0;
    c->sig.drain_busy = 0;
    c->sig.req_ack = 0;
    // The re-run's completions were no boundaries of the run, and the pc
    // is the one the step left.
    dev_state *st = cur_dev_state;
    st->pc = pc & 0xffff;
    c->regs[reg_pc] = pc & 0xffff;
    st->run_flags = run_flags;
    // The refill is normal running: the instructions that start now have
    // not run before, nor have their writes and completions.
    r.taken = stores_taken(live, *c);
    r.refilled = true;
    c->roll_state = 0;
    const uint32_t count = c->max_insn_count;
    for (uint32_t n = 0; c->insn_count < count && !r.failed; n++)
        if (n == edit_wait_cap || !run_one(r)) r.failed = true;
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

// The edits the drained pipeline cannot take (the fetch ran ahead on loop
// or stack registers that they change, or no snapshot reaches back before
// the instructions in flight, as right after an earlier edit): the
// pipeline has been restarted at pc from the edited registers (the fetch's
// loops rebuilt from them) and is run on in nested cycles until the
// instruction at pc has started, so the run goes on at the cycle it stood
// at, its refill not counted.  The stack error that the edited words set
// in may be raised meanwhile; any other request that moved, or an
// instruction at pc that never starts (an access waiting on an
// acknowledge that never comes, the core stopped), fails it: the run then
// takes the restart in its own cycles.
bool refill_restarted(edit_run &r, uint32_t pc, uint32_t run_flags) {
    cycle_ctx *c = r.ctx;
    dev_state *st = cur_dev_state;
    const uint32_t pend_a = c->irq_pend_a & ~stack_error_request, pend_b = c->irq_pend_b;
    const uint32_t target = c->insn_count + 1;
    for (uint32_t n = 0; c->insn_count < target; n++)
        if (n == edit_wait_cap || !run_one(r)) return false;
    if ((c->irq_pend_a & ~stack_error_request) != pend_a || c->irq_pend_b != pend_b) return false;
    st->pc = pc & 0xffff;
    c->regs[reg_pc] = pc & 0xffff;
    st->run_flags = run_flags;
    // The copies of the refill are of no run a roll-back could repeat.
    pipe_forget_snapshots(c);
    c->edit_holdoff = 0;
    return true;
}

// The marks the instruction-level step keeps of an interrupt's entry
// (its vector's words still to run as the interrupt's): the re-run took
// the vector again and set them, but its completions ran no steps, so an
// entry whose words had run by the boundary kept them, and a plain run of
// the vector's first word later went in as the interrupt's call.  The same
// entry (its vector, return and model bits) takes the run's marks.
void keep_step_marks(cycle_ctx *c, const cycle_ctx &live) {
    constexpr uint32_t marks = irq_entry_step_due | irq_entry_second_due | irq_entry_cut_due |
                               irq_entry_back | irq_entry_trap_drop;
    constexpr uint32_t same = 0xffff | 3u << irq_entry_level_shift;
    if ((c->irq_vec_entry & same) != (live.irq_vec_entry & same) || c->irq_ret_pc != live.irq_ret_pc) return;
    c->irq_vec_entry = (c->irq_vec_entry & ~marks) | (live.irq_vec_entry & marks);
}

// The exceptions' bits in the first pending-interrupt word (stack error,
// illegal, trap): no mask holds them off.
constexpr uint32_t exception_requests = 0x2 | 0x4 | 0x10;

// An edit of sr whose mask holds off the request the pipeline has taken
// at the boundary, its vector fetched and acknowledged but none of its
// words run: at the boundary the request is still only pending, and the
// instruction after it sees the edited mask as if the program had written
// it before, so it is not entered there.  The injected writes would come
// behind the vector the re-run takes again; the restart from the
// registers raises the request again instead (core_resync_cycle_model),
// and it waits for the mask to let it in.  A request whose acknowledge
// left no pending bit to raise again (a register group's, the bus's) keeps
// its entry.
bool sr_edit_masks_taken_request(const cycle_ctx *c, const reg_edit *slots) {
    if (!slots[reg_sr].pending) return false;
    const uint32_t entry = c->irq_vec_entry, undo = c->irq_ack_undo;
    if (!(entry & irq_entry_step_due) || (c->irq_ret_pending & irq_ret_state) != 1) return false;
    // The request stands again after the restart: its acknowledge left
    // a pending bit to raise, or it has not been acknowledged yet.
    const uint32_t offset = ((entry & 0xffff) - c->regs[reg_vba]) & 0xffff;
    const bool acked = (undo & irq_ack_undo_any) &&
                       ((undo & irq_ack_undo_b) || !((1u << (undo & irq_ack_undo_bit)) & exception_requests));
    const bool pending = pipe_clear_vector_flag(c->irq_pend_a, offset) != c->irq_pend_a ||
                         pipe_clear_vector_flag_ext(c->irq_pend_b, offset) != c->irq_pend_b;
    if (!acked && !pending) return false;
    // At the vector itself the interrupt's entry goes on.
    if (((c->regs[reg_pc] ^ entry) & 0xffff) == 0) return false;
    const uint32_t level = (entry >> irq_entry_level_shift) & 3, mask = (slots[reg_sr].value >> 8) & 3;
    return level != 0 && mask >= level;
}

} // namespace

uint32_t pipe_edit_restarts() {
    return edit_restarts;
}

bool pipe_edit_drain_running() {
    return drain_running;
}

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
    edit_run r{ctx, 0, !found || sr_edit_masks_taken_request(ctx, slots), false, 0};
    // Everything the nested cycles may have changed back as it was; the
    // stores whose writes a drain made (and notified) are done, and are not
    // made or told again.
    auto restore = [&](uint32_t taken) {
        memcpy(static_cast<void *>(ctx), &undo->ctx, sizeof *ctx);
        uint32_t *entries[3] = {&ctx->store_ahead_x, &ctx->store_ahead_y, &ctx->store_ahead_p};
        for (int k = 0; k < 3; k++)
            if (taken & (1u << k)) *entries[k] = 0;
        memcpy(side, &undo->side, sizeof *side);
        if (p0 && undo->has_pins) *p0 = undo->pins;
        st->pc = undo->pc;
        st->run_flags = undo->run_flags;
        ctx->roll_state = 0;
        ctx->refill_state = 0;
    };
    const bool drained = only_drained_writes(slots);
    if (drained && !r.failed) drain_and_write(r, slots, undo->ctx, undo->pc, undo->run_flags);

    // 1: back to the snapshot and forward to the boundary.
    if (!r.failed && !drained) {
        ctx->roll_state = 1;
        pipe_rerun_forget_awaited();
        rerun_to_boundary(r);
        if (pipe_event_misses() != misses) r.failed = true;
        if (!r.failed) pipe_rerun_make_awaited(ctx);
    }

    // 2: the register writes, sr cleared first and written last.
    if (!r.failed && !drained) {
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
    if (!r.failed && !drained) {
        pipe_forget_snapshots(ctx);
        ctx->roll_state = 4;
        finish_edits(r);
    }
    if (!r.failed && !drained) {
        // The re-run's completions were no boundaries of the run.
        st->run_flags = undo->run_flags;
        ctx->roll_state = 0;
        ctx->refill_state = 1;
        run_while(r, refilling);
    }

    if (!r.failed) keep_step_marks(ctx, undo->ctx);

    if (r.failed) {
        restore(r.refilled ? r.taken : stores_taken(undo->ctx, *ctx));
        // An edit of sp or of the top of the stack in a loop's body: the
        // loop's end turns to the edited top, as fast mode's does.
        core_resync_cycle_model(core_extra_of(ctx)->edit_in_loop != 0);
        // The restarted pipeline as it stands, for a refill that fails.
        auto restarted = std::make_unique<edit_undo>();
        memcpy(static_cast<void *>(&restarted->ctx), ctx, sizeof *ctx);
        memcpy(&restarted->side, side, sizeof *side);
        if (p0) restarted->pins = *p0;
        restarted->pc = st->pc;
        restarted->run_flags = st->run_flags;
        edit_run h{ctx, 0, false, false, 0};
        if (!refill_restarted(h, undo->pc, undo->run_flags)) {
            memcpy(static_cast<void *>(ctx), &restarted->ctx, sizeof *ctx);
            memcpy(side, &restarted->side, sizeof *side);
            if (p0 && undo->has_pins) *p0 = restarted->pins;
            st->pc = restarted->pc;
            st->run_flags = restarted->run_flags;
            edit_restarts++;
            char text[96];
            snprintf(text, sizeof text, "Warning: edit of %s applied by restarting the pipeline at pc",
                     reg_name(first));
            dev_warn(text);
        }
    }
    pipe_clear_edits(ctx);
    if (p0) p0->levels = saved_levels;
    ctx->phase = saved_phase;
    if (st->sim) st->sim->phase = saved_sim_phase;
}
