// The serial engine's clock (serial_engine.h): one call per device cycle.
//
//   divider      the internal clock inverts every (PM + 1) x (8, or 1 with PSR)
//   PCR 0        only the data and DMA requests follow SR
//   pins         SC0, SC1, SC2, SCK, SRD sampled (those in serial function)
//   transmitter  bit clock, edge event, frame sync, sequencer, word start,
//                transmit-this-slot, STD, status, pins, last-slot request
//   receiver     the same with the receive shift, the transfer into RX
//                and the receive status
//   then         frame counters, requests, SR, gates, the general pins
//
// Within a cycle the sequencer's phase change at event 0 comes first, so
// that the rules of "phase 0" see the phase the event leads into.
//
// The clock rule: with PCR 0 nothing but the divider moves (the requests
// are brought up to date whenever the kernel asks); a running engine on
// internal clocks only acts when the internal clock inverts, so the calls
// between two inversions are skipped by counting the divider on.
#include <algorithm>

#include "kernel/iof.h"
#include "periph/serial_engine.h"

namespace {

struct wl_row {
    uint32_t tx_mask, rx_mask, shift, first, pairs;
};
constexpr wl_row wl_rows[3] = {
    {.tx_mask = 0xff00, .rx_mask = 0xff, .shift = 8, .first = 0x100, .pairs = 2},
    {.tx_mask = 0xfff0, .rx_mask = 0xfff, .shift = 4, .first = 0x10, .pairs = 4},
    {.tx_mask = 0xffff, .rx_mask = 0xffff, .shift = 0, .first = 0x1, .pairs = 6},
};
constexpr uint32_t wl_bits[3] = {8, 12, 16};

inline uint32_t wl_index(uint32_t v) {
    v &= 3;
    return v == 3 ? 2 : v;
}

inline uint32_t role_word(const serial_model &m, const uint32_t *w, int role) {
    int r = m.word[role];
    return r >= 0 ? w[r] : 0;
}

// ------------------------------------------------------------ divider

inline uint32_t divider_reload(uint32_t cra) {
    return (cra & scra_psr) ? 0 : 7;
}

// One step; true when the internal clock inverted.
inline bool divider_step(uint32_t *e, uint32_t cra) {
    uint32_t pre = e[sw_pre] & 7;
    if (pre) {
        e[sw_pre] = pre - 1;
        return false;
    }
    e[sw_pre] = divider_reload(cra);
    uint32_t mod = e[sw_mod] & 0xff;
    if (mod) {
        e[sw_mod] = mod - 1;
        return false;
    }
    e[sw_mod] = cra & scra_pm;
    e[sw_iclk] = (e[sw_iclk] & 1) ^ 1;
    return true;
}

// Calls up to and including the next inverting one.
inline uint32_t divider_calls_to_invert(const uint32_t *e, uint32_t cra) {
    return (e[sw_pre] & 7) + 1 + (e[sw_mod] & 0xff) * (divider_reload(cra) + 1);
}

// `n` steps at once, exactly as n calls of divider_step.
void divider_advance(uint32_t *e, uint32_t cra, uint32_t n) {
    uint32_t r1 = divider_reload(cra) + 1;
    uint32_t pre = e[sw_pre] & 7;
    if (n <= pre) {
        e[sw_pre] = pre - n;
        return;
    }
    uint32_t c0 = divider_calls_to_invert(e, cra);
    uint32_t left; // calls still to go to the next inversion afterwards
    if (n < c0) {
        left = c0 - n;
    } else {
        uint32_t period = ((cra & scra_pm) + 1) * r1;
        uint32_t beyond = n - c0;
        uint32_t flips = 1 + beyond / period;
        e[sw_iclk] = (e[sw_iclk] & 1) ^ (flips & 1);
        left = period - beyond % period;
    }
    e[sw_pre] = (left - 1) % r1;
    e[sw_mod] = (left - 1) / r1;
}

// ------------------------------------------------------------ one cycle

struct cycle {
    const serial_model &m;
    int group;
    uint32_t *w, *e;
    uint32_t cra, crb, crc, pcr, sr;
    int pg;
    uint32_t shift; // row's lowest pin bit
    uint32_t in;    // sampled input levels (pins in serial function)
    bool outputs;   // PCR bit 7
    bool rose;      // the internal clock rose in this cycle
};

void drive(const cycle &c, uint32_t pin, bool level) {
    if (!(c.pcr & pin) || c.pg < 0) return;
    if (c.outputs)
        per_pins_drive(c.pg, pin << c.shift, level ? pin << c.shift : 0);
    else
        per_pins_release(c.pg, pin << c.shift);
}

void release(const cycle &c, uint32_t pin) {
    if ((c.pcr & pin) && c.pg >= 0) per_pins_release(c.pg, pin << c.shift);
}

inline bool network(const cycle &c) {
    return (c.crc & scrc_mod) != 0;
}

// Transmit mode: 1 normal, 2 network, 7 on demand (generated frame sync);
// 3 normal, 4 network (frame sync from SC2).
uint32_t tx_mode(const cycle &c) {
    bool gen = c.crc & scrc_scd2;
    if (!network(c)) return gen ? 1 : 3;
    if (!gen) return 4;
    return ((c.cra >> scra_dc_shift) & scra_dc) ? 2 : 7;
}

uint32_t rx_mode(const cycle &c) {
    bool gen = !(c.crc & scrc_syn) && (c.crc & scrc_scd1);
    return network(c) ? (gen ? 2 : 4) : (gen ? 1 : 3);
}

inline bool detected_mode(uint32_t mode) {
    return mode == 3 || mode == 4;
}

// Start-up: 1, to 2 once the internal clock is high, to 3 when it rises,
// then over.
void startup_step(const cycle &c, uint32_t *s) {
    switch (s[ss_startup]) {
    case 0:
        break;
    case 1:
        if (c.e[sw_iclk] & 1) s[ss_startup] = 2;
        break;
    case 2:
        if (c.rose) s[ss_startup] = 3;
        break;
    default:
        s[ss_startup] = 0;
        break;
    }
}

// The edge event of the cycle.
uint32_t side_edge(uint32_t *s, uint32_t clk, bool waiting) {
    uint32_t prev = s[ss_prev_clk] & 1;
    s[ss_prev_clk] = clk;
    uint32_t ev = serial_no_event;
    if (s[ss_gate] && clk != prev) {
        uint32_t alt = s[ss_alt] & 1;
        if (clk) {
            ev = alt ? 0 : 2;
        } else {
            ev = alt ? 1 : 4;
            s[ss_alt] = waiting ? 0 : alt ^ 1;
        }
    }
    s[ss_event] = ev;
    return ev;
}

inline bool waiting_for_sync(const uint32_t *s, uint32_t mode) {
    return detected_mode(mode) && s[ss_phase] == 0 && s[ss_last] && !s[ss_detected];
}

void phase_at_event0(uint32_t *s, uint32_t mode, const uint32_t *e) {
    switch (s[ss_phase]) {
    case 0:
        s[ss_phase] = 2;
        break;
    case 2:
        if (!s[ss_pairs]) s[ss_phase] = 1;
        break;
    case 4:
        if (!e[sw_tde_latched] && s[ss_enable]) s[ss_phase] = 0;
        break;
    default: // 1, and any word a state file left
        s[ss_phase] = mode == 7 ? 4 : 0;
        break;
    }
}

// The generated frame sync; `short_sync` is FSL1 XOR FSL0 (transmitter)
// or FSL1 (receiver).  True when it issues a frame sync: a word-long sync
// in back-to-back normal mode stays high, and each word is still framed.
bool generate_sync(uint32_t *s, uint32_t ev, bool short_sync, bool fsr) {
    if (s[ss_phase] == 4) {
        s[ss_generated] = 0;
        return false;
    }
    if (s[ss_phase] != 0) return false;
    bool last = s[ss_last];
    if (ev == 0) {
        if ((short_sync || fsr) && last) {
            s[ss_generated] = 1;
            return true;
        }
        if (fsr && !short_sync && !last) s[ss_generated] = 0;
    } else if (ev == 2 && !fsr) {
        s[ss_generated] = last && !short_sync;
        return s[ss_generated];
    }
    return false;
}

// Detection of a rising frame sync level: at once, or (bit-long or early
// syncs) after the next falling and rising bit clock edges.
void detect_sync(uint32_t *s, uint32_t level, uint32_t ev, bool immediate, bool issued) {
    bool rising = (level && !s[ss_fs_prev]) || issued;
    s[ss_fs] = level;
    s[ss_fs_prev] = level;
    bool fresh = rising;
    if (ev == 0 || ev == 2) {
        if (s[ss_delayed] == 2) {
            s[ss_detected] = 1;
            s[ss_delayed] = 0;
            fresh = true;
        }
    } else if (ev == 1 || ev == 4) {
        if (s[ss_delayed] == 1) s[ss_delayed] = 2;
    }
    if (ev == 0 && !fresh) {
        s[ss_detected] = 0;
        s[ss_delayed] = 0;
    }
    if (rising) {
        if (immediate)
            s[ss_detected] = 1;
        else
            s[ss_delayed] = 1;
    }
    if (s[ss_delayed] > 2) s[ss_delayed] = 0;
}

// Phase 0 at event 2: the word's bit pairs, the frame's slots, the network
// slot bit; at event 4 the counts of phases 2 and 1.
void count_at_event2(uint32_t *s, bool net) {
    if (s[ss_phase] != 0) return;
    s[ss_pairs] = wl_rows[wl_index(s[ss_wl])].pairs;
    if (s[ss_last]) s[ss_slots] = (s[ss_dc] & scra_dc) + 1;
    if (net) s[ss_net] = s[ss_last] ? 1 : s[ss_net] << 1;
}

void count_at_event4(uint32_t *s, uint32_t mode) {
    if (s[ss_phase] == 2) {
        if (s[ss_pairs]) s[ss_pairs] = (s[ss_pairs] & 7) - 1;
    } else if (s[ss_phase] == 1) {
        uint32_t slots = s[ss_slots] & 0x3f;
        if (slots) slots--;
        s[ss_slots] = slots;
        s[ss_last] = slots == 0 || mode == 7;
    }
}

// ------------------------------------------------------------ transmitter

void tx_pins_at_word(const cycle &c) {
    if (c.crc & scrc_syn) {
        const uint32_t *e = c.e;
        if (c.crc & scrc_scd0)
            drive(c, spin_sc0, e[sw_of0] & 1);
        else
            release(c, spin_sc0);
        if (c.crc & scrc_scd1)
            drive(c, spin_sc1, e[sw_tts] & 1);
        else
            release(c, spin_sc1);
    }
}

void tx_word_start(const cycle &c, uint32_t *s) {
    uint32_t *e = c.e;
    e[sw_tde_latched] = (c.sr & ssr_tde) ? 1 : 0;
    if (s[ss_last]) s[ss_enable] = (c.crb & scrb_te) ? 1 : 0;
    s[ss_wl] = wl_index(c.cra >> scra_wl_shift);
    s[ss_dc] = (c.cra >> scra_dc_shift) & scra_dc;
    e[sw_skip] = e[sw_tsr_written] & 1;
    e[sw_of0] = c.crb & scrb_of0 ? 1 : 0;
    e[sw_of1] = c.crb & scrb_of1 ? 1 : 0;
    e[sw_tx_word] = role_word(c.m, c.w, serial_tx) & 0xffff;
}

void tx_this_slot(const cycle &c, uint32_t *s, uint32_t mode) {
    uint32_t *e = c.e;
    bool net = network(c), last = s[ss_last], det = s[ss_detected];
    bool on = s[ss_enable] && !e[sw_skip];
    if ((mode == 1 || mode == 3) && !last) on = false;
    if (on && last && detected_mode(mode) && !det) on = false;
    if (net && !s[ss_net]) on = false;
    if ((mode == 1 || mode == 3) && det && s[ss_enable]) on = true;
    e[sw_tts] = on;
    e[sw_msb_mark] = on ? 0x8000 : 0;
}

void tx_data_pin(cycle &c, uint32_t *s, uint32_t ev) {
    uint32_t *e = c.e;
    if (!e[sw_tts]) {
        release(c, spin_std);
    } else if (ev == 0 || ev == 2) {
        const wl_row &row = wl_rows[wl_index(s[ss_wl])];
        uint32_t word = e[sw_tx_word] & 0xffff;
        if ((e[sw_msb_mark] & 0xffff) == 0x8000) {
            e[sw_tx_out] = (word & row.tx_mask) >> row.shift;
            e[sw_lsb_mark] = row.first;
            if ((c.pcr & spin_std) && c.outputs) iof_put_periph(c.group, &e[sw_tx_out], 0);
        }
        if (c.crb & scrb_te) {
            uint32_t mark = (c.crc & scrc_shfd) ? e[sw_lsb_mark] : e[sw_msb_mark];
            drive(c, spin_std, (word & mark & 0xffff) != 0);
        }
    }
    if (ev == 4 || (ev == 1 && (s[ss_phase] == 1 || s[ss_phase] == 2))) {
        e[sw_msb_mark] = (e[sw_msb_mark] & 0xffff) >> 1;
        e[sw_lsb_mark] = (e[sw_lsb_mark] << 1) & 0x1ffff;
    }
}

void tx_status(cycle &c, uint32_t *s, uint32_t mode) {
    uint32_t *e = c.e;
    bool last = s[ss_last];
    bool generated = !detected_mode(mode);
    if (!s[ss_enable]) return;
    if (!((last && (generated || s[ss_detected])) || (!last && (mode == 2 || mode == 4)))) return;
    if ((c.sr & ssr_tde) && mode != 7) c.sr |= ssr_tue;
    if (!network(c) || s[ss_net]) c.sr |= ssr_tde;
    c.sr = last ? c.sr | ssr_tfs : c.sr & ~ssr_tfs;
    e[sw_tsr_written] = 0;
    e[sw_skip] = 0;
    tx_pins_at_word(c);
}

void transmitter(cycle &c, uint32_t &clk_out) {
    uint32_t *e = c.e;
    uint32_t *s = e + sw_tx_side;
    startup_step(c, s);
    uint32_t clk = (s[ss_startup] || (c.crc & scrc_sckd)) ? e[sw_iclk] & 1 : (c.in & spin_sck) != 0;
    if (c.crc & scrc_ckp) clk ^= 1;
    clk_out = clk;
    uint32_t mode = tx_mode(c);
    uint32_t ev = side_edge(s, clk, waiting_for_sync(s, mode));
    if (ev == 0) phase_at_event0(s, mode, e);
    bool short_sync = ((c.crc & scrc_fsl0) != 0) != ((c.crc & scrc_fsl1) != 0);
    bool fsr = c.crc & scrc_fsr;
    bool issued =
        ev != serial_no_event && !detected_mode(mode) && generate_sync(s, ev, short_sync, fsr);
    uint32_t level = detected_mode(mode) ? ((c.in & spin_sc2) != 0) ^ ((c.crc & scrc_fsp) != 0)
                                         : s[ss_generated] & 1;
    detect_sync(s, level, ev, !short_sync && !fsr, issued);
    if (ev == serial_no_event) {
        if (!e[sw_tts]) release(c, spin_std);
        return;
    }
    if (ev == 2) count_at_event2(s, network(c));
    if (ev == 4) count_at_event4(s, mode);
    uint32_t phase = s[ss_phase];
    if ((ev == 1 && (phase == 0 || phase == 4)) || (ev == 4 && waiting_for_sync(s, mode)))
        tx_word_start(c, s);
    if (ev == 2 && phase == 0) tx_this_slot(c, s, mode);
    if (phase == 4) {
        e[sw_tts] = 0;
        e[sw_msb_mark] = 0;
    }
    tx_data_pin(c, s, ev);
    if (ev == 4 && phase == 0) tx_status(c, s, mode);
    if (ev == 2 && phase == 0 && (s[ss_slots] & 0x3f) == 1 && network(c) && (s[ss_dc] & scra_dc) &&
        (c.crb & scrb_tlie))
        e[sw_pending] |= sreq_tx_last;
}

// ------------------------------------------------------------ receiver

uint32_t reverse_bits(uint32_t v, uint32_t bits) {
    uint32_t r = 0;
    for (uint32_t i = 0; i < bits; i++)
        r |= ((v >> i) & 1) << (bits - 1 - i);
    return r;
}

void rx_transfer(cycle &c, uint32_t *s) {
    uint32_t *e = c.e;
    c.sr = e[sw_rfs] ? c.sr | ssr_rfs : c.sr & ~ssr_rfs;
    if (c.sr & ssr_rdf) {
        c.sr |= ssr_roe;
        return;
    }
    c.sr &= ~(ssr_if0 | ssr_if1);
    c.sr |= (e[sw_if0] ? ssr_if0 : 0) | (e[sw_if1] ? ssr_if1 : 0);
    c.sr |= ssr_rdf;
    dexp_value v{};
    if (iof_get_periph(c.group, &v) || iof_get_periph_timed(c.group, &v)) {
        e[sw_rx_shift] = v.low;
        e[sw_idle] = v.ext;
    }
    int rx = c.m.word[serial_rx];
    if (rx < 0) return;
    uint32_t wl = wl_index(s[ss_wl]);
    const wl_row &row = wl_rows[wl];
    uint32_t value = 0;
    if (e[sw_idle] != serial_idle_value) {
        value = e[sw_rx_shift] & row.rx_mask;
        if (c.crc & scrc_shfd) value = reverse_bits(value, wl_bits[wl]);
        value <<= row.shift;
    }
    c.w[rx] = value;
    per_reg_update(c.group, rx);
}

void receiver(cycle &c, uint32_t tx_clk) {
    uint32_t *e = c.e;
    uint32_t *s = e + sw_rx_side;
    const uint32_t *t = e + sw_tx_side;
    bool sync = c.crc & scrc_syn;
    startup_step(c, s);
    uint32_t clk;
    if (sync) {
        clk = (c.crc & scrc_sckd) ? (e[sw_iclk] & 1) ^ ((c.crc & scrc_ckp) ? 1 : 0) : tx_clk;
    } else {
        clk = (s[ss_startup] || (c.crc & scrc_scd0)) ? e[sw_iclk] & 1 : (c.in & spin_sc0) != 0;
        if (c.crc & scrc_ckp) clk ^= 1;
    }
    uint32_t mode = rx_mode(c);
    if (sync) {
        s[ss_fs] = t[ss_fs] & 1;
        s[ss_detected] = t[ss_detected] & 1;
    }
    uint32_t ev = side_edge(s, clk, waiting_for_sync(s, mode));
    if (ev == 0) phase_at_event0(s, mode, e);
    if (!sync) {
        bool short_sync = c.crc & scrc_fsl1;
        bool fsr = c.crc & scrc_fsr;
        bool issued =
            ev != serial_no_event && !detected_mode(mode) && generate_sync(s, ev, short_sync, fsr);
        uint32_t level = detected_mode(mode) ? ((c.in & spin_sc1) != 0) ^ ((c.crc & scrc_fsp) != 0)
                                             : s[ss_generated] & 1;
        detect_sync(s, level, ev, !short_sync && !fsr, issued);
    }
    if (ev == serial_no_event) return;
    if (ev == 2) count_at_event2(s, network(c));
    if (ev == 4) count_at_event4(s, mode);
    uint32_t phase = s[ss_phase];
    if (ev == 1 || ev == 4) e[sw_rx_shift] = (e[sw_rx_shift] << 1) | ((c.in & spin_srd) ? 1 : 0);
    if (ev == 4 && phase == 0) {
        e[sw_rfs] = s[ss_enable] && s[ss_last] && s[ss_detected];
        if (sync) {
            e[sw_if0] = (c.crc & scrc_scd0) ? 0 : (c.in & spin_sc0) != 0;
            e[sw_if1] = (c.crc & scrc_scd1) ? 1 : (c.in & spin_sc1) != 0;
        } else {
            e[sw_if0] = 0;
            e[sw_if1] = 0;
        }
    }
    if (ev == 4 && phase == 1)
        e[sw_rx_complete] = s[ss_enable] && (network(c) ? s[ss_net] != 0 : e[sw_rfs] != 0);
    if ((ev == 1 && phase == 0) || (ev == 4 && waiting_for_sync(s, mode))) {
        if (e[sw_rx_complete]) {
            e[sw_rx_complete] = 0;
            rx_transfer(c, s);
        }
        if (s[ss_last]) s[ss_enable] = (c.crb & scrb_re) ? 1 : 0;
        s[ss_wl] = wl_index(c.cra >> scra_wl_shift);
        s[ss_dc] = (c.cra >> scra_dc_shift) & scra_dc;
    }
    if (ev == 2 && phase == 0 && s[ss_last]) {
        if (network(c) && (s[ss_dc] & scra_dc) && (c.crb & scrb_rlie) && !e[sw_rx_suppress])
            e[sw_pending] |= sreq_rx_last;
        e[sw_rx_suppress] = 0;
    }
}

// ------------------------------------------------------------ the rest

void frame_counter(cycle &c, uint32_t level, int count_word, int fs_word, uint32_t enable,
                   uint32_t interrupt, int load_role, uint32_t request) {
    uint32_t *e = c.e;
    bool rising = level && !e[fs_word];
    e[fs_word] = level;
    if (!rising || !(c.crb & enable)) return;
    uint32_t n = e[count_word] & 0xffff;
    if (n == 0) {
        e[count_word] = (role_word(c.m, c.w, load_role) - 1) & 0xffff;
        if (c.crb & interrupt) e[sw_pending] |= request;
    } else {
        e[count_word] = n - 1;
    }
}

// The data and exception requests and the DMA requests from SR.
void follow_status(const serial_model &m, int group, uint32_t *e, uint32_t sr, uint32_t crb,
                   bool running, uint32_t before) {
    bool on = e[sw_iprp] != 0;
    bool tde = sr & ssr_tde, tue = sr & ssr_tue, rdf = sr & ssr_rdf, roe = sr & ssr_roe;
    uint32_t p = e[sw_pending] & ~(sreq_tx_data | sreq_rx_data);
    bool tx_req, rx_req;
    if (running) {
        bool tx_exc = tue && (crb & scrb_teie), rx_exc = roe && (crb & scrb_reie);
        p &= ~(sreq_tx_exc | sreq_rx_exc);
        if (on && (crb & scrb_tie) && tde) p |= tx_exc ? sreq_tx_exc : sreq_tx_data;
        if (on && (crb & scrb_rie) && rdf) p |= rx_exc ? sreq_rx_exc : sreq_rx_data;
        tx_req = tde && !tx_exc;
        rx_req = rdf && !rx_exc;
    } else {
        if (on && (crb & scrb_tie) && tde && !tue) p |= sreq_tx_data;
        if (on && (crb & scrb_rie) && rdf && !roe) p |= sreq_rx_data;
        tx_req = tde && !tue;
        rx_req = rdf && !roe;
    }
    e[sw_pending] = p;
    if (on && (p & ~before)) per_irq_mark(group);
    if (m.dma_tx | m.dma_rx) {
        uint32_t &d = per_sim_control()->dma_request;
        d = (d & ~(m.dma_tx | m.dma_rx)) | (tx_req ? m.dma_tx : 0) | (rx_req ? m.dma_rx : 0);
    }
}

// A stopped port's requests, worked out again only when what they follow
// changed (SR, the enables, the IPR-P field, an acknowledge).
void stopped_requests(const serial_model &m, int group, uint32_t *w) {
    uint32_t *e = w + m.priv;
    uint32_t sr = role_word(m, w, serial_sr), crb = role_word(m, w, serial_crb);
    uint32_t key = (sr & (ssr_tde | ssr_tue | ssr_rdf | ssr_roe)) | (crb & (scrb_tie | scrb_rie)) |
                   (e[sw_iprp] ? 0x10000 : 0) |
                   (e[sw_pending] & (sreq_tx_data | sreq_rx_data)) << 20 | 0x80000000;
    if (key == e[sw_stopped_key]) return;
    e[sw_stopped_key] = key;
    follow_status(m, group, e, sr, crb, false, e[sw_pending]);
}

void serve_pins(const cycle &c) {
    if (c.pg < 0) return;
    constexpr uint32_t serial_pins = spin_sc0 | spin_sc1 | spin_sc2 | spin_sck | spin_std;
    int pdr = c.m.word[serial_pdr], prr = c.m.word[serial_prr];
    bool own_port = pdr >= 0 && prr >= 0;
    if (!c.outputs) {
        // A port that shares its pins with a general-purpose port leaves
        // that port's pins alone.
        per_pins_release(c.pg, (own_port ? serial_pins : serial_pins & c.pcr) << c.shift);
        return;
    }
    if (!own_port) return;
    uint32_t general = ~c.pcr & 0x3f;
    if (!general) return;
    uint32_t dir = c.w[prr], data = c.w[pdr];
    const pin_group *now = per_pins_now(c.pg);
    uint32_t in_levels = (now->levels >> c.shift) & 0x3f;
    uint32_t inputs = general & ~dir, outputs = general & dir;
    if (inputs) {
        uint32_t next = (data & ~inputs) | (in_levels & inputs);
        if (next != data) {
            c.w[pdr] = next;
            per_reg_update(c.group, pdr);
        }
        per_pins_release(c.pg, inputs << c.shift);
    }
    if (outputs) per_pins_drive(c.pg, outputs << c.shift, (data & outputs) << c.shift);
}

// True while nothing but an inversion of the internal clock can move the
// running engine: the start-up is over, both bit clocks are the internal
// clock at its level, no pin the engine watches is an input, and no write
// reached the port since its last clock.
bool waits_for_divider(const serial_model &m, const uint32_t *w, const uint32_t *e, uint32_t pcr) {
    if (e[sw_touched]) return false;
    uint32_t crc = role_word(m, w, serial_crc);
    const uint32_t *t = e + sw_tx_side, *r = e + sw_rx_side;
    if (t[ss_startup] || r[ss_startup] || !t[ss_gate] || !r[ss_gate]) return false;
    bool sync = crc & scrc_syn;
    if (!(crc & scrc_sckd) || !(crc & scrc_scd2)) return false;
    if (!sync && !((crc & scrc_scd0) && (crc & scrc_scd1))) return false;
    if ((pcr & spcr_outputs) && m.word[serial_pdr] >= 0 && m.word[serial_prr] >= 0 &&
        (~pcr & ~w[m.word[serial_prr]] & 0x3f))
        return false;
    uint32_t level = (e[sw_iclk] & 1) ^ ((crc & scrc_ckp) ? 1 : 0);
    return (t[ss_prev_clk] & 1) == level && (r[ss_prev_clk] & 1) == level;
}

inline int pin_shift(uint32_t mask) {
    return mask ? __builtin_ctz(mask) : 0;
}

bool row_has_pins(int group) {
    const reg_group &row = per_row(group);
    return row.pin_mask && row.pin_group >= 0 && row.pin_group < cur_dev_type->pin_group_count;
}

} // namespace

