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

// Files on addresses that the memory map puts in external X or Y memory
// reach the core's memory path as files on internal RAM do: the reads
// take the input file's values (and store them), the writes go out.
TEST_F(IofRunning, CoreMemoryPathReachesFilesOnExternalMemory) {
    struct place {
        const char *space;
        int32_t code;
        uint32_t in, out;
    };
    const place places[] = {
        {"x", 1, 0x1100, 0x1101}, // external X
        {"y", 2, 0x1100, 0x1101}, // external Y
        {"x", 1, 0x20, 0x21},     // internal X, for comparison
        {"y", 2, 0x4000, 0xfffe}, // external Y above the ROM rows
    };
    dev_delete(0);
    ASSERT_EQ(dev_create(0, "dogwood-c"), 1);
    dev_select(0);
    snprintf(cur_dev_state->work_dir, sizeof cur_dev_state->work_dir, "%s", dir.c_str());
    cur_dev_state->sim->fast_mode = 1;
    ctx = cycle_ctx_of(cur_dev_state->reg_blocks[0]);
    ctx->regs[reg_bcr] = 1;
    for (const place &p : places) {
        char at[64];
        snprintf(at, sizeof at, "%s:$%x (then $%x)", p.space, unsigned(p.in), unsigned(p.out));
        write("in.io", "7 #2 8");
        char line[80];
        snprintf(line, sizeof line, "input %s:$%x in", p.space, unsigned(p.in));
        run(line);
        snprintf(line, sizeof line, "output %s:$%x out -rd -o", p.space, unsigned(p.out));
        run(line);
        ASSERT_TRUE(cur_dev_debug->iof_in_untimed && cur_dev_debug->iof_out_untimed) << at;
        current();
        ctx->phase = phase_1100;
        std::vector<uint32_t> got;
        for (int i = 0; i < 4; i++) {
            uint32_t r = 0;
            pipe_read_memory(ctx, p.code, p.in, &r);
            got.push_back(r & 0xffff);
        }
        uint32_t v = 5;
        pipe_write_memory(ctx, p.code, p.out, &v);
        v = 0xfffff0;
        pipe_write_memory(ctx, p.code, p.out, &v);
        uint32_t w[2] = {};
        dev_mem_read(0, p.code, p.in, w);
        current();
        run("input off");
        run("output off");
        // Removed files leave no tag behind: the store answers, nothing
        // is written.
        current();
        uint32_t after = 0;
        pipe_read_memory(ctx, p.code, p.in, &after);
        v = 9;
        pipe_write_memory(ctx, p.code, p.out, &v);
        EXPECT_EQ(got, (std::vector<uint32_t>{7, 7, 8, 8})) << at;
        EXPECT_EQ(w[0] & 0xffff, 8u) << at;
        EXPECT_EQ(after & 0xffff, 8u) << at;
        EXPECT_EQ(read("out.io"), "00005\n-0016\n") << at;
    }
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
