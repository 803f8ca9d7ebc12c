// The `sap` serial audio port: the serial engine (serial_engine.h) without
// frame counters, with a six-pin general-purpose port, DMA requests, two
// bit-rate-multiplier constants kept as plain storage, and the SAP timer.
//
//   offset  0 bcbra  1 bcara  2 tcra  3 tclr  4 craa  5 crba  6 crca
//           7 ssisra 8 rxa    9 tsra  10 txa  11 pdra 12 prra 13 pcra
//
// CRB here:  15-8 as the engine's  2 TCE (timer count enable)  1 OF1  0 OF0
//
// The program reads offsets 0-8 and 11-13 and writes 0-6 and 9-13.
// Vectors from the row's offset: +0 receive data, +2 receive exception,
// +4 receive last slot, +6 transmit data, +8 transmit exception, +10
// transmit last slot, +12 timer rollover.  DMA requests: 8 transmit, 4
// receive.
//
// The SAP timer runs while PCR is non-zero and TCE is set: a prescale
// counter counts the clocks down from 2048 and ticks the timer at the clock
// that finds it at 0, so a tick comes every 2049 clocks.  A tick finding
// `tcra` at 0 reloads it from `tclr` and raises the rollover request (no
// enable bit); any other tick counts `tcra` down.  The counter moves
// without change marks.
//
// State block: the 14 registers, the engine's words from 14, then the
// prescale counter and a spare word (95 words).  The rollover request is
// the model's bit of the engine's pending word.
#include "periph/per_models.h"
#include "periph/serial_engine.h"
#include "periph/serial_help.h"

