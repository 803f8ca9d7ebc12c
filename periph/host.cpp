// Behaviour of the host interface: the DSP's register paths, the host-side
// register writes, and the host bus simulated at pin level.
//
// While HEN is set, each clock call takes one value of the instance's
// input file as the levels of the host pins (the control byte on pins 15
// to 8, the data byte on 7 to 0), decodes host reads and writes from the
// strobe edges against the previous cycle, moves words between the two
// sides, drives the data byte and the request pins and writes the pin word
// to the output file whenever it changes.
//
//   pin   single strobe   dual strobe   multiplexed
//   0-7   data            data          address bits 0-7, then data
//   8-10  HA0-HA2         HA0-HA2       8 HAS (high), 9-10 address bits 8-9
//   11    HRW (1 read)    HRD (low)     HRW / HRD
//   12    HDS (low)       HWR (low)     HDS / HWR
//   13    HCS (low)       HCS           address bit 10
//   14    HREQ (low); the transmit request in double request mode
//   15    HACK input; the receive request output in double request mode
//
// A multiplexed input word with bits $A00000 set is an address word whose
// bits are spread over the pins (see address_word); any other multiplexed
// word is a data word with its strobe bits moved up (data_word).  Every
// word of the state block may come from a state file: only the host
// address (three bits) selects anything, and it is cut before use.
#include "periph/host.h"

#include <algorithm>

#include "kernel/dev_type.h"
#include "kernel/group_ops.h"
#include "kernel/iof.h"
#include "periph/per_models.h"

uint64_t host_calls_skipped;

