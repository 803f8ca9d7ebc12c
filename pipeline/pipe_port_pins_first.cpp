// The pins that the external bus port drives in the first half-cycle: the
// strobes rd and wr, the bus lines of group 0, the attribute outputs with
// mcs, and the address bus with its row and column composition.
//
// Address pin word (phases 0x1100 and 0x4200), by the matched area k:
//
//     area of page kind, page missed:   pins 0-14 page_num,  15-23 addr_out
//     area of page kind, page hit:      pins 0-23 addr_out
//     other area, bit 6 clear:          pins 0-23 addr_out
//     other area, bit 6 set:            pins 0-15 addr_out,  16-23 addr_out 0-7
#include "pipeline/pipe_port_impl.h"

namespace {

// Both the full and the rest form of phase 0x0500 ask this test, so the pair pins and the attached
// data float start under the same condition. Without port_en_next none of the three causes counts.
bool strobe_pair(const cycle_port_signals &p) {
    return p.port_en_next && ((p.acc_go_h && p.acc_fast) || (p.acc_fast_pend && !p.acc_busy_h) || p.ref_go);
}

// rd driven high at the end of a read; a static read also floats the bus.
void rd_high(const cycle_ctx *ctx, const port_env &e) {
    pin_high(e.ctl, port_pin::rd);
    if (ctx->sig.ta_wait) data_float(e);
}

// The last term withholds this cause when another read has already gone, so rd is not raised by it
// between two reads that follow each other.
bool rd_fast_end(const cycle_port_signals &p, bool busy) {
    return busy && p.acc_fast_pend && p.acc_first_h && !(p.acc_read_h2 && p.acc_go_h2);
}

// Bits 13, 15 and 16 of group 0: the same rules in both phases.
void arbitration_lines(cycle_ctx *ctx, const port_env &e) {
    const cycle_port_signals &p = ctx->sig.port;
    const uint32_t bcr = ctx->regs[reg_bcr];
    const bool rmw = port_rmw(ctx);
    // With req_x set, acc_seen clear and edge_pulse set, the first test fails and the line then
    // depends on req_aux with bus2_free_h, or on burst_next while page_ctl_b12_h is clear.
    const bool line_want = ((p.req_x || p.req_y || p.req_p) && !(!p.acc_seen && p.edge_pulse))
                               ? true
                               : (p.req_aux && p.bus2_free_h) || (p.burst_next && !p.page_ctl_b12_h);
    if (p.port_en && !p.acc_busy &&
        ((bit_of(bcr, 22) && p.strobe_set) || (p.bus_mine && rmw && (p.req_x || p.req_y))))
        pin_low(e.ctl, port_pin::lock);
    // Bit 22 set rules this out, so lock then stays low. With bit 22 clear, an rmw request and a
    // finished write can both hold in one call; the high drive is issued last.
    if (p.port_en && !bit_of(bcr, 22) &&
        ((!p.acc_busy && p.acc_write_h2 && p.acc_done_h2) || (p.strobe_set && !rmw && !p.acc_done_h2)))
        pin_high(e.ctl, port_pin::lock);
    if (p.port_en && !p.acc_busy && ((bit_of(bcr, 23) && p.strobe_set) || line_want))
        pin_low(e.ctl, port_pin::req);
    // This is not the exact opposite of the low case: with bit 23 set, strobe_set clear and no
    // line_want, neither branch runs and req gets no new drive.
    if (p.port_en && !p.acc_busy && !bit_of(bcr, 23) && !line_want) pin_high(e.ctl, port_pin::req);
    if (p.port_en && p.bus_mine && !p.bus_busy_next) pin_low(e.ctl, port_pin::busy);
    // rel_in_h raises busy even while bus_mine is set, so it must come after the low drive above.
    if (p.port_en && ((!p.bus_mine && !p.acc_end_ok && !p.omr_b12) || p.rel_in_h))
        pin_high(e.ctl, port_pin::busy);
}

void attr_pin(const port_env &e, int k, bool level) {
    pin_drive(e.ctl, port_pin::attr0 << k, level);
    if (k == 0) pin_drive(e.ctl, port_pin::mcs, level);
}

// Starts from the last pin word and replaces just the fields whose select is on, so other pins
// keep their level. The caller must store the result, as the next call builds on it.
uint32_t address_pins(const cycle_ctx *ctx, bool *drive) {
    const cycle_port_signals &p = ctx->sig.port;
    const cycle_port_latches &w = ctx->lat.port;
    const uint32_t area = port_area_sel(ctx);
    // The area is one-hot, or 0 when none matched.
    bool lo_area = true, hi_area = true, row = false, col_hi = false;
    // With no matched area the defaults stand and the whole addr_out is used. The guard is also
    // needed because __builtin_ctz has no defined result for 0.
    if (area) {
        const int k = __builtin_ctz(area);
        // pk is the inverse of port_page_kind: true means the area is not of page kind.
        const bool pk = !port_page_kind(ctx, k);
        const bool a6 = bit_of(port_attr_reg(ctx, k), 6);
        lo_area = pk || p.page_hit;
        hi_area = !pk || !a6;
        row = !pk && !p.page_hit;
        col_hi = pk && a6;
    }
    // With no access requested or running, a port that owns the bus can already show the full
    // addr_out; row and column composition need acc_req.
    const bool idle_out = p.port_en && p.p_req_ok && !p.acc_req && !p.acc_busy && p.bus_mine;
    const bool pin_lo = p.acc_req ? lo_area || (p.port_en && p.tc_cycle_h) || idle_out
                                  : (p.port_en && p.tc_cycle_h) || idle_out;
    const bool pin_hi = p.acc_req ? hi_area || idle_out : idle_out;
    const bool pin_row = p.acc_req && row;
    const bool pin_col_hi = p.acc_req && col_hi;
    uint32_t pins = w.addr_pins;
    if (pin_lo) pins = (pins & ~0xffffu) | (w.addr_out & 0xffff);
    // Bit 15 lies in both the low and the high field. Both take it from addr_out, and on a page
    // miss this line alone supplies it.
    if (pin_hi) pins = (pins & ~0xff8000u) | (w.addr_out & 0xff8000);
    // Must follow the low field, which tc_cycle_h can select on a page miss too. With addr_out
    // 0x123456 and page_num 0x0abc the pins become 0x120abc.
    if (pin_row) pins = (pins & ~0x7fffu) | (w.page_num & 0x7fff);
    // With addr_out 0x123456 the low field gives 0x3456 and its low byte is repeated above it, so
    // the pins become 0x563456.
    if (pin_col_hi) pins = (pins & ~0xff0000u) | ((w.addr_out & 0xff) << 16);
    *drive = pin_lo || pin_hi || pin_row || pin_col_hi;
    return pins;
}

} // namespace

