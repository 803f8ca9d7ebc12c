// Mode 0 beside breakpoints that read the groups, run by the per-cycle
// driver on one dogwood-a and by dev_run_cycles on another: the tight loop
// does not take an expression breakpoint, and the driver's bursts owe the
// idle groups their clock calls while the breakpoints' reads pay them.
// After every burst the cycle counts, the core's registers, every group's
// state block and the pins must agree.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../core/test_fast_sim_fixture.h"
#include "kernel/dev_run.h"
#include "kernel/dev_step.h"
#include "kernel/dev_type.h"
#include "kernel/interp_link.h"

namespace {

std::string difference(const fsim_device &a, const fsim_device &b) {
    std::string d;
    if (a.st()->cycle_count != b.st()->cycle_count) d += " cycles";
    for (int r : {reg_a, reg_b, reg_r0, reg_r2, reg_r5, reg_pc, reg_sr})
        for (int w = 0; w < 3; w++)
            if (a.get(r, w) != b.get(r, w)) d += " register " + std::to_string(r);
    const dev_type *type = dev_types[a.st()->type_index];
    for (int g = 0; g < type->group_count; g++)
        for (uint32_t i = 0; i < type->groups[g].ops->state_words; i++)
            if (a.st()->reg_blocks[g][i] != b.st()->reg_blocks[g][i])
                d += std::string(" ") + type->groups[g].name + " word " + std::to_string(i);
    for (int p = 0; p < type->pin_group_count; p++)
        if (memcmp(&a.st()->pin_pairs[p].cur, &b.st()->pin_pairs[p].cur, offsetof(pin_group, analog)) != 0)
            d += " pin group " + std::to_string(p);
    return d;
}

// Timer 0 counting and interrupting (its fast handler counts in r2)
// under a loop that counts in a and r5; #1 reads timer 0's count every
// cycle and counts its hits, #2 compares timer 1's status, #3 never hits.
const std::vector<std::string> program = {
    "asm p:$24 move (r2)+",
    "asm p:$25 nop",
    "asm p:$100 movep #$33c,x:$fffe",
    "asm p:$102 andi #$fc,mr",
    "asm p:$103 movep #49,x:$ff8d",
    "asm p:$105 movep #$225,x:$ff8f",
    "asm p:$107 jmp $140",
    "asm p:$140 do #$fff,$143",
    "asm p:$142 inc a",
    "asm p:$143 move (r5)+",
    "asm p:$144 jmp $140",
    "break #1 (tcr0&7)==3 i1",
    "break #2 tcsr1==$ffff",
    "break #3 cyc>=$7fffffff",
};

TEST(ModelBurst, BesideBreakpointsAgreesWithSingleCycles) {
    fsim_device dev[2];
    for (int i = 0; i < 2; i++) {
        dev[i].dev = i;
        headless_install(false);
        ASSERT_EQ(dev_create(i, "dogwood-a"), 1);
        ASSERT_GE(dev_select(i), 0);
        ASSERT_EQ(dev_states[i]->sim->fast_mode, 0u);
        for (const std::string &line : program)
            ASSERT_NE(cmd_run_line(i, line.c_str()), 0) << line;
        dev[i].start(0x100);
    }
    const uint64_t owed_before = dev_owed_cycles;
    const int bursts[] = {1, 7, 40, 333, 1000};
    for (int round = 0; round < 10; round++) {
        const int n = bursts[round % 5];
        const int ran0 = dev[0].run(n);
        const int ran1 = dev_run_cycles(1, n);
        const std::string d = difference(dev[0], dev[1]);
        ASSERT_TRUE(ran0 == ran1 && d.empty()) << "round " << round << ": cycles " << ran0 << "/" << ran1 << d;
    }
    EXPECT_GE(dev[0].st()->cycle_count, 2700u) << "the devices ran";
    EXPECT_GT(dev[0].get(reg_r2), 10u) << "the timer interrupts";
    EXPECT_GT(dev[0].dbg()->cnt[0], 100) << "breakpoint #1 hits";
    EXPECT_EQ(dev[0].dbg()->cnt[0], dev[1].dbg()->cnt[0]);
    EXPECT_GE(dev_owed_cycles - owed_before, 1000u) << "the burst owed the clocks";
    dev_delete_all();
}

} // namespace
