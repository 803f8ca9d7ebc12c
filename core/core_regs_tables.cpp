// The register tables of the core and csim groups (seven variants that
// differ in the iprc, iprp and omr rows) and the register class table.
#include "core/core_regs.h"

#include <array>

#include "kernel/group_ops.h"

namespace {

// Register descriptions for the core and csim groups are built here at compile time and published
// as pointer tables and operation records. Each group has one hand-written row table holding
// variant 1; core_rows_of and csim_rows_of copy it and patch up to three registers from a
// table_variant, giving seven read-only tables per group. make_core_ops and make_csim_ops then
// bind a patched table to one shared set of access functions. A row's position is its register
// number, so rows cannot be moved without changing the enumerators and class words that follow the
// same order. Help texts are lists of lines ended by a null pointer.
constexpr const char *help_bcr[] = {
    "Port A Bus Control Register",
    "       {B B B B B}",
    "       {A A A A A}",
    "       {W W W W W}",
    " * * * {4 3 2 1 0}",
    nullptr};

// Bit drawings are read column by column, top to bottom, with bit 0 at the right. Here the columns
// spell UF, SE, P3, P2, P1 and P0 for bits 5 to 0. The sp row pairs this with mask 0xffff, so the
// drawing names fewer bits than the mask admits.
constexpr const char *help_sp[] = {
    "Program Controller Stack Pointer Register",
    " {                    U S P P P P}",
    " {                    F E 3 2 1 0}",
    nullptr};

// Sixteen columns, from LF at bit 15 down to C at bit 0; the CCR half has one-letter names, so
// only the last line is filled there. The _sr row of the csim table shows the same text with mask
// 0xffffff, so its bits 16 to 23 have no column.
constexpr const char *help_sr[] = {
    "Program Controller Status Register",
    " {      MR       }|{    CCR        }",
    " {L R S F S S I I}",
    " {F M M V 1 0 1 0 S L E U N Z V C}",
    nullptr};

// Seven starred columns and nine named ones make 16 bits, and the named ones are bits 8 to 0. That
// agrees with the variant 1 mask: nine ones are 0x1ff.
constexpr const char *help_iprc_1[] = {
    "Interrupt Priority Register C.",
    "               {I I I I I I I I I}",
    "               {C C C B B B A A A}",
    "               {L L L L L L L L L}",
    " * * * * * * * {2 1 0 2 1 0 2 1 0}",
    nullptr};

// Three more named columns than the variant 1 drawing: bits 11 to 9 are in use, so the mask that
// goes with it is 0xfff. Variants 2, 3, 5, 6 and 7 share this text, and an edit shows up in all
// five.
constexpr const char *help_iprc_12[] = {
    "Interrupt Priority Register C.",
    "         {I I I I I I I I I I I I}",
    "         {D D D C C C B B B A A A}",
    "         {L L L L L L L L L L L L}",
    " * * * * {2 1 0 2 1 0 2 1 0 2 1 0}",
    nullptr};

// Used by variant 4 alone. It names the same twelve bits as the drawing above, so the mask stays
// 0xfff and only the column labels differ.
constexpr const char *help_iprc_4[] = {
    "Interrupt Priority Register C.",
    "         {I I I I I I I I I I I I}",
    "         {D D D C C C B B B A A A}",
    "         {T L T L L L T L L T L L}",
    " * * * * {M 1 0 M 1 0 M 1 0 M 1 0}",
    nullptr};

// Two-bit fields at bits 9-8, 5-4, 3-2 and 1-0, with bits 7-6 and 15-10 starred. Variants 1, 2, 5
// and 6 share it with mask 0xffff, so the mask cannot be worked out from the stars here.
constexpr const char *help_iprp_1[] = {
    "Interrupt Priority Register P.",
    "             {T T * * S S S S H H}",
    "             {P P * * 1 1 0 0 P P}",
    "             {L L * * L L L L L L}",
    " * * * * * * {1 0 * * 1 0 1 0 1 0}",
    nullptr};

// Eight two-bit fields fill all 16 columns, which agrees with the 0xffff mask of variant 3. Each
// name runs down five lines and ends in the bit digit, such as ENCPL1 at bit 15 and ENCPL0 at bit
// 14.
constexpr const char *help_iprp_3[] = {
    "Interrupt Priority Register P.",
    " {E E V V D D M M T T S S B B M M}",
    " {N N I I P P D D I I A A B B D D}",
    " {C C A A D D I I M M P P P P C C}",
    " {P P P P P P P P P P P P P P P P}",
    " {L L L L L L L L L L L L L L L L}",
    " {1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0}",
    nullptr};

// Seven two-bit fields take bits 13 to 0 and the top two columns are starred. Variant 4 therefore
// carries mask 0x3fff, fourteen ones, where the other variants have 0xffff.
constexpr const char *help_iprp_4[] = {
    "Interrupt Priority Register P.",
    "         {E E V V R R D D B B}    ",
    "     {T T N N I I S S S S B B X X}",
    "     {I I C C C V I I C C I I I I}",
    "     {L L L L L L L L L L L L L L}",
    " * * {1 0 1 0 1 0 1 0 1 0 1 0 1 0}",
    nullptr};

// Variant 7 also fills all 16 columns, but with fields in another order than variant 3: its bits
// 15-14 read EVCPL1 and EVCPL0. The two texts cannot stand in for each other although both go with
// mask 0xffff.
constexpr const char *help_iprp_7[] = {
    "Interrupt Priority Register P.",
    " {E E D D M M T T S S B B U U M M}",
    " {V V M M D D I I D D P P S S D D}",
    " {C C A A I I M M D D A A B B C C}",
    " {P P P P P P P P P P P P P P P P}",
    " {L L L L L L L L L L L L L L L L}",
    " {1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0}",
    nullptr};

// The stars mark bits 14, 13, 7 and 3. Clearing those four from 0xffff gives 0xffff - 0x6000 -
// 0x80 - 0x8 = 0x9f77, the omr mask of variant 1, so a change to the drawing calls for a matching
// change to the mask.
constexpr const char *help_omr_1[] = {
    "Program Controller Operating Mode Register",
    " {      EOM      }|{    COM        }",
    " {A     S W E E X     P E        }",
    " {T     E R O U Y   S C B * M M M}",
    " {E * * N P V N S * D D D * C B A}",
    nullptr};

// Bit 3 is named MD here instead of starred, which adds 0x8 to the variant 1 mask: 0x9f77 becomes
// 0x9f7f. Variants 2 and 4 both point at this text.
constexpr const char *help_omr_2[] = {
    "Program Controller Operating Mode Register",
    " {      EOM      }|{    COM        }",
    " {A     S W E E X     P E        }",
    " {T     E R O U Y   S C B M M M M}",
    " {E * * N P V N S * D D D D C B A}",
    nullptr};

constexpr const char *help_omr_3[] = {
    "Program Controller Operating Mode Register",
    "   {X}                             ",
    "   {Y}                             ",
    " {A S}   {S W E E X}     {P E}",
    " {T E}   {E R O U Y}   {S C B}     {M M}",
    " {E L} * {N P V N S} * {D D D} * * {B A}",
    nullptr};

// Bit 14 is named MS, on top of what variant 2 has, so the mask gains 0x4000: 0x9f7f becomes
// 0xdf7f. Bits 13 and 7 stay starred.
constexpr const char *help_omr_5[] = {
    "Program Controller Operating Mode Register",
    " {      EOM      }|{    COM        }",
    " {A     S W E E X     P E        }",
    " {T M   E R O U Y   S C B M M M M}",
    " {E S * N P V N S * D D D D C B A}",
    nullptr};

// Bits 14 and 13 are named MS1 and MS0, leaving bit 7 as the only starred column. The mask is
// therefore 0xffff without 0x80, which is 0xff7f.
constexpr const char *help_omr_6[] = {
    "Program Controller Operating Mode Register",
    " {      EOM      }|{    COM        }",
    " {A M M S W E E X     P E        }",
    " {T S S E R O U Y   S C B M M M M}",
    " {E 1 0 N P V N S * D D D D C B A}",
    nullptr};

// Only MB and MA remain at the low end, with bits 3 and 2 starred. Taking 0xc from the variant 2
// mask 0x9f7f gives 0x9f73. The two blank lines keep this text at the same number of lines as
// variant 3's.
constexpr const char *help_omr_7[] = {
    "Program Controller Operating Mode Register",
    "                                 ",
    "                                 ",
    " {A}     {S W E E X}     {P E}",
    " {T}     {E R O U Y}   {S C B}     {M M}",
    " {E}   * {N P V N S} * {D D D} * * {B A}",
    nullptr};

// From here on the texts are a title without a drawing. The closing null is still needed: a row
// stores just a pointer to the first line, so the array's length is lost and the null is the only
// mark of its end.
constexpr const char *help_0[] = {
    "Data Alu Accumulator Register",
    nullptr};

// Shared by twelve rows in each table: a0 to a2, b0 to b2, and the x and y families. Rewording it
// for one register rewords it for them all.
constexpr const char *help_1[] = {
    "Data Alu Register",
    nullptr};

constexpr const char *help_2[] = {
    "Stack Extension Pointer",
    nullptr};

constexpr const char *help_3[] = {
    "Program Controller Loop Address Register",
    nullptr};

constexpr const char *help_4[] = {
    "Program Controller Loop Count Register",
    nullptr};

// One text serves m0 to m7, so the title cannot say which of the eight is meant; the number
// appears only in the row's name.
constexpr const char *help_5[] = {
    "Address Alu Modulo Register",
    nullptr};

constexpr const char *help_6[] = {
    "Address Alu Offset Register",
    nullptr};

constexpr const char *help_7[] = {
    "Program Controller Program Counter Register",
    nullptr};

// Shared by r0 to r7 in the core table and by _r0 to _r7 in the csim table.
constexpr const char *help_8[] = {
    "Address Alu Address Register",
    nullptr};

constexpr const char *help_9[] = {
    "Stack Count Register",
    nullptr};

constexpr const char *help_10[] = {
    "Program Controller System Stack High",
    nullptr};

constexpr const char *help_11[] = {
    "Program Controller System Stack Low",
    nullptr};

constexpr const char *help_12[] = {
    "Stack Size Register",
    nullptr};

// The core vba row masks this register to 0xff00 and the csim row to 0xffff00. The low eight bits
// are outside both masks, so a value such as 0x1234 keeps only 0x1200 under either one.
constexpr const char *help_13[] = {
    "Vector Base Address Register",
    nullptr};

// This text and the four after it are used by the core table alone; the csim table has no row for
// ogdb, idr or pctl and gives its par and bpmr rows a null help pointer.
constexpr const char *help_14[] = {
    "Emport GDB Register - unimplemented",
    nullptr};

constexpr const char *help_15[] = {
    "ID Register",
    nullptr};

// Covers both pctl0 at X address 0xfffd and pctl1 at 0xfffc. The word "unimplemented" is display
// text only: both rows still carry an address and a full 0xffff mask.
constexpr const char *help_16[] = {
    "PLL Control - unimplemented",
    nullptr};

// Shared by par0 to par3, whose X addresses run downwards as the number rises: par0 is at 0xfff8
// and par3 at 0xfff5.
constexpr const char *help_17[] = {
    "Patch Address Register",
    nullptr};

// Three rows share this text but differ in width: bpmrg has a 24-bit mask, bpmrl a 16-bit one and
// bpmrh an 8-bit one, at X addresses 0xfff4, 0xfff3 and 0xfff2.
constexpr const char *help_18[] = {
    "Bus Switch Program Memory Register",
    nullptr};

// name, writable mask, X address, initial flags, attributes, help lines, row
constexpr reg_desc core_rows_v1[core_table_rows] = {
    {.name = " no reg", .writable = 0x0, .offset = 0x0, .init_flags = 0x0, .attrs = 0x10, .help = nullptr, .ordinal = 0},
    {.name = "a", .writable = 0xffffff, .offset = 0x0, .init_flags = 0x4010, .attrs = 0x201004, .help = help_0, .ordinal = 1},
    {.name = "a0", .writable = 0xffffff, .offset = 0x0, .init_flags = 0x4010, .attrs = 0x10001001, .help = help_1, .ordinal = 2},
    {.name = "a1", .writable = 0xffffff, .offset = 0x0, .init_flags = 0x4010, .attrs = 0x10001001, .help = help_1, .ordinal = 3},
    {.name = "a2", .writable = 0xff, .offset = 0x0, .init_flags = 0x4010, .attrs = 0x40001001, .help = help_1, .ordinal = 4},
    {.name = "b", .writable = 0xffffff, .offset = 0x0, .init_flags = 0x4010, .attrs = 0x201004, .help = help_0, .ordinal = 5},
    {.name = "b0", .writable = 0xffffff, .offset = 0x0, .init_flags = 0x4010, .attrs = 0x10001001, .help = help_1, .ordinal = 6},
    {.name = "b1", .writable = 0xffffff, .offset = 0x0, .init_flags = 0x4010, .attrs = 0x10001001, .help = help_1, .ordinal = 7},
    {.name = "b2", .writable = 0xff, .offset = 0x0, .init_flags = 0x4010, .attrs = 0x40001001, .help = help_1, .ordinal = 8},
    {.name = "bcr", .writable = 0x1f, .offset = 0xfffa, .init_flags = 0x4010, .attrs = 0x40001061, .help = help_bcr, .ordinal = 9},
    {.name = "ep", .writable = 0xffff, .offset = 0x0, .init_flags = 0x204010, .attrs = 0x10001001, .help = help_2, .ordinal = 10},
    {.name = "iprc", .writable = 0x1ff, .offset = 0xffff, .init_flags = 0x4010, .attrs = 0x10001061, .help = help_iprc_1, .ordinal = 11},
    {.name = "iprp", .writable = 0xffff, .offset = 0xfffe, .init_flags = 0x4010, .attrs = 0x10001061, .help = help_iprp_1, .ordinal = 12},
    {.name = "la", .writable = 0xffff, .offset = 0x0, .init_flags = 0x204010, .attrs = 0x10001001, .help = help_3, .ordinal = 13},
    {.name = "lc", .writable = 0xffff, .offset = 0x0, .init_flags = 0x204010, .attrs = 0x10001001, .help = help_4, .ordinal = 14},
    {.name = "m0", .writable = 0xffff, .offset = 0x0, .init_flags = 0x204010, .attrs = 0x10001001, .help = help_5, .ordinal = 15},
    {.name = "m1", .writable = 0xffff, .offset = 0x0, .init_flags = 0x204010, .attrs = 0x10001001, .help = help_5, .ordinal = 16},
    {.name = "m2", .writable = 0xffff, .offset = 0x0, .init_flags = 0x204010, .attrs = 0x10001001, .help = help_5, .ordinal = 17},
    {.name = "m3", .writable = 0xffff, .offset = 0x0, .init_flags = 0x204010, .attrs = 0x10001001, .help = help_5, .ordinal = 18},
    {.name = "m4", .writable = 0xffff, .offset = 0x0, .init_flags = 0x204010, .attrs = 0x10001001, .help = help_5, .ordinal = 19},
    {.name = "m5", .writable = 0xffff, .offset = 0x0, .init_flags = 0x204010, .attrs = 0x10001001, .help = help_5, .ordinal = 20},
    {.name = "m6", .writable = 0xffff, .offset = 0x0, .init_flags = 0x204010, .attrs = 0x10001001, .help = help_5, .ordinal = 21},
    {.name = "m7", .writable = 0xffff, .offset = 0x0, .init_flags = 0x204010, .attrs = 0x10001001, .help = help_5, .ordinal = 22},
    {.name = "n0", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4010, .attrs = 0x10001001, .help = help_6, .ordinal = 23},
    {.name = "n1", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4010, .attrs = 0x10001001, .help = help_6, .ordinal = 24},
    {.name = "n2", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4010, .attrs = 0x10001001, .help = help_6, .ordinal = 25},
    {.name = "n3", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4010, .attrs = 0x10001001, .help = help_6, .ordinal = 26},
    {.name = "n4", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4010, .attrs = 0x10001001, .help = help_6, .ordinal = 27},
    {.name = "n5", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4010, .attrs = 0x10001001, .help = help_6, .ordinal = 28},
    {.name = "n6", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4010, .attrs = 0x10001001, .help = help_6, .ordinal = 29},
    {.name = "n7", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4010, .attrs = 0x10001001, .help = help_6, .ordinal = 30},
    {.name = "omr", .writable = 0x9f77, .offset = 0x0, .init_flags = 0x204010, .attrs = 0x10001001, .help = help_omr_1, .ordinal = 31},
    {.name = "pc", .writable = 0xffff, .offset = 0x0, .init_flags = 0x204010, .attrs = 0x10001001, .help = help_7, .ordinal = 32},
    {.name = "r0", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4010, .attrs = 0x10001001, .help = help_8, .ordinal = 33},
    {.name = "r1", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4010, .attrs = 0x10001001, .help = help_8, .ordinal = 34},
    {.name = "r2", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4010, .attrs = 0x10001001, .help = help_8, .ordinal = 35},
    {.name = "r3", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4010, .attrs = 0x10001001, .help = help_8, .ordinal = 36},
    {.name = "r4", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4010, .attrs = 0x10001001, .help = help_8, .ordinal = 37},
    {.name = "r5", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4010, .attrs = 0x10001001, .help = help_8, .ordinal = 38},
    {.name = "r6", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4010, .attrs = 0x10001001, .help = help_8, .ordinal = 39},
    {.name = "r7", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4010, .attrs = 0x10001001, .help = help_8, .ordinal = 40},
    {.name = "sc", .writable = 0xffff, .offset = 0x0, .init_flags = 0x204010, .attrs = 0x10001001, .help = help_9, .ordinal = 41},
    {.name = "sp", .writable = 0xffff, .offset = 0x0, .init_flags = 0x204010, .attrs = 0x10001001, .help = help_sp, .ordinal = 42},
    {.name = "sr", .writable = 0xffff, .offset = 0x0, .init_flags = 0x204010, .attrs = 0x10001001, .help = help_sr, .ordinal = 43},
    {.name = "ssh", .writable = 0xffff, .offset = 0x0, .init_flags = 0x204010, .attrs = 0x10001001, .help = help_10, .ordinal = 44},
    {.name = "ssl", .writable = 0xffff, .offset = 0x0, .init_flags = 0x204010, .attrs = 0x10001001, .help = help_11, .ordinal = 45},
    {.name = "sz", .writable = 0xffff, .offset = 0x0, .init_flags = 0x204010, .attrs = 0x10001001, .help = help_12, .ordinal = 46},
    {.name = "vba", .writable = 0xff00, .offset = 0x0, .init_flags = 0x204010, .attrs = 0x10001001, .help = help_13, .ordinal = 47},
    {.name = "x", .writable = 0xffffff, .offset = 0x0, .init_flags = 0x4010, .attrs = 0x2001002, .help = help_1, .ordinal = 48},
    {.name = "x0", .writable = 0xffffff, .offset = 0x0, .init_flags = 0x4010, .attrs = 0x10001001, .help = help_1, .ordinal = 49},
    {.name = "x1", .writable = 0xffffff, .offset = 0x0, .init_flags = 0x4010, .attrs = 0x10001001, .help = help_1, .ordinal = 50},
    {.name = "y", .writable = 0xffffff, .offset = 0x0, .init_flags = 0x4010, .attrs = 0x2001002, .help = help_1, .ordinal = 51},
    {.name = "y0", .writable = 0xffffff, .offset = 0x0, .init_flags = 0x4010, .attrs = 0x10001001, .help = help_1, .ordinal = 52},
    {.name = "y1", .writable = 0xffffff, .offset = 0x0, .init_flags = 0x4010, .attrs = 0x10001001, .help = help_1, .ordinal = 53},
    {.name = "ogdb", .writable = 0xffff, .offset = 0xfffb, .init_flags = 0x4000, .attrs = 0x10001061, .help = help_14, .ordinal = 54},
    {.name = " no reg", .writable = 0x0, .offset = 0x0, .init_flags = 0x0, .attrs = 0x10, .help = nullptr, .ordinal = 55},
    {.name = "idr", .writable = 0xffff, .offset = 0xfff9, .init_flags = 0x4000, .attrs = 0x10001021, .help = help_15, .ordinal = 56},
    {.name = "pctl0", .writable = 0xffff, .offset = 0xfffd, .init_flags = 0x4000, .attrs = 0x10001061, .help = help_16, .ordinal = 57},
    {.name = "pctl1", .writable = 0xffff, .offset = 0xfffc, .init_flags = 0x4000, .attrs = 0x10001061, .help = help_16, .ordinal = 58},
    {.name = "par0", .writable = 0xffff, .offset = 0xfff8, .init_flags = 0x4000, .attrs = 0x10001061, .help = help_17, .ordinal = 59},
    {.name = "par1", .writable = 0xffff, .offset = 0xfff7, .init_flags = 0x4000, .attrs = 0x10001061, .help = help_17, .ordinal = 60},
    {.name = "par2", .writable = 0xffff, .offset = 0xfff6, .init_flags = 0x4000, .attrs = 0x10001061, .help = help_17, .ordinal = 61},
    {.name = "par3", .writable = 0xffff, .offset = 0xfff5, .init_flags = 0x4000, .attrs = 0x10001061, .help = help_17, .ordinal = 62},
    {.name = "bpmrg", .writable = 0xffffff, .offset = 0xfff4, .init_flags = 0x4010, .attrs = 0x4001061, .help = help_18, .ordinal = 63},
    {.name = "bpmrl", .writable = 0xffff, .offset = 0xfff3, .init_flags = 0x4010, .attrs = 0x10001061, .help = help_18, .ordinal = 64},
    {.name = "bpmrh", .writable = 0xff, .offset = 0xfff2, .init_flags = 0x4010, .attrs = 0x40001061, .help = help_18, .ordinal = 65},
    {.name = "misc", .writable = 0xffff, .offset = 0x0, .init_flags = 0x2204000, .attrs = 0x4003011, .help = nullptr, .ordinal = 66},
};

// Rows 0 to 53 follow the core table's numbering, so one register number picks the matching row in
// both. After that they part: the csim table leaves out ogdb, the second " no reg", idr, pctl0 and
// pctl1, so par0 is row 54 here but 59 there, and misc 61 instead of 66. Every X address is 0.
// Rows whose names start with a blank have zero flags and no help text, so code that prints help
// must expect a null pointer.
constexpr reg_desc csim_rows_v1[csim_table_rows] = {
    {.name = " no reg", .writable = 0x0, .offset = 0x0, .init_flags = 0x0, .attrs = 0x10, .help = nullptr, .ordinal = 0},
    {.name = "_a", .writable = 0xffffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_0, .ordinal = 1},
    {.name = "_a0", .writable = 0xffffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_1, .ordinal = 2},
    {.name = "_a1", .writable = 0xffffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_1, .ordinal = 3},
    {.name = "_a2", .writable = 0xff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_1, .ordinal = 4},
    {.name = "_b", .writable = 0xffffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_0, .ordinal = 5},
    {.name = "_b0", .writable = 0xffffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_1, .ordinal = 6},
    {.name = "_b1", .writable = 0xffffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_1, .ordinal = 7},
    {.name = "_b2", .writable = 0xff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_1, .ordinal = 8},
    {.name = " bcr", .writable = 0x1f, .offset = 0x0, .init_flags = 0x0, .attrs = 0x10, .help = nullptr, .ordinal = 9},
    {.name = "_ep", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_2, .ordinal = 10},
    {.name = " iprc", .writable = 0x1ff, .offset = 0x0, .init_flags = 0x0, .attrs = 0x10, .help = nullptr, .ordinal = 11},
    {.name = " iprp", .writable = 0xffff, .offset = 0x0, .init_flags = 0x0, .attrs = 0x10, .help = nullptr, .ordinal = 12},
    {.name = "_la", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_3, .ordinal = 13},
    {.name = "_lc", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_4, .ordinal = 14},
    {.name = "_m0", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_5, .ordinal = 15},
    {.name = "_m1", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_5, .ordinal = 16},
    {.name = "_m2", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_5, .ordinal = 17},
    {.name = "_m3", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_5, .ordinal = 18},
    {.name = "_m4", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_5, .ordinal = 19},
    {.name = "_m5", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_5, .ordinal = 20},
    {.name = "_m6", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_5, .ordinal = 21},
    {.name = "_m7", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_5, .ordinal = 22},
    {.name = "_n0", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_6, .ordinal = 23},
    {.name = "_n1", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_6, .ordinal = 24},
    {.name = "_n2", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_6, .ordinal = 25},
    {.name = "_n3", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_6, .ordinal = 26},
    {.name = "_n4", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_6, .ordinal = 27},
    {.name = "_n5", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_6, .ordinal = 28},
    {.name = "_n6", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_6, .ordinal = 29},
    {.name = "_n7", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_6, .ordinal = 30},
    {.name = "_omr", .writable = 0xffffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_omr_1, .ordinal = 31},
    {.name = "_pc", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_7, .ordinal = 32},
    {.name = "_r0", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_8, .ordinal = 33},
    {.name = "_r1", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_8, .ordinal = 34},
    {.name = "_r2", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_8, .ordinal = 35},
    {.name = "_r3", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_8, .ordinal = 36},
    {.name = "_r4", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_8, .ordinal = 37},
    {.name = "_r5", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_8, .ordinal = 38},
    {.name = "_r6", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_8, .ordinal = 39},
    {.name = "_r7", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_8, .ordinal = 40},
    {.name = "_sc", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_9, .ordinal = 41},
    {.name = "_sp", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_sp, .ordinal = 42},
    {.name = "_sr", .writable = 0xffffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_sr, .ordinal = 43},
    {.name = "_ssh", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_10, .ordinal = 44},
    {.name = "_ssl", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_11, .ordinal = 45},
    {.name = "_sz", .writable = 0xffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_12, .ordinal = 46},
    {.name = "_vba", .writable = 0xffff00, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_13, .ordinal = 47},
    {.name = "_x", .writable = 0xffffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_1, .ordinal = 48},
    {.name = "_x0", .writable = 0xffffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_1, .ordinal = 49},
    {.name = "_x1", .writable = 0xffffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_1, .ordinal = 50},
    {.name = "_y", .writable = 0xffffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_1, .ordinal = 51},
    {.name = "_y0", .writable = 0xffffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_1, .ordinal = 52},
    {.name = "_y1", .writable = 0xffffff, .offset = 0x0, .init_flags = 0x4000, .attrs = 0x10, .help = help_1, .ordinal = 53},
    {.name = " par0", .writable = 0x0, .offset = 0x0, .init_flags = 0x0, .attrs = 0x10, .help = nullptr, .ordinal = 54},
    {.name = " par1", .writable = 0x0, .offset = 0x0, .init_flags = 0x0, .attrs = 0x10, .help = nullptr, .ordinal = 55},
    {.name = " par2", .writable = 0x0, .offset = 0x0, .init_flags = 0x0, .attrs = 0x10, .help = nullptr, .ordinal = 56},
    {.name = " par3", .writable = 0x0, .offset = 0x0, .init_flags = 0x0, .attrs = 0x10, .help = nullptr, .ordinal = 57},
    {.name = " bpmrg", .writable = 0x0, .offset = 0x0, .init_flags = 0x0, .attrs = 0x10, .help = nullptr, .ordinal = 58},
    {.name = " bpmrl", .writable = 0x0, .offset = 0x0, .init_flags = 0x0, .attrs = 0x10, .help = nullptr, .ordinal = 59},
    {.name = " bpmrh", .writable = 0x0, .offset = 0x0, .init_flags = 0x0, .attrs = 0x10, .help = nullptr, .ordinal = 60},
    {.name = " misc", .writable = 0x0, .offset = 0x0, .init_flags = 0x0, .attrs = 0x10, .help = nullptr, .ordinal = 61},
};

// What sets the variants apart: the masks and help lines of iprc, iprp and
// omr (the csim table follows with its rows 11, 12 and 31).
struct table_variant {
    // Each mask replaces the writable field of its row. omr_mask reaches the core table only,
    // because the csim _omr row keeps its own 0xffffff.
    uint32_t iprc_mask, iprp_mask, omr_mask;
    // Each name needs its own star. The shared base type is a constant pointer to one string, and
    // the star makes the member a pointer to a list of such strings; without it the member would
    // hold a single line.
    const char *const *iprc_help, *iprp_help, *omr_help;
};

// Indexed by variant number, 1 to 7. Entry 0 is all zeros and nulls and merely keeps the numbering
// straight; tables built from it would have masks of 0 and no help for the patched rows, which is
// why slot 0 of the row arrays below is filled from entry 1.
constexpr table_variant table_variants[8] = {
    {},
    {.iprc_mask = 0x1ff, .iprp_mask = 0xffff, .omr_mask = 0x9f77, .iprc_help = help_iprc_1, .iprp_help = help_iprp_1, .omr_help = help_omr_1},
    {.iprc_mask = 0xfff, .iprp_mask = 0xffff, .omr_mask = 0x9f7f, .iprc_help = help_iprc_12, .iprp_help = help_iprp_1, .omr_help = help_omr_2},
    {.iprc_mask = 0xfff, .iprp_mask = 0xffff, .omr_mask = 0x9f7f, .iprc_help = help_iprc_12, .iprp_help = help_iprp_3, .omr_help = help_omr_3},
    {.iprc_mask = 0xfff, .iprp_mask = 0x3fff, .omr_mask = 0x9f7f, .iprc_help = help_iprc_4, .iprp_help = help_iprp_4, .omr_help = help_omr_2},
    {.iprc_mask = 0xfff, .iprp_mask = 0xffff, .omr_mask = 0xdf7f, .iprc_help = help_iprc_12, .iprp_help = help_iprp_1, .omr_help = help_omr_5},
    {.iprc_mask = 0xfff, .iprp_mask = 0xffff, .omr_mask = 0xff7f, .iprc_help = help_iprc_12, .iprp_help = help_iprp_1, .omr_help = help_omr_6},
    {.iprc_mask = 0xfff, .iprp_mask = 0xffff, .omr_mask = 0x9f73, .iprc_help = help_iprc_12, .iprp_help = help_iprp_7, .omr_help = help_omr_7},
};

// Builds one variant's core table by copying the variant 1 rows and overwriting mask and help of
// three of them. Being constexpr, it lets the compiler produce the finished tables. For variant 4
// the result has iprc 0xfff, iprp 0x3fff and omr 0x9f7f, with the other rows as in core_rows_v1.
constexpr std::array<reg_desc, core_table_rows> core_rows_of(const table_variant &v)
{
    // A local array gives each variant its own rows; the constant base table is only read, so no
    // patch can leak into another variant.
    std::array<reg_desc, core_table_rows> t{};
    // The whole base table is copied first, because the patches below must land on top of it; in
    // the other order the copy would put the variant 1 values back.
    for (int i = 0; i < core_table_rows; i++)
        t[i] = core_rows_v1[i];
    // The enumerator is used directly as a row index, so it has to equal the ordinal of the iprc
    // row, 11. If it drifted, another register would silently get this mask.
    t[reg_iprc].writable = v.iprc_mask;
    t[reg_iprc].help = v.iprc_help;
    // Mask and help are changed together so that the drawing shown belongs to the same variant as
    // the mask applied.
    t[reg_iprp].writable = v.iprp_mask;
    t[reg_iprp].help = v.iprp_help;
    // For variant 1 this and the other patches write back the values already in the base rows, so
    // that variant comes out identical to core_rows_v1.
    t[reg_omr].writable = v.omr_mask;
    t[reg_omr].help = v.omr_help;
    // Returned by value, and as std::array, since a plain C array cannot be a function's return
    // type.
    return t;
}

// The csim counterpart of core_rows_of, patching less: masks for iprc and iprp, help for omr.
// Variant 4, for example, gets 0xfff in row 11, 0x3fff in row 12 and the help_omr_2 text in row
// 31.
constexpr std::array<reg_desc, csim_table_rows> csim_rows_of(const table_variant &v)
{
    // Sized by the csim row count, which must not be swapped for the core one: this table ends at
    // row 61, the core table at row 66.
    std::array<reg_desc, csim_table_rows> t{};
    // Brings in the rows that are the same in every variant, and also the two null help pointers
    // of iprc and iprp, which nothing below replaces.
    for (int i = 0; i < csim_table_rows; i++)
        t[i] = csim_rows_v1[i];
    // The same enumerator serves both groups. That works because iprc, iprp and omr lie in the
    // range of rows where the two tables are numbered alike.
    t[reg_iprc].writable = v.iprc_mask;
    t[reg_iprp].writable = v.iprp_mask;
    // Only the text changes. The mask stays 0xffffff for all variants, so unlike the core omr row
    // this one does not leave out the starred bits.
    t[reg_omr].help = v.omr_help;
    // The finished rows are copied into csim_variant_rows, whose lifetime is that of the program;
    // pointers are taken from there and not from this local array.
    return t;
}

// Slot n holds variant n, so no subtraction is needed when indexing. Slot 0 repeats variant 1 to
// fill the place with valid rows. The rows must stay in static storage, since the pointer tables
// and the operation records keep addresses into them.
constexpr std::array<std::array<reg_desc, core_table_rows>, 8> core_variant_rows = {
    core_rows_of(table_variants[1]), core_rows_of(table_variants[1]),
    core_rows_of(table_variants[2]), core_rows_of(table_variants[3]),
    core_rows_of(table_variants[4]), core_rows_of(table_variants[5]),
    core_rows_of(table_variants[6]), core_rows_of(table_variants[7])};
// Laid out like the core array, with variant 1 again in slot 0. A new variant needs an entry in
// table_variants, a larger size and one more line in both arrays, and a slot in both pointer
// tables below.
constexpr std::array<std::array<reg_desc, csim_table_rows>, 8> csim_variant_rows = {
    csim_rows_of(table_variants[1]), csim_rows_of(table_variants[1]),
    csim_rows_of(table_variants[2]), csim_rows_of(table_variants[3]),
    csim_rows_of(table_variants[4]), csim_rows_of(table_variants[5]),
    csim_rows_of(table_variants[6]), csim_rows_of(table_variants[7])};

}  // namespace

