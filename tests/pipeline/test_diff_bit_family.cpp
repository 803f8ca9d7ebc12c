// The cycle model's bit family as far as it is designed: the cache-control
// instructions pflush, pflushun, pfree, plockr, punlockr, plock and
// punlock, btst on X
// and Y memory at a 6-bit absolute address and at an effective address
// (the immediate form of the field left out), and bset, bclr and bchg at
// a 6-bit absolute address, through an address register and at a long
// absolute address; all four on
// peripheral registers at $ffc0-$ffff.  (Bit numbers in the lines are
// hexadecimal, the assembler's default radix: #17 is bit 23.)
// The atlas over every word of
// their classes, their steps by form, and programs compared with fast
// mode on the four device types with their timing rows (pflush, pflushun,
// pfree 1; plockr, punlockr 4; plock, punlock and the bit operations 2).
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "core/core_reg.h"
#include "pipeline/pipe_atlas_family.h"
#include "tests/pipeline/diff_external.h"
#include "tests/pipeline/diff_family.h"

namespace {

const atlas_family &bit_family() { return diff_family_named("bit"); }

diff_reg reg(int r, uint32_t v) { return diff_reg{r, {v, 0, 0}}; }

// Each program run twice: with every offset register 0, and with n2, n3
// and n6 at 1; all compared in full.
void run_with_offsets(const std::vector<std::vector<std::string>> &programs) {
    std::vector<diff_family_case> cases;
    for (const auto &p : programs)
        for (int reg_bit : {0, 1})
            cases.push_back({.what = p[0] + (reg_bit ? " (offsets 1)" : ""), .lines = p,
                             .regs = reg_bit ? std::vector<diff_reg>{reg(reg_n2, 1), reg(reg_n3, 1), reg(reg_n6, 1)}
                                             : std::vector<diff_reg>{}});
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// The words of the cache-control instructions.
constexpr uint32_t w_pflushun = 0x000001, w_pfree = 0x000002, w_pflush = 0x000003;
constexpr uint32_t w_punlockr = 0x00000e, w_plockr = 0x00000f;

} // namespace

// -- the atlas --

// Every word of the family agrees with the instruction-level decoder and
// ends its sequence; plockr's and punlockr's four steps run through S0,
// S1, S2 and S1 S2.
TEST(BitFamilyAtlas, EveryWordAgreesWithTheInstructionDecoder) {
    const diff_family_atlas_result r = diff_family_atlas(bit_family());
    EXPECT_EQ(r.check.differing, 0u) << diff_family_atlas_text(r.check);
    EXPECT_EQ(r.check.unended, 0u);
    // the cache control with plock and punlock (64 words each); btst,
    // bset, bclr and bchg at aa, at ea and at pp (X and Y, bits 0-31);
    // jclr, jset, jsclr and jsset at aa and at pp, and at ea but mode 6
    // (whose words are another class's); all eight at qq; all eight on a
    // register (64 codes, bits 0-31); vsl (the 384 words its class's rows
    // walk)
    EXPECT_EQ(r.words,
              5u + 2 * 64u + 12 * 4096u + 8 * 4096u + (4 * 4096u - 4 * 512u) + 8 * 4096u + 8 * 2048u + 384u);
    std::set<uint32_t> kinds;
    for (uint32_t s : r.states)
        kinds.insert(s & 0x27);
    for (uint32_t k : {0x01u, 0x02u, 0x04u, 0x06u})
        EXPECT_TRUE(kinds.count(k)) << std::hex << k;
}

// Each form's steps, words and pc as the atlas reads them from its
// control words: a table of words.
TEST(BitFamilyAtlas, StepsAndWordsByForm) {
    struct row {
        uint32_t word;
        int steps;
        int two_word;
    };
    const row rows[] = {
        {w_pflushun, 1, 0}, {w_pfree, 1, 0}, {w_pflush, 1, 0}, {w_punlockr, 4, 1}, {w_plockr, 4, 1},
    };
    for (const row &w : rows) {
        atlas_start s;
        s.word = w.word;
        const atlas_run run = pipe_atlas_decode(s);
        EXPECT_TRUE(run.ended) << std::hex << w.word;
        EXPECT_EQ(int(run.summary.steps), w.steps) << std::hex << w.word;
        EXPECT_EQ(int(run.summary.two_word), w.two_word) << std::hex << w.word;
        // plockr and punlockr: the unit-1 word takes the extension word,
        // an address no access uses.
        EXPECT_EQ(run.summary.access.size(), size_t(w.two_word)) << std::hex << w.word;
        EXPECT_EQ(run.summary.sequential, 1) << std::hex << w.word;
        EXPECT_TRUE(run.summary == pipe_atlas_insn(w.word)) << std::hex << w.word;
    }
    // bset, bclr and bchg through an address register: the read and the
    // write-back at the same address, the register updated by the read
    // only; (Rn+Nn) and -(Rn) a step more; at a peripheral register
    // (bset #0,x:$ffe0, bchg #5,y:$ffe0) the two steps of a 6-bit address.
    const row changes[] = {{0x0a5820, 2, 0}, {0x0a6c41, 3, 0}, {0x0b7905, 3, 0},
                           {0x0b6011, 2, 0}, {0x0aa020, 2, 0}, {0x0ba045, 2, 0}};
    for (const row &w : changes) {
        atlas_start s;
        s.word = w.word;
        const atlas_run run = pipe_atlas_decode(s);
        EXPECT_TRUE(run.ended) << std::hex << w.word;
        EXPECT_EQ(int(run.summary.steps), w.steps) << std::hex << w.word;
        ASSERT_EQ(run.summary.access.size(), 2u) << std::hex << w.word;
        int writes = 0, updates = 0;
        for (const atlas_access &a : run.summary.access) {
            writes += a.write;
            updates += a.update;
            EXPECT_EQ(a.rn, run.summary.access[0].rn) << std::hex << w.word;
        }
        EXPECT_EQ(writes, 1) << std::hex << w.word;
        EXPECT_LE(updates, 1) << std::hex << w.word;
        EXPECT_TRUE(run.summary == pipe_atlas_insn(w.word)) << std::hex << w.word;
    }
    // The bit-test jumps (jclr #0,x:$11; jsset #23,y:$2a; jset #5,x:$ffe0;
    // jsclr #1,y:$ffff): the read and the target taken from the
    // extension word in the first step, the jump in the second.
    for (uint32_t word : {0x0a1180u, 0x0b2af7u, 0x0aa0a5u, 0x0bbfc1u}) {
        atlas_start s;
        s.word = word;
        const atlas_run run = pipe_atlas_decode(s);
        EXPECT_TRUE(run.ended) << std::hex << word;
        EXPECT_EQ(int(run.summary.steps), 2) << std::hex << word;
        EXPECT_EQ(int(run.summary.two_word), 1) << std::hex << word;
        EXPECT_EQ(int(run.summary.sequential), 0) << std::hex << word;
        ASSERT_EQ(run.summary.access.size(), 2u) << std::hex << word;
        EXPECT_EQ(int(run.summary.access[1].kind), int(atlas_addr_ext)) << std::hex << word;
        EXPECT_TRUE(run.summary == pipe_atlas_insn(word)) << std::hex << word;
    }
}

// -- programs --

// The cache-control instructions change nothing fast mode keeps: between
// data-ALU operations, back to back, with a data-ALU result and an
// address register used right after them, in full on the four types
// (the harness checks each completion's cycles against the timing rows).
TEST(BitFamily, CacheControlInFull) {
    constexpr uint32_t inc_a = 0x000008, inc_b = 0x000009, add_x0_a = 0x200040;
    constexpr uint32_t move_a_x_r4 = 0x566400, move_r4_plus_n4 = 0x204c00, move_x_r4_inc_b = 0x57dc00;
    const std::vector<diff_family_case> cases = {
        {.what = "pflush, pflushun, pfree between increments",
         .words = {inc_a, w_pflush, w_pflushun, w_pfree, inc_b},
         .instructions = 5},
        {.what = "plockr and punlockr with their addresses",
         .words = {w_plockr, 0x001234, w_punlockr, 0xfffff0, w_plockr, 0x000000, inc_a},
         .instructions = 4},
        {.what = "a data-ALU result and an address register used after them",
         .words = {add_x0_a, w_plockr, 0x000040, move_a_x_r4, w_pfree, move_r4_plus_n4, move_x_r4_inc_b},
         .instructions = 6,
         .regs = {reg(reg_r4, 0x20), reg(reg_n4, 3)}},
        // An extension word holding an instruction's word (rts, then
        // pflush) runs nowhere.
        {.what = "extension words that read as instructions",
         .words = {w_punlockr, 0x00000c, inc_a, w_plockr, w_pflush, inc_b},
         .instructions = 4},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// btst on X and Y memory at a 6-bit absolute address: the tested bit goes
// into the carry, the word stays; every bit number 0-23 on words with the
// bit set and clear, over a carry set and clear before, after a data-ALU
// operation with a parallel move and after another bit test; the carry
// read by the next instruction (a conditional transfer on cs) and by an
// add with carry; in full on the four types.  (Bit numbers 24-31 are
// refused by the instruction check, and fast mode runs such a word as
// nop.)
TEST(BitFamily, BitTestOnShortAbsoluteInFull) {
    constexpr uint32_t move_x0_x11 = 0x441100, move_y1_y2a = 0x4f2a00, tcs_x0_a = 0x028040;
    constexpr uint32_t tcs_y1_b = 0x028078, adc_x_a = 0x200021, ori_1_ccr = 0x0001f9, add_x0_a = 0x200040;
    auto btst_x = [](int n) { return 0x0b1120u | uint32_t(n); };
    auto btst_y = [](int n) { return 0x0b2a60u | uint32_t(n); };
    std::vector<diff_family_case> cases;
    for (int n = 0; n < 24; n++) {
        cases.push_back({.what = "btst bit " + std::to_string(n),
                         .words = {move_x0_x11, move_y1_y2a, btst_x(n), tcs_x0_a, btst_y(n), tcs_y1_b, adc_x_a},
                         .instructions = 7,
                         .regs = {reg(reg_x0, 0xa5a5a5), reg(reg_y1, 0x5a5a5a)}});
        // The carry set by the instruction before.
        cases.push_back({.what = "btst bit " + std::to_string(n) + " over a set carry",
                         .words = {move_x0_x11, ori_1_ccr, btst_x(n), adc_x_a},
                         .instructions = 4,
                         .regs = {reg(reg_x0, 0x5a5a5a)}});
        // A data-ALU operation with a parallel move, and another bit
        // test, right before.
        cases.push_back({.what = "btst bit " + std::to_string(n) + " after add and btst",
                         .words = {move_x0_x11, add_x0_a, btst_x(n ^ 1), btst_x(n), adc_x_a},
                         .instructions = 5,
                         .regs = {reg(reg_x0, 0x5a5a5a)}});
    }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// bset, bclr and bchg on X and Y memory at a 6-bit absolute address: the
// old bit into the carry, the word written back with the bit set, cleared
// or changed; every bit number 0-23 on both spaces, over words with the
// bit set and clear; the word read right after by a move and by another
// bit operation on it, and the carry by adc; the word stored by the
// instruction right before; in full on the four types.
TEST(BitFamily, BitChangeOnShortAbsoluteInFull) {
    constexpr uint32_t move_x0_x11 = 0x441100, move_y1_y2a = 0x4f2a00, adc_x_a = 0x200021;
    constexpr uint32_t move_x11_b = 0x579100;
    constexpr uint32_t move_y2a_a = 0x5eaa00;
    struct op {
        const char *name;
        uint32_t base; // the word at X:$11, bit 0 (bit 6 set: Y:$2a)
    };
    const op ops[] = {{"bset", 0x0a1120}, {"bclr", 0x0a1100}, {"bchg", 0x0b1100}};
    std::vector<diff_family_case> cases;
    for (const op &o : ops)
        for (int n = 0; n < 24; n++) {
            const uint32_t on_x = o.base | uint32_t(n), on_y = (o.base & ~0x3f00u) | 0x2a40 | uint32_t(n);
            cases.push_back({.what = std::string(o.name) + " bit " + std::to_string(n),
                             .words = {move_x0_x11, move_y1_y2a, on_x, adc_x_a, on_y, move_x11_b, on_x, on_y,
                                       move_y2a_a, adc_x_a},
                             .instructions = 10,
                             .regs = {reg(reg_x0, 0xa5a5a5), reg(reg_y1, 0x5a5a5a)}});
            // The word stored by the instruction right before, and the
            // operation right after another on the same word.
            if (n % 4 == 0)
                cases.push_back({.what = std::string(o.name) + " bit " + std::to_string(n) + " after its store",
                                 .words = {move_x0_x11, on_x, on_x ^ 1, move_x11_b, move_y1_y2a, on_y, adc_x_a},
                                 .instructions = 7,
                                 .regs = {reg(reg_x0, 0x800001), reg(reg_y1, 0x7ffffe)}});
        }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// A data-ALU instruction without a parallel move (its late condition-code
// term, ccr_late) right before btst: only btst's late term (with
// bit_carry) starts the bus port's bit unit, so the carry is btst's tested
// bit as in fast mode.  (When the data-ALU form's term started the unit
// too, its held bit number won and add #1,a then btst #1 of $5a5a5a gave
// the carry 0.)
TEST(BitFamily, BitTestRightAfterADataAluInstructionWithoutMove) {
    constexpr uint32_t move_x0_x11 = 0x441100, add_1_a = 0x014180, inc_a = 0x000008, adc_x_a = 0x200021;
    const std::vector<diff_family_case> cases = {
        {.what = "add #1,a then btst", .words = {move_x0_x11, add_1_a, 0x0b1121, adc_x_a}, .instructions = 4,
         .regs = {reg(reg_x0, 0x5a5a5a)}},
        {.what = "inc a then btst", .words = {move_x0_x11, inc_a, 0x0b1121, adc_x_a}, .instructions = 4,
         .regs = {reg(reg_x0, 0x5a5a5a)}},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// btst through an address register in every mode, at a long absolute
// address, and through a register that the instruction before loads; the
// carry read right after by a transfer and by adc; in full on the four
// types (the address registers point into the seeded data).
TEST(BitFamily, BitTestAtAnEffectiveAddressInFull) {
    const std::vector<std::vector<std::string>> programs = {
        {"btst #0,x:(r0)", "tcs x0,a", "btst #5,y:(r4)", "tcs y0,b", "adc y,a"},
        {"btst #1,x:(r1)+", "adc x,a", "btst #7,y:(r5)-", "adc y,b", "move r1,x0"},
        {"btst #2,x:(r2)+n2", "adc x,a", "btst #9,y:(r6)-n6", "adc y,b", "move r6,y0"},
        {"btst #3,x:(r3+n3)", "adc x,a", "btst #11,y:-(r7)", "adc y,b", "move r7,x1"},
        {"inc b", "btst #4,x:$1234", "tcs x0,a", "btst #13,y:$4321", "adc y,b"},
        {"move #>$11,r1", "btst #6,x:(r1)", "adc x,a", "move #>$12,r5", "btst #8,y:(r5)+", "adc y,b"},
        {"move a,x:(r0)", "btst #15,x:(r0)", "adc x,b"},
    };
    run_with_offsets(programs);
}

// A bit number of 24-31 names no bit of the word: the instruction check
// refuses the word and fast mode runs it as a one-word nop (at a long
// absolute address the word after it runs as the next instruction).  The
// cycle model does the same: the carry set before stays, nothing is read
// or written (bset #31 once wrote a 32-bit word into memory) and no
// address register moves; every operation and bit number over the
// memory forms, in full on the four types.
TEST(BitFamily, RefusedBitNumbersRunAsNopInFull) {
    constexpr uint32_t move_x0_x11 = 0x441100, ori_1_ccr = 0x0001f9, adc_x_a = 0x200021, inc_a = 0x000008;
    struct op {
        const char *name;
        uint32_t base;
    };
    const op ops[] = {{"btst", 0x0b0020}, {"bset", 0x0a0020}, {"bclr", 0x0a0000}, {"bchg", 0x0b0000}};
    struct form {
        const char *name;
        uint32_t field; // bits 6-15 of the word
        bool ext;       // an extension word follows (here inc a)
    };
    const form forms[] = {
        {"x:$11", 0x1100, false},     {"y:$2a", 0x2a40, false},   {"x:(r0)+", 0x5800, false},
        {"y:(r4)-n4", 0x4440, false}, {"x:(r2+n2)", 0x6a00, false}, {"y:-(r5)", 0x7d40, false},
        {"x:long", 0x7000, true},     {"x:$ffe0", 0xa000, false},
    };
    std::vector<diff_family_case> cases;
    int k = 0;
    for (const op &o : ops)
        for (const form &f : forms) {
            const int n = 24 + k++ % 8;
            diff_family_case c{.what = std::string(o.name) + " #" + std::to_string(n) + "," + f.name,
                               .words = {move_x0_x11, ori_1_ccr, o.base | f.field | uint32_t(n)},
                               .regs = {reg(reg_x0, 0x5a5a5a), reg(reg_n2, 1)}};
            if (f.ext) c.words.push_back(inc_a);
            c.words.push_back(adc_x_a);
            c.instructions = int(c.words.size());
            cases.push_back(c);
        }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// The bit family's timing rows as mode 0 measures them, each completion
// to the next (no stall report): btst, bset, bclr and bchg 2 cycles in
// each address form of one word (on memory without wait states); jclr, jset, jsclr and jsset 4, taken or
// not; plock and punlock 2 (a long address's two words too), plockr and
// punlockr 4.
TEST(BitFamily, TimingRowsMeasuredInFull) {
    struct row {
        diff_family_case c;
        std::vector<int> cycles;
    };
    const row rows[] = {
        {{.what = "bit operations",
          .lines = {"bset #1,x:$10", "bclr #2,y:$11", "bchg #3,x:(r0)+", "btst #4,y:(r4)", "btst #5,x:$12",
                    "bset #17,y:(r5)-n5", "bclr #0,a1", "inc a"}},
         {2, 2, 2, 2, 2, 2, 2, 1}},
        {{.what = "jset not taken, jclr taken",
          .lines = {"bclr #0,x:$30", "jset #0,x:$30,$50", "jclr #0,x:$30,$46", "inc b", "inc a", "nop"},
          .path = 5 + diff_drain_nops},
         {2, 4, 4, 1}},
        {{.what = "jsclr not taken, jsset taken",
          .lines = {"bset #0,x:$30", "jsclr #0,x:$30,$48", "jsset #0,x:$30,$47", "inc a", "jmp $46", "rts"},
          .path = 6 + diff_drain_nops},
         {2, 4, 4, -1, 1}},
        {{.what = "cache control",
          .lines = {"plock $1234", "punlock (r0)", "plockr $100", "punlockr $100", "plock (r4)+", "inc a"}},
         {2, 2, 4, 4, 2, 1}},
    };
    for (const row &r : rows) {
        const std::vector<std::string> bad = diff_family_measured(r.c, r.cycles);
        EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
    }
}

// btst, bset, bclr and bchg with the immediate form of the address field
// (mode 6, register field 4-7): the legality check refuses the word and
// fast mode runs it as a one-word nop, the word after it (here inc a) as
// the next instruction.  The cycle model does the same in one cycle: the
// carry set before stays, nothing is read or written and no register
// moves; every operation, both spaces, each register field and bit
// numbers low and high; alone, repeated by rep, and as the last word of a
// loop; in full on the four types.
TEST(BitFamily, RefusedImmediateFieldRunsAsNopInFull) {
    constexpr uint32_t ori_1_ccr = 0x0001f9, adc_x_a = 0x200021, inc_a = 0x000008, inc_b = 0x000009;
    constexpr uint32_t rep_3 = 0x0603a0, do_2_at_44 = 0x060280, nop = 0x000000;
    const uint32_t ops[] = {0x0b4020, 0x0a4020, 0x0a4000, 0x0b4000}; // btst, bset, bclr, bchg
    std::vector<diff_family_case> cases;
    int k = 0;
    for (uint32_t op : ops)
        for (uint32_t field : {0x3400u, 0x3540u, 0x3600u, 0x3740u}) {
            const uint32_t bit = uint32_t((k * 7) % 32);
            const uint32_t w = op | field | bit;
            char what[48];
            snprintf(what, sizeof what, "$%06x", w);
            cases.push_back({.what = what, .words = {ori_1_ccr, w, inc_a, adc_x_a}, .instructions = 4,
                             .regs = {reg(reg_x0, 0x5a5a5a)}});
            k++;
        }
    // rep #3 of the word: three nops, then inc a once.
    cases.push_back({.what = "repeated", .words = {rep_3, 0x0a7425, inc_a, inc_b}, .instructions = 4,
                     .path = 1 + 3 + 2 + diff_drain_nops});
    // do #2 of a body of nop and the word: la is the word itself.
    cases.push_back({.what = "a loop's last word", .words = {do_2_at_44, 0x000043, nop, 0x0b7465, inc_a, inc_b},
                     .instructions = 5, .path = 1 + 2 * 2 + 2 + diff_drain_nops});
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// bset, bclr and bchg through an address register in every mode: the
// word written back at the address the read used (the register updated
// once), the old bit into the carry; the word read back right after by a
// move and by another bit operation, through a register that the
// instruction before loads, and on a word the instruction before stores;
// in full on the four types.
TEST(BitFamily, BitChangeAtAnEffectiveAddressInFull) {
    const std::vector<std::vector<std::string>> programs = {
        {"move x0,x:(r0)", "move y1,y:(r4)", "bset #0,x:(r0)", "adc x,a", "bclr #5,y:(r4)", "adc y,b",
         "move x:(r0),x1", "move y:(r4),y0"},
        {"move x0,x:(r1)", "move y1,y:(r5)", "bchg #17,x:(r1)+", "adc x,a", "bset #17,y:(r5)-", "adc y,b",
         "move r1,x0", "move r5,y1", "move x:-(r1),a", "move y:(r5)+,b"},
        {"move x0,x:(r2)", "move y1,y:(r6)", "bclr #2,x:(r2)+n2", "adc x,a", "bchg #9,y:(r6)-n6", "adc y,b",
         "move r2,x0", "move r6,y0"},
        {"move x0,x:(r3)", "bset #12,x:(r3)+n3", "move x1,x:(r3)", "bchg #12,x:(r3)-n3", "adc x,a",
         "move x:(r3),b"},
        {"move #>$11,r1", "move x0,x:(r1)", "bchg #6,x:(r1)", "adc x,a", "move #>$12,r5", "move y1,y:(r5)",
         "bclr #8,y:(r5)+", "adc y,b", "move y:$12,x0"},
        {"move a,x:(r0)", "bset #15,x:(r0)", "bchg #15,x:(r0)", "move x:(r0),b"},
        {"move x0,x:(r3+n3)", "bset #3,x:(r3+n3)", "adc x,a", "move y1,y:-(r7)", "bchg #14,y:-(r7)", "adc y,b",
         "move r7,x1", "move x:(r3+n3),a", "move y:(r7),b"},
        {"move x0,x:(r5)+", "bclr #1,x:-(r5)", "move x1,y:(r0+n0)", "bclr #1,y:(r0+n0)", "move r5,y0",
         "move x:(r5),a", "move y:(r0+n0),b"},
        {"move x0,x:(r4)", "bclr #16,x:(r4)+", "move x1,x:(r4)", "bset #0,x:(r4)+", "move r4,a", "move x:-(r4),b",
         "move x:-(r4),y0"},
    };
    run_with_offsets(programs);
}


// bset, bclr and bchg at a long absolute address (the extension word):
// the word taken in a first step, read in the second, written back in the
// third at the same address; the old bit into the carry, read by adc; the
// word read back right after by a move and by another bit operation on
// it, stored by the instruction right before, and the extension word's
// address also reached through an address register; bits of both halves
// on X and Y, back to back and after a data-ALU operation; in full on the
// four types.
TEST(BitFamily, BitChangeAtALongAbsoluteAddressInFull) {
    const std::vector<std::vector<std::string>> programs = {
        {"move #>$200,r1", "move x1,x:(r1)", "bchg #`23,x:$200", "adc x,a", "nop", "bchg #`23,x:$200", "adc x,b",
         "move x:(r1),y0"},
        {"move x0,x:$1234", "bset #0,x:$1234", "adc x,a", "move x:$1234,b"},
        {"move y1,y:$4321", "bclr #5,y:$4321", "adc y,b", "move y:$4321,a"},
        {"move x1,x:$200", "bchg #`23,x:$200", "adc x,a", "bchg #`23,x:$200", "adc x,b", "move x:$200,y0"},
        {"move y0,y:$1ff", "bset #`16,y:$1ff", "bclr #`16,y:$1ff", "adc y,a", "move y:$1ff,x1"},
        {"inc a", "bchg #`7,x:$1234", "bset #`7,x:$1234", "adc x,b", "move x:$1234,y1"},
        {"move #>$1234,r1", "bchg #`7,x:$1234", "btst #`7,x:(r1)", "adc x,b", "move x:$1234,y1"},
        {"add x0,a x1,x:$1234", "bclr #`12,x:$1234", "adc x,a", "move #>$1234,r1", "move x:(r1),b"},
        {"move #>$4321,r5", "move y1,y:(r5)", "bchg #`15,y:$4321", "adc y,a", "bset #`15,y:(r5)", "adc y,b",
         "move y:(r5)+,x0", "move r5,y0"},
        {"bset #1,x:$1234", "bset #2,y:$1234", "bclr #1,x:$1234", "bchg #2,y:$1234", "move x:$1234,a",
         "move y:$1234,b"},
    };
    std::vector<diff_family_case> cases;
    for (const auto &p : programs)
        cases.push_back({.what = p[0] + "; " + p[1] + "; " + p[2], .lines = p});
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// btst at a long absolute address (the extension word) takes three
// steps: the unit-1 word takes the word in the first (an address step,
// which holds the completion of the instruction before), the read with
// the bit unit's test in the second, and the third lets the tested bit
// reach the carry before the next instruction's data-ALU operation (adc
// right behind).  In two steps the instruction completed before its read
// (the lockstep showed the word 0 and the carry clear), and the bit unit
// took the bit number a cycle before the word reached it, so the
// pipeline's own carry was the old one.  The word set, cleared or
// changed right before by a bit operation (long form, through an address
// register, with a post-increment, another change between) or stored by
// a move, on X and Y, external on dogwood-p and dogwood-g and internal
// through the long form; bit-test jumps on the word between; each
// program without jumps also with the program in external memory under
// every bus-control wait count.
TEST(BitFamily, LongAbsoluteBitTestRightAfterABitChangeInFull) {
    const std::vector<std::vector<std::string>> programs = {
        {"inc a", "bchg #`7,x:$1234", "btst #`7,x:$1234", "adc x,b", "move x:$1234,y1"},
        {"move #>$1234,r1", "bchg #`7,x:(r1)", "btst #`7,x:$1234", "adc x,b", "move x:$1234,y1"},
        {"bset #`20,y:$1234", "btst #`20,y:$1234", "adc y,a", "bclr #`20,y:$1234", "btst #`20,y:$1234",
         "adc y,b"},
        {"move #>$4321,r5", "bset #`0,y:(r5)", "btst #`0,y:$4321", "adc y,a", "move y:(r5),x0"},
        {"move x1,x:$1234", "btst #`4,x:$1234", "adc x,b", "btst #`5,x:$1234", "adc x,a"},
        {"move x1,y:$1234", "nop", "btst #`4,y:$1234", "adc y,b"},
        {"bchg #`12,x:$1234", "nop", "nop", "btst #`12,x:$1234", "adc x,a", "bchg #`12,x:$1234", "btst #`12,x:$1234",
         "adc x,b"},
        {"bchg #`3,y:$1234", "bset #`3,y:$1234", "btst #`3,y:$1234", "adc y,a", "bclr #`3,y:$1234", "btst #`3,y:$1234",
         "adc y,b", "move y:$1234,x1"},
        {"move x1,x:$3", "btst #`4,x:>$3", "adc x,b", "bclr #`4,x:$3", "btst #`4,x:>$3", "adc x,a"},
        {"move #>$1234,r1", "bclr #`9,x:(r1)+", "btst #`9,x:$1234", "adc x,b", "move r1,y0"},
        {"btst #`6,x:$1234", "btst #`6,y:$1234", "adc x,a", "btst #`22,x:$1234", "tcs x0,b"},
    };
    std::vector<diff_family_case> cases;
    for (const auto &p : programs)
        cases.push_back({.what = p[0] + "; " + p[1] + "; " + p[2], .lines = p});
    std::vector<std::string> bad = diff_family_run(cases, diff_full);
    diff_ext_family_runs(cases, bad);
    // $40 bset (two words), $42 jset to $46 (taken), $46 btst, $48 adc;
    // and the same with bclr and jclr.
    const std::vector<diff_family_case> jumps = {
        {.what = "bset; jset; btst",
         .lines = {"bset #`7,x:>$3", "jset #`7,x:$3,$46", "inc a", "inc b", "btst #`7,x:>$3", "adc x,b"},
         .path = 4 + diff_drain_nops},
        {.what = "bclr; jclr; btst",
         .lines = {"bclr #`2,y:>$5", "jclr #`2,y:$5,$46", "inc a", "inc b", "btst #`2,y:>$5", "adc y,a"},
         .path = 4 + diff_drain_nops},
    };
    const std::vector<std::string> bad_jumps = diff_family_run(jumps, diff_full);
    bad.insert(bad.end(), bad_jumps.begin(), bad_jumps.end());
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// A word of internal X or Y RAM that a debugger or a load file filled
// whole (the harness seeds words with bits 16-23 set) comes over the
// 16-bit data bus: btst, bset, bclr and bchg test the bit in its low 16
// bits and write those back, as a move takes the word (fast mode tested
// the top byte: the carry of bits 16-23 differed); at short absolute
// addresses and through address registers.
TEST(BitFamily, BitOperationsOnWholeRamWordsTakeTheLow16BitsInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "short absolute",
         .lines = {"btst #14,x:$3", "adc x,a", "bset #17,y:$4", "adc y,b", "move y:$4,x1", "bchg #10,x:$5",
                   "adc x,a", "bclr #3,y:$6", "adc y,b", "move x:$5,y1"}},
        {.what = "through address registers",
         .lines = {"btst #16,x:(r0)+", "adc x,a", "bchg #15,y:(r4)", "adc y,b", "bclr #11,x:(r0)", "adc x,a",
                   "bset #12,y:(r4)-", "adc y,b", "move x:(r0),x1", "move y:(r4)+,y1"}},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// btst, bset, bclr and bchg on X and Y peripheral registers at
// $ffc0-$ffff: the register written by movep, changed or tested, the
// carry read by adc, the register read back by movep and by a second bit
// operation right behind; bit numbers 0 and 23 (`23 in decimal, as the
// default radix is hexadecimal); in full on the types with peripherals.
TEST(BitFamily, BitOperationsOnPeripheralRegistersInFull) {
    const std::vector<std::vector<std::string>> programs = {
        {"movep x1,x:<<$ffe0", "bset #0,x:<<$ffe0", "adc x,a", "bclr #`23,x:<<$ffe0", "adc x,b",
         "movep x:<<$ffe0,a1"},
        {"movep y1,y:<<$ffe1", "bchg #5,y:<<$ffe1", "adc y,a", "bchg #5,y:<<$ffe1", "adc y,b",
         "movep y:<<$ffe1,x0"},
        {"movep x0,x:<<$ffe4", "btst #`23,x:<<$ffe4", "tcs x0,a", "btst #0,x:<<$ffe4", "adc x,b",
         "bset #`12,x:<<$ffe4", "btst #`12,x:<<$ffe4", "adc x,a", "movep x:<<$ffe4,y1"},
        {"movep b,y:<<$ffe8", "bclr #1,y:<<$ffe8", "bset #1,y:<<$ffe8", "adc y,a", "movep y:<<$ffe8,r3",
         "move r3,x1"},
    };
    std::vector<diff_family_case> cases;
    for (const auto &p : programs)
        cases.push_back({.what = p[0] + ", " + p[1], .lines = p, .needs_models = true});
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// The same on X and Y peripheral registers at $ff80-$ffbf, where the
// encoding allows bit numbers 24-31 too: they name no bit of the word, so
// btst clears the carry and bset, bclr and bchg write the word back as it
// was; in full on the types with peripherals.
TEST(BitFamily, BitOperationsOnTheLowerPeripheralRegistersInFull) {
    const std::vector<std::vector<std::string>> programs = {
        {"movep x1,x:<<$ff85", "bset #0,x:<<$ff85", "adc x,a", "bclr #`23,x:<<$ff85", "adc x,b",
         "movep x:<<$ff85,a1"},
        {"movep y1,y:<<$ffa3", "bchg #5,y:<<$ffa3", "adc y,a", "bchg #5,y:<<$ffa3", "adc y,b",
         "movep y:<<$ffa3,x0"},
        {"movep x0,x:<<$ff9f", "btst #`23,x:<<$ff9f", "tcs x0,a", "btst #0,x:<<$ff9f", "adc x,b",
         "bset #`12,x:<<$ff9f", "btst #`12,x:<<$ff9f", "adc x,a", "movep x:<<$ff9f,y1"},
    };
    std::vector<diff_family_case> cases;
    for (const auto &p : programs)
        cases.push_back({.what = p[0] + ", " + p[1], .lines = p, .needs_models = true});
    // Bits 24-31 (the assembler takes bit numbers up to 23: the words'
    // fields set here), the carry set before btst by ori and by a btst of
    // a set bit; the word written back unchanged (both models once wrote
    // bit 31 or bit 27 of a 32-bit word to the register).
    // (At $ff85: $ff90 is a register of dogwood-g's Viterbi accelerator,
    // whose model takes the moves as bus cycles in mode 0 and does not run
    // in fast mode.)
    const std::vector<std::string> high = {"ori #1,ccr",        "movep x1,x:<<$ff85", "btst #0,x:<<$ff85",
                                           "adc y,a",           "bset #0,x:<<$ff85",  "bchg #0,x:<<$ff85",
                                           "bclr #0,x:<<$ff85", "btst #0,x:<<$ff85",  "btst #0,x:<<$ff85",
                                           "adc y,b",           "movep x:<<$ff85,b1"};
    cases.push_back({.what = "bits 24-31 at $ff85",
                     .words = diff_family_words_with_bits(high, {{2, 24}, {4, 31}, {5, 27}, {6, 25}}),
                     .instructions = int(high.size()),
                     .regs = {reg(reg_x1, 0x000001)},
                     .needs_models = true});
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// A bit number of 24-31 at $ff80-$ffbf tests a bit no word has: btst
// clears the carry and the bit-test jumps take the bit as clear, after a
// bit operation whose bit was set (the bit unit kept that bit for them:
// bset #31, bchg #27 and bclr #25, btst #0 of a set bit, then btst #29 and
// adc y,b left the pipeline's own carry set, its b0 $010000 against the
// reported $00ff00; jset #29 after btst #0 jumped).  At $ff85, which no
// coprocessor of the four types claims.
TEST(BitFamily, HighBitNumbersAfterASetBitInFull) {
    const std::vector<std::string> lines = {"ori #1,ccr",        "movep x1,x:<<$ff85", "btst #0,x:<<$ff85",
                                            "adc y,a",           "bset #0,x:<<$ff85",  "bchg #0,x:<<$ff85",
                                            "bclr #0,x:<<$ff85", "btst #0,x:<<$ff85",  "btst #0,x:<<$ff85",
                                            "adc y,b",           "movep x:<<$ff85,b1"};
    // $43 jset #29 (not taken), $46 jclr #29 to $4a (taken), $4a adc.
    const std::vector<std::string> jumps = {"ori #1,ccr",
                                            "movep x1,x:<<$ff85",
                                            "btst #0,x:<<$ff85",
                                            "jset #0,x:<<$ff85,$47",
                                            "inc a",
                                            "jclr #0,x:<<$ff85,$4a",
                                            "inc b",
                                            "inc b",
                                            "adc y,b",
                                            "jmp $4b"};
    const std::vector<diff_family_case> cases = {
        {.what = "bits 24-31, then two bit tests",
         .words = diff_family_words_with_bits(lines, {{4, 31}, {5, 27}, {6, 25}, {8, 29}}),
         .instructions = int(lines.size()),
         .regs = {reg(reg_x1, 0x000001)},
         .needs_models = true},
        {.what = "bit-test jumps on bit 29",
         .words = diff_family_words_with_bits(jumps, {{3, 29}, {5, 29}}),
         .regs = {reg(reg_x1, 0x000001)},
         .path = 7 + diff_drain_nops,
         .needs_models = true}};
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// plock and punlock form their effective address and lock nothing (fast
// mode keeps no cache): the register updated once, no jump (their words
// once took the jump rows of jmp and jsr, whose masks leave bits 0-4
// open, and jumped to the address), the pc past a long address's
// extension word; in every address mode, with the register loaded right
// before and read right after, back to back, beside plockr and jmp/jsr
// through a register; in full on the four types (timing 2 cycles).
TEST(BitFamily, LockAndUnlockAtAnEffectiveAddressInFull) {
    const std::vector<std::vector<std::string>> programs = {
        {"inc a", "plock (r0)+", "move r0,x0", "punlock (r4)-", "move r4,y0", "inc b"},
        {"plock (r1)-n1", "punlock (r5)+n5", "move r1,x1", "move r5,y1", "inc a"},
        {"punlock (r2)", "plock (r6)", "move x:(r2),a", "move y:(r6),b"},
        {"plock (r3+n3)", "move r3,x0", "punlock -(r7)", "move r7,y0", "move x:(r3+n3),a"},
        {"inc a", "plock $1234", "inc b", "punlock $40", "move r0,x0"},
        {"move #>$21,r1", "plock (r1)+", "move r1,x0", "move #>$30,r5", "punlock -(r5)", "move y:(r5),b"},
        {"plock (r0)+", "plock (r0)+", "punlock (r0)-", "plock $100", "punlock $10", "move r0,a"},
        {"plockr $100", "move x:(r0)-,x0", "plock $100", "lua (r0)-,r0", "punlock (r0)+n0", "punlock (r0)-"},
    };
    run_with_offsets(programs);
}

// plock and punlock with the immediate form of the field (register field
// 4-7): two words, the extension word (here inc a) taken as the long
// absolute address is and never run; no register moves (r4-r7 loaded
// right before), back to back and repeated by rep; in full on the four
// types (timing 2 cycles).
TEST(BitFamily, LockAndUnlockWithTheImmediateFormOfTheFieldInFull) {
    constexpr uint32_t inc_a = 0x000008, inc_b = 0x000009, rep_2 = 0x0602a0;
    constexpr uint32_t plock_4 = 0x0bf481, punlock_5 = 0x0af581, plock_7 = 0x0bf781, punlock_6 = 0x0af681;
    const uint32_t move_r4_x0 = diff_family_words_with_bits({"move r4,x0"}, {})[0];
    const uint32_t move_r7_y0 = diff_family_words_with_bits({"move r7,y0"}, {})[0];
    const std::vector<diff_family_case> cases = {
        {.what = "alone", .words = {inc_b, plock_4, inc_a, inc_b, punlock_5, inc_a, move_r4_x0}, .instructions = 5},
        {.what = "back to back", .words = {plock_7, inc_a, punlock_6, inc_a, plock_4, inc_a, move_r7_y0},
         .instructions = 4},
        {.what = "repeated", .words = {rep_2, punlock_5, inc_a, inc_b}, .instructions = 3,
         .path = 1 + 2 + 1 + diff_drain_nops},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// A jump through a register and a call whose words differ from plock's
// and punlock's in bits 0-4 (or bit 6) jump as before: the jump rows
// take every such word but those whose bits 0-7 are $81.
TEST(BitFamily, JumpWordsBesideTheLockWordsStillJump) {
    constexpr uint32_t inc_a = 0x000008, inc_b = 0x000009, rts = 0x00000c, jmp_46 = 0x0c0046;
    constexpr uint32_t jmp_r0_low_3 = 0x0ae083, jsr_r0_bit6_low_1 = 0x0be0c1;
    const std::vector<diff_family_case> cases = {
        {.what = "jmp (r0) with bits 0-1 set", .words = {jmp_r0_low_3, inc_a, inc_b, inc_a},
         .regs = {reg(reg_r0, 0x43)}, .path = 2 + diff_drain_nops},
        {.what = "jsr (r0) with bits 6 and 0 set",
         .words = {jsr_r0_bit6_low_1, inc_a, inc_b, jmp_46, inc_a, rts, inc_b},
         .regs = {reg(reg_r0, 0x45)}, .path = 6 + diff_drain_nops},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// plockr and punlockr have no address field: within two instructions
// after an update of r0-r3 they once moved r0 with the offset the update
// before left in unit 1 (move x:(r0)-,x0 then plockr: r0 $0e in the
// pipeline, $0f in fast mode; move x:(r0)+n0,x0, inc a, plockr: the update
// undone); r4-r7, lua, plock and punlock before them, and the register
// read right after.
TEST(BitFamily, PlockrAfterAnAddressRegisterUpdateInFull) {
    const std::vector<std::vector<std::string>> programs = {
        {"move x:(r0)-,x0", "plockr $100", "move r0,a"},
        {"punlock (r0)-", "plockr $100", "move r0,a"},
        {"move x:(r0)+n0,x0", "inc a", "plockr $100", "move r0,a"},
        {"move x:(r1)+,x0", "inc a", "plockr $100", "move r1,a"},
        {"move x:(r2)-n2,x0", "punlockr $40", "move r2,a", "move r0,b"},
        {"lua (r0)+n0,r1", "plockr $100", "punlockr $100", "move r0,a"},
        {"move y:(r5)+,y0", "plockr $100", "move r5,a", "move r0,b"},
    };
    std::vector<diff_family_case> cases;
    for (const auto &p : programs)
        cases.push_back({.what = p[0] + ", " + p[1], .lines = p});
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}


// btst, bset, bclr and bchg on a register: bit numbers of both halves on
// every kind of register, the register read by the next instruction (a
// move of it to memory) and the carry by adc after it; in full on the
// four types.
TEST(BitFamily, RegistersInFull) {
    struct named_reg {
        const char *name;
        int reg;
        uint32_t value[3];
    };
    const named_reg regs[] = {
        {"x0", reg_x0, {0x5a5a5a}}, {"x1", reg_x1, {0xa5a5a5}}, {"y0", reg_y0, {0x3c3c3c}}, {"y1", reg_y1, {0xc3c3c3}},
        {"a0", reg_a0, {0x96a5c3}}, {"b0", reg_b0, {0x69a53c}}, {"a2", reg_a2, {0xa5}},      {"b2", reg_b2, {0x5a}},
        {"a1", reg_a1, {0x5a3c96}}, {"b1", reg_b1, {0xa5c369}}, {"a", reg_a, {0x00, 0x5a3c96, 0x123456}},
        {"b", reg_b, {0xff, 0xa5c369, 0x000001}}, {"a", reg_a, {0x12, 0x345678, 0x9abcde}},
        {"r0", reg_r0, {0x5a5a}},   {"r5", reg_r5, {0xa5a5}},   {"n0", reg_n0, {0x5a5a}},     {"n7", reg_n7, {0xa5a5}},
        {"m0", reg_m0, {0x5a5a}},   {"m3", reg_m3, {0xa5a5}},   {"ep", reg_ep, {0x5a5a}},     {"vba", reg_vba, {0xa500}},
        {"sc", reg_sc, {0x15}},     {"sz", reg_sz, {0x5a5a}},   {"la", reg_la, {0xa5a5}},     {"lc", reg_lc, {0x5a5a}},
        {"sr", 0, {}},              {"omr", 0, {}},             {"sp", 0, {}},                {"ssl", 0, {}},
        {"ssh", 0, {}},
    };
    const char *const ops[] = {"btst", "bset", "bclr", "bchg"};
    std::vector<diff_family_case> cases;
    for (const named_reg &r : regs)
        for (const char *op : ops)
            for (int n : {0, 5, 15, 16, 23}) {
                // sp: bits 0-5 only, which a move into it keeps in both
                // models (above them they differ on a plain move too).
                // vba: bits 16-23 are the cycle model's own (its write
                // port keeps bits 8-23, fast mode 8-15): left to a ruling.
                if (std::string(r.name) == "sp" && n > 5) continue;
                if (std::string(r.name) == "vba" && r.value[0] && n > 15 && op[1] != 't') continue;
                diff_family_case c{.what = std::string(op) + " " + r.name + " bit " + std::to_string(n)};
                if (r.reg) c.regs = {diff_reg{r.reg, {r.value[0], r.value[1], r.value[2]}}};
                const std::string line = std::string(op) + " #`" + std::to_string(n) + "," + r.name;
                // ssh is read once: a second read would pop again.
                const std::string after = std::string(r.name) == "ssh" ? "nop" : std::string("move ") + r.name + ",x:$30";
                c.lines = {line, after, "adc x,a"};
                cases.push_back(c);
            }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// A bit operation or bit-test jump on a register that the instruction
// right before writes (a move, a data-ALU operation, a parallel move, a
// control-register move, an address update) or that the one right after
// reads (as an address, a data-ALU source, a control register's bits); in
// full on the four types.
TEST(BitFamily, RegistersWrittenBeforeAndReadAfterInFull) {
    const std::vector<std::vector<std::string>> programs = {
        {"move #$5a,x0", "bset #`0,x0", "move x0,x:$30"},
        {"move #$5b,x0", "bclr #`0,x0", "add x0,a"},
        {"move #>$30,r2", "bset #`3,r2", "move x:(r2)+,x1"},
        {"move (r0)+", "bchg #`4,r0", "move y:(r0),y1"},
        {"inc a", "btst #`0,a", "adc x,b"},
        {"add x0,a x1,b1", "bchg #`23,b1", "tfr b,a"},
        {"add x0,a y0,y1", "bset #`1,y1", "mpy y1,x0,b"},
        {"move #$a5a5,sz", "bclr #`5,sz", "move sz,y:$31"},
        {"move #$12,ep", "bset #`8,ep", "move ep,r3"},
        {"move #$10,m1", "bclr #`4,m1", "move x:(r1)+,a"},
        {"ori #$1,ccr", "bclr #`0,sr", "adc x,a"},
        {"andi #$fe,ccr", "bset #`0,sr", "adc y,b"},
        {"bset #`5,omr", "move omr,x:$32"},
        {"move #$5a,r1", "jclr #`0,r1,$45", "inc a", "inc b", "jmp $45", "nop"},
        {"move #$5b,n1", "jclr #`0,n1,$45", "inc a", "inc b", "jmp $45", "nop"},
        {"move #$5a,lc", "jset #`1,lc,$45", "inc a", "inc b", "jmp $45", "nop"},
        {"inc a", "btst #`0,a1", "adc x,b"},
        {"inc a", "bset #`0,a1", "move a1,x:$30"},
        {"inc b", "bchg #`8,b", "tfr b,a"},
        {"inc a", "jclr #`0,r0,$45", "inc a", "inc b", "jmp $45", "nop"},
        {"move #>$31,r2", "jsset #`0,r2,$47", "inc a", "jmp $45", "nop", "inc b", "rts"},
    };
    std::vector<diff_family_case> cases;
    for (const std::vector<std::string> &lines : programs) {
        diff_family_case c{.what = lines[0] + "; " + lines[1], .lines = lines};
        // Programs with a jump: the longest path (its end a jump to itself).
        if (lines.size() > 4) c.path = (lines[1][2] == 's' ? 6 : 5) + diff_drain_nops;
        cases.push_back(c);
    }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// A bit-test jump on a data-ALU register that the data-ALU operation right
// before writes: the data ALU holds the jump's second step a cycle, and
// the repeated step starts from what the first run found (it once jumped
// to 0, the first run having dropped the target its first step held, or,
// falling through, took the conditional chain on twice and ran the kept
// words one off: inc b for inc a).  Taken and not, after a data-ALU
// operation with and without a parallel move; in full on the four types.
TEST(BitFamily, BitTestJumpOnADataAluResultInFull) {
    const std::vector<std::vector<std::string>> jumps = {
        {"inc a", "jset #`0,a1,$45", "inc a", "inc b", "jmp $45", "nop"},
        {"inc a", "jset #`0,a,$45", "inc a", "inc b", "jmp $45", "nop"},
        {"inc a", "jclr #`0,a1,$45", "inc a", "inc b", "jmp $45", "nop"},
        {"inc b", "jclr #`0,b,$45", "inc a", "inc b", "jmp $45", "nop"},
        {"add x0,a x1,b1", "jset #`23,b1,$45", "inc a", "inc b", "jmp $45", "nop"},
        {"add x0,a y0,y1", "jclr #`3,y1,$45", "inc a", "inc b", "jmp $45", "nop"},
        {"inc a", "jset #`1,a0,$45", "inc a", "inc b", "jmp $45", "nop"},
    };
    std::vector<diff_family_case> cases;
    for (const std::vector<std::string> &lines : jumps)
        cases.push_back({.what = lines[0] + "; " + lines[1], .lines = lines, .path = 5 + diff_drain_nops});
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// jsclr and jsset on a data-ALU register that the data-ALU operation right
// before writes: the call's step is held a cycle, and its push lands in
// the repeated step; the status word follows that push (it was written
// in the cycle of the held push too, into the entry below, so that after
// the return the drained stack's entry 0 held sr where fast mode has 0).
// Taken and not; in full on the four types.
TEST(BitFamily, BitTestCallOnADataAluResultInFull) {
    // $40 the operation, $41 the call to $46; $43 inc a, $44 the end;
    // $46 inc b, rts.
    const std::vector<std::vector<std::string>> calls = {
        {"inc a", "jsset #`0,a1,$46", "inc a", "jmp $44", "nop", "inc b", "rts"},
        {"inc a", "jsclr #`0,a,$46", "inc a", "jmp $44", "nop", "inc b", "rts"},
        {"dec b", "jsclr #`0,b1,$46", "inc a", "jmp $44", "nop", "inc b", "rts"},
    };
    std::vector<diff_family_case> cases;
    for (const std::vector<std::string> &lines : calls)
        cases.push_back({.what = lines[0] + "; " + lines[1], .lines = lines, .path = 6 + diff_drain_nops});
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// vsl: a1 (b1) to X memory and a0 (b0)
// shifted up one place, with the selector in bit 0, to Y memory at the
// same address; each register mode, (Rn+Nn) and -(Rn) on both units and
// the extension word's address, both accumulators and
// both selectors, low words with their top bits set, right behind a
// data-ALU write of the accumulator and a move into the address register,
// and the stored words read back; in full on the four types.
TEST(BitFamily, VslEveryAddressFormInFull) {
    const std::vector<std::vector<std::string>> programs = {
        {"move #>$ffffff,a0", "vsl a,0,l:(r0)", "move x:(r0),x1", "move y:(r0),y1"},
        {"move #>$ffffff,a0", "vsl a,1,l:(r0)", "move x:(r0),x1", "move y:(r0),y1"},
        {"move #>$8000,b0", "vsl b,1,l:(r1)+", "move r1,x0", "move y:-(r1),a"},
        {"move #>$7fff,b0", "vsl b,0,l:(r2)-", "move r2,x0", "move y:(r2)+,b"},
        {"move #>$c00001,a0", "vsl a,1,l:(r3)+n3", "move r3,x0", "move x:(r3)-n3,b"},
        {"move #>$4000,a0", "vsl a,0,l:(r4)-n4", "move r4,x0", "move y:(r4)+n4,b"},
        {"move #>$123456,b0", "vsl b,1,l:(r5)", "move x:(r5),a", "move y:(r5),b"},
        {"move #>$abcdef,a0", "vsl a,0,l:(r6)+", "vsl b,1,l:(r6)+", "move l:-(r6),a", "move l:-(r6),b"},
        {"move #>$fffe,b0", "vsl b,0,l:(r7)-", "move r7,y0"},
        // The accumulator written by the data ALU right before.
        {"add x0,a", "vsl a,1,l:(r0)", "move x:(r0),x1", "move y:(r0),y1"},
        {"inc b", "vsl b,0,l:(r4)+", "move l:-(r4),a"},
        {"mpy x0,y0,a", "vsl a,0,l:(r1)", "move y:(r1),b"},
        {"move #>$ff8001,a0", "vsl a,1,l:(r2)", "vsl a,0,l:(r2)+", "move l:-(r2),b"},
        // The address register moved into right before.
        {"move #>$30,r1", "vsl b,1,l:(r1)+", "move r1,x0", "move l:-(r1),a"},
        {"move #>$31,r5", "vsl a,0,l:(r5)", "move y:(r5),b"},
        {"move (r2)+n2", "vsl a,1,l:(r2)-", "move r2,y1"},
        {"move #>$ffffff,a0", "move #>$32,r6", "vsl a,1,l:(r6)-n6", "move r6,x1", "move y:(r6)+n6,b"},
        // (Rn+Nn) and -(Rn): the address step, then the stores.
        {"move #>$ffffff,a0", "vsl a,1,l:(r0+n0)", "move r0,x0", "move l:(r0+n0),b"},
        {"move #>$8001,b0", "vsl b,0,l:(r3+n3)", "move x:(r3+n3),a", "move y:(r3+n3),b"},
        {"move #>$c0ffee,a0", "vsl a,0,l:-(r5)", "move r5,y1", "move l:(r5)+,b"},
        {"add x0,b", "vsl b,1,l:-(r6)", "move l:(r6),a"},
        {"move #>$33,r7", "vsl a,1,l:(r7+n7)", "move y:(r7+n7),b"},
        {"move #>$34,r2", "vsl b,0,l:-(r2)", "vsl a,1,l:-(r2)", "move r2,x0", "move l:(r2)+,a", "move l:(r2)+,b"},
        // At the extension word's address.
        {"move #>$ffffff,a0", "vsl a,1,l:>$20", "move x:$20,x1", "move y:$20,y1"},
        {"move #>$7ffe,b0", "vsl b,0,l:>$21", "move l:$21,a"},
        {"inc a", "vsl a,0,l:>$22", "vsl b,1,l:>$23", "move l:$22,b", "move l:$23,a"},
        {"move #>$24,r0", "vsl b,1,l:>$24", "move l:(r0)+,a"},
    };
    run_with_offsets(programs);
    // The stages carry every address form, both accumulators and both
    // selectors (vsl a,0,l:(r7)-n7 ... vsl b,1,l:-(r7)).
    for (uint32_t mode = 0; mode < 8; mode++)
        for (uint32_t sel : {0u, 0x10u, 0x10000u, 0x10010u}) {
            const uint32_t word = 0x0ac0c0 | sel | mode << 11 | 7u << 8;
            // At mode 6 register 0 is the extension word's address.
            EXPECT_TRUE(pipe_cycle_model_carries(mode == 6 ? word & ~0x700u : word)) << std::hex << word;
        }
}

// btst, bset, bclr and bchg at an address field of mode 6 with register
// 1-3 name no operand (the decoders see a long address there, the
// instruction decoder nothing): the stages run them as fast mode does,
// two words, nothing read or written, the carry cleared (the tested bit
// of an empty operand).  The extension word $11 is an address whose word
// (all ones, or $5a5a5a) the instruction before stores; the carry is set
// before and read by adc right after, the word read back by a move and by
// a bit operation of its own.  Every operation on X and Y, registers 1-3
// and bit numbers low and high; back to back; as a loop's last words.
// (Before, the stages tested the word at $11 into the carry and wrote it
// back changed.)
TEST(BitFamily, FieldOfNoRegisterTestsNoBitAndWritesNothingInFull) {
    const uint32_t ops[] = {0x0b4020, 0x0a4020, 0x0a4000, 0x0b4000}; // btst, bset, bclr, bchg
    constexpr uint32_t ext = 0x000011, inc_b = 0x000009;
    std::vector<diff_family_case> cases;
    int k = 0;
    for (uint32_t op : ops)
        for (uint32_t space : {0u, 0x40u})
            for (uint32_t r = 1; r <= 3; r++) {
                const uint32_t bit = uint32_t((k * 5 + 3) % 24), value = k % 3 ? 0xffffff : 0x5a5a5a;
                const uint32_t w = op | space | (0x30 | r) << 8 | bit;
                k++;
                EXPECT_TRUE(pipe_cycle_model_carries(w)) << std::hex << w;
                const char *s = space ? "y" : "x";
                char what[40];
                snprintf(what, sizeof what, "$%06x over $%06x", w, value);
                diff_family_case c{.what = what, .regs = {reg(reg_x1, value)}};
                c.words = diff_family_words_with_bits({"ori #1,ccr", std::string("move x1,") + s + ":$11"}, {});
                c.words.push_back(w);
                c.words.push_back(ext);
                for (uint32_t v :
                     diff_family_words_with_bits({"adc x,a", std::string("move ") + s + ":$11,b",
                                                  std::string("btst #") + (bit % 2 ? "3" : "16") + "," + s + ":$11",
                                                  "adc y,b"},
                                                 {}))
                    c.words.push_back(v);
                c.instructions = 7;
                cases.push_back(c);
            }
    // Back to back, then a bit operation of its own on the word.
    cases.push_back({.what = "back to back",
                     .words = {0x0001f9, 0x0a7125, ext, 0x0b7266, ext, 0x0a7307, ext, 0x0b7148, ext, 0x0b1120,
                               0x200021},
                     .instructions = 7,
                     .regs = {reg(reg_x1, 0xffffff)}});
    // Right after a bit operation on a register of all ones, whose word
    // the bit unit keeps: the word tests no bit of it (with the reads
    // dropped alone, the carry was that word's bit).
    for (uint32_t w : {0x0b7125u, 0x0a7347u, 0x0a7200u, 0x0b7157u}) {
        diff_family_case c{.what = "after bclr #0,x1 of all ones", .regs = {reg(reg_x1, 0xffffff)}};
        c.words = diff_family_words_with_bits({"ori #1,ccr", "move x1,x:$11", "move x1,y:$11", "move x:$11,y0",
                                               "bclr #0,x1"},
                                              {});
        c.words.push_back(w);
        c.words.push_back(ext);
        c.words.push_back(0x200021);
        c.instructions = 7;
        cases.push_back(c);
    }
    // do #2 ending at the extension word (la is the last word); a body of
    // inc b and the word.
    cases.push_back({.what = "a loop's last words",
                     .words = {0x060280, 0x000044, inc_b, 0x0a7265, ext, 0x200021, inc_b},
                     .instructions = 5,
                     .path = 1 + 2 * 2 + 2 + diff_drain_nops});
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// plock and punlock at a mode-6 field of every register: 0 a long address,
// 4 an immediate the decoders take as one, 1-3 and 5-7 no operand at all
// for the instruction decoder.  Each is a two-word instruction that
// changes nothing fast mode keeps (the extension word $200021, adc x,a if
// it ran, is skipped); the stages carry every one, and the atlas compares
// each as it stands (an address formed for no access from the extension
// word), not as the word of register 0 or 4.
TEST(BitFamily, CacheLockAtEveryModeSixFieldInFull) {
    std::vector<diff_family_case> cases;
    for (uint32_t op : {0x0ac081u, 0x0bc081u}) // punlock, plock
        for (uint32_t r = 0; r < 8; r++) {
            const uint32_t w = op | (0x30 | r) << 8;
            EXPECT_TRUE(pipe_cycle_model_carries(w)) << std::hex << w;
            atlas_start start;
            start.word = w;
            atlas_run run = pipe_atlas_decode(start);
            EXPECT_EQ(pipe_atlas_compared_word(w, run.summary), w) << std::hex << w;
            EXPECT_TRUE(pipe_atlas_compare(run.summary, pipe_atlas_insn(w)).empty()) << std::hex << w;
            char what[16];
            snprintf(what, sizeof what, "$%06x", w);
            cases.push_back({.what = what, .words = {0x0001f9, w, 0x200021, 0x000008, 0x200021}, .instructions = 4});
        }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// Such words back to back (each with its extension word $11) after a
// carry set, interrupted by a pin request at every cycle of the run: the
// step the interrupt lands beside reads and writes nothing, and the carry
// the handler's words see is the cleared one, as in fast mode.
TEST(BitFamily, FieldOfNoRegisterInterruptedAtEveryStepInFull) {
    std::vector<uint32_t> words = {0x0001f9};
    for (uint32_t w : {0x0a7125u, 0x0a7347u, 0x0b7226u, 0x0b7150u}) {
        words.push_back(w);
        words.push_back(0x11);
    }
    words.push_back(0x200021); // adc x,a
    words.push_back(0);
    const int instructions = 7;
    int entered = 0;
    const std::vector<std::string> bad =
        diff_family_irqa_at_every_cycle(words, instructions, {"adc y,b", "asl a"}, 3, 16, {}, &entered);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
    EXPECT_EQ(entered, 2 * 13) << "every request entered";
}
