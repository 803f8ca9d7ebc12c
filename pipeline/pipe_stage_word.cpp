// The interrupt-service sequencer's words and its transition table.  The
// normal sequence runs 1, 2, 3, ... 10, 0 and back to 1, waiting in
// states 2, 3 and 5 and cutting short from 1, 4, 5, 6 and 8.
#include "pipeline/pipe_stage.h"

// clang-format off
const uint32_t pipe_stage_words[stage_word_count] = {
    0x5106, 0x2023, 0xa080, 0x7008, 0x1012, 0x6047, 0x8009,   // 0-6: states 6 3 0 8 2 7 9
    0x7408, 0x0001, 0x3204, 0x4145, 0x900a, 0x1812,           // 7-12: states 8 1 4 5 10 2
};
// clang-format on

namespace {

constexpr bool flag(uint32_t flags, int n) {
    return (flags >> n) & 1;
}

// Index into pipe_stage_words of the word that follows `state`.
constexpr int next_index(uint32_t flags, uint32_t state) {
    const uint32_t low2 = flags & 3; // (bit 1, bit 0)
    switch (state) {
    case 0: return 8;
    case 1: return flag(flags, 3) ? 8 : 4;
    case 2: return low2 == 1 ? 1 : 4;
    case 3: return low2 == 0 ? 1 : low2 == 1 ? 9 : 4;
    case 4: return flag(flags, 7) ? 12 : flag(flags, 0) ? 10 : 9;
    case 5:
        if (flag(flags, 4)) return 10;
        if (flag(flags, 2)) return 5;
        return flag(flags, 0) ? 0 : 10;
    case 6: return flag(flags, 2) || (flag(flags, 0) && !flag(flags, 6)) ? 5 : 0;
    case 7: return flag(flags, 5) ? 7 : 3;
    case 8: return flag(flags, 5) ? 8 : 6;
    case 9: return 11;
    case 10: return 2;
    default: return 8;
    }
}

} // namespace

const uint32_t &pipe_pick_stage_word(uint32_t flags, uint32_t state) {
    return pipe_stage_words[next_index(flags, state)];
}
