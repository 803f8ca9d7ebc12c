// The external bus port in phase 0x1100, the second evaluation of the
// first half-cycle: the access that started in phase 0x500 takes its kind,
// direction and wait counts (static, page and band), a page opens, the
// burst state moves on, the address pins are driven, and the write strobe
// of this phase's bus cycle is set.  The blocks run in a fixed order
// because a later block reads what an earlier one wrote.
#include "core/core_regs.h"
#include "pipeline/pipe_port.h"
#include "pipeline/pipe_port_impl.h"
#include "pipeline/pipe_decode.h"
#include "pipeline/pipe_stage.h"

namespace {

// Decides how long the running bus access waits and which flags it hands to the second half-cycle.
// The helpers pass results on through the port signals and latches in ctx: page_control picks the
// page count pw, kinds_and_page_wait masks it into page_cnt, wait_counts picks ws_sel, and
// pipe_bus_eval_1100 loads static_cnt from that. The argument busy gates most latches, so an idle
// or disabled port keeps its earlier values. With port_rest set, a shorter step refreshes the wait
// selection and the lane selects instead. The table gives the off-page counts, indexed by bits 3
// and 2 of the page control word.
constexpr uint8_t offpage_waits[4] = {4, 8, 11, 15};

// The counts step down from their held copies (burst_len_h, band_cnt_d), not from themselves, so
// the new value is one below what the previous phase held.
void counters_down(cycle_ctx *ctx, bool busy) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    cycle_port_latches &w = ctx->lat.port;
    if (busy) p.burst_keep_d = port_burst_keep(ctx);
    if (p.port_en) {
        bool any = false;
        for (int k = 0; k < 4; k++)
            any = any || port_page_kind(ctx, k);
        p.page_mode_any = any;
    }
    s.dalu_free = !s.hold_req_dalu;
    // This step needs agu_ok_h low, while the load in wait_counts needs it high.
    if (busy && !p.acc_busy && !p.agu_ok_h) w.burst_len = w.burst_len_h - 1;
    // port_first_fetch_stall reads aux_stall when holds runs, so it must be formed before that.
    s.aux_stall = s.hold_req_dalu && !p.mcdis1_prev;
    // The zero test stops the count: 2 gives 1, 1 gives 0, and at 0 band_cnt is left alone.
    if (busy && p.acc_busy && !p.slow_ack && w.band_cnt_d != 0) w.band_cnt = w.band_cnt_d - 1;
}

// The refresh request of page_ctl bit 14 is taken once: a refresh cycle
// clears it.
void page_control(cycle_ctx *ctx, bool busy) {
    cycle_port_signals &p = ctx->sig.port;
    cycle_port_latches &w = ctx->lat.port;
    // The low four bits choose the page wait below. With the value 6, bits 3 and 2 are 1, so an
    // off-page access gets 8, and bits 1 and 0 are 2, so a page hit gets 2 + 1 = 3.
    uint32_t pc = port_page_ctl(ctx);
    const bool taken = p.ref_cycle && p.port_en;
    if (taken && bit_of(pc, 14)) {
        core_write_reg(port_reg_page_ctl, pc & ~0x4000u);
        // Read again after the write, so that the bit tests below see the register as it now
        // stands.
        pc = port_page_ctl(ctx);
    }
    if (p.port_en) {
        w.page_size_code = (pc >> 8) & 3;
        p.page_ctl_b12 = bit_of(pc, 12);
        w.offpage_code2 = (pc >> 2) & 3;
    }
    p.page_ctl_b14 = bit_of(pc, 14) && !taken;
    // refresh_en is the copy of page_ctl_b13 made in phase 0x4200.
    p.refresh_due = p.refresh_zero && p.refresh_en;
    // A refresh closes the page, so a refresh cycle waits the off-page
    // count even when the address hit the open page.
    w.pw = (p.page_hit && !p.ref_cycle) ? (pc & 3) + 1 : offpage_waits[(pc >> 2) & 3];
    if (busy) p.inpage_state = p.page_cnt_2;
    if (p.port_en) p.bus2_free = 1;
}

