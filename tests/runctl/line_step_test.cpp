// Stepping by source lines on a generated program with line records, run by
// the real per-cycle driver in fast mode through the run polling:
//   main.asm line 10 $100 nop, nop; 11 $102 jsr $1c0, nop, nop;
//   12 $105 nop x3; 14 $108 jmp $108
//   util.asm line 3 $1c0 nop x3; 4 $1c3 rts
#include <gtest/gtest.h>

#include "kernel/run_cmd.h"
#include "dbginfo/dbg_fixture.h"
#include "kernel/dev_access.h"
#include "kernel/interp_link.h"

namespace {

struct LineStep : dbgt::DbgTest {
    void SetUp() override {
        DbgTest::SetUp();
        // The generated program with its util routine moved from ROM into
        // program RAM at $1c0.
        auto p = dbgt::make_program();
        p.file.sections[3].address = 0x1c0;
        p.file.sections[3].lines = {{0, 0, 0}, {0x1c0, 0, 1}, {0x1c3, 0, 2}};
        p.syms = {};
        p.main_file = p.syms.file("main.asm");
        p.syms.section_sym(".txt", 3, 5);
        p.syms.function("start", 0x100, 0, 3, 210, 10, 5, 0);
        p.util_file = p.syms.file("util.asm");
        p.syms.section_sym(".txt", 4, 3);
        p.syms.function("helper", 0x1c0, 0, 4, 210, 3, 2, 0);
        ASSERT_EQ(load(p), 0);
        const uint32_t prog[][2] = {
            {0x100, 0}, {0x101, 0}, {0x102, 0x0d01c0}, {0x103, 0},        {0x104, 0},
            {0x105, 0}, {0x106, 0}, {0x107, 0},        {0x108, 0x0c0108}, {0x1c0, 0},
            {0x1c1, 0}, {0x1c2, 0}, {0x1c3, 0x0c},
        };
        for (auto &w : prog) {
            uint32_t v[2] = {w[1], 0};
            ASSERT_TRUE(dev_mem_write(0, 0, w[0], v));
        }
        cmd_run_line(0, "change fast_mode 1");
    }
    uint32_t pc() {
        int g, r;
        uint32_t v[3] = {};
        EXPECT_TRUE(dev_reg_find(0, "pc", &g, &r));
        dev_reg_read(0, g, r, v);
        dev_make_current(0);
        return v[0];
    }
    void go_from(uint32_t start, const char *line) {
        int g, r;
        ASSERT_TRUE(dev_reg_find(0, "pc", &g, &r));
        uint32_t v[3] = {start, 0, 0};
        ASSERT_TRUE(dev_reg_write(0, g, r, v));
        dev_make_current(0);
        cmd_run_line(0, line);
        run_poll_until_stopped();
        EXPECT_EQ(cur_dev_debug->running, 0) << line;
    }
};

TEST_F(LineStep, StepByLineStopsOnTheNextLine) {
    struct {
        uint32_t start;
        const char *line;
        uint32_t stop;
    } cases[] = {
        {0x100, "step li", 0x102}, // line 10 -> 11
        {0x105, "step li", 0x108}, // line 12 -> 14 (13 has no code)
        // A call into a routine without function information stops at its
        // first new line.
        {0x100, "step 2 li", 0x1c0},
        {0x102, "step li", 0x1c0},
    };
    for (auto &c : cases) {
        go_from(c.start, c.line);
        EXPECT_EQ(pc(), c.stop) << c.line << " from " << std::hex << c.start;
    }
}

TEST_F(LineStep, StepByLineOutOfARoutine) {
    go_from(0x102, "step li");
    ASSERT_EQ(pc(), 0x1c0u);
    // Line 4 (the rts), then the first caller instruction of a new line.
    cmd_run_line(0, "step 2 li");
    run_poll_until_stopped();
    EXPECT_EQ(pc(), 0x103u);
}

TEST_F(LineStep, NextByLineStepsOverTheCall) {
    go_from(0x102, "next li");
    EXPECT_EQ(pc(), 0x105u);
    go_from(0x100, "next 2 li");
    EXPECT_EQ(pc(), 0x105u);
}

TEST_F(LineStep, UntilSourceLine) {
    go_from(0x100, "until main.asm@12");
    EXPECT_EQ(pc(), 0x105u);
}

TEST_F(LineStep, TraceByLineShowsEveryLine) {
    headless_clear();
    go_from(0x100, "trace 2 li");
    EXPECT_EQ(pc(), 0x1c0u);
    // The display of the first line reached (line 11) was shown on the way.
    EXPECT_NE(transcript().find("p:$0102"), std::string::npos) << transcript();
}

} // namespace
