// The `bbp` baseband port: the serial engine (serial_engine.h) with two
// frame counters, a six-pin general-purpose port and DMA requests.
//
//   offset  0 rcrb  1 tcrb  2 crab  3 crbb  4 crcb  5 bbpsrb  6 rxb
//           7 tsrb  8 txb   9 pdrb  10 prrb 11 pcrb
//
// The program reads offsets 0-6 and 9-11 (TSR and TX are write-only) and
// writes 0-4 and 7-11.  Vectors from the row's offset: +0 receive data,
// +2 receive exception, +4 receive last slot, +6 receive frame counter,
// +8 transmit data, +10 transmit exception, +12 transmit last slot, +14
// transmit frame counter.  DMA requests: 2 transmit, 1 receive.
//
// State block: the 12 registers, the engine's words from 12 and the frame
// counters after them (97 words).
#include "periph/per_models.h"
#include "periph/serial_engine.h"
#include "periph/serial_help.h"

namespace {

// Adapts the shared serial engine to this port's register map: the functions here turn addresses
// into register numbers and numbers into engine roles, and the engine does the serial work on the
// group's state block. A program write passes through the write decode table, then bbp_write and
// bbp_roles, before it reaches serial_write; a read takes its word straight from the state block
// and then tells the engine if status or receive data was read. The numbers below serve at once as
// address offsets, state word indexes and positions in bbp_roles and bbp_regs, so a register
// cannot be moved in one place alone.
enum bbp_reg : int {
    bbp_rcrb,
    bbp_tcrb,
    bbp_crab,
    bbp_crbb,
    bbp_crcb,
    bbp_bbpsrb,
    bbp_rxb,
    bbp_tsrb,
    bbp_txb,
    bbp_pdrb,
    bbp_prrb,
    bbp_pcrb,
    // Not a register: it counts the 12 above and is also the index of the first engine word,
    // passed to the engine as .priv.
    bbp_reg_count,
};
// The three parts lie end to end, so 97 - 12 leaves 85 words for the engine and the counters. The
// assertion below stops the build if either size changes unnoticed.
constexpr int bbp_state_words = int(bbp_reg_count) + serial_engine_words + serial_counter_words;
static_assert(bbp_state_words == 97);

// The program's request order: the first set bit wins.
constexpr per_irq_source bbp_irqs[] = {
    {.bit = sreq_rx_exc, .vector = 2},  {.bit = sreq_rx_data, .vector = 0},
    {.bit = sreq_rx_fc, .vector = 6},   {.bit = sreq_rx_last, .vector = 4},
    {.bit = sreq_tx_exc, .vector = 10}, {.bit = sreq_tx_last, .vector = 12},
    {.bit = sreq_tx_data, .vector = 8}, {.bit = sreq_tx_fc, .vector = 14},
};

// The .word list gives register numbers in the engine's order, starting with crab and ending with
// rcrb, not in address order; bbp_roles holds the way back, and the two must agree. The mask $bf
// leaves out bit 6, as does the writable mask of pcrb. The null hooks mean that this port adds no
// steps of its own to the engine's.
constexpr serial_model bbp_model = {
    .word = {bbp_crab, bbp_crbb, bbp_crcb, bbp_bbpsrb, bbp_rxb, bbp_tsrb, bbp_txb, bbp_pdrb,
             bbp_prrb, bbp_pcrb, bbp_tcrb, bbp_rcrb},
    .priv = bbp_reg_count,
    .pcr_mask = 0xbf,
    .dma_tx = 2,
    .dma_rx = 1,
    .irqs = bbp_irqs,
    .irq_count = sizeof bbp_irqs / sizeof bbp_irqs[0],
    .before_pins = nullptr,
    .on_reset = nullptr,
    .own_idle = nullptr,
    .own_skip = nullptr,
};

// The role of each register.
constexpr int8_t bbp_roles[bbp_reg_count] = {
    serial_rcr, serial_tcr, serial_cra, serial_crb, serial_crc, serial_sr,
    serial_rx,  serial_tsr, serial_tx,  serial_pdr, serial_prr, serial_pcr,
};

// Address offsets the program reads and writes.
constexpr int8_t bbp_read_decode[] = {bbp_rcrb, bbp_tcrb, bbp_crab, bbp_crbb, bbp_crcb, bbp_bbpsrb,
                                      bbp_rxb,  -1,       -1,       bbp_pdrb, bbp_prrb, bbp_pcrb};
// A -1 closes an offset to program writes. Offsets 5 and 6 (bbpsrb and rxb) are closed here, while
// 7 and 8 are open, the reverse of the read table.
constexpr int8_t bbp_write_decode[] = {bbp_rcrb, bbp_tcrb, bbp_crab, bbp_crbb, bbp_crcb, -1,
                                       -1,       bbp_tsrb, bbp_txb,  bbp_pdrb, bbp_prrb, bbp_pcrb};

// An absolute X address, not an offset from the group's base.
constexpr uint32_t iprp_address = 0xfffe;

// Program writes and debugger writes meet here. The engine is given a role, not a register number:
// txb, number 8, goes on as serial_tx. The unnamed last parameter is unused and keeps the
// signature that per_set_reg_routed is handed.
void bbp_write(int group, int r, uint32_t value, int) {
    // Guards the index into bbp_roles, which has entries 0 to 11 only.
    if (r < 0 || r >= bbp_reg_count) return;
    serial_write(bbp_model, group, bbp_roles[r], value);
}

// Works by register number, without the read decode table, and calls neither serial_read_sr nor
// serial_read_rx, which a flagged program read does.
int bbp_get_reg(int group, int r, uint32_t *out) {
    return per_get_reg_word(group, r, out);
}

// Hands bbp_write over as the write routine, so a debugger write can act on the engine just as a
// program write does. bbif_set_reg differs here: it stores the value directly.
int bbp_set_reg(int group, int r, const uint32_t *value) {
    return per_set_reg_routed(group, r, value, bbp_write);
}

// An address that decodes to nothing, such as offset 7 or 8, leaves out[0] as the caller had it.
void bbp_read_x(int group, uint32_t address, uint32_t *out, int flag) {
    int r = per_decode(group, address, bbp_read_decode, bbp_reg_count);
    if (r < 0) return;
    // The word is taken before the engine hears of the read, so the caller gets the value from
    // before any change the calls below make.
    out[0] = per_state(group)[r];
    // With a zero flag the read is a plain look at the register and the engine is not told of it.
    if (!flag) return;
    if (r == bbp_bbpsrb) serial_read_sr(bbp_model, group);
    if (r == bbp_rxb) serial_read_rx(bbp_model, group);
}

// Returns 0 on every path, also for an address that is not decoded or is closed to writes.
int bbp_write_x(int group, uint32_t address, uint32_t value, int) {
    // Tested before decoding because this address is fixed and does not depend on the group's
    // base. The value goes to the engine whole, without passing bbp_write.
    if (address == iprp_address) {
        serial_write_iprp(bbp_model, group, value);
        return 0;
    }
    int r = per_decode(group, address, bbp_write_decode, bbp_reg_count);
    if (r >= 0) bbp_write(group, r, value, 0);
    return 0;
}

void bbp_clock(int group) {
    serial_clock(bbp_model, group);
}

uint32_t bbp_clock_idle(int group) {
    return serial_clock_idle(bbp_model, group);
}

// Takes the number of owed clock calls and lets the engine account for them; bbif_clock_skip
// instead loops over its own clock function.
void bbp_clock_skip(int group, uint32_t calls) {
    serial_clock_skip(bbp_model, group, calls);
}

uint32_t bbp_clock_quiet(int group) {
    return serial_clock_quiet(bbp_model, group);
}

// The kind of reset is passed on to the engine; the third argument is ignored.
void bbp_reset(int group, int kind, int32_t) {
    serial_reset(bbp_model, group, kind);
}

int32_t bbp_irq_pending(int group) {
    return serial_irq_pending(bbp_model, group);
}

void bbp_irq_ack(int group, int32_t vector) {
    serial_irq_ack(bbp_model, group, vector);
}

// The model's request values are separate bits, 2 for transmit and 1 for receive, so both fit in
// one mask as 3.
uint32_t bbp_req_mask(int group) {
    return serial_req_mask(bbp_model, group);
}

// ---------------------------------------------------------------- help

constexpr const char *help_bbp_rcrb[] = {"BBP Rx Counter Load reg", nullptr};
constexpr const char *help_bbp_tcrb[] = {"BBP Tx Counter Load reg", nullptr};
// Names read downwards from bit 15 at the left. The two starred columns are bits 3 and 2, the same
// bits that the writable mask $fff3 of crbb leaves out.
constexpr const char *help_bbp_crbb[] = {"Control Register B.",
                                         "{R T R T R T R T R T R T * * O O}",
                                         "{E E L L I I E E C C C C     F F}",
                                         "{I I I I E E     I I E E     1 0}",
                                         "{E E E E         E E            }",
                                         nullptr};
constexpr const char *help_bbp_pdrb[] = {"BBP GPIO Data Register", nullptr};
constexpr const char *help_bbp_prrb[] = {"BBP GPIO Direction Register", nullptr};
// Only the title belongs to this port; the three rows of bit names are shared with the serial
// help. The nullptr has to be added here because the rows are taken one by one.
constexpr const char *help_bbp_pcrb[] = {"BBP Port Control Register", serial_help_pcr_bits[0],
                                         serial_help_pcr_bits[1], serial_help_pcr_bits[2], nullptr};

// Numbers and address offsets are equal in this port, unlike in bbif. Each column holds four
// registers and an end mark, which makes 15 entries, and the module's count includes the marks.
constexpr periph_layout bbp_layout[] = {
    {.reg = 0}, {.reg = 2}, {.reg = 3},  {.reg = 4},  {.reg = per_layout_column_end},
    {.reg = 5}, {.reg = 6}, {.reg = 7},  {.reg = 8},  {.reg = per_layout_column_end},
    {.reg = 1}, {.reg = 9}, {.reg = 10}, {.reg = 11}, {.reg = per_layout_column_end},
};

// Used as a template argument on the next line, so it has to remain a constant expression.
constexpr serial_topic_text bbp_topic_text = serial_topic_for("BBP", "bbp");
// Kept as a namespace-scope object because bbp_topics stores only the pointer from data(), which
// must stay valid as long as the topic does.
constexpr auto bbp_topic_lines = serial_topic_lines<bbp_topic_text>();

constexpr periph_title bbp_topics[] = {
    {.name = "bbp",
     .lines = bbp_topic_lines.data(),
     .description = "I/O file format for bbp0 bbp1 peripheral"},
};

} // namespace

