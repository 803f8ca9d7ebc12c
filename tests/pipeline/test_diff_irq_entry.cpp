// Interrupt entries near a loop's end, in the cycle model beside fast
// mode: programs the hazard generator found made small, with a request
// (a fast interrupt, or a long one) raised at each cycle of a range.
//
// trap or trapcc as either word at a fast interrupt's vector (a request's,
// or trap's own) enters nothing, in both models: the interrupt's words
// run and it returns where it came in.  (The cycle model took the trap at
// the first word and ran on through the vector table after the second;
// at the second word both models did, the interrupt's return lost; a trap
// at trap's vector trapped for ever in the cycle model.)  In a long
// interrupt's routine trap is taken as anywhere.
//
// A move of lc as a loop's last instruction, the loop with turns left: the
// cycle model counts the turn when the next instruction enters decode, and
// a vector fetched right behind the move put that off past the move's own
// read, so the move stored lc from before the turn a second time (at its
// address before the update).  The request now waits for the instruction
// after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/core_reg.h"
#include "tests/pipeline/diff_harness.h"

namespace {

const std::vector<const char *> entry_types = {"dogwood", "dogwood-a", "dogwood-c", "dogwood-q"};

using code_list = std::vector<std::pair<uint32_t, std::vector<std::string>>>;

struct entry_case {
    const char *what;
    std::vector<std::string> lines; // from $40; the last a jump to itself
    uint32_t end;                   // that jump's address
    bool long_request;              // a call at the vector (else its two words)
    code_list code;                 // routines the program calls
    int last_cycle;                 // a request at each cycle 0 .. last_cycle (-1 none)
    // The request's vector words in place of the usual ones, and trap's.
    std::vector<std::string> vector = {}, trap_vector = {};
    // Compare the pc shown after each boundary too.  (Not behind the
    // instruction before a jump to itself: the cycle model shows the
    // vector there when it comes behind the jump.)
    bool shown_pc = false;
};

// The request's vector: two words that move r7 and read through it, or a
// call of a routine that ends in rti.
code_list vector_code(uint32_t vector, bool long_request) {
    if (long_request) return {{vector, {"jsr >$a0", "nop"}}, {0xa0, {"move #$5,n7", "move x:(r7)+n7,x1", "rti"}}};
    return {{vector, {"move #$70,r7", "move y:(r7)+,y1"}}};
}

// The program on the type with a request at `cycle` (or none);
// *entry_limit is the boundary
// index of the second run of the final jump (an entry there or later
// leaves the vector's words past the compared run).
diff_program entry_program(const char *type, const entry_case &c, int cycle, int *entry_limit) {
    const bool bare = std::string(type) == "dogwood";
    const uint32_t vector = bare ? 0x20 : 0x10;
    diff_program p;
    p.lines = c.lines;
    p.code = c.code;
    p.shown_pc = c.shown_pc;
    const code_list v = c.vector.empty() ? vector_code(vector, c.long_request) : code_list{{vector, c.vector}};
    if (c.last_cycle >= 0) p.code.insert(p.code.end(), v.begin(), v.end());
    p.code.push_back({0x08, c.trap_vector.empty() ? std::vector<std::string>{"inc a", "asl a"} : c.trap_vector});
    p.regs = {{reg_r6, {0x80, 0, 0}}, {reg_r7, {0x60, 0, 0}}, {reg_n7, {1, 0, 0}},
              {reg_a, {0, 0, 0}},     {reg_b, {0, 0, 0}},     {reg_x1, {0x123456, 0, 0}}};
    const int path = diff_fast_path(type, p, c.end, 100000);
    *entry_limit = path;
    // (the vector's words: the long request's call, the routine and nop
    // after rti; a trap in the routine adds trap's two)
    int words = c.long_request ? 4 : 2;
    if (c.last_cycle >= 0 && c.long_request && !c.code.empty())
        words = 1 + int(c.code.back().second.size()) + (c.code.back().second[0] == "trap" ? 2 : 0);
    p.path = path + (c.last_cycle >= 0 ? words : 0) + diff_drain_nops - 1;
    if (c.last_cycle < 0) return p;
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

void run_cases(const std::vector<entry_case> &cases, const std::vector<const char *> &types) {
    for (const char *type : types) {
        for (const entry_case &c : cases) {
            int entered = 0;
            for (int cycle = 0; cycle <= std::max(c.last_cycle, 0); cycle++) {
                const std::string where = std::string(type) + ", " + c.what + ", cycle " + std::to_string(cycle);
                int limit = 0;
                const diff_program p = entry_program(type, c, cycle, &limit);
                ASSERT_GT(limit, 0) << where;
                const diff_result d = diff_run(type, p);
                ASSERT_EQ(d.irq_entries.size(), c.last_cycle >= 0 ? 1u : 0u) << where;
                if (c.last_cycle >= 0 && (d.irq_entries[0] < 0 || d.irq_entries[0] >= limit)) continue;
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
         0x46, false, {}, 3},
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
    // (The bare core and a type with the standard memory map: the loop
    // terms are the same on every type.)
    run_cases(cases, {"dogwood", "dogwood-c"});
}

TEST(IrqEntry, TrapAtAVectorsWords) {
    const std::vector<std::string> incs = {"inc a", "inc a", "inc a", "inc a", "inc a", "nop", "jmp >$46"};
    const std::vector<std::string> trap_in_loop = {"do #3,$45", "inc a", "trap", "inc b", "jmp >$45"};
    const std::vector<entry_case> cases = {
        {"trap as a request's first word", incs, 0x46, false, {}, 5, {"trap", "inc b"}, {}, true},
        {"trap as a request's second word", incs, 0x46, false, {}, 5, {"inc b", "trap"}, {}, true},
        {"trapcc taken as a request's second word", incs, 0x46, false, {}, 5, {"inc b", "trapne"}, {}, true},
        {"trap as trap's first word", trap_in_loop, 0x45, false, {}, -1, {}, {"trap", "inc b"}, true},
        {"trap as trap's second word", trap_in_loop, 0x45, false, {}, -1, {}, {"inc b", "trap"}, true},
        {"trap in a long interrupt's routine", incs, 0x46, true, {{0xa0, {"trap", "inc b", "rti"}}}, 5,
         {"jsr >$a0", "nop"}, {}, true},
    };
    run_cases(cases, entry_types);
}

} // namespace
