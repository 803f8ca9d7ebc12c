// The end of the second half-cycle: the status and stack settle loop, the
// condition test on the new sr, the ssh stack with the next program
// address, and the compact status update of a held cycle.
//
// The settle loop runs three times so that the values that feed each
// other (the ssl word, the loop flags, the sr image and the stack word
// read back) reach their final values; the ssh stack settles in two.
// sr goes out once, after the loop, and only when it changed.
#include "pipeline/cw_bits.h"
#include "pipeline/pipe_cond.h"
#include "pipeline/pipe_dp.h"

namespace {

constexpr uint32_t sr_loop_flags = 0x18000; // bits 15 and 16

// The data ALU's condition codes (bit 0 excepted), the scaling bit 7 and
// the limit bit 6, which stay set once set.
uint32_t apply_ccr(const cycle_ctx *ctx, uint32_t v) {
    const cycle_dalu_signals &a = ctx->sig.dalu;
    const uint32_t mask = ctx->alu_ccr_mask & ~1u;
    v = (v & ~mask) | (ctx->alu_ccr_val & mask);
    if (a.scl_hit_4) v |= 0x80;
    if (a.ccr_l_set) v |= 0x40;
    return v;
}

// The data ALU's condition codes go into sr when a condition-code
// instruction's late term arrives, and whenever the data ALU stage has
// condition codes of an operation ready (ccr_idle clear): the operations
// of the parallel moves set the flags too, in the full evaluation as in
// the held one.
bool ccr_due(const cycle_ctx *ctx) {
    return ctx->sig.dp.t_ccr_late || !ctx->sig.dalu.ccr_idle;
}

// The carry of an operation that changes it, outside a move into sr.
uint32_t apply_carry(const cycle_ctx *ctx, uint32_t v) {
    const cycle_dp_signals &d = ctx->sig.dp;
    const cycle_dalu_signals &a = ctx->sig.dalu;
    // A data-ALU form's late term that meets its operation's carry in this
    // cycle takes that carry, in the held evaluation as in the full one:
    // the carry of the operation before must not outlive it.
    if (d.t_ccr_late && a.alu_c_upd_out && !d.t_bit_carry) {
        if (d.wr_reg != reg_sr) v = (v & ~1u) | (a.alu_c_out ? 1 : 0);
        return v;
    }
    // A data-ALU form's late term held before its operation has run (the
    // cycle before was not its own: a loop start, a fetch wait) has no
    // carry yet: the bit input belongs to the bit instructions alone.
    if (d.t_ccr_late && !d.ccr_late_alu && !d.t_bit_carry) return v;
    if ((a.alu_c_upd_out || d.t_ccr_late) && d.wr_reg != reg_sr) {
        const bool late = d.ccr_late_alu ? d.ccr_late_c : ctx->sig.port.bit_test_in;
        const bool c = d.t_ccr_late ? late : a.alu_c_out;
        v = (v & ~1u) | (c ? 1 : 0);
    }
    return v;
}

void settle_pass(cycle_ctx *ctx, uint32_t &v) {
    cycle_dp_signals &d = ctx->sig.dp;
    cycle_dp_latches &w = ctx->lat.dp;
    if (d.t_stack_data) w.ssl_wdata = w.ss_sr_word;
    w.ssl_read = w.ssl_top;

    w.loop_flags &= ~sr_loop_flags;
    if (!(d.t_irq_taking && !d.t_status_return)) {
        uint32_t f = 0;
        if (d.t_mode_a) f |= w.mode_word_a;
        if (d.t_mode_b) f |= w.mode_word_b;
        if (d.t_status_return) f |= w.ssl_read;
        f |= w.flag_word & w.flag_mask;
        if (d.t_loop_start) f |= 0x10000;
        if (d.t_loop_push) f |= 0x8000;
        w.loop_flags |= f & sr_loop_flags;
    }
    if (d.t_ld16) d.settle_flag16 = (w.loop_flags >> 16) & 1;
    if (d.t_ld15) d.settle_flag15 = (w.loop_flags >> 15) & 1;

    if (d.t_sr_image) v = core_sr_to_csim(w.sr_image);
    if (d.t_irq_status) v = (v & 0xffdde0ff) | (uint32_t(d.irq_level) << 8);
    if (d.t_mode_flag)
        v = (v & 0xfffe7fff) | (d.settle_flag16 ? 0x10000 : 0) | (d.settle_flag15 ? 0x8000 : 0);
    if (ccr_due(ctx)) {
        v = apply_ccr(ctx, v);
        // The data ALU's carry goes in with the rest of its condition
        // codes when the late term arrives (an sr write through the port in
        // the same cycle wins), so that the next operation's status word
        // holds it.
        const cycle_dalu_signals &a = ctx->sig.dalu;
        if (d.t_ccr_late && a.alu_c_upd_out && d.wr_reg != reg_sr)
            v = (v & ~1u) | (a.alu_c_out ? 1 : 0);
        // A bit instruction's late term: the carry is the bit it tested.
        const bool tested_carry = d.t_ccr_late && d.t_bit_carry && d.wr_reg != reg_sr;
        if (tested_carry) v = (v & ~1u) | (ctx->sig.port.bit_test_in ? 1 : 0);
    }
    if (d.t_ssl_image) w.ss_sr_word = core_sr_from_csim(v);
    if (d.t_image_load) w.sr_image = w.ss_sr_word;

    uint32_t *ssl = dp_ssl_stack(ctx);
    if (d.ssl_widx != -1) {
        const uint32_t k = uint32_t(d.ssl_widx) & 15;
        const bool at_sp = k == (dp_regs(ctx)[reg_sp] & 15);
        if (at_sp && ssl[k] != w.ssl_wdata) core_reg_written(reg_ssl);
        ssl[k] = w.ssl_wdata;
    }
    w.ssl_top = ssl[d.ss_index & 15];
    if (d.t_stack_return) w.ss_sr_word = w.ssl_top;
}

void condition_test(cycle_ctx *ctx) {
    cycle_flow_signals &f = ctx->sig.flow;
    cycle_dp_signals &d = ctx->sig.dp;
    const uint32_t sr = dp_regs(ctx)[reg_sr];
    if (cw_m(ctx, cw3("bit_test")))
        f.cond_true = f.bit_test_s;
    else
        f.cond_true = pipe_cond_true(int32_t(ctx->lat.flow.cond_code_eval), sr) != 0;
    auto bit = [sr](int n) { return uint8_t((sr >> n) & 1); };
    d.sr_b21 = bit(21);
    d.sr_b20 = bit(20);
    d.sr_b19 = bit(19);
    ctx->sig.port.sr_b17 = bit(17);
    d.sr_b14 = bit(14);
    ctx->sig.port.sr_b13 = bit(13);
    d.sr_b12 = bit(12);
    d.sr_b11 = bit(11);
    d.sr_b10 = bit(10);
    d.sr_b0 = bit(0);
}

} // namespace

