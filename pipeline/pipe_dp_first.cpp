// The register side of the first half-cycle: the sr and omr samples, the
// register-port numbers, the stack read port with the next sp, sc and
// stack index, the loop flags, the omr stack-extension status and the
// stack-error request; the sequencer inputs, the vector-take pin and the
// acknowledge; the core's exception requests.
//
// The stack read port in order: the index (one lower on a pop), the next
// index, the ssh and ssl words at it (to the read port, or on a pop to
// la and the status path), the register-read port, the loop flags, then
// the next sp and sc.
#include "core/core_pins.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "pipeline/cw_bits.h"
#include "pipeline/pipe_cond.h"
#include "pipeline/pipe_dp.h"
#include "pipeline/pipe_loop.h"
#include "pipeline/pipe_irq.h"
#include "pipeline/pipe_mem_impl.h"
#include "pipeline/pipe_port_impl.h"

void pipe_dp_drive_pin(int group, uint32_t bit, bool level, int bus_word) {
    const dev_type *type = cur_dev_type;
    dev_state *st = cur_dev_state;
    if (!type || !st) return;
    // A pin already driven to the level is left alone, so that a cycle
    // whose pins stay put leaves the group's halves unmarked.
    if (type->deriv_bit == deriv_core)
        if (const pin_group *v = pipe_pin_view(group);
            v && ((v->mode_b & bit) != bit || (v->mode_a & bit) != (level ? bit : 0)))
            pin_drive(pipe_pin(group), bit, level);
    if (bus_word >= 0 && st->bus_pins && dev_type_pin_iface_on(type) &&
        type->pin_iface->bus_words > bus_word)
        st->bus_pins[bus_word] = level;
}

void pipe_dp_drive_pins(int group, const pipe_pin_level *pins, int n, uint32_t mask, uint32_t want) {
    const dev_type *type = cur_dev_type;
    dev_state *st = cur_dev_state;
    if (!type || !st) return;
    if (type->deriv_bit == deriv_core)
        if (const pin_group *v = pipe_pin_view(group)) {
            // Most cycles every pin stands at its level already: one look
            // at the group for all of them.
            if ((v->mode_b & mask) != mask || (v->mode_a & mask) != want)
                for (int i = 0; i < n; i++) {
                    const uint32_t bit = pins[i].bit;
                    if ((v->mode_b & bit) != bit || (v->mode_a & bit) != (pins[i].level ? bit : 0))
                        pin_drive(pipe_pin(group), bit, pins[i].level);
                }
        }
    if (!st->bus_pins || !dev_type_pin_iface_on(type)) return;
    for (int i = 0; i < n; i++)
        if (pins[i].bus_word >= 0 && type->pin_iface->bus_words > pins[i].bus_word)
            st->bus_pins[pins[i].bus_word] = pins[i].level;
}

void pipe_dp_drive_word(int group, uint32_t value, int bus_word) {
    const dev_type *type = cur_dev_type;
    dev_state *st = cur_dev_state;
    if (!type || !st) return;
    if (type->deriv_bit == deriv_core)
        if (const pin_group *v = pipe_pin_view(group);
            v && (v->mode_b != 0xffffff || v->mode_a != (value & 0xffffff))) {
            pin_group *g = pipe_pin(group);
            g->mode_b = 0xffffff;
            g->mode_a = value & 0xffffff;
        }
    if (st->bus_pins && dev_type_pin_iface_on(type) && type->pin_iface->bus_words > bus_word) {
        st->bus_pins[bus_word] = value;
        core_pins_words_driven++;
        if (bus_word == bus_word_data) core_pins_data_driven++;
    }
}

bool pipe_trap_in_vector_words(const cycle_ctx *ctx, uint32_t pc) {
    const uint32_t entry = ctx->irq_vec_entry;
    if (entry & irq_entry_trap_drop) return true;
    if (!(entry & (irq_entry_step_due | irq_entry_second_due))) return false;
    return (pc & 0xffff) == (entry & 0xffff) || (pc & 0xffff) == ((entry + 1) & 0xffff);
}

