// The external bus port in phase 0x4200, the first evaluation of the
// second half-cycle: the instruction's requests go into the slot at
// slot_wr, slot_rd moves on when the presented slot was served, the kept
// access choice is applied again, the timing classes of a page access are
// decided, the holds are formed again, the decode-side latches of the next
// instruction load, and the pins and address pins are driven.
#include "core/core_regs.h"
#include "pipeline/pipe_port.h"
#include "pipeline/pipe_port_impl.h"

namespace {

// Takes over what the first half-cycle decided, queues the new requests in one of two slots,
// presents a slot and drives the pins from the result. copies runs ahead of the other helpers
// because it moves port_en_next into port_en, which the pin code tests, and refreshes the page
// kinds that the page-hit rule reads. requests then decides what is wanted, and slots files it,
// advances the read pointer and derives the external address. The two decode steps load only when
// load is set, so a held instruction keeps its latches. With port_rest set, timing_classes is
// skipped and rest_pins takes the place of pins.
void copies(cycle_ctx *ctx, bool busy2) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    if (p.port_en_next) {
        p.acc_pend_h = p.acc_pend;
        // Phase 0x1100 compares this held copy with the live register bit to notice that bit 12
        // was cleared.
        p.page_ctl_b12_h = p.page_ctl_b12;
    }
    // A started page access that missed opens its page. A hit needs no change, because
    // port_page_hit already requires page_open.
    if (busy2 && !p.page_hit && p.acc_go && p.acc_page && p.page_ctl_b11) p.page_open = 1;
    p.page_kind_x = p.page_kind_x_in;
    p.page_kind_y = p.page_kind_y_in;
    p.page_kind_p = p.page_kind_p_in;
    if (p.port_en_next) p.slot_wr_h = s.slot_wr;
    // For a write the copy waits until acc_write_h2 is up as well; a read passes it on at once.
    if (busy2 && !p.acc_busy && (!p.acc_write || p.acc_write_h2)) p.acc_done_h2 = p.acc_done2;
    p.port_en = p.port_en_next;
    if (busy2) {
        p.acc_busy_h = p.acc_busy;
        p.acc_first_h = p.acc_first;
        p.acc_go_h = p.acc_go;
        p.acc_fast_pend = p.acc_fast_in;
    }
    if (p.port_en_next) {
        // High for a fast access, or when neither bus_busy_src nor acc_fast_in is set.
        // release_flags gives the bus up only if this is low.
        p.acc_end_ok = !((p.bus_busy_src || p.acc_fast_in) && !p.acc_fast);
        p.refresh_en = p.page_ctl_b13;
    }
}

void timing_classes(cycle_ctx *ctx, bool busy2) {
    cycle_port_signals &p = ctx->sig.port;
    cycle_port_latches &w = ctx->lat.port;
    const uint32_t pc = port_page_ctl(ctx);
    // Read afresh from the register, without the mask for a refresh just taken that phase 0x1100
    // applies.
    p.page_ctl_b14 = bit_of(pc, 14);
    // Low means that a refresh is wanted; port_ref_flag turns that into ref_flag.
    p.ref_req_ok = !(p.refresh_due || p.page_ctl_b14_d);
    p.page_wait_mask = (p.kind_page || p.ref_cycle) ? 15 : 0;
    if (busy2) w.page_cnt_d = w.page_cnt;
    p.page_cnt_zero = w.page_cnt_d == 0;
    if (busy2) {
        // The latched codes are used here, while tc_cycle_j in phase 0x1100 takes its codes
        // straight from the register.
        const uint32_t off = w.offpage_code, in = w.inpage_code;
        const bool off_page = (!p.page_on_now && p.page_acc) || p.page_run;
        // Goes low just for off-page code 0 at page_cnt_4. Codes 1 to 3 have their own counts in
        // port_ws_more_b.
        p.ws_more = !(off_page && off == 0 && p.page_cnt_4);
        p.tc_cycle_e = p.page_acc && p.page_on_now &&
                       ((in == 3 && p.page_cnt_4 && p.acc_write) || (in == 2 && p.page_cnt_3 && p.acc_write) ||
                        (in == 0 && p.acc_go && p.acc_read));
        // Off-page code 1 is absent from this term; for reads it is handled by page_ready and
        // tc_cycle_a.
        const bool tc_a = off_page && (((off == 3 || off == 2) && p.page_cnt_2) || (off == 0 && p.page_cnt_1));
        p.tc_cycle_f = tc_a || (p.page_on_now && ((in == 1 && p.page_cnt_1 && p.acc_read) ||
                                                  (in == 2 && p.page_cnt_1 && p.acc_write) ||
                                                  (in == 0 && p.page_cnt_1 && p.acc_read)));
        p.tc_cycle_c = p.page_on_now && p.page_acc &&
                       ((p.page_cnt_2 && in == 3 && p.acc_read) || (in == 1 && p.acc_write && p.page_cnt_1));
    }
    // Stands outside the busy test, so it also follows its inputs while the port is idle.
    p.tc_cycle_a = p.acc_read && p.inpage_state && p.page_acc && p.page_ready;
}

