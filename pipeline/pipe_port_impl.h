// What the four evaluations of the external bus port share: the pins they
// drive, the registers they read, the area and page tables, and the rules
// that more than one phase applies (holds, page compare, wait-state count
// of the area, bcr's busy bit, the attribute outputs).
//
// Pin group 0, the core control pins (o: output, i: input):
//
//     6-9  o attribute outputs of areas 0-3    16  o lock line
//     10   o rd                                 17  o start strobe
//     11   o wr                                 18  o timing strobe
//     12   i transfer acknowledge (low: ack)    19  o fast/refresh pair, high
//     13   o request line                       20  o fast/refresh pair, low
//     14   i bus grant                          21  o mcs (follows area 0)
//     15   o/i bus busy                         22  o at
//
// Group 1 is the address bus, group 7 the data bus, group 9 the bare
// core's boundary pins (mcdis0 bit 13, mcdis1 bit 14).
#pragma once

#include <cstdint>

#include "core/core_reg.h"
#include "kernel/device.h"
#include "pipeline/cycle_ctx.h"

// The pins and bus record of the device whose port is evaluated; null
// where the device type has none.
struct port_env {
    pin_group *ctl;     // group 0
    pin_group *addr;    // group 1
    pin_group *data;    // group 7
    pin_group *core;    // group 9 of the bare core
    uint32_t *bus_pins; // pin-level bus record with the hold words
};

// Binds the current device's pin groups and bus record.
port_env port_bind();

namespace port_pin {
constexpr uint32_t attr0 = 1u << 6;
constexpr uint32_t rd = 1u << 10;
constexpr uint32_t wr = 1u << 11;
constexpr uint32_t ta = 1u << 12;
constexpr uint32_t req = 1u << 13;
constexpr uint32_t grant = 1u << 14;
constexpr uint32_t busy = 1u << 15;
constexpr uint32_t lock = 1u << 16;
constexpr uint32_t start = 1u << 17;
constexpr uint32_t timing = 1u << 18;
constexpr uint32_t pair_hi = 1u << 19;
constexpr uint32_t pair_lo = 1u << 20;
constexpr uint32_t mcs = 1u << 21;
constexpr uint32_t at = 1u << 22;
// group 9 of the bare core
constexpr uint32_t mcdis0 = 1u << 13;
constexpr uint32_t mcdis1 = 1u << 14;
} // namespace port_pin

// Words of the pin-level bus record that mirror the holds.
constexpr int bus_word_mcdis0 = 6;
constexpr int bus_word_mcdis1 = 7;

// Internal registers of the bus interface.
constexpr uint32_t port_reg_attr0 = 99;
constexpr uint32_t port_reg_page_ctl = 103;

inline void pin_drive(pin_group *g, uint32_t bits, bool high) {
    if (!g) return;
    g->mode_b |= bits;
    if (high)
        g->mode_a |= bits;
    else
        g->mode_a &= ~bits;
}
inline void pin_high(pin_group *g, uint32_t bits) {
    pin_drive(g, bits, true);
}
inline void pin_low(pin_group *g, uint32_t bits) {
    pin_drive(g, bits, false);
}
inline void pin_release(pin_group *g, uint32_t bits) {
    if (g) g->mode_b &= ~bits;
}
inline bool pin_level(const pin_group *g, uint32_t bit) {
    return g && (g->levels & bit);
}
// Floats the data bus: its known mask is cleared.
inline void data_float(const port_env &e) {
    if (e.data) e.data->known = 0;
}

inline uint32_t port_attr_reg(const cycle_ctx *ctx, int k) {
    return ctx->regs[port_reg_attr0 + (k & 3)];
}
inline uint32_t port_page_ctl(const cycle_ctx *ctx) {
    return ctx->regs[port_reg_page_ctl];
}
inline bool bit_of(uint32_t v, int n) {
    return (v >> n) & 1;
}

// One-hot area of the highest-numbered matching area; 0 when none.
inline constexpr uint8_t port_area_table[16] = {0, 1, 2, 2, 4, 4, 4, 4, 8, 8, 8, 8, 8, 8, 8, 8};
// Bits 9-11 of an address that belong to the page number, by page size.
inline constexpr uint8_t port_page_mask_table[4] = {7, 6, 4, 0};

