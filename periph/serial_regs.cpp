// Register tables and window layouts of the synchronous serial ports
// `sap` and `rsi`, models of the serial engine that `bbp` (bbp.cpp) uses.
//
// Until a model's own behaviour is built, its operations table here is the
// plain register-file model (per_generic.h); the model replaces it.
#include "periph/per_generic.h"
#include "periph/per_models.h"

namespace {

// Each help text is a list of lines closed by nullptr. The rows of sap_regs pass the bare pointer
// with no length, so the closing null must stay when lines are added.
constexpr const char *help_sap_bcbra[] = {"SAP BRM Constant B register", nullptr};
constexpr const char *help_sap_bcara[] = {"SAP BRM Constant A register", nullptr};
constexpr const char *help_sap_tcra[] = {"SAP Timer Count Register", nullptr};
constexpr const char *help_sap_tclr[] = {"SAP Timer Count load register", nullptr};
constexpr const char *help_sap_craa[] = {"Control Register A.", nullptr};
// The writable mask of this register is 0xff07, so bits 7 to 3 are never kept by a masked write:
// 0xffff is stored as 0xff07. The frame counter enables that the engine defines in CRB fall in
// that gap.
constexpr const char *help_sap_crba[] = {"Control Register B.", nullptr};
constexpr const char *help_sap_crca[] = {"Control Register C.", nullptr};
constexpr const char *help_sap_ssisra[] = {"Status Register.", nullptr};
constexpr const char *help_sap_rxa[] = {"Serial Receive Register.", nullptr};
// The row's writable mask is 0, so a masked write stores nothing. In the engine's write path a TSR
// write counts for its side effects alone: it marks the slot to be skipped and clears TDE.
constexpr const char *help_sap_tsra[] = {"Time Slot Register.", nullptr};
constexpr const char *help_sap_txa[] = {"Serial Transmit Register.", nullptr};
constexpr const char *help_sap_pdra[] = {"SAP Port Data Register", nullptr};
constexpr const char *help_sap_prra[] = {"SAP Port Direction Register", nullptr};
// The mask 0xbf leaves out bit 6. A masked write of 0x40 therefore stores 0, which the engine
// takes as a stopped port.
constexpr const char *help_sap_pcra[] = {"SAP Port Control Register", nullptr};

// Each per_layout_column_end closes a column, giving four: registers 0 to 3, 4 to 6, 7 to 10 and
// 11 to 13. Every register of sap_regs appears once, and its position there equals its offset.
// Inserting a row in the middle of that table shifts the numbers, so this list must change with
// it.
constexpr periph_layout sap_layout[] = {
    {.reg = 0},
    {.reg = 1},
    {.reg = 2},
    {.reg = 3},
    {.reg = per_layout_column_end},
    {.reg = 4},
    {.reg = 5},
    {.reg = 6},
    {.reg = per_layout_column_end},
    {.reg = 7},
    {.reg = 8},
    {.reg = 9},
    {.reg = 10},
    {.reg = per_layout_column_end},
    {.reg = 11},
    {.reg = 12},
    {.reg = 13},
    {.reg = per_layout_column_end},
};

// Several of these texts match the `sap` ones, but rsi_regs points at its own arrays, so one
// port's help can change without touching the other's.
constexpr const char *help_rsi_cra[] = {"Control Register A.", nullptr};
constexpr const char *help_rsi_crb[] = {"Control Register B.", nullptr};
constexpr const char *help_rsi_crc[] = {"Control Register C.", nullptr};
constexpr const char *help_rsi_rx[] = {"Serial Receive Register.", nullptr};
constexpr const char *help_rsi_rsisr[] = {"Status Register.", nullptr};
constexpr const char *help_rsi_tsr[] = {"Time Slot Register.", nullptr};
constexpr const char *help_rsi_tx[] = {"Serial Transmit Register.", nullptr};

// The source lines are not the columns; the end markers are. The columns hold 0, 4, 3, then 1, 5,
// 6, then 2 alone. The markers count as entries, so layout_count is 10 for seven registers.
constexpr periph_layout rsi_layout[] = {
    {.reg = 0}, {.reg = 4},
    {.reg = 3}, {.reg = per_layout_column_end},
    {.reg = 1}, {.reg = 5},
    {.reg = 6}, {.reg = per_layout_column_end},
    {.reg = 2}, {.reg = per_layout_column_end},
};

} // namespace

