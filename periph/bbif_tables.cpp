// Register table, window layout and help topic of the `bbif` baseband
// interface (the behaviour is in bbif.cpp).  The table numbers the
// registers in the reverse order of their addresses.
#include "periph/bbif.h"
#include "periph/per_models.h"

namespace {

// Each register has its own text array, which bbif_regs points to through .help. No length is
// stored with the pointer, so the closing nullptr is the only end mark and must stay last.
constexpr const char *help_bbif_dxr[] = {"BBIF data buffer for Transmit data", nullptr};
constexpr const char *help_bbif_drr[] = {"BBIF data buffer for recieve data", nullptr};
constexpr const char *help_bbif_ar[] = {"BBIF ABU base address register", nullptr};
constexpr const char *help_bbif_bk[] = {"BBIF ABU buffer size register", nullptr};
// Bit names read downwards, one column per bit with bit 15 at the left, so the spaces inside the
// strings matter. The seventh column spells FULL: 15 - 6 = 9, which is spc_full, $200. A star
// marks a bit without a name.
constexpr const char *help_bbif_spc[] = {
    "BBIF Serial port control.",         "{I U * * R X F H * A * B R X * *}",
    "{Q N     R R U A   L   R R R    }", "{_ P     D D L L   T   E S S    }",
    "{Q A     Y Y L F   R     T T    }", "{I C                            }",
    "{  K                            }", nullptr};
constexpr const char *help_bbif_rca[] = {"BBIF receive current addres", nullptr};
constexpr const char *help_bbif_iwc[] = {"BBIF interupt word count register", nullptr};

// Entries are indexes into bbif_regs, not address offsets. Counting down from 6 therefore shows
// iwc, rca, spc and bk in rising address order, then ar, drr and dxr in the second column.
constexpr periph_layout bbif_layout[] = {
    {.reg = 6},
    {.reg = 5},
    {.reg = 4},
    {.reg = 3},
    {.reg = per_layout_column_end},
    {.reg = 2},
    {.reg = 1},
    {.reg = 0},
    {.reg = per_layout_column_end},
};

// This text restates by hand what bbif.cpp does, and nothing ties the two together. A change to
// the bit order, the vectors or the buffer rules there has to be repeated here.
constexpr const char *bbif_help[] = {
    "BASE BAND INTERFACE (BBIF)",
    "==========================",
    "The baseband interface carries data between the DSP and a",
    "radio-frequency device.  It contains a serial transmitter, a serial",
    "receiver and an autobuffering unit (ABU).",
    "",
    "Transmitter: armed while l1en is high; each word is taken from dxr at a",
    "rising edge of clkx and sent on dx, most significant bit first, one bit",
    "per rising edge.  xint_n pulses low and vector $32 is requested at the",
    "start of each word; dxen_n goes low at the first word.",
    "",
    "Receiver: a high fsr at a falling edge of clkr starts a word; its 16",
    "bits are taken from dr at the falling edges of clkr.  Without BRE the",
    "word goes to drr and vector $30 is requested (rint_n pulses low).",
    "",
    "ABU (BRE set): each received word is stored at Y:rca in the circular",
    "buffer ar .. ar+bk (ALTR: no wrap), as two bytes with UNPACK (IQ_QI:",
    "low byte first); vector $30 is requested at half (HALF) and full",
    "(FULL) buffer, or every iwc words when iwc is not zero.",
    "",
    "int_brx, int_btx, int_brxa and int_bnmi request vectors $30, $32, $34",
    "and $36 while they are high.",
    nullptr};

// The entry count is not derived from this array: per_bbif_desc gives it as a literal 1, so a
// second topic needs that number raised too.
constexpr periph_title bbif_topics[] = {
    {.name = "bbif", .lines = bbif_help, .description = "BASE BAND INTERFACE (BBIF)"},
};

} // namespace

// clang-format off
constexpr reg_desc bbif_regs[bbif_reg_count] = {
    {.name = "dxr",  .writable = 0xffff,     .offset = 6,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_bbif_dxr},
    {.name = "drr",  .writable = 0xffff,     .offset = 5,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_bbif_drr},
    {.name = "ar",   .writable = 0xffff,     .offset = 4,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_bbif_ar},
    {.name = "bk",   .writable = 0xffff,     .offset = 3,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_bbif_bk},
    {.name = "spc",  .writable = 0xffff,     .offset = 2,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_bbif_spc},
    {.name = "rca",  .writable = 0xffff,     .offset = 1,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_bbif_rca},
    {.name = "iwc",  .writable = 0xffff,     .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_bbif_iwc},
};
// clang-format on

extern const periph_desc per_bbif_desc;

// The count includes the column end marks: 7 registers + 2 marks = 9 entries. The module and the
// descriptor refer to each other, so the extern declaration above is needed before the address can
// be taken here.
constexpr periph_module per_bbif_module = {
    .layout_count = sizeof bbif_layout / sizeof bbif_layout[0],
    .layout = bbif_layout,
    .desc = &per_bbif_desc,
};

// Initialised from per_bbif_module, so it has to follow that definition. The earlier extern
// declaration also gives this constexpr object external linkage, which it would otherwise lack.
constexpr periph_desc per_bbif_desc = {
    .topic_count = 1,
    .topics = bbif_topics,
    .module = per_bbif_module,
};
