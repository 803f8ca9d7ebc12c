// The internal bus switch: two buses (A, B) joined by the bit-operation
// unit, with the byte packer that assembles and splits external bytes.
// The stage pairs set the transfer selects; one pass moves every selected
// transfer in a fixed order, so a later transfer sees an earlier one.
//
//     x_data_in  pdb  bfu_result  alu_imm  alt_data_in  gdb pins
//          \      |      |          |         /           |
//           +---- bus A (sw_bus_a) ---------+  <- low/high from the pins
//           |  -> x_data_in, y_data_in, alt_data_in
//           v
//     bus B (sw_bus_b) <- x, y, bus A, alt (low 16 / high 8 bits each)
//           |
//     bit unit: tested bit (bop_bit), set / clear / change by bop_mask
//           v
//     bfu_result -> x, y; first half: pdb, gdb pins, alt
//     byte packer: alt_data_in <-> sw_word_c -> sw_word_d -> pdb, xfer_word
#include <cstddef>
#include <cstring>

#include "core/core_pins.h"
#include "kernel/device.h"
#include "kernel/dev_type.h"
#include "pipeline/phase_services.h"
#include "pipeline/pipe_dp.h"
#include "pipeline/pipe_irq.h"
#include "pipeline/pipe_mem_impl.h"

namespace {

// The bare core's global data bus pins gdb0-gdb23.
constexpr int pin_group_gdb = 11;

void drive_gdb(uint32_t value) {
    const dev_type *type = cur_dev_type;
    if (!type) return;
    if (type->deriv_bit == deriv_core) {
        if (pin_group *g = pipe_pin(pin_group_gdb)) {
            g->mode_a = value;
            g->mode_b = 0xffffff;
        }
    }
    dev_state *st = cur_dev_state;
    if (st && st->bus_pins && dev_type_pin_iface_on(type) &&
        type->pin_iface->bus_words > bus_word_data) {
        st->bus_pins[bus_word_data] = value;
        core_pins_words_driven++;
        core_pins_data_driven++;
    }
}

// The byte packer's selects, one run of bytes: most passes set none of them.
constexpr size_t packer_run =
    offsetof(cycle_switch_signals, sw_e_from_c) + 1 - offsetof(cycle_switch_signals, sw_c_from_alt);
static_assert(packer_run == 10, "the byte packer's selects are one run of bytes");

bool packer_selected(const cycle_switch_signals &s) {
    uint64_t w[2] = {0, 0};
    memcpy(w, &s.sw_c_from_alt, packer_run);
    return (w[0] | w[1]) != 0;
}

// Stores a word the pass reads as well, noting whether it changed.
template <class T, class V> void put(T &dst, V v, bool &changed) {
    const T n = T(v);
    changed |= dst != n;
    dst = n;
}

} // namespace

