// Register table, Register window layout and help topic of the `dsc`
// serial link: the DSP's registers first, then the controller's, which
// have no DSP address (the controller reaches them through the instance's
// input file).  The behaviour is in dsc.cpp.
#include "periph/dsc.h"
#include "periph/per_models.h"

namespace {

// These constants describe the link's registers to the code that names, lays out and documents
// them; nothing here changes at run time. A register is known throughout by its index in dsc_regs,
// which has to agree with the dsc_word enumeration: the help texts follow that order, and the
// layout refers to the same indices. The module record joins the layout to the two input-file
// functions, and the descriptor joins the module to the help topic. Each text is a list of lines
// closed by a null pointer, since no length is stored with it.
constexpr const char *help_dsc_drxh[] = {"DSC RX HeaderB Register", nullptr};
constexpr const char *help_dsc_drd0[] = {"DSC Transmit data 0 register", nullptr};
constexpr const char *help_dsc_drd1[] = {"DSC Transmit data 2 register", nullptr};
constexpr const char *help_dsc_drd2[] = {"DSC Transmit data 2 register", nullptr};
constexpr const char *help_dsc_dtxh[] = {"DSC TX HeaderB Register", nullptr};
constexpr const char *help_dsc_dtd0[] = {"DSC Transmit data 0 register", nullptr};
constexpr const char *help_dsc_dtd1[] = {"DSC Transmit data 1 register", nullptr};
// Last of the DSP's registers. For these eight the table offset equals the index, so dtd2, with
// offset 7, sits at X:$FFE8 + 7 = X:$FFEF.
constexpr const char *help_dsc_dtd2[] = {"DSC Transmit data 2 register", nullptr};
// From here on the address exists only in the text: all ten controller rows of dsc_regs have
// offset 0, so the offset cannot tell them apart. The address follows from the index instead, as
// twice the distance from dsc_first_ctrl_reg; moving a row would change its address.
constexpr const char *help_dsc_ctrl3[] = {"Arm Control Register 3. Address: 0h. 16 bit r/w.",
                                          nullptr};
constexpr const char *help_dsc_stat1[] = {"Arm Status Register 1. Address: 2h", nullptr};
constexpr const char *help_dsc_ctrl2[] = {"Arm Control Register 2. Address: 4h", nullptr};
constexpr const char *help_dsc_stat0[] = {"Arm Status Registers 0: Address: 6h", nullptr};
constexpr const char *help_dsc_ctrl1[] = {"Arm Control Register 1. Address: 8h", nullptr};
constexpr const char *help_dsc_ctrl0[] = {"Arm Control Register 0. Address: Ah", nullptr};
constexpr const char *help_dsc_head[] = {"Arm RX/TX HeaderA. Address: Ch", nullptr};
// The controller's data words run downwards, unlike the DSP's: data word n is register 17 - n
// here, but 1 + n for receive and 5 + n for transmit on the DSP side.
constexpr const char *help_dsc_data2[] = {"Arm RX/TX DataA 2 (MSB). Address: Eh", nullptr};
constexpr const char *help_dsc_data1[] = {"Arm RX/TX DataA 1. Address: 10h ", nullptr};
// The address is hexadecimal: 12h is 18, half of that is 9, and 8 + 9 = 17, the last index below
// dsc_reg_count.
constexpr const char *help_dsc_data0[] = {"Arm RX/TX DataA 0 (LSB). Address: 12h", nullptr};

// Each entry is an index into dsc_regs or a marker that closes a column, the last column included.
// The four columns hold 4, 4, 5 and 5 registers, which together show all 18 once.
constexpr periph_layout dsc_layout[] = {
    {.reg = 0},
    {.reg = 1},
    {.reg = 2},
    {.reg = 3},
    {.reg = per_layout_column_end},
    {.reg = 4},
    {.reg = 5},
    {.reg = 6},
    {.reg = 7},
    {.reg = per_layout_column_end},
    {.reg = 8},
    {.reg = 9},
    {.reg = 10},
    {.reg = 11},
    {.reg = 12},
    {.reg = per_layout_column_end},
    {.reg = 13},
    {.reg = 14},
    {.reg = 15},
    {.reg = 16},
    {.reg = 17},
    {.reg = per_layout_column_end},
};

// The examples have to stay in step with dsc_parse_value and the register order. In x0a_0000 the
// address 0x0a is 10, half of it is 5, and 8 + 5 gives register 13, ctrl0. The "12 data0" in the
// address list is hexadecimal too; taken as decimal 12 it would select register 14, head.
constexpr const char *dsc_help[] = {
    "YARROW DSC MODULE",
    "=================",
    "The DSC module implements the speech/data control interface of the",
    "chip. It receives and transmits serial Manchester data with the",
    "peripherals on a DSC bus, and supplies the frame sync and the data",
    "clock of the serial interface between the codec companion chip",
    "(KUMQUAT) and the DSP.",
    "It has 8 registers for the DSP (drxh, drd0-drd2, dtxh, dtd0-dtd2)",
    "and 10 registers for the microcontroller (ctrl3, stat1, ctrl2, stat0,",
    "ctrl1, ctrl0, head, data2, data1, data0).",
    "",
    "The microcontroller writes its registers through the input file of",
    "the dsc peripheral, read once the link is up after a reset.  Each",
    "value is x<address>_<data>, both in hexadecimal, the address being",
    "the controller's (0 ctrl3, 2 stat1, ... 12 data0):",
    "",
    "  {x00_0000 x0a_0000}",
    "  Clear RST, DSCBUS and dscclk: the link runs.",
    "  {x0c_0001 x0e_1234 x10_5678 x12_9abc}",
    "  Send a message: head, data2, data1, then data0, which starts it.",
    "  {+0 x00_0000 +1 x0a_0000}",
    "  The first example as a timed file.",
    "",
    "An untimed file gives one value per cycle; its last value stays in",
    "force, so end it with a value such as 0, which the link ignores.",
    nullptr};

// The number of rows is repeated by hand as topic_count in per_dsc_desc, so a new topic needs both
// changed.
constexpr periph_title dsc_topics[] = {
    {.name = "dsc", .lines = dsc_help, .description = "Yarrow DSC module"},
};

} // namespace

