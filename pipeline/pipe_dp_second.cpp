// The register side of the second half-cycle: the late destination
// classes of port 1, the write port of the program-control registers, the
// control-register interlock, the AND/OR immediates on omr and sr, the
// loop registers, and sp, sc and the stack index with the stack-state
// flags of the next first half.
//
// sp is written in three fields, each under its own term, so a push that
// carries into bit 4 or bit 6 changes only the fields whose terms hold:
//
//     bits 6-23      bits 4-5      bits 0-3
//     t_sp_wr_hi     t_sp_wr_mid   t_sp_wr_lo
#include "core/core_regs.h"
#include "pipeline/cw_bits.h"
#include "pipeline/pipe_dp.h"
#include "pipeline/pipe_loop.h"
#include "pipeline/pipe_regcode.h"

void pipe_dp_late_classes(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    d.late_dst_agu1 = d.late_dst_agu2 = d.late_dst_lc = d.late_dst_ss_alias = 0;
    d.late_dst_ctl = d.t_pend_ctl;
    if (!ctx->sig.flow.rc1_ctl_3) return;
    const uint32_t c = ctx->lat.flow.rcode_1_3 & 0x3f;
    const uint32_t reg = pipe_reg_code_table[c];
    d.late_dst_agu1 = (c & 0x34) == 0x10 || (c & 0x3c) == 0x20 || c == 0x2a;
    d.late_dst_agu2 = (c & 0x34) == 0x14 || (c & 0x3c) == 0x24;
    d.late_dst_lc = reg == reg_lc;
    // The loop-count code (a rep or do reading its count from memory): its
    // word is on the bus for the first half after, as a move into lc's.
    if (c == pipe_code_loop_count) ctx->loop_count_word = pipe_loop_count_due;
    d.late_dst_ss_alias = reg == 74 || reg == 75;
    d.late_dst_ctl = d.t_pend_ctl || ((c & 0x30) == 0x30 && c != 0x3f);
}

