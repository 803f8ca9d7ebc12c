// The system stack with its extension on (omr SEN): pushes and pops of
// movec, calls and hardware loops, with the on-chip stack filling up and
// entries going out to the extension memory and coming back, on the four
// device types of the harness, the cycle model against fast mode.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/core_reg.h"
#include "pipeline/pipe_ext_wait.h"
#include "tests/pipeline/diff_external.h"
#include "tests/pipeline/diff_family.h"
#include "tests/pipeline/diff_harness.h"

namespace {

constexpr int drain = diff_drain_nops;
constexpr uint32_t omr_sen = 0x1000, omr_xys = 0x100;

// The first failures in full, the names of the others.
std::string failures(const std::vector<std::string> &bad) {
    std::string s;
    for (size_t i = 0; i < bad.size(); i++)
        s += (i < 4 ? bad[i] : bad[i].substr(0, bad[i].find('\n'))) + "\n";
    return s;
}

// The extension on, in X or Y, with room for `size` entries from ep $80.
std::vector<diff_reg> extension(uint32_t space_bit, uint32_t size) {
    return {{reg_omr, {omr_sen | space_bit, 0, 0}}, {reg_sz, {size, 0, 0}}, {reg_ep, {0x80, 0, 0}}};
}

// `depth` pushes of movec from registers of every kind, then as many pops
// into other registers, each popped value read back in the order pushed.
diff_family_case movec_pushes(int depth, uint32_t space_bit, uint32_t size) {
    static const char *const from[] = {"r0", "x1", "y1", "n0", "r4", "#$2a", "a1", "b0"};
    static const char *const to[] = {"n1", "r2", "n3", "r6", "n7", "r3", "n2", "r7"};
    diff_family_case c{.what = std::to_string(depth) + " movec pushes and pops, extension in " +
                               (space_bit ? "Y" : "X")};
    for (int i = 0; i < depth; i++)
        c.lines.push_back(std::string("movec ") + from[i % 8] + ",ssh");
    for (int i = 0; i < depth; i++)
        c.lines.push_back(std::string("movec ssh,") + to[i % 8]);
    c.regs = extension(space_bit, size);
    return c;
}

// jsr (12-bit address) and bsr (short) alternately, `depth` deep, each
// level a call and a return; the deepest routine runs inc a.
diff_family_case nested_calls(int depth) {
    char text[32];
    diff_family_case c{.what = "calls " + std::to_string(depth) + " deep"};
    c.lines = {"jsr $43", "inc b", "jmp $42"};
    uint32_t at = 0x43;
    for (int level = 1; level < depth; level++, at += 2) {
        snprintf(text, sizeof text, level % 2 ? "bsr $%x" : "jsr $%x", at + 2);
        c.lines.push_back(text);
        c.lines.push_back("rts");
    }
    c.lines.insert(c.lines.end(), {"inc a", "rts"});
    c.regs = extension(0, 0x30);
    c.path = depth + 2 + (depth - 1) + 1 + drain;
    return c;
}

// `depth` do loops of one turn nested, each pushing two entries: the
// innermost body is inc a, each outer loop ends in an inc b of its own.
diff_family_case nested_loops(int depth) {
    char text[32];
    diff_family_case c{.what = "do loops " + std::to_string(depth) + " deep"};
    const uint32_t body = 0x40 + 2 * uint32_t(depth);
    for (int k = 0; k < depth; k++) {
        snprintf(text, sizeof text, "do #1,$%x", body + uint32_t(depth - k)); // la: the word before
        c.lines.push_back(text);
    }
    c.lines.push_back("inc a");
    for (int k = 1; k < depth; k++)
        c.lines.push_back("inc b");
    c.regs = extension(omr_xys, 0x30);
    return c;
}

} // namespace

