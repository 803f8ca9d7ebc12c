// Instruction-flow terms that the second half computes for the first:
// which word the fetch latches take, when a pending branch falls through,
// squash and flow change, the fetch request, the merge selects, the hold
// and condition enables, and the instruction words the register-edit path
// injects into pdb.  The first half applies them (pipe_stage_a.cpp).
#include "core/core_reg.h"
#include "pipeline/cw_bits.h"
#include "pipeline/pipe_cond.h"
#include "pipeline/pipe_loop.h"
#include "pipeline/pipe_stage.h"

namespace {

// The pending conditional change falls through (without the forced term).
bool ft_term(const cycle_ctx *ctx) {
    const cycle_flow_signals &f = ctx->sig.flow;
    const bool nt = f.cond_copy_a || !f.flow_pend_a;
    return !nt && !(f.squash && f.squash_prev) && f.cond_flow;
}

} // namespace

void pipe_flow_fetch_moves(cycle_ctx *ctx) {
    cycle_flow_signals &f = ctx->sig.flow;
    cycle_flow_latches &l = ctx->lat.flow;
    if (f.alt_xfer && !f.squash_prev) l.ibuf_alt2 = l.ibuf_alt;
    l.cond_code_1s = l.cond_code_1;
    l.cond_code_2s = l.cond_code_2;
    l.cond_code_eval = f.cond_early ? l.cond_code_2 : l.cond_code_3;
    f.cond_force_1s = f.cond_force_1;
    f.cond_force_2s = f.cond_force_2;
    f.cond_force_ev = f.cond_early ? f.cond_force_2 : f.cond_force_3;
}

void pipe_flow_conditions(cycle_ctx *ctx) {
    cycle_flow_signals &f = ctx->sig.flow;
    const bool nt = f.cond_copy_a || !f.flow_pend_a;
    f.taken_ok = nt && f.cond_flow;
    f.cond_copy_ok = 1;
    // A forced condition is pending by itself (its own flow latch stays
    // clear), so its false copy skips the data-ALU operation.
    f.alu_skip_in = f.cond_force && !f.cond_copy_a;
    f.cond_flow_s = f.cond_flow;
    f.fall_through = ft_term(ctx) || f.ft_forced;
    f.no_fall_through = !f.fall_through;
    f.seq_flag2_in = f.taken_ok || f.flow_jump;
    // Likewise a false forced condition suppresses the move into an address
    // register that its instruction makes in the next cycle (tcc's).
    f.cmove_suppress = (f.cond_force && !f.cond_copy_b && (f.flow_pend_b || f.cond_force)) || f.cmove_suppress_owed;

}

void pipe_flow_squash(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_flow_signals &f = s.flow;
    f.squash = f.squash_arm && (f.squash_cond || s.code.squash_s);
    s.code.squash_s = f.squash;
    s.pipe_ready = f.squash && !f.squash_soft;

    const bool ft = ft_term(ctx);
    const bool hard = f.squash && !f.squash_soft;
    // The bus-side term (an external fetch under way) comes with the port.
    const bool bus_side = false;
    f.fetch_req = f.fetch_count && !(ft && bus_side) && !hard;
    s.port.fetch_valid = f.fetch_req && !f.fetch_block;
    f.fetch_valid_b = f.fetch_count && !hard && !f.fetch_block;
    if (s.port.fetch_valid && !f.p_xfer_d) f.fetch_rec = 1;
    if ((!s.port.fetch_valid && s.port.fetch_go) || f.p_xfer_d) f.fetch_rec = 0;

    f.refetch = ((ft || f.retry_d) && bus_side) || (f.alt_abort && !f.abort_d);
    s.port.fetch_go = !(f.fetch_stop || f.refetch || f.alt_xfer);
    s.flow_change = ((ft && f.flow_ft_jump) || f.flow_jump ||
                     (f.flow_return && !s.dec.cw_b3_7 && !s.dec.cw_a3_7)) &&
                    !f.squash;
}

