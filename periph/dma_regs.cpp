// Register tables and window layouts of the block movers between a
// peripheral data register and internal Y memory: the `dma` channel and
// its simpler sister `dpd`.
//
// Until a model's own behaviour is built, its operations table here is the
// plain register-file model (per_generic.h); the model replaces it.
#include "periph/per_generic.h"
#include "periph/per_models.h"

namespace {

constexpr const char *help_dma_dcrb[] = {"Dpd Control Register A (DCRB)", nullptr};
constexpr const char *help_dma_dtor[] = {"DMA Time Out Register (DTOR)", nullptr};
constexpr const char *help_dma_dbsr[] = {"DMA Buffer Size Register (DBSR)", nullptr};
constexpr const char *help_dma_dwcr[] = {"DMA Word Count Register (DWCR)", nullptr};
constexpr const char *help_dma_dacn[] = {"DMA Address Counter (DACN)", nullptr};
constexpr const char *help_dma_dbar[] = {"DMA Base Address Register (DBAR)", nullptr};
constexpr const char *help_dma_dcra[] = {"Dpd Control Register A (DCR)", nullptr};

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
constexpr const char *help_dpd_dcr[] = {"Dpd Control Register (DCR)", nullptr};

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

constexpr reg_desc dpd_regs[] = {
    {.name = "dtor",  .writable = 0xff,       .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_dpd_dtor},
    {.name = "dbsr",  .writable = 0xffff,     .offset = 1,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_dpd_dbsr},
    {.name = "dwcr",  .writable = 0xffff,     .offset = 2,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_dpd_dwcr},
    {.name = "dacn",  .writable = 0xffff,     .offset = 3,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_dpd_dacn},
    {.name = "dbar",  .writable = 0xffff,     .offset = 4,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_dpd_dbar},
    {.name = "dcr",   .writable = 0xfffffbff, .offset = 5,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_dpd_dcr},
};
// clang-format on

constexpr periph_module per_dma_module = {
    .layout_count = sizeof dma_layout / sizeof dma_layout[0],
    .layout = dma_layout,
};

constexpr periph_ops per_dma_ops =
    per_generic_ops(dma_regs, sizeof dma_regs / sizeof dma_regs[0], 29, 0x24);

constexpr periph_module per_dpd_module = {
    .layout_count = sizeof dpd_layout / sizeof dpd_layout[0],
    .layout = dpd_layout,
};

constexpr periph_ops per_dpd_ops =
    per_generic_ops(dpd_regs, sizeof dpd_regs / sizeof dpd_regs[0], 25, 0x24);
