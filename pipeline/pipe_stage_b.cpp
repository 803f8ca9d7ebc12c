// Second half-cycle evaluation of the core pipeline, run in phases 0x4200
// and 0x10200 on the same first-half latches; the sequencer word is put
// back between the calls, memory reads take effect only in the second,
// and the arbitration runs only in the first.
//
//     1 code transfers   2 interlock    3 decode-word sampling
//     4 flow terms       5 sequencer and arbitration gate
//     6 merge, M2 units  7 code selection   8 fetch terms, vector
//     9-12 datapath blocks   13 stage pair   14 (0x10200) ALU stage,
//     settle loop, next addresses
//
// The compact form runs while the pipeline stalls: the fetch unit, the
// reads, the stage pair and, in 0x10200, the held ALU stage.
#include "core/core_reg.h"
#include "core/insn_decode.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "pipeline/cw_bits.h"
#include "pipeline/phase_services.h"
#include "pipeline/pipe_stack.h"
#include "pipeline/pipe_dalu.h"
#include "pipeline/pipe_decode.h"
#include "pipeline/pipe_dp.h"
#include "pipeline/pipe_loop.h"
#include "pipeline/pipe_irq.h"
#include "pipeline/pipe_port.h"
#include "pipeline/pipe_stage.h"

namespace {

bool ctl_code(uint32_t c) {
    return (c & 0x30) != 0;
}
bool alu_code(uint32_t c) {
    return (c & 0x30) == 0 && (c & 0xf) != 0;
}

// 1: the second half takes the port codes into the chain.
void code_transfers(cycle_ctx *ctx) {
    cycle_code_signals &c = ctx->sig.code;
    cycle_flow_signals &f = ctx->sig.flow;
    cycle_flow_latches &l = ctx->lat.flow;
    const cycle_decode_latches &d = ctx->lat.dec;
    const bool hold = f.decode_hold;
    c.mcdis1_carry_s = ctx->sig.mcdis1_carry;
    if (!(f.rc_busy_1 && f.rc_busy_2)) {
        l.rcode_1_2s = l.rcode_1_2;
        src_put(f, src_2s, src_word(f, src_2));
        f.rc1_agu_2s = f.rc1_agu_2;
    }
    if (f.rc1_ctl_3) {
        l.rcode_1_3s = l.rcode_1_3;
        src_put(f, src_3s, src_word(f, src_3));
    }
    c.rc2_ctl = ctl_code(d.rcode_2);
    c.src_take = 0;
    if (c.rc2_ctl && !hold) l.wr_code = d.rcode_2;
    c.rc2_alu = alu_code(d.rcode_2);
    if (c.rc2_alu && !hold) l.alu_code_a = d.rcode_2 & 0xf;
    c.rc1_alu = alu_code(d.rcode_1);
    c.rc4_valid = (d.rcode_4 & 0xf) != 0;
    if (c.rc4_valid && !hold) l.alu_code_b = d.rcode_4;
    c.rc1_ctl = ctl_code(d.rcode_1);
    if ((!f.rc_busy_1 || c.rc1_alu || c.rc1_ctl) && !hold) {
        l.rcode_1_s = d.rcode_1;
        // The data bus of this half carries the word of a move out of an
        // address register; it goes down beside the code.
        src_put(f, src_s, f.cond_force_1 ? src_force_flag : 0);
        c.src_take = c.rc2_ctl;
        // Only a code this step cut or loaded enters the interlock chain.
        f.rc1_agu = pipe_code_is_agu(d.rcode_1) &&
                    (cw_m(ctx, cw1("p1_cut")) || c.lit_any[0]) && !c.mcdis1_carry_s;
    }
    c.rc3_valid = (d.rcode_3 & 0xf) != 0;
    if (c.rc3_valid && !hold) l.rcode_3_s = d.rcode_3;
    f.rc1_alu_s = c.rc1_alu;
    f.rc3_valid_s = c.rc3_valid;
    f.rc1_ctl_s = c.rc1_ctl;
    f.rc1_ctl_2s = f.rc1_ctl_2;
    f.rc1_ctl_3s = f.rc1_ctl_3;
    f.wr_code_valid = c.rc2_ctl;
    f.alu_code_a_valid = c.rc2_alu;
    f.alu_code_b_valid = c.rc4_valid;
    if (c.rc1_ctl)
        f.rc_busy_0 = 0;
    else if (!f.rc_busy_1)
        f.rc_busy_0 = 1;
    f.rc_busy_1s = f.rc_busy_1;
    f.rc_busy_2s = f.rc_busy_2;
    ctx->sig.port.dalu_in_term = d.rcode_2 == 57 && c.rc2_ctl;
    for (int k = 0; k < 4; k++)
        c.lit_prev[k] = c.lit_any[k];
}

// 3: decode-word sampling and the operand word of the ports.
void sample_decode_words(cycle_ctx *ctx) {
    cycle_flow_signals &f = ctx->sig.flow;
    cycle_decode_latches &d = ctx->lat.dec;
    if (f.decode_hold) return;
    f.dec_b5 = (d.dec_word_b >> 5) & 1;
    if (f.check_enable) d.dec_check_word = (d.dec_word_a & 0xffff00) | (d.dec_word_b & 0xff);
}

// 7: the selected codes go back to their defaults and are re-selected by
// M1 (a later bit wins).
void select_codes(cycle_ctx *ctx) {
    cycle_decode_latches &d = ctx->lat.dec;
    ctx->sig.code.code_default_off = 0;
    d.code_sel_1 = 0x3f;
    d.code_sel_2 = 0x3f;
    d.code_sel_3 = 0xf;
    d.code_sel_4 = 0xf;
    if (cw_m(ctx, cw1("p1_sel_a"))) d.code_sel_1 = d.code_cand_1a;
    if (cw_m(ctx, cw1("p1_sel_b"))) d.code_sel_1 = d.code_cand_1b;
    if (cw_m(ctx, cw1("p1_sel_c"))) d.code_sel_1 = d.code_cand_1c;
    if (cw_m(ctx, cw1("p2_sel_a"))) d.code_sel_2 = d.code_cand_2a;
    if (cw_m(ctx, cw1("p2_sel_b"))) d.code_sel_2 = d.code_cand_2b;
    if (cw_m(ctx, cw1("p2_sel_c"))) d.code_sel_2 = d.code_cand_2c;
    if (cw_m(ctx, cw1("p3_sel_a"))) d.code_sel_3 = d.code_cand_3a;
    if (cw_m(ctx, cw1("p3_sel_b"))) d.code_sel_3 = d.code_cand_3b;
    if (cw_m(ctx, cw1("p4_sel_a"))) d.code_sel_4 = d.code_cand_4a;
    if (cw_m(ctx, cw1("p4_sel_b"))) d.code_sel_4 = d.code_cand_4b;
}

// Whether the instruction of this word takes an extension word.
bool two_words(uint32_t word) {
    return pipe_two_word_insn(word);
}

// The completion chain's second-half stages and the reported addresses.
void completion(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_flow_latches &l = ctx->lat.flow;
    s.done_chain_2 = s.done_chain_1 && !s.flow_change;
    if (s.done_chain_1) s.flow.start_held = 0; // the held start has moved on
    l.done_pc[1] = l.done_pc[0];
    s.done_chain_4 = s.done_chain_3;
    l.done_pc[3] = l.done_pc[2];
    ctx->lat.start_stamp[1] = ctx->lat.start_stamp[0];
    ctx->lat.start_stamp[3] = ctx->lat.start_stamp[2];
    if (s.done_chain_4) {
        l.retire_addr_s = l.done_pc[3];
        // The pc after it: the instruction behind it when that has
        // started; else, when decode still holds the instruction that
        // completes, the one decode takes next, and when decode holds a
        // later instruction that has not started (held by a hazard), that
        // one.
        if (s.done_chain_2)
            l.report_pc_s = l.done_pc[1];
        else
            l.report_pc_s = l.dec_pc == l.done_pc[3] ? l.dec_pc + 1 : l.dec_pc;
        // Decode still holds the instruction that completes: the pc after
        // it is past its extension word when it has one.
        if (!s.done_chain_2 && l.dec_pc == l.done_pc[3] && two_words(ctx->lat.dec.dec_word_a))
            l.report_pc_s = l.dec_pc + 2;
        // It ends a turn of a loop with turns left: the loop's start.
        uint32_t start = 0;
        if (!s.done_chain_2 && l.dec_pc == l.done_pc[3] &&
            pipe_loop_turn_after(ctx, l.dec_pc, two_words(ctx->lat.dec.dec_word_a), &start))
            l.report_pc_s = start;
        // A jump reports in the first cycle of its flush (the one that
        // the pending-jump latch carries on): the pc after it is its
        // target, which the fetch takes in this cycle.
        if (s.flow_change && s.flow.pend_jump) l.report_pc_s = ctx->lat.port.p_access_addr;
    }
    // The wait and stop states: the step of wait or stop that waits is in
    // M3; the cycles after it freeze until the arbitration finds an
    // interrupt (wait) or while irqa is high (stop).  Both complete through
    // the completion chain as trap does (before that step), so the states
    // add no completion of their own.
    s.wait_state = cw_m(ctx, cw3("wait"));
    s.insn_done = s.pc_load && !s.done_latch_b && !s.pc_load_en;
    // The PC-relative instruction decoded while PCD was set completes:
    // flag 4 stops the run after it, as the instruction-level step does.
    s.flow.pcd_raised = s.insn_done && s.flow.pcd_pend && (ctx->lat.retire_addr & 0xffff) == s.flow.pcd_pc;
    if (s.flow.pcd_raised) {
        ctx->illegal_program_flags |= illegal_pc_relative_pcd;
        s.flow.pcd_pend = 0;
    }
    if (!s.done_latch_b) s.pc_load_clr = s.pc_load;
    s.insn_start = 0;
    s.flow.start_en = s.flow.dec_ready;
}

// A vector that came over the pin-level bus drives its device interrupt
// line high on the types that have one for it.
void drive_vector_line(const dev_type *type, dev_state *st, uint32_t vec) {
    if (!dev_pins(st) || pin_group_dev_lines >= type->pin_group_count) return;
    static constexpr uint32_t q_vectors[3] = {0x70, 0x72, 0x28};  // bits 0, 1, 2
    static constexpr uint32_t gh_vectors[3] = {0x1c, 0x1e, 0x4e}; // bits 0, 1, 2
    const uint32_t *v = type->deriv_bit == deriv_q                                   ? q_vectors
                        : type->deriv_bit == deriv_g || type->deriv_bit == deriv_h ? gh_vectors
                                                                                   : nullptr;
    if (!v) return;
    for (int bit = 0; bit < 3; bit++) {
        if (vec != v[bit]) continue;
        pin_group &g = dev_pin_cur(st, pin_group_dev_lines);
        g.mode_a |= 1u << bit;
        g.mode_b |= 1u << bit;
    }
}

} // namespace

