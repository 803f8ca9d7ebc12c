// Rules that both second-half evaluations of the external bus port apply:
// the dispatcher, the holds with hold_keep, the writes of the two request
// slots, the page compare of each phase, the refresh counters, the
// attribute outputs and the bus-switch select table.
#include "pipeline/pipe_port.h"
#include "pipeline/pipe_ext_wait.h"
#include "pipeline/pipe_port_impl.h"

// half_mask is narrowed to the bit of the running phase, 4 or 8, while the gated evaluation runs,
// then set back to 12, which is both bits. Other phases do nothing.
void pipe_stage_dispatch_c(cycle_ctx *ctx) {
    switch (ctx->phase) {
    case phase_4200:
        ctx->half_mask = 4;
        port_gate_run(ctx, pipe_bus_eval_4200);
        ctx->half_mask = 12;
        break;
    case phase_10200:
        ctx->half_mask = 8;
        port_gate_run(ctx, pipe_bus_eval_10200);
        ctx->half_mask = 12;
        break;
    default: break;
    }
}

void port_second_start(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    // port_second_companions can set hold_req_b again later, so its caller passes edge_pulse_d3 as
    // it stood at the start to protect this clear.
    if (p.edge_pulse_d3) s.hold_req_b = 0;
    // Each copy takes its source as it stands now, so this must run before halt_req_1 and
    // halt_req_3 get new values.
    p.halt_req_2 = p.halt_req_1;
    p.halt_req_4 = p.halt_req_3;
}

void port_second_companions(cycle_ctx *ctx, bool edge_d3_at_start) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    p.mcdis1_prev = s.mcdis1;
    // With mcdis1 and mcdis0_copy both set, neither branch runs and hold_first_d keeps its value.
    // port_second_mcdis0 uses it to tell a fresh mcdis0 from a continued one.
    if (s.mcdis1 && !p.mcdis0_copy)
        p.hold_first_d = 1;
    else if (!s.mcdis1)
        p.hold_first_d = 0;
    s.mcdis1_carry = p.mcdis1_carry_b = s.code.mcdis1_carry_s = s.mcdis1 && !s.mcdis0_seen;
    // The edge chain stands still while mcdis1 is set, so an edge is not lost during a hold.
    // edge_pulse needs edge_pulse_d clear, which stops a lasting ctl_raw_hz_b from pulsing again.
    if (!s.mcdis1) {
        p.edge_pulse = p.ctl_raw_hz_b && !p.edge_pulse_d;
        p.edge_pulse_d2 = p.edge_pulse_d;
        if (!edge_d3_at_start) s.hold_req_b = p.edge_pulse_d;
    }
}

void port_second_edge_alt(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    // A hold freezes edge_alt unless dalu_stall is set, and a pulse already in edge_pulse_d
    // freezes it in either case.
    if ((!s.mcdis1 || s.dalu_stall) && !p.edge_pulse_d) p.edge_alt = p.dalu_hold;
}

// True when no page count is outstanding, or when ws_skip overrides it. For example, page_cnt 3
// with ws_skip clear gives false; page_cnt 0 with no page request gives true.
bool port_ws_pending(const cycle_ctx *ctx) {
    const cycle_port_signals &p = ctx->sig.port;
    return !((ctx->lat.port.page_cnt != 0 || (p.acc_req && p.kind_page)) && !p.ws_skip);
}

bool port_slow_mode(const cycle_ctx *ctx) {
    return ctx->lat.port.band_cnt != 0 && ctx->sig.port.band_done;
}

bool port_ready(const cycle_ctx *ctx) {
    const cycle_port_signals &p = ctx->sig.port;
    return p.port_ready_a && p.port_ready_b && !p.port_block;
}

