// The cycle model against fast mode on words that the legality check
// refuses (a forbidden field combination: a register move from or to a
// code that names no register, a move into the accumulator the data-ALU
// operation beside it writes, the reserved operation $0c beside a move, a
// write to an immediate, a bit number above 23, ...).  The
// instruction-level step runs such a word as nop, one word long; decode
// takes it as nop too, so that the pipeline's registers and the writes made
// from them keep with the instruction-level registers, and a word behind
// it that its fields would take as an extension word runs as the next
// instruction.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/insn_check.h"
#include "core/insn_class.h"
#include "tests/fuzz_mutate.h"
#include "tests/pipeline/diff_family.h"

namespace {

std::string hex_word(uint32_t w) {
    char b[16];
    snprintf(b, sizeof b, "$%06x", w);
    return b;
}

// One refused word of each kind, each followed by an instruction that
// reads what it would have written, compared in full (the pipeline's
// register file after the drain included) on the four device types.
TEST(RefusedMoves, OneStepFormsRunAsNopInFull) {
    struct row {
        uint32_t word;
        const char *what;
    };
    const row rows[] = {
        {0x2100a1, "mpyr x1,x0,a beside a move from a0 to register code 0"},
        {0x208ea0, "mpy x1,x0,a beside a move from x0 into a"},
        {0x2004a0, "mpy x1,x0,a beside a move from register code 0 into x0"},
        {0x70270c, "operation $0c beside an X move at a short address"},
        {0x46840c, "operation $0c beside a Y move at a short address"},
        {0x25060c, "operation $0c beside an immediate move"},
        {0x3ffb0c, "operation $0c beside a short immediate into n7"},
        {0x36e00c, "operation $0c beside a short immediate into r6"},
    };
    std::vector<diff_family_case> cases;
    for (const row &r : rows) {
        EXPECT_EQ(core_insn_check(r.word, 0, 0, 0), insn_check_illegal) << hex_word(r.word);
        // add b,a, then move a,x:$10 (the write shows the pipeline's a).
        cases.push_back({.what = hex_word(r.word) + " " + r.what,
                         .words = {r.word, 0x200010, 0x561000},
                         .instructions = 3});
    }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// The refused words of a class: those of one step without an extension
// word (`one_step`), or the others.  An address field of mode 5 (Rn+Nn),
// 6 (absolute, immediate) or 7 (-(Rn)) takes a second step or word.
std::vector<uint32_t> refused_words(int cls, bool one_step) {
    const bool ea = cls == 1 || cls == 3 || cls == 5 || cls == 7 || cls == 9 || cls == 20 || cls == 21;
    std::vector<uint32_t> out;
    for (uint32_t w : diff_family_class_words(cls)) {
        if (core_insn_check(w, 0, 0, 0) != insn_check_illegal) continue;
        const bool longer = ea && ((w >> 11) & 7) >= 5;
        if (longer != one_step) out.push_back(w);
    }
    return out;
}

// Refused words of every parallel-move class drawn at random, each alone
// before an instruction that reads the accumulators, in full on the four
// types.
TEST(RefusedMoves, EveryParallelClassRunsItsOneStepFormsAsNopInFull) {
    fuzz_rng rng(fuzz_seed(1516));
    const int per_class = fuzz_iterations(6);
    std::vector<diff_family_case> cases;
    for (int cls = 0; cls <= 21; cls++) {
        const std::vector<uint32_t> words = refused_words(cls, true);
        if (words.empty()) continue;
        for (int k = 0; k < per_class; k++) {
            const uint32_t w = words[rng.next() % words.size()];
            cases.push_back({.what = "class " + std::to_string(cls) + " " + hex_word(w),
                             .words = {w, 0x200010, 0x561000},
                             .instructions = 3});
        }
    }
    EXPECT_GE(cases.size(), size_t(20 * per_class));
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// The forms whose address field takes a second step ((Rn+Nn), -(Rn)) or an
// extension word (an absolute address, an immediate): no address update, one
// step, and the word behind runs as an instruction (add b,a here).
TEST(RefusedMoves, LongerFormsRunAsNopInFull) {
    fuzz_rng rng(fuzz_seed(1517));
    const int per_class = fuzz_iterations(4);
    std::vector<diff_family_case> cases;
    for (int cls : {1, 3, 5, 7, 9, 20, 21}) {
        const std::vector<uint32_t> words = refused_words(cls, false);
        ASSERT_FALSE(words.empty()) << "class " << cls;
        for (int k = 0; k < per_class; k++) {
            const uint32_t w = words[rng.next() % words.size()];
            cases.push_back({.what = "class " + std::to_string(cls) + " " + hex_word(w),
                             .words = {w, 0x200010, 0x561000},
                             .instructions = 3});
        }
    }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// A refused word with an address step or an extension word as the word a
// rep repeats, and as the last word of a do loop (one word long: the loop
// ends at it, the word behind it runs after the loop).
TEST(RefusedMoves, LongerFormsInRepeatsAndLoopsInFull) {
    // The first such word (`other`: refused for another reason than the
    // operation $0c).
    const auto first_of = [](int cls, uint32_t mode, bool other) {
        for (uint32_t w : refused_words(cls, false))
            if (((w >> 11) & 7) == mode && (!other || (w & 0xff) != 0x0c)) return w;
        return 0u;
    };
    const uint32_t words[] = {first_of(1, 7, false), first_of(5, 7, true), first_of(9, 5, true),
                              first_of(1, 6, true),  first_of(21, 6, true), 0x087563};
    std::vector<diff_family_case> cases;
    for (uint32_t w : words) {
        ASSERT_NE(w, 0u);
        ASSERT_EQ(core_insn_check(w, 0, 0, 0), insn_check_illegal) << hex_word(w);
        // rep #3, the word, add b,a, move a,x:$10.
        std::vector<uint32_t> rep = diff_family_words_with_bits({"rep #3"}, {});
        rep.insert(rep.end(), {w, 0x200010, 0x561000});
        cases.push_back({.what = "rep of " + hex_word(w), .words = rep, .path = 8});
        // do #2 over add x0,b and the word at $43, then add b,a and the store.
        std::vector<uint32_t> loop = diff_family_words_with_bits({"do #2,$44", "add x0,b"}, {});
        loop.insert(loop.end(), {w, 0x200010, 0x561000});
        cases.push_back({.what = "loop ending at " + hex_word(w), .words = loop, .path = 9});
    }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// Refused words of every other class with a refusing rule (bit operations
// and bit-test jumps with a bit number above 23, moves that write an
// immediate, movec/movep/move forms with a register code that names none,
// and the rest), each before an instruction that shows whether it ran.
TEST(RefusedMoves, RefusedWordsOfTheOtherClassesRunAsNopInFull) {
    fuzz_rng rng(fuzz_seed(1518));
    const int per_class = fuzz_iterations(3);
    std::vector<diff_family_case> cases;
    int classes = 0;
    for (int cls = 22; cls < insn_class_count; cls++) {
        std::vector<uint32_t> words;
        for (uint32_t w : diff_family_class_words(cls))
            if (core_insn_check(w, 0, 0, 0) == insn_check_illegal) words.push_back(w);
        if (words.empty()) continue;
        classes++;
        for (int k = 0; k < per_class; k++) {
            const uint32_t w = words[rng.next() % words.size()];
            cases.push_back({.what = "class " + std::to_string(cls) + " " + hex_word(w),
                             .words = {w, 0x200010, 0x561000},
                             .instructions = 3});
        }
    }
    EXPECT_GE(classes, 40);
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

} // namespace
