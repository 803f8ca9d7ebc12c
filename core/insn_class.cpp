// The classifier: first matching row of the class table, with a cache of the
// last word and a per-top-byte start row that skips the rows whose match lies
// above every word of that byte.
#include "core/insn_class.h"

#include <array>

#include "core/insn_class_table.h"

namespace {

// start[h] = the first row whose match is at or below h:$ffff.  Every row
// before it has a match above every word with top byte h, so it cannot match.
constexpr std::array<uint8_t, 256> make_start_rows() {
    std::array<uint8_t, 256> start{};
    for (uint32_t h = 0; h < 256; h++) {
        uint32_t top = (h << 16) | 0xffff;
        int i = 0;
        while (insn_class_rows[i].match > top)
            i++;
        start[h] = uint8_t(i);
    }
    return start;
}

constexpr std::array<uint8_t, 256> start_rows = make_start_rows();

static_assert(insn_class_row_count <= 256, "start rows are kept in bytes");

// The classifier cache: the word $000000 is class 107.
uint32_t cached_word = 0;
insn_class cached_class = 107;

} // namespace

int core_insn_class_row(uint32_t opcode) {
    uint32_t w = opcode & 0xffffff;
    int i = start_rows[w >> 16];
    while ((w & insn_class_rows[i].mask) != insn_class_rows[i].match)
        i++;
    return i;
}

insn_class core_insn_class(uint32_t opcode) {
    uint32_t w = opcode & 0xffffff;
    if (w == cached_word) return cached_class;
    cached_word = w;
    cached_class = insn_class_rows[core_insn_class_row(w)].cls;
    return cached_class;
}
