// The external bus port in phase 0x500, the first evaluation of the
// first half-cycle: the access that the second half chose starts here
// (acc_req, acc_go), the wait counters count down, the holds mcdis0 and
// mcdis1 are formed, the instruction's requests are sampled, and the
// pins, bus space and address of the bus cycle are set.  The blocks run in
// a fixed order because a later block reads what an earlier one wrote.
#include "core/core_regs.h"
#include "pipeline/pipe_port.h"
#include "pipeline/pipe_port_impl.h"

namespace {

// Latches copied from the second half and the stage evaluations.
void stage_copies(cycle_ctx *ctx, bool busy) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    const cycle_port_latches &w = ctx->lat.port;
    if (p.port_en) p.p_addr_ok = p.omr_b15;
    if (busy) p.hold_gate_c = p.acc_busy;
    if (p.port_en && !p.acc_busy) p.hold_gate_d = p.req_aux;
    if (p.port_en) {
        p.hold_gate_b = p.burst_fast;
        p.acc_pend = p.omr10 && p.burst_allow;
        p.hold_gate_a = p.acc_pend_h && (p.burst_stall_next || p.burst_run) && p.burst_keep_d;
        p.p_burst = p.acc_end;
    }
    s.dalu_free = !s.hold_req_dalu;
    if (busy) {
        p.pin19_gate = p.acc_busy_h;
        p.acc_first = p.acc_read;
        p.wr_mode_b = p.acc_go_h2;
        p.p_pend = p.p_go;
    }
    s.aux_stall = s.hold_req_dalu && !p.mcdis1_prev;
    if (busy) {
        if (p.acc_busy && !p.slow_ack && w.band_cnt != 0)
            p.refresh_busy = 1;
        else if (w.band_cnt == 0)
            p.refresh_busy = 0;
    }
    if (p.port_en) {
        p.slow_ack_mode = p.band_high;
        p.band_done = !p.band_mid || p.band_high || !p.acc_busy || p.slow_ack;
    }
    if (busy) {
        p.burst_wait_b = p.acc_fast;
        p.acc_fast_in = !p.acc_busy && p.acc_fast_h;
    }
    if (p.port_en)
        p.data_release =
            (!p.acc_busy && p.acc_kind_any && p.acc_write_h2) || (p.acc_fast_pend && !p.acc_write_h2);
}

void register_samples(cycle_ctx *ctx, bool busy) {
    cycle_port_signals &p = ctx->sig.port;
    cycle_port_latches &w = ctx->lat.port;
    const uint32_t pc = port_page_ctl(ctx);
    if (p.port_en) {
        for (int k = 0; k < 4; k++)
            p.attr_pol[k] = bit_of(port_attr_reg(ctx, k), 2);
        p.page_ctl_b11 = bit_of(pc, 11);
        p.page_ctl_b12 = bit_of(pc, 12);
        p.page_ctl_b13 = bit_of(pc, 13);
        p.page_ctl_b14_d = p.page_ctl_b14;
        w.offpage_code = (pc >> 2) & 3;
        w.inpage_code = pc & 3;
    }
    p.page_ctl_b14 = bit_of(pc, 14);
    p.refresh_due = p.refresh_zero && p.refresh_en;
    if (busy) {
        if (w.page_cnt_d != 0)
            w.page_cnt = w.page_cnt_d - 1;
        else
            w.page_cnt_d = w.page_cnt;
    }
    p.page_cnt_zero = w.page_cnt_d == 0;
    // The address of a new access goes out once the previous one has
    // finished waiting.
    if (busy && p.static_zero && p.page_cnt_zero && !p.burst_run &&
        (p.req_x || p.req_y || p.req_p || p.req_aux))
        w.addr_out = (w.addr_out & 3) | (w.ext_addr & 0xfffffc);
    if (busy) {
        p.ws_skip = p.page_cnt_1;
        p.tc_cycle_i = p.page_acc && (pc & 3) != 0 && p.page_on_now && p.acc_read && p.acc_go_h2;
    }
    p.tc_cycle_a = p.acc_read && p.inpage_state && p.page_acc && p.page_ready;
}

bool burst_beat(const cycle_port_signals &p) {
    return p.req_p && p.burst_ok && p.omr10 && p.burst_allow;
}

