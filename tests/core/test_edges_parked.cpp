// Parked clock edges against full evaluation: two devices of a type with
// the cipher coprocessor and the Viterbi accelerator run the same program
// in fast mode.  The reference evaluates every edge of every cycle in full
// (no quiet replay, no parking) one driver cycle at a time; the other
// parks its edges whenever the models stand in a steady cycle, and runs
// through the tight loop (dev_run_cycles) or the per-cycle driver.  The
// program idles between bursts of register traffic; between runs the
// debugger writes registers, moves the cipher's clock pin, switches the
// simulation mode, writes pc (the cycle count starts again from 0) and
// brings the model time near the top of its range.
// After every run the cycle counts, the core's registers, the models'
// words (not the quiet record), the bus record and the pins must agree.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/core_pins.h"
#include "kernel/dev_run.h"
#include "kernel/interp_link.h"
#include "pipeline/pipe_irq.h"
#include "pipeline/sim_mode.h"
#include "pipeline/steady.h"
#include "test_fast_sim_fixture.h"
#include "verilog/viac_model.h"

namespace {

// x0 walks through values that the loop writes to vptr, vmr and encwsr
// after each idle stretch, reading vcsr and vidr back.
std::vector<std::string> traffic(uint32_t viac, uint32_t enc, uint32_t idle = 0x180) {
    auto hex = [](uint32_t v) {
        char text[16];
        snprintf(text, sizeof text, "%x", v);
        return std::string(text);
    };
    auto at = [&](uint32_t addr) { return "x:$" + hex(addr); };
    return {
        "asm p:$100 move #$1234,x0",
        "asm p:$102 do #$" + hex(idle) + ",$105",
        "asm p:$104 nop",
        "asm p:$105 nop",
        "asm p:$106 movep x0," + at(viac + 2),
        "asm p:$107 movep " + at(viac + 4) + ",y0",
        "asm p:$108 movep x0," + at(viac + 5),
        "asm p:$109 inc a",
        "asm p:$10a move a1,x0",
        "asm p:$10b movep x0," + at(enc + 5),
        "asm p:$10c movep " + at(viac) + ",y1",
        "asm p:$10d jmp $102",
    };
}

struct edge_groups {
    int enc = -1, viac = -1;
};

edge_groups groups_of(int dev) {
    edge_groups g;
    int r = 0;
    EXPECT_EQ(dev_reg_find(dev, "encen", &g.enc, &r), 1);
    EXPECT_EQ(dev_reg_find(dev, "vptr", &g.viac, &r), 1);
    return g;
}

std::string difference(const fsim_device &a, const fsim_device &b) {
    std::string d;
    const dev_state *sa = a.st(), *sb = b.st();
    if (sa->cycle_count != sb->cycle_count) d += " cycles";
    for (int r : {reg_a, reg_x, reg_y, reg_pc, reg_sr})
        for (int w = 0; w < 3; w++)
            if (a.get(r, w) != b.get(r, w)) d += " register " + std::to_string(r);
    const edge_groups g = groups_of(a.dev);
    const dev_type *type = dev_types[sa->type_index];
    for (uint32_t i = 0; i < type->groups[g.enc].ops->state_words; i++)
        if (sa->reg_blocks[g.enc][i] != sb->reg_blocks[g.enc][i])
            d += " enc word " + std::to_string(i);
    // the viac quiet record (block A) differs by design
    for (int i = 0; i < viac_state_a; i++)
        if (sa->reg_blocks[g.viac][i] != sb->reg_blocks[g.viac][i])
            d += " viac word " + std::to_string(i);
    for (int i = 0; i < type->pin_iface->bus_words; i++)
        if (sa->bus_pins[i] != sb->bus_pins[i]) d += " bus word " + std::to_string(i);
    for (int p = 0; p < type->pin_group_count; p++)
        if (memcmp(&sa->pin_pairs[p].cur, &sb->pin_pairs[p].cur, offsetof(pin_group, analog)) != 0)
            d += " pin group " + std::to_string(p);
    return d;
}

// Under the cycle model: the whole state of the core's model (a steady
// loop's stretch caught up first), and the stretches run.
std::string model_difference(const fsim_device &a, const fsim_device &b) {
    pipe_steady_settle(a.st());
    pipe_steady_settle(b.st());
    std::string d;
    const uint32_t *ca = a.st()->reg_blocks[0], *cb = b.st()->reg_blocks[0];
    for (uint32_t i = 0; i < sizeof(cycle_ctx) / 4; i++)
        if (ca[i] != cb[i]) {
            d += " model word " + std::to_string(i);
            break;
        }
    if (a.st()->pc != b.st()->pc) d += " pc";
    return d;
}

// What the debugger does between two runs, on both devices alike; `mode`
// is the simulation mode the run goes back to after a run in fast mode 2.
void between_runs(fsim_device *devs, int count, int round, uint32_t mode = 1) {
    for (int i = 0; i < count; i++) {
        fsim_device &d = devs[i];
        dev_make_current(d.dev);
        const edge_groups g = groups_of(d.dev);
        uint32_t *viac = d.st()->reg_blocks[g.viac];
        switch (round % 8) {
        case 1: { // a register written from the debugger
            uint32_t v[3] = {uint32_t(round) * 0x3131u & 0xffff, 0, 0};
            dev_reg_write(d.dev, g.viac, 5, v);
            break;
        }
        case 2: // pc written, which starts the cycle count again from 0
            d.set(reg_pc, 0x100);
            break;
        case 3: { // the cipher's clock pin moves
            pin_group &fclk = dev_pin_cur(d.st(), 19);
            fclk.known |= 0x80000;
            fclk.levels ^= 0x80000;
            break;
        }
        case 5: // fast_mode 2 for one run, then 1 again
            d.st()->sim->fast_mode = 2;
            break;
        case 6:
            d.st()->sim->fast_mode = mode;
            break;
        case 7:
            if (round == 15) {
                // the model time a few cycles below the top of its range
                viac[viac_state_b] = 2147483699u - 100 * 3000;
                viac_quiet_forget(viac + viac_state_a);
            }
            break;
        default:
            break;
        }
    }
}

struct park_case {
    const char *name;
    const char *type;
    bool tight_loop; // dev_run_cycles, else one driver cycle at a time
    // The tight loop takes the type in fast mode 2.
    bool loop_takes;
    uint32_t viac_base, enc_base;
    uint32_t mode = 1; // the simulation mode the devices run in
};

// Full evaluation is switched on and off around the reference devices'
// cycles: a failed check leaves it as the other tests expect it.
class EdgesParkedBase : public ::testing::Test {
  protected:
    void TearDown() override {
        viac_quiet_enabled = true;
        core_pins_park_enabled = 1;
        dev_delete_all();
    }
};

class EdgesParked : public EdgesParkedBase, public ::testing::WithParamInterface<park_case> {};

// Devices 0 and 1 of the case's type in the fast mode, the traffic
// program loaded and started.
void make_pair(fsim_device (&dev)[2], const park_case &c, uint32_t fast_mode) {
    for (int i = 0; i < 2; i++) {
        dev[i].dev = i;
        dev[i].make(c.type);
        dev[i].st()->sim->fast_mode = fast_mode;
        for (const std::string &line : traffic(c.viac_base, c.enc_base))
            ASSERT_NE(cmd_run_line(i, line.c_str()), 0) << line;
        dev[i].start(0x100);
    }
}

TEST_P(EdgesParked, AgreeWithFullEvaluation) {
    const park_case &c = GetParam();
    // Mode 0 runs the cycle model, which this program links but leaves
    // out unless asked.
    struct model_on {
        int was = pipe_cycle_model_present;
        explicit model_on(bool on) { pipe_cycle_model_present = on ? 1 : was; }
        ~model_on() { pipe_cycle_model_present = was; }
    } model(c.mode == 0);
    fsim_device dev[2];
    ASSERT_NO_FATAL_FAILURE(make_pair(dev, c, c.mode));
    const uint64_t parked_before = core_pins_parked_cycles;
    const uint64_t fast_before = dev_fast_run_cycles;
    const int bursts[] = {1, 7, 40, 333, 1000, 4096, 2};
    for (int round = 0; round < 70; round++) {
        int n = bursts[round % 7];
        viac_quiet_enabled = false;
        core_pins_park_enabled = 0;
        int ran0 = dev[0].run(n);
        viac_quiet_enabled = true;
        core_pins_park_enabled = 1;
        int ran1 = c.tight_loop ? dev_run_cycles(1, n) : dev[1].run(n);
        std::string d = difference(dev[0], dev[1]);
        if (c.mode == 0) d += model_difference(dev[0], dev[1]);
        ASSERT_TRUE(ran0 == ran1 && d.empty())
            << "round " << round << ": cycles " << ran0 << "/" << ran1 << d;
        between_runs(dev, 2, round, c.mode);
    }
    EXPECT_GT(core_pins_parked_cycles - parked_before, 20000u) << "the edges parked";

    if (c.tight_loop && c.loop_takes) {
        EXPECT_GT(dev_fast_run_cycles - fast_before, 5000u) << "the tight loop ran";
    }
}

const park_case cases[] = {
    {.name = "g_tight_loop",
     .type = "dogwood-g",
     .tight_loop = true,
     .loop_takes = true,
     .viac_base = 0xff90,
     .enc_base = 0xffc8},
    {.name = "g_driver",
     .type = "dogwood-g",
     .tight_loop = false,
     .loop_takes = true,
     .viac_base = 0xff90,
     .enc_base = 0xffc8},
    {.name = "q_tight_loop",
     .type = "dogwood-q",
     .tight_loop = true,
     .loop_takes = true,
     .viac_base = 0xffb0,
     .enc_base = 0xffa8},
    // The cycle model drives the bus words between the edges: they park
    // once each edge saw and left the same words two cycles running, and
    // wake inside the core's phases where the words differ.
    {.name = "g_model",
     .type = "dogwood-g",
     .tight_loop = false,
     .loop_takes = false,
     .viac_base = 0xff90,
     .enc_base = 0xffc8,
     .mode = 0},
    {.name = "q_model_run_cycles",
     .type = "dogwood-q",
     .tight_loop = true,
     .loop_takes = false,
     .viac_base = 0xffb0,
     .enc_base = 0xffa8,
     .mode = 0},
};

INSTANTIATE_TEST_SUITE_P(Types, EdgesParked, ::testing::ValuesIn(cases),
                         [](const auto &info) { return std::string(info.param.name); });

// In fast mode 2 the edges do nothing past the first eight cycles: the
// tight loop takes these types then, and must leave what the driver does.
TEST(EdgesFastMode2, TightLoopAgreesWithDriver) {
    for (const park_case &c : cases) {
        if (!c.tight_loop || c.mode != 1) continue;
        SCOPED_TRACE(c.type);
        fsim_device dev[2];
        ASSERT_NO_FATAL_FAILURE(make_pair(dev, c, 2));
        const uint64_t fast_before = dev_fast_run_cycles;
        fsim_compare_rounds(dev[0], dev[1], difference);
        if (c.loop_takes) {
            EXPECT_GT(dev_fast_run_cycles - fast_before, 20000u) << "the tight loop ran";
        }
        dev_delete_all();
    }
}

} // namespace