// hold_keep is false when nothing of a burst or of a waiting static or
// page access needs the first half held.
bool port_hold_keep(const cycle_ctx *ctx) {
    const cycle_signals &s = ctx->sig;
    const cycle_port_signals &p = s.port;
    // Each t term is true when its own cause needs no hold, and one false term is enough to return
    // true. Here burst_start with acc_fast makes t1 false.
    const bool t1 = !p.burst_start || !p.acc_fast;
    // A burst start that waits on ta passes only if no static access is busy, none is going and
    // slow mode is off.
    const bool t2 = (!p.static_busy && s.ta_wait && !p.acc_go && !port_slow_mode(ctx)) || !p.burst_start ||
                    !s.ta_wait;
    const bool t3 = !p.burst_run;
    // A pending program access that may burst needs both an access end, or a fast program burst
    // coming in, and one of the three conditions that let it proceed.
    const bool t4 = !p.p_pend || !p.burst_ok ||
                    ((p.acc_end || (p.p_burst && p.acc_fast_in)) &&
                     ((!s.port_pass && port_ready(ctx)) || (p.acc_fast_in && p.burst_wait) || p.acc_hold));
    // For a page access at a burst start, the term passes once port_ws_pending returns true, that
    // is, when the page count no longer matters.
    const bool t5 = (port_ws_pending(ctx) && p.acc_page) || !p.burst_start || !p.acc_page;
    return !(t1 && t2 && t3 && t4 && t5);
}

void port_second_hold_req_a(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    const cycle_port_signals &p = s.port;
    // A burst start or a double burst wait drops the request only when port_hold_keep finds no
    // reason to hold; the stalls and hold_gate drop it regardless.
    s.hold_req_a = s.mcdis1 && !s.dalu_stall &&
                   !((p.burst_start || (p.burst_wait && p.burst_wait_b)) && !port_hold_keep(ctx)) &&
                   !s.aux_stall && !p.hold_gate;
}

void port_second_mcdis0(cycle_ctx *ctx, const port_env &e) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    // Must come first: the two values below are formed from s.mcdis0 as it stands after this call.
    // hold_first_d must already be up to date too.
    port_hold_mcdis0(ctx, e);
    p.mcdis0_fresh = s.mcdis0 && !p.hold_first_d;
    p.mcdis0_or = s.mcdis0 || p.mcdis0_or_in;
}

namespace {

// Writes v into the copy of slot k.
void put(uint8_t &s0, uint8_t &s1, bool k, bool v) {
    (k ? s1 : s0) = v;
}
void put_word(uint32_t &s0, uint32_t &s1, bool k, uint32_t v) {
    (k ? s1 : s0) = v;
}

} // namespace

// An address is stored only with its own request, so a slot without one keeps its old word; the
// queued flags tell whether that word counts. The tag is stored regardless of requests.
void port_slot_write_xy(cycle_ctx *ctx, bool with_tag) {
    const cycle_signals &s = ctx->sig;
    cycle_port_signals &p = ctx->sig.port;
    cycle_port_latches &w = ctx->lat.port;
    if (!p.port_en_next || s.mcdis1) return;
    const bool k = s.slot_wr;
    if (s.req_bit || p.x_wr_req) put_word(w.x_addr_s0, w.x_addr_s1, k, w.x_agu_addr);
    if (p.y_rd_req || p.y_wr_req) put_word(w.y_addr_s0, w.y_addr_s1, k, w.y_agu_addr);
    if (with_tag) put(p.omr10_s0, p.omr10_s1, k, p.omr10_in);
}

