// The cycle model against fast mode on jumps, branches, subroutine calls
// and returns: the atlas over every word of the family, directed programs
// of the targets that matter (the next word, itself, backwards, a jump's
// target that is another jump, an extension word run as an instruction)
// and the counts of the timing rows.  The programs end in a jump to
// itself, whose turns drain the pipeline.
#include <gtest/gtest.h>

#include <set>

#include "core/core_reg.h"
#include "core/insn_check.h"
#include "pipeline/pipe_cond.h"
#include "pipeline/pipe_atlas_family.h"
#include "tests/fuzz_mutate.h"
#include "tests/pipeline/diff_family.h"

namespace {

const atlas_family &flow_family() { return diff_family_named("flow"); }

std::string failures(const std::vector<std::string> &v) { return diff_family_failures(v); }

// The turns of the closing jump to itself that drain the pipeline.
constexpr int drain = diff_drain_nops;

// bra with a 9-bit displacement from its own address.
uint32_t bra_short(int disp) {
    const uint32_t d = uint32_t(disp) & 0x1ff;
    return 0x050c00 | ((d >> 5) << 6) | (d & 0x1f);
}
// bcc with a 9-bit displacement under condition cc (bits 10 and 11 of
// bra's word are 11, of bcc's 01).
uint32_t bcc_short(int cc, int disp) {
    return (bra_short(disp) & ~0xfc00u) | 0x0400u | uint32_t(cc) << 12;
}
// jmp to a 12-bit address.
uint32_t jmp_to(uint32_t at) {
    return 0x0c0000 | at;
}

} // namespace

// -- the atlas --

// Every word of the family agrees with the instruction-level decoder and
// ends its sequence.
TEST(FlowFamilyAtlas, EveryWordAgreesWithTheInstructionDecoder) {
    const diff_family_atlas_result r = diff_family_atlas(flow_family());
    EXPECT_EQ(r.check.differing, 0u) << diff_family_atlas_text(r.check);
    EXPECT_EQ(r.check.unended, 0u);
    EXPECT_GE(r.check.checked, 4096u);
}

// jmp and jsr to an effective address: every register mode (with the
// address step of (Rn+Nn) and -(Rn)) and the long absolute address agree
// with the instruction-level decoder word by word; jsr's word leaves bit 6
// and bits 0-4 open.  A mode-6 field of any register but 4 (the immediate,
// refused) is compared as the long address.  jsr's words through a
// register with bit 6 set that differ from vsl's only in bits 0-3 are
// compared too (the merge drops vsl's reads and stores for them).
TEST(FlowFamilyAtlas, JumpsAndCallsToAnEffectiveAddressAgree) {
    for (int cls : {45, 27}) {
        atlas_check_result r;
        for (uint32_t w : diff_family_class_words(cls))
            pipe_atlas_check_word(w, r, 8);
        EXPECT_GT(r.checked, 1000u) << "class " << cls;
        EXPECT_EQ(r.reserved_reg, 0u) << "class " << cls;
        EXPECT_EQ(r.differing, 0u) << diff_family_atlas_text(r);
        EXPECT_EQ(r.unended, 0u);
    }
}

// -- directed programs --

// Unconditional jumps to the targets that matter, in full: the skipped
// words never run, the target's instruction completes three cycles after
// the jump.
TEST(FlowFamily, JumpsToTheTargetsThatMatterInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "forward over two words",
         .lines = {"jmp $43", "inc a", "inc a", "inc b", "jmp $44"},
         .path = 2 + drain},
        {.what = "to the next word", .lines = {"jmp $41", "inc a", "jmp $42"}, .path = 2 + drain},
        {.what = "to itself at once", .lines = {"jmp $40"}, .path = drain},
        {.what = "backwards",
         .lines = {"jmp $43", "inc b", "jmp $42", "inc a", "jmp $41"},
         .path = 4 + drain},
        {.what = "a jump's target is a jump",
         .lines = {"jmp $41", "jmp $42", "jmp $44", "inc a", "dec b", "jmp $45"},
         .path = 4 + drain},
        // The extension word of a two-word instruction ($000008) runs as
        // inc a.
        {.what = "to an extension word",
         .lines = {"jmp $42", "add #>$000008,b", "jmp $43"},
         .path = 2 + drain},
        {.what = "data-ALU work on both sides",
         .lines = {"inc a", "dec b", "jmp $45", "inc b", "inc b", "dec a", "inc b", "jmp $47"},
         .path = 6 + drain},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// jmp through an address register in every mode, each register's unit
