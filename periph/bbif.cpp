// Behaviour of the `bbif` baseband interface: the transmitter and receiver
// on their external clocks, the autobuffering unit's stores into Y memory,
// the reset countdowns of XRST and RRST, the xint_n and rint_n pulses, the
// four request lines and the clock rule.
//
// A clock call:
//
//   sample clkx, clkr, l1en (the samples of the call before are kept)
//   pulses count on; reset countdowns count on and reset at 2
//   falling clkr: fsr starts a word, dr gives the next bit; a full word
//                 goes to drr and, with BRE, into the buffer at Y:rca
//   l1en edges arm and disarm the transmitter; rising clkx: an armed
//                 transmitter loads dxr, a shifting one drives dx
//
// With both clocks and the enable still and nothing counting, the call
// ends after the sampling.  The model runs in every simulation mode.
// Every word of the state block may come from a state file: each is cut to
// its field before it is used, and none indexes anything.
#include "periph/bbif.h"

#include "kernel/group_ops.h"
#include "kernel/mem_space.h"
#include "periph/per_data_store.h"
#include "periph/per_models.h"

namespace {

// Pin levels as the model sees them: known and high.
inline uint32_t pins_high(int group) {
    const pin_group *p = per_pins_now(per_row(group).pin_group);
    return p->levels & p->known;
}

inline void drive(int group, uint32_t pins, bool high) {
    per_pins_drive(per_row(group).pin_group, pins, high ? pins : 0);
}

inline uint32_t bit_of(uint32_t levels, uint32_t pin) {
    return (levels & pin) ? 1 : 0;
}

// Register changes made by the model and by program writes: change marks
// and watch output (register output files see every new value).
inline void changed(int group, int r) {
    per_reg_update_nomem(group, r);
}

// A pulse pin goes low for bbif_pulse_cycles clock calls from the call
// that starts it; the counter is 1 in that call.
void pulse_start(int group, uint32_t *w, int counter, uint32_t pin) {
    w[counter] = 1;
    drive(group, pin, false);
}

void pulse_end(int group, uint32_t *w, int counter, uint32_t pin) {
    w[counter] = 0;
    drive(group, pin, true);
}

void pulse_step(int group, uint32_t *w, int counter, uint32_t pin) {
    uint32_t c = w[counter];
    if (!c) return;
    c++;
    // A counter from a state file beyond the pulse ends it.
    if (c > bbif_pulse_cycles || c < 2)
        pulse_end(group, w, counter, pin);
    else
        w[counter] = c;
}

// A reset ends a running pulse: its pin would otherwise stay low until the
// next word.
void reset_transmitter(int group, uint32_t *w) {
    w[bbif_tx_state] = bbif_tx_idle;
    w[bbif_tx_bit] = 15;
    if (w[bbif_tx_pulse]) pulse_end(group, w, bbif_tx_pulse, bbif_pin_xint);
    w[bbif_tx_request] = 0;
    w[bbif_tx_shift] = 0;
}

void reset_receiver(int group, uint32_t *w) {
    w[bbif_rx_state] = bbif_rx_waiting;
    w[bbif_rx_bit] = 15;
    if (w[bbif_rx_pulse]) pulse_end(group, w, bbif_rx_pulse, bbif_pin_rint);
    w[bbif_rx_request] = 0;
    w[bbif_rx_shift] = 0;
    w[bbif_abu_count] = 0;
}

// A countdown started by clearing XRST or RRST resets its half two calls
// later.
bool countdown_ends(uint32_t *w, int word) {
    uint32_t c = w[word];
    if (!c) return false;
    if (c >= 2) {
        w[word] = 0;
        return true;
    }
    w[word] = c + 1;
    return false;
}

void rx_request(int group, uint32_t *w) {
    w[bbif_rx_request] = 1;
    per_irq_mark(group);
    pulse_start(group, w, bbif_rx_pulse, bbif_pin_rint);
}

// One word into the buffer at rca, then rca moves on: past ar + bk it
// returns to ar, or with ALTR stays past the end, where nothing more is
// stored.  Each byte of an unpacked word comes through here on its own,
// so neither lands outside ar .. ar + bk: with ALTR clear the second byte
// of a word received at the last address goes to ar.
void abu_put(int group, uint32_t *w, uint32_t value) {
    uint32_t ar = w[bbif_ar] & 0xffff;
    uint32_t end = ar + (w[bbif_bk] & 0xffff);
    uint32_t rca = w[bbif_rca] & 0xffff;
    if (rca > end) return;
    per_data_store(space_y, rca, value);
    rca++;
    if (rca > end && !(w[bbif_spc] & spc_altr)) rca = ar;
    w[bbif_rca] = rca & 0xffff;
    changed(group, bbif_rca);
}

// A received word with BRE: the requests of the buffer's fill level (or of
// every iwc words), then the store.
void abu_word(int group, uint32_t *w) {
    uint32_t spc = w[bbif_spc];
    uint32_t ar = w[bbif_ar] & 0xffff;
    uint32_t bk = w[bbif_bk] & 0xffff;
    uint32_t rca = w[bbif_rca] & 0xffff;
    uint32_t iwc = w[bbif_iwc] & 0xffff;
    if (bk > 1) {
        if (iwc == 0) {
            if ((spc & spc_half) && rca - ar == bk / 2) rx_request(group, w);
            if ((spc & spc_full) && rca == ar + bk) rx_request(group, w);
        } else if (++w[bbif_abu_count] >= iwc) {
            w[bbif_abu_count] = 0;
            rx_request(group, w);
        }
    }
    uint32_t word = w[bbif_drr] & 0xffff;
    if (!(spc & spc_unpack)) {
        abu_put(group, w, word);
        return;
    }
    uint32_t high = word & 0xff00, low = (word & 0xff) << 8;
    abu_put(group, w, (spc & spc_iq_qi) ? low : high);
    abu_put(group, w, (spc & spc_iq_qi) ? high : low);
}

// A falling edge of clkr.
void receive_edge(int group, uint32_t *w, uint32_t levels) {
    uint32_t data = bit_of(levels, bbif_pin_dr);
    if (levels & bbif_pin_fsr) {
        w[bbif_rx_state] = bbif_rx_framed;
        w[bbif_rx_bit] = 15;
        w[bbif_rx_shift] = 0;
    }
    uint32_t bit = w[bbif_rx_bit] & 15;
    if (w[bbif_rx_state] == bbif_rx_framed) {
        w[bbif_rx_shift] |= data << bit;
        w[bbif_rx_bit] = (bit + 15) & 15;
        w[bbif_rx_state] = bbif_rx_receiving;
        return;
    }
    if (w[bbif_rx_state] != bbif_rx_receiving) return;
    w[bbif_rx_shift] |= data << bit;
    if (bit) {
        w[bbif_rx_bit] = bit - 1;
        return;
    }
    if (!(w[bbif_spc] & spc_bre)) rx_request(group, w);
    w[bbif_rx_state] = bbif_rx_waiting;
    w[bbif_drr] = w[bbif_rx_shift] & 0xffff;
    changed(group, bbif_drr);
    if (w[bbif_spc] & spc_bre) abu_word(group, w);
}

void transmit(int group, uint32_t *w, bool clock_rise, bool enable_rise, bool enable_fall) {
    if (enable_rise) w[bbif_tx_state] = bbif_tx_armed;
    if (enable_fall) w[bbif_tx_state] = bbif_tx_idle;
    if (!clock_rise) return;
    if (w[bbif_tx_state] == bbif_tx_armed) {
        w[bbif_tx_shift] = w[bbif_dxr] & 0xffff;
        pulse_start(group, w, bbif_tx_pulse, bbif_pin_xint);
        w[bbif_tx_request] = 1;
        per_irq_mark(group);
        drive(group, bbif_pin_dxen, false);
        w[bbif_tx_state] = bbif_tx_shifting;
        w[bbif_tx_bit] = 15;
    }
    if (w[bbif_tx_state] != bbif_tx_shifting) return;
    uint32_t bit = w[bbif_tx_bit] & 15;
    drive(group, bbif_pin_dx, (w[bbif_tx_shift] >> bit) & 1);
    if (bit)
        w[bbif_tx_bit] = bit - 1;
    else
        w[bbif_tx_state] = bbif_tx_armed;
}

// Nothing moves: the samples equal the pins and each other, no pulse or
// countdown runs.
bool still(const uint32_t *w, uint32_t levels) {
    uint32_t tx = bit_of(levels, bbif_pin_clkx), rx = bit_of(levels, bbif_pin_clkr);
    uint32_t en = bit_of(levels, bbif_pin_l1en);
    return !(w[bbif_tx_pulse] | w[bbif_rx_pulse] | w[bbif_tx_reset] | w[bbif_rx_reset]) &&
           w[bbif_tx_clock] == tx && w[bbif_tx_clock_before] == tx && w[bbif_rx_clock] == rx &&
           w[bbif_rx_clock_before] == rx && w[bbif_tx_enable] == en &&
           w[bbif_tx_enable_before] == en;
}

// Address offsets 0 to 6: iwc, rca, spc, bk, ar, drr, dxr.
constexpr int8_t bbif_decode[] = {bbif_iwc, bbif_rca, bbif_spc, bbif_bk,
                                  bbif_ar,  bbif_drr, bbif_dxr};
constexpr int bbif_offsets = sizeof bbif_decode;

} // namespace