void serial_clock(const serial_model &m, int group) {
    if (per_clock_gated()) return;
    uint32_t *w = per_state(group);
    uint32_t *e = w + m.priv;
    uint32_t cra = role_word(m, w, serial_cra);
    bool inverted = divider_step(e, cra);
    bool rose = inverted && (e[sw_iclk] & 1);
    uint32_t pcr = role_word(m, w, serial_pcr) & m.pcr_mask;
    if (!pcr) {
        stopped_requests(m, group, w);
        per_io_word(group) &= ~per_io_accept;
        return;
    }
    e[sw_stopped_key] = 0;
    if (m.before_pins) m.before_pins(group, w);
    if (!inverted && waits_for_divider(m, w, e, pcr)) {
        // Between inversions a waiting engine only sees no edge.
        e[sw_tx_side + int(ss_event)] = serial_no_event;
        e[sw_rx_side + int(ss_event)] = serial_no_event;
        follow_status(m, group, e, role_word(m, w, serial_sr), role_word(m, w, serial_crb), true,
                      e[sw_pending]);
        return;
    }
    e[sw_touched] = 0;
    per_io_word(group) |= per_io_accept;
    const reg_group &row = per_row(group);
    int sr_r = m.word[serial_sr];
    cycle c{.m = m,
            .group = group,
            .w = w,
            .e = e,
            .cra = cra,
            .crb = role_word(m, w, serial_crb),
            .crc = role_word(m, w, serial_crc),
            .pcr = pcr,
            .sr = sr_r >= 0 ? w[sr_r] : 0,
            .pg = row_has_pins(group) ? row.pin_group : -1,
            .shift = static_cast<uint32_t>(pin_shift(row.pin_mask)),
            .in = 0,
            .outputs = (pcr & spcr_outputs) != 0,
            .rose = rose};
    if (c.pg >= 0) {
        const pin_group *p = per_pins_now(c.pg);
        c.in = ((p->levels & p->known) >> c.shift) & pcr & 0x1f;
    }
    uint32_t before = e[sw_pending];
    uint32_t sr_before = c.sr;
    uint32_t tx_clk = 0;
    transmitter(c, tx_clk);
    receiver(c, tx_clk);
    if (m.word[serial_tcr] >= 0) {
        frame_counter(c, e[sw_tx_side + int(ss_fs)] & 1, sw_tx_count, sw_tx_count_fs, scrb_tce,
                      scrb_tcie, serial_tcr, sreq_tx_fc);
        frame_counter(c, e[sw_rx_side + int(ss_fs)] & 1, sw_rx_count, sw_rx_count_fs, scrb_rce,
                      scrb_rcie, serial_rcr, sreq_rx_fc);
    }
    follow_status(m, group, e, c.sr, c.crb, true, before);
    if (sr_r >= 0 && c.sr != sr_before) {
        w[sr_r] = c.sr;
        per_reg_update(group, sr_r);
    }
    // The gates open once the start-up is over and the bit clock is low.
    for (int side : {sw_tx_side, sw_rx_side}) {
        uint32_t *s = e + side;
        if (!s[ss_startup] && !(s[ss_prev_clk] & 1)) s[ss_gate] = 1;
    }
    // The pins the transmitter drives all the time: SCK and SC2.
    if (c.crc & scrc_sckd)
        drive(c, spin_sck, e[sw_iclk] & 1);
    else
        release(c, spin_sck);
    if (c.crc & scrc_scd2)
        drive(c, spin_sc2, (e[sw_tx_side + int(ss_fs)] & 1) ^ ((c.crc & scrc_fsp) ? 1 : 0));
    else
        release(c, spin_sc2);
    serve_pins(c);
    per_io_word(group) &= ~per_io_accept;
}

