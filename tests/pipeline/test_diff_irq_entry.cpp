// Interrupt entries near a loop's end, in the cycle model beside fast
// mode: programs the hazard generator found made small, with a request
// (a fast interrupt, or a long one) raised at each cycle of a range.
//
// A move of lc as a loop's last instruction, the loop with turns left: the
// cycle model counts the turn when the next instruction enters decode, and
// a vector fetched right behind the move put that off past the move's own
// read, so the move stored lc from before the turn a second time (at its
// address before the update).  The request now waits for the instruction
// after it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/core_reg.h"
#include "tests/pipeline/diff_harness.h"

namespace {

const char *const entry_types[] = {"dogwood", "dogwood-a", "dogwood-c", "dogwood-q"};

using code_list = std::vector<std::pair<uint32_t, std::vector<std::string>>>;

struct entry_case {
    const char *what;
    std::vector<std::string> lines; // from $40; the last a jump to itself
    uint32_t end;                   // that jump's address
    bool long_request;              // a call at the vector (else its two words)
    code_list code;                 // routines the program calls
    int last_cycle;                 // a request at each cycle 0 .. last_cycle
};

// The request's vector: two words that move r7 and read through it, or a
// call of a routine that ends in rti.
code_list vector_code(uint32_t vector, bool long_request) {
    if (long_request) return {{vector, {"jsr >$a0", "nop"}}, {0xa0, {"move #$5,n7", "move x:(r7)+n7,x1", "rti"}}};
    return {{vector, {"move #$70,r7", "move y:(r7)+,y1"}}};
}

// The program on the type with a request at `cycle`; *entry_limit is the
// boundary index of the second run of the final jump (an entry there or
// later leaves the vector's words past the compared run).
diff_program entry_program(const char *type, const entry_case &c, int cycle, int *entry_limit) {
    const bool bare = std::string(type) == "dogwood";
    const uint32_t vector = bare ? 0x20 : 0x10;
    diff_program p;
    p.lines = c.lines;
    p.code = c.code;
    const code_list v = vector_code(vector, c.long_request);
    p.code.insert(p.code.end(), v.begin(), v.end());
    p.regs = {{reg_r6, {0x80, 0, 0}}, {reg_r7, {0x60, 0, 0}}, {reg_n7, {1, 0, 0}},
              {reg_a, {0, 0, 0}},     {reg_b, {0, 0, 0}},     {reg_x1, {0x123456, 0, 0}}};
    const int path = diff_fast_path(type, p, c.end, 100000);
    *entry_limit = path;
    p.path = path + (c.long_request ? 4 : 2) + diff_drain_nops - 1;
    if (bare)
        p.regs.push_back({reg_iprp, {1, 0, 0}});
    else
        p.regs.push_back({reg_iprc, {5, 0, 0}}); // irqa at level 1, edge
    p.regs.push_back({reg_sr, {0, 0, 0}});
    diff_irq q{};
    q.cycle = cycle;
    q.vector = vector;
    if (bare)
        q.bare_lines = 1;
    else
        q.pend_a = 0x100;
    p.irqs = {q};
    return p;
}

void run_cases(const std::vector<entry_case> &cases) {
    for (const char *type : entry_types) {
        for (const entry_case &c : cases) {
            int entered = 0;
            for (int cycle = 0; cycle <= c.last_cycle; cycle++) {
                const std::string where = std::string(type) + ", " + c.what + ", cycle " + std::to_string(cycle);
                int limit = 0;
                const diff_program p = entry_program(type, c, cycle, &limit);
                ASSERT_GT(limit, 0) << where;
                const diff_result d = diff_run(type, p);
                ASSERT_EQ(d.irq_entries.size(), 1u) << where;
                if (d.irq_entries[0] < 0 || d.irq_entries[0] >= limit) continue;
                entered++;
                EXPECT_TRUE(d.ok()) << where << ":\n" << d.text() << diff_program_text(p);
            }
            EXPECT_GT(entered, 0) << type << ", " << c.what;
        }
    }
}

TEST(IrqEntry, MoveOfLcAtALoopsEnd) {
    const std::vector<entry_case> cases = {
        {"a repeat in the body",
         {"movec #$2,m1", "do m1,$46", "rep #$1", "inc b", "movec lc,y:(r6)+", "jmp >$46"},
         0x46, false, {}, 14},
        {"two passes",
         {"movec #$2,m1", "do m1,$46", "inc b", "inc b", "movec lc,y:(r6)+", "jmp >$46"},
         0x46, false, {}, 14},
        {"three passes, a long interrupt",
         {"movec #$3,m1", "do m1,$46", "inc b", "inc b", "movec lc,y:(r6)+", "jmp >$46"},
         0x46, true, {}, 20},
        {"a call in the body",
         {"movec #$2,m1", "do m1,$46", "jsr >$60", "movec lc,x:(r6)+", "jmp >$46"},
         0x46, false, {{0x60, {"inc a", "rts"}}}, 24},
        {"a two-word store",
         {"movec #$3,m1", "do m1,$47", "inc b", "inc b", "movec lc,y:>$e5", "jmp >$47"},
         0x47, false, {}, 20},
    };
    run_cases(cases);
}

} // namespace