void burst_state(cycle_ctx *ctx, bool busy) {
    cycle_port_signals &p = ctx->sig.port;
    const cycle_port_latches &w = ctx->lat.port;
    port_first_slot_pointer(ctx);
    port_slot_flags(ctx);
    port_addr_low(ctx);
    // burst_run needs addr_low to differ from req_low, so it drops at the first evaluation where
    // they match. While an access is busy or burst_fast is set it keeps its value.
    if (busy && !p.acc_busy && !p.burst_fast)
        p.burst_run = p.req_p && p.burst_ok && p.omr10 && p.burst_allow && p.acc_go &&
                      w.addr_low != w.req_low;
    // A burst starts only where bursts are on (the slot's omr bit 10): a
    // single fetch of the pipeline keeps the holds of a plain access.
    if (busy && !p.acc_busy && !p.burst_run_d) p.burst_start = p.req_p && p.burst_ok && p.acc_go && p.omr10;
    port_slot_p_queued(ctx);
    if (p.port_en) p.acc_seen_d = p.acc_seen;
    port_req_enable(ctx);
}

void holds(cycle_ctx *ctx, const port_env &e, bool busy) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    port_hold_mcdis1(ctx, e);
    port_first_fetch_stall(ctx);
    port_step_rule(ctx);
    p.p_keep = 0;
    port_hold_mcdis0(ctx, e);
    port_first_mcdis0_book(ctx);
    // Must follow port_first_mcdis0_book, which has just set or cleared mcdis0_seen for this
    // mcdis0.
    s.mcdis1_carry = s.mcdis1 && !s.mcdis0_seen;
    // The flag is filed under slot_wr, which burst_state may have toggled earlier in this pass, so
    // the order of the two helpers matters.
    if (p.port_en && !p.fetch_stall) {
        if (s.slot_wr)
            p.p_keep_s1 = !p.pfs_active;
        else
            p.p_keep_s0 = !p.pfs_active;
    }
    if (busy && !port_burst_keep(ctx)) p.burst_stall_next = p.burst_run_d;
    // Placed after the hold rules because the sampling is skipped while mcdis0 is high.
    port_sample_requests(ctx);
}

void direction(cycle_ctx *ctx, bool busy) {
    cycle_port_signals &p = ctx->sig.port;
    if (busy && p.acc_go) {
        const bool aux_valid = p.aux_req && p.aux_in_c_q;
        // A presented aux request clears the flag. A valid one that waits behind an x, y or p
        // request loads it from the ready lines, and in other cases the old value stays.
        if (p.req_aux)
            p.aux_lose_in = 0;
        else if (aux_valid && (p.req_x || p.req_y || p.req_p))
            p.aux_lose_in = p.port_ready_a && p.port_ready_b && !p.port_block;
    }
    port_aux_ctl(ctx);
    port_ref_flag(ctx, false);
    // Latched only while no access is busy, so a running access keeps its direction and its owner.
    if (busy && !p.acc_busy) {
        p.aux_block = p.req_aux && p.acc_go && p.aux_won;
        p.acc_write = p.acc_go && port_write_req(ctx);
        // A p request has separate read and write flags, while x, y and aux count as writes when
        // their read flag is low.
        p.acc_read = p.acc_go && ((p.req_x && p.x_read) || (p.req_y && p.y_read) ||
                                  (p.req_p && p.p_read) || (p.req_aux && p.aux_read));
        p.acc_end_x = p.req_x;
        p.acc_end_y = p.req_y;
        p.acc_done = p.req_aux;
    }
    if (busy && (!p.acc_busy || p.page_run)) p.acc_end = p.req_p;
}

void attributes(cycle_ctx *ctx, bool busy) {
    cycle_port_signals &p = ctx->sig.port;
    port_first_data_phase(ctx);
    port_first_constant_selects(ctx);
    if (p.port_en) pipe_port_attr(ctx);
    if (busy) {
        // The suffixes run the other way round: c belongs to x, b to y and a to p.
        p.page_kind_x_in = p.attr_pkind_c;
        p.page_kind_y_in = p.attr_pkind_b;
        p.page_kind_p_in = p.attr_pkind_a;
    }
}