void port_slot_write_flags(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    if (!p.port_en_next) return;
    const bool k = s.slot_wr;
    const bool write = !s.mcdis1;
    // Marks the flags written in this call, so that the clears at the end do not wipe out a new
    // request placed in the slot that is just being freed.
    bool x_written[2] = {false, false}, y_written[2] = {false, false};
    if (write) {
        put(p.burst_ok_s0, p.burst_ok_s1, k, !p.no_burst_req);
        // A request rewrites the X flag to 1 or 0, while the Y flag below is only ever set by a
        // write and falls when its access begins.
        if (s.req_bit || p.x_wr_req) {
            put(p.x_queued_s0, p.x_queued_s1, k, p.x_dec_a && p.x_outside_in);
            x_written[k] = true;
        }
        put(s.req_bit_slot0, s.req_bit_slot1, k, s.req_bit);
        if (p.y_dec_a && p.y_ext_in && (p.y_rd_req || p.y_wr_req)) {
            put(p.y_queued_s0, p.y_queued_s1, k, 1);
            y_written[k] = true;
        }
        put(p.y_read_s0, p.y_read_s1, k, p.y_rd_req);
        put(p.p_read_s0, p.p_read_s1, k, p.fetch_valid);
        put(p.p_write_s0, p.p_write_s1, k, p.p_wr_req);
    }
    // An access that began frees the external flag of its slot.
    const bool r = p.slot_rd_a;
    // With slot_wr and slot_rd_a both 0 and an X request just written, the flag stays; with
    // slot_rd_a 1, slot 1 is cleared. The clears run even under mcdis1, since an access can begin
    // while new writes are held.
    if (p.req_x_d && p.acc_go && !x_written[r]) put(p.x_queued_s0, p.x_queued_s1, r, 0);
    if (p.req_y_d && p.acc_go && !y_written[r]) put(p.y_queued_s0, p.y_queued_s1, r, 0);
}

void port_slot_write_p(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    cycle_port_latches &w = ctx->lat.port;
    if (!p.port_en_next) return;
    const bool k = s.slot_wr;
    bool written = false;
    // The program side is held by fetch_stall, not by mcdis1 as the data side is.
    if (!p.fetch_stall) {
        if (p.fetch_valid || p.p_wr_req) put_word(w.p_addr_s0, w.p_addr_s1, k, w.p_access_addr);
        // Written on every unstalled call, so a slot without an external program access gets 0 and
        // cannot repeat an old one.
        put(p.p_queued_s0, p.p_queued_s1, k, (p.fetch_valid || p.p_wr_req) && p.ext_p_access);
        // A write in the same slot suppresses the fetch notice, even when fetch_valid is set.
        if (p.fetch_valid && !p.p_wr_req && p.ext_p_access) pipe_ext_fetch_queued(ctx, w.p_access_addr);
        written = true;
    }
    const bool r = p.slot_rd_a;
    // During a burst run the flag stays, as the slot is still in use. A slot written in this call
    // is also left alone, whether the new flag is 1 or 0.
    if (p.req_p_d && p.acc_go && !p.burst_run && !(written && r == k)) put(p.p_queued_s0, p.p_queued_s1, r, 0);
}

bool port_aux_pending(const cycle_ctx *ctx) {
    const cycle_port_signals &p = ctx->sig.port;
    return p.aux_req && p.aux_in_c;
}

void port_second_page_compare(cycle_ctx *ctx, bool phase_4200) {
    cycle_port_signals &p = ctx->sig.port;
    const bool any = p.x_queued || p.y_queued || p.p_queued || port_aux_pending(ctx);
    const bool compare = p.page_mode_any && p.page_cnt_zero && any;
    // In phase 0x4200 the compare runs only with port_en clear; otherwise all four hits are preset
    // to 1. In the other phase, no compare means the hits keep their values.
    if (phase_4200 && !(!p.port_en && compare)) {
        p.hit_x = p.hit_y = p.hit_p = p.hit_aux = 1;
        return;
    }
    if (compare) port_page_compare(ctx);
}

// The refresh counter counts down once the prescaler is 0; the first half
// reloads both from page_ctl when they reach 0.
void port_second_refresh(cycle_ctx *ctx, bool b13, bool b23) {
    cycle_port_signals &p = ctx->sig.port;
    cycle_port_latches &w = ctx->lat.port;
    // Works on the held copies: a b13 call computes the next count and a call without b13 copies
    // it over. From rate_d 5 and pre_d 0 with b13 and b23 set, rate becomes 4 and pre 63. This
    // test must precede the prescaler update, which can change refresh_pre_d.
    if (b13 && w.refresh_pre_d == 0) w.refresh_rate = (w.refresh_rate_d - 1) & 0xffffff;
    if (!b13) w.refresh_rate_d = w.refresh_rate;
    // The prescaler is six bits wide (it loads 63): it wraps from 0 to 63,
    // so the counter steps once every 64 cycles.
    if (b23 && b13)
        w.refresh_pre = (w.refresh_pre_d - 1) & 63;
    else
        w.refresh_pre_d = w.refresh_pre;
    // Looks at the held copies, so a count that has just reached 0 shows only after it has been
    // copied.
    p.refresh_zero = w.refresh_rate_d == 0 && w.refresh_pre_d == 0;
}

