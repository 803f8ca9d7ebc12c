// Devices side by side in stretches (kernel/dev_stretch.cpp): a session of
// two devices of different types must show at every stop what lock step
// shows -- which device stopped and became current, and every device's
// pc, counts and registers -- whether the devices ran in stretches or,
// linked or not, cycle by cycle in turn.  Lock step is the reference: the
// same session with the tight loop switched off (dev_fast_run_enabled 0),
// which leaves every cycle to the per-cycle driver.  And the steps a
// device may run before it could stop, as the core counts them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "commands/run_cmd.h"
#include "kernel/dev_access.h"
#include "kernel/dev_run.h"
#include "kernel/dev_step.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"

namespace {

const char *const shown_regs[] = {"pc", "a", "b", "x0", "y0", "r0", "r4", "lc", "la", "sr", "sp"};

struct device_seen {
    int running;
    uint32_t cycles, insns;
    std::vector<uint32_t> regs;
    bool operator==(const device_seen &) const = default;
};

struct stop_seen {
    int current;
    std::vector<device_seen> devices;
    bool operator==(const stop_seen &) const = default;
};

std::string describe(const stop_seen &s) {
    std::string t = "current dv" + std::to_string(s.current);
    for (size_t d = 0; d < s.devices.size(); d++) {
        const device_seen &v = s.devices[d];
        char line[96];
        snprintf(line, sizeof line, "\n dv%zu running %d cyc %u ictr %u:", d, v.running, v.cycles, v.insns);
        t += line;
        for (uint32_t r : v.regs) {
            snprintf(line, sizeof line, " %x", r);
            t += line;
        }
    }
    return t;
}

uint32_t reg_of(int dev, const char *name) {
    int g = -1, r = -1;
    if (dev_reg_find(dev, name, &g, &r) != 1) return ~0u;
    uint32_t v[3] = {};
    dev_reg_read(dev, g, r, v);
    return v[0] ^ v[1] ^ v[2] << 8;
}

stop_seen look(int devices) {
    stop_seen s{cur_dev_num, {}};
    for (int d = 0; d < devices; d++) {
        device_seen v{};
        if (dev_states[d]) {
            v.running = dev_debugs[d]->running;
            v.cycles = dev_states[d]->cycle_count;
            v.insns = dev_states[d]->insn_count;
            for (const char *r : shown_regs)
                v.regs.push_back(reg_of(d, r));
        }
        s.devices.push_back(v);
    }
    dev_make_current(cur_dev_num);
    return s;
}

// A session: lines per device (made in number order, "device dvN TYPE"
// first), then `go` a number of times from dv0; what each stop shows.
struct session {
    const char *name;
    std::vector<std::vector<std::string>> devices;
    int gos;
    int stretches; // 1: the stretch path must run, 0: it must not, -1: either
};

std::vector<stop_seen> run_session(const session &s, bool fast) {
    dev_fast_run_enabled = fast ? 1 : 0;
    for (int d = 0; d < dev_max; d++)
        if (dev_states[d]) dev_delete(d);
    for (size_t d = 0; d < s.devices.size(); d++)
        for (const std::string &line : s.devices[d])
            cmd_run_line(cur_dev_num, line.c_str());
    std::vector<stop_seen> stops;
    cmd_run_line(cur_dev_num, "device dv0"); // the others run along
    for (int g = 0; g < s.gos; g++) {
        cmd_run_line(cur_dev_num, "go");
        run_poll_until_stopped();
        stops.push_back(look(int(s.devices.size())));
    }
    dev_fast_run_enabled = 1;
    return stops;
}

// A nested loop of shapes on dv0 and a loop of mixed moves on dv1.
std::vector<std::string> mac_program(const char *dev, const char *type, const char *outer,
                                     const char *brk) {
    std::string d = std::string("device ") + dev;
    return {d + " " + type,
            d,
            "display off",
            "change fast_mode 1",
            "change r4 $800",
            std::string("asm p:$40 do #") + outer + ",$47",
            "asm p:$42 do #$123,$46",
            "asm p:$44 mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0",
            "asm p:$45 inc b",
            "asm p:$46 nop",
            "asm p:$47 jmp $47",
            "change pc $40",
            std::string("break ") + brk};
}

std::vector<std::string> move_program(const char *dev, const char *type, const char *count,
                                      const char *brk) {
    std::string d = std::string("device ") + dev;
    return {d + " " + type,
            d,
            "display off",
            "change fast_mode 1",
            "change r0 $20",
            std::string("asm p:$80 do #") + count + ",$86",
            "asm p:$82 move x:(r0)+,a",
            "asm p:$83 add x0,a x:(r0)-,b",
            "asm p:$84 move a,y:(r4)+",
            "asm p:$85 tfr a,b",
            "asm p:$86 move (r1)+",
            "asm p:$87 jmp $80",
            "change pc $80",
            std::string("break ") + brk};
}

std::vector<std::string> with(std::vector<std::string> lines, std::initializer_list<const char *> more) {
    for (const char *l : more)
        lines.push_back(l);
    return lines;
}

const session sessions[] = {
    // dv1 reaches its breakpoint first, then dv0, then dv1 again.
    {.name = "address breakpoints",
     .devices = {mac_program("dv0", "dogwood", "$9", "p:$47"),
                 move_program("dv1", "dogwood-a", "$1f0", "p:$86")},
     .gos = 5,
     .stretches = 1},
    // Several breakpoints, one inside a loop body (lock step while dv0 is
    // in it).
    {.name = "breakpoints in a body",
     .devices = {with(mac_program("dv0", "dogwood", "$4", "p:$47"), {"break p:$45"}),
                 move_program("dv1", "dogwood-a", "$300", "p:$87")},
     .gos = 6,
     .stretches = -1},
    // A debug instruction ends dv1's program; dv0 idles at a jmp to itself.
    {.name = "debug and idle",
     .devices = {with(mac_program("dv0", "dogwood-a", "$2", "p:$40"), {"break #1 off"}),
                 with(move_program("dv1", "dogwood", "$50", "p:$0"),
                      {"break #1 off", "asm p:$87 debug", "break p:$90"})},
     .gos = 2,
     .stretches = 1},
    // Both stop in the same cycle: the lower number becomes current and
    // the next run does not start.
    {.name = "same cycle",
     .devices = {mac_program("dv0", "dogwood", "$3", "p:$47"),
                 mac_program("dv1", "dogwood-a", "$3", "p:$47")},
     .gos = 3,
     .stretches = 1},
    // Modulo buffers on both devices, the turns running in stretches.
    {.name = "modulo buffers",
     .devices = {with(mac_program("dv0", "dogwood", "$9", "p:$47"), {"change m0 $ff", "change m4 $3f"}),
                 with(move_program("dv1", "dogwood-a", "$1f0", "p:$86"), {"change m0 $7"})},
     .gos = 5,
     .stretches = 1},
    // A pin link makes the devices see each other: lock step.
    {.name = "linked",
     .devices = {with(mac_program("dv0", "dogwood", "$3", "p:$47"), {"input irqa dv1:irqb"}),
                 move_program("dv1", "dogwood-a", "$80", "p:$86")},
     .gos = 3,
     .stretches = 0},
};

class Stretch : public ::testing::TestWithParam<session> {};

TEST_P(Stretch, StopsAsInLockStep) {
    const session &s = GetParam();
    std::vector<stop_seen> lock = run_session(s, false);
    uint64_t before = dev_fast_run_cycles;
    std::vector<stop_seen> fast = run_session(s, true);
    if (s.stretches == 1) {
        EXPECT_GT(dev_fast_run_cycles - before, 100u) << "the stretches did not run";
    } else if (s.stretches == 0) {
        EXPECT_EQ(dev_fast_run_cycles, before) << "the devices ran in stretches";
    }
    ASSERT_EQ(lock.size(), fast.size());
    for (size_t i = 0; i < lock.size(); i++)
        EXPECT_EQ(lock[i], fast[i]) << "stop " << i << "\nlock step: " << describe(lock[i])
                                    << "\nstretches: " << describe(fast[i]);
    for (int d = 0; d < dev_max; d++)
        if (dev_states[d]) dev_delete(d);
}

INSTANTIATE_TEST_SUITE_P(Sessions, Stretch, ::testing::ValuesIn(sessions),
                         [](const auto &info) {
                             std::string n = info.param.name;
                             for (char &c : n)
                                 if (c == ' ') c = '_';
                             return n;
                         });

// The steps the core vouches for, on dv0 alone, after its first
// instruction (a do) has run: straight bodies count their turns, and
// anything that could stop or reach a peripheral within them cuts them.
struct horizon_case {
    const char *name;
    std::vector<const char *> lines; // after the program at $40
    int expected;
};

const horizon_case horizon_cases[] = {
    // $10 turns of two steps, less the step that leaves the body.
    {.name = "turns of a body", .lines = {}, .expected = 2 * 0x10 - 1},
    {.name = "marked body", .lines = {"break p:$43"}, .expected = 0},
    {.name = "mark after the body", .lines = {"break p:$44"}, .expected = 2 * 0x10 - 1},
    // r0 sweeps up to the end of internal x memory ($fff): 5 words left
    // there, one a turn, and the turn under way.
    {.name = "sweep near the end", .lines = {"change r0 $ff7b"}, .expected = 2 + 2 * 3},
    // A modulo buffer stays in its block: no end but the count's, unless
    // the block is not plain memory as a whole or the steps are not by one.
    {.name = "modulo register", .lines = {"change m0 $f"}, .expected = 2 * 0x10 - 1},
    {.name = "modulo buffer on peripherals", .lines = {"change m0 $f", "change r0 $ffc4"}, .expected = 0},
    {.name = "modulo block partly outside",
     .lines = {"change m0 $ff", "change r0 $ff7b"},
     .expected = 0},
    {.name = "modulo stepped by n", .lines = {"change m0 $f", "asm p:$43 move (r0)+n0"}, .expected = 0},
    {.name = "reverse carry", .lines = {"change m0 $0"}, .expected = 0},
    {.name = "address register written",
     .lines = {"asm p:$43 move x0,r1"},
     .expected = 0},
    {.name = "jump in the body", .lines = {"asm p:$43 jmp $42"}, .expected = 0},
    {.name = "forever", .lines = {"asm p:$40 do forever,$44"}, .expected = 1000},
};

class Horizon : public ::testing::TestWithParam<horizon_case> {};

TEST_P(Horizon, StepsBeforeAStop) {
    const horizon_case &h = GetParam();
    for (int d = 0; d < dev_max; d++)
        if (dev_states[d]) dev_delete(d);
    const char *program[] = {"device dv0 dogwood", "device dv0", "display off", "change fast_mode 1",
                             "asm p:$40 do #$10,$44", "asm p:$42 mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0",
                             "asm p:$43 inc b", "asm p:$44 jmp $44", "change pc $40"};
    for (const char *l : program)
        cmd_run_line(0, l);
    for (const char *l : h.lines)
        cmd_run_line(0, l);
    cmd_run_line(0, "step");
    run_poll_until_stopped();
    dev_make_current(0);
    ASSERT_EQ(cur_dev_state->pc, 0x42u);
    cmd_run_line(0, "go"); // running again; the run is not polled
    dev_cycle_pins(cur_dev_state); // as the end of a cycle leaves them
    EXPECT_EQ(dev_stretch_steps(1000), h.expected);
    dev_debugs[0]->running = 0;
    dev_delete(0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Horizon, ::testing::ValuesIn(horizon_cases),
                         [](const auto &info) {
                             std::string n = info.param.name;
                             for (char &c : n)
                                 if (c == ' ') c = '_';
                             return n;
                         });

TEST(Horizon, IdleJumpToItself) {
    for (int d = 0; d < dev_max; d++)
        if (dev_states[d]) dev_delete(d);
    for (const char *l : {"device dv0 dogwood", "device dv0", "display off", "change fast_mode 1",
                          "asm p:$40 jmp $40", "change pc $40"})
        cmd_run_line(0, l);
    cmd_run_line(0, "go");
    for (int i = 0; i < 3; i++)
        dev_step_cycle(0); // steps of the run in lock step, past the refill
    EXPECT_EQ(dev_stretch_steps(1000), 1000);
    cmd_run_line(0, "break p:$40");
    EXPECT_EQ(dev_stretch_steps(1000), 0);
    dev_debugs[0]->running = 0;
    dev_delete(0);
}

} // namespace