void requests(cycle_ctx *ctx, bool busy2) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    cycle_port_latches &w = ctx->lat.port;
    if (p.port_en_next) {
        p.bus2_free_h = p.bus2_free;
        p.slot_wr_d = s.slot_wr;
        // The old choice is dropped here, and port_slot_present is called in slots after the read
        // pointer has been settled.
        p.req_p = p.req_x = p.req_y = p.req_aux = 0;
    }
    // req_bit holds the x read request sampled in phase 0x1100, so either direction counts,
    // provided that the address decodes to the outside.
    p.x_now = p.x_dec_a && p.x_outside_in && (s.req_bit || p.x_wr_req);
    p.y_now = p.y_dec_a && p.y_ext_in && (p.y_rd_req || p.y_wr_req);
    port_req_enable(ctx);
    if (p.port_en_next && p.req_enable && (p.aux_in_a || p.aux_in_b) && p.agu_ok) w.aux_addr = w.aux_addr_in;
    w.aux_addr_prev = w.aux_addr;
    // With port_en_next high req_aux has just been cleared, so this refreshes the address only
    // while the port is disabled.
    if (p.req_aux) w.ext_addr = w.aux_addr;
    if (p.port_en_next && p.req_enable) p.aux_read = p.aux_in_a;
    port_second_acc_seen(ctx);
    const bool ready = port_ready(ctx);
    // The two branches are not symmetric: dalu_stall and edge_pulse_d block the clearing but not
    // the setting, and ws_stall blocks both.
    if (busy2 && !s.ws_stall && !s.dalu_stall && !ready && !p.edge_pulse_d)
        p.cont_ok_next = 0;
    else if (busy2 && !s.ws_stall && ready)
        p.cont_ok_next = 1;
    p.ack_set = !p.mcdis0_copy && p.burst_ok_req;
    if (p.port_en_next && p.ack_set) p.ack_pend = 1;
    p.ws_sel = uint8_t(port_ws_sel(ctx, port_area_sel(ctx)));
    // A new aux request wins over the end of the old one, so a request that arrives as the last
    // access finishes is not lost.
    if (p.port_en_next && p.req_enable && p.agu_ok && (p.aux_in_a || p.aux_in_b))
        p.aux_req = 1;
    else if (busy2 && p.acc_done && p.acc_go && p.agu_ok)
        p.aux_req = 0;
    port_second_page_close(ctx);
}