// clang-format off
constexpr reg_desc dsc_regs[dsc_reg_count] = {
    {.name = "drxh",   .writable = 0xf03f,     .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_dsc_drxh},
    {.name = "drd0",   .writable = 0xffff,     .offset = 1,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_dsc_drd0},
    {.name = "drd1",   .writable = 0xffff,     .offset = 2,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_dsc_drd1},
    {.name = "drd2",   .writable = 0xffff,     .offset = 3,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_dsc_drd2},
    {.name = "dtxh",   .writable = 0x3f,       .offset = 4,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_dsc_dtxh},
    {.name = "dtd0",   .writable = 0xffff,     .offset = 5,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_dsc_dtd0},
    {.name = "dtd1",   .writable = 0xffff,     .offset = 6,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_dsc_dtd1},
    {.name = "dtd2",   .writable = 0xffff,     .offset = 7,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_dsc_dtd2},
    {.name = "ctrl3",  .writable = 0xf3,       .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_int16, .help = help_dsc_ctrl3},
    {.name = "stat1",  .writable = 0x61,       .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_int16, .help = help_dsc_stat1},
    {.name = "ctrl2",  .writable = 0xc1,       .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_int16, .help = help_dsc_ctrl2},
    {.name = "stat0",  .writable = 0x61,       .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_int16, .help = help_dsc_stat0},
    {.name = "ctrl1",  .writable = 0x17,       .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_int16, .help = help_dsc_ctrl1},
    {.name = "ctrl0",  .writable = 0xe7,       .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_int16, .help = help_dsc_ctrl0},
    {.name = "head",   .writable = 0x7f,       .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_int16, .help = help_dsc_head},
    {.name = "data2",  .writable = 0xffff,     .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_int16, .help = help_dsc_data2},
    {.name = "data1",  .writable = 0xffff,     .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_int16, .help = help_dsc_data1},
    {.name = "data0",  .writable = 0xffff,     .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_int16, .help = help_dsc_data0},
};
// clang-format on

extern const periph_desc per_dsc_desc;

// layout_count counts the column markers as well as the registers, 18 + 4 = 22 entries. The
// descriptor is defined further down, so its extern declaration above is what lets its address be
// taken here.
constexpr periph_module per_dsc_module = {
    .layout_count = sizeof dsc_layout / sizeof dsc_layout[0],
    .layout = dsc_layout,
    .parse_value = dsc_parse_value,
    .input_value = dsc_input_value,
    .desc = &per_dsc_desc,
};

// Holds its own copy of per_dsc_module, which therefore has to be defined first. The desc pointer
// inside that copy leads back to this object, so the module and its help topic can be reached from
// either one.
constexpr periph_desc per_dsc_desc = {
    .topic_count = 1,
    .topics = dsc_topics,
    .module = per_dsc_module,
};
