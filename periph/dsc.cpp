// Behaviour of the `dsc` serial link: the register write paths of the DSP
// and the controller, the reset and the bring-up of the link, the frame
// timing (strobe, frame sync, bit clock), the Manchester transmitter and
// receiver, and the controller's input file.
//
// A clock call:
//
//   the controller interrupt pulse ends after 3 cycles high
//   while the link is up, one untimed controller value is taken
//   RST: the countdown after its rise brings the link up (io bit 0x1)
//   the link runs only while RST, DSCBUS and dscclk are all clear:
//     drxh bit 13 follows ctrl1 bit 0
//     frame start: frame and bit timing, a waiting message starts
//     frame cycle: frame sync and strobe (with the time-slot request)
//     half-bit counter: at each bit clock change the receiver samples
//       rxd, the sync detector looks for the preamble, and the
//       transmitter drives the next half-bit on txd
//
// Every private word may come from a state file: each is cut to its field
// or range-checked before it is used, and none indexes anything.
#include "periph/dsc.h"

#include <algorithm>

#include "kernel/dexp.h"
#include "kernel/group_ops.h"
#include "kernel/iof.h"
#include "periph/per_models.h"

namespace {

constexpr uint32_t idle_pattern = 0x5; // 4 bits, 0101
constexpr uint32_t pulse_cycles = 3;
// The receive counts at which a field of the message is complete.
constexpr uint32_t rx_skip_numbers = 13; // frame and slot numbers dropped
constexpr uint32_t rx_type = 19;
constexpr uint32_t rx_address = 25;
constexpr uint32_t rx_data0 = 57;
constexpr uint32_t rx_data1 = 89;
constexpr uint32_t rx_data2 = 121;

void drive(int group, uint32_t pin, uint32_t high) {
    per_pins_drive(per_row(group).pin_group, pin, high ? pin : 0);
}

// Change marks (and the watch output) of a register the link changed,
// without cutting it to its writable bits: stat0 keeps RSTS, which only
// the reset sets and only a controller write clears.
void mark_changed(int group, int r) {
    uint32_t &f = per_reg_flags(group)[r];
    f |= per_flag_changed;
    if (f & per_flag_watch) per_watch_output(group, r);
}

void set_field(int group, uint32_t *w, int r, uint32_t mask, uint32_t bits) {
    w[r] = (w[r] & ~mask) | (bits & mask);
    per_reg_update(group, r);
}

void pulse_start(int group, uint32_t *w) {
    drive(group, dsc_pin_adi, 1);
    w[dsc_pulse] = 1;
}

void pulse_step(int group, uint32_t *w) {
    if (w[dsc_pulse] >= pulse_cycles) {
        drive(group, dsc_pin_adi, 0);
        w[dsc_pulse] = 0;
    } else {
        w[dsc_pulse]++;
    }
}

bool running(const uint32_t *w) {
    return !(w[dsc_ctrl3] & (dsc_ctrl3_rst | dsc_ctrl3_dscbus)) &&
           !(w[dsc_ctrl0] & dsc_ctrl0_dscclk);
}

void link_up(int group, uint32_t *w) {
    w[dsc_ctrl3] = (w[dsc_ctrl3] & ~dsc_ctrl3_uslc) | dsc_ctrl3_dscbus | dsc_ctrl3_usen;
    per_reg_update(group, dsc_ctrl3);
    for (int i : {dsc_slot_request, dsc_frame_no, dsc_slot_no, dsc_tx_index, dsc_tx_state,
                  dsc_frame_count, dsc_frame_len})
        w[i] = 0;
    w[dsc_link] = dsc_link_idle;
    drive(group, dsc_pin_ldi, 1);
    per_io_set_accept(group, true);
}

// RST holds the link; 10 cycles after it rose the link comes up.  The
// rise is recorded at once, so that a controller's RST (seen while the
// link is not running) arms the countdown only once.
void reset_countdown(int group, uint32_t *w) {
    if (!(w[dsc_ctrl3_run] & dsc_ctrl3_rst)) {
        w[dsc_countdown] = dsc_reset_cycles;
        w[dsc_ctrl3_run] = w[dsc_ctrl3];
    }
    if (w[dsc_countdown] && --w[dsc_countdown] == 0) link_up(group, w);
}

void follow_rate(int group, uint32_t *w) {
    uint32_t slow = (w[dsc_ctrl1] & dsc_ctrl1_full_rate) ? 0 : dsc_drxh_slow;
    if ((w[dsc_drxh] & dsc_drxh_slow) != slow) set_field(group, w, dsc_drxh, dsc_drxh_slow, slow);
}

void frame_start(uint32_t *w) {
    w[dsc_frame_count] = 0;
    uint32_t period = (w[dsc_ctrl3] & dsc_ctrl3_fbrmdis) ? 32 : 51;
    uint32_t len = period * dsc_frame_halves;
    w[dsc_frame_len] = len;
    w[dsc_sync_pos] = len * 736 / 1000;
    w[dsc_strobe_pos] = len * 104 / 1000;
    if (!(w[dsc_ctrl1] & dsc_ctrl1_full_rate)) period *= 4;
    w[dsc_half_period] = period;
    // A message still going out keeps its words: the requests wait for a
    // later frame, the DSP's before the controller's.
    if (w[dsc_tx_state] != dsc_tx_idle) return;
    uint32_t from_ctrl;
    if (w[dsc_tx_request] & dsc_req_dsp)
        from_ctrl = 0;
    else if (w[dsc_tx_request] & dsc_req_ctrl)
        from_ctrl = 1;
    else
        return;
    const int first = from_ctrl ? dsc_head : dsc_dtxh;
    w[dsc_tx_word_a] = (w[dsc_frame_no] & 7) << 25 | (w[dsc_slot_no] & 7) << 22 |
                       (w[first] & 0x3f) << 16 | (w[first + 1] & 0xffff);
    w[dsc_tx_word_b] = (w[first + 2] & 0xffff) << 16 | (w[first + 3] & 0xffff);
    w[dsc_tx_request] &= from_ctrl ? ~dsc_req_ctrl : ~dsc_req_dsp;
    w[dsc_tx_from_ctrl] = from_ctrl;
    w[dsc_tx_state] = dsc_tx_preamble;
    w[dsc_tx_index] = 0;
}

void frame_cycle(int group, uint32_t *w) {
    uint32_t c = ++w[dsc_frame_count];
    if (c == w[dsc_sync_pos]) drive(group, dsc_pin_afs, 1);
    if (c == w[dsc_sync_pos] + 8) drive(group, dsc_pin_afs, 0);
    if (c == w[dsc_strobe_pos]) {
        drive(group, dsc_pin_ldi, 0);
        w[dsc_slot_request] = 1;
        per_irq_mark(group);
    }
    if (c == w[dsc_strobe_pos] + 8) drive(group, dsc_pin_ldi, 1);
}

void receive(int group, uint32_t *w, uint32_t level) {
    uint32_t n = w[dsc_rx_count];
    uint32_t s = w[dsc_rx_shift];
    s = (n & 1) ? (s & ~1u) | level : (s << 1) | level;
    const bool dsp = (w[dsc_link] & dsc_link_for_dsp) != 0;
    switch (n) {
    case rx_skip_numbers:
        s = 0;
        break;
    case rx_type: {
        uint32_t type = s & 7;
        if (type == 1 || type == 2) {
            w[dsc_link] = (w[dsc_link] & ~dsc_link_for_ctrl) | dsc_link_for_dsp;
            set_field(group, w, dsc_drxh, dsc_drxh_reg, type << 3);
        } else {
            w[dsc_link] = (w[dsc_link] & ~dsc_link_for_dsp) | dsc_link_for_ctrl;
            set_field(group, w, dsc_head, 0x38, type << 3);
        }
        s = 0;
        break;
    }
    case rx_address:
        set_field(group, w, dsp ? dsc_drxh : dsc_head, 0x7, s);
        s = 0;
        break;
    case rx_data0:
    case rx_data1:
    case rx_data2: {
        int field = n == rx_data0 ? 0 : n == rx_data1 ? 1 : 2;
        int r = dsp ? dsc_drd0 + field : dsc_data2 + field;
        w[r] = s & 0xffff;
        per_reg_update(group, r);
        s = 0;
        if (n == rx_data2) {
            if (!dsp) pulse_start(group, w);
            w[dsc_link] = dsc_link_receiving;
        }
        break;
    }
    default:
        break;
    }
    w[dsc_rx_shift] = s;
    // Past the last field the count stands still until the next preamble.
    if (n <= rx_data2) w[dsc_rx_count] = n + 1;
}

// One half-bit of an n-bit value, most significant bit first: the inverse
// of the bit, then the bit.  True when the value is complete.
bool send(int group, uint32_t *w, uint32_t value, uint32_t n) {
    uint32_t i = w[dsc_tx_index];
    if (i < 2 * n) {
        uint32_t bit = (value >> (n - 1 - i / 2)) & 1;
        drive(group, dsc_pin_txd, (i & 1) ? bit : bit ^ 1);
        i++;
    }
    if (i >= 2 * n) {
        w[dsc_tx_index] = 0;
        return true;
    }
    w[dsc_tx_index] = i;
    return false;
}

void message_sent(int group, uint32_t *w) {
    if (w[dsc_tx_from_ctrl]) {
        w[dsc_stat0] |= dsc_stat0_txi;
        mark_changed(group, dsc_stat0);
        pulse_start(group, w);
    }
    if (w[dsc_slot_no] >= 5) {
        w[dsc_slot_no] = 0;
        w[dsc_frame_no] = w[dsc_frame_no] >= 7 ? 0 : w[dsc_frame_no] + 1;
    } else {
        w[dsc_slot_no]++;
    }
    w[dsc_tx_index] = 0;
    w[dsc_tx_state] = dsc_tx_idle;
}

void transmit(int group, uint32_t *w) {
    switch (w[dsc_tx_state]) {
    case dsc_tx_idle:
        send(group, w, idle_pattern, 4);
        break;
    case dsc_tx_preamble: {
        uint32_t i = w[dsc_tx_index];
        drive(group, dsc_pin_txd, i >= 3);
        if (++i >= 6) {
            w[dsc_tx_state] = dsc_tx_start;
            i = 0;
        }
        w[dsc_tx_index] = i;
        break;
    }
    case dsc_tx_start:
        if (send(group, w, 0, 1)) w[dsc_tx_state] = dsc_tx_first;
        break;
    case dsc_tx_first:
        if (send(group, w, w[dsc_tx_word_a] & 0xfffffff, 28)) w[dsc_tx_state] = dsc_tx_second;
        break;
    case dsc_tx_second:
        if (send(group, w, w[dsc_tx_word_b], 32)) message_sent(group, w);
        break;
    case dsc_tx_end:
        message_sent(group, w);
        break;
    default:
        w[dsc_tx_state] = dsc_tx_idle;
        w[dsc_tx_index] = 0;
        break;
    }
}

void half_bit(int group, uint32_t *w) {
    uint32_t level = (per_pins_now(per_row(group).pin_group)->levels & dsc_pin_rxd) ? 1 : 0;
    if (w[dsc_link] & dsc_link_receiving) receive(group, w, level);
    uint32_t sync = ((w[dsc_sync_shift] << 1) | level) & 0x3f;
    w[dsc_sync_shift] = sync;
    if (sync == 0x07 || sync == 0x38) {
        w[dsc_rx_count] = 0;
        w[dsc_link] = dsc_link_receiving;
    }
    transmit(group, w);
}

void run_cycle(int group, uint32_t *w) {
    follow_rate(group, w);
    if (w[dsc_frame_count] >= w[dsc_frame_len]) frame_start(w);
    frame_cycle(group, w);
    if (w[dsc_half_count] > 1) {
        w[dsc_half_count]--;
    } else {
        w[dsc_half_count] = w[dsc_half_period];
        w[dsc_bit_clock] = (w[dsc_bit_clock] & 1) ^ 1;
        drive(group, dsc_pin_dclk, w[dsc_bit_clock]);
    }
    if (w[dsc_bit_clock] != w[dsc_bit_clock_was]) {
        w[dsc_bit_clock_was] = w[dsc_bit_clock];
        half_bit(group, w);
    }
    w[dsc_ctrl3_run] = w[dsc_ctrl3];
}

// Clock calls of a running link before its next event: a frame start, a
// pin of the frame timing, a bit clock change.
uint32_t running_idle(const uint32_t *w) {
    uint32_t c = w[dsc_frame_count], len = w[dsc_frame_len];
    if (c >= len || w[dsc_bit_clock] != w[dsc_bit_clock_was]) return 0;
    uint32_t idle = len - c; // the call that finds the count at len starts a frame
    uint32_t half = w[dsc_half_count];
    idle = std::min(idle, half ? half - 1 : 0);
    const uint32_t sync = w[dsc_sync_pos], strobe = w[dsc_strobe_pos];
    for (uint32_t e : {sync, sync + 8, strobe, strobe + 8})
        if (e > c) idle = std::min(idle, e - c - 1);
    return idle;
}

} // namespace