void bbif_clock(int group) {
    uint32_t *w = per_state(group);
    uint32_t levels = pins_high(group);
    if (still(w, levels)) return;
    w[bbif_tx_clock_before] = w[bbif_tx_clock];
    w[bbif_rx_clock_before] = w[bbif_rx_clock];
    w[bbif_tx_enable_before] = w[bbif_tx_enable];
    w[bbif_tx_clock] = bit_of(levels, bbif_pin_clkx);
    w[bbif_rx_clock] = bit_of(levels, bbif_pin_clkr);
    w[bbif_tx_enable] = bit_of(levels, bbif_pin_l1en);
    bool tx_rise = w[bbif_tx_clock] && !(w[bbif_tx_clock_before] & 1);
    bool rx_fall = !w[bbif_rx_clock] && (w[bbif_rx_clock_before] & 1);
    bool enable_rise = w[bbif_tx_enable] && !(w[bbif_tx_enable_before] & 1);
    bool enable_fall = !w[bbif_tx_enable] && (w[bbif_tx_enable_before] & 1);
    // Pulses started in this call are not counted in it.
    pulse_step(group, w, bbif_tx_pulse, bbif_pin_xint);
    pulse_step(group, w, bbif_rx_pulse, bbif_pin_rint);
    if (countdown_ends(w, bbif_tx_reset)) reset_transmitter(group, w);
    if (countdown_ends(w, bbif_rx_reset)) reset_receiver(group, w);
    if (rx_fall) receive_edge(group, w, levels);
    transmit(group, w, tx_rise, enable_rise, enable_fall);
}