// putting it on the fetch (the post-modified register agrees in full;
// (Rn+Nn) and -(Rn) form the address in a step of their own), and to a
// long absolute address.
TEST(FlowFamily, JumpsThroughRegistersAndLongAddressesInFull) {
    auto r = [](int reg, uint32_t v) { return diff_reg{reg, {v, 0, 0}}; };
    const std::vector<diff_family_case> cases = {
        {.what = "(r0)", .lines = {"jmp (r0)", "inc a", "inc a", "jmp $43"}, .regs = {r(reg_r0, 0x43)},
         .path = 1 + drain},
        {.what = "(r4)+", .lines = {"jmp (r4)+", "inc a", "inc b", "jmp $43"}, .regs = {r(reg_r4, 0x42)},
         .path = 2 + drain},
        {.what = "(r1)-n1", .lines = {"jmp (r1)-n1", "inc a", "inc b", "jmp $43"},
         .regs = {r(reg_r1, 0x42), r(reg_n1, 5)}, .path = 2 + drain},
        {.what = "(r7)+n7", .lines = {"jmp (r7)+n7", "inc a", "inc b", "jmp $43"},
         .regs = {r(reg_r7, 0x41), r(reg_n7, 0x100)}, .path = 3 + drain},
        {.what = "(r2)-", .lines = {"jmp (r2)-", "inc a", "jmp $42"}, .regs = {r(reg_r2, 0x41)},
         .path = 2 + drain},
        {.what = "backwards through (r5)", .lines = {"jmp $42", "jmp $43", "jmp (r5)"},
         .regs = {r(reg_r5, 0x41)}, .path = 2 + drain},
        {.what = "(r3+n3)", .lines = {"jmp (r3+n3)", "inc a", "inc b", "jmp $43"},
         .regs = {r(reg_r3, 0x40), r(reg_n3, 3)}, .path = 2 + drain},
        {.what = "-(r6)", .lines = {"jmp -(r6)", "inc a", "inc b", "jmp $43"}, .regs = {r(reg_r6, 0x43)},
         .path = 2 + drain},
        {.what = "backwards through (r1+n1)", .lines = {"jmp $42", "jmp $43", "jmp (r1+n1)"},
         .regs = {r(reg_r1, 0x42), r(reg_n1, 0xffffff)}, .path = 2 + drain},
        {.what = "long absolute", .words = {0x0af080, 0x000043, 0x000008, 0x000009, 0x0c0044},
         .path = 2 + drain},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// A jump through a register that the instruction before loads waits for
// it in decode, each held cycle reported: the run takes exactly its
// counts and the reported cycles.
TEST(FlowFamily, JumpThroughARegisterJustLoadedWaitsForIt) {
    const std::vector<diff_family_case> cases = {
        {.what = "move then jmp", .lines = {"move #$43,r0", "jmp (r0)", "inc a", "jmp $43"}, .path = 2 + drain},
        {.what = "a nop between", .lines = {"move #$44,r6", "nop", "jmp (r6)+", "inc a", "jmp $44"},
         .path = 3 + drain},
        {.what = "the offset of (r2+n2) just loaded",
         .lines = {"move #$42,r2", "move #$2,n2", "jmp (r2+n2)", "inc a", "inc b", "jmp $45"}, .path = 4 + drain},
        {.what = "-(r5) just loaded", .lines = {"move #$45,r5", "jmp -(r5)", "inc a", "inc b", "jmp $44"},
         .path = 2 + drain},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// bra with a 9-bit displacement: forward, to the next word, to itself,
// backwards, a branch to a branch, to an extension word; bra with a long
// displacement in the extension word; each takes four cycles.
TEST(FlowFamily, ShortAndLongBranchesInFull) {
    const uint32_t inc_a = 0x000008, inc_b = 0x000009, nop = 0, bra_long = 0x0d10c0;
    const std::vector<diff_family_case> cases = {
        {.what = "forward", .words = {bra_short(3), inc_a, inc_a, inc_b, jmp_to(0x44)}, .path = 2 + drain},
        {.what = "to the next word", .words = {bra_short(1), inc_a, jmp_to(0x42)}, .path = 2 + drain},
        {.what = "to itself", .words = {bra_short(0)}, .path = 1 + drain},
        {.what = "backwards", .words = {jmp_to(0x43), inc_b, jmp_to(0x42), inc_a, bra_short(-3)},
         .path = 4 + drain},
        {.what = "a branch's target is a branch", .words = {bra_short(2), nop, bra_short(2), nop, jmp_to(0x44)},
         .path = 3 + drain},
        {.what = "to an extension word", .words = {bra_short(2), 0x0140c8, inc_a, jmp_to(0x43)},
         .path = 2 + drain},
        {.what = "long, forward", .words = {bra_long, 0x000003, inc_a, inc_b, jmp_to(0x44)}, .path = 2 + drain},
        {.what = "long, to itself", .words = {bra_long, 0x000000}, .path = 1 + drain},
        {.what = "long, backwards", .words = {jmp_to(0x43), inc_b, jmp_to(0x42), bra_long, 0xfffffe},
         .path = 3 + drain},
        {.what = "long, to the next instruction", .words = {bra_long, 0x000002, inc_a, jmp_to(0x43)},
         .path = 2 + drain},
        {.what = "through r3, forward", .words = {0x0d1bc0, inc_a, inc_a, inc_b, jmp_to(0x44)},
         .regs = {{reg_r3, {3, 0, 0}}}, .path = 2 + drain},
        {.what = "through r5, backwards", .words = {jmp_to(0x43), inc_b, jmp_to(0x42), 0x0d1dc0},
         .regs = {{reg_r5, {0xfffffe, 0, 0}}}, .path = 3 + drain},
        // move #3,r2 just before: the branch waits for the register.
        {.what = "through r2 just loaded", .words = {0x320300, 0x0d1ac0, inc_a, inc_a, inc_b, jmp_to(0x45)},
         .path = 3 + drain},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// The conditional forms under every condition, taken and not taken, with
// the flags set by the instruction just before: a status immediate
// (andi/ori to ccr) or a data-ALU operation.  Either way the next
// instruction completes four cycles after the conditional one.
struct flag_setter {
    const char *what;
    uint32_t word;
    int ccr; // the flags it leaves (-1: left to the data ALU)
};
constexpr flag_setter flag_setters[] = {
    {"andi #$00,ccr", 0x0000b9, 0x00}, {"ori #$ff,ccr", 0x00fff9, 0xff}, {"ori #$04,ccr", 0x0004f9, 0x04},
    {"ori #$08,ccr", 0x0008f9, 0x08},  {"ori #$09,ccr", 0x0009f9, 0x09}, {"ori #$22,ccr", 0x0022f9, 0x22},
    {"ori #$41,ccr", 0x0041f9, 0x41},  {"inc a", 0x000008, -1},          {"dec b", 0x00000b, -1},
};

TEST(FlowFamily, ConditionalJumpsUnderEveryConditionInFull) {
    const uint32_t inc_a = 0x000008, inc_b = 0x000009;
    std::vector<diff_family_case> cases;
    std::set<int> taken, not_taken;
    for (int cc = 0; cc < 16; cc++) {
        for (const flag_setter &f : flag_setters) {
            if (f.ccr >= 0) (pipe_cond_true(cc, 0x300u | uint32_t(f.ccr)) ? taken : not_taken).insert(cc);
            const std::string what = std::string(f.what) + ", condition " + std::to_string(cc);
            // jcc $44 at $41; the fall-through runs inc b at $42.
            cases.push_back({.what = "jcc after " + what,
                             .words = {f.word, 0x0e0044u | uint32_t(cc) << 12, inc_b, jmp_to(0x43), inc_a, jmp_to(0x45)},
                             .regs = {{reg_a, {0xffffff, 0xffffff, 0xff}}, {reg_b, {0, 0, 0}}},
                             .path = 3 + drain});
            // bcc with a long displacement: +4 at $41, over its extension
            // word and the fall-through's inc b.
            cases.push_back({.what = "bcc long after " + what,
                             .words = {f.word, 0x0d1040u | uint32_t(cc), 0x000004, inc_b, jmp_to(0x44), inc_a,
                                       jmp_to(0x46)},
                             .regs = {{reg_a, {0xffffff, 0xffffff, 0xff}}, {reg_b, {0, 0, 0}}},
                             .path = 3 + drain});
            // bcc +3 at $41.
            cases.push_back({.what = "bcc after " + what,
                             .words = {f.word, bcc_short(cc, 3), inc_b,
                                       jmp_to(0x43), inc_a, jmp_to(0x45)},
                             .regs = {{reg_a, {0xffffff, 0xffffff, 0xff}}, {reg_b, {0, 0, 0}}},
                             .path = 3 + drain});
        }
    }
    EXPECT_EQ(taken.size(), 16u);
    EXPECT_EQ(not_taken.size(), 16u);
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// What the conditional forms keep for the way not taken: the word after
// them is a two-word instruction (its extension kept beside it), a
// multi-cycle instruction, or another conditional jump; a conditional
// branch to itself, to the next word, and as the target of a branch.
TEST(FlowFamily, ConditionalJumpsFallThroughWhatTheyKept) {
    const uint32_t inc_a = 0x000008, inc_b = 0x000009, nop = 0;
    auto bcond = [](int cc, int disp) { return bcc_short(cc, disp); };
    auto bcs_by = [&](int disp) { return bcond(8, disp); }; // carry set
    auto bcc_by = [&](int disp) { return bcond(0, disp); }; // carry clear
    const uint32_t bcs = bcs_by(0);
    const diff_reg a_minus_one{reg_a, {0xffffff, 0xffffff, 0xff}}; // inc a carries
    const diff_reg b_zero{reg_b, {0, 0, 0}};
    const uint32_t jcs = 0x0e8000, jcc = 0x0e0000; // carry set, carry clear (12-bit targets)
    const std::vector<diff_family_case> cases = {
        {.what = "taken over a two-word instruction",
         .words = {inc_a, bcs_by(5), 0x0140c8, 0x000123, inc_b, jmp_to(0x45), inc_b, jmp_to(0x47)},
         .regs = {a_minus_one}, .path = 4 + drain},
        {.what = "not taken into a two-word instruction",
         .words = {bcs_by(5), 0x0140c8, 0x000123, inc_b, jmp_to(0x44), inc_b, jmp_to(0x46)},
         .path = 3 + drain},
        {.what = "jcc taken over a two-word instruction",
         .words = {inc_a, jcs | 0x46, 0x0140c8, 0x000123, inc_b, jmp_to(0x45), inc_b, jmp_to(0x47)},
         .regs = {a_minus_one}, .path = 4 + drain},
        {.what = "jcc not taken into a two-word instruction",
         .words = {jcs | 0x45, 0x0140c8, 0x000123, inc_b, jmp_to(0x44), inc_b, jmp_to(0x46)},
         .path = 3 + drain},
        {.what = "jcc not taken into andi",
         .words = {jcs | 0x44, 0x0000ba, inc_a, jmp_to(0x43), inc_b, jmp_to(0x45)}, .path = 3 + drain},
        {.what = "jcc twice back to back, the second taken",
         .words = {jcs | 0x45, jcc | 0x45, inc_a, jmp_to(0x43), inc_b, inc_b, jmp_to(0x46)},
         .path = 4 + drain},
        {.what = "jcc to itself, falling through", .words = {jcs | 0x40, inc_a, jmp_to(0x42)},
         .path = 2 + drain},
        {.what = "bcc through r4, taken", .words = {inc_a, 0x0d1c48, inc_b, jmp_to(0x43), inc_a, jmp_to(0x45)},
         .regs = {a_minus_one, {reg_r4, {3, 0, 0}}}, .path = 3 + drain},
        {.what = "bcc through r4, not taken", .words = {nop, 0x0d1c48, inc_b, jmp_to(0x43), inc_a, jmp_to(0x45)},
         .regs = {{reg_r4, {3, 0, 0}}}, .path = 3 + drain},
        {.what = "bcc long not taken into a two-word instruction",
         .words = {0x0d1048, 0x000005, 0x0140c8, 0x000123, inc_b, jmp_to(0x45), inc_b, jmp_to(0x47)},
         .path = 3 + drain},
        {.what = "bcc long taken over a two-word instruction",
         .words = {inc_a, 0x0d1048, 0x000005, 0x0140c8, 0x000123, inc_b, jmp_to(0x46), inc_b, jmp_to(0x48)},
         .regs = {a_minus_one}, .path = 3 + drain},
        {.what = "not taken into andi",
         .words = {bcs_by(4), 0x0000ba, inc_a, jmp_to(0x43), inc_b, jmp_to(0x45)}, .path = 3 + drain},
        {.what = "two conditional jumps back to back, neither taken",
         .words = {bcs_by(5), bcs_by(5), inc_a, jmp_to(0x43), inc_b, inc_b, jmp_to(0x46)},
         .path = 4 + drain},
        {.what = "two conditional jumps back to back, the second taken",
         .words = {bcs_by(5), bcc_by(4), inc_a, jmp_to(0x43), inc_b, inc_b, jmp_to(0x46)},
         .path = 4 + drain},
        {.what = "flags of inc a, then taken, then not",
         .words = {inc_a, bcs_by(3), inc_b, jmp_to(0x43), bcc_by(2), inc_b, jmp_to(0x46)},
         .regs = {a_minus_one, b_zero}, .path = 5 + drain},
        {.what = "a conditional branch to itself, falling through",
         .words = {bcs, inc_a, jmp_to(0x42)}, .path = 2 + drain},
        {.what = "a conditional branch to the next word, taken",
         .words = {inc_a, bcs_by(1), inc_b, jmp_to(0x43)}, .regs = {a_minus_one}, .path = 3 + drain},
        {.what = "a branch's target is a conditional branch",
         .words = {bra_short(2), nop, bcs_by(2), inc_a, jmp_to(0x44)}, .path = 3 + drain},
        {.what = "backwards, taken",
         .words = {jmp_to(0x43), inc_b, jmp_to(0x42), inc_a, bcs_by(-3)}, .regs = {a_minus_one},
         .path = 5 + drain},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// jcc to an effective address in every mode, taken (carry set by inc a
// just before) and not taken (carry cleared by andi): the address register
// updated as fast mode updates it either way, four cycles and the mode's
// address step.
TEST(FlowFamily, ConditionalJumpsToAnEffectiveAddressInFull) {
    const uint32_t inc_a = 0x000008, inc_b = 0x000009, clear_ccr = 0x0000b9;
    auto r = [](int reg, uint32_t v) { return diff_reg{reg, {v, 0, 0}}; };
    auto jcs_ea = [](uint32_t mode, uint32_t reg) { return 0x0ac0a0u | mode << 11 | reg << 8 | 8u; };
    struct form {
        const char *what;
        uint32_t word;
        std::vector<diff_reg> regs;
    };
    const std::vector<form> forms = {
        {"(r0)", jcs_ea(4, 0), {r(reg_r0, 0x44)}},
        {"(r4)+", jcs_ea(3, 4), {r(reg_r4, 0x44)}},
        {"(r1)-n1", jcs_ea(0, 1), {r(reg_r1, 0x44), r(reg_n1, 2)}},
        {"(r5)+n5", jcs_ea(1, 5), {r(reg_r5, 0x44), r(reg_n5, 0x10)}},
        {"(r3)-", jcs_ea(2, 3), {r(reg_r3, 0x44)}},
        {"(r2+n2)", jcs_ea(5, 2), {r(reg_r2, 0x42), r(reg_n2, 2)}},
        {"-(r6)", jcs_ea(7, 6), {r(reg_r6, 0x45)}},
    };
    std::vector<diff_family_case> cases;
    for (const form &f : forms) {
        for (bool taken : {true, false}) {
            diff_family_case c{.what = std::string(f.what) + (taken ? ", taken" : ", not taken"),
                               .words = {taken ? inc_a : clear_ccr, f.word, inc_b, jmp_to(0x43), inc_a, jmp_to(0x45)},
                               .regs = f.regs,
                               .path = 3 + drain};
            c.regs.push_back({reg_a, {0xffffff, 0xffffff, 0xff}});
            cases.push_back(c);
        }
    }
    // A long absolute target, its extension word kept apart from the words
    // the way not taken runs.
    for (bool taken : {true, false})
        cases.push_back({.what = std::string("long absolute") + (taken ? ", taken" : ", not taken"),
                         .words = {taken ? inc_a : clear_ccr, 0x0af0a8, 0x000045, inc_b, jmp_to(0x44), inc_a,
                                   jmp_to(0x46)},
                         .regs = {{reg_a, {0xffffff, 0xffffff, 0xff}}},
                         .path = 3 + drain});
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// debugcc under every condition, after a status immediate that sets the
// flags: five cycles whether the device stops at it or not, the words
// after it as fast mode runs them.
TEST(FlowFamily, DebugccUnderEveryConditionInFull) {
    const uint32_t inc_b = 0x000009;
    std::vector<diff_family_case> cases;
    for (int cc = 0; cc < 16; cc++)
        for (const flag_setter &f : flag_setters)
            if (f.ccr >= 0)
                cases.push_back({.what = std::string("debugcc after ") + f.what + ", condition " + std::to_string(cc),
                                 .words = {f.word, 0x000300u | uint32_t(cc), inc_b, jmp_to(0x43)},
                                 .path = 3 + drain});
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// -- random programs --

namespace {

// The kinds of `n` slots drawn at random (into `drawn` too) and laid out
// from $40, a slot taking `words(kind)` words; addr[n] is the address of
// the closing jump to itself.
void draw_slots(fuzz_rng &rng, int n, int kinds, std::set<int> &drawn, std::vector<int> &kind_of,
                std::vector<uint32_t> &addr, uint32_t (*words)(int)) {
    kind_of.assign(size_t(n), 0);
    addr.assign(size_t(n) + 1, 0);
    uint32_t at = 0x40;
    for (int k = 0; k < n; k++) {
        kind_of[k] = int(rng.next() % uint32_t(kinds));
        drawn.insert(kind_of[k]);
        addr[k] = at;
        at += words(kind_of[k]);
    }
    addr[n] = at;
}

} // namespace

// Programs of data-ALU words and jumps at random, every jump forward to an
// instruction of the program or to the closing jump to itself: jmp to a
// 12-bit address, bra with a 9-bit or long displacement, bcc in both
// forms, jcc to a 12-bit or long address, under random conditions and
// random flags; a slot's jump is taken or falls through as the flags of
// the instruction before say.
TEST(FlowFamily, RandomProgramsWithJumpsInFull) {
    fuzz_rng rng(fuzz_seed(5901));
    const int iterations = fuzz_iterations(16);
    // The data-ALU words: inc a, dec b, add #$01,b, cmp a,b, and one
    // two-word form (add #>x,b).
    const uint32_t data_words[] = {0x000008, 0x00000b, 0x014188, 0x20000d};
    enum kind { data, two_word, jmp12, bra9, bcc9, jcc12, bcc_long, jcc_long, bra_long, kinds };
    std::set<int> drawn;
    std::vector<diff_family_case> cases;
    for (int i = 0; i < 4 * iterations; i++) {
        const int n = 8;
        std::vector<int> kind_of;
        std::vector<uint32_t> addr;
        draw_slots(rng, n, kinds, drawn, kind_of, addr, [](int kd) {
            return (kd == two_word || kd == bcc_long || kd == jcc_long || kd == bra_long) ? 2u : 1u;
        });
        diff_family_case c;
        c.what = "random";
        for (int k = 0; k < n; k++) {
            const uint32_t to = addr[k + 1 + int(rng.next() % uint32_t(n - k))];
            const uint32_t disp = (to - addr[k]) & 0xffffff, cc = uint32_t(rng.next() % 16);
            switch (kind_of[k]) {
            case data: c.words.push_back(data_words[rng.next() % 4]); break;
            case two_word: c.words.insert(c.words.end(), {0x0140c8, uint32_t(rng.next()) & 0xffffff}); break;
            case jmp12: c.words.push_back(jmp_to(to)); break;
            case bra9: c.words.push_back(bra_short(int(disp))); break;
            case bcc9: c.words.push_back(bcc_short(int(cc), int(disp))); break;
            case jcc12: c.words.push_back(0x0e0000 | cc << 12 | to); break;
            case bcc_long: c.words.insert(c.words.end(), {0x0d1040 | cc, disp}); break;
            case jcc_long: c.words.insert(c.words.end(), {0x0af0a0 | cc, to}); break;
            case bra_long: c.words.insert(c.words.end(), {0x0d10c0, disp}); break;
            }
        }
        c.words.push_back(jmp_to(addr[n]));
        c.path = n + drain;
        c.regs = {{reg_sr, {0x300 | uint32_t(rng.next() & 0xef), 0, 0}},
                  {reg_a, {uint32_t(rng.next()) & 0xffffff, uint32_t(rng.next()) & 0xffffff, 0}},
                  {reg_b, {uint32_t(rng.next()) & 0xffffff, uint32_t(rng.next()) & 0xffffff, 0xff}}};
        cases.push_back(c);
    }
    EXPECT_EQ(drawn.size(), size_t(kinds)) << "every kind drawn";
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// -- subroutine calls and returns --

namespace {

uint32_t jsr_to(uint32_t at) {
    return 0x0d0000 | at;
}
// bsr with a 9-bit displacement (bits 11 and 10 of bra's word are 11, of
// bsr's 10).
uint32_t bsr_short(int disp) {
    return bra_short(disp) & ~0x400u;
}
constexpr uint32_t rts_word = 0x00000c, rti_word = 0x000004;

} // namespace

// jsr to a 12-bit address and rts: the return address and sr on the
// system stack, sp and sc counting up and down, three cycles each way.
TEST(FlowFamily, CallsAndReturnsInFull) {
    const uint32_t inc_a = 0x000008, inc_b = 0x000009;
    const std::vector<diff_family_case> cases = {
        {.what = "jsr, rts",
         .words = {jsr_to(0x44), inc_b, jmp_to(0x42), 0, inc_a, rts_word},
         .path = 4 + drain},
        // The flags of inc a just before the call go onto the stack with sr.
        {.what = "flags set just before the call",
         .words = {inc_a, jsr_to(0x45), inc_b, jmp_to(0x43), 0, rts_word},
         .regs = {{reg_a, {0xffffff, 0xffffff, 0xff}}}, .path = 4 + drain},
        {.what = "a call whose routine is a return",
         .words = {jsr_to(0x43), inc_b, jmp_to(0x42), rts_word}, .path = 3 + drain},
        {.what = "calls back to back",
         .words = {jsr_to(0x44), jsr_to(0x45), inc_b, jmp_to(0x43), rts_word, inc_a, rts_word},
         .path = 7 + drain},
        {.what = "a call backwards",
         .words = {jmp_to(0x43), inc_a, rts_word, jsr_to(0x41), inc_b, jmp_to(0x45)},
         .path = 5 + drain},
        // rti: sr takes the word pushed with the return address, its flags
        // (of inc a) and its mask (ori #$03,mr) back after andi cleared them.
        // bsr in its three forms and jsr through registers and to a long
        // address, each returning to the word after it.
        {.what = "bsr short", .words = {bsr_short(4), inc_b, jmp_to(0x42), 0, inc_a, rts_word}, .path = 4 + drain},
        {.what = "bsr short backwards",
         .words = {jmp_to(0x43), inc_a, rts_word, bsr_short(-2), inc_b, jmp_to(0x45)}, .path = 5 + drain},
        {.what = "bsr long", .words = {0x0d1080, 0x000005, inc_b, jmp_to(0x43), 0, inc_a, rts_word},
         .path = 4 + drain},
        {.what = "bsr through r3", .words = {0x0d1b80, inc_b, jmp_to(0x42), 0, inc_a, rts_word},
         .regs = {{reg_r3, {4, 0, 0}}}, .path = 4 + drain},
        {.what = "jsr (r0)", .words = {0x0be080, inc_b, jmp_to(0x42), 0, inc_a, rts_word},
         .regs = {{reg_r0, {0x44, 0, 0}}}, .path = 4 + drain},
        {.what = "jsr (r5)+", .words = {0x0bdd80, inc_b, jmp_to(0x42), 0, inc_a, rts_word},
         .regs = {{reg_r5, {0x44, 0, 0}}}, .path = 4 + drain},
        {.what = "jsr (r2)-n2", .words = {0x0bc280, inc_b, jmp_to(0x42), 0, inc_a, rts_word},
         .regs = {{reg_r2, {0x44, 0, 0}}, {reg_n2, {3, 0, 0}}}, .path = 4 + drain},
        {.what = "jsr (r1+n1)", .words = {0x0be980, inc_b, jmp_to(0x42), 0, inc_a, rts_word},
         .regs = {{reg_r1, {0x40, 0, 0}}, {reg_n1, {4, 0, 0}}}, .path = 4 + drain},
        {.what = "jsr -(r6)", .words = {0x0bfe80, inc_b, jmp_to(0x42), 0, inc_a, rts_word},
         .regs = {{reg_r6, {0x45, 0, 0}}}, .path = 4 + drain},
        {.what = "jsr long", .words = {0x0bf080, 0x000045, inc_b, jmp_to(0x43), 0, inc_a, rts_word},
         .path = 4 + drain},
        {.what = "jsr through r4 just loaded",
         .words = {0x344500, 0x0be480, inc_b, jmp_to(0x43), 0, inc_a, rts_word}, .path = 5 + drain},
        // cmp clears the carry just before the call, its carry reaching sr
        // after the others: rti brings it back and jcc (carry clear) takes it.
        {.what = "rti brings back the carry of a cmp just before the call",
         .words = {0x20000d, jsr_to(0x45), 0x0e0044, inc_b, jmp_to(0x44), 0, rti_word},
         .regs = {{reg_sr, {0x301, 0, 0}}, {reg_a, {0, 0, 0}}, {reg_b, {0, 1, 0}}}, .path = 5 + drain},
        {.what = "rti restores the flags and the mask",
         .words = {inc_a, 0x0003f8, jsr_to(0x46), inc_b, jmp_to(0x44), 0, 0x0000b9, 0x00fcb8, rti_word},
         .regs = {{reg_a, {0xffffff, 0xffffff, 0xff}}}, .path = 7 + drain},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// Calls nested fifteen deep (the on-chip stack holds fifteen entries above
// the empty one) and returned, by jsr and by bsr alternately, each level a
// call and a return; the deepest routine runs inc a, and the flags each
// pushed sr carries are the routine's before it.
TEST(FlowFamily, CallsNestedFifteenDeepAndReturnedInFull) {
    const uint32_t inc_a = 0x000008, inc_b = 0x000009;
    diff_family_case c{.what = "fifteen deep", .words = {jsr_to(0x43), inc_b, jmp_to(0x42)}};
    uint32_t at = 0x43;
    for (int level = 1; level < 15; level++, at += 2) {
        c.words.push_back(level % 2 ? bsr_short(2) : jsr_to(at + 2));
        c.words.push_back(rts_word);
    }
    c.words.insert(c.words.end(), {inc_a, rts_word});
    c.regs = {{reg_a, {0xffffff, 0xffffff, 0xff}}};
    c.path = 15 + 2 + 14 + 1 + drain;
    const std::vector<std::string> bad = diff_family_run({c}, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// Programs of data-ALU words, forward jumps and calls at random: each call
// (jsr to a 12-bit address, bsr short or long, jsr through r4, jscc to a
// 12-bit address and bscc short under random conditions) goes to a
// routine after the closing jump that runs a data-ALU word or two and
// returns (rts, or rti restoring the flags of the call), or to a routine
// that calls another first; the conditional jumps after a return see the
// routine's flags.
TEST(FlowFamily, RandomProgramsWithCallsInFull) {
    fuzz_rng rng(fuzz_seed(5902));
    const int iterations = fuzz_iterations(16);
    const uint32_t data_words[] = {0x000008, 0x00000b, 0x014188, 0x20000d};
    enum kind { data, jcc12, bcc9, jsr12, bsr9, bsr_long, jsr_r4, jscc12, bscc9, kinds };
    std::set<int> drawn;
    std::vector<diff_family_case> cases;
    for (int i = 0; i < 4 * iterations; i++) {
        const int n = 8;
        std::vector<int> kind_of;
        std::vector<uint32_t> addr;
        draw_slots(rng, n, kinds, drawn, kind_of, addr, [](int kd) { return kd == bsr_long ? 2u : 1u; });
        const uint32_t at = addr[n];
        // Three routines after it: one data word and rts; two data words
        // and rti; a call of the first, then rts.
        const uint32_t r1 = at + 1, r2 = r1 + 2, r3 = r2 + 3;
        const uint32_t routines[] = {r1, r2, r3};
        diff_family_case c;
        c.what = "random";
        for (int k = 0; k < n; k++) {
            const uint32_t to = addr[k + 1 + int(rng.next() % uint32_t(n - k))];
            const uint32_t routine = routines[rng.next() % 3];
            const uint32_t cc = uint32_t(rng.next() % 16);
            switch (kind_of[k]) {
            case data: c.words.push_back(data_words[rng.next() % 4]); break;
            case jcc12: c.words.push_back(0x0e0000 | cc << 12 | to); break;
            case bcc9: c.words.push_back(bcc_short(int(cc), int(to - addr[k]))); break;
            case jsr12: c.words.push_back(jsr_to(routine)); break;
            case bsr9: c.words.push_back(bsr_short(int(routine - addr[k]))); break;
            case bsr_long: c.words.insert(c.words.end(), {0x0d1080, (routine - addr[k]) & 0xffffff}); break;
            case jsr_r4: c.words.push_back(0x0be480); break;
            case jscc12: c.words.push_back(0x0f0000 | cc << 12 | routine); break;
            case bscc9: c.words.push_back((bra_short(int(routine - addr[k])) & ~0xfc00u) | cc << 12); break;
            }
        }
        c.words.push_back(jmp_to(addr[n]));
        c.words.insert(c.words.end(), {data_words[rng.next() % 4], rts_word});
        c.words.insert(c.words.end(), {data_words[rng.next() % 4], data_words[rng.next() % 4], rti_word});
        c.words.insert(c.words.end(), {jsr_to(r1), rts_word});
        // Each slot runs at most its own word and a routine of four.
        c.path = 5 * n + drain;
        c.regs = {{reg_sr, {0x300 | uint32_t(rng.next() & 0xef), 0, 0}},
                  {reg_r4, {routines[rng.next() % 3], 0, 0}},
                  {reg_a, {uint32_t(rng.next()) & 0xffffff, uint32_t(rng.next()) & 0xffffff, 0}},
                  {reg_b, {uint32_t(rng.next()) & 0xffffff, uint32_t(rng.next()) & 0xffffff, 0xff}}};
        cases.push_back(c);
    }
    EXPECT_EQ(drawn.size(), size_t(kinds)) << "every kind drawn";
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// The conditional calls (jscc to a 12-bit address, through registers and
// to a long address; bscc in its three forms) under every condition, taken
// and not taken, with the flags set by the status immediate just before
// (four cycles either way, the harness's timing check):
// taken, the routine runs and returns to the word after the call; not
// taken, the push the call made before its condition settled is taken
// back, sp, sc and the entry above the top as they were.
TEST(FlowFamily, ConditionalCallsUnderEveryConditionInFull) {
    const uint32_t inc_a = 0x000008, inc_b = 0x000009;
    struct form {
        const char *what;
        uint32_t word;  // condition in bits 0-3 unless cc_high
        bool cc_high;   // condition in bits 12-15
        int ext;        // extension word: -1 none, else the routine's offset from the call
        int reg;        // loaded with the routine's address (or offset), or reg_none
        int reg_add;    // added to it
        bool relative;  // word, extension or register hold the offset from the call
    };
    const form forms[] = {
        {"jscc xxx", 0x0f0000, true, -1, reg_none, 0, false},
        {"jscc (r0)", 0x0be0a0, false, -1, reg_r0, 0, false},
        {"jscc (r1+n1)", 0x0be9a0, false, -1, reg_r1, 0, false},
        {"jscc -(r6)", 0x0bfea0, false, -1, reg_r6, 1, false},
        {"jscc long", 0x0bf0a0, false, 0, reg_none, 0, false},
        {"bscc short", 0x050000, true, -1, reg_none, 0, true},
        {"bscc long", 0x0d1000, false, 0, reg_none, 0, true},
        {"bscc r3", 0x0d1b00, false, -1, reg_r3, 0, true},
    };
    std::vector<diff_family_case> cases;
    for (const form &fm : forms) {
        for (int cc = 0; cc < 16; cc++) {
            // The first status immediate under which the condition holds
            // and the first under which it fails.
            bool seen[2] = {false, false};
            for (const flag_setter &f : flag_setters) {
                if (f.ccr < 0) continue;
                const bool taken = pipe_cond_true(cc, 0x300u | uint32_t(f.ccr));
                if (seen[taken]) continue;
                seen[taken] = true;
                // $40 the flags, $41 the call (and its extension word), then
                // inc b and the closing jump; the routine after it: inc a, rts.
                const uint32_t words = fm.ext < 0 ? 1 : 2;
                const uint32_t end = 0x42 + words, routine = end + 1;
                const uint32_t target = fm.relative ? routine - 0x41 : routine;
                uint32_t w = fm.word | (fm.cc_high ? uint32_t(cc) << 12 : uint32_t(cc));
                if (fm.word == 0x0f0000) w |= target;
                if (fm.word == 0x050000) w = (bra_short(int(target)) & ~0xfc00u) | uint32_t(cc) << 12;
                diff_family_case c{.what = std::string(fm.what) + " after " + f.what + ", condition " +
                                           std::to_string(cc)};
                c.words = {f.word, w};
                if (fm.ext >= 0) c.words.push_back(target);
                c.words.insert(c.words.end(), {inc_b, jmp_to(end), inc_a, rts_word});
                c.regs = {{reg_a, {0xffffff, 0xffffff, 0xff}}, {reg_b, {0, 0, 0}}};
                if (fm.reg != reg_none) c.regs.push_back({fm.reg, {target + uint32_t(fm.reg_add), 0, 0}});
                if (fm.reg == reg_r1) c.regs = {c.regs[0], c.regs[1], {reg_r1, {routine - 2, 0, 0}}, {reg_n1, {2, 0, 0}}};
                c.path = (taken ? 5 : 3) + drain;
                cases.push_back(c);
            }
        }
    }
    // The entry above the top holds the words of a call made and returned
    // before: the failing call gives them back.  And a failing call
    // straight after a return, and one as a routine's first word.
    cases.push_back({.what = "an older entry above the top",
                     .words = {jsr_to(0x46), 0x0000b9, 0x0fa045, inc_b, jmp_to(0x44), inc_a, rts_word},
                     .path = 5 + drain});
    cases.push_back({.what = "taken and failing calls back to back",
                     .words = {0x0004f9, 0x0fa046, 0x0f2046, inc_b, jmp_to(0x44), 0, inc_a, rts_word},
                     .regs = {{reg_a, {0xffffff, 0xffffff, 0xff}}}, .path = 6 + drain});
    cases.push_back({.what = "a failing call first in a routine",
                     .words = {0x0004f9, jsr_to(0x45), inc_b, jmp_to(0x43), 0, 0x0f2048, rts_word, 0, inc_a, rts_word},
                     .path = 5 + drain});
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}
// jmp, jcc, jsr and jscc with a mode-6 address field of every register
// but 4 (the immediate, refused): each takes the extension word and goes
// to the address it holds, as at register 0 (the decoders never see bits
// 8-9), in both models; a call pushes the address past the extension word.
// The conditional forms with a condition that holds (cc) and one that
// fails (cs), the carry clear.
TEST(FlowFamily, ModeSixFieldOfEveryRegisterGoesToTheExtensionWordInFull) {
    auto r = [](int reg, uint32_t v) { return diff_reg{reg, {v, 0, 0}}; };
    const uint32_t inc_a = 0x000008, inc_b = 0x000009;
    const struct {
        const char *what;
        uint32_t word;
        bool call, cond;
    } forms[] = {
        {"jmp", 0x0af080, false, false},
        {"jcc", 0x0af0a0, false, true},
        {"jsr", 0x0bf080, true, false},
        {"jscc", 0x0bf0a0, true, true},
    };
    std::vector<diff_family_case> cases;
    for (const auto &f : forms)
        for (uint32_t reg : {0u, 1u, 2u, 3u, 5u, 6u, 7u})
            for (uint32_t cc : f.cond ? std::vector<uint32_t>{0, 8} : std::vector<uint32_t>{0}) {
                const uint32_t w = f.word | reg << 8 | cc;
                ASSERT_TRUE(diff_family_legal(w, 0x44)) << f.what << " " << reg;
                EXPECT_TRUE(pipe_cycle_model_carries(w)) << f.what << " " << reg;
                const bool taken = cc == 0;
                // $40 the word, $41 its target $44, $42 inc a, $43 the end;
                // $44 inc b, $45 back to $42 (rts) or to the end.
                cases.push_back({.what = std::string(f.what) + " register " + std::to_string(reg) +
                                         (f.cond ? (taken ? " taken" : " not taken") : ""),
                                 .words = {w, 0x44, inc_a, jmp_to(0x43), inc_b, f.call ? rts_word : jmp_to(0x43)},
                                 .regs = {r(reg_sr, 0x300)},
                                 .path = (!taken ? 2 : f.call ? 4 : 3) + drain});
            }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}
