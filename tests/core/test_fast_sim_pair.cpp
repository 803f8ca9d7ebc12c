// The multiply-accumulate with two parallel reads through (Rn)+ stores its
// address registers and data words at the end of its handler instead of
// queueing them, when nothing could tell.  Device a takes that path; device
// b has an output file on one of the registers it touches, which sends it
// down the queued path.  After every cycle both must hold the same register
// words and the same change marks, and in the end the same memory and
// counts; and device b's output file tells of every write.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/pipe_regs.h"
#include "kernel/dev_type.h"
#include "kernel/display_state.h"
#include "kernel/interp_link.h"
#include "kernel/iof.h"
#include "kernel/value_text.h"
#include "test_fast_sim_fixture.h"

namespace {

constexpr uint32_t op_debug = 0x000200;
constexpr uint32_t op_rep3 = 0x0603a0, op_do3 = 0x060380; // do: + last address

// What the device holds after a cycle.
struct snapshot {
    std::vector<uint32_t> regs;
    std::vector<uint32_t> marks;
};

snapshot take(const fsim_device &d) {
    const dev_type *type = dev_types[d.st()->type_index];
    const uint32_t *block = d.st()->reg_blocks[0];
    snapshot s;
    s.regs.assign(block, block + type->groups[0].ops->state_words);
    const uint32_t *flags = d.dbg()->reg_flags[0].flags;
    for (int r = 0; r < core_table_rows; r++)
        s.marks.push_back(flags[r] & ~reg_has_output);
    return s;
}

// Runs from 0x40 until the device stops, one snapshot per cycle.
std::vector<snapshot> run(fsim_device &d) {
    std::vector<snapshot> out;
    d.start(0x40);
    while (dev_debugs[d.dev] && dev_debugs[d.dev]->running && out.size() < 200) {
        dev_step_cycle(d.dev);
        out.push_back(take(d));
    }
    return out;
}

std::vector<std::string> read_lines(const std::string &path) {
    std::vector<std::string> lines;
    if (FILE *f = fopen(path.c_str(), "r")) {
        char line[256];
        while (fgets(line, sizeof line, f)) {
            std::string t(line);
            while (!t.empty() && (t.back() == '\n' || t.back() == '\r'))
                t.pop_back();
            lines.push_back(t);
        }
        fclose(f);
    }
    return lines;
}

struct FastSimPair : ::testing::TestWithParam<const char *> {
    void TearDown() override { dev_delete_all(); }
    fsim_scratch_dir dir{"fsimpair"};
};

TEST_P(FastSimPair, StoredAtOnceAsTheQueueWouldStoreThem) {
    // The parallel reads x:(r0)+ and y:(r4)+ (or (r6)+) into words of x and
    // y, with a multiply-accumulate that reads x0 and y0 before the moves.
    struct op_case {
        const char *what;
        uint32_t op;
        int ry;
    };
    // clang-format off
    const op_case ops[] = {
        {"mac y0,x0,a x:(r0)+,x0 y:(r4)+,y0", 0xf098d2, reg_r4},
        {"mac y0,x0,b x:(r0)+,x0 y:(r4)+,y0", 0xf098da, reg_r4},
        {"mac y0,x0,a x:(r0)+,x1 y:(r4)+,y1", 0xf598d2, reg_r4},
        {"mac y0,x0,a x:(r0)+,x0 y:(r6)+,y1", 0xf1d8d2, reg_r6},
    };
    // The register whose output file sends device b down the queued path.
    const char *const forcing[] = {"r0", "x0", "y", "sr", "a", "r4",
                                   "x",  "y1", "a1", "b", "r6", "b2"};
    struct state_case {
        uint32_t r0, ry, m; // m for both address registers
        uint32_t sr;
    };
    const state_case states[] = {
        {0x10, 0x20, 0xffff, 0x000300}, // linear
        {0x13, 0x1f, 3, 0x000300},      // modulo 4, wrapping
        {0x3e, 0x3f, 0, 0x000700},      // reverse carry, through the address unit
        {0x11, 0x22, 0x8001, 0x000b00}, // multiple wrap, scaling
        {0x17, 0x2c, 7, 0x000040},      // limited
    };
    struct program_case {
        const char *what;
        std::vector<uint32_t> words; // 0 stands for the instruction
    };
    const program_case programs[] = {
        {"three in a row", {0, 0, 0, op_debug}},
        {"in a do loop", {op_do3, 0x43, 0, 0, op_debug}},
        {"repeated", {op_rep3, 0, op_debug}},
    };
    // clang-format on
    int n = 0, compared = 0;
    for (const op_case &o : ops)
        for (const state_case &s : states)
            for (const program_case &p : programs) {
                const char *force = forcing[n++ % (sizeof forcing / sizeof forcing[0])];
                SCOPED_TRACE(std::string(o.what) + ", " + p.what + ", r0 " + std::to_string(s.r0) +
                             " m " + std::to_string(s.m) + ", output on " + force);
                fsim_device dev[2];
                for (int i = 0; i < 2; i++) {
                    dev[i].dev = i;
                    dev[i].make(GetParam());
                    uint32_t a = 0x40;
                    for (uint32_t w : p.words)
                        dev[i].program(a++, {w ? w : o.op});
                    for (uint32_t k = 0; k < 0x40; k++) {
                        dev[i].data(space_x, k, {(0x9e37 * (k + 1)) & 0xffffff});
                        dev[i].data(space_y, k, {(0x7f4a * (k + 3) + 0x800000) & 0xffffff});
                    }
                    dev[i].set(reg_r0, s.r0);
                    dev[i].set(o.ry, s.ry);
                    dev[i].set(reg_m0, s.m);
                    dev[i].set(reg_m0 + (o.ry - reg_r0), s.m);
                    dev[i].set(reg_x0, 0x123400);
                    dev[i].set(reg_y0, 0xfedc00);
                    dev[i].set(reg_x1, 0x400000);
                    dev[i].set(reg_a0, 0x000100);
                    dev[i].set(reg_a1, 0x7ff000);
                    dev[i].set(reg_b1, 0x800100);
                    dev[i].set(reg_sr, s.sr);
                }
                snprintf(dev[1].st()->work_dir, sizeof dev[1].st()->work_dir, "%s",
                         dir.path.c_str());
                cmd_run_line(dev[1].dev, (std::string("output reg:") + force + " out" +
                                          std::to_string(n) + " -o")
                                             .c_str());
                int g = 0, r = 0;
                ASSERT_EQ(dev_reg_find(dev[1].dev, force, &g, &r), 1);
                ASSERT_TRUE(dev[1].dbg()->reg_flags[g].flags[r] & reg_has_output);
                // The marks left by the setup are the same on both.
                for (fsim_device &d : dev)
                    for (int k = 0; k < core_table_rows; k++)
                        d.dbg()->reg_flags[0].flags[k] &= reg_has_output;
                dev_select(dev[1].dev);
                const iof_file *file =
                    iof_find(dev[1].dbg()->iof_out_untimed, iof_reg, uint32_t(g), uint32_t(r));
                ASSERT_NE(file, nullptr);
                const int radix = int(file->radix);
                char first[64], last[64];
                ASSERT_TRUE(dbg_fmt_reg(g, r, radix, first, sizeof first));
                std::vector<snapshot> a = run(dev[0]);
                std::vector<snapshot> b = run(dev[1]);
                dev_select(dev[1].dev);
                ASSERT_TRUE(dbg_fmt_reg(g, r, radix, last, sizeof last));
                ASSERT_EQ(a.size(), b.size());
                for (size_t c = 0; c < a.size(); c++) {
                    SCOPED_TRACE("cycle " + std::to_string(c));
                    ASSERT_EQ(a[c].regs, b[c].regs);
                    ASSERT_EQ(a[c].marks, b[c].marks);
                }
                for (uint32_t k = 0; k < 0x40; k++) {
                    EXPECT_EQ(dev[0].mem(space_x, k), dev[1].mem(space_x, k));
                    EXPECT_EQ(dev[0].mem(space_y, k), dev[1].mem(space_y, k));
                }
                EXPECT_EQ(dev[0].st()->insn_count, dev[1].st()->insn_count);
                EXPECT_EQ(dev[0].st()->cycle_count, dev[1].st()->cycle_count);
                EXPECT_EQ(dev[0].st()->pc, dev[1].st()->pc);
                compared += int(a.size());
                dev_delete_all();
                // Device b's queued path told its output file of every write:
                // the file ends with the register's last value, and holds
                // lines whenever the value changed.
                std::vector<std::string> lines =
                    read_lines((dir.path / ("out" + std::to_string(n) + ".io")).string());
                if (std::string(first) != last) {
                    ASSERT_FALSE(lines.empty());
                }
                if (!lines.empty()) {
                    EXPECT_EQ(lines.back(), last);
                }
            }
    EXPECT_GT(compared, 60 * 3);
}

INSTANTIATE_TEST_SUITE_P(Types, FastSimPair,
                         ::testing::Values("dogwood", "dogwood-p", "dogwood-a"));

} // namespace