// The order is write the slots, move slot_rd, present, then derive the address. edge_d3 comes from
// the caller because it was sampled before port_second_start ran.
void slots(cycle_ctx *ctx, const port_env &e, bool edge_d3) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    cycle_port_latches &w = ctx->lat.port;
    port_hold_mcdis1(ctx, e);
    port_slot_write_xy(ctx, true);
    port_second_companions(ctx, edge_d3);
    port_slot_write_flags(ctx);
    port_second_edge_alt(ctx);
    // Formed again here because port_hold_mcdis1 has run since the last time.
    port_first_fetch_stall(ctx);
    port_slot_write_p(ctx);
    // The new value is the inverse of the held slot_rd_d, not of slot_rd itself, so evaluating it
    // twice from the same held value does not skip a slot.
    if (p.port_en_next && p.adv_en && port_ready(ctx) && !p.burst_run &&
        (!s.port_pass || !s.dalu_free || p.acc_seen_d || !s.cont_ok || p.edge_pulse_d3) && !s.ws_stall)
        p.slot_rd = !p.slot_rd_d;
    port_slot_present(ctx);
    // If more than one request flag were set, the last assignment would win: p over y over x.
    if (p.req_x) w.ext_addr = w.x_addr;
    if (p.req_y) w.ext_addr = w.y_addr;
    if (p.req_p) w.ext_addr = w.p_addr;
    port_page_number(ctx);
    const bool adv = port_adv(ctx);
    port_slot_flags(ctx);
    port_step_rule(ctx);
    // Clearing needs mcdis1 low and no burst request, and ack_set must be low too, so a pending
    // flag set in requests survives this pass.
    if (p.port_en_next && !s.mcdis1 && !p.burst_ok_req && !p.ack_set) p.ack_pend = 0;
    if (p.port_en_next) {
        p.fetch_stall_d = p.fetch_stall;
        p.burst_only = s.burst_stall && !s.ws_stall && !s.dalu_stall && !s.aux_stall;
    }
    port_second_keep(ctx, adv);
    if (p.port_en_next) {
        p.burst_allow = !p.q_sel;
        p.p_keep_use = (!port_ready(ctx) || s.mcdis1 || s.port_pass) && p.p_keep;
    }
    // The held copy keeps phase 0x1100 from changing burst_start while a run is on.
    if (p.port_en_next && !p.port_idle) p.burst_run_d = p.burst_run;
    port_addr_low(ctx);
    port_slot_p_queued(ctx);
}

void decode_first(cycle_ctx *ctx, bool load) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    // One test guards the whole stage: either all of these latches move together or none does,
    // which keeps the flags of one instruction consistent.
    if (!load) return;
    p.fetch_kill_q2 = p.fetch_kill_q || p.fetch_kill_b;
    p.fetch_valid_q = p.fetch_valid;
    p.xdec_mid_q = p.xdec_mid;
    p.xdec_b_q = p.xdec_b;
    p.rc2_ctl_q2 = p.rc2_ctl_q;
    ctx->lat.gdb_move_q2 = ctx->lat.gdb_move_q;
    p.agu_out_q2 = p.agu_out_q;
    p.rc1_alu_q2 = p.rc1_alu_q;
    p.rc3_valid_q2 = p.rc3_valid_q;
    p.rc2_alu_q2 = p.rc2_alu_q;
    p.rc4_valid_q2 = p.rc4_valid_q;
    p.x_sw_req_q = p.x_sw_req;
    p.y_sw_req_q = p.y_sw_req;
    p.rc1_ctl_q2 = p.rc1_ctl_q;
    p.x_sw_int_q = p.x_sw_int;
    p.x_sw_a_q = p.x_sw_a;
    p.y_sw_a_q = p.y_sw_a;
    p.x_sw_mid = p.rc2_alu_q && p.sw_i0;
    // A killed fetch must not carry its tag on, so the tag is masked here and not where it is
    // used.
    p.p_tag_q = p.p_tag && !p.fetch_kill_b;
    p.y_sw_dir_q = p.y_sw_dir;
    p.x_sw_dir_q = p.x_sw_dir;
    p.alt_pend_q = p.alt_pend;
    // Tag 1 means that the x source matches and tag 2 that the y source matches; the leading
    // letter names the destination. port_first_transfer_selects uses the four flags to choose
    // between routes.
    p.x_tag1_q = p.xsrc_eq_xdst;
    p.x_tag2_q = p.ysrc_eq_xdst;
    p.y_tag1_q = p.xsrc_eq_ydst;
    p.y_tag2_q = p.ysrc_eq_ydst;
    p.x_sw_wint_q = p.x_sw_wint;
    p.y_sw_wint_q = p.y_sw_wint;
    p.alt_pend2_q = p.alt_pend2;
    p.bop_src_b_q = p.bop_src_b;
    // Part of a shift chain: sw_i1 goes to sw_q1 here, port_first_decode_1100 moves sw_q1 to
    // sw_i2, and the next load takes that to sw_q2.
    p.sw_q1 = p.sw_i1;
    p.sw_q2 = p.sw_i2;
    p.sw_q3 = p.sw_i3;
}