void port_pins_0500(cycle_ctx *ctx, const port_env &e, bool busy) {
    const cycle_port_signals &p = ctx->sig.port;
    // For rd, wr, start, the pair and at, the release is issued after the drives of the same pin,
    // so a bus release has the last word.
    const bool release_all = p.port_en_next && p.bus_release;
    // In slow mode without slow_ack the strobes end even though acc_busy is still set.
    const bool slow_end = p.slow_mode_q && !p.slow_ack;

    if (p.port_en_next && p.acc_read && p.acc_go_h2) pin_low(e.ctl, port_pin::rd);
    if ((busy && (!p.acc_busy || slow_end || p.page_run_h) && p.acc_kind_any && p.acc_read_h2) ||
        rd_fast_end(p, busy))
        rd_high(ctx, e);
    if (release_all) pin_release(e.ctl, port_pin::rd);

    // Only an access that waits on ta with bit 0 of ws_class set lowers wr here; a fast write gets
    // its low level in port_pins_1100.
    if (busy && ctx->sig.ta_wait && p.acc_go_h && (ctx->lat.port.ws_class & 1) && p.acc_write_h2)
        pin_low(e.ctl, port_pin::wr);
    if (busy && (!p.acc_busy || slow_end) && p.acc_kind_any && p.acc_write_h2) pin_high(e.ctl, port_pin::wr);
    if (release_all) pin_release(e.ctl, port_pin::wr);

    if (p.acc_go_h2 && p.port_en_next) pin_high(e.ctl, port_pin::start);
    if (release_all) pin_release(e.ctl, port_pin::start);

    if ((busy && p.tc_cycle_b) || (p.port_en_next && p.tc_cycle_e)) pin_low(e.ctl, port_pin::timing);
    if ((busy && p.tc_cycle_c) || (p.port_en_next && p.tc_cycle_f)) {
        pin_high(e.ctl, port_pin::timing);
        if (p.acc_page) data_float(e);
    }

    if (strobe_pair(p)) {
        pin_high(e.ctl, port_pin::pair_hi);
        pin_low(e.ctl, port_pin::pair_lo);
        // ref_go alone also switches the pair, but the data bus is floated only when acc_fast is
        // set.
        if (p.acc_fast) data_float(e);
    }
    if (release_all) pin_release(e.ctl, port_pin::pair_hi | port_pin::pair_lo);
    if (strobe_pair(p) && bit_of(ctx->regs[reg_omr], 15)) pin_low(e.ctl, port_pin::at);
    if (release_all) pin_release(e.ctl, port_pin::at);

    arbitration_lines(ctx, e);

    // Runs before the drives below, so a page-kind area that is both released and driven in this
    // call gets its drive last.
    port_second_attr_release(ctx, e);

    // Only an area of page kind is driven here.
    const uint32_t kinds = busy && !p.ws_more ? port_page_kinds(ctx) : 0;
    if (kinds) {
        const uint32_t area = port_area_sel(ctx);
        const bool hold = port_strobe_hold(ctx);
        for (int k = 0; k < 4; k++)
            if (bit_of(kinds, k) && (p.page_run || bit_of(p.attr_sel, k)))
                attr_pin(e, k, port_attr_level(ctx, k, area, hold));
    }

    // Clears the 0xffffff that port_address_pins writes when it drives the address; e.addr may be
    // null.
    if (release_all && e.addr) e.addr->mode_b = 0;
}

