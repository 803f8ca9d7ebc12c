// First half-cycle evaluation of the core pipeline.  Each latch of the
// first half takes its second-half partner, or keeps its value under a
// hold, or is set and cleared by its rules; what the first half computes
// is read by the second half and the reverse.
//
//     both passes (0x500, 0x1100)     A1 code transfers  A2 ports
//                                     A3 literals  A4 merge clears
//                                     A5 pre-decode  A6 condition
//                                     A7 flow and holds  A8 stage pair
//     second pass only (0x1100)       B1 fetch and decode latches ...
//                                     B17 tail latches
//
// The compact evaluation runs while the half is held: only the stage
// pair, the held ALU stage, the write-back, the memory writes and a few
// bus-side terms move.
#include "core/core_reg.h"
#include "core/insn_check.h"
#include "core/status_layout.h"
#include "kernel/device.h"
#include "pipeline/cw_bits.h"
#include "pipeline/phase_services.h"
#include "pipeline/pipe_cond.h"
#include "pipeline/pipe_dalu.h"
#include "pipeline/pipe_decode.h"
#include "pipeline/pipe_dp.h"
#include "pipeline/pipe_dp_terms.h"
#include "pipeline/pipe_loop.h"
#include "pipeline/pipe_stack.h"
#include "pipeline/pipe_port.h"
#include "pipeline/pipe_regcode.h"
#include "pipeline/pipe_stage.h"