namespace {

constexpr uint32_t data_pins = 0xff;
constexpr uint32_t pin_has = 0x100, pin_rd = 0x800, pin_ds = 0x1000, pin_cs = 0x2000,
                   pin_req = 0x4000, pin_ack = 0x8000;

inline void update(int group, int r) {
    per_reg_update(group, r);
}

// Host address map: the register a host access of address 0-7 reaches,
// -1 for none.  Rows: write, write with HBEND, read, read with HBEND.
constexpr int8_t host_map[4][8] = {
    {host_icr, host_cvr, -1, host_ivr, -1, -1, host_txh, host_txl},
    {host_icr, host_cvr, -1, host_ivr, -1, -1, host_txl, host_txh},
    {host_icr, host_cvr, host_isr, host_ivr, -1, -1, host_rxh, host_rxl},
    {host_icr, host_cvr, host_isr, host_ivr, -1, -1, host_rxl, host_rxh},
};

int map_register(const uint32_t *w, bool read, uint32_t address) {
    int row = (read ? 2 : 0) + ((w[host_icr] & icr_hbend) ? 1 : 0);
    return host_map[row][address & 7];
}

// The DSP write of hcr, hbar or htx.  A debugger write leaves the watch
// output to the update step that follows it.
void dsp_write(int group, int r, uint32_t value, bool debugger) {
    uint32_t *w = per_state(group);
    uint32_t *flags = per_reg_flags(group);
    value &= host_regs[r].writable;
    if (r == host_hcr) {
        w[host_isr] = (w[host_isr] & ~(isr_hf2 | isr_hf3)) | (value & (hcr_hf2 | hcr_hf3));
        flags[host_isr] |= per_flag_changed;
    } else if (r == host_htx) {
        w[host_hsr] &= ~hsr_htde;
        update(group, host_hsr);
    }
    w[r] = value;
    flags[r] |= per_flag_changed;
    if (!debugger && (flags[r] & per_flag_watch)) per_watch_output(group, r);
}

void store(int group, int r, uint32_t value) {
    per_state(group)[r] = value;
    update(group, r);
}

// The write of a host-side register (debugger or host access).
void host_write(int group, int r, uint32_t v) {
    uint32_t *w = per_state(group);
    switch (r) {
    case host_icr:
        if (v & icr_init) {
            if (v & icr_rreq) {
                w[host_isr] &= ~isr_rxdf;
                w[host_hsr] |= hsr_htde;
            }
            if (v & icr_treq) {
                w[host_isr] |= isr_txde;
                w[host_hsr] &= ~hsr_hrdf;
            }
            update(group, host_isr);
        }
        // HF0 and HF1 of icr (bits 3, 4) are hsr's bits 3, 4.
        w[host_hsr] = (w[host_hsr] & ~(hsr_hf0 | hsr_hf1)) | (v & (icr_hf0 | icr_hf1));
        update(group, host_hsr);
        store(group, r, v & 0x3f);
        break;
    case host_cvr:
        w[host_hsr] = (v & cvr_hc) ? w[host_hsr] | hsr_hcp : w[host_hsr] & ~hsr_hcp;
        update(group, host_hsr);
        store(group, r, v & 0xff);
        break;
    case host_ivr:
    case host_rxh:
    case host_rxl:
        store(group, r, v & 0xff);
        break;
    case host_txh:
        store(group, r, v & 0xff);
        if (w[host_icr] & icr_hbend) {
            w[host_tx_word] = (w[host_txh] << 8 | w[host_txl]) & 0xffff;
            w[host_tx_wait] = 1;
        }
        break;
    case host_txl:
        store(group, r, v & 0xff);
        if (!(w[host_icr] & icr_hbend)) {
            w[host_tx_word] = (w[host_txh] << 8 | w[host_txl]) & 0xffff;
            w[host_tx_wait] = 1;
        }
        break;
    case host_hcr:
    case host_hbar:
    case host_htx:
        dsp_write(group, r, v, true);
        update(group, r);
        break;
    case host_hsr:
    case host_hrx:
    case host_isr:
        store(group, r, v);
        break;
    default:
        break;
    }
}

// Reset kind 0 restores the host side; kinds 1 and 2 also the DSP side's
// hcr and hbar and the copies of portb's registers.
void reset_registers(int group, int kind) {
    uint32_t *w = per_state(group);
    store(group, host_hsr, 0x02);
    if (kind != per_reset_stop) {
        store(group, host_hcr, 0);
        store(group, host_hbar, 0x80);
        w[host_hpcr] = w[host_hdr] = w[host_hddr] = 0;
    }
    store(group, host_cvr, host_cvr_reset);
    store(group, host_icr, 0);
    store(group, host_isr, 0x06);
    store(group, host_ivr, 0x0f);
    w[host_cmd_cond] = w[host_rx_req] = w[host_tx_req] = w[host_tx_wait] = w[host_cmd_latch] = 0;
}

// The interrupt conditions of hcr and hsr while IPR-P enables the host
// field: bit 0 receive, bit 1 transmit, bit 2 host command.
uint32_t conditions(const uint32_t *w) {
    if (!w[host_iprp]) return 0;
    uint32_t hcr = w[host_hcr], hsr = w[host_hsr], c = 0;
    if ((hcr & hcr_hrie) && (hsr & hsr_hrdf)) c |= 1;
    if ((hcr & hcr_htie) && (hsr & hsr_htde)) c |= 2;
    if ((hcr & hcr_hcie) && (hsr & hsr_hcp)) c |= 4;
    return c;
}

void take_conditions(int group, uint32_t *w) {
    uint32_t c = conditions(w);
    w[host_rx_req] = c & 1;
    w[host_tx_req] = (c >> 1) & 1;
    w[host_cmd_cond] = (c >> 2) & 1;
    if (c & 4) w[host_cmd_latch] = 1;
    if (c) per_irq_mark(group);
}

bool conditions_stand(const uint32_t *w) {
    uint32_t c = conditions(w);
    return w[host_rx_req] == (c & 1) && w[host_tx_req] == ((c >> 1) & 1) &&
           w[host_cmd_cond] == ((c >> 2) & 1) && (!(c & 4) || w[host_cmd_latch]);
}

// A multiplexed address word spread over the pins.
uint32_t address_word(uint32_t v) {
    return (v & 0x7) | ((v >> 1) & 0xf8) | (v & 0x600) | ((v << 2) & 0x2000) | ((v >> 4) & 0x100) |
           ((v >> 2) & 0x1800) | ((v >> 1) & 0xc000);
}

// A multiplexed data word: the strobes and the request pins move up.
uint32_t data_word(uint32_t v) {
    return (v & 0x1ff) | ((v << 2) & 0x1800) | ((v << 3) & 0xc000);
}

// The modes of one enabled cycle, from the copy of hpcr and icr.
struct bus_mode {
    uint32_t host;    // the pins the interface owns
    uint32_t in_pol;  // input pins whose active level is inverted
    uint32_t out_pol; // request pins whose output level is inverted
    uint32_t control; // input pins the host always drives
    bool mux, dual, double_req;
};

bus_mode mode_of(const uint32_t *w, uint32_t pin_mask) {
    uint32_t hpcr = w[host_hpcr];
    bus_mode m{};
    m.host = pin_mask & ~host_gpio_pins(hpcr);
    m.mux = (hpcr & hpcr_hmux) != 0;
    m.dual = (hpcr & hpcr_hdds) != 0;
    m.double_req = (w[host_icr] & icr_hdrq) != 0;
    if (!m.mux && (hpcr & hpcr_hcsp)) m.in_pol |= pin_cs;
    if (m.mux && (hpcr & hpcr_hasp)) m.in_pol |= pin_has;
    if (hpcr & hpcr_hdsp) m.in_pol |= m.dual ? (pin_rd | pin_ds) : pin_ds;
    if (!m.double_req) {
        if (hpcr & hpcr_hap) m.out_pol |= pin_ack;
        if (hpcr & hpcr_hrp) m.out_pol |= pin_req;
    } else if (hpcr & hpcr_hrp) {
        m.out_pol |= pin_req | pin_ack;
    }
    m.control = 0x3f00 | (m.double_req ? 0 : pin_ack);
    return m;
}

// One input value onto the host pins.
void take_input(pin_group *pins, const bus_mode &m, uint32_t v) {
    uint32_t levels = v, known = m.control;
    if (m.mux && (v & 0xa00000) == 0xa00000) {
        levels = address_word(v);
        known |= data_pins;
    } else {
        if (m.mux) levels = data_word(v);
        uint32_t active = (levels ^ m.in_pol);
        bool drives = m.dual ? !(active & pin_ds) : !(active & (pin_ds | pin_rd));
        if (drives) known |= data_pins;
    }
    pins->levels = (pins->levels & ~m.host) | (levels & m.host);
    pins->known = (pins->known & ~m.host) | (known & m.host);
}

// Edges of one pin between the previous and this cycle (polarity applied).
struct edges {
    uint32_t now, before;
    bool fell(uint32_t pin) const { return (before & pin) && !(now & pin); }
    bool rose(uint32_t pin) const { return !(before & pin) && (now & pin); }
};

// The cycle's work on the working output word and the working isr.
struct cycle_work {
    uint32_t out;         // output levels: data byte and request pins
    uint32_t isr;         // working isr
    uint32_t data_enable; // -1 keep, 0 release, 1 drive the data pins
    bool changed;
};

void decode_access(int group, uint32_t *w, const bus_mode &m, const edges &e, cycle_work &c) {
    if (m.mux) {
        if (e.now & pin_has) {
            w[host_addr_phase] = 1;
            w[host_addr] = (e.now & 0xff) | ((e.now >> 1) & 0x300) | ((e.now >> 3) & 0x400);
        } else {
            w[host_addr_phase] = 0;
        }
    } else {
        w[host_addr_phase] = 0;
        w[host_addr] = (e.now >> 8) & 7;
    }
    uint32_t address = w[host_addr] & 7;
    bool selected = m.mux ? (w[host_addr] & 0x7ff) >> 3 == w[host_hbar] : !(e.now & pin_cs);
    if (!selected || w[host_addr_phase]) return;
    bool read_level = (e.now & pin_rd) != 0;
    bool write_start = m.dual ? e.fell(pin_ds) : e.fell(pin_ds) && !read_level;
    bool write_end = m.dual ? e.rose(pin_ds) : e.rose(pin_ds) && !read_level;
    bool read_start = m.dual ? e.fell(pin_rd) : e.fell(pin_ds) && read_level;
    bool read_end = m.dual ? e.rose(pin_rd) : e.rose(pin_ds) && read_level;
    if (write_start) {
        if (address == 7) {
            w[host_isr] &= ~isr_txde;
            update(group, host_isr);
            c.isr = w[host_isr];
        }
    } else if (write_end) {
        int r = map_register(w, false, address);
        if (r >= 0) host_write(group, r, e.now & data_pins);
        c.isr = w[host_isr];
        c.data_enable = 0;
    } else if (read_start) {
        int r = map_register(w, true, address);
        if (r >= 0) {
            per_reg_flags(group)[r] |= per_flag_read;
            if (r == host_isr) {
                c.isr = (c.isr & ~(isr_hf2 | isr_hf3)) | (w[host_hcr] & (hcr_hf2 | hcr_hf3));
                c.out = (c.out & ~data_pins) | (c.isr & data_pins);
            } else {
                c.out = (c.out & ~data_pins) | (w[r] & data_pins);
            }
        }
        if (address == 7) c.isr &= ~isr_rxdf;
        c.data_enable = 1;
    } else if (read_end) {
        c.data_enable = 0;
    }
}

// Words across: htx to the host's rxh/rxl, the host's word to hrx.
void move_words(int group, uint32_t *w, const bus_mode &m, const edges &e, cycle_work &c) {
    bool idle = m.dual ? (e.now & (pin_rd | pin_ds)) == (pin_rd | pin_ds) : (e.now & pin_ds) != 0;
    uint32_t *flags = per_reg_flags(group);
    if (idle && !(w[host_hsr] & hsr_htde) && !(c.isr & isr_rxdf)) {
        store(group, host_rxh, (w[host_htx] >> 8) & 0xff);
        store(group, host_rxl, w[host_htx] & 0xff);
        flags[host_htx] |= per_flag_read;
        w[host_hsr] |= hsr_htde;
        update(group, host_hsr);
        c.isr |= isr_rxdf;
    }
    if (!(c.isr & isr_txde) && !(w[host_hsr] & hsr_hrdf) && w[host_tx_wait]) {
        store(group, host_hrx, w[host_tx_word] & 0xffff);
        w[host_tx_wait] = 0;
        flags[host_txh] |= per_flag_read;
        flags[host_txl] |= per_flag_read;
        c.isr |= isr_txde;
        w[host_hsr] |= hsr_hrdf;
        update(group, host_hsr);
    }
}

// One enabled cycle; `input` is the value read from the input file for
// this clock, null without one.
void host_enabled_cycle(int group, uint32_t *w, const uint32_t *input) {
    const reg_group &row = per_row(group);
    const int pg = row.pin_group;
    const bus_mode m = mode_of(w, row.pin_mask);
    cycle_work c{.out = per_pins_now(pg)->mode_a & data_pins,
                 .isr = w[host_isr],
                 .data_enable = ~0u,
                 .changed = false};
    if (!w[host_enabled]) {
        per_io_set_accept(group, true);
        w[host_enabled] = 1;
        pin_group *p = per_pins(pg);
        p->mode_b &= ~m.host;
        c.changed = true;
    }
    if (input) take_input(per_pins(pg), m, *input);

    edges e{.now = (per_pins_now(pg)->levels ^ m.in_pol) & m.host,
            .before = (per_pins_prev(pg)->levels ^ m.in_pol) & m.host};
    decode_access(group, w, m, e, c);
    move_words(group, w, m, e, c);

    const uint32_t icr = w[host_icr];
    const bool rx_request = (icr & icr_rreq) && (c.isr & isr_rxdf);
    const bool tx_request = (c.isr & isr_txde) && (icr & icr_treq);
    const uint32_t hreq = (rx_request || tx_request) ? isr_hreq : 0;
    if ((c.isr & isr_hreq) != hreq) {
        c.isr = (c.isr & ~isr_hreq) | hreq;
        c.changed = true;
    }
    if (!m.double_req && hreq && (e.now & pin_rd)) {
        if (e.fell(pin_ack)) {
            c.out = (c.out & ~data_pins) | (w[host_ivr] & data_pins);
            c.data_enable = 1;
        } else if (e.rose(pin_ack)) {
            c.data_enable = 0;
        }
    }
    c.isr = (c.isr & ~isr_trdy) | ((c.isr & isr_txde) && !(w[host_hsr] & hsr_hrdf) ? isr_trdy : 0);
    if (c.isr != w[host_isr]) store(group, host_isr, c.isr);

    // Request pins: high is idle; with both requests in double request mode
    // both are low.
    if (!m.double_req) {
        if (!hreq) c.out |= pin_req;
    } else if (!hreq) {
        c.out |= pin_req | pin_ack;
    } else if (!rx_request) {
        c.out |= pin_ack;
    } else if (!tx_request) {
        c.out |= pin_req;
    }
    const uint32_t out = (c.out ^ m.out_pol) & m.host;

    // Output enables: the data pins as the accesses left them; pin 14
    // always, pin 15 as the receive request in double request mode; an
    // open-drain request pin is released while it is high.
    uint32_t enables = per_pins_now(pg)->mode_b;
    if (c.data_enable != ~0u) enables = c.data_enable ? enables | data_pins : enables & ~data_pins;
    uint32_t req_pins = pin_req | (m.double_req ? pin_ack : 0);
    if (w[host_hpcr] & hpcr_hrod) {
        if ((w[host_hpcr] & hpcr_hren) && (out & pin_req)) req_pins &= ~pin_req;
        if ((w[host_hpcr] & hpcr_haen) && m.double_req && (out & pin_ack)) req_pins &= ~pin_ack;
    }
    enables = (enables & ~(pin_req | pin_ack)) | req_pins;
    const pin_group *now = per_pins_now(pg);
    const uint32_t levels = (now->mode_a & ~m.host) | out;
    enables = (now->mode_b & ~m.host) | (enables & m.host);
    if (levels != now->mode_a || enables != now->mode_b) {
        pin_group *p = per_pins(pg);
        p->mode_a = levels;
        p->mode_b = enables;
    }
    if (c.changed || out != (per_pins_prev(pg)->mode_a & m.host)) iof_put_periph(group, &out, -1);
}

// The instance's untimed input file (the one iof_get_periph reads).
iof_file *own_input(int group) {
    for (iof_file *f = cur_dev_debug->iof_in_untimed; f; f = f->next)
        if (f->kind == iof_periph && f->a == uint32_t(group)) return f;
    return nullptr;
}

// Whether nothing but the interface reads or moves the pins of its row
// while its calls are owed: no output file (each looks at its cycle), no
// timed input, no other input that drives those pins or a link that reads
// them, no other group that runs by itself on them (a clocked one, one
// whose requests follow pins, the core), and no pin-level clock edges.
bool pins_alone(int group) {
    const dev_state *st = cur_dev_state;
    const dev_debug *db = cur_dev_debug;
    const dev_type *type = cur_dev_type;
    if (db->iof_out_untimed || db->iof_out_timed || db->iof_in_timed || st->analog_pins ||
        st->edges.parked || dev_type_pin_iface_on(type))
        return false;
    const reg_group &row = type->groups[group];
    const int pg = row.pin_group;
    auto on_row = [&](uint32_t pin) {
        return pin >= uint32_t(type->pin_count) ||
               (type->pins[pin].group == pg && (type->pins[pin].mask & row.pin_mask));
    };
    for (const iof_file *f = db->iof_in_untimed; f; f = f->next) {
        switch (f->kind) {
        case iof_periph:
            if (f->a != uint32_t(group) &&
                (f->a >= uint32_t(type->group_count) || type->groups[f->a].pin_group == pg))
                return false;
            break;
        case iof_mem:
        case iof_mem_link:
        case iof_reg:
            break;
        case iof_pin_link:
        case iof_pin_pullup:
            if (on_row(f->b) || (f->src_dev == st->dev_num && on_row(f->src_addr))) return false;
            break;
        default:
            return false; // ports, pins and analog values
        }
    }
    // The groups come from the type's constant table: the answer for the
    // last type and group asked is kept.
    static const reg_group *seen_groups = nullptr;
    static int seen_group = -1;
    static bool seen_alone = false;
    if (type->groups == seen_groups && group == seen_group) return seen_alone;
    bool alone = true;
    for (int g = 0; g < type->group_count; g++) {
        const reg_group &other = type->groups[g];
        const bool runs = g == 0 || other.ops->clock || other.ops->irq_pins;
        if (g != group && runs && other.pin_group == pg && (other.pin_mask & row.pin_mask))
            alone = false;
    }
    seen_groups = type->groups;
    seen_group = group;
    seen_alone = alone;
    return alone;
}

// The most calls an enabled interface owes at once.
constexpr uint32_t owed_most = 1u << 30;

// An enabled interface whose requests are off (IPR-P's host field clear,
// none standing) changes, in its clock calls, only its own registers
// (which a program or the debugger reaches after the calls are paid), its
// own pins and the place in its own input file.  While nothing else looks
// at those pins its calls may be owed and paid in one catch-up, up to the
// value that could reach the end of the file (the end-of-input flag is
// seen by others).
uint32_t enabled_idle(int group, const uint32_t *w) {
    if (!(w[host_hpcr] & hpcr_hen) || !w[host_enabled] || w[host_iprp] || !conditions_stand(w))
        return 0;
    const iof_file *in = own_input(group);
    const int64_t ahead = in ? iof_values_ahead(in) : INT64_MAX;
    if (ahead <= 0 || !pins_alone(group)) return 0;
    return ahead < int64_t(owed_most) ? uint32_t(ahead) : owed_most;
}

// The pins of a group as the cycle's copy leaves them.
inline void copy_pins(pin_group_pair &pair) {
    pair.prev.levels = pair.cur.levels;
    pair.prev.known = pair.cur.known;
    pair.prev.mode_a = pair.cur.mode_a;
    pair.prev.mode_b = pair.cur.mode_b;
    pair.prev.word = pair.cur.word;
}

bool same_pins(const pin_group &a, const pin_group &b) {
    return a.levels == b.levels && a.known == b.known && a.mode_a == b.mode_a &&
           a.mode_b == b.mode_b && a.word == b.word;
}

// Where an enabled interface stands between two calls of a catch-up (its
// pins copied, as a cycle's end leaves them): its words, its pins and its
// place in its own input file.  The calls that follow depend on nothing
// else, so from two equal points they run alike.
struct call_point {
    uint32_t words[host_state_words];
    pin_group pins;
    long at;
    int64_t count;
    int32_t depth;
    uint32_t value;
    iof_group groups[iof_group_depth];
};

void take_point(call_point &p, const uint32_t *w, const pin_group &pins, const iof_file *in) {
    std::copy(w, w + host_state_words, p.words);
    p.pins = pins;
    p.at = in ? iof_tell(in) : 0;
    p.count = in ? in->count : 0;
    p.depth = in ? in->depth : 0;
    p.value = in ? in->value.low : 0;
    for (int i = 0; i < p.depth && i < iof_group_depth; i++)
        p.groups[i] = in->groups[i];
}

bool same_group(const iof_group &a, const iof_group &b) {
    return a.pos == b.pos && a.started == b.started && a.passes == b.passes && a.empty == b.empty;
}

bool at_point(const call_point &p, const uint32_t *w, const pin_group &pins, const iof_file *in) {
    if (!std::equal(w, w + host_state_words, p.words) || !same_pins(pins, p.pins)) return false;
    if (!in) return true;
    if (in->count != p.count || in->depth != p.depth || in->value.low != p.value) return false;
    for (int i = 0; i < p.depth && i < iof_group_depth; i++)
        if (!same_group(in->groups[i], p.groups[i])) return false;
    return iof_tell(in) == p.at;
}

// How many calls of a catch-up are watched for a return to the point
// after its first: a repeating input group shorter than that that moves
// the interface round in a cycle is then skipped pass by pass.
constexpr uint32_t cycle_look = 64;

// The catch-up of an enabled interface (enabled_idle): the owed calls one
// after the other, each seeing its pins as the cycle before it left them
// (only the interface moves them), and the pins copied after the last, as
// the cycles' ends would have done.  A call that takes the value of the
// call before it onto pins that stood still since, and changes neither a
// word of the state block nor a pin, leaves everything as the next call
// finds it: the calls after it that take the same value (the repeats of
// "#n" first of all) change nothing either and only move the file on.
// When the interface comes back to where it stood after the first call
// (words, pins, the place in the file) with no register update step on
// the way, every later round runs alike: whole rounds are skipped.
void pay_enabled(int group, uint32_t *w, uint32_t calls) {
    pin_group_pair &pair = dev_pins_edit(cur_dev_state)[per_row(group).pin_group];
    iof_file *in = own_input(group);
    uint32_t last = 0;
    bool still = false; // the last call changed nothing, and the next with its value will not
    // Looking for a round: from the point after the first call, over the
    // next cycle_look calls, while only the interface sees its pins and the
    // file's values follow from its place in it (no terminal).
    bool looking = calls > 2 && !cur_dev_debug->iof_out_untimed && !cur_dev_debug->iof_out_timed &&
                   (!in || iof_text_only(in)) && pins_alone(group);
    call_point first;
    uint32_t updates = 0;
    for (uint32_t i = 0; i < calls; i++) {
        if (i) copy_pins(pair);
        if (looking && i == 1) {
            take_point(first, w, pair.cur, in);
            updates = per_update_count;
        } else if (looking && i > 1) {
            if (per_update_count != updates || i > cycle_look) {
                looking = false;
            } else if (at_point(first, w, pair.cur, in)) {
                const uint32_t round = i - 1, skipped = (calls - i) / round * round;
                i += skipped;
                host_calls_skipped += skipped;
                looking = still = false;
                if (i == calls) break;
            }
        }
        if (!in) {
            if (still) break;
        } else if (still && in->count > 0) {
            // Repeats of the value just taken.
            const uint32_t n = uint32_t(std::min<int64_t>(in->count, calls - i));
            in->count -= n;
            i += n - 1;
            continue;
        } else {
            iof_next_value(in);
            if (still && in->value.low == last) continue;
        }
        const uint32_t value = in ? in->value.low : 0;
        if (i > 0 && (!in || value == last)) {
            uint32_t before[host_state_words];
            std::copy(w, w + host_state_words, before);
            const pin_group pins = pair.cur;
            host_enabled_cycle(group, w, in ? &value : nullptr);
            take_conditions(group, w);
            still = std::equal(w, w + host_state_words, before) && same_pins(pins, pair.cur);
        } else {
            host_enabled_cycle(group, w, in ? &value : nullptr);
            take_conditions(group, w);
            still = false;
        }
        last = value;
    }
    copy_pins(pair);
}

} // namespace