// Lookup by variant number for code that wants the rows without the operations. Slot 0 is null,
// although core_variant_rows[0] has contents, so an unset variant yields no table instead of
// passing for variant 1. The pointer carries no length; core_table_rows is the bound to use with
// it.
const reg_desc *const core_reg_tables[8] = {
    nullptr,
    core_variant_rows[1].data(),
    core_variant_rows[2].data(),
    core_variant_rows[3].data(),
    core_variant_rows[4].data(),
    core_variant_rows[5].data(),
    core_variant_rows[6].data(),
    core_variant_rows[7].data()};
// Takes the same variant number as core_reg_tables and also has null in slot 0, but its tables are
// shorter and are bounded by csim_table_rows. Walking one with the core count would run past its
// end.
const reg_desc *const csim_reg_tables[8] = {
    nullptr,
    csim_variant_rows[1].data(),
    csim_variant_rows[2].data(),
    csim_variant_rows[3].data(),
    csim_variant_rows[4].data(),
    csim_variant_rows[5].data(),
    csim_variant_rows[6].data(),
    csim_variant_rows[7].data()};

// Class bits by register number; 67-104 are the cycle model's own words.
const uint32_t core_reg_class[core_reg_words] = {
    0x0, 0x60, 0x60, 0x60, 0x20, 0x60, 0x60, 0x60,
    0x20, 0x10, 0x23, 0x0, 0x0, 0x28, 0x28, 0x23,
    0x23, 0x23, 0x23, 0x25, 0x25, 0x25, 0x25, 0x23,
    0x23, 0x23, 0x23, 0x25, 0x25, 0x25, 0x25, 0x28,
    0x8, 0x23, 0x23, 0x23, 0x23, 0x25, 0x25, 0x25,
    0x25, 0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0x28,
    0x60, 0x60, 0x60, 0x60, 0x60, 0x60, 0x0, 0x0,
    0x10, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0,
    0x0, 0x0, 0x0, 0x25, 0x23, 0x25, 0x23, 0x20,
    0x20, 0x20, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0,
    0x0, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0,
    0x0, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0,
    0x0, 0x0, 0x0, 0x10, 0x10, 0x10, 0x10, 0x10,
    0x0,
};

