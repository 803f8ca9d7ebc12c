// The first half-cycle of the data-ALU pipeline (phase 0x1100).
//
// In this order: the register decoders, the limit requests and signs of
// the move sources, the input latches with the decode of a new operation,
// the accumulator classes, the 16-bit mode and scaling mode, the stage
// latches of the interlock, the limit decision from the ALU result, the
// move data words driven from the sources, the stage-2 and stage-3
// latches with the operand reads of stage 2, the move code stages, the
// signs and values of data moved into registers, the move hazards and the
// scaled source values.  The order is behaviour: a step reads what the
// steps before it wrote.
//
// The hold path (the first half held, mcdis0) leaves out the input
// latches, the decode and the move code stages; its stage latches move
// only while the data ALU itself asked for the hold (hold_req_dalu).
#include "core/alu_pipe.h"
#include "core/core_regs.h"
#include "pipeline/cw_bits.h"
#include "pipeline/pipe_dalu_impl.h"
#include "pipeline/pipe_stack.h"

namespace {

// The register reads of stage 2 into opnd_2 (the operation in aluop_2).
// An accumulator that the operation one stage ahead writes (fwd) is not
// read: the data ALU stage forwards its result into opnd_2.
void read_operands(cycle_ctx *ctx, bool fwd_a, bool fwd_b) {
    const cycle_dalu_signals &d = ctx->sig.dalu;
    uint32_t *o = ctx->opnd_2;
    if (d.op_s2_x0_1) o[opnd_src_low] = core_read_reg(reg_x0);
    if (d.op_s2_x1_1) o[opnd_src_low] = core_read_reg(reg_x1);
    if (d.op_s2_y0_1) o[opnd_src_low] = core_read_reg(reg_y0);
    if (d.op_s2_y1_1) o[opnd_src_low] = core_read_reg(reg_y1);
    if (d.op_s1_x0_1) o[opnd_src_mid] = core_read_reg(reg_x0);
    if (d.op_s1_x1_1) o[opnd_src_mid] = core_read_reg(reg_x1);
    if (d.op_s1_y0_1) o[opnd_src_mid] = core_read_reg(reg_y0);
    if (d.op_s1_y1_1) o[opnd_src_mid] = core_read_reg(reg_y1);
    if (d.op_imm_1 || d.op_shimm_1) {
        uint32_t imm = ctx->lat.sw.alu_imm;
        // The power of two's count comes as the word holds it, or through
        // the bus port's 16-bit placement at bits 8-13.
        if (d.op_shimm_1 && !(imm & 0xff)) imm >>= 8;
        // A shift count of 24 or more shifts the one out: 0.
        o[opnd_src_mid] = d.op_shimm_1 ? 0x800000u >> (imm & 0x1f) : imm;
    }
    struct acc_reads {
        uint32_t r0, r1, r2;
        bool rd, src_acc, s1_hi, s2_lo, fwd;
    };
    const acc_reads accs[2] = {
        {.r0 = reg_a0,
         .r1 = reg_a1,
         .r2 = reg_a2,
         .rd = ((d.op_dst_a_1 && !d.op_nodst_1) || d.op_ld_a_1) && !fwd_a,
         .src_acc = d.op_src_acca_1 && !fwd_a,
         .s1_hi = d.op_s1_a1_1 != 0,
         .s2_lo = d.op_s2_a0_1 != 0,
         .fwd = fwd_a},
        {.r0 = reg_b0,
         .r1 = reg_b1,
         .r2 = reg_b2,
         .rd = ((d.op_dst_b_1 && !d.op_nodst_1) || d.op_ld_b_1) && !fwd_b,
         .src_acc = d.op_src_accb_1 && !fwd_b,
         .s1_hi = d.op_s1_b1_1 != 0,
         .s2_lo = d.op_s2_b0_1 != 0,
         .fwd = fwd_b},
    };
    // The register form of insert takes its data word from a1 (b1) as S2,
    // which no decode flag names: read it from the operation record.
    const uint32_t s2 = ctx->aluop_2.s2;
    if (s2 == alu_reg_a1 && !fwd_a) o[opnd_src_low] = core_read_reg(reg_a1);
    if (s2 == alu_reg_b1 && !fwd_b) o[opnd_src_low] = core_read_reg(reg_b1);
    // cmpu's source code 1 names no register: it compares with 0, not
    // with what the latch held from the operation before.
    if (ctx->aluop_2.op == alu_cmpu && ctx->aluop_2.s1 == 0) o[opnd_src_mid] = 0;
    for (const acc_reads &k : accs) {
        if (k.src_acc) o[opnd_src_ext] = core_read_reg(k.r2);
        if (k.rd) o[opnd_dst_ext] = core_read_reg(k.r2);
        if ((k.s1_hi && !k.fwd) || k.src_acc) o[opnd_src_mid] = core_read_reg(k.r1);
        if (k.rd) o[opnd_dst_mid] = core_read_reg(k.r1);
        if ((k.s2_lo && !k.fwd) || k.src_acc) o[opnd_src_low] = core_read_reg(k.r0);
        if (k.rd) o[opnd_dst_low] = core_read_reg(k.r0);
    }
}

// The input latches of a new instruction and the decode of its data-ALU
// operation (full path only).
void enter_operation(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_dalu_signals &d = s.dalu;
    cycle_dalu_latches &w = ctx->lat.dalu;
    d.xdst_valid = d.xdst_valid_n;
    d.ydst_valid = d.ydst_valid_n;
    w.xdst_code_n = (d.alu_code_a_valid ? 0x10 : 0) | (w.alu_code_a & 0xf);
    d.xsrc_valid = (w.xsrc_code_n >> 4) & 1;
    w.ydst_code_n = (d.alu_code_b_valid ? 0x10 : 0) | (w.alu_code_b & 0xf);
    d.ysrc_valid = (w.ysrc_code_n >> 4) & 1;
    w.alu_fld_2 = w.alu_fld_1;
    w.alu_insn_2 = w.alu_insn_1;
    d.alu_k3_1 = cw_m(ctx, cw3("alu_k3"));
    d.alu_k3_3 = d.alu_k3_2;
    d.alu_nb11_1 = d.alu_k3_2 && !(w.alu_fld_3 & 0x800);
    if (d.alu_v0) {
        // Bits 0-10 and 12-13 of the packed opcode, bit 11 dropped, with
        // the kind of the operation above them.
        w.alu_fld_x = (w.alu_fld_3 & 0x7ff) | (w.alu_fld_3 & 0x3000) >> 1 |
                      uint32_t(d.alu_k3_2 && !d.alu_k0_2) << 13 | uint32_t(d.alu_k2_2) << 14 |
                      uint32_t(d.alu_k1_2) << 15 | uint32_t(d.alu_k0_2) << 16;
    }
    d.dbl_lsb_0 = cw_m(ctx, cw3("alu_lsb"));
    d.alu_k0_1 = cw_m(ctx, cw3("alu_byte")) && (w.alu_fld_1 & 0xff) != 0;
    d.alu_k1_1 = cw_m(ctx, cw3("alu_k1"));
    d.alu_k2_1 = cw_m(ctx, cw3("alu_k2"));
    d.alu_v1 = d.alu_v0;
    if (d.alu_v1) core_alu_decode(w.alu_insn_3, ctx->aluop_d);
    core_alu_pipeline_setup(ctx);
}

// The stage-1 latches an empty stage 1 (stage 3) leaves: the first half
// clears these second-half latches.
void clear_empty_stages(cycle_ctx *ctx) {
    cycle_dalu_signals &d = ctx->sig.dalu;
    cycle_dalu_latches &w = ctx->lat.dalu;
    if (!d.alu_v2n) {
        d.op_f40_1 = d.op_s2_a0_1 = d.op_s1_a1_1 = d.op_s2_b0_1 = d.op_s1_b1_1 = 0;
        d.op_s1_x0_1 = d.op_s2_x0_1 = d.op_s1_x1_1 = d.op_s2_x1_1 = 0;
        d.op_s1_y0_1 = d.op_s2_y0_1 = d.op_s1_y1_1 = d.op_s2_y1_1 = 0;
        d.op_src_acca_1 = d.op_src_accb_1 = d.op_ld_a_1 = d.op_ld_b_1 = 0;
        d.op_imm_1 = d.op_shimm_1 = d.op_nodst_1 = 0;
        d.op_dst_a_1 = d.op_dst_b_1 = d.op_f20_1 = d.op_k46_1 = 0;
    }
    if (!d.alu_v3n) d.op_k46_3 = d.op_f20_3 = d.op_dst_b_3 = d.op_dst_a_3 = 0;
    if (!d.alu_v3n) dalu_zero(w.opnd_3);
    if (!d.alu_v2n) dalu_zero(w.aluop_1);
    if (!d.alu_v3n) dalu_zero(w.aluop_3);
}

// Stage 2 (with the operand reads) and stage 3 of the first half.
void advance_stages(cycle_ctx *ctx, bool adv) {
    cycle_signals &s = ctx->sig;
    cycle_dalu_signals &d = s.dalu;
    cycle_dalu_latches &w = ctx->lat.dalu;

    bool fwd_a = d.op_dst_a_3 && d.alu_v3n && !d.alu_k3_6 && !d.op_k46_3;
    bool fwd_b = d.op_dst_b_3 && d.alu_v3n && !d.alu_k3_6 && !d.op_k46_3;

    bool st2 = adv && d.alu_v2n;
    if (st2) {
        d.alu_k3_5 = d.alu_k3_4;
        d.alu_nb11_3 = d.alu_nb11_2;
        d.alu_q_2 = d.alu_q_1;
        d.op_dst_a_2 = d.op_dst_a_1;
        d.op_dst_b_2 = d.op_dst_b_1;
        d.op_f20_2 = d.op_f20_1;
        d.op_k46_2 = d.op_k46_1;
    }
    if (!st2 && !d.alu_v2) d.op_k46_2 = d.op_f20_2 = d.op_dst_a_2 = d.op_dst_b_2 = 0;
    if (st2 && d.alu_q_3 && !d.alu_q_1) d.op_k46_2 = d.op_f20_2 = 0;
    if (st2)
        ctx->aluop_2 = w.aluop_1;
    else if (!d.alu_v2)
        dalu_zero(ctx->aluop_2);
    if (st2) {
        d.alu_pa_3 = d.alu_pa_2;
        d.alu_pb_3 = d.alu_pb_2;
        read_operands(ctx, fwd_a, fwd_b);
    }

    bool st3 = adv && d.alu_v3n;
    if (st3) {
        d.alu_k3_7 = d.alu_k3_6;
        if (s.alu_exec) s.alu_k3_x = d.alu_k3_7;
        d.alu_nb11_5 = d.alu_nb11_4;
        if (s.alu_exec) s.alu_nb11_x = d.alu_nb11_5;
    }
    bool skip = d.alu_skip_in && d.alu_k3_7;
    if (st3) {
        d.alu_skip_5 = skip;
        if (s.alu_exec) s.alu_skip_x = d.alu_skip_5;
        d.alu_q_4 = d.alu_q_3;
        d.op_dst_a_4 = d.op_dst_a_3;
        d.op_dst_b_4 = d.op_dst_b_3;
        d.op_f20_4 = d.op_f20_3;
        d.op_k46_4 = d.op_k46_3;
    }
    if (!st3 && !d.alu_v3) d.op_k46_4 = d.op_f20_4 = d.op_dst_b_4 = d.op_dst_a_4 = 0;
    if (st3) {
        memcpy(w.opnd_4, w.opnd_3, sizeof w.opnd_4);
        w.aluop_4 = w.aluop_3;
    } else if (!d.alu_v3) {
        dalu_zero(w.opnd_4);
        dalu_zero(w.aluop_4);
    }
    if (s.alu_exec) {
        memcpy(ctx->opnd_x, w.opnd_4, sizeof ctx->opnd_x);
        ctx->aluop_x = w.aluop_4;
    }
    if (st3) {
        d.alu_pa_5 = d.alu_pa_4;
        d.alu_pb_5 = d.alu_pb_4;
    }
}

// The source and destination stages of the move codes (full path only).
void advance_move_codes(cycle_ctx *ctx) {
    cycle_dalu_signals &d = ctx->sig.dalu;
    cycle_dalu_latches &w = ctx->lat.dalu;
    if ((w.xsrc_code_n | w.ysrc_code_n) & 0x10) {
        w.xsrc_code = w.xsrc_code_n & 0xf;
        d.xsrc = d.xsrc_next;
        w.ysrc_code = w.ysrc_code_n & 0xf;
        d.ysrc = d.ysrc_next;
        d.dbl_lsb_2 = d.dbl_lsb_1;
        d.ysc_up_lsb = d.dbl_lsb_1 && (w.alu_fld_3 & 0x10);
    }
    if (d.xdst_valid_n || d.ydst_valid_n) {
        w.xdst_code_d = w.xdst_code & 0xf;
        d.xdst = d.xdst_next;
        w.ydst_code_d = w.ydst_code & 0xf;
        d.ydst = d.ydst_next;
    }
}

// The move data words driven from the sources formed by the last second
// half.  A 16-bit value of an accumulator that is negative fills bits
// 16-23 with ones; a plain register (codes 4-13) or a positive value
// leaves them 0; a2 and b2 go out whole.
void drive_move_data(cycle_ctx *ctx, bool xsgn, bool ysgn) {
    const cycle_dalu_signals &d = ctx->sig.dalu;
    const cycle_dalu_latches &w = ctx->lat.dalu;
    cycle_latches &l = ctx->lat;
    bool x16 = d.xsrc_to_xdb && d.data16 && !d.xsrc_ext;
    bool g16x = d.xsrc_to_alt && d.data16 && !d.xsrc_ext;
    bool y16 = d.ysrc_to_ydb && d.data16 && !d.ysrc_ext;
    bool g16y = d.ysrc_to_alt && d.data16 && !d.ysrc_ext;
    bool xplain = x16 && (d.xsrc_nofill || !xsgn);
    bool yplain = y16 && (d.ysrc_nofill || !ysgn);
    bool gplain = (g16x && (d.xsrc_nofill || !xsgn)) || (g16y && (d.ysrc_nofill || !ysgn));
    auto half = [](uint32_t v, bool plain) { return (v & 0xffff) | (plain ? 0 : 0xff0000); };
    if (x16) l.x_data_in = half(w.xsrc_data, xplain);
    if (y16) l.y_data_in = half(w.ysrc_data, yplain);
    if (d.xsrc_to_xdb && (!d.data16 || d.xsrc_ext)) l.x_data_in = w.xsrc_data;
    if (d.ysrc_to_ydb && (!d.data16 || d.ysrc_ext)) l.y_data_in = w.ysrc_data;
    if (g16x) l.alt_data_in = half(w.xsrc_data, gplain);
    if (g16y) l.alt_data_in = half(w.ysrc_data, gplain);
    if (d.xsrc_to_alt && (!d.data16 || d.xsrc_ext)) l.alt_data_in = w.xsrc_data;
    if (d.ysrc_to_alt && (!d.data16 || d.ysrc_ext)) l.alt_data_in = w.ysrc_data;
}

template <bool full>
void dalu_first(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_dalu_signals &d = s.dalu;
    cycle_dalu_latches &w = ctx->lat.dalu;
    const bool adv = full || s.hold_req_dalu;

    pipe_decode_xsrc(ctx);
    pipe_decode_xdst(ctx);
    d.xdst_wr = dalu_write_enables{};
    pipe_decode_ysrc(ctx);
    pipe_decode_ydst(ctx);
    d.ydst_wr = dalu_write_enables{};

    // Limit requests that the register path of the last second half made.
    bool xpos = d.xlim_pos_reg || d.xlim_pos_hold, xneg = d.xlim_neg_reg || d.xlim_neg_hold;
    bool ypos = d.ylim_pos_reg || d.ylim_pos_hold, yneg = d.ylim_neg_reg || d.ylim_neg_hold;
    bool lng = d.long_src;
    if (xneg) d.xlim_nneg = 0;
    if (yneg) d.ylim_nneg = 0;
    if ((ypos && lng) || (yneg && !lng)) d.ylim_top = 1;
    if ((ypos && !lng) || (yneg && lng)) d.ylim_low0 = 0;

    bool xsgn = d.xsrc_fwd ? d.res_sign : d.xsrc_sign;
    bool ysgn = d.ysrc_fwd_acc ? d.res_sign : d.ysrc_sign;

    d.alu_v0 = dalu_stage2_valid(d, ctx->lat.dalu);
    if (!s.alu_exec) {
        dalu_zero(ctx->opnd_x);
        dalu_zero(ctx->aluop_x);
        ctx->alu_ccr_mask = 0;
        s.alu_ccr_any = s.alu_l_set = s.alu_c_upd = s.alu_v_upd = s.alu_v_val = 0;
    }
    // rti's status word reaches sr before the data-ALU stage has run the
    // operation of the instruction just before it (the stack writes the
    // popped word again in the two cycles after, over that operation's
    // flags): the operation runs under the status it was issued with.
    if (!(s.dp.stk_pop_port & (pipe_stack_sr_due | pipe_stack_sr_due2)))
        ctx->alu_sr = dalu_side(ctx)->regs[reg_sr];

    // Forwarded limit: the move reads the accumulator the ALU writes.
    bool xfwd = d.xsrc_fwd && !d.dalu_stall_s, yfwd = d.ysrc_fwd && !d.dalu_stall_s;
    if (!xfwd && !xneg) d.xlim_nneg = 1;
    if (!yfwd && !yneg) d.ylim_nneg = 1;
    bool ylong = yfwd && lng, yshort = yfwd && !lng;
    if (!ylong && !yshort && (!ypos || !lng) && (!yneg || lng)) d.ylim_top = 0;
    if (!ylong && !yshort && (!ypos || lng) && (!yneg || !lng)) d.ylim_low0 = 1;

    d.dalu_stall_ext = 0;
    dalu_result_tests(ctx);
    d.alu_c_out = s.alu_c_val;
    d.alu_c_upd_out = s.alu_c_upd;

    if constexpr (full) enter_operation(ctx);
    // The entering codes and the destination codes just latched.
    const dalu_classes cls = dalu_classify(ctx);
    if constexpr (full) d.mv_acc_1 = d.mv_uses_a_s || d.mv_uses_b_s;

    if (adv) d.data16 = ctx->roll_state == 2 ? 0 : d.sr_b17;
    d.dalu_nfmt = !(d.data16 && d.alu_v1 && !s.op_shimm_d);
    if (adv) {
        bool b10 = d.sr_b10, b11 = d.sr_b11;
        if (d.sr_from_bfu) {
            b10 = (ctx->lat.sw.bfu_result >> 10) & 1;
            b11 = (ctx->lat.sw.bfu_result >> 11) & 1;
        }
        d.scale_down = b10 && !b11;
        d.scale_up = !b10 && b11;
        d.ylim_pos_fwd = d.res_pos_ovf && d.ysrc_fwd;
        d.ylim_neg_fwd = d.res_neg_ovf && d.ysrc_fwd;
        d.xlim_pos_fwd = d.res_pos_ovf && d.xsrc_fwd;
        d.xlim_neg_fwd = d.res_neg_ovf && d.xsrc_fwd;
    }

    // Stage latches of the interlock.
    if (adv) {
        d.alu_v2 = d.alu_v2n;
        d.alu_v3 = d.alu_v3n;
        d.mv_acc_3 = d.mv_acc_2;
        d.mv_acc_5 = d.mv_acc_4;
        d.alu_rdy_4 = d.alu_rdy_3;
        s.dalu_stall = d.dalu_hz_a || d.dalu_hz_b;
    }
    d.dalu_clear_3 = adv ? s.hold_req_dalu : 0;
    d.dalu_busy_4 = adv ? d.dalu_clear_4 : 0;
    if (adv) {
        d.alu_rdy_2 = d.alu_rdy_1 && (d.alu_rdy_4 || !d.dalu_busy_4);
        d.dalu_clear_1 = d.dalu_pend_c && !d.dalu_hz_a && !d.dalu_hz_b;
    }
    d.dalu_mv_hz2 = ((cls.uses_a && cls.dst_a) || (cls.uses_b && cls.dst_b)) && !s.hold_req_dalu &&
                    (!s.mcdis1 || d.dalu_clear_3);
    if (adv) d.scl_hit_4 = d.scl_hit_3;

    // Limit decision from the ALU result for a forwarded source.
    bool ovf = dalu_result_overflows(d);
    bool neg = (ctx->alu_res_ext >> 7) & 1;
    bool respos = !neg && ovf, resneg = neg && ovf;
    bool xlimpos = (respos && xfwd) || xpos;
    bool ylimpos = (respos && yfwd) || ypos;
    if (ylong) d.ylim_top = respos;
    if (yshort) d.ylim_low0 = !respos;
    if (xfwd) d.xlim_nneg = !resneg;
    if (yfwd) d.ylim_nneg = !resneg;
    if (yshort) d.ylim_top = resneg;
    if (ylong) d.ylim_low0 = !resneg;

    if (adv) {
        d.mv_limited_2 = d.mv_limited_1;
        d.mv_limited_4 = d.mv_limited_3;
    }
    d.ccr_l_set = d.mv_limited_4 || s.alu_l_set || (s.alu_v_val && s.alu_v_upd);

    // Bounds now; the scaled value (step below) only where none applies.
    const dalu_limit xlim = {.pos = xlimpos, .nneg = d.xlim_nneg != 0, .top = false, .low0 = false};
    const dalu_limit ylim = {
        .pos = ylimpos, .nneg = d.ylim_nneg != 0, .top = d.ylim_top != 0, .low0 = d.ylim_low0 != 0};
    if (!xlim.nneg || xlim.pos) w.xlim_out = dalu_x_output(w.xlim_out, 0, xlim, {}, false);
    if (!ylim.nneg || ylim.pos) w.ylim_out = dalu_y_output(w.ylim_out, 0, ylim, {}, false);

    drive_move_data(ctx, xsgn, ysgn);
    clear_empty_stages(ctx);

    // Interlock terms.
    d.dalu_mv_hz =
        d.alu_v2n && ((cls.uses_a && d.op_dst_a_1) || (cls.uses_b && d.op_dst_b_1));
    d.dalu_hold = (cls.uses_a && d.op_dst_a_1 && d.alu_v1_go) ||
                  (cls.uses_b && d.op_dst_b_1 && d.alu_v1_go) ||
                  (cls.uses_a && cls.dst_a && !s.mcdis1) || (cls.uses_b && cls.dst_b && !s.mcdis1) ||
                  (d.dalu_in_use && d.dalu_in_term) || (d.dalu_use_a && cls.dst_a_low) ||
                  (d.dalu_use_b && cls.dst_b_low) || !d.alu_rdy_2;

    advance_stages(ctx, adv);
    dalu_ccr_idle(ctx);

    if constexpr (full) advance_move_codes(ctx);
    dalu_route_moves(ctx);
    dalu_move_hazards(ctx);

    if (adv) {
        // The scaling bit of the high word the move reads.
        const cycle_side *side = dalu_side(ctx);
        auto test = [&](uint32_t v) {
            unsigned hi = d.scale_up ? 21 : d.scale_down ? 23 : 22;
            return (((v >> hi) ^ (v >> (hi - 1))) & 1) != 0;
        };
        d.scl_hit_2 = d.scl_en_1 && ((test(side->regs[reg_a1]) && d.mv_reads_a) ||
                                     (test(side->regs[reg_b1]) && d.mv_reads_b));
    }

    const dalu_shift xsel = {.up = d.xsc_up != 0, .none = d.xsc_none != 0, .down = d.xsc_down != 0,
                             .lsb = false};
    const dalu_shift ysel = {.up = d.ysc_up != 0, .none = d.ysc_none != 0, .down = d.ysc_down != 0,
                             .lsb = d.ysc_up_lsb != 0};
    if (!xlimpos && d.xlim_nneg) w.xlim_out = dalu_x_output(w.xlim_out, w.xsh_in, xlim, xsel, d.data16);
    if (!ylimpos && d.ylim_nneg) w.ylim_out = dalu_y_output(w.ylim_out, w.ysh_in, ylim, ysel, d.data16);
}

} // namespace

void pipe_dalu_first(cycle_ctx *ctx) {
    dalu_first<true>(ctx);
}

void pipe_dalu_first_hold(cycle_ctx *ctx) {
    dalu_first<false>(ctx);
}