// Idle while nothing moves; while a pulse or a countdown runs or a pin
// moved, the next call is needed.
uint32_t bbif_clock_idle(int group) {
    return still(per_state(group), pins_high(group)) ? per_clock_idle : 0;
}

// Once nothing moves a call changes nothing, so the calls owed after that
// cost nothing.
void bbif_clock_skip(int group, uint32_t calls) {
    for (; calls && !still(per_state(group), pins_high(group)); calls--)
        bbif_clock(group);
}

int bbif_get_reg(int group, int r, uint32_t *out) {
    return per_get_reg_word(group, r, out);
}

// The debugger writes a register as it is, without the side effects of a
// program write.
int bbif_set_reg(int group, int r, const uint32_t *value) {
    return per_set_reg_direct(group, r, value, 0xffff);
}

void bbif_read_x(int group, uint32_t address, uint32_t *out, int) {
    int r = per_decode(group, address, bbif_decode, bbif_offsets);
    if (r >= 0) out[0] = per_state(group)[r];
}

int bbif_write_x(int group, uint32_t address, uint32_t value, int) {
    uint32_t *w = per_state(group);
    const reg_group &row = per_row(group);
    if (address == bbif_iprp_address || address == row.base + bbif_iprp_offset) {
        w[bbif_iprp] = value & row.prio_mask;
        return 0;
    }
    int r = per_decode(group, address, bbif_decode, bbif_offsets);
    if (r < 0) return 0;
    value &= 0xffff;
    if (r == bbif_spc) {
        uint32_t old = w[bbif_spc];
        if (value & spc_xrst)
            w[bbif_tx_reset] = 0;
        else if (old & spc_xrst)
            w[bbif_tx_reset] = 1;
        if (value & spc_rrst)
            w[bbif_rx_reset] = 0;
        else if (old & spc_rrst)
            w[bbif_rx_reset] = 1;
    }
    w[r] = value;
    changed(group, r);
    if (r == bbif_ar) {
        w[bbif_rca] = value;
        changed(group, bbif_rca);
    }
    return 0;
}

