// Register tables and window layouts of the DSP-side interfaces of the two
// coprocessors built on generated hardware models (`enc`, the cipher
// coprocessor, and `viac`, the Viterbi accelerator).
//
// Until a model's own behaviour is built, its operations table here is the
// plain register-file model (per_generic.h); the model replaces it.
#include "periph/per_generic.h"
#include "periph/per_models.h"

namespace {

// Each help list is an array of text lines closed by a null pointer. The `.help` field gets only
// the address of the first element, so the length is lost and the null is the sole mark of the
// end. Further lines go before it.
constexpr const char *help_enc_encr4[] = {"Reserved", nullptr};
constexpr const char *help_enc_encr3[] = {"Reserved", nullptr};
constexpr const char *help_enc_encr2[] = {"Reserved", nullptr};
constexpr const char *help_enc_encr1[] = {"Reserved", nullptr};
// The help text does not settle access. This register shares its wording with encr1 to encr4, yet
// its row in `enc_regs` has the writable mask 0xffff where theirs have 0x0.
constexpr const char *help_enc_encen[] = {"Reserved", nullptr};
constexpr const char *help_enc_encwsr[] = {" ENCWSR (Encryption Waitstates)", nullptr};
constexpr const char *help_enc_encdtr[] = {"ENCDTR (Encryption Data Register)", nullptr};
constexpr const char *help_enc_encadr[] = {"ENCADR (Encryption Address Register)", nullptr};

// Entries are row positions in `enc_regs`, 0 to 7, split by end marks into two columns of four.
// The last column is closed as well, so the array holds 10 entries for 8 registers. Moving an
// entry changes only the layout, not the register's address offset.
constexpr periph_layout enc_layout[] = {
    {.reg = 0}, {.reg = 1}, {.reg = 2}, {.reg = 3}, {.reg = per_layout_column_end},
    {.reg = 4}, {.reg = 5}, {.reg = 6}, {.reg = 7}, {.reg = per_layout_column_end},
};

// Help lists are tied to registers by the `.help` field of each row in `viac_regs`, not by the
// order of these declarations.
constexpr const char *help_viac_vidr[] = {"VIAC input data register (VIDR).", nullptr};
constexpr const char *help_viac_vbmr[] = {"VIAC branch metric register/FIFO (VBMR).", nullptr};
constexpr const char *help_viac_vptr[] = {"VIAC polynomial tap register (VPTR)", nullptr};
constexpr const char *help_viac_vodr[] = {"VIAC output data register (VODR).", nullptr};
constexpr const char *help_viac_vcsr[] = {"VIAC command and status register (VCSR)", nullptr};
constexpr const char *help_viac_vmr[] = {"VIAC mode register (VMR)", nullptr};
constexpr const char *help_viac_vtcr[] = {"VIAC counter register (VTCR)", nullptr};
constexpr const char *help_viac_vwedr[] = {"VIAC Window error detection data register (VWEDR)",
                                           nullptr};
constexpr const char *help_viac_vwadrr[] = {"VIAC Window error detection address register (VWADRR)",
                                            nullptr};
constexpr const char *help_viac_vpmara[] = {"VIAC path metric access register/FIFO A (VPMAR A)",
                                            nullptr};
constexpr const char *help_viac_vpmarb[] = {"VIAC path metric access register/FIFO B (VPMAR B)",
                                            nullptr};
// The four DMA address registers take offsets 11 to 14 and have the writable mask 0x1fff, bits 0
// to 12: of a value 0x2005, only 0x0005 falls inside it.
constexpr const char *help_viac_vdiba[] = {"VIAC DMA input channel base address (VDIBA)", nullptr};
constexpr const char *help_viac_vdica[] = {"VIAC DMA input channel current address (VDICA)",
                                           nullptr};
constexpr const char *help_viac_vdoba[] = {"VIAC DMA output channel base address (VDOBA)", nullptr};
constexpr const char *help_viac_vdoca[] = {"VIAC DMA output channel current address (VDOCA)",
                                           nullptr};

// The columns hold 4, 4, 4 and 3 registers, so vdiba (11) closes the third column and vdica (12)
// opens the fourth. A register inserted into `viac_regs` shifts the rows after it, and the numbers
// here must shift with them.
constexpr periph_layout viac_layout[] = {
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
    {.reg = per_layout_column_end},
    {.reg = 12},
    {.reg = 13},
    {.reg = 14},
    {.reg = per_layout_column_end},
};

} // namespace

