// The cycle model against fast mode on rep: the atlas over every word of
// the repeat forms, and directed programs of the repeated instructions
// that matter (a one-cycle data-ALU operation, the filter's mac with its
// parallel moves, an instruction with an address step, andi's three steps,
// one that waits for the address register it loads itself, one whose
// data-ALU result the next run moves out), with counts
// from the word and from a register.  Each repetition is a completion at
// the repeated instruction's address, so a program's path counts them.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "core/core_reg.h"
#include "pipeline/pipe_atlas_family.h"
#include "pipeline/sim_mode.h"
#include "tests/pipeline/diff_family.h"

namespace {

const atlas_family &loop_family() { return diff_family_named("loop"); }

std::string failures(const std::vector<std::string> &v) { return diff_family_failures(v); }

// The cases compared at every boundary in lockstep, then run in full: no
// difference either way.
void expect_agreement_in_lockstep_and_full(const std::vector<diff_family_case> &cases) {
    const std::vector<std::string> steps = diff_family_run(cases, diff_lockstep);
    EXPECT_TRUE(steps.empty()) << failures(steps);
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// The completions of a program: its instructions, the repeated one
// `count` times, and the drain.
int path_of(int instructions, int count) {
    return instructions - 1 + count + diff_drain_nops;
}

diff_reg reg(int r, uint32_t v) { return diff_reg{r, {v, 0, 0}}; }

} // namespace

// -- the atlas --

// Every word of rep #xxx and rep S agrees with the instruction-level
// decoder and ends its sequence, in five steps.
TEST(LoopFamilyAtlas, EveryWordAgreesWithTheInstructionDecoder) {
    const diff_family_atlas_result r = diff_family_atlas(loop_family());
    EXPECT_EQ(r.check.differing, 0u) << diff_family_atlas_text(r.check);
    EXPECT_EQ(r.check.unended, 0u);
    EXPECT_GE(r.check.checked, 4096u);
    // The five steps run through states S0, S1, S2, S1+S2 and S5.
    std::set<uint32_t> kinds;
    for (uint32_t s : r.states)
        kinds.insert(s & 0x27);
    for (uint32_t k : {0x01u, 0x02u, 0x04u, 0x06u, 0x20u})
        EXPECT_TRUE(kinds.count(k)) << std::hex << k;
}

// -- directed programs --

// rep of one-word instructions, in full (lc is back at its old value in
// the pipeline's register file too): counts from the word and from a
// register, the repeated instruction of each timing kind.
TEST(LoopFamily, RepeatedInstructionsInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "inc three times", .lines = {"rep #3", "inc a", "inc b"}, .path = path_of(3, 3)},
        {.what = "a count of one", .lines = {"rep #1", "inc a", "dec b"}, .path = path_of(3, 1)},
        {.what = "the 12-bit immediate", .lines = {"rep #$103", "inc a"}, .path = path_of(2, 0x103)},
        {.what = "the filter's mac with its moves",
         .lines = {"rep #8", "mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0", "move a,x:$40"},
         .path = path_of(3, 8)},
        {.what = "lc restored for the instruction after",
         .lines = {"movec #$21,lc", "rep #4", "asl a", "movec lc,x1", "move x1,b"},
         .path = path_of(5, 4)},
        {.what = "a count from x0",
         .lines = {"move #>5,x0", "nop", "rep x0", "dec a"},
         .path = path_of(4, 5)},
        {.what = "a count from r2", .lines = {"rep r2", "add x1,b"}, .regs = {reg(reg_r2, 6)},
         .path = path_of(2, 6)},
        {.what = "a count from lc itself",
         .lines = {"movec #7,lc", "nop", "rep lc", "inc b", "movec lc,y1"},
         .path = path_of(5, 7)},
        {.what = "back to back",
         .lines = {"rep #2", "inc a", "rep #3", "dec b", "inc a"},
         .path = path_of(5, 2) + 2},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// rep of instructions that take more than a cycle or wait: an indexed
// address step (two cycles), andi's and ori's three steps, a move that loads the
// address register the next run addresses through (the interlock holds
// each run), and a data-ALU result moved out by the next run.
TEST(LoopFamily, RepeatedLongAndHeldInstructionsInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "an indexed address step", .lines = {"rep #3", "move x:(r1+n1),a", "inc b"},
         .regs = {reg(reg_n1, 2)}, .path = path_of(3, 3)},
        {.what = "andi's three steps", .lines = {"rep #3", "andi #$fe,ccr", "inc b"},
         .path = path_of(3, 3)},
        {.what = "ori into omr", .lines = {"rep #2", "ori #$01,omr", "inc b"}, .path = path_of(3, 2)},
        {.what = "the address register loaded by itself",
         .lines = {"rep #4", "move x:(r1)+,r1", "inc b"}, .path = path_of(3, 4)},
        {.what = "the accumulator moved out by the next run",
         .lines = {"rep #4", "add x0,a a,x:(r0)+", "inc b"}, .path = path_of(3, 4)},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// Two-word instructions with a small value in the extension word (one that
// decodes as an illegal word): the step after each finds the pc past the
// word, alone and repeated.
TEST(LoopFamily, ExtensionWordsAreNotRunAsInstructions) {
    const std::vector<diff_family_case> cases = {
        {.what = "a long immediate into y1", .lines = {"move #>5,y1", "nop"}},
        {.what = "long immediates back to back",
         .lines = {"move #>5,y1", "move #>1,x0", "move #>7,r2", "inc a"}},
        {.what = "an absolute address", .lines = {"move x:$0005,a", "nop"}},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// rep and do with a count from X or Y memory: the program stores the
// count first, then reads it through an address register (the register
// updated as the form says) or at a short absolute address; lc is back
// at its old value after the repeat, the loop's entries are popped at its
// end, and the register read after shows the update.
TEST(LoopFamily, CountsFromMemoryInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "rep x:(r0)+",
         .lines = {"move #>3,x1", "move x1,x:(r0)", "rep x:(r0)+", "inc a", "movec r0,r3"},
         .path = path_of(5, 3)},
        {.what = "rep y:(r4)",
         .lines = {"move #>4,y1", "move y1,y:(r4)", "rep y:(r4)", "dec b", "inc a"},
         .path = path_of(5, 4)},
        {.what = "rep x:(r1)-n1, lc restored",
         .lines = {"movec #$21,lc", "move #>2,x1", "move x1,x:(r1)", "rep x:(r1)-n1", "asl a", "movec lc,x0",
                   "movec r1,r2"},
         .regs = {reg(reg_n1, 3)}, .path = path_of(7, 2)},
        {.what = "rep x:$12",
         .lines = {"move #>5,x1", "move x1,x:$12", "rep x:$12", "inc b", "nop"}, .path = path_of(5, 5)},
        {.what = "rep y:$3f",
         .lines = {"move #>2,y1", "move y1,y:$3f", "rep y:$3f", "inc b", "nop"}, .path = path_of(5, 2)},
        {.what = "do x:(r0)+",
         .lines = {"move #>3,x1", "move x1,x:(r0)", "do x:(r0)+,$47", "inc a", "dec b", "movec r0,r3"},
         .path = 3 + 3 * 2 + 1 + diff_drain_nops},
        {.what = "do y:(r5)-, lc and la pushed and back",
         .lines = {"movec #$17,lc", "move #>2,y1", "move y1,y:(r5)", "do y:(r5)-,$48", "inc a", "dec b",
                   "movec lc,x0", "movec la,x1", "movec r5,r6"},
         .regs = {reg(reg_r5, 0x80)}, .path = 4 + 2 * 2 + 3 + diff_drain_nops},
        {.what = "do x:$20, a loop of one word",
         .lines = {"move #>4,x1", "move x1,x:$20", "do x:$20,$46", "inc a", "dec b"},
         .path = 3 + 4 + 1 + diff_drain_nops},
        {.what = "do y:(r4)+n4 nested in do #2",
         .lines = {"move #>3,y1", "move y1,y:(r4)", "do #2,$4a", "do y:(r4)+n4,$49", "inc a", "dec b", "asl a", "nop"},
         .regs = {reg(reg_n4, 0)}, .path = 3 + 2 * (1 + 3 * 2 + 1) + 1 + diff_drain_nops},
        {.what = "the count stored right before",
         .lines = {"move #>2,x1", "move x1,x:(r0)", "rep x:(r0)", "inc a", "move x1,x:(r0)", "do x:(r0),$4a",
                   "inc a", "dec b", "nop"},
         .path = 7 + 2 * 2 + 1 + diff_drain_nops},
        {.what = "the address register loaded right before",
         .lines = {"move #>3,x1", "move x1,x:$21", "move #$21,r2", "rep x:(r2)+", "inc a", "movec r2,r3"},
         .path = path_of(6, 3)},
    };
    expect_agreement_in_lockstep_and_full(cases);
}

// rep and do with a count from memory through (Rn+Nn) or -(Rn): an address
// step forms the address first (one cycle more), the read and the loop's
// own steps follow.  -(Rn) leaves the register decremented, (Rn+Nn) leaves
// it as it was; registers of both address units, a modulo buffer that
// wraps, an address or offset register loaded right before (the
// interlock holds the address step), a count of 0 and a nested do.
TEST(LoopFamily, CountsThroughAnAddressStepInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "rep x:(r0+n0), r0 kept",
         .lines = {"move #>3,x1", "move x1,x:(r0+n0)", "rep x:(r0+n0)", "inc a", "move r0,r3"},
         .regs = {reg(reg_n0, 2)}, .path = path_of(5, 3)},
        {.what = "rep y:-(r4), r4 decremented",
         .lines = {"move #>4,y1", "move y1,y:(r5)", "rep y:-(r4)", "dec b", "move r4,r6"},
         .regs = {reg(reg_r4, 0x21), reg(reg_r5, 0x20)}, .path = path_of(5, 4)},
        {.what = "rep x:(r5+n5), lc restored",
         .lines = {"movec #$21,lc", "move #>2,x1", "move x1,x:(r5+n5)", "rep x:(r5+n5)", "asl a", "movec lc,x0",
                   "move r5,r2"},
         .regs = {reg(reg_n5, 3)}, .path = path_of(7, 2)},
        {.what = "rep y:(r2+n2) with a negative offset",
         .lines = {"move #>2,y1", "move y1,y:$1e", "rep y:(r2+n2)", "inc b", "nop"},
         .regs = {reg(reg_r2, 0x20), reg(reg_n2, 0xfffffe)}, .path = path_of(5, 2)},
        {.what = "rep x:-(r1) wrapping in a modulo buffer",
         .lines = {"move #>3,x1", "move x1,x:$23", "rep x:-(r1)", "inc b", "move r1,r2"},
         .regs = {reg(reg_r1, 0x20), reg(reg_m1, 3)}, .path = path_of(5, 3)},
        {.what = "rep x:-(r2), r2 loaded right before",
         .lines = {"move #>2,x1", "move x1,x:$20", "move #$21,r2", "rep x:-(r2)", "inc a", "move r2,r3"},
         .path = path_of(6, 2)},
        {.what = "rep x:(r3+n3), n3 loaded right before",
         .lines = {"move #>3,x1", "move x1,x:$24", "move #$20,r3", "move #4,n3", "rep x:(r3+n3)", "inc b", "nop"},
         .path = path_of(7, 3)},
        {.what = "rep of a memory word of 0 through (r0+n0)",
         .lines = {"move #0,x1", "move x1,x:(r0+n0)", "rep x:(r0+n0)", "inc a", "inc b", "move r0,r3"},
         .regs = {reg(reg_n0, 1)}, .path = 5 + diff_drain_nops},
        {.what = "do x:(r0+n0)",
         .lines = {"move #>3,x1", "move x1,x:(r0+n0)", "do x:(r0+n0),$47", "inc a", "dec b", "move r0,r3"},
         .regs = {reg(reg_n0, 1)}, .path = 3 + 3 * 2 + 1 + diff_drain_nops},
        {.what = "do y:-(r6), lc and la pushed and back",
         .lines = {"movec #$17,lc", "move #>2,y1", "move y1,y:(r5)", "do y:-(r6),$48", "inc a", "dec b",
                   "movec lc,x0", "movec la,x1", "move r6,r7"},
         .regs = {reg(reg_r5, 0x80), reg(reg_r6, 0x81)}, .path = 4 + 2 * 2 + 3 + diff_drain_nops},
        {.what = "do x:(r4+n4) nested in do #2, a loop of one word",
         .lines = {"move #>3,x1", "move x1,x:(r4+n4)", "do #2,$49", "do x:(r4+n4),$48", "inc a", "dec b", "nop"},
         .regs = {reg(reg_n4, 2)}, .path = 3 + 2 * (1 + 3 + 1) + 1 + diff_drain_nops},
        {.what = "do y:-(r1) with r1 loaded right before, a count of 0",
         .lines = {"move #0,y1", "move y1,y:$2f", "move #$30,r1", "do y:-(r1),$47", "inc a", "dec b", "move r1,r2",
                   "movec sp,r4"},
         .path = 4 + 2 + diff_drain_nops},
    };
    expect_agreement_in_lockstep_and_full(cases);
}

