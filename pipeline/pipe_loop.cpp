// The hardware-loop terms of the pipeline (see pipe_loop.h).
#include "pipeline/pipe_loop.h"

#include "core/core_reg.h"
#include "core/core_regs.h"
#include "pipeline/cw_bits.h"
#include "pipeline/pipe_dp.h"
#include "pipeline/pipe_regcode.h"

uint32_t pipe_rep_count(cycle_ctx *ctx, uint32_t word) {
    // rep #xxx: bits 8-15 low, bits 0-3 high (bit 7 set: the immediate form)
    if (word & 0x80) return ((word >> 8) & 0xff) | ((word & 0xf) << 8);
    uint32_t reg = pipe_reg_code_table[(word >> 8) & 0x3f];
    // A whole accumulator gives its middle word (not limited).
    if (reg == pipe_acc_a) reg = reg_a1;
    if (reg == pipe_acc_b) reg = reg_b1;
    if (!reg) return 0;
    const uint32_t v = pipe_read_port_value(ctx, reg) & 0xffffff;
    // A data-ALU word is held at bits 8-23 while the data are 16 bits
    // wide (sr bit 17); it reaches lc at bits 0-15, as the data ALU's
    // source path hands it out.
    const bool dalu = (reg >= reg_x0 && reg <= reg_y1) || reg == reg_a0 || reg == reg_a1 ||
                      reg == reg_b0 || reg == reg_b1;
    const bool data16 = (dp_regs(ctx)[reg_sr] >> 17) & 1;
    return dalu && data16 ? (v >> 8) & 0xffff : v;
}

void pipe_loop_take(cycle_ctx *ctx) {
    cycle_flow_signals &f = ctx->sig.flow;
    // The repeated instruction ends (and is not held): it runs again while
    // lc is above 1.
    // After a held second half the first half redoes the entry it made
    // before: a run that was taken is taken again, and not counted twice.
    const uint32_t lc = dp_regs(ctx)[reg_lc] & 0xffff;
    const bool again = ctx->sig.mcdis1 ? f.rep_took : lc > 1;
    f.rep_take = f.rep_run && f.squash_cond && !f.agu_hold_s && again;
}

void pipe_loop_tail(cycle_ctx *ctx, bool entered) {
    cycle_flow_signals &f = ctx->sig.flow;
    cycle_flow_latches &l = ctx->lat.flow;
    uint32_t *r = dp_regs(ctx);
    // The last run ended and the next instruction entered: lc gets its
    // saved value back.
    const bool redo = ctx->sig.mcdis1;
    if (f.rep_run && entered && !f.rep_take && !redo) {
        core_write_reg(reg_lc, r[reg_saved_lc]);
        f.rep_run = 0;
    }
    // One run more.
    if (f.rep_take && !redo) core_write_reg(reg_lc, (r[reg_lc] - 1) & 0xffff);
    f.rep_took = f.rep_take;
    // The repeated instruction enters: its word and address are kept in
    // ibuf, from where decode takes it again.
    if (f.rep_armed && entered && !f.rep_take) {
        f.rep_armed = 0;
        f.rep_run = 1;
        l.ibuf = ctx->lat.dec.dec_word_a;
        l.ibuf_pc = l.dec_pc;
    }
    // rep's loading step (a held half sees the same step again: it loads
    // once).
    if (cw_m(ctx, cw3("rep_load")) && !f.rep_armed && !f.rep_run) {
        r[reg_saved_lc] = r[reg_lc];
        core_write_reg(reg_lc, pipe_rep_count(ctx, ctx->lat.dec.dec_word_b));
        f.rep_armed = 1;
    }
}
