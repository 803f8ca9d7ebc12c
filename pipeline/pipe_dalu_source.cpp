// The move sources of the data-ALU pipeline, second half: each move reads
// its source register, or takes the ALU result when the executing
// operation writes the accumulator it reads (forwarding), judges whether
// an accumulator value must be limited, scales a whole-accumulator read
// and leaves the value the move drives onto its bus.
//
// Shifter words hold the 24-bit value in bits 1-24 with the bit above it
// in bit 25 and the bit below it in bit 0:
//
//     25        24 ..................... 1        0
//     above     value (24 bits)                   below
//
// so that scaling up takes bits 0-23, no scaling bits 1-24 and scaling
// down bits 2-25.  Limiting gives 0x7fffff or 0x800000 for a single move
// and 0xffffff or 0 for the low word of a long move (a or b as two words).
#include "core/core_regs.h"
#include "pipeline/pipe_dalu_impl.h"

namespace {

// Accumulator limit test from the register file: the value does not fit
// in 24 bits under the scaling mode.
struct acc_limit {
    bool pos, neg;
};
acc_limit limit_of(uint32_t ext, uint32_t hi, bool up, bool down) {
    bool sign = ext & 0x80;
    bool b23 = hi & 0x800000, b22 = hi & 0x400000;
    return {
        .pos = !sign && ((ext & 0x7f) != 0 || (b23 && !down) || (b22 && up)),
        .neg = sign && ((ext & 0x7f) != 0x7f || (!b23 && !down) || (!b22 && up)),
    };
}

// Which registers one side reads (accumulator parts from step 3, the x
// and y registers later) and which shifter load follows.
struct side_read {
    bool a0, a1, a2, b0, b1, b2;
};

// One move's source register read into `reg`.  The Y side reads a0 (b0)
// for the long form and a1 (b1) for the whole accumulator.
side_read read_accumulator_parts(const dalu_reg_flags &f, bool valid, bool reg_ok, bool y_side,
                                 uint32_t &reg) {
    side_read r = {};
    if (!valid || !reg_ok) return r;
    r.a0 = f.a0 || (y_side && f.a);
    r.a1 = f.a1 || f.acc_a || (!y_side && f.a);
    r.a2 = f.a2;
    r.b0 = f.b0 || (y_side && f.b);
    r.b1 = f.b1 || f.acc_b || (!y_side && f.b);
    r.b2 = f.b2;
    if (r.a0) reg = core_read_reg(reg_a0);
    if (r.a1) reg = core_read_reg(reg_a1);
    if (r.a2) reg = dalu_sext8(core_read_reg(reg_a2));
    if (r.b0) reg = core_read_reg(reg_b0);
    if (r.b1) reg = core_read_reg(reg_b1);
    if (r.b2) reg = dalu_sext8(core_read_reg(reg_b2));
    return r;
}

void read_data_regs(const dalu_reg_flags &f, bool valid, bool eq, uint32_t &reg) {
    if (!valid || eq) return;
    if (f.x0) reg = core_read_reg(reg_x0);
    if (f.x1) reg = core_read_reg(reg_x1);
    if (f.y0) reg = core_read_reg(reg_y0);
    if (f.y1) reg = core_read_reg(reg_y1);
}

inline uint32_t load(uint32_t sh, uint32_t v) {
    return (sh & 0x2000001) | ((v & 0xffffff) << 1);
}
inline uint32_t set_edges(uint32_t sh, uint32_t above, uint32_t below) {
    return (sh & 0x1fffffe) | (above & 1) << 25 | (below & 1);
}

// The shifter sources of one side.
struct shift_src {
    bool reg, ext, hi, lo;
};

// One side's shifter word: the value from the register read or the ALU
// result, with the bits around a high word from the accumulator it
// belongs to.
uint32_t fill_shifter(const cycle_ctx *ctx, uint32_t sh, const shift_src &src, const side_read &rd,
                      uint32_t reg) {
    const uint32_t *r = dalu_side(ctx)->regs;
    if (src.reg) sh = load(sh, reg);
    if (src.ext) sh = load(sh, dalu_sext8(ctx->alu_res_ext));
    if (src.hi) sh = load(sh, ctx->alu_res_msp);
    if (src.lo) sh = load(sh, ctx->alu_res_lsp);
    if (src.reg && rd.a1) sh = set_edges(sh, r[reg_a2], r[reg_a0] >> 23);
    if (src.reg && rd.b1) sh = set_edges(sh, r[reg_b2], r[reg_b0] >> 23);
    if (src.hi) sh = set_edges(sh, ctx->alu_res_ext, ctx->alu_res_lsp >> 23);
    return sh;
}

} // namespace

