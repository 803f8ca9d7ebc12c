// The cycle model against fast mode on the parallel moves that store an
// accumulator to X or Y memory and load it from x0 or y0 in the same
// instruction, beside a data-ALU operation (`move a,x:ea x0,a`,
// `move y0,b b,y:ea`): every address form, both accumulators, both
// spaces, the operation reading the moved accumulator, writes just before
// it, and the words the legality check refuses, which run as nop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core_reg.h"
#include "core/insn_check.h"
#include "tests/fuzz_mutate.h"
#include "pipeline/pipe_atlas.h"
#include "tests/pipeline/diff_external.h"
#include "tests/pipeline/diff_family.h"

namespace {

// The word: the accumulator (b when set) stored to X (or Y) memory at the
// 6-bit address field, x0 (or y0) moved into it, the data-ALU byte beside.
uint32_t exchange(bool y, bool b, uint32_t ea, uint32_t alu) {
    return 0x080000 | (b ? 0x10000u : 0) | (y ? 0x8000u : 0) | (ea << 8) | alu;
}

struct ea_form {
    const char *what;
    uint32_t field; // mode << 3 | register
    bool ext;       // the extension word is the address
};

// Every address form the instructions take: the five register modes
// without an address step, (Rn+Nn) and -(Rn) with one, and the extension
// word as the address; both address units.
constexpr ea_form ea_forms[] = {
    {"(r0)-n0", 0x00, false}, {"(r5)+n5", 0x0d, false}, {"(r2)-", 0x12, false},
    {"(r4)+", 0x1c, false},   {"(r1)", 0x21, false},    {"(r6+n6)", 0x2e, false},
    {"-(r3)", 0x3b, false},   {"(r7)", 0x27, false},    {"$2f", 0x30, true},
};

// The address registers point into the seeded data, away from its ends.
std::vector<diff_reg> exchange_regs() {
    return {{reg_r2, {0x40, 0, 0}}, {reg_r3, {0x60, 0, 0}}, {reg_r6, {0x70, 0, 0}},
            {reg_r7, {0x90, 0, 0}}, {reg_n5, {5, 0, 0}},    {reg_n6, {4, 0, 0}},
            {reg_n1, {1, 0, 0}}};
}

std::vector<uint32_t> asm_words(const std::vector<std::string> &lines) {
    return diff_family_words_with_bits(lines, {});
}

// One exchange word (with its extension word) between assembled lines.
diff_family_case exchange_case(const std::string &what, const std::vector<std::string> &before, uint32_t word,
                               bool ext, const std::vector<std::string> &after) {
    diff_family_case c;
    c.what = what;
    c.words = asm_words(before);
    c.words.push_back(word);
    if (ext) c.words.push_back(0x2f);
    const std::vector<uint32_t> tail = asm_words(after);
    c.words.insert(c.words.end(), tail.begin(), tail.end());
    c.instructions = int(before.size() + 1 + after.size());
    c.regs = exchange_regs();
    return c;
}

char hex_text[16];
const char *hex(uint32_t w) {
    snprintf(hex_text, sizeof hex_text, "$%06x", w);
    return hex_text;
}

// The data-ALU bytes beside the move of a: none, one writing b, one
// reading the moved a (it sees a from before the move), a compare of a,
// a multiply into b.  The same with the accumulators swapped for b.
constexpr uint32_t ops_beside_a[] = {0x00, 0x48, 0x18, 0x45, 0xc8, 0x09};
constexpr uint32_t ops_beside_b[] = {0x00, 0x40, 0x10, 0x4d, 0xc0, 0x01};

TEST(ExchangeMoves, EveryAddressFormBothAccumulatorsBothSpacesInFull) {
    std::vector<diff_family_case> cases;
    int turn = 0;
    for (const ea_form &f : ea_forms)
        for (int y = 0; y < 2; y++)
            for (int b = 0; b < 2; b++) {
                // Three of the operations in turn, every one in every form
                // over the two spaces.
                const uint32_t *ops = b ? ops_beside_b : ops_beside_a;
                for (int k = 0; k < 3; k++) {
                    const uint32_t w = exchange(y, b, f.field, ops[(turn++) % 6]);
                    ASSERT_EQ(core_insn_check(w, 0, 0, 0), insn_check_legal) << hex(w);
                    // The stored word read back, the loaded accumulator
                    // stored again: both models' memory and registers.
                    const std::string back = y ? "move y:$2f,x1" : "move x:$2f,x1";
                    cases.push_back(exchange_case(std::string(f.what) + " " + hex(w), {}, w, f.ext,
                                                  {back, b ? "move b,y:$31" : "move a,y:$31"}));
                }
            }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// Behind writes: the stored accumulator computed just before, x0 or y0
// loaded just before, the address register moved in or post-updated just
// before, two exchanges back to back through the same register, and the
// accumulator read at once after the exchange.
TEST(ExchangeMoves, BehindWritesAndReadAtOnceInFull) {
    const uint32_t ax_r0 = exchange(false, false, 0x18, 0x00); // a,x:(r0)+ x0,a
    const uint32_t by_r4 = exchange(true, true, 0x24, 0x40);   // add x0,a y0,b b,y:(r4)
    const uint32_t ax_pre = exchange(false, false, 0x38, 0x18); // add a,b a,x:-(r0) x0,a
    const uint32_t by_idx = exchange(true, true, 0x2c, 0x00);   // y0,b b,y:(r4+n4)
    const std::vector<diff_family_case> cases = {
        exchange_case("a computed just before", {"add x1,a"}, ax_r0, false, {"move x:$10,b"}),
        exchange_case("b computed just before", {"mac x0,y0,b"}, by_r4, false, {"move y:$20,a"}),
        exchange_case("x0 loaded just before", {"move x:$5,x0"}, ax_r0, false, {"nop"}),
        exchange_case("y0 loaded just before", {"move y:(r5)+,y0"}, by_r4, false, {"nop"}),
        exchange_case("r0 moved in just before", {"move #$18,r0"}, ax_r0, false, {"move x:$18,b"}),
        exchange_case("r4 post-updated just before", {"move x:(r4)+,x1"}, by_idx, false, {"move y:$24,b"}),
        exchange_case("r0 moved in before -(r0)", {"move #$22,r0"}, ax_pre, false, {"move x:$21,b"}),
        exchange_case("a read at once", {}, ax_r0, false, {"move a,y:$12", "add a,b"}),
        exchange_case("b read at once by the data ALU", {}, by_r4, false, {"add b,a", "move a,x:$12"}),
        exchange_case("a moved on at once", {}, ax_pre, false, {"move a1,x1", "move x1,y:$3"}),
        exchange_case("x0 written beside, then moved in", {"move #$123456,x0"}, ax_r0, false, {"move a,y:$4"}),
    };
    std::vector<diff_family_case> all = cases;
    // Two exchanges back to back: the second stores what the first loaded.
    diff_family_case twice = exchange_case("twice through r0", {}, ax_r0, false, {});
    twice.words.push_back(ax_r0);
    twice.words.push_back(ax_pre);
    twice.instructions += 2;
    all.push_back(twice);
    diff_family_case ybx = exchange_case("y, then x, then y", {}, by_idx, false, {});
    ybx.words.push_back(exchange(false, true, 0x1d, 0x03));
    ybx.words.push_back(exchange(true, false, 0x3c, 0x0b));
    ybx.instructions += 2;
    all.push_back(ybx);
    const std::vector<std::string> bad = diff_family_run(all, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// The words the legality check refuses run as nop, one word in one step:
// the operation beside writing the moved accumulator, and an immediate as
// the address (its would-be extension word runs as the next instruction).
TEST(ExchangeMoves, RefusedWordsRunAsNopInFull) {
    const uint32_t refused[] = {
        exchange(false, false, 0x18, 0x40), // add x0,a beside a,x:(r0)+ x0,a
        exchange(false, false, 0x38, 0x13), // clr a beside a,x:-(r0)
        exchange(true, true, 0x2c, 0x48),   // add x0,b beside y0,b b,y:(r4+n4)
        exchange(true, true, 0x30, 0x18),   // add a,b beside the extension word's address
        exchange(false, true, 0x34, 0x00),  // b to x:#xx
        exchange(true, false, 0x34, 0x48),  // a to y:#xx beside add x0,b
        exchange(false, false, 0x37, 0x03), // the immediate field with register 7
    };
    std::vector<diff_family_case> cases;
    for (uint32_t w : refused) {
        ASSERT_EQ(core_insn_check(w, 0, 0, 0), insn_check_illegal) << hex(w);
        diff_family_case c = exchange_case(std::string("refused ") + hex(w), {"add x1,a"}, w, false,
                                           {"move a,x:$10", "move b,y:$10"});
        // The word after: an instruction of its own (nop's word would hide
        // a second word taken as an extension).
        c.words.insert(c.words.begin() + 2, 0x200018); // add a,b
        c.instructions++;
        cases.push_back(c);
    }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// Under the status modes that change what an accumulator moves: scaling
// down and up (the stored word), 16-bit mode, and an accumulator that
// limits (its extension in use).
TEST(ExchangeMoves, ScalingSixteenBitModeAndLimitingInFull) {
    std::vector<diff_family_case> cases;
    const uint32_t modes[] = {0x700, 0xb00, 0x2300};
    const uint32_t words[] = {exchange(false, false, 0x19, 0x48), exchange(true, true, 0x2c, 0x10),
                              exchange(false, true, 0x3b, 0x00), exchange(true, false, 0x30, 0x45)};
    for (uint32_t sr : modes)
        for (uint32_t w : words) {
            diff_family_case c = exchange_case(std::string("sr ") + hex(sr) + " " + hex(w), {}, w,
                                               ((w >> 8) & 0x3f) == 0x30, {"move a,y:$12", "move b,x:$12"});
            c.regs.push_back({reg_sr, {sr, 0, 0}});
            cases.push_back(c);
        }
    // a with its extension in use: the store limits, the load does not.
    diff_family_case lim = exchange_case("a limited", {}, exchange(false, false, 0x21, 0x00), false, {"nop"});
    lim.regs.push_back({reg_a, {0x01, 0x7fffff, 0x000012}});
    cases.push_back(lim);
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// A mode-6 field with register 1-3: the instruction decoder takes the
// extension word but names no address, so nothing is stored; the move
// into the accumulator and the operation beside it stay.
TEST(ExchangeMoves, ReservedAddressFieldsStoreNothingInFull) {
    std::vector<diff_family_case> cases;
    for (uint32_t f : {0x31u, 0x32u, 0x33u})
        for (int y = 0; y < 2; y++) {
            const uint32_t w = exchange(y, y, f, y ? 0x40 : 0x48);
            ASSERT_EQ(core_insn_check(w, 0, 0, 0), insn_check_legal) << hex(w);
            // The extension word ($2f) would be an address in the seeded data.
            cases.push_back(exchange_case(std::string("reserved ") + hex(w), {}, w, true,
                                          {"add a,b", "move a,x:$10"}));
        }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// Repeated by rep (one step, an address step first, the extension word's
// address) and as the last instruction of a do loop (one word, and two
// with la at the extension word).
TEST(ExchangeMoves, RepeatedAndEndingALoopInFull) {
    const uint32_t one = exchange(false, false, 0x18, 0x48); // add x0,b a,x:(r0)+ x0,a
    const uint32_t pre = exchange(true, true, 0x3b, 0x10);   // add b,a y0,b b,y:-(r3)
    const uint32_t abs = exchange(false, true, 0x30, 0x03);  // tst a b,x:$2f x0,b
    auto with = [](const std::string &what, std::vector<uint32_t> words, int path) {
        diff_family_case c;
        c.what = what;
        c.words = std::move(words);
        c.path = path + diff_drain_nops;
        c.regs = exchange_regs();
        return c;
    };
    const std::vector<uint32_t> rep3 = asm_words({"rep #3"});
    const std::vector<uint32_t> nop = {0};
    auto cat = [](std::initializer_list<std::vector<uint32_t>> parts) {
        std::vector<uint32_t> w;
        for (const auto &p : parts)
            w.insert(w.end(), p.begin(), p.end());
        return w;
    };
    const std::vector<diff_family_case> cases = {
        with("rep of one step", cat({rep3, {one}, nop}), 1 + 3 + 1),
        with("rep of an address step first", cat({rep3, {pre}, nop}), 1 + 3 + 1),
        with("rep at the extension word", cat({rep3, {abs, 0x2f}, nop}), 1 + 3 + 1),
        // (The assembler's loop address is the word after the loop.)
        with("ending a loop", cat({asm_words({"do #2,$44", "inc a"}), {one}, nop}), 1 + 4 + 1),
        with("ending a loop with -(r3)", cat({asm_words({"do #3,$44", "inc a"}), {pre}, nop}), 1 + 6 + 1),
        with("ending a loop at its extension word", cat({asm_words({"do #2,$45", "inc a"}), {abs, 0x2f}, nop}),
             1 + 4 + 1),
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// With the program in external memory, and program and data there where
// the type has external X and Y memory, under the bus's wait states: each
// address form in both spaces, compared in lockstep.
TEST(ExchangeMoves, InExternalMemory) {
    std::vector<diff_family_case> cases;
    int turn = 0;
    for (const ea_form &f : ea_forms)
        for (int y = 0; y < 2; y++) {
            const bool b = (turn++) & 1;
            const uint32_t w = exchange(y, b, f.field, b ? ops_beside_b[turn % 6] : ops_beside_a[turn % 6]);
            cases.push_back(exchange_case(std::string(f.what) + " " + hex(w), {"add x1,a"}, w, f.ext,
                                          {y ? "move y:$2f,x1" : "move x:$2f,x1", "move a,y:$31"}));
        }
    std::vector<std::string> bad;
    diff_ext_family_runs(cases, bad);
    diff_ext_family_runs(cases, bad, ext_both);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// A pin interrupt taken at every cycle of a stretch of exchanges in each
// form: the one-step form, the address step of -(Rn), the extension
// word's address; the fast handler at the vector runs between them.
TEST(ExchangeMoves, InterruptedAtEveryStepInFull) {
    std::vector<uint32_t> words = asm_words({"inc a"});
    words.push_back(exchange(false, false, 0x18, 0x48));
    words.push_back(exchange(true, true, 0x3b, 0x10));
    words.push_back(exchange(false, true, 0x30, 0x03));
    words.push_back(0x2f);
    words.push_back(exchange(true, false, 0x2c, 0x00));
    words.push_back(0);
    const int instructions = 6;
    // (From cycle 12 on the request lands among the drain's nops.)
    int entered = 0;
    const std::vector<std::string> bad =
        diff_family_irqa_at_every_cycle(words, instructions, {"inc b", "asl a"}, 3, 12, exchange_regs(), &entered);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
    EXPECT_EQ(entered, 2 * 9) << "every request entered";
}

// A do loop's last address may name either word of a two-word instruction
// (the program starts at $40; the assembler keeps la as the end less one).
// The pass ends at that instruction either way, after it has run whole with
// its extension word, and the last pass goes on after it.  The fetch turns
// at la before decode has seen the word there: the first time decode finds
// a second word at la it has the instruction fetched again, and the fetch
// turns after that word from then on.  (The cycle model once took the word
// at the loop's start as the extension word and ended the loop a pass
// early; fast mode went on at the extension word.)  Nested loops, a loop
// of that one instruction, a repeat of it or before it, counts of one and
// from a register, instructions that must run once per turn.
TEST(ExchangeMoves, LoopAddressAtEitherWordOfATwoWordInstructionInFull) {
    std::vector<diff_family_case> cases(15);
    cases[0].what = "la at the first word of a long absolute move";
    cases[0].words = asm_words({"do #2,$44", "inc a", "move a,x:$102f", "nop"});
    cases[0].path = 1 + 4 + 1 + diff_drain_nops;
    cases[1].what = "la at the last word of a long absolute move";
    cases[1].words = asm_words({"do #2,$45", "inc a", "move a,x:$102f", "nop"});
    cases[1].path = 1 + 4 + 1 + diff_drain_nops;
    cases[2].what = "la at the first word of the loop's only instruction";
    cases[2].words = asm_words({"do #3,$43", "move #$123456,x0", "inc a", "nop"});
    cases[2].path = 1 + 3 + 2 + diff_drain_nops;
    cases[3].what = "la at the first word, the exchange in the body";
    cases[3].words = asm_words({"do #2,$44", "add x0,a a,x0", "move x0,y:$1234", "nop"});
    cases[3].path = 1 + 4 + 1 + diff_drain_nops;
    cases[4].what = "the inner loop's la at a first word";
    cases[4].words = asm_words({"do #2,$48", "do #3,$46", "inc a", "move a,x:$102f", "asl a", "nop"});
    cases[4].path = 1 + 2 * (1 + 3 * 2 + 1) + 1 + diff_drain_nops;
    cases[5].what = "the outer loop's la at a first word";
    cases[5].words = asm_words({"do #2,$47", "do #3,$46", "inc a", "dec b", "move a,x:$102f", "nop"});
    cases[5].path = 1 + 2 * (1 + 3 * 2 + 1) + 1 + diff_drain_nops;
    cases[6].what = "both loops' la at first words";
    cases[6].words = asm_words({"do #2,$48", "do #2,$46", "inc a", "move a,x:$1000", "move #>$12,x1", "nop"});
    cases[6].path = 1 + 2 * (1 + 2 * 2 + 1) + 1 + diff_drain_nops;
    cases[7].what = "a loop of one two-word instruction in a loop";
    cases[7].words = asm_words({"do #2,$47", "do #3,$45", "move #$123456,x0", "inc a", "nop"});
    cases[7].path = 1 + 2 * (1 + 3 + 1) + 1 + diff_drain_nops;
    cases[8].what = "a two-word move after a repeat, la at its first word";
    cases[8].words = asm_words({"do #3,$46", "inc b", "rep #2", "inc a", "move #>$12,x1", "nop"});
    cases[8].path = 1 + 3 * (1 + 1 + 2 + 1) + 1 + diff_drain_nops;
    cases[9].what = "a count of one";
    cases[9].words = asm_words({"do #1,$44", "inc a", "move a,x:$102f", "nop"});
    cases[9].path = 1 + 2 + 1 + diff_drain_nops;
    cases[10].what = "the only instruction, a count of one";
    cases[10].words = asm_words({"do #1,$43", "move #$123456,x0", "inc a", "nop"});
    cases[10].path = 1 + 1 + 2 + diff_drain_nops;
    cases[11].what = "a count from r2";
    cases[11].words = asm_words({"do r2,$44", "inc a", "move a,x:$102f", "nop"});
    cases[11].regs = {diff_reg{reg_r2, {3, 0, 0}}};
    cases[11].path = 1 + 3 * 2 + 1 + diff_drain_nops;
    // The instruction fetched again must not have run from its first entry
    // (an add counted twice, a bit changed back).
    cases[12].what = "a long-immediate add at la";
    cases[12].words = asm_words({"do #3,$44", "inc b", "add #>$123,a", "nop"});
    cases[12].path = 1 + 3 * 2 + 1 + diff_drain_nops;
    cases[13].what = "bchg at a long address at la";
    cases[13].words = asm_words({"do #3,$44", "inc b", "bchg #3,x:$1234", "nop"});
    cases[13].path = 1 + 3 * 2 + 1 + diff_drain_nops;
    // Repeated by a rep: the repeat starts again from the entry fetched
    // again, and the loop's count waits in rep's saved word meanwhile.
    cases[14].what = "a repeated two-word instruction at la";
    cases[14].words = asm_words({"do #3,$45", "inc b", "rep #2", "move #>$12,x1", "nop"});
    cases[14].path = 1 + 3 * (1 + 1 + 2) + 1 + diff_drain_nops;
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// Random programs: exchanges of every legal one-word form and of the
// extension word's address, with any data-ALU operation the legality
// check lets stand beside them, between instructions that write and read
// the same registers (the accumulators, x0 and y0, the address registers'
// memory), under the four status modes; no hazard is kept out.
TEST(ExchangeMoves, RandomProgramsInFull) {
    fuzz_rng rng(fuzz_seed(6268));
    const int iterations = fuzz_iterations(10);
    const std::vector<std::string> others = {
        "add x0,a", "mac x0,y0,b", "move x:(r0)+,x0", "move y:(r4)-,y0", "move a,y:(r5)+",
        "move b,x:(r1)", "tfr a,b", "move #$123456,x0", "asl a x:(r2)+,y0", "sub y0,b a,x:$14",
        "move b1,x1", "move x:$3,a", "nop", "move y0,a1",
    };
    std::vector<std::vector<uint32_t>> other_words;
    for (const std::string &l : others)
        other_words.push_back(asm_words({l}));
    int exchanges = 0, with_ext = 0;
    for (const char *type : diff_types) {
        for (int i = 0; i < iterations; i++) {
            diff_program p = diff_family_program({});
            const std::vector<diff_reg> more = exchange_regs();
            p.regs.insert(p.regs.end(), more.begin(), more.end());
            p.lines.clear();
            int count = 0;
            for (int k = 0; k < 6; k++, count++) {
                if (rng.next() % 3) {
                    uint32_t w;
                    do {
                        w = 0x080000 | (uint32_t(rng.next()) & 0x1bfff);
                    } while (core_insn_check(w, 0, 0, 0) != insn_check_legal ||
                             (((w >> 11) & 7) == 6 && (w & 0x700)));
                    p.words.push_back(w);
                    exchanges++;
                    if (((w >> 11) & 7) == 6) {
                        p.words.push_back(0x20 + uint32_t(rng.next() % 0x40));
                        with_ext++;
                    }
                } else {
                    const std::vector<uint32_t> &o = other_words[rng.next() % other_words.size()];
                    p.words.insert(p.words.end(), o.begin(), o.end());
                }
            }
            p.data_seed = uint32_t(rng.next());
            const uint32_t modes[] = {0x300, 0x700, 0xb00, 0x2300};
            p.regs.push_back({reg_sr, {modes[rng.next() % 4], 0, 0}});
            const diff_result r = diff_run(type, p);
            EXPECT_TRUE(r.ok()) << type << ":\n" << diff_program_text(p) << r.text();
            EXPECT_EQ(r.instructions, count + diff_drain_nops) << type;
            for (const std::string &broken : diff_check_timing(r.timing))
                ADD_FAILURE() << type << ":\n" << diff_program_text(p) << broken;
        }
    }
    EXPECT_GT(exchanges, 0);
    EXPECT_GT(with_ext, 0) << "the extension word's address drawn";
}

// The atlas compares every word of the four classes: the decoders agree
// with the instruction decoder, and every sequence ends.
TEST(ExchangeMoves, AtlasComparesEveryWord) {
    atlas_check_result r;
    for (uint32_t hi : {0x080000u, 0x088000u, 0x090000u, 0x098000u})
        for (uint32_t lo = 0; lo < 0x4000; lo++)
            pipe_atlas_check_word(hi | lo, r, 20);
    EXPECT_EQ(r.undesigned, 0u);
    EXPECT_EQ(r.differing, 0u);
    EXPECT_EQ(r.unended, 0u);
    EXPECT_EQ(r.checked, 4u * 0x4000);
    EXPECT_GT(r.illegal, 0u) << "the refused words are counted apart";
}

} // namespace
