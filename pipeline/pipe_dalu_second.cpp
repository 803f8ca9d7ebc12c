// The second half-cycle of the data-ALU pipeline (phase 0x10200): the
// sign and values of data moved into registers, the move hazards, the
// code and opcode latches of the entering instruction, the stall
// bookkeeping, the stage-1, stage-2 and stage-3 latches, the execute
// stage, the result tests, then the write-backs and the move sources
// (pipe_dalu_write.cpp, pipe_dalu_source.cpp).
//
// The hold path (the second half held, mcdis1) takes no new codes and
// writes no move data into registers; its stages move and the ALU
// executes only while the hold is the data ALU's own (dalu_stall or
// dalu_clear_3).
#include "core/alu_pipe.h"
#include "pipeline/pipe_dalu_impl.h"

namespace {

// The code and opcode latches of the entering instruction (full path).
void enter_codes(cycle_ctx *ctx, const dalu_classes &cls) {
    cycle_dalu_signals &d = ctx->sig.dalu;
    cycle_dalu_latches &w = ctx->lat.dalu;
    d.xdst_valid_n = (w.xdst_code_n >> 4) & 1;
    d.ydst_valid_n = (w.ydst_code_n >> 4) & 1;
    w.xsrc_code_n = (d.alu_code_a_valid ? 0x10 : 0) | (w.alu_code_a & 0xf);
    pipe_decode_xsrc(ctx);
    w.ysrc_code_n = (d.alu_code_b_valid ? 0x10 : 0) | (w.alu_code_b & 0xf);
    pipe_decode_ysrc(ctx);
    // Bits 0-10 of the word, bits 12-14 moved down to 11-13.
    w.alu_fld_1 = (w.alu_op_word & 0x7ff) | (w.alu_op_word & 0x7000) >> 1;
    w.alu_fld_3 = w.alu_fld_2;
    w.alu_insn_1 = w.alu_op_word;
    w.alu_insn_3 = w.alu_insn_2;
    d.alu_k3_2 = d.alu_k3_1;
    d.dbl_lsb_1 = d.dbl_lsb_0;
    d.alu_k0_2 = d.alu_k0_1;
    d.alu_k1_2 = d.alu_k1_1;
    d.alu_k2_2 = d.alu_k2_1;
    d.mv_uses_a_s = cls.uses_a;
    d.mv_uses_b_s = cls.uses_b;
}

// Stall bookkeeping and the valid flags of stages 1-3.
void stall_bookkeeping(cycle_ctx *ctx, bool adv, const dalu_classes &cls) {
    cycle_signals &s = ctx->sig;
    cycle_dalu_signals &d = s.dalu;
    cycle_dalu_latches &w = ctx->lat.dalu;
    if (adv) {
        d.ylim_pos_hold = d.ylim_pos_fwd && s.dalu_stall;
        d.ylim_neg_hold = d.ylim_neg_fwd && s.dalu_stall;
        d.xlim_pos_hold = d.xlim_pos_fwd && s.dalu_stall;
        d.xlim_neg_hold = d.xlim_neg_fwd && s.dalu_stall;
        d.alu_k3_4 = d.alu_k3_3;
        d.alu_nb11_2 = d.alu_nb11_1;
        d.alu_v2n = d.alu_v1 && !d.dalu_clear_1 && !s.dalu_stall;
        d.alu_v1_go = d.alu_v1 && !s.dalu_stall;
        d.alu_v3n = d.alu_v2;
        d.alu_v3c = d.alu_v3;
    }
    if (!d.alu_v2) d.op_k46_2 = d.op_f20_2 = d.op_dst_b_2 = d.op_dst_a_2 = 0;
    if (!d.alu_v3) {
        d.op_k46_4 = d.op_f20_4 = d.op_dst_b_4 = d.op_dst_a_4 = 0;
        dalu_zero(w.opnd_4);
        dalu_zero(w.aluop_4);
    }
    if (d.alu_v1 && adv) w.aluop_1 = ctx->aluop_d;
    if (!d.alu_v2) dalu_zero(ctx->aluop_2);
    if (adv) {
        d.alu_pa_2 = d.alu_pa_src;
        d.alu_pb_2 = d.alu_pb_src;
        d.mv_acc_2 = d.mv_acc_1;
        d.mv_acc_4 = d.mv_acc_3;
        d.alu_rdy_3 = d.alu_rdy_2;
        d.dalu_stall_s = s.dalu_stall;
        s.hold_req_dalu = d.dalu_clear_1;
    }
    d.dalu_clear_4 = adv ? d.dalu_clear_3 : 0;
    if (adv) d.dalu_in_use = d.alu_v1 || d.alu_v2 || d.mv_acc_1 || d.mv_acc_3;
    d.dalu_mv_hz2 = ((cls.uses_a && cls.dst_a) || (cls.uses_b && cls.dst_b)) && !s.hold_req_dalu &&
                    (!s.mcdis1 || d.dalu_clear_3);
    if (!s.dalu_stall && adv) d.dalu_pend_c = d.dalu_mv_hz2;
    if (adv) {
        d.scl_hit_3 = d.scl_hit_2;
        d.mv_limited_3 = d.mv_limited_2;
    }
}

// Stage 1 takes the decoded operation; the interlock terms (adv: the
// stage moves).
void stage_one(cycle_ctx *ctx, bool adv, const dalu_classes &cls) {
    cycle_signals &s = ctx->sig;
    cycle_dalu_signals &d = s.dalu;
    const bool take = d.alu_v1 && adv;
    // Bits 7 and 16 of the repacked opcode both set: a multiply form of
    // the byte operations, which keeps none of the operand controls.
    const bool q = !(((ctx->lat.dalu.alu_fld_x >> 7) & 1) && ((ctx->lat.dalu.alu_fld_x >> 16) & 1));
    if (take) {
        d.alu_q_1 = q;
        d.op_dst_a_1 = s.op_dst_a_d, d.op_dst_b_1 = s.op_dst_b_d;
        d.op_s1_x0_1 = s.op_s1_x0_d, d.op_s1_x1_1 = s.op_s1_x1_d, d.op_s2_x0_1 = s.op_s2_x0_d;
        d.op_s1_y0_1 = s.op_s1_y0_d, d.op_s1_y1_1 = s.op_s1_y1_d, d.op_s2_y0_1 = s.op_s2_y0_d;
        d.op_s2_y1_1 = s.op_s2_y1_d, d.op_s2_x1_1 = s.op_s2_x1_d, d.op_nodst_1 = s.op_nodst_d;
        d.op_src_acca_1 = s.op_src_acca_d, d.op_src_accb_1 = s.op_src_accb_d;
        d.op_s2_a0_1 = s.op_s2_a0_d, d.op_s2_b0_1 = s.op_s2_b0_d;
        d.op_s1_a1_1 = s.op_s1_a1_d, d.op_s1_b1_1 = s.op_s1_b1_d;
        d.op_ld_a_1 = s.op_ld_a_d, d.op_ld_b_1 = s.op_ld_b_d;
        d.op_imm_1 = s.op_imm_d, d.op_shimm_1 = s.op_shimm_d;
        d.op_f20_1 = s.op_f20_d, d.op_f40_1 = s.op_f40_d, d.op_k46_1 = s.op_k46_d;
    }
    if (!take && !d.alu_v2n) {
        d.op_dst_a_1 = d.op_dst_b_1 = 0;
        d.op_s1_x0_1 = d.op_s1_x1_1 = d.op_s2_x0_1 = 0;
        d.op_s1_y0_1 = d.op_s1_y1_1 = d.op_s2_y0_1 = 0;
        d.op_s2_y1_1 = d.op_s2_x1_1 = d.op_nodst_1 = 0;
        d.op_src_acca_1 = d.op_src_accb_1 = 0;
        d.op_s2_a0_1 = d.op_s2_b0_1 = d.op_s1_a1_1 = d.op_s1_b1_1 = 0;
        d.op_ld_a_1 = d.op_ld_b_1 = d.op_imm_1 = d.op_shimm_1 = 0;
        d.op_f20_1 = d.op_f40_1 = d.op_k46_1 = 0;
        dalu_zero(ctx->lat.dalu.aluop_1);
    }
    if (d.alu_q_2 && take && !q) {
        d.op_k46_1 = d.op_f20_1 = d.op_f40_1 = d.op_shimm_1 = d.op_imm_1 = 0;
        d.op_ld_b_1 = d.op_ld_a_1 = d.op_s1_b1_1 = d.op_s1_a1_1 = 0;
        d.op_s2_b0_1 = d.op_s2_a0_1 = d.op_src_accb_1 = d.op_src_acca_1 = 0;
    }

    if (adv) {
        d.dalu_use_a = d.op_f40_1 && d.alu_v1 && d.op_dst_a_1 && !s.dalu_stall;
        d.dalu_use_b = d.op_f40_1 && d.alu_v1 && d.op_dst_b_1 && !s.dalu_stall;
    }
    bool hz_b = (d.dalu_in_use && d.dalu_in_term) || (d.dalu_use_a && cls.dst_a_low) ||
                (d.dalu_use_b && cls.dst_b_low);
    if (adv) d.dalu_hz_b = hz_b && !d.dalu_clear_1;
    d.dalu_mv_hz = ((cls.uses_a && d.op_dst_a_1) || (cls.uses_b && d.op_dst_b_1)) && d.alu_v2n;
    if (adv) d.dalu_hz_a = d.dalu_mv_hz && !d.dalu_clear_1;
    bool mv_hz = (d.op_dst_a_1 && d.alu_v1_go && cls.uses_a) ||
                 (d.op_dst_b_1 && d.alu_v1_go && cls.uses_b);
    bool clash = cls.clash(s.mcdis1);
    if (adv) d.alu_rdy_1 = !(clash && (hz_b || mv_hz));
    d.dalu_hold = mv_hz || clash || hz_b || !d.alu_rdy_2;
}

// Stages 2 and 3 and the execute stage.
void stages_and_execute(cycle_ctx *ctx, bool adv) {
    cycle_signals &s = ctx->sig;
    cycle_dalu_signals &d = s.dalu;
    cycle_dalu_latches &w = ctx->lat.dalu;
    const bool st2 = d.alu_v2 && adv;
    if (st2) {
        d.alu_k3_6 = d.alu_k3_5;
        d.alu_nb11_4 = d.alu_nb11_3;
        d.alu_q_3 = d.alu_q_2;
        d.op_dst_a_3 = d.op_dst_a_2;
        d.op_dst_b_3 = d.op_dst_b_2;
        d.op_f20_3 = d.op_f20_2;
        d.op_k46_3 = d.op_k46_2;
        w.aluop_3 = ctx->aluop_2;
        d.alu_pa_4 = d.alu_pa_3;
        d.alu_pb_4 = d.alu_pb_3;
    }
    if (adv && d.alu_v2 && d.alu_q_4 && !d.alu_q_2) d.op_k46_3 = d.op_f20_3 = 0;
    if (!st2 && !d.alu_v3n) {
        d.op_k46_3 = d.op_f20_3 = d.op_dst_b_3 = d.op_dst_a_3 = 0;
        dalu_zero(w.opnd_3);
        dalu_zero(w.aluop_3);
    }

    s.alu_exec = d.alu_v3 && adv;
    if (s.alu_exec) {
        s.alu_k3_x = d.alu_k3_7;
        s.alu_nb11_x = d.alu_nb11_5;
        s.alu_skip_x = d.alu_skip_5;
        memcpy(ctx->opnd_x, w.opnd_4, sizeof ctx->opnd_x);
        ctx->aluop_x = w.aluop_4;
    } else {
        dalu_zero(ctx->opnd_x);
        dalu_zero(ctx->aluop_x);
        ctx->alu_ccr_mask = 0;
        s.alu_ccr_any = s.alu_l_set = s.alu_c_upd = s.alu_v_upd = s.alu_v_val = 0;
    }
    if (adv && d.alu_v3 && !d.op_f20_4) {
        ctx->alu_pa_x = d.alu_pa_5;
        ctx->alu_pb_x = d.alu_pb_5;
    }
    if (s.alu_exec) core_alu_pipeline_stage(ctx);
    // opnd_2 now holds what the data ALU forwarded.
    if (st2) memcpy(w.opnd_3, ctx->opnd_2, sizeof w.opnd_3);
}

template <bool full>
void dalu_second(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_dalu_signals &d = s.dalu;
    const bool adv = full || s.dalu_stall || d.dalu_clear_3;
    const bool go = full ? !d.dalu_clear_1 : (d.dalu_clear_3 && !d.dalu_clear_1);

    if constexpr (!full) {
        pipe_decode_xsrc(ctx);
        pipe_decode_xdst(ctx);
        pipe_decode_ysrc(ctx);
        pipe_decode_ydst(ctx);
        d.xdst_wr = dalu_write_enables{};
        d.ydst_wr = dalu_write_enables{};
    }

    dalu_route_moves(ctx);
    d.dalu_nfmt = !d.data16 || !d.alu_v1 || s.op_shimm_d;
    dalu_move_hazards(ctx);
    const dalu_classes cls = dalu_classify(ctx);

    if constexpr (full) enter_codes(ctx, cls);
    d.alu_v0 = dalu_stage2_valid(d, ctx->lat.dalu);

    stall_bookkeeping(ctx, adv, cls);
    stage_one(ctx, adv, cls);
    stages_and_execute(ctx, adv);

    // Result tests and the condition-code terms.
    dalu_ccr_idle(ctx);
    if (adv)
        d.dalu_stall_ext = s.dalu_stall && (d.alu_k3_5 || (!d.ccr_idle && d.dalu_in_term));
    dalu_result_tests(ctx);
    d.ccr_l_set = d.mv_limited_4 || s.alu_l_set || (s.alu_v_val && s.alu_v_upd);
    d.alu_c_out = s.alu_c_val;
    d.alu_c_upd_out = s.alu_c_upd;

    dalu_writes moved = {};
    if constexpr (full) moved = dalu_move_write_back(ctx);
    dalu_alu_write_back(ctx, adv, moved);
    dalu_move_sources(ctx, full, adv, go);
}

} // namespace

void pipe_dalu_second(cycle_ctx *ctx) {
    dalu_second<true>(ctx);
}

void pipe_dalu_second_hold(cycle_ctx *ctx) {
    dalu_second<false>(ctx);
}
