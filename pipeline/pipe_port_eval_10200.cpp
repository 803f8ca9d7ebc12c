// The external bus port in phase 0x10200, the second evaluation of the
// second half-cycle: the next access is chosen among the presented slot's
// requests and the auxiliary requester and ext_addr loaded, port_idle is
// decided, the wait counters are decoded into the timing states that the
// first half reads, the access's busy and acknowledge states move on, and
// the strobes are driven or released.
#include "core/core_regs.h"
#include "pipeline/pipe_port.h"
#include "pipeline/pipe_port_impl.h"

namespace {

// Pass values of the previous half on to their _h and _h2 copies and pick the program-side copies
// of the slot that slot_rd presents. The later steps of this phase read these copies, so this must
// run first.
void opening(cycle_ctx *ctx) {
    cycle_port_signals &p = ctx->sig.port;
    cycle_port_latches &w = ctx->lat.port;
    p.omr10 = p.slot_rd ? p.omr10_s1 : p.omr10_s0;
    p.hold_gate = p.hold_gate_a && !port_burst_keep(ctx);
    w.p_addr = p.slot_rd ? w.p_addr_s1 : w.p_addr_s0;
    port_second_start(ctx);
    if (p.port_en_next) {
        p.ref_go_h = p.ref_go;
        p.burst_fast = p.burst_start && p.acc_fast;
        // The low address bits step back by one and wrap within four words: 2 gives 1, and 0 gives
        // 3.
        if (p.acc_pend) w.burst_low = (w.addr_low2 - 1) & 3;
        w.page_size_code_d = w.page_size_code;
        p.page_mode = p.page_mode_any;
    }
    port_page_size_sel(ctx);
    if (p.port_en_next) p.page_ctl_b12_h = p.page_ctl_b12;
    // When an access starts while agu_ok is clear, the auxiliary address becomes the kept one plus
    // 1, wrapping from 0xffffff to 0. Otherwise aux_addr_prev follows aux_addr. The kept address
    // does not move during the step, so running the step again gives the same result instead of
    // counting twice.
    if (p.port_en_next && p.acc_go && !p.agu_ok)
        w.aux_addr = (w.aux_addr_prev + 1) & 0xffffff;
    else
        w.aux_addr_prev = w.aux_addr;
    // port_en takes the new enable only here; the helpers called above still find the enable of
    // the first half in it.
    p.port_en = p.port_en_next;
    if (p.port_en) p.acc_read_h2 = p.acc_read;
    if (p.port_en_next) {
        w.burst_len_h = w.burst_len;
        p.agu_ok_h = p.agu_ok;
        p.acc_static_h = ctx->sig.ta_wait;
        p.acc_write_h2 = p.acc_write;
        p.acc_go_h2 = p.acc_go;
    }
}

// Decode the page count for the next first half and hand it over. The counters work as pairs: this
// half copies page_cnt to page_cnt_d, and phase 0x500 writes page_cnt_d - 1 back to page_cnt. A
// count of 3 is thus seen here as 3, 2, 1, 0, where it stops until a new count is loaded.
void wait_states(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    cycle_port_latches &w = ctx->lat.port;
    // wait_clr is kept as a signal because acknowledge tests it later in this phase; without that
    // test wait_ack could be set again in the pass that cleared it.
    p.wait_clr = p.port_en_next && p.burst_wait && !p.burst_run && p.acc_fast_pend;
    if (p.wait_clr) p.wait_ack = 0;
    if (p.port_en_next && p.acc_go && p.slow_ack_set) p.slow_ack = 1;
    if (p.port_en_next) {
        w.band_cnt_d = w.band_cnt;
        p.acc_fast_h = p.acc_fast;
        p.acc_kind_any = s.ta_wait || p.acc_page;
        const uint32_t n = w.page_cnt;
        p.page_cnt_1 = n == 1;
        p.page_cnt_2 = n == 2;
        p.page_cnt_3 = n == 3;
        p.page_cnt_4 = n == 4;
        p.page_cnt_6 = n == 6;
        p.page_cnt_8 = n == 8;
        p.page_cnt_10 = n == 10;
    }
    p.page_ctl_b14 = bit_of(port_page_ctl(ctx), 14);
    p.ref_req_ok = !(p.refresh_due || p.page_ctl_b14_d);
    p.page_wait_mask = (p.kind_page || p.ref_cycle) ? 15 : 0;
    if (p.port_en_next) w.page_cnt_d = w.page_cnt;
    p.page_cnt_zero = w.page_cnt_d == 0;
    // The program address may reach the pins only once both wait counters have run out and no
    // burst is running; before that the address of the access still waiting must stand.
    if (p.port_en_next && p.p_addr_ok && w.page_cnt_d == 0 && p.static_zero && !p.burst_run)
        w.addr_out = w.p_access_addr;
}

// Turn the page count and the two wait codes into the timing states. Off-page accesses go by
// offpage_code, accesses in the open page by inpage_code.
void timing_classes(cycle_ctx *ctx) {
    cycle_port_signals &p = ctx->sig.port;
    cycle_port_latches &w = ctx->lat.port;
    const uint32_t pc = port_page_ctl(ctx);
    if (p.port_en_next) {
        p.page_run_h = p.page_run;
        // Set wins over clear, and with neither the hold keeps its value.
        if (p.strobe_set)
            p.strobe_hold_a = 1;
        else if (p.strobe_clr)
            p.strobe_hold_a = 0;
        p.page_idle_ok = p.page_cnt_zero && p.acc_page && !bit_of(pc, 11);
        const uint32_t off2 = w.offpage_code2, off = w.offpage_code, in = w.inpage_code;
        const uint32_t d = w.page_cnt_d, n = w.page_cnt;
        // wait_states has just copied page_cnt to page_cnt_d, so d and n hold the same count here.
        // Codes 3, 2, 1 and 0 hit at counts 7, 6, 4 and 2.
        p.tc_cycle_h = p.page_acc && !p.page_on_now &&
                       ((off2 == 3 && d == 7) || (off2 == 2 && d == 6) || (off2 == 1 && d == 4) || (off2 == 0 && d == 2));
        // For an off-page access this comes one count after tc_cycle_h: with code 3 in both code
        // latches, tc_cycle_h holds at 7 and this at 6. Code 0 has no such state. During page_run
        // the matching counts are 11, 9 and 7, and page_acc is not asked for.
        p.tc_cycle_b =
            (p.page_acc && !p.page_on_now &&
             ((n == 6 && off == 3) || (n == 5 && off == 2) || (n == 3 && off == 1))) ||
            (p.page_run && ((n == 11 && off == 3) || (n == 9 && off == 2) || (n == 7 && off == 1)));
        // The first case is tested before page_on_now, so during page_run off-page code 1 at count
        // 1 sets the state even with the page open. In the page, a write hits at count 1 with code
        // 3 or at count 0 with code 0, and a read at count 1 with code 2.
        if ((p.page_run || !p.page_on_now) && off == 1 && n == 1)
            p.tc_cycle_d = 1;
        else if (p.page_on_now)
            p.tc_cycle_d = (in == 3 && n == 1 && p.acc_write) || (in == 0 && p.acc_write && p.page_cnt_zero) ||
                           (in == 2 && n == 1 && p.acc_read);
        else
            p.tc_cycle_d = 0;
    }
    p.tc_cycle_a = p.acc_read && p.inpage_state && p.page_acc && p.page_ready;
    if (p.port_en_next) {
        const uint32_t off = w.offpage_code, in = w.inpage_code, n = w.page_cnt;
        // Reads only: count 1 for in-page codes 0 and 1 or off-page code 0, count 2 for off-page
        // codes 2 and 3. Off-page code 1 gives no hit.
        p.tc_cycle_g = p.acc_read && p.page_acc &&
                       ((n == 1 && ((!(in & 2) && p.page_on_now) || (off == 0 && !p.page_on_now))) ||
                        (!p.page_on_now && n == 2 && (off & 2)));
    }
}

// At rest the counts are 0 and no page, burst or access is under way: of
// the wait states and timing classes only the fetch address moves on.
void rest_address(cycle_ctx *ctx) {
    const cycle_port_signals &p = ctx->sig.port;
    cycle_port_latches &w = ctx->lat.port;
    if (p.p_addr_ok && w.page_cnt_d == 0 && p.static_zero && !p.burst_run) w.addr_out = w.p_access_addr;
}

// A program access wants the port now if it is external and is either a write or a valid fetch
// with pfs_active clear. Both new_req and port_idle depend on this test.
bool p_now(const cycle_port_signals &p) {
    return p.ext_p_access && (p.p_wr_req || (p.fetch_valid && !p.pfs_active));
}

void new_request(cycle_ctx *ctx, bool go2) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    cycle_port_latches &w = ctx->lat.port;
    if (go2 && p.alt_pend2_in) w.ext_data_q = w.imm_word;
    if (p.port_en_next) p.bus2_free_h = p.bus2_free;
    port_slot_flags(ctx);
    port_slot_p_queued(ctx);
    if (p.port_en_next) {
        // Phase 0x500 reads burst_next to form ref_cycle and page_run, so it is settled here,
        // before the next first half. An access with acc_done2 set holds it off.
        p.burst_next = !p.acc_done2 && p.agu_ok && p.acc_pend2 && !p.burst_run;
        // A finished page run, or a refresh outside slow mode, frees the port here. acknowledge
        // runs later and sets acc_busy again if a wait counter is still running.
        if ((p.page_cnt_zero && p.page_run) || (p.refresh_busy && !port_slow_mode(ctx))) p.acc_busy = 0;
    }
    port_req_enable(ctx);
    if (p.port_en_next) {
        // There is no new request only if nothing is asked for now, no access is ending, nothing
        // stalls the port and the slot pointers are equal, meaning no written slot is left to
        // present.
        const bool none = !p.x_now && !p.y_now && !p_now(p) && port_ready(ctx) && !s.burst_stall &&
                          !p.acc_end_x && !p.acc_end_y && !p.acc_end && !p.ctl_raw_hz_b && !s.port_pass &&
                          s.dalu_free && !p.edge_pulse_d3 && !p.fetch_kill && p.slot_rd == s.slot_wr &&
                          p.p_keep_s0 == p.p_keep_s1;
        p.new_req = !none;
    }
    port_second_acc_seen(ctx);
    port_second_page_close(ctx);
}