void dalu_move_sources(cycle_ctx *ctx, bool full, bool adv, bool go) {
    cycle_signals &s = ctx->sig;
    cycle_dalu_signals &d = s.dalu;
    cycle_dalu_latches &w = ctx->lat.dalu;
    const bool any_src = d.xsrc_valid || d.ysrc_valid;
    const bool on = any_src && go;
    if (full || adv) d.scl_en_1 = on;
    if (!on) {
        if (full || adv) d.mv_limited_1 = 0;
        return;
    }

    const cycle_side *side = dalu_side(ctx);
    const uint32_t *r = side->regs;
    const bool up = d.scale_up, down = d.scale_down;
    const acc_limit lim_a = limit_of(r[reg_a2], r[reg_a1], up, down);
    const acc_limit lim_b = limit_of(r[reg_b2], r[reg_b1], up, down);
    const dalu_reg_flags &xs = d.xsrc, &ys = d.ysrc;

    d.mv_reads_a = xs.acc_a || xs.a || ys.acc_a || ys.a;
    d.mv_reads_b = xs.acc_b || xs.b || ys.acc_b || ys.b;

    // The executing operation writes the accumulator a side reads.
    auto fwd_of = [&](const dalu_reg_flags &f) {
        return ((d.op_dst_a_4 && (f.a || f.acc_a || f.a0 || f.a1 || f.a2)) ||
                (d.op_dst_b_4 && (f.b || f.acc_b || f.b0 || f.b1 || f.b2))) &&
               d.alu_v3;
    };
    const bool x_fwd = fwd_of(xs), y_fwd = fwd_of(ys);
    const bool x_eq = d.xsrc_eq_xdst || d.xsrc_eq_ydst;
    const bool y_eq = d.ysrc_eq_xdst || d.ysrc_eq_ydst;
    const bool skip = d.alu_skip_5;
    // A skipped result, and the kinds that write conditionally, leave the
    // register to be read.
    const bool reg_late = (d.alu_k3_7 || d.op_k46_4) && d.alu_v3;
    const side_read xr = read_accumulator_parts(xs, d.xsrc_valid, !x_fwd || reg_late, false, w.xsrc_reg);
    const side_read yr = read_accumulator_parts(ys, d.ysrc_valid, !y_fwd || reg_late, true, w.ysrc_reg);

    const shift_src xsh = {
        .reg = !(x_fwd && !skip) && !x_eq,
        .ext = x_fwd && !skip && (xs.a2 || xs.b2),
        .hi = x_fwd && !skip && (xs.a || xs.b || xs.acc_a || xs.acc_b || xs.a1 || xs.b1),
        .lo = x_fwd && !skip && (xs.a0 || xs.b0)};
    const shift_src ysh = {
        .reg = !(y_fwd && !skip) && !y_eq,
        .ext = y_fwd && !skip && (ys.a2 || ys.b2),
        .hi = y_fwd && !skip && (ys.acc_a || ys.acc_b || ys.a1 || ys.b1),
        .lo = y_fwd && !skip && (ys.a || ys.b || ys.a0 || ys.b0)};

    const bool whole_ax = xs.acc_a || xs.a, whole_bx = xs.acc_b || xs.b;
    const bool whole_ay = ys.acc_a || ys.a, whole_by = ys.acc_b || ys.b;
    const bool reg_judged_x = !x_fwd || skip, reg_judged_y = !y_fwd || skip;
    d.xlim_pos_reg = reg_judged_x && ((whole_ax && lim_a.pos) || (whole_bx && lim_b.pos));
    d.xlim_neg_reg = reg_judged_x && ((whole_ax && lim_a.neg) || (whole_bx && lim_b.neg));
    d.ylim_pos_reg = reg_judged_y && ((whole_ay && lim_a.pos) || (whole_by && lim_b.pos));
    d.ylim_neg_reg = reg_judged_y && ((whole_ay && lim_a.neg) || (whole_by && lim_b.neg));

    // Only whole-accumulator reads are scaled; dbl_lsb_2 forces the Y side up.
    const bool acc_x = whole_ax || whole_bx, acc_y = whole_ay || whole_by;
    if (d.xsrc_valid) {
        d.xsc_up = acc_x && up;
        d.xsc_down = acc_x && down;
        d.xsc_none = !(acc_x && (up || down));
    }
    if (d.ysrc_valid) {
        d.ysc_up = (acc_y && up) || d.dbl_lsb_2;
        d.ysc_down = acc_y && down;
        d.ysc_none = !((acc_y && (up || down)) || d.dbl_lsb_2);
    }

    const bool xp = d.xlim_pos_reg || d.xlim_pos_hold, xn = d.xlim_neg_reg || d.xlim_neg_hold;
    const bool yp = d.ylim_pos_reg || d.ylim_pos_hold, yn = d.ylim_neg_reg || d.ylim_neg_hold;
    if (xn) d.xlim_nneg = 0;
    if (yn) d.ylim_nneg = 0;
    d.long_src = xs.a || xs.b;
    const bool lng = d.long_src;
    if ((yp && lng) || (yn && !lng)) d.ylim_top = 1;
    if ((yp && !lng) || (yn && lng)) d.ylim_low0 = 0;

    const bool used = dalu_result_overflows(d);
    const bool res_neg = (ctx->alu_res_ext >> 7) & 1;
    const bool n_ovf = used && !res_neg, o_ovf = used && res_neg;
    d.res_pos_ovf = n_ovf;
    d.res_neg_ovf = o_ovf;
    d.res_sign = res_neg;
    d.xsrc_ext = d.xsrc_valid && (xs.a2 || xs.b2);
    d.ysrc_ext = d.ysrc_valid && (ys.a2 || ys.b2);
    d.xsrc_nofill = d.xsrc_valid && w.xsrc_code >= 4 && w.xsrc_code <= 13;
    d.ysrc_nofill = d.ysrc_valid && w.ysrc_code >= 4 && w.ysrc_code <= 13;
    if (d.xsrc_valid) d.xsrc_sign = (whole_ax && s.a2_sign) || (whole_bx && s.b2_sign);
    if (d.ysrc_valid) d.ysrc_sign = (ys.acc_a && s.a2_sign) || (ys.acc_b && s.b2_sign);

    const bool live = d.alu_v3 && !skip;
    d.xsrc_fwd = ((d.op_dst_a_4 && whole_ax) || (d.op_dst_b_4 && whole_bx)) && live;
    d.ysrc_fwd = ((d.op_dst_a_4 && whole_ay) || (d.op_dst_b_4 && whole_by)) && live;
    d.ysrc_fwd_acc =
        d.ysrc_valid && ((d.op_dst_a_4 && ys.acc_a) || (d.op_dst_b_4 && ys.acc_b)) && live;

    // A forwarded accumulator takes the limit test of the result itself.
    const bool xf = d.xsrc_fwd && !d.dalu_stall_s, yf = d.ysrc_fwd && !d.dalu_stall_s;
    if (xf) d.xlim_nneg = !o_ovf;
    if (!xf && !xn) d.xlim_nneg = 1;
    const bool xpos = (n_ovf && xf) || xp;
    if (yf) d.ylim_nneg = !o_ovf;
    if (!yf && !yn) d.ylim_nneg = 1;
    const bool ypos = (n_ovf && yf) || yp;
    if (yf && lng) {
        d.ylim_top = n_ovf;
        d.ylim_low0 = !o_ovf;
    } else if (yf) {
        d.ylim_top = o_ovf;
        d.ylim_low0 = !n_ovf;
    } else {
        d.ylim_top = (yp && lng) || (yn && !lng);
        d.ylim_low0 = !((yp && !lng) || (yn && lng));
    }

    d.xsrc_fwd_on = d.xsrc_valid && x_fwd && !skip;
    d.ysrc_fwd_on = d.ysrc_valid && y_fwd && !skip;
    d.mv_limited_1 = xpos || ypos || !d.xlim_nneg || !d.ylim_nneg;

    read_data_regs(xs, d.xsrc_valid, x_eq, w.xsrc_reg);
    read_data_regs(ys, d.ysrc_valid, y_eq, w.ysrc_reg);

    uint32_t x = fill_shifter(ctx, w.xsh_in, xsh, xr, w.xsrc_reg);
    w.xsh_in = x;

    // The bit above a low word is the high word's lowest data bit.
    const unsigned low_bit = d.data16 ? 8 : 0;
    uint32_t y = fill_shifter(ctx, w.ysh_in, ysh, yr, w.ysrc_reg);
    if (ysh.reg && (yr.a0 || yr.b0)) y = set_edges(y, w.xsrc_reg >> low_bit, 0);
    if (ysh.lo) y = set_edges(y, ctx->alu_res_msp >> low_bit, 0);
    w.ysh_in = y;

    const dalu_limit xl = {.pos = xpos, .nneg = d.xlim_nneg != 0, .top = false, .low0 = false};
    const dalu_limit yl = {
        .pos = ypos, .nneg = d.ylim_nneg != 0, .top = d.ylim_top != 0, .low0 = d.ylim_low0 != 0};
    const dalu_shift xsel = {.up = d.xsc_up != 0, .none = d.xsc_none != 0, .down = d.xsc_down != 0,
                             .lsb = false};
    const dalu_shift ysel = {.up = d.ysc_up != 0, .none = d.ysc_none != 0, .down = d.ysc_down != 0,
                             .lsb = d.ysc_up_lsb != 0};
    w.xlim_out = dalu_x_output(w.xlim_out, w.xsh_in, xl, xsel, d.data16);
    w.ylim_out = dalu_y_output(w.ylim_out, w.ysh_in, yl, ysel, d.data16);

    // 16-bit data leave in the low 16 bits, except a2 and b2.
    auto bus = [&](uint32_t v, bool whole) { return (!d.data16 || whole) ? v : (v >> 8) & 0xffff; };
    if (d.xsrc_valid) w.xsrc_data = bus(w.xlim_out, xs.a2 || xs.b2);
    if (d.ysrc_valid) w.ysrc_data = bus(w.ylim_out, ys.a2 || ys.b2);
}