// clang-format off
constexpr reg_desc sap_regs[] = {
    {.name = "bcbra",   .writable = 0xffff,     .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_sap_bcbra},
    {.name = "bcara",   .writable = 0xffff,     .offset = 1,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_sap_bcara},
    {.name = "tcra",    .writable = 0xffff,     .offset = 2,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_sap_tcra},
    {.name = "tclr",    .writable = 0xffff,     .offset = 3,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_sap_tclr},
    {.name = "craa",    .writable = 0xffff,     .offset = 4,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_sap_craa},
    {.name = "crba",    .writable = 0xff07,     .offset = 5,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_sap_crba},
    {.name = "crca",    .writable = 0xf0ff,     .offset = 6,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_sap_crca},
    {.name = "ssisra",  .writable = 0xff,       .offset = 7,  .init_flags = per_init_hex, .attrs = per_attr_ro8,  .help = help_sap_ssisra},
    {.name = "rxa",     .writable = 0xffff,     .offset = 8,  .init_flags = per_init_hex, .attrs = per_attr_ro16, .help = help_sap_rxa},
    {.name = "tsra",    .writable = 0x0,        .offset = 9,  .init_flags = per_init_hex, .attrs = per_attr_ro8,  .help = help_sap_tsra},
    {.name = "txa",     .writable = 0xffff,     .offset = 10, .init_flags = per_init_hex, .attrs = per_attr_wo16, .help = help_sap_txa},
    {.name = "pdra",    .writable = 0x3f,       .offset = 11, .init_flags = per_init_hex, .attrs = per_attr_wo16, .help = help_sap_pdra},
    {.name = "prra",    .writable = 0x3f,       .offset = 12, .init_flags = per_init_hex, .attrs = per_attr_wo16, .help = help_sap_prra},
    {.name = "pcra",    .writable = 0xbf,       .offset = 13, .init_flags = per_init_hex, .attrs = per_attr_wo16, .help = help_sap_pcra},
};

// Position and offset differ for two rows: rx is at position 3 with offset 4, rsisr at position 4
// with offset 3. serial_write looks up the writable mask by position, using the model's state word
// number, so swapping these rows to sort the offsets would exchange the masks 0xffff and 0xff.
constexpr reg_desc rsi_regs[] = {
    {.name = "cra",    .writable = 0xffff,     .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_rsi_cra},
    {.name = "crb",    .writable = 0xff03,     .offset = 1,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_rsi_crb},
    {.name = "crc",    .writable = 0xf0ff,     .offset = 2,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_rsi_crc},
    {.name = "rx",     .writable = 0xffff,     .offset = 4,  .init_flags = per_init_hex, .attrs = per_attr_ro16, .help = help_rsi_rx},
    {.name = "rsisr",  .writable = 0xff,       .offset = 3,  .init_flags = per_init_hex, .attrs = per_attr_ro8,  .help = help_rsi_rsisr},
    {.name = "tsr",    .writable = 0x0,        .offset = 5,  .init_flags = per_init_hex, .attrs = per_attr_ro8,  .help = help_rsi_tsr},
    {.name = "tx",     .writable = 0xffff,     .offset = 6,  .init_flags = per_init_hex, .attrs = per_attr_wo16, .help = help_rsi_tx},
};
// clang-format on

constexpr periph_module per_sap_module = {
    .layout_count = sizeof sap_layout / sizeof sap_layout[0],
    .layout = sap_layout,
};

// The register count follows from the size of sap_regs, so a new row is counted without an edit
// here, though sap_layout still needs its own entry.
constexpr periph_ops per_sap_ops =
    per_generic_ops(sap_regs, sizeof sap_regs / sizeof sap_regs[0], 95, 0x2e);

constexpr periph_module per_rsi_module = {
    .layout_count = sizeof rsi_layout / sizeof rsi_layout[0],
    .layout = rsi_layout,
};

// The count comes from rsi_regs in the same way, seven rows at present.
constexpr periph_ops per_rsi_ops =
    per_generic_ops(rsi_regs, sizeof rsi_regs / sizeof rsi_regs[0], 89, 0x2e);
