// Debugger writes of core registers while instructions are in flight: the
// cycle model rolls back to a snapshot, re-runs to the boundary, feeds the
// new values through the pipeline and refills; fast mode takes the same
// writes at the same boundary.  The runs must agree to the end, and the
// pipeline's own register file must hold the edited values after the drain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/core_reg.h"
#include "core/insn_decode.h"
#include "tests/fuzz_mutate.h"
#include "pipeline/pipe_atlas.h"
#include "pipeline/pipe_rollback.h"
#include "pipeline/sim_mode.h"
#include "tests/pipeline/diff_family.h"
#include "tests/pipeline/diff_external.h"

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

// Edits of data and address registers go through the pipeline: the
// instruction after the boundary waits in decode while the ones ahead of
// it complete, then goes on with the new values.  None of these restarts
// the pipeline (the restart prints its warning and costs the refill): an
// address register read at once by the next instructions, and ten
// registers edited at one boundary, each boundary of the busy program.
TEST(EditFamily, DataAndAddressEditsTakeNoRestartInFull) {
    std::vector<diff_family_case> cases;
    for (int after : {3, 4, 5, 6, 7}) {
        const std::string at = " after " + std::to_string(after);
        cases.push_back({.what = "r0" + at, .lines = busy_lines, .edits = {edit(after, reg_r0, 0x40)}});
        cases.push_back({.what = "ten registers" + at,
                         .lines = busy_lines,
                         .edits = {edit(after, reg_r0, 0x48), edit(after, reg_r4, 0x60), edit(after, reg_n0, 3),
                                   edit(after, reg_r1, 0x70), edit(after, reg_r5, 0x78),
                                   edit(after, reg_x0, 0x123456), edit(after, reg_y1, 0x654321),
                                   edit(after, reg_a, 0x111111, 0x222222, 0xff), edit(after, reg_b1, 0x400000),
                                   edit(after, reg_m0, 0x3f)}});
    }
    const uint32_t restarts = pipe_edit_restarts();
    const std::vector<std::string> bad = run_edits(cases);
    EXPECT_TRUE(bad.empty()) << failures(bad);
    EXPECT_EQ(pipe_edit_restarts(), restarts) << "edits applied by restarting the pipeline";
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

// An edit at the boundary before an instruction that decode holds (a move
// into a control register waits there on the one ahead): the restart goes
// on at that instruction, not past it (the pc reported at that boundary
// was one ahead, and the restart skipped the move); and an edit right
// after a store into program memory keeps the store (the restart dropped
// the pipeline's write still on its way).
TEST(EditFamily, EditBesideAHeldMoveOrAProgramStoreInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "before a move into sc after a nop",
         .lines = {"nop", "move y:(r1)-,sc", "move p:<$6,x0", "lua (r7+$13),n2"},
         .edits = {edit(1, reg_r5, 0x58)}},
        {.what = "before a move of program memory into sc",
         .lines = {"move y:(r1)-,sc", "move p:<$6,sc", "lua (r7+$13),n2", "nop"},
         .edits = {edit(1, reg_r5, 0x58)}},
        {.what = "before a move into sc, editing sc",
         .lines = {"nop", "move x:(r0)+,sc", "movec sc,y:(r5)+", "nop"},
         .edits = {edit(1, reg_sc, 0x12)}},
        {.what = "after a store into program memory",
         .lines = {"move x:<$3e,sz", "move a1,p:(r4)-n4", "move p:<$3c,r1", "nop"},
         .edits = {edit(2, reg_r7, 0x33)}},
        {.what = "after a store into program memory, read back at once",
         .lines = {"move b1,p:(r4)+", "move p:(r4)-,x0", "move p:(r4),y0", "nop"},
         .edits = {edit(1, reg_r4, 0x20)}},
    };
    const std::vector<std::string> bad = run_edits(cases);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// A write that only the pipeline makes (a peripheral register, an X, Y or
