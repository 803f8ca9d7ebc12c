// The cycle model against fast mode on movep between a peripheral register
// and X, Y or P memory whose mode-6 address field names nothing the move
// can take (register 1-3 or 5-7: the move moves nothing, its extension
// word taken) or the immediate as the destination (at $ff80-$ffbf: the
// peripheral register is read, nothing written).  The stages run these
// words through their own decode rows, as fast mode runs them: the same
// words, steps and accesses.
#include <gtest/gtest.h>

#include <cstdio>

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

constexpr int movep_memory_classes[] = {65, 66, 176, 177, 180};

// The legal words of the five classes whose field bits 8-13 satisfy
// `keep`: of every combination of the other bits, the peripheral
// addresses `stride` apart, from an offset that turns from one
// combination to the next (so that a sample reaches every address of both
// ranges).
std::vector<uint32_t> movep_words(bool (*keep)(uint32_t w), uint32_t stride) {
    std::vector<uint32_t> out;
    uint32_t turn = 0;
    for (int cls : movep_memory_classes)
        for (uint32_t w : diff_family_class_words(cls, 0x3f, 0)) {
            if (!keep(w) || core_insn_check(w, 0, 0, 0) == insn_check_illegal) continue;
            for (uint32_t a = (turn * 23) % stride; a < 64; a += stride) out.push_back(w | a);
            turn++;
        }
    return out;
}

// Each word, its extension word $200010 (add b,a if it ran as an
// instruction; address $10, which the seeded data holds in X, Y and P),
// then add b,a and move a,x:$10: whether the word behind it ran as an
// instruction and what the move left.
std::vector<diff_family_case> cases_of(const std::vector<uint32_t> &words) {
    std::vector<diff_family_case> cases;
    for (uint32_t w : words)
        cases.push_back({.what = hex_word(w), .words = {w, 0x200010, 0x200010, 0x561000}, .instructions = 3,
                         .needs_models = true});
    return cases;
}

bool empty_field(uint32_t w) {
    return ((w >> 11) & 7) == 6 && (w & 0x300);
}
bool peripheral_into_immediate(uint32_t w) {
    const bool memory_first = w & (core_insn_class(w) == 180 ? 0x4000 : 0x8000);
    return ((w >> 8) & 0x3f) == 0x34 && !memory_first;
}

