// Timers under fast mode's tight loop: two dogwood-a devices run the same
// program, whose three timers toggle, modulate and pulse TIO through the
// half-rate toggle and the prescaler and interrupt it; one runs through
// the per-cycle driver, the other through dev_run_cycles, which leaves the
// timers unclocked between their events.  After every burst the cycle
// counts, the handlers' counters (so the cycle of every interrupt), the
// timers' and prescaler's state blocks and the pins must agree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fast_shapes.h"
#include "kernel/dev_run.h"
#include "kernel/dev_type.h"
#include "kernel/group_ops.h"
#include "kernel/interp_link.h"
#include "test_fast_sim_fixture.h"

namespace {

constexpr const char *timer_program[] = {
    "asm p:$40 movep #$300,x:$fffe", // timers at level 3
    "asm p:$42 andi #$fc,mr",
    // timer0: toggle with reload, compare every 20 ticks
    "asm p:$43 movep #19,x:$ff8d",
    "asm p:$45 movep #0,x:$ff8e",
    "asm p:$47 movep #$225,x:$ff8f",
    // timer1: PWM over $FFC0..$FFFF, high from $FFE0, both requests
    "asm p:$49 movep #$ffe0,x:$ff89",
    "asm p:$4b movep #$ffc0,x:$ff8a",
    "asm p:$4d movep #$277,x:$ff8b",
    // timer2: pulse through the prescaler (PL 2), compare at 7
    "asm p:$4f movep #2,x:$ff83",
    "asm p:$51 movep #7,x:$ff85",
    "asm p:$53 movep #$8215,x:$ff87",
    "asm p:$55 do #$fff,$58",
    "asm p:$57 inc a",
    "asm p:$58 move (r0)+",
    "asm p:$59 jmp $55",
    "asm p:$24 move (r1)+",
    "asm p:$25 nop",
    "asm p:$26 move (r4)+",
    "asm p:$27 nop",
    "asm p:$28 move (r2)+",
    "asm p:$29 nop",
    "asm p:$2a move (r5)+",
    "asm p:$2b nop",
    "asm p:$2c move (r3)+",
    "asm p:$2d nop",
};

std::string difference(const fsim_device &a, const fsim_device &b) {
    std::string d;
    if (a.st()->cycle_count != b.st()->cycle_count) d += " cycles";
    for (int r : {reg_r0, reg_r1, reg_r2, reg_r3, reg_r4, reg_r5, reg_pc})
        if (a.get(r) != b.get(r)) d += " register " + std::to_string(r);
    const dev_type *type = dev_types[a.st()->type_index];
    for (int g = 0; g < type->group_count; g++) {
        if (type->groups[g].ops != &per_timer_ops && type->groups[g].ops != &per_prescaler_ops)
            continue;
        for (uint32_t i = 0; i < type->groups[g].ops->state_words; i++)
            if (a.st()->reg_blocks[g][i] != b.st()->reg_blocks[g][i])
                d += std::string(" ") + type->groups[g].name + " word " + std::to_string(i);
    }
    const pin_group &pa = a.st()->pin_pairs[0].cur, &pb = b.st()->pin_pairs[0].cur;
    if (pa.mode_a != pb.mode_a || pa.mode_b != pb.mode_b) d += " pins";
    return d;
}

// A dogwood-a device as device i with the timers' program assembled.
void make_timer_device(fsim_device &d, int i) {
    d.dev = i;
    d.make("dogwood-a");
    for (const char *line : timer_program)
        ASSERT_NE(cmd_run_line(i, line), 0) << line;
}

// A timer device as device i with `lines` assembled beside the timers'
// program, seeded X and Y data for (r0)+ and (r6)+ to wrap in (m0, m6
// $ff), started at $40.
void start_timer_device(fsim_device &d, int i, const std::vector<const char *> &lines) {
    make_timer_device(d, i);
    if (::testing::Test::HasFatalFailure()) return;
    for (const char *line : lines)
        ASSERT_NE(cmd_run_line(i, line), 0) << line;
    for (uint32_t a = 0; a < 0x100; a++) {
        d.data(space_x, a, {(0x010203 * (a + 1)) & 0xffffff});
        d.data(space_y, a, {(0x030201 * (a + 7)) & 0xffffff});
    }
    d.set(reg_m0, 0xff);
    d.set(reg_m6, 0xff);
    d.start(0x40);
}

// The interrupts the handlers counted in r1-r5.
uint32_t handler_counts(const fsim_device &d) {
    uint32_t n = 0;
    for (int r : {reg_r1, reg_r2, reg_r3, reg_r4, reg_r5})
        n += d.get(r);
    return n;
}

TEST(TimerFastRun, TightLoopAgreesWithDriver) {
    fsim_device dev[2];
    for (int i = 0; i < 2; i++) {
        make_timer_device(dev[i], i);
        if (HasFatalFailure()) return;
        dev[i].start(0x40);
    }
    uint64_t fast_before = dev_fast_run_cycles;
    fsim_compare_rounds(dev[0], dev[1], difference);
    if (HasFatalFailure()) return;
    EXPECT_GT(dev[0].get(reg_r1), 100u) << "timer0 compares";
    EXPECT_GT(dev[0].get(reg_r5), 5u) << "timer1 overflows";
    EXPECT_GT(dev[0].get(reg_r3), 20u) << "timer2 compares through the prescaler";
    EXPECT_GT(handler_counts(dev[0]), 200u);
    EXPECT_GT(dev_fast_run_cycles - fast_before, 20000u) << "the tight loop ran";
    dev_delete_all();
}

// The timers' interrupts arriving while the loop body is a run of shapes
// (a multiply-accumulate with its reads, an increment and a nop, run with
// the step's frame in the tight loop's locals): the run ends at the
// timers' next event, and every interrupt is taken in the driver's cycle.
// The handlers count in r1-r5, so the reads walk r0 and r6.
TEST(TimerFastRun, RunsOfShapesEndAtTimerEvents) {
    fsim_device dev[2];
    for (int i = 0; i < 2; i++) {
        start_timer_device(dev[i], i,
                           {"asm p:$55 do #$fff,$59", "asm p:$57 mac x0,y0,a x:(r0)+,x0 y:(r6)+,y0",
                            "asm p:$58 inc b", "asm p:$59 nop", "asm p:$5a jmp $55"});
        if (HasFatalFailure()) return;
    }
    uint64_t steps_before = fsim_run_steps;
    fsim_compare_rounds(dev[0], dev[1], [](const fsim_device &a, const fsim_device &b) {
        std::string d = difference(a, b);
        for (int r : {reg_r6, reg_a0, reg_a1, reg_a2, reg_b0, reg_b1, reg_x0, reg_y0, reg_sr})
            if (a.get(r) != b.get(r)) d += " register " + std::to_string(r);
        return d;
    });
    if (HasFatalFailure()) return;
    EXPECT_GT(handler_counts(dev[0]), 200u);
    EXPECT_GT(fsim_run_steps - steps_before, 10000u) << "runs of shapes ran";
    dev_delete_all();
}

// An interrupt's entry (the arbitration of the loop's first step) and the
// handlers' words after it run in the tight loop as kept steps, the return
// to the interrupted program included.  Each case
// changes the program of the first test: handlers with parallel moves and
// data-ALU work, a long interrupt (jsr in the handler, rti at the end), a
// main loop repeating one instruction (requests arrive inside the repeat
// and at its last count; the repeated shapes run in the loop), and one
// that keeps the requests masked for a stretch (they wait, then are
// taken).
TEST(TimerFastRun, HandlerWordsRunInTheTightLoop) {
    struct handler_case {
        const char *name;
        std::vector<const char *> lines;
    };
    const handler_case cases[] = {
        {"handlers with moves and data-ALU work",
         {"asm p:$24 add x0,a x:(r1)+,x0", "asm p:$25 tfr x0,b", "asm p:$28 asl b (r2)+",
          "asm p:$29 move b,y0"}},
        {"a long interrupt",
         {"asm p:$2c jsr $70", "asm p:$70 move (r3)+", "asm p:$71 inc a", "asm p:$72 rti"}},
        {"a repeat in the main loop",
         {"asm p:$55 do #$fff,$59", "asm p:$57 rep #5", "asm p:$58 inc a",
          "asm p:$59 move (r0)+", "asm p:$5a jmp $55"}},
        {"a repeated multiply-accumulate, the last word of the loop",
         {"asm p:$55 do #$fff,$58", "asm p:$57 rep #9",
          "asm p:$58 mac x0,y0,a x:(r0)+,x0 y:(r6)+,y0", "asm p:$59 jmp $55"}},
        {"requests masked for a stretch",
         {"asm p:$55 do #$fff,$5b", "asm p:$57 ori #3,mr", "asm p:$58 rep #30",
          "asm p:$59 inc a", "asm p:$5a andi #$fc,mr", "asm p:$5b move (r0)+",
          "asm p:$5c jmp $55"}},
    };
    for (const handler_case &c : cases) {
        SCOPED_TRACE(c.name);
        fsim_device dev[2];
        for (int i = 0; i < 2; i++) {
            start_timer_device(dev[i], i, c.lines);
            if (HasFatalFailure()) return;
        }
        uint64_t irq_steps_before = fsim_run_irq_steps, entries_before = fsim_run_entries;
        fsim_compare_rounds(dev[0], dev[1], [](const fsim_device &a, const fsim_device &b) {
            std::string d = difference(a, b);
            for (int r : {reg_r6, reg_a0, reg_a1, reg_a2, reg_b1, reg_x0, reg_y0, reg_sr, reg_sp,
                          reg_lc})
                if (a.get(r) != b.get(r)) d += " register " + std::to_string(r);
            return d;
        });
        if (HasFatalFailure()) return;
        EXPECT_GT(handler_counts(dev[0]), 200u);
        EXPECT_GT(fsim_run_irq_steps - irq_steps_before, 100u) << "handler words in the loop";
        EXPECT_GT(fsim_run_entries - entries_before, 50u) << "interrupts entered in the loop";
        dev_delete_all();
    }
}

} // namespace