namespace {

constexpr uint32_t code_sr = 57, code_la = 62, code_lc = 63, code_sp = 59, code_sc = 49;
constexpr uint32_t code_ssh = 60, code_ssh_alt = 50;

uint32_t side_reg(const cycle_ctx *ctx, int reg) {
    const cycle_side *s = cycle_ctx_side(ctx);
    return s ? s->regs[reg] : ctx->regs[reg];
}

bool is_b_class(uint32_t w) {
    return (w & 0xf00000) == 0;
}

// A1: the first half takes the port-1 chain, the ALU codes, the condition
// chain and their flags from the second half.
void code_transfers(cycle_ctx *ctx) {
    cycle_flow_signals &f = ctx->sig.flow;
    cycle_flow_latches &l = ctx->lat.flow;
    if (!(f.rc_busy_0 && f.rc_busy_1s)) {
        l.rcode_1_2 = l.rcode_1_s;
        src_put(f, src_2, src_word(f, src_s));
        f.rc1_agu_2 = f.rc1_agu;
    }
    if (!(f.rc_busy_1s && f.rc_busy_2s)) {
        l.rcode_1_3 = l.rcode_1_2s;
        src_put(f, src_3, src_word(f, src_2s));
        f.rc1_agu_3 = f.rc1_agu_2s;
    }
    if (f.rc1_ctl_3s) {
        l.wr_code = l.rcode_1_3s;
        src_put(f, src_wr, src_word(f, src_3s));
    }
    if (f.rc1_alu_s) l.alu_code_a = l.rcode_1_s & 15;
    if (f.rc3_valid_s) l.alu_code_b = l.rcode_3_s;
    l.cond_code_2 = l.cond_code_1s;
    l.cond_code_3 = l.cond_code_2s;
    f.cond_force_2 = f.cond_force_1s;
    f.cond_force_3 = f.cond_force_2s;
    f.rc1_ctl_2 = f.rc1_ctl_s;
    f.rc1_ctl_3 = f.rc1_ctl_2s;
    f.wr_code_valid = f.rc1_ctl_3s;
    f.alu_code_a_valid = f.rc1_alu_s;
    f.alu_code_b_valid = f.rc3_valid_s;
    f.rc_busy_1 = f.rc_busy_0;
    f.rc_busy_2 = f.rc_busy_1s;

    // A move into la, sp or sc in flight on port 1 (la only together with
    // an sr move or the loop-end hazard).
    const uint32_t c0 = ctx->lat.dec.rcode_1, c1 = l.rcode_1_2, c2 = l.rcode_1_3;
    const bool k0 = ctx->sig.code.rc1_ctl, k1 = f.rc1_ctl_2, k2 = f.rc1_ctl_3;
    auto at = [&](uint32_t code) {
        return (k0 && c0 == code) || (k1 && c1 == code) || (k2 && c2 == code);
    };
    f.ctl_hazard = (at(code_la) && (at(code_sr) || (f.loop_end_hz & ~loop_hz_la_due))) || at(code_sp) || at(code_sc);
    // A move into la or lc while a loop runs: the instruction after it
    // waits in decode until the write lands, and in the cycle it lands the
    // words behind the move are fetched again (with the loop as written).
    const bool loop_wr = f.wr_code_valid && (l.wr_code == code_la || l.wr_code == code_lc);
    const bool loop_move = at(code_la) || at(code_lc) || loop_wr;
    f.loop_end_hz = pipe_loop_move_hazard(ctx, loop_move, loop_wr);
    // The interlock of the second half one cycle back.
    f.agu_stall = f.agu_hz_12 || f.agu_hz_1_d;
}

// A4: the merge of the next second half sees only the selects that half
// sets.
void clear_merge_selects(cycle_ctx *ctx) {
    cycle_decode_signals &d = ctx->sig.dec;
    d.msel_a = d.msel_b = d.msel_b_main = d.msel_a_main = d.msel_b_ext = d.msel_flush = 0;
    d.msel_a_hold = d.msel_a_tail = d.msel_b_tail = d.msel_tail_set = d.msel_tail_clear = 0;
    d.msel_valid_set = 0;
}

// A5: pre-decode bits of decode A while the decode keeps its sequence.
void predecode_keep(cycle_ctx *ctx) {
    cycle_decode_signals &d = ctx->sig.dec;
    const cycle_flow_signals &f = ctx->sig.flow;
    if (!f.squash_cond && !f.dec_force) {
        if (cw_m(ctx, cw1("a_seq"))) d.predec_a1 = 1;
        if (cw_m(ctx, cw2("a_seq"))) d.predec_a2 = d.predec_a2x = 1;
        if (cw_m(ctx, cw3("a_predec"))) d.predec_a3 = 1;
        d.aseq3_1 = cw_m(ctx, cw3("a_seq"));
    } else if (!ctx->sig.port.fetch_wait) {
        d.aseq3_1 = 0;
    }
}

// A6: the condition code of the instruction in decode, and the test of
// this half.
void condition(cycle_ctx *ctx) {
    cycle_flow_signals &f = ctx->sig.flow;
    cycle_flow_latches &l = ctx->lat.flow;
    const uint32_t wa = ctx->lat.dec.dec_word_a, wb = ctx->lat.dec.dec_word_b;
    // After a held second half the merge kept its control word, and the
    // code it selected is the one already latched: the decode words may
    // have moved on to the next instruction's.  Unless the first half
    // before was held too: then no first half has latched the code of the
    // word merged before the holds, and this cycle's first pass does (the
    // port's copy of mcdis0 is still the last cycle's there).
    const bool unlatched = ctx->phase == phase_0500 && ctx->sig.port.mcdis0_copy;
    if (!f.b_held || unlatched) {
        if (cw_m(ctx, cw3("cc_a_high")))
            l.cond_code_1 = (wa >> 12) & 15;
        else if (ctx->sig.dec.merge_a3_33)
            l.cond_code_1 = (wa >> 8) & 15;
        else if (cw_m(ctx, cw3("cc_b_low")))
            l.cond_code_1 = wb & 15;
    }
    // A conditional data-ALU form (ifcc, ifcc.u, and tcc with its data-ALU
    // transfer) forces its condition: the bit goes down
    // beside the code, and the copy that arrives with the code under test
    // is this half's condition-force term.
    ctx->sig.dp.t_cmove_suppress = f.cmove_suppress;
    // (An owed suppress has reached the datapath once a second half ran.)
    if (!f.b_held) f.cmove_suppress_owed = 0;
    f.cond_force_1 = ctx->sig.dec.merge_a3_33 || (cw_m(ctx, cw3("cc_a_high")) && cw_m(ctx, cw3("alu_k3")));
    f.cond_force = f.cond_force_ev;

    const bool bit = ctx->sig.port.bit_test_in;
    bool result = f.dec_b5 ? bit : !bit;
    f.bit_test_res = result;
    if (!cw_m(ctx, cw3("bit_test")))
        result = pipe_cond_true(int32_t(l.cond_code_eval), side_reg(ctx, reg_sr)) != 0;
    f.cond_true = result;
    if (f.cond_latch_en_a || f.cond_force) f.cond_copy_a = result;
    if ((f.cond_latch_en_b || f.cond_force) && f.cond_copy_ok) f.cond_copy_b = f.cond_true;
    // A forced condition is pending by itself: when it is false, the data
    // ALU skips the operation that reaches its execute stage with it.
    f.alu_skip_in = f.cond_force && !f.cond_copy_a;
}

// A7: squash, the decode-advance enable, the hold latches and the
// pending flow change.
void flow_control(cycle_ctx *ctx) {
    cycle_flow_signals &f = ctx->sig.flow;
    cycle_signals &s = ctx->sig;
    if (f.squash_arm_set) f.squash_arm = 1;
    if (f.squash_arm_clr) f.squash_arm = 0;
    f.squash = f.squash_arm && (f.squash_cond || s.code.squash_s);
    f.squash_prev = s.code.squash_s;
    f.agu_active = f.squash_cond;
    f.squash_req_d = cw_m(ctx, cw3("squash_req"));
    // The M2 rewrite terms follow the merges that were not busy.
    if (!f.merge_busy_s) {
        f.m2_b20_term = f.merged_b2_27;
        f.m2_b21_term = cw_m(ctx, cw2("word1_load"));
    }
    f.retry_d = cw_m(ctx, cw3("retry"));
    f.p_xfer_d = cw_m(ctx, cw1("p_xfer"));
    s.flow.reset_insn = cw_m(ctx, cw3("reset_insn"));

    if (cw_m(ctx, cw3("from_ibuf"))) f.ibuf_pending = 1;
    if (f.squash_cond && !f.agu_hold_s && f.ibuf_pending_s && f.buf_ready) f.ibuf_pending = 0;
    // Decode takes a buffered word when one waits and decode is ready, or
    // the word after a conditional jump whose condition failed.
    pipe_flow_cond_settle(ctx);
    // A repeated instruction that runs again is taken from ibuf as well.
    pipe_loop_take(ctx);
    f.dec_from_ibuf = (f.ibuf_pending_s && f.buf_ready && f.squash_cond && !f.agu_hold_s) || f.cond_fail ||
                      f.rep_take;

    f.dec_advance = (f.dec_ready && !f.dec_from_ibuf && !f.agu_hold_s) ? 1 : f.dec_force;
    s.agu_hold_q = f.dec_advance && !s.port.fetch_wait;
    s.port.insn_load_in = f.dec_advance || cw_m(ctx, cw3("insn_load"));
    // The next fetched word is the immediate operand (a long immediate), or
    // the operand is a wide immediate of the instruction word.
    s.port.imm_load_in = cw_m(ctx, cw3("imm_load")) || cw_m(ctx, cw1("imm_next"));
    s.port.imm_wide_in = cw_m(ctx, cw3("imm_wide")) || cw_m(ctx, cw3("imm_wide2"));

    // A jump flushes the two words fetched behind it: the one in decode
    // now and, through the pending-jump latch, the next.
    // brkcc breaking out of its loop jumps to the word after la.
    uint32_t break_to = 0;
    const bool loop_break = pipe_loop_break_due(ctx, &break_to);
    f.jump_step = (cw_m(ctx, cw3("jump")) && (!pipe_vector_jump(ctx) || pipe_vector_due(ctx))) ||
                  pipe_irq_vector_due(ctx) || (f.loop_end_hz & loop_hz_refetch) || loop_break;
    f.flow_jump = f.jump_step || f.pend_jump;
    // A program-relative operand: the second half latches the address of
    // the instruction in decode as the relative base.
    f.rel_base_en = cw_m(ctx, cw2("rel_9")) || cw_m(ctx, cw2("pc_rel"));
    // A PC-relative instruction while omr's PCD bit is set runs, and its
    // completion stops the run with the illegal-program flag (pipe_stage_b).
    if (f.rel_base_en && (core_omr_from_csim(side_reg(ctx, reg_omr)) & omr_pcd)) {
        f.pcd_pend = 1;
        f.pcd_pc = uint16_t(ctx->lat.flow.dec_pc);
    }
    const bool pend = cw_m(ctx, cw3("cond_flow")) || cw_m(ctx, cw3("bit_test")) ||
                      cw_m(ctx, cw3("trap")) || cw_m(ctx, cw3("flow_seq")) || f.pend_jump;
    if (f.cond_latch_en_a) f.flow_pend_a = pend;
    if (f.cond_latch_en_b) {
        f.flow_pend_b = pend;
        f.cond_flow = cw_m(ctx, cw3("cond_flow")) || cw_m(ctx, cw3("bit_test"));
    }

    // Decode-condition enable F and the terms it samples: X and L, the
    // stack extension's transfers owed (see decode()).
    const bool hazard = pipe_seq_hazard(ctx, s.dec.dcond_1);
    // stack_hold's second-half copy stands in the step after it: the last
    // step of a transfer sequence, whose idle starts the next one when more
    // entries are owed.
    const bool hold_copy = pipe_stack_ext_step(ctx) && cw_m(ctx, cw2("idle"));
    const bool enable = !(cw_m(ctx, cw3("b_seq0")) || cw_m(ctx, cw2("b_seq0")) ||
                          cw_m(ctx, cw1("b_seq0"))) &&
                        (cw_m(ctx, cw3("stack_hold")) || hold_copy || f.squash_cond || hazard || f.agu_hold_s);
    if (enable) {
        const cycle_flow_latches &l = ctx->lat.flow;
        auto stack_move = [](uint32_t c) {
            uint32_t h = (c >> 1) & 0x1f;
            return h == 30 || h == 25;
        };
        s.dec.dcond_1 = (f.rc1_ctl_2 && stack_move(l.rcode_1_2)) ||
                        (f.rc1_ctl_3 && stack_move(l.rcode_1_3));
        s.dec.dcond_2 = pipe_stack_ext_term(ctx);
        s.dec.dcond_3 = pipe_stack_ext_limit(ctx);
        s.dec.omr16_sample = (side_reg(ctx, reg_omr) >> 16) & 1;
    }
    // The instruction entering decode does not redo its port cuts while
    // the half is held (decode keeps its word).
    f.decode_hold = 0;
    pipe_dp_core_requests(ctx);
}

void first_pass(cycle_ctx *ctx) {
    code_transfers(ctx);
    pipe_register_code_ports(ctx); // A2, A3
    clear_merge_selects(ctx);
    predecode_keep(ctx);
    condition(ctx);
    flow_control(ctx);
    pipe_stage_dispatch_b(ctx); // A8
}

// B1: the fetch latches take pdb, decode takes its next word.
void fetch_decode_latches(cycle_ctx *ctx) {
    cycle_flow_signals &f = ctx->sig.flow;
    cycle_flow_latches &l = ctx->lat.flow;
    cycle_decode_latches &d = ctx->lat.dec;
    cycle_decode_signals &ds = ctx->sig.dec;
    const bool fw = ctx->sig.port.fetch_wait, da = f.dec_advance, fi = f.dec_from_ibuf;
    const bool sq = ctx->sig.code.squash_s;
    pipe_flow_kept_word(ctx);

    if (!sq && (cw_m(ctx, cw3("ibuf_load")) || (f.refill_term && !da)))
        f.ibuf_load_en = 1;
    else
        f.ibuf_load_en = f.ibuf_next_d;
    f.ibuf_next_d = cw_m(ctx, cw3("ibuf_next")) && !sq;
    if (f.ibuf_load_en && !fw) {
        l.ibuf = d.pdb;
        f.ibuf_full = 1;
    }
    // ibuf_alt also keeps the second word after a conditional jump, which
    // pdb holds in the cycle after its last step.
    f.ibuf_alt_en = (cw_m(ctx, cw3("ibuf_alt")) || f.cond_pend) && !sq && !fw;
    if (f.ibuf_alt_en) l.ibuf_alt = d.pdb;

    // Decode takes the word it runs (nop for a refused word).
    const uint32_t pdb_insn = pipe_runs_as(d.pdb), ibuf_insn = fi ? pipe_runs_as(l.ibuf) : 0;
    if (ctx->sig.agu_hold_q) d.dec_word_a = pdb_insn;
    if (fi) {
        d.dec_word_a = ibuf_insn;
        f.ibuf_full = 0;
    }
    if (f.alt_xfer_s && !f.squash_prev) l.ibuf_alt2 = l.ibuf_alt;
    if (da && !fw) {
        if (is_b_class(pdb_insn))
            d.dec_word_b = pdb_insn;
        else if (ctx->sig.port.sw_late_q)
            d.dec_word_b = d.pdb;
        ds.dec_b_insn = is_b_class(pdb_insn);
    }
    if (fi) {
        if (is_b_class(ibuf_insn)) d.dec_word_b = ibuf_insn;
        ds.dec_b_insn = is_b_class(ibuf_insn);
    }
    if (!(f.alt_xfer_s && !f.squash_prev)) l.ibuf_alt2 = f.clear_req ? 0 : l.ibuf;
    // The fetch moves on once decode has taken the word on pdb, or while
    // pdb holds none, or when the instruction in decode takes the word on
    // pdb as its extension (an immediate or an address): that word is
    // operand, never an instruction.
    // A repeated two-word instruction that runs again leaves its extension
    // word on pdb for the next run: the fetch moves on after the last.
    const bool ext_taken = (cw_m(ctx, cw1("imm_next")) || cw_m(ctx, cw3("imm_load")) ||
                            cw_m(ctx, cw2("addr_next")) || cw_m(ctx, cw2("word1_load"))) &&
                           !fw && !(f.rep_run && (dp_regs(ctx)[reg_lc] & 0xffff) > 1);
    // A jump's step moves the fetch on to its target whether or not decode
    // takes the word on pdb (the flush takes that word out): the first step
    // of a call that walks a second one in decode.
    uint32_t break_to = 0;
    const bool jump_moves = (cw_m(ctx, cw3("jump")) || (f.loop_end_hz & loop_hz_refetch) ||
                             pipe_loop_break_due(ctx, &break_to)) &&
                            !fw;
    f.fetch_count = ctx->sig.agu_hold_q || f.pdb_empty || ext_taken || f.cond_fail || jump_moves;

    // Pre-decode bits of a new instruction.
    if ((f.squash_cond || f.dec_force) && !fw) {
        uint8_t t = pipe_predecode_t(pdb_insn), u = pipe_predecode_u(pdb_insn);
        if (f.ibuf_pending_s) {
            t = f.predec_t_saved;
            u = f.predec_u_saved;
        }
        if (f.cond_fail || f.rep_take) {
            t = pipe_predecode_t(d.dec_word_a);
            u = pipe_predecode_u(d.dec_word_a);
        }
        ds.predec_a1 = ds.predec_a2 = ds.predec_a3 = t;
        ds.predec_a2x = u;
    }
    if (cw_m(ctx, cw3("insn_load")) && !fw) {
        f.predec_t_saved = pipe_predecode_t(pdb_insn);
        f.predec_u_saved = pipe_predecode_u(pdb_insn);
    }
    f.check_enable = f.dec_advance || f.dec_from_ibuf;
}

// B2: the sequencer state, the peripheral reset and the vector take.
void sequencer_inputs(cycle_ctx *ctx) {
    cycle_flow_signals &f = ctx->sig.flow;
    f.seq_state = ctx->seq_word & 15;
    // The reset instruction's step: the second half restarts the
    // sequencer, blocks the arbitration and resets the peripherals in the
    // next first half.
    f.reset_insn = cw_m(ctx, cw3("reset_insn"));
    if (f.periph_reset) dev_reset_groups(2, -1);
    // A latch: set at the take, cleared by the vector fetch's start (a
    // sequencer restarted by "trap" or seq_clear keeps the take).
    if (f.irq_gate && f.irq_won) f.vector_take = 1;
    // The sequencer runs from the vector take until it is back in state 1.
    f.seq_run = f.vector_take || f.seq_state != 1;
    f.seq_run_d = f.seq_run_s;
    f.seq_clear_d = f.seq_clear;
    pipe_sequence_terms(ctx);
    pipe_datapath().first_control(ctx);
}

// B3: program-address latches.
void program_addresses(cycle_ctx *ctx) {
    cycle_flow_signals &f = ctx->sig.flow;
    cycle_flow_latches &l = ctx->lat.flow;
    cycle_latches &w = ctx->lat;
    const bool fw = ctx->sig.port.fetch_wait, sq = ctx->sig.code.squash_s;
    const bool fi_ok = f.dec_from_ibuf && !sq, da_ok = f.dec_advance && !sq;
    if (f.fetch_load) w.fetch_next_pc = l.fetch_load_addr;
    if (cw_m(ctx, cw3("pc_save")) && !sq) l.pc_saved = l.pc_next;

    if (!fw && (da_ok || f.ibuf_alt_en || f.ibuf_load_en)) l.pdb_pc = w.fetch_pc;
    // The second word after a conditional jump whose condition failed,
    // kept in ibuf_alt, is on pdb in place of the fetched one.
    if (f.cond_kept && !fw) l.pdb_pc = l.ibuf_alt_pc;
    for (int k = 0; k < 2; k++) {
        if (!fw && f.ibuf_load_en) l.ibuf_pc = l.pdb_pc;
        if (fi_ok) l.pdb_pc = l.ibuf_pc;
    }
    if (!fw && f.ibuf_alt_en) l.ibuf_alt_pc = l.pdb_pc;
    if (fi_ok || (!fw && da_ok)) l.dec_pc = l.pdb_pc;
    ctx->sig.dec.dcond_4 = (side_reg(ctx, reg_sr) >> 19) & 1;
    // The stack operation of the cycle sets the stack block's terms.
    pipe_stack_first_terms(ctx);
    pipe_datapath().first_regs(ctx);
}

// B8: the decode inputs of the next step, then the decode stage.
void decode(cycle_ctx *ctx) {
    const cycle_flow_signals &f = ctx->sig.flow;
    const cycle_decode_latches &d = ctx->lat.dec;
    const bool fw = ctx->sig.port.fetch_wait;
    pipe_seq_terms t{};
    const bool start = f.squash_cond || f.dec_force;
    t.keep = !start;
    t.enter = start && !fw;
    // The stack terms: L while entries are owed out to the extension
    // memory, X while entries are owed back; either is the extension term
    // E that runs decode B.  Decode B leaves word 1 empty in their
    // sequence's steps: B1 stays in the state it entered with (S4, where
    // it asks for nothing) while the sequence goes on, and counts as idle
    // with words 2 and 3 after its last step.
    t.limit = pipe_stack_ext_limit(ctx);
    t.extend = pipe_stack_ext_term(ctx);
    const bool ext = t.limit || t.extend;
    t.idle1 = pipe_stack_ext_step(ctx) && cw_m(ctx, cw2("idle"));
    t.hold1 = pipe_stack_ext_step(ctx) && !cw_m(ctx, cw2("idle"));
    t.hazard = pipe_seq_hazard(ctx, ctx->sig.dec.dcond_1);
    t.q = pipe_seq_q(ctx, ctx->sig.dec.dcond_1);
    t.keep_b = t.keep && (ctx->sig.dec.dec_b_insn || ctx->sig.dec.dec_b_cont || ext);
    t.enter_b = t.enter && (ctx->sig.port.sw_late_q || is_b_class(pipe_runs_as(d.pdb)) ||
                            (f.dec_from_ibuf && is_b_class(pipe_runs_as(ctx->lat.flow.ibuf))) ||
                            f.ibuf_pending_s || ext);
    t.t_word = f.ibuf_pending_s ? f.predec_t_saved : pipe_predecode_t(d.dec_word_a);
    t.u_word = f.ibuf_pending_s ? f.predec_u_saved : pipe_predecode_u(d.dec_word_a);
    pipe_decode_inputs(ctx, t);
    pipe_decode_stage(ctx);
}

// B17: the start chain, the completion chain, the reported addresses and
// the requests of the edit path.
void tail_latches(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_flow_signals &f = s.flow;
    cycle_flow_latches &l = ctx->lat.flow;
    cycle_latches &w = ctx->lat;
    const bool fw = s.port.fetch_wait;

    f.pc_hold = cw_m(ctx, cw3("stop"));
    if (f.fetch_count || f.ibuf_load_en || f.ibuf_alt_en) f.cond_kept = 0;
    if (f.cond_fail) f.cond_kept = 1;
    uint32_t &bj = ctx->bit_jump_cond;
    // A cond_jump step that repeats the one before (whose second half was
    // held) starts the chain from where that step found it.
    if (f.b_held && cw_m(ctx, cw3("cond_jump"))) {
        f.cond_pend = (f.step_in & step_in_cond_pend) != 0;
        f.cond_due = (f.step_in & step_in_cond_due) != 0;
        f.cond_call_pend = (f.step_in & step_in_call_pend) != 0;
        f.cond_call_due = uint8_t((f.step_in >> step_in_call_due_shift) & 3);
        bj = (bj & 0xff00) | ((bj >> 8) & 0xff);
    } else {
        f.step_in = uint8_t((f.step_in & step_in_jump_word) | (f.cond_pend ? step_in_cond_pend : 0) |
                            (f.cond_due ? step_in_cond_due : 0) | (f.cond_call_pend ? step_in_call_pend : 0) |
                            ((f.cond_call_due & 3) << step_in_call_due_shift));
        bj = (bj & 0xff) | (bj & 0xff) << 8;
    }
    f.cond_call_due = f.cond_call_pend;
    f.cond_call_pend = cw_m(ctx, cw3("cond_jump")) && pipe_stack_call_step(ctx);
    // An interrupt behind a conditional jump: its condition has settled.
    if (f.cond_due) ctx->irq_ret_pending &= irq_ret_state;
    f.cond_due = f.cond_pend;
    f.cond_pend = cw_m(ctx, cw3("cond_jump"));
    // A bit-test jump: its read step arms the condition with the sense of
    // its word's bit 5, and its cond_jump step sends it down beside
    // cond_pend.  A flow change or a restart that flushes the jump step
    // drops a condition still armed, so the next conditional jump tests
    // its own.
    const uint32_t armed = bj & (bit_jump_armed | bit_jump_armed_set);
    bj = (bj & 0xff00) | (bj & (bit_jump_pend | bit_jump_pend_set)) << 2;
    if (f.cond_pend && armed) bj |= armed >> 4;
    else if (cw_m(ctx, cw3("bit_probe"))) bj |= bit_jump_armed | (f.dec_b5 ? bit_jump_armed_set : 0);
    else if (!s.flow_change && !f.restart_flush) bj |= armed;
    const bool decode_load =
        ((f.start_en && !f.dec_from_ibuf && !f.agu_hold_s) || f.dec_force) && !fw && !f.pc_hold;
    if (f.dec_from_ibuf || decode_load) s.insn_start = 1;
    pipe_loop_tail(ctx, f.dec_from_ibuf || decode_load);
    pipe_loop_do_terms(ctx, f.dec_from_ibuf || decode_load);
    if (s.insn_start) w.start_stamp[0] = ctx->cycle_counter;
    s.insn_valid = s.insn_start && !f.count_inhibit;
    if (s.done_chain_2) w.start_stamp[2] = w.start_stamp[1];
    if (s.done_chain_4) w.start_stamp[4] = w.start_stamp[3];

    // Completion chain: an instruction started here completes two cycles
    // on, carrying its address.
    s.done_chain_1 = s.insn_start;
    if (s.insn_start) l.done_pc[0] = l.dec_pc;
    // An instruction that decode holds (an address register or a control
    // register still on its way) starts its work when the hold ends: its
    // place in the chain waits as long, keeping its address, so that it
    // completes after its accesses.  The place is let go by the second
    // half that moves it on (completion): a second half held by another
    // stall (the data ALU's) moves nothing, and the next first half must
    // offer the place again.
    // A transfer sequence of the stack extension in decode holds it as
    // well, to its last step.
    const bool held = (f.decode_wait && !s.flow_change && !f.squash) || cw_b(ctx, cw2("ep_addr"));
    if (s.insn_start && held) f.start_held = 1;
    if (f.start_held) s.done_chain_1 = !held;
    s.done_chain_3 = s.done_chain_2;
    // An instruction whose decode-A sequence goes on (the address step of
    // the indexed and pre-decremented forms) completes two cycles after
    // its last step, when its accesses are done: its place in the chain
    // waits a cycle, keeping its address.  Decode B's step before the
    // access (movec and movem: an indexed or pre-decremented address, or
    // the extension word as the address) goes on to B1 state 1, or says
    // addr_step (a bit-test jump's indexed or pre-decremented address).
    const bool address_step =
        cw_m(ctx, cw1("a_seq")) || cw_m(ctx, cw1("b_seq1")) || cw_m(ctx, cw3("addr_step"));
    if (s.done_chain_2 && !s.insn_start && address_step) {
        s.done_chain_1 = 1;
        s.done_chain_3 = 0;
    }
    l.done_pc[2] = l.done_pc[1];
    s.pc_load = s.done_chain_4;
    if (s.pc_load_clr) s.pc_load_en = 0;
    w.report_pc = l.report_pc_s;
    w.retire_addr = l.retire_addr_s;
    // A branch, a step longer than a jump, completes in the first cycle
    // of its flush: the pc after it is the target the fetch takes now.
    if (cw_m(ctx, cw3("jump")) && cw_m(ctx, cw2("rel_9"))) w.report_pc = ctx->lat.port.p_access_addr;

    if (s.drain_busy) l.saved_pdb = ctx->lat.dec.pdb;
    if (s.rb_req_rerun) f.rerun_pending = 1;
    if (s.req_ack) f.rerun_pending = 0;
    if (s.inject_req) {
        f.inj_op_pending = 1;
        l.inj_opcode_l = w.inject_opcode;
    }
    if (f.dec_force) f.inj_op_pending = 0;
    if (s.inject_req_b) {
        f.inj_val_pending = 1;
        l.inj_value_l = w.inject_value;
    }
    if (f.value_taken) f.inj_val_pending = 0;
    if (s.rb_req_finish) f.finish_pending = 1;
    if (f.resume) f.finish_pending = 0;
    f.resume_d = f.resume;
    f.agu_hz_1_d = f.agu_hz_1;
}

} // namespace

