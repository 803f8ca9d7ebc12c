// Conditional jumps and calls through an address register in the cycle
// model against fast mode: faults found while interrupting calls, not yet
// mended, kept here as disabled cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core_reg.h"
#include "tests/pipeline/diff_harness.h"

namespace {

// The cycle model's known fault with a conditional jump or call whose
// target is an address register (jcc, jscc with an effective address):
// with r1 written by the instruction just before, or one further back,
// and the jump taken, mode 0 jumps to $0 instead of the register's new
// value (the same jump with r1 loaded before the run goes right, and so
// does jsr through the just-written register); with a post-increment the
// pipeline's own r1 then also misses the update.
TEST(RegisterJumpFaults, DISABLED_ConditionalJumpsThroughAnAddressRegister) {
    struct row {
        const char *what;
        std::vector<std::string> head;
        uint32_t r1;
    };
    const row rows[] = {
        {"jcc behind the write", {"move #$44,r1", "jcc (r1)"}, 0},
        {"jscc behind the write", {"move #$44,r1", "jscc (r1)"}, 0},
        {"jscc a nop behind the write", {"move #$44,r1", "nop", "jscc (r1)"}, 0},
        {"jscc with post-increment behind the write", {"move #$44,r1", "jscc (r1)+"}, 0x44},
    };
    const std::vector<std::string> tail = {"inc b", "inc b", "asl a", "inc a", "asl b", "inc a", "jmp $48"};
    for (const row &r : rows) {
        diff_program p;
        p.lines = r.head;
        p.lines.insert(p.lines.end(), tail.begin(), tail.end());
        // the target $44 skips the words between the jump and it
        p.path = int(r.head.size()) + int(p.lines.size() - 1 - (0x44 - 0x40)) + diff_drain_nops;
        p.regs = {diff_reg{reg_sr, {0, 0, 0}}, diff_reg{reg_r1, {r.r1, 0, 0}}};
        const diff_result d = diff_run("dogwood-a", p);
        EXPECT_TRUE(d.ok()) << r.what << ":\n" << d.text();
    }
}

} // namespace
