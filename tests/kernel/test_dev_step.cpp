// The per-cycle driver: empty slots, the previous-cycle pin copy, the stop
// modes with their run counts, user aborts and stop requests at an
// instruction boundary, and the plain run that leaves the full halt check
// out.
#include "tests/core/test_fast_sim_fixture.h"

#include <cstddef>
#include <cstring>

#include "fe/fe_output.h"
#include "kernel/interp_link.h"
#include "periph/periph.h"

namespace {

constexpr uint32_t op_nop = 0x000000, op_inc_a = 0x000008, op_rep3 = 0x0603a0;
constexpr uint32_t op_jmp_short = 0x0c0000;

struct DevStep : ::testing::Test {
    fsim_device d;
    void SetUp() override {
        d.make("dogwood-a");
        // 40 inc a, 41 rep #3, 42 inc a, 43 nop, 44 jmp 40
        d.program(0x40, {op_inc_a, op_rep3, op_inc_a, op_nop, op_jmp_short | 0x40});
        d.set(reg_a, 0, 0, 0);
        d.start(0x40);
    }
    void TearDown() override { dev_delete_all(); }
};

TEST_F(DevStep, EmptySlotsAndBadNumbersDoNothing) {
    dev_step_cycle(-1);
    dev_step_cycle(32);
    dev_step_cycle(5);
    EXPECT_EQ(d.st()->cycle_count, 0u);
}

// The previous halves equal the current ones after every cycle, also when
// a cycle changed nothing (the copy is then left out) and when a change
// came between cycles, through the kernel's or a model's pin writers.
TEST_F(DevStep, PreviousPinHalvesFollowTheCurrentOnes) {
    dev_state *st = d.st();
    int n = dev_types[st->type_index]->pin_group_count;
    ASSERT_GT(n, 2);
    auto halves_equal = [&] {
        const pin_group_pair *p = dev_pins(st);
        for (int g = 0; g < n; g++)
            if (memcmp(&p[g].prev, &p[g].cur, offsetof(pin_group, analog)) != 0) return false;
        return true;
    };
    dev_pin_cur(st, 0).levels ^= 0x5a5a;
    dev_pin_cur(st, n - 1).known ^= 0x3;
    dev_step_cycle(d.dev);
    EXPECT_TRUE(halves_equal());
    for (int i = 0; i < 3; i++)
        dev_step_cycle(d.dev);
    EXPECT_TRUE(halves_equal());
    EXPECT_EQ(st->pins_touched, 0);

    dev_make_current(d.dev);
    per_pins_drive(2, 0x30, 0x10);
    EXPECT_EQ(dev_pins(st)[2].cur.mode_a & 0x30, 0x10u);
    EXPECT_NE(dev_pins(st)[2].prev.mode_b & 0x30, 0x30u) << "the change shows until the cycle ends";
    dev_step_cycle(d.dev);
    EXPECT_TRUE(halves_equal());
    dev_make_current(d.dev);
    per_pins_drive(2, 0x30, 0x10); // drives what the pins hold already
    EXPECT_EQ(st->pins_touched, 0);
    per_pins_release(2, 0x30);
    EXPECT_EQ(st->pins_touched, 1);
    dev_step_cycle(d.dev);
    EXPECT_TRUE(halves_equal());
    EXPECT_EQ(dev_pins(st)[2].prev.mode_b & 0x30, 0u);
}

TEST_F(DevStep, CountedInstructionsQuietly) {
    d.dbg()->run_stop_mode = 3;
    d.dbg()->run_count = 4; // inc, rep, and two repetitions of inc
    d.run(100);
    EXPECT_EQ(d.st()->insn_count, 4u);
    EXPECT_EQ(d.get(reg_a, 0), 3u);
    EXPECT_EQ(d.dbg()->run_count, 0);
}

TEST_F(DevStep, CountedCyclesQuietly) {
    d.dbg()->run_stop_mode = 4;
    // The count goes down one per driver cycle; in fast mode a driver
    // cycle is a whole instruction (inc 1, rep 5, inc 1 cycles).
    d.dbg()->run_count = 3;
    d.run(100);
    EXPECT_EQ(d.st()->insn_count, 3u);
    EXPECT_EQ(d.st()->cycle_count, 7u);
}

TEST_F(DevStep, TraceCyclesPrintsTheRemainingCount) {
    d.dbg()->run_stop_mode = 2;
    d.dbg()->run_count = 2;
    d.run(100);
    EXPECT_EQ(d.st()->insn_count, 2u);
    EXPECT_TRUE(transcript_has("{Trace cycle count=0}"));
}

TEST_F(DevStep, UserAbortStopsAtTheNextBoundary) {
    dev_step_cycle(d.dev);
    d.st()->user_break = 1;
    dev_step_cycle(d.dev);
    EXPECT_FALSE(d.dbg()->running);
    EXPECT_EQ(d.st()->user_break, 0);
    EXPECT_TRUE(transcript_has("{SIMULATION ABORTED}"));
}

TEST_F(DevStep, StopRequestWaitsForTheBoundary) {
    // Inside a repeat every repetition is a boundary (flag 0x2); a stop
    // request set between cycles takes effect after the next one.
    dev_step_cycle(d.dev);
    dev_step_cycle(d.dev);
    d.st()->run_flags |= run_stop_requested;
    dev_step_cycle(d.dev);
    EXPECT_FALSE(d.dbg()->running);
    EXPECT_EQ(d.st()->run_flags, 0u);
    EXPECT_EQ(d.st()->insn_count, 3u);
}

// A plain run (stop mode 0, no breakpoint, count not out) still ends every
// instruction, and a breakpoint set during the run is seen at once.
TEST_F(DevStep, PlainRunEndsInstructionsAndSeesANewBreakpoint) {
    d.dbg()->run_count = 1000;
    d.dbg()->boundary_word = 1;
    d.dbg()->end_of_input = 1;
    d.st()->run_flags |= run_pc_written;
    uint64_t epoch = d.dbg()->ring_epoch;
    dev_step_cycle(d.dev); // inc a
    EXPECT_TRUE(d.dbg()->running);
    EXPECT_EQ(d.dbg()->boundary_word, 0u);
    EXPECT_EQ(d.dbg()->end_of_input, 0u);
    EXPECT_EQ(d.st()->run_flags & run_pc_written, 0u);
    EXPECT_EQ(d.dbg()->ring_epoch, epoch + 1);

    cmd_run_line(d.dev, "break p:$43");
    EXPECT_LT(d.run(100), 100);
    EXPECT_EQ(d.st()->pc, 0x43u);
    EXPECT_TRUE(transcript_has("Break #1"));
}

TEST_F(DevStep, RunningFlagIsSetAgainEveryCycle) {
    d.dbg()->running = 0;
    dev_step_cycle(d.dev);
    EXPECT_TRUE(d.dbg()->running);
}

// Devices of types with different cycle paths (the core's one call, the
// phases with pin edges) stepped in turn: every cycle makes its own device,
// type and support record current, counts its cycles (the fast mode of the
// first counts a whole instruction's) and clocks its count group once.
TEST_F(DevStep, DevicesOfOtherTypesSteppedInTurnKeepTheirOwnPaths) {
    const int other = 1;
    ASSERT_EQ(dev_create(other, "dogwood-j"), 1);
    ASSERT_TRUE(dev_type_pin_iface_on(dev_types[dev_states[other]->type_index]));
    for (int i = 0; i < 6; i++) {
        for (int dev : {d.dev, other}) {
            dev_state *st = dev_states[dev];
            uint32_t cycles = st->cycle_count, toggle = st->sim->toggle;
            dev_step_cycle(dev);
            ASSERT_EQ(cur_dev_state, st);
            EXPECT_EQ(cur_dev_debug, dev_debugs[dev]);
            EXPECT_EQ(cur_dev_type, dev_types[st->type_index]);
            EXPECT_EQ(cur_core_support, dev_core_support(st->type_index));
            EXPECT_GT(st->cycle_count, cycles) << "device " << dev;
            EXPECT_EQ(st->sim->toggle, toggle ^ 1) << "device " << dev;
        }
    }
}

} // namespace