namespace {

enum sap_reg : int {
    sap_bcbra,
    sap_bcara,
    sap_tcra,
    sap_tclr,
    sap_craa,
    sap_crba,
    sap_crca,
    sap_ssisra,
    sap_rxa,
    sap_tsra,
    sap_txa,
    sap_pdra,
    sap_prra,
    sap_pcra,
    sap_reg_count,
};
constexpr int sap_prescale = int(sap_reg_count) + serial_engine_words;
constexpr int sap_state_words = sap_prescale + 2;
static_assert(sap_state_words == 95);

constexpr uint32_t sap_tce = 0x4;
constexpr uint32_t sap_prescale_reload = 2048;
constexpr uint32_t sreq_timer = serial_req_model;

// The program's request order: the first set bit wins.
constexpr per_irq_source sap_irqs[] = {
    {.bit = sreq_rx_exc, .vector = 2},  {.bit = sreq_rx_data, .vector = 0},
    {.bit = sreq_rx_last, .vector = 4}, {.bit = sreq_tx_exc, .vector = 8},
    {.bit = sreq_tx_last, .vector = 10}, {.bit = sreq_tx_data, .vector = 6},
    {.bit = sreq_timer, .vector = 12},
};

// Clock calls before the timer's next tick (the prescale counter's value;
// a restored word beyond the reload counts as the reload).
inline uint32_t prescale_of(const uint32_t *w) {
    uint32_t p = w[sap_prescale];
    return p > sap_prescale_reload ? sap_prescale_reload : p;
}

void sap_timer(int group, uint32_t *w) {
    if (!(w[sap_crba] & sap_tce)) return;
    uint32_t p = prescale_of(w);
    if (p) {
        w[sap_prescale] = p - 1;
        return;
    }
    w[sap_prescale] = sap_prescale_reload;
    uint32_t count = w[sap_tcra] & 0xffff;
    if (count) {
        w[sap_tcra] = count - 1;
        return;
    }
    w[sap_tcra] = w[sap_tclr] & 0xffff;
    uint32_t *e = w + sap_reg_count;
    e[sw_pending] |= sreq_timer;
    if (e[sw_iprp]) per_irq_mark(group);
}

void sap_timer_reset(int, uint32_t *w) {
    w[sap_prescale] = sap_prescale_reload;
}

uint32_t sap_timer_idle(int, const uint32_t *w) {
    return (w[sap_crba] & sap_tce) ? prescale_of(w) : per_clock_idle;
}

void sap_timer_skip(int, uint32_t *w, uint32_t calls) {
    if (w[sap_crba] & sap_tce) w[sap_prescale] = prescale_of(w) - calls;
}

constexpr serial_model sap_model = {
    .word = {sap_craa, sap_crba, sap_crca, sap_ssisra, sap_rxa, sap_tsra, sap_txa, sap_pdra,
             sap_prra, sap_pcra, -1, -1},
    .priv = sap_reg_count,
    .pcr_mask = 0xbf,
    .dma_tx = 8,
    .dma_rx = 4,
    .irqs = sap_irqs,
    .irq_count = sizeof sap_irqs / sizeof sap_irqs[0],
    .before_pins = sap_timer,
    .on_reset = sap_timer_reset,
    .own_idle = sap_timer_idle,
    .own_skip = sap_timer_skip,
};

// The role of each register; the timer and the constants have none.
constexpr int8_t sap_roles[sap_reg_count] = {
    -1,        -1,        -1,         -1,         serial_cra, serial_crb, serial_crc,
    serial_sr, serial_rx, serial_tsr, serial_tx, serial_pdr, serial_prr, serial_pcr,
};

// Address offsets the program reads and writes.
constexpr int8_t sap_read_decode[] = {sap_bcbra, sap_bcara, sap_tcra, sap_tclr, sap_craa,
                                      sap_crba,  sap_crca,  sap_ssisra, sap_rxa, -1,
                                      -1,        sap_pdra,  sap_prra, sap_pcra};
constexpr int8_t sap_write_decode[] = {sap_bcbra, sap_bcara, sap_tcra, sap_tclr, sap_craa,
                                       sap_crba,  sap_crca,  -1,       -1,       sap_tsra,
                                       sap_txa,   sap_pdra,  sap_prra, sap_pcra};

constexpr uint32_t iprp_address = 0xfffe;

void sap_write(int group, int r, uint32_t value, int) {
    if (r < 0 || r >= sap_reg_count) return;
    uint32_t *w = per_state(group);
    if (r == sap_crba && (value & sap_tce) && !(w[sap_crba] & sap_tce))
        w[sap_tcra] = w[sap_tclr] & 0xffff;
    if (sap_roles[r] >= 0) {
        serial_write(sap_model, group, sap_roles[r], value);
        return;
    }
    w[r] = value & per_ops(group)->reg_table[r].writable;
    per_reg_update(group, r);
}

int sap_get_reg(int group, int r, uint32_t *out) {
    return per_get_reg_word(group, r, out);
}

int sap_set_reg(int group, int r, const uint32_t *value) {
    return per_set_reg_routed(group, r, value, sap_write);
}

void sap_read_x(int group, uint32_t address, uint32_t *out, int flag) {
    int r = per_decode(group, address, sap_read_decode, sap_reg_count);
    if (r < 0) return;
    out[0] = per_state(group)[r];
    if (!flag) return;
    if (r == sap_ssisra) serial_read_sr(sap_model, group);
    if (r == sap_rxa) serial_read_rx(sap_model, group);
}

int sap_write_x(int group, uint32_t address, uint32_t value, int) {
    if (address == iprp_address) {
        serial_write_iprp(sap_model, group, value);
        return 0;
    }
    int r = per_decode(group, address, sap_write_decode, sap_reg_count);
    if (r >= 0) sap_write(group, r, value, 0);
    return 0;
}

void sap_clock(int group) {
    serial_clock(sap_model, group);
}

uint32_t sap_clock_idle(int group) {
    return serial_clock_idle(sap_model, group);
}

void sap_clock_skip(int group, uint32_t calls) {
    serial_clock_skip(sap_model, group, calls);
}

uint32_t sap_clock_quiet(int group) {
    return serial_clock_quiet(sap_model, group);
}

// `bcbra`, `bcara`, `tcra` and `tclr` keep their values across every kind.
void sap_reset(int group, int kind, int32_t) {
    serial_reset(sap_model, group, kind);
}

int32_t sap_irq_pending(int group) {
    return serial_irq_pending(sap_model, group);
}

void sap_irq_ack(int group, int32_t vector) {
    serial_irq_ack(sap_model, group, vector);
}

uint32_t sap_req_mask(int group) {
    return serial_req_mask(sap_model, group);
}

// ---------------------------------------------------------------- help

constexpr const char *help_sap_bcbra[] = {"SAP BRM Constant B register", nullptr};
constexpr const char *help_sap_bcara[] = {"SAP BRM Constant A register", nullptr};
constexpr const char *help_sap_tcra[] = {"SAP Timer Count Register", nullptr};
constexpr const char *help_sap_tclr[] = {"SAP Timer Count load register", nullptr};
constexpr const char *help_sap_crba[] = {"Control Register B.",
                                         "{R T R T R T R T * * * * * T O O}",
                                         "{E E L L I I E E           C F F}",
                                         "{I I I I E E               E 1 0}",
                                         "{E E E E                        }",
                                         nullptr};
constexpr const char *help_sap_pdra[] = {"SAP Port Data Register", nullptr};
constexpr const char *help_sap_prra[] = {"SAP Port Direction Register", nullptr};
constexpr const char *help_sap_pcra[] = {"SAP Port Control Register", serial_help_pcr_bits[0],
                                         serial_help_pcr_bits[1], serial_help_pcr_bits[2], nullptr};

constexpr periph_layout sap_layout[] = {
    {.reg = 0},  {.reg = 1},  {.reg = 2},  {.reg = 3},  {.reg = per_layout_column_end},
    {.reg = 4},  {.reg = 5},  {.reg = 6},  {.reg = per_layout_column_end},
    {.reg = 7},  {.reg = 8},  {.reg = 9},  {.reg = 10}, {.reg = per_layout_column_end},
    {.reg = 11}, {.reg = 12}, {.reg = 13}, {.reg = per_layout_column_end},
};

constexpr serial_topic_text sap_topic_text = serial_topic_for("SAP", "sap");
constexpr auto sap_topic_lines = serial_topic_lines<sap_topic_text>();

constexpr periph_title sap_topics[] = {
    {.name = "sap",
     .lines = sap_topic_lines.data(),
     .description = "I/O file format for sap0 sap1 peripheral"},
};

} // namespace