// A dogwood-g and a dogwood-q in one session, each parking on its own:
// both step cycle by cycle as a session with two running devices does, or
// one runs alone through the tight loop while the other waits.  Their
// programs idle for different stretches, so one device's edges wake while
// the other's stand parked.  Each must agree with a device of its type
// that evaluates every edge.
class EdgesParkedSession : public EdgesParkedBase {};

TEST_F(EdgesParkedSession, TwoTypesSideBySide) {
    struct side {
        const char *type;
        uint32_t viac, enc, idle;
    };
    const side sides[2] = {{"dogwood-g", 0xff90, 0xffc8, 0x180}, {"dogwood-q", 0xffb0, 0xffa8, 0xc0}};
    // 0 and 1 park; 2 and 3 are their references
    fsim_device dev[4];
    for (int i = 0; i < 4; i++) {
        const side &s = sides[i % 2];
        dev[i].dev = i;
        ASSERT_NO_FATAL_FAILURE(dev[i].make(s.type));
        for (const std::string &line : traffic(s.viac, s.enc, s.idle))
            ASSERT_NE(cmd_run_line(i, line.c_str()), 0) << line;
    }
    for (fsim_device &d : dev)
        d.start(0x100);
    auto full_evaluation = [](bool on) {
        viac_quiet_enabled = !on;
        core_pins_park_enabled = on ? 0 : 1;
    };
    int parked_apart = 0, parked_both = 0;
    uint64_t loop_before = dev_fast_run_cycles;
    const int bursts[] = {1, 7, 40, 333, 1000, 2, 4096};
    for (int round = 0; round < 63; round++) {
        const int n = bursts[round % 7], how = round % 3;
        int ran[4] = {0, 0, 0, 0};
        if (how == 0) {
            for (int k = 0; k < n; k++) {
                full_evaluation(true);
                dev_step_cycle(2);
                dev_step_cycle(3);
                full_evaluation(false);
                dev_step_cycle(0);
                dev_step_cycle(1);
                for (int &r : ran)
                    r++;
                const bool g = dev[0].st()->edges.parked, q = dev[1].st()->edges.parked;
                parked_apart += g != q;
                parked_both += g && q;
            }
        } else {
            const int alone = how - 1;
            full_evaluation(true);
            ran[alone + 2] = dev[alone + 2].run(n);
            full_evaluation(false);
            ran[alone] = dev_run_cycles(alone, n);
        }
        for (int i = 0; i < 2; i++) {
            std::string d = difference(dev[i], dev[i + 2]);
            ASSERT_TRUE(ran[i] == ran[i + 2] && d.empty())
                << sides[i].type << " round " << round << ": cycles " << ran[i] << "/"
                << ran[i + 2] << d;
        }
        between_runs(dev, 4, round);
    }
    full_evaluation(false);
    EXPECT_GT(parked_both, 1000) << "both parked at once";
    EXPECT_GT(parked_apart, 100) << "one parked while the other ran its edges";
    EXPECT_GT(dev_fast_run_cycles - loop_before, 1000u) << "the tight loop took parked edges";
}