void dsc_write(int group, int r, uint32_t value) {
    if (r < 0 || r >= dsc_reg_count) return;
    uint32_t *w = per_state(group);
    w[r] = value & dsc_regs[r].writable;
    per_reg_update(group, r);
    if (r == dsc_dtxh && w[r]) w[dsc_tx_request] |= dsc_req_dsp;
    if (r == dsc_data0) {
        w[dsc_tx_request] |= dsc_req_ctrl;
        w[dsc_stat0] &= ~dsc_stat0_txi;
        mark_changed(group, dsc_stat0);
    }
}

void dsc_clock(int group) {
    uint32_t *w = per_state(group);
    if (w[dsc_pulse]) pulse_step(group, w);
    if ((per_io_word(group) & per_io_accept) && cur_dev_debug->iof_in_untimed) {
        dexp_value v;
        if (iof_get_periph(group, &v)) dsc_input_value(group, &v);
    }
    if (w[dsc_ctrl3] & dsc_ctrl3_rst) {
        reset_countdown(group, w);
        return;
    }
    if (running(w)) run_cycle(group, w);
}

uint32_t dsc_clock_idle(int group) {
    const uint32_t *w = per_state(group);
    if (w[dsc_slot_request]) per_irq_mark(group);
    if (w[dsc_pulse]) return 0;
    if ((per_io_word(group) & per_io_accept) && cur_dev_debug->iof_in_untimed) return 0;
    if (w[dsc_ctrl3] & dsc_ctrl3_rst)
        return (w[dsc_ctrl3_run] & dsc_ctrl3_rst) && !w[dsc_countdown] ? per_clock_idle : 0;
    return running(w) ? running_idle(w) : per_clock_idle;
}

