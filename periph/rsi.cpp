// The `rsi` serial interface: the serial engine (serial_engine.h) without
// frame counters, DMA requests or a general-purpose port of its own.  Its
// six pins belong to a general-purpose port whose control register says
// which of them the interface uses; the interface keeps its own copies of
// that port's three registers, written by the same bus writes.
//
//   offset  0 cra  1 crb  2 crc  3 rsisr  4 rx  5 tsr  6 tx
//   port register address  +0 data  +1 direction  +2 control
//
// The control word (AND the row's port mask) is the engine's PCR: bits 0-5
// put pins into serial function, bit 7 turns on the pin outputs and the
// output file, and 0 stops the engine (a write of 0 resets it).  The data
// and direction words are only kept and read back.  Where a port model
// answers the same addresses later in the group list, the program sees
// the port's answer.
//
// Vectors from the row's offset: +0 receive data, +2 receive exception,
// +4 receive last slot, +6 transmit data, +8 transmit exception, +10
// transmit last slot.
//
// State block: the 7 registers (in table order: `rx` before `rsisr`), the
// engine's words from 7, then the port data, direction and control words
// (89 words).
#include "periph/per_models.h"
#include "periph/serial_engine.h"
#include "periph/serial_help.h"

namespace {

enum rsi_reg : int {
    rsi_cra,
    rsi_crb,
    rsi_crc,
    rsi_rx,
    rsi_rsisr,
    rsi_tsr,
    rsi_tx,
    rsi_reg_count,
};
constexpr int rsi_port_data = int(rsi_reg_count) + serial_engine_words;
constexpr int rsi_port_direction = rsi_port_data + 1;
constexpr int rsi_port_control = rsi_port_data + 2;
constexpr int rsi_state_words = rsi_port_control + 1;
static_assert(rsi_state_words == 89);

// The program's request order: the first set bit wins.
constexpr per_irq_source rsi_irqs[] = {
    {.bit = sreq_rx_exc, .vector = 2},   {.bit = sreq_rx_data, .vector = 0},
    {.bit = sreq_rx_last, .vector = 4},  {.bit = sreq_tx_exc, .vector = 8},
    {.bit = sreq_tx_last, .vector = 10}, {.bit = sreq_tx_data, .vector = 6},
};

constexpr serial_model rsi_model = {
    .word = {rsi_cra, rsi_crb, rsi_crc, rsi_rsisr, rsi_rx, rsi_tsr, rsi_tx, -1, -1,
             rsi_port_control, -1, -1},
    .priv = rsi_reg_count,
    .pcr_mask = 0xbf,
    .dma_tx = 0,
    .dma_rx = 0,
    .irqs = rsi_irqs,
    .irq_count = sizeof rsi_irqs / sizeof rsi_irqs[0],
    .before_pins = nullptr,
    .on_reset = nullptr,
    .own_idle = nullptr,
    .own_skip = nullptr,
};

constexpr int8_t rsi_roles[rsi_reg_count] = {
    serial_cra, serial_crb, serial_crc, serial_rx, serial_sr, serial_tsr, serial_tx,
};

// Address offsets the program reads and writes.
constexpr int8_t rsi_read_decode[] = {rsi_cra, rsi_crb, rsi_crc, rsi_rsisr, rsi_rx};
constexpr int8_t rsi_write_decode[] = {rsi_cra, rsi_crb, rsi_crc, -1, -1, rsi_tsr, rsi_tx};

constexpr uint32_t iprp_address = 0xfffe;

void rsi_write(int group, int r, uint32_t value, int) {
    if (r < 0 || r >= rsi_reg_count) return;
    serial_write(rsi_model, group, rsi_roles[r], value);
}

// The word of the shared port at `address`, or -1.
int port_word(int group, uint32_t address) {
    const reg_group &row = per_row(group);
    uint32_t at = address - row.port_reg;
    if (!row.port_mask || at > 2) return -1;
    return rsi_port_data + int(at);
}

int rsi_get_reg(int group, int r, uint32_t *out) {
    return per_get_reg_word(group, r, out);
}

int rsi_set_reg(int group, int r, const uint32_t *value) {
    return per_set_reg_routed(group, r, value, rsi_write);
}

void rsi_read_x(int group, uint32_t address, uint32_t *out, int flag) {
    const uint32_t *w = per_state(group);
    int p = port_word(group, address);
    if (p >= 0) {
        out[0] = w[p] & (p == rsi_port_control ? per_row(group).port_mask : per_row(group).pin_mask);
        return;
    }
    int r = per_decode(group, address, rsi_read_decode, sizeof rsi_read_decode);
    if (r < 0) return;
    out[0] = w[r];
    if (!flag) return;
    if (r == rsi_rsisr) serial_read_sr(rsi_model, group);
    if (r == rsi_rx) serial_read_rx(rsi_model, group);
}

int rsi_write_x(int group, uint32_t address, uint32_t value, int) {
    if (address == iprp_address) {
        serial_write_iprp(rsi_model, group, value);
        return 0;
    }
    int p = port_word(group, address);
    if (p >= 0) {
        uint32_t *w = per_state(group);
        const reg_group &row = per_row(group);
        w[p] = value & (p == rsi_port_control ? row.port_mask : row.pin_mask);
        if (p == rsi_port_control) {
            // The latched enables stay as they are.
            serial_touch(rsi_model, group);
            if (!w[p]) serial_engine_reset(rsi_model, group);
        }
        return 0;
    }
    int r = per_decode(group, address, rsi_write_decode, sizeof rsi_write_decode);
    if (r >= 0) rsi_write(group, r, value, 0);
    return 0;
}

// The copies of the port's data and direction words are only kept; the
// control word is the engine's PCR.
int rsi_write_quiet(int group, uint32_t address) {
    if (address == iprp_address) return 0;
    int p = port_word(group, address);
    if (p >= 0) return p != rsi_port_control;
    return per_decode(group, address, rsi_write_decode, sizeof rsi_write_decode) < 0;
}

void rsi_clock(int group) {
    serial_clock(rsi_model, group);
}

uint32_t rsi_clock_idle(int group) {
    return serial_clock_idle(rsi_model, group);
}

void rsi_clock_skip(int group, uint32_t calls) {
    serial_clock_skip(rsi_model, group, calls);
}

uint32_t rsi_clock_quiet(int group) {
    return serial_clock_quiet(rsi_model, group);
}

void rsi_reset(int group, int kind, int32_t) {
    serial_reset(rsi_model, group, kind);
    if (kind == per_reset_stop) return;
    uint32_t *w = per_state(group);
    w[rsi_port_data] = 0;
    w[rsi_port_direction] = 0;
}

int32_t rsi_irq_pending(int group) {
    return serial_irq_pending(rsi_model, group);
}

void rsi_irq_ack(int group, int32_t vector) {
    serial_irq_ack(rsi_model, group, vector);
}

uint32_t rsi_req_mask(int group) {
    return serial_req_mask(rsi_model, group);
}

// ---------------------------------------------------------------- help

constexpr const char *help_rsi_crb[] = {"Control Register B.",
                                        "{R T R T R T R T * * * * * * O O}",
                                        "{E E L L I I E E             F F}",
                                        "{I I I I E E                 1 0}",
                                        "{E E E E                        }",
                                        nullptr};

constexpr periph_layout rsi_layout[] = {
    {.reg = 0}, {.reg = 4}, {.reg = 3}, {.reg = per_layout_column_end},
    {.reg = 1}, {.reg = 5}, {.reg = 6}, {.reg = per_layout_column_end},
    {.reg = 2}, {.reg = per_layout_column_end},
};

constexpr serial_topic_text rsi_topic_text = serial_topic_for("RSI", "rsi");
constexpr auto rsi_topic_lines = serial_topic_lines<rsi_topic_text>();

constexpr periph_title rsi_topics[] = {
    {.name = "rsi",
     .lines = rsi_topic_lines.data(),
     .description = "I/O file format for rsi0 rsi1 peripheral"},
};

} // namespace

