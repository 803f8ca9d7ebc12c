// The address units in the second half-cycle: register moves into the
// units, the selection inputs, the operands cut from the instruction word,
// and the write-back of updated address registers.
//
// Operand forms (x the unit's instruction word; every operand is then cut
// to 16 bits, so the forms ORed with 0xffff80 land in 0xff80-0xffff, the
// peripheral space at the top):
//
//     M2 abs_6      unit 1  x bits 8-13
//     M2 abs_12     unit 1  x bits 0-11
//     M2 io_high    unit 1  x bits 8-13, bit 19 as bit 6, | 0xffff80
//     M2 io_low     unit 1 with word bit 10, else unit 2: x bits 0-5, bit 19 as bit 6, | 0xffff80
//     M2 io_unit2   unit 2  x bits 0-4, bit 6 as bit 5, | 0xffff80
//     M2 rel_9      unit 2  x bits 0-4, 6-9 as 5-8, sign bit 9 (| 0xfffe00)
//     M2 disp_7     disp    x bits 4-7, 11-13 as 4-6, sign bit 13 (| 0xffff80)
//     M2 disp_long  disp    x bit 6, 11-16 as 1-6, sign bit 16 (| 0xffff80)
#include "pipeline/cw_bits.h"
#include "pipeline/pipe_agu.h"
#include "pipeline/pipe_dp.h"

namespace {

uint32_t bit(uint32_t x, int n) {
    return (x >> n) & 1;
}

void register_moves(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    cycle_dp_latches &w = ctx->lat.dp;
    // The data latches take the masters the first half loaded for the move
    // it let through.
    d.t_wd1_ld = d.move1_en;
    d.t_wd2_ld = d.move2_en;
    if (d.t_wd1_ld) w.agu1_wdata = w.agu1_wdata_m;
    if (d.t_wd2_ld) w.agu2_wdata = w.agu2_wdata_m;
    // This half's copy of the destination: the code the first half let
    // through.  The valid flag this half took from port 2 qualifies a read
    // code, which must not open the write path.
    d.move_reg_b = d.move_reg;
    // The masters' load terms end with the half that takes them.
    d.t_bus_ld1 = d.t_bus_ld2 = 0;
    d.agu_move_reg = 0;
    if (d.move1_en || d.move2_en) {
        const uint8_t reg = d.move_held;
        const bool rn = reg >= reg_r0 && reg <= reg_r7;
        // Only the move of the instruction under the condition (tcc's).
        d.agu_move_reg = (rn && d.t_cmove_suppress && ctx->sig.flow.move_forced) ? 0 : reg;
    }
    if (!d.agu_move_reg) return;
    if (dp_unit1_reg(d.agu_move_reg))
        core_write_reg(d.agu_move_reg, w.agu1_wdata);
    else if (dp_unit2_reg(d.agu_move_reg))
        core_write_reg(d.agu_move_reg, w.agu2_wdata);
    dp_forward_move_in(ctx, d.agu_move_reg);
}

void writeback_numbers(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    const uint8_t c1 = d.agu1_wb_cand;
    if (c1 >= reg_r0 && c1 <= reg_r3 && !d.t_imm1 && !d.t_wb_block)
        d.agu1_wb_reg = c1;
    else
        d.agu1_wb_reg = d.t_ep_upd ? reg_ep : 0;
    d.agu2_wb_reg = (!d.t_imm2 && !d.t_wb_block) ? d.agu2_wb_cand : 0;
}

// The displacement rows that both units share.
bool shared_disp(const cycle_ctx *ctx, uint32_t x, uint32_t &disp) {
    if (cw_m(ctx, cw2("disp_7"))) {
        disp = ((x >> 4) & 0xf) | (((x >> 11) & 7) << 4) | (bit(x, 13) ? 0xffff80 : 0);
        return true;
    }
    if (cw_m(ctx, cw2("disp_long"))) {
        disp = bit(x, 6) | (((x >> 11) & 0x3f) << 1) | (bit(x, 16) ? 0xffff80 : 0);
        return true;
    }
    if (ctx->sig.dp.t_long_disp) {
        disp = x;
        return true;
    }
    return false;
}

void unit1_operands(cycle_ctx *ctx, bool k10) {
    cycle_dp_latches &w = ctx->lat.dp;
    const cycle_dp_signals &d = ctx->sig.dp;
    const uint32_t x = w.agu1_word;
    if (d.t_pc_rel || (cw_m(ctx, cw2("pc_rel")) && !k10)) w.agu1_disp = ctx->lat.flow.pc_rel_base;
    if (d.t_whole_word)
        w.agu1_abs = x;
    else if (cw_m(ctx, cw2("abs_6")))
        w.agu1_abs = (x >> 8) & 0x3f;
    else if (cw_m(ctx, cw2("abs_12")))
        w.agu1_abs = x & 0xfff;
    else if (cw_m(ctx, cw2("io_high")))
        w.agu1_abs = ((x >> 8) & 0x3f) | (bit(x, 19) << 6) | 0xffff80;
    else if (cw_m(ctx, cw2("io_low")) && k10)
        w.agu1_abs = (x & 0x3f) | (bit(x, 19) << 6) | 0xffff80;
    shared_disp(ctx, x, w.agu1_disp);
}

void unit2_operands(cycle_ctx *ctx, bool k10) {
    cycle_dp_latches &w = ctx->lat.dp;
    const uint32_t x = w.agu2_word;
    if (cw_m(ctx, cw2("rel_9")) || (cw_m(ctx, cw2("pc_rel")) && k10)) w.agu2_disp = ctx->lat.flow.pc_rel_base;
    if (cw_m(ctx, cw2("io_low")) && !k10)
        w.agu2_abs = (x & 0x3f) | (bit(x, 19) << 6) | 0xffff80;
    else if (cw_m(ctx, cw2("io_unit2")))
        w.agu2_abs = (x & 0x1f) | (bit(x, 6) << 5) | 0xffff80;
    else if (cw_m(ctx, cw2("rel_9")))
        w.agu2_abs = (x & 0x1f) | (((x >> 6) & 0xf) << 5) | (bit(x, 9) ? 0xfffe00 : 0);
    shared_disp(ctx, x, w.agu2_disp);
}

} // namespace

