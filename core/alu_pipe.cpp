// The data ALU stage of the cycle-accurate model.
//
// Inputs: the operation `aluop_x` and its operand latch `opnd_x`, the status
// word `alu_sr`, the norm direction (`alu_pa_x` or `sig.alu_norm_left` left,
// `alu_pb_x` or `sig.alu_norm_right` right), the idle signal `alu_skip_x` and
// the two flag-suppression signals.  Outputs: the result words, the forwarded
// operands of the operation in stage 2 and of the pending moves, and the
// flag report.
#include "core/alu_pipe.h"
#include "core/alu_exec.h"

#include <initializer_list>

namespace {

constexpr uint32_t reg_whole_a = 1, reg_whole_b = 5; // core_reg numbers of a and b

const alu_op_row &row_of(uint32_t op) {
    return core_alu_ops[op < alu_op_count ? op : 0];
}

struct acc_codes {
    uint32_t whole, mid, low, reg_whole;
};
constexpr acc_codes codes_a = {
    .whole = alu_reg_a, .mid = alu_reg_a1, .low = alu_reg_a0, .reg_whole = reg_whole_a};
constexpr acc_codes codes_b = {
    .whole = alu_reg_b, .mid = alu_reg_b1, .low = alu_reg_b0, .reg_whole = reg_whole_b};

// The operand reads of stage 2 that the result replaces: those that the
// model does not make from the registers while this result is pending.
void forward_operands(cycle_ctx *ctx, const acc_codes &k) {
    const alu_decoded &d = ctx->aluop_2;
    uint32_t flags = row_of(d.op).flags;
    uint32_t *o = ctx->opnd_2;
    bool nodst = d.d_in == 0 || (d.d_in == k.whole && (flags & alu_f_acc_src));
    bool loads = d.d_in == k.whole && (flags & (alu_f_compare | alu_f_acc_src));
    bool writes = d.d_out == k.whole || d.d_out == k.mid;
    // An operation whose accumulator input is the other accumulator (clb
    // a,b reads a) takes that one, not this result.
    bool other_in = d.d_in != 0 && d.d_in != k.whole && d.d_in != k.mid && d.d_in != k.low;
    if ((writes && !nodst && !other_in) || loads) {
        o[opnd_dst_low] = ctx->alu_res_lsp;
        o[opnd_dst_mid] = ctx->alu_res_msp;
        o[opnd_dst_ext] = ctx->alu_res_ext;
    }
    if (d.s1 == k.whole || d.s2 == k.whole) {
        o[opnd_src_low] = ctx->alu_res_lsp;
        o[opnd_src_mid] = ctx->alu_res_msp;
        o[opnd_src_ext] = ctx->alu_res_ext;
    }
    if (d.s1 == k.mid) o[opnd_src_mid] = ctx->alu_res_msp;
    if (d.s2 == k.low) o[opnd_src_low] = ctx->alu_res_lsp;
    // The register form of insert with a1 (b1) as its data word: stage 2
    // does not read it while this result is pending (pipe_dalu_first).
    if (d.s2 == k.mid) o[opnd_src_low] = ctx->alu_res_msp;
}

void put_whole(cycle_ctx *ctx, uint32_t *latch) {
    latch[0] = ctx->alu_res_lsp;
    latch[1] = ctx->alu_res_msp;
    latch[2] = ctx->alu_res_ext;
}

// The pending moves P1..P3 (words 1..3 of `pending_move`) that name the
// accumulator just computed take the result from the move data latches.
// Checked in the order P3, P1, P2; a later check overwrites.
void forward_moves(cycle_ctx *ctx, const acc_codes &k, bool dest_whole) {
    auto whole = [&](uint32_t p) { return p == k.whole || p == k.reg_whole; };
    uint32_t p1 = ctx->pending_move[1], p2 = ctx->pending_move[2], p3 = ctx->pending_move[3];
    if (whole(p3) || (p3 == k.mid && dest_whole))
        put_whole(ctx, ctx->move_latch_a);
    else if (p3 == k.mid)
        ctx->move_latch_a[1] = ctx->alu_res_msp;
    if (whole(p1))
        put_whole(ctx, ctx->move_latch_b);
    else if (p1 == k.mid)
        ctx->move_latch_b[1] = ctx->alu_res_msp;
    if (whole(p2))
        put_whole(ctx, ctx->move_latch_a);
    else if (p2 == k.low)
        ctx->move_latch_b[0] = ctx->alu_res_lsp;
}

void clear_report(cycle_ctx *ctx) {
    ctx->alu_ccr_mask = 0;
    ctx->sig.alu_ccr_any = 0;
    ctx->sig.alu_c_upd = ctx->sig.alu_v_upd = ctx->sig.alu_v_val = 0;
    ctx->sig.alu_l_set = 0;
}

} // namespace