void pipe_eval_stage_a(cycle_ctx *ctx) {
    first_pass(ctx);
    if (ctx->phase == phase_0500) return;

    fetch_decode_latches(ctx);      // B1
    sequencer_inputs(ctx);          // B2
    program_addresses(ctx);         // B3
    pipe_dalu_inputs(ctx);
    pipe_stage_dispatch_a(ctx, 1);  // B4
    pipe_dalu_outputs(ctx);
    pipe_write_back(ctx);           // B5
    pipe_flow_kept_word(ctx);
    decode(ctx);                    // B6-B8
    pipe_first_interlock(ctx);      // B9
    const pipe_datapath_ops &dp = pipe_datapath();
    dp.first_address(ctx);          // B10-B13
    dp.first_ack(ctx);              // B14
    dp.first_memory(ctx, 0);        // B15, B16
    pipe_dp_move_terms(ctx);
    tail_latches(ctx);              // B17
}

void pipe_eval_stage_a2(cycle_ctx *ctx) {
    pipe_stage_dispatch_b(ctx);
    if (ctx->phase == phase_0500) return;
    pipe_dalu_inputs(ctx);
    pipe_stage_dispatch_a(ctx, 0);
    pipe_dalu_outputs(ctx);
    pipe_write_back(ctx);
    pipe_datapath().first_memory(ctx, 1);
    pipe_dp_move_terms_held(ctx);
    cycle_signals &s = ctx->sig;
    s.agu_hold = s.flow.decode_wait && !s.flow_change;
    s.port.sr_b13 = (side_reg(ctx, reg_sr) >> 13) & 1;
    s.insn_valid = s.insn_start && !s.flow.count_inhibit;
}