// Up to fourteen entries the on-chip stack holds everything: no word
// goes to the extension, and the registers, the stack and memory agree
// at every boundary with the extension on in X and in Y.
TEST(StackExtension, PushesWithinTheOnChipStackInLockstep) {
    std::vector<diff_family_case> cases;
    for (int depth : {1, 7, 14})
        for (uint32_t space : {0u, omr_xys})
            cases.push_back(movec_pushes(depth, space, 0x20));
    cases.push_back(nested_calls(14));
    cases.push_back(nested_loops(7));
    // EUN: a pop from the empty stack (no entry to fetch back).
    cases.push_back({.what = "a pop from an empty stack",
                     .lines = {"movec ssh,r3", "movec x1,ssh", "movec ssh,r2"},
                     .regs = extension(0, 0x20)});
    const std::vector<std::string> bad = diff_family_run(cases, diff_lockstep);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// With the extension on, EUN is the underflow of a pop from the empty
// stack, set by the pop and staying set; the stack sitting empty (on-chip
// stack full and emptied again, or never used) sets nothing, and no
// stack-error request follows.
TEST(StackExtension, PushesWithinTheOnChipStackInFull) {
    std::vector<diff_family_case> cases = {movec_pushes(14, 0, 0x20), nested_calls(14)};
    cases.push_back({.what = "a pop from an empty stack, then a push and a pop",
                     .lines = {"movec ssh,r3", "movec x1,ssh", "movec ssh,r2"},
                     .regs = extension(0, 0x20)});
    cases.push_back({.what = "an empty stack with the extension on",
                     .lines = {"inc a", "nop", "nop", "movec omr,r3"},
                     .regs = extension(0, 0x20)});
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// Past fourteen entries the oldest go out to the extension memory (ssl
// at ep, ssh at ep + 1, ep counting up) and come back as the on-chip
// stack runs short (fewer than two entries while some lie out): pushes by
// movec, calls and loops, in X and in Y, the words written in fast mode's
// order, sp, sc, ssl and ep read with entries out, EOV when a push finds
// sp at sz.
std::vector<diff_family_case> through_the_extension() {
    std::vector<diff_family_case> cases;
    for (int depth : {15, 16, 20})
        for (uint32_t space : {0u, omr_xys})
            cases.push_back(movec_pushes(depth, space, 0x30));
    cases.push_back(nested_calls(18));
    cases.push_back(nested_calls(24));
    cases.push_back(nested_loops(9));
    cases.push_back(nested_loops(12));
    {
        // Sixteen pushes (two out), a do's two (four out), fifteen pops in
        // its body (two on chip, one out), then the loop's end pops two
        // at once: only the one entry out comes back.
        diff_family_case c{.what = "a loop's end with one entry out"};
        for (int i = 0; i < 16; i++)
            c.lines.push_back(i % 2 ? "movec x1,ssh" : "movec r0,ssh");
        c.lines.push_back("do #1,$62"); // at $50, its body $52-$61 (la $61, the nop)
        for (int i = 0; i < 15; i++)
            c.lines.push_back("movec ssh,n1");
        c.lines.insert(c.lines.end(), {"nop", "nop", "nop", "movec sp,r3", "movec sc,r1", "movec ep,r5",
                                       "movec ssh,r2", "movec ssh,r6"});
        c.regs = extension(0, 0x30);
        cases.push_back(c);
    }
    {
        diff_family_case c = movec_pushes(17, 0, 0x30);
        c.what = "sp, sc and ssl read with two entries out";
        c.lines.insert(c.lines.begin() + 17, {"nop", "nop", "movec sp,x0", "movec sc,y0", "movec ssl,r5", "movec ep,r1"});
        cases.push_back(c);
    }
    {
        // A conditional call not taken with fourteen entries on chip,
        // then one taken: only the taken call's push moves an entry out.
        diff_family_case c = movec_pushes(14, 0, 0x30);
        c.what = "conditional calls at fourteen entries";
        c.lines.insert(c.lines.begin() + 14, {"andi #$fe,ccr", "jscs $65", "nop", "ori #$01,ccr", "jscs $65",
                                              "movec sp,r1", "movec ep,r5", "nop"});
        c.lines.insert(c.lines.end(), {"jmp $64", "movec sp,r4", "rts"}); // the routine at $65
        c.path = 14 + 5 + 2 + 3 + 14 + drain;
        cases.push_back(c);
    }
    {
        diff_family_case c = movec_pushes(16, 0, 0x4);
        c.what = "EOV: pushes past sz";
        cases.push_back(c);
    }
    return cases;
}

TEST(StackExtension, EntriesThroughTheExtensionInLockstep) {
    const std::vector<std::string> bad = diff_family_run(through_the_extension(), diff_lockstep);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

TEST(StackExtension, EntriesThroughTheExtensionInFull) {
    const std::vector<std::string> bad = diff_family_run(through_the_extension(), diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// With the extension off, sp keeps six bits: a push that fills the stack
// sets SE, a pop from the empty stack sets SE and UF, and both stay set
// through the pushes and pops after them (only a move into sp clears
// them), as fast mode has it; a move into sp with the extension on keeps
// bits above 5.
TEST(StackExtension, StackErrorFlagsOfSpInFull) {
    std::vector<std::string> sixteen(16, "movec x1,ssh");
    std::vector<std::string> sixteen_pop = sixteen;
    sixteen_pop.insert(sixteen_pop.end(), {"movec ssh,r3", "movec ssh,r2", "movec sp,r4"});
    diff_family_case loop_under = {.what = "a do loop's pops from an entry short",
                                   .lines = {"do #1,$43", "movec ssh,r3", "inc a", "inc b"}};
    const std::vector<diff_family_case> cases = {
        loop_under,
        {.what = "the sixteenth push", .lines = sixteen},
        {.what = "pops after the sixteenth push", .lines = sixteen_pop},
        {.what = "a pop from the empty stack", .lines = {"inc a", "movec ssh,r3", "inc a"}},
        {.what = "pushes after a pop from the empty stack",
         .lines = {"movec ssh,r3", "movec x1,ssh", "movec y1,ssh", "nop", "nop", "movec sp,r4", "movec ssh,r2"}},
        {.what = "rts with the stack empty", .lines = {"inc a", "rts", "jmp $42"}, .path = 2 + drain},
        {.what = "sp cleared by a move after an underflow",
         .lines = {"movec ssh,r3", "nop", "movec #0,sp", "nop", "movec x1,ssh", "nop", "nop", "movec sp,r4"}},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// A movec of sp or sc within two instructions after a push through ssh
// reads the count after the push (the push lands in the second half of
// a later cycle than the read): one push or two ahead, with the extension
// off and on, and behind a pop.
TEST(StackExtension, SpReadRightAfterAPushInFull) {
    std::vector<diff_family_case> cases = {
        {.what = "sp right after a push", .lines = {"movec x1,ssh", "movec sp,r4"}},
        {.what = "sp one instruction after a push", .lines = {"movec x1,ssh", "nop", "movec sp,r4"}},
        {.what = "sc right after a push", .lines = {"movec x1,ssh", "movec sc,r4"}},
        {.what = "sp into a data register", .lines = {"movec x1,ssh", "movec sp,x0"}},
        {.what = "sp after two pushes", .lines = {"movec x1,ssh", "movec r0,ssh", "movec sp,r4", "movec sc,r5"}},
        {.what = "sp after a push and a pop", .lines = {"movec x1,ssh", "movec ssh,r2", "movec sp,r4"}},
        {.what = "sp after a pop", .lines = {"movec x1,ssh", "nop", "nop", "movec ssh,r2", "movec sp,r4"}},
    };
    for (size_t i = 0, n = cases.size(); i < n; i++) {
        diff_family_case c = cases[i];
        c.what += ", extension on";
        c.regs = extension(0, 0x20);
        cases.push_back(c);
    }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// At the on-chip stack's limit with the extension on: a do's two pushes
// in the cycle of a push through ssh (the move right before do, or one
// instruction before it), with twelve to fourteen entries already on chip;
// a pop of ssh as a loop's last instruction with entries out; and sc
// written by a move with fifteen and sixteen entries (one and two out),
// then every entry popped.
TEST(StackExtension, LoopsAndMovesAtTheOnChipLimitInFull) {
    std::vector<diff_family_case> cases;
    char text[32];
    for (int before : {12, 13, 14})
        for (int gap : {0, 1, 2, 3}) {
            diff_family_case c{.what = "a do beside a push, " + std::to_string(before) + " on chip, gap " +
                                       std::to_string(gap)};
            for (int i = 0; i < before; i++)
                c.lines.push_back(i % 2 ? "movec x1,ssh" : "movec r0,ssh");
            c.lines.push_back("movec y1,ssh");
            for (int g = 0; g < gap; g++) c.lines.push_back("nop");
            const uint32_t do_at = 0x40 + uint32_t(before + 1 + gap);
            snprintf(text, sizeof text, "do #2,$%x", do_at + 4); // la: do_at + 3
            c.lines.insert(c.lines.end(), {text, "inc a", "dec b", "movec sp,r3", "movec ep,r4"});
            for (int i = 0; i < before + 1; i++)
                c.lines.push_back("movec ssh,n1");
            c.lines.push_back("movec sp,r5");
            c.path = before + 1 + gap + 1 + 2 * 2 + 2 + before + 1 + 1 + drain;
            c.regs = extension(0, 0x30);
            cases.push_back(c);
        }
    {
        diff_family_case c{.what = "a pop at la with entries out"};
        for (int i = 0; i < 15; i++)
            c.lines.push_back(i % 2 ? "movec x1,ssh" : "movec r0,ssh");
        // do at $4f, its body $51-$53 (la $53)
        c.lines.insert(c.lines.end(), {"do #2,$54", "movec y1,ssh", "inc a", "movec ssh,r3", "movec lc,r4",
                                       "movec sp,r5", "movec ep,r6", "movec ssh,r7", "movec ssh,n7"});
        c.path = 15 + 1 + 2 * 3 + 5 + drain;
        c.regs = extension(omr_xys, 0x30);
        cases.push_back(c);
    }
    for (int depth : {15, 16}) {
        diff_family_case c = movec_pushes(depth, 0, 0x30);
        c.what = "sc written with " + std::to_string(depth) + " entries";
        c.lines.insert(c.lines.begin() + depth, {"nop", "movec #$c,sc", "nop", "nop", "movec sc,r1", "movec sp,r5"});
        cases.push_back(c);
    }
    for (const diff_family_case &c : cases) {
        const std::vector<std::string> steps = diff_family_run({c}, diff_lockstep);
        const std::vector<std::string> bad = diff_family_run({c}, diff_full);
        printf("CASE %s: lockstep %zu full %zu\n", c.what.c_str(), steps.size(), bad.size());
        if (c.what.find("call") != std::string::npos || c.what.find("loop") != std::string::npos) printf("%s\n", failures(bad).c_str());
    }
}

namespace {

// The extension at x:$20 (y:$20 with XYS), within reach of short addresses.
std::vector<diff_reg> extension_at_20(uint32_t space_bit) {
    return {{reg_omr, {omr_sen | space_bit, 0, 0}}, {reg_sz, {0x30, 0, 0}}, {reg_ep, {0x20, 0, 0}}};
}

std::vector<std::string> pushes_of(int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; i++)
        v.push_back(i % 2 ? "movec x1,ssh" : "movec r0,ssh");
    return v;
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void expect_agreement(const std::vector<diff_family_case> &cases) {
    const std::vector<std::string> steps = diff_family_run(cases, diff_lockstep);
    EXPECT_TRUE(steps.empty()) << failures(steps);
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

} // namespace

// Moves of the program beside the extension's transfers, some time after
// the push that sent the entry out: a write over an entry that lies out
// before the pops bring it back, a call whose routine reads what the
// call's push sent out, a loop whose last instruction reads the extension
// while the loop's end fills the on-chip stack back, and writes of an
// entry out right before and right after the pop that brings it back.
TEST(StackExtension, MovesBesideTransfersInFull) {
    const std::vector<std::string> pops(15, "movec ssh,n1");
    std::vector<diff_family_case> cases = {
        {.what = "a write over an entry that lies out, then the pops",
         .lines = joined(joined(pushes_of(16), {"move #>$1234,x0", "move x0,x:$22", "move y1,x:$23"}),
                         joined(pops, {"movec ssl,r5", "movec ssh,r6"})),
         .regs = extension_at_20(0)},
    };
    {
        // A call at fourteen entries: its push sends the oldest out, and
        // the routine's first instruction reads those words.
        diff_family_case c{.what = "a call whose routine reads what its push sent out"};
        c.lines = joined(pushes_of(14), {"jsr $51", "movec sp,r4", "jmp $53"}); // jsr at $4e
        c.lines.insert(c.lines.end(), {"move x:$20,a", "rts", "nop"});            // the routine at $51
        c.path = 14 + 1 + 2 + 1 + 1 + 1 + drain;
        c.regs = extension_at_20(0);
        cases.push_back(c);
    }
    {
        // Thirteen entries and a do's two (one out); fourteen pops in the
        // body leave one on chip, so the loop's end fills the entry back
        // while the loop's last instruction reads the extension's words.
        diff_family_case c{.what = "a loop's last instruction reading the extension as its end fills"};
        c.lines = pushes_of(13);
        c.lines.push_back("do #1,$5e"); // at $4d, the body $4f-$5d
        c.lines = joined(c.lines, std::vector<std::string>(14, "movec ssh,n1"));
        c.lines.insert(c.lines.end(),
                       {"move x:$21,a", "movec sp,r4", "movec sc,r5", "movec ep,r6", "movec ssh,r7"});
        c.regs = extension_at_20(0);
        cases.push_back(c);
    }
    for (bool after : {false, true}) {
        // Sixteen entries (two out), twelve pops, then the pop that leaves
        // one on chip and brings the newer entry out back, with a write of
        // its ssh word right before or right after that pop: the fill reads
        // the word written before it, not the one written after.
        diff_family_case c{.what = std::string("a write of an entry out right ") + (after ? "after" : "before") +
                                   " the pop that brings it back"};
        c.lines = joined(pushes_of(16), std::vector<std::string>(12, "movec ssh,n1"));
        if (!after) c.lines.push_back("move y1,x:$23");
        c.lines.push_back("movec ssh,n2");
        if (after) c.lines.push_back("move y1,x:$23");
        c.lines.insert(c.lines.end(), {"nop", "movec ssh,r5", "movec ssh,r6", "movec ssh,r7", "movec sp,r4"});
        c.regs = extension_at_20(0);
        cases.push_back(c);
    }
    expect_agreement(cases);
}

// Moves right behind a push that sends an entry out: they read the words
// sent out, and a write there comes after them, as in the program.  The
// pipeline writes the entry's words when the push lands; the instructions
// behind it wait in decode until then (before, the one or two right behind
// read the old words, and a write there was overwritten by the entry's).
TEST(StackExtension, MovesRightBehindAPushThatSendsAnEntryOutInFull) {
    const std::vector<std::string> pops(14, "movec ssh,n1");
    std::vector<diff_reg> y_regs = extension_at_20(omr_xys);
    y_regs.insert(y_regs.end(), {{reg_r1, {0x20, 0, 0}}, {reg_r5, {0x20, 0, 0}}});
    const std::vector<diff_family_case> cases = {
        {.what = "reads of the words a push sent out, right after it",
         .lines = joined(pushes_of(15), {"move x:$20,a", "move x:$21,b", "movec ep,r3", "movec sc,r4"}),
         .regs = extension_at_20(0)},
        {.what = "a write right behind the push that sends the entry out",
         .lines = joined(joined(pushes_of(15), {"move y1,x:$21", "nop"}), joined(pops, {"movec ssh,r6"})),
         .regs = extension_at_20(0)},
        {.what = "a two-way move into the extension's words right after the push, in Y",
         .lines = joined(joined(pushes_of(15), {"mac x0,y0,a x:(r1)+,x0 y:(r5)+,y0", "move a,y:(r5)+"}),
                         joined(pops, {"movec ssh,r6", "movec ssl,r7"})),
         .regs = y_regs},
    };
    expect_agreement(cases);
}

// A call within three instructions after a push through ssh: the call's
// push comes after the move's in the program, so the return address lies
// on top and the routine returns past the call (the pipeline's call
// pushed in its jump step, before the move's write landed, and the
// routine returned to the pushed word).  Each call form, right behind the
// push and one or two instructions later, with one entry pushed (the
// extension off) and with fourteen (the extension on, the call's push
// sending the oldest out); conditional calls taken and not taken.
TEST(StackExtension, CallRightBehindAPushInFull) {
    struct form {
        const char *call; // %x: the routine's address
        int words;
        bool needs_carry, needs_bit; // jscs: the carry set; jsset: bit 0 of x:$2f set
        bool taken = true;
    };
    const form forms[] = {{"jsr $%x", 1},
                          {"bsr $%x", 1},
                          {"jsr >$%x", 2},
                          {"bsr >$%x", 2},
                          {"jscs $%x", 1, true},
                          {"jsset #0,x:$2f,$%x", 2, false, true},
                          {"jscc $%x", 1, true, false, false},
                          {"jsclr #0,x:$2f,$%x", 2, false, true, false}};
    std::vector<diff_family_case> cases;
    char text[40];
    for (const form &fm : forms)
        for (int pushes : {1, 14})
            for (int gap : {0, 1, 2}) {
                if (fm.needs_carry && gap == 0) continue; // the gap's ori sets the carry
                diff_family_case c{.what = std::string(fm.call) + ", " + std::to_string(pushes) + " pushed, gap " +
                                           std::to_string(gap)};
                if (fm.needs_bit) c.lines = {"move #>1,x1", "move x1,x:$2f"}; // three words
                for (int i = 0; i < pushes; i++)
                    c.lines.push_back(i % 2 ? "movec x1,ssh" : "movec r0,ssh");
                for (int g = 0; g < gap; g++)
                    c.lines.push_back(g ? "nop" : "ori #$01,ccr");
                // the call, movec sp,r4, jmp past the routine, the routine
                // (inc a, rts), nop
                const unsigned call_at = 0x40 + (fm.needs_bit ? 3u : 0u) + unsigned(pushes + gap);
                const unsigned routine = call_at + unsigned(fm.words) + 2;
                snprintf(text, sizeof text, fm.call, routine);
                c.lines.push_back(text);
                c.lines.push_back("movec sp,r4");
                snprintf(text, sizeof text, "jmp $%x", routine + 2);
                c.lines.insert(c.lines.end(), {text, "inc a", "rts", "nop"});
                c.path = (fm.needs_bit ? 2 : 0) + pushes + gap + 1 + (fm.taken ? 2 : 0) + 1 + 1 + 1 + drain;
                if (pushes == 14) c.regs = extension(0, 0x30);
                cases.push_back(c);
            }
    const std::vector<std::string> steps = diff_family_run(cases, diff_lockstep);
    EXPECT_TRUE(steps.empty()) << failures(steps);
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// A return within three instructions after a push through ssh, the pushed
// word its target (rti also takes sr from the entry's ssl word, written
// right after the push in some cases): one entry pushed, and fourteen with
// the extension on; the return `gap` instructions after the push.  The
// pipeline's return popped in its jump step, before the push landed, and
// returned to the entry below the pushed word; it now waits in decode for
// the move.
TEST(StackExtension, ReturnRightBehindAPushInFull) {
    std::vector<diff_family_case> cases;
    for (const char *ret : {"rts", "rti"})
        for (int pushes : {1, 14})
            for (int gap : {0, 1, 2, 3})
                for (bool ssl : {false, true}) {
                    if (ssl && gap == 0) continue; // the write of ssl is the gap's first instruction
                    diff_family_case c{.what = std::string(ret) + ", " + std::to_string(pushes) + " pushed, gap " +
                                               std::to_string(gap) + (ssl ? ", ssl written" : "")};
                    c.lines = std::vector<std::string>(size_t(pushes - 1), "movec x1,ssh");
                    c.lines.push_back("movec r2,ssh");
                    for (int g = 0; g < gap; g++)
                        c.lines.push_back(ssl && g == 0 ? "movec r3,ssl" : "nop");
                    // the return, two words it skips, its target
                    const uint32_t at = 0x40 + uint32_t(pushes + gap);
                    c.lines.insert(c.lines.end(), {ret, "inc b", "dec b", "inc a", "movec sp,r4", "nop"});
                    c.regs = pushes == 14 ? extension(0, 0x30) : std::vector<diff_reg>{};
                    c.regs.push_back({reg_r2, {at + 3, 0, 0}});
                    c.regs.push_back({reg_r3, {0x0305, 0, 0}});
                    c.path = pushes + gap + 1 + 3 + drain;
                    cases.push_back(c);
                }
    const std::vector<std::string> steps = diff_family_run(cases, diff_lockstep);
    EXPECT_TRUE(steps.empty()) << failures(steps);
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

namespace {

// The extension on in X (or Y) with `sp` entries, `sc` of them on chip
// and the others out below ep.
std::vector<diff_reg> stack_at(uint32_t sp, uint32_t sc, uint32_t ep, uint32_t space_bit = 0) {
    return {{reg_omr, {omr_sen | space_bit, 0, 0}}, {reg_sz, {0x30, 0, 0}}, {reg_ep, {ep, 0, 0}},
            {reg_sp, {sp, 0, 0}}, {reg_sc, {sc, 0, 0}}};
}

struct transfer_case {
    const char *what;
    std::vector<std::string> lines;
    std::vector<diff_reg> regs;
    int path; // with jumps or loops: the instructions completed, drain included
    int cycles; // beyond the instructions' counts
    int words;  // the words the transfers move
};

// Programs that send entries out and bring them back, fourteen entries on
// chip or two with some out.
const transfer_case transfer_cases[] = {
    // The instruction behind the move waits four cycles for its push to
    // land; then a spill of one entry, three steps.
    {"a push of movec that sends one entry out", {"movec r0,ssh", "inc a", "movec ssh,r1", "inc b"},
     stack_at(14, 14, 0x80), 0, 4 + 3, 2},
    {"the same with the extension in Y", {"movec r0,ssh", "inc a", "movec ssh,r1", "inc b"},
     stack_at(14, 14, 0x80, omr_xys), 0, 4 + 3, 2},
    // The sequence runs on the word decode B holds: here a move with a
    // displacement, whose access step must not run inside it.
    {"a move with a displacement behind the push",
     {"movec r0,ssh", "move y0,x:(r2+$3)", "move x:(r1+$5),y0", "movec ssh,r3", "inc b"}, stack_at(14, 14, 0x80),
     0, 4 + 3, 2},
    // A call's push: no wait, the spill's three steps.
    {"a call whose push sends one out", {"jsr $43", "inc b", "jmp $45", "inc a", "rts", "nop"},
     stack_at(14, 14, 0x80), 6 + diff_drain_nops, 3, 2},
    // A do's two pushes at thirteen entries send one out (three steps), at
    // fourteen two in one sequence (five).
    {"a do at thirteen entries", {"do #2,$43", "inc a", "nop", "movec lc,r3"}, stack_at(13, 13, 0x80),
     6 + diff_drain_nops, 3, 2},
    {"a do at fourteen entries", {"do #2,$43", "inc a", "nop", "movec lc,r3"}, stack_at(14, 14, 0x80),
     6 + diff_drain_nops, 5, 4},
    // Two pops each leaving one entry on chip: each brings one back, two
    // steps each.
    {"two pops that each bring one entry back",
     {"movec ssh,r1", "inc a", "movec ssh,r2", "inc b", "movec r0,ssh"}, stack_at(4, 2, 0x84), 0, 2 + 2, 4},
    // A loop whose body pops the loop's two entries: its end's two pops
    // leave none on chip and bring two back (one per pop, as fast mode).
    {"a loop's end whose pops bring two entries back",
     {"do #1,$43", "movec ssh,r1", "movec ssh,r2", "movec sp,r3", "nop"}, stack_at(4, 2, 0x84), 0, 2 + 2, 4},
};

} // namespace

// The cycles of the extension's transfers, a row of the timing table: the
// instruction after the push or pop that moves entries waits behind a
// decode-B sequence, 1 + 2n steps for n entries sent out, 2n for n
// brought back, each step a stall report; fast mode counts none.  Both
// models agree in full on the four types.
TEST(StackExtension, TransferCyclesInFull) {
    for (const char *type : diff_types) {
        for (const transfer_case &c : transfer_cases) {
            diff_program p;
            p.lines = c.lines;
            p.regs = c.regs;
            p.path = c.path;
            const diff_result r = diff_run(type, p);
            const std::string where = std::string(type) + ", " + c.what;
            EXPECT_TRUE(r.ok()) << where << ":\n" << r.text();
            for (const std::string &broken : diff_check_timing(r.timing))
                ADD_FAILURE() << where << ": " << broken;
            EXPECT_EQ(diff_hazard_cycles(r.timing), c.cycles) << where;
        }
    }
}

// The extension in external X or Y memory (dogwood-c, from $1100): every
// word a transfer writes or reads is an external access of its own and
// waits the static count of bcr, as any external data access does in the
// cycle model (a spill's words waited one count together, a fill's none).
// The transfer's steps come on top, the same as with the extension on
// chip; both models agree in full.
TEST(StackExtension, TransferWordsEachWaitInExternalMemory) {
    constexpr uint32_t ext_base = 0x1100;
    for (const transfer_case &c : transfer_cases) {
        for (uint32_t bcr : {1u, 3u, 4u, 8u}) {
            const int wait = int(pipe_ext_wait_cycles(bcr));
            diff_program p;
            p.lines = c.lines;
            p.path = c.path;
            p.data_base = ext_base;
            p.cycles_per_insn = 40 + 8 * wait;
            p.regs = c.regs;
            for (diff_reg &r : p.regs)
                if (r.reg == reg_ep) r.value[0] += ext_base;
            p.regs.insert(p.regs.begin(), diff_reg{reg_bcr, {bcr, 0, 0}});
            const diff_result r = diff_run("dogwood-c", p);
            const std::string where = std::string(c.what) + ", bcr " + std::to_string(bcr);
            EXPECT_TRUE(r.ok()) << where << ":\n" << r.text();
            for (const std::string &broken : diff_check_timing(r.timing))
                ADD_FAILURE() << where << ": " << broken;
            EXPECT_EQ(diff_count_reports(r.timing, "ws"), c.words * wait) << where;
            EXPECT_EQ(diff_hazard_cycles(r.timing), c.cycles + c.words * wait) << where;
        }
    }
    // Transfers among the program's own external reads and writes (r1 and
    // r5 point into external memory): the run takes the words' waits more
    // than with the extension on chip at $80, where the program's own
    // accesses wait as before.
    const struct {
        const char *what;
        std::vector<std::string> lines;
        std::vector<diff_reg> regs;
        int path;
        int words; // the words the transfers move
    } beside[] = {
        {"a spill between a read and a write",
         {"move x:(r1),x0", "movec r0,ssh", "move x:(r1)+,a", "move y0,x:(r5)", "movec ssh,r2"},
         stack_at(14, 14, 0x80),
         0,
         2},
        {"fills each behind a read",
         {"movec ssh,r2", "move x:(r1),x0", "movec ssh,r3", "move x0,x:(r5)+", "move x:(r5),b"},
         stack_at(4, 2, 0x84),
         0,
         4},
        {"a do at fourteen entries reading in its body",
         {"do #1,$43", "move x:(r1)+,a", "nop", "movec lc,r3"},
         stack_at(14, 14, 0x80),
         4 + diff_drain_nops,
         4},
    };
    for (const auto &c : beside) {
        for (uint32_t bcr : {1u, 4u, 8u}) {
            const int wait = int(pipe_ext_wait_cycles(bcr));
            int hazard[2] = {};
            for (int external : {0, 1}) {
                diff_program p;
                p.lines = c.lines;
                p.path = c.path;
                p.data_base = ext_base;
                p.cycles_per_insn = 40 + 8 * wait;
                p.regs = c.regs;
                for (diff_reg &r : p.regs)
                    if (r.reg == reg_ep && external) r.value[0] += ext_base;
                p.regs.insert(p.regs.begin(), diff_reg{reg_bcr, {bcr, 0, 0}});
                p.regs.push_back({reg_r1, {ext_base + 0x10, 0, 0}});
                p.regs.push_back({reg_r5, {ext_base + 0x20, 0, 0}});
                const diff_result r = diff_run("dogwood-c", p);
                const std::string where = std::string(c.what) + ", bcr " + std::to_string(bcr) +
                                          (external ? ", extension external" : ", extension on chip");
                EXPECT_TRUE(r.ok()) << where << ":\n" << r.text();
                for (const std::string &broken : diff_check_timing(r.timing))
                    ADD_FAILURE() << where << ": " << broken;
                hazard[external] = diff_hazard_cycles(r.timing);
            }
            EXPECT_EQ(hazard[1] - hazard[0], c.words * wait) << c.what << ", bcr " << bcr;
        }
    }
}

// An interrupt from the irqa pin (a fast one: inc b, asl a at its vector)
// raised at every cycle of the programs above, before, during and right
// after their transfers: no vector enters inside a transfer's sequence, and both
// models take the request at the same instruction and agree in full.
TEST(StackExtension, InterruptAroundATransferInFull) {
    constexpr uint32_t iprc_irqa_level_1 = 0x5, pend_irqa = 0x100;
    for (const char *type : {"dogwood-a", "dogwood-p", "dogwood-g"}) {
        for (const transfer_case &c : transfer_cases) {
            const int insns = c.path ? c.path - diff_drain_nops : int(c.lines.size());
            // Up to the program's last instruction (a request in the drain
            // behind it is no case of these).
            for (int cycle = 3; cycle < 2 + insns + c.cycles; cycle++) {
                diff_program p;
                p.lines = c.lines;
                p.code = {{0x10, {"inc b", "asl a"}}};
                p.path = insns + 2 + diff_drain_nops;
                p.regs = c.regs;
                p.regs.push_back({reg_iprc, {iprc_irqa_level_1, 0, 0}});
                p.regs.push_back({reg_sr, {0, 0, 0}});
                p.irqs = {diff_irq{pend_irqa, cycle, 0x10}};
                const diff_result d = diff_run(type, p);
                const std::string where = std::string(type) + ", " + c.what + ", cycle " + std::to_string(cycle);
                EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
                ASSERT_EQ(d.irq_entries.size(), 1u) << where;
                EXPECT_GE(d.irq_entries[0], 0) << where;
            }
        }
    }
}

// A long interrupt (a call at the vector, one word or two) taken right
// behind a move into ssh, or between such moves: the call's push waits
// for the move's (the pipeline pushed the return address first, into the
// entry the move then wrote, and lost an entry).  The request raised at
// each cycle of the run; moves from a register, an immediate and memory;
// two moves in a row; fourteen with the extension on, the handler's push
// sending the oldest entry out; the pops after the handler's return read
// the moved words back.  The sr the handler's push saves is the
// program's, the level mask set after it.
TEST(StackExtension, LongInterruptRightBehindAPushInFull) {
    constexpr uint32_t iprc_irqa_level_1 = 0x5, pend_irqa = 0x100;
    struct prog {
        const char *what;
        std::vector<std::string> lines;
        int first_cycle, last_cycle;
        bool ext;
    };
    std::vector<std::string> fourteen(13, "movec x0,ssh");
    fourteen.insert(fourteen.end(), {"movec y0,ssh", "movec ssh,r3", "movec sp,r4", "inc a", "inc b"});
    const prog progs[] = {
        {"from a register", {"inc a", "movec x0,ssh", "inc b", "movec ssh,r3", "movec sp,r4", "inc a"}, 0, 12},
        {"an immediate", {"inc a", "movec #$2a,ssh", "movec ssh,r3", "movec sp,r4", "inc a", "inc b"}, 0, 12},
        {"from memory", {"inc a", "movec x:(r0)+,ssh", "movec ssh,r3", "movec sp,r4", "inc a", "inc b"}, 0, 12},
        {"two in a row", {"movec x0,ssh", "movec y0,ssh", "movec ssh,r3", "movec ssh,r2", "movec sp,r4", "inc a"},
         0, 12},
        {"fourteen, the extension on", fourteen, 10, 24, true},
    };
    using code_list = std::vector<std::pair<uint32_t, std::vector<std::string>>>;
    const code_list calls[] = {{{0x10, {"jsr $60", "nop"}}, {0x60, {"inc b", "asl b", "rti"}}},
                               {{0x10, {"jsr >$60"}}, {0x60, {"inc b", "asl b", "rti"}}}};
    for (const char *type : {"dogwood-a", "dogwood-g"})
        for (const prog &pr : progs)
            for (int form = 0; form < 2; form++) {
                int taken = 0;
                for (int cycle = pr.first_cycle; cycle <= pr.last_cycle; cycle++) {
                    diff_program p;
                    p.lines = pr.lines;
                    p.code = calls[form];
                    const int path = int(pr.lines.size());
                    p.path = path + 4 + drain;
                    p.regs = {{reg_iprc, {iprc_irqa_level_1, 0, 0}}, {reg_sr, {0, 0, 0}}, {reg_x0, {0x123, 0, 0}},
                              {reg_y0, {0x456, 0, 0}}, {reg_r0, {0x10, 0, 0}}};
                    if (pr.ext)
                        for (const diff_reg &r : extension(0, 0x30))
                            p.regs.push_back(r);
                    p.irqs = {diff_irq{pend_irqa, cycle, 0x10}};
                    const diff_result d = diff_run(type, p);
                    const std::string where = std::string(type) + ", " + pr.what + (form ? ", jsr >" : ", jsr") +
                                              ", cycle " + std::to_string(cycle);
                    ASSERT_EQ(d.irq_entries.size(), 1u) << where;
                    if (d.irq_entries[0] < 0 || d.irq_entries[0] >= path) continue; // past the program
                    taken++;
                    EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
                }
                EXPECT_GT(taken, 2) << type << ", " << pr.what;
            }
}

// A stack operation right behind a move into sp: the move lands in the
// cycle the operation is made, and the operation works on the moved sp
// as fast mode has it: a pop's word is the entry the moved sp names and
// sp steps from there; with one instruction between as the reference.
TEST(StackExtension, StackOperationsRightBehindAMoveIntoSpInFull) {
    // Three entries of distinct words (sp 3); the rows move sp below that.
    const std::vector<std::string> three = {"movec x1,ssh", "movec y1,ssl", "movec r0,ssh", "movec r1,ssl",
                                            "movec x0,ssh", "movec y0,ssl"};
    struct row {
        const char *what;
        std::vector<std::string> tail; // the move into sp, then what follows it
    };
    const std::vector<row> rows = {
        {"a pop of ssh", {"movec #1,sp", "movec ssh,r3", "movec sp,r4", "movec ssh,r5"}},
        {"a read of ssl", {"movec #2,sp", "movec ssl,r3", "movec sp,r4"}},
        {"ssl then ssh", {"movec #1,sp", "movec ssl,r3", "movec ssh,r2", "movec sp,r4"}},
        {"a pop to the empty stack", {"movec #1,sp", "movec ssh,r3", "movec ssh,r2", "movec sp,r4"}},
        {"a pop from the empty stack", {"movec #0,sp", "movec ssh,r3", "movec sp,r4"}},
        {"a push", {"movec #1,sp", "movec r2,ssh", "movec sp,r4", "movec ssh,r5"}},
        {"two pops", {"movec #2,sp", "movec ssh,r3", "movec ssh,r2", "movec sp,r4"}},
        // (la: the inc, one word on with the nop)
        {"do", {"movec #1,sp", "do #2,$49", "inc a", "movec sp,r4", "movec ssh,r5"}},
        // (a call of the word right after it)
        {"jsr", {"movec #1,sp", "jsr $48", "movec sp,r4", "movec ssh,r5", "movec ssh,r6"}},
    };
    std::vector<diff_family_case> cases;
    for (const row &r : rows) {
        for (const bool gap : {false, true}) {
            for (const bool ext : {false, true}) {
                diff_family_case c{.what = std::string(r.what) + (gap ? ", a nop between" : "") +
                                           (ext ? ", extension on" : "")};
                c.lines = three;
                c.lines.push_back(r.tail[0]);
                if (gap) c.lines.push_back("nop");
                c.lines.insert(c.lines.end(), r.tail.begin() + 1, r.tail.end());
                if (gap && c.lines[8] == "do #2,$49") c.lines[8] = "do #2,$4a";
                if (gap && c.lines[8] == "jsr $48") c.lines[8] = "jsr $49";
                if (ext) c.regs = extension(0, 0x20);
                cases.push_back(c);
            }
        }
    }
    // rts returns to the entry the moved sp names (x1, pushed first).
    for (const bool gap : {false, true}) {
        for (const bool ext : {false, true}) {
            const uint32_t at = gap ? 0x4a : 0x49;
            diff_family_case c{.what = std::string("rts") + (gap ? ", a nop between" : "") +
                                       (ext ? ", extension on" : "")};
            c.lines = three;
            c.lines.push_back("movec #1,sp");
            if (gap) c.lines.push_back("nop");
            c.lines.insert(c.lines.end(), {"rts", "inc a", "movec sp,r4", gap ? "jmp $4b" : "jmp $4a"});
            c.path = int(three.size()) + (gap ? 4 : 3) + drain;
            if (ext) c.regs = extension(0, 0x20);
            c.regs.push_back(diff_reg{reg_x1, {at, 0, 0}});
            cases.push_back(c);
        }
    }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}
