// Rules of the external bus port that several of its four evaluations
// apply: the binding of its pins, the area's wait-state count, the page
// number and page compare, bcr's busy bit, the holds with their pins, the
// request-slot outputs and the attribute levels; and the dispatchers that
// run the evaluation of the current phase.
#include "core/core_regs.h"
#include "kernel/dev_type.h"
#include "pipeline/phase_services.h"
#include "pipeline/pipe_irq.h"
#include "pipeline/pipe_mem_impl.h"
#include "pipeline/pipe_port.h"
#include "pipeline/pipe_stage.h"
#include "pipeline/pipe_port_impl.h"

namespace {
constexpr int pin_group_ctl = 0;
constexpr int pin_group_addr = 1;
constexpr int pin_group_core = 9;
} // namespace

// The groups as pipe_pin finds them, with the pin record marked as edited
// once for all of them (pipe_pin marks it for each group it finds).
port_env port_bind() {
    port_env e{};
    const dev_type *type = cur_dev_type;
    dev_state *st = cur_dev_state;
    if (!type || !st) return e;
    const int groups = dev_pins(st) ? type->pin_group_count : 0;
    if (groups > 0) {
        pin_group_pair *pins = dev_pins_edit(st);
        auto group = [&](int g) { return g < groups ? &pins[g].cur : nullptr; };
        e.ctl = group(pin_group_ctl);
        e.addr = group(pin_group_addr);
        e.data = group(pin_group_data);
        if (type->deriv_bit == deriv_core) e.core = group(pin_group_core);
    }
    if (st->bus_pins && dev_type_pin_iface_on(type) && type->pin_iface->bus_words > bus_word_mcdis1)
        e.bus_pins = st->bus_pins;
    return e;
}

uint32_t port_ws_sel(const cycle_ctx *ctx, uint32_t area_sel) {
    const uint32_t bcr = ctx->regs[reg_bcr];
    switch (area_sel) {
    case 8: return (bcr >> 13) & 7;
    case 4: return (bcr >> 10) & 7;
    case 2: return (bcr >> 5) & 31;
    case 1: return bcr & 31;
    default: return (bcr >> 16) & 31;
    }
}

void port_page_size_sel(cycle_ctx *ctx) {
    cycle_port_latches &w = ctx->lat.port;
    w.page_size_sel = ctx->sig.port.page_mode ? 1u << (w.page_size_code_d & 3) : 0;
}

void port_page_number(cycle_ctx *ctx) {
    cycle_port_latches &w = ctx->lat.port;
    switch (w.page_size_sel) {
    case 1: w.page_num = (w.ext_addr >> 9) & 0x7fff; break;
    case 2: w.page_num = (w.ext_addr >> 10) & 0x3fff; break;
    case 4: w.page_num = (w.ext_addr >> 11) & 0x1fff; break;
    case 8: w.page_num = (w.ext_addr >> 12) & 0xfff; break;
    default: break;
    }
}

// bcr keeps only bits 0-4, so the stored register cannot tell whether bit
// 21 was written: the port remembers what it mirrored and writes bcr only
// when bus_busy changes.  A write the register's mask takes nothing of is
// not made at all: the debugger would show an unchanged bcr as changed
// after every run.
void port_mirror_bus_busy(cycle_ctx *ctx) {
    cycle_port_signals &p = ctx->sig.port;
    if (p.bus_busy == p.bcr_busy_mirror) return;
    p.bcr_busy_mirror = p.bus_busy;
    const uint32_t next = (ctx->regs[reg_bcr] & ~0x200000u) | (uint32_t(p.bus_busy) << 21);
    if ((next & core_reg_write_mask(reg_bcr)) == ctx->regs[reg_bcr]) return;
    core_write_reg(reg_bcr, next);
}

namespace {
bool in_open_page(uint32_t a, uint32_t open, uint32_t mask) {
    return ((a >> 12) & 0xfff) == ((open >> 3) & 0xfff) && ((a >> 9) & mask) == (open & mask);
}
} // namespace