// The access of the presented slot starts when the bus is ours and the
// previous one is done.
void start_access(cycle_ctx *ctx, bool busy) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    cycle_port_latches &w = ctx->lat.port;
    if (p.port_en) p.bus2_free = 1;
    port_first_slot_pointer(ctx);
    if (p.port_en) p.slot_rd_d = p.slot_rd_prev = p.slot_rd;
    if (busy) p.slot_rd_a = p.slot_rd;
    port_slot_flags(ctx);
    port_addr_low(ctx);
    if (busy && p.static_zero && p.page_cnt_zero) {
        if (!p.burst_run && (p.req_x || p.req_y || p.req_p || p.req_aux) && !burst_beat(p))
            w.addr_out = (w.addr_out & ~3u) | (w.ext_addr & 3);
        if (burst_beat(p) && !p.burst_fast) w.addr_out = (w.addr_out & ~3u) | (w.addr_low & 3);
    }
    const bool rmw = port_rmw(ctx);
    const bool write_req = port_write_req(ctx);
    if (busy && !p.acc_busy) {
        if (rmw && (p.req_x || p.req_y))
            p.acc_done2 = p.bus_mine;
        else if (!rmw && write_req)
            p.acc_done2 = 0;
    }
    port_slot_p_queued(ctx);
    if (busy) {
        p.req_x_d = p.req_x;
        p.req_y_d = p.req_y;
        p.req_p_d = p.req_p;
        p.burst_wait = p.burst_start;
        p.ack_pend_d = p.ack_pend;
    }
    if (p.port_en) p.acc_seen_d = p.acc_seen;
    if (busy) {
        s.ext.port_ws = (p.acc_busy && (p.acc_end_x || p.acc_end_y || p.acc_end)) || p.burst_run ||
                        (p.burst_start && p.acc_fast);
    }
    // The hold joins the pipeline through the stall rule of the cycle
    // (pipe_compute_stall, once the first half has run), as every wait
    // does: until then the last cycle's hold stands.
    if (busy && !p.acc_busy) {
        const bool pend = p.x_queued || p.y_queued || p.p_go;
        if ((!p.req_x && p.x_queued) || (!p.req_y && p.y_queued) || (!p.req_p && p.p_go))
            p.port_ready_a = 0;
        else
            p.port_ready_a = !((!p.bus_mine && pend) || (p.burst_run && (p.x_queued || p.y_queued)));
    }
    if (busy) {
        s.cont_ok = p.cont_ok_next;
        const bool start = port_start(ctx);
        p.acc_req = start;
        p.acc_go = start;
        p.ref_cycle = !p.acc_busy && (p.bus_mine || p.page_ctl_b12_h) && p.burst_next;
    }
    if (busy && !p.acc_busy) p.page_run = (p.bus_mine || p.page_ctl_b12_h) && p.burst_next;
    p.hold_gate = p.hold_gate_a && !port_burst_keep(ctx);
    if (busy) {
        p.ws_more_b = port_ws_more_b(ctx);
        p.port_ready_b = !(p.acc_busy && (p.x_queued || p.y_queued || p.p_go) && (p.acc_done || p.page_run));
        const bool aux_valid = p.aux_req && p.aux_in_c_q;
        p.req_block_b = (p.acc_busy && p.acc_done) || !p.agu_ok ||
                        (aux_valid && (p.acc_busy || !p.bus_mine || !p.req_aux));
    }
}

void holds(cycle_ctx *ctx, const port_env &e, bool busy) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    if (p.port_en) {
        p.p_keep_a = p.p_keep_b = 0;
        p.aux_state = p.mode_pair;
        p.aux_own = p.aux_own_in;
    }
    port_hold_mcdis0(ctx, e);
    port_first_mcdis0_book(ctx);
    if (busy) s.burst_stall = p.burst_stall_next;
    port_hold_mcdis1(ctx, e);
    s.mcdis1_carry = s.mcdis1 && !s.mcdis0_seen;
    port_first_fetch_stall(ctx);
    port_step_rule(ctx);
    port_sample_requests(ctx);
}

