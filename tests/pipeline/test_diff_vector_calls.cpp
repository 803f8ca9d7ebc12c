// A bit-test call (jsclr, jsset) as the first word at an interrupt's
// vector, in the cycle model beside fast mode.  Only jsr and bsr make an
// interrupt a long one; a bit-test call leaves it a fast one: taken, it
// pushes the word after itself with sr as any call does, and the two words
// at the vector end with it, so the routine it names does not run and the
// program goes on where the interrupt came in.  Not taken, it pushes
// nothing.  (The cycle model used to run the routine and return from it;
// fast mode ran a routine below the vector until the pc passed the
// vector's words.)
//
// And the pc the device shows after each boundary (where a breakpoint on
// the pc stops) around an entry: after trap and behind the instruction a
// request's vector came behind it is the vector's, and after a vector's
// words where the interrupt came in, in both models.  (The cycle model
// showed the word after trap, the target of a conditional jump the vector
// came behind, and the word after a two-word instruction at the vector.)
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/core_reg.h"
#include "tests/pipeline/diff_harness.h"

namespace {

constexpr uint32_t pend_irqa = 0x100;
constexpr uint32_t iprc_irqa_edge = 0x5; // irqa at level 1, edge

struct call_row {
    const char *what;
    const char *setup; // the program's first line: the bit the call tests
    const char *call;  // the vector's first word
    uint32_t vba;
};

const std::vector<call_row> call_rows = {
    {"jsset taken", "bset #0,x:$30", "jsset #0,x:$30,$60", 0},
    {"jsset not taken", "bclr #0,x:$30", "jsset #0,x:$30,$60", 0},
    {"jsclr taken", "bclr #0,x:$30", "jsclr #0,x:$30,$60", 0},
    {"jsclr not taken, vba $100", "bset #0,x:$30", "jsclr #0,x:$30,$60", 0x100},
    {"jsset taken on a register", "move #$8,r1", "jsset #3,r1,$60", 0},
    {"jsset taken, vba $100", "bset #0,x:$30", "jsset #0,x:$30,$60", 0x100},
};

const char *const call_types[] = {"dogwood", "dogwood-a", "dogwood-c", "dogwood-q"};

diff_program call_program(const call_row &r, uint32_t vector, const std::vector<std::string> &lines) {
    diff_program p;
    p.lines = lines;
    p.code = {{r.vba + vector, {r.call}}, {0x60, {"asl b", "asl b", "rts"}}};
    p.regs = {diff_reg{reg_a, {0, 0, 0}},       diff_reg{reg_b, {1, 0, 0}},
              diff_reg{reg_sp, {0, 0, 0}},      diff_reg{reg_sr, {0, 0, 0}},
              diff_reg{reg_vba, {r.vba, 0, 0}}, diff_reg{reg_iprc, {iprc_irqa_edge, 0, 0}}};
    // Every instruction of the program and the call at the vector, none of
    // the routine's.
    p.path = int(lines.size()) + 1 + diff_drain_nops;
    p.shown_pc = true;
    return p;
}

// The instruction completed right after the call at the vector.
uint32_t after_vector(const diff_timing &t, uint32_t at) {
    for (size_t k = 0; k + 1 < t.retired.size(); k++)
        if (t.retired[k] == at) return t.retired[k + 1];
    return ~0u;
}

// Behind trap: the word after trap follows the call.
TEST(VectorCalls, BitTestCallAtTrapsVectorEndsTheFastInterrupt) {
    for (const char *type : call_types) {
        for (const call_row &r : call_rows) {
            const std::string where = std::string(type) + ", " + r.what;
            const diff_program p = call_program(r, 0x08, {r.setup, "inc a", "trap", "inc a", "asl a"});
            const diff_result d = diff_run(type, p);
            EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
            EXPECT_EQ(d.instructions, p.path) << where;
            EXPECT_EQ(after_vector(d.timing, r.vba + 0x08), 0x43u) << where;
        }
    }
}

// Behind irqa, requested at each cycle of a row of increments: wherever
// the cycle model takes it, the program goes on behind the call at the
// word it came behind.
TEST(VectorCalls, BitTestCallAtAPinsVectorEndsTheFastInterrupt) {
    const std::vector<std::string> incs = {"inc a", "inc a", "inc a", "inc a", "inc a", "inc a", "inc a"};
    for (const char *type : {"dogwood-a", "dogwood-c", "dogwood-q"}) {
        for (const call_row &r : call_rows) {
            int entered = 0;
            for (int cycle = 0; cycle < 8; cycle++) {
                const std::string where = std::string(type) + ", " + r.what + ", cycle " + std::to_string(cycle);
                std::vector<std::string> lines = {r.setup};
                lines.insert(lines.end(), incs.begin(), incs.end());
                diff_program p = call_program(r, 0x10, lines);
                p.irqs = {diff_irq{pend_irqa, cycle, 0x10}};
                const diff_result d = diff_run(type, p);
                ASSERT_EQ(d.irq_entries.size(), 1u) << where;
                if (d.irq_entries[0] < 0 || d.irq_entries[0] >= int(lines.size())) continue;
                entered++;
                EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
                EXPECT_EQ(d.instructions, p.path) << where;
            }
            EXPECT_GT(entered, 2) << type << ", " << r.what;
        }
    }
}

// trap, trapcc and a two-word instruction at the vector, then a request
// around conditional jumps, a bit-test jump and a plain instruction.
TEST(VectorCalls, ShownPcAroundEntries) {
    struct row {
        const char *what;
        std::vector<std::string> lines, vector;
        int path;        // the instructions completed, the vector's included
        int irq_cycles;  // a request (irqa) at each of so many cycles, else trap
    };
    const std::vector<row> rows = {
        {"trap", {"inc a", "trap", "inc b"}, {"inc b", "asl a"}, 3 + 2, 0},
        {"trapeq taken", {"tst a", "trapeq", "inc b"}, {"inc b", "asl a"}, 3 + 2, 0},
        {"two-word instruction at trap's vector", {"inc a", "trap", "inc b"}, {"move #>$123456,x0"}, 3 + 1, 0},
        {"jcc taken", {"inc a", "jcc $44", "inc b", "inc b", "asl a", "inc a", "asl b"}, {"inc b", "asl a"}, 5 + 2, 8},
        {"jcs not taken", {"inc a", "jcs $44", "inc b", "inc b", "asl a", "inc a", "asl b"}, {"inc b", "asl a"},
         7 + 2, 8},
        {"jclr taken", {"bclr #0,x:$30", "jclr #0,x:$30,$45", "inc b", "inc b", "asl a", "inc a", "asl b"},
         {"inc b", "asl a"}, 5 + 2, 8},
        {"increments", {"inc a", "inc b", "inc a", "inc b", "asl a"}, {"move #>$123456,x0"}, 5 + 1, 6},
    };
    for (const char *type : {"dogwood-a", "dogwood-c", "dogwood-q"}) {
        for (const row &r : rows) {
            for (int cycle = 0; cycle < std::max(r.irq_cycles, 1); cycle++) {
                const std::string where = std::string(type) + ", " + r.what + ", cycle " + std::to_string(cycle);
                diff_program p;
                p.lines = r.lines;
                p.code = {{r.irq_cycles ? 0x10u : 0x08u, r.vector}};
                p.path = r.path + diff_drain_nops;
                p.regs = {diff_reg{reg_a, {0, 0, 0}}, diff_reg{reg_b, {0, 0, 0}}, diff_reg{reg_sr, {0, 0, 0}},
                          diff_reg{reg_iprc, {iprc_irqa_edge, 0, 0}}};
                p.shown_pc = true;
                if (r.irq_cycles) p.irqs = {diff_irq{pend_irqa, cycle, 0x10}};
                const diff_result d = diff_run(type, p);
                if (r.irq_cycles) {
                    ASSERT_EQ(d.irq_entries.size(), 1u) << where;
                    if (d.irq_entries[0] < 0 || d.irq_entries[0] >= int(r.lines.size())) continue;
                }
                EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
            }
        }
    }
}

} // namespace