namespace {

// Fills the operation record of a core group; only reg_table depends on the variant. The argument
// must be 1 to 7: slot 0 would quietly give the variant 1 rows, and a number above 7 lies outside
// the array.
constexpr periph_ops make_core_ops(int v)
{
    // The designated initialisers must follow the order in which periph_ops declares its members,
    // or C++ rejects them. irq_pending is null, so a caller has to test it before calling.
    // reg_count has to match the table in reg_table, because data() passes on no length.
    return {.get_reg = core_get_reg,
            .set_reg = core_set_reg,
            .read_x = core_read_mapped,
            .write_x = core_write_mapped,
            .clock = core_execute_cycle,
            .reset = core_reset,
            .irq_pending = nullptr,
            .irq_ack = core_ack_interrupt,
            .io_flags = 0,
            .state_words = core_state_words,
            .reg_count = core_table_rows,
            .reg_table = core_variant_rows[v].data()};
}

// Same shape as make_core_ops and the same range for the argument, but for the csim rows and the
// csim state size.
constexpr periph_ops make_csim_ops(int v)
{
    // Register access, mapped access and reset are the very functions the core group uses, so a
    // change to one of them affects both groups. clock and irq_ack are null as well as
    // irq_pending: this record offers no cycle step and no interrupt acknowledge of its own, and
    // callers must check before calling.
    return {.get_reg = core_get_reg,
            .set_reg = core_set_reg,
            .read_x = core_read_mapped,
            .write_x = core_write_mapped,
            .clock = nullptr,
            .reset = core_reset,
            .irq_pending = nullptr,
            .irq_ack = nullptr,
            .io_flags = 0,
            .state_words = csim_state_words,
            .reg_count = csim_table_rows,
            .reg_table = csim_variant_rows[v].data()};
}

}  // namespace