inline uint32_t port_area_sel(const cycle_ctx *ctx) {
    return port_area_table[ctx->sig.port.attr_hits & 15];
}
inline uint32_t port_page_mask(const cycle_ctx *ctx) {
    return port_page_mask_table[ctx->lat.port.page_size_code & 3];
}
// Attribute register k has page kind (bit 1).
inline bool port_page_kind(const cycle_ctx *ctx, int k) {
    return bit_of(port_attr_reg(ctx, k), 1);
}
// The areas whose attribute register has page kind, bit k for area k.
inline uint32_t port_page_kinds(const cycle_ctx *ctx) {
    const uint32_t *a = &ctx->regs[port_reg_attr0];
    return ((a[0] >> 1) & 1) | (a[1] & 2) | ((a[2] << 1) & 4) | ((a[3] << 2) & 8);
}

// The gate of the evaluations (pipe_port_gate.cpp).  pipe_port_gate: 1
// skips the blocks of the standing logic while the port is at rest, 0
// evaluates every block, 2 evaluates both ways and counts the states that
// differ.  port_rest tells the evaluation under way to skip them.
extern int pipe_port_gate;
extern bool port_rest;
extern uint64_t pipe_port_gate_mismatches, pipe_port_gate_checked;
// No access, request, count, page, burst or refresh is under way, the bus
// is the port's and the port's control registers ask for none of them:
// the blocks of the standing logic would only write their values again.
bool port_at_rest(const cycle_ctx *ctx);
// Runs an evaluation through the gate.
void port_gate_run(cycle_ctx *ctx, void (*eval)(cycle_ctx *));

// The wait-state count of the matched area from bcr.
uint32_t port_ws_sel(const cycle_ctx *ctx, uint32_t area_sel);
// page_size_sel from page_mode and page_size_code_d; then page_num of
// ext_addr (kept while page mode is off).
void port_page_size_sel(cycle_ctx *ctx);
void port_page_number(cycle_ctx *ctx);
// Mirrors bus_busy into bcr bit 21 when it changed since the last mirror.
void port_mirror_bus_busy(cycle_ctx *ctx);
// Clears the hit flag of every candidate address outside the open page.
void port_page_compare(cycle_ctx *ctx);
// bus_ask: the strobes of an access ending are held.
bool port_strobe_hold(const cycle_ctx *ctx);
// Level of attribute output k: active (at its polarity) while the area is
// selected or strobed.
bool port_attr_level(const cycle_ctx *ctx, int k, uint32_t area_sel, bool strobe_hold);
// mcdis1 with its pin and bus word; mcdis0 likewise.
void port_hold_mcdis1(cycle_ctx *ctx, const port_env &e);
void port_hold_mcdis0(cycle_ctx *ctx, const port_env &e);
// port_step from the holds.
void port_step_rule(cycle_ctx *ctx);
// The slot flags and the slot addresses presented by slot_rd; p_queued
// (either slot while a burst runs).
void port_slot_flags(cycle_ctx *ctx);
void port_slot_present(cycle_ctx *ctx);
void port_slot_p_queued(cycle_ctx *ctx);
// addr_low: 3 at the first beat of a burst, burst_low afterwards.
void port_addr_low(cycle_ctx *ctx);
// The bus switch runs twice on the selects of the evaluation.
void port_write_back(cycle_ctx *ctx);
// Transfer acknowledge from pin group 0 bit 12.
void port_sample_ta(cycle_ctx *ctx, const port_env &e);
// bus_lost by the acknowledge and arbitration inputs.
bool port_bus_lost_ack(const cycle_ctx *ctx, const port_env &e);
// bus_lost by the halt and drop rules; false when neither applied.
bool port_bus_lost_rules(cycle_ctx *ctx);
bool port_bus_drop(const cycle_ctx *ctx);
// refresh_rate and refresh_pre reloaded from page_ctl, and their copies.
void port_refresh_reload(cycle_ctx *ctx);