// -- address-register interlock --

bool pipe_agu_code_conflict(uint32_t dec_word_a, uint32_t code, bool is_agu) {
    if (!is_agu) return false;
    const uint32_t reg = code & 7;
    const uint32_t na = (dec_word_a >> 8) & 7;
    const uint32_t nb = 4 * (1 - ((dec_word_a >> 10) & 1)) + 2 * ((dec_word_a >> 14) & 1) +
                        ((dec_word_a >> 13) & 1);
    return reg == na || ((dec_word_a >> 23) & 1 && reg == nb);
}

namespace {

// Port 1 cut or loaded a code in this step (a code left over from an
// earlier instruction does not count).
bool port1_fresh(const cycle_ctx *ctx) {
    return cw_m(ctx, cw1("p1_cut")) || ctx->sig.code.lit_any[0];
}

bool flow_term(const cycle_ctx *ctx, bool ft) {
    const cycle_flow_signals &f = ctx->sig.flow;
    const cycle_decode_signals &d = ctx->sig.dec;
    return ((ft && f.flow_ft_jump) || f.flow_jump || (f.flow_return && !d.cw_b3_7 && !d.cw_a3_7)) &&
           !f.squash;
}

} // namespace

namespace {

// The address register a word moves out as a move's source (r0-r7 as the
// instruction-level decoder finds it), 0 none.
uint8_t moved_out_rn(uint32_t word) {
    return pipe_word_facts_of(word).moved_out_rn;
}

// A move into `reg` under a forced condition (tcc's) is on its way: its
// code on port 1 (the one cut now, or a later stage), at the write code,
// or its word in the bus or data latches.  Whether it goes in is known
// only as it lands; a move out of the register reads it afterwards.
bool forced_move_into(const cycle_ctx *ctx, uint32_t reg) {
    const cycle_flow_signals &f = ctx->sig.flow;
    const cycle_flow_latches &l = ctx->lat.flow;
    if (f.cond_force_1 && ctx->sig.code.rc1_ctl && pipe_move_reg_number(ctx->lat.dec.rcode_1, true) == reg)
        return true;
    // (The last stage keeps its code after the move went on to the write.)
    const uint32_t codes[] = {l.rcode_1_s, l.rcode_1_2, l.rcode_1_2s, l.rcode_1_3, l.rcode_1_3s};
    const bool live[] = {true, true, true, true, f.rc1_ctl_3s != 0};
    for (int k = 0; k < 5; k++) {
        const uint32_t w = src_word(f, src_s + k);
        if (live[k] && (w & src_word_flag) && (w & src_force_flag) && pipe_move_reg_number(codes[k], true) == reg)
            return true;
    }
    return false;
}

} // namespace