// P ROM word that is only notified) by the instruction right before an edit: the
// restart that applies the edit makes it, once; read back after the edit,
// the register holds it.
TEST(EditFamily, EditRightAfterAPeripheralWriteKeepsTheWriteInFull) {
    std::vector<diff_family_case> cases = {
        {.what = "r0 after a movep into y:$ffc9",
         .lines = {"move #$bb,sz", "movep sz,y:<<$ffc9", "nop", "nop"},
         .edits = {edit(2, reg_r0, 0x40)}},
        {.what = "a after a movep into x:$ffe0, read back",
         .lines = {"movep x1,x:<<$ffe0", "nop", "movep x:<<$ffe0,b1", "nop"},
         .edits = {edit(1, reg_a1, 0x123456)}},
        {.what = "at once after a movep into y:$ffe1, read back",
         .lines = {"move #$7a,x0", "movep x0,y:<<$ffe1", "movep y:<<$ffe1,r3", "nop"},
         .edits = {edit(2, reg_r3, 0x11)}},
        {.what = "after a bchg at x:$ffc6",
         .lines = {"movep x1,x:<<$ffc6", "bchg #3,x:<<$ffc6", "nop", "movep x:<<$ffc6,a1"},
         .edits = {edit(2, reg_x1, 0x55)}},
        {.what = "r0 after a movem into the ROM row at p:$200",
         .lines = {"movem x1,p:$200", "nop", "nop", "nop"},
         .edits = {edit(1, reg_r0, 0x40)}},
        {.what = "after writes of x:$ff85 and y:$ffa3 in turn",
         .lines = {"movep x1,x:<<$ff85", "movep y0,y:<<$ffa3", "nop", "movep x:<<$ff85,a1", "movep y:<<$ffa3,b1"},
         .edits = {edit(2, reg_y0, 0x9), edit(2, reg_x1, 0x8)}},
    };
    for (diff_family_case &c : cases)
        c.needs_models = true;
    const std::vector<std::string> bad = run_edits(cases);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// Random edits in random programs of the straight-line families (data
// ALU with parallel moves, moves and control registers, bit operations):
// one to three registers with a register-write opcode, at a random
// boundary of six random instructions.  A program that differs without
// its edits shows a fault of its family, not of the edits, and is left
// out; every other must agree with its edits too.
struct random_edit_reg {
    int reg;
    uint32_t (*value)(fuzz_rng &);
};
uint32_t any_word(fuzz_rng &r) { return uint32_t(r.next()) & 0xffffff; }
uint32_t data_address(fuzz_rng &r) { return uint32_t(r.next()) & 0xff; }
uint32_t small_offset(fuzz_rng &r) { return uint32_t(r.next()) & 7; }
uint32_t modifier(fuzz_rng &r) {
    const uint32_t m[] = {0xffff, 0xffff, 0, 7, 0x1f};
    return m[r.next() % 5];
}
uint32_t extension_byte(fuzz_rng &r) { return uint32_t(r.next()) & 0xff; }
uint32_t status(fuzz_rng &r) {
    const uint32_t modes[] = {0x300, 0x700, 0xb00, 0x2300};
    return modes[r.next() % 4] | uint32_t(r.next() & 0xef);
}
uint32_t short_word(fuzz_rng &r) { return uint32_t(r.next()) & 0xffff; }
uint32_t stack_pointer(fuzz_rng &r) { return uint32_t(r.next()) & 0xf; }
// The operating modes, the data ROMs on, the stop delay, and the bits the
// types keep above the low byte.
uint32_t operating_mode(fuzz_rng &r) {
    const uint32_t modes[] = {0x0, 0x2, 0x4, 0x40, 0x300, 0x302};
    return modes[r.next() % 6];
}

const random_edit_reg random_edit_regs[] = {
    {reg_r0, data_address}, {reg_r1, data_address}, {reg_r2, data_address}, {reg_r3, data_address},
    {reg_r4, data_address}, {reg_r5, data_address}, {reg_r6, data_address}, {reg_r7, data_address},
    {reg_n0, small_offset}, {reg_n1, small_offset}, {reg_n2, small_offset}, {reg_n3, small_offset},
    {reg_n4, small_offset}, {reg_n5, small_offset}, {reg_n6, small_offset}, {reg_n7, small_offset},
    {reg_m0, modifier},     {reg_m1, modifier},     {reg_m2, modifier},     {reg_m3, modifier},
    {reg_m4, modifier},     {reg_m5, modifier},     {reg_m6, modifier},     {reg_m7, modifier},
    {reg_a0, any_word},     {reg_a1, any_word},     {reg_a2, extension_byte}, {reg_b0, any_word},
    {reg_b1, any_word},     {reg_b2, extension_byte}, {reg_x0, any_word}, {reg_x1, any_word},
    {reg_y0, any_word},     {reg_y1, any_word},     {reg_a, any_word},      {reg_b, any_word},
    {reg_x, any_word},      {reg_y, any_word},      {reg_sr, status},       {reg_sc, short_word},
    {reg_sz, short_word},   {reg_ep, short_word},   {reg_vba, short_word},  {reg_la, short_word},
    {reg_lc, short_word},   {reg_sp, stack_pointer}, {reg_ssh, short_word}, {reg_ssl, short_word},
    {reg_omr, operating_mode},
};

diff_edit random_edit(fuzz_rng &rng, int after) {
    const random_edit_reg &e = random_edit_regs[rng.next() % std::size(random_edit_regs)];
    diff_edit d{.after = after, .reg = e.reg, .value = {e.value(rng), e.value(rng), e.value(rng)}};
    if (e.reg == reg_a || e.reg == reg_b) d.value[0] &= 0xff;
    return d;
}

// The family's legal words without a parallel-move field (the data-ALU
// family: with one), leaving out moves into the stack, sr, omr, sp, la and
// lc (their own tests edit those) and peripheral moves (no models on the
// bare core).
std::map<int, std::vector<uint32_t>> edit_pool(const char *family) {
    const atlas_family &f = diff_family_named(family);
    const bool parallel = std::string(family) == "alu";
    auto left_out = [](uint32_t w) {
        // movep between a peripheral register and program memory.
        const insn_class c = core_insn_class(w & 0xffffff);
        if (c == 66 || c == 180) return true;
        decoded_insn d{};
        d.opcode = int32_t(w);
        uint32_t illegal = 0;
        core_decode_insn_on(d, 0x300, 0, 0x1, &illegal);
        for (int k = 0; k < 4; k++) {
            const insn_operand &o = d.move_operand[k];
            if (o.mode != opm_register) continue;
            if (o.reg == reg_ssh || o.reg == reg_ssl || o.reg == reg_sr || o.reg == reg_omr ||
                o.reg == reg_sp || o.reg == reg_la || o.reg == reg_lc)
                return true;
        }
        return false;
    };
    // Words the atlas counts apart from their family (none at present)
    // are left out as well: the stages have no rows for what fast mode
    // does with them.
    std::map<int, std::vector<uint32_t>> pool;
    for (int k = 0; k < f.class_count; k++)
        for (uint32_t w : diff_family_class_words(f.classes[k]))
            if ((parallel || !(w & 0xf00000)) && diff_family_legal(w) && pipe_cycle_model_carries(w) &&
                !left_out(w))
                pool[f.classes[k]].push_back(w);
    return pool;
}

// Found by the random edits when movep with program memory joined their
// ctl pool: lc, x1 and m0 edited after jsclr and jclr at short addresses
// (jclr's target $1a7 lies outside the program); the models parted at
// jclr, the pipeline running the word after it where fast mode's record
// was at $1a7.  With the register forms of the bit family back in the
// random edits (btst #0,m5, bset #12,y:$ffc2, jset and jclr, with n4 and
// r5 edited after the jclr) the same parting was the drain's skipped
// first half at phase 0x500.
TEST(EditFamily, EditsAfterBitTestJumpsOutOfTheProgramInFull) {
    diff_family_case c;
    c.what = "bit-test jumps, then edits";
    c.words = {0x0b10c2, 0x0001d9, 0x0a07d3, 0x0001a7, 0x0a492b, 0x0b3833, 0x0b5ecb, 0x0001ae, 0x0bde81};
    c.instructions = 6;
    c.regs = {{reg_r5, {0x150, 0, 0}}, {reg_r1, {0x130, 0, 0}}};
    diff_program p = diff_family_program(c);
    p.edits = {{2, reg_lc, {0x008641, 0x0029df, 0x007c43}},
               {2, reg_x1, {0xfdcf96, 0xf26eb5, 0x74395e}},
               {2, reg_m0, {0x000007, 0x000000, 0x000007}}};
    const diff_result r = diff_run("dogwood", p);
    EXPECT_TRUE(r.ok()) << r.text();
}

// Found by the random edits above when the moves at (Rn+xx) and
// (Rn+xxxx) joined their ctl pool.  With y (y1:y0) edited after the second
// instruction, a load of m5 from a short address right after a move of
// an immediate into vba: the pipeline's own m5 kept the word moved into
// vba ($c1) where the registers held the loaded word.
TEST(EditFamily, EditAfterALoadOfM5BehindAMoveIntoVbaInFull) {
    diff_family_case c;
    c.what = "vba, then m5 loaded, then edits";
    c.words = {0x05c1b0, 0x05b465, 0x051631, 0x04d350, 0x057a67, 0x04d505};
    c.instructions = 6;
    c.regs = {{reg_r5, {0x150, 0, 0}}, {reg_r1, {0x130, 0, 0}}};
    diff_program p = diff_family_program(c);
    p.edits = {{2, reg_y, {0xbfc870, 0xdbf336, 0xce111f}}};
    const diff_result r = diff_run("dogwood", p);
    EXPECT_TRUE(r.ok()) << r.text();
}

// A re-run's replay meets two writes of the same word to the same
// address: the movep's, made before the boundary, and the move's, which
// the step stored ahead at it.  Only the last is the write the run had not
// made; making the first as well reported the word twice.
TEST(EditFamily, TwoWritesOfOneWordToOneAddressBeforeADrainedEditInFull) {
    diff_family_case c;
    c.what = "movep, then a move to the same address, then edits";
    c.words = {0x052ce3, 0x0468ea, 0x072aa6, 0x056e38, 0x046263, 0x057021, 0x0001c6};
    c.instructions = 6;
    c.regs = {{reg_r5, {0x150, 0, 0}}, {reg_r1, {0x130, 0, 0}}};
    diff_program p = diff_family_program(c);
    p.edits = {{4, reg_a1, {0x77e070, 0x4e9a13, 0xa262c6}}, {4, reg_r7, {0x000024, 0x0000a2, 0x0000e7}}};
    for (const char *type : {"dogwood", "dogwood-a"}) {
        const diff_result r = diff_run(type, p);
        EXPECT_TRUE(r.ok()) << type << "\n" << r.text();
    }
}

// Two stores of one word to one program address, the second right before
// the edit: the step stored the second ahead, and the re-run's replay met
// the first one's write, which matched the entry; made again as the
// replay ended, it took the entry, and the second store's own write was
// then told as well (the word showed three times).  A write replayed from
// a cycle before the entry was made is not the one it waits for.
TEST(EditFamily, TwoStoresOfOneWordToOneProgramAddressBeforeAnEditInFull) {
    const std::vector<std::string> lines = {"nop", "movem x1,p:$200", "movem x1,p:$200", "nop", "inc a", "nop"};
    const std::vector<diff_family_case> cases = {
        {.what = "r3", .lines = lines, .edits = {edit(3, reg_r3, 0x77)}},
        {.what = "la", .lines = lines, .edits = {edit(3, reg_la, 0x7e77)}},
        {.what = "la, before a do",
         .lines = {"move x:(r0)+n0,x1", "movem x1,p:$200", "movem x1,p:$200", "do #1,$47", "inc a", "nop"},
         .path = 6 + diff_drain_nops,
         .edits = {edit(3, reg_la, 0x7e77)}},
    };
    const std::vector<std::string> bad = run_edits(cases);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

TEST(EditFamily, RandomEditsInRandomProgramsOfEveryFamilyInFull) {
    fuzz_rng rng(fuzz_seed(6401));
    const int per_family = fuzz_iterations(6);
    int compared = 0, left = 0;
    std::vector<std::string> bad;
    for (const char *family : {"alu", "ctl", "bit"}) {
        const std::map<int, std::vector<uint32_t>> pool = edit_pool(family);
        ASSERT_FALSE(pool.empty()) << family;
        for (int i = 0; i < per_family; i++) {
            diff_family_case c;
            c.what = std::string(family) + " random " + std::to_string(i);
            for (int k = 0; k < 6; k++)
                diff_family_draw(c, pool, rng, [](fuzz_rng &r) { return 0x100 | uint32_t(r.next() & 0xff); });
            c.regs = {{reg_r5, {0x150, 0, 0}}, {reg_r1, {0x130, 0, 0}}};
            const int after = 1 + int(rng.next() % 5);
            const int count = 1 + int(rng.next() % 3);
            std::vector<diff_edit> edits;
            for (int k = 0; k < count; k++) edits.push_back(random_edit(rng, after));
            for (const char *type : diff_types) {
                diff_program p = diff_family_program(c);
                if (!diff_run(type, p).ok()) {
                    left++;
                    continue;
                }
                p.edits = edits;
                compared++;
                const diff_result r = diff_run(type, p);
                if (r.ok()) continue;
                std::string text = std::string(type) + " " + c.what + ", edits after " + std::to_string(after) + ":";
                for (const diff_edit &e : edits) {
                    char b[64];
                    snprintf(b, sizeof b, " reg %d $%06x $%06x $%06x", e.reg, e.value[0], e.value[1], e.value[2]);
                    text += b;
                }
                bad.push_back(text + "\n" + diff_program_text(p) + r.text());
            }
        }
    }
    EXPECT_GT(compared, 3 * left) << "most programs compared";
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// The edits of a random program with jumps or loops: one to three
// registers at a random boundary among its first `span` completions.
std::vector<diff_edit> random_edits(fuzz_rng &rng, int span) {
    const int after = 1 + int(rng.below(size_t(span)));
    std::vector<diff_edit> edits;
    for (int k = 0, n = 1 + int(rng.below(3)); k < n; k++)
        edits.push_back(random_edit(rng, after));
    return edits;
}

std::string edits_text(const std::vector<diff_edit> &edits) {
    std::string text = ", edits after " + std::to_string(edits.front().after) + ":";
    for (const diff_edit &e : edits) {
        char b[64];
        snprintf(b, sizeof b, " reg %d $%06x $%06x $%06x", e.reg, e.value[0], e.value[1], e.value[2]);
        text += b;
    }
    return text;
}

// Random programs with jumps and calls, edited at a random boundary: the
// edit may land right after a jump (the pipeline fetching at its target),
// between a flag-setting instruction and the conditional jump that tests
// it, inside a subroutine or right after its return.  Slots are data-ALU
// words, jmp, jcc and bcc forward under random conditions, and jsr to a
// subroutine behind the closing jump to itself; an edit that changes the
// flags changes the path, and the turns of the closing jump fill the rest.
TEST(EditFamily, RandomEditsInRandomProgramsWithJumpsAndCallsInFull) {
    fuzz_rng rng(fuzz_seed(6402));
    const int iterations = fuzz_iterations(6);
    enum kind { data, two_word, jmp12, jcc12, bcc_long, call, kinds };
    const uint32_t data_words[] = {0x000008, 0x00000b, 0x014188, 0x20000d}; // inc a, dec b, add #1,b, cmp a,b
    std::vector<diff_family_case> cases;
    for (int i = 0; i < 2 * iterations; i++) {
        const int n = 8;
        std::vector<int> kind_of(n);
        std::vector<uint32_t> addr(n + 1);
        uint32_t at = 0x40;
        for (int k = 0; k < n; k++) {
            kind_of[k] = int(rng.below(kinds));
            addr[k] = at;
            at += kind_of[k] == two_word || kind_of[k] == bcc_long ? 2 : 1;
        }
        addr[n] = at;
        const uint32_t sub = at + 1; // inc a, rts
        diff_family_case c;
        c.what = "jumps";
        int calls = 0;
        for (int k = 0; k < n; k++) {
            const uint32_t to = addr[k + 1 + rng.below(size_t(n - k))];
            const uint32_t cc = uint32_t(rng.below(16));
            switch (kind_of[k]) {
            case data: c.words.push_back(data_words[rng.below(4)]); break;
            case two_word: c.words.insert(c.words.end(), {0x0140c8, uint32_t(rng.next()) & 0xffffff}); break;
            case jmp12: c.words.push_back(0x0c0000 | to); break;
            case jcc12: c.words.push_back(0x0e0000 | cc << 12 | to); break;
            case bcc_long: c.words.insert(c.words.end(), {0x0d1040 | cc, (to - addr[k]) & 0xffffff}); break;
            case call:
                c.words.push_back(0x0d0000 | sub);
                calls++;
                break;
            }
        }
        c.words.insert(c.words.end(), {0x0c0000 | addr[n], 0x000008, 0x00000c});
        c.path = n + 2 * calls + diff_drain_nops;
        c.regs = {{reg_sr, {0x300 | uint32_t(rng.next() & 0xef), 0, 0}},
                  {reg_a, {uint32_t(rng.next()) & 0xffffff, uint32_t(rng.next()) & 0xffffff, 0}},
                  {reg_b, {uint32_t(rng.next()) & 0xffffff, uint32_t(rng.next()) & 0xffffff, 0xff}}};
        c.edits = random_edits(rng, n);
        c.what += edits_text(c.edits);
        cases.push_back(c);
    }
    const std::vector<std::string> bad = run_edits(cases);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// Random loop programs edited at a random boundary: a do loop at the top
// with nested loops, repeats, one- and two-word instructions in its body;
// the edit may land at a loop's last word, right after a do, in a repeat's
// turns.  la and lc are not edited (the loop would run on for thousands of
// turns); an sr edit clears the loop flag and the loop ends at its last
// word, the closing jump to itself taking the rest of the path.
namespace loop_edits {

const char *const plain_lines[] = {
    "inc a", "dec b", "add x0,a", "asl b", "add x1,b x:(r0)+,x0", "mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0",
    "move a,y:(r5)+", "tfr a,b",
};

struct program {
    std::vector<std::string> lines;
    uint32_t next = 0x40;
};

// Appends `count` items at nesting `depth` (the last a plain instruction);
// returns their completions for one run through them.
int draw_items(program &p, fuzz_rng &rng, int depth, int count) {
    int done = 0;
    for (int k = 0; k < count; k++) {
        const int kind = k == count - 1 ? 0 : int(rng.below(depth < 3 ? 4 : 3));
        if (kind == 0) {
            p.lines.push_back(plain_lines[rng.below(std::size(plain_lines))]);
            p.next += 1;
            done += 1;
        } else if (kind == 1) {
            p.lines.push_back("move #>$" + std::to_string(100 + rng.below(800)) + ",x1");
            p.next += 2;
            done += 1;
        } else if (kind == 2) {
            const int turns = 1 + int(rng.below(3));
            p.lines.push_back("rep #" + std::to_string(turns));
            p.lines.push_back(plain_lines[rng.below(std::size(plain_lines))]);
            p.next += 2;
            done += 1 + turns;
        } else {
            const int turns = 1 + int(rng.below(3));
            const size_t at = p.lines.size();
            p.lines.push_back("");
            p.next += 2;
            const int body = draw_items(p, rng, depth + 1, 1 + int(rng.below(3)));
            char line[24];
            snprintf(line, sizeof line, "do #%d,$%x", turns, unsigned(p.next));
            p.lines[at] = line;
            done += 1 + turns * body;
        }
    }
    return done;
}

} // namespace loop_edits

TEST(EditFamily, RandomEditsInRandomLoopProgramsInFull) {
    fuzz_rng rng(fuzz_seed(6403));
    const int iterations = fuzz_iterations(6);
    std::vector<diff_family_case> cases;
    for (int i = 0; i < 2 * iterations; i++) {
        loop_edits::program p;
        p.lines.push_back("");
        p.next += 2;
        const int body = loop_edits::draw_items(p, rng, 1, 1 + int(rng.below(4)));
        const int turns = 1 + int(rng.below(3));
        char line[24];
        snprintf(line, sizeof line, "do #%d,$%x", turns, unsigned(p.next));
        p.lines[0] = line;
        snprintf(line, sizeof line, "jmp $%x", unsigned(p.next));
        p.lines.push_back(line);
        const int done = 1 + turns * body;
        diff_family_case c{.what = "", .lines = p.lines};
        for (const std::string &l : p.lines)
            c.what += (c.what.empty() ? "" : "; ") + l;
        c.path = done + diff_drain_nops;
        c.regs = {{reg_r5, {0x80, 0, 0}}};
        do {
            c.edits = random_edits(rng, done);
        } while (std::any_of(c.edits.begin(), c.edits.end(),
                             [](const diff_edit &e) { return e.reg == reg_la || e.reg == reg_lc; }));
        // Nor does an ssl edit set the forever flag: the loop under the
        // edited entry would run on past the path, instructions still in
        // flight at its end.
        for (diff_edit &e : c.edits)
            if (e.reg == reg_ssl) e.value[0] &= ~0x1000u;
        c.what += edits_text(c.edits);
        cases.push_back(c);
    }
    // An edit of sp or of the stack's top moves the loops' ends: the run
    // may still be in a loop when the path ends, instructions in flight,
    // and the pipeline's register file is then no drained one.  Such a
    // run goes again on a longer path; one that stays in its loops there
    // too is compared at its boundaries only.
    std::vector<std::string> bad;
    for (const char *type : diff_types)
        for (const diff_family_case &c : cases) {
            diff_program p = diff_family_program(c);
            diff_result r = diff_run(type, p);
            if (!r.ok() && r.differences.empty()) {
                p.path = 4 * p.path + 64;
                r = diff_run(type, p);
                if (r.differences.empty()) r.drained.clear();
            }
            if (!r.ok() || r.instructions != p.path)
                bad.push_back(std::string(type) + ", " + c.what + ": " + std::to_string(r.instructions) +
                              " boundaries\n" + r.text());
        }
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// Random programs with a request of the irqa pin (a fast or a long
// interrupt) at a random cycle, edited at a random boundary: before the
// request, at the vector, inside the long handler or after its return.
// sr and vba are not edited (the mask or the vector would move the
// request's entry).  A program that differs without its edits shows a
// fault of the exception family and is left out.
TEST(EditFamily, RandomEditsBesideAPinRequestInFull) {
    const std::vector<std::string> words = {
        "inc a", "asl b", "add x0,a x:(r0)+,y0", "mac x0,y0,b", "move x:(r0)+,a", "move a1,x:(r0)+",
        "move #>$123456,x1", "tfr a,b y:(r0)+,x0", "move #$7,n0", "lua (r0)+n0,r1", "sub y0,a", "tst a",
        "move b,y:(r0)+", "nop",
    };
    const std::vector<std::pair<uint32_t, std::vector<std::string>>> fast_code = {
        {0x10, {"inc b", "move a1,x:$20"}}};
    const std::vector<std::pair<uint32_t, std::vector<std::string>>> long_code = {
        {0x10, {"jsr $60", "nop"}}, {0x60, {"move x:(r0)+,x0", "add x0,b", "rti"}}};
    fuzz_rng rng(fuzz_seed(6404));
    const int programs = 4 * fuzz_iterations(6);
    int compared = 0, left = 0;
    std::vector<std::string> bad;
    for (int k = 0; k < programs; k++) {
        diff_program p;
        const int n = 6 + int(rng.below(6));
        for (int i = 0; i < n; i++)
            p.lines.push_back(words[rng.below(words.size())]);
        // An edit's restart may put the request's entry off by a few
        // instructions: nops after the program leave the handler room to
        // drain.
        p.lines.insert(p.lines.end(), 4, "nop");
        const bool is_long = rng.below(2) != 0;
        p.code = is_long ? long_code : fast_code;
        p.path = n + 4 + (is_long ? 4 : 2) + diff_drain_nops;
        p.regs = {diff_reg{reg_a, {0, 0, 0}}, diff_reg{reg_b, {0, 0, 0}}, diff_reg{reg_r0, {0x20, 0, 0}},
                  diff_reg{reg_iprc, {0x35, 0, 0}}, diff_reg{reg_sr, {0, 0, 0}}};
        p.irqs = {diff_irq{.pend_a = 0x100, .cycle = 3 + int(rng.below(size_t(n))), .vector = 0x10}};
        std::vector<diff_edit> edits;
        do {
            edits = random_edits(rng, n + (is_long ? 3 : 1));
        } while (std::any_of(edits.begin(), edits.end(),
                             [](const diff_edit &e) { return e.reg == reg_sr || e.reg == reg_vba; }));
        // Nor do the edits set the stack error in (sp's SE and UF, omr's
        // EUN and EOV): its vector, right behind the next instruction in
        // both modes, would move the pin's entry by its two words.
        for (diff_edit &e : edits) {
            if (e.reg == reg_sp) e.value[0] &= ~0x30u;
            if (e.reg == reg_omr) e.value[0] &= ~0x600u;
        }
        for (const char *type : {"dogwood-a", "dogwood-p", "dogwood-g"}) {
            p.edits.clear();
            if (!diff_run(type, p).ok()) {
                left++;
                continue;
            }
            p.edits = edits;
            compared++;
            const diff_result d = diff_run(type, p);
            const bool entered = d.irq_entries.size() == 1 && d.irq_entries[0] >= 0;
            if (d.ok() && entered) continue;
            bad.push_back(std::string(type) + (is_long ? ", long" : ", fast") + ", request at cycle " +
                          std::to_string(p.irqs[0].cycle) + (entered ? "" : ", never entered") + edits_text(edits) +
                          "\n" + diff_program_text(p) + d.text());
        }
    }
    EXPECT_GT(compared, 3 * left) << "most programs compared";
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// A program whose long interrupt (pin a at cycle irq_cycle, vector $10)
// calls a handler at $60 that adds x:(r0)+ to b; the path runs path_lines
// of the lines, the call and the handler, then drains.
diff_program long_handler_program(std::vector<std::string> lines, int path_lines, int irq_cycle) {
    diff_program p;
    p.lines = std::move(lines);
    p.code = {{0x10, {"jsr $60", "nop"}}, {0x60, {"move x:(r0)+,x0", "add x0,b", "rti"}}};
    p.path = path_lines + 4 + 4 + diff_drain_nops;
    p.regs = {diff_reg{reg_a, {0, 0, 0}}, diff_reg{reg_b, {0, 0, 0}},
              diff_reg{reg_r0, {0x20, 0, 0}}, diff_reg{reg_iprc, {0x35, 0, 0}},
              diff_reg{reg_sr, {0, 0, 0}}};
    p.irqs = {diff_irq{.pend_a = 0x100, .cycle = irq_cycle, .vector = 0x10}};
    return p;
}

// Found when sp, ssh and ssl joined the random edits: any register
// edited between a long interrupt's entry (after the fifth instruction
// here) and the completion of its vector's first word, jsr.  The drain
// finds the interrupt requests changed by the re-run and the edit takes
// the restart, which cleared the pipeline's record of the interrupt and
// ran the jsr as a plain call: the interrupt's mask was not set in sr,
// and the stacked status word differed.  A restart at the vector's first
// word keeps that record now.
TEST(EditFamily, EditRightBeforeALongInterruptsVectorWordInFull) {
    std::vector<std::string> bad;
    for (int reg : {reg_r7, reg_sz})
        for (const char *type : {"dogwood-a", "dogwood-g"}) {
            diff_program p = long_handler_program(
                {"move x:(r0)+,a", "sub y0,a", "nop", "mac x0,y0,b", "move #>$123456,x1", "asl b",
                 "inc a", "lua (r0)+n0,r1", "nop", "nop", "nop", "nop"},
                8, 6);
            const diff_result alone = diff_run(type, p);
            ASSERT_TRUE(alone.ok() && alone.irq_entries.size() == 1 && alone.irq_entries[0] == 5)
                << type << ": the program alone agrees, the interrupt entered after the fifth instruction";
            p.edits = {edit(6, reg, 3)};
            const diff_result d = diff_run(type, p);
            if (!d.ok()) bad.push_back(std::string(type) + ", reg " + std::to_string(reg) + "\n" + d.text());
        }
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// Found by the random edits beside a pin request (other seeds): r7 and n4
// edited after the fifth instruction, a fast interrupt requested at cycle
// 5.  The edit takes the restart at the vector, and the pipeline ran on
// past the vector's two words into the table ($12, $13, ...) where fast
// mode returns to the program: the restart had cleared the fetch's way
// back, and the vector its vba kept in its low byte.
TEST(EditFamily, EditInsideAFastInterruptsWordsTakingTheRestartInFull) {
    diff_program p;
    p.lines = {"move #>$123456,x1", "mac x0,y0,b", "nop", "move b,y:(r0)+", "add x0,a x:(r0)+,y0",
               "sub y0,a", "nop", "nop", "nop", "nop"};
    p.code = {{0x10, {"inc b", "move a1,x:$20"}}};
    p.path = 6 + 4 + 2 + diff_drain_nops;
    p.regs = {diff_reg{reg_a, {0, 0, 0}}, diff_reg{reg_b, {0, 0, 0}}, diff_reg{reg_r0, {0x20, 0, 0}},
              diff_reg{reg_iprc, {0x35, 0, 0}}, diff_reg{reg_sr, {0, 0, 0}}};
    p.irqs = {diff_irq{.pend_a = 0x100, .cycle = 5, .vector = 0x10}};
    ASSERT_TRUE(diff_run("dogwood-a", p).ok()) << "the program alone agrees";
    p.edits = {edit(5, reg_r7, 0x81), edit(5, reg_n4, 6)};
    const diff_result d = diff_run("dogwood-a", p);
    EXPECT_TRUE(d.ok()) << d.text();
}

// Registers edited right before a wait or a stop, right after it (the
// core waits or stops from there) and after the words that follow it,
// with the request that wakes the core (wait: a pending irqa; stop:
// irqa's level) before or after the edit: the restart that applies an
// edit in wait or stop state waits or stops again (it went on past the
// word), and the request's handler, the words after the word and the
// edited registers agree with fast mode.
TEST(EditFamily, EditWhileTheCoreWaitsOrStopsInFull) {
    const std::vector<std::pair<uint32_t, std::vector<std::string>>> fast_code = {
        {0x10, {"inc b", "asl a"}}};
    const std::vector<std::pair<uint32_t, std::vector<std::string>>> long_code = {
        {0x10, {"jsr $60", "nop"}}, {0x60, {"inc b", "move x1,x:(r0)+", "rti"}}};
    // The stop rows start with irqa going low in the very cycle the stop
    // completes (cycle 6), whose request the stop's reset once dropped.
    struct row {
        const char *word;
        diff_irq irq;
        int first_cycle;
    };
    const row rows[] = {{"wait", diff_irq{.pend_a = 0x100, .vector = 0x10}, 4},
                        {"stop", diff_irq{.vector = 0x10, .pins_low = 1}, 6}};
    std::vector<std::string> bad;
    for (const row &r : rows)
        for (const char *type : {"dogwood-a", "dogwood-p", "dogwood-g"}) {
            for (const bool is_long : {false, true}) {
                for (int cycle = r.first_cycle; cycle < 30; cycle += 5)
                    for (int after : {2, 3, 5}) {
                        diff_program p;
                        p.lines = {"inc a",    "inc a", r.word, "move x1,x:(r0)+",
                                   "add x1,a", "inc a", "nop",  "nop"};
                        p.code = is_long ? long_code : fast_code;
                        p.path = int(p.lines.size()) + (is_long ? 4 : 2) + diff_drain_nops;
                        p.regs = {diff_reg{reg_a, {0, 0, 0}}, diff_reg{reg_b, {0, 0, 0}},
                                  diff_reg{reg_r0, {0x20, 0, 0}}, diff_reg{reg_iprc, {0x35, 0, 0}},
                                  diff_reg{reg_sr, {0, 0, 0}}};
                        p.irqs = {r.irq};
                        p.irqs[0].cycle = cycle;
                        p.edits = {edit(after, reg_r0, 0x30), edit(after, reg_x1, 0x123456)};
                        const diff_result d = diff_run(type, p);
                        const bool entered = d.irq_entries.size() == 1 && d.irq_entries[0] >= 0;
                        if (!d.ok() || !entered)
                            bad.push_back(std::string(r.word) + ", " + type + (is_long ? ", long" : ", fast") +
                                          ", request at cycle " + std::to_string(cycle) +
                                          ", edits after " + std::to_string(after) +
                                          (entered ? "" : ", never entered") + "\n" + d.text());
                    }
            }
        }
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// Edits of the control registers go through the drained pipeline too:
// each written in the pipeline's own layout (sr and omr), with the copies
// the pipeline keeps (the loops' records of la and lc, sp and sc for the
// stack); read back by the next instructions.  None restarts the pipeline.
TEST(EditFamily, ControlRegisterEditsTakeNoRestartInFull) {
    const edited_reg control[] = {
        {reg_sr, "sr", {0x308}},    {reg_omr, "omr", {0x302}}, {reg_sp, "sp", {3}},
        {reg_sc, "sc", {5}},        {reg_sz, "sz", {0x123}},   {reg_ep, "ep", {0xabcd}},
        {reg_vba, "vba", {0x1200}}, {reg_la, "la", {0x456}},   {reg_lc, "lc", {0x789}},
    };
    std::vector<diff_family_case> cases;
    for (const edited_reg &e : control)
        for (int after : {3, 5, 7}) {
            std::vector<std::string> lines = busy_lines;
            lines.insert(lines.begin() + after, std::string("movec ") + e.name + ",y:(r5)+");
            cases.push_back({.what = std::string(e.name) + " after " + std::to_string(after),
                             .lines = lines,
                             .edits = {edit(after, e.reg, e.value[0])}});
        }
    cases.push_back({.what = "sr, omr, sp, lc and r0 together",
                     .lines = busy_lines,
                     .edits = {edit(4, reg_sr, 0x301), edit(4, reg_omr, 0x300), edit(4, reg_sp, 2),
                               edit(4, reg_lc, 9), edit(4, reg_r0, 0x44)}});
    const uint32_t restarts = pipe_edit_restarts();
    const std::vector<std::string> bad = run_edits(cases);
    EXPECT_TRUE(bad.empty()) << failures(bad);
    EXPECT_EQ(pipe_edit_restarts(), restarts) << "edits applied by restarting the pipeline";
}

// la, lc and sr edited inside loops: the new count is taken by the loop's
// next turns (through the pipeline where the fetch has not decided a turn
// on the old values yet, by the restart otherwise).  In the two-word loop
// the path grows by the turns the new count adds; in the filter's loop
// lc is set to 1 (the turn under way is the last) and la to the repeat's
// word.
TEST(EditFamily, LoopRegistersEditedInsideALoopInFull) {
    const std::vector<std::string> short_loop = {"do #3,$43", "inc a", "add x0,b", "nop"};
    struct lc_case {
        int after;
        uint32_t lc;
        int turns_left; // with the one under way
    };
    const lc_case lc_cases[] = {{1, 5, 3}, {2, 5, 3}, {3, 1, 2}, {4, 4, 2}, {5, 2, 1}, {6, 3, 1}};
    std::vector<diff_family_case> cases;
    for (const lc_case &k : lc_cases)
        cases.push_back(
            {.what = "lc to " + std::to_string(k.lc) + " after " + std::to_string(k.after),
             .lines = short_loop,
             .path = 1 + 2 * (3 + int(k.lc) - k.turns_left) + 1 + diff_drain_nops,
             .edits = {edit(k.after, reg_lc, k.lc)}});
    for (int after : {3, 8, 12, 20}) {
        const std::string at = " after " + std::to_string(after);
        cases.push_back({.what = "lc to 1" + at,
                         .lines = filter,
                         .path = filter_path,
                         .edits = {edit(after, reg_lc, 1)}});
        cases.push_back({.what = "la to the repeat" + at,
                         .lines = filter,
                         .path = filter_path,
                         .edits = {edit(after, reg_la, 0x45)}});
        cases.push_back({.what = "sr keeping the loop flag" + at,
                         .lines = filter,
                         .path = filter_path,
                         .edits = {edit(after, reg_sr, 0x8301)}});
    }
    const uint32_t restarts = pipe_edit_restarts();
    const std::vector<std::string> bad = run_edits(cases);
    EXPECT_TRUE(bad.empty()) << failures(bad);
    EXPECT_EQ(pipe_edit_restarts(), restarts) << "edits applied by restarting the pipeline";
}

// lc and sr edited inside loops whose la names the first word of a
// two-word instruction: the turns end after the whole instruction whether
// the pipeline takes the edit or restarts (the restart rebuilds the
// fetch's loops from the registers; a loop of that one instruction is no
// one-word repeat).  As in the table above, the new count is taken by the
// loop's next turns.
namespace {

struct la_word_lc_case {
    int after;
    uint32_t lc;
    int turns_left; // with the one under way
};

std::vector<diff_family_case> la_word_lc_cases(const char *la_two, const char *la_only,
                                               const std::vector<la_word_lc_case> &two_cases,
                                               const std::vector<la_word_lc_case> &only_cases) {
    const std::vector<std::string> two = {la_two, "inc a", "move #>$12,x1", "nop"};
    const std::vector<std::string> only = {la_only, "move #>$12,x1", "inc a", "nop"};
    std::vector<diff_family_case> cases;
    for (const la_word_lc_case &k : two_cases)
        cases.push_back({.what = std::string(la_two) + ", lc to " + std::to_string(k.lc) + " after " +
                                 std::to_string(k.after),
                         .lines = two,
                         .path = 1 + 2 * (3 + int(k.lc) - k.turns_left) + 1 + diff_drain_nops,
                         .edits = {edit(k.after, reg_lc, k.lc)}});
    for (const la_word_lc_case &k : only_cases)
        cases.push_back({.what = std::string(la_only) + ", lc to " + std::to_string(k.lc) + " after " +
                                 std::to_string(k.after),
                         .lines = only,
                         .path = 1 + (3 + int(k.lc) - k.turns_left) + 2 + diff_drain_nops,
                         .edits = {edit(k.after, reg_lc, k.lc)}});
    return cases;
}

} // namespace

TEST(EditFamily, LoopRegistersEditedInALoopWhoseLaIsAFirstWordInFull) {
    std::vector<diff_family_case> cases = la_word_lc_cases(
        "do #3,$44", "do #3,$43", {{1, 5, 3}, {2, 5, 3}, {3, 1, 2}, {4, 4, 2}, {5, 2, 1}, {6, 3, 1}},
        {{1, 5, 3}, {3, 4, 1}});
    // The stack's top and sr (the loop flag kept): restarts at the loop's
    // start, behind the turn the instruction ended.
    const std::vector<std::string> only = {"do #3,$43", "move #>$12,x1", "inc a", "nop"};
    for (int after = 1; after <= 3; after++)
        for (const diff_edit &e : {edit(after, reg_ssl, 0x8300), edit(after, reg_ssh, 0x42), edit(after, reg_sr, 0x8300)})
            cases.push_back({.what = "the only instruction, register " + std::to_string(e.reg) + " after " +
                                     std::to_string(after),
                             .lines = only,
                             .path = 1 + 3 + 2 + diff_drain_nops,
                             .edits = {e}});
    for (int after = 1; after <= 6; after++)
        cases.push_back({.what = "sr after " + std::to_string(after),
                         .lines = {"do #3,$44", "inc a", "move #>$12,x1", "nop"},
                         .path = 1 + 3 * 2 + 1 + diff_drain_nops,
                         .edits = {edit(after, reg_sr, 0x8300)}});
    const uint32_t restarts = pipe_edit_restarts();
    const std::vector<std::string> bad = run_edits(cases);
    EXPECT_TRUE(bad.empty()) << failures(bad);
    EXPECT_EQ(pipe_edit_restarts(), restarts) << "edits applied by restarting the pipeline";
}

// lc edited at the boundaries behind the turns of a loop of one two-word
// instruction (la at either of its words).  The fetch has begun the next
// turn by then, back at the very address the held instruction came from:
// the addresses it fetched ahead do not show the turn, the count it has
// left does, and the edit restarts the pipeline.  (Found with lc lowered
// to 1 behind the first turn: the loop ran the turn the edit took away.)
TEST(EditFamily, LcEditedBehindTheTurnsOfATwoWordLoopInFull) {
    const std::vector<la_word_lc_case> turns = {{2, 1, 2}, {2, 3, 2}, {3, 1, 1}, {3, 2, 1}};
    std::vector<diff_family_case> cases = la_word_lc_cases("do #3,$44", "do #3,$43", {}, turns);
    const std::vector<diff_family_case> last = la_word_lc_cases("do #3,$45", "do #3,$44", {}, turns);
    cases.insert(cases.end(), last.begin(), last.end());
    const uint32_t restarts = pipe_edit_restarts();
    const std::vector<std::string> bad = run_edits(cases);
    EXPECT_TRUE(bad.empty()) << failures(bad);
    EXPECT_EQ(pipe_edit_restarts(), restarts) << "edits applied by restarting the pipeline";
}

// Found by the random edits once ep joined the drained registers: an
// instruction held in decode right behind a bit operation on memory
// modified its word with the bit number and operation of the one ahead,
// and a bit operation on Y memory right before the edit set its bit in a
// word of 0.  The drain's cycles past the boundary skipped the first
// half's evaluation at phase 0x500, where the bit unit takes the next
// word's number and the switch its transfer.  The drained pipeline takes
// these edits, without a restart.
TEST(EditFamily, EditRightBehindABitOperationInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "behind btst",
         .lines = {"nop", "btst #$e,x:(r7)-", "bchg #$d,y:-(r5)", "bchg #$e,y:<$9", "nop"},
         .edits = {edit(2, reg_r2, 5)}},
        {.what = "behind bset",
         .lines = {"nop", "bset #$3,x:(r7)-", "bchg #$d,y:-(r5)", "bchg #$e,y:<$9", "nop"},
         .edits = {edit(2, reg_ep, 5)}},
        {.what = "behind nop",
         .lines = {"nop", "nop", "bchg #$d,y:-(r5)", "bchg #$e,y:<$9", "nop"},
         .edits = {edit(2, reg_r2, 5)}},
        {.what = "bclr behind bset at short addresses",
         .lines = {"nop", "bset #$6,y:<$1a", "bclr #$9,x:<$39", "nop", "nop"},
         .edits = {edit(2, reg_sc, 0xbf9b)}},
        {.what = "right after a bset of Y memory",
         .lines = {"nop", "bset #$6,y:<$1a", "nop", "nop", "nop"},
         .edits = {edit(2, reg_sc, 0xbf9b)}},
    };
    const uint32_t restarts = pipe_edit_restarts();
    const std::vector<std::string> bad = run_edits(cases);
    EXPECT_TRUE(bad.empty()) << failures(bad);
    EXPECT_EQ(pipe_edit_restarts(), restarts) << "edits applied by restarting the pipeline";
}

// A loop instruction waiting in decode while the ones ahead drain, with
// the registers it reads edited: rep saves lc and loads its count, do
// pushes la, lc, the start and sr at sp and loads la and lc, enddo pops a
// loop; a count from a register or from memory is read there too.  The
// drained pipeline takes each edit (no restart): the loop instruction
// goes on with the new values.
TEST(EditFamily, LoopInstructionWaitingInDecodeTakesTheEditsInFull) {
    const std::vector<std::string> rep_lines = {"nop", "nop", "rep #3", "inc a", "movec lc,y:(r5)+", "nop"};
    const int rep_path = 3 + 3 + 2 + diff_drain_nops;
    const std::vector<std::string> rep_reg = {"nop", "nop", "rep x0", "inc a", "movec lc,y:(r5)+", "nop"};
    const std::vector<std::string> do_lines = {"nop", "nop", "do #2,$45", "inc a", "add x0,b",
                                               "movec lc,y:(r5)+", "movec la,y:(r5)+", "movec sp,y:(r5)+",
                                               "movec ssl,y:(r5)+"};
    const int do_path = 3 + 2 * 2 + 4 + diff_drain_nops;
    const std::vector<std::string> do_reg = {"nop", "nop", "do r3,$45", "inc a", "add x0,b",
                                             "movec lc,y:(r5)+", "movec la,y:(r5)+"};
    const std::vector<std::string> enddo_lines = {"do #3,$48", "inc a", "enddo", "add x0,b", "nop", "inc a",
                                                  "asl b", "nop", "movec lc,y:(r5)+", "movec la,y:(r5)+",
                                                  "movec sr,y:(r5)+"};
    const int enddo_path = 1 + 7 + 3 + diff_drain_nops;
    std::vector<diff_family_case> cases = {
        {.what = "lc before rep", .lines = rep_lines, .path = rep_path, .edits = {edit(2, reg_lc, 0x123)}},
        {.what = "lc and sr before rep", .lines = rep_lines, .path = rep_path,
         .edits = {edit(2, reg_lc, 7), edit(2, reg_sr, 0x301)}},
        {.what = "la and sc before rep", .lines = rep_lines, .path = rep_path,
         .edits = {edit(2, reg_la, 0x77), edit(2, reg_sc, 3)}},
        {.what = "x0 and lc before rep x0", .lines = rep_reg, .path = 3 + 2 + 2 + diff_drain_nops,
         .edits = {edit(2, reg_x0, 2), edit(2, reg_lc, 0x55)}},
        {.what = "la and lc before do", .lines = do_lines, .path = do_path,
         .edits = {edit(2, reg_la, 0x1234), edit(2, reg_lc, 0x99)}},
        {.what = "sp before do", .lines = do_lines, .path = do_path, .edits = {edit(2, reg_sp, 3)}},
        {.what = "ssh, ssl and sc before do", .lines = do_lines, .path = do_path,
         .edits = {edit(2, reg_ssh, 0x321), edit(2, reg_ssl, 0x654), edit(2, reg_sc, 2)}},
        {.what = "sr before do", .lines = do_lines, .path = do_path, .edits = {edit(2, reg_sr, 0x308)}},
        {.what = "r3 and lc before do r3", .lines = do_reg, .path = 3 + 3 * 2 + 2 + diff_drain_nops,
         .edits = {edit(2, reg_r3, 3), edit(2, reg_lc, 0x42)}},
        {.what = "lc before enddo", .lines = enddo_lines, .path = enddo_path, .edits = {edit(2, reg_lc, 9)}},
        {.what = "la before enddo", .lines = enddo_lines, .path = enddo_path, .edits = {edit(2, reg_la, 0x47)}},
    };
    const uint32_t restarts = pipe_edit_restarts();
    const std::vector<std::string> bad = run_edits(cases);
    EXPECT_TRUE(bad.empty()) << failures(bad);
    EXPECT_EQ(pipe_edit_restarts(), restarts) << "edits applied by restarting the pipeline";
}

// Random loop instructions (rep and do with an immediate or register
// count, enddo in a loop's first turn) behind one to three random
// instructions, with one to three of the loop and stack registers, the
// count's register or an accumulator edited at the boundary right before
// the loop instruction (before enddo: inside the loop); the loop
// registers are read back after it.
TEST(EditFamily, RandomEditsRightBeforeALoopInstructionInFull) {
    fuzz_rng rng(fuzz_seed(6405));
    const char *const ahead[] = {"inc a", "move x:(r0)+,x1", "move #>$123,y1", "mac x1,y0,a x:(r0)+,x1 y:(r4)+,y0",
                                 "move a,y:(r5)+", "movec y0,lc", "movec y1,la", "movem x1,p:$200",
                                 "move x:(r0)+n0,x1", "movec #5,sc"};
    const char *const body[] = {"inc a", "dec b", "add x1,b", "asl a", "tfr a,b"};
    enum kind { rep_imm, rep_reg, do_imm, do_reg, do_enddo, kinds };
    std::vector<diff_family_case> cases;
    for (int i = 0; i < 4 * fuzz_iterations(6); i++) {
        diff_family_case c;
        uint32_t next = 0x40;
        const int k = 1 + int(rng.below(3));
        for (int j = 0; j < k; j++) {
            const std::string l = ahead[rng.below(std::size(ahead))];
            c.lines.push_back(l);
            next += l[6] == '>' ? 2 : l == "movem x1,p:$200" ? 2 : 1;
        }
        const int what = int(rng.below(kinds));
        // A move into lc ahead of a loop whose enddo an edit meets: the
        // open fault below.
        if (what == do_enddo)
            std::replace(c.lines.begin(), c.lines.end(), std::string("movec y0,lc"), std::string("inc a"));
        const bool by_r3 = rng.below(2) != 0;
        uint32_t count = 1 + uint32_t(rng.below(3)), reg_count = 2;
        const int count_reg = by_r3 ? reg_r3 : reg_x0;
        c.regs = {{reg_x0, {reg_count, 0, 0}}, {reg_r3, {reg_count, 0, 0}}, {reg_r5, {0x150, 0, 0}}};
        int after = k, done = k;
        // enddo ahead of the loop's last word.
        const int b = (what == do_enddo ? 2 : 1) + int(rng.below(3));
        const int enddo_at = what == do_enddo ? int(rng.below(size_t(b - 1))) : 0;
        std::vector<diff_edit> edits;
        for (int n = 0, m = 1 + int(rng.below(3)); n < m; n++) {
            const uint32_t w = uint32_t(rng.next());
            // Before enddo, inside the loop, lc, sr, sp, ssh and ssl take
            // the restart, which meets the open fault below.
            const size_t pick = what == do_enddo ? (rng.below(2) ? 1 : 4 + 3 * rng.below(2)) : rng.below(9);
            switch (pick) {
            case 0: edits.push_back(edit(0, reg_lc, w & 0xffff)); break;
            case 1: edits.push_back(edit(0, reg_la, w & 0xffff)); break;
            case 2: edits.push_back(edit(0, reg_sr, (what == do_enddo ? 0x8300 : 0x300) | (w & 0xef))); break;
            case 3: edits.push_back(edit(0, reg_sp, w % 5)); break;
            case 4: edits.push_back(edit(0, reg_sc, w & 0xffff)); break;
            case 5: edits.push_back(edit(0, reg_ssh, w & 0xffff)); break;
            case 6: edits.push_back(edit(0, reg_ssl, w & 0xffff)); break;
            case 7: edits.push_back(edit(0, rng.below(2) ? reg_x0 : reg_r3, 1 + w % 3)); break;
            default: edits.push_back(edit(0, reg_a1, w & 0xffffff)); break;
            }
        }
        for (const diff_edit &e : edits)
            if (e.reg == count_reg) reg_count = e.value[0];
        const std::string cnt = (what == rep_reg || what == do_reg) ? (by_r3 ? "r3" : "x0") : "#" + std::to_string(count);
        if (what == rep_reg || what == do_reg) count = reg_count;
        char line[32];
        if (what == rep_imm || what == rep_reg) {
            c.lines.push_back("rep " + cnt);
            c.lines.push_back(body[rng.below(std::size(body))]);
            done += 1 + int(count);
        } else {
            const uint32_t end = next + 2 + uint32_t(b) - 1;
            snprintf(line, sizeof line, "do %s,$%x", cnt.c_str(), unsigned(end));
            c.lines.push_back(line);
            for (int j = 0; j < b; j++)
                c.lines.push_back(what == do_enddo && j == enddo_at ? "enddo" : body[rng.below(std::size(body))]);
            if (what == do_enddo) {
                after = k + 1 + enddo_at;
                done += 1 + b;
            } else {
                done += 1 + int(count) * b;
            }
        }
        for (const char *l : {"movec lc,y:(r5)+", "movec la,y:(r5)+", "movec sp,y:(r5)+", "movec ssl,y:(r5)+",
                              "move x0,y:(r5)+"})
            c.lines.push_back(l);
        for (diff_edit &e : edits)
            e.after = after;
        c.edits = edits;
        c.path = done + 5 + diff_drain_nops;
        for (const std::string &l : c.lines)
            c.what += (c.what.empty() ? "" : "; ") + l;
        c.what += edits_text(c.edits);
        cases.push_back(c);
    }
    const std::vector<std::string> bad = run_edits(cases);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// lc, sp, sr or ssh edited inside a do loop of one word, enddo, right
// before it.  Two faults parted the models here.  The pipeline runs such a
// loop as a repeat of its word, and enddo's pop gave lc the count saved
// under the loop: the repeat ran on, popping the stack into underflow
// (the program alone did so as soon as lc was above 1 before the do).
// And sp or ssh edited there take the restart at pc, which is la: the
// restart kept no loop when the top entry's start (edited, or no loop's
// start at all) did not lie before pc, where fast mode's turn at la goes
// to whatever the top holds (for ssh: the edited start).
TEST(EditFamily, LoopRegistersEditedRightBeforeEnddoInFull) {
    const std::vector<std::string> lines = {"mac x1,y0,a x:(r0)+,x1 y:(r4)+,y0", "movec y0,lc", "movec y1,la",
                                            "do #3,$46", "enddo", "dec b", "movec lc,y:(r5)+", "movec la,y:(r5)+",
                                            "movec sp,y:(r5)+", "movec ssl,y:(r5)+"};
    const int path = 4 + 2 + 4 + diff_drain_nops;
    std::vector<diff_family_case> cases = {
        {.what = "lc", .lines = lines, .path = path, .edits = {edit(4, reg_lc, 0x59e1)}},
        {.what = "sp", .lines = lines, .path = path, .edits = {edit(4, reg_sp, 1)}},
        {.what = "sr and sp", .lines = lines, .path = path, .edits = {edit(4, reg_sr, 0x83cc), edit(4, reg_sp, 1)}},
        {.what = "ssh", .lines = lines, .path = path, .edits = {edit(4, reg_ssh, 0xd791)}},
    };
    // Through the drained pipeline: lc was 7 as the do pushed it, and
    // enddo, the loop's only word, waits in decode.
    const std::vector<std::string> short_lines = {"nop", "movec #7,lc", "do #3,$45", "enddo", "inc a",
                                                  "movec lc,y:(r5)+", "movec la,y:(r5)+", "movec sp,y:(r5)+"};
    cases.push_back({.what = "r3, lc pushed as 7", .lines = short_lines, .path = 3 + 2 + 3 + diff_drain_nops,
                     .edits = {edit(3, reg_r3, 1)}});
    // At la of a loop of three words, in its first turn: the turns go to
    // the edited start ($43: two more turns of two words; $46, after la:
    // the program goes on there, the loop flag still set), or with sp
    // edited to 1, to the la saved under the loop (the program runs on
    // through the zero words at $0000).
    const std::vector<std::string> loop3 = {"do #3,$45", "inc a", "dec b", "asl a", "movec lc,y:(r5)+",
                                            "movec la,y:(r5)+", "movec sp,y:(r5)+"};
    cases.push_back({.what = "ssh at la", .lines = loop3, .path = 4 + 2 * 2 + 3 + diff_drain_nops,
                     .edits = {edit(3, reg_ssh, 0x43)}});
    cases.push_back({.what = "ssh after la", .lines = loop3, .path = 4 + 2 + diff_drain_nops,
                     .edits = {edit(3, reg_ssh, 0x46)}});
    cases.push_back({.what = "sp at la", .lines = loop3, .path = 4 + 10, .edits = {edit(3, reg_sp, 1)}});
    const std::vector<std::string> bad = run_edits(cases);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// sc edited to $135 after a bit program with cache instructions, through
// the drained pipeline: the runs agreed at every boundary, but the
// pipeline's own counter kept its 5 bits ($15) while the debugger's write
// had left $135 in the registers of both models.  The write keeps the
// counter's 5 bits now.
TEST(EditFamily, StackCounterEditAfterABitProgramInFull) {
    diff_family_case c;
    c.what = "sc after jsset, punlockr, bset, bclr";
    c.words = {0x01e0a9, 0x0001f6, 0x00000e, 0x0001f7, 0x0a1a66, 0x0a3909, 0x000003, 0x0ba5f0, 0x00012e};
    c.instructions = 6;
    c.regs = {{reg_r5, {0x150, 0, 0}}, {reg_r1, {0x130, 0, 0}}};
    c.edits = {edit(4, reg_n3, 0), edit(4, reg_sc, 0x135)};
    const std::vector<std::string> bad = run_edits({c});
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// r7 edited after two instructions, the second of which (a move of a1
// right behind a subtraction into a) held the pipeline's second half for a
// cycle.  The instruction after it had started before that cycle and the
// one after that started twice, in the held cycle and the next, and was
// counted twice; the refill after the drain, which meets no hold, ran on
// to the count and completed the instruction after the boundary inside the
// edit: the run went on an instruction ahead (n0 loaded a boundary early,
// an interrupt requested later entered after the wrong instruction).
TEST(EditFamily, AddressEditAfterAHeldSecondHalfInFull) {
    std::vector<std::string> bad;
    for (const char *type : {"dogwood-a", "dogwood-g"})
        for (bool irq : {false, true}) {
            diff_program p;
            p.lines = {"sub y0,a", "move a1,x:(r0)+", "tfr a,b y:(r0)+,x0", "move #$7,n0", "mac x0,y0,b",
                       "lua (r0)+n0,r1", "nop", "move #>$123456,x1", "asl b", "nop", "nop", "nop", "nop"};
            p.code = {{0x10, {"inc b", "move a1,x:$20"}}};
            p.path = 9 + 4 + (irq ? 2 : 0) + diff_drain_nops;
            p.regs = {diff_reg{reg_a, {0, 0, 0}}, diff_reg{reg_b, {0, 0, 0}}, diff_reg{reg_r0, {0x20, 0, 0}},
                      diff_reg{reg_iprc, {0x35, 0, 0}}, diff_reg{reg_sr, {0, 0, 0}}};
            if (irq) p.irqs = {diff_irq{.pend_a = 0x100, .cycle = 8, .vector = 0x10}};
            const std::string what = std::string(type) + (irq ? ", irqa at cycle 8" : "");
            ASSERT_TRUE(diff_run(type, p).ok()) << what << ": the program alone agrees";
            p.edits = {edit(2, reg_r7, 0xf8)};
            const uint32_t restarts = pipe_edit_restarts();
            const diff_result d = diff_run(type, p);
            if (!d.ok()) bad.push_back(what + "\n" + d.text());
            EXPECT_EQ(pipe_edit_restarts(), restarts) << what << ": the edit goes through the drain";
        }
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// Fast mode: an edit between the two words of a fast interrupt restarted
// the cycle model from the registers (its hold-off after the interrupt's
// entry), which dropped the step's interrupt state: fast mode ran on past
// the vector's two words into the table.  The step takes such edits as
// any other now, and the pipeline's drain returns to the program as well.
TEST(EditFamily, EditBetweenTheWordsOfAFastInterruptInFull) {
    std::vector<std::string> bad;
    const std::vector<std::vector<diff_edit>> edit_sets = {
        {edit(5, reg_r0, 0x74)},
        {edit(5, reg_lc, 0xcd1d)},
        {edit(5, reg_lc, 0xcd1d), edit(5, reg_r0, 0x74)}};
    for (const std::vector<diff_edit> &edits : edit_sets)
        for (const char *type : {"dogwood-a", "dogwood-g"}) {
            diff_program p;
            p.lines = {"mac x0,y0,b",
                       "move #$7,n0",
                       "move a1,x:(r0)+",
                       "move #$7,n0",
                       "tfr a,b y:(r0)+,x0",
                       "nop",
                       "move #$7,n0",
                       "nop",
                       "nop",
                       "nop",
                       "nop"};
            p.code = {{0x10, {"inc b", "move a1,x:$20"}}};
            p.path = 11 + 2 + diff_drain_nops;
            p.regs = {diff_reg{reg_a, {0, 0, 0}}, diff_reg{reg_b, {0, 0, 0}},
                      diff_reg{reg_r0, {0x20, 0, 0}}, diff_reg{reg_iprc, {0x35, 0, 0}},
                      diff_reg{reg_sr, {0, 0, 0}}};
            p.irqs = {diff_irq{.pend_a = 0x100, .cycle = 7, .vector = 0x10}};
            p.edits = edits;
            const diff_result d = diff_run(type, p);
            const bool entered = d.irq_entries.size() == 1 && d.irq_entries[0] >= 0;
            if (!d.ok() || !entered)
                bad.push_back(std::string(type) + edits_text(edits) + "\n" + d.text());
        }
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// An edit that the drained pipeline cannot take after all (lc, while
// rep repeats the store) falls back to the restart (refilled in the
// edit's own cycles) after the instructions ahead made their writes.  An
// external store still ahead of the pipeline at the boundary was then
// made and notified by the drain, and told again by the restart: its word
// showed twice in the output file.
TEST(EditFamily, LateFallbackTellsAnExternalStoreOnceInFull) {
    std::vector<std::string> bad;
    for (uint32_t bcr : {1u, 31u})
        for (const char *store : {"move x1,x:(r1)+", "move x1,y:(r5)+"}) {
            diff_program p;
            p.lines = {"nop", "nop", "rep #3", store, "inc a", "nop", "nop"};
            p.path = 3 + 3 + 3 + diff_drain_nops;
            p.regs = {{reg_r1, {0x10, 0, 0}}, {reg_r5, {0x20, 0, 0}}, {reg_x1, {0x123456, 0, 0}}};
            p = diff_ext_apply("dogwood-c", p, diff_ext_variant{.place = ext_data, .bcr = bcr});
            p.edits = {edit(4, reg_lc, 5)};
            const uint32_t restarts = pipe_edit_restarts();
            const diff_result r = diff_run("dogwood-c", p);
            if (!r.ok())
                bad.push_back(std::string(store) + ", bcr " + std::to_string(bcr) + "\n" +
                              r.text());
            EXPECT_EQ(pipe_edit_restarts(), restarts) << store << ": no restart in the run's cycles";
        }
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// ---- Edits right after a held bus wait ----

// Found by the random edits when the moves at (Rn+xx) and (Rn+xxxx) joined
// their ctl pool (dogwood-p): two peripheral moves, a peripheral read into
// m7, then edits right before `move r4,x:(r1+$155)`.  The pipeline held
// both halves for some 30 cycles with the move in decode, and counted its
// start again in every held cycle; the edit's refill, run until as many
// starts were counted as before the edit, then ran 33 instructions past
// the boundary (the model went on at $65).
TEST(EditFamily, EditsAfterAHeldBusWaitRefillToTheBoundaryInFull) {
    diff_family_case c;
    c.words = {0x071a67, 0x09d306, 0x07c341, 0x0467d0, 0x0a7194, 0x000155, 0x05c938};
    c.instructions = 6;
    c.regs = {{reg_r5, {0x150, 0, 0}}, {reg_r1, {0x130, 0, 0}}};
    std::vector<diff_family_case> cases;
    const struct {
        const char *what;
        std::vector<diff_edit> edits;
    } edits[] = {
        {"n0 and m1", {edit(4, reg_n0, 5), edit(4, reg_m1, 0xffff)}},
        {"x0", {edit(4, reg_x0, 0x123456)}},
        {"r1, read by the move", {edit(4, reg_r1, 0x20)}},
        {"lc", {edit(4, reg_lc, 7)}},
    };
    for (const auto &e : edits) {
        diff_family_case d = c;
        d.what = e.what;
        d.edits = e.edits;
        cases.push_back(d);
    }
    const std::vector<std::string> bad = run_edits(cases);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// Found by the random loop edits at more draws: an edit right after the
// instruction behind a repeat.  Its successor started in a cycle whose
// second half was held and started again in the next, and both starts
// were counted; the refill then ran one instruction past the boundary
// and the model skipped the instruction after it (dec b).  The do loops
// and the repeat of two turns came the same way.
TEST(EditFamily, EditAfterAStartMadeTwiceRefillsToTheBoundaryInFull) {
    const diff_edit b = edit(3, reg_b, 0x82, 0x2c2bd, 0x5bdc11);
    const std::vector<diff_reg> regs = {{reg_r5, {0x80, 0, 0}}};
    const std::vector<diff_family_case> cases = {
        {.what = "rep #1, then a store",
         .lines = {"rep #1", "add x0,a", "move a,y:(r5)+", "dec b", "nop", "nop"},
         .regs = regs,
         .edits = {b}},
        {.what = "rep #2, then a store",
         .lines = {"rep #2", "add x0,a", "move a,y:(r5)+", "dec b", "nop", "nop"},
         .regs = regs,
         .edits = {edit(4, reg_b, 0x82, 0x2c2bd, 0x5bdc11)}},
        {.what = "inside a do, behind a repeat",
         .lines = {"do #1,$46", "rep #1", "add x0,a", "move a,y:(r5)+", "dec b", "nop", "nop"},
         .regs = regs,
         .edits = {edit(4, reg_b, 0x82, 0x2c2bd, 0x5bdc11)}},
        {.what = "inside a do",
         .lines = {"do #1,$45", "add x0,a", "move a,y:(r5)+", "dec b", "nop", "nop"},
         .regs = regs,
         .edits = {b}},
        {.what = "do #2 with a repeat, second turn, a0 and n1",
         .lines = {"do #2,$46", "dec b", "rep #3", "inc a", "move a,y:(r5)+", "jmp $46"},
         .regs = regs,
         .path = 1 + 2 * 6 + diff_drain_nops,
         .edits = {edit(7, reg_a0, 0xb51c92), edit(7, reg_n1, 6)}},
    };
    const std::vector<std::string> bad = run_edits(cases);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// Found by the random edits beside a pin request at more draws
// (dogwood-a, dogwood-p and dogwood-g alike): y and r6 edited at the
// boundary right before the first word of a long interrupt's vector (jsr).
// The restart there lost the interrupt's record: the pipeline's sr lacked
// the mask the entry raises ($10 where fast mode has $110), the system
// stack entry the jsr pushed differed, and after the rti the pipeline ran
// on at the vector's second word.
TEST(EditFamily, EditsRightBeforeALongInterruptsVectorInFull) {
    diff_program p =
        long_handler_program({"move a1,x:(r0)+", "move b,y:(r0)+", "move #>$123456,x1",
                              "move #>$123456,x1", "move b,y:(r0)+", "inc a", "move x:(r0)+,a",
                              "move a1,x:(r0)+", "nop", "nop", "nop", "nop"},
                             8, 10);
    p.edits = {edit(9, reg_y, 0xfc3a0f, 0xb466a8), edit(9, reg_r6, 0xa1)};
    for (const char *type : {"dogwood-a", "dogwood-p", "dogwood-g"}) {
        const diff_result r = diff_run(type, p);
        EXPECT_TRUE(r.ok()) << type << "\n" << r.text();
    }
}

} // namespace

// An edit of sc with bits above its width two instructions before a call
// (jsset on a peripheral register at $ff80-$ffbf, word $01d3f9, taken or
// not): the pipeline's own sc took the masked value ($1b) while the
// register file kept $bf9b; a debugger write of sc now keeps the
// counter's five bits in both.  The random-edit test drew it at its
// default seed once vsl joined the bit family's pool.
TEST(EditFamily, ScEditBeforeWord01d3f9InFull) {
    diff_family_case c{.what = "sc edit", .words = {0x000003, 0, 0, 0x01d3f9, 0x000175, 0}, .instructions = 5};
    c.edits = {edit(2, reg_sc, 0xbf9b)};
    const std::vector<std::string> bad = run_edits({c});
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// sp, ssh or ssl edited in a loop body away from la, at several points of
// its turns, in one loop and in the inner and the outer of two.  These
// edits leave the drained pipeline (its fetch decided the turns from the
// stack as it was) and take the restart at pc.  The restart kept no loop
// when the top entry's start (edited, or no loop's start at all, or entry
// 0 with sp edited to 0) lay after pc, where fast mode's end of the turn
// goes to whatever the top holds: the runs parted at la.
TEST(EditFamily, StackEditsInALoopBodyInFull) {
    // do at $40, body $42-$45 (la), the closing jump to itself at $49.
    const std::vector<std::string> one = {"do #3,$46",        "inc a",           "add x0,b",
                                          "asl a",            "dec b",           "movec lc,y:(r5)+",
                                          "movec la,y:(r5)+", "movec sp,y:(r5)+", "jmp $49"};
    // Outer do at $40 (la $47), inner do at $43 (body $45-$46).
    const std::vector<std::string> two = {"do #2,$48",        "inc a",           "do #2,$47",
                                          "dec b",            "add x0,a",        "asl b",
                                          "movec lc,y:(r5)+", "movec la,y:(r5)+", "movec sp,y:(r5)+",
                                          "jmp $4b"};
    struct stack_edit {
        int reg;
        uint32_t value;
        const char *what;
    };
    const stack_edit edits[] = {
        {reg_ssh, 0x43, "ssh to a later word of the body"},
        {reg_ssh, 0x200, "ssh out of the program"},
        {reg_ssl, 0x0300, "ssl without the loop flag"},
        {reg_ssl, 0x8300, "ssl with the loop flag"},
        {reg_sp, 0, "sp to 0"},
        {reg_sp, 1, "sp to the entry under the loop"},
        {reg_sp, 3, "sp above the loop"},
    };
    std::vector<diff_family_case> cases;
    auto add = [&](const std::vector<std::string> &lines, const char *name, int after, const stack_edit &e,
                   int path) {
        cases.push_back({.what = std::string(name) + ", " + e.what + " after " + std::to_string(after),
                         .lines = lines,
                         .regs = {{reg_r5, {0x80, 0, 0}}},
                         .path = path,
                         .edits = {edit(after, e.reg, e.value)}});
    };
    // Right after the do (pc at the start), in the body, at the start and
    // in the body of the second turn.
    for (int after : {1, 2, 3, 5, 7})
        for (const stack_edit &e : edits)
            add(one, "one loop", after, e, 1 + 3 * 4 + 4 + 8);
    // In the inner loop's first and second turns, between the inner loops
    // (pc at the outer's body after the inner's end), in the second outer
    // turn; sp to 2 points the inner's end at the outer's start.
    const stack_edit nested[] = {edits[0], edits[1], edits[3], edits[5], {reg_sp, 2, "sp to the outer loop"}};
    for (int after : {3, 4, 5, 7, 9})
        for (const stack_edit &e : nested)
            add(two, "two loops", after, e, 1 + 2 * (2 + 2 * 2 + 1) + 4 + 8);
    const uint32_t restarts = pipe_edit_restarts();
    const std::vector<std::string> bad = run_edits(cases);
    EXPECT_TRUE(bad.empty()) << failures(bad);
    EXPECT_EQ(pipe_edit_restarts(), restarts) << "edits applied by restarting the pipeline";
}

// omr's stack underflow or overflow flag written by the debugger right
// before a pending request of the irqa pin (found when omr joined the
// random edits).  Where the drain found the requests changed, the edit
// took the restart, which forgot that the flag had been seen and raised a
// stack error of its own; where the drained pipeline took the write, the
// next cycle saw the flag new and raised one too, and the request's
// handler was never entered.  A written flag raises the stack error once,
// in both models (as fast mode does when it runs alone), a flag already
// seen before the write raises none again, and the irqa request's handler
// is entered after the stack error's vector.
TEST(EditFamily, StackErrorFlagEditedBesideAPinRequestInFull) {
    struct program {
        std::vector<std::string> lines;
        bool is_long;
        int cycle;
    };
    const program programs[] = {
        {{"lua (r0)+n0,r1", "lua (r0)+n0,r1", "sub y0,a", "lua (r0)+n0,r1", "move x:(r0)+,a", "inc a", "tst a",
          "nop", "nop", "nop", "nop"},
         false, 7},
        {{"mac x0,y0,b", "mac x0,y0,b", "nop", "move x:(r0)+,a", "move x:(r0)+,a", "tst a", "inc a", "nop",
          "move a1,x:(r0)+", "nop", "nop", "nop", "nop"},
         true, 11},
    };
    std::vector<std::string> bad;
    for (const program &g : programs) {
        diff_program p;
        p.lines = g.lines;
        p.code = g.is_long ? std::vector<std::pair<uint32_t, std::vector<std::string>>>{{0x10, {"jsr $60", "nop"}},
                                                                                         {0x60, {"move x:(r0)+,x0", "add x0,b", "rti"}}}
                           : std::vector<std::pair<uint32_t, std::vector<std::string>>>{{0x10, {"inc b", "move a1,x:$20"}}};
        p.path = int(g.lines.size()) + (g.is_long ? 4 : 2) + diff_drain_nops;
        p.regs = {diff_reg{reg_a, {0, 0, 0}}, diff_reg{reg_b, {0, 0, 0}}, diff_reg{reg_r0, {0x20, 0, 0}},
                  diff_reg{reg_iprc, {0x35, 0, 0}}, diff_reg{reg_sr, {0, 0, 0}}};
        p.irqs = {diff_irq{.pend_a = 0x100, .cycle = g.cycle, .vector = 0x10}};
        for (const uint32_t omr : {0x200u, 0x400u, 0x302u})
            for (const int after : {1, 2, 4}) {
                p.edits = {edit(after, reg_omr, omr)};
                for (const char *type : {"dogwood-a", "dogwood-p", "dogwood-g"}) {
                    const diff_result d = diff_run(type, p);
                    const bool entered = d.irq_entries.size() == 1 && d.irq_entries[0] >= 0;
                    char what[80];
                    snprintf(what, sizeof what, "%s, %s, omr $%x after %d", type, g.is_long ? "long" : "fast", omr,
                             after);
                    if (!d.ok() || !entered)
                        bad.push_back(std::string(what) + (entered ? "" : ", never entered") + "\n" + d.text());
                }
            }
    }
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// Found by the random edits once omr joined them (the draws moved): on
// dogwood-p, two peripheral moves hold the pipeline, then move ep,x:(r3)-
// stores 0 at x:$0000, and after an edit right behind it move sz,x:(r7)-
// stores $37 at the same address.  The edit's re-run met the first
// store's write at an earlier cycle stamp than its store-ahead entry (the
// held cycles do not repeat alike) and left the entry; the second store's
// step found the entry busy, and the pipeline's write then took the
// leftover entry and was not notified (the memory file lacked "0 0037").
// A write that takes an entry of its address whose store held another
// word is notified.
TEST(EditFamily, LeftoverStoreEntryOfTheSameAddressAfterAnEditInFull) {
    diff_family_case c;
    c.what = "peripheral moves, two stores to x:$0000";
    c.words = {0x037288, 0x07b49c, 0x0001bd, 0x09ddd7, 0x05532a, 0x0537b8, 0x055738};
    c.instructions = 6;
    c.regs = {{reg_r5, {0x150, 0, 0}}, {reg_r1, {0x130, 0, 0}}};
    std::vector<diff_family_case> cases;
    for (const diff_edit &e : {edit(4, reg_x, 0x4b2a4e, 0x15bf98), edit(4, reg_r0, 0x21), edit(3, reg_n1, 2)}) {
        diff_family_case k = c;
        k.what += ", " + std::to_string(e.reg) + " after " + std::to_string(e.after);
        k.edits = {e};
        cases.push_back(k);
    }
    const std::vector<std::string> bad = run_edits(cases);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// Words of no operand beside edits, edited at every boundary around them.
// $07f397 is movem into r7 at an address field of mode 6 register 3 (no
// operand for the instruction decoder, a long address for the decoders);
// $0398e0 a store at (r0-25) of a register code that names none.  The
// stages once wrote p:$0151 into the pipeline's r7 over an edit of it for
// the first, and stored at y:$0011 once r0 was edited to $2a for the
// second; both now move nothing through the stages, as at instruction
// level.
TEST(EditFamily, EditsBesideWordsOfNoOperandInFull) {
    for (uint32_t w : {0x07f397u, 0x0398e0u}) EXPECT_TRUE(pipe_cycle_model_carries(w)) << std::hex << w;
    struct program {
        const char *what;
        std::vector<uint32_t> words;
        std::vector<std::vector<diff_edit>> edits;
    };
    std::vector<program> programs = {
        {"movem at a reserved field after a movep from y:(r0)-",
         {0x0454d3, 0x076909, 0x056578, 0x08d0e6, 0x07f397, 0x000151, 0x04e601},
         {{edit(3, reg_ssh, 0xc441), edit(3, reg_r7, 0x55)}}},
        {"a store of no register at (r0-25) after a move of m6 into p:(r5)",
         {0x058663, 0x05276a, 0x04e7c0, 0x0765e6, 0x051370, 0x0398e0},
         {{edit(2, reg_b, 0x59, 0x817242, 0x257f6f), edit(2, reg_r0, 0x2a), edit(2, reg_m4, 0x1f)}}},
    };
    programs[0].edits.push_back({edit(2, reg_r7, 0x55)});
    programs[0].edits.push_back({edit(4, reg_r7, 0x55)});
    programs[0].edits.push_back({edit(5, reg_r7, 0x55)});
    for (int after : {1, 3, 4, 5}) programs[1].edits.push_back({edit(after, reg_r0, 0x2a)});
    std::vector<diff_family_case> cases;
    for (const program &p : programs)
        for (const std::vector<diff_edit> &e : p.edits) {
            diff_family_case c{.what = std::string(p.what) + ", edits after " + std::to_string(e.front().after),
                               .words = p.words,
                               .instructions = 6};
            c.regs = {{reg_r5, {0x150, 0, 0}}, {reg_r1, {0x130, 0, 0}}};
            c.edits = e;
            cases.push_back(c);
        }
    const std::vector<std::string> bad = run_edits(cases);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// Found by the random edits beside a pin request at 20 draws: b2 edited
// twice ($65, then $81) with ssl ($b385, the 16-bit mode) inside a long
// interrupt's handler, right before its add and rti.  rti's popped status
// reached sr before the data-ALU stage ran the add, which then saturated
// the pipeline's b to 16 bits ($ff:800000) where fast mode's add, run
// before rti, left $80:f86300.
TEST(EditFamily, StackedStatusEditedBeforeTheHandlersLastAddInFull) {
    std::vector<std::string> bad;
    for (const char *type : diff_types) {
        diff_program p =
            long_handler_program({"sub y0,a", "tst a", "move #$7,n0", "inc a", "move #$7,n0",
                                  "move #>$123456,x1", "asl b", "sub y0,a", "sub y0,a",
                                  "move #$7,n0", "lua (r0)+n0,r1", "nop", "nop", "nop", "nop"},
                                 11, 7);
        p.edits = {edit(9, reg_b2, 0x65), edit(9, reg_ssl, 0xb385), edit(9, reg_b2, 0x81)};
        const diff_result r = diff_run(type, p);
        if (!r.ok()) bad.push_back(std::string(type) + "\n" + r.text());
    }
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// An address field of mode 6 with register 1-3 or 5-7 in movem, movec,
// the jumps and calls to an effective address and the bit instructions
// at one: the instruction decoder gives it no operand, the decoders read
// it as a long address or an immediate.  movem and movec move nothing in
// both models (the merge drops their transfers), a jump goes to the
// extension word in both; the bit instructions read and write nothing and
// clear the carry (the tested bit of an empty operand).  All of them run
// through the stages and agree with fast mode: no store to p:$0151 or
// x:$0151, r7 and the other registers kept.
TEST(ReservedAddressFields, AgreeWithFastModeInFull) {
    std::vector<diff_family_case> cases;
    for (int cls : {69, 79, 80, 194, 26, 27, 44, 45, 38, 39, 56, 57}) {
        int legal = 0;
        for (uint32_t field : {0x31u, 0x33u, 0x35u, 0x37u}) {
            const std::vector<uint32_t> words = diff_family_class_words(cls, 0x3f00, field << 8);
            for (size_t i = 0, taken = 0; i < words.size() && taken < 2; i += 1 + words.size() / 5) {
                const uint32_t w = words[i];
                // movec's store into the immediate form moves nothing in
                // both models and stays with the stages.
                const bool store_into_immediate = cls != 69 && (w & 0xbc00) == 0x3400;
                if (!diff_family_legal(w, 0x151) || store_into_immediate) continue;
                taken++, legal++;
                EXPECT_TRUE(pipe_cycle_model_carries(w)) << "class " << cls << " " << std::hex << w;
                char what[48];
                snprintf(what, sizeof what, "class %d $%06x", cls, w);
                diff_family_case c{.what = what, .words = {w, 0x000151, 0x000000}, .instructions = 2};
                c.regs = {{reg_r7, {0x55, 0, 0}}, {reg_x0, {0x77, 0, 0}}};
                cases.push_back(c);
            }
        }
        EXPECT_GT(legal, 0) << "class " << cls;
    }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full_untimed);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// Control registers edited at a breakpoint inside a do loop of three
// words and right before its last word, in its first and a later turn:
// the drained pipeline takes each edit (no restart) and the run agrees
// with fast mode to the end.  lc set where the fetch has already gone back
// to the start for the next turn keeps that turn when the edited count
// leaves it one (lc above the turns begun); the loop then runs its new
// count of turns.  ssl keeps its loop flag (no outer loop lies under).
TEST(EditFamily, ControlRegistersEditedInALoopTakeNoRestartInFull) {
    const std::vector<std::string> lines = {"do #4,$45",        "inc a",            "add x0,b",
                                            "move a,y:(r5)+",   "movec lc,y:(r5)+", "movec sp,y:(r5)+",
                                            "movec sr,y:(r5)+", "movec omr,y:(r5)+"};
    const edited_reg control[] = {
        {reg_sr, "sr", {0x8309}}, {reg_omr, "omr", {0x100}}, {reg_sc, "sc", {5}},     {reg_sz, "sz", {0x123}},
        {reg_ep, "ep", {0xabcd}}, {reg_vba, "vba", {0x1200}}, {reg_ssl, "ssl", {0x0309}},
        {reg_lc, "lc", {3}},      {reg_lc, "lc", {6}},
    };
    struct boundary {
        int after; // instructions completed: the do, then the turns' words
        int turn;  // the turn under way (from 1)
    };
    const boundary boundaries[] = {{3, 1}, {5, 2}, {6, 2}};
    std::vector<diff_family_case> cases;
    for (const edited_reg &e : control)
        for (const boundary &b : boundaries) {
            const int turns = e.reg == reg_lc ? b.turn - 1 + int(e.value[0]) : 4;
            cases.push_back({.what = std::string(e.name) + " " + std::to_string(e.value[0]) + " after " +
                                     std::to_string(b.after),
                             .lines = lines,
                             .path = 1 + 3 * turns + 4 + diff_drain_nops,
                             .edits = {edit(b.after, e.reg, e.value[0])}});
        }
    const uint32_t restarts = pipe_edit_restarts();
    const std::vector<std::string> bad = run_edits(cases);
    EXPECT_TRUE(bad.empty()) << failures(bad);
    EXPECT_EQ(pipe_edit_restarts(), restarts) << "edits applied by restarting the pipeline";
}

// A second edit one to four instructions after an earlier one, in the busy
// program and inside the filter's loop: the roll-back of the second finds
// the pipeline as the first left it (its snapshots taken after the
// first's writes), and neither restarts the pipeline.
TEST(EditFamily, SecondEditCloseBehindAnEarlierOneTakesNoRestartInFull) {
    struct pair_case {
        const char *what;
        int first_reg;
        uint32_t first;
        int second_reg;
        uint32_t second;
    };
    const pair_case pairs[] = {
        {"r0 then r4", reg_r0, 0x40, reg_r4, 0x60},
        {"r0 then r0", reg_r0, 0x40, reg_r0, 0x48},
        {"x0 then sr", reg_x0, 0x123456, reg_sr, 0x309},
        {"omr then n0", reg_omr, 0x100, reg_n0, 3},
    };
    std::vector<diff_family_case> cases;
    for (const pair_case &p : pairs)
        for (int first : {2, 4})
            for (int gap : {1, 2, 3, 4}) {
                const std::string what = std::string(p.what) + " after " + std::to_string(first) + " and " +
                                         std::to_string(first + gap);
                cases.push_back({.what = "busy, " + what,
                                 .lines = busy_lines,
                                 .edits = {edit(first, p.first_reg, p.first), edit(first + gap, p.second_reg, p.second)}});
            }
    for (int first : {3, 9, 14})
        for (int gap : {1, 2, 3})
            cases.push_back({.what = "filter, r1 after " + std::to_string(first) + ", r4 and sr after " +
                                     std::to_string(first + gap),
                             .lines = filter,
                             .path = filter_path,
                             .edits = {edit(first, reg_r1, 0x60), edit(first + gap, reg_r4, 0x70),
                                       edit(first + gap, reg_sr, 0x8301)}});
    const uint32_t restarts = pipe_edit_restarts();
    const std::vector<std::string> bad = run_edits(cases);
    EXPECT_TRUE(bad.empty()) << failures(bad);
    EXPECT_EQ(pipe_edit_restarts(), restarts) << "edits applied by restarting the pipeline";
}


// Found by edits at every boundary beside a request: one edit right after
// the first word of an interrupt's vector (at the second word), another
// right after the second.  The second edit comes within the hold-off of
// the first one's restart and restarts again at the second word; the fetch
// had already gone past the slot after that word and back to where the
// interrupt came in, and the new restart ran on into the vector table
// ($12, $13, ...).  A restart at the second word sends the fetch back
// again.
TEST(EditFamily, EditsAtBothWordsOfAnInterruptsVectorInFull) {
    const std::vector<std::pair<uint32_t, std::vector<std::string>>> fast_code = {
        {0x10, {"inc b", "move a1,x:$20"}}};
    const std::vector<std::pair<uint32_t, std::vector<std::string>>> long_code = {
        {0x10, {"jsr $60", "nop"}}, {0x60, {"move x:(r0)+,x0", "add x0,b", "rti"}}};
    std::vector<std::string> bad;
    for (const char *type : {"dogwood-a", "dogwood-g"})
        for (const bool is_long : {false, true})
            for (int cycle = 3; cycle <= 7; cycle++) {
                diff_program p;
                p.lines = {"inc a", "asl b", "move #$7,n0", "nop", "tst a", "inc a",
                           "nop", "asl b", "nop", "nop", "nop", "nop"};
                p.code = is_long ? long_code : fast_code;
                p.path = 8 + 4 + (is_long ? 4 : 2) + diff_drain_nops;
                p.regs = {diff_reg{reg_a, {0, 0, 0}}, diff_reg{reg_b, {0, 0, 0}},
                          diff_reg{reg_r0, {0x20, 0, 0}}, diff_reg{reg_iprc, {0x35, 0, 0}},
                          diff_reg{reg_sr, {0, 0, 0}}};
                p.irqs = {diff_irq{.pend_a = 0x100, .cycle = cycle, .vector = 0x10}};
                const diff_result alone = diff_run(type, p);
                ASSERT_TRUE(alone.ok() && alone.irq_entries.size() == 1 && alone.irq_entries[0] >= 0)
                    << type << ", request at cycle " << cycle << ": the program alone agrees";
                const int entry = alone.irq_entries[0];
                for (int reg : {reg_r7, reg_lc, reg_sp}) {
                    p.edits = {edit(entry + 1, reg, reg == reg_sp ? 2 : 5), edit(entry + 2, reg_r7, 9)};
                    const diff_result d = diff_run(type, p);
                    const bool entered = d.irq_entries.size() == 1 && d.irq_entries[0] == entry;
                    if (!d.ok() || !entered)
                        bad.push_back(std::string(type) + (is_long ? ", long" : ", fast") + ", request at cycle " +
                                      std::to_string(cycle) + edits_text(p.edits) + "\n" + d.text());
                }
            }
    EXPECT_TRUE(bad.empty()) << failures(bad);
}
// Found by edits at every boundary beside a request: ssh edited inside a
// long interrupt's handler, so that its rti returns to $5 and the program
// runs on through the vector table as plain code.  The edit's re-run took
// the interrupt's vector again, and its completions ran no instruction-level
// steps: the marks of the entry (its vector's words still to run as the
// interrupt's) stood, and the jsr at the vector, now run as plain code,
// went in as the interrupt's call (sr took the interrupt's level).  After a
// re-run the entry keeps the marks the run had at the boundary.
TEST(EditFamily, StackTopEditedInALongHandlerReturningIntoTheVectorTableInFull) {
    std::vector<std::string> bad;
    for (const char *type : {"dogwood-a", "dogwood-g"}) {
        diff_program p = long_handler_program({"inc a", "asl b", "move #$7,n0", "nop", "tst a",
                                               "inc a", "nop", "asl b", "nop", "nop", "nop", "nop"},
                                              8, 3);
        ASSERT_TRUE(diff_run(type, p).ok()) << type << ": the program alone agrees";
        p.edits = {edit(6, reg_ssh, 5)};
        const diff_result d = diff_run(type, p);
        if (!d.ok()) bad.push_back(std::string(type) + "\n" + d.text());
    }
    EXPECT_TRUE(bad.empty()) << failures(bad);
}
