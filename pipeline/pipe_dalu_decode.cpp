// The data-ALU pipeline's dispatcher, its four one-hot register decoders
// and the pieces that both half-cycles evaluate alike: accumulator
// classes, move hazards, move data routing, result tests, the limiter
// output and the condition-code idle term.
#include "pipeline/pipe_dalu.h"

#include "pipeline/pipe_dalu_impl.h"
#include "pipeline/pipe_mem.h"
#include "pipeline/pipe_regcode.h"

namespace {

using flag_ptr = uint8_t dalu_reg_flags::*;

constexpr flag_ptr flag_for_reg(uint32_t reg) {
    switch (reg) {
    case reg_a: return &dalu_reg_flags::a;
    case reg_a0: return &dalu_reg_flags::a0;
    case reg_a1: return &dalu_reg_flags::a1;
    case reg_a2: return &dalu_reg_flags::a2;
    case pipe_acc_a: return &dalu_reg_flags::acc_a;
    case reg_b: return &dalu_reg_flags::b;
    case reg_b0: return &dalu_reg_flags::b0;
    case reg_b1: return &dalu_reg_flags::b1;
    case reg_b2: return &dalu_reg_flags::b2;
    case pipe_acc_b: return &dalu_reg_flags::acc_b;
    case reg_x0: return &dalu_reg_flags::x0;
    case reg_x1: return &dalu_reg_flags::x1;
    case reg_y0: return &dalu_reg_flags::y0;
    case reg_y1: return &dalu_reg_flags::y1;
    default: return nullptr;
    }
}

// The flag of each move code, through the register the code table names.
struct flag_table {
    flag_ptr by_code[16];
};
constexpr flag_table make_flag_table() {
    flag_table t{};
    for (uint32_t c = 0; c < 16; c++)
        t.by_code[c] = flag_for_reg(pipe_dalu_code_table[c]);
    return t;
}
constexpr flag_table dalu_flags = make_flag_table();
static_assert(dalu_flags.by_code[0] == nullptr && dalu_flags.by_code[1] == nullptr);
static_assert(sizeof(dalu_reg_flags) == 14);

void decode_into(dalu_reg_flags &next, bool valid, uint32_t code) {
    next = dalu_reg_flags{};
    if (!valid) return;
    if (flag_ptr f = dalu_flags.by_code[code & 0xf]) next.*f = 1;
}

// Move codes of the parts of A (a, a0, a2, a1, acc_a) and of B.
constexpr uint32_t codes_of_a = 1u << 2 | 1u << 8 | 1u << 10 | 1u << 12 | 1u << 14;
constexpr uint32_t codes_of_b = codes_of_a << 1;
constexpr uint32_t low_codes_a = 1u << 8 | 1u << 10; // a0, a2
constexpr uint32_t low_codes_b = low_codes_a << 1;

} // namespace

uint8_t dalu_reg_flags::*pipe_dalu_flag_of(uint32_t code) {
    return dalu_flags.by_code[code & 0xf];
}

void pipe_decode_xsrc(cycle_ctx *ctx) {
    uint32_t w = ctx->lat.dalu.xsrc_code_n;
    decode_into(ctx->sig.dalu.xsrc_next, w & 0x10, w);
}
void pipe_decode_ysrc(cycle_ctx *ctx) {
    uint32_t w = ctx->lat.dalu.ysrc_code_n;
    decode_into(ctx->sig.dalu.ysrc_next, w & 0x10, w);
}
void pipe_decode_xdst(cycle_ctx *ctx) {
    decode_into(ctx->sig.dalu.xdst_next, ctx->sig.dalu.xdst_valid_n, ctx->lat.dalu.xdst_code);
}
void pipe_decode_ydst(cycle_ctx *ctx) {
    decode_into(ctx->sig.dalu.ydst_next, ctx->sig.dalu.ydst_valid_n, ctx->lat.dalu.ydst_code);
}