// Every kind of reset: both halves reset, spc with XRST, RRST and RRDY,
// the three output pins high; the data and buffer registers keep their
// values.
void bbif_reset(int group, int, int32_t) {
    uint32_t *w = per_state(group);
    for (int i = bbif_reg_count; i < bbif_state_words; i++)
        w[i] = 0;
    w[bbif_rx_state] = bbif_rx_waiting;
    w[bbif_tx_bit] = 15;
    w[bbif_rx_bit] = 15;
    w[bbif_spc] = spc_at_reset;
    changed(group, bbif_spc);
    drive(group, bbif_pin_dxen | bbif_pin_xint | bbif_pin_rint, true);
}

// A request line held high stays requested; the acknowledge clears only
// the model's own receive and transmit requests.
int32_t bbif_irq_pending(int group) {
    const uint32_t *w = per_state(group);
    uint32_t levels = pins_high(group);
    if ((levels & bbif_pin_brx) || w[bbif_rx_request]) return bbif_vector_rx;
    if ((levels & bbif_pin_btx) || w[bbif_tx_request]) return bbif_vector_tx;
    if (levels & bbif_pin_brxa) return bbif_vector_abu;
    if (levels & bbif_pin_bnmi) return bbif_vector_nmi;
    return -1;
}

int bbif_irq_vectors(int, int32_t *out) {
    out[0] = bbif_vector_rx;
    out[1] = bbif_vector_tx;
    out[2] = bbif_vector_abu;
    out[3] = bbif_vector_nmi;
    return 4;
}

void bbif_irq_ack(int group, int32_t vector) {
    uint32_t *w = per_state(group);
    if ((vector & ~1) == bbif_vector_tx) w[bbif_tx_request] = 0;
    if ((vector & ~1) == bbif_vector_rx) w[bbif_rx_request] = 0;
}

namespace {

uint32_t bbif_req_mask(int) {
    return 0;
}

} // namespace

constexpr periph_ops per_bbif_ops = {
    .get_reg = bbif_get_reg,
    .set_reg = bbif_set_reg,
    .read_x = bbif_read_x,
    .write_x = bbif_write_x,
    .clock = bbif_clock,
    .reset = bbif_reset,
    .irq_pending = bbif_irq_pending,
    .irq_ack = bbif_irq_ack,
    .io_flags = 0x24,
    .state_words = bbif_state_words,
    .reg_count = bbif_reg_count,
    .reg_table = bbif_regs,
    .req_mask = bbif_req_mask,
    .clock_idle = bbif_clock_idle,
    .clock_skip = bbif_clock_skip,
    // Its own requests are marked where they are raised; the request lines
    // are pins, marked by every pin change.  The driver's bursts do not
    // owe the type's groups their calls on its marks (irq_marks 2): they
    // would owe dogwood-q's clocked groups theirs, and a counting timer's
    // owed calls are then paid in one catch-up that writes tcr once, where
    // each call of the per-cycle driver writes it and marks its address in
    // the access rings of the instruction then running.  The arbitration
    // and the tight loop rely on its marks as on every other model's.
    .irq_marks = 2,
    .irq_pins = 1,
};
