// The serial engine's register side: the write paths, the status and
// receive reads of the program, the engine reset and the reset kinds, the
// interrupt requests and the I/O-file hooks (serial_engine.h).  The clock
// is in serial_clock.cpp.
#include "periph/serial_engine.h"

#include <cstring>

#include "kernel/iof.h"

namespace {

// A role the model lacks reads as 0, so callers can test bits without checking for the register
// first.
inline uint32_t word_of(const serial_model &m, const uint32_t *w, int role) {
    int r = m.word[role];
    return r >= 0 ? w[r] : 0;
}

// Zero means the port is stopped: writes then end in an engine reset, and reads of SR and RX have
// no side effects.
inline uint32_t pcr_of(const serial_model &m, const uint32_t *w) {
    return word_of(m, w, serial_pcr) & m.pcr_mask;
}

void update_sr(const serial_model &m, int group) {
    if (m.word[serial_sr] >= 0) per_reg_update(group, m.word[serial_sr]);
}

// Phase 1 with ss_last set makes the direction look as if a frame's last slot were ending. Words
// not listed here, such as ss_pairs and ss_slots, keep their old values.
void reset_side(uint32_t *s) {
    s[ss_startup] = 1;
    s[ss_gate] = 0;
    s[ss_prev_clk] = 0;
    s[ss_event] = serial_no_event;
    s[ss_phase] = 1;
    s[ss_alt] = 1;
    s[ss_last] = 1;
    s[ss_fs] = 0;
    s[ss_fs_prev] = 0;
    s[ss_detected] = 0;
    s[ss_delayed] = 0;
    s[ss_enable] = 0;
}

} // namespace

void serial_engine_reset(const serial_model &m, int group) {
    uint32_t *w = per_state(group);
    uint32_t *e = w + m.priv;
    if (m.word[serial_sr] >= 0) {
        w[m.word[serial_sr]] = 0;
        update_sr(m, group);
    }
    e[sw_tx_out] = serial_idle_value;
    e[sw_rx_shift] = serial_idle_value;
    reset_side(e + sw_tx_side);
    reset_side(e + sw_rx_side);
    e[sw_rx_suppress] = 1;
    e[sw_tsr_written] = 0;
    e[sw_skip] = 0;
    // Not in the reset's list, but a word left from before would drive STD
    // or clear a flag that no read armed since.
    e[sw_tts] = 0;
    e[sw_msb_mark] = 0;
    e[sw_lsb_mark] = 0;
    e[sw_rx_complete] = 0;
    e[sw_arm_roe] = 0;
    e[sw_arm_tue] = 0;
    // Only the two data requests survive; exception, last-slot and frame counter requests and the
    // model's own bits are dropped.
    e[sw_pending] &= sreq_rx_data | sreq_tx_data;
    // The hook runs last, so it sees the cleared state and whatever it sets stays.
    if (m.on_reset) m.on_reset(group, w);
}

void serial_reset(const serial_model &m, int group, int kind) {
    uint32_t *w = per_state(group);
    uint32_t *e = w + m.priv;
    if (kind != per_reset_stop) {
        e[sw_pending] = 0;
        // The counter words lie past the engine's block, so clearing them in a model without a TCR
        // would write beyond that block.
        if (m.word[serial_tcr] >= 0)
            for (int i = 0; i < serial_counter_words; i++)
                e[sw_tx_count + i] = 0;
        e[sw_pre] = 0;
        e[sw_mod] = 0;
        e[sw_iclk] = 0;
        // Released before PCR clears; a port sharing its pins with a
        // general-purpose port releases only those in serial function.
        const reg_group &row = per_row(group);
        // PCR bits count from the row's lowest pin, hence the shift. With a pin mask of 0x3f00, a
        // PCR of 0x05 releases 0x0500. A mask of 0 skips the bit count, which is undefined for 0.
        uint32_t mine = row.pin_mask;
        if (m.word[serial_pdr] < 0 || m.word[serial_prr] < 0)
            mine &= pcr_of(m, w) << (mine ? __builtin_ctz(mine) : 0);
        if (mine && row.pin_group >= 0 && row.pin_group < cur_dev_type->pin_group_count)
            per_pins_release(row.pin_group, mine);
        if (m.dma_tx | m.dma_rx) per_sim_control()->dma_request &= ~(m.dma_tx | m.dma_rx);
        // SR is missing from this list because the engine reset below clears it. RX, TX and the
        // counter load registers keep their contents.
        for (int role : {serial_cra, serial_crb, serial_crc, serial_pdr, serial_prr, serial_pcr}) {
            int r = m.word[role];
            if (r < 0) continue;
            w[r] = 0;
            per_reg_update(group, r);
        }
    }
    serial_engine_reset(m, group);
}