void port_pins_1100(cycle_ctx *ctx, const port_env &e, bool busy) {
    const cycle_port_signals &p = ctx->sig.port;
    const cycle_port_latches &w = ctx->lat.port;
    // True while bus_busy_src is set and bus_busy is still clear; it ends rd, timing and the pair
    // below even when no access is finishing.
    const bool bus_back = p.port_en && p.bus_busy_src && !p.bus_busy;

    // Holds rd low during a running access, but rd_fast_end is tested outside it and can still
    // raise the pin.
    const bool rd_keep = p.acc_busy && (!p.slow_mode_q || p.slow_ack) && !p.page_run_h;
    if (rd_fast_end(p, busy) || (!rd_keep && ((p.acc_kind_any && busy && p.acc_read_h2) || bus_back)))
        rd_high(ctx, e);

    if ((p.port_en && p.kind_fast && p.acc_go && p.acc_write_sel) ||
        (busy && ctx->sig.ta_wait && p.acc_go_h && (w.ws_class & 1) && p.acc_write_h2))
        pin_low(e.ctl, port_pin::wr);
    const bool wr_now = p.acc_go && p.acc_write_sel;
    // wr rises only when port_en is set, no new write starts, no unfinished access holds it, and
    // either the bus_busy_src change or a fast write is there. A write that starts at once
    // (wr_now) keeps it low through both tests.
    const bool wr_keep = ((!p.bus_busy_src || p.bus_busy || wr_now) && (!p.acc_fast_h || !p.acc_write_h2 || wr_now))
                             ? true
                             : (p.acc_busy && !p.page_run_h) || !p.port_en;
    if (!wr_keep) pin_high(e.ctl, port_pin::wr);

    if (p.port_en && p.acc_go) pin_low(e.ctl, port_pin::start);
    if (p.port_en && !p.acc_go && p.bus_mine && !p.bus_busy) pin_high(e.ctl, port_pin::start);

    if ((busy && p.tc_cycle_b) || (p.port_en && p.tc_cycle_i)) pin_low(e.ctl, port_pin::timing);
    if ((busy && p.tc_cycle_c) || (p.port_en && (p.tc_cycle_d || (p.ref_pend && !p.bus_mine))) ||
        (bus_back && !p.page_ctl_b12)) {
        pin_high(e.ctl, port_pin::timing);
        if (p.acc_page) data_float(e);
    }

    if (p.port_en && ((!p.pin19_gate && (p.acc_fast_h || p.acc_fast_alt)) || bus_back || p.ref_go_h)) {
        pin_low(e.ctl, port_pin::pair_hi);
        pin_high(e.ctl, port_pin::pair_lo | port_pin::at);
    }

    arbitration_lines(ctx, e);

    const uint32_t area = port_area_sel(ctx);
    const bool hold = port_strobe_hold(ctx);
    for (int k = 0; k < 4; k++) {
        const bool pk = !port_page_kind(ctx, k);
        const bool sk = bit_of(area, k);
        bool drive;
        // A matched area that is not of page kind is driven as the access goes. The final else
        // takes page-kind areas in a busy access, with page_run or their attr_sel bit set, and
        // does not ask for port_en.
        if (p.port_en && p.acc_go && sk && pk) {
            drive = true;
        } else if (!busy || (!p.page_run && !bit_of(p.attr_sel, k)) || pk || p.ws_more) {
            // Any difference between bus_busy_src and bus_busy counts here, in either direction,
            // unlike bus_back; page_ctl_b12 exempts page-kind areas from it.
            const bool aa_test = p.port_en && (((p.acc_fast_h || p.acc_static_h) && pk && !p.acc_busy) ||
                                               (p.bus_busy_src != p.bus_busy && (!p.page_ctl_b12 || pk)));
            // During a hold or refresh a page-kind area is driven whoever owns the bus, the others
            // only with bus_mine. A page miss drives all four areas.
            drive = aa_test || (p.port_en && (((hold || p.ref_cycle) && (!pk || p.bus_mine)) ||
                                              (p.acc_go && p.kind_page && !p.page_hit)));
        } else {
            drive = true;
        }
        if (drive) attr_pin(e, k, port_attr_level(ctx, k, area, hold));
    }

    if (p.port_en) port_address_pins(ctx, e);
}