void pipe_flow_fetch_late(cycle_ctx *ctx) {
    cycle_flow_signals &f = ctx->sig.flow;
    cycle_flow_latches &l = ctx->lat.flow;
    cycle_decode_latches &d = ctx->lat.dec;
    const bool go = ctx->sig.port.fetch_go;
    const bool moved = f.alt_xfer && !f.squash_prev;
    const bool clear_alt = f.clear_req && go && !f.squash_prev;
    if (!moved && !clear_alt) l.ibuf_alt2 = l.ibuf;
    if (clear_alt) l.ibuf_alt2 = 0;
    const bool reload = (f.refetch && !f.squash) || (f.reload_term && !go && !f.squash) || moved ||
                        clear_alt;
    if (reload) d.pdb = l.ibuf_alt2;

    if (moved) f.fetch_tag = 0; // the tag of ibuf_alt: a plain fetch
    if ((f.refetch || (f.reload_term && !go)) && !f.squash) f.fetch_tag = f.fetch_tag_in;
    if (clear_alt) f.fetch_tag = 1;
    if (go && f.fetch_rec_d && !clear_alt) f.fetch_tag = 0;

    if (f.alt_xfer && f.alt_ready && !f.ibuf_pending && !f.alt_abort) f.alt_pending = 1;
    if (go || (reload && (!f.alt_xfer || !f.alt_ready))) f.alt_pending = 0;
    f.fetch_rec_d = f.fetch_rec;
}

void pipe_flow_merge_selects(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_flow_signals &f = s.flow;
    cycle_decode_signals &d = s.dec;
    const bool busy = s.flow_change || f.decode_wait || (f.squash && !f.squash_soft) || f.restart_flush;
    const bool bsel = d.dec_b_cont || d.dec_b_insn;
    const bool run = !s.mcdis1;
    d.msel_flush = busy && run;
    d.msel_b = d.msel_b_main = d.msel_b_ext = !busy && run && bsel;
    d.msel_a = d.msel_a_main = !busy && run && !bsel;
    d.msel_b_tail = !busy && !f.squash && bsel;
    d.msel_a_tail = !busy && !f.squash && !bsel;
    // The A-hold term: decode B was selected in the step before, so the
    // B-only groups it left (the c selects of ports 1 and 2, the B side's
    // address and extension bits) are cleared for the decode-A step.
    f.a_hold_term = f.dec_b_sel_d;
    d.msel_a_hold = run && !bsel && f.a_hold_term;
    d.msel_tail_set = s.flow_change && !f.squash;
    d.msel_tail_clear = s.agu_hold;
    d.msel_valid_set = s.flow_change || f.decode_wait || f.squash;

    pipe_merge_carried_bits(ctx);
    // The pending-jump latch moves with the merge: it takes the jump's
    // step in a cycle that runs and keeps it through the cycles a wait
    // holds, so the second word behind the jump is flushed in the cycle
    // the pipeline next runs, however long the wait.
    if (run) f.pend_jump = f.jump_step;
    // The next step is the one an instruction asked to end after.
    if (run) f.squash_req_prev = f.squash_req_d;
    f.dec_b_sel = bsel;
    if (run) f.dec_b_sel_d = d.msel_b;
    f.merge_busy_s = busy;
}

void pipe_merge_carried_bits(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_flow_signals &f = s.flow;
    const cycle_decode_signals &d = s.dec;
    // A flush also ends the rewrite terms of the instruction it flushes
    // behind (a long jump's extension word as the unit-1 word): they must
    // not start an address unit on the first word merged at the target.
    if (d.msel_flush)
        f.merged_b2_27 = f.merged_b1_38x = s.agu.agu_ea = f.merged_end = f.m2_b20_term = f.m2_b21_term = 0;
    if (d.msel_b) f.merged_end = d.cw_b3_7;
    if (d.msel_a) f.merged_end = d.cw_a3_7;
    if (d.msel_a || d.msel_b) {
        ctx->sig.flow.merged_pc = uint16_t(ctx->lat.flow.dec_pc);
        ctx->lat.flow.merged_word = ctx->lat.dec.dec_word_a;
    }
    if (d.msel_b) {
        f.merged_b2_27 = d.cw_b2_27;
        f.merged_b1_38x = d.cw_b1_38x;
        s.agu.agu_ea = f.m2_b20_term ? 1 : d.cw_b2_24;
        f.merge_tail_flag = !d.cw_b3_79 || f.squash;
    }
    if (d.msel_a) {
        f.merged_b2_27 = f.merged_b1_38x = 0;
        s.agu.agu_ea = d.cw_a2_24;
    }
    if (d.msel_a || d.msel_flush) f.merge_tail_flag = 1;
}