void aux_and_refresh_flags(cycle_ctx *ctx, bool busy) {
    cycle_port_signals &p = ctx->sig.port;
    if (p.port_en) {
        p.aux_ctl_in = p.aux_space_h;
        p.aux_mode = p.aux_in_c_q;
    }
    port_aux_ctl(ctx);
    port_ref_flag(ctx, busy);
    if (p.port_en) p.acc_pend2 = p.ref_flag;
}

// What the attribute routine answered decides whether a fast access may
// start and whether a new request is refused.
void after_attributes(cycle_ctx *ctx, bool busy) {
    cycle_port_signals &p = ctx->sig.port;
    p.page_wait_mask = (p.kind_page || p.ref_cycle) ? 15 : 0;
    const bool req_any = p.req_x || p.req_y || p.req_p;
    if (busy && !p.acc_busy) p.port_block = req_any && !p.kind_fast && p.acc_fast_h;
    if (busy && p.acc_req && p.acc_fast_h) p.acc_go = p.kind_fast;
    // Static RAM without wait states is refused when an access starts with
    // it, not while bcr merely holds 0.
    if (busy && p.acc_go && p.kind_fast) ctx->illegal_program_flags |= illegal_sram_zero_ws;
    if (busy && !p.acc_busy) {
        if (!p.bus_mine || (p.acc_fast_h && !p.kind_fast))
            p.acc_hold = 0;
        else
            p.acc_hold = !((p.burst_start && p.acc_fast && !p.burst_run && p.req_p) ||
                           (!port_seen_ok(ctx) && (!p.req_aux || !p.bus2_free_h)));
    }
    const uint32_t area = port_area_sel(ctx);
    p.ws_sel = uint8_t(port_ws_sel(ctx, area));
    if (busy)
        p.req_block_a = (p.req_aux && !p.kind_fast && p.acc_fast_h) ||
                        (p.req_aux && area != 0 && ctx->lat.sw.attr_word != 0);
    port_req_enable(ctx);
    p.p_keep = 0;
    p.edge_gate = p.edge_gate_in;
}

void operand_and_counters(cycle_ctx *ctx, bool busy, bool go) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    cycle_port_latches &w = ctx->lat.port;
    port_first_imm_word(ctx, go);
    port_refresh_reload(ctx);
    if (busy && w.static_cnt != 0) w.static_cnt = w.static_cnt_d - 1;
    p.static_busy = w.static_cnt != 0;
    p.sw_ready = port_first_sw_ready(ctx);
    s.rd_strobe = busy && p.tc_cycle_a;
}

} // namespace

void pipe_bus_eval_0500(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    const port_env e = port_bind();
    const bool go = !s.mcdis0;

    port_first_common(ctx);
    const bool busy = p.port_en && !p.port_idle;
    stage_copies(ctx, busy);
    register_samples(ctx, busy);
    start_access(ctx, busy);
    holds(ctx, e, busy);
    aux_and_refresh_flags(ctx, busy);

    port_first_data_phase(ctx);
    port_first_lane_selects(ctx);
    port_first_constant_selects(ctx);
    if (p.port_en) pipe_port_attr(ctx);
    after_attributes(ctx, busy);

    port_first_decode_0500(ctx, go);
    port_first_transfer_selects(ctx, go);
    if (p.port_en_next) p.acc_write_sel = port_write_req(ctx);
    if (p.port_en) p.ta_s2 = p.ta_s1;

    port_first_page_compare(ctx, false);
    if (busy) p.page_hit = port_page_hit(ctx);

    const bool lost_decided = port_bus_lost_rules(ctx);
    if (p.port_en) {
        p.bus_busy_src = p.bus_mine;
        p.rel_in = !(p.bus_mine || p.acc_end_ok) && p.omr_b12;
    }
    port_first_bus_space(ctx, busy);
    if (port_rest)
        port_pins_0500_rest(ctx, e);
    else
        port_pins_0500(ctx, e, busy);
    s.wr_strobe = 0;
    port_sample_ta(ctx, e);
    if (!lost_decided) p.bus_lost = port_bus_lost_ack(ctx, e);

    operand_and_counters(ctx, busy, go);
    port_write_back(ctx);
    if (go && p.imm_load_in && !p.fetch_wait) ctx->lat.port.imm_word = ctx->lat.dec.pdb;
}