namespace {

void write_port(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    cycle_dp_latches &w = ctx->lat.dp;
    const uint32_t *r = dp_regs(ctx);
    switch (d.wr_reg) {
    case 0:
    case reg_lc: // lc is written by the loop registers' write term
        break;
    // omr keeps the bits a write keeps on this device (the move's word may
    // carry more).
    case reg_omr:
        core_write_reg(reg_omr, core_omr_to_csim(w.wr_value & core_omr_write_mask()));
        break;
    case reg_sc: core_write_reg(reg_sc, w.wr_value & 0x1f); break; // the counter's 5 bits
    // sp keeps its six bits (the pointer, SE and UF) unless the stack
    // extension is on, where it counts in full.
    case reg_sp:
        core_write_reg(reg_sp, (r[reg_omr] & 0x100000) ? w.wr_value : w.wr_value & 0x3f);
        break;
    case reg_sr: core_write_reg(reg_sr, core_sr_to_csim(w.wr_value)); break;
    // ssh and ssl are 16 bits wide (a 24-bit word moved in keeps its low
    // 16 bits).
    case reg_ssh:
    case 74: w.ssh_wdata = w.wr_value & 0xffff; break;
    case reg_ssl:
    case 75: w.ssl_wdata = w.wr_value & 0xffff; break;
    case reg_vba: {
        // The low byte is the vector of the last interrupt, which the
        // writable mask would drop; of the moved word only the program's
        // bits 8-15 go in, as the core register keeps them.
        const uint32_t low = r[reg_vba] & 0xff;
        core_write_reg(reg_vba, low | (w.wr_value & pipe_vba_program_bits));
        dp_regs(ctx)[reg_vba] = (dp_regs(ctx)[reg_vba] & ~0xffu) | low;
        break;
    }
    case reg_la:
        pipe_loop_la_written(ctx, w.wr_value & 0xffff);
        core_write_reg(reg_la, w.wr_value);
        break;
    default: core_write_reg(d.wr_reg, w.wr_value); break;
    }
    d.wr_from_bus = d.late_dst_ctl || w.periph_rd_addr != 0;
    d.rd_reg = pipe_port_reg_number(ctx->lat.flow.wr_code, ctx->sig.flow.wr_code_valid);
    // A read-port code that names no register (52-55): the empty
    // register, which reads as 0 (no register, no word).
    if (!d.rd_reg && ctx->sig.flow.wr_code_valid && (ctx->lat.flow.wr_code & 0x30) == 0x30)
        d.rd_reg = pipe_reg_empty;
    w.rd_value = 0;
}

// A port-2 read of a control register that a move further down port 1
// still has to write: the code itself, or the two stack-extension codes
// that alias ssh and ssl while the extension is active.
bool ctl_match(const cycle_ctx *ctx, uint32_t code, uint32_t chain) {
    const cycle_dp_signals &d = ctx->sig.dp;
    if (code == chain) return true;
    return (chain == 0x32 || chain == 0x33) && (chain & 1) == (code & 1) && (code & 0x3e) == 0x3c &&
           ((d.sc_cur & 1) || d.t_stack_ext);
}

void interlock(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    cycle_port_signals &p = ctx->sig.port;
    const uint32_t c2 = ctx->lat.dec.rcode_2;
    const bool ctl = ctx->sig.code.rc2_ctl;
    const cycle_flow_latches &l = ctx->lat.flow;
    const bool m2 = ctl_match(ctx, c2, l.rcode_1_2);
    p.ctl_raw_hz_a = m2 && ctl && !d.t_stack_port;
    p.ctl_raw_hz_b = m2 && ctl && d.t_stack_port;
    // The move further down is tcc's: whether it goes in is known only
    // when the forward is taken.
    p.sw_in_forced = p.ctl_raw_hz_a && (src_word(ctx->sig.flow, src_2) & src_force_flag) != 0;
    const bool exact_ssh = c2 == l.rcode_1_3 && (c2 & 0x3e) == 0x3c && d.t_ssh_access;
    d.ctl_raw_hz = (ctl_match(ctx, c2, l.rcode_1_3) && !exact_ssh && ctl) || p.ctl_raw_hz_a;
}

void immediates(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    cycle_dp_latches &w = ctx->lat.dp;
    const uint32_t *r = dp_regs(ctx);
    const uint32_t omr = r[reg_omr];
    uint32_t v = omr;
    // ori into either byte of omr sets only the bits a write of omr keeps
    // (as the instruction-level model's write of omr keeps them).
    if (d.t_omr_or) v |= core_omr_to_csim(w.wr_value & core_omr_write_mask());
    if (d.t_omr_and) v &= core_omr_to_csim(w.wr_value);
    d.sse_busy = (omr & 0x100000) && d.sp_small && !(w.sp_sample & 3) && d.t_sp_keep;
    v = pipe_omr_status(ctx, v, d.t_sext_a);
    if (v != omr) core_write_reg(reg_omr, v);
    const uint32_t now = r[reg_omr];
    cycle_port_signals &p = ctx->sig.port;
    p.omr_b4 = (now >> 4) & 1;
    d.omr_b10 = (now >> 10) & 1;
    d.omr_b11 = (now >> 11) & 1;
    p.omr_b12 = (now >> 12) & 1;
    p.omr_b15 = (now >> 15) & 1;
    d.omr_b89 = (now & 0x300) != 0;
    if (d.t_sr_and) core_write_reg(reg_sr, r[reg_sr] & core_sr_to_csim(w.wr_value));
    if (d.t_sr_or) core_write_reg(reg_sr, r[reg_sr] | core_sr_to_csim(w.wr_value));
}

void loop_registers(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    cycle_dp_latches &w = ctx->lat.dp;
    const uint32_t *r = dp_regs(ctx);
    if (d.t_la_wr && !ctx->sig.flow.agu_wait) core_write_reg(reg_la, w.la_next);
    if (d.t_lc_wr) {
        pipe_loop_lc_written(ctx, r[reg_lc], w.lc_next);
        core_write_reg(reg_lc, w.lc_next);
        if ((w.lc_next & 0xfffe) || ((w.lc_next & 0xff0000) && !d.t_count16)) d.lc_is_one = 0;
    }
    if (d.t_loop_push) {
        w.ssh_bus = r[reg_la];
        w.ss_sr_word = r[reg_lc];
    }
}

void stack_arithmetic(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    cycle_dp_latches &w = ctx->lat.dp;
    const uint32_t *r = dp_regs(ctx);
    w.sp_next = pipe_sp_step(w.sp_sample, d.t_sp_keep, d.t_sp_inc);
    // With the extension off sp keeps six bits and its flags SE and UF
    // stay set once a push or pop set them (only a move into sp clears
    // them), the push of a cycle that pops too included; with it on, sp
    // counts in full.
    const bool extended = r[reg_omr] & 0x100000;
    if (extended) {
        if (d.t_sp_wr_hi) core_write_reg(reg_sp, (r[reg_sp] & 0x3f) | (w.sp_next & 0xffffc0));
        if (d.t_sp_wr_mid) core_write_reg(reg_sp, (r[reg_sp] & 0xffffcf) | (w.sp_next & 0x30));
    } else {
        const uint32_t flags =
            (d.t_sp_wr_mid ? w.sp_next & 0x30 : 0) | (d.t_push ? (w.sp_sample + 1) & 0x30 : 0);
        if (flags & ~r[reg_sp]) core_write_reg(reg_sp, r[reg_sp] | flags);
    }
    if (d.t_sp_wr_lo) core_write_reg(reg_sp, (r[reg_sp] & 0xfffff0) | (w.sp_next & 0xf));
    if (!d.t_sp_hold) w.sp_keep = w.sp_next;
    d.ss_index_s = uint8_t((w.sp_sample + d.t_ss_step) & 15);
    d.ss_index = d.ss_index_s;
    d.ss_index_next = pipe_ss_index_step(d.ss_base, d.ss_adj, d.t_push);
    d.sc_next = pipe_sc_step(d.sc_cur, d.t_sc_keep, d.t_sc_inc);
    if (d.t_sc_wr) core_write_reg(reg_sc, d.sc_next & 0x1f);
    if (d.t_sc_low_en) d.sc_low = d.sc_next & 3;

    const uint32_t sc = d.sc_next, low = sc & 15;
    d.stk_full = ((sc & 0x10) || low == 15) && !d.t_ext_mode;
    d.stk_near_full = low == 14 && d.t_push;
    d.stk_ext = (sc & 0x18) != 0;
    d.stk_empty = sc == 0 || (low == 2 && d.t_pop);
    d.stk_one_left = low == 1;
    d.stk_low = (sc & 0xe) == 2;
    d.stk_cmp_a = (w.sp_next & 3) == (sc & 3);
    d.stk_cmp_b = (w.sp_next & 3) == 2;

    const bool ssh = d.wr_reg == reg_ssh || d.wr_reg == 74;
    const bool ssl = d.wr_reg == reg_ssl || d.wr_reg == 75;
    d.ssh_widx = (d.t_push || ssh) ? int8_t(d.ss_index_next) : int8_t(-1);
    d.ssl_widx = (d.t_push || ssl) ? int8_t(d.ss_index_next) : int8_t(-1);
}

} // namespace

void pipe_dp_second_regs(cycle_ctx *ctx) {
    pipe_dp_late_classes(ctx);
    write_port(ctx);
    interlock(ctx);
    immediates(ctx);
    loop_registers(ctx);
    stack_arithmetic(ctx);
}