void pipe_flow_holds(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_flow_signals &f = s.flow;
    const cycle_decode_signals &d = s.dec;
    s.agu_hold = (f.decode_wait && !s.flow_change) || f.squash;
    f.agu_hold_hard = s.agu_hold && !f.squash_soft;
    const bool ends = d.cw_b3_7 || d.cw_a3_7 || f.squash_req_d || s.flow_change;
    f.squash_cond = ends && !f.agu_hold_hard;
    f.dec_ready = f.squash_cond && !f.ibuf_pending;
    f.dec_take_s = f.squash_cond && !s.flow_change && !f.squash_soft;
    f.agu_free = !s.agu_hold;
    f.agu_hold_s = s.agu_hold;
    f.cond_latch_en_a = f.cond_latch_en_b = !s.agu_hold || f.cond_force;
    const uint32_t c1 = ctx->lat.dec.rcode_1 & 0x3f;
    const bool special_write = s.code.rc1_ctl && (c1 == 0x3e || c1 == 0x3b || c1 == 0x31);
    f.spec_hold = s.agu_hold && !f.spec_term && !special_write;
    f.ibuf_pending_s = f.ibuf_pending;
    f.ibuf_free = !ends || s.agu_hold || !f.ibuf_pending;
    f.buf_ready = f.ibuf_full;
    const bool sr_write = ctx->lat.dec.rcode_1 == 0x39 && s.code.rc1_ctl && f.agu_active;
    const bool pass = !s.flow_change && !f.squash && !f.spec_term && !f.bit_path && !sr_write;
    f.spec_flag_1 = pass && d.cw_b3_71;
    f.spec_flag_2 = pass && (d.cw_b3_71 || d.cw_b3_72);
    f.cond_force_s = f.cond_force;
}

void pipe_flow_injection(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_flow_signals &f = s.flow;
    cycle_flow_latches &l = ctx->lat.flow;
    cycle_decode_latches &d = ctx->lat.dec;
    if (f.rerun_pending && !f.squash) {
        s.req_ack = 1;
        f.drain_latch = 1;
    }
    if (f.ack_clear) s.req_ack = 0;
    if (f.drain_hold) f.drain_latch = 0;
    s.drain_busy = f.drain_hold;
    if (s.drain_busy) l.saved_dec_word = d.dec_word_a;
    if (f.ext_word_req) f.dec_force = 0;
    if (f.inj_op_pending) d.pdb = l.inj_opcode_l;
    if (f.ext_word_req && f.inj_val_pending) d.pdb = l.inj_value_l;
    if (f.ext_word_req && !f.resume_d) f.ext_pending = 1;
    if (f.finish_pending && s.pipe_ready) f.resume = 1;
    if (f.resume_d) f.resume = 0;
    if (f.inj_op_pending || f.resume) f.dec_force = 1;
    f.restart_copy = f.resume_d;
    if (f.resume) d.pdb = l.saved_dec_word;
    if (f.ext_word_req && f.resume_d) d.pdb = l.saved_pdb;
}

void pipe_flow_addresses(cycle_ctx *ctx) {
    cycle_flow_signals &f = ctx->sig.flow;
    cycle_flow_latches &l = ctx->lat.flow;
    cycle_latches &w = ctx->lat;
    const bool valid = ctx->sig.port.fetch_valid;
    const bool go2 = !(f.fetch_stop || f.refetch || f.alt_xfer);
    if (valid && !f.fetch_block) f.fetch_load = 1;
    if ((!valid && go2) || f.fetch_block) f.fetch_load = 0;
    if (valid && !f.fetch_block) pipe_loop_fetch_went(ctx);
    if ((valid && !f.fetch_block) || (f.squash && !f.squash_addr_block))
        l.fetch_load_addr = w.port.p_access_addr;
    if (go2 && f.fetch_count) w.fetch_pc = w.fetch_next_pc;
    if ((f.refetch || (f.reload_term && !ctx->sig.port.fetch_go)) && !f.squash) w.fetch_pc = l.ibuf_pc;
    if (f.alt_xfer && !f.squash_prev) w.fetch_pc = l.ibuf_alt_pc;
    if (f.rel_base_en) l.pc_rel_base = l.dec_pc;
}

void pipe_flow_ack_term(cycle_ctx *ctx) {
    cycle_flow_signals &f = ctx->sig.flow;
    const bool loop_end = cw_m(ctx, cw3("loop_end"));
    f.tail_block = !f.merge_tail_flag;
    f.ack_term = ((ctx->seq_word >> 5) & 1) && cw_m(ctx, cw3("vector_go")) &&
                 cw_m(ctx, cw3("stack_hold")) && !cw_m(ctx, cw3("no_vector")) && f.agu_free &&
                 !f.tail_block && !f.ack_hold_a && !f.ack_hold_b && !(loop_end && cw_m(ctx, cw3("vector_go")));
}