void dsc_clock_skip(int group, uint32_t calls) {
    // The kernel may owe a call beyond the countdown it was given: calls
    // past it run one by one until the next countdown.
    while (calls) {
        uint32_t k = std::min(calls, dsc_clock_idle(group));
        if (k) {
            uint32_t *w = per_state(group);
            if (running(w)) {
                follow_rate(group, w);
                w[dsc_frame_count] += k;
                w[dsc_half_count] -= k;
                w[dsc_ctrl3_run] = w[dsc_ctrl3];
            }
            calls -= k;
        }
        if (calls) {
            dsc_clock(group);
            calls--;
        }
    }
}

int dsc_get_reg(int group, int r, uint32_t *out) {
    per_get_reg_word(group, r, out);
    if (r == dsc_drxh || r == dsc_drd2 || r == dsc_dtxh || r == dsc_dtd2) out[0] &= 0xffff;
    return 1;
}

int dsc_set_reg(int group, int r, const uint32_t *value) {
    return per_set_reg_direct(group, r, value, 0xffffff);
}

void dsc_read_x(int group, uint32_t address, uint32_t *out, int) {
    uint32_t r = address - per_row(group).base;
    if (r >= dsc_first_ctrl_reg) return;
    uint32_t *w = per_state(group);
    out[0] = w[r];
    constexpr uint32_t cleared = dsc_drxh_sa | dsc_drxh_reg | dsc_drxh_orf;
    if (r == dsc_drxh && (w[r] & cleared)) {
        w[r] &= ~cleared;
        per_reg_update(group, dsc_drxh);
    }
}