// A move out of an address register puts the register's word beside the
// port-1 chain when its codes are cut, cycles before its write; a move
// into that register from an instruction ahead of it goes in meanwhile,
// and the later move takes the word it wrote.
void dp_forward_move_in(cycle_ctx *ctx, uint32_t reg) {
    cycle_flow_signals &f = ctx->sig.flow;
    const uint32_t v = core_read_reg(reg) & 0xffffff;
    for (int stage = src_s; stage <= src_wr; stage++) {
        const uint32_t w = src_word(f, stage);
        if ((w & src_word_flag) && (w >> src_reg_shift) == reg) {
            src_put(f, stage, (w & ~0xffffffu) | v);
            // The bus latch took this cycle's last stage for the move
            // into an address register that follows right behind.
            const uint8_t next = ctx->sig.dp.move_reg;
            if (stage == src_wr && (dp_unit1_reg(next) || dp_unit2_reg(next))) ctx->lat.dp.move_bus_word = v;
            // So did the write port's word for a move into a control
            // register (movec x1,ep, then movec ep,sz).
            if (stage == src_wr && ctx->sig.dp.wr_from_bus && !ctx->lat.dp.periph_rd_addr)
                ctx->lat.dp.wr_value = v;
        }
    }
}

void pipe_agu_mode_flags(cycle_ctx *ctx, bool k10, bool rel_term, bool long_term, bool abs_term) {
    cycle_agu_signals &a = ctx->sig.agu;
    a.agu_fixed = cw_m(ctx, cw2("rel_9")) || rel_term;
    a.agu_nint = cw_m(ctx, cw2("disp_7")) || cw_m(ctx, cw2("disp_long")) || long_term;
    a.agu_force1 = (cw_m(ctx, cw2("io_low")) && k10) || cw_m(ctx, cw2("abs_6")) ||
                   cw_m(ctx, cw2("abs_12")) || cw_m(ctx, cw2("io_high")) || abs_term;
    a.agu_force2 = (cw_m(ctx, cw2("io_low")) && !k10) || cw_m(ctx, cw2("io_unit2")) ||
                   cw_m(ctx, cw2("rel_9"));
}