// rep and do with a count at a mode-6 field (a long absolute address or
// an immediate): do would need a word for the count's address and one for
// its loop address, and the legality check refuses every such word, rep's
// too.  Fast mode runs the word as a one-word nop and the word after it
// (here inc a) as the next instruction; the cycle model does the same in
// one cycle, lc and la untouched and nothing pushed.  Both spaces, each
// register field, alone, repeated by rep, and as the last word of a loop.
TEST(LoopFamily, RefusedCountsAtAModeSixFieldRunAsNopInFull) {
    constexpr uint32_t inc_a = 0x000008, inc_b = 0x000009, nop = 0x000000;
    constexpr uint32_t rep_3 = 0x0603a0, do_2_at_44 = 0x060280;
    const std::vector<diff_reg> regs = {reg(reg_lc, 0x21), reg(reg_la, 0x77)};
    std::vector<diff_family_case> cases;
    for (uint32_t op : {0x064020u, 0x064000u}) // rep, do
        for (uint32_t field : {0x3000u, 0x3140u, 0x3400u, 0x3740u}) {
            const uint32_t w = op | field;
            char what[48];
            snprintf(what, sizeof what, "$%06x", w);
            // inc a stands where the count's address (or do's loop
            // address) would be.
            cases.push_back({.what = what, .words = {w, inc_a, inc_b, inc_a}, .instructions = 4, .regs = regs});
        }
    cases.push_back({.what = "repeated", .words = {rep_3, 0x067060, inc_a, inc_b}, .instructions = 4, .regs = regs,
                     .path = 1 + 3 + 2 + diff_drain_nops});
    cases.push_back({.what = "a loop's last word", .words = {do_2_at_44, 0x000043, nop, 0x067400, inc_a, inc_b},
                     .instructions = 5, .regs = regs, .path = 1 + 2 * 2 + 2 + diff_drain_nops});
    expect_agreement_in_lockstep_and_full(cases);
}

// The loop family's timing rows as mode 0 measures them, each completion
// to the next (no stall report): rep, do with every kind of count and
// brkcc taken or not take 5 cycles, do forever 4; a loop's turn costs
// nothing beyond its body (the body's words complete one a cycle across
// the turn); each run of a repeated instruction takes that instruction's
// own count (andi 3, a two-word move 2).
TEST(LoopFamily, TimingRowsMeasuredInFull) {
    struct row {
        diff_family_case c;
        std::vector<int> cycles;
    };
    const row rows[] = {
        {{.what = "rep #3 of inc a", .lines = {"rep #3", "inc a", "asl b"}, .path = path_of(3, 3)}, {5, 1, 1, 1, 1}},
        {{.what = "rep of a register count", .lines = {"rep r2", "inc a", "asl b"}, .regs = {reg(reg_r2, 2)},
          .path = path_of(3, 2)},
         {5, 1, 1, 1}},
        {{.what = "rep of andi", .lines = {"andi #$fe,ccr", "rep #2", "andi #$fe,ccr", "inc b"},
          .path = 2 + 2 + 1 + diff_drain_nops},
         {3, 5, 3, 3, 1}},
        {{.what = "rep of a two-word move", .lines = {"rep #2", "move #>5,y1", "inc a"}, .path = path_of(3, 2)},
         {5, 2, 2, 1}},
        {{.what = "rep x:(r0)", .lines = {"move #>2,x1", "nop", "move x1,x:(r0)", "nop", "rep x:(r0)", "inc a", "asl b"},
          .path = path_of(7, 2)},
         {-1, 1, 1, 1, 5, 1, 1, 1}},
        {{.what = "do #2, two turns of two words", .lines = {"do #2,$44", "inc a", "asl b", "nop"},
          .path = 1 + 2 * 2 + 1 + diff_drain_nops},
         {5, 1, 1, 1, 1, 1}},
        {{.what = "do r2", .lines = {"do r2,$44", "inc a", "asl b", "nop"}, .regs = {reg(reg_r2, 2)},
          .path = 1 + 2 * 2 + 1 + diff_drain_nops},
         {5, 1, 1, 1, 1, 1}},
        {{.what = "do y:$21, a loop of one word",
          .lines = {"move #>3,y1", "nop", "move y1,y:$21", "nop", "do y:$21,$47", "inc a", "asl b"},
          .path = 5 + 3 + 1 + diff_drain_nops},
         {-1, 1, 1, 1, 5, 1, 1, 1, 1}},
        {{.what = "do forever left by enddo", .lines = {"do forever,$45", "inc a", "enddo", "asl b", "nop"},
          .path = 5 + diff_drain_nops},
         {4, 1, -1, 1, 1}},
        {{.what = "brkcs taken in the first turn",
          .lines = {"do #3,$44", "ori #$01,ccr", "brkcs", "movec lc,r3", "movec sp,r4"},
          .path = 1 + 2 + 2 + diff_drain_nops},
         {5, 3, 5, 1}},
        {{.what = "brkcs never taken",
          .lines = {"do #3,$44", "andi #$fe,ccr", "brkcs", "movec lc,r3", "movec sp,r4"},
          .path = 1 + 3 * 2 + 2 + diff_drain_nops},
         {5, 3, 5, 3, 5, 3, 5}},
    };
    for (const row &r : rows) {
        const std::vector<std::string> bad = diff_family_measured(r.c, r.cycles);
        EXPECT_TRUE(bad.empty()) << failures(bad);
    }
}

// rep and do with a register count whose code names no register (and do
// of ssh, which would pop): the legality check refuses them, and fast
// mode runs the word as a one-word nop in one cycle (the word after it,
// here inc a, runs next), lc, la and the stack untouched.  Every such
// code of both.  Decode takes every refused word as nop, as it takes it.
TEST(LoopFamily, RefusedRegisterCountsRunAsNopInFull) {
    std::vector<diff_family_case> cases;
    for (uint32_t op : {0x06c020u, 0x06c000u}) // rep S, do S
        for (uint32_t code = 0; code < 64; code++) {
            const uint32_t w = op | code << 8;
            if (diff_family_legal(w)) continue;
            char what[32];
            snprintf(what, sizeof what, "$%06x", w);
            cases.push_back({.what = what, .words = {w, 0x000008, 0x000009, 0x000008}, .instructions = 4,
                             .regs = {reg(reg_lc, 0x21), reg(reg_la, 0x77), reg(reg_r1, 0x33)}});
        }
    EXPECT_EQ(cases.size(), 35u); // 17 codes of each, and do ssh
    expect_agreement_in_lockstep_and_full(cases);
}

