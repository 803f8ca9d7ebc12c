// Register tables, window layouts, help topics and operations tables of
// the block movers between a peripheral data register and internal Y
// memory: the `dma` channel (dma.cpp) and its simpler sister `dpd`
// (dpd.cpp).
#include <array>
#include <cstddef>

#include "periph/dma_model.h"
#include "periph/per_models.h"

namespace {

// Read each column downward for one bit, from bit 7 at the left to bit 0 at the right: the fourth
// column spells PDA, bit 4, and the last PKE, bit 0. The three starred columns are bits 7 to 5,
// which the writable mask 0x1f in `dma_regs` leaves out. The nullptr ends the list, since no
// length goes with it.
constexpr const char *help_dma_dcrb[] = {"Dpd Control Register A (DCRB)",
                                         "{* * * P P P P P}",
                                         "{      D P P B K}",
                                         "{      A M M O E}",
                                         "{        1 0    }",
                                         nullptr};
// A register without named bits needs only its heading and the closing nullptr.
constexpr const char *help_dma_dtor[] = {"DMA Time Out Register (DTOR)", nullptr};
constexpr const char *help_dma_dbsr[] = {"DMA Buffer Size Register (DBSR)", nullptr};
constexpr const char *help_dma_dwcr[] = {"DMA Word Count Register (DWCR)", nullptr};
constexpr const char *help_dma_dacn[] = {"DMA Address Counter (DACN)", nullptr};
constexpr const char *help_dma_dbar[] = {"DMA Base Address Register (DBAR)", nullptr};
// The control register's bits, shared by `dcra` and `dpd`'s `dcr`.
constexpr const char *dcr_bits[] = {
    "{D T W T D * P P P P P P P P P P}", "{P E C C A   R R R A A A A A A A}",
    "{E   I I U   Q Q Q 6 5 4 3 2 1 0}", "{    E E T   2 1 0              }",
    "{        O                      }",
};
// Only the heading belongs to this list; the five rows are the same strings `help_dpd_dcr` uses,
// so an edit in `dcr_bits` shows in both channels, and an added row must be entered in both lists.
// The star in the sixth column is bit 10, the bit that the mask 0xfffffbff clears.
constexpr const char *help_dma_dcra[] = {"Dpd Control Register A (DCR)", dcr_bits[0], dcr_bits[1],
                                         dcr_bits[2], dcr_bits[3], dcr_bits[4], nullptr};

// The numbers are row indexes into `dma_regs`: dcrb to dwcr fill the first column, dacn to dcra
// the second. Inserting or moving a register row means renumbering here.
constexpr periph_layout dma_layout[] = {
    {.reg = 0},
    {.reg = 1},
    {.reg = 2},
    {.reg = 3},
    {.reg = per_layout_column_end},
    {.reg = 4},
    {.reg = 5},
    {.reg = 6},
    {.reg = per_layout_column_end},
};

constexpr const char *help_dpd_dtor[] = {"DPD Time Out Register (DTOR)", nullptr};
constexpr const char *help_dpd_dbsr[] = {"DPD Buffer Size Register (DBSR)", nullptr};
constexpr const char *help_dpd_dwcr[] = {"DPD Word Count Register (DWCR)", nullptr};
constexpr const char *help_dpd_dacn[] = {"DPD Address Counter (DACN)", nullptr};
constexpr const char *help_dpd_dbar[] = {"DPD Base Address Register (DBAR)", nullptr};
constexpr const char *help_dpd_dcr[] = {"Dpd Control Register (DCR)", dcr_bits[0], dcr_bits[1],
                                        dcr_bits[2], dcr_bits[3], dcr_bits[4], nullptr};

// Without dcrb each number is one lower than in `dma_layout`, and both columns hold three
// registers.
constexpr periph_layout dpd_layout[] = {
    {.reg = 0}, {.reg = 1}, {.reg = 2}, {.reg = per_layout_column_end},
    {.reg = 3}, {.reg = 4}, {.reg = 5}, {.reg = per_layout_column_end},
};

} // namespace