// The trap-request term: "trap" in a step that is not squashed; with the
// condition of bits 0-3 taken in the same step (trapcc), only when it is
// true on sr as the pipeline's register file holds it (the step comes
// three cycles after the first, when the flags of the instruction before
// are in).
bool pipe_trap_request(const cycle_ctx *ctx) {
    if (!cw_m(ctx, cw3("trap")) || ctx->sig.flow.squash) return false;
    // trap as either word at a fast interrupt's vector does nothing: its
    // vector would return into the interrupt's words and the interrupt's
    // own return would be lost.
    if (pipe_trap_in_vector_words(ctx, ctx->lat.flow.dec_pc)) return false;
    if (!cw_m(ctx, cw3("cc_b_low"))) return true;
    const cycle_side *side = cycle_ctx_side(ctx);
    const uint32_t sr = side ? side->regs[reg_sr] : ctx->regs[reg_sr];
    return pipe_cond_true(int32_t(ctx->lat.dec.dec_word_b & 0xf), sr) != 0;
}

// wait or stop, with or without their two open bits (4 and 6).
constexpr bool wait_word(uint32_t w) {
    return (w & 0xffffae) == 0x000086;
}

// The jump of an exception's last step (trap, trapcc) and of wait's or stop's has
// no target of its own: its target is the vector, and it jumps only when
// the interrupt sequence starts the vector fetch in it.
bool pipe_vector_jump(const cycle_ctx *ctx) {
    // The word the step was decoded from (decode may take the next one
    // earlier in this half).
    const uint32_t w = ctx->lat.dec.dec_check_word & 0xffffff;
    return cw_m(ctx, cw3("jump")) && (w == 0x000006 || (w & 0xfffff0) == 0x000010 || wait_word(w));
}

// The interrupt sequence is at its vector fetch (state 2) for the trap
// (the core's request of vector 8) and the step opens the vector gate.
// Another request taken (the illegal instruction, the stack error, the
// pins, the register groups) does not start its vector in an exception's
// jump.
// The jump of wait or stop (its last step) starts the vector of the
// request that woke the core, any but an exception's.
bool pipe_vector_due(const cycle_ctx *ctx) {
    if (!(ctx->seq_word & 0x10) || (ctx->seq_word & 15) != 2 || !cw_m(ctx, cw3("vector_go")) ||
        cw_m(ctx, cw3("no_vector")))
        return false;
    const bool trap = ctx->arb_source == 0 && ctx->arb_vector == 0x08;
    if (!wait_word(ctx->lat.dec.dec_check_word & 0xffffff)) return trap;
    // (The stack error is no instruction's own request: it wakes the core
    // as a pin's does.)
    const bool exception = ctx->arb_source == 0 && (ctx->arb_vector == 0x04 || ctx->arb_vector == 0x08);
    return !exception;
}

// rep or do in any of its forms (an undefined word of their patterns is
// none).
bool word_is_rep_or_do(uint32_t w) {
    const int32_t k = pipe_word_facts_of(w).kind;
    return k == insn_rep || k == insn_do;
}

// The last step of a jump that an interrupt may come behind: an
// unconditional or conditional jump or branch (a bit-test one too), a
// return (rts, rti) or a call that pushes in its jump step, not trap's or
// wait's jump.  The vector's fetch then takes the place of the target's;
// the interrupt returns to the target (a return's popped address), or,
// when the condition fails, to the word after the jump (the condition
// settles one cycle on, before the return address is needed; a failed
// call's push is still taken back).  The one-word jsr and jscc push after
// their jump step, which is not their last: they pass the request on.
bool pipe_irq_jump_step(const cycle_ctx *ctx) {
    return cw_m(ctx, cw3("jump")) && !pipe_vector_jump(ctx) &&
           !cw_m(ctx, cw3("flow_seq"));
}