void pins(cycle_ctx *ctx, const port_env &e) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    const cycle_port_latches &w = ctx->lat.port;
    // True at the point where the bus was in use at the source but is no longer busy; most strobes
    // return to their idle level on it.
    const bool bus_back = p.bus_busy_src && !p.bus_busy;
    if ((!p.acc_busy || (p.slow_mode_q && !p.slow_ack) || p.page_run_h) && p.port_en && bus_back) {
        pin_high(e.ctl, port_pin::rd);
        if (s.ta_wait) data_float(e);
    }
    // The write strobe falls here for a fast write, an early page write, a static write of class 0
    // and a write of class 2 in wr_mode_b. Class 1 has no term in this condition.
    if ((p.port_en && p.kind_fast && p.acc_go && p.acc_write_sel) ||
        (p.port_en_next && p.acc_write &&
         (p.wr_early || (p.wr_static && w.ws_class == 0) || (s.ta_wait && p.wr_mode_b && (w.ws_class & 2)))))
        pin_low(e.ctl, port_pin::wr);
    // Comes after the low drive, so the pin ends high if both conditions hold.
    if (p.port_en && !(p.acc_busy && !p.page_run_h) && !(p.acc_go && p.acc_write_sel) &&
        (bus_back || (p.acc_fast_h && p.acc_write_h2)))
        pin_high(e.ctl, port_pin::wr);
    if (p.port_en && p.acc_go) pin_low(e.ctl, port_pin::start);
    if (p.port_en && !p.acc_go && p.bus_mine && !p.bus_busy) pin_high(e.ctl, port_pin::start);
    if ((p.port_en && p.tc_cycle_i) || (p.port_en_next && p.tc_cycle_j)) pin_low(e.ctl, port_pin::timing);
    if (p.port_en && (p.tc_cycle_d || (p.ref_pend && !p.bus_mine) || (bus_back && !p.page_ctl_b12))) {
        pin_high(e.ctl, port_pin::timing);
        if (p.acc_page) data_float(e);
    }
    // The release is the last step on the timing pin, so it overrides a level chosen just above.
    if (p.port_en_next && ((p.bus_release && !p.page_ctl_b12) || (!p.bus_busy_src && p.rel_req)))
        pin_release(e.ctl, port_pin::timing);
    if (p.port_en && ((!p.pin19_gate && (p.acc_fast_h || p.acc_fast_alt)) || bus_back || p.ref_go_h)) {
        pin_low(e.ctl, port_pin::pair_hi);
        pin_high(e.ctl, port_pin::pair_lo);
        pin_high(e.ctl, port_pin::at);
    }
    port_second_attr_4200(ctx, e);
    if (p.port_en && p.data_release && e.data) e.data->mode_b = 0;
}

