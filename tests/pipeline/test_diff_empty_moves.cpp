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

// movem and movec with an address field of mode 6 and a register field
// other than 0 and 4: the field names no memory operand (the decoders,
// which never see bits 8-9, take an absolute address for register 1-3
// and an immediate for 5-7).  The extension word is taken and nothing is
// moved, as at instruction level.  Both directions, X and Y, into m0 and
// x0, behind a store of a to the extension word's address.
TEST(EmptyMoves, ModeSixFieldOfNoAddressMovesNothingInFull) {
    std::vector<diff_family_case> cases;
    for (uint32_t reg : {1u, 2u, 3u, 5u, 6u, 7u})
        for (uint32_t to_reg : {0u, 1u}) {
            const uint32_t field = (0x30 | reg) << 8, w15 = to_reg << 15;
            // movec x:ea / y:ea (bit 6 the space) with m0; movem p:ea with x0
            const uint32_t words[] = {0x054020 | w15 | field, 0x054060 | w15 | field, 0x074084 | w15 | field};
            for (uint32_t w : words) {
                if (!diff_family_legal(w, 0x30)) continue;
                EXPECT_TRUE(pipe_cycle_model_carries(w)) << hex_word(w);
                diff_family_case c{.what = hex_word(w), .instructions = 4, .needs_models = true};
                // move a,x:$30 (y:$30), the word, add b,a, move a,x:$10
                c.words = {(w & 0x40) ? 0x5e3000u : 0x563000u, w, 0x30, 0x200010, 0x561000};
                c.regs = {{reg_m0, {0x00ff, 0, 0}}, {reg_x0, {0x123456, 0, 0}}};
                cases.push_back(c);
            }
        }
    EXPECT_EQ(cases.size(), 30u); // out of m0 into an immediate is refused
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

} // namespace
