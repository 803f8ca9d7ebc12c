// How often the peripherals are clocked in each simulation mode.  Mode 0
// clocks every register group once per device cycle, so a serial port's
// internal clock inverts every (PM + 1) x 8 cycles whatever the program
// runs.  The instruction-level modes clock the groups once per
// instruction while the cycle counter advances by the instruction's
// cycles: with a loop of one-cycle instructions the rates agree, with
// multi-cycle instructions the port runs slower per cycle in fast mode.
// The same program therefore shows different pin time stamps and DMA
// rates in the two modes; neither is a fault of the other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/run_cmd.h"
#include "kernel/dev_access.h"
#include "kernel/dev_step.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "pipeline/sim_mode.h"
#include "platform/headless.h"

namespace {

// SCK of the first `rsi` group: its pin group, and bit 3 above the lowest
// bit of its pin mask.
struct sck_pin {
    int group = -1;
    uint32_t bit = 0;
};

sck_pin first_rsi_sck(const dev_type *type) {
    for (int g = 0; g < type->group_count; g++) {
        const reg_group &row = type->groups[g];
        if (std::string(row.name).rfind("rsi", 0) != 0 || !row.pin_mask) continue;
        return {row.pin_group, (row.pin_mask & -row.pin_mask) << 3};
    }
    return {};
}

struct rate_case {
    const char *name;
    uint32_t fast_mode;
    bool one_cycle_loop; // a do loop of nops, else nop and jmp
    uint64_t period;     // cycles between two inversions of SCK
};

const rate_case rate_cases[] = {
    {"CycleModelNopJmp", 0, false, 8},
    {"CycleModelNops", 0, true, 8},
    {"FastNopJmp", 1, false, 16},
    {"FastNops", 1, true, 8},
};

// The cycle model on (mode 0 runs it) for each test; every device deleted
// after it.
struct CycleModelDevices : ::testing::Test {
    int saved_present = 0;
    void SetUp() override {
        headless_install(false);
        saved_present = pipe_cycle_model_present;
        pipe_cycle_model_present = 1;
    }
    void TearDown() override {
        dev_delete_all();
        pipe_cycle_model_present = saved_present;
    }
};

struct ModePeriphClock : CycleModelDevices, ::testing::WithParamInterface<rate_case> {};

// rsi0 in synchronous mode on its internal clock (PM 0, PSR clear), its
// pins enabled, transmitting and receiving; then the loop of the case.
void load_program(bool one_cycle_loop) {
    const char *lines[] = {
        "asm p:$80 movep #$4000,x:$ffb6", "asm p:$82 movep #$1031,x:$ffb8",
        "asm p:$84 movep #$0a00,x:$ffb7", "asm p:$86 movep #$bf,x:$ffbf",
    };
    for (const char *l : lines)
        cmd_run_line(0, l);
    if (one_cycle_loop) {
        cmd_run_line(0, "asm p:$88 do #$fff,$8b");
        cmd_run_line(0, "asm p:$8a nop");
        cmd_run_line(0, "asm p:$8b nop");
        cmd_run_line(0, "asm p:$8c jmp $88");
    } else {
        cmd_run_line(0, "asm p:$88 nop");
        cmd_run_line(0, "asm p:$89 jmp $88");
    }
}

TEST_P(ModePeriphClock, SerialClockFollowsTheClockCallsOfTheMode) {
    const rate_case &c = GetParam();
    ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
    ASSERT_GE(dev_select(0), 0);
    cmd_run_line(0, "display off");
    load_program(c.one_cycle_loop);
    if (c.fast_mode) cmd_run_line(0, "change fast_mode 1");
    cmd_run_line(0, "change pc $80");
    dev_state *st = dev_states[0];
    ASSERT_EQ(st->sim->fast_mode, c.fast_mode);

    const sck_pin sck = first_rsi_sck(dev_types[st->type_index]);
    ASSERT_GE(sck.group, 0);
    std::vector<uint64_t> changes;
    uint32_t last = ~0u;
    for (int i = 0; i < 2000 && st->cycle_count < 600; i++) {
        dev_step_cycle(0);
        const pin_group &g = dev_pins(st)[sck.group].cur;
        // The level the port drives, or a mark while it drives none.
        const uint32_t now = (g.mode_b & sck.bit) ? (g.mode_a & sck.bit) : ~1u;
        if (now != last) changes.push_back(st->cycle_count);
        last = now;
    }
    ASSERT_GT(changes.size(), 20u) << "SCK does not toggle";
    std::string seen;
    bool steady = true;
    // The first changes come while the program sets the port up.
    for (size_t i = 4; i + 1 < changes.size(); i++) {
        seen += std::to_string(changes[i + 1] - changes[i]) + " ";
        if (changes[i + 1] - changes[i] != c.period) steady = false;
    }
    EXPECT_TRUE(steady) << "cycles between inversions: " << seen;
}

// Two devices of different types stepped side by side in mode 0 each run
// as they run alone: the same pc, r0 and instruction count after every
// cycle, the same serial pins (the first device runs the port).  A device's pipeline,
// its peripherals' clocks and its cycle plan must not see the other's.
struct dev_trace {
    std::vector<uint32_t> pc, r0, insns, sck;
};

void load_device(int dev, int which) {
    ASSERT_GE(dev_select(dev), 0);
    cmd_run_line(dev, "display off");
    if (which == 0) {
        load_program(false);
        cmd_run_line(dev, "asm p:$88 move (r0)+");
        cmd_run_line(dev, "asm p:$89 jmp $88");
    } else {
        cmd_run_line(dev, "asm p:$80 move (r0)+");
        cmd_run_line(dev, "asm p:$81 move (r0)+");
        cmd_run_line(dev, "asm p:$82 move (r0)+");
        cmd_run_line(dev, "asm p:$83 jmp $80");
    }
    cmd_run_line(dev, "change pc $80");
}

void record(int dev, dev_trace &t) {
    const dev_state *st = dev_states[dev];
    int g = 0, r = 0;
    uint32_t v[3] = {};
    ASSERT_EQ(dev_reg_find(dev, "r0", &g, &r), 1);
    dev_reg_read(dev, g, r, v);
    t.pc.push_back(st->pc);
    t.r0.push_back(v[0]);
    t.insns.push_back(st->insn_count);
    const sck_pin sck = first_rsi_sck(dev_types[st->type_index]);
    if (sck.group < 0) return;
    const pin_group &p = dev_pins(st)[sck.group].cur;
    t.sck.push_back((p.mode_b & sck.bit) ? (p.mode_a & sck.bit) : ~1u);
}

TEST_F(CycleModelDevices, SideBySideAsAlone) {
    constexpr int cycles = 300;
    dev_trace alone[2], pair[2];
    const char *types[2] = {"dogwood-a", "dogwood"};
    for (int which = 0; which < 2; which++) {
        ASSERT_EQ(dev_create(0, types[which]), 1);
        load_device(0, which);
        for (int i = 0; i < cycles; i++) {
            dev_step_cycle(0);
            record(0, alone[which]);
        }
        dev_delete_all();
    }
    ASSERT_EQ(dev_create(0, types[0]), 1);
    ASSERT_EQ(dev_create(1, types[1]), 1);
    load_device(0, 0);
    load_device(1, 1);
    for (int i = 0; i < cycles; i++) {
        dev_step_cycle(0);
        dev_step_cycle(1);
        record(0, pair[0]);
        record(1, pair[1]);
    }
    for (int d = 0; d < 2; d++) {
        SCOPED_TRACE("device " + std::to_string(d));
        EXPECT_EQ(pair[d].pc, alone[d].pc);
        EXPECT_EQ(pair[d].r0, alone[d].r0);
        EXPECT_EQ(pair[d].insns, alone[d].insns);
        EXPECT_EQ(pair[d].sck, alone[d].sck);
    }
    // The traces are not trivially alike: the port runs and toggles.
    ASSERT_FALSE(alone[0].sck.empty());
    EXPECT_NE(alone[0].sck.front(), alone[0].sck.back());
    EXPECT_GT(alone[1].r0.back(), 100u);
}

INSTANTIATE_TEST_SUITE_P(Loops, ModePeriphClock, ::testing::ValuesIn(rate_cases),
                         [](const testing::TestParamInfo<rate_case> &i) { return std::string(i.param.name); });

} // namespace