void serial_write(const serial_model &m, int group, int role, uint32_t value) {
    if (role < 0 || role >= serial_role_count) return;
    int r = m.word[role];
    if (r < 0) return;
    uint32_t *w = per_state(group);
    uint32_t *e = w + m.priv;
    const periph_ops *ops = per_ops(group);
    // A state word beyond the register table has no mask of its own and is stored whole.
    uint32_t writable =
        static_cast<uint32_t>(r) < ops->reg_count ? ops->reg_table[r].writable : 0xffffffff;
    // This must run before the store, since it needs the old CRB. A counter loads only when its
    // enable goes from 0 to 1: CRB going from 0x100 to 0x110 copies TCR into the transmit count,
    // while writing 0x110 again leaves the count running.
    if (role == serial_crb && m.word[serial_tcr] >= 0) {
        uint32_t old = w[r];
        if ((value & scrb_tce) && !(old & scrb_tce))
            e[sw_tx_count] = w[m.word[serial_tcr]] & 0xffff;
        if ((value & scrb_rce) && !(old & scrb_rce) && m.word[serial_rcr] >= 0)
            e[sw_rx_count] = w[m.word[serial_rcr]] & 0xffff;
    }
    w[r] = value & writable;
    per_reg_update(group, r);
    e[sw_touched] = 1;
    // Taken after the store, so a PCR write is judged by its new value.
    bool stopped = pcr_of(m, w) == 0;
    switch (role) {
    case serial_tsr:
        e[sw_tsr_written] = 1;
        [[fallthrough]];
    case serial_tx:
        if (m.word[serial_sr] >= 0) {
            uint32_t &sr = w[m.word[serial_sr]];
            // TDE falls at every write, but TUE only if SR was read with TUE set beforehand. An SR
            // of 0x50 becomes 0x00 when armed and 0x10 when not.
            if (e[sw_arm_tue]) {
                e[sw_arm_tue] = 0;
                sr &= ~ssr_tue;
            }
            sr &= ~ssr_tde;
            update_sr(m, group);
        }
        if (stopped) serial_engine_reset(m, group);
        break;
    case serial_pcr:
        if (stopped) serial_engine_reset(m, group);
        // Even if the port keeps running, both directions lose their latched enable and must latch
        // TE and RE again at a word start.
        e[sw_tx_side + int(ss_enable)] = 0;
        e[sw_rx_side + int(ss_enable)] = 0;
        break;
    case serial_crb:
        if (stopped) serial_engine_reset(m, group);
        // Clearing RE or TE takes effect here at once; setting one does not, as the sequencer
        // latches it later.
        if (!(w[r] & scrb_re)) e[sw_rx_side + int(ss_enable)] = 0;
        if (!(w[r] & scrb_te)) e[sw_tx_side + int(ss_enable)] = 0;
        break;
    default:
        break;
    }
}

void serial_touch(const serial_model &m, int group) {
    per_state(group)[m.priv + sw_touched] = 1;
}

void serial_write_iprp(const serial_model &m, int group, uint32_t value) {
    uint32_t *e = per_state(group) + m.priv;
    e[sw_iprp] = value & per_row(group).prio_mask;
    // Requests raised while the priority was zero are still held, so a nonzero priority has to
    // announce them now.
    if (e[sw_iprp] && e[sw_pending]) per_irq_mark(group);
}

void serial_read_sr(const serial_model &m, int group) {
    uint32_t *w = per_state(group);
    if (!pcr_of(m, w) || m.word[serial_sr] < 0) return;
    uint32_t sr = w[m.word[serial_sr]];
    uint32_t *e = w + m.priv;
    if (sr & ssr_roe) e[sw_arm_roe] = 1;
    if (sr & ssr_tue) e[sw_arm_tue] = 1;
}

// RDF falls at every read of a running port, ROE only after an SR read that saw it. An SR of 0xa0
// becomes 0x20 unarmed and 0x00 armed.
void serial_read_rx(const serial_model &m, int group) {
    uint32_t *w = per_state(group);
    if (!pcr_of(m, w) || m.word[serial_sr] < 0) return;
    uint32_t *e = w + m.priv;
    uint32_t &sr = w[m.word[serial_sr]];
    uint32_t old = sr;
    if (e[sw_arm_roe]) {
        e[sw_arm_roe] = 0;
        sr &= ~ssr_roe;
    }
    sr &= ~ssr_rdf;
    if (sr != old) update_sr(m, group);
}

// A zero priority hides the requests without dropping them.
int32_t serial_irq_pending(const serial_model &m, int group) {
    const uint32_t *e = per_state(group) + m.priv;
    if (!e[sw_iprp]) return -1;
    return per_irq_first(group, e[sw_pending], m.irqs, m.irq_count, false);
}

int serial_irq_vectors(const serial_model &m, int group, int32_t *out) {
    int n = 0;
    for (int i = 0; i < m.irq_count && n < per_irq_vectors_max; i++)
        out[n++] = static_cast<int32_t>(per_row(group).vector) + m.irqs[i].vector;
    return n;
}

// Acknowledging withdraws the request bit only; the SR flags stay as they are.
void serial_irq_ack(const serial_model &m, int group, int32_t vector) {
    uint32_t *e = per_state(group) + m.priv;
    e[sw_pending] &= ~per_irq_bit(group, vector, m.irqs, m.irq_count, false);
}

uint32_t serial_req_mask(const serial_model &m, int group) {
    uint32_t req = per_row(group).req_a;
    uint32_t sr = word_of(m, per_state(group), serial_sr);
    uint32_t two = ((sr & ssr_tde) ? 2 : 0) | ((sr & ssr_rdf) ? 1 : 0);
    // The first factor isolates the lowest set bit of req_a, which stands for RDF; the next bit up
    // stands for TDE. With req_a 0x30 and both flags set, the result is 0x10 * 3 = 0x30.
    return (req & (~req + 1)) * two;
}

// Returns 1 when the text was taken. Otherwise ext is still cleared, so a number following an idle
// slot does not inherit the idle mark.
int serial_parse_value(const char *text, iof_file *file) {
    if (strcmp(text, "idle") == 0) {
        file->value = {};
        file->value.ext = serial_idle_value;
        file->value.flags = 0x8000;
        return 1;
    }
    file->value.ext = 0;
    return 0;
}

// Returns 0 and leaves `out` alone for anything but the idle value; `out` needs room for five
// bytes.
int serial_format_value(iof_file *, const uint32_t *value, char *out) {
    if (value[0] != serial_idle_value) return 0;
    strcpy(out, "IDLE");
    return 1;
}