bool pipe_write_back(cycle_ctx *ctx) {
    bool changed = false;
    const cycle_switch_signals &s = ctx->sig.sw;
    uint8_t &bop_bit = ctx->sig.sw.bop_bit;
    uint8_t &bop_carry = ctx->sig.sw.bop_carry;
    cycle_switch_latches &w = ctx->lat.sw;
    cycle_latches &l = ctx->lat;
    const bool first = ctx->half_mask & 3;
    const bool second = ctx->half_mask & 12;

    // 1. Bus A.
    // A register move's word is taken from the bus a cycle after the read
    // put it there: the word as that cycle left it.
    // The read port's word, when a move out of an address register drove
    // its own over it in the same half.
    const uint32_t kept = ctx->rd_word_kept;
    // A word read from the peripheral space through an address unit (the
    // transfer from outside the internal memories): the word the read
    // loaded, kept in the X read latch, which stands for the bus the
    // register drove (on the bare core, the pins as a device outside drives
    // them).  The X data word may have carried another word since (lra's
    // result on its way to a data-ALU register, lined up with the read by
    // an earlier instruction's extra step).
    const cycle_port_signals &port = ctx->sig.port;
    const bool periph_x = port.xdec_mid_q && !port.rc2_ctl_q2;
    const uint32_t pins = s.sw_a_pins_moved          ? l.gdb_move_q2
                          : (kept & src_word_flag) ? kept & 0xffffff
                          : periph_x               ? l.dp.x_rd_data
                                                   : l.gdb_word;
    uint32_t a = w.sw_bus_a;
    if (!s.sw_a_full) a &= 0xffff;
    const bool other_word = s.sw_a_pins_moved || (kept & src_word_flag) || periph_x;
    const uint32_t low = (other_word && !(s.bop_carry_sel && s.bop_carry_sel2)) ? pins : bop_carry;
    if (s.sw_a_lo_pins) a = (a & 0xff0000) | (pins & 0xfffe) | (low & 1);
    if (s.sw_a_hi_pins) a = (a & 0xffff) | (pins & 0xff0000);
    if (s.sw_a_from_x)
        a = l.x_data_in;
    else if (s.sw_a_from_p)
        a = l.dec.pdb;
    else if (s.sw_a_from_res)
        // The result forwarded to a held read of the control register that
        // the write port takes it into: the word as that register keeps it.
        a = pipe_ctl_forward_word(ctx, w.bfu_result);
    else if (s.sw_a_from_ext)
        a = w.alu_imm;
    else if (s.sw_a_from_alt)
        a = l.alt_data_in;
    // A result forwarded in the second half before from a move of tcc's,
    // whose condition this half has found false: the move does not go in,
    // and the read takes the word it left on the bus.
    if (first && s.sw_a_res_forced && ctx->sig.flow.cond_force && !ctx->sig.flow.cond_true)
        a = s.sw_a_full ? l.gdb_move_q2 : l.gdb_move_q2 & 0xffff;
    put(w.sw_bus_a, a, changed);
    if (s.sw_x_from_a) put(l.x_data_in, a, changed);
    if (s.sw_y_from_a) put(l.y_data_in, a, changed);
    if (s.sw_alt_from_a) put(l.alt_data_in, a, changed);

    // 2. Bus B: the low 16 and the high 8 bits from their sources.
    auto lo = [](uint32_t v, uint32_t src) { return (v & ~0xffffu) | (src & 0xffff); };
    auto hi = [](uint32_t v, uint32_t src) { return (v & 0xffff) | (src & 0xff0000); };
    uint32_t bb = w.sw_bus_b;
    if (!s.sw_b_full) bb &= 0xffff;
    if (s.sw_b_lo_from_x) bb = lo(bb, l.x_data_in);
    if (s.sw_b_hi_from_x) bb = hi(bb, l.x_data_in);
    // A Y word bound for the X side whose read came in the second half
    // before: the X data word takes the result in this first half, ahead
    // of the second half that loads bus B from Y, so bus B takes the word
    // now (it held the last word that crossed the switch).  The word is
    // the read latch's while the data word still carries the read before
    // it.  When the pins take that earlier word from the result in this
    // same half (a move into an address register right before), bus B
    // keeps it, and the X data word takes the Y word directly.
    const bool y_cross = first && s.sw_x_from_res && ctx->sig.port.xfer_y_c;
    const uint32_t y_word = ctx->sig.dp.y_rd_late ? ctx->lat.dp.y_rd_data : l.y_data_in;
    if (y_cross && !s.sw_pins_from_res) bb = s.sw_b_full ? y_word : lo(bb, y_word);
    if (second) {
        if (s.sw_b_lo_from_y) bb = lo(bb, l.y_data_in);
        if (s.sw_b_hi_from_y) bb = hi(bb, l.y_data_in);
        if (ctx->half_mask & 4) {
            if (s.sw_b_lo_from_a) bb = lo(bb, w.sw_bus_a);
            if (s.sw_b_hi_from_a) bb = hi(bb, w.sw_bus_a);
        }
        if (s.sw_b_lo_from_alt) bb = lo(bb, l.alt_data_in);
        if (s.sw_b_hi_from_alt) bb = hi(bb, l.alt_data_in);
    }
    put(w.sw_bus_b, bb, changed);

    // 3-5. The bit unit.
    const uint32_t c = w.bop_mask;
    // The mask of a bit number 24-31 tests bit 31, which no bus word has:
    // the tested bit is 0 (btst of such a number clears the carry, and a
    // bit-test jump takes it as clear).  A zero mask tests nothing.
    if (c) put(bop_bit, (bb & c) != 0, changed);
    put(bop_carry, (s.bop_carry_sel && s.bop_carry_sel2) ? bop_bit : (l.gdb_word & 1), changed);
    // The mask of a bit number 24-31 (bit 31) names no bit of the 24-bit
    // word: the word goes back as it came.
    const uint32_t cd = c & 0xffffff;
    uint32_t r = w.bfu_result;
    if (!s.bop_active) r = bb;
    if (s.bop_set)
        r = bb | cd;
    else if (!s.bop_no_clr)
        r = bb & ~cd;
    else if (!s.bop_no_chg)
        r = bb ^ cd;
    put(w.bfu_result, r, changed);

    // 6-7. The result to its destinations.
    if (s.sw_x_from_res) put(l.x_data_in, y_cross && s.sw_pins_from_res ? y_word : r, changed);
    if (s.sw_y_from_res) put(l.y_data_in, r, changed);
    if (first) {
        if (s.sw_p_from_res) put(l.dec.pdb, r, changed);
        if (s.sw_pins_from_res) {
            // A word for another register driven over an address
            // register's word that a move takes from the bus a cycle after
            // its read (movec #$d8,sc over m4's for movec m4,x0): the take
            // gets the word the read left, kept here, by the mark in bit 7.
            cycle_port_signals &p = ctx->sig.port;
            const uint8_t into = pipe_move_reg_number(ctx->lat.flow.wr_code, ctx->sig.flow.wr_code_valid);
            if (p.agu_out_q && r != l.gdb_word && into != (p.agu_out_q & 0x7f)) {
                put(p.agu_out_q, p.agu_out_q | 0x80, changed);
                l.gdb_move_q = l.gdb_word;
            }
            put(l.gdb_word, r, changed);
            drive_gdb(r);
        }
        if (s.sw_alt_from_res) put(l.alt_data_in, r, changed);
    }

    // 8. The byte packer.
    if (!packer_selected(s)) return changed;
    if (s.sw_c_from_alt) put(w.sw_word_c, l.alt_data_in, changed);
    if (s.sw_c1_from_alt) put(w.sw_word_c, (w.sw_word_c & ~0xff00u) | ((l.alt_data_in & 0xff) << 8), changed);
    if (s.sw_c2_from_alt) put(w.sw_word_c, (w.sw_word_c & 0xffff00) | ((l.alt_data_in & 0xff) << 16), changed);
    if (s.sw_alt_from_c) put(l.alt_data_in, w.sw_word_c, changed);
    if (s.sw_alt0_from_c1) put(l.alt_data_in, (l.alt_data_in & ~0xffu) | ((w.sw_word_c >> 8) & 0xff), changed);
    if (s.sw_alt0_from_c2) put(l.alt_data_in, (l.alt_data_in & ~0xffu) | ((w.sw_word_c >> 16) & 0xff), changed);
    if (s.sw_d_from_alt) put(w.sw_word_d, l.alt_data_in, changed);
    if (s.sw_c_from_e) put(w.sw_word_c, w.xfer_word, changed);
    if (s.sw_p_from_d) put(l.dec.pdb, w.sw_word_d, changed);
    if (s.sw_e_from_c) put(w.xfer_word, w.sw_word_c, changed);
    return changed;
}