// The jump step of a one-word call (jsr or jscc with a short or register
// target): it pushes and jumps in a step that does not end it (jsr's
// first, which goes on in decode B's sequence; jscc's second, which asks
// to end after the next), and the step that ends it opens no vector gate.
// The vector may come behind the jump step as behind a two-word call's.
bool one_word_call_jump(const cycle_ctx *ctx) {
    return cw_m(ctx, cw3("jump")) && cw_m(ctx, cw3("call_push")) && !ctx->sig.flow.merged_end &&
           (cw_m(ctx, cw3("b_seq0")) || cw_m(ctx, cw3("squash_req")));
}

// The interrupt sequence is at its vector fetch (state 2) for a request
// that no instruction raised (the pins, the device lines, the register
// groups, the stack error), and the step in the first half is one at
// which the fetch may turn to the vector: the last step of an instruction
// that opens the vector gate and changes no flow (no return, sequenced
// flow, trap, stop, reset or repeat, none pending, no loop running, no
// word kept in ibuf),
// or the last step of a jump (pipe_irq_jump_step); or the step taking a
// long immediate's extension word when it ends a loop's turn
// (pipe_loop_ext_step_ends_turn).  That step then acts as
// a jump to the vector: the words fetched behind it are flushed and
// fetched again after the vector's two words.
bool pipe_irq_vector_due(const cycle_ctx *ctx) {
    if (!(ctx->seq_word & 0x10) || (ctx->seq_word & 15) != 2) return false;
    // The first half again after a held second half: the fetch it started
    // is still to be made (the entry's bookkeeping made then would keep
    // the rules below from finding it due again).
    if (ctx->sig.mcdis1 && ctx->sig.irq_took) return true;
    // (The stack error is no instruction's own request: it is taken at a
    // boundary as a pin's is.)
    const bool exception = ctx->arb_source == 0 && (ctx->arb_vector == 0x04 || ctx->arb_vector == 0x08);
    const cycle_flow_signals &f = ctx->sig.flow;
    // The illegal-instruction request of an undefined word is taken in the
    // last step of the word's own invalid walk, the one its step before
    // asked to end it (the walk has no jump step, as trap's ninth is).
    const bool walk_end = exception && ctx->arb_vector == 0x04 && !cw_m(ctx, cw3("valid")) &&
                          f.squash_req_prev && !cw_m(ctx, cw3("squash_req"));
    // illegal's request is taken in its own last step (own_req_end): the
    // vector's two words run right behind it, as behind trap.
    const bool illegal_end = exception && ctx->arb_vector == 0x04 && cw_m(ctx, cw3("own_req_end")) &&
                             f.merged_end;
    if (exception && !walk_end && !illegal_end) return false;
    // A fast interrupt's two words are not interrupted: a vector behind the
    // first or the second would return to the second, and the first
    // interrupt's return address would be lost.  (Until the lockstep steps
    // of both have run; a call at the first makes a long interrupt, whose
    // routine may be.)
    // Nor is rep with the instruction it repeats: not behind rep's own step
    // either, nor behind do's (with a count of 0 the words after them are
    // skipped, and the interrupt would return to the first of them).
    const uint32_t mw = ctx->lat.flow.merged_word & 0xffffff;
    if ((mw & 0xff0000) == 0x060000 && word_is_rep_or_do(mw)) return false;
    const uint32_t entry = ctx->irq_vec_entry;
    if ((entry & (irq_entry_step_due | irq_entry_second_due)) &&
        ((f.merged_pc & 0xffff) == (entry & 0xffff) || (f.merged_pc & 0xffff) == ((entry + 1) & 0xffff)))
        return false;
    // A one-word do loop runs as a repeat: its word may be left between
    // turns (the loop goes on through the fetch after the return).
    const cycle_flow_signals::loop_rec *word_loop =
        f.loop_depth && f.loop_depth <= 8 ? &f.loop_recs[f.loop_depth - 1] : nullptr;
    const bool loop_word = f.rep_run && word_loop && word_loop->start == word_loop->la && !word_loop->ext_at_la &&
                           (f.merged_pc & 0xffff) == word_loop->la && f.loop_fetch_depth < f.loop_depth &&
                           (word_loop->forever || (dp_regs(const_cast<cycle_ctx *>(ctx))[reg_lc] & 0xffff) > 1);
    const bool call_jump = one_word_call_jump(ctx);
    // (brkcc that broke out: its own jump has the fetch past la.  A move
    // into lc or la whose write is still to land: the words behind it are
    // fetched again then, which would take the vector's place.)
    if (!(f.merged_end || call_jump || walk_end || pipe_loop_ext_step_ends_turn(ctx)) || f.pend_jump || f.ibuf_pending || f.rep_armed || (f.rep_run && !loop_word) ||
        pipe_loop_broke_out(ctx) || (f.loop_end_hz & loop_hz_wait) ||
        f.cond_pend || f.cond_due || (ctx->irq_ret_pending & irq_ret_cond))
        return false;
    const bool jump = pipe_irq_jump_step(ctx);
    if (!jump && !illegal_end && (!cw_m(ctx, cw3("vector_go")) || cw_m(ctx, cw3("no_vector")))) return false;
    static constexpr cw3_bit flow_bits[] = {cw3("jump"), cw3("cond_flow"), cw3("bit_test"), cw3("cond_jump")};
    static constexpr cw3_bit blocking[] = {cw3("flow_seq"), cw3("trap"),       cw3("core_irq"),  cw3("rep_load"),
                                   cw3("stop"),     cw3("reset_insn"), cw3("seq_clear"), cw3("loop_end"),
                                   cw3("b_seq0"),   cw3("imm_load"),   cw3("squash_req")};
    if (!jump)
        for (cw3_bit bit : flow_bits)
            if (cw_m(ctx, bit)) return false;
    for (cw3_bit bit : blocking)
        if (cw_m(ctx, bit) && !(call_jump && (bit.bit == cw3("b_seq0").bit || bit.bit == cw3("squash_req").bit)))
            return false;
    return loop_word || pipe_loop_irq_may_enter(ctx);
}

