// The cycle model against fast mode on movep with an extension word (an
// immediate into a peripheral register, the usual set-up of a peripheral,
// and a peripheral register and X or Y memory at a long absolute address
// in both directions, memory through (Rn+Nn) and -(Rn) in both directions,
// program memory through an address register and at a long address), the
// peripherals of X and Y at $ffc0-$ffff and at $ff80-$ffbf.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core_reg.h"
#include "tests/pipeline/diff_family.h"

namespace {

const std::vector<diff_reg> movep_ext_regs = {{reg_r0, {0x20, 0, 0}}, {reg_r5, {0x30, 0, 0}}, {reg_n0, {2, 0, 0}},
                                              {reg_n5, {3, 0, 0}},    {reg_x1, {0x123456, 0, 0}},
                                              {reg_y1, {0x654321, 0, 0}}};

std::vector<std::string> run_cases(std::vector<diff_family_case> cases) {
    for (diff_family_case &c : cases) {
        c.regs.insert(c.regs.begin(), movep_ext_regs.begin(), movep_ext_regs.end());
        c.needs_models = true;
    }
    return diff_family_run(cases, diff_full);
}

// The immediate into a peripheral register of X and Y in both ranges,
// read back by the very next instruction and through memory.
TEST(CtlMovepExt, ImmediateIntoAPeripheralInFull) {
    const std::vector<std::string> bad = run_cases({
        {.what = "x peripherals at $ffc0-$ffff",
         .lines = {"movep #$300,x:<<$fffe", "movep x:<<$fffe,a1", "movep #$abcdef,x:<<$ffe0", "movep x:<<$ffe0,b1"}},
        {.what = "y peripheral at $ffc0-$ffff, read through memory",
         .lines = {"movep #$123456,y:<<$ffe1", "movep y:<<$ffe1,x:(r0)", "move x:(r0),b1"}},
        {.what = "x and y peripherals at $ff80-$ffbf",
         .lines = {"movep #$5a5a5a,x:<<$ff85", "movep x:<<$ff85,a1", "movep #$00ff00,y:<<$ffa3",
                   "movep y:<<$ffa3,y:(r5)", "move y:(r5),b1"}},
        {.what = "back to back, then read",
         .lines = {"movep #$111111,x:<<$ffe0", "movep #$222222,x:<<$ffe4", "movep x:<<$ffe0,a1",
                   "movep x:<<$ffe4,b1"}},
    });
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// The immediate through the program-memory forms' address field (at
// $ffc0-$ffff and $ff80-$ffbf, X and Y peripherals): the immediate is no
// memory operand, so these write it into the peripheral register as the
// X or Y forms do.  Read back by the next instruction.
TEST(CtlMovepExt, ImmediateThroughTheProgramMemoryFormsInFull) {
    struct row {
        uint32_t word, value;
        const char *what;
        std::vector<std::string> reads;
    };
    const row rows[] = {
        {0x08f460, 0xabcdef, "x:$ffe0", {"movep x:<<$ffe0,a1"}},
        {0x09f461, 0x123456, "y:$ffe1", {"movep y:<<$ffe1,x:(r0)", "move x:(r0),b1"}},
        {0x00f405, 0x5a5a5a, "x:$ff85", {"movep x:<<$ff85,a1"}},
        {0x00f463, 0x00ff00, "y:$ffa3", {"movep y:<<$ffa3,y:(r5)", "move y:(r5),b1"}},
    };
    std::vector<diff_family_case> cases;
    for (const row &r : rows) {
        std::vector<uint32_t> words = {r.word, r.value};
        const std::vector<uint32_t> reads = diff_family_words_with_bits(r.reads, {});
        words.insert(words.end(), reads.begin(), reads.end());
        cases.push_back({.what = std::string("the immediate into ") + r.what,
                         .words = words,
                         .instructions = 1 + int(r.reads.size())});
    }
    const std::vector<std::string> bad = run_cases(cases);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// A peripheral register read into X or Y memory at a long absolute
// address, both ranges, read back by the very next instruction.
TEST(CtlMovepExt, PeripheralIntoLongAbsoluteMemoryInFull) {
    const std::vector<std::string> bad = run_cases({
        {.what = "x peripheral to x and y memory",
         .lines = {"movep x1,x:<<$ffe0", "movep x:<<$ffe0,x:$1234", "movep x:<<$ffe0,y:$0", "move x:$1234,a1",
                   "move y:$0,b1"}},
        {.what = "y peripheral to x memory",
         .lines = {"movep y1,y:<<$ffe1", "movep y:<<$ffe1,x:$40", "move x:$40,a1"}},
        {.what = "the $ff80-$ffbf range, x and y",
         .lines = {"movep x1,x:<<$ff85", "movep x:<<$ff85,y:$1234", "movep y1,y:<<$ffa3", "movep y:<<$ffa3,x:$77",
                   "move y:$1234,a1", "move x:$77,b1"}},
        {.what = "written, then read by the next instruction",
         .lines = {"movep x1,x:<<$ffc4", "movep x:<<$ffc4,y:$20", "move y:$20,a1"}},
    });
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// X or Y memory at a long absolute address into a peripheral register,
// both ranges, read back by the very next instruction (a Y peripheral
// register through memory: the read straight into a register is an open
// fault of every movep from memory, CtlFamily's disabled case); back to
// back with the other direction and with the immediate.
TEST(CtlMovepExt, LongAbsoluteMemoryIntoAPeripheralInFull) {
    const std::vector<std::string> bad = run_cases({
        {.what = "x and y memory to x peripherals at $ffc0-$ffff",
         .lines = {"move x1,x:$1234", "move y1,y:$0", "movep x:$1234,x:<<$ffe0", "movep x:<<$ffe0,a1",
                   "movep y:$0,x:<<$ffe4", "movep x:<<$ffe4,b1"}},
        {.what = "x memory to a y peripheral at $ffc0-$ffff",
         .lines = {"move x1,x:$40", "movep x:$40,y:<<$ffe1", "movep y:<<$ffe1,x:(r0)", "move x:(r0),a1"}},
        {.what = "the $ff80-$ffbf range, x and y",
         .lines = {"move x1,x:$0", "move y1,y:$1234", "movep x:$0,x:<<$ff85", "movep y:$1234,y:<<$ffa3",
                   "movep x:<<$ff85,a1", "movep y:<<$ffa3,y:(r5)", "move y:(r5),b1"}},
        {.what = "back to back with the other direction and the immediate",
         .lines = {"move x1,x:$20", "movep x:$20,x:<<$ffc4", "movep x:<<$ffc4,y:$21", "movep #$13579b,x:<<$ffe0",
                   "movep y:$21,x:<<$ff85", "move y:$21,a1", "movep x:<<$ff85,b1"}},
    });
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// Memory through (Rn+Nn) or -(Rn) into a peripheral register (the address
// step first), units 1 and 2, both ranges, the updated register and the
// peripheral register read back by the next instructions.
TEST(CtlMovepExt, MemoryThroughAnAddressStepIntoAPeripheralInFull) {
    const std::vector<std::string> bad = run_cases({
        {.what = "(r0+n0) and -(r5) into x peripherals at $ffc0-$ffff",
         .lines = {"move x1,x:$22", "move y1,y:$2f", "movep x:(r0+n0),x:<<$ffe0", "movep y:-(r5),x:<<$ffe4",
                   "movep x:<<$ffe0,a1", "movep x:<<$ffe4,b1", "move r5,x0"}},
        {.what = "-(r0) and (r5+n5) into a y peripheral, read through memory",
         .lines = {"move y1,x:$1f", "movep x:-(r0),y:<<$ffe1", "movep y:<<$ffe1,x:$40", "move x1,y:$33",
                   "movep y:(r5+n5),y:<<$ffe8", "movep y:<<$ffe8,x:$41", "move x:$40,a1", "move x:$41,b1"}},
        {.what = "the $ff80-$ffbf range, x and y, back to back",
         .lines = {"move x1,x:$22", "move y1,y:$2f", "movep x:(r0+n0),x:<<$ff85", "movep y:-(r5),y:<<$ffa3",
                   "movep x:<<$ff85,a1", "movep y:<<$ffa3,x:$42", "move x:$42,b1", "move r5,y0"}},
    });
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// A peripheral register into memory through (Rn+Nn) or -(Rn) (the address
// step, the read, the write), units 1 and 2, X and Y on both sides, both
// ranges: the memory word read back by the very next instruction, the
// updated register read at once, and back to back with the other
// direction through the same register.
TEST(CtlMovepExt, PeripheralThroughAnAddressStepIntoMemoryInFull) {
    const std::vector<std::string> bad = run_cases({
        {.what = "x peripherals at $ffc0-$ffff into (r0+n0) and -(r5)",
         .lines = {"movep x1,x:<<$ffe0", "movep y1,x:<<$ffe4", "movep x:<<$ffe0,x:(r0+n0)",
                   "movep x:<<$ffe4,y:-(r5)", "move x:$22,a1", "move y:$2f,b1", "move r5,x0"}},
        {.what = "a y peripheral into -(r0) and (r5+n5), each read at once",
         .lines = {"movep x1,y:<<$ffe1", "movep y:<<$ffe1,x:-(r0)", "move x:$1f,a1", "move r0,y0",
                   "movep y:<<$ffe1,y:(r5+n5)", "move y:$33,b1"}},
        {.what = "the $ff80-$ffbf range, x and y",
         .lines = {"movep x1,x:<<$ff85", "movep y1,y:<<$ffa3", "movep x:<<$ff85,y:(r0+n0)",
                   "movep y:<<$ffa3,x:-(r5)", "move y:$22,a1", "move x:$2f,b1", "move r5,y0"}},
        {.what = "back to back with memory into a peripheral",
         .lines = {"movep x1,x:<<$ffe0", "movep x:<<$ffe0,x:-(r0)", "movep x:(r0+n0),x:<<$ffe4",
                   "movep x:<<$ffe4,y:(r0+n0)", "movep x:<<$ffe4,a1", "move y:$21,b1"}},
    });
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// A peripheral register of X or Y (both ranges) and program memory
// through an address register (units 1 and 2, updates of both signs), in
// both directions: the word read back from program memory by movem and
// from the peripheral register by the very next instruction (a Y
// peripheral register through memory, as CtlFamily's disabled case
// says), the updated register read at once.
TEST(CtlMovepExt, PeripheralAndProgramMemoryInFull) {
    const std::vector<diff_reg> p_regs = {{reg_r0, {0x120, 0, 0}}, {reg_r4, {0x140, 0, 0}}, {reg_n4, {2, 0, 0}}};
    std::vector<diff_family_case> cases = {
        {.what = "x peripheral into p:(r0)+, read back at once",
         .lines = {"movep x1,x:<<$ffe0", "movep x:<<$ffe0,p:(r0)+", "movem p:$120,a1", "move r0,x0"}},
        {.what = "y peripheral into p:(r4)-n4 and p:(r0)",
         .lines = {"movep y1,y:<<$ffe1", "movep y:<<$ffe1,p:(r4)-n4", "movep y:<<$ffe1,p:(r0)", "move r4,y0",
                   "movem p:$140,a1", "movem p:(r0),b1"}},
        {.what = "p:(r0) into x and y peripherals, read at once",
         .lines = {"movem x1,p:(r0)", "movem y1,p:(r4)", "movep p:(r0)-,x:<<$ffe4", "movep x:<<$ffe4,a1",
                   "movep p:(r4)+n4,y:<<$ffe8", "movep y:<<$ffe8,x:$41", "move x:$41,b1", "move r0,x0",
                   "move r4,y0"}},
        {.what = "back to back, both directions",
         .lines = {"movep x1,x:<<$ffc4", "movep x:<<$ffc4,p:(r4)", "movep p:(r4),x:<<$ffe0", "movep x:<<$ffe0,a1",
                   "movem p:(r4),b1"}},
        {.what = "(r0+n0) and -(r4) at $ffc0-$ffff, both directions",
         .lines = {"movep x1,x:<<$ffe0", "movep x:<<$ffe0,p:(r0+n0)", "movem p:$122,a1", "movem y1,p:$13f",
                   "movep p:-(r4),x:<<$ffe4", "movep x:<<$ffe4,b1", "move r4,y0"},
         .regs = {{reg_n0, {2, 0, 0}}}},
        {.what = "-(r0) and (r4+n4) with a y peripheral, back to back",
         .lines = {"movep y1,y:<<$ffe1", "movep y:<<$ffe1,p:-(r0)", "movep p:(r0),x:<<$ffc4", "movep x:<<$ffc4,a1",
                   "movep y:<<$ffe1,p:(r4+n4)", "movep p:(r4+n4),y:<<$ffe8", "movep y:<<$ffe8,x:$41",
                   "move x:$41,b1", "move r0,x0"}},
        {.what = "the $ff80-$ffbf range, x and y, both directions",
         .lines = {"movep x1,x:<<$ff85", "movep x:<<$ff85,p:(r0)+", "movem p:$120,a1", "movem y1,p:(r4)",
                   "movep p:(r4)-n4,y:<<$ffa3", "movep y:<<$ffa3,x:$42", "move x:$42,b1", "move r0,x0",
                   "move r4,y0"}},
        {.what = "the $ff80-$ffbf range back to back",
         .lines = {"movep y1,y:<<$ffbf", "movep y:<<$ffbf,p:(r4)", "movep p:(r4),x:<<$ff9f", "movep x:<<$ff9f,a1",
                   "movep p:(r4)+,y:<<$ff80", "movep y:<<$ff80,x:$41", "move x:$41,b1"}},
        {.what = "(r0+n0) and -(r4) at $ff80-$ffbf, both directions",
         .lines = {"movep x1,x:<<$ff85", "movep x:<<$ff85,p:(r0+n0)", "movem p:$122,a1", "movem y1,p:$13f",
                   "movep p:-(r4),y:<<$ffa3", "movep y:<<$ffa3,x:$42", "move x:$42,b1", "move r4,y0"},
         .regs = {{reg_n0, {2, 0, 0}}}},
        {.what = "-(r0) and (r4+n4) at $ff80-$ffbf, back to back",
         .lines = {"movep y1,y:<<$ffbf", "movep y:<<$ffbf,p:-(r0)", "movep p:(r0),x:<<$ff9f", "movep x:<<$ff9f,a1",
                   "movep x:<<$ff9f,p:(r4+n4)", "movep p:(r4+n4),x:<<$ff80", "movep x:<<$ff80,b1",
                   "move r0,x0"}},
    };
    for (diff_family_case &c : cases)
        c.regs.insert(c.regs.end(), p_regs.begin(), p_regs.end());
    const std::vector<std::string> bad = run_cases(cases);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// A peripheral register of X or Y (both ranges) and program memory at a
// long absolute address, both directions: the word read back from program
// memory by movem and from the peripheral register by the very next
// instruction, back to back with the other direction and with the forms
// through an address register.
TEST(CtlMovepExt, PeripheralAndProgramMemoryAtALongAddressInFull) {
    const std::vector<std::string> bad = run_cases({
        {.what = "x and y peripherals into p:$1234 and p:$40, read back at once",
         .lines = {"movep x1,x:<<$ffe0", "movep x:<<$ffe0,p:$1234", "movem p:$1234,a1", "movep y1,y:<<$ffe1",
                   "movep y:<<$ffe1,p:$40", "movem p:$40,b1"}},
        {.what = "p:$1234 into x and y peripherals, read at once",
         .lines = {"movem x1,p:$1234", "movem y1,p:$41", "movep p:$1234,x:<<$ffe4", "movep x:<<$ffe4,a1",
                   "movep p:$41,y:<<$ffe8", "movep y:<<$ffe8,x:$41", "move x:$41,b1"}},
        {.what = "the $ff80-$ffbf range, x and y, both directions",
         .lines = {"movep x1,x:<<$ff85", "movep x:<<$ff85,p:$1235", "movem p:$1235,a1", "movem y1,p:$42",
                   "movep p:$42,y:<<$ffa3", "movep y:<<$ffa3,x:$42", "move x:$42,b1", "movep p:$1235,x:<<$ff9f",
                   "movep x:<<$ff9f,a0"}},
        {.what = "back to back with the other direction and an address register",
         .lines = {"movep x1,x:<<$ffc4", "movep x:<<$ffc4,p:$50", "movep p:$50,x:<<$ff85", "movep x:<<$ff85,p:(r0)+",
                   "movep p:(r0),y:<<$ffa3", "movep y:<<$ffa3,p:$51", "movem p:$51,b1", "movem p:$20,a1",
                   "move r0,x0"}},
    });
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

} // namespace