// At rest only the strobe pair of an internal fetch cycle moves.
void rest_pins(cycle_ctx *ctx, const port_env &e) {
    const cycle_port_signals &p = ctx->sig.port;
    if ((!p.pin19_gate && (p.acc_fast_h || p.acc_fast_alt)) || p.ref_go_h) {
        pin_low(e.ctl, port_pin::pair_hi);
        pin_high(e.ctl, port_pin::pair_lo);
        pin_high(e.ctl, port_pin::at);
    }
}

void decode_second(cycle_ctx *ctx, bool load) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    cycle_port_latches &w = ctx->lat.port;
    cycle_switch_signals &sw = s.sw;
    if (load) {
        p.xsw_hold = p.xsw_pend_q && p.xsw_wide_q;
        p.bop_c1_q2 = p.bop_c1_q;
        p.bop_c2_q2 = p.bop_c2_q;
        sw.bop_no_chg = !((p.bop_chg_a && p.bop_src_a) || (p.bop_chg_b && !p.bop_src_b));
        sw.bop_set = (p.bop_set_a && p.bop_src_a) || (p.bop_set_b && !p.bop_src_b);
        sw.bop_no_clr = !((!p.bop_set_a && !p.bop_chg_a && p.bop_src_c_in && p.bop_src_a) ||
                          (!p.bop_set_b && !p.bop_chg_b && p.bop_src_c_q2 && !p.bop_src_b));
        sw.bop_active = (p.bop_src_c_in && p.bop_src_a) || (p.bop_src_c_q2 && !p.bop_src_b);
        w.bop_num = w.bop_num_q;
        // The number held in bop_num is the normal choice. The next line runs later and replaces
        // the mask with the one for bop_num_alt when the source flag and carry select ask for it.
        if (!p.bop_src_a || !sw.bop_carry_sel2) ctx->lat.sw.bop_mask = port_bit_mask(w.bop_num);
        if (p.bop_src_b_q && sw.bop_carry_sel2) ctx->lat.sw.bop_mask = port_bit_mask(w.bop_num_alt);
    }
    // Assigned even when load is low, which clears it and stops the caller from shifting the
    // operand again.
    p.wide_in = load && !p.dalu_nfmt && ((p.alt_pend2 && p.xsw_wide_q) || p.xsw_pend2);
}

void read_modify_write(cycle_ctx *ctx, bool load) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    const uint32_t op = ctx->lat.port.alu_op_word;
    const bool b = (op >> 5) & 1, b14 = (op >> 14) & 1, b16 = (op >> 16) & 1, b17 = (op >> 17) & 1;
    // Same pattern test as op_no_read in the first-half rules: an operation that only writes its
    // operand needs no read before it.
    p.rd_ok = p.rd_ok_in && !(b && ((b17 && b16) || (!b17 && b14)));
    if (p.port_en_next) {
        const bool set = !s.mcdis1 && p.rd_ok && (p.x_now || p.y_now);
        // Setting follows the slot being written, clearing the slot whose access has finished. The
        // set branch comes first, so a new operation in the same slot is not wiped by the end of
        // the old one.
        if (set && !s.slot_wr)
            p.rd_ok_s0 = 1;
        else if (p.acc_go && p.acc_done2 && !p.slot_rd_a)
            p.rd_ok_s0 = 0;
        if (set && s.slot_wr)
            p.rd_ok_s1 = 1;
        else if (p.acc_go && p.acc_done2 && p.slot_rd_a)
            p.rd_ok_s1 = 0;
    }
    if (load) {
        p.bop_src_c_q = p.bop_src_c_q2;
        p.bop_num_hold = p.bop_num_hold_in;
    }
    s.sw.sw_alt_from_res = 0;
    p.aux_in_c_q = p.aux_in_c;
}

} // namespace