// A mode-6 field of register 1-3 (a long address to the decoders) or 5-7
// (an immediate): nothing read, nothing written, in both directions, with
// X, Y and P memory, both ranges of peripheral registers.  One word of
// every combination of the other bits, the peripheral address turning.
TEST(MovepFields, AFieldOfNoRegisterMovesNothingInFull) {
    const std::vector<uint32_t> words = movep_words(empty_field, 64);
    EXPECT_EQ(words.size(), 126u);
    for (uint32_t w : words) {
        EXPECT_TRUE(pipe_empty_movep(w)) << hex_word(w);
        EXPECT_TRUE(pipe_cycle_model_carries(w)) << hex_word(w);
    }
    const std::vector<std::string> bad = diff_family_run(cases_of(words), diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// The peripheral register read into the immediate (legal at $ff80-$ffbf
// alone): X and Y peripheral registers with X, Y and P memory's
// encodings, every third address (each address with one of them).  The read is made (fast mode makes
// it), the word taken, nothing written.
TEST(MovepFields, APeripheralIntoTheImmediateIsReadAndGoesNowhereInFull) {
    const std::vector<uint32_t> words = movep_words(peripheral_into_immediate, 3);
    EXPECT_EQ(words.size(), 128u);
    for (uint32_t w : words) EXPECT_TRUE(pipe_cycle_model_carries(w)) << hex_word(w);
    const std::vector<std::string> bad = diff_family_run(cases_of(words), diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// A read with a side effect: rsi0's status register at x:$ffb9 (the
// dogwood-a family).  The transmitter runs with nothing written, so the
// underrun flag (bit 4) is set; a program read of the status register
// with it set arms its clear, and the next write of the transmit register
// clears it.  The status register read into the immediate clears it so;
// a field of register 5 or 1 reads nothing and leaves it set (fast mode
// reads $04 and $14 here).  The flag read back through a1 and memory.
TEST(MovepFields, AStatusReadThatArmsAClearHappensExactlyAsInFastModeInFull) {
    struct row {
        uint32_t word;
        const char *what;
    };
    const row rows[] = {
        {0x077439, "x:$ffb9 into the immediate (X or Y memory's encoding): read"},
        {0x00b439, "x:$ffb9 into the immediate (P memory's encoding): read"},
        {0x077539, "x:$ffb9 into a field of register 5: no read"},
        {0x077139, "x:$ffb9 into a field of register 1: no read, no write"},
        {0x00b139, "x:$ffb9 into P memory with a field of register 1: no read, no write"},
        {0x07f539, "a field of register 5 into x:$ffb9: no write"},
    };
    // 8-bit words on the internal clock, the transmitter on: its first
    // frame underruns within 200 cycles (straight-line nops: a loop's lc
    // would differ at the drain).
    std::vector<uint32_t> setup = diff_family_words_with_bits(
        {"movep #0,x:<<$ffb6", "movep #$1031,x:<<$ffb8", "movep #$0100,x:<<$ffb7", "movep #$bf,x:<<$ffbf"}, {});
    setup.insert(setup.end(), 200, 0);
    const std::vector<uint32_t> after =
        diff_family_words_with_bits({"movep #0,x:<<$ffbc", "movep x:<<$ffb9,a1", "move a1,x:$11"}, {});
    std::vector<diff_family_case> cases;
    for (const row &r : rows) {
        std::vector<uint32_t> words = setup;
        words.push_back(r.word);
        words.push_back(0x200010);
        words.insert(words.end(), after.begin(), after.end());
        cases.push_back({.what = hex_word(r.word) + " " + r.what,
                         .words = words,
                         .instructions = 4 + 200 + 1 + 3,
                         .needs_models = true});
    }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// The words with a field of no register and the read into the immediate
// back to back (each with its extension word $10), interrupted by a pin
// request at every cycle of the run: the requests of the step the
// interrupt lands beside stay dropped, nothing is read or written that
// fast mode does not read or write.
TEST(MovepFields, InterruptedAtEveryStepInFull) {
    std::vector<uint32_t> words = diff_family_words_with_bits({"inc a"}, {});
    for (uint32_t w : {0x087180u, 0x08f5c0u, 0x00b100u, 0x073480u, 0x07f63fu}) {
        words.push_back(w);
        words.push_back(0x10);
    }
    words.push_back(0);
    const int instructions = 7;
    // (From cycle 16 on the request lands among the drain's nops.)
    int entered = 0;
    const std::vector<std::string> bad =
        diff_family_irqa_at_every_cycle(words, instructions, {"inc b", "asl a"}, 3, 16, {}, &entered);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
    EXPECT_EQ(entered, 2 * 13) << "every request entered";
}

// A do loop ending at such a word, its last address the first or the
// extension word (la at the last word is what the assembler makes), and
// the read into the immediate ending one.
TEST(MovepFields, EndingALoopInFull) {
    auto loop = [](const std::string &what, const char *head, uint32_t w, int passes) {
        diff_family_case c{.what = what, .path = 1 + 2 * passes + 1 + diff_drain_nops, .needs_models = true};
        c.words = diff_family_words_with_bits({head, "inc a"}, {});
        c.words.push_back(w);
        c.words.push_back(0x200010);
        c.words.push_back(0);
        return c;
    };
    const std::vector<diff_family_case> cases = {
        loop("a field of register 1, peripheral first", "do #2,$45", 0x087180, 2),
        loop("a field of register 6 with P memory, memory first", "do #3,$45", 0x08f640, 3),
        loop("a field of register 2, the $ff80 range", "do #2,$45", 0x077225, 2),
        loop("a Y peripheral register into the immediate", "do #2,$45", 0x073485, 2),
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

} // namespace

namespace {

// movem and movec with a mode-6 field of register 1-3 or 5-7: the
// decoders read the field of register 0 or 4 (they never see bits 8-9),
// fast mode's decoder leaves it empty and moves nothing.  $0772a5 (movem,
// register into P memory at the extension word's address $10) once wrote
// p:$10 in mode 0; the merge now drops the transfer and the requests.
TEST(FieldOfNoRegister, MovemAndMovecMoveNothingInFull) {
    std::vector<diff_family_case> cases;
    for (uint32_t w : {0x0772a5u, 0x07f2a5u, 0x057220u, 0x05f620u})
        cases.push_back({.what = hex_word(w), .words = {w, 0x000010, 0x200010, 0x561000}, .instructions = 3});
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

} // namespace