int sap_irq_vectors(int group, int32_t *out) {
    return serial_irq_vectors(sap_model, group, out);
}

// clang-format off
constexpr reg_desc sap_regs[] = {
    {.name = "bcbra",   .writable = 0xffff,     .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_sap_bcbra},
    {.name = "bcara",   .writable = 0xffff,     .offset = 1,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_sap_bcara},
    {.name = "tcra",    .writable = 0xffff,     .offset = 2,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_sap_tcra},
    {.name = "tclr",    .writable = 0xffff,     .offset = 3,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_sap_tclr},
    {.name = "craa",    .writable = 0xffff,     .offset = 4,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = serial_help_cra},
    {.name = "crba",    .writable = 0xff07,     .offset = 5,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_sap_crba},
    {.name = "crca",    .writable = 0xf0ff,     .offset = 6,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = serial_help_crc},
    {.name = "ssisra",  .writable = 0xff,       .offset = 7,  .init_flags = per_init_hex, .attrs = per_attr_ro8,  .help = serial_help_sr},
    {.name = "rxa",     .writable = 0xffff,     .offset = 8,  .init_flags = per_init_hex, .attrs = per_attr_ro16, .help = serial_help_rx},
    {.name = "tsra",    .writable = 0x0,        .offset = 9,  .init_flags = per_init_hex, .attrs = per_attr_ro8,  .help = serial_help_tsr},
    {.name = "txa",     .writable = 0xffff,     .offset = 10, .init_flags = per_init_hex, .attrs = per_attr_wo16, .help = serial_help_tx},
    {.name = "pdra",    .writable = 0x3f,       .offset = 11, .init_flags = per_init_hex, .attrs = per_attr_wo16, .help = help_sap_pdra},
    {.name = "prra",    .writable = 0x3f,       .offset = 12, .init_flags = per_init_hex, .attrs = per_attr_wo16, .help = help_sap_prra},
    {.name = "pcra",    .writable = 0xbf,       .offset = 13, .init_flags = per_init_hex, .attrs = per_attr_wo16, .help = help_sap_pcra},
};
// clang-format on
static_assert(sizeof sap_regs / sizeof sap_regs[0] == sap_reg_count);

extern const periph_desc per_sap_desc;

constexpr periph_module per_sap_module = {
    .layout_count = sizeof sap_layout / sizeof sap_layout[0],
    .layout = sap_layout,
    .parse_value = serial_parse_value,
    .format_value = serial_format_value,
    .input_value = nullptr,
    .desc = &per_sap_desc,
};

constexpr periph_desc per_sap_desc = {
    .topic_count = 1,
    .topics = sap_topics,
    .module = per_sap_module,
};

constexpr periph_ops per_sap_ops = {
    .get_reg = sap_get_reg,
    .set_reg = sap_set_reg,
    .read_x = sap_read_x,
    .write_x = sap_write_x,
    .clock = sap_clock,
    .reset = sap_reset,
    .irq_pending = sap_irq_pending,
    .irq_ack = sap_irq_ack,
    .io_flags = 0x2e,
    .state_words = sap_state_words,
    .reg_count = sap_reg_count,
    .reg_table = sap_regs,
    .req_mask = sap_req_mask,
    .clock_idle = sap_clock_idle,
    .clock_skip = sap_clock_skip,
    .irq_marks = 1,
    .clock_quiet = sap_clock_quiet,
};