namespace {

void attr_out(const port_env &e, int k, bool level) {
    pin_drive(e.ctl, port_pin::attr0 << k, level);
    if (k == 0) pin_drive(e.ctl, port_pin::mcs, level);
}

// The first term serves a running or selected page strobe, the second a halt request while the bus
// is busy or page_ctl_b12 is set. Both need port_en_next and a page-kind area; ws_more_b stops
// only the first.
bool page_drive(const cycle_port_signals &p, bool pm, bool wsm) {
    return (p.port_en_next && (p.page_run || wsm) && pm && !p.ws_more_b) ||
           (p.port_en_next && pm && p.halt_req_1 && (p.bus_busy_src || p.page_ctl_b12));
}

} // namespace

void port_second_attr_4200(cycle_ctx *ctx, const port_env &e) {
    const cycle_port_signals &p = ctx->sig.port;
    const uint32_t area = port_area_sel(ctx);
    const bool hold = port_strobe_hold(ctx);
    for (int k = 0; k < 4; k++) {
        const bool pm = port_page_kind(ctx, k), sel = bit_of(area, k), wsm = bit_of(p.attr_sel, k);
        bool drive = (p.port_en && p.acc_go && sel && !pm) || page_drive(p, pm, wsm);
        if (!drive) {
            // gate is the inverse of aa_test in port_pins_1100, with pm standing for the opposite
            // of pk there; a change to one rule must be made in both.
            const bool gate = !p.port_en || (((!p.acc_fast_h && !p.acc_static_h) || pm || p.acc_busy) &&
                                             (p.bus_busy_src == p.bus_busy || (p.page_ctl_b12 && pm)));
            // Written with negations, the second part gives the rule of the first half: a hold or
            // refresh for page-kind areas or an owned bus, or a page miss as the access goes.
            drive = !gate || (p.port_en && !((((!hold && !p.ref_cycle) || (!pm && !p.bus_mine)) &&
                                              (!p.acc_go || !p.kind_page || p.page_hit))));
        }
        if (drive) attr_out(e, k, port_attr_level(ctx, k, area, hold));
    }
}

// The attribute outputs let go: every area's when the busy line is free
// with a release requested; when the bus is released, every area's but
// those of page kind while page_ctl bit 12 (as held) keeps them.
void port_second_attr_release(cycle_ctx *ctx, const port_env &e) {
    const cycle_port_signals &p = ctx->sig.port;
    if (!p.port_en_next) return;
    // The rel_req case is tested first, so it also lets go page-kind areas that page_ctl_b12_h
    // would keep in the bus_release case.
    uint32_t areas;
    if (!p.bus_busy_next && p.rel_req)
        areas = 15;
    else if (p.bus_release)
        areas = p.page_ctl_b12_h ? 15 & ~port_page_kinds(ctx) : 15;
    else
        return;
    // Multiplying by attr0 moves the four area bits to the attribute pins. With area 1 of page
    // kind kept, areas is 13: the pins of areas 0, 2 and 3 go, and mcs follows area 0.
    pin_release(e.ctl, (areas * port_pin::attr0) | ((areas & 1) ? port_pin::mcs : 0));
}

// Only an area of page kind is driven here.
void port_second_attr_10200(cycle_ctx *ctx, const port_env &e) {
    const cycle_port_signals &p = ctx->sig.port;
    if (!p.port_en_next) return;
    const uint32_t kinds = port_page_kinds(ctx);
    if (!kinds) return;
    const uint32_t area = port_area_sel(ctx);
    const bool hold = port_strobe_hold(ctx);
    for (int k = 0; k < 4; k++)
        if (bit_of(kinds, k) && page_drive(p, true, bit_of(p.attr_sel, k)))
            attr_out(e, k, port_attr_level(ctx, k, area, hold));
}