// -- the first half --
// Common steps 1-7 of both first-half evaluations.
void port_first_common(cycle_ctx *ctx);
// The data-phase copies, the byte-lane selects and the constant selects.
void port_first_data_phase(cycle_ctx *ctx);
void port_first_lane_selects(cycle_ctx *ctx);
void port_first_constant_selects(cycle_ctx *ctx);
// The transfer selects and source routes; go is pipe_go.
void port_first_transfer_selects(cycle_ctx *ctx, bool go);
// The decode-side latches of each phase and the operand word (0x500).
void port_first_decode_0500(cycle_ctx *ctx, bool go);
void port_first_decode_1100(cycle_ctx *ctx, bool go);
void port_first_imm_word(cycle_ctx *ctx, bool go);
// The page compare; preset (phase 0x1100) sets all four flags where the
// compare does not apply.
void port_first_page_compare(cycle_ctx *ctx, bool preset);
bool port_page_hit(const cycle_ctx *ctx);
// The instruction's external requests, sampled from M1.
void port_sample_requests(cycle_ctx *ctx);
bool port_first_sw_ready(const cycle_ctx *ctx);
void port_first_mcdis0_book(cycle_ctx *ctx);
void port_first_fetch_stall(cycle_ctx *ctx);
// bus_space and bus_addr of the bus cycle (phase 0x500).
void port_first_bus_space(cycle_ctx *ctx, bool busy);
// The request-slot write pointer.
void port_first_slot_pointer(cycle_ctx *ctx);
// The presented slot holds a read-modify-write; the chosen access writes.
bool port_rmw(const cycle_ctx *ctx);
bool port_write_req(const cycle_ctx *ctx);
// Whether the chosen access may start.
bool port_seen_ok(const cycle_ctx *ctx);
bool port_start(const cycle_ctx *ctx);
bool port_burst_keep(const cycle_ctx *ctx);
bool port_ws_more_b(const cycle_ctx *ctx);
void port_aux_ctl(cycle_ctx *ctx);
// ref_flag; busy_0500 is the busy enable of phase 0x500 (false in 0x1100).
void port_ref_flag(cycle_ctx *ctx, bool busy_0500);
// req_enable and port_stop.
void port_req_enable(cycle_ctx *ctx);
// The pin drive of each phase.
void port_pins_0500(cycle_ctx *ctx, const port_env &e, bool busy);
void port_pins_1100(cycle_ctx *ctx, const port_env &e, bool busy);
// The same at rest: the strobe pair of an internal cycle, the request
// line let go and (0x1100) the address pins.
void port_pins_0500_rest(cycle_ctx *ctx, const port_env &e);
void port_pins_1100_rest(cycle_ctx *ctx, const port_env &e);
// The address pin word, driven on group 1 when a select applies.
void port_address_pins(cycle_ctx *ctx, const port_env &e);

// -- the second half --
// hold_req_b cleared after a pulse, and the second-half delay stages.
void port_second_start(cycle_ctx *ctx);
// What follows mcdis1: its copies, the edge detector and hold_req_b;
// edge_d3 is edge_pulse_d3 as the evaluation began.
void port_second_companions(cycle_ctx *ctx, bool edge_d3);
void port_second_edge_alt(cycle_ctx *ctx);
bool port_ws_pending(const cycle_ctx *ctx);
// The access in its data phase is a program fetch: its word goes to the
// pipeline's fetch latches, so the bus switch has no word from it.
inline bool port_fetch_access(const cycle_port_signals &p) {
    return p.acc_end;
}
bool port_slow_mode(const cycle_ctx *ctx);
bool port_ready(const cycle_ctx *ctx);
bool port_hold_keep(const cycle_ctx *ctx);
void port_second_hold_req_a(cycle_ctx *ctx);
void port_second_mcdis0(cycle_ctx *ctx, const port_env &e);
// Slot writes: the X and Y addresses (with the slot tag in phase 0x4200),
// the flags with the clears of begun accesses, the program side.
void port_slot_write_xy(cycle_ctx *ctx, bool with_tag);
void port_slot_write_flags(cycle_ctx *ctx);
void port_slot_write_p(cycle_ctx *ctx);
bool port_aux_pending(const cycle_ctx *ctx);
void port_second_page_compare(cycle_ctx *ctx, bool phase_4200);
// The refresh counters with page_ctl bits 13 (sampled) and 23.
void port_second_refresh(cycle_ctx *ctx, bool b13, bool b23);
void port_second_attr_4200(cycle_ctx *ctx, const port_env &e);
void port_second_attr_release(cycle_ctx *ctx, const port_env &e);
void port_second_attr_10200(cycle_ctx *ctx, const port_env &e);
void port_second_selects_first(cycle_ctx *ctx, bool phase_4200, bool go2);
void port_second_selects_last(cycle_ctx *ctx);
void port_second_transparent(cycle_ctx *ctx);
void port_second_fetch_pend(cycle_ctx *ctx, bool go2);
bool port_ack_block(const cycle_ctx *ctx);
// Samples the acknowledge; returns the level word of group 0.
uint32_t port_second_sample(cycle_ctx *ctx, const port_env &e);
void port_second_bus_lost(cycle_ctx *ctx, uint32_t levels);
void port_second_acc_seen(cycle_ctx *ctx);
void port_second_page_close(cycle_ctx *ctx);
bool port_adv(const cycle_ctx *ctx);
void port_second_keep(cycle_ctx *ctx, bool adv);
// 1 << n for bit numbers 0-23, 0x80000000 for 24-31.
uint32_t port_bit_mask(uint32_t n);