// A count of 0: rep skips the next instruction, both words of a two-word
// one, and do skips its loop (nothing pushed, la and lc as they were),
// with the count from the word, a register and memory; the skip takes no
// cycle beyond rep's or do's own.
TEST(LoopFamily, CountOfZeroInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "rep #0", .lines = {"rep #0", "inc a", "inc b"}, .path = path_of(3, 0)},
        {.what = "rep #0 before a two-word instruction",
         .lines = {"rep #0", "move #>5,y1", "inc b", "movec lc,r3"}, .path = 3 + diff_drain_nops},
        {.what = "rep of a register holding 0", .lines = {"rep r2", "inc a", "inc b", "movec lc,r3"},
         .regs = {reg(reg_r2, 0), reg(reg_lc, 0x12)}, .path = 3 + diff_drain_nops},
        {.what = "rep of a memory word of 0",
         .lines = {"move #0,x1", "move x1,x:(r0)", "rep x:(r0)+", "inc a", "inc b", "movec r0,r3"},
         .path = 5 + diff_drain_nops},
        {.what = "rep #0 then rep #2", .lines = {"rep #0", "asl a", "rep #2", "inc a", "dec b"},
         .path = 1 + 1 + 2 + 1 + diff_drain_nops},
        {.what = "rep #0 in a loop's body",
         .lines = {"do #2,$46", "inc b", "rep #0", "inc a", "dec b", "nop"},
         .path = 1 + 2 * 3 + 1 + diff_drain_nops},
        {.what = "do #0", .lines = {"do #0,$44", "inc a", "dec b", "asl a", "movec la,r3", "movec sp,r4"},
         .path = 1 + 3 + diff_drain_nops},
        {.what = "do of a register holding 0, a loop of one word",
         .lines = {"do r2,$43", "inc a", "dec b", "movec lc,r3", "movec sr,r4"},
         .regs = {reg(reg_r2, 0)}, .path = 1 + 3 + diff_drain_nops},
        {.what = "do of a memory word of 0 inside a loop",
         .lines = {"move #0,y1", "move y1,y:$21", "do #2,$49", "do y:$21,$48", "inc a", "dec b", "nop",
                   "asl b", "nop"},
         .path = 2 + 1 + 2 * 2 + 1 + diff_drain_nops},
    };
    expect_agreement_in_lockstep_and_full(cases);
}

// rep of a two-word instruction: every run takes the same extension word
// (an immediate or an absolute address), and the program goes on past
// both words after the last run; the count from the word and from a
// register, a count of one, and the repeat as a loop's last instruction.
TEST(LoopFamily, RepeatOfATwoWordInstructionInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "a long immediate repeated", .lines = {"rep #3", "move #>5,y1", "inc b"},
         .path = path_of(3, 3)},
        {.what = "a count of one", .lines = {"rep #1", "move #>7,x1", "inc b", "move x1,a"},
         .path = path_of(4, 1)},
        {.what = "an absolute address read each run",
         .lines = {"move #>9,x1", "move x1,x:$0030", "rep r2", "add x0,a x:$0030,x0", "inc b"},
         .regs = {reg(reg_r2, 4)}, .path = path_of(5, 4)},
        {.what = "an absolute address written each run",
         .lines = {"rep #2", "move a,y:$0031", "inc a", "move y:$0031,b"}, .path = path_of(4, 2)},
        {.what = "at a loop's end",
         .lines = {"do #2,$46", "inc a", "rep #3", "move #>$12,x0", "dec b", "movec lc,r3"},
         .path = 1 + 2 * (1 + 1 + 3) + 2 + diff_drain_nops},
    };
    expect_agreement_in_lockstep_and_full(cases);
}

// -- the system stack --

// movec into ssh pushes (sp and sc count up, the word goes into the new
// top entry), out of ssh pops, ssl is read and written at the top entry
// without moving sp; in full, so the pipeline's own stack and sp, sc
// agree with the registers after the drain.
TEST(LoopFamily, SystemStackPushesAndPopsInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "push then pop", .lines = {"movec x1,ssh", "nop", "movec ssh,r3"}},
        {.what = "push, write ssl, read both",
         .lines = {"movec x1,ssh", "movec y1,ssl", "nop", "movec ssl,r4", "movec ssh,r5"}},
        {.what = "two pushes, two pops",
         .lines = {"movec x1,ssh", "movec y1,ssh", "nop", "movec ssh,a1", "movec ssh,b1"}},
        {.what = "pushes from a short immediate and an address register",
         .lines = {"movec #$2a,ssh", "movec r0,ssh", "nop", "nop", "movec ssh,n1", "nop", "nop",
                   "movec ssh,n2"}},
        {.what = "sp read after pushes",
         .lines = {"movec x1,ssh", "movec y1,ssh", "nop", "nop", "movec sp,r6", "movec sc,r7",
                   "movec ssh,x0", "nop", "nop", "movec sp,y0"}},
        {.what = "pushes of accumulators limited to either bound and of a 24-bit word, 16 bits kept",
         .lines = {"move #>$80,a2", "move #>$7f,b2", "movec a,ssh", "movec b,ssh", "movec x1,ssh",
                   "movec x1,ssl", "nop", "movec ssh,r3", "movec ssh,r4"}},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// A pop right behind its push: the read of ssh comes a cycle before the
// write of the move ahead, so the pop waits for that push and is made with
// it (sp, sc and the entries of the pipeline's own stack agree with the
// registers after the drain).
TEST(LoopFamily, PopRightBehindItsPush) {
    const std::vector<diff_family_case> cases = {
        {.what = "a pop right after its push", .lines = {"movec x1,ssh", "movec ssh,r3"}},
        {.what = "pops right after pushes",
         .lines = {"movec #$2a,ssh", "movec r0,ssh", "movec ssh,n1", "movec ssh,n2"}},
        {.what = "push, pop, push, pop",
         .lines = {"movec x1,ssh", "movec ssh,r3", "movec y1,ssh", "movec ssh,r4"}},
    };
    expect_agreement_in_lockstep_and_full(cases);
}

// Pops behind pushes with more between: three pushes back to back and
// then their pops (the first pop reads the entry of the last push, whose
// write is still a cycle away), and a write of ssl between a push and the
// pop right behind it (the pop is made with the push, and the ssl write
// that lands a cycle later still writes the popped entry, as it comes
// before the pop in the program).
TEST(LoopFamily, PopsBehindPushesWithMoreBetween) {
    const std::vector<diff_family_case> cases = {
        {.what = "three deep and back",
         .lines = {"movec x1,ssh", "movec y1,ssh", "movec r0,ssh", "movec ssh,a1", "movec ssh,b1",
                   "movec ssh,r5"}},
        {.what = "ssl written between",
         .lines = {"movec x1,ssh", "movec y1,ssl", "movec ssh,r3", "movec sp,r6"}},
        {.what = "ssl written between, then read",
         .lines = {"movec x1,ssh", "movec y1,ssl", "movec ssl,r4", "movec ssh,r3", "movec sp,r6"}},
        {.what = "ssl written between two pushes and their pops",
         .lines = {"movec x1,ssh", "movec y1,ssh", "movec r0,ssl", "movec ssh,a1", "movec ssh,b1"}},
        {.what = "ssl written right after the pop (the top under the push)",
         .lines = {"movec x1,ssh", "movec y1,ssh", "movec ssh,r3", "movec r0,ssl", "movec ssl,r4", "movec ssh,r5"}},
        {.what = "ssl written between, a nop before the pop",
         .lines = {"movec x1,ssh", "movec y1,ssl", "nop", "movec ssh,r3", "movec ssl,r4"}},
    };
    expect_agreement_in_lockstep_and_full(cases);
}

// -- hardware loops --

// do with a count from the word and from a register: the body runs lc
// times, la and lc come back from the stack at the end, the loop flag
// drops; in full, so the pipeline's own stack, la, lc and sr agree.
TEST(LoopFamily, DoLoopsInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "three runs of two", .lines = {"do #3,$44", "inc a", "dec b", "nop"},
         .path = 1 + 3 * 2 + 1 + diff_drain_nops},
        {.what = "a count from x0", .lines = {"move #>4,x0", "nop", "do x0,$47", "inc a", "dec b", "nop"},
         .path = 3 + 4 * 2 + 1 + diff_drain_nops},
        {.what = "a count from r2", .lines = {"do r2,$45", "inc a", "add x1,b", "asl a", "nop"},
         .regs = {reg(reg_r2, 2)}, .path = 1 + 2 * 3 + 1 + diff_drain_nops},
        {.what = "the filter's loop",
         .lines = {"do #4,$48", "move x:(r1)+,x0", "clr a x:(r0)+,x0 y:(r4)+,y0", "rep #3",
                   "mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0", "macr x0,y0,a (r0)-", "move a,y:(r5)+", "nop"},
         .path = 1 + 4 * 8 + 1 + diff_drain_nops},
        {.what = "a two-word instruction last", .lines = {"do #3,$45", "inc a", "move #>$12,x1", "nop"},
         .path = 1 + 3 * 2 + 1 + diff_drain_nops},
        {.what = "a loop of one word", .lines = {"do #4,$43", "inc a", "dec b", "nop"},
         .path = 1 + 4 + 2 + diff_drain_nops},
        {.what = "a loop of one word run once", .lines = {"do #1,$43", "inc a", "dec b", "nop"},
         .path = 1 + 1 + 2 + diff_drain_nops},
        {.what = "a loop of one word with a parallel move",
         .lines = {"do #3,$43", "add x0,a x:(r0)+,x0 a,y:(r4)+", "dec b", "nop"},
         .path = 1 + 3 + 2 + diff_drain_nops},
        {.what = "a jump out as the loop's last word (lc counts down, the loop stays)",
         .lines = {"do #3,$44", "inc a", "jmp $46", "nop", "nop", "nop", "dec b", "nop"},
         .path = 1 + 2 + 2 + diff_drain_nops},
        {.what = "a conditional jump taken inside the body",
         .lines = {"do #3,$47", "inc a", "jcc $45", "dec b", "asl a", "add x1,b", "nop"},
         .regs = {diff_reg{reg_sr, {0x300, 0, 0}}}, .path = 1 + 3 * 4 + 1 + diff_drain_nops},
        {.what = "a conditional jump taken to the loop's last word",
         .lines = {"do #3,$46", "inc a", "jcc $45", "dec b", "asl a", "nop"},
         .regs = {diff_reg{reg_sr, {0x300, 0, 0}}}, .path = 1 + 3 * 3 + 1 + diff_drain_nops},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// A conditional jump whose condition fails goes on after the words it kept