// The selects that the two phases compute before the new mcdis0.
void port_second_selects_first(cycle_ctx *ctx, bool phase_4200, bool go2) {
    const cycle_port_signals &p = ctx->sig.port;
    cycle_switch_signals &sw = ctx->sig.sw;
    // o and p name the same structure, p for reading and o for writing, so a value written through
    // o is seen through p at once.
    cycle_port_signals &o = ctx->sig.port;
    // Selects cleared here stay 0 for both phases unless this function, or
    // port_second_selects_last for the alt group, sets them again.
    sw.sw_alt0_from_c2 = sw.sw_alt_from_c = sw.sw_alt0_from_c1 = sw.sw_c_from_e = 0;
    sw.sw_alt_from_a = sw.sw_x_from_a = sw.sw_y_from_a = sw.sw_alt_from_res = 0;
    sw.sw_pins_from_res = sw.sw_p_from_res = 0;
    o.xsrc_to_xdb = o.xsrc_to_gdb = o.ysrc_to_ydb = o.ysrc_to_gdb = 0;
    const bool edge_res = p.edge_pulse_d3 && !p.edge_gate;
    if (phase_4200) {
        // In phase 0x4200 nothing is selected onto A; B can take its word from A, which needs
        // mcdis0_fresh2 clear. hi_block then leaves out the high part.
        sw.sw_a_full = sw.sw_b_full = 1;
        sw.sw_a_from_res = sw.sw_a_lo_pins = sw.sw_a_hi_pins = sw.sw_a_from_x = 0;
        sw.sw_a_pins_moved = 0;
        sw.sw_a_from_ext = sw.sw_a_from_p = 0;
        sw.sw_b_lo_from_a = !p.mcdis0_fresh2 && go2 && p.b_from_a_req;
        sw.sw_b_hi_from_a = sw.sw_b_lo_from_a && !p.hi_block;
    } else {
        sw.sw_a_full = !go2 || !p.a_half_req;
        sw.sw_b_full = !go2 || !p.hi_block;
        // The result source wins over the pins: the pin selects below require that neither
        // a_from_res_req nor edge_res is set. An edge_res transfer does not count as forced.
        sw.sw_a_from_res = go2 && (p.a_from_res_req || edge_res);
        sw.sw_a_res_forced = sw.sw_a_from_res && p.a_from_res_forced && !edge_res;
        sw.sw_a_lo_pins = go2 && (p.rc2_ctl_q2 || p.xdec_mid_q) && !p.a_from_res_req && !edge_res;
        sw.sw_a_hi_pins = sw.sw_a_lo_pins && !p.a_half_req;
        // An address register's word taken a cycle after its read, when
        // a move out of another address register has since put its own
        // word on the bus, or (r0-r7, n0-n7) any other word has, such as
        // the data ALU's word of an earlier instruction's move: the word
        // the read left.  So too for the same register when the read took
        // its word from before a unit's update (a store through itself
        // with an update, read again at once): the mark in bit 7 of
        // agu_out_q2 makes the codes differ.  The mark alone when the bus
        // switch has since driven a word for another register over the
        // read's.  (A control-register move into m0-m7 puts the register's
        // new word there.)
        const cycle_dp_signals &dp = ctx->sig.dp;
        const uint8_t q2 = p.agu_out_q2, q2_reg = q2 & 0x7f;
        const bool address_or_offset = (q2_reg >= reg_r0 && q2_reg <= reg_r7) || (q2_reg >= reg_n0 && q2_reg <= reg_n7);
        // A register outside r0-r7 and n0-n7 counts as moved only with the bit 7 mark or when a
        // unit has driven a different t_out_reg. Codes are compared with the mark included, so a
        // marked code differs from the plain one.
        sw.sw_a_pins_moved = sw.sw_a_lo_pins && p.rc2_ctl_q2 && q2 && !p.xdec_mid_q &&
                             (address_or_offset || (q2 & 0x80) ||
                              ((dp.t_unit1_bus || dp.t_unit2_bus) && dp.t_out_reg != q2));
        sw.sw_a_from_x = go2 && (p.xsrc_eq_xdst || p.ysrc_eq_xdst) && (p.xsrc_eq_ydst || p.ysrc_eq_ydst) &&
                         (p.x_sw_int_q || p.rc2_alu_q2) && !p.xfer_x_block;
        sw.sw_a_from_ext = go2 && p.alt_pend2_q;
        sw.sw_a_from_p = go2 && p.p_tag_q;
        sw.sw_b_lo_from_a = sw.sw_b_hi_from_a = 0;
    }
    // xfer_y_c selects Y to B outright, while a match with ydst can be stopped by xfer_y_block.
    const bool to_y = go2 && (p.xfer_y_c || ((p.xsrc_eq_ydst || p.ysrc_eq_ydst) && !p.xfer_y_block));
    sw.sw_b_lo_from_y = to_y;
    sw.sw_b_hi_from_y = to_y && !p.hi_block;
    // test_b is true when there is no reason to move X to B. It turns false for xfer_x_c without
    // xfer_y_c, or for an unblocked match with xdst.
    const bool test_b =
        (!p.xfer_x_c || p.xfer_y_c) && ((!p.xsrc_eq_xdst && !p.ysrc_eq_xdst) || p.xfer_x_block);
    const bool to_x = go2 && !test_b && !p.xsrc_eq_ydst && !p.ysrc_eq_ydst;
    sw.sw_b_lo_from_x = to_x;
    sw.sw_b_hi_from_x = to_x && !p.hi_block;
    sw.sw_x_from_res = go2 && p.sw_i2 && p.x_res_req;
    sw.sw_y_from_res = go2 && p.sw_i2 && p.y_res_req;
    o.yin_valid = p.alt_dir_b && !p.xfer_y_block;
    // An xfer_c that is not yet xfer_c_ok makes the X input invalid; the Y input has no such
    // condition.
    o.xin_valid = p.alt_dir_a && !p.xfer_x_block && !(p.xfer_c && !p.xfer_c_ok);
}