int host_get_reg(int group, int r, uint32_t *out) {
    return per_get_reg_word(group, r, out);
}

int host_set_reg(int group, int r, const uint32_t *value) {
    if (r >= 0 && r < host_reg_count) host_write(group, r, value[0]);
    return 1;
}

void host_read_x(int group, uint32_t address, uint32_t *out, int flag) {
    const reg_group &row = per_row(group);
    uint32_t *w = per_state(group);
    switch (address - row.base) {
    case 0:
        out[0] = w[host_hcr];
        return;
    case 1:
        out[0] = w[host_hsr];
        return;
    case 3:
        out[0] = w[host_hbar];
        return;
    case 4:
        out[0] = w[host_hrx];
        if (flag == 1) {
            w[host_hsr] &= ~hsr_hrdf;
            if (w[host_isr] & isr_txde) {
                w[host_isr] |= isr_trdy;
                update(group, host_isr);
            }
        }
        return;
    default:
        break;
    }
    switch (address - row.port_reg) {
    case 2:
        out[0] = w[host_hpcr] & row.port_mask;
        break;
    case 6:
        out[0] = w[host_hddr] & row.pin_mask;
        break;
    case 7:
        out[0] = w[host_hdr] & row.pin_mask;
        break;
    default:
        break;
    }
}