void pipe_bus_eval_4200(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    cycle_port_latches &w = ctx->lat.port;
    const port_env e = port_bind();
    const bool go2 = !s.mcdis1;
    const bool busy2 = p.port_en_next && !p.port_idle;
    // Needs mcdis1 low and mcdis0_fresh2 low; the decode latches hold in all other cases.
    const bool load = !p.mcdis0_fresh2 && go2;
    const uint32_t pc = port_page_ctl(ctx);
    const bool rest = port_rest;

    p.hold_gate = p.hold_gate_a && !port_burst_keep(ctx);
    port_page_size_sel(ctx);
    port_mirror_bus_busy(ctx);
    // Saved before port_second_start, so that slots works with the value from the start of the
    // phase.
    const bool edge_d3 = p.edge_pulse_d3;
    port_second_start(ctx);
    copies(ctx, busy2);
    if (!rest) timing_classes(ctx, busy2);
    requests(ctx, busy2);
    slots(ctx, e, edge_d3);
    port_aux_ctl(ctx);
    if (busy2) p.ref_cycle_h = p.ref_cycle;
    if (p.port_en_next && p.req_enable) w.aux_space = w.aux_space_in;
    // Becomes fetch_kill_b in the next data-phase step, so a kill raised during a hold is still
    // applied afterwards.
    p.fetch_keep = s.mcdis1 && p.fetch_last_q && p.fetch_kill;
    port_second_transparent(ctx);
    port_second_selects_first(ctx, true, go2);
    port_second_fetch_pend(ctx, go2);
    decode_first(ctx, load);

    if (p.port_en_next) {
        s.ta_force = p.ta_s2;
        p.rel_in_h = p.rel_in;
    }
    if (!p.acc_open) p.bus_lost = 1;
    if (p.port_en_next) {
        p.bus_busy_next = p.bus_busy_src;
        // Updated only when an access starts, so the owner flags keep naming the last one that
        // did; port_first_bus_space reads them.
        if (p.acc_go) {
            p.acc_x_h = p.acc_x;
            p.acc_y_h = p.acc_y;
            p.acc_p_h = p.acc_p;
        }
    }
    p.x_burst_h = p.x_burst;
    if (rest)
        rest_pins(ctx, e);
    else
        pins(ctx, e);
    // Sampled after the pins were driven, and handed to port_second_bus_lost further down.
    const uint32_t levels = port_second_sample(ctx, e);
    decode_second(ctx, load);
    read_modify_write(ctx, load);
    port_second_page_compare(ctx, true);
    if (load && p.alt_pend2 && (p.dalu_nfmt || !p.xsw_wide_q)) ctx->lat.sw.alu_imm = w.ext_data_q;
    // The low 16 bits move up one byte: 0x001234 becomes 0x123400. This follows the plain copy
    // above and wins if both apply.
    if (p.wide_in) ctx->lat.sw.alu_imm = (w.ext_data_q & 0xffff) << 8;
    port_second_refresh(ctx, p.page_ctl_b13, bit_of(pc, 23));
    if (busy2) {
        w.static_cnt_d = w.static_cnt;
        p.static_zero = w.static_cnt == 0;
    }
    // Formed before sw_ready, whose static term needs the count to have run out.
    p.static_busy = w.static_cnt != 0;
    if (busy2 && !p.acc_busy && p.acc_pend) w.addr_low2 = w.addr_out & 3;
    p.sw_ready = ((!p.static_busy && s.ta_wait && p.hold_gate_c) || (port_ws_pending(ctx) && p.acc_page) ||
                  p.acc_fast_in) &&
                 !port_fetch_access(p);
    port_second_hold_req_a(ctx);
    port_second_mcdis0(ctx, e);
    port_second_selects_last(ctx);
    port_second_bus_lost(ctx, levels);
    s.rd_strobe = p.port_en_next && (p.tc_cycle_g || (p.acc_fast_in && p.acc_first && !p.acc_busy));
    if (p.port_en) port_address_pins(ctx, e);
    port_write_back(ctx);
}