bool pipe_dp_long_disp(const cycle_ctx *ctx) {
    if (!ctx->sig.dec.msel_b || cw_m(ctx, cw2("disp_long"))) return false;
    return (cw_m(ctx, cw2("unit1")) && cw_m(ctx, cw2("disp_u1"))) ||
           (cw_m(ctx, cw2("unit2")) && cw_m(ctx, cw2("disp_u2")));
}

void pipe_dp_operands(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    cycle_dp_latches &w = ctx->lat.dp;
    cycle_agu_signals &a = ctx->sig.agu;
    register_moves(ctx);

    const bool k10 = w.agu_word_m & 0x400;
    d.t_long_disp = pipe_dp_long_disp(ctx);
    pipe_agu_mode_flags(ctx, k10, d.t_pc_rel, d.t_long_disp, d.t_abs_term);
    w.agu_word = w.agu_word_m;
    pipe_agu_select(ctx, w.agu_word);
    a.agu1_n_zero = a.agu1_nsel == agu_reg_zero;
    a.agu2_n_zero = a.agu2_nsel == agu_reg_zero;
    writeback_numbers(ctx);

    const bool both = (w.agu_word & 0x800000) && a.agu_ea, cst = cw_m(ctx, cw3("agu_const"));
    const bool run1 = !(((!a.agu_ea || k10) && !cw_m(ctx, cw2("unit1")) && !both && !cst) || d.t_agu1_fwd);
    const bool run2 = !(((!a.agu_ea || !k10) && !cw_m(ctx, cw2("unit2")) && !both && !cst) || d.t_agu2_fwd);
    const bool any_form = cw_m(ctx, cw2("abs_6")) || cw_m(ctx, cw2("abs_12")) ||
                          cw_m(ctx, cw2("io_high")) || cw_m(ctx, cw2("io_low")) ||
                          cw_m(ctx, cw2("io_unit2")) || cw_m(ctx, cw2("rel_9")) || cw_m(ctx, cw2("disp_7")) ||
                          cw_m(ctx, cw2("disp_long")) || d.t_long_disp || d.t_whole_word;
    if (run1) {
        if (any_form) w.agu1_word = w.agu1_word_m;
        unit1_operands(ctx, k10);
    }
    if (run2) {
        if (any_form) w.agu2_word = w.agu2_word_m;
        unit2_operands(ctx, k10);
    }
    w.agu1_abs &= 0xffff;
    w.agu2_abs &= 0xffff;
    w.agu1_disp &= 0xffff;
    w.agu2_disp &= 0xffff;

    if (d.t_wb1_ld) w.agu1_wb_value = w.agu1_upd_m;
    if (d.t_imm1) w.agu1_abs = w.agu1_wb_value;
    if (d.agu1_wb_reg) {
        core_write_reg(d.agu1_wb_reg, w.agu1_wb_value);
        d.agu_last_reg = d.agu1_wb_reg;
    }
    if (d.t_wb2_ld) w.agu2_wb_value = w.agu2_upd_m;
    if (d.t_imm2) w.agu2_abs = w.agu2_wb_value;
    if (d.agu2_wb_reg) {
        core_write_reg(d.agu2_wb_reg, w.agu2_wb_value);
        d.agu_last_reg = d.agu2_wb_reg;
    }
}
