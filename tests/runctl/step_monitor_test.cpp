// The step monitor on a small program in program memory: the pc is moved by
// hand from boundary to boundary as the core would move it, and the
// monitor's decisions (next over calls, finish across nested calls, until,
// the call test) are checked at each one.
#include <gtest/gtest.h>

#include <cstring>

#include "commands/run_cmd.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "platform/headless.h"

namespace {

// 0: jsr <$10   1: nop   2: bset #0,x:<0   3: jsr >$20 (2 words)   5: nop
// $10: jsr <$20   $11: nop   $12: rts
// $20: nop   $21: rts
struct StepMonitor : ::testing::Test {
    void SetUp() override {
        headless_install(false);
        headless_clear();
        ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
        dev_select(0);
        const uint32_t prog[][2] = {{0, 0x0d0010}, {1, 0},    {2, 0x0a0020},    {3, 0x0bf080},
                                    {4, 0x20},     {5, 0},    {0x10, 0x0d0020}, {0x11, 0},
                                    {0x12, 0x0c},  {0x20, 0}, {0x21, 0x0c}};
        for (auto &w : prog) {
            uint32_t v[2] = {w[1], 0};
            ASSERT_TRUE(dev_mem_write(0, 0, w[0], v));
        }
        dev_select(0);
    }
    void TearDown() override { dev_delete_all(); }