// The interrupt-service sequence's terms, from the sequencer word of the
// second half (its state in bits 0-3, its outputs above):
//
//   state 2 (bit 4)  the vector fetch starts in a step that carries
//                    vector_go and "jump" (no_vector clear): the vector's
//                    first word, vba with the vector in its low byte, is
//                    the jump's target, the words behind the step are
//                    flushed, and the fetch is to go back to the word
//                    after the step once the vector's two words are in
//   state 3 (bit 5)  the second word: the cycle whose fetch slot is the
//                    vector's second word; the interrupt is acknowledged
//                    (irq_ack_req rises)
//   states 4-10, 0   the sequence runs out, advancing every cycle; the
//                    arbitration resumes when it is back in state 1
//
// The advance flag (bit 0 of seq_flags) is the vector fetch in state 2,
// the second word in state 3 and 1 after them; the sequencer-free,
// return and restart flags stay clear.  Flag 3 is also set once the
// interrupt was acknowledged, so that the sequencer, back in state 1,
// stays there (the word of state 1 would go on to state 2 without it).
void pipe_sequence_terms(cycle_ctx *ctx) {
    cycle_flow_signals &f = ctx->sig.flow;
    cycle_dp_signals &d = ctx->sig.dp;
    const uint32_t word = ctx->seq_word;
    const uint32_t state = word & 15;
    const bool gate = cw_m(ctx, cw3("vector_go")) && !cw_m(ctx, cw3("no_vector"));
    const bool irq_due = pipe_irq_vector_due(ctx);
    d.t_vfetch = f.seq_run && ((gate && pipe_vector_jump(ctx) && pipe_vector_due(ctx)) || irq_due) &&
                 !d.pfs_hold;
    const bool redo = ctx->sig.mcdis1 && ctx->sig.irq_took;
    if (!ctx->sig.mcdis1) ctx->sig.irq_took = irq_due && d.t_vfetch;
    const uint32_t vba = dp_regs(ctx)[reg_vba];
    // The fetch slot this half addresses: the word after the next fetch
    // address, as the program-address latches take it later in the half.
    const uint32_t next = f.fetch_load ? ctx->lat.flow.fetch_load_addr : ctx->lat.fetch_next_pc;
    const uint32_t slot = (next + 1) & 0xffff;
    d.t_vsecond = (word & 0x20) && f.seq_run && slot == ((vba | 1) & 0xffff) && !d.pfs_hold;
    d.t_seq_adv = state == 2 ? d.t_vfetch : state == 3 ? d.t_vsecond : 1;
    d.t_seq_free = 0;
    d.t_seq_return = 0;
    d.t_seq_restart = 0;
    if (d.t_vfetch && !redo) {
        // (Redone: the return and the entry stand as the first try made
        // them; the loop's terms may no longer find the turn it returns
        // to.)
        // Back to the word after the step's instruction (two words for a
        // long form ended by an interrupt's fetch; trap is one).
        const cycle_flow_latches &l = ctx->lat.flow;
        // A one-word loop's word left between turns is returned to.
        const uint32_t length = irq_due && pipe_loop_word_interrupted(ctx) ? 0
                                : irq_due && pipe_two_word_insn(l.merged_word) ? 2
                                                                                : 1;
        const uint32_t behind = (irq_due ? uint32_t(ctx->sig.flow.merged_pc) : l.dec_pc) & 0xffff;
        ctx->sig.irq_behind = uint8_t(behind);
        ctx->irq_ret_pc = (behind + length) & 0xffff;
        // Behind a do loop's last instruction with turns left: its start
        // (trap at la as well: its vector returns where the fetch would
        // have turned).
        const uint32_t turn = irq_due ? pipe_loop_irq_turn_return(ctx) : pipe_loop_trap_turn_return(ctx, l.dec_pc);
        if (turn) ctx->irq_ret_pc = turn & 0xffff;
        // The level a call at the vector takes as the mask: the bare
        // core's mnmirq is taken at level 4, which masks as 3.
        const uint32_t mask_level = ctx->arb_level > 3 ? 3 : ctx->arb_level;
        ctx->irq_vec_entry = (vba & 0xfffe) | irq_entry_call_due | irq_entry_step_due | irq_entry_second_due |
                             mask_level << irq_entry_level_shift;
        ctx->irq_ret_pending = 1;
        // Behind a jump the return address is its target (program_address
        // sets it); a conditional one keeps the word after it here until
        // its condition settles (pipe_flow_cond_settle).
        if (irq_due && pipe_irq_jump_step(ctx) && cw_m(ctx, cw3("cond_jump")))
            ctx->irq_ret_pending |= irq_ret_cond | ctx->irq_ret_pc << irq_ret_next_shift;
    }
}