// The auxiliary requester's arbitration; its inputs have no source and
// hold 0, so it never wins.
struct aux_terms {
    // lose bars the auxiliary requester in choose. t is weaker: it lets a busy program access keep
    // its request although lose is set.
    bool t, lose;
};

aux_terms aux_arbitration(cycle_ctx *ctx) {
    cycle_port_signals &p = ctx->sig.port;
    // aux_ctl was formed just before (port_aux_ctl).
    const bool hi = bit_of(p.aux_ctl, 1), lo = bit_of(p.aux_ctl, 0);
    const bool b0 = bit_of(p.aux_state, 0), b1 = bit_of(p.aux_state, 1);
    aux_terms a{};
    // With agu_ok clear and no burst running, t stays false from the initialisation above.
    if (p.burst_run)
        a.t = true;
    else if (p.agu_ok)
        a.t = (p.aux_own && b0 && b1) || (!p.aux_own && ((b1 && (!hi || (!lo && b0))) || (b0 && !lo && !hi)));
    // With aux_own clear, t and o compare two-bit numbers: t holds if aux_state is above aux_ctl,
    // o if aux_ctl is above aux_state, and neither if they are equal. State 2 against control 1
    // gives t, against control 3 gives o. With aux_own set only aux_state counts: 3 gives t and 1
    // gives o.
    const bool o = (p.aux_own && !b1 && b0) || !(p.aux_own || ((!hi || (b1 && (b0 || !lo))) && (!lo || b0 || b1)));
    // When agu_ok is set and the comparison gives neither t nor o, aux_lose_in alone decides.
    a.lose = (o && !p.burst_run) || !p.agu_ok || (!a.t && p.aux_lose_in);
    if (p.port_en_next) p.aux_won = p.aux_in_d && o;
    // Despite its name, choose uses this to refuse X and Y and, outside a burst, the program side;
    // its rule for req_aux does not test it.
    p.no_aux = p.aux_block || !p.agu_ok;
    return a;
}