// The selects of the data phase, after the new mcdis0.
void port_second_selects_last(cycle_ctx *ctx) {
    const cycle_signals &s = ctx->sig;
    cycle_port_signals &p = ctx->sig.port;
    cycle_switch_signals &sw = ctx->sig.sw;
    const uint32_t len = ctx->lat.port.burst_len;
    // In burst mode the word's destination follows burst_len: 2 selects c, 1 selects c1, 0 selects
    // c2, and 3 selects none. Without burst mode c is selected at any length.
    const bool b0 = len & 1, b1 = len & 2;
    const bool burst = p.sw_en_in && p.x_burst && p.sw_go && p.sw_ready;
    sw.sw_c_from_alt = burst && ((!b0 && b1) || !p.burst_mode);
    sw.sw_c1_from_alt = burst && p.burst_mode && b0 && !b1;
    sw.sw_c2_from_alt = burst && p.burst_mode && !b0 && !b1;
    const bool fetch_word = p.xfer_c && p.sw_go && p.xfer_c_ok && p.sw_ready;
    sw.sw_d_from_alt = p.sw_en_in && fetch_word;
    // e takes c when a burst-mode count has reached 0, or at once when burst_mode is clear.
    sw.sw_e_from_c = burst && !(p.burst_mode && len != 0);
    // A fetch passes to P late unless mcdis1 is set as the access ends, or it is the last fetch
    // and xfer_c is clear.
    const bool sw_late = p.fetch_en && !(s.mcdis1 && p.acc_end) && p.fetch_go && !(p.fetch_last && !p.xfer_c);
    sw.sw_p_from_d = p.sw_en_in && (sw_late || (fetch_word && (p.sw_late_a || p.sw_late_b)));
    // Keeps the last decision while sw_en_in is clear, so a disabled cycle does not erase it.
    if (p.sw_en_in) p.sw_late_q = sw.sw_p_from_d;
    const bool sw_en = p.sw_en_in && p.sw_go && p.sw_ready;
    const bool xfer_x =
        (p.xfer_y_a && (!p.alt_dir_b || p.xsrc_eq_ydst || p.ysrc_eq_ydst)) ||
        (p.xfer_x_a && !p.xfer_y_c &&
         ((p.xsrc_eq_xdst && !p.ysrc_eq_ydst) || (!p.alt_dir_a && !p.xsrc_eq_xdst && p.ysrc_eq_ydst) ||
          (!p.alt_dir_a && !p.ysrc_eq_ydst && !p.xfer_dir) ||
          (p.ysrc_eq_xdst && !p.ysrc_eq_ydst && !p.xfer_dir))) ||
        (p.xfer_c && p.xfer_c_alt);
    // Taken when a transfer matches both xdst and ydst through the two sources, or when xfer_dir
    // is set and neither of those matches exists.
    sw.sw_a_from_alt = sw_en && ((p.xfer_x_a && p.xsrc_eq_xdst && p.ysrc_eq_ydst) ||
                                 (!p.xsrc_eq_xdst && !p.ysrc_eq_ydst && p.xfer_dir && (p.xfer_x_a || p.xfer_y_a)));
    sw.sw_b_lo_from_alt = sw_en && xfer_x;
    sw.sw_b_hi_from_alt = sw_en && xfer_x && !p.hi_block;
    // An X transfer, a Y transfer without alt_dir_b, or an xfer_c still lacking xfer_c_ok brings
    // the word in on X, always subject to alt_dir_a. Y has the mirrored rule but no xfer_c case.
    p.alt_in_x = (p.xfer_x_a || (p.xfer_y_a && !p.alt_dir_b) || (p.xfer_c && !p.xfer_c_ok)) && p.alt_dir_a &&
                 p.sw_ready && p.sw_go;
    p.alt_in_y = (p.xfer_y_a || (p.xfer_x_a && !p.alt_dir_a)) && p.alt_dir_b && p.sw_ready && p.sw_go;
}