void pipe_dp_core_requests(cycle_ctx *ctx) {
    const bool seq_clear = ctx->sig.flow.seq_clear;
    // The illegal-instruction request is raised in one step only; while the
    // interrupt sequence of an earlier entry still runs out (the arbitration
    // rests then) it is held until the arbitration can take it, or it would
    // be lost behind a vector's words.
    if (cw_m(ctx, cw3("core_irq")))
        ctx->irq_pend_a |= 0x4;
    else if (!seq_clear && !ctx->sig.flow.seq_run)
        ctx->irq_pend_a &= ~0x4u;
    // trap's request stands through the trap's steps: a request arbitrated
    // before it (the trap's first step clears the sequencer) must not take
    // the arbitration after it, or the jump of the trap's last step finds
    // no vector of its own to fetch, and the trap is lost.
    const uint32_t w = ctx->lat.dec.dec_check_word & 0xffffff;
    const bool trap_steps = w == 0x000006 || (w & 0xfffff0) == 0x000010;
    if (pipe_trap_request(ctx))
        ctx->irq_pend_a |= 0x10;
    else if (!seq_clear && !trap_steps)
        ctx->irq_pend_a &= ~0x10u;
}

namespace {

// andi and ori: the step that carries stat_and or stat_or (their last)
// takes the 8-bit immediate (bits 8-15) of the instruction word whose
// addresses the address units take in this half, and the register its
// bits 0-1 name (0 mr and 1 ccr of sr, 2 the low byte and 3 bits 8-15 of
// omr).  The write port gets them one cycle on, after the condition codes
// of a data-ALU operation just before (which the status update applies in
// the cycle andi's last step would), as a 16-bit status word whose other
// byte is all ones for an AND and zero for an OR.
void status_immediates(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    const uint8_t op = d.stat_op;
    d.t_sr_and = d.t_sr_or = d.t_omr_and = d.t_omr_or = 0;
    if (op & 3) {
        const bool op_and = op & 1, omr = op & 4, high_byte = op & 8;
        uint32_t v = high_byte ? uint32_t(d.stat_imm) << 8 : d.stat_imm;
        if (op_and) v |= high_byte ? 0xff : 0xff00;
        ctx->lat.dp.wr_value = v;
        d.t_sr_and = op_and && !omr;
        d.t_sr_or = !op_and && !omr;
        d.t_omr_and = op_and && omr;
        d.t_omr_or = !op_and && omr;
    }
    const bool take_and = cw_m(ctx, cw3("stat_and")), take_or = cw_m(ctx, cw3("stat_or"));
    d.stat_op = 0;
    if (!take_and && !take_or) return;
    const uint32_t word = ctx->lat.dp.agu_word;
    const bool high = (word & 1) == ((word >> 1) & 1); // mr and eom
    d.stat_op = uint8_t((take_and ? 1 : 2) | (word & 2 ? 4 : 0) | (high ? 8 : 0));
    d.stat_imm = uint8_t(word >> 8);
}

} // namespace

