// The cycle model against fast mode on words that address a peripheral
// register whose read has a side effect: the stages make the reads and
// writes the instruction-level step makes, no more, so the side effect
// happens exactly as in fast mode.
#include <gtest/gtest.h>

#include <cstdio>

#include "pipeline/pipe_atlas.h"
#include "tests/pipeline/diff_family.h"

namespace {

std::string hex_word(uint32_t w) {
    char b[16];
    snprintf(b, sizeof b, "$%06x", w);
    return b;
}

// rsi0's transmitter underruns on the internal clock; the word with its
// extension word $ffb9 (rsi0's status register) then runs, and a write of
// the transmit register and a read of the status follow.  A status read
// arms the clear of the underrun bit that the transmit write makes: the
// status the program reads at the end shows whether the word read it.
diff_family_case status_case(const std::vector<uint32_t> &insn, const char *what) {
    std::vector<uint32_t> words =
        diff_family_words_with_bits({"movep #0,x:<<$ffb6", "movep #$1031,x:<<$ffb8",
                                     "movep #$0100,x:<<$ffb7", "movep #$bf,x:<<$ffbf"},
                                    {});
    // (Straight-line nops: a loop's lc would differ at the drain.)
    words.insert(words.end(), 200, 0);
    words.insert(words.end(), insn.begin(), insn.end());
    const std::vector<uint32_t> after = diff_family_words_with_bits(
        {"movep #0,x:<<$ffbc", "movep x:<<$ffb9,a1", "move a1,x:$11"}, {});
    words.insert(words.end(), after.begin(), after.end());
    return {.what = hex_word(insn.front()) + " " + what,
            .words = words,
            .instructions = 4 + 200 + 1 + 3,
            .needs_models = true};
}

// Words whose extension word is $ffb9, rsi0's status register.  The bit
// instructions at a mode-6 field of register 1 and vsl at a long address:
// the decoders read the extension word as an address (the bit-setting ones
// would write it back, vsl would write a and b there); the instruction
// level reads elsewhere or writes nothing, and so do the stages.  A status
// read into the immediate reads once, a field of no register reads
// nothing, a status write writes once, and a parallel move (decode A's
// word) reads once.
TEST(StatusAccesses, WordsAtTheStatusRegisterTouchItAsFastModeInFull) {
    struct row {
        std::vector<uint32_t> words;
        const char *what;
    };
    const row rows[] = {
        {{0x0b7120, 0xffb9}, "bit test (class 38), field of register 1"},
        {{0x0b7100, 0xffb9}, "class 39, field of register 1"},
        {{0x0a7120, 0xffb9}, "class 56, field of register 1"},
        {{0x0a7100, 0xffb9}, "class 57, field of register 1"},
        {{0x0af1c0, 0xffb9}, "vsl at a long address"},
        {{0x077439, 0xffb9}, "x:$ffb9 into the immediate: one read"},
        {{0x077539, 0xffb9}, "x:$ffb9 into a field of register 5: no read"},
        {{0x07f439, 0xffb9}, "the immediate into x:$ffb9: one write"},
        {diff_family_words_with_bits({"move x:>$ffb9,b"}, {}), "a parallel move from x:$ffb9: one read"},
    };
    std::vector<diff_family_case> cases;
    for (const row &r : rows) {
        ASSERT_EQ(r.words.size(), 2u) << r.what;
        ASSERT_TRUE(pipe_cycle_model_carries(r.words.front())) << hex_word(r.words.front());
        cases.push_back(status_case(r.words, r.what));
    }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full_untimed);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

} // namespace