// Copies transparent for the whole second half, and the data-phase
// activity.
void port_second_transparent(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    // The copies take whatever the sources hold at the call, so a source that changes later in the
    // half needs another call.
    p.acc_end_x_h = p.acc_end_x;
    p.acc_end_y_h = p.acc_end_y;
    p.acc_end_h = p.acc_end;
    p.acc_done_h = p.acc_done;
    p.acc_write_h = p.acc_write;
    p.acc_read_h = p.acc_read;
    p.any_busy = p.acc_end_x || p.acc_end_y || p.acc_end || p.acc_done || s.mcdis1;
    p.xfer_any = p.xfer_x_a || p.xfer_y_a || p.x_burst || p.xfer_c;
    p.dalu_stall_h = s.dalu_stall;
}

void port_second_fetch_pend(cycle_ctx *ctx, bool go2) {
    const cycle_signals &s = ctx->sig;
    cycle_port_signals &p = ctx->sig.port;
    // Set has priority over clear, and the set needs sw_en_in, mcdis1 and a fetch that is not the
    // last. With sw_en_in clear the pending state is kept.
    if (p.sw_en_in && !p.sw_late_a && p.xfer_c && p.xfer_c_ok && !p.fetch_last && s.mcdis1)
        p.fetch_pend = 1;
    else if (p.sw_en_in && ((!s.mcdis1 && p.fetch_go) || p.fetch_last))
        p.fetch_pend = 0;
    p.fetch_en_h = p.fetch_en;
    // Follows fetch_go only when go2 is set, unlike fetch_en_h, which is copied on each call.
    if (go2) p.fetch_ok_h = p.fetch_go;
}

bool port_ack_block(const cycle_ctx *ctx) {
    const cycle_port_signals &p = ctx->sig.port;
    // One true cause is enough to block. A nonzero page count is ignored only when page_run and
    // page_ctl_b12 are both set.
    return p.acc_done2 || p.burst_run || !p.agu_ok || !p.static_zero || (port_slow_mode(ctx) && p.acc_hold) ||
           ((!p.page_run || !p.page_ctl_b12) && !p.page_cnt_zero);
}