int dsc_write_x(int group, uint32_t address, uint32_t value, int) {
    uint32_t r = address - per_row(group).base;
    if (r < dsc_first_ctrl_reg) dsc_write(group, int(r), value);
    return 0;
}

void dsc_reset(int group, int, int32_t) {
    uint32_t *w = per_state(group);
    w[dsc_ctrl3] = (w[dsc_ctrl3] | dsc_ctrl3_rst | dsc_ctrl3_dscbus | dsc_ctrl3_usen |
                    dsc_ctrl3_fbrmdis) &
                   ~(dsc_ctrl3_uslc | dsc_ctrl3_ncttst);
    w[dsc_stat1] &= ~0x61u;
    w[dsc_ctrl2] &= ~0xc1u;
    w[dsc_stat0] = (w[dsc_stat0] | dsc_stat0_rsts | dsc_stat0_txi) & ~0x16u;
    w[dsc_ctrl1] &= ~0x17u;
    w[dsc_ctrl0] |= 0xe7;
    w[dsc_countdown] = dsc_reset_cycles;
    w[dsc_ctrl3_run] = w[dsc_ctrl3];
    for (int i : {dsc_drd0, dsc_half_count, dsc_bit_clock, dsc_bit_clock_was, dsc_frame_no,
                  dsc_slot_no, dsc_slot_request, dsc_pulse, dsc_tx_request, dsc_tx_from_ctrl,
                  dsc_sync_pos, dsc_strobe_pos, dsc_frame_len, dsc_frame_count, dsc_tx_state,
                  dsc_tx_index, dsc_rx_count, dsc_rx_shift, dsc_sync_shift})
        w[i] = 0;
    w[dsc_link] = dsc_link_idle;
    // The outputs settle: strobe high, bit clock, frame sync and the
    // controller's interrupt low.
    drive(group, dsc_pin_ldi, 1);
    drive(group, dsc_pin_dclk | dsc_pin_afs | dsc_pin_adi, 0);
    // The controller's file is read again only once the link is back.
    per_io_set_accept(group, false);
    mark_changed(group, dsc_drd0);
    for (int r = dsc_ctrl3; r <= dsc_ctrl0; r++)
        mark_changed(group, r);
}