int host_write_x(int group, uint32_t address, uint32_t value, int) {
    const reg_group &row = per_row(group);
    uint32_t *w = per_state(group);
    switch (address - row.base) {
    case 0:
        dsp_write(group, host_hcr, value, false);
        return 0;
    case 3:
        dsp_write(group, host_hbar, value, false);
        return 0;
    case 5:
        dsp_write(group, host_htx, value, false);
        return 0;
    default:
        break;
    }
    if (address == host_iprp_address) {
        w[host_iprp] = value & row.prio_mask;
        return 0;
    }
    switch (address - row.port_reg) {
    case 2:
        return static_cast<int>(w[host_hpcr] = value & row.port_mask);
    case 6:
        return static_cast<int>(w[host_hddr] = value & row.pin_mask);
    case 7:
        return static_cast<int>(w[host_hdr] = value & row.pin_mask);
    default:
        return 0;
    }
}

// Writes of the host's own addresses, the shared port's and IPR-P move
// its registers, modes and pins; it decodes no other address.
int host_write_quiet(int group, uint32_t address) {
    const reg_group &row = per_row(group);
    return address != host_iprp_address && address - row.base > 7 && address - row.port_reg > 7;
}

// Nothing to do while the interface is off and IPR-P keeps its
// interrupts off (irq_pending answers none then, whatever the words say).
inline bool host_asleep(const uint32_t *w) {
    return !((w[host_hpcr] & hpcr_hen) | w[host_enabled] | w[host_iprp]);
}

