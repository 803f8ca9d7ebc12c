// Round trip over a large deterministic sample of the opcode space: every
// sampled word that the disassembler shows as an instruction assembles from
// its text to words that disassemble to the same text.  The whole space is
// checked by the program bench_asm_roundtrip.
#include <gtest/gtest.h>

#include <cstdio>

#include "asm/asm_roundtrip.h"

TEST(AsmRoundTrip, SampleOfTheOpcodeSpace) {
    static constexpr uint32_t next_words[] = {0x001234, 0x000000, 0x00fffe};
    int shown = 0, failed = 0;
    for (uint32_t i = 0;; i++) {
        uint32_t w = (i * 61u) & 0xffffff; // 61 is odd: a stride through all residues
        if (i * 61u > 0xffffffu) break;
        uint32_t next = next_words[i % 3];
        asm_roundtrip_result r = asm_roundtrip_word(w, next, 0);
        shown += r.shown;
        if (!r.ok) {
            if (++failed <= 60)
                ADD_FAILURE() << std::hex << "$" << w << " (next $" << next << "): " << r.text
                              << " -> " << r.again;
        }
    }
    EXPECT_EQ(failed, 0);
    EXPECT_GT(shown, 50000);
}
