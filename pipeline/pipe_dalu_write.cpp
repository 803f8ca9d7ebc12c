// Register write-back of the data-ALU pipeline, second half: the parallel
// moves write their destinations (X first, then Y), then the executing
// operation writes its result into the parts of its accumulator that no
// move writes in the same cycle.
//
// A move into an accumulator as a whole (acc_a) writes the high part,
// clears the low part and fills the extension with the sign of the data;
// the long form (a) takes the X word into the high part and the Y word
// into the low part and fills the extension the same way; a move into a2
// or b2 writes only its low 8 bits.
#include "core/core_regs.h"
#include "pipeline/pipe_dalu_impl.h"

namespace {

struct acc_regs {
    uint32_t r0, r1, r2;
};
constexpr acc_regs regs_a = {.r0 = reg_a0, .r1 = reg_a1, .r2 = reg_a2};
constexpr acc_regs regs_b = {.r0 = reg_b0, .r1 = reg_b1, .r2 = reg_b2};

// The enables of one move.  The X side writes the high part for the long
// form, the Y side the low part.
dalu_write_enables enables_of(const dalu_reg_flags &f, bool valid, bool y_side) {
    if (!valid) return {};
    return {.a0 = uint8_t(f.a0 || (y_side && f.a)),
            .a1 = uint8_t(f.a1 || f.acc_a || (!y_side && f.a)),
            .a2 = f.a2,
            .b0 = uint8_t(f.b0 || (y_side && f.b)),
            .b1 = uint8_t(f.b1 || f.acc_b || (!y_side && f.b)),
            .b2 = f.b2,
            .x0 = f.x0,
            .x1 = f.x1,
            .y0 = f.y0,
            .y1 = f.y1};
}

void write_move(const dalu_write_enables &e, uint32_t v) {
    if (e.a0) core_write_reg(reg_a0, v);
    if (e.a1) core_write_reg(reg_a1, v);
    if (e.a2) core_write_reg(reg_a2, v & 0xff);
    if (e.b0) core_write_reg(reg_b0, v);
    if (e.b1) core_write_reg(reg_b1, v);
    if (e.b2) core_write_reg(reg_b2, v & 0xff);
    if (e.x0) core_write_reg(reg_x0, v);
    if (e.x1) core_write_reg(reg_x1, v);
    if (e.y0) core_write_reg(reg_y0, v);
    if (e.y1) core_write_reg(reg_y1, v);
}

// Low part cleared for a whole-accumulator move from one side; extension
// filled with the sign.  Returns whether the extension was written.
bool fill_accumulator(const acc_regs &r, bool x_whole, bool y_whole, bool x_long, bool sign) {
    if (x_whole != y_whole) core_write_reg(r.r0, 0);
    if (!(x_whole || y_whole || x_long)) return false;
    core_write_reg(r.r2, sign ? 0xff : 0);
    return true;
}

} // namespace

dalu_writes dalu_move_write_back(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_dalu_signals &d = s.dalu;
    cycle_dalu_latches &w = ctx->lat.dalu;
    d.xdst_wr = enables_of(d.xdst, d.xdst_valid, false);
    d.ydst_wr = enables_of(d.ydst, d.ydst_valid, true);
    write_move(d.xdst_wr, ctx->lat.x_move_val);
    write_move(d.ydst_wr, ctx->lat.y_move_val);
    dalu_writes out = {.a2 = d.xdst_wr.a2 || d.ydst_wr.a2, .b2 = d.xdst_wr.b2 || d.ydst_wr.b2};
    if (d.xdst_valid || d.ydst_valid) {
        if (fill_accumulator(regs_a, d.xdst.acc_a, d.ydst.acc_a, d.xdst.a, s.sign_in_a)) out.a2 = true;
        if (fill_accumulator(regs_b, d.xdst.acc_b, d.ydst.acc_b, d.xdst.b, s.sign_in_b)) out.b2 = true;
    }
    // The destination codes of the next move move on.
    bool next = (w.xdst_code_n | w.ydst_code_n) & 0x10;
    if (next) w.xdst_code = w.xdst_code_n & 0xf;
    pipe_decode_xdst(ctx);
    if (next) w.ydst_code = w.ydst_code_n & 0xf;
    pipe_decode_ydst(ctx);
    return out;
}

void dalu_alu_write_back(cycle_ctx *ctx, bool adv, dalu_writes moved) {
    cycle_signals &s = ctx->sig;
    const cycle_dalu_signals &d = s.dalu;
    const bool wb = (d.alu_v3 || d.alu_v2) && adv && !d.alu_skip_5;
    const bool any_dst = d.xdst_valid || d.ydst_valid;
    struct acc_case {
        const acc_regs &r;
        bool dst;
        bool whole; // a move writes the accumulator as a whole
        uint8_t x0, x1, x2, y0, y1, y2;
        uint8_t &sign;
        bool moved2;
    };
    const acc_case accs[2] = {
        {.r = regs_a,
         .dst = d.op_dst_a_4 != 0,
         .whole = d.xdst.acc_a || d.ydst.acc_a || d.xdst.a,
         .x0 = d.xdst.a0, .x1 = d.xdst.a1, .x2 = d.xdst.a2,
         .y0 = d.ydst.a0, .y1 = d.ydst.a1, .y2 = d.ydst.a2,
         .sign = s.a2_sign,
         .moved2 = moved.a2},
        {.r = regs_b,
         .dst = d.op_dst_b_4 != 0,
         .whole = d.xdst.acc_b || d.ydst.acc_b || d.xdst.b,
         .x0 = d.xdst.b0, .x1 = d.xdst.b1, .x2 = d.xdst.b2,
         .y0 = d.ydst.b0, .y1 = d.ydst.b1, .y2 = d.ydst.b2,
         .sign = s.b2_sign,
         .moved2 = moved.b2},
    };
    for (const acc_case &k : accs) {
        const bool on = wb && k.dst;
        // A part that a move writes in this cycle keeps the moved value.
        auto free = [&](bool x, bool y) { return on && !(any_dst && (x || y || k.whole)); };
        bool wrote2 = false;
        if (free(k.x2, k.y2)) {
            core_write_reg(k.r.r2, ctx->alu_res_ext);
            wrote2 = true;
        }
        if (wrote2 || k.moved2) k.sign = core_read_reg(k.r.r2) & 0x80;
        if (free(k.x1, k.y1)) core_write_reg(k.r.r1, ctx->alu_res_msp);
        if (free(k.x0, k.y0)) core_write_reg(k.r.r0, ctx->alu_res_lsp);
    }
}
