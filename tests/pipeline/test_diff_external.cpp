// The cycle model with its program in external P memory and its data in
// external X and Y memory, against fast mode: the move-family corpus with
// program, data or both external for each bcr value, the wait of one
// static access, the acknowledge input and the zero-wait-state stop.
#include <gtest/gtest.h>

#include <map>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/core_reg.h"
#include "core/core_regs.h"
#include "core/insn_class_table.h"
#include "core/insn_decode.h"
#include "pipeline/pipe_atlas.h"
#include "pipeline/pipe_atlas_family.h"
#include "fe/fe_output.h"
#include "kernel/cmd_neighbours.h"
#include "kernel/dev_access.h"
#include "kernel/dev_step.h"
#include "kernel/device.h"
#include "kernel/mem_methods.h"
#include "kernel/mem_space.h"
#include "periph/dma_channel.h"
#include "pipeline/cycle_ctx.h"
#include "pipeline/pipe_ext_wait.h"
#include "pipeline/pipe_rollback.h"
#include "pipeline/pipe_step.h"
#include "platform/headless.h"
#include "tests/pipeline/diff_external.h"

namespace {

// Address registers into the seeded data and data registers of both
// signs, as the move corpus uses them.
diff_program with_regs(std::vector<std::string> lines) {
    diff_program p;
    p.lines = std::move(lines);
    p.regs = {
        {reg_r0, {0x10, 0, 0}},      {reg_r1, {0x30, 0, 0}},     {reg_r4, {0x20, 0, 0}},
        {reg_r5, {0x50, 0, 0}},      {reg_n0, {2, 0, 0}},        {reg_n4, {3, 0, 0}},
        {reg_x0, {0x400000, 0, 0}},  {reg_y0, {0xc00000, 0, 0}}, {reg_x1, {0x123456, 0, 0}},
        {reg_y1, {0x0fedcb, 0, 0}},  {reg_a, {0x12, 0x345678, 0x9abcde}},
    };
    return p;
}

struct directed_case {
    const char *what;
    std::vector<std::string> lines;
};

// The move family's forms without memory writes: register moves,
// data-ALU operations, two-word immediates, reads of every addressing
// form, dual reads, and the indexed and pre-decremented addresses.
const std::vector<directed_case> read_corpus = {
    {"nops", {"nop", "nop", "nop"}},
    {"register chain", {"move x1,b", "move b,y0", "move y0,r3", "move r3,x0", "tfr x0,a"}},
    {"data-ALU operations", {"add x0,a", "mac x0,y0,b", "asl a", "cmp x0,b"}},
    {"two-word immediates", {"move #$123456,x0", "move #$1234,r2", "add x0,a #$654321,y1"}},
    {"x reads", {"move x:(r0)+,x0", "move x:(r0)+n0,y0", "move x:(r1)-,a"}},
    {"y reads", {"move y:(r4)+,y0", "move y:(r4)+n4,y1", "move y:(r5)-,b"}},
    {"long and dual reads", {"move l:(r0)+,a", "move x:(r0)+,x0 y:(r4)+,y0"}},
    {"indexed and pre-decrement reads", {"move x:(r0+n0),x0", "move y:-(r5),b", "move x:(r0),x1"}},
    {"with data-ALU operations", {"add x0,a x:(r0)+,x1", "mac x0,y0,b y:(r4)+,y1"}},
};

// Memory writes, one to a program: each alone in its program.
const std::vector<directed_case> single_write_corpus = {
    {"x write", {"move x0,x:(r0)+"}},
    {"y write", {"move y1,y:(r4)-"}},
    {"long write", {"move x,l:(r4)+"}},
    {"write after reads", {"move x:(r0)+,x0", "move y:(r4)+,y0", "move x1,x:(r1)+"}},
};

// Writes that follow each other or a read closely.
const std::vector<directed_case> write_corpus = {
    {"writes", {"move x0,x:(r0)+", "move y1,y:(r4)-", "move x,l:(r4)+", "move x0,x:(r0)+ y1,y:(r4)+"}},
    {"a read and a write", {"move x:(r0)+,x0 y1,y:(r4)+", "move x1,x:(r0)+ y:(r4)+,y0"}},
    {"indexed write", {"move x:(r0+n0),x0", "move x1,x:(r0+n0)"}},
};

// The data-ALU family without parallel moves: chains whose condition
// codes and status writes reach the next instruction, immediates in the
// word and in the extension word, multiplies, fields and shifts.
const std::vector<directed_case> alu_corpus = {
    {"add ... eor", {"add #>$123456,a", "sub #$3f,a", "cmp #>$800000,a", "and #$11,a", "eor #>$ffffff,a",
                     "or #1,b", "add #>1,b"}},
    {"multiplies", {"mpyi #>$123456,x0,a", "maci #>$7fffff,x1,a", "macri #>$800000,y0,b", "mpy x0,#3,b",
                    "mac y1,#15,b", "mpyr x1,#1,a"}},
    {"fields and shifts", {"extract #$008004,a,b", "insert #$004008,x0,b", "extractu #$00c000,b,a",
                           "asl #3,a,b", "lsr #5,b", "asr #23,b,a", "lsl #15,a"}},
    {"conditional forms", {"tst a", "add x0,a ifne", "sub x0,a ifeq.u", "cmp x1,b", "mac x0,y0,b ifge",
                           "add y1,a iflt.u", "asl b ifcs"}},
    {"flags of each", {"inc a", "dec b", "clb a,b", "cmpu x0,a", "normf x1,b", "inc b", "dec a"}},
    // Each step reads the carry the one before left, through the cycles a
    // fetch wait holds.
    {"div steps", {"andi #$fe,ccr", "div x0,a", "div x0,a", "div x0,a", "div x0,a"}},
    {"status writes", {"inc a", "andi #$00,ccr", "div x0,b", "ori #$01,ccr", "div x0,a", "ori #$08,mr",
                       "mpyri #>$123456,x1,a", "andi #$f3,mr"}},
};


// Runs every case of the corpus in the variant on the types that have its
// memory: the same values at every boundary and in memory as fast mode
// (full: and in the pipeline's register file after the drain), and the
// timing identity with the "ws" cycles counted.  Returns the runs made.
int run_variant(const diff_ext_variant &v, const std::vector<directed_case> &corpus, bool full = true) {
    int runs = 0;
    for (const char *type : diff_ext_types) {
        if (!diff_ext_fits(type, v.place)) continue;
        for (const directed_case &c : corpus) {
            const diff_result r = diff_run(type, diff_ext_apply(type, with_regs(c.lines), v));
            runs++;
            EXPECT_TRUE(full ? r.ok() : r.lockstep_ok()) << type << ", " << v.text() << ", " << c.what << ":\n" << r.text();
            EXPECT_EQ(r.instructions, int(c.lines.size()) + diff_drain_nops) << type << ", " << c.what;
            for (const std::string &broken : diff_check_timing(r.timing))
                ADD_FAILURE() << type << ", " << v.text() << ", " << c.what << ": " << broken;
            if ((v.place & ext_program) && !::testing::Test::HasFailure()) {
                EXPECT_GT(diff_count_reports(r.timing, "ws"), 0) << type << ", " << c.what;
            }
        }
    }
    return runs;
}

TEST(DiffExternal, ProgramInExternalMemory) {
    for (uint32_t bcr : diff_ext_bcrs) {
        EXPECT_GT(run_variant({.place = ext_program, .bcr = bcr}, read_corpus), 0);
        EXPECT_GT(run_variant({.place = ext_program, .bcr = bcr}, single_write_corpus), 0);
    }
}

TEST(DiffExternal, DataInExternalMemory) {
    for (uint32_t bcr : diff_ext_bcrs) {
        EXPECT_GT(run_variant({.place = ext_data, .bcr = bcr}, read_corpus), 0);
        EXPECT_GT(run_variant({.place = ext_data, .bcr = bcr}, single_write_corpus), 0);
    }
}

TEST(DiffExternal, ProgramAndDataInExternalMemory) {
    for (uint32_t bcr : diff_ext_bcrs) {
        EXPECT_GT(run_variant({.place = ext_both, .bcr = bcr}, read_corpus), 0);
        EXPECT_GT(run_variant({.place = ext_both, .bcr = bcr}, single_write_corpus), 0);
    }
}

// The data-ALU family with its program in external memory (the data too
// where the type has it): the pipeline's own register file and status
// agree after the drain.
TEST(DiffExternal, AluFamilyInExternalMemory) {
    for (uint32_t bcr : diff_ext_bcrs)
        for (int place : {ext_program, ext_both})
            EXPECT_GT(run_variant({.place = place, .bcr = bcr}, alu_corpus), 0);
}

// The unified modes route external X and Y into other stores (1: all into
// P below $ff80; 2: Y into X; 3: reads from the data-bus pins); both
// modes see the same values in the same order.  Under mode 3 a program in
// external P memory is fetched from the pins too, by both models.  Mode 1
// runs with the data alone external: with the program there as well its X
// and Y words would land in program addresses that no store holds.
TEST(DiffExternal, UnifiedModesAgree) {
    EXPECT_GT(run_variant({.place = ext_data, .bcr = 1, .unified = 1}, read_corpus), 0);
    for (uint32_t mode : {2u, 3u})
        for (int place : {ext_data, ext_program, ext_both})
            EXPECT_GT(run_variant({.place = place, .bcr = 1, .unified = mode}, read_corpus), 0);
}

// A write that follows another write or a read within a cycle or two
// while a wait holds the pipeline: the held first half keeps its write
// request until the data ALU has put the word on the data bus, so every
// write stores the word fast mode stores, with the program, the data or
// both in external memory.
TEST(DiffExternal, CloseWritesUnderWaits) {
    for (uint32_t bcr : diff_ext_bcrs)
        for (int place : {ext_program, ext_data, ext_both})
            EXPECT_GT(run_variant({.place = place, .bcr = bcr}, write_corpus), 0);
}

// The control-register family in external memory: each control register
// but omr (whose bit 4 would halt the port) moved to and from memory and
// immediates, read back, with the program and with the data in external
// memory.  A control register stored to external X or Y memory takes its
// word through the bus switch as for internal memory, the pipeline making
// the access itself.
TEST(DiffExternal, ControlRegisterFamilyInExternalMemory) {
    const struct {
        const char *name, *value;
    } regs[] = {
        {"m0", "$000fff"}, {"m1", "$00001f"}, {"m2", "$ffffff"}, {"m3", "$000007"}, {"m4", "$008003"},
        {"m5", "$000000"}, {"m6", "$00ffff"}, {"m7", "$000100"}, {"ep", "$00abcd"}, {"vba", "$001200"},
        {"sc", "$000005"}, {"sz", "$000123"}, {"sr", "$0c0304"}, {"sp", "$000003"}, {"la", "$000456"},
        {"lc", "$000789"},
    };
    std::vector<diff_family_case> all;
    for (const auto &r : regs) {
        const std::string n = r.name, v = r.value;
        const std::vector<diff_family_case> cases = {
            {.what = n + " through X memory",
             .lines = {"move #>" + v + ",x0", "move x0,x:$30", "movec x:$30," + n, "movec " + n + ",x:(r1)+",
                       "movec " + n + ",y:$31", "movec y:$31,a1"}},
            {.what = n + " through Y memory and a long immediate",
             .lines = {"movec #>" + v + "," + n, "movec " + n + ",y:(r5)+", "movec y:-(r5),x1", "movec " + n + ",b0"}},
        };
        all.insert(all.end(), cases.begin(), cases.end());
    }
    all.push_back({.what = "indexed and pre-decremented",
                   .lines = {"movec #$12,lc", "movec lc,x:(r4+n4)", "movec x:(r4+n4),m6", "movec m6,y:-(r5)",
                             "movec y:-(r5),ep", "movec ep,x:(r0)+", "movec x:-(r0),sz"}});
    // The bcr value goes round the whole list.
    for (int place : {ext_data, ext_program}) {
        std::vector<std::string> bad;
        diff_ext_family_runs(all, bad, place);
        EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
    }
}

// A read whose first half a fetch wait held while the data ALU held the
// port step of the second half (a store of the accumulator just loaded):
// the load enables of that held half carry the next instruction's read,
// which the first half after it takes.  movem writes program memory and
// reads it back at once; the program runs in external memory with every
// bcr, the words that the reads see as fast mode sees them.
TEST(DiffExternal, ReadAfterAHeldFirstHalfAndADataAluHold) {
    const std::vector<diff_reg> regs = {{reg_r1, {0x120, 0, 0}}, {reg_bpmrh, {0x5a, 0, 0}}};
    std::vector<diff_family_case> cases;
    // The bcr value goes round the cases: one case per bcr value.
    for (size_t k = 0; k < sizeof diff_ext_bcrs / sizeof diff_ext_bcrs[0]; k++)
        cases.push_back({.what = "program word written, then read by the next instruction",
                         .lines = {"movem x0,p:(r1)", "movem p:(r1),a1", "move a1,x:(r0)+", "movem p:(r1)+,r2",
                                   "move x:(r2)+,x1"},
                         .regs = regs});
    std::vector<std::string> bad;
    diff_ext_family_runs(cases, bad, ext_program);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// The jump family's programs built at an origin in external P memory:
// "@n" in a line stands for the address origin + n.  Every jump to an
// absolute address takes the two-word form there, so the layouts are
// those of the internal programs with each such jump one word longer; the
// register targets and the paths are the same.
static std::vector<diff_family_case> jump_cases(uint32_t origin) {
    auto at = [origin](std::vector<std::string> lines) {
        for (std::string &l : lines)
            for (size_t k; (k = l.find('@')) != std::string::npos;) {
                size_t e = k + 1;
                while (e < l.size() && isdigit((unsigned char)l[e]))
                    e++;
                char b[12];
                snprintf(b, sizeof b, "$%04x", origin + uint32_t(std::stoul(l.substr(k + 1, e - k - 1))));
                l.replace(k, e - k, b);
            }
        return lines;
    };
    auto r = [origin](int reg, uint32_t offset) { return diff_reg{reg, {origin + offset, 0, 0}}; };
    auto n = [](int reg, uint32_t v) { return diff_reg{reg, {v, 0, 0}}; };
    auto bra = [](int disp) {
        const uint32_t d = uint32_t(disp) & 0x1ff;
        return 0x050c00 | ((d >> 5) << 6) | (d & 0x1f);
    };
    const uint32_t jmp_long = 0x0af080, inc_a = 0x000008, inc_b = 0x000009, nop = 0;
    constexpr int drain = diff_drain_nops;
    return {
        {.what = "forward over two words", .lines = at({"jmp >@4", "inc a", "inc a", "inc b", "jmp >@5"}),
         .path = 2 + drain},
        {.what = "to the next word", .lines = at({"jmp >@2", "inc a", "jmp >@3"}), .path = 2 + drain},
        {.what = "to itself at once", .lines = at({"jmp >@0"}), .path = drain},
        {.what = "backwards", .lines = at({"jmp >@5", "inc b", "jmp >@3", "inc a", "jmp >@2"}), .path = 4 + drain},
        {.what = "a jump's target is a jump",
         .lines = at({"jmp >@2", "jmp >@4", "jmp >@7", "inc a", "dec b", "jmp >@8"}), .path = 4 + drain},
        {.what = "to an extension word", .lines = at({"jmp >@3", "add #>$000008,b", "jmp >@4"}), .path = 2 + drain},
        {.what = "data-ALU work on both sides",
         .lines = at({"inc a", "dec b", "jmp >@6", "inc b", "inc b", "dec a", "inc b", "jmp >@8"}),
         .path = 6 + drain},
        {.what = "(r0)", .lines = at({"jmp (r0)", "inc a", "inc a", "jmp >@3"}), .regs = {r(reg_r0, 3)},
         .path = 1 + drain},
        {.what = "(r4)+", .lines = at({"jmp (r4)+", "inc a", "inc b", "jmp >@3"}), .regs = {r(reg_r4, 2)},
         .path = 2 + drain},
        {.what = "(r1)-n1", .lines = at({"jmp (r1)-n1", "inc a", "inc b", "jmp >@3"}),
         .regs = {r(reg_r1, 2), n(reg_n1, 5)}, .path = 2 + drain},
        {.what = "(r7)+n7", .lines = at({"jmp (r7)+n7", "inc a", "inc b", "jmp >@3"}),
         .regs = {r(reg_r7, 1), n(reg_n7, 0x100)}, .path = 3 + drain},
        {.what = "(r2)-", .lines = at({"jmp (r2)-", "inc a", "jmp >@2"}), .regs = {r(reg_r2, 1)}, .path = 2 + drain},
        {.what = "backwards through (r5)", .lines = at({"jmp >@4", "jmp >@5", "jmp (r5)"}), .regs = {r(reg_r5, 2)},
         .path = 2 + drain},
        {.what = "move then jmp", .lines = at({"move #>@4,r0", "jmp (r0)", "inc a", "jmp >@4"}), .path = 2 + drain},
        {.what = "a nop between", .lines = at({"move #>@5,r6", "nop", "jmp (r6)+", "inc a", "jmp >@5"}),
         .path = 3 + drain},
        {.what = "bra forward", .words = {bra(3), inc_a, inc_a, inc_b, jmp_long, origin + 4}, .path = 2 + drain},
        {.what = "bra to the next word", .words = {bra(1), inc_a, jmp_long, origin + 2}, .path = 2 + drain},
        {.what = "bra to itself", .words = {bra(0)}, .path = 1 + drain},
        {.what = "bra backwards", .words = {jmp_long, origin + 5, inc_b, jmp_long, origin + 3, inc_a, bra(-4)},
         .path = 4 + drain},
        {.what = "a branch's target is a branch", .words = {bra(2), nop, bra(2), nop, jmp_long, origin + 4},
         .path = 3 + drain},
        {.what = "bra to an extension word", .words = {bra(2), 0x0140c8, inc_a, jmp_long, origin + 3},
         .path = 2 + drain},
    };
}

// The jump family's programs with their long jumps, in internal memory:
// the layouts and paths hold, and the cycle model agrees with fast mode.
TEST(DiffExternal, JumpFamilyLayoutsAgreeInInternalMemory) {
    for (uint32_t origin : {0x40u, 0x8040u}) {
        char b[40];
        snprintf(b, sizeof b, "jmp >$%04x", origin + 3);
        asm_assemble_line(b, origin);
        ASSERT_EQ(asm_result.status, 2);
        ASSERT_EQ(asm_result.word0, 0x0af080u);
        snprintf(b, sizeof b, "move #>$%04x,r0", origin + 4);
        asm_assemble_line(b, origin);
        ASSERT_EQ(asm_result.status, 2);
    }
    const std::vector<std::string> bad = diff_family_run(jump_cases(0x40), diff_lockstep);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// The jump family with its program in external memory, every fetch
// carried by the bus port and waiting by the bcr: each case on dogwood,
// dogwood-a and dogwood-c with each bcr value agrees in full, the short
// branches and a jump through a register that a move just before it
// loads among them.  The port takes each fetch address in the cycle
// before the pipeline fetches it, so the word behind a jump that the port
// fetched ahead is one the pipeline never takes.
TEST(DiffExternal, JumpFamilyInExternalMemory) {
    std::vector<std::string> bad;
    diff_ext_jump_runs(jump_cases, bad);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// Calls and returns with the program in external memory, every fetch
// waiting by the bcr: jsr to a long address and through a register, bsr
// with a long displacement, rts and rti, on each device type and bcr; the
// push and the pop happen once however long the waits hold the pipeline;
// a branch, long or short, as the first instruction at a call's target.
static std::vector<diff_family_case> call_cases(uint32_t origin) {
    auto r = [origin](int reg, uint32_t offset) { return diff_reg{reg, {origin + offset, 0, 0}}; };
    const uint32_t jmp_long = 0x0af080, jsr_long = 0x0bf080, bsr_long = 0x0d1080;
    const uint32_t inc_a = 0x000008, inc_b = 0x000009, rts = 0x00000c, rti = 0x000004;
    constexpr int drain = diff_drain_nops;
    return {
        {.what = "jsr long, rts",
         .words = {jsr_long, origin + 5, inc_b, jmp_long, origin + 3, inc_a, rts}, .path = 4 + drain},
        {.what = "jsr (r4), rti", .words = {0x0be480, inc_b, jmp_long, origin + 2, inc_a, rti},
         .regs = {r(reg_r4, 4)}, .path = 4 + drain},
        {.what = "bsr long, rts", .words = {bsr_long, 5, inc_b, jmp_long, origin + 3, inc_a, rts},
         .path = 4 + drain},
        {.what = "nested", .words = {jsr_long, origin + 5, inc_b, jmp_long, origin + 3, jsr_long, origin + 8, rts, inc_a, rts},
         .path = 7 + drain},
        {.what = "a long branch first at the target",
         .words = {jsr_long, origin + 5, inc_b, jmp_long, origin + 3, 0x0d10c0, 3, inc_b, inc_a, rts},
         .path = 5 + drain},
        {.what = "a short branch first at the target",
         .words = {jsr_long, origin + 5, inc_b, jmp_long, origin + 3, 0x050c02, inc_b, inc_a, rts},
         .path = 5 + drain},
    };
}

TEST(DiffExternal, CallsAndReturnsInExternalMemory) {
    std::vector<std::string> bad;
    diff_ext_jump_runs(call_cases, bad);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// The hardware-loop family's rep programs and system-stack moves with the
// program in external memory, every fetch waiting by the bcr, on each
// type and bcr: each repetition is one completion at the repeated word
// however long a fetch holds the pipeline, a count from a register or lc
// included, and each push and pop happens once.  The program has no
// absolute targets, so one build serves every origin.
std::vector<diff_family_case> loop_cases(uint32_t) {
    auto path = [](int instructions, int count) { return instructions - 1 + count + diff_drain_nops; };
    const std::vector<diff_reg> r2 = {{reg_r2, {6, 0, 0}}};
    return {
        {.what = "inc three times", .lines = {"rep #3", "inc a", "inc b"}, .path = path(3, 3)},
        {.what = "the filter's mac with its moves",
         .lines = {"rep #8", "mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0", "move a,x:$40"}, .path = path(3, 8)},
        {.what = "a count from r2", .lines = {"rep r2", "add x1,b"}, .regs = r2, .path = path(2, 6)},
        {.what = "a count from lc, lc kept",
         .lines = {"movec #7,lc", "nop", "rep lc", "inc b", "movec lc,y1"}, .path = path(5, 7)},
        {.what = "an indexed address step repeated", .lines = {"rep #3", "move x:(r1+n1),a", "inc b"},
         .regs = {{reg_n1, {2, 0, 0}}}, .path = path(3, 3)},
        {.what = "back to back", .lines = {"rep #2", "inc a", "rep #3", "dec b", "inc a"}, .path = path(5, 2) + 2},
        {.what = "pushes and pops",
         .lines = {"movec x1,ssh", "movec y1,ssh", "nop", "movec ssh,a1", "movec ssh,b1"},
         .path = 5 + diff_drain_nops},
        {.what = "a pop right behind its push", .lines = {"movec x1,ssh", "movec ssh,r3"}, .path = 2 + diff_drain_nops},
    };
}

TEST(DiffExternal, LoopFamilyInExternalMemory) {
    std::vector<std::string> bad;
    diff_ext_jump_runs(loop_cases, bad);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// trap with the program in external memory, every fetch waiting by the
// bcr: the two words at the vector run right after it (a fast interrupt),
// then the word after the trap, and a false trapcc goes on at once;
// compared in full on each type with external program memory and every
// bcr, the vector in internal memory and, with vba moved there, in
// external memory too.  (Not on the bare core, whose arbitration in the
// cycle model takes only the request lines of its pins: there the trap is
// not entered, a difference recorded with the exception family.)
TEST(DiffExternal, TrapsInExternalMemory) {
    struct row {
        const char *what;
        std::vector<std::string> lines;
        int path;
    };
    const std::vector<row> rows = {
        {"trap", {"inc a", "trap", "inc b"}, 3 + 2 + diff_drain_nops},
        {"trapeq taken", {"tst a", "trapeq", "inc b"}, 3 + 2 + diff_drain_nops},
        {"trapne not taken", {"tst a", "trapne", "inc b"}, 3 + diff_drain_nops},
        {"two traps in a row", {"inc a", "trap", "trap", "inc b"}, 4 + 2 * 2 + diff_drain_nops},
    };
    for (const char *type : diff_ext_types) {
        if (!diff_ext_fits(type, ext_program) || std::string(type) == "dogwood") continue;
        const uint32_t origin = diff_ext_program_origin(type);
        for (uint32_t vba : {0u, (origin & ~0xffu) + 0x100}) {
            for (uint32_t bcr : diff_ext_bcrs) {
                for (const row &r : rows) {
                    diff_program p;
                    p.lines = r.lines;
                    p.code = {{vba + 0x08, {"inc b", "asl a"}}};
                    p.path = r.path;
                    p.regs = {diff_reg{reg_a, {0, 0, 0}}, diff_reg{reg_vba, {vba, 0, 0}}};
                    p = diff_ext_apply(type, p, {.place = ext_program, .bcr = bcr});
                    const diff_result d = diff_run(type, p);
                    const std::string where = std::string(type) + ", vba " + std::to_string(vba) + ", bcr " +
                                              std::to_string(bcr) + ", " + r.what;
                    EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
                    EXPECT_EQ(d.instructions, r.path) << where;
                    // A taken trap's entry cycles are beyond the timing
                    // rules (the exception family times them on their own).
                    if (r.path == int(r.lines.size()) + diff_drain_nops)
                        for (const std::string &broken : diff_check_timing(d.timing))
                            ADD_FAILURE() << where << ": " << broken;
                    EXPECT_GT(diff_count_reports(d.timing, "ws"), 0) << where;
                }
            }
        }
    }
}

// -- random programs in external memory --

namespace {

// The data-ALU family's legal words, by class.
const std::map<int, std::vector<uint32_t>> &alu_pool() {
    static const std::map<int, std::vector<uint32_t>> pool = [] {
        std::map<int, std::vector<uint32_t>> p;
        const atlas_family *f = pipe_atlas_family_named("alu");
        for (int k = 0; f && k < f->class_count; k++)
            for (uint32_t w : diff_family_class_words(f->classes[k]))
                if (diff_family_legal(w)) p[f->classes[k]].push_back(w);
        return p;
    }();
    return pool;
}

bool is_address_register(uint32_t reg) {
    return reg >= reg_m0 && reg <= reg_r7;
}

// A one-word parallel move at random (dual X:Y, X, Y and L moves, with a
// data-ALU operation or none) that reads or writes X or Y data through r0,
// r1, r4 or r5 in any register addressing mode and writes no address
// register.
uint32_t random_move_word(fuzz_rng &rng) {
    static constexpr int classes[] = {0, 5, 6, 8, 10, 16, 18, 19};
    for (;;) {
        // The class is drawn anew each time: some have no such form.
        const int cls = classes[rng.below(std::size(classes))];
        const insn_class_row *row = nullptr;
        for (const insn_class_row &r : insn_class_rows)
            if (r.cls == cls) row = &r;
        const uint32_t w = row->match | (uint32_t(rng.next()) & ~row->mask & 0xffffff);
        if (!(w & 0x800000) && ((w >> 11) & 7) == 6) continue; // absolute or immediate
        decoded_insn d{};
        d.opcode = int32_t(w);
        uint32_t illegal = 0;
        if (!core_decode_insn_on(d, 0x300, 0, 0x1, &illegal) || (d.flags & insn_flag_two_word)) continue;
        const atlas_summary sum = pipe_atlas_insn(w);
        if (is_address_register(sum.port[0]) || is_address_register(sum.port[2])) continue;
        bool data = false, ok = true;
        for (const atlas_access &a : sum.access) {
            if (a.space == 0) continue;
            data = true;
            ok = ok && a.space <= 2 && a.kind == atlas_addr_reg && (a.rn == 0 || a.rn == 1 || a.rn == 4 || a.rn == 5);
        }
        if (ok && data) return w;
    }
}

// A random program laid out at its origin: its words and the completions
// of its path.
struct ext_random_program {
    uint32_t origin;
    std::vector<uint32_t> words;
    int completions = 0;
    std::set<int> kinds; // the kinds of item drawn
    uint32_t at() const { return origin + uint32_t(words.size()); }
    void line(const char *text) {
        asm_assemble_line(text, at());
        words.push_back(asm_result.word0);
        if (asm_result.status > 1) words.push_back(asm_result.word1);
    }
};

void random_alu_word(ext_random_program &p, fuzz_rng &rng, bool one_word = true);

// One instruction of the move or the data-ALU family; with `one_word`
// no form that takes an extension word.
void random_plain(ext_random_program &p, fuzz_rng &rng, bool one_word) {
    if (rng.below(2)) {
        p.words.push_back(random_move_word(rng));
        return;
    }
    random_alu_word(p, rng, one_word);
}

// A data-ALU word of the family (with its extension word unless
// `one_word`).
void random_alu_word(ext_random_program &p, fuzz_rng &rng, bool one_word) {
    const auto &pool = alu_pool();
    for (;;) {
        auto it = pool.begin();
        std::advance(it, long(rng.below(pool.size())));
        const uint32_t w = it->second[rng.below(it->second.size())];
        decoded_insn d{};
        d.opcode = int32_t(w);
        uint32_t illegal = 0;
        core_decode_insn_on(d, 0x300, 0, 0x1, &illegal);
        const bool two = d.flags & insn_flag_two_word;
        if (two && one_word) continue;
        // Data-ALU work only: no andi or ori (mr would end a loop), no
        // transfer into an address register.
        if ((w & 0xff00fc) == 0x0000b8 || (w & 0xff00fc) == 0x0000f8) continue;
        const atlas_summary sum = pipe_atlas_insn(w);
        if (is_address_register(sum.port[0]) || is_address_register(sum.port[2])) continue;
        p.words.push_back(w);
        if (two) p.words.push_back(uint32_t(rng.next()) & 0xffffff);
        return;
    }
}

// Appends `count` items at nesting `depth` and returns the completions
// of one pass through them: a move or data-ALU instruction, a repeat of a
// one-word one, a long jump over one or two words to the next item, and
// (outside the innermost level) a hardware loop of one to three turns.
// A loop's last item is a plain instruction.
int random_items(ext_random_program &p, fuzz_rng &rng, int depth, int count) {
    int done = 0;
    char text[32];
    for (int k = 0; k < count; k++) {
        const bool last = k == count - 1;
        const int kind = last ? 0 : int(rng.below(depth < 2 ? 4 : 3));
        p.kinds.insert(kind);
        if (kind == 0) {
            random_plain(p, rng, false);
            done += 1;
        } else if (kind == 1) {
            const int n = 1 + int(rng.below(3));
            snprintf(text, sizeof text, "rep #%d", n);
            p.line(text);
            random_plain(p, rng, true);
            done += 1 + n;
        } else if (kind == 2) {
            const uint32_t skip = 1 + uint32_t(rng.below(2));
            snprintf(text, sizeof text, "jmp >$%04x", p.at() + 2 + skip);
            p.line(text);
            for (uint32_t s = 0; s < skip; s++)
                random_plain(p, rng, true);
            done += 1;
        } else {
            const int turns = 1 + int(rng.below(3));
            const size_t at = p.words.size();
            p.words.insert(p.words.end(), {0, 0});
            const int body = random_items(p, rng, depth + 1, 1 + int(rng.below(3)));
            snprintf(text, sizeof text, "do #%d,$%04x", turns, p.at());
            asm_assemble_line(text, p.origin + uint32_t(at));
            p.words[at] = asm_result.word0;
            p.words[at + 1] = asm_result.word1;
            done += 1 + turns * body;
        }
    }
    return done;
}

// A program line with "@n" at its end standing for the address n words
// after the origin.
std::string at_origin(std::string line, uint32_t origin) {
    const size_t at = line.find('@');
    if (at == std::string::npos) return line;
    char b[8];
    snprintf(b, sizeof b, "$%04x", origin + uint32_t(std::stoul(line.substr(at + 1))));
    return line.replace(at, std::string::npos, b);
}

// A program of directed lines, "@n" standing for the address n words after
// the origin.
struct origin_row {
    const char *what;
    int path; // completions, drain included
    std::vector<std::string> lines;
};

// Each row with the program in external P memory at every bcr (and first
// internal, at $40, when `internal`), compared in full with its count of
// completions; `regs` loaded after the family's standard registers.
void run_rows_at_origins(const std::vector<origin_row> &rows, bool internal, const std::vector<diff_reg> &regs = {}) {
    const auto at = [&](const origin_row &r, uint32_t origin) {
        diff_family_case c{.what = r.what, .regs = regs, .path = r.path};
        for (const std::string &line : r.lines)
            c.lines.push_back(at_origin(line, origin));
        return diff_family_program(c);
    };
    for (const char *type : diff_ext_types) {
        for (const origin_row &r : rows) {
            if (internal) {
                const diff_result d = diff_run(type, at(r, 0x40));
                EXPECT_TRUE(d.ok()) << type << ", internal, " << r.what << ":\n" << d.text();
                EXPECT_EQ(d.instructions, r.path) << type << ", internal, " << r.what;
            }
            if (!diff_ext_fits(type, ext_program)) continue;
            const uint32_t origin = diff_ext_program_origin(type);
            for (uint32_t bcr : diff_ext_bcrs) {
                const diff_result d =
                    diff_run(type, diff_ext_apply(type, at(r, origin), {.place = ext_program, .bcr = bcr}));
                const std::string where = std::string(type) + ", bcr " + std::to_string(bcr) + ", " + r.what;
                EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
                EXPECT_EQ(d.instructions, r.path) << where;
            }
        }
    }
}

// The random programs at an origin (the same draws at every origin):
// first a move of data through an address register, then up to five
// items, then a nop; at most 28 completions, so that the address
// registers, starting in the middle of the seeded data, stay within it.
std::vector<diff_family_case> random_ext_cases(uint32_t origin) {
    fuzz_rng rng(fuzz_seed(6301));
    const int iterations = fuzz_iterations(16);
    std::vector<diff_family_case> cases;
    std::set<int> kinds;
    while (int(cases.size()) < 3 * iterations) {
        ext_random_program p{.origin = origin};
        p.words.push_back(random_move_word(rng));
        const int done = 1 + random_items(p, rng, 0, 1 + int(rng.below(5)));
        p.words.push_back(0); // nop
        if (done > 28) continue;
        kinds.insert(p.kinds.begin(), p.kinds.end());
        diff_family_case c{.what = "random", .words = p.words, .path = done + 1 + diff_drain_nops};
        const uint32_t modes[] = {0x300, 0x700, 0xb00};
        c.regs = {{reg_r0, {0x90, 0, 0}},
                  {reg_r1, {0xa0, 0, 0}},
                  {reg_r4, {0x98, 0, 0}},
                  {reg_r5, {0xa8, 0, 0}},
                  {reg_sr, {modes[rng.below(3)] | uint32_t(rng.next() & 0xef), 0, 0}}};
        cases.push_back(c);
    }
    EXPECT_EQ(kinds.size(), 4u) << "every kind of item drawn";
    return cases;
}

} // namespace

// Random programs of moves and data-ALU work with repeats, hardware loops
// nested two deep and long jumps, with the program, the data or both in
// external memory on each type that has it and the bcr values in turn:
// each agrees with fast mode at every boundary and in memory along its
// path, keeps the timing rules, and waits for its external accesses.
// Found here and mended: ThreeStoresEachRightAfterALoadOfTheAccumulator,
// RepeatOrLoopAtAJumpTargetLeavesTheAddressRegisterAlone,
// WordReadFromExternalMemoryStoredRightAfter,
// AccumulatorStoredAfterAnOperationJoinedByALoadOfIt,
// DivStepFirstInALoopUnderFetchWaits, JumpToTheLastWordOfALoop and
// LoopStartedRightBehindAHeldStore.  Seeds 1-10 pass with
// DSP_FUZZ_ITERATIONS=40.
TEST(DiffExternal, RandomProgramsInEveryPlace) {
    std::vector<std::string> bad;
    diff_ext_placed_runs(random_ext_cases, bad);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// An accumulator (a, a1 or a2) stored to memory right after a data-ALU
// operation wrote it, the program in external memory with bcr 3 and 31:
// the data ALU holds the store's write for its word, and the fetch wait
// holds the first halves after it; the kept write waits through them for
// the word (it went out with the data bus empty, writing 0).
TEST(DiffExternal, AccumulatorStoredRightAfterADataAluOperationUnderFetchWaits) {
    const std::vector<std::vector<std::string>> programs = {
        {"neg a", "move a2,y:(r0)"},
        {"neg a", "move a,y:(r0)"},
        {"inc a", "move a1,x:(r0)"},
        {"neg a x:(r1)+,x0 b,y:(r5)", "mac -x0,y1,a a2,y:(r0)"},
    };
    for (uint32_t bcr : {3u, 31u}) {
        for (const std::vector<std::string> &lines : programs) {
            const diff_family_case c{.what = lines[0] + ", " + lines[1], .lines = lines};
            const diff_result r = diff_run(
                "dogwood-a", diff_ext_apply("dogwood-a", diff_family_program(c), {.place = ext_program, .bcr = bcr}));
            EXPECT_TRUE(r.lockstep_ok()) << c.what << ", bcr " << bcr << ":\n" << r.text();
        }
    }
}

// An accumulator stored right after an instruction whose data-ALU
// operation wrote it and whose parallel move loaded a part of it: the
// data ALU holds the store for the operation's word and then for the
// load, and the kept write waits through the second hold too (it went out
// with the data bus empty, writing 0); internal memory and every place.
TEST(DiffExternal, AccumulatorStoredAfterAnOperationJoinedByALoadOfIt) {
    const std::vector<std::vector<std::string>> programs = {
        {"not a x:(r4),a2", "move a,x:(r0)"},
        {"not a x:(r4)+n4,a2", "mac -y0,x0,a a,x:(r0)- a,y:(r4)+n4"},
        {"not b y:(r4),b2", "move b,y:(r0)"},
        {"not b x:(r4)+,b2", "move b1,x:(r1)"},
    };
    for (const std::vector<std::string> &lines : programs) {
        const diff_family_case c{.what = lines[0] + ", " + lines[1], .lines = lines};
        const diff_result in = diff_run("dogwood-a", diff_family_program(c));
        EXPECT_TRUE(in.ok()) << c.what << ", internal:\n" << in.text();
        for (int place : {ext_program, ext_data, ext_both}) {
            const diff_ext_variant v{.place = place, .bcr = diff_ext_bcrs[place]};
            const diff_result r = diff_run("dogwood-c", diff_ext_apply("dogwood-c", diff_family_program(c), v));
            EXPECT_TRUE(r.ok()) << c.what << ", " << v.text() << ":\n" << r.text();
        }
    }
}

// A div step first in a loop body, the program in external memory: the
// cycle the fetch wait holds between the loop's start and the step's own
// operation took the bus port's tested bit for the carry the step reads
// (the step had not run, so no carry of its own was kept), and the
// quotient bit in the pipeline's a0 came out wrong; stored, it reached
// memory.
TEST(DiffExternal, DivStepFirstInALoopUnderFetchWaits) {
    // "@n" stands for the address n words after the origin.
    const std::vector<origin_row> rows = {
        {"one turn", 3 + diff_drain_nops, {"do #1,@4", "div y1,a", "nop", "nop"}},
        {"two turns, a0 stored", 7 + diff_drain_nops, {"do #2,@4", "div y1,a", "nop", "nop", "move a0,x:(r1)"}},
        {"three turns, a jump over a word", 11 + diff_drain_nops,
         {"do #3,@6", "div y1,a", "jmp >@5", "cmp #$f,b", "move a0,x:-(r1)", "nop"}},
    };
    run_rows_at_origins(rows, false, {{reg_r1, {0xa0, 0, 0}}, {reg_sr, {0x744, 0, 0}}});
}

// A jump to the last word of a loop, from inside it and from inside a loop
// nested in it, the program internal and in external P memory with each
// bcr: the fetch turns at the target (back to the loop's start, or on past
// it on the last turn).  The jump's second step flushed the fetch after
// the target's turn was seen and dropped the turn: the fetch went on
// inside the inner loop and the outer loop's last word then ended it
// after one turn.
TEST(DiffExternal, JumpToTheLastWordOfALoop) {
    // "@n" stands for the address n words after the origin; a do names
    // the word after its last.
    const std::vector<origin_row> rows = {
        {"one loop, three turns", 7 + diff_drain_nops, {"do #3,@6", "jmp >@5", "nop", "nop"}},
        {"inner loop of one turn", 11 + diff_drain_nops,
         {"do #2,@10", "do #1,@8", "jmp >@7", "nop", "nop", "nop", "nop"}},
        {"inner loop of two turns", 15 + diff_drain_nops,
         {"do #2,@10", "do #2,@8", "jmp >@7", "nop", "nop", "nop", "nop"}},
        {"inner loop of one turn, a branch", 11 + diff_drain_nops,
         {"do #2,@10", "do #1,@8", "bra >@7", "nop", "nop", "nop", "nop"}},
        {"inner loop ending at the outer loop's last word but one", 9 + diff_drain_nops,
         {"do #2,@9", "do #1,@8", "jmp >@7", "nop", "nop", "nop"}},
    };
    run_rows_at_origins(rows, true);
}

// A do right behind a store that the data ALU holds (the accumulator was
// loaded by the instruction before), the program in external P memory:
// the fetch wait then held the do's first step too, and the held step
// that came next did not take the loop address off the data bus, so the
// loop did not start (the inner loop of two nested ones ran its body once
// on the outer loop's second turn).
TEST(DiffExternal, LoopStartedRightBehindAHeldStore) {
    const std::vector<origin_row> rows = {
        {"inner loop", 16 + diff_drain_nops,
         {"do #2,@8", "do #3,@7", "move y:(r1),b2", "move b,x:(r0)", "nop"}},
        {"one loop", 9 + diff_drain_nops,
         {"move y:(r1),b2", "move b,x:(r0)", "do #3,@6", "move y:(r5),a2", "move a,y:(r4)"}},
        {"inner loop, a0 and x0", 16 + diff_drain_nops,
         {"do #2,@8", "do #3,@7", "move x:(r1),a0", "move a0,y:(r0)", "nop"}},
    };
    run_rows_at_origins(rows, false);
}

// A word read from external X or Y (24 bits wide in memory) into a
// register and stored by the next instruction, data external on
// dogwood-c: the register holds the word's low 16 bits and the store
// writes those (the store, served from the data bus, wrote the whole
// 24-bit word before).
TEST(DiffExternal, WordReadFromExternalMemoryStoredRightAfter) {
    const std::vector<std::vector<std::string>> programs = {
        {"move x:(r0)-,x0", "move x0,y:(r5)"},
        {"move y:(r4)+,y1", "move y1,x:(r1)"},
        {"move x:(r0),a1", "move a1,y:(r4)"},
        {"move y:(r5),n2", "move n2,x:(r0)"},
        {"move x:(r0)+,x0 y:(r4)+,y0", "move x0,x:(r1) y0,y:(r5)"},
    };
    for (const std::vector<std::string> &lines : programs) {
        const diff_family_case c{.what = lines[0] + ", " + lines[1], .lines = lines};
        for (uint32_t bcr : {1u, 31u}) {
            const diff_ext_variant v{.place = ext_data, .bcr = bcr};
            const diff_result r = diff_run("dogwood-c", diff_ext_apply("dogwood-c", diff_family_program(c), v));
            EXPECT_TRUE(r.ok()) << c.what << ", " << v.text() << ":\n" << r.text();
        }
    }
}

// A dual X:Y move behind a long jump, which the jump skips, updates
// neither of its address registers: not the one the instruction before
// the jump post-decremented (the next write through r5 lands where fast
// mode has it), nor one of the other bank that nothing else touches.
TEST(DiffExternal, DualMoveJumpedOverLeavesTheAddressRegisterAlone) {
    const char *first[] = {"mpy -y1,y0,a x1,x:(r1) y1,y:(r5)-", "move y1,y:(r5)-", "move x:(r1),x1 y:(r5)-,y1"};
    const char *skipped[] = {"tfr y0,a b,x:(r5)+n5 y1,y:(r1)+", "move b,x:(r5)+n5 y1,y:(r1)+",
                             "move x:(r0)+,x0 y:(r4)+,y0"};
    std::vector<diff_family_case> cases;
    for (const char *f : first)
        for (const char *sk : skipped)
            cases.push_back({.what = std::string(f) + ", jmp over " + sk,
                             .lines = {f, "jmp >$44", sk, "inc a", "move y0,y:(r5)+"},
                             .regs = {{reg_r5, {0xa8, 0, 0}}},
                             .path = 4 + diff_drain_nops});
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// Shrunk from the random programs in every place (program in internal
// memory too, and external at every bcr): an address register updated
// right before a long jump or call, and rep, do or a movec first at the
// target.  The long jump's rewrite term that starts address unit 1 on
// its extension word outlived the flush: the first instruction merged at
// the target ran unit 1 on its own word (rep #1's count read as an r1
// field) and moved r1, so the move after it stored a word down or read 0.
TEST(DiffExternal, RepeatOrLoopAtAJumpTargetLeavesTheAddressRegisterAlone) {
    const std::vector<diff_family_case> cases = {
        {.what = "rep at the target, a store through r1",
         .lines = {"move (r0)+", "jmp >$43", "rep #1", "move x1,x:(r1)", "nop"},
         .path = 5 + diff_drain_nops},
        {.what = "do at the target, a read through r1",
         .lines = {"move b,y:(r0)+", "jmp >$43", "do #1,$46", "nop", "move y:(r1),y0", "nop"},
         .path = 6 + diff_drain_nops},
        {.what = "lua before the jump", .lines = {"lua (r0)+,r2", "jmp >$43", "rep #1", "move x1,x:(r1)", "nop"},
         .path = 5 + diff_drain_nops},
        {.what = "a read before the jump", .lines = {"move x:(r0)+,x0", "jmp >$43", "rep #1", "move x1,x:(r1)", "nop"},
         .path = 5 + diff_drain_nops},
        {.what = "a long call", .lines = {"move (r0)+", "jsr >$43", "rep #1", "move x1,x:(r1)", "nop"},
         .path = 5 + diff_drain_nops},
        {.what = "movec first at the target",
         .lines = {"move (r0)+", "jmp >$43", "movec #1,m1", "move x1,x:(r1)+", "nop"},
         .path = 5 + diff_drain_nops},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// Three moves in a row that each store b and load b from Y: the data ALU
// holds each store's first half for the load before it, and an external
// wait holds the second half after it.  The first half that ran next took
// that second half's load enables as taken, though no first half had:
// the third store was never made (data external), and with the program
// external the third load read the second's address again, late (the
// step found no read and gave 0).  Internal memory and every place.
TEST(DiffExternal, ThreeStoresEachRightAfterALoadOfTheAccumulator) {
    const diff_family_case c{.what = "b stored and loaded three times",
                             .lines = {"move b,x:(r4) y:(r0)+,b", "move b,x:(r4) y:(r0)+,b",
                                       "move b,x:(r4) y:(r0)+,b"}};
    const diff_result in = diff_run("dogwood-c", diff_family_program(c));
    EXPECT_TRUE(in.ok()) << c.what << ", internal:\n" << in.text();
    for (int place : {ext_program, ext_data, ext_both}) {
        for (uint32_t bcr : {1u, 3u, 31u}) {
            const diff_ext_variant v{.place = place, .bcr = bcr};
            const diff_result r = diff_run("dogwood-c", diff_ext_apply("dogwood-c", diff_family_program(c), v));
            EXPECT_TRUE(r.ok()) << c.what << ", " << v.text() << ":\n" << r.text();
        }
    }
}

// The same hold pattern with the program external: a data-ALU hold of a
// first half, then a fetch wait of the second half after it, with the
// two-step address forms next at the address stage.  Their first step
// (the decrement of -(Rn), the sum of (Rn+Nn)) was never run, so the
// access went to the old address and the register kept its value.
TEST(DiffExternal, TwoStepAddressRightAfterAHeldFirstHalf) {
    const std::vector<std::vector<std::string>> programs = {
        {"macr y1,y0,a x:(r5)-n5,b2", "mac y0,y0,a a,x:(r4)+ b,y:(r0)+n0", "mac y0,y0,a a,x:(r4)+ b,y:(r0)+n0",
         "mpyr -x0,x0,b b,y:-(r4)"},
        {"macr y1,y0,a x:(r5)-n5,b2", "mac y0,y0,a a,x:(r4)+ b,y:(r0)+n0", "mac y0,y0,a a,x:(r4)+ b,y:(r0)+n0",
         "move x:-(r4),a"},
        {"macr y1,y0,a x:(r5)-n5,b2", "mac y0,y0,a a,x:(r4)+ b,y:(r0)+n0", "mac y0,y0,a a,x:(r4)+ b,y:(r0)+n0",
         "move b,y:(r4+n4)"},
    };
    for (const std::vector<std::string> &lines : programs) {
        const diff_family_case c{.what = lines.back(), .lines = lines};
        for (int place : {ext_program, ext_data, ext_both}) {
            for (uint32_t bcr : {1u, 4u, 31u}) {
                const diff_ext_variant v{.place = place, .bcr = bcr};
                const diff_result r = diff_run("dogwood-c", diff_ext_apply("dogwood-c", diff_family_program(c), v));
                EXPECT_TRUE(r.ok()) << c.what << ", " << v.text() << ":\n" << r.text();
            }
        }
    }
}

// One static external access with the program internal: the pipeline
// waits w cycles for bcr 1-3, w + 1 for 4-7, w + 2 from 8, each reported
// "ws", and the run takes exactly those cycles more.
TEST(DiffExternal, OneAccessWaitsByTheStaticRule) {
    const struct {
        uint32_t bcr;
        int wait;
    } rows[] = {{1, 1}, {3, 3}, {4, 5}, {7, 8}, {8, 10}, {31, 33}, {0x21, 1}};
    for (const char *what : {"read", "write"}) {
        for (const auto &row : rows) {
            diff_program p = with_regs({std::string(what) == "read" ? "move x:(r0),x0" : "move x1,y:(r4)"});
            p = diff_ext_apply("dogwood-c", p, {.place = ext_data, .bcr = row.bcr});
            const diff_result r = diff_run("dogwood-c", p);
            EXPECT_TRUE(r.lockstep_ok()) << what << ", bcr " << row.bcr << ":\n" << r.text();
            EXPECT_EQ(diff_count_reports(r.timing, "ws"), row.wait) << what << ", bcr " << row.bcr;
            EXPECT_EQ(diff_hazard_cycles(r.timing), row.wait) << what << ", bcr " << row.bcr;
        }
    }
}

// A device of its own for the cycle-by-cycle tests: dogwood-c in the cycle
// model, the program at $40 in internal memory, r0 at external X $1100.
struct ExternalDevice : ::testing::Test {
    void SetUp() override {
        dev_delete_all();
        headless_install(false);
        gui_active = 0;
        quit_on_error = 0;
        ASSERT_EQ(dev_create(0, "dogwood-c"), 1);
        dev_make_current(0);
        dev_states[0]->sim->fast_mode = 0;
    }
    void TearDown() override { dev_delete_all(); }
    void load(const std::vector<uint32_t> &words, uint32_t bcr, uint32_t omr = 0, uint32_t origin = 0x40) {
        core_mem_write_words(space_p, origin, uint32_t(words.size()), words.data());
        uint32_t v[3] = {bcr, 0, 0};
        dev_reg_write(0, 0, reg_bcr, v);
        v[0] = omr;
        dev_reg_write(0, 0, reg_omr, v);
        v[0] = 0x1100;
        dev_reg_write(0, 0, reg_r0, v);
        uint32_t w = 0x003456;
        core_mem_write(space_x, 0x1100, &w);
        v[0] = origin;
        dev_reg_write(0, 0, reg_pc, v);
    }
    cycle_ctx *ctx() { return cycle_ctx_of(dev_states[0]->reg_blocks[0]); }
    // One cycle; true when it held the pipeline for the external wait.
    bool cycle() {
        dev_step_cycle(0);
        return ctx()->sig.ext.stall && ctx()->sig.ws_stall;
    }
    void acknowledge(bool active) {
        pin_group &g = dev_pin_cur(dev_states[0], 0);
        if (active)
            g.levels &= ~0x1000u;
        else
            g.levels |= 0x1000u;
    }
    uint32_t x0() { return ctx()->regs[reg_x0]; }
};

// The word of a one-word instruction.
uint32_t word_of(const char *line) {
    asm_assemble_line(line, 0x40);
    return asm_result.word0;
}

// The acknowledge input held inactive holds the access and the pipeline
// each cycle until it is released; then the program goes on with the
// word read.  The synchronised acknowledge (omr bit 11) releases one
// cycle later.
TEST_F(ExternalDevice, AcknowledgeHeldInactiveHoldsThePipeline) {
    int released_after[2] = {};
    for (uint32_t omr : {0u, 0x800u}) {
        SetUp();
        load({word_of("move x:(r0),x0"), 0, 0, 0, 0, 0, 0, 0}, 1, omr);
        acknowledge(false);
        int held = 0, first = -1;
        for (int i = 0; i < 40; i++) {
            if (cycle()) {
                held++;
                if (first < 0) first = i;
            }
        }
        EXPECT_GE(held, 30) << "omr " << omr << ": held while the acknowledge is inactive";
        EXPECT_NE(x0(), 0x345600u) << "the move has not completed";
        const uint32_t done = dev_states[0]->insn_count;
        acknowledge(true);
        int more = 0;
        while (cycle() && more < 10)
            more++;
        released_after[omr ? 1 : 0] = more;
        for (int i = 0; i < 10; i++)
            cycle();
        EXPECT_EQ(x0(), 0x345600u) << "omr " << omr;
        EXPECT_GT(dev_states[0]->insn_count, done) << "the program goes on";
        TearDown();
    }
    EXPECT_EQ(released_after[0], 0) << "released in the cycle the input shows it";
    EXPECT_EQ(released_after[1], 1) << "the synchronised acknowledge one cycle later";
}

// A register edit while an external read waits on an acknowledge that
// never comes: the edit's re-run cannot get past the held read, so after
// its capped cycles the pipeline is restarted at pc from the edited
// registers and refilled in the edit's own cycles up to the read's start
// (no restart in the run's cycles, no warning), no edit stays pending,
// and the device goes on cycling, the read held again as after a pc
// write.  Once the acknowledge comes, the read ends and the program goes
// on with the edited register.
TEST_F(ExternalDevice, EditWhileTheAcknowledgeNeverComesRefillsToTheHeldRead) {
    load({word_of("nop"), word_of("move x:(r0),x0"), word_of("move r1,x1"), 0, 0, 0, 0, 0}, 1);
    acknowledge(false);
    // Right at the boundary after the nop, the read under way.
    const uint32_t start = dev_states[0]->insn_count;
    for (int i = 0; i < 12 && dev_states[0]->insn_count == start; i++)
        cycle();
    ASSERT_NE(dev_states[0]->insn_count, start);
    const uint32_t restarts = pipe_edit_restarts();
    uint32_t v[3] = {0x5, 0, 0};
    dev_reg_write(0, 0, reg_r1, v);
    int held = 0;
    for (int i = 0; i < 30; i++)
        held += cycle() ? 1 : 0;
    EXPECT_EQ(pipe_edit_restarts(), restarts) << "applied without a restart in the run's cycles";
    EXPECT_EQ(ctx()->edits_pending, 0u);
    const reg_edit *slots = cycle_ctx_edits(ctx());
    ASSERT_NE(slots, nullptr);
    for (int r = 0; r < cycle_edit_count; r++)
        EXPECT_EQ(slots[r].pending, 0u) << "slot " << r;
    EXPECT_GE(held, 20) << "the read is held again after the restart";
    EXPECT_NE(x0(), 0x345600u);
    acknowledge(true);
    for (int i = 0; i < 20; i++)
        cycle();
    EXPECT_EQ(x0(), 0x345600u) << "the read ends once acknowledged";
    EXPECT_EQ(ctx()->regs[reg_x1], 0x000500u) << "the next instruction moves the edited r1";
}

// An external access starts only on a bus the port owns: the port halt
// (omr bit 4), a grant input held inactive (bit 14 of pin group 0 high) or
// the busy line held low by another master before the port had the bus
// (bit 15) holds the read and the pipeline, each cycle reported "cont",
// until the hold ends; then the read waits its count and the program goes
// on with the word.
TEST_F(ExternalDevice, BusHaltAndArbitrationHoldTheAccess) {
    const struct {
        const char *what;
        uint32_t omr, set, clear; // omr loaded; control-pin levels set and cleared while held
    } rows[] = {
        {"port halt", 0x10, 0, 0},
        {"grant inactive", 0, 0x4000, 0},
        {"busy line low", 0, 0, 0x8000},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        load({word_of("move x:(r0),x0"), 0, 0, 0, 0, 0, 0, 0}, 3, row.omr);
        pin_group &g = dev_pin_cur(dev_states[0], 0);
        const uint32_t levels = g.levels;
        g.levels = (levels | row.set) & ~row.clear;
        int held = 0;
        for (int i = 0; i < 30; i++) {
            dev_step_cycle(0);
            if (ctx()->sig.ext.bus_wait && ctx()->sig.mcdis1) {
                held++;
                EXPECT_STREQ(pipe_report_stall(ctx()), "cont") << "cycle " << i;
            }
        }
        EXPECT_GE(held, 25);
        EXPECT_EQ(x0(), 0u) << "the read has not been made";
        if (row.omr) {
            uint32_t v[3] = {0, 0, 0};
            dev_reg_write(0, 0, reg_omr, v);
        }
        g.levels = levels;
        const uint32_t done = dev_states[0]->insn_count;
        int waited = 0;
        for (int i = 0; i < 12; i++)
            waited += cycle();
        EXPECT_EQ(waited, 3) << "the count of bcr 3 after the hold";
        EXPECT_EQ(x0(), 0x345600u);
        EXPECT_GT(dev_states[0]->insn_count, done) << "the program goes on";
        TearDown();
    }
}

// A program in external memory that sets omr bit 4 halts the port under
// its own fetches: the cycle model completes the few instructions already
// fetched and then holds, each cycle reported "cont", until the debugger
// clears the bit.  Fast mode counts the waits of each access by the bcr
// and the attribute registers alone and models no bus ownership (the
// halt, the grant and busy inputs alike): there the program runs on.
TEST_F(ExternalDevice, PortHaltFromExternalProgramStopsItsOwnFetches) {
    std::vector<uint32_t> words = {word_of("ori #$10,omr")};
    words.resize(41, 0x000008); // inc a
    for (int fast : {0, 1}) {
        SCOPED_TRACE(fast ? "fast mode" : "cycle model");
        SetUp();
        dev_states[0]->sim->fast_mode = fast;
        load(words, 1, 0, 0x9840);
        for (int i = 0; i < 100; i++)
            dev_step_cycle(0);
        const uint32_t after_100 = dev_states[0]->insn_count;
        int cont = 0;
        for (int i = 0; i < 100; i++) {
            dev_step_cycle(0);
            if (!fast) cont += std::string(pipe_report_stall(ctx())) == "cont";
        }
        if (fast) {
            EXPECT_GE(dev_states[0]->insn_count, 40u) << "fast mode runs on";
            TearDown();
            continue;
        }
        EXPECT_EQ(dev_states[0]->insn_count, after_100) << "no instruction completes while halted";
        EXPECT_LT(after_100, 10u) << "only the instructions fetched before the halt";
        EXPECT_GE(cont, 90);
        uint32_t v[3] = {0, 0, 0};
        dev_reg_write(0, 0, reg_omr, v);
        for (int i = 0; i < 100; i++)
            dev_step_cycle(0);
        EXPECT_GT(dev_states[0]->insn_count, after_100 + 10) << "the program goes on";
        TearDown();
    }
}

// The words a DMA transfer moves in external memory with the core's context
// go beside the core's bus port: the pipeline is not held for them, and
// with bcr 0 they raise no illegal program.
TEST_F(ExternalDevice, TransfersMoveBesideThePort) {
    for (uint32_t bcr : {3u, 0u}) {
        SCOPED_TRACE(bcr);
        SetUp();
        load({0, 0, 0, 0, 0, 0, 0, 0}, bcr);
        for (int i = 0; i < 3; i++)
            dev_step_cycle(0);
        dma_write(space_y, 0x1180, 0x123456, dma_access_phase);
        const uint32_t x = dma_read(space_x, 0x1100);
        uint32_t p = 0x654321;
        core_mem_write(space_p, 0x9840, &p);
        const uint32_t pw = dma_read(space_p, 0x9840);
        int held = 0;
        for (int i = 0; i < 10; i++)
            held += cycle();
        EXPECT_EQ(held, 0);
        EXPECT_EQ(ctx()->illegal_program_flags & illegal_sram_zero_ws, 0u);
        EXPECT_EQ(x, 0x003456u);
        EXPECT_EQ(pw, 0x654321u);
        uint32_t y[2] = {0, 0};
        core_mem_read(space_y, 0x1180, y);
        EXPECT_EQ(y[0], 0x123456u);
        TearDown();
    }
}

// With bcr bits 0-4 = 0 a program in internal memory runs on; its first
// external access raises the zero-wait-state illegal program.
TEST_F(ExternalDevice, ZeroWaitStatesStopAtTheFirstExternalAccess) {
    load({0, 0, 0, 0, word_of("move x:(r0),x0"), 0, 0, 0}, 0);
    int raised_at = -1;
    for (int i = 0; i < 20 && raised_at < 0; i++) {
        dev_step_cycle(0);
        if (ctx()->illegal_program_flags & illegal_sram_zero_ws) raised_at = i;
    }
    ASSERT_GE(raised_at, 0) << "the external read raises it";
    EXPECT_GE(dev_states[0]->insn_count, 4u) << "the nops before it ran";
}

// The check of the port's own hold against the count, fed hold by hold:
// each port run is compared with the count's run that began at most two
// cycles before it; a difference keeps both holds' traces.
TEST(PortCheck, ComparesEachPortRunWithTheCountsRun) {
    const struct {
        const char *what, *count, *port; // held cycles, '1' each
        uint32_t checked, differences, uncompared;
        const char *text; // a part of the check's text
    } rows[] = {
        {"same length, a cycle later", "111.....", ".111....", 1, 0, 0, "none differs"},
        {"same start", "11111...", "11111...", 1, 0, 0, "none differs"},
        {"the port one cycle longer", "111.....", ".1111...", 1, 1, 0,
         "the port held 4 cycles, the count 3; by cycle, oldest first: count "
         "..........................111... port ...........................1111."},
        {"the port without a count run", "........", "..11....", 1, 1, 0, "the port held 2 cycles, the count 0"},
        {"the port three cycles late", "1.......", "...1....", 1, 1, 0, "the count 0"},
        {"count runs the port did not carry", "11..11..11..", "............", 0, 0, 2, "did not carry: 2"},
        {"every other fetch carried", ".1.1.1.1....", "..1...1.....", 2, 0, 1, "none differs"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        auto c = std::make_unique<cycle_ctx>();
        for (size_t i = 0; r.count[i]; i++) {
            c->sig.ext.shadow_on = r.count[i] == '1';
            c->sig.ext.port_ws = r.port[i] == '1';
            pipe_ext_wait_check(c.get());
        }
        char text[400];
        pipe_ext_wait_check_text(c.get(), text, sizeof text);
        const cycle_ext_check &k = c->sig.ext_check;
        EXPECT_EQ(k.runs_checked, r.checked) << text;
        EXPECT_EQ(k.differences, r.differences) << text;
        EXPECT_EQ(k.uncompared, r.uncompared) << text;
        EXPECT_NE(std::string(text).find(r.text), std::string::npos) << text;
    }
}

// A program in external memory is fetched through the bus port: after the
// first word (fetched at the start, before the port has the address in a
// slot) every hold is the port's own, each the count's length, and the
// program runs as in internal memory.  The acknowledge held inactive
// holds the port's fetch as it holds a read.
TEST_F(ExternalDevice, PortCarriesTheFetches) {
    for (uint32_t bcr : {1u, 3u, 8u}) {
        SCOPED_TRACE(testing::Message() << "bcr " << bcr);
        SetUp();
        std::vector<uint32_t> words(24, word_of("inc a"));
        load(words, bcr, 0, 0x9840);
        const uint32_t w = pipe_ext_wait_cycles(bcr);
        int port = 0, count = 0, run = 0;
        std::vector<int> runs;
        for (int i = 0; i < 12 * int(w + 1); i++) {
            dev_step_cycle(0);
            const cycle_signals &s = ctx()->sig;
            port += s.ws_stall && s.ext.port_ws;
            // The count's own cycles, not those its access waits for its
            // turn on the bus.
            count += s.ws_stall && s.ext.stall && !s.ext.turn_wait;
            if (s.ws_stall)
                run++;
            else if (run) {
                runs.push_back(run);
                run = 0;
            }
        }
        EXPECT_EQ(count, int(w)) << "the first word alone waits by the count";
        EXPECT_GE(port, 8 * int(w));
        ASSERT_GE(runs.size(), 8u);
        for (size_t k = 1; k < runs.size(); k++)
            EXPECT_EQ(runs[k], int(w)) << "hold " << k;
        EXPECT_GE(dev_states[0]->insn_count, 8u);
        EXPECT_EQ(ctx()->regs[reg_a0] >> 8, dev_states[0]->insn_count) << "each inc once (a0 by its low byte)";
        TearDown();
    }
    // The acknowledge held inactive holds the fetch under way, each cycle
    // reported "ws", until it is released.
    SetUp();
    load(std::vector<uint32_t>(24, word_of("inc a")), 1, 0, 0x9840);
    for (int i = 0; i < 10; i++)
        dev_step_cycle(0);
    acknowledge(false);
    const uint32_t done = dev_states[0]->insn_count;
    int ws = 0;
    for (int i = 0; i < 40; i++) {
        dev_step_cycle(0);
        const char *word = pipe_report_stall(ctx());
        ws += word && std::string(word) == "ws";
    }
    EXPECT_LE(dev_states[0]->insn_count, done + 1) << "held while the acknowledge is inactive";
    EXPECT_GE(ws, 38);
    acknowledge(true);
    for (int i = 0; i < 20; i++)
        dev_step_cycle(0);
    EXPECT_GT(dev_states[0]->insn_count, done + 4) << "the program goes on";
}

// The check in a run with the program and data in external memory: the
// port carries the fetches, and each of its holds is compared with the
// count for the fetch the pipeline takes.  Most agree; the ones that
// differ are recorded: a word the port fetched ahead (the first word after
// the start, a word fetched while the pipeline's own first fetch or data
// access waited for the bus, the words behind the end of the program)
// holds without a count, as the pipeline takes that word later or never.
TEST_F(ExternalDevice, PortCheckRunsBesideTheCount) {
    for (uint32_t bcr : diff_ext_bcrs) {
        SCOPED_TRACE(testing::Message() << "bcr " << bcr);
        SetUp();
        load({word_of("move x:(r0),x0"), word_of("inc a"), 0, word_of("move x0,x:(r0)+"), 0, 0, 0, 0, 0, 0}, bcr,
             0, 0x9840);
        for (int i = 0; i < 16 * int(pipe_ext_wait_cycles(bcr) + 2); i++)
            dev_step_cycle(0);
        EXPECT_EQ(x0(), 0x345600u) << "the program ran";
        char text[400];
        pipe_ext_wait_check_text(ctx(), text, sizeof text);
        const cycle_ext_check &k = ctx()->sig.ext_check;
        EXPECT_GE(k.runs_checked - k.differences, 8u) << text;
        EXPECT_LE(k.differences, 5u) << text;
        EXPECT_EQ(k.diff_count, 0u) << "a word fetched ahead: " << text;
        EXPECT_EQ(k.diff_port, pipe_ext_wait_cycles(bcr)) << text;
        TearDown();
    }
}

// One bus carries one access at a time: the pipeline's own external
// accesses (the first fetch after a start, the data reads and writes),
// which wait by the count, and the fetches the port carries never hold the
// pipeline in the same cycle.  An access of the pipeline that finds the
// port's fetch under way waits for its turn; the port starts no fetch
// while the pipeline's access waits or runs.  Every run of held cycles is
// then a whole number of accesses, each waiting its full count.
TEST_F(ExternalDevice, OneAccessAtATimeOnTheBus) {
    const std::vector<uint32_t> program = {word_of("move x:(r0),x0"), word_of("inc a"),
                                           word_of("move x0,x:(r0)+"), word_of("move x:(r0)-,x1"),
                                           word_of("inc b"), 0, 0, 0, 0, 0, 0, 0};
    for (uint32_t bcr : diff_ext_bcrs) {
        for (uint32_t origin : {0x40u, 0x9840u}) {
            SCOPED_TRACE(testing::Message() << "bcr " << bcr << ", program at $" << std::hex << origin);
            SetUp();
            load(program, bcr, 0, origin);
            const int w = int(pipe_ext_wait_cycles(bcr));
            int both = 0, count_cycles = 0, port_cycles = 0, turn_only = 0;
            // Until the program's five instructions and one more have run
            // and the last hold has ended.
            for (int i = 0; i < 40 * (w + 2); i++) {
                dev_step_cycle(0);
                const cycle_signals &s = ctx()->sig;
                const bool count = s.ext.stall && !s.ext.turn_wait && !s.ext.bus_wait;
                const bool port = s.ext.port_ws;
                both += count && port;
                count_cycles += count;
                port_cycles += port;
                // The port's access holds from the cycle after its start:
                // an access waiting its turn in the start cycle is held
                // by the turn alone.
                turn_only += s.ws_stall && !count && !port;
                if (dev_states[0]->insn_count >= 6 && !s.ws_stall) break;
            }
            EXPECT_EQ(both, 0) << "cycles in which both accesses held the pipeline";
            EXPECT_EQ(x0(), 0x345600u) << "the program ran";
            EXPECT_EQ(ctx()->regs[reg_x1], 0u) << "the word after the one written";
            EXPECT_EQ(ctx()->regs[reg_r0], 0x1100u);
            EXPECT_EQ(count_cycles % w, 0) << count_cycles;
            EXPECT_EQ(port_cycles % w, 0) << port_cycles;
            EXPECT_GE(count_cycles, 3 * w) << "the three data accesses wait by the count";
            EXPECT_LE(turn_only, count_cycles / w) << "at most one cycle of a turn per access";
            TearDown();
        }
    }
}

// Under unified mode 1 an external X word lands in the external P store,
// which holds no word below its region: both models read the level of
// the data-bus pins there (the store reads over the level only where it
// holds the address).
TEST_F(ExternalDevice, UnstoredExternalWordReadsTheDataBusLevel) {
    for (uint32_t fast : {1u, 0u}) {
        SCOPED_TRACE(testing::Message() << "fast_mode " << fast);
        SetUp();
        dev_states[0]->sim->fast_mode = fast;
        load({word_of("move x:(r0),x0"), 0, 0, 0, 0, 0, 0, 0}, 1);
        dev_states[0]->sim->unified = 1;
        dev_pin_cur(dev_states[0], 7).levels = 0x00a5c3;
        for (int i = 0; i < 30; i++)
            dev_step_cycle(0);
        uint32_t x0[3] = {};
        dev_reg_read(0, 0, reg_x0, x0);
        EXPECT_EQ(x0[0], 0x00a5c3u);
        TearDown();
    }
}

// Under unified mode 3 both models fetch a program in external P memory
// from the data-bus pins, not from the store; under mode 0 from the store.
// The store holds "inc a", the pins the word of "inc b".
TEST(ExternalPins, UnifiedMode3FetchesFromTheDataBusPins) {
    const struct {
        uint32_t fast_mode, unified;
        bool from_pins;
    } rows[] = {{1, 3, true}, {0, 3, true}, {1, 0, false}, {0, 0, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "fast_mode " << row.fast_mode << ", unified " << row.unified);
        dev_delete_all();
        headless_install(false);
        gui_active = 0;
        quit_on_error = 0;
        ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
        dev_make_current(0);
        dev_states[0]->sim->fast_mode = row.fast_mode;
        dev_states[0]->sim->unified = row.unified;
        const uint32_t inc_a = word_of("inc a"), inc_b = word_of("inc b");
        const std::vector<uint32_t> words(16, inc_a);
        core_mem_write_words(space_p, 0x8040, uint32_t(words.size()), words.data());
        dev_pin_cur(dev_states[0], 7).levels = inc_b;
        uint32_t v[3] = {1, 0, 0};
        dev_reg_write(0, 0, reg_bcr, v);
        v[0] = 0x8040;
        dev_reg_write(0, 0, reg_pc, v);
        for (int i = 0; i < 200 && dev_states[0]->insn_count < 6; i++)
            dev_step_cycle(0);
        ASSERT_GE(dev_states[0]->insn_count, 6u);
        const cycle_ctx *c = cycle_ctx_of(dev_states[0]->reg_blocks[0]);
        const uint32_t grown = row.from_pins ? c->regs[reg_b1] | c->regs[reg_b0] : c->regs[reg_a1] | c->regs[reg_a0];
        const uint32_t kept = row.from_pins ? c->regs[reg_a1] | c->regs[reg_a0] : c->regs[reg_b1] | c->regs[reg_b0];
        EXPECT_NE(grown, 0u);
        EXPECT_EQ(kept, 0u);
    }
    dev_delete_all();
}

// The bare core shows the hold on its mcdis1 pin (group 9, bit 14) and on
// its mcdis0 pin (bit 13, the held first half): high at the end of each
// held cycle and of no other.
TEST(ExternalPins, BareCoreShowsTheWaitOnMcdis1AndMcdis0) {
    dev_delete_all();
    headless_install(false);
    gui_active = 0;
    quit_on_error = 0;
    ASSERT_EQ(dev_create(0, "dogwood"), 1);
    dev_make_current(0);
    dev_states[0]->sim->fast_mode = 0;
    const uint32_t words[8] = {word_of("move x0,a"), 0, 0, 0, 0, 0, 0, 0};
    core_mem_write_words(space_p, 0x8040, 8, words);
    uint32_t v[3] = {3, 0, 0};
    dev_reg_write(0, 0, reg_bcr, v);
    v[0] = 0x8040;
    dev_reg_write(0, 0, reg_pc, v);
    std::vector<int> held, pin, pin0;
    for (int i = 0; i < 40; i++) {
        dev_step_cycle(0);
        held.push_back(cycle_ctx_of(dev_states[0]->reg_blocks[0])->sig.ws_stall);
        const pin_group &g = dev_pin_cur(dev_states[0], 9);
        pin.push_back((g.mode_a >> 14) & 1);
        pin0.push_back((g.mode_a >> 13) & 1);
    }
    int waits = 0;
    for (int i = 0; i + 1 < 40; i++) {
        waits += held[i];
        EXPECT_EQ(pin[i], held[i]) << "cycle " << i;
        EXPECT_EQ(pin0[i], held[i]) << "cycle " << i;
    }
    EXPECT_GE(waits, 9) << "three fetches at least, three cycles each";
    dev_delete_all();
}

// A type with a pin-level bus shows the two holds in its words 6
// (mcdis0) and 7 (mcdis1), for the coprocessor models on the bus: with
// the program external at bcr 3 both words stand in exactly the cycles
// the fetches wait (dogwood-q: the one such type with external program
// memory).
TEST(ExternalPins, PinBusTypeShowsTheWaitInTheBusWords) {
    headless_install(false);
    gui_active = 0;
    quit_on_error = 0;
    for (const char *type : {"dogwood-q"}) {
        const uint32_t origin = 0xf840;
        dev_delete_all();
        ASSERT_EQ(dev_create(0, type), 1) << type;
        dev_make_current(0);
        ASSERT_NE(dev_states[0]->bus_pins, nullptr) << type;
        ASSERT_EQ(core_mem_classify(space_p, origin), space_pe) << type;
        dev_states[0]->sim->fast_mode = 0;
        const uint32_t words[8] = {word_of("move x0,a"), 0, 0, 0, 0, 0, 0, 0};
        core_mem_write_words(space_p, origin, 8, words);
        uint32_t v[3] = {3, 0, 0};
        dev_reg_write(0, 0, reg_bcr, v);
        v[0] = origin;
        dev_reg_write(0, 0, reg_pc, v);
        int waits = 0;
        for (int i = 0; i < 40; i++) {
            dev_step_cycle(0);
            const bool held = cycle_ctx_of(dev_states[0]->reg_blocks[0])->sig.ws_stall;
            waits += held;
            EXPECT_EQ(dev_states[0]->bus_pins[6], uint32_t(held)) << type << " cycle " << i;
            EXPECT_EQ(dev_states[0]->bus_pins[7], uint32_t(held)) << type << " cycle " << i;
        }
        EXPECT_GE(waits, 9) << type << ": three fetches at least, three cycles each";
    }
    dev_delete_all();
}

} // namespace

// External reads in consecutive cycles: each is an external access and
// waits the static count, as any other.  The flag that keeps a read from
// waiting twice (its wait ended, the read goes through) lasted into the
// next cycle even when the read went through, so the second of two
// back-to-back reads waited nothing: a do loop of a read and a nop
// waited for the first turn's read alone (two turns at bcr 4 reported 5
// "ws" cycles, not 10), and so did the second of two reads in a row.
TEST(DiffExternal, BackToBackReadsEachWait) {
    const struct {
        const char *what;
        std::vector<std::string> lines;
        int path;
    } programs[] = {
        {"a loop of a read and a nop, two turns", {"do #2,$43", "move x:(r1)+,a", "nop", "movec lc,r3"},
         6 + diff_drain_nops},
        {"two reads in a row", {"move x:(r1)+,a", "move x:(r1)+,b", "nop"}, 0},
    };
    for (const auto &c : programs) {
        for (uint32_t bcr : {1u, 4u}) {
            diff_program p;
            p.lines = c.lines;
            p.path = c.path;
            p.regs = {{reg_r1, {0x10, 0, 0}}};
            p = diff_ext_apply("dogwood-c", p, {.place = ext_data, .bcr = bcr});
            const diff_result r = diff_run("dogwood-c", p);
            const std::string where = std::string(c.what) + ", bcr " + std::to_string(bcr);
            EXPECT_TRUE(r.ok()) << where << ":\n" << r.text();
            EXPECT_EQ(diff_count_reports(r.timing, "ws"), 2 * int(pipe_ext_wait_cycles(bcr))) << where;
        }
    }
}