// The operations of the core and csim groups, by register-table variant.
const periph_ops core_ops_v1 = make_core_ops(1);
// Compared with variant 1, iprc widens from 0x1ff to 0xfff and omr gains bit 3.
const periph_ops core_ops_v2 = make_core_ops(2);
// Has the same three masks as variant 2; only the iprp and omr help texts differ.
const periph_ops core_ops_v3 = make_core_ops(3);
// The one core variant with a narrower iprp, 0x3fff, so bits 15 and 14 are outside its mask.
const periph_ops core_ops_v4 = make_core_ops(4);
// Differs from variant 2 in omr alone: bit 14 joins the mask, and the text names it.
const periph_ops core_ops_v5 = make_core_ops(5);
// Has the widest omr mask of the seven, 0xff7f, with bits 14 and 13 both included.
const periph_ops core_ops_v6 = make_core_ops(6);
// Drops bits 3 and 2 from the omr mask, giving 0x9f73, and has its own iprp text.
const periph_ops core_ops_v7 = make_core_ops(7);
// Pairs with core_ops_v1. Both records of a pair should carry the same variant number, or their
// iprc and iprp masks and omr texts may disagree.
const periph_ops csim_ops_v1 = make_csim_ops(1);
// Raises the iprc mask to 0xfff; the _omr mask does not change with it, unlike in the core record.
const periph_ops csim_ops_v2 = make_csim_ops(2);
// Differs from the variant 2 csim table in the omr text only, since the iprp text is not carried
// into csim rows.
const periph_ops csim_ops_v3 = make_csim_ops(3);
// Its row 12 mask is 0x3fff, while its omr text is the one variant 2 uses.
const periph_ops csim_ops_v4 = make_csim_ops(4);
// Masks equal those of csim variant 2; the omr text naming bit 14 is the sole difference.
const periph_ops csim_ops_v5 = make_csim_ops(5);
// Again only the omr text sets it apart from csim variant 2, here the one naming bits 14 and 13.
const periph_ops csim_ops_v6 = make_csim_ops(6);
// Bits 3 and 2 are starred in its omr text but still lie inside the 0xffffff mask of the row.
const periph_ops csim_ops_v7 = make_csim_ops(7);
