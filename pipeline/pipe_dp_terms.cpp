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
//                       first-access read addresses take them, and the
//                       write requests of the next first half are set
//     second half N+2   the X and Y reads (kept in x_rd_data / y_rd_data)
//     first half N+3    the writes: x_data_in / y_data_in, where the data
//                       ALU has put the move's source, at the write-request
//                       addresses of the last second half
//     second half N+3   the read data on x_data_in / y_data_in, where the
//                       data ALU's move takes it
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
                 uint32_t nval, uint32_t mval, uint32_t &upd, uint8_t &upd_rn, uint32_t &upd_old) {
    if (!active || !update || rn < reg_r0 || rn > reg_r7) return;
    const bool short_mode = (dp_regs(ctx)[reg_sr] >> 13) & 1;
    const cycle_dalu_signals &a = ctx->sig.dalu;
    upd = pipe_agu_add(addr, nval, mval, sub, 0, short_mode, a.alu_pb_src, a.alu_pa_src);
    upd_rn = rn;
    upd_old = core_read_reg(rn);
    core_write_reg(rn, upd);
}

// The units that take a short absolute or I/O operand in place of an
// address register (bit 0 unit 1, bit 1 unit 2).
unsigned absolute_units(const cycle_ctx *ctx) {
    const bool k10 = ctx->lat.dp.agu_word & 0x400;
    const bool abs1 = cw_m(ctx, cw2("abs_6")) || cw_m(ctx, cw2("abs_12")) ||
                      cw_m(ctx, cw2("io_high")) || (cw_m(ctx, cw2("io_low")) && k10) ||
                      ctx->sig.dp.t_whole_word;
    const bool abs2 = (cw_m(ctx, cw2("io_low")) && !k10) || cw_m(ctx, cw2("io_unit2"));
    return (abs1 ? 1u : 0u) | (abs2 ? 2u : 0u);
}

// The address a unit puts on its bus when it is not the register's own
// value: a short absolute or I/O operand and the indexed form (Rn+Nn).
// (The access of -(Rn) takes the register, which its first step has
// decremented.)
void access_addresses(cycle_ctx *ctx) {
    const cycle_dp_signals &d = ctx->sig.dp;
    cycle_dp_latches &w = ctx->lat.dp;
    const cycle_agu_signals &a = ctx->sig.agu;
    const uint32_t word = w.agu_word;
    const unsigned abs = absolute_units(ctx);
    const bool abs1 = abs & 1, abs2 = abs & 2;
    if (d.agu1_active && abs1) w.xab_1 = w.agu1_abs;
    if (d.agu2_active && abs2) w.xab_2 = w.agu2_abs;
    if (abs1 || abs2 || (word & 0x800000) || a.agu_fixed || a.agu_nint) return;
    const uint32_t f = (word >> 8) & 0x3f, mode = f >> 3;
    if (mode != 5 && mode != 7) return;
    const bool unit2 = f & 4;
    if (!(unit2 ? d.agu2_active : d.agu1_active)) return;
    const bool short_mode = (dp_regs(ctx)[reg_sr] >> 13) & 1;
    uint32_t &xab = unit2 ? w.xab_2 : w.xab_1;
    // -(Rn): the step before decremented the register, which is the
    // address as it stands.
    if (mode == 5) {
        const uint32_t addr = unit2 ? w.agu2_addr : w.agu1_addr;
        const uint32_t n = unit2 ? w.agu2_nval : w.agu1_nval, m = unit2 ? w.agu2_mval : w.agu1_mval;
        xab = pipe_agu_add(addr, n, m, 0, 0, short_mode, 0, 0);
    }
}

// The unit whose register a -(Rn) access takes as it stands (bit 0 unit 1,
// bit 1 unit 2): the decrement was the step before's.
unsigned predecremented_units(const cycle_ctx *ctx) {
    const uint32_t word = ctx->lat.dp.agu_word;
    const cycle_agu_signals &a = ctx->sig.agu;
    if ((word & 0x800000) || a.agu_fixed || a.agu_nint || ((word >> 11) & 7) != 7) return 0;
    return (word & 0x400) ? 2u : 1u;
}