uint32_t serial_clock_idle(const serial_model &m, int group) {
    if (per_clock_gated()) return per_clock_idle;
    uint32_t *w = per_state(group);
    uint32_t *e = w + m.priv;
    uint32_t pcr = role_word(m, w, serial_pcr) & m.pcr_mask;
    if (!pcr) {
        stopped_requests(m, group, w);
        return per_clock_idle;
    }
    // A program access may have changed SR: the requests follow it now,
    // as the next call would make them.
    e[sw_stopped_key] = 0;
    follow_status(m, group, e, role_word(m, w, serial_sr), role_word(m, w, serial_crb), true,
                  e[sw_pending]);
    if (!waits_for_divider(m, w, e, pcr)) return 0;
    uint32_t n = divider_calls_to_invert(e, role_word(m, w, serial_cra)) - 1;
    if (m.own_idle) {
        uint32_t own = m.own_idle(group, w);
        if (own < n) n = own;
    }
    return n;
}

namespace {

// Inversions of the internal clock, from the next one on, that find a side
// in phase 2 or 1 (the middle and the end of a word): such edges shift
// bits and move the pins, but touch no status, request, register or file.
// The count stops at the edge that leads into phase 0 or 4 -- or, with
// `to_status` (a transmitter in normal mode without frame counters), at
// phase 0's status edge (event 4), as its word start and slot edges only
// latch.  `level` is the side's bit clock now.
uint32_t side_quiet_inversions(const uint32_t *s, uint32_t level, bool to_status) {
    uint32_t phase = s[ss_phase];
    if (phase != 1 && phase != 2 && !(to_status && phase == 0)) return 0;
    uint32_t pairs = s[ss_pairs], alt = s[ss_alt] & 1, clk = level & 1;
    constexpr uint32_t most = 64; // more than a word's pairs of edges
    for (uint32_t k = 0; k < most; k++) {
        clk ^= 1;
        uint32_t ev;
        if (clk) {
            ev = alt ? 0 : 2;
        } else {
            ev = alt ? 1 : 4;
            alt ^= 1;
        }
        if (ev == 0) {
            if (phase == 1) {
                if (!to_status) return k;
                phase = 0;
            } else if (phase == 0) {
                phase = 2;
            } else if (!pairs) {
                phase = 1;
            }
        } else if (ev == 4) {
            if (phase == 0) return k;
            if (phase == 2 && pairs) pairs = (pairs & 7) - 1;
        }
    }
    return most;
}

// A side none of whose edges can be seen: off (its enable bit clear and
// none latched), no received word waiting for RX, and none of the
// requests it raises without a word (last slot, frame counter) enabled.
bool side_silent(const uint32_t *e, uint32_t crb, bool tx) {
    const uint32_t *s = e + (tx ? sw_tx_side : sw_rx_side);
    if (s[ss_enable]) return false;
    if (tx) return !(crb & (scrb_te | scrb_tlie | scrb_tce | scrb_tcie));
    return !e[sw_rx_complete] && !(crb & (scrb_re | scrb_rlie | scrb_rce | scrb_rcie));
}

} // namespace

