// The cycle model against fast mode on the words that vsl's decode rows
// take but that store nothing: jsr through a register with bit 6 set and
// bit 5 clear (vsl's word but for bits 0-3), the undefined words of the
// same shape, and vsl with an absolute address field of register 1-3.
// The merge drops vsl's reads and stores for them; the stages run them as
// fast mode does (a call, the invalid walk, a two-word nop).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/core_reg.h"
#include "core/insn_check.h"
#include "core/insn_class.h"
#include "pipeline/pipe_decode.h"
#include "tests/pipeline/diff_family.h"

namespace {

std::string hex_word(uint32_t w) {
    char b[16];
    snprintf(b, sizeof b, "$%06x", w);
    return b;
}

constexpr uint32_t inc_a = 0x000008, inc_b = 0x000009, rts_word = 0x00000c;
constexpr uint32_t pend_illegal = 0x4;

// Every word of the class that the merge takes as vsl's kin (legal or
// undefined as the class is; the refused ones run as nop).
std::vector<uint32_t> kin_words(int cls) {
    std::vector<uint32_t> out;
    for (uint32_t w : diff_family_class_words(cls))
        if (pipe_vsl_kin(w) != pipe_vsl_kin_none &&
            core_insn_check(w, 0, 0, 0) != insn_check_illegal)
            out.push_back(w);
    // (a class's list can hold a word twice)
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Of each combination of bits 4-23, one word, its bits 0-3 turning from
// one combination to the next (1 to 15): every address field, both
// values of bit 4, every value of bits 0-3 many times over.
std::vector<uint32_t> turning_sample(const std::vector<uint32_t> &words) {
    std::vector<uint32_t> out;
    uint32_t turn = 0, group = ~0u, pick = 0;
    for (uint32_t w : words) {
        if ((w & ~0xfu) != group) {
            group = w & ~0xfu;
            pick = 1 + turn++ % 15;
        }
        if ((w & 0xf) == pick) out.push_back(w);
    }
    return out;
}

// The words of each kind, and that the model carries them all.
TEST(VslKin, TheThreeKindsAreCarried) {
    const std::vector<uint32_t> jsr = kin_words(27), undef = kin_words(108), vsl = kin_words(205);
    EXPECT_EQ(jsr.size(), 1890u);
    EXPECT_EQ(undef.size(), 1800u);
    EXPECT_EQ(vsl.size(), 12u);
    for (const auto *v : {&jsr, &undef, &vsl})
        for (uint32_t w : *v)
            ASSERT_TRUE(pipe_cycle_model_carries(w)) << hex_word(w);
    for (uint32_t w : jsr)
        ASSERT_EQ(pipe_vsl_kin(w), pipe_vsl_kin_ports) << hex_word(w);
    for (uint32_t w : vsl)
        ASSERT_EQ(pipe_vsl_kin(w), pipe_vsl_kin_stores) << hex_word(w);
    // vsl itself, jsr's own words and vsl's immediate form are not kin.
    for (uint32_t w : {0x0ac0c0u, 0x0bc0d0u, 0x0bf0c0u, 0x0bc081u, 0x0bc0a1u, 0x0af4c0u})
        EXPECT_EQ(pipe_vsl_kin(w), pipe_vsl_kin_none) << hex_word(w);
}

// jsr of vsl's shape (a word of every address field and bit 4) calls its
// target (inc b, rts) and returns, storing nothing: the accumulators are
// nonzero, so a store of b1/b0 would show in X and Y memory.  The address
// register is updated as its mode says (Nn 3); a mode-6 field goes to the
// extension word.  Before the word, X, Y and peripheral reads leave
// addresses on the buses, and inc b writes the accumulator the word's
// ports would read.
TEST(VslKin, JsrOfVslsShapeCallsAndStoresNothingInFull) {
    const std::vector<uint32_t> before = diff_family_words_with_bits(
        {"move x:$12,x1", "move y:$13,y1", "movep x:<<$ffb6,y1", "inc b"}, {});
    const uint32_t at = 0x40 + uint32_t(before.size()), target = at + 4;
    std::vector<diff_family_case> cases;
    for (uint32_t w : turning_sample(kin_words(27))) {
        const uint32_t mode = (w >> 11) & 7, reg = (w >> 8) & 7;
        std::vector<diff_reg> regs = {{reg_sr, {0x300, 0, 0}}};
        const uint32_t end = 0x0c0000 | (at + 3); // jmp to itself
        diff_family_case c{
            .what = hex_word(w), .words = before, .regs = regs, .needs_models = true};
        if (mode == 6) {
            c.words.insert(c.words.end(), {w, target, inc_a, end, inc_b, rts_word});
            c.path = int(before.size()) + 4 + diff_drain_nops;
        } else {
            const uint32_t rn = mode == 7 ? target + 1 : mode == 5 ? target - 3 : target;
            c.regs.push_back({int(reg_r0 + reg), {rn, 0, 0}});
            c.regs.push_back({int(reg_n0 + reg), {3, 0, 0}});
            c.words.insert(c.words.end(), {w, inc_a, inc_a, end, inc_b, rts_word});
            c.path = int(before.size()) + 5 + diff_drain_nops;
        }
        cases.push_back(c);
    }
    ASSERT_EQ(cases.size(), 126u);
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// An undefined word of vsl's shape (of every address field and bit 4)
// walks to the illegal-instruction vector behind it in mode 0, and fast
// mode gets the request there; no store of a1/a0 (nonzero) reaches
// memory.  The vector counts its entries
// in r6.
TEST(VslKin, UndefinedWordsOfVslsShapeTakeTheIllegalVectorAndStoreNothingInFull) {
    const std::vector<uint32_t> words = turning_sample(kin_words(108));
    ASSERT_EQ(words.size(), 120u);
    for (const char *type : diff_types) {
        for (uint32_t w : words) {
            diff_program p;
            p.words = {inc_a, w, inc_b, inc_b};
            p.code = {{0x04, {"move (r6)+", "inc b"}}};
            p.path = 4 + 2 + diff_drain_nops;
            p.regs = diff_family_regs();
            p.regs.push_back(diff_reg{reg_r6, {0, 0, 0}});
            p.irqs = {diff_irq{.pend_a = pend_illegal, .vector = 0x04, .model_raises = true}};
            const diff_result d = diff_run(type, p);
            ASSERT_TRUE(d.ok()) << type << ", word " << hex_word(w) << ":\n" << d.text();
            ASSERT_EQ(d.irq_entries.size(), 1u) << type << ", word " << hex_word(w);
            EXPECT_EQ(d.irq_entries[0], 1) << type << ", word " << hex_word(w);
        }
    }
}

// vsl with an absolute field of register 1-3 is a two-word nop: nothing
// stored at the extension word's address ($10, seeded in X and Y), the
// extension word ($200010, add b,a as an instruction) not run; then add
// b,a and move a,x:$10 show what the word left.  Also inside a do loop as
// its last word.
TEST(VslKin, VslWithAnAbsoluteFieldOfNoRegisterStoresNothingInFull) {
    const std::vector<uint32_t> words = kin_words(205);
    ASSERT_EQ(words.size(), 12u);
    std::vector<diff_family_case> cases;
    for (uint32_t w : words) {
        cases.push_back(
            {.what = hex_word(w), .words = {w, 0x200010, 0x200010, 0x561000}, .instructions = 3});
        // do #2,$45; inc a; the word and its extension word as the loop's
        // last instruction; nop.
        diff_family_case c{.what = hex_word(w) + " ending a loop",
                           .path = 1 + 2 * 2 + 1 + diff_drain_nops};
        c.words = diff_family_words_with_bits({"do #2,$45", "inc a"}, {});
        c.words.insert(c.words.end(), {w, 0x200010, 0});
        cases.push_back(c);
    }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

} // namespace