// Latch the decode results for the next half. All of it stands still under go2, so a held
// instruction keeps the values it was latched with.
void decode_first(cycle_ctx *ctx, bool go2) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    if (!go2) return;
    p.fetch_kill_q = p.fetch_kill;
    p.fetch_aux_q = p.fetch_aux;
    p.fetch_tag_q = p.fetch_tag;
    p.fetch_last_q = p.fetch_last;
    // go2 was taken before port_hold_mcdis1 formed the hold again, so this fires when the hold was
    // raised during this very pass. fetch_last_q already holds the new fetch_last.
    if (s.mcdis1) p.fetch_keep = p.fetch_last_q && p.fetch_kill;
    const bool xo = p.x_outside_in, ye = p.y_ext_in, xd = p.x_dec_a, yd = p.y_dec_a;
    const cycle_code_signals &c = s.code;
    p.xdec_mid = (p.x_sw_in && !xd && xo) || (p.y_sw_in && !yd && ye);
    p.rc2_ctl_q = c.rc2_ctl;
    ctx->lat.gdb_move_q = ctx->lat.gdb_word;
    // Bit 7 marks an old output value; with neither unit on the bus the whole latch reads 0.
    p.agu_out_q = (s.dp.t_unit1_bus || s.dp.t_unit2_bus) ? s.dp.t_out_reg | (s.dp.t_out_old ? 0x80 : 0) : 0;
    p.rc1_alu_q = c.rc1_alu;
    p.rc3_valid_q = c.rc3_valid;
    p.rc2_alu_q = c.rc2_alu;
    p.rc4_valid_q = c.rc4_valid;
    p.sw_in_q = p.ctl_raw_hz_a;
    p.sw_in_forced_q = p.sw_in_forced;
    p.x_sw_req = (p.x_sw_in || p.x_sw_win) && xd && xo;
    p.y_sw_req = (p.y_sw_in || p.y_sw_win) && yd && ye;
    p.rc1_ctl_q = c.rc1_ctl;
    p.x_sw_int = p.x_sw_in && !xo && xd;
    p.x_sw_a = p.x_sw_in && xd;
    p.y_sw_a = p.y_sw_in && yd;
    p.p_tag = p.p_tag_in && !(p.ext_p_access && (p.fetch_kill || !p.pfs_active));
    // This holds, with rc3_valid clear, for an input that decodes to Y but not to external Y, or
    // for rc4_valid unless y_sw_win already has a Y decode. The X line below has the same shape
    // with rc1_alu and rc2_alu.
    p.y_sw_dir = !c.rc3_valid && !((!p.y_sw_in || !yd || ye) && (!c.rc4_valid || (p.y_sw_win && yd)));
    p.x_sw_dir = !c.rc1_alu && !((!p.x_sw_in || !xd || xo) && (!c.rc2_alu || (p.x_sw_win && xd)));
    // It takes one of alt_pend2_in, rc2_ctl or xdec_mid to raise this, and rc1_alu, rc3_valid or a
    // decoded X or Y window suppresses it. xdec_mid must therefore be formed first, above.
    p.alt_pend = !c.rc1_alu && !(c.rc3_valid || (p.x_sw_win && xd) || (p.y_sw_win && yd) ||
                                 (!p.alt_pend2_in && !c.rc2_ctl && !p.xdec_mid));
    p.x_sw_wint = p.x_sw_win && !xo && xd;
    p.y_sw_wint = p.y_sw_win && !ye && yd;
    p.bop_c_q = p.bop_c;
    p.bop_src_b = c.rc1_ctl || (p.x_sw_win && !xd && xo) || (p.y_sw_win && !yd && ye) || p.bop_src_d;
    p.bop_src_a_q = p.bop_src_a;
}