void pipe_flow_cond_reload(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_flow_signals &f = s.flow;
    cycle_flow_latches &l = ctx->lat.flow;
    if (!s.mcdis1 || s.dalu_stall) f.dalu_hold_copy = s.dalu.dalu_hold;
    if (s.dalu.dalu_stall_ext) {
        // The condition this half's first half tested is done with (the
        // test goes on at the next code), but the move of a forced one
        // (tcc's) is held back with the second half: a false one still
        // suppresses it when it comes.
        if (s.mcdis1 && f.cond_force && !f.cond_copy_b) f.cmove_suppress_owed = 1;
        if (!f.cond_early) {
            l.cond_code_eval = l.cond_code_3;
            f.cond_force_ev = f.cond_force_3;
        }
        f.cond_copy_ok = 0;
        f.cond_latch_en_a = !s.agu_hold || f.cond_force;
        f.cond_force_s = f.cond_force;
    }
    f.bit_test_s = f.dec_b5 ? s.port.bit_test_in : !s.port.bit_test_in;
}

// A conditional jump (M3 "cond_jump" in its last step) fetches its target
// at once and keeps the two words after it: the first in ibuf (its last
// step loads it), the second in ibuf_alt (pdb holds it one cycle on).  The
// flags of the instruction before reach sr only in the second half after
// the target's fetch, so the condition settles two cycles after the last
// step, tested on its code at the end of the chain (cond_code_3).  When it
// fails, decode takes the first kept word from ibuf in place of the
// target's, the second is on pdb in the next cycle in place of the word
// after the target (an instruction or the first one's extension word),
// the fetch moves past them, and the jump costs the same taken or not.
void pipe_flow_cond_settle(cycle_ctx *ctx) {
    cycle_flow_signals &f = ctx->sig.flow;
    const cycle_side *side = cycle_ctx_side(ctx);
    const uint32_t sr = side ? side->regs[reg_sr] : ctx->regs[reg_sr];
    const uint32_t bj = ctx->bit_jump_cond;
    if (bj & bit_jump_due) {
        // A bit-test jump: the bit its read tested, wanted set or clear.
        const bool set = ctx->sig.port.bit_test_in;
        f.cond_fail = f.cond_due && set != ((bj & bit_jump_due_set) != 0);
    } else {
        f.cond_fail = f.cond_due && !pipe_cond_true(int32_t(ctx->lat.flow.cond_code_3), sr);
    }
    // An interrupt came behind the jump: the vector was fetched in place
    // of the target, and the condition only decides where it returns to.
    // The kept words are dropped as when the jump is taken.  (The flag
    // goes at the end of the cycle: the first half may be evaluated again.)
    // A conditional call still takes its push back (cond_call_due 2).
    if (f.cond_due && (ctx->irq_ret_pending & irq_ret_cond)) {
        if (f.cond_fail) ctx->irq_ret_pc = ctx->irq_ret_pending >> irq_ret_next_shift;
        if (f.cond_fail && f.cond_call_due) f.cond_call_due = 2;
        f.cond_fail = 0;
    }
    pipe_flow_kept_word(ctx);
}

// The second kept word stands on pdb in place of what the bus switch puts
// there, until decode or the instruction before takes it.
void pipe_flow_kept_word(cycle_ctx *ctx) {
    if (ctx->sig.flow.cond_kept) ctx->lat.dec.pdb = ctx->lat.flow.ibuf_alt;
}

void pipe_rewrite_m2_units(cycle_ctx *ctx) {
    const cycle_flow_signals &f = ctx->sig.flow;
    const cycle_decode_signals &d = ctx->sig.dec;
    uint32_t *m2 = ctx->ctl_m2;
    const bool bit10 = ctx->lat.dec.dec_word_a & 0x400;
    if (d.msel_b) cw_put(m2, cw2("unit2"), (f.m2_b20_term && bit10) || d.cw_b2_20);
    if (d.msel_a || d.msel_flush) cw_put(m2, cw2("unit2"), false);
    if (d.msel_b) cw_put(m2, cw2("unit1"), (f.m2_b20_term && !bit10) || f.m2_b21_term || d.cw_b2_21);
    if (d.msel_a) cw_put(m2, cw2("unit1"), f.m2_b21_term || d.cw_a2_21);
    if (d.msel_flush) cw_put(m2, cw2("unit1"), false);
}

void pipe_reset_flow(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_flow_signals &f = s.flow;
    // A restart leaves the pipeline as if the instruction in decode ended
    // after this step and two more were further down the completion
    // chain: the one in decode starts in the first cycle, the word at the
    // restart address is fetched in it and enters decode in the second,
    // and three completions come before its own.
    f.start_en = 1;
    cw_put(ctx->ctl_m3, cw3("squash_req"), true);
    f.restart_flush = 1;
    f.pdb_empty = 1;
    f.arb_block = 1;
    f.merge_tail_flag = 1;
    f.cond_latch_en_a = f.cond_latch_en_b = 1;
    f.agu_free = 1;
    s.port.fetch_go = 1;
    s.done_chain_2 = 1;
    s.done_chain_4 = 1;
}
