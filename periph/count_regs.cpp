// Register table, help lines and window layout of the `count`
// pseudo-peripheral.  All registers are 32 bits wide and have no address;
// `eof`, `jump` and `stop` are hidden from the Register window.
#include "periph/count.h"

namespace {

// Each help list ends with a null pointer instead of carrying a length. This one serves cnt1 to
// cnt4 alike, so its text must fit all four.
constexpr const char *help_counter[] = {"Counter used by the break command", nullptr};
// The value read is the device's live cycle_count, and a register write sets that counter too.
constexpr const char *help_cyc[] = {"Counter for the number of device clock cycles", nullptr};
// A write to eof reaches only the group's copy, while count_get_reg answers from the device, so
// reading back need not give the written value.
constexpr const char *help_eof[] = {"Internal flag that indicates end of input file", nullptr};
constexpr const char *help_ictr[] = {"Counter for the number of instructions executed", nullptr};
constexpr const char *help_jump[] = {
    "Internal flag that indicates if a branch or jump is actually executed", nullptr};
constexpr const char *help_stop[] = {"Internal flag that device is executing stop instruction",
                                     nullptr};
// All four values are accepted because count_set_reg keeps only the low two bits: writing 5
// selects 1 and reports no error.
constexpr const char *help_unified[] = {
    "External memory spaces",
    "0 = separate, 1 = x,y,p unified, 2 = x,y unified, 3 = data bus pin values", nullptr};
// Unlike unified, a value above 2 is refused with an error and the current mode stays. Once 1 or 2
// is active, writing 0 is refused as well; count_reset brings the mode back to 0.
constexpr const char *help_fast_mode[] = {
    "Fast simulation mode (not cycle accurate)",
    "0 = disable, 1 = enable, 2 = like 1, but without peripherals", nullptr};

// Shared by cnt1 to cnt4, cyc and ictr, the registers whose writable mask covers all 32 bits, so a
// change here reaches all six.
constexpr uint32_t flags_counter = 0x208010;
constexpr uint32_t flags_eof = 0x2201000;
// Shared by the hidden jump and stop and the visible unified and fast_mode; what tells them apart
// is their attrs, not this word.
constexpr uint32_t flags_switch = 0x2204000;

// Two columns: cyc, ictr | cnt1 to cnt4.
constexpr periph_layout count_layout[] = {
    {.reg = count_cyc},
    {.reg = count_ictr},
    {.reg = per_layout_column_end},
    {.reg = count_cnt1},
    {.reg = count_cnt2},
    {.reg = count_cnt3},
    {.reg = count_cnt4},
    {.reg = per_layout_column_end},
};

} // namespace

// clang-format off
//  name          writable          init flags        attributes             help
constexpr reg_desc count_regs[count_reg_count] = {
    {.name = "cnt1",      .writable = 0xffffffff, .init_flags = flags_counter, .attrs = per_attr_count,        .help = help_counter},
    {.name = "cnt2",      .writable = 0xffffffff, .init_flags = flags_counter, .attrs = per_attr_count,        .help = help_counter},
    {.name = "cnt3",      .writable = 0xffffffff, .init_flags = flags_counter, .attrs = per_attr_count,        .help = help_counter},
    {.name = "cnt4",      .writable = 0xffffffff, .init_flags = flags_counter, .attrs = per_attr_count,        .help = help_counter},
    {.name = "cyc",       .writable = 0xffffffff, .init_flags = flags_counter, .attrs = per_attr_count,        .help = help_cyc},
    {.name = "eof",       .writable = 0xffff,     .init_flags = flags_eof,     .attrs = per_attr_count_hidden, .help = help_eof},
    {.name = "ictr",      .writable = 0xffffffff, .init_flags = flags_counter, .attrs = per_attr_count,        .help = help_ictr},
    {.name = "jump",      .writable = 0xffff,     .init_flags = flags_switch,  .attrs = per_attr_count_hidden, .help = help_jump},
    {.name = "stop",      .writable = 0xffff,     .init_flags = flags_switch,  .attrs = per_attr_count_hidden, .help = help_stop},
    {.name = "unified",   .writable = 0xffff,     .init_flags = flags_switch,  .attrs = per_attr_count,        .help = help_unified},
    {.name = "fast_mode", .writable = 0xffff,     .init_flags = flags_switch,  .attrs = per_attr_count,        .help = help_fast_mode},
};
// clang-format on

constexpr periph_module per_count_module = {
    .layout_count = sizeof count_layout / sizeof count_layout[0],
    .layout = count_layout,
};
