// I/O files on a device whose core runs in fast mode: the core's memory
// path reaches the memory files, and the execution driver's cycles write
// the trace and move values between files and pins.
#include "core/core_regs.h"
#include "kernel/dev_step.h"
#include "pipeline/cycle_ctx.h"
#include "pipeline/pipe_mem.h"
#include "test_iof_fixture.h"

namespace {

TEST_F(IofRunning, CoreMemoryPathReachesTheFiles) {
    write("in.io", "7 #2 8");
    run("input x:$11 in");
    run("output x:$10 out -rd");
    current();
    ctx->phase = phase_1100;
    uint32_t v = 5;
    pipe_write_memory(ctx, 1, 0x10, &v);
    v = 0xfff0;
    pipe_write_memory(ctx, 1, 0x10, &v);
    std::vector<uint32_t> got;
    for (int i = 0; i < 4; i++) {
        uint32_t r = 0;
        pipe_read_memory(ctx, 1, 0x11, &r);
        got.push_back(r & 0xffff);
    }
    run("output off");
    EXPECT_EQ(read("out.io"), "00005\n-0016\n");
    EXPECT_EQ(got, (std::vector<uint32_t>{7, 7, 8, 8}));
}

TEST_F(IofRunning, InstructionStepWritesTheTrace) {
    run("output t history tr");
    current();
    for (int i = 0; i < 6; i++)
        device_cycle();
    run("output off");
    std::string t = read("tr.tio");
    // Three cycles of restart, then one instruction per cycle.
    int lines = 0;
    for (char c : t)
        lines += c == '\n';
    EXPECT_EQ(lines, 3) << t;
    EXPECT_NE(t.find(" P:$"), std::string::npos) << t;
}

TEST_F(IofRunning, PinsFollowTheirInputAndOutputFilesPerCycle) {
    // Delays count cycles; the output's stamps are the cycle counter.
    write("pins.tio", "2 1 +3 0 +1 1");
    run("input t tio0 pins");
    run("output t tio0 echo");
    current();
    for (int i = 0; i < 10; i++)
        device_cycle();
    run("output off");
    std::istringstream in(read("echo.tio"));
    std::vector<std::string> levels;
    uint64_t stamp, last = 0;
    std::string level;
    while (in >> stamp >> level) {
        EXPECT_GT(stamp, last);
        last = stamp;
        levels.push_back(level);
    }
    EXPECT_EQ(levels, (std::vector<std::string>{"1", "0", "1"})) << read("echo.tio");
}

} // namespace