// The bus terms of the instruction at the address stage: which unit
// serves which space, read or write.  False for an address field of mode
// 6 (an absolute address or an immediate in the extension word), which is
// not taken here; bits 11-13 of a displacement (lua (r1-$1e),n5), of a
// fixed address form or of lra's register form (free there) are no
// address field.
bool space_terms(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    const uint32_t word = ctx->lat.dp.agu_word;
    const cycle_agu_signals &a = ctx->sig.agu;
    const unsigned abs = absolute_units(ctx);
    // (The access step of a displaced operand has none either: bits 11-16
    // hold the displacement.)
    const bool field = !(word & 0x800000) && !a.agu_fixed && !a.agu_nint && !cw_m(ctx, cw2("pc_rel")) &&
                       !d.t_agu1_fwd && !d.t_agu2_fwd;
    // A kept address stands on its own: the write-back of a bit operation
    // at the extension word's address takes the address its read used.
    const bool keep = cw_m(ctx, cw2("addr_keep"));
    if (field && ((word >> 11) & 7) == 6 && !abs && !keep) {
        d.t_x_from_1 = d.t_x_from_2 = d.t_y_from_1 = d.t_y_from_2 = 0;
        d.t_x_bus_a = d.t_x_bus_b = d.t_y_bus_a = d.t_y_bus_b = d.t_x_bus_p = 0;
        return false;
    }
    // A kept address: the unit stays idle and its address stands as the
    // step before formed it (a bit operation writes its word back there).
    const bool on1 = d.agu1_active || keep || d.t_agu1_fwd, on2 = d.agu2_active || keep || d.t_agu2_fwd;
    const bool x1 = on1 && cw_m(ctx, cw2("unit1_x"));
    const bool x2 = on2 && cw_m(ctx, cw2("unit2_x"));
    const bool y1 = on1 && cw_m(ctx, cw2("unit1_y"));
    const bool y2 = on2 && cw_m(ctx, cw2("unit2_y"));
    const bool xr = cw_m(ctx, cw1("x_read")), xw = cw_m(ctx, cw1("x_write"));
    const bool yr = cw_m(ctx, cw1("y_read")), yw = cw_m(ctx, cw1("y_write"));
    d.t_x_from_1 = x1;
    d.t_x_from_2 = x2 && !x1;
    d.t_y_from_1 = y1;
    d.t_y_from_2 = y2 && !y1;
    d.t_x_bus_a = (xr || xw) && (x1 || x2);
    d.t_x_bus_b = xr && (x1 || x2);
    d.t_x_bus_p = d.t_x_bus_a && cw_m(ctx, cw3("p_space"));
    d.t_y_bus_a = (yr || yw) && (y1 || y2);
    d.t_y_bus_b = yr && (y1 || y2);
    return true;
}

// The unit result of an address computation (lua, lea, lra): the unit of
// the word's register (bit 10) forms it and puts it into its internal
// address register (68 unit 1, 67 unit 2), where a move of the step
// after reads it into the destination; the address register itself is
// left as it is.  With the relative base, the address register (agu_ea)
// or the unit-1 word, which took the extension word, is added to the
// instruction's address; with a displacement, the displacement is added
// under the modifier; else the register is updated as its mode says.
// Like the address moves of the instruction-level model, the result is
// a 16-bit address.
void unit_result(cycle_ctx *ctx) {
    const cycle_dp_latches &w = ctx->lat.dp;
    const cycle_agu_signals &a = ctx->sig.agu;
    const bool unit2 = w.agu_word & 0x400;
    const uint32_t addr = unit2 ? w.agu2_addr : w.agu1_addr;
    const uint32_t m = unit2 ? w.agu2_mval : w.agu1_mval;
    uint32_t v;
    if (cw_m(ctx, cw2("pc_rel"))) {
        v = ctx->lat.flow.pc_rel_base + (a.agu_ea ? addr : w.agu1_word_m);
    } else if (cw_m(ctx, cw2("disp_7"))) {
        v = pipe_agu_add(addr, unit2 ? w.agu2_disp : w.agu1_disp, m, 0, 0, 1, 0, 0);
    } else {
        const bool sub = unit2 ? a.agu2_sub : a.agu1_sub;
        v = pipe_agu_add(addr, unit2 ? w.agu2_nval : w.agu1_nval, m, sub, 0, 1, 0, 0);
    }
    core_write_reg(unit2 ? agu_reg_addr2 : agu_reg_addr1, v & 0xffff);
}

