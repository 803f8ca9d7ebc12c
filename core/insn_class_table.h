// The instruction-class table of the dogwood core.
//
// Every 24-bit opcode word belongs to exactly one instruction class: the
// class of the first row, in the order below, for which
//
//     (word & mask) == match
//
// The classifier, the legality rules, the decoder and the disassembler all
// read this one table.  The rows run by descending match (rows 149 and 150
// are the one exception), so a row whose match lies above a word can never
// claim it and the classifier may skip such rows.  The last row (mask 0)
// claims every word that no other row does: class 108, the undefined opcode.
// Classes 152 and 205 have two rows each; class 165 has none.
#pragma once

#include <cstdint>

// Supplies the constant rows that core_insn_class_row scans, from a start row chosen by the word's
// top byte, until one fits. core_insn_class hands on that row's cls, and decode_uncached uses it
// to pick the field extractor. The rows are constexpr, so make_start_rows derives its start rows
// from them at compile time and the skips follow each edit made here. Position is priority:
// $0bc081 fits both row 65 and row 66, and becomes class 154 rather than 27 because row 65 comes
// first. A narrow row must therefore stay ahead of a wider row that overlaps it.
struct insn_class_row {
    // A set bit is compared; a clear bit is ignored, which leaves it free for operand fields. The
    // mask $fec0ef of row 84 leaves out bit 16, so that row also fits words with top byte $0b,
    // such as $0bc0c0. The wider row 66 (class 27) fits $0bc0c0 too and is scanned sooner, so
    // class 205 needs row 63 as well, to claim the word before row 66 does. Rows 75 and 96 form
    // the same kind of pair for class 152: without row 75, $0b7080 would stop at row 77 as class
    // 37.
    uint32_t mask;  // 24-bit mask of the fixed opcode bits
    // A bit outside mask would leave the row dead, because word & mask clears that bit before the
    // compare. A masked word is never larger than the word itself, so a match above the word
    // cannot fit; the start rows rest on this. For top byte $0b, make_start_rows compares with
    // $0bffff, passes rows 0-62 and starts at row 63. Rows 149 and 150 may stand out of order:
    // both lie behind row 144, the start row of top byte $04, and they differ in bit 4, which both
    // masks test, so no word fits both.
    uint32_t match; // their values; never has bits outside mask
    // This is not the row's position: row 19 holds class 157. decode_uncached indexes
    // core_insn_decoders with it, and that array has 206 entries, so a value outside 0-205 would
    // read beyond it. Class numbers also have fixed meanings elsewhere, as in the ranges of
    // insn_class_has_alu_byte, so renumbering reaches past this table. Word $000000 passes rows
    // 181-204 and gets class 107 from row 205. The classifier's cache starts out with that same
    // pair and answers it without a scan, so a new class for row 205 has to be entered there too.
    int16_t cls;    // insn_class 0-205
};

// The 206 classes give 207 rows: class 165 has none, which leaves 205, and the second rows of
// classes 152 and 205 add two. Raise the count with each added row, since more entries than the
// bound do not compile, while fewer leave zero-filled rows at the end. core/insn_class.cpp keeps
// start rows in bytes and asserts at most 256 rows, so 49 more fit. The scan does not check this
// count; it stops because the last row, with mask 0 and match 0, fits every word. New rows must go
// before that one.
constexpr int insn_class_row_count = 207;

