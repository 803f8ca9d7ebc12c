// The device command through the interpreter: the slot list, selection
// with creation and free-run of the device left behind, on and off,
// retyping and removal, and the refusals.
#include <gtest/gtest.h>

#include <string>

#include "fe/fe_output.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "platform/headless.h"

namespace {

struct DeviceCmd : ::testing::Test {
    void SetUp() override {
        headless_install(false);
        headless_clear();
        ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
        dev_select(0);
    }
    void TearDown() override { dev_delete_all(); }
    void run(const std::string &line) { cmd_run_line(cur_dev_num, line.c_str()); }
    bool printed(const std::string &text) const {
        for (const auto &l : headless_transcript())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(DeviceCmd, SelectEmptySlotCreatesItAndLeavesThePreviousRunning) {
    run("device dv3");
    EXPECT_EQ(cur_dev_num, 3);
    ASSERT_NE(dev_states[3], nullptr);
    EXPECT_EQ(dev_states[3]->type_index, 0);
    EXPECT_EQ(dev_debugs[0]->running, 1);
    EXPECT_EQ(dev_debugs[0]->run_stop_mode, 0);
    EXPECT_EQ(dev_debugs[0]->run_count, 1);
    EXPECT_EQ(dev_debugs[3]->running, 0);
}

TEST_F(DeviceCmd, RemovingTheCurrentDeviceSelectsTheLowestOther) {
    run("device dv2");
    run("device dv5");
    run("device dv0");
    run("device dv0 x");
    EXPECT_EQ(dev_states[0], nullptr);
    EXPECT_EQ(cur_dev_num, 2);
    ASSERT_NE(cur_dev_state, nullptr);
    EXPECT_EQ(cur_dev_state->dev_num, 2);
    ASSERT_NE(dev_states[5], nullptr);
}
TEST_F(DeviceCmd, ANewDeviceBesideTheCurrentOneRunsAlong) {
    // Made by its type or by switching its slot on, a device that is not
    // the current one runs along in free-run; the current device made anew
    // by its type does not run.
    struct {
        const char *line;
        int dev, running;
    } cases[] = {
        {.line = "device dv1 dogwood", .dev = 1, .running = 1},
        {.line = "device dv2 on", .dev = 2, .running = 1},
        {.line = "device dv1 dogwood-a", .dev = 1, .running = 1},
        {.line = "device dv0 dogwood-q", .dev = 0, .running = 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        run(c.line);
        ASSERT_NE(dev_debugs[c.dev], nullptr);
        EXPECT_EQ(dev_debugs[c.dev]->running, c.running);
        if (c.running) {
            EXPECT_EQ(dev_debugs[c.dev]->run_stop_mode, 0);
            EXPECT_EQ(dev_debugs[c.dev]->run_count, 1);
        }
        EXPECT_EQ(cur_dev_num, 0);
        EXPECT_EQ(cur_dev_state, dev_states[0]);
    }
}
} // namespace
