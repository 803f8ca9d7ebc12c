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

// The register field of movec with vba, sc or ep, and of movep between a
// register and a peripheral register of $ff80-$ffbf, with a code that
// names no register (2, 3, 40, 41, 50, 51; the register table of the
// pipeline gives them internal registers): a move out of the field moves
// 0 (into the control register, into the peripheral register), a move
// into it writes nowhere (the peripheral register is still read).  Each
// word behind lua into a, which leaves a word in unit 1's internal
// address register, and a push through ssh, which leaves the stack's read
// words; vba, sc and ep start nonzero.  Every such movec word, and every
// movep word at a sample of peripheral addresses of X and Y.
TEST(EmptyMoves, RegisterFieldOfNoNameMovesNothingInFull) {
    const auto no_name = [](uint32_t w) {
        const uint32_t c = (w >> 8) & 0x3f;
        return c == 2 || c == 3 || c == 40 || c == 41 || c == 50 || c == 51;
    };
    std::vector<uint32_t> words;
    for (int cls : {172, 193})
        for (uint32_t w : diff_family_class_words(cls))
            if (no_name(w) && core_insn_check(w, 0, 0, 0) != insn_check_illegal) words.push_back(w);
    EXPECT_EQ(words.size(), 72u);
    // $ff80, $ff85, $ff9f (bits 0-4), $ffa3, $ffbf (bit 6 the upper half).
    size_t movec = words.size();
    for (int cls : {178, 179})
        for (uint32_t w : diff_family_class_words(cls))
            for (uint32_t pp : {0x00u, 0x05u, 0x1fu, 0x43u, 0x5fu})
                if (no_name(w) && (w & 0x5f) == pp && core_insn_check(w, 0, 0, 0) != insn_check_illegal)
                    words.push_back(w);
    EXPECT_EQ(words.size() - movec, 2u * 2 * 6 * 5);
    std::vector<diff_family_case> cases;
    for (uint32_t w : words) {
        EXPECT_TRUE(pipe_cycle_model_carries(w)) << hex_word(w);
        diff_family_case c{.what = hex_word(w), .instructions = 6, .needs_models = true};
        // lua into a, movec x0,ssh, the word, add b,a, move a,x:$10,
        // movec ssh,x1
        c.words = {0x04d64e, 0x04c4bc, w, 0x200010, 0x561000, 0x0445bc};
        c.regs = {{reg_vba, {0x1200, 0, 0}}, {reg_sc, {0x3, 0, 0}}, {reg_ep, {0x1234, 0, 0}}};
        cases.push_back(c);
    }
    // A word moved into the field is not kept there: movep x1,x:$ff85,
    // movep x:$ff85 into code 2 (or 51), then code 2 (51) into vba and
    // into x:$ff86, which both take 0.
    for (uint32_t code : {0x02u, 0x33u})
        cases.push_back({.what = "read back, code " + std::to_string(code),
                         .words = {0x04c585, 0x044085 | code << 8, 0x04c0b0 | code << 8, 0x04c086 | code << 8},
                         .instructions = 4,
                         .regs = {{reg_vba, {0x1200, 0, 0}}},
                         .needs_models = true});
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

} // namespace