void host_clock(int group) {
    uint32_t *w = per_state(group);
    if (host_asleep(w) || per_clock_gated()) return;
    if (w[host_hpcr] & hpcr_hen) {
        dexp_value v;
        const bool input = iof_get_periph(group, &v) != 0;
        host_enabled_cycle(group, w, input ? &v.low : nullptr);
    } else if (w[host_enabled]) {
        // A disabled interface drives none of the pins it owned.
        w[host_enabled] = 0;
        per_io_set_accept(group, false);
        const reg_group &row = per_row(group);
        per_pins_release(row.pin_group, row.pin_mask & ~host_gpio_pins(w[host_hpcr]));
        reset_registers(group, per_reset_stop);
    }
    take_conditions(group, w);
}

// A disabled interface needs its clock only to bring the interrupt
// conditions up to date; an enabled one reads its pins in every cycle,
// which can be owed while only it sees them (enabled_idle).
uint32_t host_clock_idle(int group) {
    const uint32_t *w = per_state(group);
    if (host_asleep(w) || per_clock_gated()) return per_clock_idle;
    if ((w[host_hpcr] & hpcr_hen) || w[host_enabled] || !conditions_stand(w))
        return enabled_idle(group, w);
    if (w[host_iprp] && (w[host_cmd_cond] | w[host_rx_req] | w[host_tx_req])) per_irq_mark(group);
    return per_clock_idle;
}