// A device line that rises while the core runs its phases in one call
// (fast mode 2 past the first cycles, and parked edges) is still heard:
// the one-call step may skip the arbitration only while no line rose.
// Line 2 of dogwood-g enters its fast handler at $4e, which counts in a.
TEST(EdgesDeviceLines, RisingLineInterruptsOneCallCycles) {
    for (uint32_t mode : {2u, 1u}) {
        SCOPED_TRACE(mode);
        fsim_device d;
        ASSERT_NO_FATAL_FAILURE(d.make("dogwood-g"));
        d.st()->sim->fast_mode = mode;
        for (const char *line : {"asm p:$4e inc a", "asm p:$4f nop", "asm p:$100 nop",
                                 "asm p:$101 jmp $100"})
            ASSERT_NE(cmd_run_line(0, line), 0) << line;
        d.set(reg_sr, 0);
        d.set(reg_a, 0, 0, 0);
        d.set(reg_iprp, 1u << 14); // line 2 at level 1
        d.start(0x100);
        d.run(400);
        if (mode == 1) {
            EXPECT_TRUE(d.st()->edges.parked) << "the idle models parked";
        }
        EXPECT_EQ(d.get(reg_a, 0), 0u) << "no request yet";
        pin_group &lines = dev_pin_cur(d.st(), pin_group_dev_lines);
        lines.known |= 0x4;
        lines.levels |= 0x4;
        d.run(40);
        EXPECT_EQ(d.get(reg_a, 0), 1u) << "the rising line's handler ran once";
        d.run(200);
        EXPECT_EQ(d.get(reg_a, 0), 1u) << "a line held high asks no more";
        dev_delete_all();
    }
}