void pipe_dp_first_control(cycle_ctx *ctx) {
    cycle_flow_signals &f = ctx->sig.flow;
    cycle_dp_signals &d = ctx->sig.dp;
    const bool reset = cw_m(ctx, cw3("reset_insn"));
    pipe_dp_drive_pin(pin_group_pmb, pin_pires, reset, bus_word_pires);
    if (f.vector_take) pipe_dp_drive_pin(pin_group_pmb, pin_pivrd, true, bus_word_pivrd);
    if (d.t_vfetch) {
        f.vector_take = 0;
        pipe_dp_drive_pin(pin_group_pmb, pin_pivrd, false, bus_word_pivrd);
    }
    if (f.vector_take) {
        ctx->irq_seq_done = 0;
        ctx->irq_ack_undo = 0;
    }
    if (f.irq_won && !ctx->sig.code.squash_s && !f.periph_reset) {
        f.seq_state = ctx->seq_word & 15;
        uint32_t flags = 0;
        flags |= d.t_seq_adv ? 0x1 : 0;
        flags |= d.t_seq_free ? 0x2 : 0;
        flags |= d.t_seq_return ? 0x4 : 0;
        flags |= cw_m(ctx, cw3("seq_flag3")) || ctx->irq_seq_done ? 0x8 : 0;
        flags |= (cw_m(ctx, cw3("cond_flow")) || cw_m(ctx, cw3("bit_test")) ||
                  cw_m(ctx, cw3("seq_flag4")))
                     ? 0x10
                     : 0;
        flags |= f.arb_latched_any ? 0x20 : 0;
        flags |= (cw_m(ctx, cw3("seq_flag4")) && cw_m(ctx, cw3("seq_flag6"))) ? 0x40 : 0;
        flags |= d.t_seq_restart ? 0x80 : 0;
        ctx->lat.flow.seq_flags = flags;
    }
    if (f.periph_reset) {
        f.seq_state = 0;
        ctx->lat.flow.seq_flags = 0;
    }
    d.ccr_late_0 = cw_m(ctx, cw3("ccr_late"));
    d.bit_carry_0 = cw_m(ctx, cw3("bit_carry"));
    status_immediates(ctx);
    d.irq_level = uint8_t(ctx->lat.lk_irq_info);
    d.irq_ack_req = d.t_vsecond && d.t_seq_adv && !f.ack_hold_a && !f.ack_hold_b;
    if (d.irq_ack_req) ctx->irq_seq_done = 1;
    pipe_dp_drive_pin(pin_group_pmb, pin_pivack, d.irq_ack_req, -1);
}