// An enabled interface with IPR-P's host field off raises no request: its
// clock moves only its own registers (which a program reaches over the
// bus, after the calls are paid) and its own pins, and reads its own input
// file, so its calls may be paid in step while nothing else reads the
// pins.  Output files keep the driver running the cycles.
// (The answer is at least every countdown enabled_idle gives.)
uint32_t host_clock_quiet(int group) {
    const uint32_t *w = per_state(group);
    if (per_clock_gated() || !(w[host_hpcr] & hpcr_hen) || !w[host_enabled] || w[host_iprp])
        return host_clock_idle(group);
    return per_clock_idle - 1;
}

void host_clock_skip(int group, uint32_t calls) {
    uint32_t *w = per_state(group);
    if (calls && (w[host_hpcr] & hpcr_hen) && w[host_enabled] && !per_clock_gated()) {
        pay_enabled(group, w, calls);
        return;
    }
    for (uint32_t i = 0; i < calls && host_clock_idle(group) == 0; i++)
        host_clock(group);
}

void host_reset(int group, int kind, int32_t) {
    reset_registers(group, kind);
}

int32_t host_irq_pending(int group) {
    const uint32_t *w = per_state(group);
    if (!w[host_iprp]) return -1;
    if (w[host_cmd_cond]) return static_cast<int32_t>((w[host_cvr] << 1) & 0xff);
    int32_t vector = static_cast<int32_t>(per_row(group).vector);
    if (w[host_rx_req]) return vector;
    if (w[host_tx_req]) return vector + 2;
    return -1;
}

