// Register tables and window layouts of the triple timer module: the
// `timer` instances (16-bit counter with load and compare registers and a
// TIO pin) and the `prescaler` that divides a clock for them.
//
//   tcsr  15 PCE 14 TCF 13 TOF 12 DO 11 DI 10 DIR 9 TRM 8 INV 7-4 TC 2 TCIE 1 TOIE 0 TE
//
// The tables are data that the hardware debuggers also use; the models'
// behaviour is in timer.cpp and prescaler.cpp.
#include "periph/per_models.h"
#include "periph/timer.h"

namespace {

constexpr const char *help_timer_tcsr[] = {
    "Timer Control/Status Register.",    "{P T T D D D T I T T T T * T T T}",
    "{C C O O I I R N C C C C * C O E}", "{E F F     R M V 3 2 1 0   I I  }",
    "{                          E E  }", nullptr};
constexpr const char *help_timer_tcr[] = {"Timer Count Register.", nullptr};
constexpr const char *help_timer_tlr[] = {"Timer Load Register.", nullptr};
constexpr const char *help_timer_tcpr[] = {"Timer Compare Register.", nullptr};

constexpr periph_layout timer_layout[] = {
    {.reg = 0}, {.reg = 1}, {.reg = 2}, {.reg = 3}, {.reg = per_layout_column_end},
};

constexpr const char *help_prescaler_tpcr[] = {"Timer Prescaler Count Register.", nullptr};
constexpr const char *help_prescaler_tplr[] = {"Timer Prescaler Load Register.",
                                               "{PS1-PS0: source  PL13-PL0: load value}", nullptr};

constexpr periph_layout prescaler_layout[] = {
    {.reg = 0},
    {.reg = 1},
    {.reg = per_layout_column_end},
};

} // namespace

// clang-format off
constexpr reg_desc timer_regs[timer_reg_count] = {
    {.name = "tcsr",  .writable = 0xfff7,     .offset = 3,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_timer_tcsr},
    {.name = "tcr",   .writable = 0xffff,     .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_wo16, .help = help_timer_tcr},
    {.name = "tlr",   .writable = 0xffff,     .offset = 2,  .init_flags = per_init_hex, .attrs = per_attr_wo16, .help = help_timer_tlr},
    {.name = "tcpr",  .writable = 0xffff,     .offset = 1,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_timer_tcpr},
};

constexpr reg_desc prescaler_regs[prescaler_reg_count] = {
    {.name = "tpcr",  .writable = 0x3fff,     .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_prescaler_tpcr},
    {.name = "tplr",  .writable = 0xffff,     .offset = 1,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_prescaler_tplr},
};
// clang-format on

constexpr periph_module per_timer_module = {
    .layout_count = sizeof timer_layout / sizeof timer_layout[0],
    .layout = timer_layout,
};

constexpr periph_module per_prescaler_module = {
    .layout_count = sizeof prescaler_layout / sizeof prescaler_layout[0],
    .layout = prescaler_layout,
};