void pipe_second_sequencer(cycle_ctx *ctx) {
    cycle_flow_signals &f = ctx->sig.flow;
    if ((f.seq_run || f.seq_run_d) && !f.reset_insn && !f.seq_clear_d && !f.squash_prev)
        ctx->seq_word = pipe_pick_stage_word(ctx->lat.flow.seq_flags, f.seq_state);
    if (f.reset_insn || f.seq_clear_d) ctx->seq_word = 1;
    f.periph_reset = f.reset_insn;
    f.seq_clear = cw_m(ctx, cw3("flow_seq")) || cw_m(ctx, cw3("core_irq")) ||
                  cw_m(ctx, cw3("trap")) || cw_m(ctx, cw3("seq_clear")) || cw_m(ctx, cw3("stop"));
    // trap's request step drops a take whose vector was not fetched yet (a
    // request arbitrated while the trap entered): the arbitration runs
    // again and takes the trap's own request, which stands through the
    // trap's steps; the other one, not acknowledged, stays pending.
    if (cw_m(ctx, cw3("trap")) && pipe_trap_request(ctx) && f.vector_take) {
        f.vector_take = 0;
        f.irq_won = 0;
    }
    f.seq_run_s = f.seq_run;
    f.irq_gate = !f.seq_run && !f.reset_insn && !f.arb_block;
    // The block lasts for the cycle after a reset.
    if (ctx->phase == phase_10200) f.arb_block = 0;
}