void pipe_dp_settle_status(cycle_ctx *ctx) {
    const uint32_t sr = dp_regs(ctx)[reg_sr];
    uint32_t v = sr;
    for (int pass = 0; pass < 3; pass++)
        settle_pass(ctx, v);
    // An operation's carry (a condition-code instruction's bit 0 is left
    // to its own path in the full evaluation).
    if (!ctx->sig.dp.t_ccr_late && ccr_due(ctx)) v = apply_carry(ctx, v);
    // A data-ALU form's late term took the data ALU's carry: the cycles
    // held before the term moves on keep that carry.
    cycle_dp_signals &d = ctx->sig.dp;
    d.ccr_late_alu = d.t_ccr_late && ctx->sig.dalu.alu_c_upd_out;
    d.ccr_late_c = ctx->sig.dalu.alu_c_out;
    if (v != sr) {
        if (ctx->roll_state != 2) v |= 0x22000;
        core_write_reg(reg_sr, v);
    }
    condition_test(ctx);
}

void pipe_dp_next_pc(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    cycle_dp_latches &w = ctx->lat.dp;
    const cycle_flow_signals &f = ctx->sig.flow;
    uint32_t *ssh = dp_ssh_stack(ctx);
    for (int pass = 0; pass < 2; pass++) {
        if (d.t_ssh_data) w.ssh_wdata = w.ssh_bus;
        if (d.ssh_widx != -1) ssh[uint32_t(d.ssh_widx) & 15] = w.ssh_wdata;
        w.ssh_top = ssh[d.ss_index & 15];
        if (d.t_stack_return) w.ssh_bus = w.ssh_top;
    }
    uint32_t &pc_next = ctx->lat.flow.pc_next;
    const bool saved = f.fall_through && !d.t_alt && !d.t_return && f.agu_free;
    if (saved) pc_next = ctx->lat.flow.pc_saved;
    if (d.t_return) pc_next = w.ssh_bus;
    if (cw_m(ctx, cw3("seq_pc")) && !saved && !d.t_return && !f.ibuf_pending_s && !d.t_hold)
        pc_next = (w.pc_base + 1) & 0xffffff;
    w.ssh_read = w.ssh_top;
}

void pipe_dp_compact_status(cycle_ctx *ctx) {
    if (!ccr_due(ctx)) return;
    const uint32_t sr = dp_regs(ctx)[reg_sr];
    const uint32_t v = apply_carry(ctx, apply_ccr(ctx, sr));
    // A late term that took its operation's carry here: the held cycles
    // after it keep that carry, not one recorded by an earlier term.
    cycle_dp_signals &d = ctx->sig.dp;
    if (d.t_ccr_late && ctx->sig.dalu.alu_c_upd_out) {
        d.ccr_late_alu = 1;
        d.ccr_late_c = ctx->sig.dalu.alu_c_out;
    }
    if (v != sr) core_write_reg(reg_sr, v);
}
