// Debugger writes of core registers while instructions are in flight: the
// cycle model rolls back to a snapshot, re-runs to the boundary, feeds the
// new values through the pipeline and refills; fast mode takes the same
// writes at the same boundary.  The runs must agree to the end, and the
// pipeline's own register file must hold the edited values after the drain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core_reg.h"
#include "tests/pipeline/diff_family.h"

namespace {

std::string failures(const std::vector<std::string> &v) { return diff_family_failures(v); }

// Each case on every device type, in full.  An edit that takes the
// restart path costs the pipeline's refill, so the timing rules are not
// checked.
std::vector<std::string> run_edits(const std::vector<diff_family_case> &cases) {
    return diff_family_run(cases, diff_full_untimed);
}

diff_edit edit(int after, int reg, uint32_t v0, uint32_t v1 = 0, uint32_t v2 = 0) {
    return {.after = after, .reg = reg, .value = {v0, v1, v2}};
}

// A program that keeps the pipeline full: data-ALU work with parallel
// moves through r0 and r4, then reads of every register an edit may touch.
const std::vector<std::string> busy_lines = {
    "move x:(r0)+,x0 y:(r4)+,y0", "mac x0,y0,a x:(r0)+,x1", "add x1,b y:(r4)+,y1",
    "move x:(r0)+n0,x0",          "move a1,x:(r1)+",        "move b,y:(r5)+",
    "move r0,a1",                 "move r4,b1",             "move x:(r0)+,y1",
};

// An edit of an address register, read through at once by the very next
// instruction and by the one after.
TEST(EditFamily, AddressRegisterEditUsedAtOnceInFull) {
    std::vector<diff_family_case> cases;
    for (int after : {1, 2, 3, 4}) {
        cases.push_back({.what = "r0 after " + std::to_string(after),
                         .lines = busy_lines,
                         .edits = {edit(after, reg_r0, 0x40)}});
        cases.push_back({.what = "r4 and n0 after " + std::to_string(after),
                         .lines = busy_lines,
                         .edits = {edit(after, reg_r4, 0x60), edit(after, reg_n0, 5)}});
    }
    const std::vector<std::string> bad = run_edits(cases);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// An edit right after a store instruction completed: the pipeline's own
// write lands a cycle after the boundary, and an edit taken there must not
// drop it (x:$30 or y:$50 kept its old word before).
TEST(EditFamily, EditRightAfterAStoreKeepsTheStoreInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "r0 after an X store", .lines = busy_lines, .edits = {edit(5, reg_r0, 0x40)}},
        {.what = "r0 after a Y store", .lines = busy_lines, .edits = {edit(6, reg_r0, 0x40)}},
    };
    const std::vector<std::string> bad = run_edits(cases);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// Every register with a register-write opcode, edited in the middle of a
// program that then reads it.
struct edited_reg {
    int reg;
    const char *name;
    uint32_t value[3];
};
const edited_reg edited_regs[] = {
    {reg_r1, "r1", {0x44}},        {reg_r2, "r2", {0x45}},        {reg_r3, "r3", {0x46}},
    {reg_r5, "r5", {0x47}},        {reg_r6, "r6", {0x48}},        {reg_r7, "r7", {0x49}},
    {reg_n1, "n1", {3}},           {reg_n2, "n2", {4}},           {reg_n3, "n3", {5}},
    {reg_n4, "n4", {6}},           {reg_n5, "n5", {7}},           {reg_n6, "n6", {8}},
    {reg_n7, "n7", {9}},           {reg_m0, "m0", {0x1f}},        {reg_m1, "m1", {0xffff}},
    {reg_m2, "m2", {7}},           {reg_m3, "m3", {0}},           {reg_m4, "m4", {0x3f}},
    {reg_m5, "m5", {0x8003}},      {reg_m6, "m6", {0x100}},       {reg_m7, "m7", {0xff}},
    {reg_a0, "a0", {0x123456}},    {reg_a1, "a1", {0x654321}},    {reg_a2, "a2", {0xff}},
    {reg_b0, "b0", {0xabcdef}},    {reg_b1, "b1", {0x7fffff}},    {reg_b2, "b2", {0x80}},
    {reg_x0, "x0", {0x111111}},    {reg_x1, "x1", {0x222222}},    {reg_y0, "y0", {0x333333}},
    {reg_y1, "y1", {0x444444}},    {reg_ep, "ep", {0xabcd}},      {reg_vba, "vba", {0x1200}},
    {reg_sc, "sc", {5}},           {reg_sz, "sz", {0x123}},       {reg_la, "la", {0x456}},
    {reg_lc, "lc", {0x789}},       {reg_omr, "omr", {0x300}},     {reg_sp, "sp", {3}},
    {reg_a, "a", {0x12, 0x345678, 0x9abcde}}, {reg_b, "b", {0xff, 0x800000, 1}},
    {reg_x, "x", {0x010203, 0x040506}},       {reg_y, "y", {0x0a0b0c, 0x0d0e0f}},
};

TEST(EditFamily, EveryEditableRegisterInFull) {
    std::vector<diff_family_case> cases;
    for (const edited_reg &r : edited_regs) {
        const edited_reg &e = r;
        std::vector<std::string> lines = busy_lines;
        // A read of the register after the edit's boundary.
        const std::string n = e.name;
        if (n == "a" || n == "b" || n == "x" || n == "y")
            lines.insert(lines.begin() + 4, "move " + n + "1,x:(r1)+");
        else if (n[0] == 'a' || n[0] == 'b' || n[0] == 'x' || n[0] == 'y' || n[0] == 'r' || n[0] == 'n')
            lines.insert(lines.begin() + 4, "move " + n + ",y:(r5)+");
        else
            lines.insert(lines.begin() + 4, "movec " + n + ",y:(r5)+");
        cases.push_back({.what = n,
                         .lines = lines,
                         .edits = {edit(2, e.reg, e.value[0], e.value[1], e.value[2])}});
    }
    const std::vector<std::string> bad = run_edits(cases);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// ssh and ssl: the debugger writes the top entry of the stack (no push);
// the pipeline's own stack takes it at sp, and the pop that follows gives
// the edited words.
TEST(EditFamily, StackTopEditedThenPoppedInFull) {
    const std::vector<std::string> lines = {"movec x1,ssh", "move x:(r0)+,x0", "add x0,a", "nop",
                                            "movec ssl,y:(r5)+", "movec ssh,b1", "movec sp,r3"};
    const std::vector<diff_family_case> cases = {
        {.what = "ssh", .lines = lines, .edits = {edit(2, reg_ssh, 0x1234)}},
        {.what = "ssl", .lines = lines, .edits = {edit(2, reg_ssl, 0x0456)}},
        {.what = "both, and r5", .lines = lines,
         .edits = {edit(3, reg_ssh, 0x0077), edit(3, reg_ssl, 0x0088), edit(3, reg_r5, 0x58)}},
    };
    const std::vector<std::string> bad = run_edits(cases);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// sr is applied last: with an sr edit the new flags are seen by the next
// conditional; without one sr keeps the pipeline's own flags.  Ten edits
// at one boundary apply together.
TEST(EditFamily, StatusAndManyEditsAtOneBoundaryInFull) {
    const std::vector<std::string> cond_lines = {"tst a", "nop", "nop", "tgt x0,b", "tlt y0,a",
                                                 "move b,x:(r1)+", "move a,y:(r5)+"};
    const std::vector<diff_family_case> cases = {
        {.what = "sr with every flag clear", .lines = cond_lines, .edits = {edit(2, reg_sr, 0x300)}},
        {.what = "sr with n set", .lines = cond_lines, .edits = {edit(2, reg_sr, 0x308)}},
        {.what = "a, without sr", .lines = cond_lines, .edits = {edit(2, reg_a, 0xff, 0x800000, 0)}},
        {.what = "ten registers",
         .lines = busy_lines,
         .edits = {edit(2, reg_r0, 0x20), edit(2, reg_r4, 0x30), edit(2, reg_n0, 1), edit(2, reg_x0, 0x7000),
                   edit(2, reg_y0, 0x6000), edit(2, reg_a, 0, 0x100000, 0), edit(2, reg_b1, 0x5),
                   edit(2, reg_m0, 0x3f), edit(2, reg_r1, 0x70), edit(2, reg_sr, 0x301)}},
    };
    const std::vector<std::string> bad = run_edits(cases);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// A pc write restarts the pipeline at the new pc from the core's
// registers; an edit made with it, before or after it at the same
// boundary (after it: within the restart's first cycles, when the edit
// path is closed), goes with that restart and leaves nothing pending.
TEST(EditFamily, PcWriteAndEditsBesideItInFull) {
    const uint32_t skip_to = 0x40 + 6; // "move r0,a1"
    const std::vector<diff_family_case> cases = {
        {.what = "pc", .lines = busy_lines, .path = 2 + 3 + diff_drain_nops, .edits = {edit(2, reg_pc, skip_to)}},
        {.what = "pc, then r0", .lines = busy_lines, .path = 2 + 3 + diff_drain_nops,
         .edits = {edit(2, reg_pc, skip_to), edit(2, reg_r0, 0x33)}},
        {.what = "r0 and a, then pc", .lines = busy_lines, .path = 3 + 3 + diff_drain_nops,
         .edits = {edit(3, reg_r0, 0x35), edit(3, reg_a, 0, 0x123456, 0), edit(3, reg_pc, skip_to)}},
        {.what = "pc right after a store", .lines = busy_lines, .path = 5 + 3 + diff_drain_nops,
         .edits = {edit(5, reg_pc, skip_to)}},
    };
    const std::vector<std::string> bad = run_edits(cases);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// The filter's loop of examples/fir.lod (four turns of eight instructions,
// a repeat inside), and the instructions it completes.
const std::vector<std::string> filter = {"do #4,$48", "move x:(r1)+,x0", "clr a x:(r0)+,x0 y:(r4)+,y0",
                                         "rep #3", "mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0",
                                         "macr x0,y0,a (r0)-", "move a,y:(r5)+", "nop"};
constexpr int filter_path = 1 + 4 * 8 + 1 + diff_drain_nops;

// An edit right after a rep in the third turn of the filter's loop: the
// restart rebuilds the loop's count from the count rep saved, not from lc,
// which counts the repeat (mode 0 ran a fifth turn; in the second turn the
// two counts are alike).
TEST(EditFamily, EditAfterARepInALaterTurnInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "r1 after the third turn's rep", .lines = filter, .path = filter_path,
         .edits = {edit(20, reg_r1, 0x60)}},
    };
    const std::vector<std::string> bad = run_edits(cases);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// Edits inside a do loop: the restart that applies them rebuilds the
// fetch's record of the loop, which goes on for its turns.
TEST(EditFamily, EditInsideADoLoopInFull) {
    std::vector<diff_family_case> cases;
    for (int after : {3, 8, 12, 27})
        cases.push_back({.what = "r1 and a after " + std::to_string(after),
                         .lines = filter,
                         .path = filter_path,
                         .edits = {edit(after, reg_r1, 0x60), edit(after, reg_a, 0, 0x100000, 0)}});
    const std::vector<diff_family_case> nested = {
        {.what = "inside two loops",
         .lines = {"do #2,$46", "do #3,$45", "inc a", "add x1,b", "asl a", "dec b", "nop"},
         .path = 1 + 2 * (1 + 3 * 2 + 1) + 2 + diff_drain_nops,
         .edits = {edit(4, reg_x1, 0x1234), edit(4, reg_b, 0, 0x200000, 0)}},
    };
    cases.insert(cases.end(), nested.begin(), nested.end());
    for (int after : {1, 2})
        cases.push_back({.what = "x0 during a rep, after " + std::to_string(after),
                         .lines = {"rep #3", "add x0,a", "dec b", "nop"},
                         .path = 1 + 3 + 2 + diff_drain_nops,
                         .edits = {edit(after, reg_x0, 0x1000)}});
    const std::vector<std::string> bad = run_edits(cases);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

} // namespace