void pipe_dalu_inputs(cycle_ctx *ctx) {
    // The move codes of the register-code chain: destinations in the first
    // half, sources in the second.
    const cycle_flow_signals &f = ctx->sig.flow;
    cycle_dalu_signals &d = ctx->sig.dalu;
    d.alu_code_a_valid = f.alu_code_a_valid;
    d.alu_code_b_valid = f.alu_code_b_valid;
    ctx->lat.dalu.alu_code_a = ctx->lat.flow.alu_code_a & 0xf;
    ctx->lat.dalu.alu_code_b = ctx->lat.flow.alu_code_b & 0xf;
    // The move routes of the bus port's stage pair.
    const cycle_port_signals &p = ctx->sig.port;
    d.xsrc_to_xdb = p.xsrc_to_xdb;
    d.xsrc_to_alt = p.xsrc_to_gdb;
    d.ysrc_to_ydb = p.ysrc_to_ydb;
    d.ysrc_to_alt = p.ysrc_to_gdb;
    d.xin_valid = p.xin_valid;
    d.yin_valid = p.yin_valid;
    d.alt_in_x = p.alt_in_x;
    d.alt_in_y = p.alt_in_y;
    d.dalu_in_term = p.dalu_in_term;
    d.alu_skip_in = f.alu_skip_in;
    // The opcode word whose data-ALU part enters, as the stage pair took it.
    ctx->lat.dalu.alu_op_word = ctx->lat.port.alu_op_word;
    // The sr samples: 16-bit moves and the scaling mode.
    d.sr_b17 = p.sr_b17;
    d.sr_b10 = ctx->sig.dp.sr_b10;
    d.sr_b11 = ctx->sig.dp.sr_b11;
    // A move into sr at the write port: the port writes it only in this
    // cycle's second half, after the sample; its word is the bus switch's
    // result, from which an accumulator read right behind the move takes
    // the new scaling mode.
    d.sr_from_bfu = ctx->sig.flow.wr_code_valid && (ctx->lat.flow.wr_code & 0x3f) == pipe_code_sr;
}

void pipe_dalu_outputs(cycle_ctx *ctx) {
    const cycle_dalu_signals &d = ctx->sig.dalu;
    cycle_port_signals &p = ctx->sig.port;
    p.xsrc_eq_xdst = d.xsrc_eq_xdst;
    p.xsrc_eq_ydst = d.xsrc_eq_ydst;
    p.ysrc_eq_xdst = d.ysrc_eq_xdst;
    p.ysrc_eq_ydst = d.ysrc_eq_ydst;
}

void pipe_stage_dispatch_a(cycle_ctx *ctx, int full_eval) {
    if (ctx->half_mask & 3) {
        if (full_eval)
            pipe_dalu_first(ctx);
        else
            pipe_dalu_first_hold(ctx);
    } else if (full_eval) {
        pipe_dalu_second(ctx);
    } else {
        pipe_dalu_second_hold(ctx);
    }
}

dalu_classes dalu_classify(const cycle_ctx *ctx) {
    const cycle_dalu_signals &d = ctx->sig.dalu;
    const cycle_dalu_latches &w = ctx->lat.dalu;
    // One bit per code: the codes entering now and the destination codes
    // latched, each set tested against its own mask once.
    auto code_bit = [](bool valid, uint32_t code) { return valid ? 1u << (code & 0xf) : 0u; };
    const uint32_t entering =
        code_bit(d.alu_code_a_valid, w.alu_code_a) | code_bit(d.alu_code_b_valid, w.alu_code_b);
    const uint32_t latched =
        code_bit(w.xdst_code_n & 0x10, w.xdst_code_n) | code_bit(w.ydst_code_n & 0x10, w.ydst_code_n);
    return {.uses_a = (entering & codes_of_a) != 0,
            .uses_b = (entering & codes_of_b) != 0,
            .dst_a = (latched & codes_of_a) != 0,
            .dst_b = (latched & codes_of_b) != 0,
            .dst_a_low = (latched & low_codes_a) != 0,
            .dst_b_low = (latched & low_codes_b) != 0};
}

void dalu_route_moves(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    const cycle_dalu_signals &d = s.dalu;
    bool w = !d.data16, h = d.data16;
    // Which data word carries the sign of the data moved into A (B).
    bool to_a_x = d.xdst.acc_a || d.xdst.a, to_b_x = d.xdst.acc_b || d.xdst.b;
    bool ax = d.xin_valid && to_a_x, ay = d.yin_valid && d.ydst.acc_a;
    bool ag = (d.alt_in_x && to_a_x) || (d.alt_in_y && d.ydst.acc_a);
    bool bx = d.xin_valid && to_b_x, by = d.yin_valid && d.ydst.acc_b;
    bool bg = (d.alt_in_x && to_b_x) || (d.alt_in_y && d.ydst.acc_b);
    s.a_sign_x23 = ax && w, s.a_sign_y23 = ay && w, s.a_sign_g23 = ag && w;
    s.a_sign_x15 = ax && h, s.a_sign_y15 = ay && h, s.a_sign_g15 = ag && h;
    s.b_sign_x23 = bx && w, s.b_sign_y23 = by && w, s.b_sign_g23 = bg && w;
    s.b_sign_x15 = bx && h, s.b_sign_y15 = by && h, s.b_sign_g15 = bg && h;
    // Layout of the values: 16-bit data go to bits 8-23 except in a2, b2.
    bool ext_x = d.xdst.a2 || d.xdst.b2, ext_y = d.ydst.a2 || d.ydst.b2;
    s.xdst_full = d.xin_valid && (w || ext_x);
    s.xdst_16 = d.xin_valid && h && !ext_x;
    s.xdst_full_g = d.alt_in_x && (w || ext_x);
    s.xdst_16_g = d.alt_in_x && h && !ext_x;
    s.ydst_full = d.yin_valid && (w || ext_y);
    s.ydst_16 = d.yin_valid && h && !ext_y;
    s.ydst_full_g = d.alt_in_y && (w || ext_y);
    s.ydst_16_g = d.alt_in_y && h && !ext_y;
    pipe_bus_read_route(ctx);
}

