// The cycle model against fast mode on the moves between a register and X
// or Y memory at an address register plus a 7-bit displacement, (Rn+xx):
// both directions and spaces, both signs of the displacement and its ends,
// both address units, right behind a write of the address register, of
// its modifier and of the moved register.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core_reg.h"
#include "tests/pipeline/diff_family.h"

namespace {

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

} // namespace