// No field of per_bbp_ops holds this function, so it stands outside the unnamed namespace, where
// it can be called by name.
int bbp_irq_vectors(int group, int32_t *out) {
    return serial_irq_vectors(bbp_model, group, out);
}

// clang-format off
constexpr reg_desc bbp_regs[] = {
    {.name = "rcrb",    .writable = 0xffff,     .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_bbp_rcrb},
    {.name = "tcrb",    .writable = 0xffff,     .offset = 1,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_bbp_tcrb},
    {.name = "crab",    .writable = 0xffff,     .offset = 2,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = serial_help_cra},
    {.name = "crbb",    .writable = 0xfff3,     .offset = 3,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_bbp_crbb},
    {.name = "crcb",    .writable = 0xf0ff,     .offset = 4,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = serial_help_crc},
    {.name = "bbpsrb",  .writable = 0xff,       .offset = 5,  .init_flags = per_init_hex, .attrs = per_attr_ro8,  .help = serial_help_sr},
    {.name = "rxb",     .writable = 0xffff,     .offset = 6,  .init_flags = per_init_hex, .attrs = per_attr_ro16, .help = serial_help_rx},
    {.name = "tsrb",    .writable = 0x0,        .offset = 7,  .init_flags = per_init_hex, .attrs = per_attr_ro8,  .help = serial_help_tsr},
    {.name = "txb",     .writable = 0xffff,     .offset = 8,  .init_flags = per_init_hex, .attrs = per_attr_wo16, .help = serial_help_tx},
    {.name = "pdrb",    .writable = 0x3f,       .offset = 9,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_bbp_pdrb},
    {.name = "prrb",    .writable = 0x3f,       .offset = 10, .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_bbp_prrb},
    {.name = "pcrb",    .writable = 0xbf,       .offset = 11, .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_bbp_pcrb},
};
// clang-format on
static_assert(sizeof bbp_regs / sizeof bbp_regs[0] == bbp_reg_count);

