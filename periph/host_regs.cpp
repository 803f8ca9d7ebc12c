// Register tables and window layouts of the `dogwood-a` family's host
// side: the host interface (five DSP registers, then the eight byte
// registers the host reaches, which have no DSP address) and the
// general-purpose ports `portb` to `porte`.
//
// The models' behaviour is in host.cpp and port.cpp; the help topics
// `host` and `portio` are in host_help.cpp.
#include "periph/host.h"
#include "periph/per_models.h"

namespace {

// Constant tables that describe the host interface and the four ports to the rest of the program;
// nothing here runs. One index ties them together: a register's place in its `reg_desc` table is
// also its word in the state block and the `.reg` number in a layout. Reordering a table therefore
// means changing its layout too, and for the host the `host_word` enumeration. Each register
// points at its help lines, a module joins a layout to a descriptor, and the descriptor joins that
// module to a help topic.
constexpr const char *help_host_hcr[] = {"Control Register.", nullptr};
// The help arrays end in a null pointer because the register entries give no line count; without
// it a reader would run past the array.
constexpr const char *help_host_hsr[] = {"Status Register.", nullptr};
constexpr const char *help_host_hbar[] = {"Base Address Register", nullptr};
// Receive and transmit are named from each side's own view: what the host writes to txh and txl
// arrives in hrx, and what the DSP writes to htx leaves through rxh and rxl.
constexpr const char *help_host_hrx[] = {"Receive Data Register", nullptr};
constexpr const char *help_host_htx[] = {"Transmit Data Register", nullptr};
// The addresses in these eight texts are on the host's own bus. They are unrelated to `.offset`,
// which stays 0 in the table for all eight.
constexpr const char *help_host_icr[] = {
    "Read-Write Interrupt Control Register. Host Processor Address 0.", nullptr};
constexpr const char *help_host_cvr[] = {
    "Read-Write Command Vector Register. Host Processor Address 1.", nullptr};
constexpr const char *help_host_isr[] = {
    "Read-Only Interrupt Status Register. Host Processor Address 2.", nullptr};
constexpr const char *help_host_ivr[] = {
    "Read-Write Interrupt Vector Register. Host Processor Address 3.", nullptr};
// The receive and transmit pairs share host addresses 6 and 7: a host read concerns rxh or rxl, a
// host write txh or txl.
constexpr const char *help_host_rxh[] = {
    "Read-Only Receive Byte Register (High Byte). Host Processor Address 6/7.", nullptr};
constexpr const char *help_host_rxl[] = {
    "Read-Only Receive Byte Register (Low Byte). Host Processor Address 6/7.", nullptr};
constexpr const char *help_host_txh[] = {
    "Write-Only Transmit Byte Register (High Byte). Host Processor Address 6/7.", nullptr};
constexpr const char *help_host_txl[] = {
    "Write-Only Transmit Byte Register (Low Byte). Host Processor Address 6/7.", nullptr};

// Each end mark closes a column, giving hcr to hbar, then hrx and htx, then icr to ivr, then the
// four data bytes. The last column needs its mark as well.
constexpr periph_layout host_layout[] = {
    {.reg = 0},
    {.reg = 1},
    {.reg = 2},
    {.reg = per_layout_column_end},
    {.reg = 3},
    {.reg = 4},
    {.reg = per_layout_column_end},
    {.reg = 5},
    {.reg = 6},
    {.reg = 7},
    {.reg = 8},
    {.reg = per_layout_column_end},
    {.reg = 9},
    {.reg = 10},
    {.reg = 11},
    {.reg = 12},
    {.reg = per_layout_column_end},
};

constexpr const char *help_portb_hddr[] = {"DSP Host Port GPIO Direction Register.", nullptr};
constexpr const char *help_portb_hdr[] = {"DSP Host Port GPIO Data Register.", nullptr};
// The lines between braces are read downwards, one column per bit from 15 to 0: the first column
// spells HAP, the last HGEN. The star in the ninth column is bit 7, the one bit missing from the
// register's mask 0xff7f. The spacing carries the meaning, so keep the columns aligned.
constexpr const char *help_portb_hpcr[] = {"DSP Host Port Control Register. ",
                                           "{H H H H H H H H * H H H H H H H}",
                                           "{A R C D M A D R * E A R C A A G}",
                                           "{P P S D U S S O   N E E S 9 8 E}",
                                           "{    P S X P P D     N N E E E N}",
                                           "{                        N N N  }",
                                           nullptr};

// Every port shows one column of its three registers in table order.
constexpr periph_layout port_layout[] = {
    {.reg = 0},
    {.reg = 1},
    {.reg = 2},
    {.reg = per_layout_column_end},
};

// Read downwards from bit 7: PEN, an unused bit 6, then PC5 to PC0. That is 0x80 + 0x3f = 0xbf,
// the mask in the table.
constexpr const char *help_portc_pcrc[] = {"DSP Port control register.", "P * P P P P P P",
                                           "E * C C C C C C", "N * 5 4 3 2 1 0", nullptr};
constexpr const char *help_portc_prrc[] = {"DSP Port direction register.", nullptr};
constexpr const char *help_portc_pdrc[] = {"DSP Port GPIO Data Register.", nullptr};

constexpr const char *help_portd_pcrd[] = {"DSP Port control register.", "P * P P P P P P",
                                           "E * C C C C C C", "N * 5 4 3 2 1 0", nullptr};
constexpr const char *help_portd_prrd[] = {"DSP Port direction register.", nullptr};
constexpr const char *help_portd_pdrd[] = {"DSP Port GPIO Data Register.", nullptr};

// No bit columns here: port E has three pins and its control register has no PEN bit, so its mask
// is plain 0x7.
constexpr const char *help_porte_pcre[] = {"DSP Port control register.", nullptr};
constexpr const char *help_porte_prre[] = {"DSP Port direction register.", nullptr};
constexpr const char *help_porte_pdre[] = {"DSP Port GPIO Data Register.", nullptr};

} // namespace

