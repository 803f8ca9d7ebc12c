// The gate of the external bus port's evaluations.  The port carries an
// access in few cycles of most programs; the rest of the time its access,
// wait-count, page, refresh, burst and strobe logic stands still, with
// outputs that its next evaluation would only write again.  The
// evaluations still run the parts that follow the pipeline every cycle
// (the request slots, the holds, the decode-side latches, the bus switch);
// the blocks of that standing logic are skipped while port_at_rest holds.
//
// DSP_PORT_GATE in the environment: "off" evaluates every block always,
// "check" evaluates each gated phase both ways from the same state and
// counts every difference (the full evaluation's state is the one kept).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/core_regs.h"
#include "kernel/dev_type.h"
#include "pipeline/pipe_port.h"
#include "pipeline/pipe_port_impl.h"

namespace {

constexpr int gate_pin_groups = 32;

int gate_from_env() {
    const char *v = getenv("DSP_PORT_GATE");
    if (!v) return 1;
    if (strcmp(v, "off") == 0) return 0;
    if (strcmp(v, "check") == 0) return 2;
    return 1;
}

// The state an evaluation can change: the context, the device's pin
// groups with their change marks, and the bus record's words.
struct gate_state {
    cycle_ctx ctx;
    pin_group pins[gate_pin_groups];
    int32_t pins_touched;
    uint32_t irq_groups;
    uint32_t bus[16];
};

int pin_groups_of(const dev_state *st) {
    if (!st || !dev_pins(st) || !cur_dev_type) return 0;
    const int n = cur_dev_type->pin_group_count;
    return n < gate_pin_groups ? n : gate_pin_groups;
}

int bus_words_of(const dev_state *st) {
    if (!st || !st->bus_pins || !cur_dev_type || !dev_type_pin_iface_on(cur_dev_type)) return 0;
    const int n = cur_dev_type->pin_iface->bus_words;
    return n < 16 ? n : 16;
}

void gate_save(gate_state &g, const cycle_ctx *ctx) {
    dev_state *st = cur_dev_state;
    memcpy(&g.ctx, ctx, sizeof(cycle_ctx));
    for (int k = 0; k < pin_groups_of(st); k++)
        g.pins[k] = dev_pins(st)[k].cur;
    g.pins_touched = st ? st->pins_touched : 0;
    g.irq_groups = st ? st->irq_groups : 0;
    for (int k = 0; k < bus_words_of(st); k++)
        g.bus[k] = st->bus_pins[k];
}

void gate_restore(const gate_state &g, cycle_ctx *ctx) {
    dev_state *st = cur_dev_state;
    memcpy(ctx, &g.ctx, sizeof(cycle_ctx));
    for (int k = 0; k < pin_groups_of(st); k++)
        dev_pins_edit(st)[k].cur = g.pins[k];
    if (st) {
        st->pins_touched = g.pins_touched;
        st->irq_groups = g.irq_groups;
    }
    for (int k = 0; k < bus_words_of(st); k++)
        st->bus_pins[k] = g.bus[k];
}

// The first byte at which two saved states differ, or -1.
long gate_differ(const gate_state &a, const gate_state &b) {
    const unsigned char *x = reinterpret_cast<const unsigned char *>(&a.ctx);
    const unsigned char *y = reinterpret_cast<const unsigned char *>(&b.ctx);
    for (size_t i = 0; i < sizeof(cycle_ctx); i++)
        if (x[i] != y[i]) return long(i);
    const int groups = pin_groups_of(cur_dev_state);
    for (int k = 0; k < groups; k++) {
        const pin_group &p = a.pins[k], &q = b.pins[k];
        if (p.levels != q.levels || p.known != q.known || p.mode_a != q.mode_a || p.mode_b != q.mode_b ||
            p.word != q.word)
            return long(sizeof(cycle_ctx)) + 1000 * (k + 1);
    }
    if (a.pins_touched != b.pins_touched || a.irq_groups != b.irq_groups) return long(sizeof(cycle_ctx)) + 100000;
    for (int k = 0; k < bus_words_of(cur_dev_state); k++)
        if (a.bus[k] != b.bus[k]) return long(sizeof(cycle_ctx)) + 200000 + k;
    return -1;
}

gate_state gate_before, gate_full, gate_skipped;

void gate_check(cycle_ctx *ctx, void (*eval)(cycle_ctx *)) {
    gate_save(gate_before, ctx);
    eval(ctx);
    gate_save(gate_full, ctx);
    gate_restore(gate_before, ctx);
    port_rest = true;
    eval(ctx);
    port_rest = false;
    gate_save(gate_skipped, ctx);
    const long at = gate_differ(gate_full, gate_skipped);
    if (at >= 0) {
        if (pipe_port_gate_mismatches < 20)
            fprintf(stderr, "port gate: phase 0x%x cycle %u differs at byte %ld\n", unsigned(ctx->phase),
                    unsigned(ctx->cycle_stamp), at);
        pipe_port_gate_mismatches++;
    }
    pipe_port_gate_checked++;
    gate_restore(gate_full, ctx);
}

} // namespace

int pipe_port_gate = gate_from_env();
bool port_rest = false;
uint64_t pipe_port_gate_mismatches = 0;
uint64_t pipe_port_gate_checked = 0;

void port_gate_run(cycle_ctx *ctx, void (*eval)(cycle_ctx *)) {
    if (pipe_port_gate == 0 || !port_at_rest(ctx)) {
        eval(ctx);
        return;
    }
    if (pipe_port_gate == 2) {
        gate_check(ctx, eval);
        return;
    }
    port_rest = true;
    eval(ctx);
    port_rest = false;
}