constexpr uint32_t trap_request_bit = 0x10; // trap's bit of irq_pend_a

void pipe_second_arbitration(cycle_ctx *ctx) {
    cycle_flow_signals &f = ctx->sig.flow;
    if (ctx->phase == phase_4200 && !f.seq_run && !f.reset_insn) {
        uint32_t latched = 0, level = 0;
        if (ctx->irq_pend_a & trap_request_bit) {
            // trap's own request before a stack error or an illegal word's
            // beside it: its last step fetches its vector (as the
            // instruction-level step enters trap's vector first); the
            // other one stays pending for the next arbitration.
            ctx->arb_source = 0;
            ctx->arb_vector = 0x08;
            ctx->arb_level = 3;
            level = 3;
            f.irq_won = 1;
        } else {
            f.irq_won = pipe_arbitrate_irq(ctx, &latched, &level) != 0;
        }
        f.arb_latched_any = latched != 0;
        ctx->lat.lk_irq_info = level;
    }
    if (!f.vector_take) return;
    uint32_t &vec = ctx->lat.flow.irq_vector;
    const dev_type *type = cur_dev_type;
    dev_state *st = cur_dev_state;
    const uint32_t deriv = type ? type->deriv_bit : 0;
    const bool pins = st && type && dev_pins(st);
    if (deriv == deriv_core && ctx->arb_vector) {
        vec = ctx->arb_vector; // the core's own exception
    } else if (deriv == deriv_core) {
        vec = pins && pin_group_vab < type->pin_group_count ? (dev_pins(st)[pin_group_vab].cur.levels & 0xff) * 2
                                                            : 0;
    } else if (int32_t(ctx->arb_source) == -1) {
        const bool bus = st && st->bus_pins && dev_type_pin_iface_on(type) &&
                         type->pin_iface->bus_words > bus_irq_vector;
        vec = bus ? st->bus_pins[bus_irq_vector] * 2 : 0;
        drive_vector_line(type, st, vec);
    } else {
        vec = ctx->arb_vector;
    }
    // vba lives in the pipeline's register file, where the vector fetch
    // reads it.
    if (f.seq_run || f.reset_insn) {
        uint32_t &vba = dp_regs(ctx)[reg_vba];
        vba = (vba & ~0xffu) | (vec & 0xff);
    }
}