// behind it; when those reach the loop's last word the fetch must still
// turn back there (the cycle model once left the loop after such a turn).
TEST(LoopFamily, UntakenConditionalJumpsNearTheLoopsEndInFull) {
    const diff_reg carry_clear = {reg_sr, {0x300, 0, 0}};
    const std::vector<diff_family_case> cases = {
        {.what = "to the last word, two words before it",
         .lines = {"do #3,$46", "inc a", "jcs $45", "dec b", "asl a", "nop"},
         .regs = {carry_clear}, .path = 1 + 3 * 4 + 1 + diff_drain_nops},
        {.what = "a loop run once",
         .lines = {"do #1,$46", "inc a", "jcs $45", "dec b", "asl a", "nop"},
         .regs = {carry_clear}, .path = 1 + 4 + 1 + diff_drain_nops},
        {.what = "a two-word jump",
         .lines = {"do #3,$47", "inc a", "jcs >$46", "dec b", "asl a", "nop"},
         .regs = {carry_clear}, .path = 1 + 3 * 4 + 1 + diff_drain_nops},
        {.what = "a conditional call",
         .lines = {"do #3,$46", "inc a", "jscs $45", "dec b", "asl a", "nop"},
         .regs = {carry_clear}, .path = 1 + 3 * 4 + 1 + diff_drain_nops},
        {.what = "taken and not taken in turn",
         .lines = {"move #>5,a1", "nop", "do #4,$49", "lsr a", "jcs $48", "dec b", "asl b", "nop"},
         .path = 3 + 2 * 3 + 2 * 4 + 1 + diff_drain_nops},
        {.what = "in an inner loop",
         .lines = {"do #2,$49", "do #3,$48", "inc a", "jcs $47", "dec b", "asl a", "nop", "nop"},
         .regs = {carry_clear}, .path = 1 + 2 * (1 + 3 * 4 + 1) + 1 + diff_drain_nops},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// The words a failed conditional jump kept behind it have already crossed
// the loop's last word (the jump right before it or at it): the turn the
// fetch began on them still counts after the jump's target fetch was
// flushed (the cycle model once ran one turn more), and a crossing on the
// last turn leaves the loop.
TEST(LoopFamily, UntakenConditionalJumpsWhoseKeptWordsTurnInFull) {
    const diff_reg carry_clear = {reg_sr, {0x300, 0, 0}};
    const std::vector<diff_family_case> cases = {
        {.what = "right before the last word",
         .lines = {"do #3,$45", "inc a", "jcs $40", "asl a", "dec b", "nop"},
         .regs = {carry_clear}, .path = 1 + 3 * 3 + 2 + diff_drain_nops},
        {.what = "the last word itself",
         .lines = {"do #3,$44", "inc a", "jcs $40", "dec b", "nop"},
         .regs = {carry_clear}, .path = 1 + 3 * 2 + 2 + diff_drain_nops},
        {.what = "a two-word jump right before the last word",
         .lines = {"do #3,$46", "inc a", "jcs >$40", "asl a", "dec b", "nop"},
         .regs = {carry_clear}, .path = 1 + 3 * 3 + 2 + diff_drain_nops},
        {.what = "a two-word jump ending at the last word",
         .lines = {"do #3,$45", "inc a", "jcs >$40", "dec b", "nop"},
         .regs = {carry_clear}, .path = 1 + 3 * 2 + 2 + diff_drain_nops},
        {.what = "the last word of a loop run once",
         .lines = {"do #1,$44", "inc a", "jcs $40", "dec b", "nop"},
         .regs = {carry_clear}, .path = 1 + 2 + 2 + diff_drain_nops},
        {.what = "an inner loop's last word, the outer one's right after",
         .lines = {"do #2,$47", "do #3,$46", "inc a", "jcs $40", "asl b", "dec b", "nop"},
         .regs = {carry_clear}, .path = 1 + 2 * (1 + 3 * 2 + 1) + 2 + diff_drain_nops},
        {.what = "an inner loop's last turn, the words kept ending at the outer la",
         .lines = {"do #2,$48", "do #3,$47", "jcs >$46", "inc a", "add x0,a", "nop"},
         .regs = {carry_clear}, .path = 1 + 2 * (1 + 3 * 2 + 1) + 1 + diff_drain_nops},
        {.what = "a conditional call at the last word",
         .lines = {"do #3,$44", "inc a", "jscs $40", "dec b", "nop"},
         .regs = {carry_clear}, .path = 1 + 3 * 2 + 2 + diff_drain_nops},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}


// The words a failed conditional jump kept behind it cross an outer loop's
// last word other than as the last word kept: the first kept word is the
// outer la (the inner loop left at the jump's own word), or both loops end
// on one word that the kept words reach or the jump itself ends at.
TEST(LoopFamily, UntakenConditionalJumpsWhoseKeptWordsCrossAnOuterLaInFull) {
    const diff_reg carry_clear = {reg_sr, {0x300, 0, 0}};
    const std::vector<diff_family_case> cases = {
        {.what = "the jump at the inner la, the first word kept at the outer la",
         .lines = {"do #2,$47", "do #3,$46", "inc a", "jcs $40", "asl b", "nop"},
         .regs = {carry_clear}, .path = 1 + 2 * (1 + 3 * 2 + 1) + 1 + diff_drain_nops},
        {.what = "a two-word jump at the inner la, the first word kept at the outer la",
         .lines = {"do #2,$48", "do #3,$47", "inc a", "jcs >$40", "asl b", "nop"},
         .regs = {carry_clear}, .path = 1 + 2 * (1 + 3 * 2 + 1) + 1 + diff_drain_nops},
        {.what = "both loops ending on the first word kept",
         .lines = {"do #2,$46", "do #3,$46", "jcs $40", "inc a", "nop"},
         .regs = {carry_clear}, .path = 1 + 2 * (1 + 3 * 2) + 1 + diff_drain_nops},
        {.what = "both loops ending on the jump's own word",
         .lines = {"do #2,$46", "do #3,$46", "inc a", "jcs $40", "nop"},
         .regs = {carry_clear}, .path = 1 + 2 * (1 + 3 * 2) + 1 + diff_drain_nops},
        {.what = "three loops, the middle la first kept, the outer la last kept",
         .lines = {"do #2,$4a", "do #2,$49", "do #2,$48", "inc a", "jcs $40", "asl b", "dec b", "nop"},
         .regs = {carry_clear},
         .path = 1 + 2 * (1 + 2 * (1 + 2 * 2 + 1) + 1) + 1 + diff_drain_nops},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// Moves through ssh next to a loop's own pushes and pops: a push right
// before do, a pop right after the loop ends, sp and the top entry read in
// the body, and a push and its pop inside the body, the pop landing in the
// very cycle of the loop's end (it comes first: the loop's entries are
// under the pushed one); sp, sc, la, lc and every entry agree after the
// drain.
TEST(LoopFamily, StackMovesBesideALoopsPushesInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "a push right before do",
         .lines = {"movec x1,ssh", "do #2,$45", "inc a", "dec b", "movec ssh,r3", "nop"},
         .path = 2 + 2 * 2 + 2 + diff_drain_nops},
        {.what = "a push, a nop, then do",
         .lines = {"movec x1,ssh", "nop", "do #2,$46", "inc a", "dec b", "movec ssh,r3", "nop"},
         .path = 3 + 2 * 2 + 2 + diff_drain_nops},
        {.what = "a pop right after the loop ends",
         .lines = {"movec x1,ssh", "nop", "nop", "do #2,$47", "inc a", "dec b", "movec ssh,r3", "movec sp,r4"},
         .path = 4 + 2 * 2 + 2 + diff_drain_nops},
        {.what = "sp and the top entry read inside the body",
         .lines = {"do #2,$44", "movec sp,r3", "movec ssl,r4", "nop"},
         .path = 1 + 2 * 2 + 1 + diff_drain_nops},
        {.what = "a push inside the body and its pop before la",
         .lines = {"do #2,$46", "movec x1,ssh", "inc a", "movec ssh,r3", "dec b", "nop"},
         .path = 1 + 2 * 4 + 1 + diff_drain_nops},
        {.what = "a pop alone in the cycle of the loop's end",
         .lines = {"do #2,$47", "movec x1,ssh", "nop", "nop", "movec ssh,r3", "inc a", "movec sp,r4"},
         .path = 1 + 2 * 5 + 1 + diff_drain_nops},
        {.what = "a pop alone in the cycle of the loop's end, lc from the stack after",
         .lines = {"do #3,$46", "movec x1,ssh", "nop", "movec ssh,r3", "inc a", "movec lc,r4", "movec sp,r5"},
         .path = 1 + 3 * 4 + 2 + diff_drain_nops},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}


// A pop of ssh as the loop's last instruction, of a word the body pushed:
// the pop is made before the loop goes back, so the loop goes back to its
// own start (under the popped word), not to the pushed word; and on the
// last turn before the loop's end, which so pops the loop's own entries
// (la, lc back as they were).  Pushed early in the body, right before la
// (the pop waits for that push), and with three turns (the loop's end
// falls in the cycle of the push).
namespace {
std::vector<diff_family_case> pop_at_la_cases() {
    return {
        {.what = "pushed first in the body",
         .lines = {"do #3,$45", "movec x1,ssh", "inc a", "movec ssh,r3", "dec b", "movec sp,r4"},
         .path = 1 + 3 * 3 + 2 + diff_drain_nops},
        {.what = "pushed right before la",
         .lines = {"do #2,$45", "inc a", "movec y1,ssh", "movec ssh,n2", "dec b", "movec ssh,r5"},
         .path = 1 + 2 * 3 + 2 + diff_drain_nops},
        {.what = "a pushed address register, three turns",
         .lines = {"do #3,$46", "movec r1,ssh", "inc a", "asl b", "movec ssh,r6", "nop", "movec la,r4"},
         .path = 1 + 3 * 4 + 2 + diff_drain_nops},
        {.what = "lc, la and sp read right after the loop",
         .lines = {"movec #$21,lc", "do #2,$46", "movec x1,ssh", "inc a", "movec ssh,r3", "movec lc,r4", "movec la,r5",
                   "movec sp,r6"},
         .path = 2 + 2 * 3 + 3 + diff_drain_nops},
        {.what = "popped into X memory",
         .lines = {"do #2,$45", "movec r2,ssh", "inc a", "movec ssh,x:(r0)+", "dec b", "movec sp,r4"},
         .path = 1 + 2 * 3 + 2 + diff_drain_nops},
        {.what = "the inner loop of two",
         .lines = {"do #2,$48", "do #2,$47", "movec x1,ssh", "inc a", "movec ssh,r3", "dec b", "movec lc,r4",
                   "movec sp,r5"},
         .path = 1 + 2 * (1 + 2 * 3 + 2) + 1 + diff_drain_nops},
    };
}
} // namespace

// At every boundary (the turns going back to the loop's start).
TEST(LoopFamily, PopOfSshAtTheLoopsEnd) {
    const std::vector<std::string> steps = diff_family_run(pop_at_la_cases(), diff_lockstep);
    EXPECT_TRUE(steps.empty()) << failures(steps);
}

// In full: the pipeline's end of the last turn waits for the pop.
TEST(LoopFamily, PopOfSshAtTheLoopsEndInFull) {
    const std::vector<std::string> bad = diff_family_run(pop_at_la_cases(), diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// Loops inside loops (each pushes two entries: sp, sc and the stack
// entries agree after the drain), and a repeated instruction last in
// the loop.
TEST(LoopFamily, NestedLoopsInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "two deep", .lines = {"do #2,$48", "do #3,$46", "inc a", "dec b", "asl a", "add x1,b", "nop"},
         .path = 1 + 2 * (1 + 3 * 2 + 2) + 1 + diff_drain_nops},
        {.what = "three deep",
         .lines = {"do #2,$4a", "do #2,$49", "do #3,$48", "inc a", "dec b", "asl a", "add x1,b", "nop"},
         .path = 1 + 2 * (1 + 2 * (1 + 3 * 2 + 1) + 1) + 1 + diff_drain_nops},
        {.what = "a rep last", .lines = {"do #3,$45", "inc b", "rep #2", "inc a", "nop"},
         .path = 1 + 3 * 4 + 1 + diff_drain_nops},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// enddo ends the loop it stands in (lc, la and the flags back from the
// stack), and the rest of the body runs once more as straight code; in an
// inner loop the outer one goes on.
TEST(LoopFamily, EnddoInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "enddo in the first turn",
         .lines = {"do #3,$47", "inc a", "enddo", "dec b", "asl a", "add x1,b", "nop"},
         .path = 7 + diff_drain_nops},
        {.what = "enddo in an inner loop",
         .lines = {"do #2,$4b", "do #3,$49", "inc a", "enddo", "dec b", "asl a", "tfr a,b", "add x1,b", "nop"},
         .path = 1 + 2 * (1 + 6 + 1) + 1 + diff_drain_nops},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// enddo less than three words before la: the fetch decides la's turn
// before enddo's step, and goes on past la all the same.  enddo at la on
// a turn that is not the last goes back to the start with the loop ended,
// and the second enddo there, outside any loop, still pops two entries
// (the stack underflows) in both models.
TEST(LoopFamily, EnddoNearLaInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "two words before la",
         .lines = {"do #3,$46", "inc a", "enddo", "dec b", "asl a", "add x1,b", "movec lc,r3"},
         .path = 7 + diff_drain_nops},
        {.what = "one word before la",
         .lines = {"do #3,$45", "inc a", "enddo", "dec b", "asl a", "add x1,b", "movec sp,r3"},
         .path = 7 + diff_drain_nops},
        {.what = "at la", .lines = {"do #3,$44", "inc a", "enddo", "dec b", "asl a", "movec la,r3"},
         .path = 6 + diff_drain_nops},
        {.what = "before a two-word la", .lines = {"do #3,$46", "inc a", "enddo", "move #>3,x1", "asl a", "movec sr,r3"},
         .path = 6 + diff_drain_nops},
        {.what = "one word before an inner la, the outer la after it",
         .lines = {"do #2,$48", "do #3,$47", "inc a", "enddo", "dec b", "asl a", "nop", "movec lc,r3"},
         .path = 1 + 2 * (1 + 4) + 2 + diff_drain_nops},
        {.what = "no enddo: an extension word at la that reads as one",
         .lines = {"do #3,$45", "inc a", "move #>$8c,x1", "dec b", "movec lc,r3"},
         .path = 1 + 3 * 2 + 2 + diff_drain_nops},
        {.what = "no enddo: an extension word before la that reads as one",
         .lines = {"do #3,$45", "move #>$8c,x1", "inc a", "dec b", "movec lc,r3"},
         .path = 1 + 3 * 2 + 2 + diff_drain_nops},
        {.what = "two words before la, in a loop of one turn",
         .lines = {"do #1,$46", "inc a", "enddo", "dec b", "asl a", "tfr a,b", "movec sp,r3"},
         .path = 7 + diff_drain_nops},
    };
    expect_agreement_in_lockstep_and_full(cases);
}

// enddo as the only word of a do loop, which the pipeline runs as a
// repeat of the word.  enddo's pop gave lc the count saved under the loop,
// and the repeat ran on while that count was above 1, each run popping
// two more entries: the repeat is the loop's and ends with it.  As at la
// of a longer loop, a turn that is not the last runs enddo once more
// outside the loop (the stack underflows there in both models).  Counts
// of one and more turns, lc before the do of 0, 1 and 7, and sr's loop
// flag set or clear under the loop.
TEST(LoopFamily, EnddoAsTheOnlyWordOfALoopInFull) {
    std::vector<diff_family_case> cases;
    for (int turns : {1, 2, 5})
        for (int lc : {0, 1, 7})
            for (bool outer_flag : {false, true}) {
                std::vector<std::string> lines = {"movec #" + std::to_string(lc) + ",lc"};
                if (outer_flag) lines.push_back("bset #15,sr");
                const int la = 0x40 + int(lines.size()) + 2;
                char loop[32];
                snprintf(loop, sizeof loop, "do #%d,$%x", turns, la + 1);
                lines.push_back(loop);
                lines.push_back("enddo");
                for (const char *l : {"inc a", "movec lc,r3", "movec la,r4", "movec sp,r5", "movec sr,r6"})
                    lines.push_back(l);
                const int runs = turns > 1 ? 2 : 1;
                cases.push_back({.what = std::to_string(turns) + " turns, lc " + std::to_string(lc) +
                                         (outer_flag ? ", loop flag set" : ""),
                                 .lines = lines,
                                 .path = int(lines.size()) - 1 + runs + diff_drain_nops});
            }
    expect_agreement_in_lockstep_and_full(cases);
}

// brkcc leaves the loop it stands in when its condition holds: the
// loop's two entries popped, la, lc and the loop flags back, and the run
// goes on after la; when it fails the loop turns as before.  brkcc as
// the body's first, middle and last word, the whole body, in the third
// turn, before a two-word la, and in an inner loop (the outer one goes
// on).  The registers the loop restores are read after it.
static std::vector<diff_family_case> break_cases() {
    return {
        {.what = "middle word, taken in the first turn",
         .lines = {"do #3,$45", "inc a", "ori #$01,ccr", "brkcs", "dec b", "movec lc,r3", "movec la,r4",
                   "movec sr,r5"},
         .path = 7 + diff_drain_nops},
        {.what = "middle word, never taken",
         .lines = {"do #3,$45", "inc a", "andi #$fe,ccr", "brkcs", "dec b", "movec lc,r3", "movec sr,r5"},
         .path = 1 + 3 * 4 + 2 + diff_drain_nops},
        {.what = "last word, taken in the first turn",
         .lines = {"do #3,$43", "ori #$01,ccr", "brkcs", "movec lc,r3", "movec sp,r4"},
         .path = 1 + 2 + 2 + diff_drain_nops},
        {.what = "last word, never taken",
         .lines = {"do #3,$43", "andi #$fe,ccr", "brkcs", "movec lc,r3", "movec sp,r4"},
         .path = 1 + 3 * 2 + 2 + diff_drain_nops},
        {.what = "first word, taken in the third turn",
         .lines = {"tst b", "do #3,$44", "brkeq", "sub x0,b", "movec lc,r3", "movec sr,r5"},
         .regs = {diff_reg{reg_b, {0, 2, 0}}, reg(reg_x0, 1)},
         .path = 1 + 1 + 2 * 2 + 1 + 2 + diff_drain_nops},
        {.what = "the whole body, taken",
         .lines = {"ori #$01,ccr", "do #3,$43", "brkcs", "movec lc,r3", "movec sr,r5"},
         .path = 1 + 1 + 1 + 2 + diff_drain_nops},
        {.what = "the whole body, never taken",
         .lines = {"andi #$fe,ccr", "do #3,$43", "brkcs", "movec lc,r3", "movec sr,r5"},
         .path = 1 + 1 + 3 + 2 + diff_drain_nops},
        {.what = "before a two-word la",
         .lines = {"do #3,$46", "ori #$01,ccr", "brkcs", "inc a", "move #>3,x1", "movec la,r4"},
         .path = 1 + 2 + 1 + diff_drain_nops},
        {.what = "in an inner loop",
         .lines = {"do #2,$47", "do #3,$46", "ori #$01,ccr", "brkcs", "inc a", "dec b", "movec lc,r3",
                   "movec la,r4", "movec sr,r5"},
         .path = 1 + 2 * 4 + 3 + diff_drain_nops},
        {.what = "in an inner loop, never taken",
         .lines = {"do #2,$47", "do #2,$46", "andi #$fe,ccr", "brkcs", "inc a", "dec b", "movec lc,r3"},
         .path = 1 + 2 * (1 + 2 * 3 + 1) + 1 + diff_drain_nops},
    };
}

// brkcc in the stages: five cycles taken or not; taken, its third step
// jumps to the word after la and the loop ends there.
TEST(LoopFamily, BreakOutOfLoopsInFull) { expect_agreement_in_lockstep_and_full(break_cases()); }

// brkcc's condition from the instructions before it: a carry cleared by
// andi right before, an operation's flags one instruction back; breaks
// out of a forever loop, out of the outer loop of two whose inner one
// has ended, from an inner loop's la right before the outer one's, and a
// brkcc outside any loop (taken, it pops two entries as a loop's end
// does: the stack underflows as in fast mode; not taken, it goes on).
TEST(LoopFamily, BreakConditionsAndLoopKindsInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "the carry cleared right before brkcc",
         .lines = {"ori #$01,ccr", "do #3,$46", "andi #$fe,ccr", "brkcs", "inc a", "movec lc,r3"},
         .path = 1 + 1 + 3 * 3 + 1 + diff_drain_nops},
        {.what = "out of a forever loop in its third turn",
         .lines = {"do forever,$47", "inc a", "sub x0,b", "nop", "brkeq", "nop", "movec lc,r3", "movec sr,r5",
                   "movec la,r4"},
         .regs = {diff_reg{reg_b, {0, 3, 0}}, reg(reg_x0, 1), reg(reg_lc, 9)},
         .path = 1 + 2 * 5 + 4 + 3 + diff_drain_nops},
        {.what = "out of the outer loop after its inner one",
         .lines = {"do #3,$48", "do #2,$45", "inc a", "ori #$01,ccr", "brkcs", "dec b", "nop", "movec lc,r3",
                   "movec la,r4", "movec sp,r5"},
         .path = 1 + 1 + 2 + 2 + 1 + 3 + diff_drain_nops},
        {.what = "at an inner la right before the outer la, taken in the inner loop's second turn",
         .lines = {"do #2,$48", "do #3,$47", "sub x0,b", "nop", "brkeq", "nop", "movec lc,r3", "movec la,r4"},
         .regs = {diff_reg{reg_b, {0, 2, 0}}, reg(reg_x0, 1)},
         .path = 1 + (1 + 3 + 3 + 1) + (1 + 3 * 3 + 1) + 2 + diff_drain_nops},
        {.what = "outside any loop, not taken",
         .lines = {"andi #$fe,ccr", "brkcs", "inc a", "movec sp,r3"}, .path = 4 + diff_drain_nops},
        {.what = "outside any loop, taken (the stack underflows)",
         .lines = {"ori #$01,ccr", "brkcs", "inc a", "movec sp,r3"}, .path = 2 + diff_drain_nops},
    };
    expect_agreement_in_lockstep_and_full(cases);
}

// brkcc right after a data-ALU operation: the operation's flags reach sr
// a cycle after brkcc's third step, so the break is decided in its fourth
// (taken, the refill costs a cycle, reported as an interlock stall; not
// taken, nothing is lost).  Before, it broke on the flags from before the
// operation.  With a parallel move, a long immediate, a compare never
// equal, out of a forever loop, at an inner la right before the outer
// one, and outside any loop after a zero tst.
TEST(LoopFamily, BreakOnTheFlagsOfTheOperationRightBeforeInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "an operation with a parallel move right before",
         .lines = {"do #4,$44", "sub x0,b x:(r0)+,x1", "brkeq", "inc a", "movec lc,r3", "movec sr,r5"},
         .regs = {diff_reg{reg_b, {0, 2, 0}}, reg(reg_x0, 1)},
         .path = 1 + 2 + 2 + 1 + 2 + diff_drain_nops},
        {.what = "a long immediate right before",
         .lines = {"do #4,$45", "sub #>1,b", "brkeq", "inc a", "movec lc,r3"},
         .regs = {diff_reg{reg_b, {0, 2, 0}}},
         .path = 1 + 2 + 2 + 1 + 1 + diff_drain_nops},
        {.what = "a compare right before, never equal",
         .lines = {"do #3,$44", "cmp x0,a", "brkeq", "inc b", "movec lc,r3"},
         .regs = {reg(reg_x0, 7)},
         .path = 1 + 3 * 2 + 2 + diff_drain_nops},
        {.what = "out of a forever loop, sub right before",
         .lines = {"do forever,$46", "inc a", "sub x0,b", "brkeq", "nop", "movec lc,r3"},
         .regs = {diff_reg{reg_b, {0, 3, 0}}, reg(reg_x0, 1)},
         .path = 1 + 2 * 4 + 3 + 2 + diff_drain_nops},
        {.what = "at an inner la right before the outer la, sub right before",
         .lines = {"do #2,$47", "do #3,$46", "inc a", "sub x0,b", "brkeq", "nop", "movec lc,r3", "movec la,r4"},
         .regs = {diff_reg{reg_b, {0, 2, 0}}, reg(reg_x0, 1)},
         .path = 1 + (1 + 3 + 3 + 1) + (1 + 3 * 3 + 1) + 2 + diff_drain_nops},
        {.what = "outside any loop, a zero tst right before (the stack underflows)",
         .lines = {"clr a", "tst a", "brkeq", "inc a", "movec sp,r3"}, .path = 3 + diff_drain_nops},
    };
    expect_agreement_in_lockstep_and_full(cases);
}