void dalu_move_hazards(cycle_ctx *ctx) {
    cycle_dalu_signals &d = ctx->sig.dalu;
    const cycle_dalu_latches &w = ctx->lat.dalu;
    // Only x0, x1, y0 and y1 (codes 4-7) are compared.
    auto same = [](uint32_t src, uint32_t dst) { return src == dst && (src & 0xc) == 4; };
    d.xsrc_eq_xdst = same(w.xsrc_code, w.xdst_code_d) && d.xsrc_valid && d.xdst_valid;
    d.xsrc_eq_ydst = same(w.xsrc_code, w.ydst_code_d) && d.xsrc_valid && d.ydst_valid;
    d.ysrc_eq_ydst = same(w.ysrc_code, w.ydst_code_d) && d.ysrc_valid && d.ydst_valid;
    d.ysrc_eq_xdst = same(w.ysrc_code, w.xdst_code_d) && d.ysrc_valid && d.xdst_valid;
}

void dalu_result_tests(cycle_ctx *ctx) {
    cycle_dalu_signals &d = ctx->sig.dalu;
    uint32_t e = ctx->alu_res_ext & 0xff, m = ctx->alu_res_msp;
    // The extension with the top one or two bits of the high word must be
    // all sign for the value to fit in 24 bits after scaling.
    uint32_t e10 = ((m >> 22) & 3) << 8 | e;
    uint32_t e9 = ((m >> 23) & 1) << 8 | e;
    d.res_ovf10 = e10 != 0 && e10 != 0x3ff;
    d.res_ovf9 = e9 != 0 && e9 != 0x1ff;
    d.res_ovf8 = e != 0 && e != 0xff;
}

void dalu_ccr_idle(cycle_ctx *ctx) {
    const cycle_signals &s = ctx->sig;
    cycle_dalu_signals &d = ctx->sig.dalu;
    bool skip = d.alu_skip_in && d.alu_k3_7;
    bool busy = (s.alu_ccr_any && d.alu_v3 && !skip) || d.mv_acc_5;
    bool go = !s.mcdis1 || s.dalu_stall || d.dalu_clear_3;
    d.ccr_idle = !(busy && go);
}

namespace {

uint32_t scaled(uint32_t out, uint32_t sh, dalu_shift sel, bool data16) {
    if (sel.up && !data16) out = (sh & 0xffffff) | (sel.lsb ? 1 : 0);
    if (sel.up && data16) out = (sh & 0xfffe00) | ((sh & 1) << 8) | (sel.lsb ? 0x100 : 0);
    if (sel.none) out = (sh >> 1) & 0xffffff;
    if (sel.down) out = (sh >> 2) & 0xffffff;
    return out;
}

} // namespace

uint32_t dalu_x_output(uint32_t out, uint32_t sh, dalu_limit lim, dalu_shift sel, bool data16) {
    if (!lim.pos && lim.nneg) return scaled(out, sh, sel, data16);
    if (lim.pos) out = 0x7fffff;
    if (!lim.nneg) out = 0x800000;
    return out;
}

uint32_t dalu_y_output(uint32_t out, uint32_t sh, dalu_limit lim, dalu_shift sel, bool data16) {
    if (!lim.pos && lim.nneg) return scaled(out, sh, sel, data16);
    // A single move takes 0x7fffff or 0x800000; the low word of a long
    // move 0xffffff or 0.
    if (lim.pos && !lim.low0) out = 0x7fffff;
    if (!lim.nneg && lim.top) out = 0x800000;
    if (lim.pos && lim.top) out = 0xffffff;
    if (!lim.nneg && !lim.low0) out = 0;
    return out;
}

const cycle_side *dalu_side(const cycle_ctx *ctx) {
    static const cycle_side none{};
    const cycle_side *side = cycle_ctx_side(ctx);
    return side ? side : &none;
}