// Receive and transmit at the row's vector offset, and the host command at
// the vector that cvr holds after reset (a host may program another).
int host_irq_vectors(int group, int32_t *out) {
    int32_t own = static_cast<int32_t>(per_row(group).vector);
    out[0] = own;
    out[1] = own + 2;
    out[2] = static_cast<int32_t>((host_cvr_reset << 1) & 0xff);
    return 3;
}

void host_irq_ack(int group, int32_t vector) {
    uint32_t *w = per_state(group);
    int32_t own = static_cast<int32_t>(per_row(group).vector);
    if (w[host_cmd_latch] && vector == static_cast<int32_t>((w[host_cvr] << 1) & 0xff)) {
        w[host_cvr] &= ~cvr_hc;
        update(group, host_cvr);
        w[host_hsr] &= ~hsr_hcp;
        update(group, host_hsr);
        w[host_cmd_latch] = w[host_cmd_cond] = 0;
    } else if (vector == own) {
        w[host_rx_req] = 0;
    } else if (vector == own + 2) {
        w[host_tx_req] = 0;
    }
}

constexpr periph_ops per_host_ops = {
    .get_reg = host_get_reg,
    .set_reg = host_set_reg,
    .read_x = host_read_x,
    .write_x = host_write_x,
    .clock = host_clock,
    .reset = host_reset,
    .irq_pending = host_irq_pending,
    .irq_ack = host_irq_ack,
    .io_flags = 0x24,
    .state_words = host_state_words,
    .reg_count = host_reg_count,
    .reg_table = host_regs,
    .clock_idle = host_clock_idle,
    .clock_skip = host_clock_skip,
    .irq_marks = 1,
    .clock_quiet = host_clock_quiet,
    .write_quiet = host_write_quiet,
};
