// The cycle model against fast mode on the moves without a parallel move
// and the control registers: the atlas over every word of the family, each
// control register written and read back in every form the family runs,
// a write read by the very next instruction, and the address arithmetic
// that an m register written by movec changes.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <set>
#include <tuple>

#include "core/core_reg.h"
#include "core/insn_check.h"
#include "core/insn_class.h"
#include "core/insn_decode.h"
#include "pipeline/pipe_atlas_family.h"
#include "tests/fuzz_mutate.h"
#include "tests/pipeline/diff_family.h"

namespace {

const atlas_family &ctl_family() { return diff_family_named("ctl"); }

std::string failures(const std::vector<std::string> &v) { return diff_family_failures(v); }

// The control registers by their assembler names, with a value each can
// hold and read back unchanged on every device type.  ssh and ssl push and
// pop, and come with the stack; sp, sc and sz keep their low bits.
struct ctl_reg {
    const char *name;
    const char *value;
};
constexpr ctl_reg ctl_regs[] = {
    {"m0", "$000fff"}, {"m1", "$00001f"}, {"m2", "$ffffff"}, {"m3", "$000007"},
    {"m4", "$008003"}, {"m5", "$000000"}, {"m6", "$00ffff"}, {"m7", "$000100"},
    {"ep", "$00abcd"}, {"vba", "$001200"}, {"sc", "$000005"}, {"sz", "$000123"},
    {"omr", "$000303"}, {"sr", "$0c0304"}, {"sp", "$000003"}, {"la", "$000456"},
    {"lc", "$000789"},
};

// -- the atlas --

// Every word of the family agrees with the instruction-level decoder and
// ends its sequence.  The register forms whose other register field holds
// a code that names no register for the instruction decoder but an
// internal register for the pipeline's table are compared too (the ports
// take such a field as no register): the family counts no word apart.
TEST(CtlFamilyAtlas, EveryWordAgreesWithTheInstructionDecoder) {
    const diff_family_atlas_result r = diff_family_atlas(ctl_family());
    EXPECT_EQ(r.check.differing, 0u) << diff_family_atlas_text(r.check);
    EXPECT_EQ(r.check.unended, 0u);
    EXPECT_GT(r.check.checked, 1000u);
    // None of the words is left to the instruction level.
    EXPECT_EQ(r.check.reserved_reg, 0u);
    std::set<uint32_t> kinds;
    for (uint32_t s : r.states)
        kinds.insert(s & 0x27);
    EXPECT_TRUE(kinds.count(0x01));
}

// -- directed programs --

// Each control register written from a data register and through the
// short immediate, then read back into a data register, an address
// register and a data-ALU register, each alone before the drain so that
// the pipeline's own register file is compared too.
TEST(CtlFamily, EveryControlRegisterWrittenAndReadBackInFull) {
    std::vector<diff_family_case> cases;
    for (const ctl_reg &r : ctl_regs) {
        const std::string n = r.name;
        cases.push_back({.what = n + " from a register",
                         .lines = {std::string("move #>") + r.value + ",x0", "movec x0," + n, "nop",
                                   "movec " + n + ",a1", "movec " + n + ",r6", "movec " + n + ",n2"}});
        if (n != "sr" && n != "omr")
            cases.push_back({.what = n + " from a short immediate",
                             .lines = {"movec #$15," + n, "nop", "movec " + n + ",y1"}});
    }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// sr and omr through the short immediate (the table above leaves them
// out, as a word of their own changes the run's flags and mode), read
// back at once and after a nop, and a data-ALU operation under the new sr.
TEST(CtlFamily, StatusAndModeFromAShortImmediateInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "sr, read at once and after a nop",
         .lines = {"movec #$04,sr", "movec sr,a1", "nop", "movec sr,r6", "add x0,b", "movec sr,y1"}},
        {.what = "sr with every flag, then one cleared by an operation",
         .lines = {"movec #$ff,sr", "movec sr,n2", "tst a", "movec sr,x1"}},
        {.what = "omr, read at once and after a nop",
         .lines = {"movec #$03,omr", "movec omr,b1", "nop", "movec omr,m3", "movec #$00,omr", "movec omr,y0"}},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// Each control register written from X and Y memory (through an address
// register, at a short absolute address and at the extension word's
// address) and from a long immediate, stored back to memory in the same
// forms and read back into a register.
TEST(CtlFamily, EveryControlRegisterThroughMemoryInFull) {
    std::vector<diff_family_case> cases;
    for (const ctl_reg &r : ctl_regs) {
        const std::string n = r.name, v = r.value;
        cases.push_back({.what = n + " through X memory",
                         .lines = {"move #>" + v + ",x0", "move x0,x:$30", "movec x:$30," + n, "movec " + n + ",x:(r1)+",
                                   "movec " + n + ",y:$31", "movec y:$31,a1", "movec " + n + ",x:$1234", "move x:$1234,b1"}});
        cases.push_back({.what = n + " through Y memory and a long immediate",
                         .lines = {"movec #>" + v + "," + n, "movec " + n + ",y:(r5)+", "movec y:-(r5),x1",
                                   "move #>" + v + ",y0", "move y0,y:$12", "movec y:(r4)+n4," + n, "movec " + n + ",b0",
                                   "movec x:$1234," + n, "movec " + n + ",y1"},
                         .regs = {{reg_r4, {0x12, 0, 0}}, {reg_n4, {3, 0, 0}}}});
    }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// A write of a control register read by the very next instruction: the
// value reaches the reader (any wait shows as a stall report).
TEST(CtlFamily, WriteReadByTheNextInstructionInFull) {
    std::vector<diff_family_case> cases;
    for (const ctl_reg &r : ctl_regs) {
        const std::string n = r.name;
        cases.push_back({.what = n + " then read",
                         .lines = {std::string("move #>") + r.value + ",y0", "movec y0," + n, "movec " + n + ",b1"}});
    }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// A register written and read at once by a move into an address-unit or
// a control register.  A control register read right behind its write
// took the old word (the forward reached only a data-ALU register or
// memory), and so did a control register moved from an address-unit
// register right behind its write: each takes the new word.
TEST(CtlFamily, WriteReadAtOnceIntoAnAddressOrControlRegisterInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "sz from x1, into ep", .lines = {"movec x1,sz", "movec sz,ep"}},
        {.what = "sz from an immediate, into n1", .lines = {"movec #$12,sz", "movec sz,n1"}},
        {.what = "sz from memory, into m1", .lines = {"movec x:$30,sz", "movec sz,m1"}},
        {.what = "sz from m2, into r1", .lines = {"movec m2,sz", "movec sz,r1"}},
        {.what = "sz into sc", .lines = {"movec x1,sz", "movec sc,y0", "movec x1,sz", "movec sz,sc"}},
        {.what = "vba into ep", .lines = {"movec x1,vba", "movec vba,ep"}},
        {.what = "la into ep", .lines = {"movec x1,la", "movec la,ep"}},
        {.what = "omr into ep", .lines = {"movec #>$3,x0", "movec x0,omr", "movec omr,ep"}},
        {.what = "m1 from x1, into sz", .lines = {"movec x1,m1", "movec m1,sz"}},
        {.what = "m1 from an immediate, into sz", .lines = {"movec #$12,m1", "movec m1,sz"}},
        {.what = "m1 from memory, into sz", .lines = {"movec x:$30,m1", "movec m1,sz"}},
        {.what = "ep into la", .lines = {"movec x1,ep", "movec ep,la"}},
        {.what = "n1 into sz", .lines = {"move x1,n1", "movec n1,sz"}},
        {.what = "r1 into sz", .lines = {"move x1,r1", "movec r1,sz"}},
        {.what = "r1 from lua, into sz", .lines = {"lua (r1)+,r1", "movec r1,sz"}},
        {.what = "m1 into vba", .lines = {"movec x1,m1", "movec m1,vba"}},
        {.what = "r1 with one between, into sz", .lines = {"move x1,r1", "nop", "movec r1,sz"}},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// A control register moved into an address-unit or a control register, a
// data-ALU register or memory, and a move out of an address register right
// behind it: each move takes its own word, though the second drives the
// bus before the first takes its word from there.  When the second reads
// the register the first writes, its hazard does not keep the first's
// word off the bus.
TEST(CtlFamily, ControlRegisterMovedThenAddressRegisterReadInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "la into m6, then ep out", .lines = {"movec la,m6", "movec ep,n3"}},
        {.what = "omr into sz, then m4 stored", .lines = {"movec omr,sz", "movec m4,x:<$2"}},
        {.what = "lc into n1, then m4 stored through r1", .lines = {"movec lc,n1", "movec m4,y:(r1)+"}},
        {.what = "sz into ep, then r0 out", .lines = {"movec sz,ep", "move r0,a1"}},
        {.what = "sr into r2, then r4 out", .lines = {"movec sr,r2", "move r4,x0"}},
        {.what = "a chain", .lines = {"movec la,m6", "movec ep,n3", "movec vba,m2", "movec m6,sz", "movec sz,x1"}},
        {.what = "sc into m1, then m1 stored", .lines = {"movec sc,m1", "movec m1,x:(r0)+"}},
        {.what = "vba into n5, then n5 out", .lines = {"movec vba,n5", "move n5,b1"}},
        {.what = "sr into a1, then r4 out", .lines = {"movec sr,a1", "move r4,x0"}},
        {.what = "sr into a, then ep out", .lines = {"movec sr,a", "movec ep,x1"}},
        {.what = "omr into x0 (low bit clear), then m1 out", .lines = {"movec omr,x0", "movec m1,y0"}},
        {.what = "la into b (low bit set), then n2 out", .lines = {"movec la,b", "move n2,r3"}},
        {.what = "sr stored, then r4 out", .lines = {"movec sr,x:$10", "move r4,x0"}},
        {.what = "ep stored through r1, then m2 out", .lines = {"movec ep,y:(r1)+", "movec m2,b1"}},
        {.what = "sr into a, then ep read into no register", .words = {0x044eb9, 0x0440aa}, .instructions = 2},
        {.what = "sz, then r4, to one peripheral register",
         .words = {0x08f824, 0x08d424},
         .instructions = 2,
         .needs_models = true},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// The forms that take a step before their access: an indexed or
// pre-decremented address, and the extension word as the address.  The
// step shows before the instruction's completion, and a read in such a
// form of a word the instruction before wrote gets the written word.
TEST(CtlFamily, AddressStepFormsInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "indexed and pre-decremented",
         .lines = {"movec #$12,lc", "movec lc,x:(r4+n4)", "movec x:(r4+n4),m6", "movec m6,y:-(r5)",
                   "movec y:-(r5),ep", "movec ep,x:(r0)+", "movec x:-(r0),sz"}},
        {.what = "written, then read through the extension word",
         .lines = {"movec #$34,ep", "movec ep,x:$1234", "movec x:$1234,m2", "movec m2,y:$1235",
                   "movec y:$1235,lc", "move y0,x:$1236", "movec x:$1236,sz"}},
        {.what = "written, then read indexed",
         .lines = {"move x1,x:$23", "movec x:(r4+n4),ep", "movec #$7,m4", "movec m4,y:(r4+n4)",
                   "movec y:(r4+n4),sc"}},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// A control register loaded from memory with a word wider than the
// register, then read by the next instruction: sc keeps its five bits in
// the pipeline's own register file as in the registers, vba and omr their
// own bits; and a load of sz followed by a store of another register.
TEST(CtlFamily, WideWordLoadedThenReadInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "sc", .lines = {"movec x:$30,sc", "movec sc,x1"}},
        {.what = "sc through a register", .lines = {"movec y:(r1)+,sc", "movec sc,n2", "movec sc,y:(r1)+"}},
        {.what = "sr", .lines = {"movec x:$30,sr", "movec sr,b1"}},
        // A store of another control register right after a load of sz
        // stores that register, not the loaded word.
        {.what = "sz, then m2 stored", .lines = {"movec x:$30,sz", "movec m2,x:$31"},
         .regs = {{reg_m2, {0x1234, 0, 0}}}},
        {.what = "sz, then ep stored", .lines = {"movec x:$30,sz", "movec ep,y:(r1)+", "nop"},
         .regs = {{reg_ep, {0x77, 0, 0}}}},
        // vba and omr keep fewer bits than the word: the next instruction's
        // read, which the interlock hands the word on its way in, gets it
        // as the register keeps it (omr without the bits the derivative
        // lacks, also from an immediate).
        {.what = "vba, read into a1", .lines = {"movec x:$30,vba", "movec vba,a1"}},
        {.what = "vba through a register, read into y0", .lines = {"movec x1,vba", "movec vba,y0"}},
        {.what = "omr, read into x0", .lines = {"movec x:$30,omr", "movec omr,x0", "movec #>0,omr"}},
        {.what = "omr from an immediate, read back",
         .lines = {"movec #>$c8,omr", "nop", "movec omr,x0", "movec #>$88,omr", "movec omr,b1", "movec #>0,omr"}},
        // Every bit offered: each type keeps its own, through every path.
        {.what = "omr with every bit offered",
         .lines = {"movec #>$ffff,omr", "movec omr,x0", "movec #>0,omr", "movec y1,omr", "nop", "movec omr,a1",
                   "movec #>0,omr", "ori #$ff,omr", "movec omr,b0", "movec #>0,omr"},
         .regs = {{reg_y1, {0xffffff, 0, 0}}}},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// vba keeps bits 8-15, the vector base within the 16-bit program space,
// whichever way a program writes it: a word with bits 16-23 set reads back
// without them, and the pipeline's own vba holds the same bits (it kept
// bits 16-23).
TEST(CtlFamily, VbaKeepsBitsEightToFifteenInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "from a register, read back later",
         .lines = {"move #>$ffffff,x0", "movec x0,vba", "nop", "movec vba,a1", "movec vba,r6"}},
        {.what = "from a long immediate, read at once", .lines = {"movec #>$abcdef,vba", "movec vba,n2"}},
        {.what = "from memory, stored back",
         .lines = {"move #>$fe12ff,y0", "move y0,x:$30", "movec x:$30,vba", "nop", "movec vba,y:$31", "move y:$31,b1"}},
        // The assembler refuses bit numbers above 15 on a register; the
        // words take them.
        {.what = "bits 16 and 23 set by bset",
         .words = diff_family_words_with_bits({"bset #1,vba", "bset #2,vba", "nop", "movec vba,a1"}, {{0, 16}, {1, 23}}),
         .instructions = 4},
        {.what = "bits 20 and 9 changed by bchg",
         .words = diff_family_words_with_bits({"bchg #1,vba", "bchg #9,vba", "nop", "movec vba,x1"}, {{0, 20}}),
         .instructions = 4},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// A move from the peripheral space at the top of X through -(Rn) or
// (Rn)-Nn into an address-unit or control register, behind lua or lra
// whose result went over the data bus: the register takes the word the
// peripheral register gives (it took the bus's last word, lua's result).
// r2, r3 and r6 are 0, so the predecrement reaches $ffff.
TEST(CtlFamily, PeripheralReadThroughAnAddressStepInFull) {
    std::vector<diff_family_case> cases = {
        {.what = "lua, then into m0", .lines = {"lua (r3-$10),n7", "move x:-(r2),m0"}},
        {.what = "lra, then into n1", .lines = {"lra r5,n7", "move x:-(r6),n1", "move n1,a1"}},
        {.what = "lua, then into sz", .lines = {"lua (r1)+,r4", "move x:-(r3),sz", "move sz,b1"}},
        {.what = "a word in the register, into m0 behind lua",
         .lines = {"move #>$123,x0", "move x0,x:$ffff", "lua (r3-$10),n7", "move x:-(r2),m0"}},
        {.what = "a word in the register, into ep with no lua",
         .lines = {"move #>$321,x0", "move x0,x:$ffff", "move x:-(r2),ep", "move ep,y1"}},
    };
    for (diff_family_case &c : cases)
        c.needs_models = true;
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// omr written every way a program writes it, on every device type (not
// only the corpus's four): each keeps its own bits, the memory-map switch
// bits 13-14 of dogwood-d and dogwood-e included, in both models' register
// files.
TEST(CtlFamily, OmrWrittenEveryWayOnEveryTypeInFull) {
    diff_family_case c = {
        .what = "omr with every bit offered",
        .lines = {"movec #>$ffff,omr", "movec omr,x0", "movec #>0,omr", "movec y1,omr", "nop", "movec omr,a1",
                  "movec #>0,omr", "ori #$ff,omr", "ori #$ff,eom", "movec omr,b0", "andi #$9f,eom", "movec omr,b1",
                  "movec x:$30,omr", "movec omr,y0", "movec #>0,omr"},
        .regs = {{reg_y1, {0xffffff, 0, 0}}}};
    const diff_program p = diff_family_program(c);
    for (const char *type : diff_all_types) {
        const diff_result r = diff_run(type, p);
        EXPECT_TRUE(r.ok()) << type << ": " << r.text();
    }
}

// The memory-map switch of dogwood-d (omr bit 14) and dogwood-e (bits 13
// and 14) written by the program: the next access goes where the new map
// says in both models (a word stored with the switch on is not the word
// read with it off).
TEST(CtlFamily, OmrMemoryMapSwitchInFull) {
    const std::vector<std::pair<const char *, diff_family_case>> cases = {
        {"dogwood-d",
         {.what = "x:$2400 internal only with MS",
          .lines = {"movec #>$4000,omr", "move x1,x:$2400", "move x:$2400,a1", "movec #>0,omr", "nop",
                    "move x:$2400,b1", "move y1,x:$2400", "movec #>$4000,omr", "move x:$2400,x0"}}},
        {"dogwood-e",
         {.what = "x:$1800 and x:$2400 by MS1/MS0",
          .lines = {"move x1,x:$1800", "movec #>$2000,omr", "move x:$1800,a1", "move y1,x:$1800",
                    "movec #>$4000,omr", "move x:$1800,b1", "move x0,x:$2400", "movec #>$6000,omr",
                    "move x:$2400,y0", "movec #>0,omr", "move x:$2400,a0"}}},
    };
    for (const auto &[type, c] : cases) {
        const diff_result r = diff_run(type, diff_family_program(c));
        EXPECT_TRUE(r.ok()) << type << ", " << c.what << ": " << r.text();
    }
}

// move n0,m5 leaves m5 as it was given and takes a single cycle; an m
// register written by movec makes the next address update modulo; the
// reset modifier read out and used.
TEST(CtlFamily, ModifierWritesChangeAddressArithmeticInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "move n0,m5", .lines = {"move n0,m5", "nop", "move m5,x0"}},
        {.what = "modulo 4 walk",
         .lines = {"movec #3,m0", "move #$20,r0", "move x:(r0)+,x0", "move x:(r0)+,x1", "move x:(r0)+,y0",
                   "move x:(r0)+,y1", "move x:(r0)+,a1"}},
        {.what = "modulo set after the pointer",
         .lines = {"move #$20,r4", "movec #3,m4", "move x:(r4)+,x0", "move x:(r4)+,x1", "move x:(r4)+,y0",
                   "move x:(r4)+,y1", "move x:(r4)+,a1"}},
        {.what = "linear again", .lines = {"movec #1,m1", "movec x0,m1", "movec #$ff,m1", "movec y0,m1",
                                           "move x:(r1)+,x0", "move x:(r1)+,x1"},
         .regs = {{reg_y0, {0xffffff, 0, 0}}}},
        // The reset modifiers stored (the register reads as $ffff) and
        // still linear after it.
        {.what = "reset modifiers stored and used",
         .lines = {"movec m1,x:(r5)+", "movem m4,p:$30", "movec m0,y1", "move x:(r1)-,x0", "move x:(r4)+,x1",
                   "move x:(r0)-,a1"}},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// movem between registers of every kind and program memory: through
// address registers of both units in every address mode, at a 6-bit
// absolute address and at the extension word's address; a program word
// written takes its upper byte from bpmrh, a word read back comes whole,
// and a read of a patched address gets the patch's jump.
TEST(CtlFamily, MovemToAndFromProgramMemoryInFull) {
    const std::vector<diff_reg> p_regs = {{reg_r1, {0x120, 0, 0}}, {reg_n1, {3, 0, 0}},
                                          {reg_r5, {0x160, 0, 0}}, {reg_n5, {2, 0, 0}},
                                          {reg_m1, {0x7fff, 0, 0}}, {reg_bpmrh, {0x5a, 0, 0}}};
    std::vector<diff_family_case> cases = {
        {.what = "written through r1 and read back",
         .lines = {"movem x0,p:(r1)+", "movem a1,p:(r1)+", "movem r4,p:(r1)-", "movem p:(r1)-,b1",
                   "movem p:(r1)+n1,y0", "movem p:(r1)-n1,x1", "movem p:(r1),a0"}},
        {.what = "written through r5 in every mode",
         .lines = {"movem x1,p:(r5)", "movem y1,p:(r5+n5)", "movem y0,p:-(r5)", "movem b1,p:(r5)+n5",
                   "movem a0,p:(r5)-n5", "movem p:(r5+n5),x0", "movem p:-(r5),b0", "movem p:(r5)+,y1"}},
        {.what = "short absolute and the extension word",
         .lines = {"movem x1,p:$30", "movem p:$30,a1", "movem y1,p:$1a0", "movem p:$1a0,b1",
                   "movem p:$1a0,r3", "movem r3,p:$31"}},
        {.what = "address and control registers",
         .lines = {"movem r1,p:(r5)+", "movem p:(r1),r2", "movem m1,p:(r5)+", "movem p:(r1),n6",
                   "movem n5,p:(r5)+", "movem p:$1a0,m3", "movem sr,p:(r5)+", "movem lc,p:(r5)+",
                   "movem p:$30,ep", "movem m3,p:(r1)+"}},
        {.what = "written, then read by the next instruction",
         .lines = {"movem x0,p:(r1)", "movem p:(r1),a1", "move a1,x:(r0)+", "movem p:(r1)+,r2",
                   "move x:(r2)+,x1"}},
        {.what = "modulo address",
         .lines = {"movec #3,m1", "movem x0,p:(r1)+", "movem x1,p:(r1)+", "movem y0,p:(r1)+",
                   "movem y1,p:(r1)+", "movem a1,p:(r1)+", "movem p:(r1)+,b1"}},
        {.what = "a patched address",
         .lines = {"movem p:$150,a1", "movem p:(r1),b1", "movem x0,p:$150", "movem p:$150,y1"},
         .regs = {{reg_par1, {0x150, 0, 0}}}},
    };
    for (diff_family_case &c : cases) {
        c.regs.insert(c.regs.begin(), p_regs.begin(), p_regs.end());
        const std::vector<std::string> bad = diff_family_run({c}, diff_full);
        EXPECT_TRUE(bad.empty()) << failures(bad);
    }
}

// movem with every register the encoding allows, both ways, through an
// address register of each unit in the one-step and two-step modes, at
// the extension word's address and at a 6-bit absolute address; each
// alone before the drain.
TEST(CtlFamily, MovemEveryRegisterChoiceInLockstep) {
    // Address fields: (r1)+, (r5)-n5, (r1+n1), -(r5), the extension word;
    // the 6-bit absolute address $21.
    const struct {
        int cls;
        uint32_t fixed;
    } forms[] = {{69, 0x1900}, {69, 0x0500}, {69, 0x2900}, {69, 0x3d00}, {69, 0x3000}, {70, 0x2100}};
    std::vector<diff_family_insn> insns;
    for (const auto &f : forms) {
        for (uint32_t w : diff_family_class_words(f.cls, 0x3f40, f.fixed)) {
            if (!diff_family_legal(w)) continue;
            // Leave out the loads of sr, omr, sp, ssh, ssl, la and lc (they
            // change the run's mode, stack and loop under it).
            const uint32_t r = w & 0x3f;
            if ((w & 0x8000) && r >= 0x39) continue;
            if (r == 0x3c || r == 0x3d) continue; // ssh and ssl push and pop
            char b[32];
            snprintf(b, sizeof b, "$%06x", w);
            if (f.cls == 69 && ((w >> 11) & 7) == 6)
                insns.push_back({{w, 0x0123}, b});
            else
                insns.push_back({{w}, b});
        }
    }
    EXPECT_GT(insns.size(), 250u);
    const std::vector<std::string> bad = diff_family_run(diff_family_words(insns, 1, "movem"), diff_lockstep);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// lua through an address register in every update mode and with a
// displacement either way, into registers of every kind; lea as its
// synonym; lra from an address register and with a long displacement.
// Each result is read by the next instruction, and an address register
// written is used for an access at once.
TEST(CtlFamily, LuaLeaLraInFull) {
    const std::vector<diff_reg> regs = {{reg_r1, {0x120, 0, 0}}, {reg_n1, {3, 0, 0}},
                                        {reg_r5, {0x40, 0, 0}},  {reg_n5, {0x7ffe, 0, 0}},
                                        {reg_m5, {0x3f, 0, 0}}};
    std::vector<diff_family_case> cases = {
        {.what = "lua in every mode",
         .lines = {"lua (r1)+n1,x0", "lua (r1)-n1,a1", "lua (r1)+,r2", "lua (r1)-,n6", "lua (r5)+n5,y1",
                   "lua (r5)-,b0", "lua (r5)+,a"}},
        {.what = "lua read at once",
         .lines = {"lua (r1)+n1,r1", "move x:(r1)+,x0", "lua (r5)-n5,n5", "move y:(r5)+n5,y0",
                   "lua (r1)+,x1", "move x1,y:(r5)+"}},
        {.what = "lua under a modifier", .lines = {"lua (r5)+n5,r5", "lua (r5)+n5,r5", "lua (r5)-,r4"}},
        {.what = "lua with a displacement",
         .lines = {"lua (r1+3),r5", "lua (r1-3),n2", "lua (r5+$3f),r0", "lua (r5-$40),n7", "lua (r0+1),r0",
                   "move x:(r0)+,a1"}},
        // Displacements whose bits 11-13 read as an address field of mode 6.
        {.what = "lua with a displacement of -$20 to -$11",
         .lines = {"lua (r1-$1e),n5", "lua (r5-$12),r2", "lua (r0-$20),n0", "move x:(r0)+n0,a1"}},
        {.what = "lea", .lines = {"lea (r1)+n1,r3", "lea (r3)-,n3", "lea (r3+5),r3"}},
        {.what = "lra",
         .lines = {"lra r1,x0", "lra r5,n3", "lra r1,r1", "move x:(r1)+,y1", "lra >$80,a1", "lra >$10,r6",
                   "move r6,x:(r1)+", "lra >$7ff0,b"}},
        // lra with its free bits 11-13 set (as words: the assembler leaves
        // them clear); as 110 they are no absolute or immediate field.
        {.what = "lra with bits 11-13 set",
         .words = {0x04f61f, 0x04f01f, 0x04f210, 0x04e61e, 0x04765f, 0x000010, 0x04705d, 0xfffff0},
         .instructions = 6},
    };
    for (diff_family_case &c : cases) {
        c.regs.insert(c.regs.begin(), regs.begin(), regs.end());
        const std::vector<std::string> bad = diff_family_run({c}, diff_full);
        EXPECT_TRUE(bad.empty()) << c.what << "\n" << failures(bad);
    }
}

// lua, lea and lra take three cycles in mode 0 in every form, one word
// or two, with nothing ahead to wait for (the timing rules take the count
// from the timing row; this pins the row's figure too).
TEST(CtlFamily, LuaLeaLraTakeThreeCyclesInFull) {
    const char *forms[] = {"lua (r1)+n1,x0", "lua (r5)-,r2", "lua (r1+3),n5", "lea (r1)-n1,r3",
                           "lra r1,x0",      "lra r5,n3",    "lra >$80,a1"};
    for (const char *type : {"dogwood", "dogwood-a"}) {
        for (const char *form : forms) {
            const diff_family_case c = {.what = form, .lines = {"nop", form, "nop"}};
            const diff_result r = diff_run(type, diff_family_program(c));
            EXPECT_TRUE(r.ok()) << type << ", " << form << ": " << r.text();
            ASSERT_GE(r.timing.done_cycles.size(), 3u) << type << ", " << form;
            EXPECT_TRUE(r.timing.report_cycles.empty()) << type << ", " << form;
            EXPECT_EQ(r.timing.done_cycles[2] - r.timing.done_cycles[1], 3) << type << ", " << form;
        }
    }
}

// lua and lra with every destination code their fields allow (codes 0-3
// name no register), through address registers of both units; lua in
// every update mode and with displacements at the edges, lra with the
// long displacement at its edges; each alone in lockstep.
TEST(CtlFamily, LuaLraEveryRegisterChoiceInLockstep) {
    // Address fields: (r1)-n1, (r6)+, (r3)- and, with bits 15 and 6 set,
    // (r5)+n1; displacements 0, -1, 48 and -57 through r1, r6, r4 and r5;
    // lra through r2, r6 and r6 with bits 11-13 set, and by +$10, -$10 and +$7fff.
    const struct {
        int cls;
        uint32_t mask, fixed;
        uint32_t ext;
    } forms[] = {
        {87, 0x9f40, 0x0100, 0},  {88, 0x9f40, 0x0100, 0},  {87, 0x9f40, 0x1e00, 0}, {88, 0x9f40, 0x1e00, 0},
        {87, 0x9f40, 0x1300, 0},  {88, 0x9f40, 0x8d40, 0},
        {142, 0x3ff0, 0x0100, 0}, {143, 0x3ff0, 0x0100, 0}, {142, 0x3ff0, 0x3ef0, 0}, {143, 0x3ff0, 0x3ef0, 0},
        {142, 0x3ff0, 0x1c00, 0}, {143, 0x3ff0, 0x1c00, 0}, {142, 0x3ff0, 0x2570, 0}, {143, 0x3ff0, 0x2570, 0},
        {144, 0x3f00, 0x0200, 0}, {144, 0x3f00, 0x0600, 0},
        {144, 0x3f00, 0x3600, 0}, {145, 0x3f00, 0x3400, 0x000010},
        {145, 0x3f00, 0x0000, 0x000010}, {145, 0x3f00, 0x0000, 0xfffff0}, {145, 0x3f00, 0x0000, 0x007fff},
    };
    std::vector<diff_family_insn> insns;
    for (const auto &f : forms) {
        for (uint32_t w : diff_family_class_words(f.cls, f.mask, f.fixed)) {
            if (!diff_family_legal(w, f.ext)) continue;
            char b[40];
            snprintf(b, sizeof b, "$%06x", w);
            insns.push_back(f.cls == 145 ? diff_family_insn{{w, f.ext}, b} : diff_family_insn{{w}, b});
        }
    }
    EXPECT_GT(insns.size(), 300u);
    const std::vector<std::string> bad = diff_family_run(diff_family_words(insns, 1, "lua/lra"), diff_lockstep);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// An offset register written by one instruction and used by the next
// one's address update: the update takes the new value, whichever
// instruction wrote it (a parallel move, movem, lua).
TEST(CtlFamily, OffsetRegisterWrittenThenUsedInFull) {
    const std::vector<diff_reg> regs = {{reg_r1, {0x120, 0, 0}}, {reg_r5, {0x40, 0, 0}},
                                        {reg_n5, {0x7ffe, 0, 0}}, {reg_m5, {0x3f, 0, 0}},
                                        {reg_x0, {0x123400, 0, 0}}};
    std::vector<diff_family_case> cases = {
        {.what = "move", .lines = {"move x0,n5", "move y:(r5)+n5,y0"}},
        {.what = "movem", .lines = {"movem p:(r1),n5", "move y:(r5)+n5,y0"}},
        {.what = "lua", .lines = {"lua (r1)+,n5", "move y:(r5)-n5,y0"}},
        {.what = "lua then lua", .lines = {"lua (r1)+,n1", "lua (r1)+n1,r1", "move x:(r1)+n1,x1"}},
    };
    for (diff_family_case &c : cases) {
        c.regs.insert(c.regs.begin(), regs.begin(), regs.end());
        const std::vector<std::string> bad = diff_family_run({c}, diff_full);
        EXPECT_TRUE(bad.empty()) << c.what << "\n" << failures(bad);
    }
}

// The registers of the peripheral moves' programs.
const std::vector<diff_reg> movep_regs = {{reg_r0, {0x20, 0, 0}}, {reg_r5, {0x30, 0, 0}}, {reg_n0, {2, 0, 0}},
                                          {reg_n5, {3, 0, 0}}, {reg_x1, {0x123456, 0, 0}},
                                          {reg_y1, {0x654321, 0, 0}}};

// movep between registers of every kind and the peripheral registers of
// X and Y ($ff80-$ffbf and $ffc0-$ffff), written and read back, also by
// the very next instruction; the words go through the memory path in
// both models.
TEST(CtlFamily, MovepRegisterFormsInFull) {
    std::vector<diff_family_case> cases = {
        {.what = "x written, read back",
         .lines = {"movep x1,x:<<$ff85", "movep x:<<$ff85,a1", "movep r2,x:<<$ff9f", "movep x:<<$ff9f,n3",
                   "movep m2,x:<<$ffa0", "movep x:<<$ffa0,y0"},
         .regs = {{reg_m2, {0x1234, 0, 0}}}},
        {.what = "y written, read back",
         .lines = {"movep y0,y:<<$ffa3", "movep y:<<$ffa3,r2", "movep a,y:<<$ffbf", "movep y:<<$ffbf,b1",
                   "movep sr,y:<<$ff80", "movep y:<<$ff80,x0"}},
        // (Not at $ff90, a register of dogwood-g's Viterbi accelerator: its
        // model takes the moves as bus cycles in mode 0 and does not run in
        // fast mode.)
        {.what = "read into an address register used at once",
         .lines = {"move #>$21,x0", "movep x0,x:<<$ff85", "movep x:<<$ff85,r4", "move x:(r4)+,a1"}},
        {.what = "control registers", .lines = {"movep lc,x:<<$ff81", "movep x:<<$ff81,ep", "movep ep,y:<<$ff82"}},
        {.what = "at $ffc0-$ffff",
         .lines = {"movep x1,x:<<$ffe0", "movep x:<<$ffe0,a1", "movep b,y:<<$ffe1", "movep y:<<$ffe1,r3",
                   "movep r3,x:<<$ffe4", "movep x:<<$ffe4,y1", "movep n1,y:<<$ffe8", "movep y:<<$ffe8,m6"}},
    };
    for (diff_family_case &c : cases)
        c.needs_models = true;
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// movep with every register the encoding allows, both ways, at X and Y
// peripheral addresses of both ranges; two a program, in lockstep.
TEST(CtlFamily, MovepEveryRegisterChoiceInLockstep) {
    std::vector<diff_family_insn> insns;
    for (const auto &[cls, mask, fixed] : {std::tuple{178, 0x005fu, 0x0045u}, std::tuple{179, 0x005fu, 0x0003u},
                                           std::tuple{67, 0x1003fu, 0x00024u}, std::tuple{67, 0x1003fu, 0x10025u}}) {
        for (uint32_t w : diff_family_class_words(cls, mask, fixed)) {
            if (!diff_family_legal(w)) continue;
            // Leave out the loads of sr, omr, sp, ssh, ssl, la and lc (they
            // change the run's mode, stack and loop under it).
            const uint32_t r = (w >> 8) & 0x3f;
            if (!(w & 0x8000) && r >= 0x39) continue;
            if (r == 0x3c || r == 0x3d) continue;
            char b[32];
            snprintf(b, sizeof b, "$%06x", w);
            insns.push_back({{w}, b});
        }
    }
    EXPECT_GT(insns.size(), 100u);
    std::vector<diff_family_case> cases = diff_family_words(insns, 2, "movep");
    for (diff_family_case &c : cases)
        c.needs_models = true;
    const std::vector<std::string> bad = diff_family_run(cases, diff_lockstep);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// movep into a peripheral register whose register field names no register
// stores 0 (no register, no word), not the word an instruction before left
// on a bus: the field's codes 0 and 1 (taken by the data ALU's move for
// Y), those among the address-unit codes and those among the read port's.
// Each comes after a move that leaves a word behind; lua's word must still
// reach its accumulator when the empty register's 0 follows it on the bus.
TEST(CtlFamily, MovepOfNoRegisterStoresZeroInFull) {
    const struct {
        const char *what;
        std::vector<uint32_t> words;
    } rows[] = {
        {"Y, code 0", {0x045be6, 0x04c023}},
        {"Y, code 1", {0x045be6, 0x04c123}},
        {"X, code 0", {0x045be6, 0x04c0c5}},
        {"X, code 1", {0x045be6, 0x04c1c5}},
        {"Y, code 0 after lua into a", {0x04d64e, 0x04c023}},
        {"Y, code $2d after lua into a", {0x04d64e, 0x04ed23}},
        {"Y, code $2d after a short immediate", {0x054de3, 0x04ed23}},
        {"X, code $36 after movem", {0x057bf8, 0x07ab65, 0x04f6c5}},
        {"X, code $36 after lua into a", {0x04d64e, 0x04f6c5}},
    };
    std::vector<diff_family_case> cases;
    for (const auto &r : rows)
        cases.push_back({.what = r.what, .words = r.words, .instructions = int(r.words.size()),
                         .needs_models = true});
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// movep between a peripheral register and X or Y memory through an
// address register ($ffc0-$ffff of X or Y, $ff80-$ffbf of X or Y): the
// peripheral read into memory in either space, memory written into a
// peripheral, and a word so moved read by the next instruction.  Each
// takes a step for the read and one for the write.
TEST(CtlFamily, MovepBetweenPeripheralAndMemoryInFull) {
    std::vector<diff_family_case> cases = {
        {.what = "x peripheral to x memory",
         .lines = {"movep x1,x:<<$ffe0", "movep x:<<$ffe0,x:(r0)+", "move x:-(r0),a1"}},
        {.what = "x peripheral to y memory through r5",
         .lines = {"movep x1,x:<<$ffe4", "movep x:<<$ffe4,y:(r5)-", "nop", "move y:(r5)+,b1", "move y:(r5),a1"}},
        {.what = "y peripheral to x and y memory",
         .lines = {"movep y1,y:<<$ffe1", "movep y:<<$ffe1,x:(r0)+n0", "movep y:<<$ffe1,y:(r5)", "move x:-(r0),a1",
                   "move y:(r5),b1"}},
        {.what = "x and y memory to x peripherals",
         .lines = {"move x1,x:(r0)", "move y1,y:(r5)", "movep x:(r0)+,x:<<$ffe0", "movep y:(r5)-n5,x:<<$ffe4",
                   "movep x:<<$ffe0,a1", "movep x:<<$ffe4,b1"}},
        {.what = "memory to a y peripheral, read back through memory",
         .lines = {"move y1,y:(r5)", "movep y:(r5),y:<<$ffe1", "movep y:<<$ffe1,x:(r0)", "move x:(r0),b1"}},
        {.what = "x peripheral at $ff80-$ffbf to y memory and back",
         .lines = {"movep x1,x:<<$ff85", "movep x:<<$ff85,y:(r5)+", "movep y:(r5)-,x:<<$ff9f", "movep x:<<$ff9f,a1",
                   "movep x:<<$ff9f,x:(r4)", "move x:(r4),b1"}},
        {.what = "y peripheral at $ff80-$ffbf to x memory and back",
         .lines = {"movep y1,y:<<$ffa3", "movep y:<<$ffa3,x:(r0)", "movep x:(r0)+,y:<<$ffbf", "movep y:<<$ffbf,y0",
                   "movep y:<<$ffbf,y:(r1)-n1", "move y:(r1)+n1,b1"}},
        // The data words hold bits 16-23 as a load file may leave them: the
        // internal RAM's word reaches a peripheral as its low 16 bits, as a
        // move into a register takes it (fast mode moved all 24).
        {.what = "memory words with a top byte to peripherals",
         .lines = {"movep y:(r5)+,x:<<$ff9f", "movep x:(r0)+,y:<<$ffa3", "movep x:(r0),x:<<$ffe0",
                   "movep x:<<$ff9f,a1", "movep y:<<$ffa3,x:(r4)"}},
        {.what = "written, then read by the next instruction",
         .lines = {"movep x1,x:<<$ffe0", "movep x:<<$ffe0,y:(r0)", "move y:(r0),a1", "movep y:(r0),x:<<$ffe4",
                   "movep x:<<$ffe4,b1"}},
    };
    for (diff_family_case &c : cases) {
        c.regs.insert(c.regs.begin(), movep_regs.begin(), movep_regs.end());
        c.needs_models = true;
    }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// On dogwood-c, Y $ff80-$ffbf is external memory, not a peripheral.  movep
// from there into a data-ALU register crosses the bus switch to the X
// side: right behind a read into an address register, whose word the
// pins take from the switch in the same half, the data register takes its
// own word (it took the one before), also when that word still waits in
// the read latch.
TEST(CtlFamily, MovepFromExternalYIntoDataRegistersInFull) {
    const std::vector<std::string> writes = {"movep x1,y:<<$ffa3", "movep y1,y:<<$ffbf", "movep b,y:<<$ff80",
                                             "nop", "nop", "nop"};
    const std::vector<std::vector<std::string>> reads = {
        {"movep y:<<$ffa3,r2", "movep y:<<$ffbf,a1", "nop", "movep y:<<$ff80,x0"},
        {"movep y:<<$ffa3,n2", "movep y:<<$ffbf,y0", "movep y:<<$ff80,b1"},
        {"movep y:<<$ffa3,x1", "movep y:<<$ffbf,m3", "movep y:<<$ff80,a0"},
    };
    for (const std::vector<std::string> &r : reads) {
        diff_family_case c = {.what = "reads of external Y from " + r[0], .lines = writes};
        c.lines.insert(c.lines.end(), r.begin(), r.end());
        const diff_result res = diff_run("dogwood-c", diff_family_program(c));
        EXPECT_TRUE(res.ok()) << c.what << "\n" << res.text();
    }
}

// movem from program memory at the top addresses ($ff80-$ffff, where X
// has its peripheral space and P has none) into address-unit and control
// registers: the register takes the program word, not the word the bus
// carried before (m1 took $c3, the movec's word).  Each read is written
// first, so that a stale word shows.
TEST(CtlFamily, MovemFromTheTopProgramWordsIntoRegistersInFull) {
    std::vector<diff_family_case> cases;
    const struct {
        uint32_t r6;
        const char *dst;
    } reads[] = {{0x0, "m1"}, {0xffc0, "r2"}, {0xff81, "n3"}, {0xffbf, "ep"}, {0xfffe, "m1"}, {0x8000, "m1"}};
    for (const auto &r : reads) {
        const std::string d = r.dst;
        char at[16];
        snprintf(at, sizeof at, "$%04x", r.r6);
        cases.push_back({.what = "movem p:-(r6)," + d + " from r6 " + at,
                         .lines = {"movec #$c3,m7", "movem p:-(r6)," + d},
                         .regs = {{reg_r6, {r.r6, 0, 0}}}});
        cases.push_back({.what = "written, then movem p:(r6)+," + d + " from r6 " + at,
                         .lines = {"movem x1,p:-(r6)", "movec #$c3,m7", "movem p:(r6)+," + d},
                         .regs = {{reg_r6, {r.r6, 0, 0}}, {reg_x1, {0x00a5a5, 0, 0}}}});
    }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// movep between a peripheral register and program memory through an
// address register right behind a write of its r, n or m register: the
// address step waits for the word as the X and Y forms' does (the
// update used the old register and the write ahead then overwrote it).
TEST(CtlFamily, MovepWithProgramMemoryBehindAWriteOfItsAddressRegistersInFull) {
    std::vector<diff_family_case> cases = {
        {.what = "lra into n1, then to p:(r1)+n1", .lines = {"lra r3,n1", "movep y:<<$ffe4,p:(r1)+n1"}},
        {.what = "lua into r4, then p:(r4)+n4 out", .lines = {"lua (r6)-n6,r4", "movep p:(r4)+n4,y:<<$ffe4"}},
        {.what = "lua into r4, one between", .lines = {"lua (r6)-n6,r4", "nop", "movep p:(r4)+n4,y:<<$ffe4"}},
        {.what = "r4 from an immediate", .lines = {"move #$40,r4", "movep p:(r4)+n4,y:<<$ffe4"}},
        {.what = "r3 into the low range's form", .lines = {"move #$40,r3", "movep y:<<$ff83,p:(r3)-n3"}},
        {.what = "m3 then a modulo update", .lines = {"move #$7,m3", "movep p:(r3)+,x:<<$ff83", "move r3,a1"},
         .regs = {{reg_r3, {0x45, 0, 0}}}},
    };
    for (diff_family_case &c : cases)
        c.needs_models = true;
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// The same over each form the decode rows tell apart: both peripheral
// ranges and spaces, both directions, a post-update and (Rn), an address
// register of either unit, each right behind a move into that register.
// The peripheral holds x1 and the register points at the program's first
// word, so a stale address shows in memory or in the word read back.
TEST(CtlFamily, MovepWithProgramMemoryEveryFormBehindAWriteOfItsRegisterInFull) {
    const char *peripherals[] = {"x:<<$ffe4", "y:<<$ffe1", "x:<<$ff85", "y:<<$ffa3"};
    std::vector<diff_family_case> cases;
    for (const char *io : peripherals)
        for (const std::string r : {"2", "6"})
            for (bool update : {false, true})
                for (bool into_p : {false, true}) {
                    const std::string ea = "p:(r" + r + (update ? ")+" : ")");
                    const std::string move = into_p ? "movep " + std::string(io) + "," + ea
                                                    : "movep " + ea + "," + io;
                    cases.push_back({.what = move + " behind a move into r" + r,
                                     .lines = {"movep x1," + std::string(io), "move #$40,r" + r, move,
                                               "movep " + std::string(io) + ",b1", "move r" + r + ",a1"},
                                     .needs_models = true});
                }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// A Y peripheral register read into a data-ALU register: the word crosses
// the bus switch to the X side, and the register takes the word read, not
// the last word that crossed the switch (a word moved into a peripheral
// from memory or a register just before).  The registers tried read 0.
TEST(CtlFamily, YPeripheralReadIntoADataRegisterTakesTheWordReadInFull) {
    std::vector<diff_family_case> cases = {
        {.what = "y memory to a y peripheral, read into b1",
         .lines = {"move y1,y:(r5)", "movep y:(r5),y:<<$ffe1", "nop", "nop", "movep y:<<$ffe1,b1"}},
        {.what = "x memory to a y peripheral, read into a1 at once",
         .lines = {"move x1,x:(r0)", "movep x:(r0)-,y:<<$ffe8", "movep y:<<$ffe8,a1"}},
        {.what = "read into y0 and x0",
         .lines = {"move y1,y:(r5)", "movep y:(r5),y:<<$ffe1", "nop", "movep y:<<$ffe1,y0", "movep y1,y:<<$ffe8",
                   "movep y:<<$ffe8,x0"}},
        {.what = "another peripheral written from memory in between",
         .lines = {"movep y1,y:<<$ffe1", "move x1,y:(r5)", "movep y:(r5),y:<<$ffe8", "nop", "movep y:<<$ffe1,b1"}},
    };
    for (diff_family_case &c : cases) {
        c.regs.insert(c.regs.begin(), movep_regs.begin(), movep_regs.end());
        c.needs_models = true;
    }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// movep between a peripheral and memory through an address register
// right behind a write of that register's r, n or m register: the
// memory access and the update take the new word (the update of r2 took
// the old m2, linear where m2 asked for a modulo).
TEST(CtlFamily, MovepBehindAWriteOfItsAddressRegistersInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "m2 then peripheral to x:(r2)-", .lines = {"move #$6c,m2", "movep x:<<$ff85,x:(r2)-"}},
        {.what = "m2, nop, then peripheral to y:(r2)+", .lines = {"move #$6c,m2", "nop", "movep y:<<$ffe1,y:(r2)+"},
         .regs = {{reg_r2, {0x6c, 0, 0}}}},
        {.what = "m6 then x:(r6)+n6 to a peripheral", .lines = {"move #$7,m6", "movep x:(r6)+n6,x:<<$ff85"},
         .regs = {{reg_r6, {0x5, 0, 0}}, {reg_n6, {0x4, 0, 0}}}},
        {.what = "r1 then peripheral to x:(r1)", .lines = {"move #$33,r1", "movep x:<<$ff85,x:(r1)", "move x:$33,a1"}},
        {.what = "n5 then y:(r5)-n5 to a peripheral", .lines = {"move #$3,n5", "movep y:(r5)-n5,y:<<$ffe1"},
         .regs = {{reg_r5, {0x30, 0, 0}}}},
    };
    std::vector<diff_family_case> all = cases;
    for (diff_family_case &c : all) c.needs_models = true;
    const std::vector<std::string> bad = diff_family_run(all, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// Long absolute addresses with bits 16-23 set: memory takes the low 16
// bits, for reads and writes, in both models.  The instruction-level
// registers of mode 0 took 0 for such a read (the pipeline notes the
// 16-bit address it read, and the step looked for the whole one), a
// peripheral so written took 0 too, and fast mode dropped such a write.
TEST(CtlFamily, LongAddressesWithBitsAboveFifteenTakeTheirLowBitsInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "move x:$010010,a1", .words = {0x54f000, 0x010010}, .instructions = 1},
        {.what = "movec x:$010010,m1", .words = {0x05f021, 0x010010}, .instructions = 1},
        {.what = "movem p:$010041,a1", .words = {0x07f08c, 0x010041}, .instructions = 1},
        {.what = "movep x:$010010,x:$ffe4, read back",
         .words = {0x08f0a4, 0x010010, 0x084c24},
         .instructions = 2,
         .needs_models = true},
        {.what = "move a1,x:$010012, read back", .words = {0x547000, 0x010012, 0x44f000, 0x000012}, .instructions = 2},
        {.what = "movem a1,p:$010120, read back", .words = {0x07708c, 0x010120, 0x07f08d, 0x000120}, .instructions = 2},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// A store at a short absolute address right behind an access of the
// peripheral space through an address register: the store's address is
// its own operand, so it goes to memory like any other (the store of m1
// went the peripheral way and wrote the bus's old word).
TEST(CtlFamily, AbsoluteStoreBehindAPeripheralAccessInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "after a read through -(r3)", .lines = {"move x:-(r3),x0", "nop", "move m1,x:<$4"},
         .regs = {{reg_r3, {0xffe5, 0, 0}}}},
        {.what = "after a read into an address register", .lines = {"move x:-(r3),m2", "nop", "move m1,x:<$4"},
         .regs = {{reg_r3, {0, 0, 0}}}},
        {.what = "after a read through (r4)", .lines = {"move x:(r4),x0", "move m1,x:<$4", "move n1,x:<$5"},
         .regs = {{reg_r4, {0xffe4, 0, 0}}, {reg_n1, {0x77, 0, 0}}}},
        {.what = "after a write through (r4)+", .lines = {"move x0,x:(r4)+", "nop", "movec m1,x:<$6", "move x:<$6,b1"},
         .regs = {{reg_r4, {0xffe4, 0, 0}}}},
        {.what = "y after a y read", .lines = {"move y:-(r3),x0", "nop", "move m1,y:<$4"},
         .regs = {{reg_r3, {0xffe9, 0, 0}}}},
    };
    std::vector<diff_family_case> all = cases;
    for (diff_family_case &c : all) c.needs_models = true;
    const std::vector<std::string> bad = diff_family_run(all, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// Stores of address-unit registers: one right before another store (each
// stores its own word), and an address register stored through itself
// with an update (post-increment or pre-decrement, movem and the parallel
// moves alike): the store takes the register as the instruction found it,
// also when the next instruction reads the updated register at once.
TEST(CtlFamily, AddressRegisterStoresInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "r1 then m1",
         .lines = {"movem r1,p:(r5)+", "movem m1,p:(r5)+"},
         .regs = {{reg_r5, {0x160, 0, 0}}, {reg_m1, {0xff, 0, 0}}}},
        {.what = "r1 then n1", .lines = {"move r1,x:(r5)+", "move n1,x:(r5)+"}},
        {.what = "m1 then n1", .lines = {"movec m1,x:(r5)+", "move n1,y:(r5)+"}, .regs = {{reg_m1, {0xff, 0, 0}}}},
        {.what = "r1 through itself", .lines = {"movem r1,p:(r1)+", "move r5,x:-(r5)"}},
        {.what = "r1 through itself, a parallel move", .lines = {"move r1,x:(r1)+", "nop", "move r1,y:(r1)-n1"}},
        {.what = "through itself, then read", .lines = {"move r4,y:(r4)+", "nop", "move r4,x0", "move r4,x:-(r4)",
                                                        "nop", "move r4,x1"}},
        {.what = "movec through itself", .lines = {"movec m0,x:(r0)+", "lua (r0)+,r0", "move r0,x:(r0)+n0"},
         .regs = {{reg_m0, {0xffff, 0, 0}}}},
        // An immediate moved into sc right before a move out of m4: the
        // move takes m4's word, not the immediate.
        {.what = "m4 moved out right after an immediate into sc",
         .lines = {"movec #$d8,sc", "movec m4,x0", "movec #$5,sc", "movec m4,y:<$24", "movec #$7,sz", "movec n4,a1"}},
        // Read again by the very next instruction, after the unit's update.
        {.what = "through itself, then stored again at once", .lines = {"move r1,x:(r1)+", "move r1,y:(r1)-n1"}},
        {.what = "through itself, then read at once", .lines = {"move r4,y:(r4)+", "move r4,x0"}},
        {.what = "movem through itself, then read at once", .lines = {"movem r5,p:(r5)+", "move r5,x:(r1)+"},
         .regs = {{reg_r5, {0x160, 0, 0}}}},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// Every register choice of the register and short immediate forms, the
// immediate at its edges, in programs of four instructions; the memory
// forms with every control register over a few address modes.
TEST(CtlFamily, EveryRegisterChoiceInLockstep) {
    fuzz_rng rng(fuzz_seed(58));
    std::vector<diff_family_insn> all, memory;
    const struct {
        int cls;
        uint32_t fixed_mask, fixed_value;
    } forms[] = {{86, 0, 0}, {193, 0, 0}, {172, 0, 0}, {85, 0, 0},
                 {82, 0xff00, 0}, {82, 0xff00, 0xff00}, {197, 0xff00, 0x8000}, {196, 0xff00, 0x0100},
                 {81, 0xff00, 0x7f00},
                 {80, 0x3f00, 0x1800}, {195, 0x3f00, 0x0100}, {194, 0x3f00, 0x2400}, {79, 0x3f00, 0x0d00},
                 {84, 0x3f00, 0x2000}, {199, 0x3f00, 0x0000}, {198, 0x3f00, 0x3f00}, {83, 0x3f00, 0x1500}};
    for (const auto &f : forms) {
        std::vector<uint32_t> words;
        for (uint32_t w : diff_family_class_words(f.cls, f.fixed_mask, f.fixed_value))
            if (diff_family_legal(w)) words.push_back(w);
        EXPECT_FALSE(words.empty()) << "class " << f.cls;
        for (size_t k = 0; k < words.size(); k++) {
            // Leave out the writes of sr, omr and sp (they change the run's
            // mode and stack under the rest of the program; they are
            // directed above) and ssh and ssl, which push and pop.
            const uint32_t d = words[k] & 0x1f;
            const auto reg_form = [](int c) { return c == 86 || c == 193 || c == 172 || c == 85; };
            const bool imm_form = f.cls == 82 || f.cls == 197 || f.cls == 196 || f.cls == 81;
            const bool writes_ctl = imm_form || (words[k] & 0x8000);
            if (d == 0x1c || d == 0x1d || (writes_ctl && (d == 0x19 || d == 0x1a || d == 0x1b))) continue;
            // The memory forms that write la or lc are directed above.
            if (!imm_form && !reg_form(f.cls) && writes_ctl && (d == 0x1e || d == 0x1f)) continue;
            if (words.size() > 64 && rng.next() % 4) continue;
            char b[32];
            snprintf(b, sizeof b, "class %d $%06x", f.cls, words[k]);
            (imm_form || reg_form(f.cls) ? all : memory).push_back({{words[k]}, b});
        }
    }
    // The register and immediate forms four a program; the memory forms
    // each alone.
    std::vector<diff_family_case> cases = diff_family_words(all, 4, "forms");
    const std::vector<diff_family_case> alone = diff_family_words(memory, 1, "memory form");
    cases.insert(cases.end(), alone.begin(), alone.end());
    const std::vector<std::string> bad = diff_family_run(cases, diff_lockstep);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// A store of sr right behind a move that reads an accumulator: sr waits
// for the flags the read may set, and its store waits with it.  The store
// wrote memory twice, first the word the store before had left on the X
// data word (a memory output file saw both).
TEST(CtlFamily, StatusRegisterStoredRightBehindAnAccumulatorReadWritesOnceInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "behind a store of a1 to X", .lines = {"move a1,x:$30", "move sr,x:<$1e"}},
        {.what = "behind a store of a1 to Y", .lines = {"move a1,y:<$30", "move sr,x:<$1e"}},
        {.what = "through an address register", .lines = {"move b,x:$30", "movec sr,x:(r1)+"}},
        {.what = "to Y with an offset", .lines = {"move a1,x:$30", "move sr,y:(r5)-n5"}},
        {.what = "behind a movep of b2", .lines = {"movep b2,x:<<$ffe4", "move sr,x:(r1)"}, .needs_models = true},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// A move into sp keeps the pointer's six bits (pointer, SE and UF) while
// the stack extension is off, and its 16 bits while it is on; a read of sp
// right behind and the register file after the run both see that word.
TEST(CtlFamily, MoveIntoStackPointerKeepsItsWidthInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "from x1, read into ep", .lines = {"move x1,sp", "movec sp,ep"}},
        {.what = "from x1, one between", .lines = {"move x1,sp", "nop", "movec sp,ep"}},
        {.what = "an immediate, kept", .lines = {"movec #>$1234,sp", "nop", "nop"}},
        {.what = "from memory, stored", .lines = {"movec x:$30,sp", "movec sp,x:$31"}},
        {.what = "extension on, from x1", .lines = {"movec #>$1000,omr", "move x1,sp", "movec sp,ep"}},
        {.what = "extension on, a long immediate",
         .lines = {"movec #>$1000,omr", "movec #>$123456,sp", "movec sp,n2"}},
        // (turned off with sp's bit 4 set: the stack error's vector comes
        // right behind the write of omr)
        {.what = "extension on then off", .lines = {"movec #>$1000,omr", "move x1,sp", "movec sp,ep",
                                                    "movec #>$0,omr", "move x1,sp", "movec sp,n3"}},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// lra's result, on its way through the X data word to a data-ALU
// register, and a movep's read of a peripheral register, lined up by an
// earlier instruction's extra step (an address-register wait, -(Rn)): the
// movep's destination takes the word its read loaded, not lra's result,
// which had taken the X data word after the read.
TEST(CtlFamily, PeripheralReadBehindLraAfterAStallInFull) {
    std::vector<diff_family_case> cases = {
        {.what = "into n4", .lines = {"lua (r3)-,r1", "lra r1,b0", "movep x:<<$ffe4,n4"}},
        {.what = "into program memory", .lines = {"move ep,y:-(r7)", "lra r1,a", "movep x:<<$ff83,p:(r0)"}},
        {.what = "a word in the register, into n4",
         .lines = {"move #>$321,x0", "move x0,x:$ffff", "nop", "nop", "lua (r3)-,r1", "lra r1,b0",
                   "movep x:<<$ffff,n4"}},
    };
    for (diff_family_case &c : cases) {
        c.regs = {{reg_r5, {0x150, 0, 0}}, {reg_r1, {0x130, 0, 0}}};
        c.needs_models = true;
    }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// movep from a register to a Y peripheral whose register field holds code
// 0 or 1 ($04c123 and $04c023 look like lra with bit 5 set, and the
// disassembler shows them as dc): the field names no register, and the
// move stores the empty register's word.  Port 2 took the empty
// register's code for the step and kept it: the read went on every step
// after, its word taking the bus from the moves behind (ep, m0 and sz kept
// their old words in the pipeline's register file).
TEST(CtlFamily, MovepOfARegisterFieldNamingNoneThenAMoveInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "then an immediate into ep", .words = {0x04c123, 0x0590aa}, .instructions = 2},
        {.what = "then a read into m0", .words = {0x04c023, 0x05db60}, .instructions = 2},
        {.what = "a nop between", .words = {0x04c123, 0x000000, 0x0590aa}, .instructions = 3},
        {.what = "to $ffa4, then into sz", .words = {0x04c164, 0x05f438, 0x000033}, .instructions = 2},
        {.what = "then lua and a move of n1", .words = {0x04c123, 0x045919, 0x21d800}, .instructions = 3},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// -- random programs --

// Words of the family's classes at random, six a program and one move at (Rn+xx) or (Rn+xxxx), compared in
// full on the four types.  Left out: the words the instruction check
// refuses, those with a reserved address field, those whose reserved
// register codes the atlas counts apart, the writes of sr, omr, la and lc and
// every access of ssh and ssl (they change the run's mode, stack and loop
// under it; directed above).  movep goes to the peripheral registers of
// its every-register corpus; an extension word is an address in $100-$1ff
// (below the program and its data for movem), or an immediate.  r2, r3,
// r6 and r7 start at 0, so -(Rn) reaches the top of X.
//
// The seeds run: the test's own and 1-6 (about half a second each), or
// the one DSP_FUZZ_SEED names, or those DSP_FUZZ_SEEDS lists ("1-80" or
// "3,5,27") for longer runs by hand.
std::vector<uint64_t> ctl_random_seeds() {
    std::vector<uint64_t> seeds;
    if (const char *e = getenv("DSP_FUZZ_SEEDS"); e && *e) {
        for (const char *p = e; *p;) {
            char *end = nullptr;
            const uint64_t a = strtoull(p, &end, 0);
            if (end == p) break;
            uint64_t b = a;
            if (*end == '-') {
                p = end + 1;
                b = strtoull(p, &end, 0);
                if (end == p) b = a;
            }
            for (uint64_t k = a; k <= b && k - a < 100000; k++)
                seeds.push_back(k);
            p = *end == ',' ? end + 1 : end;
        }
        if (!seeds.empty()) return seeds;
    }
    seeds.push_back(fuzz_seed(5801));
    if (!getenv("DSP_FUZZ_SEED"))
        for (uint64_t k = 1; k <= 6; k++)
            seeds.push_back(k);
    return seeds;
}

// One seed's programs: the failures, and whether every class was drawn.
std::vector<std::string> ctl_random_run(uint64_t seed, bool &every_class) {
    fuzz_rng rng(seed);
    const int iterations = fuzz_iterations(16);
    const atlas_family &f = ctl_family();
    const auto movep_form = [](int c) {
        return c == 178 || c == 179 || c == 67 || c == 65 || c == 176 || c == 177 || c == 66 || c == 180;
    };
    const auto left_out = [&](uint32_t w) {
        if (!diff_family_legal(w, 0x100) || (f.reserved && f.reserved(w)) || !pipe_atlas_family_of(w)) return true;
        if (core_insn_check(w, 0, 0, 0) == insn_check_undefined) return true;
        // An address field of mode 6 with a register other than 0 and 4.
        const int c = core_insn_class(w);
        const bool ea = c == 80 || c == 195 || c == 194 || c == 79 || c == 69;
        if (ea && ((w >> 11) & 7) == 6 && (w & 0x300)) return true;
        decoded_insn d{};
        d.opcode = int32_t(w);
        d.ext_word = 0x100;
        uint32_t illegal = 0;
        core_decode_insn_on(d, 0x300, 0, 0x1, &illegal);
        for (int k = 0; k < 4; k++) {
            const insn_operand &o = d.move_operand[k];
            if (o.mode != opm_register) continue;
            if (o.reg == reg_ssh || o.reg == reg_ssl) return true;
            const bool dst = k % 2 == 1;
            if (dst && (o.reg == reg_sr || o.reg == reg_omr || o.reg == reg_la ||
                        o.reg == reg_lc))
                return true;
        }
        return false;
    };
    // The moves at (Rn+xx) and (Rn+xxxx) are drawn from a pool and a generator of their
    // own, one into each program at a place of its own, so that the draws
    // of the other classes stay as they were.
    std::map<int, std::vector<uint32_t>> pool, rel_pool;
    fuzz_rng rel_rng(fuzz_seed(5803));
    for (int k = 0; k < f.class_count; k++) {
        const int cls = f.classes[k];
        if (cls == 151 || cls == 152) {
            for (uint32_t w : diff_family_class_words(cls))
                if (!left_out(w)) rel_pool[cls].push_back(w);
            continue;
        }
        std::vector<uint32_t> words;
        if (cls == 178) words = diff_family_class_words(cls, 0x005f, 0x0045);
        else if (cls == 179) words = diff_family_class_words(cls, 0x005f, 0x0003);
        else if (cls == 67) words = diff_family_class_words(cls, 0x1003f, 0x00024);
        else if (cls == 65) words = diff_family_class_words(cls, 0x0003f, 0x00024);
        else if (cls == 176) words = diff_family_class_words(cls, 0x0003f, 0x00005);
        else if (cls == 177) words = diff_family_class_words(cls, 0x0003f, 0x00023);
        else if (cls == 66) words = diff_family_class_words(cls, 0x0003f, 0x00024);
        else if (cls == 180) words = diff_family_class_words(cls, 0x0003f, 0x00003);
        else words = diff_family_class_words(cls);
        for (uint32_t w : words)
            if (!(w & 0xf00000) && !left_out(w)) pool[cls].push_back(w);
    }
    std::set<int> drawn;
    std::vector<diff_family_case> cases;
    for (int i = 0; i < 4 * iterations; i++) {
        diff_family_case c;
        c.what = "random";
        const int rel_at = int(rel_rng.next() % 7);
        for (int k = 0; k < 7; k++) {
            // (Rn+xxxx) takes a displacement of 0-255 from the extension word.
            if (k == rel_at) drawn.insert(diff_family_draw(c, rel_pool, rel_rng, [](fuzz_rng &r) { return uint32_t(r.next() & 0xff); }));
            if (k == 6) break;
            const int cls = diff_family_draw(c, pool, rng, [](fuzz_rng &r) { return 0x100 | uint32_t(r.next() & 0xff); });
            c.needs_models = c.needs_models || movep_form(cls);
            drawn.insert(cls);
        }
        c.regs = {{reg_r5, {0x150, 0, 0}}, {reg_r1, {0x130, 0, 0}}};
        cases.push_back(c);
    }
    every_class = drawn.size() == pool.size() + rel_pool.size();
    return diff_family_run(cases, diff_full);
}

TEST(CtlFamily, RandomProgramsInFull) {
    for (uint64_t seed : ctl_random_seeds()) {
        bool every_class = false;
        const std::vector<std::string> bad = ctl_random_run(seed, every_class);
        EXPECT_TRUE(every_class) << "seed " << seed << ": every class drawn";
        EXPECT_TRUE(bad.empty()) << "seed " << seed << ":\n" << failures(bad);
    }
}

// A store of sr through movec right behind a store of a data-ALU register
// (a parallel move, (Rn+Nn) or (Rn+xx)): the cycle model writes the word
// twice, first 0 and then sr, where fast mode writes sr once.
TEST(CtlFamily, SrStoredRightBehindADataRegisterStoreWritesOnceInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "behind a post-increment store", .lines = {"nop", "move a0,x:(r6)+", "movec sr,y:(r7)+", "nop"}},
        {.what = "behind an indexed store", .lines = {"nop", "move a0,x:(r6+n6)", "movec sr,y:(r7)+", "nop"}},
        {.what = "behind a displaced store", .lines = {"nop", "move a0,x:(r6+$28)", "movec sr,y:(r7)+", "nop"}},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// lra with an address register right behind an instruction that writes
// that register: the relative address takes the new word (the pipeline
// added the register's old word: lra's register form had no
// address-register interlock).
TEST(CtlFamily, LraBehindAWriteOfItsRegisterInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "lra writes r0, lra reads it", .lines = {"lra r6,r0", "lra r0,a"}},
        {.what = "lua writes r1, lra reads it", .lines = {"lua (r7)+n7,r1", "lra r1,x0"}},
        {.what = "a move writes r2, lra reads it", .lines = {"move #$21,r2", "lra r2,b"}},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

} // namespace
