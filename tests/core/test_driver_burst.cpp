// The per-cycle driver's bursts against single driver cycles: two dogwood-a
// devices run the same program with the same files; one through
// dev_step_cycle, the other through dev_run_cycles, which with a file open
// runs driver bursts that owe the groups their clock calls while the clock
// rule lets them wait, and with only a pin link open runs the tight loop
// while the link's destination follows its source.  After every burst the cycle counts, the core's
// registers, every group's state block and the pins must agree, and at the
// end the output files.  The scenarios move what the groups' answers rest
// on: a pin link and pin input files (pins that move), interrupts the
// core acknowledges, handlers that reach the groups over the bus, and an
// input file offering values to the host interface.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/dev_run.h"
#include "kernel/dev_type.h"
#include "kernel/interp_link.h"
#include "test_fast_sim_fixture.h"

namespace {

// Three timers toggling and interrupting (fast handlers counting in r2-r4)
// under a loop that counts in a and r5.
const std::vector<std::string> timers = {
    "asm p:$24 move (r2)+",
    "asm p:$25 nop",
    "asm p:$28 move (r3)+",
    "asm p:$29 nop",
    "asm p:$2c move (r4)+",
    "asm p:$2d nop",
    "asm p:$100 movep #$33c,x:$fffe", // timers at level 3, rsi0 and rsi1 too
    "asm p:$102 andi #$fc,mr",
    "asm p:$103 movep #199,x:$ff8d",
    "asm p:$105 movep #$225,x:$ff8f",
    "asm p:$107 movep #299,x:$ff89",
    "asm p:$109 movep #$225,x:$ff8b",
    "asm p:$10b movep #49,x:$ff85",
    "asm p:$10d movep #$225,x:$ff87",
};

const std::vector<std::string> main_loop = {
    "asm p:$140 do #$fff,$143",
    "asm p:$142 inc a",
    "asm p:$143 move (r5)+",
    "asm p:$144 jmp $140",
};

// rsi0 sends a table (x:$200..), with rsi_linked to rsi1 over the link of
// srd1 to std0; rsi1's words go to y:$100 onwards.
const std::vector<std::string> rsi_link = {
    "change x:$200 $4f30 x:$201 $ff16 x:$202 $c397 x:$203 $2082 r1 $200 m1 3 r0 $100 m0 $f",
    "asm p:$36 movep x:(r1)+,x:$ffbc",
    "asm p:$37 nop",
    "asm p:$40 movep x:$ffaa,y:(r0)+",
    "asm p:$41 nop",
    "asm p:$110 movep #$4000,x:$ffb6",
    "asm p:$112 movep #$1031,x:$ffb8",
    "asm p:$114 movep #$0500,x:$ffb7",
    "asm p:$116 movep #$4000,x:$ffa6",
    "asm p:$118 movep #$1031,x:$ffa8",
    "asm p:$11a movep #$0a00,x:$ffa7",
    "asm p:$11c movep #$bf,x:$ffbf",
    "asm p:$11e movep #$bf,x:$ffaf",
    "asm p:$120 jmp $140",
};

const std::vector<std::string> rsi_linked = {
    "input srd1 std0",
};

// What the files record: rsi0's words and its pins.
const std::vector<std::string> rsi_outputs = {
    "output rsi0 @sent",
    "output t sc00..std0 @pins",
};

// timer0 counting the rising edges of a TIO input file (event counter,
// interrupting every sixth edge) while the other two run as before.
const std::vector<std::string> tio_events = {
    "asm p:$103 movep #5,x:$ff8d",
    "asm p:$105 movep #$235,x:$ff8f",
    "asm p:$110 jmp $140",
    "file @edges (0#3 1#4 0#9 1#2)",
    "input tio0 @edges",
};

// The host interface enabled and reading its input file (single strobe),
// the loop writing pdrc with every pin an output.
const std::vector<std::string> host = {
    "asm p:$110 movep #$3f,x:$ffbe",
    "asm p:$112 movep #$40,x:$ffc4",
    "asm p:$114 jmp $140",
    "asm p:$143 movep a1,x:$ffbd",
    "file @host (9800#3 8e00 9e00 8f00 9f00)",
    "input host @host",
};

struct burst_case {
    const char *name;
    std::vector<std::vector<std::string>> parts; // in order: later lines win
    uint64_t min_owed;                           // cycles whose clocks a burst owed, at least
    uint64_t min_fast;                           // cycles of the tight loop, at least
};

// A line with its file names put in the device's scratch folder; "file"
// lines write the file instead and give "".
std::string resolve(const std::string &line, const std::filesystem::path &dir, int dev) {
    std::string out;
    for (size_t i = 0; i < line.size(); i++) {
        if (line[i] != '@') {
            out += line[i];
            continue;
        }
        size_t end = line.find(' ', i);
        std::string name = line.substr(i + 1, end == std::string::npos ? end : end - i - 1);
        out += (dir / (name + std::to_string(dev))).string();
        i = end == std::string::npos ? line.size() : end - 1;
    }
    if (out.rfind("file ", 0) == 0) {
        size_t space = out.find(' ', 5);
        std::ofstream(out.substr(5, space - 5) + ".io") << out.substr(space + 1) << "\n";
        return "";
    }
    return out;
}

std::string difference(const fsim_device &a, const fsim_device &b) {
    std::string d;
    if (a.st()->cycle_count != b.st()->cycle_count) d += " cycles";
    for (int r : {reg_a, reg_b, reg_r0, reg_r1, reg_r2, reg_r3, reg_r4, reg_r5, reg_pc, reg_sr})
        for (int w = 0; w < 3; w++)
            if (a.get(r, w) != b.get(r, w)) d += " register " + std::to_string(r);
    const dev_type *type = dev_types[a.st()->type_index];
    for (int g = 0; g < type->group_count; g++) {
        for (uint32_t i = 0; i < type->groups[g].ops->state_words; i++)
            if (a.st()->reg_blocks[g][i] != b.st()->reg_blocks[g][i])
                d += std::string(" ") + type->groups[g].name + " word " + std::to_string(i);
    }
    for (int p = 0; p < type->pin_group_count; p++)
        if (memcmp(&a.st()->pin_pairs[p].cur, &b.st()->pin_pairs[p].cur,
                   offsetof(pin_group, analog)) != 0)
            d += " pin group " + std::to_string(p);
    return d;
}

std::string file_text(const std::filesystem::path &path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class DriverBurst : public ::testing::TestWithParam<burst_case> {};

TEST_P(DriverBurst, AgreesWithSingleCycles) {
    const burst_case &c = GetParam();
    fsim_scratch_dir dir("driver_burst");
    fsim_device dev[2];
    for (int i = 0; i < 2; i++) {
        dev[i].dev = i;
        dev[i].make("dogwood-a");
        for (const auto &part : c.parts)
            for (const std::string &line : part) {
                std::string text = resolve(line, dir.path, i);
                if (!text.empty()) {
                    ASSERT_NE(cmd_run_line(i, text.c_str()), 0) << text;
                }
            }
        dev[i].start(0x100);
    }
    const dev_debug *db = dev[1].dbg();
    ASSERT_TRUE(db->iof_in_untimed || db->iof_in_timed || db->iof_out_untimed || db->iof_out_timed);
    const uint64_t owed_before = dev_owed_cycles, fast_before = dev_fast_run_cycles;
    fsim_compare_rounds(dev[0], dev[1], difference);
    if (HasFatalFailure()) return;
    EXPECT_GT(dev[0].get(reg_r2) + dev[0].get(reg_r3) + dev[0].get(reg_r4), 50u)
        << "the timers interrupt";
    EXPECT_GE(dev_owed_cycles - owed_before, c.min_owed) << "the burst owed the clocks";
    EXPECT_GE(dev_fast_run_cycles - fast_before, c.min_fast) << "the tight loop ran";
    for (int i = 0; i < 2; i++) {
        dev_make_current(i);
        ASSERT_NE(cmd_run_line(i, "output off"), 0);
        ASSERT_NE(cmd_run_line(i, "input off"), 0);
    }
    for (const char *name : {"sent", "pins"}) {
        for (const char *ext : {".io", ".tio"}) {
            auto p0 = dir.path / (std::string(name) + "0" + ext);
            auto p1 = dir.path / (std::string(name) + "1" + ext);
            if (!std::filesystem::exists(p0)) continue;
            std::string t0 = file_text(p0);
            EXPECT_FALSE(t0.empty()) << p0;
            EXPECT_EQ(t0, file_text(p1)) << name << ext;
        }
    }
    dev_delete_all();
}

const burst_case cases[] = {
    // Output files: driver bursts that owe the waiting groups their calls.
    {.name = "rsi_recorded",
     .parts = {timers, main_loop, rsi_link, rsi_outputs},
     .min_owed = 10000,
     .min_fast = 0},
    // Input files that move pins or offer values: driver cycles.
    {.name = "rsi_linked_recorded",
     .parts = {timers, main_loop, rsi_link, rsi_linked, rsi_outputs},
     .min_owed = 0,
     .min_fast = 0},
    {.name = "tio_events", .parts = {timers, main_loop, tio_events}, .min_owed = 0, .min_fast = 0},
    {.name = "host", .parts = {timers, main_loop, host}, .min_owed = 0, .min_fast = 0},
    // The link alone: the tight loop runs while the link's destination
    // follows its source.
    {.name = "rsi_link",
     .parts = {timers, main_loop, rsi_link, rsi_linked},
     .min_owed = 0,
     .min_fast = 10000},
};

INSTANTIATE_TEST_SUITE_P(Scenarios, DriverBurst, ::testing::ValuesIn(cases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