namespace {

void samples(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    cycle_port_signals &p = ctx->sig.port;
    const uint32_t *r = dp_regs(ctx);
    const uint32_t sr = r[reg_sr], omr = r[reg_omr];
    auto bit = [](uint32_t v, int n) { return uint8_t((v >> n) & 1); };
    d.sr_b0 = bit(sr, 0);
    d.sr_b7 = bit(sr, 7);
    d.sr_b10 = bit(sr, 10);
    d.sr_b11 = bit(sr, 11);
    d.sr_b12 = bit(sr, 12);
    p.sr_b13 = bit(sr, 13);
    d.sr_b14 = bit(sr, 14);
    p.sr_b17 = bit(sr, 17);
    d.sr_b19 = bit(sr, 19);
    d.sr_b20 = bit(sr, 20);
    d.sr_b21 = bit(sr, 21);
    d.sr_b6_clear = !bit(sr, 6);
    p.omr_b4 = bit(omr, 4);
    d.omr_b7 = bit(omr, 7);
    d.omr_b10 = bit(omr, 10);
    p.omr_b12 = bit(omr, 12);
    p.omr_b15 = bit(omr, 15);
    d.omr_b20 = bit(omr, 20);
    ctx->sig.ta_qualify = bit(omr, 11);
    p.mode_pair = uint8_t((omr & 0x300) ? (omr >> 8) & 3 : (sr >> 22) & 3);
    if (d.t_sc_en) d.sc_in = uint8_t(r[reg_sc] & 0x1f);
    d.sc_cur = d.sc_in;
}

// The stack error's condition: sp's error bit without the extension, or
// its under- or overflow flag in omr.
bool stack_error_due(cycle_ctx *ctx) {
    const uint32_t *r = dp_regs(ctx);
    const uint32_t omr = r[reg_omr];
    return (!(omr & 0x100000) && (r[reg_sp] & 0x10)) || (omr & 0x60000);
}

// The first half follows the condition but raises no request of its own:
// the stack error is the instruction's own exception, entered right behind
// it by the instruction-level step, which restarts the pipeline at the
// vector (core/fast_sim_step.cpp), as fast mode enters it.  Taken here with
// the request latency of the interrupt pipeline it came up to several
// instructions later, behind whatever the fetch had run ahead to.
void stack_error(cycle_ctx *ctx) {
    ctx->sig.dp.stack_err_seen = stack_error_due(ctx);
}

void omr_status(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    const uint32_t *r = dp_regs(ctx);
    d.sse_busy_s = d.sse_busy;
    if (d.t_sp_eq_sz_en) d.sp_eq_sz = r[reg_sp] == r[reg_sz];
    const uint32_t omr = r[reg_omr];
    const uint32_t v = pipe_omr_status(ctx, omr, d.sp_eq_sz && d.t_push_term && !d.t_pop_hold);
    if (v != omr) core_write_reg(reg_omr, v);
}

void loop_flags(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    cycle_dp_latches &w = ctx->lat.dp;
    d.loop_mask = uint8_t((w.ssl_read >> 15) & 3);
    if (d.t_pop) {
        w.lc_next = w.ss_sr_word;
        d.popped_flags = d.loop_mask;
    }
    w.loop_flags &= ~0x18000u;
    if (!(d.t_loop_hold && !d.t_loop_override)) {
        uint32_t v = 0;
        if (d.t_restore_en) v |= uint32_t(d.popped_flags) << 15;
        if (d.t_push_flag_en) v |= uint32_t(d.pushed_flags) << 15;
        if (d.t_ssl_flag_en) v |= uint32_t(d.loop_mask) << 15;
        const uint32_t a = (d.t_flag15_a ? 0x8000u : 0) | (d.t_flag16_a ? 0x10000u : 0);
        const uint32_t b = (d.t_flag15_b ? 0x8000u : 0) | (d.t_flag16_b ? 0x10000u : 0);
        v |= a & b;
        if (d.t_flag_update) v |= 0x10000;
        if (d.t_loop_active) v |= 0x8000;
        w.loop_flags |= v;
    }
    d.loop_flag = d.t_loop_sel ? (w.loop_flags >> 15) & 1 : d.loop_flag_held;
}

void stack_read_port(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    cycle_dp_latches &w = ctx->lat.dp;
    const uint32_t *r = dp_regs(ctx);
    if (d.t_sp_sample_en) {
        w.sp_sample = r[reg_sp];
        d.sp_small = !(w.sp_sample & ~3u);
    }
    const bool pop = d.t_pop;
    d.ss_index = pop ? uint8_t((d.ss_index_s - 1) & 15) : d.ss_index_s;
    d.ss_adj = d.t_adj_en ? uint8_t(d.sc_low ^ 1) : 0;
    d.ss_base = d.t_sp_load ? uint8_t(w.sp_sample & 15) : d.ss_index_s;
    d.ss_index_next = pipe_ss_index_step(d.ss_base, d.ss_adj, d.t_push);

    d.ssh_widx = d.ssl_widx = -1;
    w.ssh_top = dp_ssh_stack(ctx)[d.ss_index & 15];
    if (!pop) {
        w.ssh_read = w.ssh_top;
    } else {
        w.ssh_bus = w.ssh_top;
        w.la_next = w.ssh_bus;
    }
    w.ssl_top = dp_ssl_stack(ctx)[d.ss_index & 15];
    if (pop)
        w.ss_sr_word = w.ssl_top;
    else
        w.ssl_read = w.ssl_top;

    d.rd_req = d.rd_reg != 0 || w.periph_rd_addr != 0;
    if (!d.rd_req) w.rd_value = 0;
    if (d.rd_reg) w.rd_value = pipe_read_port_value(ctx, d.rd_reg);

    loop_flags(ctx);
    w.sp_next = pipe_sp_step(w.sp_sample, d.t_sp_keep, d.t_sp_inc);
    d.sc_next = pipe_sc_step(d.sc_cur, d.t_sc_keep, d.t_sc_inc);
}

} // namespace