// Drive or release the strobes. Each release follows the drive of the same pins, so when the bus
// is given up in this pass the pins end released even if a strobe was due.
void pins_first(cycle_ctx *ctx, const port_env &e) {
    const cycle_signals &s = ctx->sig;
    const cycle_port_signals &p = s.port;
    const bool rel_all = p.port_en_next && p.bus_release;
    // On a bus release the timing pins stay driven while page_ctl_b12 is set. The second case lets
    // them go on rel_req once bus_busy_src is clear.
    const bool rel_18 = p.port_en_next && ((p.bus_release && !p.page_ctl_b12) || (!p.bus_busy_src && p.rel_req));
    const bool strobe_b =
        p.port_en_next && ((p.acc_go_h && p.acc_fast) || (p.acc_fast_pend && !p.acc_busy_h) || p.ref_go);
    if (p.port_en_next && p.acc_read && p.acc_go_h2) pin_low(e.ctl, port_pin::rd);
    if (rel_all) pin_release(e.ctl, port_pin::rd | port_pin::wr | port_pin::start);
    if (p.port_en_next && (p.tc_cycle_j || p.tc_cycle_e)) pin_low(e.ctl, port_pin::timing);
    if (rel_18) pin_release(e.ctl, port_pin::timing);
    if (strobe_b) {
        pin_high(e.ctl, port_pin::pair_hi);
        pin_low(e.ctl, port_pin::pair_lo);
        if (p.acc_fast) data_float(e);
    }
    if (rel_all) pin_release(e.ctl, port_pin::pair_hi | port_pin::pair_lo);
    if (strobe_b && bit_of(ctx->regs[reg_omr], 15)) pin_low(e.ctl, port_pin::at);
    if (rel_all) pin_release(e.ctl, port_pin::at);
    port_second_attr_release(ctx, e);
    if (rel_all && e.addr) e.addr->mode_b = 0;
}