void kinds_and_page_wait(cycle_ctx *ctx, bool busy) {
    cycle_port_signals &p = ctx->sig.port;
    cycle_port_latches &w = ctx->lat.port;
    const uint32_t pc = port_page_ctl(ctx);
    // The page number is the 15 bits from bit 9 up: ext_addr 0x123456 gives 0x91a.
    if (busy && p.acc_go && p.kind_page && bit_of(pc, 11)) w.open_page = (w.ext_addr >> 9) & 0x7fff;
    if (p.port_en && p.strobe_set) p.page_open = 0;
    if (busy && !p.acc_busy) {
        p.acc_page = p.kind_page && p.acc_go;
        ctx->sig.ta_wait = p.kind_static && p.acc_go;
        p.acc_fast = p.kind_fast && p.acc_go;
        p.page_acc = p.acc_go && p.kind_page;
    }
    if (busy) {
        // Unlike the flags above, these two also follow a pass in which an access is busy.
        p.wr_early = p.kind_page && p.acc_go;
        p.wr_static = p.kind_static && p.acc_go;
    }
    if (busy && p.acc_req) p.page_on_now = p.kind_page && p.page_hit;
    // The mask turns pw into zero for an access that is neither a page access nor a refresh: 8 &
    // 15 stays 8, 8 & 0 is 0.
    p.page_wait_mask = (p.kind_page || p.ref_cycle) ? 15 : 0;
    if (busy && (p.ref_cycle || p.acc_go)) w.page_cnt = w.pw & p.page_wait_mask;
    if (busy) w.page_cnt_d = w.page_cnt;
    p.page_cnt_zero = w.page_cnt_d == 0;
    const uint32_t off = (pc >> 2) & 3, in = pc & 3;
    if (busy) {
        // Covers the short codes, whose timing edge falls in this phase: off-page code 0, and
        // writes on an open page with code 0 or 1. In phase 0x4200 the flag pulls the timing pin
        // low.
        p.tc_cycle_j = (p.page_acc && !p.page_on_now && p.page_cnt_2 && off == 0) ||
                       (p.page_run && p.page_cnt_4 && off == 0) ||
                       (p.page_acc && p.page_on_now && in == 1 && p.page_cnt_2 && p.acc_write) ||
                       (p.page_acc && p.page_on_now && in == 0 && p.page_cnt_1 && p.acc_write);
        p.page_ready = (!p.page_on_now && w.offpage_code == 1) || (p.page_on_now && w.inpage_code == 2);
    }
    p.tc_cycle_a = p.acc_read && p.inpage_state && p.page_acc && p.page_ready;
}

void wait_counts(cycle_ctx *ctx, bool busy) {
    cycle_port_signals &p = ctx->sig.port;
    cycle_port_latches &w = ctx->lat.port;
    const uint32_t area = port_area_sel(ctx);
    p.ws_sel = uint8_t(port_ws_sel(ctx, area));
    if (busy && p.acc_go) p.attr_sel = uint8_t(area);
    const bool aux_wide_now = p.req_aux && area != 0 && ctx->lat.sw.attr_word != 0;
    if (busy && p.acc_go && p.req_aux && p.agu_ok_h) w.burst_len = aux_wide_now ? 2 : 0;
    // agu_ok falls when a wide aux access starts. It rises again once no access is busy and bit 1
    // of burst_len_h is clear, so a held length of 2 keeps it low and 1 lets it rise.
    if (busy)
        p.agu_ok = !((p.agu_ok_h || bit_of(w.burst_len_h, 1) || p.acc_busy) &&
                     (!p.agu_ok_h || (p.acc_go && aux_wide_now)));
    if (busy && !p.acc_busy) {
        p.burst_mode = p.acc_go && aux_wide_now;
        // Dropping bit 0 pairs the counts: 0 and 1 are class 0, 2 and 3 are class 1, 4 to 31 are
        // class 2.
        const uint32_t c = p.ws_sel & 0x1e;
        w.ws_class = c == 0 ? 0 : c == 2 ? 1 : 2;
    }
    if (busy) p.slow_ack_set = p.kind_static && (p.ws_sel & 0x1c) != 0;
    if (busy && !p.acc_busy) {
        p.band_mid = p.kind_static && !p.burst_next && p.ws_sel >= 4 && p.ws_sel <= 7;
        p.band_high = p.kind_static && !p.burst_next && p.ws_sel >= 8;
        // The two bands exclude each other, so the count is 0, 1 or 2: ws_sel 3 gives 0, 5 gives 1
        // and 12 gives 2.
        w.band_cnt = 2u * p.band_high + p.band_mid;
    }
    port_first_lane_selects(ctx);
    p.edge_gate = p.edge_gate_in;
}