void pipe_dp_first_regs(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    samples(ctx);
    stack_error(ctx);
    d.wr_reg = pipe_port_reg_number(ctx->lat.flow.wr_code, ctx->sig.flow.wr_code_valid);
    omr_status(ctx);
    stack_read_port(ctx);
}

void pipe_dp_first_ack(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    if (!d.irq_ack_req || d.irq_ack_req_s) return;
    const uint32_t a = ctx->irq_pend_a, b = ctx->irq_pend_b;
    pipe_ack_irq(ctx);
    // The bit the acknowledge took down (one at most; the core's own
    // exceptions, 0x2, 0x4 and 0x10, are none), kept until the next vector
    // is taken (pipe_raise_acked_again).
    const uint32_t gone_a = a & ~ctx->irq_pend_a & ~0x16u, gone_b = b & ~ctx->irq_pend_b;
    if (gone_a)
        ctx->irq_ack_undo = irq_ack_undo_any | uint32_t(__builtin_ctz(gone_a));
    else if (gone_b)
        ctx->irq_ack_undo = irq_ack_undo_any | irq_ack_undo_b | uint32_t(__builtin_ctz(gone_b));
}

void pipe_raise_acked_again(cycle_ctx *ctx, uint32_t undo) {
    if (!(undo & irq_ack_undo_any)) return;
    const uint32_t bit = 1u << (undo & irq_ack_undo_bit);
    if (undo & irq_ack_undo_b)
        ctx->irq_pend_b |= bit;
    else
        ctx->irq_pend_a |= bit;
}

bool pipe_stack_error_owed(cycle_ctx *ctx) {
    return stack_error_due(ctx) && !ctx->sig.dp.stack_err_seen;
}

bool pipe_stack_error_due(cycle_ctx *ctx) {
    return stack_error_due(ctx);
}

void pipe_stack_error_settle(cycle_ctx *ctx, bool owed, bool due_before) {
    ctx->sig.dp.stack_err_seen = stack_error_due(ctx) && !owed && due_before ? 1 : 0;
}