void port_page_compare(cycle_ctx *ctx) {
    cycle_port_signals &p = ctx->sig.port;
    const cycle_port_latches &w = ctx->lat.port;
    const uint32_t mask = port_page_mask(ctx);
    if (!in_open_page(w.x_addr, w.open_page, mask)) p.hit_x = 0;
    if (!in_open_page(w.y_addr, w.open_page, mask)) p.hit_y = 0;
    if (!in_open_page(w.p_addr, w.open_page, mask)) p.hit_p = 0;
    if (!in_open_page(w.aux_addr, w.open_page, mask)) p.hit_aux = 0;
}

bool port_strobe_hold(const cycle_ctx *ctx) {
    const cycle_port_signals &p = ctx->sig.port;
    return (p.strobe_hold_a && !p.acc_busy && (p.bus_mine || p.page_ctl_b12_h)) ||
           (p.page_run_h && !p.acc_busy) || p.page_idle_ok;
}

bool port_attr_level(const cycle_ctx *ctx, int k, uint32_t area_sel, bool strobe_hold) {
    const cycle_port_signals &p = ctx->sig.port;
    const bool active = (p.acc_go && !port_page_kind(ctx, k) && bit_of(area_sel, k)) ||
                        (!strobe_hold && (!p.ws_more || !p.ws_more_b));
    return active == bool(p.attr_pol[k]);
}

void port_hold_mcdis1(cycle_ctx *ctx, const port_env &e) {
    cycle_signals &s = ctx->sig;
    s.mcdis1 = !s.cont_ok || s.burst_stall || s.ws_stall || s.dalu_stall || s.aux_stall;
    if (e.core) pin_drive(e.core, port_pin::mcdis1, s.mcdis1);
    if (e.bus_pins) e.bus_pins[bus_word_mcdis1] = s.mcdis1;
}

void port_hold_mcdis0(cycle_ctx *ctx, const port_env &e) {
    cycle_signals &s = ctx->sig;
    s.mcdis0 = s.hold_req_a || s.hold_req_dalu || s.hold_req_b;
    if (e.core) pin_drive(e.core, port_pin::mcdis0, s.mcdis0);
    if (e.bus_pins) e.bus_pins[bus_word_mcdis0] = s.mcdis0;
}

void port_step_rule(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    s.port_step = s.dalu_free && (s.port_pass || (s.mcdis1 && !s.aux_stall));
}

void port_slot_present(cycle_ctx *ctx) {
    cycle_port_signals &p = ctx->sig.port;
    cycle_port_latches &w = ctx->lat.port;
    const bool k = p.slot_rd;
    p.omr10 = k ? p.omr10_s1 : p.omr10_s0;
    w.x_addr = k ? w.x_addr_s1 : w.x_addr_s0;
    w.y_addr = k ? w.y_addr_s1 : w.y_addr_s0;
    w.p_addr = k ? w.p_addr_s1 : w.p_addr_s0;
}

void port_slot_flags(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    const bool k = p.slot_rd;
    p.burst_ok = k ? p.burst_ok_s1 : p.burst_ok_s0;
    p.x_queued = k ? p.x_queued_s1 : p.x_queued_s0;
    p.x_read = k ? s.req_bit_slot1 : s.req_bit_slot0;
    p.y_queued = k ? p.y_queued_s1 : p.y_queued_s0;
    p.y_read = k ? p.y_read_s1 : p.y_read_s0;
    p.p_write = k ? p.p_write_s1 : p.p_write_s0;
    p.p_read = k ? p.p_read_s1 : p.p_read_s0;
}

// While a burst runs the program request of either slot is pending.
void port_slot_p_queued(cycle_ctx *ctx) {
    cycle_port_signals &p = ctx->sig.port;
    if (p.burst_run_d)
        p.p_queued = p.p_queued_s0 || p.p_queued_s1;
    else
        p.p_queued = p.slot_rd ? p.p_queued_s1 : p.p_queued_s0;
}