// Lets the module take the descriptor's address before the descriptor is defined, and gives the
// constexpr definition below external linkage.
extern const periph_desc per_bbp_desc;

// Parsing and formatting of values go to the shared serial routines.
constexpr periph_module per_bbp_module = {
    .layout_count = sizeof bbp_layout / sizeof bbp_layout[0],
    .layout = bbp_layout,
    .parse_value = serial_parse_value,
    .format_value = serial_format_value,
    .input_value = nullptr,
    .desc = &per_bbp_desc,
};

// The topic count is a literal and has to be kept in step with bbp_topics.
constexpr periph_desc per_bbp_desc = {
    .topic_count = 1,
    .topics = bbp_topics,
    .module = per_bbp_module,
};

// Designated initialisers must follow the order in which periph_ops declares its fields, so a new
// entry cannot go just anywhere. state_words has to cover the registers, the engine words and the
// counters, since the engine works from .priv onwards in the same block.
constexpr periph_ops per_bbp_ops = {
    .get_reg = bbp_get_reg,
    .set_reg = bbp_set_reg,
    .read_x = bbp_read_x,
    .write_x = bbp_write_x,
    .clock = bbp_clock,
    .reset = bbp_reset,
    .irq_pending = bbp_irq_pending,
    .irq_ack = bbp_irq_ack,
    .io_flags = 0x2e,
    .state_words = bbp_state_words,
    .reg_count = bbp_reg_count,
    .reg_table = bbp_regs,
    .req_mask = bbp_req_mask,
    .clock_idle = bbp_clock_idle,
    .clock_skip = bbp_clock_skip,
    .irq_marks = 1,
    .clock_quiet = bbp_clock_quiet,
};