uint32_t serial_clock_quiet(const serial_model &m, int group) {
    uint32_t idle = serial_clock_idle(m, group);
    if (idle == 0 || idle == per_clock_idle || per_clock_gated()) return idle;
    const uint32_t *w = per_state(group);
    const uint32_t *e = w + m.priv;
    // The first data bit's edge writes the output file's value.
    if ((e[sw_msb_mark] & 0xffff) == 0x8000) return idle;
    uint32_t crc = role_word(m, w, serial_crc);
    uint32_t level = (e[sw_iclk] & 1) ^ ((crc & scrc_ckp) ? 1 : 0);
    uint32_t crb = role_word(m, w, serial_crb);
    constexpr uint32_t silent = 64;
    bool to_status = !(crc & scrc_mod) && !(crb & (scrb_tce | scrb_tcie));
    uint32_t k = side_silent(e, crb, true) ? silent
                                           : side_quiet_inversions(e + sw_tx_side, level, to_status);
    if (k && !side_silent(e, crb, false))
        k = std::min(k, side_quiet_inversions(e + sw_rx_side, level, false));
    if (!k) return idle;
    uint32_t cra = role_word(m, w, serial_cra);
    uint32_t period = ((cra & scra_pm) + 1) * (divider_reload(cra) + 1);
    uint32_t quiet = divider_calls_to_invert(e, cra) - 1 + k * period;
    if (m.own_idle) quiet = std::min(quiet, m.own_idle(group, w));
    return std::max(quiet, idle);
}

void serial_clock_skip(const serial_model &m, int group, uint32_t calls) {
    while (calls) {
        uint32_t n = serial_clock_idle(m, group);
        if (n == 0) {
            serial_clock(m, group);
            calls--;
            continue;
        }
        if (n > calls) n = calls;
        if (!per_clock_gated()) {
            uint32_t *w = per_state(group);
            uint32_t *e = w + m.priv;
            divider_advance(e, role_word(m, w, serial_cra), n);
            if (role_word(m, w, serial_pcr) & m.pcr_mask) {
                // Calls between clock inversions see no edge.
                e[sw_tx_side + int(ss_event)] = serial_no_event;
                e[sw_rx_side + int(ss_event)] = serial_no_event;
                if (m.own_skip) m.own_skip(group, w, n);
            }
        }
        calls -= n;
    }
}
