// Instruction lengths as the DSP core drivers need them to derive the
// program counter from a trace-buffer entry: the address of the last change
// of flow plus the length of the instruction found there.  Rows are tried in
// order; a word w matches a row when (w & mask) == value.  A word that
// matches no row is taken as two words long.
#pragma once

#include <stdint.h>

struct cdrv_insn_length_row {
    uint32_t value, mask, words;
};

enum { cdrv_insn_length_rows = 12 };

//                                                     value        mask       words
inline constexpr cdrv_insn_length_row cdrv_insn_length_table[cdrv_insn_length_rows] = {
    {.value = 0x050400, .mask = 0xFF0C20, .words = 1},
    {.value = 0x0D1840, .mask = 0xFFF8F0, .words = 1},
    {.value = 0x000210, .mask = 0xFFFFF0, .words = 1},
    {.value = 0x050000, .mask = 0xFF0C20, .words = 1},
    {.value = 0x0D1800, .mask = 0xFFF8F0, .words = 1},
    {.value = 0x0E0000, .mask = 0xFF0000, .words = 1},
    {.value = 0x0AF0A0, .mask = 0xFFFFF0, .words = 2},
    {.value = 0x0AC0A0, .mask = 0xFFC0A0, .words = 1},
    {.value = 0x0F0000, .mask = 0x0F0000, .words = 1},
    {.value = 0x0BF0A0, .mask = 0xFFFFF0, .words = 2},
    {.value = 0x0BC0A0, .mask = 0xFFC0F0, .words = 1},
    {.value = 0x000010, .mask = 0xFFFFF0, .words = 1},
};

// The length in words of the instruction `word` by `rows` (the table above,
// or a copy a driver keeps in its own data).
constexpr uint32_t cdrv_insn_words(uint32_t word, const cdrv_insn_length_row *rows)
{
    for (int i = 0; i < cdrv_insn_length_rows; i++)
        if ((word & rows[i].mask) == rows[i].value)
            return rows[i].words;
    return 2;
}