void pipe_eval_stage_b(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    s.flow.b_held = 0;
    s.agu_hold_q = 0;
    code_transfers(ctx);                   // 1
    sample_decode_words(ctx);              // 3
    pipe_flow_fetch_moves(ctx);            // 4
    pipe_flow_conditions(ctx);
    pipe_flow_squash(ctx);
    pipe_flow_merge_selects(ctx);
    pipe_flow_holds(ctx);
    pipe_second_interlock(ctx);            // 2 (results after the flow terms)
    pipe_flow_fetch_late(ctx);
    pipe_flow_injection(ctx);
    completion(ctx);
    pipe_second_sequencer(ctx);            // 5
    pipe_merge_control_words(ctx);         // 6
    pipe_rewrite_m2_units(ctx);
    select_codes(ctx);                     // 7
    const pipe_datapath_ops &dp = pipe_datapath();
    dp.second_fetch(ctx, 0);               // 8
    pipe_second_arbitration(ctx);
    pipe_flow_addresses(ctx);
    pipe_stack_second_terms(ctx);          // the stack operation's terms
    dp.second_regs(ctx);                   // 9, 10
    pipe_stack_second_after(ctx);
    dp.second_bus(ctx);                    // 11
    dp.second_reads(ctx, 0);               // 12
    pipe_stage_dispatch_c(ctx);            // 13
    if (ctx->phase != phase_10200) return;
    if (s.port.fetch_valid) s.flow.pdb_empty = 0;
    s.flow.restart_flush = 0;
    pipe_dalu_inputs(ctx);
    pipe_stage_dispatch_a(ctx, !s.mcdis1); // 14
    pipe_dalu_outputs(ctx);
    pipe_flow_cond_reload(ctx);
    pipe_flow_ack_term(ctx);
    dp.second_late(ctx, 0);
    pipe_stack_second_late(ctx); // rti's sr over late flags
}