// clang-format off
constexpr reg_desc dma_regs[] = {
    {.name = "dcrb",  .writable = 0x1f,       .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_dma_dcrb},
    {.name = "dtor",  .writable = 0xff,       .offset = 1,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_dma_dtor},
    {.name = "dbsr",  .writable = 0xffff,     .offset = 2,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_dma_dbsr},
    {.name = "dwcr",  .writable = 0xffff,     .offset = 3,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_dma_dwcr},
    {.name = "dacn",  .writable = 0xffff,     .offset = 4,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_dma_dacn},
    {.name = "dbar",  .writable = 0xffff,     .offset = 5,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_dma_dbar},
    {.name = "dcra",  .writable = 0xfffffbff, .offset = 6,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_dma_dcra},
};

// The row order must stay that of the `w_` constants in dpd.cpp, whose `decode` takes address
// minus base directly as the register number. The mask 0xffff of dacn does not open it to the
// program: `dpd_write_x` drops such a write before it reaches `dma_write_reg`.
constexpr reg_desc dpd_regs[] = {
    {.name = "dtor",  .writable = 0xff,       .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_dpd_dtor},
    {.name = "dbsr",  .writable = 0xffff,     .offset = 1,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_dpd_dbsr},
    {.name = "dwcr",  .writable = 0xffff,     .offset = 2,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_dpd_dwcr},
    {.name = "dacn",  .writable = 0xffff,     .offset = 3,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_dpd_dacn},
    {.name = "dbar",  .writable = 0xffff,     .offset = 4,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_dpd_dbar},
    {.name = "dcr",   .writable = 0xfffffbff, .offset = 5,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_dpd_dcr},
};
// clang-format on

// ---------------------------------------------------------------- help topics

namespace {

// The topic of both channels; "DMA" after the heading line names the
// module and becomes "DPD" in `dpd`'s topic.
constexpr const char *dma_topic_model[] = {
    "DSP PERIPHERALS DMA",
    "",
    "The DMA module is an on-chip peripheral that moves data between",
    "internal memory and internal I/O without intervention of the DSP",
    "program.  It works over its own address and data buses, so the",
    "program runs on while a block is moved.  Software allocates its one",
    "channel to one of four peripheral channels with PRQ: bbp receive",
    "(0), bbp transmit (1), sap receive (2) or sap transmit (3).  All DMA",
    "registers are memory-mapped in the internal I/O space.",
    "",
    "A block of DBSR + 1 words moves between the peripheral register at",
    "$FF80 + PA and Y memory from DBAR, one word per service request;",
    "DACN holds the address of the last word moved.  The end of a block",
    "requests the terminal-count interrupt (TCIE); the word-count",
    "interrupt (WCIE) comes when the words left equal DWCR.  With DAUTO",
    "the DMA starts the block again, otherwise it clears TE.",
};
constexpr size_t dma_topic_line_count = sizeof dma_topic_model / sizeof dma_topic_model[0];
// This size includes the terminating zero, so a topic line keeps at most 71 characters and the
// rest is cut without an error.
constexpr size_t dma_topic_width = 72;

// The characters are held by value, so a constexpr function can build and return the whole text.
struct dma_topic_text {
    char line[dma_topic_line_count][dma_topic_width];
};

constexpr dma_topic_text dma_topic_for(const char *name) {
    // Zero filling supplies the terminators, as the loop below copies none.
    dma_topic_text t{};
    for (size_t i = 0; i < dma_topic_line_count; i++) {
        const char *src = dma_topic_model[i];
        for (size_t k = 0; src[k] && k + 1 < dma_topic_width; k++) {
            // The tests must stay in this order: each later character is read only after the one
            // before it matched, so the lookahead cannot pass the end of the string.
            bool module = i > 0 && src[k] == 'D' && src[k + 1] == 'M' && src[k + 2] == 'A';
            t.line[i][k] = src[k];
            if (module) {
                for (int j = 0; j < 3; j++)
                    t.line[i][k + j] = name[j];
                // Together with the loop's own step this passes all three letters; otherwise "M"
                // and "A" would be copied back over the new name.
                k += 2;
            }
        }
    }
    return t;
}

// The text is a template argument by reference, which requires an object with static storage; the
// returned pointers therefore stay valid.
template <const dma_topic_text &text>
constexpr std::array<const char *, dma_topic_line_count + 1> dma_topic_lines() {
    // The one element beyond the text lines is never assigned and stays null, ending the list as
    // in the register help.
    std::array<const char *, dma_topic_line_count + 1> lines{};
    for (size_t i = 0; i < dma_topic_line_count; i++)
        lines[i] = text.line[i];
    return lines;
}

// Here the name replaces itself, so the text equals the model.
constexpr dma_topic_text dma_text = dma_topic_for("DMA");
constexpr auto dma_lines = dma_topic_lines<dma_text>();
constexpr dma_topic_text dpd_text = dma_topic_for("DPD");
constexpr auto dpd_lines = dma_topic_lines<dpd_text>();

constexpr periph_title dma_topics[] = {
    {.name = "dma", .lines = dma_lines.data(), .description = "DSP PERIPHERALS DMA"},
};
// The description repeats the heading, which `dma_topic_for` leaves unchanged for this channel
// too.
constexpr periph_title dpd_topics[] = {
    {.name = "dpd", .lines = dpd_lines.data(), .description = "DSP PERIPHERALS DMA"},
};

} // namespace