// clang-format off
constexpr reg_desc host_regs[host_reg_count] = {
    {.name = "hcr",   .writable = 0x1f,       .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_host_hcr},
    {.name = "hsr",   .writable = 0x1f,       .offset = 1,  .init_flags = per_init_hex, .attrs = per_attr_ro16, .help = help_host_hsr, .ordinal = 1},
    {.name = "hbar",  .writable = 0xff,       .offset = 3,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_host_hbar, .ordinal = 2},
    {.name = "hrx",   .writable = 0xffff,     .offset = 4,  .init_flags = per_init_hex, .attrs = per_attr_ro16, .help = help_host_hrx, .ordinal = 3},
    {.name = "htx",   .writable = 0xffff,     .offset = 5,  .init_flags = per_init_hex, .attrs = per_attr_wo16, .help = help_host_htx, .ordinal = 4},
    {.name = "icr",   .writable = 0xbf,       .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_host8, .help = help_host_icr},
    {.name = "cvr",   .writable = 0xff,       .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_host8, .help = help_host_cvr},
    {.name = "isr",   .writable = 0x9f,       .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_host8, .help = help_host_isr},
    {.name = "ivr",   .writable = 0xff,       .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_host8, .help = help_host_ivr},
    {.name = "rxh",   .writable = 0xff,       .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_host8, .help = help_host_rxh},
    {.name = "rxl",   .writable = 0xff,       .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_host8, .help = help_host_rxl},
    {.name = "txh",   .writable = 0xff,       .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_host8, .help = help_host_txh},
    {.name = "txl",   .writable = 0xff,       .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_host8, .help = help_host_txl},
};

