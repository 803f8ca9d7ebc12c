// The cycle model against fast mode on legal words whose operand field
// names nothing the move can take or give: the stages run them through
// their own decode rows, as fast mode does (the same words, steps and
// accesses), not at instruction level.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/insn_check.h"
#include "core/insn_class.h"
#include "tests/pipeline/diff_family.h"

namespace {

std::string hex_word(uint32_t w) {
    char b[16];
    snprintf(b, sizeof b, "$%06x", w);
    return b;
}

// Each word of the list before two instructions that show whether the
// word behind it ran as an instruction (add b,a) and what it left
// (move a,x:$10); a two-word form takes `ext` as its extension word.
std::vector<diff_family_case> cases_of(const std::vector<uint32_t> &words, uint32_t ext) {
    std::vector<diff_family_case> cases;
    for (uint32_t w : words) {
        diff_family_case c{.what = hex_word(w), .instructions = 3, .needs_models = true};
        c.words = {w};
        if (pipe_atlas_insn(w).two_word) c.words.push_back(ext);
        c.words.push_back(0x200010);
        c.words.push_back(0x561000);
        cases.push_back(c);
    }
    return cases;
}

// movec out of vba, sc or ep into the immediate form of the address field
// (bit 15 clear, mode 6 register 4): the extension word is taken and
// dropped, nothing is written.  Every such word, with an extension word
// that would add b,a if it ran.
TEST(EmptyMoves, MovecIntoAnImmediateTakesItsWordInFull) {
    std::vector<uint32_t> words;
    for (int cls : {79, 80, 194, 195})
        for (uint32_t w : diff_family_class_words(cls))
            if ((w & 0xbc00) == 0x3400 && core_insn_check(w, 0, 0, 0) != insn_check_illegal) words.push_back(w);
    EXPECT_EQ(words.size(), 24u);
    for (uint32_t w : words) EXPECT_TRUE(pipe_cycle_model_carries(w)) << hex_word(w);
    const std::vector<std::string> bad = diff_family_run(cases_of(words, 0x200010), diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// vsl with the immediate form of the address field (mode 6, register
// 4-7) is a two-word nop (no store, no exception).  Every such word that
// the legality check takes (the refused ones run as nop), both
// accumulators, with an extension word that would add b,a if it ran and
// that names the address a store would go to.
TEST(EmptyMoves, VslWithAnImmediateFieldIsATwoWordNopInFull) {
    std::vector<uint32_t> words;
    for (uint32_t w : diff_family_class_words(205))
        if (((w >> 11) & 7) == 6 && (w & 0x400) && core_insn_check(w, 0, 0, 0) != insn_check_illegal)
            words.push_back(w);
    EXPECT_GE(words.size(), 16u);
    for (uint32_t w : words) EXPECT_TRUE(pipe_cycle_model_carries(w)) << hex_word(w);
    const std::vector<std::string> bad = diff_family_run(cases_of(words, 0x000013), diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

} // namespace