// clang-format off
inline constexpr insn_class_row insn_class_rows[insn_class_row_count] = {
    // mask             match              class    row
    {.mask = 0x800000, .match = 0x800000, .cls =   0}, //   0
    {.mask = 0xf04000, .match = 0x704000, .cls =   1}, //   1
    {.mask = 0xf04000, .match = 0x700000, .cls =   2}, //   2
    {.mask = 0xf04000, .match = 0x604000, .cls =   3}, //   3
    {.mask = 0xf04000, .match = 0x600000, .cls =   4}, //   4
    {.mask = 0xf04000, .match = 0x504000, .cls =   5}, //   5
    {.mask = 0xf04000, .match = 0x500000, .cls =   6}, //   6
    {.mask = 0xf44000, .match = 0x444000, .cls =   7}, //   7
    {.mask = 0xf44000, .match = 0x440000, .cls =   8}, //   8
    {.mask = 0xf44000, .match = 0x404000, .cls =   9}, //   9
    {.mask = 0xf44000, .match = 0x400000, .cls =  10}, //  10
    {.mask = 0xf80000, .match = 0x380000, .cls =  11}, //  11
    {.mask = 0xf80000, .match = 0x300000, .cls =  12}, //  12
    {.mask = 0xf80000, .match = 0x280000, .cls =  13}, //  13
    {.mask = 0xfc0000, .match = 0x240000, .cls =  14}, //  14
    {.mask = 0xfe0000, .match = 0x220000, .cls =  15}, //  15
    {.mask = 0xfd0000, .match = 0x210000, .cls =  16}, //  16
    {.mask = 0xfc8000, .match = 0x208000, .cls =  17}, //  17
    {.mask = 0xffe000, .match = 0x204000, .cls =  18}, //  18
    {.mask = 0xffe000, .match = 0x202000, .cls = 157}, //  19
    {.mask = 0xffc000, .match = 0x200000, .cls =  19}, //  20
    {.mask = 0xf04000, .match = 0x104000, .cls =  20}, //  21
    {.mask = 0xf04000, .match = 0x100000, .cls =  21}, //  22
    {.mask = 0xff0000, .match = 0x0f0000, .cls =  22}, //  23
    {.mask = 0xff0000, .match = 0x0e0000, .cls =  23}, //  24
    {.mask = 0xffc0a0, .match = 0x0dc0a0, .cls = 122}, //  25
    {.mask = 0xffc0a0, .match = 0x0dc080, .cls = 123}, //  26
    {.mask = 0xffc0a0, .match = 0x0dc020, .cls = 110}, //  27
    {.mask = 0xffc0a0, .match = 0x0dc000, .cls = 111}, //  28
    {.mask = 0xffc0a0, .match = 0x0d80a0, .cls = 118}, //  29
    {.mask = 0xffc0a0, .match = 0x0d8080, .cls = 119}, //  30
    {.mask = 0xffc0a0, .match = 0x0d8020, .cls = 114}, //  31
    {.mask = 0xffc0a0, .match = 0x0d8000, .cls = 115}, //  32
    {.mask = 0xfff8c0, .match = 0x0d18c0, .cls = 129}, //  33
    {.mask = 0xfff8c0, .match = 0x0d1880, .cls = 128}, //  34
    {.mask = 0xfff8c0, .match = 0x0d1840, .cls = 127}, //  35
    {.mask = 0xfff8c0, .match = 0x0d1800, .cls = 126}, //  36
    {.mask = 0xfff8c0, .match = 0x0d10c0, .cls = 133}, //  37
    {.mask = 0xfff8c0, .match = 0x0d1080, .cls = 132}, //  38
    {.mask = 0xfff8c0, .match = 0x0d1040, .cls = 131}, //  39
    {.mask = 0xfff8c0, .match = 0x0d1000, .cls = 130}, //  40
    {.mask = 0xfff000, .match = 0x0d0000, .cls =  24}, //  41
    {.mask = 0xffc0a0, .match = 0x0cc0a0, .cls = 124}, //  42
    {.mask = 0xffc0a0, .match = 0x0cc080, .cls = 125}, //  43
    {.mask = 0xffc0a0, .match = 0x0cc020, .cls = 112}, //  44
    {.mask = 0xffc0a0, .match = 0x0cc000, .cls = 113}, //  45
    {.mask = 0xffc0a0, .match = 0x0c80a0, .cls = 120}, //  46
    {.mask = 0xffc0a0, .match = 0x0c8080, .cls = 121}, //  47
    {.mask = 0xffc0a0, .match = 0x0c8020, .cls = 116}, //  48
    {.mask = 0xffc0a0, .match = 0x0c8000, .cls = 117}, //  49
    {.mask = 0xfffff0, .match = 0x0c1ff0, .cls = 203}, //  50
    {.mask = 0xffff80, .match = 0x0c1e80, .cls = 161}, //  51
    {.mask = 0xffffc0, .match = 0x0c1e40, .cls = 159}, //  52
    {.mask = 0xfffff0, .match = 0x0c1e20, .cls = 168}, //  53
    {.mask = 0xffffd0, .match = 0x0c1e10, .cls = 169}, //  54
    {.mask = 0xfffff0, .match = 0x0c1e00, .cls = 167}, //  55
    {.mask = 0xfffc00, .match = 0x0c1c00, .cls = 158}, //  56
    {.mask = 0xffff80, .match = 0x0c1b80, .cls = 166}, //  57
    {.mask = 0xffff80, .match = 0x0c1b00, .cls = 164}, //  58
    {.mask = 0xffff00, .match = 0x0c1a00, .cls = 162}, //  59
    {.mask = 0xffff80, .match = 0x0c1900, .cls = 163}, //  60
    {.mask = 0xffff00, .match = 0x0c1800, .cls = 160}, //  61
    {.mask = 0xfff000, .match = 0x0c0000, .cls =  25}, //  62
    {.mask = 0xffc0ef, .match = 0x0bc0c0, .cls = 205}, //  63
    {.mask = 0xffc0a0, .match = 0x0bc0a0, .cls =  26}, //  64
    {.mask = 0xffc0ff, .match = 0x0bc081, .cls = 154}, //  65
    {.mask = 0xffc0a0, .match = 0x0bc080, .cls =  27}, //  66
    {.mask = 0xffc0e0, .match = 0x0bc060, .cls =  28}, //  67
    {.mask = 0xffc0e0, .match = 0x0bc040, .cls =  29}, //  68
    {.mask = 0xffc0e0, .match = 0x0bc020, .cls =  30}, //  69
    {.mask = 0xffc0e0, .match = 0x0bc000, .cls =  31}, //  70
    {.mask = 0xffc0a0, .match = 0x0b80a0, .cls =  32}, //  71
    {.mask = 0xffc0a0, .match = 0x0b8080, .cls =  33}, //  72
    {.mask = 0xffc0a0, .match = 0x0b8020, .cls =  34}, //  73
    {.mask = 0xffc0a0, .match = 0x0b8000, .cls =  35}, //  74
    {.mask = 0xfff880, .match = 0x0b7080, .cls = 152}, //  75
    {.mask = 0xffc0a0, .match = 0x0b40a0, .cls =  36}, //  76
    {.mask = 0xffc0a0, .match = 0x0b4080, .cls =  37}, //  77
    {.mask = 0xffc0a0, .match = 0x0b4020, .cls =  38}, //  78
    {.mask = 0xffc0a0, .match = 0x0b4000, .cls =  39}, //  79
    {.mask = 0xffc0a0, .match = 0x0b00a0, .cls =  40}, //  80
    {.mask = 0xffc0a0, .match = 0x0b0080, .cls =  41}, //  81
    {.mask = 0xffc0a0, .match = 0x0b0020, .cls =  42}, //  82
    {.mask = 0xffc0a0, .match = 0x0b0000, .cls =  43}, //  83
    {.mask = 0xfec0ef, .match = 0x0ac0c0, .cls = 205}, //  84
    {.mask = 0xffc0a0, .match = 0x0ac0a0, .cls =  44}, //  85
    {.mask = 0xffc0ff, .match = 0x0ac081, .cls = 153}, //  86
    {.mask = 0xffc0e0, .match = 0x0ac080, .cls =  45}, //  87
    {.mask = 0xffc0e0, .match = 0x0ac060, .cls =  46}, //  88
    {.mask = 0xffc0e0, .match = 0x0ac040, .cls =  47}, //  89
    {.mask = 0xffc0e0, .match = 0x0ac020, .cls =  48}, //  90
    {.mask = 0xffc0e0, .match = 0x0ac000, .cls =  49}, //  91
    {.mask = 0xffc0a0, .match = 0x0a80a0, .cls =  50}, //  92
    {.mask = 0xffc0a0, .match = 0x0a8080, .cls =  51}, //  93
    {.mask = 0xffc0a0, .match = 0x0a8020, .cls =  52}, //  94
    {.mask = 0xffc0a0, .match = 0x0a8000, .cls =  53}, //  95
    {.mask = 0xfef880, .match = 0x0a7080, .cls = 152}, //  96
    {.mask = 0xffc0a0, .match = 0x0a40a0, .cls =  54}, //  97
    {.mask = 0xffc0a0, .match = 0x0a4080, .cls =  55}, //  98
    {.mask = 0xffc0a0, .match = 0x0a4020, .cls =  56}, //  99
    {.mask = 0xffc0a0, .match = 0x0a4000, .cls =  57}, // 100
    {.mask = 0xffc0a0, .match = 0x0a00a0, .cls =  58}, // 101
    {.mask = 0xffc0a0, .match = 0x0a0080, .cls =  59}, // 102
    {.mask = 0xffc0a0, .match = 0x0a0020, .cls =  60}, // 103
    {.mask = 0xffc0a0, .match = 0x0a0000, .cls =  61}, // 104
    {.mask = 0xffc000, .match = 0x098000, .cls =  62}, // 105
    {.mask = 0xffc000, .match = 0x090000, .cls =  63}, // 106
    {.mask = 0xffc000, .match = 0x088000, .cls =  64}, // 107
    {.mask = 0xfe4080, .match = 0x084080, .cls =  65}, // 108
    {.mask = 0xfe40c0, .match = 0x084040, .cls =  66}, // 109
    {.mask = 0xfe40c0, .match = 0x084000, .cls =  67}, // 110
    {.mask = 0xffc000, .match = 0x080000, .cls =  68}, // 111
    {.mask = 0xff4080, .match = 0x074080, .cls =  69}, // 112
    {.mask = 0xff4080, .match = 0x074000, .cls = 176}, // 113
    {.mask = 0xff4080, .match = 0x070080, .cls = 177}, // 114
    {.mask = 0xff4080, .match = 0x070000, .cls =  70}, // 115
    {.mask = 0xffc0a0, .match = 0x06c020, .cls =  71}, // 116
    {.mask = 0xffc0b0, .match = 0x06c010, .cls = 141}, // 117
    {.mask = 0xffc0b0, .match = 0x06c000, .cls =  72}, // 118
    {.mask = 0xffc0a0, .match = 0x064020, .cls =  73}, // 119
    {.mask = 0xffc0b0, .match = 0x064010, .cls = 138}, // 120
    {.mask = 0xffc0b0, .match = 0x064000, .cls =  74}, // 121
    {.mask = 0xff00a0, .match = 0x0600a0, .cls =  75}, // 122
    {.mask = 0xff00b0, .match = 0x060090, .cls = 139}, // 123
    {.mask = 0xff00b0, .match = 0x060080, .cls =  76}, // 124
    {.mask = 0xffc0a0, .match = 0x060020, .cls =  77}, // 125
    {.mask = 0xffc0b0, .match = 0x060010, .cls = 140}, // 126
    {.mask = 0xffc0b0, .match = 0x060000, .cls =  78}, // 127
    {.mask = 0xff40b8, .match = 0x054038, .cls =  79}, // 128
    {.mask = 0xff40b8, .match = 0x054030, .cls = 194}, // 129
    {.mask = 0xff40b8, .match = 0x054028, .cls = 195}, // 130
    {.mask = 0xff40b8, .match = 0x054020, .cls =  80}, // 131
    {.mask = 0xff0c20, .match = 0x050c00, .cls = 137}, // 132
    {.mask = 0xff0c20, .match = 0x050800, .cls = 136}, // 133
    {.mask = 0xff0c20, .match = 0x050400, .cls = 135}, // 134
    {.mask = 0xff0c20, .match = 0x050000, .cls = 134}, // 135
    {.mask = 0xff00b8, .match = 0x0500b8, .cls =  81}, // 136
    {.mask = 0xff00b8, .match = 0x0500b0, .cls = 196}, // 137
    {.mask = 0xff00b8, .match = 0x0500a8, .cls = 197}, // 138
    {.mask = 0xff00b8, .match = 0x0500a0, .cls =  82}, // 139
    {.mask = 0xff40b8, .match = 0x050038, .cls =  83}, // 140
    {.mask = 0xff40b8, .match = 0x050030, .cls = 198}, // 141
    {.mask = 0xff40b8, .match = 0x050028, .cls = 199}, // 142
    {.mask = 0xff40b8, .match = 0x050020, .cls =  84}, // 143
    {.mask = 0xffc0e0, .match = 0x04c000, .cls = 144}, // 144
    {.mask = 0xffc0a0, .match = 0x0480a0, .cls = 189}, // 145
    {.mask = 0xffc0a0, .match = 0x048080, .cls = 190}, // 146
    {.mask = 0xffc0a0, .match = 0x048020, .cls = 191}, // 147
    {.mask = 0xffc0a0, .match = 0x048000, .cls = 192}, // 148
    {.mask = 0xff40b8, .match = 0x0440a8, .cls = 193}, // 149
    {.mask = 0xff40b8, .match = 0x0440b8, .cls =  85}, // 150
    {.mask = 0xff40b8, .match = 0x0440b0, .cls = 172}, // 151
    {.mask = 0xff40b8, .match = 0x0440a0, .cls =  86}, // 152
    {.mask = 0xff40a0, .match = 0x044080, .cls = 178}, // 153
    {.mask = 0xffc0e0, .match = 0x044040, .cls = 145}, // 154
    {.mask = 0xff40a0, .match = 0x044020, .cls = 179}, // 155
    {.mask = 0xff60a8, .match = 0x044008, .cls =  87}, // 156
    {.mask = 0xff60a8, .match = 0x044000, .cls =  88}, // 157
    {.mask = 0xffc008, .match = 0x040008, .cls = 142}, // 158
    {.mask = 0xffc008, .match = 0x040000, .cls = 143}, // 159
    {.mask = 0xff0080, .match = 0x030000, .cls =  89}, // 160
    {.mask = 0xff0880, .match = 0x020800, .cls = 156}, // 161
    {.mask = 0xfe0080, .match = 0x020080, .cls = 151}, // 162
    {.mask = 0xff0080, .match = 0x020000, .cls =  90}, // 163
    {.mask = 0xfff8f7, .match = 0x01d815, .cls =  91}, // 164
    {.mask = 0xffc0a0, .match = 0x01c0a0, .cls = 181}, // 165
    {.mask = 0xffc0a0, .match = 0x01c080, .cls = 182}, // 166
    {.mask = 0xffc0a0, .match = 0x0180a0, .cls = 183}, // 167
    {.mask = 0xffc0a0, .match = 0x018080, .cls = 184}, // 168
    {.mask = 0xffc0c0, .match = 0x018040, .cls =  92}, // 169
    {.mask = 0xffc1c0, .match = 0x0141c0, .cls = 155}, // 170
    {.mask = 0xffc1c0, .match = 0x0140c0, .cls = 171}, // 171
    {.mask = 0xffc0c0, .match = 0x014080, .cls = 170}, // 172
    {.mask = 0xffc0a0, .match = 0x014020, .cls = 185}, // 173
    {.mask = 0xffc0a0, .match = 0x014000, .cls = 186}, // 174
    {.mask = 0xfffe80, .match = 0x012480, .cls = 173}, // 175
    {.mask = 0xffff80, .match = 0x012680, .cls = 174}, // 176
    {.mask = 0xffff80, .match = 0x012780, .cls = 175}, // 177
    {.mask = 0xffe0c0, .match = 0x0100c0, .cls = 109}, // 178
    {.mask = 0xffc0a0, .match = 0x010020, .cls = 187}, // 179
    {.mask = 0xffc0a0, .match = 0x010000, .cls = 188}, // 180
    {.mask = 0xff8080, .match = 0x008000, .cls = 180}, // 181
    {.mask = 0xfffff0, .match = 0x000300, .cls =  93}, // 182
    {.mask = 0xffffff, .match = 0x000200, .cls =  94}, // 183
    {.mask = 0xfffff0, .match = 0x000210, .cls = 200}, // 184
    {.mask = 0xffffff, .match = 0x000203, .cls = 201}, // 185
    {.mask = 0xffffff, .match = 0x000202, .cls = 202}, // 186
    {.mask = 0xff00fc, .match = 0x0000f8, .cls =  95}, // 187
    {.mask = 0xff00fc, .match = 0x0000b8, .cls =  96}, // 188
    {.mask = 0xffffaf, .match = 0x00008c, .cls =  97}, // 189
    {.mask = 0xffffaf, .match = 0x000087, .cls =  98}, // 190
    {.mask = 0xffffaf, .match = 0x000086, .cls =  99}, // 191
    {.mask = 0xffffaf, .match = 0x000084, .cls = 100}, // 192
    {.mask = 0xfffff0, .match = 0x000010, .cls = 150}, // 193
    {.mask = 0xffffff, .match = 0x00000f, .cls = 148}, // 194
    {.mask = 0xffffff, .match = 0x00000e, .cls = 149}, // 195
    {.mask = 0xffffff, .match = 0x00000c, .cls = 101}, // 196
    {.mask = 0xfffffe, .match = 0x00000a, .cls = 102}, // 197
    {.mask = 0xfffffe, .match = 0x000008, .cls = 103}, // 198
    {.mask = 0xffffff, .match = 0x000006, .cls = 104}, // 199
    {.mask = 0xffffff, .match = 0x000005, .cls = 105}, // 200
    {.mask = 0xffffff, .match = 0x000004, .cls = 106}, // 201
    {.mask = 0xffffff, .match = 0x000003, .cls = 147}, // 202
    {.mask = 0xffffff, .match = 0x000002, .cls = 146}, // 203
    {.mask = 0xffffff, .match = 0x000001, .cls = 204}, // 204
    {.mask = 0xffffff, .match = 0x000000, .cls = 107}, // 205
    {.mask = 0x000000, .match = 0x000000, .cls = 108}, // 206
};
// clang-format on

static_assert(insn_class_rows[insn_class_row_count - 1].mask == 0,
              "the last row must claim every remaining word");