// do forever: la from the extension word, la with lc and the start with
// sr pushed, the loop and forever flags set, lc left as it is and counted
// down at each turn's end; the loop never ends by its count.  Left by
// enddo in its first turn, by a conditional jump out in its third (b
// counts down to 0), around an inner counted loop, and with the forever
// flag and lc read inside the body.
TEST(LoopFamily, DoForeverInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "forever left by enddo",
         .lines = {"do forever,$47", "inc a", "enddo", "dec b", "asl a", "add x1,b", "nop"},
         .path = 7 + diff_drain_nops},
        {.what = "forever left by a jump in the third turn",
         .lines = {"do forever,$45", "inc a", "sub x0,b", "jeq $46", "nop", "movec lc,x1", "movec sr,r3",
                   "movec la,r4", "movec ssh,r5", "movec ssh,r6"},
         .regs = {diff_reg{reg_b, {0, 3, 0}}, reg(reg_x0, 1), reg(reg_lc, 0x10)},
         .path = 1 + 3 * 3 + 5 + diff_drain_nops},
        {.what = "an inner counted loop, enddo after it",
         .lines = {"do forever,$4a", "do #3,$46", "inc a", "dec b", "enddo", "nop", "nop", "asl a", "nop"},
         .path = 1 + 1 + 3 * 2 + 5 + diff_drain_nops},
        {.what = "sr and lc read in the body",
         .lines = {"do forever,$49", "nop", "movec sr,r2", "movec lc,r3", "enddo", "nop", "nop", "movec sr,r4",
                   "nop"},
         .regs = {reg(reg_lc, 5)}, .path = 9 + diff_drain_nops},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// Loops seven deep: fourteen entries of the stack, each loop of two