int rsi_irq_vectors(int group, int32_t *out) {
    return serial_irq_vectors(rsi_model, group, out);
}

// clang-format off
constexpr reg_desc rsi_regs[] = {
    {.name = "cra",    .writable = 0xffff,     .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = serial_help_cra},
    {.name = "crb",    .writable = 0xff03,     .offset = 1,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_rsi_crb},
    {.name = "crc",    .writable = 0xf0ff,     .offset = 2,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = serial_help_crc},
    {.name = "rx",     .writable = 0xffff,     .offset = 4,  .init_flags = per_init_hex, .attrs = per_attr_ro16, .help = serial_help_rx},
    {.name = "rsisr",  .writable = 0xff,       .offset = 3,  .init_flags = per_init_hex, .attrs = per_attr_ro8,  .help = serial_help_sr},
    {.name = "tsr",    .writable = 0x0,        .offset = 5,  .init_flags = per_init_hex, .attrs = per_attr_ro8,  .help = serial_help_tsr},
    {.name = "tx",     .writable = 0xffff,     .offset = 6,  .init_flags = per_init_hex, .attrs = per_attr_wo16, .help = serial_help_tx},
};
// clang-format on
static_assert(sizeof rsi_regs / sizeof rsi_regs[0] == rsi_reg_count);

extern const periph_desc per_rsi_desc;

constexpr periph_module per_rsi_module = {
    .layout_count = sizeof rsi_layout / sizeof rsi_layout[0],
    .layout = rsi_layout,
    .parse_value = serial_parse_value,
    .format_value = serial_format_value,
    .input_value = nullptr,
    .desc = &per_rsi_desc,
};

constexpr periph_desc per_rsi_desc = {
    .topic_count = 1,
    .topics = rsi_topics,
    .module = per_rsi_module,
};

constexpr periph_ops per_rsi_ops = {
    .get_reg = rsi_get_reg,
    .set_reg = rsi_set_reg,
    .read_x = rsi_read_x,
    .write_x = rsi_write_x,
    .clock = rsi_clock,
    .reset = rsi_reset,
    .irq_pending = rsi_irq_pending,
    .irq_ack = rsi_irq_ack,
    .io_flags = 0x2e,
    .state_words = rsi_state_words,
    .reg_count = rsi_reg_count,
    .reg_table = rsi_regs,
    .req_mask = rsi_req_mask,
    .clock_idle = rsi_clock_idle,
    .clock_skip = rsi_clock_skip,
    .irq_marks = 1,
    .clock_quiet = rsi_clock_quiet,
    .write_quiet = rsi_write_quiet,
};