// At rest only the strobe pair of an internal fetch cycle moves.
void rest_pins_first(cycle_ctx *ctx, const port_env &e) {
    const cycle_port_signals &p = ctx->sig.port;
    const bool strobe_b = (p.acc_go_h && p.acc_fast) || (p.acc_fast_pend && !p.acc_busy_h) || p.ref_go;
    if (!strobe_b) return;
    pin_high(e.ctl, port_pin::pair_hi);
    pin_low(e.ctl, port_pin::pair_lo);
    if (p.acc_fast) data_float(e);
    if (bit_of(ctx->regs[reg_omr], 15)) pin_low(e.ctl, port_pin::at);
}

// The next access: X before Y unless Y writes while X reads; the program
// side when the slot's data accesses are done; the auxiliary requester
// last.  ext_addr takes the addresses in that order, so the last chosen
// wins.
void choose(cycle_ctx *ctx, const aux_terms &a) {
    cycle_port_signals &p = ctx->sig.port;
    cycle_port_latches &w = ctx->lat.port;
    const bool aux_pending = port_aux_pending(ctx);
    const bool ready = port_ready(ctx), pass = ctx->sig.port_pass;
    const bool aux_ok = !(aux_pending && a.lose);
    // The program access is ready to go at once. fetch_kill then settles the order: clear lets the
    // data requests go first, set gives the turn to the program side.
    const bool p_first = p.p_queued && !p.p_busy && aux_ok && !p.acc_pend2 && !p.acc_done2 && ready && !pass;
    // Data may go if no program or auxiliary claim stands in the way. acc_done2 makes this true
    // whatever else is pending; phase 0x500 sets it when port_rmw holds for an X or Y request on
    // our bus, so the rest of that access is not split.
    const bool p_wait = !(!p.acc_done2 && (p.acc_pend2 || !aux_ok || (p.p_queued && ((ready && !pass) || p.p_busy))));
    if (p.port_en_next) {
        if (p.no_aux || !p.x_queued || (p.y_queued && !p.y_read && p.x_read))
            p.req_x = 0;
        else
            p.req_x = p_first ? !p.fetch_kill : p_wait;
    }
    if (p.req_x) w.ext_addr = w.x_addr;
    if (p.port_en_next) {
        // With both queued this is the exact opposite of the test for X, so X and Y are not both
        // chosen. X reading and Y writing gives Y; two reads give X.
        if (p.no_aux || !p.y_queued || (p.x_queued && (p.y_read || !p.x_read)))
            p.req_y = 0;
        else
            p.req_y = p_first ? !p.fetch_kill : p_wait;
    }
    if (p.req_y) w.ext_addr = w.y_addr;
    if (p.port_en_next) {
        if (!p.no_aux && aux_ok && !p.acc_done2 && p.p_queued && !p.acc_pend2 && !p.p_busy && !p.burst_run &&
            ready && !pass) {
            p.req_p = p.fetch_kill;
        } else {
            // During a burst p_hold is false, so req_p stays set for all its beats, even with
            // nothing queued.
            const bool p_hold = !p.burst_run && (p.no_aux || !p.p_busy || p.acc_done2 || !p.p_queued ||
                                                 p.acc_pend2 || (aux_pending && !a.t && a.lose));
            p.req_p = !p_hold;
        }
    }
    port_addr_low(ctx);
    if (p.req_p) w.ext_addr = w.p_addr;
    if (p.port_en_next) {
        // The auxiliary requester gets its turn here only with no X or Y access queued, and
        // fetch_kill holds it back.
        if (aux_pending && !p.acc_pend2 && !p.acc_done2 && !a.lose && p.p_queued && !p.p_busy && !p.x_queued &&
            !p.y_queued && ready && !pass && !p.burst_run)
            p.req_aux = !p.fetch_kill;
        else if (!aux_pending || p.acc_done2 || (p.acc_pend2 && p.agu_ok))
            p.req_aux = 0;
        else
            p.req_aux = !((!a.lose && (p.x_queued || p.y_queued || (p.p_queued && ((ready && !pass) || p.p_busy)))) ||
                          p.burst_run);
    }
    if (p.req_aux) w.ext_addr = w.aux_addr;
    // The low bits are frozen while a burst runs, so they keep the address it began with.
    if (p.port_en_next && !p.burst_run) w.req_low = w.ext_addr & 3;
    port_page_number(ctx);
    if (p.port_en_next) {
        // Space 0 counts as X, 1 as Y and 2 as program; an auxiliary request with code 3 sets none
        // of the three.
        const uint32_t sp = w.aux_space & 3;
        p.acc_x = p.req_x || (p.req_aux && sp == 0);
        p.acc_y = p.req_y || (p.req_aux && sp == 1);
        p.acc_p = p.req_p || (p.req_aux && sp == 2);
        p.acc_write_sel = port_write_req(ctx);
    }
}