// turns; the innermost runs inc a, inc b, each loop around it ends with
// a dec b of its own.
TEST(LoopFamily, LoopsSevenDeepInFull) {
    const int depth = 7;
    const uint32_t body = 0x40 + 2 * depth;
    diff_family_case c{.what = "seven deep"};
    char line[24];
    for (int k = 0; k < depth; k++) {
        snprintf(line, sizeof line, "do #2,$%x", unsigned(body + 1 + depth - k));
        c.lines.push_back(line);
    }
    c.lines.insert(c.lines.end(), {"inc a", "inc b"});
    c.lines.insert(c.lines.end(), depth - 1, "dec b");
    c.lines.push_back("nop");
    // Completions: two turns of two innermost, then at each level two
    // turns of (the inner do, its completions, the dec b).
    int n = 2 * 2;
    for (int k = 1; k < depth; k++)
        n = 2 * (1 + n + 1);
    c.path = 1 + n + 1 + diff_drain_nops;
    const std::vector<std::string> bad = diff_family_run({c}, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// -- random loop programs --

namespace {

// A random loop program: lines with their addresses, and the completions
// its path makes.
struct loop_program {
    std::vector<std::string> lines;
    uint32_t next = 0x40; // the address of the next word
    int completions = 0;
    int memory_counts = 0; // counts from memory drawn so far
    // A loop whose body ends in a two-word instruction names its first
    // word as la now and then (la_first); last_two: the item laid out last
    // has two words.
    bool la_first = false, last_two = false;
    int la_firsts = 0; // loops whose la names a first word
};

// The address a loop's do names: the word after its body (the assembler
// keeps the one before as la), or with la_first now and then the one
// before that, so that la is the first word of a two-word last instruction.
unsigned loop_end_label(loop_program &p, fuzz_rng &rng) {
    if (!p.la_first || !p.last_two || !rng.below(2)) return unsigned(p.next);
    p.la_firsts++;
    return unsigned(p.next - 1);
}

// A count of `n` (1-3) from memory: every other one at its short address
// $3n, the others through (Rn+Nn), where r2 + n2, r3 + n3 and r6 + n6
// point at $31, $32 and $33 (`memory_count_regs`).
std::string memory_count(loop_program &p, char space, int n) {
    static const char *const indexed[] = {"(r2+n2)", "(r3+n3)", "(r6+n6)"};
    const bool short_form = p.memory_counts++ % 2 == 0;
    return std::string(1, space) + ":" + (short_form ? "$3" + std::to_string(n) : indexed[n - 1]);
}

// One-word data-ALU instructions and moves (a repeat takes a two-word
// form now and then).
const char *const loop_plain_lines[] = {
    "inc a", "dec b", "add x0,a", "asl b", "add x1,b x:(r0)+,x0", "mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0",
    "move a,y:(r5)+", "tfr a,b",
};

// Appends `count` random items at nesting `depth`, the last of them a
// plain instruction (a loop's last word is never another loop's end or a
// repeat), or with `cond_jumps` now and then a jump never taken; returns their completions for one run through them.  With
// `stack_moves`, an item may also be a push through ssh, a plain
// instruction and the pop (never a loop's last).  With `memory_counts`, a
// repeat or loop may take its count from memory (x:$31-$33 and y:$31-$33
// hold 1-3, as the program's start stores them), at its short address or
// through (Rn+Nn).
int draw_items(loop_program &p, fuzz_rng &rng, int depth, int count, std::set<int> &kinds,
               bool stack_moves = false, bool memory_counts = false, bool cond_jumps = false) {
    int done = 0;
    for (int k = 0; k < count; k++) {
        const bool last = k == count - 1;
        int kind = last ? int(rng.below(2)) : int(rng.below(depth < 3 ? 4 : 3));
        // (The pop goes into a register no item writes.)
        if (stack_moves && !last && rng.below(3) == 0) kind = 4;
        if (cond_jumps && !last && rng.below(3) == 0) kind = 5;
        if (cond_jumps && last && rng.below(4) == 0) kind = 6;
        kinds.insert(kind);
        if (kind == 6) { // the carry cleared, then jcs at la: never taken, its kept words cross la
            const bool two = rng.below(3) == 0;
            char line[24];
            snprintf(line, sizeof line, "jcs %s$%x", two ? ">" : "", unsigned(p.next + 1 + (two ? 2 : 1)));
            p.lines.push_back("andi #$fe,ccr");
            p.lines.push_back(line);
            p.next += two ? 3 : 2;
            p.last_two = two;
            done += 2;
            continue;
        }
        if (kind == 5) { // a conditional jump to the word after it: the path is the same taken or not
            static const char *const conds[] = {"jcs", "jcc", "jeq", "jne", "jmi", "jpl"};
            const bool two = rng.below(3) == 0;
            char line[24];
            snprintf(line, sizeof line, "%s %s$%x", conds[rng.below(std::size(conds))], two ? ">" : "",
                     unsigned(p.next + (two ? 2 : 1)));
            p.lines.push_back(line);
            p.next += two ? 2 : 1;
            p.last_two = two;
            done += 1;
            continue;
        }
        if (kind == 4) { // a push, a data-ALU instruction (with memory moves or without), the pop
            static const char *const between[] = {"inc a", "dec b", "add x0,a", "asl b", "tfr a,b",
                                                  "add x1,b x:(r0)+,x0",
                                                  "mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0"};
            p.lines.push_back(rng.below(2) ? "movec y1,ssh" : "movec r1,ssh");
            p.lines.push_back(between[rng.below(std::size(between))]);
            p.lines.push_back(rng.below(2) ? "movec ssh,r3" : "movec ssh,n2");
            p.next += 3;
            p.last_two = false;
            done += 3;
            continue;
        }
        if (kind == 0) { // a one-word instruction
            p.lines.push_back(loop_plain_lines[rng.below(std::size(loop_plain_lines))]);
            p.next += 1;
            p.last_two = false;
            done += 1;
        } else if (kind == 1) { // a two-word instruction
            char line[24];
            snprintf(line, sizeof line, "move #>$%x,x1", unsigned(rng.below(0x1000)));
            p.lines.push_back(line);
            p.next += 2;
            p.last_two = true;
            done += 1;
        } else if (kind == 2) { // a repeat of an instruction
            const int n = 1 + int(rng.below(3));
            if (memory_counts && rng.below(2))
                p.lines.push_back("rep " + memory_count(p, rng.below(2) ? 'x' : 'y', n));
            else
                p.lines.push_back("rep #" + std::to_string(n));
            if (rng.below(4) == 0) { // the two-word form repeated
                char line[24];
                snprintf(line, sizeof line, "move #>$%x,y1", unsigned(rng.below(0x1000)));
                p.lines.push_back(line);
                p.next += 1;
            } else {
                p.lines.push_back(loop_plain_lines[rng.below(std::size(loop_plain_lines))]);
            }
            p.next += 2;
            p.last_two = false;
            done += 1 + n;
        } else { // a loop: its do's line is written once the body is laid out
            const int turns = 1 + int(rng.below(3));
            const size_t at = p.lines.size();
            p.lines.push_back("");
            p.next += 2;
            const int body = draw_items(p, rng, depth + 1, 1 + int(rng.below(3)), kinds, stack_moves, memory_counts,
                                        cond_jumps);
            char line[32];
            const unsigned end = loop_end_label(p, rng);
            if (memory_counts && rng.below(2))
                snprintf(line, sizeof line, "do %s,$%x", memory_count(p, rng.below(2) ? 'x' : 'y', turns).c_str(),
                         end);
            else
                snprintf(line, sizeof line, "do #%d,$%x", turns, end);
            p.lines[at] = line;
            p.last_two = false;
            done += 1 + turns * body;
        }
    }
    return done;
}

} // namespace

namespace {

// Random programs of loops nested up to four deep (one to three turns,
// bodies of one to three items), in full, with `kinds_wanted` kinds of
// item drawn.  With `memory_counts` the program first stores the counts
// 1-3 at x:$31-$33 and y:$31-$33 (twelve instructions) for the repeats
// and loops that read theirs from memory.
void run_random_loop_programs(uint32_t seed, bool stack_moves, size_t kinds_wanted, bool memory_counts = false,
                              bool cond_jumps = false, bool extension = false, bool la_first = false) {
    fuzz_rng rng(fuzz_seed(seed));
    const int iterations = fuzz_iterations(16);
    std::set<int> kinds;
    std::vector<diff_family_case> cases;
    int la_firsts = 0;
    for (int i = 0; i < 2 * iterations; i++) {
        loop_program p;
        p.la_first = la_first;
        int start = 0;
        if (memory_counts)
            for (const char *space : {"x", "y"})
                for (int n = 1; n <= 3; n++) {
                    const std::string reg = std::string(space) + "1";
                    p.lines.push_back("move #>" + std::to_string(n) + "," + reg);
                    p.lines.push_back("move " + reg + "," + space + ":$3" + std::to_string(n));
                    p.next += 3;
                    start += 2;
                }
        // Always a loop at the top.
        const size_t top = p.lines.size();
        p.lines.push_back("");
        p.next += 2;
        const int body = draw_items(p, rng, 1, 1 + int(rng.below(4)), kinds, stack_moves, memory_counts, cond_jumps);
        const int turns = 1 + int(rng.below(3));
        char line[32];
        const unsigned end = loop_end_label(p, rng);
        if (memory_counts && rng.below(2))
            snprintf(line, sizeof line, "do %s,$%x", memory_count(p, 'x', turns).c_str(), end);
        else
            snprintf(line, sizeof line, "do #%d,$%x", turns, end);
        p.lines[top] = line;
        p.lines.push_back("nop");
        la_firsts += p.la_firsts;
        std::string text;
        for (const std::string &l : p.lines)
            text += (text.empty() ? "" : "; ") + l;
        diff_family_case c{.what = text, .lines = p.lines};
        c.path = start + 1 + turns * body + 1 + diff_drain_nops;
        c.regs = {reg(reg_r5, 0x80)};
        // The stack extension on in X (Y every other program) at $20, ten
        // to fourteen entries on chip already: the loops and pushes send
        // entries out and bring them back.
        if (extension) {
            const uint32_t depth = 10 + uint32_t(i % 5), xys = (i & 1) ? 0x100 : 0;
            c.regs.insert(c.regs.end(), {reg(reg_omr, 0x1000 | xys), reg(reg_sz, 0x30), reg(reg_ep, 0x20),
                                         reg(reg_sp, depth), reg(reg_sc, depth)});
        }
        if (memory_counts)
            c.regs.insert(c.regs.end(), {reg(reg_r2, 0x30), reg(reg_n2, 1), reg(reg_r3, 0x30), reg(reg_n3, 2),
                                         reg(reg_r6, 0x30), reg(reg_n6, 3)});
        cases.push_back(c);
    }
    EXPECT_EQ(kinds.size(), kinds_wanted) << "every kind drawn";
    if (la_first) {
        EXPECT_GT(la_firsts, 0) << "loops whose la names a first word drawn";
    }
    if (memory_counts) {
        const std::vector<std::string> steps = diff_family_run(cases, diff_lockstep);
        EXPECT_TRUE(steps.empty()) << failures(steps);
    }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

} // namespace

// Random programs of loops nested up to four deep (one to three turns,
// bodies of one to three items: one- and two-word instructions, repeats,
// loops), in full.
TEST(LoopFamily, RandomLoopProgramsInFull) { run_random_loop_programs(6001, false, 4); }

// The same with conditional jumps to the word after them among the items
// (one or two words, taken or not as the flags fall), and as a loop's last
// word jcs right after the carry is cleared (never taken): a failed one
// goes on after the words it kept, which may already have turned at an
// inner or outer la, or left loops there.
TEST(LoopFamily, RandomLoopProgramsWithConditionalJumpsInFull) { run_random_loop_programs(6004, false, 6, false, true); }

// As above, with pushes through ssh and their pops inside the bodies: the
// system stack orders them with the loops' own pushes and pops.
TEST(LoopFamily, RandomLoopProgramsWithStackMovesInFull) { run_random_loop_programs(6002, true, 5); }

// As above with the stack extension on and the on-chip stack nearly full:
// the loops' pushes and pops and those through ssh send entries out and
// bring them back in decode-B sequences of their own.
TEST(LoopFamily, RandomLoopProgramsWithTheStackExtensionInFull) {
    run_random_loop_programs(6005, true, 5, false, false, true);
}

// As the first, with repeats and loops reading their counts from X and Y
// memory (at short addresses and through (Rn+Nn)) beside those with
// immediate counts; in lockstep too.
TEST(LoopFamily, RandomLoopProgramsWithMemoryCountsInFull) { run_random_loop_programs(6003, false, 4, true); }

// As the second (conditional jumps among the items), with la naming the
// first word of a loop's last instruction when that has two words (a
// long-immediate move, or a never-taken jcs with a long address) about
// half the time: each turn ends after the whole instruction, the first
// turn fetching it again once decode has found its second word; with
// pushes and pops through ssh, and with counts from memory.
TEST(LoopFamily, RandomLoopProgramsWithLaAtAFirstWordInFull) {
    run_random_loop_programs(6006, false, 6, false, true, false, true);
    run_random_loop_programs(6007, true, 5, true, false, false, true);
}

// Pushes through ssh next to other moves, found by the random programs
// above: a push followed by an instruction whose parallel move reads X
// memory (the read's word landed on the X data word while the data ALU's
// word for ssh still waited there for the bus, and went into the stack),
// alone and as the first word of a loop's body; and a pop of ssh two
// instructions behind a push and right before another push.
TEST(LoopFamily, PushesNextToOtherMovesInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "a push before a parallel move",
         .lines = {"move a,y:(r5)+", "movec y1,ssh", "add x1,b x:(r0)+,x0", "movec ssh,n2", "dec b"},
         .regs = {reg(reg_r5, 0x80)}},
        {.what = "a push before a parallel move, first in a loop",
         .lines = {"do #2,$47", "movec x1,ssh", "mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0", "movec ssh,r3",
                   "move #>$ea4,x1", "nop"},
         .path = 1 + 2 * 4 + 1 + diff_drain_nops},
        {.what = "a pop right before a push",
         .lines = {"movec x1,ssh", "dec b", "movec ssh,n2", "movec r0,ssh", "nop", "movec ssh,r3"}},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// A data register's word moved into a control register, right before an
// instruction whose move reads X memory (alone, beside a Y read, and into
// an address register): the control register takes the data register's
// word, not the memory word read behind it.  Each destination is read
// back after two nops.
TEST(LoopFamily, DataRegisterIntoAControlRegisterBeforeAnXReadInFull) {
    std::vector<diff_family_case> cases;
    for (const char *src : {"y1", "x0", "b0"})
        for (const char *dst : {"ssh", "la", "lc", "omr", "vba", "m2"})
            for (const char *next : {"move x:(r0)+,a", "add x1,b x:(r0)+,x0 y:(r4)+,y0", "move x:(r0)+,r1"}) {
                diff_family_case c{.what = std::string("movec ") + src + "," + dst + " then " + next};
                c.lines = {std::string("movec ") + src + "," + dst, next, "nop", "nop",
                           std::string("movec ") + dst + ",n3"};
                cases.push_back(c);
            }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// A move into lc or la early in a long loop body: the fetch's copy of the
// loop follows the write (lc 1 ends the loop at this turn's end; la moved
// nearer makes the turns end there, and the loop ends there too).
TEST(LoopFamily, MoveIntoLoopRegistersInTheBodyInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "movec into lc early in a long body",
         .lines = {"do #5,$4a", "movec #1,lc", "inc a", "dec b", "asl a", "inc b", "tfr a,b", "nop", "nop",
                   "movec lc,r3"},
         .path = 1 + 8 + 1 + diff_drain_nops},
        {.what = "movec into la early in a long body",
         .lines = {"do #3,$4b", "movec #$48,la", "inc a", "dec b", "asl a", "inc b", "tfr a,b", "nop", "nop",
                   "nop", "movec la,r3"},
         .path = 1 + 3 * 7 + 3 + diff_drain_nops},
    };
    expect_agreement_in_lockstep_and_full(cases);
}

// A move into lc or la at la, or right before it, where the fetch has
// decided the next turn at la before the write lands: the turn at la is
// counted with the old lc and la, and the move's value governs from then
// on (lc 1 ends the loop at the next turn's end; la moved to the start
// makes a loop of one word there).  The instruction after the move waits
// for its write and is fetched again.  An inner loop's last turn: the
// move lands after the loop's end and sets the outer loop's lc.
TEST(LoopFamily, MoveIntoLoopRegistersAtLaInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "movec into lc at la",
         .lines = {"do #3,$44", "inc a", "movec #1,lc", "dec b", "movec lc,r3"},
         .path = 1 + 2 * 2 + 2 + diff_drain_nops},
        {.what = "movec into la at la",
         .lines = {"do #3,$44", "inc a", "movec #$42,la", "dec b", "movec la,r3"},
         .path = 8 + diff_drain_nops},
        {.what = "movec into lc right before la",
         .lines = {"do #4,$45", "inc a", "movec #1,lc", "dec b", "asl a", "movec lc,r3"},
         .path = 1 + 3 + 2 + diff_drain_nops},
        {.what = "a long immediate into lc at la",
         .lines = {"do #3,$45", "inc a", "movec #>1,lc", "dec b", "movec lc,r3"},
         .path = 1 + 2 * 2 + 2 + diff_drain_nops},
        {.what = "lc from memory at la",
         .lines = {"move #>1,x1", "move x1,x:$31", "do #3,$47", "inc a", "movec x:$31,lc", "dec b",
                   "movec lc,r3"},
         .path = 2 + 1 + 2 * 2 + 2 + diff_drain_nops},
        {.what = "lc from a register at la",
         .lines = {"move #>1,x1", "do #3,$45", "inc a", "movec x1,lc", "dec b", "movec lc,r3"},
         .path = 1 + 1 + 2 * 2 + 2 + diff_drain_nops},
        {.what = "an inner loop's la, its last turn setting the outer lc",
         .lines = {"do #2,$47", "do #3,$46", "inc a", "movec #1,lc", "asl b", "dec b", "movec lc,r3"},
         .path = 1 + 1 + 2 * 2 + 1 + 2 + diff_drain_nops},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// A move of lc out, and a jump out on the last turn, as a loop's last
// instruction.
TEST(LoopFamily, MoveOutOfLcAndJumpAtLaInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "movec lc out at la",
         .lines = {"do #3,$44", "inc a", "movec lc,x:(r0)+", "dec b", "movec lc,r3"},
         .path = 1 + 2 * 3 + 2 + diff_drain_nops},
        {.what = "jmp at la on the last turn",
         .lines = {"do #1,$44", "inc a", "jmp $45", "dec b", "inc b", "movec lc,r3", "movec sp,r4"},
         .path = 1 + 2 + 3 + diff_drain_nops},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

namespace {

// Loops whose move into lc or la at la holds the instruction behind it
// until the write and fetches it again.
struct held_program {
    const char *what;
    std::vector<std::string> lines;
    int path;
};

const held_program held_programs[] = {
    {"movec into lc at la", {"do #3,$44", "inc a", "movec #1,lc", "dec b", "movec lc,r3"}, 1 + 2 * 2 + 2},
    {"movec into la at la", {"do #3,$44", "inc a", "movec #$42,la", "dec b", "movec la,r3"}, 8},
    {"a long immediate into lc at la", {"do #3,$45", "inc a", "movec #>1,lc", "dec b", "movec lc,r3"},
     1 + 2 * 2 + 2},
};

// A held program with an interrupt from the irqa pin (a fast one: inc b,
// asl a at its vector) raised at `cycle` of the cycle model's run: both
// models take it at the same instruction and agree in full.
void expect_interrupt_agrees(const held_program &h, int cycle) {
    constexpr uint32_t iprc_irqa_level_1 = 0x5, pend_irqa = 0x100;
    for (const char *type : {"dogwood-a", "dogwood-p", "dogwood-g"}) {
        diff_program p;
        p.lines = h.lines;
        p.code = {{0x10, {"inc b", "asl a"}}};
        p.path = h.path + 2 + diff_drain_nops;
        p.regs = {reg(reg_iprc, iprc_irqa_level_1), reg(reg_sr, 0)};
        p.irqs = {diff_irq{pend_irqa, cycle, 0x10}};
        const diff_result d = diff_run(type, p);
        const std::string where = std::string(type) + ", " + h.what + ", cycle " + std::to_string(cycle);
        EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
        ASSERT_EQ(d.irq_entries.size(), 1u);
        EXPECT_GE(d.irq_entries[0], 0) << where;
    }
}

} // namespace

// The interrupt raised at each cycle of the held programs while they run
// (before, during and after the hold).  A request due while the
// instruction behind the move waits for the write enters behind a later
// instruction: the refetch when the write lands would take the vector's
// place (the cycle model ran the vector's words fetched again and went on
// past them, never back to the program).
TEST(LoopFamily, InterruptAroundTheHoldBehindAMoveAtLa) {
    for (const held_program &h : held_programs)
        for (int cycle = 3; cycle < 17; cycle++)
            expect_interrupt_agrees(h, cycle);
}

// An interrupt raised at each cycle of loops that brkcc leaves (at la and
// before it) or never leaves, up to the program's last instructions (a
// request in the drain behind them is no case of these): no vector
// enters at the last step of a brkcc that broke out, and one entered
// elsewhere returns where fast mode's does.
TEST(LoopFamily, InterruptAroundABreakOutOfALoopInFull) {
    struct row {
        held_program program;
        int last_cycle;
    };
    const row rows[] = {
        {{"brkcs taken at la", {"do #3,$45", "inc a", "ori #$01,ccr", "brkcs", "dec b", "movec lc,r3"}, 6}, 17},
        {{"brkcs taken before la",
          {"do #3,$46", "inc a", "ori #$01,ccr", "brkcs", "inc b", "dec b", "movec lc,r3"}, 6},
         17},
        {{"brkcs never taken", {"do #2,$45", "inc a", "andi #$fe,ccr", "brkcs", "dec b", "movec lc,r3"},
          1 + 2 * 3 + 2},
         24},
    };
    for (const row &r : rows)
        for (int cycle = 3; cycle <= r.last_cycle; cycle++)
            expect_interrupt_agrees(r.program, cycle);
}