// At rest: the area's wait-state count (bcr may have been written) and
// the byte-lane selects.
void rest_wait_counts(cycle_ctx *ctx) {
    cycle_port_signals &p = ctx->sig.port;
    p.ws_sel = uint8_t(port_ws_sel(ctx, port_area_sel(ctx)));
    port_first_lane_selects(ctx);
    p.edge_gate = p.edge_gate_in;
}

// Release and handshake flags of the bus arbitration.
void release_flags(cycle_ctx *ctx) {
    cycle_port_signals &p = ctx->sig.port;
    if (!p.port_en) return;
    const bool left = !(p.bus_mine || p.acc_end_ok);
    p.bus_release = left;
    p.rel_in = left && p.omr_b12;
    // Reads bus_busy_src, which the caller has just refreshed from bus_mine.
    if (!p.p_req_ok || p.acc_hold || p.page_run || !p.bus_busy_src)
        p.ref_go = p.omr_b15 && ((p.acc_go && (!p.kind_page || p.page_hit)) || p.tc_cycle_h);
    else
        p.ref_go = 1;
    // Catches bit 12 going from set to clear: the held copy is still high while the register
    // already reads low.
    p.rel_req = p.page_ctl_b12_h && !bit_of(port_page_ctl(ctx), 12);
    p.strobe_clr = port_strobe_hold(ctx);
}

} // namespace

void pipe_bus_eval_1100(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    cycle_port_latches &w = ctx->lat.port;
    const port_env e = port_bind();
    // Taken before holds calls port_hold_mcdis0, so the decode steps below work with the value on
    // entry.
    const bool go = !s.mcdis0;
    const bool rest = port_rest;

    p.hold_gate = p.hold_gate_a && !port_burst_keep(ctx);
    port_first_common(ctx);
    const bool busy = p.port_en && !p.port_idle;
    counters_down(ctx, busy);
    page_control(ctx, busy);
    burst_state(ctx, busy);
    holds(ctx, e, busy);
    direction(ctx, busy);
    attributes(ctx, busy);
    if (rest) {
        rest_wait_counts(ctx);
    } else {
        kinds_and_page_wait(ctx, busy);
        wait_counts(ctx, busy);
    }

    port_first_decode_1100(ctx, go);
    port_first_transfer_selects(ctx, go);
    if (p.port_en) p.ta_s2 = p.ta_s1;

    port_first_page_compare(ctx, true);

    const bool lost_decided = port_bus_lost_rules(ctx);
    if (p.port_en) p.bus_busy_src = p.bus_mine;
    release_flags(ctx);
    s.rd_strobe = 0;
    if (p.port_en && p.acc_go) w.bus_addr_next = w.addr_out;
    if (rest)
        port_pins_1100_rest(ctx, e);
    else
        port_pins_1100(ctx, e, busy);
    s.wr_strobe = p.port_en && p.acc_go_h2 && p.acc_write_h2;
    if (p.port_en && p.data_release && e.data) e.data->mode_b = 0;
    port_sample_ta(ctx, e);
    // The acknowledge rule decides only when neither a halt request nor a bus drop has already
    // settled bus_lost.
    if (!lost_decided) p.bus_lost = port_bus_lost_ack(ctx, e);

    port_refresh_reload(ctx);
    // Loaded before static_busy and sw_ready are formed, so a new access with a nonzero ws_sel
    // counts as busy in this same pass.
    if (busy && p.acc_go && (p.kind_static || p.kind_fast)) w.static_cnt = p.ws_sel;
    if (busy) w.static_cnt_d = w.static_cnt;
    p.static_busy = w.static_cnt != 0;
    p.sw_ready = port_first_sw_ready(ctx);

    port_write_back(ctx);
    pipe_flow_kept_word(ctx);
    if (go && p.insn_load_in && !p.fetch_wait) w.alu_op_word = pipe_bit_unit_word(ctx->lat.dec.pdb);
    // An instruction that decode takes from ibuf brings its word from there.
    if (go && ctx->sig.flow.dec_from_ibuf) w.alu_op_word = pipe_bit_unit_word(ctx->lat.flow.ibuf);
    if (go && p.imm_load_in && !p.fetch_wait) w.imm_word = ctx->lat.dec.pdb;
}