void pipe_eval_stage_b2(cycle_ctx *ctx) {
    ctx->sig.flow.b_held = 1;
    const pipe_datapath_ops &dp = pipe_datapath();
    dp.second_fetch(ctx, 1);
    dp.second_reads(ctx, 1);
    pipe_stage_dispatch_c(ctx);
    if (ctx->phase != phase_10200) return;
    pipe_dalu_inputs(ctx);
    pipe_stage_dispatch_a(ctx, !ctx->sig.mcdis1);
    pipe_dalu_outputs(ctx);
    pipe_flow_cond_reload(ctx);
    dp.second_late(ctx, 1);
}

void pipe_second_interlock(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_flow_signals &f = s.flow;
    const cycle_flow_latches &l = ctx->lat.flow;
    const uint32_t wa = ctx->lat.dec.dec_word_a;
    const bool c1 = pipe_agu_code_conflict(wa, ctx->lat.dec.rcode_1, f.rc1_agu);
    const bool c2 = pipe_agu_code_conflict(wa, l.rcode_1_2, f.rc1_agu_2);
    const bool c3 = pipe_agu_code_conflict(wa, l.rcode_1_3, f.rc1_agu_3);
    const bool use = pipe_agu_interlock_on(s, wa);
    f.agu_hz_1 = c1 && use && !s.flow_change;
    f.agu_hz_12 = (c1 || c2) && use && !s.flow_change;
    f.agu_wait = ((use && (c1 || c2 || c3)) || f.agu_stall) && !f.squash;
}

namespace {

// What the stages ask of an instruction word with the decoder (sr and omr
// as after reset, no extension word): it depends on the word's low 24 bits
// and the bound type's derivative alone, and the same few words are asked
// about cycle after cycle, so the answers are kept in a small table keyed
// by both (key: word + 1, 0 for an empty entry).
struct word_facts_entry {
    uint32_t key;
    uint32_t derivative;
    pipe_word_facts facts;
};

pipe_word_facts decode_facts(uint32_t word, uint32_t derivative) {
    decoded_insn d{};
    d.opcode = int32_t(word);
    uint32_t illegal = 0;
    core_decode_insn_on(d, 0x300, 0, derivative, &illegal);
    pipe_word_facts f{.kind = d.kind, .flags = d.flags, .moved_out_rn = 0};
    // The address register a move takes as its source (r0-r7), 0 none.
    for (int k : {0, 2}) {
        const insn_operand &o = d.move_operand[k];
        if (o.mode == opm_register && o.reg >= reg_r0 && o.reg <= reg_r7) {
            f.moved_out_rn = uint8_t(o.reg);
            break;
        }
    }
    return f;
}

} // namespace

pipe_word_facts pipe_word_facts_of(uint32_t word) {
    const uint32_t w = word & 0xffffff;
    const uint32_t derivative = cur_dev_type ? cur_dev_type->deriv_bit : 0;
    thread_local word_facts_entry table[256];
    word_facts_entry &e = table[(w * 0x9e3779b1u) >> 24];
    if (e.key != w + 1 || e.derivative != derivative) {
        e.facts = decode_facts(w, derivative);
        e.key = w + 1;
        e.derivative = derivative;
    }
    return e.facts;
}

bool pipe_two_word_insn(uint32_t word) {
    return (pipe_word_facts_of(word).flags & insn_flag_two_word) != 0;
}

bool pipe_bit_test_call_word(uint32_t word) {
    const int32_t k = pipe_word_facts_of(word).kind;
    return k == insn_jsclr || k == insn_jsset || k == insn_bsclr || k == insn_bsset;
}

bool pipe_vector_ending_word(uint32_t word) {
    const pipe_word_facts d = pipe_word_facts_of(word);
    switch (d.kind) {
    case insn_jsclr: case insn_jsset: case insn_bsclr: case insn_bsset:
        return true;
    case insn_jmp: case insn_jsr: case insn_bra: case insn_bsr: case insn_jclr: case insn_jset:
    case insn_brclr: case insn_brset: case insn_do: case insn_dor: case insn_doforever:
    case insn_dorforever:
        return false;
    default:
        return (d.flags & insn_flag_two_word) != 0;
    }
}