// Samples the acknowledge of group 0 and returns its level word.
uint32_t port_second_sample(cycle_ctx *ctx, const port_env &e) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    s.wr_strobe = 0;
    // With no group 0 attached the level word is 0; ta is active low, so it then reads as
    // acknowledged.
    const uint32_t levels = e.ctl ? e.ctl->levels : 0;
    s.ta_ok = !(levels & port_pin::ta);
    if (p.port_en_next) p.ta_s1 = s.ta_ok;
    // A qualified acknowledge sets ta_seen only with ta_force and otherwise leaves it unchanged.
    // If ta_qualify or ta_ok is missing, ta_seen follows the pin, so a high ta clears it.
    if (s.ta_qualify && s.ta_ok) {
        if (s.ta_force) s.ta_seen = 1;
    } else {
        s.ta_seen = s.ta_ok;
    }
    // Uses the ta_seen just formed above, so it must stay after that update.
    if (p.port_en_next)
        p.mcdis0_or_in = !s.ta_seen && p.hold_gate_c && p.burst_stall_next && s.ta_wait && !p.refresh_busy;
    return levels;
}

void port_second_bus_lost(cycle_ctx *ctx, uint32_t levels) {
    const cycle_signals &s = ctx->sig;
    cycle_port_signals &p = ctx->sig.port;
    // Needs the levels and ta_seen from port_second_sample. While acc_open is clear, the last
    // bus_lost is kept.
    if (!p.acc_open) return;
    const bool grant_high = levels & port_pin::grant;
    if (port_ack_block(ctx))
        p.bus_lost = 0;
    else if (s.ta_wait || p.acc_fast)
        p.bus_lost = s.ta_seen && grant_high;
    else
        p.bus_lost = !(!grant_high && (p.bus_busy_next || (levels & port_pin::busy)));
}

void port_second_acc_seen(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    // Runs before port_ready is read and before the port_en_next exit, so request enabling happens
    // even when acc_seen is left alone.
    port_req_enable(ctx);
    const bool ready = port_ready(ctx);
    if (!p.port_en_next) return;
    // If the port is blocked but dalu_free and port_pass hold with no unfinished access going,
    // neither branch applies and acc_seen keeps its value.
    if (!(s.dalu_free && (!p.acc_go || p.acc_done) && s.port_pass) &&
        (!ready || p.burst_run || p.burst_stall_next))
        p.acc_seen = 1;
    else if (ready && !p.burst_run && !p.burst_stall_next)
        p.acc_seen = 0;
}

void port_second_page_close(cycle_ctx *ctx) {
    cycle_port_signals &p = ctx->sig.port;
    if (p.port_en_next) {
        p.slot_rd_prev_d = p.slot_rd_prev;
        if (p.page_run || (!p.page_ctl_b12 && !p.bus_busy_src) || p.halt_req_1) p.page_open = 0;
    }
    // Updated even without port_en_next; port_second_bus_lost tests it, so the order of the two
    // calls decides which halt_req_1 it sees.
    p.acc_open = !p.halt_req_1;
}

bool port_adv(const cycle_ctx *ctx) {
    const cycle_signals &s = ctx->sig;
    const cycle_port_signals &p = s.port;
    // The advance is held back when a free data ALU passes the port with cont_ok set, acc_seen_d
    // clear and no edge_pulse_d3; ws_stall stops it in any case.
    return p.adv_en && port_ready(ctx) &&
           !(s.port_pass && s.dalu_free && !p.acc_seen_d && s.cont_ok && !p.edge_pulse_d3) && !s.ws_stall;
}

void port_second_keep(cycle_ctx *ctx, bool adv) {
    cycle_port_signals &p = ctx->sig.port;
    // Acts as an exclusive or that finds the slot after the advance: previous 0 with adv 1, or 1
    // with adv 0, selects the second slot; equal values select the first.
    const bool other = p.slot_rd_prev != adv;
    p.p_keep = other ? p.p_keep_b : p.p_keep_a;
    p.q_sel = other ? p.p_keep_s1 : p.p_keep_s0;
}

uint32_t port_bit_mask(uint32_t n) {
    n &= 31;
    // n is taken modulo 32: 37 becomes 5 and gives 0x20. Values 24 to 31 all give bit 31, which
    // lies outside a 24-bit word.
    return n < 24 ? 1u << n : 0x80000000u;
}