void pipe_first_interlock(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_flow_signals &f = s.flow;
    const cycle_flow_latches &l = ctx->lat.flow;
    const uint32_t wa = ctx->lat.dec.dec_word_a, c1 = ctx->lat.dec.rcode_1;
    const bool use = pipe_agu_interlock_on(s, wa);
    const bool hit = pipe_agu_code_conflict(wa, c1, port1_fresh(ctx) && pipe_code_is_agu(c1)) ||
                     pipe_agu_code_conflict(wa, l.rcode_1_2, f.rc1_agu_2) ||
                     pipe_agu_code_conflict(wa, l.rcode_1_3, f.rc1_agu_3);
    // The drain of the edit path: once the re-run's request is taken, the
    // next instruction that enters decode waits there, as behind an
    // address interlock, while the ones ahead of it complete; it goes on
    // when the edit path lets go of the hold, reading the edited registers.
    const bool starts = f.dec_from_ibuf || (((f.start_en && !f.agu_hold_s) || f.dec_force) &&
                                            !s.port.fetch_wait && !cw_m(ctx, cw3("stop")));
    if (f.drain_latch && starts) f.drain_hold = 1;
    f.ack_clear = f.drain_hold;
    // A return in decode while a move into ssh is on its way to the write
    // port (or writing now) waits until the push has landed: the return
    // pops the pushed word, as the program has it.  The return is decode
    // B's jump step that pops (ret_pop without call_push: the rows of rts
    // and rti).  A move into sp likewise: the return pops the moved top.
    auto ssh = [](uint32_t code) { return code == code_ssh || code == code_ssh_alt; };
    const uint32_t in_flight = uint32_t(s.code.rc1_ctl && ssh(c1)) + pipe_ssh_moves_on_port1(ctx) +
                               uint32_t(f.wr_code_valid && ssh(l.wr_code));
    const bool sp_in_flight = (s.code.rc1_ctl && c1 == code_sp) || (f.rc1_ctl_2 && l.rcode_1_2 == code_sp) ||
                              (f.rc1_ctl_3 && l.rcode_1_3 == code_sp) || (f.wr_code_valid && l.wr_code == code_sp);
    const bool ret_waits = (in_flight || sp_in_flight) && cw_b(ctx, cw3("jump")) && cw_b(ctx, cw3("ret_pop")) &&
                           !cw_b(ctx, cw3("call_push"));
    // With the stack extension on, a push that finds fourteen entries on
    // chip when it lands (those landed and the pushes on their way
    // counted) sends the oldest entry out to memory then: the instruction
    // in decode waits for it, so that its own memory accesses come after
    // the entry's words, as in the program.
    const uint32_t sc = side_reg(ctx, reg_sc) & 0x1f;
    const bool ext_waits =
        (side_reg(ctx, reg_omr) & 0x100000) && in_flight && sc < 16 && sc + in_flight >= 15;
    // A move out of an address register that tcc's move may still write.
    if (f.agu_active) ctx->forced_reader = moved_out_rn(wa);
    const bool forced_waits = ctx->forced_reader && forced_move_into(ctx, ctx->forced_reader);
    f.decode_wait = (use && hit) || f.agu_stall || (f.ctl_hazard && f.squash_cond) || ret_waits || ext_waits ||
                    forced_waits ||
                    ((f.loop_end_hz & loop_hz_wait) && (starts || (f.loop_end_hz & loop_hz_entered))) ||
                    pipe_loop_la_word_waits(ctx, starts) ||
                    (c1 == code_sr && s.code.rc1_ctl && f.squash_cond) || f.drain_hold;
    s.flow_change = flow_term(ctx, f.fall_through);
    s.agu_hold = (f.decode_wait && !s.flow_change) || f.squash;
}