// At rest nothing is queued, so nothing is chosen; what follows ext_addr
// is formed again.
void rest_choose(cycle_ctx *ctx) {
    const cycle_port_signals &p = ctx->sig.port;
    cycle_port_latches &w = ctx->lat.port;
    port_addr_low(ctx);
    if (!p.burst_run) w.req_low = w.ext_addr & 3;
    port_page_number(ctx);
}

// At rest no access is acknowledged or held: the holds are formed again,
// and a band count left standing by the last access keeps the slow
// acknowledge following the input.
void rest_acknowledge(cycle_ctx *ctx) {
    const cycle_signals &s = ctx->sig;
    cycle_port_signals &p = ctx->sig.port;
    port_second_hold_req_a(ctx);
    if (!p.static_busy && port_slow_mode(ctx) && (bit_of(ctx->lat.port.band_cnt, 1) || !p.slow_ack_mode))
        p.slow_ack = !s.ta_seen;
}

// Move the wait and busy states on from the sampled acknowledge. ta_seen ends a wait, so the
// states take its inverse.
void acknowledge(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    const bool keep = port_hold_keep(ctx);
    const bool slow = port_slow_mode(ctx);
    const bool ack_now = p.sw_ready && !p.acc_fast && !p.refresh_busy && !p.burst_run && p.burst_start;
    if (p.port_en_next) {
        if (ack_now && !p.wait_clr)
            p.wait_ack = !s.ta_seen;
        else if (keep && !s.dalu_stall && !p.refresh_busy && !p.wait_clr)
            p.wait_ack = 1;
        // burst_stall_next freezes this request in both directions. It also keeps its value while
        // keep holds together with fetch_go or mcdis1.
        if (keep && !p.fetch_go && !s.mcdis1 && !p.burst_stall_next)
            p.burst_ok_req = 1;
        else if (!keep && !p.burst_stall_next)
            p.burst_ok_req = 0;
    }
    port_second_hold_req_a(ctx);
    if (p.port_en_next) {
        // In slow mode the acknowledge input counts only after the static wait states have run
        // out, and with slow_ack_mode set only while bit 1 of the band count is set, as at counts
        // 2 and 3.
        if (!p.static_busy && slow && (bit_of(ctx->lat.port.band_cnt, 1) || !p.slow_ack_mode))
            p.slow_ack = !s.ta_seen;
        // A running wait counter keeps the access busy whatever the input says. Only after both
        // have run out does ta_seen end a held access; in slow mode, during a refresh or without
        // acc_hold the state stays as it is.
        if (!p.page_cnt_zero || p.static_busy)
            p.acc_busy = 1;
        else if (p.acc_hold && !slow && !p.refresh_busy)
            p.acc_busy = !s.ta_seen;
        const bool refr_go = keep && p.fetch_go && !(p.refresh_busy && !p.acc_done);
        if (p.ack_pend || (refr_go && !ack_now))
            s.port.fetch_wait = 1;
        else if ((p.burst_wait && !p.burst_run && p.acc_fast_in && !p.ack_pend) ||
                 (p.ack_pend_d && !p.ack_pend && !refr_go))
            s.port.fetch_wait = 0;
        else if (ack_now && !p.ack_pend)
            s.port.fetch_wait = !s.ta_seen;
        // The fetch latches never wait for the port: the word of a fetch
        // it carries moves when the pipeline issues the fetch.
        s.port.fetch_wait = 0;
    }
}

} // namespace

