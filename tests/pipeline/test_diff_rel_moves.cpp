// The cycle model against fast mode on the moves between a register and X
// or Y memory at an address register plus a 7-bit displacement, (Rn+xx):
// both directions and spaces, both signs of the displacement and its ends,
// both address units, right behind a write of the address register, of
// its modifier and of the moved register; and the register codes that name
// no register.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "core/core_reg.h"
#include "core/insn_fields.h"
#include "pipeline/pipe_regcode.h"
#include "tests/pipeline/diff_family.h"

namespace {

std::string hex_word(uint32_t w) {
    char b[16];
    snprintf(b, sizeof b, "$%06x", w);
    return b;
}

std::string failures(const std::vector<std::string> &v) { return diff_family_failures(v); }

// One form of the move: the memory operand as the assembler writes it,
// the data-ALU register moved.
struct rel_form {
    const char *mem; // e.g. "x:(r1+$5)"
    const char *reg;
};

// Both spaces, both units, the ends of the 7-bit displacement (+63, -64)
// and small ones of both signs.
constexpr rel_form short_forms[] = {
    {"x:(r1+$5)", "x0"},   {"y:(r1-$3)", "y1"},    {"x:(r6+$3f)", "a1"}, {"y:(r7-$40)", "b0"},
    {"x:(r0-$1)", "a2"},   {"y:(r4+$1)", "b1"},    {"x:(r5-$40)", "a"},  {"y:(r2+$3f)", "b"},
    {"y:(r7-$1a)", "a2"},  {"x:(r3+$0)", "y0"},
};

// Each form stored and loaded, alone and one right after the other at the
// same address (the load takes the word just stored), and two stores back
// to back; the harness compares the words written in memory too.
TEST(RelMoves, ShortDisplacementStoresAndLoadsInFull) {
    std::vector<diff_family_case> cases;
    for (const rel_form &f : short_forms) {
        const std::string mem = f.mem, reg = f.reg;
        cases.push_back({.what = mem + " stored", .lines = {"move " + reg + "," + mem, "nop", "move x:$20,x1"}});
        cases.push_back({.what = mem + " loaded", .lines = {"move " + mem + "," + reg, "nop"}});
        cases.push_back({.what = mem + " stored then loaded",
                         .lines = {"move " + reg + "," + mem, "move " + mem + ",x1", "move x1,y:$20"}});
        cases.push_back({.what = mem + " loaded then stored",
                         .lines = {"move " + mem + "," + reg, "move " + reg + "," + mem, "move " + mem + ",y0"}});
        cases.push_back({.what = mem + " stored twice", .lines = {"move " + reg + "," + mem, "move y1," + mem, "nop"}});
    }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// Behind writes: the address register written by the instruction just
// before (a move, a post-update, lua, a move from memory), its modifier
// written just before (the displaced address wraps by the new one, into
// the peripheral space too), the moved register written just before (a
// long immediate, a load, a data-ALU result, a2/b2), the loaded register
// read right after, and both units back to back.
TEST(RelMoves, ShortDisplacementBehindWritesInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "r1 moved in, then stored through", .lines = {"move #$30,r1", "move x0,x:(r1+$5)", "move x:$35,a1"}},
        {.what = "r6 moved in, then stored through", .lines = {"move #$40,r6", "move b1,y:(r6-$3)", "move y:$3d,x0"}},
        {.what = "r6 moved in, then loaded through", .lines = {"move #$40,r6", "move y:(r6-$3),b1", "move b1,x0"}},
        {.what = "r4 post-updated, then used", .lines = {"move x:(r4)+,x1", "move y:(r4+$2),a0", "move a0,x:(r4+$7)"}},
        {.what = "r2 from lua, then used", .lines = {"lua (r2)+n2,r2", "move x0,y:(r2-$1)", "move y:(r2-$1),b"}},
        {.what = "r5 from memory, then used", .lines = {"move x:$10,r5", "move x:(r5+$1),y1", "move y1,x:(r5+$1)"}},
        {.what = "m4 from movec, then used", .lines = {"movec a0,m4", "move a,x:(r4+$39)"}},
        {.what = "m1 moved in, then used", .lines = {"move #$f,m1", "move x0,x:(r1+$3f)", "move x:(r1+$3f),a1"}},
        {.what = "m6 moved in, wrapping into the peripheral space",
         .lines = {"move #$7,m6", "nop", "move y1,y:(r6-$40)", "move #$100,r6", "move y1,y:(r6-$40)"}},
        {.what = "x0 from a long immediate, stored", .lines = {"move #>$123456,x0", "move x0,y:(r1+$4)"}},
        {.what = "a1 loaded, stored at once", .lines = {"move x:$2,a1", "move a1,y:(r0-$2)", "move y:(r0-$2),x1"}},
        {.what = "x1 loaded through (Rn)+, stored at once", .lines = {"move y:(r5)+,x1", "move x1,x:(r5+$1)"}},
        {.what = "a computed, stored at once", .lines = {"add x0,a", "move a,x:(r3+$10)", "move x:(r3+$10),b"}},
        {.what = "b1 computed, stored at once", .lines = {"addl a,b", "move b1,y:(r7-$5)"}},
        {.what = "a2 and b2 after a result", .lines = {"asl a", "move a2,x:(r1+$1)", "move b2,y:(r6+$1)"}},
        {.what = "loaded, then used by the data ALU", .lines = {"move x:(r1+$2),x0", "mpy x0,x0,a", "move a,y:(r1+$3)"}},
        {.what = "back to back, both units",
         .lines = {"move a1,x:(r0+$1)", "move b1,y:(r4-$1)", "move x:(r0+$1),y0", "move y:(r4-$1),x1"}},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// The form with the displacement in the extension word, (Rn+xxxx): every
// kind of register (data ALU, address, offset, modifier, control), both
// directions and spaces, both units, displacements of both signs beyond
// the short form's, and behind writes of the address register and of the
// moved register.
TEST(RelMoves, LongDisplacementInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "data-ALU registers, X and Y, both units",
         .lines = {"move x0,x:(r1+$100)", "move y:(r6-$100),a1", "move a1,y:(r0+$123)", "move x:(r1+$100),b0",
                   "move y:(r0+$123),y1", "move b,x:(r5-$45)", "move x:(r5-$45),a"}},
        {.what = "address and offset registers",
         .lines = {"move r4,x:(r1+$200)", "move x:(r1+$200),r2", "move n5,y:(r2+$80)", "move y:(r2+$80),n1",
                   "move r2,y:(r7-$300)"}},
        {.what = "control registers",
         .lines = {"move m3,x:(r4+$150)", "move x:(r4+$150),m5", "move ep,y:(r1+$90)", "move y:(r1+$90),vba",
                   "move vba,x:(r0+$91)"}},
        {.what = "r1 moved in, then used", .lines = {"move #$30,r1", "move x0,x:(r1+$1000)", "move x:(r1+$1000),b1"}},
        {.what = "r6 from lua, then used", .lines = {"lua (r6)+n6,r6", "move y1,y:(r6+$234)", "move y:(r6+$234),x1"}},
        {.what = "m6 moved in, then used", .lines = {"move #$ff,m6", "move a1,y:(r6+$101)", "move y:(r6+$101),b0"}},
        {.what = "stored register just loaded or computed",
         .lines = {"move x:$12,a1", "move a1,x:(r1+$211)", "add x0,b", "move b,y:(r5+$311)", "move #>$abcdef,y0",
                   "move y0,x:(r4+$1ff)"}},
        {.what = "back to back with the short form",
         .lines = {"move x0,x:(r1+$100)", "move x:(r1+$5),y0", "move y0,y:(r4+$400)", "move y:(r4+$400),a1"}},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// The short form's register field (bits 0-3) with codes 0-3 names no
// register of the instruction set (the pipeline's data-ALU numbering reads
// 2 and 3 as a and b): a store writes 0, a load reads memory and writes no
// register.  Every code, direction, space and address register, with the
// displacements 0, 1, 21, 63, -1 and -64; each program ends with add b,a
// and a store of a, so that an accumulator loaded behind the model's back
// shows.  Each word is carried by the cycle model.
TEST(RelMoves, ShortDisplacementCodesNamingNoRegisterInFull) {
    const std::vector<uint32_t> all = diff_family_class_words(151);
    std::vector<diff_family_insn> insns;
    for (uint32_t w : all) {
        if ((w & 0xc) != 0) continue;
        EXPECT_TRUE(pipe_cycle_model_carries(w)) << hex_word(w);
        const uint32_t disp = (((w >> 11) & 0x3f) << 1) | ((w >> 6) & 1);
        if (disp != 0 && disp != 1 && disp != 21 && disp != 63 && disp != 0x7f && disp != 0x40) continue;
        insns.push_back({.words = {w}, .text = hex_word(w)});
    }
    EXPECT_EQ(insns.size(), 6u * 4 * 2 * 2 * 8);
    std::vector<diff_family_case> cases = diff_family_words(insns, 12, "(Rn+xx), codes 0-3");
    for (diff_family_case &c : cases) {
        c.what += " " + hex_word(c.words.front());
        c.words.insert(c.words.end(), {0x200010, 0x561000});
        c.instructions += 2;
    }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// The long form's six-bit field names no register of the instruction set
// with codes 0-3 nor with 40, 41, 50 and 51, which the pipeline's table
// gives the units' internal address registers and the halves of the stack
// entry: every such word (four to a program, with displacements of both
// signs), behind lua through both units and a push, so that those
// registers hold words a store would show, and before add b,a and a store
// of a.  The drained stack shows a load into a stack half.
TEST(RelMoves, LongDisplacementCodesNamingNoRegisterInFull) {
    const std::vector<uint32_t> setup =
        diff_family_words_with_bits({"lua (r1+$5),r2", "lua (r5-$3),n5", "move #$345,ssh", "move #$2a,ssl"}, {});
    ASSERT_FALSE(setup.empty());
    std::vector<uint32_t> words;
    const std::vector<uint32_t> all = diff_family_class_words(152);
    for (uint32_t w : std::set<uint32_t>(all.begin(), all.end())) {
        const uint32_t code = w & 0x3f;
        if (insn_reg6[code] != reg_none || (code >= 4 && pipe_reg_code_table[code] == 0)) continue;
        EXPECT_TRUE(pipe_cycle_model_carries(w)) << hex_word(w);
        words.push_back(w);
    }
    EXPECT_EQ(words.size(), 256u);
    std::vector<diff_family_case> cases;
    for (size_t k = 0; k < words.size(); k += 4) {
        diff_family_case c{.what = hex_word(words[k]), .words = setup, .instructions = 6};
        for (size_t j = k; j < k + 4 && j < words.size(); j++) {
            c.words.insert(c.words.end(), {words[j], (j & 1) ? 0xfffff1u : 0x000013u});
            c.instructions++;
        }
        c.words.insert(c.words.end(), {0x200010, 0x561000});
        cases.push_back(c);
    }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

} // namespace
