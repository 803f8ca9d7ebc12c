// The memory and address-update terms of the parallel moves.
//
// An instruction decoded in cycle N has its merged words from the second
// half of N; the address units form its addresses in the first half of
// N+1, and it completes at the end of N+2, when the lockstep step takes
// its reads.  Its accesses therefore move as follows:
//
//     first half N+1    xab_1 / xab_2 (the address units), the terms below
//     second half N+1   xab_sel / yab_sel, the address-load enables
//     first half N+2    x_addr_bus / y_addr_bus; the read enables and the
//                       first-access read addresses take them
//     second half N+2   the X and Y reads into x_data_in / y_data_in
//
// A post-modified address register is written in the first half N+1,
// right after its address was taken, so that the next instruction's
// address units read the new value.
#include "pipeline/pipe_dp_terms.h"

#include "core/core_reg.h"
#include "pipeline/cw_bits.h"
#include "pipeline/pipe_agu.h"
#include "pipeline/pipe_dp.h"

namespace {

// One unit's post-modification: the updated address written back into
// its address register.
void update_unit(cycle_ctx *ctx, bool active, uint8_t rn, bool update, bool sub, uint32_t addr,
                 uint32_t nval, uint32_t mval, uint32_t &upd) {
    if (!active || !update || rn < reg_r0 || rn > reg_r7) return;
    const bool short_mode = (dp_regs(ctx)[reg_sr] >> 13) & 1;
    const cycle_dalu_signals &a = ctx->sig.dalu;
    upd = pipe_agu_add(addr, nval, mval, sub, 0, short_mode, a.alu_pb_src, a.alu_pa_src);
    core_write_reg(rn, upd);
}

} // namespace

void pipe_dp_move_terms(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    cycle_dp_latches &w = ctx->lat.dp;
    const cycle_agu_signals &a = ctx->sig.agu;

    // The reads of the instruction one stage on: its addresses are on the
    // address buses now, its read terms in the load enables of the last
    // second half.
    d.x_rd_en_1 = d.x_ld_1b;
    d.y_rd_en_1 = d.y_ld_1b;
    if (d.x_rd_en_1) w.x_rd_addr_1 = w.x_addr_bus;
    if (d.y_rd_en_1) w.y_rd_addr_1 = w.y_addr_bus;

    // Which unit serves which space for the instruction at the address
    // stage.
    const bool x1 = d.agu1_active && cw_m(ctx, cw2("unit1_x"));
    const bool x2 = d.agu2_active && cw_m(ctx, cw2("unit2_x"));
    const bool y1 = d.agu1_active && cw_m(ctx, cw2("unit1_y"));
    const bool y2 = d.agu2_active && cw_m(ctx, cw2("unit2_y"));
    const bool xr = cw_m(ctx, cw1("x_read")), xw = cw_m(ctx, cw1("x_write"));
    const bool yr = cw_m(ctx, cw1("y_read")), yw = cw_m(ctx, cw1("y_write"));
    d.t_x_from_1 = x1;
    d.t_x_from_2 = x2 && !x1;
    d.t_y_from_1 = y1;
    d.t_y_from_2 = y2 && !y1;
    d.t_x_bus_a = (xr || xw) && (x1 || x2);
    d.t_x_bus_b = xr && (x1 || x2);
    d.t_y_bus_a = (yr || yw) && (y1 || y2);
    d.t_y_bus_b = yr && (y1 || y2);

    update_unit(ctx, d.agu1_active, a.agu1_rn, a.agu1_update, a.agu1_sub, w.agu1_addr, w.agu1_nval,
                w.agu1_mval, w.agu1_upd);
    update_unit(ctx, d.agu2_active, a.agu2_rn, a.agu2_update, a.agu2_sub, w.agu2_addr, w.agu2_nval,
                w.agu2_mval, w.agu2_upd);
}