namespace {

// No request wants the line at rest: it is let go unless bcr holds it.
void rest_request_line(const cycle_ctx *ctx, const port_env &e) {
    if (!bit_of(ctx->regs[reg_bcr], 23)) pin_high(e.ctl, port_pin::req);
}

} // namespace

// Releases nothing and leaves rd, wr, start and timing alone, so it matches port_pins_0500 only
// when bus_release is clear and no access needs those pins.
void port_pins_0500_rest(cycle_ctx *ctx, const port_env &e) {
    const cycle_port_signals &p = ctx->sig.port;
    if (strobe_pair(p)) {
        pin_high(e.ctl, port_pin::pair_hi);
        pin_low(e.ctl, port_pin::pair_lo);
        if (p.acc_fast) data_float(e);
        if (bit_of(ctx->regs[reg_omr], 15)) pin_low(e.ctl, port_pin::at);
    }
    rest_request_line(ctx, e);
}

// Does not test port_en, unlike port_pins_1100, so the caller must choose it only with the port
// enabled and no access or bus change under way.
void port_pins_1100_rest(cycle_ctx *ctx, const port_env &e) {
    const cycle_port_signals &p = ctx->sig.port;
    if ((!p.pin19_gate && (p.acc_fast_h || p.acc_fast_alt)) || p.ref_go_h) {
        pin_low(e.ctl, port_pin::pair_hi);
        pin_high(e.ctl, port_pin::pair_lo | port_pin::at);
    }
    rest_request_line(ctx, e);
    port_address_pins(ctx, e);
}

void port_address_pins(cycle_ctx *ctx, const port_env &e) {
    bool drive = false;
    // The latch is updated even when e.addr is null, so the next composition starts from the same
    // word with or without an attached group.
    ctx->lat.port.addr_pins = address_pins(ctx, &drive);
    if (drive && e.addr) {
        e.addr->mode_a = ctx->lat.port.addr_pins;
        // All 24 pins are enabled even if one field changed; the others repeat their latched
        // level.
        e.addr->mode_b = 0xffffff;
    }
}