    void set_pc(uint32_t pc) {
        int g, r;
        ASSERT_TRUE(dev_reg_find(0, "pc", &g, &r));
        uint32_t v[3] = {pc, 0, 0};
        ASSERT_TRUE(dev_reg_write(0, g, r, v));
        dev_make_current(0);
    }
    void set_reg(const char *name, uint32_t value) {
        int g, r;
        ASSERT_TRUE(dev_reg_find(0, name, &g, &r));
        uint32_t v[3] = {value, 0, 0};
        ASSERT_TRUE(dev_reg_write(0, g, r, v));
        dev_make_current(0);
    }
    // Walks the pc through the addresses; returns the index of the
    // boundary at which the monitor stopped, -1 when it never did.
    int walk(std::initializer_list<uint32_t> pcs) {
        int i = 0;
        for (uint32_t pc : pcs) {
            set_pc(pc);
            int show = 0, stop = 0;
            src_step_check(&show, &stop);
            if (stop) return i;
            i++;
        }
        return -1;
    }
};

TEST_F(StepMonitor, CallTestFollowsMnemonics) {
    struct {
        uint32_t addr;
        int call, len;
    } cases[] = {{0, 1, 1}, {1, 0, 1}, {2, 0, 1}, {3, 1, 2}, {0x12, 0, 1}};
    for (auto &c : cases) {
        int len = 0;
        EXPECT_EQ(src_insn_is_call(c.addr, &len), c.call) << c.addr;
        EXPECT_EQ(len, c.len) << c.addr;
    }
}

TEST_F(StepMonitor, NextStepsOverNestedCalls) {
    set_pc(0);
    cur_dev_debug->next_unit = 1;
    src_next_setup();
    EXPECT_EQ(cur_dev_debug->run_stop_mode, stop_next_insn_call);
    EXPECT_EQ(cur_dev_debug->step_target, 1u);
    cur_dev_debug->run_count = 2;
    // Into $10, into $20, back to $11, $12, back at 1 (one step), then 2.
    EXPECT_EQ(walk({0x10, 0x20, 0x21, 0x11, 0x12, 1, 2}), 6);
}

TEST_F(StepMonitor, NextOnTwoWordCallWaitsAfterBothWords) {
    set_pc(3);
    cur_dev_debug->next_unit = 1;
    src_next_setup();
    EXPECT_EQ(cur_dev_debug->step_target, 5u);
    cur_dev_debug->run_count = 1;
    EXPECT_EQ(walk({0x20, 0x21, 5}), 2);
}

TEST_F(StepMonitor, FinishReturnsAcrossNestedCall) {
    set_pc(0x10);
    cur_dev_debug->run_stop_mode = stop_go;
    cur_dev_debug->run_stop_mode = src_finish_mode(0x10);
    EXPECT_EQ(cur_dev_debug->run_stop_mode, stop_finish_call);
    // The nested routine's rts at $21 must not end the run; the outer one
    // at $12 does, at the boundary after it.
    EXPECT_EQ(walk({0x20, 0x21, 0x11, 0x12, 1}), 4);
}

// A recursive routine on the hardware stack: its deeper activations come
// back to the same return address first, one stack level higher.  The
// return address counts only once the stack pointer is back at the
// caller's level (or below it), for `next` and for `finish`.
TEST_F(StepMonitor, ReturnAddressCountsAtTheCallersStackLevel) {
    struct boundary {
        uint32_t pc, sp;
    };
    auto walk_levels = [&](std::initializer_list<boundary> steps) {
        int i = 0;
        for (const boundary &b : steps) {
            set_pc(b.pc);
            set_reg("sp", b.sp);
            int show = 0, stop = 0;
            src_step_check(&show, &stop);
            if (stop) return i;
            i++;
        }
        return -1;
    };
    // next in at $10 (sp 2): the deeper activations return to $11 at sp
    // 4 and 3 first.
    set_pc(0x10);
    set_reg("sp", 2);
    cur_dev_debug->next_unit = 1;
    src_next_setup();
    EXPECT_EQ(cur_dev_debug->step_target, 0x11u);
    cur_dev_debug->run_count = 1;
    EXPECT_EQ(walk_levels({{0x20, 3}, {0x11, 4}, {0x12, 4}, {0x11, 3}, {0x12, 3}, {0x11, 2}}), 5);
    // finish from $10 at sp 2: stops after the rts of the activation it
    // started in, not after a deeper one's.
    set_pc(0x10);
    set_reg("sp", 2);
    cur_dev_debug->run_stop_mode = stop_go;
    cur_dev_debug->run_stop_mode = src_finish_mode(0x10);
    EXPECT_EQ(walk_levels({{0x20, 3}, {0x11, 3}, {0x12, 3}, {0x11, 2}, {0x12, 2}, {1, 1}}), 5);
    // A call that comes back below its level (its routine dropped a
    // level) still counts.
    set_pc(0x10);
    set_reg("sp", 2);
    src_next_setup();
    cur_dev_debug->run_count = 1;
    EXPECT_EQ(walk_levels({{0x20, 3}, {0x11, 1}}), 1);
}

TEST_F(StepMonitor, UntilStopsAtTarget) {
    cur_dev_debug->run_stop_mode = stop_until;
    cur_dev_debug->step_target = 0x11;
    cur_dev_debug->step_target_space = 0;
    EXPECT_EQ(walk({0x10, 0x20, 0x21, 0x11}), 3);
}

TEST_F(StepMonitor, LineStepWithoutLineInformationStepsByInstructions) {
    set_pc(0);
    EXPECT_EQ(src_step_line_mode(stop_step_insn), stop_step_insn);
    EXPECT_EQ(src_step_line_mode(stop_trace_insn), stop_trace_insn);
    cur_dev_debug->next_unit = 2;
    src_next_setup();
    EXPECT_EQ(cur_dev_debug->run_stop_mode, stop_next_insn_call);
}

TEST_F(StepMonitor, StopInstructionEndsAnyMode) {
    cur_dev_debug->run_stop_mode = stop_until;
    cur_dev_debug->step_target = 0x77;
    cur_dev_state->run_flags |= run_illegal_opcode;
    set_pc(1);
    int show = 0, stop = 0;
    src_step_check(&show, &stop);
    EXPECT_EQ(stop, 1);
    EXPECT_EQ(show, 1);
}

TEST_F(StepMonitor, RunCommandsSetStopModes) {
    struct {
        const char *line;
        int32_t mode, count, halt;
    } cases[] = {
        {"step", stop_step_insn, 1, 0},
        {"step 5 h", stop_step_insn, 5, 1},
        {"step 3 cy", stop_step_cycles, 3, 0},
        {"trace 4", stop_trace_insn, 4, 0},
        {"trace 3 cy h", stop_trace_cycles, 3, 1},
        {"until p:$11", stop_until, 0, 0},
        {"next in", stop_next_insn_call, 1, 0},
    };
    for (auto &c : cases) {
        set_pc(0);
        cmd_run_line(0, c.line);
        dev_make_current(0);
        EXPECT_EQ(cur_dev_debug->run_stop_mode, c.mode) << c.line;
        EXPECT_EQ(cur_dev_debug->run_count, c.count) << c.line;
        EXPECT_EQ(cur_dev_debug->halt_at_breaks, c.halt) << c.line;
        EXPECT_EQ(cur_dev_debug->running, 1) << c.line;
        cur_dev_debug->running = 0;
    }
}

TEST_F(StepMonitor, GoTakesStartBreakAndCount) {
    cmd_run_line(0, "go $10 #5 :3");
    dev_make_current(0);
    EXPECT_EQ(cur_dev_debug->run_stop_mode, stop_go);
    EXPECT_EQ(cur_dev_debug->run_break_number, 5);
    EXPECT_EQ(cur_dev_debug->run_count, 3);
    EXPECT_EQ(cur_dev_debug->running, 1);
    int g, r;
    uint32_t v[3] = {};
    ASSERT_TRUE(dev_reg_find(0, "pc", &g, &r));
    dev_reg_read(0, g, r, v);
    EXPECT_EQ(v[0], 0x10u);
}

} // namespace