// What each phase asks: every signal that a skipped block of that phase
// reads to decide that it writes nothing new, and every one it would write
// again, holds its value at rest.  The slot flags of both slots are asked,
// so that a request written into either one ends the rest before the port
// sees it.
namespace {

// Every phase: the port on and idle, no access, the bus the port's.
bool rest_base(const cycle_port_signals &p) {
    return p.port_en && p.port_en_next && p.port_idle && p.bus_mine && p.bus_busy && p.bus_busy_next &&
           p.bus_busy_src && !(p.acc_busy | p.acc_go);
}

// The strobe, lock, request and busy lines and the releases stay.
unsigned rest_lines(const cycle_port_signals &p) {
    return p.strobe_set | p.req_x | p.req_y | p.req_p | p.req_aux | p.acc_write_h2 | p.burst_next | p.rel_in_h |
           p.bus_release | p.rel_req | p.acc_read;
}

// No page access, no refresh cycle and no count: the page wait decode
// stays.
unsigned rest_page(const cycle_ctx *ctx) {
    const cycle_port_signals &p = ctx->sig.port;
    return p.kind_page | p.ref_cycle | p.page_wait_mask | p.tc_cycle_a | !p.page_cnt_zero | ctx->lat.port.page_cnt_d;
}

// The strobe hold of the attribute outputs is off.
unsigned rest_hold(const cycle_port_signals &p) {
    return p.strobe_hold_a | p.page_run_h | p.page_idle_ok;
}

// page_ctl and its samples ask for no refresh.
unsigned rest_refresh(const cycle_ctx *ctx) {
    const cycle_port_signals &p = ctx->sig.port;
    return ((port_page_ctl(ctx) >> 14) & 1) | p.page_ctl_b14 | p.page_ctl_b14_d | p.refresh_due | !p.ref_req_ok;
}

bool rest_0500(const cycle_ctx *ctx) {
    const cycle_port_signals &p = ctx->sig.port;
    return (rest_lines(p) | p.acc_go_h2 | p.tc_cycle_e | p.tc_cycle_f) == 0;
}

bool rest_1100(const cycle_ctx *ctx) {
    const cycle_port_signals &p = ctx->sig.port;
    return (rest_lines(p) | rest_page(ctx) | rest_hold(p) | p.acc_fast_h | p.acc_static_h | p.tc_cycle_i |
            p.tc_cycle_d) == 0;
}

bool rest_4200(const cycle_ctx *ctx) {
    const cycle_port_signals &p = ctx->sig.port;
    return port_page_kinds(ctx) == 0 &&
           (rest_page(ctx) | rest_refresh(ctx) | rest_hold(p) | p.acc_read | p.acc_write | p.acc_write_h2 |
            p.acc_fast_h | p.acc_static_h | p.bus_release | p.rel_req | p.data_release | p.tc_cycle_d |
            p.tc_cycle_i | p.tc_cycle_j) == 0;
}

bool rest_10200(const cycle_ctx *ctx) {
    const cycle_signals &s = ctx->sig;
    const cycle_port_signals &p = s.port;
    const cycle_port_latches &w = ctx->lat.port;
    if (!p.agu_ok) return false;
    const unsigned any =
        rest_page(ctx) | rest_refresh(ctx) | rest_hold(p) |
        // the wait states: the counts, the band count standing where the
        // last access left it with its copy the same
        w.page_cnt | w.static_cnt | (w.band_cnt ^ w.band_cnt_d) | p.page_cnt_1 | p.page_cnt_2 | p.page_cnt_3 |
        p.page_cnt_4 | p.page_cnt_6 | p.page_cnt_8 | p.page_cnt_10 | p.wait_clr | p.acc_fast_pend | p.acc_fast |
        p.acc_fast_h | s.ta_wait | p.acc_page | p.acc_kind_any |
        // the timing classes
        p.page_run | p.strobe_set | p.page_acc | p.page_on_now | p.acc_read | p.tc_cycle_b | p.tc_cycle_d |
        p.tc_cycle_g | p.tc_cycle_h |
        // the auxiliary arbitration
        p.aux_in_d | p.aux_won | p.aux_block | p.no_aux |
        // the choice: nothing queued in either slot, nothing chosen
        p.x_queued_s0 | p.x_queued_s1 | p.y_queued_s0 | p.y_queued_s1 | p.p_queued_s0 | p.p_queued_s1 | p.aux_req |
        p.burst_run | p.burst_run_d | p.req_x | p.req_y | p.req_p | p.req_aux | p.acc_x | p.acc_y | p.acc_p |
        p.acc_write_sel |
        // the acknowledge
        p.burst_start | p.p_pend | p.burst_ok_req | p.burst_stall_next | p.acc_hold | p.fetch_wait |
        // the lines let go
        p.bus_release | p.rel_req | p.tc_cycle_e | p.tc_cycle_j;
    return any == 0;
}

} // namespace

bool port_at_rest(const cycle_ctx *ctx) {
    if (!rest_base(ctx->sig.port)) return false;
    switch (ctx->phase) {
    case phase_0500: return rest_0500(ctx);
    case phase_1100: return rest_1100(ctx);
    case phase_4200: return rest_4200(ctx);
    case phase_10200: return rest_10200(ctx);
    default: return false;
    }
}