// clang-format off
constexpr reg_desc enc_regs[] = {
    {.name = "encr4",   .writable = 0x0,        .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_enc_encr4},
    {.name = "encr3",   .writable = 0x0,        .offset = 1,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_enc_encr3},
    {.name = "encr2",   .writable = 0x0,        .offset = 2,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_enc_encr2},
    {.name = "encr1",   .writable = 0x0,        .offset = 3,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_enc_encr1},
    {.name = "encen",   .writable = 0xffff,     .offset = 4,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_enc_encen},
    {.name = "encwsr",  .writable = 0xffff,     .offset = 5,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_enc_encwsr},
    {.name = "encdtr",  .writable = 0xffff,     .offset = 6,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_enc_encdtr},
    {.name = "encadr",  .writable = 0xffff,     .offset = 7,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_enc_encadr},
};

// Row position and `.offset` must stay equal. `coproc_reg_at` returns an address offset, and
// `coproc_updated` uses that same number to pick the state word, the flags and the row. For
// example, base + 12 gives r = 12, which is vdica, and the memory display is then touched at base
// + 12 again. A gap or a swapped row would mark the wrong address.
constexpr reg_desc viac_regs[] = {
    {.name = "vidr",    .writable = 0xffff,     .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_viac_vidr},
    {.name = "vbmr",    .writable = 0xffff,     .offset = 1,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_viac_vbmr},
    {.name = "vptr",    .writable = 0xffff,     .offset = 2,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_viac_vptr},
    {.name = "vodr",    .writable = 0xffff,     .offset = 3,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_viac_vodr},
    {.name = "vcsr",    .writable = 0xffff,     .offset = 4,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_viac_vcsr},
    {.name = "vmr",     .writable = 0xffff,     .offset = 5,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_viac_vmr},
    {.name = "vtcr",    .writable = 0xffff,     .offset = 6,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_viac_vtcr},
    {.name = "vwedr",   .writable = 0xffff,     .offset = 7,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_viac_vwedr},
    {.name = "vwadrr",  .writable = 0xffff,     .offset = 8,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_viac_vwadrr},
    {.name = "vpmara",  .writable = 0xffffff,   .offset = 9,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_viac_vpmara},
    {.name = "vpmarb",  .writable = 0xffff,     .offset = 10, .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_viac_vpmarb},
    {.name = "vdiba",   .writable = 0x1fff,     .offset = 11, .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_viac_vdiba},
    {.name = "vdica",   .writable = 0x1fff,     .offset = 12, .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_viac_vdica},
    {.name = "vdoba",   .writable = 0x1fff,     .offset = 13, .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_viac_vdoba},
    {.name = "vdoca",   .writable = 0x1fff,     .offset = 14, .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_viac_vdoca},
};
// clang-format on

constexpr periph_module per_enc_module = {
    .layout_count = sizeof enc_layout / sizeof enc_layout[0],
    .layout = enc_layout,
};

// The row count, 8, comes from the array and follows any added row, while 612 and 0x24 are fixed
// numbers that do not. The initializer is a constant expression, so the table is ready before any
// dynamic initialization runs.
constexpr periph_ops per_enc_ops =
    per_generic_ops(enc_regs, sizeof enc_regs / sizeof enc_regs[0], 612, 0x24, &per_generic_edges);

// The layout count includes the column ends: 15 registers and 4 ends give 19, so it cannot serve
// as a register count.
constexpr periph_module per_viac_module = {
    .layout_count = sizeof viac_layout / sizeof viac_layout[0],
    .layout = viac_layout,
};

// The count passed here is 15. Both operations tables point at the same `per_generic_edges`
// object, so a change to it reaches both coprocessors.
constexpr periph_ops per_viac_ops = per_generic_ops(
    viac_regs, sizeof viac_regs / sizeof viac_regs[0], 1759, 0x24, &per_generic_edges);