void pipe_bus_eval_10200(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    cycle_port_latches &w = ctx->lat.port;
    const port_env e = port_bind();
    // This is the hold as it stood on entry. port_hold_mcdis1 below may change s.mcdis1, so the
    // latches moved under go2 and the tests of s.mcdis1 can disagree within one pass.
    const bool go2 = !s.mcdis1;
    const uint32_t pc = port_page_ctl(ctx);
    const bool edge_d3 = p.edge_pulse_d3;
    const bool rest = port_rest;

    opening(ctx);
    if (rest) {
        rest_address(ctx);
    } else {
        wait_states(ctx);
        timing_classes(ctx);
    }
    new_request(ctx, go2);
    const bool adv = port_adv(ctx);
    port_hold_mcdis1(ctx, e);
    // This needs the hold formed just above: a program request must not be accepted in a pass that
    // is held.
    if (p.port_en_next)
        p.p_req_ok = (p.fetch_valid || p.p_wr_req) && !(p.ext_p_access && (!p.burst_allow || p.fetch_kill)) &&
                     p.p_addr_ok && !s.mcdis1;
    port_slot_write_xy(ctx, false);
    // The addresses of the presented slot must be in place before choose copies one of them to
    // ext_addr.
    w.x_addr = p.slot_rd ? w.x_addr_s1 : w.x_addr_s0;
    w.y_addr = p.slot_rd ? w.y_addr_s1 : w.y_addr_s0;
    port_second_companions(ctx, edge_d3);
    if (p.port_en_next) p.slot_free = !s.mcdis1 && !p.edge_pulse_d;
    port_second_edge_alt(ctx);
    port_first_fetch_stall(ctx);
    port_step_rule(ctx);
    port_second_keep(ctx, adv);
    if (p.port_en_next) {
        const bool ready = port_ready(ctx);
        const bool held = !ready || p.fetch_stall || s.port_pass;
        // A queued read that can move at once goes only with fetch_kill. A write, q_sel, or a kept
        // read that is held sets p_go; an empty queue or a held read without p_keep clears it. In
        // the remaining cases p_go keeps its value.
        if (p.p_queued && !p.fetch_stall && ready && !s.port_pass && !p.q_sel && p.p_read)
            p.p_go = p.fetch_kill;
        else if (!p.p_queued || (!p.q_sel && !p.p_keep && held && p.p_read))
            p.p_go = 0;
        else if (p.p_queued && (p.q_sel || (p.p_keep && held) || p.p_write))
            p.p_go = 1;
    }
    // choose reads p_busy when it ranks the program side against the data accesses, so it has to
    // be settled before then.
    p.p_busy = p.p_keep_use || p.p_write || p.q_sel;
    if (p.port_en_next && p.req_enable) p.aux_space_h = uint8_t(w.aux_req_in & 3);
    port_aux_ctl(ctx);
    // At rest choose is not called, so the empty terms are not used.
    const aux_terms a = rest ? aux_terms{} : aux_arbitration(ctx);
    // Outside a hold nothing is kept. This runs before decode_first, which may set fetch_keep only
    // under a hold.
    if (!s.mcdis1) p.fetch_keep = 0;
    port_second_transparent(ctx);
    port_second_selects_first(ctx, false, go2);
    port_second_fetch_pend(ctx, go2);
    decode_first(ctx, go2);

    if (p.port_en_next) {
        s.ta_force = p.ta_s2;
        p.attr_hits = 15;
        p.rel_in_h = p.rel_in;
    }
    // With no access open the bus counts as lost; with one open it is regained on port_ack_block
    // and otherwise unchanged. port_second_bus_lost has its turn after the pins are sampled, and
    // only then is bus_mine taken as the inverse.
    if (!p.acc_open)
        p.bus_lost = 1;
    else if (port_ack_block(ctx))
        p.bus_lost = 0;
    if (p.port_en_next) p.bus_busy = p.bus_busy_next;
    port_mirror_bus_busy(ctx);
    p.ws_sel = uint8_t(port_ws_sel(ctx, port_area_sel(ctx)));
    if (p.port_en_next) {
        p.slow_mode_q = port_slow_mode(ctx);
        // True from the moment bit 12 is set in the register until the copy sampled in phase 0x500
        // has reached page_ctl_b12_h.
        p.ref_pend = bit_of(pc, 12) && !p.page_ctl_b12_h;
    }
    p.x_burst_h = p.x_burst;
    if (rest)
        rest_pins_first(ctx, e);
    else
        pins_first(ctx, e);
    const uint32_t levels = port_second_sample(ctx, e);
    port_second_bus_lost(ctx, levels);
    if (p.port_en_next) p.bus_mine = !p.bus_lost;
    if (p.port_en_next && p.acc_go_h2) pin_high(e.ctl, port_pin::start);
    // This follows pins_first, so tc_cycle_f wins over a low level driven there on the timing pins
    // in the same pass.
    if (p.port_en_next && p.tc_cycle_f) {
        pin_high(e.ctl, port_pin::timing);
        if (p.acc_page) data_float(e);
    }
    if (go2) {
        p.alt_pend2 = p.alt_pend2_in;
        p.xsw_wide_q = p.xsw_wide;
        p.xsw_pend_q = p.xsw_pend;
        if (!p.bop_num_hold) w.bop_num_q = w.bop_num_in;
        p.bop_c1_q = p.bop_c1 && p.rd_ok;
        p.bop_c2_q = p.bop_c2 && p.rd_ok;
        p.bop_src_c_q2 = p.bop_src_c;
        p.bop_num_hold_in = p.bop_num_hold_src;
    }
    p.aux_in_c_q = p.aux_in_c;
    // The next phase 0x500 derives its busy flag from this: when idle, its wait counters and
    // access states stand still. Any condition that needs the port to keep moving must therefore
    // appear here, or the access would stop halfway.
    if (p.port_en_next)
        p.port_idle = !p.x_queued && !p.y_queued && !p.page_run && !p.acc_pend2 && !s.burst_stall && !p.fetch_kill &&
                      !p_now(p) && !p.p_pend && !port_aux_pending(ctx) && !p.acc_hold && !p.acc_fast_in;
    if (rest)
        rest_choose(ctx);
    else
        choose(ctx, a);
    port_second_page_compare(ctx, false);
    // The write strobe falls early if wr_early asks for it, with ws_class 0 for wr_static, or with
    // ws_class 2 or 3 for a waiting access in wr_mode_b.
    if (p.port_en_next && p.acc_write &&
        (p.wr_early || (p.wr_static && w.ws_class == 0) || (s.ta_wait && p.wr_mode_b && (w.ws_class & 2))))
        pin_low(e.ctl, port_pin::wr);
    port_second_refresh(ctx, p.page_ctl_b13, bit_of(pc, 23));
    // Phase 0x500 counts down from this copy: 3 here becomes 2 in static_cnt there. static_busy
    // must be formed again before sw_ready and acknowledge read it.
    if (p.port_en_next) w.static_cnt_d = w.static_cnt;
    p.static_busy = w.static_cnt != 0;
    p.sw_ready = ((!p.static_busy && s.ta_wait && p.hold_gate_c) || (port_ws_pending(ctx) && p.acc_page) ||
                  p.acc_fast_in) &&
                 !port_fetch_access(p);
    if (rest)
        rest_acknowledge(ctx);
    else
        acknowledge(ctx);
    port_second_mcdis0(ctx, e);
    port_second_selects_last(ctx);
    port_second_attr_10200(ctx, e);
    // Read data is taken in this half for a static access whose waits and refresh are over, or for
    // an in-page read with code 3. Other page reads can raise rd_strobe in phase 0x500 through
    // tc_cycle_a.
    if (p.port_en_next && p.acc_read && s.ta_wait && !p.acc_go && !p.static_busy && !p.refresh_busy)
        s.rd_strobe = 1;
    else
        s.rd_strobe = p.port_en_next && p.acc_read && p.page_acc && p.page_on_now && w.inpage_code == 3 &&
                      p.inpage_state;
    port_write_back(ctx);
    if (go2 && !s.sw.bop_carry_sel2) p.bit_test_in = s.sw.bop_bit;
}