void core_alu_pipeline_setup(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    const alu_decoded &dec = ctx->aluop_d;
    uint32_t flags = row_of(dec.op).flags;
    s.op_div_d = dec.op == alu_div;
    s.op_max_d = s.op_k46_d = dec.op == alu_max || dec.op == alu_maxm;
    s.op_f40_d = (flags & alu_f_logical) != 0;
    s.op_f20_d = (flags & alu_f_shifter) != 0;
    s.op_imm_d = (flags & (alu_f_short | alu_f_long)) != 0;
    s.op_shimm_d = (flags & alu_f_pow2) != 0;
    s.op_nodst_d = dec.d_in == 0;
    s.op_ld_a_d = s.op_ld_b_d = 0;
    if (dec.d_in == alu_reg_a || dec.d_in == alu_reg_b) {
        uint8_t &ld = dec.d_in == alu_reg_a ? s.op_ld_a_d : s.op_ld_b_d;
        if (flags & alu_f_compare) ld = 1;
        if (flags & alu_f_acc_src) ld = 1, s.op_nodst_d = 1;
    }
    s.op_dst_a_d = dec.d_out == alu_reg_a1 || dec.d_out == alu_reg_a;
    s.op_dst_b_d = dec.d_out == alu_reg_b1 || dec.d_out == alu_reg_b;

    s.op_s1_a1_d = dec.s1 == alu_reg_a1;
    s.op_s1_b1_d = dec.s1 == alu_reg_b1;
    s.op_s1_x0_d = dec.s1 == alu_reg_x0;
    s.op_s1_x1_d = dec.s1 == alu_reg_x1 || dec.s1 == alu_reg_x;
    s.op_s1_y0_d = dec.s1 == alu_reg_y0;
    s.op_s1_y1_d = dec.s1 == alu_reg_y1 || dec.s1 == alu_reg_y;
    s.op_s2_a0_d = dec.s2 == alu_reg_a0;
    s.op_s2_b0_d = dec.s2 == alu_reg_b0;
    s.op_s2_x0_d = dec.s2 == alu_reg_x0 || dec.s1 == alu_reg_x;
    s.op_s2_x1_d = dec.s2 == alu_reg_x1;
    s.op_s2_y0_d = dec.s2 == alu_reg_y0 || dec.s1 == alu_reg_y;
    s.op_s2_y1_d = dec.s2 == alu_reg_y1;
    s.op_src_acca_d = dec.s1 == alu_reg_a || dec.s2 == alu_reg_a;
    s.op_src_accb_d = dec.s1 == alu_reg_b || dec.s2 == alu_reg_b;
}

void core_alu_pipeline_stage(cycle_ctx *ctx) {
    const alu_decoded &d = ctx->aluop_x;
    if (d.op == alu_move) return;
    if (d.op >= alu_op_count) { // a corrupted latch (restored state) executes nothing
        clear_report(ctx);
        return;
    }
    alu_ctx &c = ctx->alu;
    c = {};
    c.dst_low = ctx->opnd_x[opnd_dst_low];
    c.dst_mid = ctx->opnd_x[opnd_dst_mid];
    c.dst_ext = ctx->opnd_x[opnd_dst_ext];
    c.src_low = ctx->opnd_x[opnd_src_low];
    c.src_mid = ctx->opnd_x[opnd_src_mid];
    c.src_ext = ctx->opnd_x[opnd_src_ext];
    c.plus = d.plus;
    c.dest_code = d.d_out;
    // The direction comes with the operation (pa/pb latches) or from the
    // model's normalisation signals; either source may drive it.
    c.norm_left = ctx->alu_pa_x != 0 || ctx->sig.alu_norm_left;
    c.norm_right = ctx->alu_pb_x != 0 || ctx->sig.alu_norm_right;
    alu_shape_source(d, c);
    if (ctx->sig.alu_skip_x) {
        clear_report(ctx);
        return;
    }
    c.dst_low &= ~0xFFu, c.dst_mid &= ~0xFFu, c.src_low &= ~0xFFu, c.src_mid &= ~0xFFu;
    uint32_t image = ctx->alu_sr;
    const alu_op_row &row = core_alu_ops[d.op];
    row.run(c, image);
    ctx->alu_res_lsp = c.res_low;
    ctx->alu_res_msp = c.res_mid;
    ctx->alu_res_ext = c.res_ext;

    for (const acc_codes *k : {&codes_a, &codes_b}) {
        if (c.dest_code != k->whole && c.dest_code != k->mid) continue;
        forward_operands(ctx, *k);
        forward_moves(ctx, *k, c.dest_code == k->whole);
    }

    if (ctx->sig.alu_k3_x && ctx->sig.alu_nb11_x) {
        clear_report(ctx);
        return;
    }
    uint32_t m = row.ccr_mask;
    ctx->alu_ccr_mask = m & 0xBE;
    ctx->alu_ccr_val = image & 0xFF;
    ctx->sig.alu_ccr_any = m != 0;
    ctx->sig.alu_v_upd = (m & ccr_v) != 0;
    ctx->sig.alu_v_val = (image & ccr_v) != 0;
    ctx->sig.alu_c_upd = (m & ccr_c) != 0;
    ctx->sig.alu_c_val = (image & ccr_c) != 0;
    ctx->sig.alu_l_set = (image & ccr_l) != 0;
}