int32_t dsc_irq_pending(int group) {
    return per_state(group)[dsc_slot_request] ? dsc_vector_slot : -1;
}

int dsc_irq_vectors(int, int32_t *out) {
    out[0] = dsc_vector_slot;
    return 1;
}

void dsc_irq_ack(int group, int32_t vector) {
    if ((vector & ~1) == dsc_vector_slot) per_state(group)[dsc_slot_request] = 0;
}

void dsc_state_loaded(int group) {
    if (per_state(group)[dsc_slot_request]) per_irq_mark(group);
}

// "...x<address>_<data>": both hexadecimal, read up to the first other
// character; digits beyond 32 bits push the first ones out.
int dsc_parse_value(const char *text, iof_file *file) {
    const char *x = text;
    while (*x && *x != 'x' && *x != 'X')
        x++;
    if (!*x) return 0;
    const char *sep = x;
    while (*sep && *sep != '_')
        sep++;
    if (!*sep) return 0;
    auto hex = [](const char *p, const char *end) {
        uint32_t v = 0;
        for (; p != end && *p; p++) {
            char c = *p;
            uint32_t d;
            if (c >= '0' && c <= '9')
                d = uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                d = uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                d = uint32_t(c - 'A' + 10);
            else
                break;
            v = v << 4 | d;
        }
        return v;
    };
    file->value = dexp_value{};
    file->value.mid = hex(x + 1, sep);
    file->value.ext = hex(sep + 1, nullptr);
    file->value.flags = dsc_value_ctrl;
    return 1;
}

void dsc_input_value(int group, dexp_value *value) {
    if (!(value->flags & dsc_value_ctrl)) return;
    value->flags &= ~dsc_value_ctrl;
    uint32_t address = value->mid;
    if (address & 1 || address > 2 * (dsc_reg_count - dsc_first_ctrl_reg - 1)) return;
    dsc_write(group, dsc_first_ctrl_reg + int(address / 2), value->ext);
}

constexpr periph_ops per_dsc_ops = {
    .get_reg = dsc_get_reg,
    .set_reg = dsc_set_reg,
    .read_x = dsc_read_x,
    .write_x = dsc_write_x,
    .clock = dsc_clock,
    .reset = dsc_reset,
    .irq_pending = dsc_irq_pending,
    .irq_ack = dsc_irq_ack,
    .io_flags = 0x24,
    .state_words = dsc_state_words,
    .reg_count = dsc_reg_count,
    .reg_table = dsc_regs,
    .clock_idle = dsc_clock_idle,
    .clock_skip = dsc_clock_skip,
    .state_loaded = dsc_state_loaded,
    .irq_marks = 1,
};