// The displacement step of a displaced operand (Rn+xxx): the address the
// first half formed for each running unit (pipe_dp_first_address) is due
// for the access of the next step.  Any other step ends what the last one
// kept.
void displacement_step(cycle_ctx *ctx) {
    const cycle_dp_signals &d = ctx->sig.dp;
    cycle_dp_latches &w = ctx->lat.dp;
    w.disp_due = 0;
    if (!cw_m(ctx, cw2("disp_long")) && !d.t_long_disp) return;
    w.disp_due = (d.agu1_active ? 1u : 0u) | (d.agu2_active ? 2u : 0u);
}

// A held second half leaves the same instruction at the address stage:
// its address register was updated already, so its addresses are the ones
// it formed the first time, and its terms are formed again.
void again_terms(cycle_ctx *ctx) {
    cycle_dp_latches &w = ctx->lat.dp;
    w.xab_1 = w.xab_1_formed;
    w.xab_2 = w.xab_2_formed;
    space_terms(ctx);
}

} // namespace

namespace {

void move_terms(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    cycle_dp_latches &w = ctx->lat.dp;
    const cycle_agu_signals &a = ctx->sig.agu;

    // After a held second half the reads it kept back are still due, and
    // the write requests went out in this half.  Unless no first half took
    // the load enables of the last second half that ran: the first half
    // after it was held (by the data ALU), and the held second half after
    // that kept them and the instruction that came to the address stage.
    // Then this first half forms them, as one that ran would have.
    const bool skipped = ctx->ld_untaken & ld_skipped;
    ctx->ld_untaken = skipped && ctx->sig.mcdis1 ? ld_redo : 0;
    if (ctx->sig.mcdis1 && !skipped) {
        d.t_x_wr1 = d.t_y_wr1 = 0;
        again_terms(ctx);
        // A held second half whose port did not step (the data ALU held
        // it) loaded the next instruction's reads into the load enables;
        // when the first half before was held too, nothing took them, and
        // with no read kept back they are due now.
        if (!d.x_rd_en_1 && d.x_ld_1b) {
            d.x_rd_en_1 = 1;
            d.x_rd_p = d.x_ld_1_p;
            w.x_rd_addr_1 = w.x_addr_bus;
        }
        if (!d.y_rd_en_1 && d.y_ld_1b) {
            d.y_rd_en_1 = 1;
            w.y_rd_addr_1 = w.y_addr_bus;
        }
        return;
    }
    // The reads of the instruction one stage on: its addresses are on the
    // address buses now, its read terms in the load enables of the last
    // second half.
    d.x_rd_late = d.x_rd_en_1;
    d.y_rd_late = d.y_rd_en_1;
    d.x_rd_en_1 = d.x_ld_1b;
    d.y_rd_en_1 = d.y_ld_1b;
    // Its writes: the first-half write requests of the next cycle, with the
    // source the data ALU puts on the data word then.
    d.t_x_wr1 = d.x_ld_1 && !d.x_ld_1b;
    d.t_y_wr1 = d.y_ld_1 && !d.y_ld_1b;
    // A movem access rides the X terms into program memory.
    d.x_rd_p = d.x_rd_en_1 && d.x_ld_1_p;
    d.x_wr_p = d.t_x_wr1 && d.x_ld_1_p;
    if (d.x_rd_en_1) w.x_rd_addr_1 = w.x_addr_bus;
    if (d.y_rd_en_1) w.y_rd_addr_1 = w.y_addr_bus;

    d.upd_rn_1 = d.pre_rn_1;
    d.upd_old_1 = d.pre_old_1;
    d.upd_rn_2 = d.pre_rn_2;
    d.upd_old_2 = d.pre_old_2;
    d.pre_rn_1 = d.pre_rn_2 = 0;
    displacement_step(ctx);
    if (!space_terms(ctx)) return;
    if (cw_m(ctx, cw2("agu_out"))) {
        unit_result(ctx);
        return;
    }
    // A unit that takes an absolute operand updates no register.  The
    // indexed and pre-decremented forms take two steps: the first, which
    // continues the decode sequence, makes no access and decrements the
    // register of -(Rn); the second accesses memory and updates nothing.
    // The first step is decode A's continuing step, or decode B's step
    // that goes on to B1 state 1 (movec and movem) or says addr_step.
    const bool address_step =
        cw_m(ctx, cw1("a_seq")) || cw_m(ctx, cw1("b_seq1")) || cw_m(ctx, cw3("addr_step"));
    // A jump step through unit 1 that forms no address of its own passes
    // the word the unit took (a long address, a bit-test jump's extension
    // word) to the fetch and updates no register: a bit-test jump's read
    // step updated the register its word's field names.
    const bool held_target = cw_m(ctx, cw2("unit1_p")) && !ctx->sig.agu.agu_ea && !cw_m(ctx, cw2("pc_rel"));
    // A unit-1 step of plockr and punlockr, which have no address field:
    // the unit holds the address their extension word names, accesses
    // nothing through it and updates no register (their word's bits 8-13
    // name no register; the offset would be what the instruction before
    // left in the unit).
    const bool named_only = cw_m(ctx, cw2("unit1")) && !ctx->sig.agu.agu_ea && !cw_m(ctx, cw2("unit1_x")) &&
                            !cw_m(ctx, cw2("unit1_y")) && !cw_m(ctx, cw2("unit1_p")) && !absolute_units(ctx);
    // A step of the stack extension's transfer runs unit 1 on ep; the
    // transfer keeps ep itself, and no address register moves.
    const bool on_ep = cw_m(ctx, cw2("ep_addr"));
    const unsigned abs = absolute_units(ctx) | (address_step ? 0u : predecremented_units(ctx)) |
                         (held_target || named_only || on_ep ? 1u : 0u);
    update_unit(ctx, d.agu1_active && !(abs & 1), a.agu1_rn, a.agu1_update, a.agu1_sub, w.agu1_addr,
                w.agu1_nval, w.agu1_mval, w.agu1_upd, d.upd_rn_1, d.upd_old_1);
    update_unit(ctx, d.agu2_active && !(abs & 2), a.agu2_rn, a.agu2_update, a.agu2_sub, w.agu2_addr,
                w.agu2_nval, w.agu2_mval, w.agu2_upd, d.upd_rn_2, d.upd_old_2);
    // The decrement of -(Rn) in the step before the access: a read of the
    // register by the instruction comes with its access, a cycle on.
    if (address_step) {
        d.pre_rn_1 = d.upd_rn_1;
        d.pre_old_1 = d.upd_old_1;
        d.pre_rn_2 = d.upd_rn_2;
        d.pre_old_2 = d.upd_old_2;
        d.upd_rn_1 = d.upd_rn_2 = 0;
    }
    access_addresses(ctx);
    w.xab_1_formed = w.xab_1;
    w.xab_2_formed = w.xab_2;
}

} // namespace

void pipe_dp_move_terms(cycle_ctx *ctx) {
    move_terms(ctx);
    // The access step's use of a displaced address ends with this half:
    // the operands of the next instruction form in the second half.
    ctx->sig.dp.t_agu1_fwd = ctx->sig.dp.t_agu2_fwd = 0;
}

void pipe_dp_move_terms_held(cycle_ctx *ctx) {
    // The write requests went out in this held half, unless an external
    // wait keeps them for the next first half.
    if (ctx->ld_untaken & ld_fresh) ctx->ld_untaken |= ld_skipped;
    if (ctx->sig.ws_stall) return;
    ctx->sig.dp.t_x_wr1 = ctx->sig.dp.t_y_wr1 = 0;
}