void port_addr_low(cycle_ctx *ctx) {
    const cycle_port_signals &p = ctx->sig.port;
    cycle_port_latches &w = ctx->lat.port;
    const bool first_beat = p.req_p && p.burst_ok && p.omr10 && p.burst_allow && !p.burst_run_d;
    w.addr_low = first_beat ? 3 : w.burst_low;
}

// Two passes, so that an earlier transfer sees a later one.  A first pass
// that stored no changed value into a word it reads (buses A/B, the bit
// unit's result, bit and carry, the byte packer's words, the x/y/alt data
// words, pdb, the gdb word and agu_out_q) would make the second pass repeat
// it word for word, the pins it drives included, so it is skipped.  Every
// other word the switch reads it leaves alone.
void port_write_back(cycle_ctx *ctx) {
    if (pipe_write_back(ctx)) pipe_write_back(ctx);
}

void port_sample_ta(cycle_ctx *ctx, const port_env &e) {
    cycle_signals &s = ctx->sig;
    const bool high = pin_level(e.ctl, port_pin::ta);
    s.ta_ok = !high;
    if (!s.ta_qualify || high)
        s.ta_seen = s.ta_ok;
    else if (s.ta_force)
        s.ta_seen = 1;
}

bool port_bus_lost_ack(const cycle_ctx *ctx, const port_env &e) {
    const cycle_signals &s = ctx->sig;
    const cycle_port_signals &p = s.port;
    const bool grant = pin_level(e.ctl, port_pin::grant);
    if (s.ta_wait || p.acc_fast) return s.ta_seen && grant;
    return !(!grant && (p.bus_busy_next || pin_level(e.ctl, port_pin::busy)));
}

bool port_bus_drop(const cycle_ctx *ctx) {
    const cycle_port_signals &p = ctx->sig.port;
    const cycle_port_latches &w = ctx->lat.port;
    const bool band_left = w.band_cnt != 0 && p.band_done;
    return p.acc_done2 || p.burst_run || !p.agu_ok || !p.static_zero || (band_left && p.acc_hold) ||
           ((!p.page_run || !p.page_ctl_b12) && !p.page_cnt_zero);
}

void port_refresh_reload(cycle_ctx *ctx) {
    const cycle_port_signals &p = ctx->sig.port;
    cycle_port_latches &w = ctx->lat.port;
    const uint32_t pc = port_page_ctl(ctx);
    if (p.refresh_zero && bit_of(pc, 13)) {
        w.refresh_rate = (pc >> 15) & 0xff;
        w.refresh_pre = bit_of(pc, 23) ? 63 : 0;
    }
    w.refresh_rate_d = w.refresh_rate;
    w.refresh_pre_d = w.refresh_pre;
}

void pipe_stage_dispatch_b(cycle_ctx *ctx) {
    switch (ctx->phase) {
    case phase_0500:
        ctx->half_mask = 1;
        port_gate_run(ctx, pipe_bus_eval_0500);
        ctx->half_mask = 3;
        break;
    case phase_1100:
        ctx->half_mask = 2;
        port_gate_run(ctx, pipe_bus_eval_1100);
        ctx->half_mask = 3;
        break;
    default: break;
    }
}

void pipe_reset_signals(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    cycle_port_latches &w = ctx->lat.port;
    w.burst_len = w.band_cnt = w.page_cnt = 0;
    p.slow_ack = p.page_on_now = p.burst_ok_s0 = p.burst_ok_s1 = p.slot_rd = p.acc_done2 = 0;
    p.aux_req = p.x_queued_s0 = p.x_queued_s1 = p.y_queued_s0 = p.y_queued_s1 = 0;
    p.p_queued_s0 = p.p_queued_s1 = p.acc_pend2 = p.aux_lose_in = p.acc_busy = 0;
    s.slot_wr = p.agu_ok_h = p.ref_req_ok = p.agu_ok = p.req_enable = p.cont_ok_next = 1;
    s.cont_ok = p.port_ready_b = p.port_ready_a = p.port_en = p.port_en_next = p.new_req = 1;
    p.p_keep_s0 = p.acc_end_ok = 1;
    s.ext = cycle_ext_signals{};
    pipe_reset_flow(ctx);
}