// Offsets 2, 6 and 7 are the ones `host_regs` leaves out between 0 and 7, so the two tables
// interleave without claiming the same offset. The host interface holds copies of these registers
// in `host_hddr`, `host_hdr` and `host_hpcr`, so a change to a mask here concerns that model too.
constexpr reg_desc portb_regs[3] = {
    {.name = "hddr",  .writable = 0xffff,     .offset = 6,  .init_flags = per_init_hex, .attrs = 0x10000061,    .help = help_portb_hddr},
    {.name = "hdr",   .writable = 0xffff,     .offset = 7,  .init_flags = per_init_hex, .attrs = 0x10000061,    .help = help_portb_hdr},
    {.name = "hpcr",  .writable = 0xff7f,     .offset = 2,  .init_flags = per_init_hex, .attrs = 0x10000061,    .help = help_portb_hpcr},
};

// Table order runs against address order: index 0, the control register, lies at offset 2 and
// index 2, the data register, at offset 0. Code that has an address must go through `.offset` and
// not use the difference from the base as an index.
constexpr reg_desc portc_regs[3] = {
    {.name = "pcrc",  .writable = 0xbf,       .offset = 2,  .init_flags = per_init_hex, .attrs = per_attr_bus8, .help = help_portc_pcrc},
    {.name = "prrc",  .writable = 0x3f,       .offset = 1,  .init_flags = per_init_hex, .attrs = per_attr_rw8,  .help = help_portc_prrc},
    {.name = "pdrc",  .writable = 0x3f,       .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_rw8,  .help = help_portc_pdrc},
};

// Same masks, offsets and order as port C; only names and help differ.
constexpr reg_desc portd_regs[3] = {
    {.name = "pcrd",  .writable = 0xbf,       .offset = 2,  .init_flags = per_init_hex, .attrs = per_attr_bus8, .help = help_portd_pcrd},
    {.name = "prrd",  .writable = 0x3f,       .offset = 1,  .init_flags = per_init_hex, .attrs = per_attr_rw8,  .help = help_portd_prrd},
    {.name = "pdrd",  .writable = 0x3f,       .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_rw8,  .help = help_portd_pdrd},
};

// Bits 2 to 0 stand for the three pins in all three registers, so a plain write of 0xff keeps 0x7.
constexpr reg_desc porte_regs[3] = {
    {.name = "pcre",  .writable = 0x7,        .offset = 2,  .init_flags = per_init_hex, .attrs = per_attr_bus8, .help = help_porte_pcre},
    {.name = "prre",  .writable = 0x7,        .offset = 1,  .init_flags = per_init_hex, .attrs = per_attr_rw8,  .help = help_porte_prre},
    {.name = "pdre",  .writable = 0x7,        .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_rw8,  .help = help_porte_pdre},
};
// clang-format on

extern const periph_desc per_host_desc;
// A module points at its descriptor while the descriptor contains a copy of the module, so one of
// them has to be declared ahead. The `extern` also gives the later constexpr definitions external
// linkage, which they would otherwise lack.
extern const periph_desc per_port_desc;

// The count covers the end marks too: 13 registers and 4 marks make 17 entries.
constexpr periph_module per_host_module = {
    .layout_count = sizeof host_layout / sizeof host_layout[0],
    .layout = host_layout,
    .desc = &per_host_desc,
};

// One module for the four ports; each model's name refers to it.
constexpr periph_module port_module = {
    .layout_count = sizeof port_layout / sizeof port_layout[0],
    .layout = port_layout,
    .desc = &per_port_desc,
};
// These are copies by value with addresses of their own, but their layout and descriptor pointers
// are the same. A change to `port_module` reaches all four.
constexpr periph_module per_portb_module = port_module;
constexpr periph_module per_portc_module = port_module;
constexpr periph_module per_portd_module = port_module;
constexpr periph_module per_porte_module = port_module;

// The module is copied by value in a constant expression, so `per_host_module` must be defined
// above this point. The pointer in the other direction needs only the declaration.
constexpr periph_desc per_host_desc = {
    .topic_count = 1,
    .topics = &per_host_topic,
    .module = per_host_module,
};

// Holds one more copy of `port_module`, whose `desc` leads back here; the four named port modules
// therefore all arrive at this descriptor and its single topic.
constexpr periph_desc per_port_desc = {
    .topic_count = 1,
    .topics = &per_port_topic,
    .module = port_module,
};