// ---------------------------------------------------------------- descriptors

extern const periph_desc per_dma_desc;
// Module and descriptor refer to each other, so the descriptor's address is needed before its
// definition. The extern declaration also gives the constexpr object external linkage, which it
// would otherwise lack.
extern const periph_desc per_dpd_desc;

// The layout count includes the column-end entries: 9 for seven registers.
constexpr periph_module per_dma_module = {
    .layout_count = sizeof dma_layout / sizeof dma_layout[0],
    .layout = dma_layout,
    .parse_value = nullptr,
    .format_value = nullptr,
    .input_value = nullptr,
    .desc = &per_dma_desc,
};

constexpr periph_desc per_dma_desc = {.topic_count = 1, .topics = dma_topics, .module = per_dma_module};

constexpr periph_module per_dpd_module = {
    .layout_count = sizeof dpd_layout / sizeof dpd_layout[0],
    .layout = dpd_layout,
    .parse_value = nullptr,
    .format_value = nullptr,
    .input_value = nullptr,
    .desc = &per_dpd_desc,
};

// The topic count is written by hand and must follow the size of `dpd_topics`.
constexpr periph_desc per_dpd_desc = {.topic_count = 1, .topics = dpd_topics, .module = per_dpd_module};

constexpr periph_ops per_dma_ops = {
    .get_reg = dma_get_reg,
    .set_reg = dma_set_reg,
    .read_x = dma_read_x,
    .write_x = dma_write_x,
    .clock = dma_clock,
    .reset = dma_reset,
    .irq_pending = dma_irq_pending,
    .irq_ack = dma_irq_ack,
    .io_flags = 0x24,
    .state_words = 29,
    .reg_count = sizeof dma_regs / sizeof dma_regs[0],
    .reg_table = dma_regs,
    .req_mask = nullptr,
    .read_y = dma_read_y,
    .write_y = dma_write_y,
    .clock_idle = dma_clock_idle,
    .clock_skip = dma_clock_skip,
    .irq_marks = 1,
};

// Register access for the debugger is shared with `dma`, so a change to `dma_get_reg` or
// `dma_set_reg` affects both channels. The idle and skip functions work as a pair:
// `dpd_clock_skip` asks `dpd_clock_idle` how many calls may be passed over and runs any larger
// number one by one. No Y space handlers are set, unlike in `per_dma_ops`.
constexpr periph_ops per_dpd_ops = {
    .get_reg = dma_get_reg,
    .set_reg = dma_set_reg,
    .read_x = dpd_read_x,
    .write_x = dpd_write_x,
    .clock = dpd_clock,
    .reset = dpd_reset,
    .irq_pending = dpd_irq_pending,
    .irq_ack = dpd_irq_ack,
    .io_flags = 0x24,
    .state_words = 25,
    .reg_count = sizeof dpd_regs / sizeof dpd_regs[0],
    .reg_table = dpd_regs,
    .req_mask = nullptr,
    .clock_idle = dpd_clock_idle,
    .clock_skip = dpd_clock_skip,
    .irq_marks = 1,
};
