// The timers and their prescaler on a hand-built device: the TIO waveform,
// flags and requests of each mode tick by tick, the register writes'
// rules, the prescaler's division, damaged private words, and the clock
// rule (a batch of skipped calls leaves exactly what the calls would).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "fake_device.h"
#include "fixture_model.h"
#include "kernel/group_ops.h"
#include "periph/count.h"
#include "periph/timer.h"
#include "vcd_pins.h"

namespace {

// clang-format off
constexpr reg_group timer_groups[] = {
    {.name = "core", .ops = &fixture_empty_ops},
    {.name = "count", .ops = &per_count_ops},
    {.name = "prescaler", .base = 0xff82, .ops = &per_prescaler_ops},
    {.name = "timer0", .pin_group = 0, .pin_mask = 0x800000, .base = 0xff8c, .vector = 0x24, .prio_mask = 0x300, .ops = &per_timer_ops, .suffix = "0", .prio_shift = 8},
    {.name = "timer1", .pin_group = 0, .pin_mask = 0x1000000, .base = 0xff88, .vector = 0x28, .prio_mask = 0x300, .ops = &per_timer_ops, .suffix = "1", .prio_shift = 8},
    {.name = "timer2", .pin_group = 0, .pin_mask = 0x2000000, .base = 0xff84, .vector = 0x2c, .prio_mask = 0x300, .ops = &per_timer_ops, .suffix = "2", .prio_shift = 8},
};
// clang-format on
constexpr int g_count = 1, g_pre = 2, g_t0 = 3;
constexpr uint32_t tio0 = 0x800000;
constexpr pin_iface_config timer_iface = {.enabled = 0, .prescaler_group = g_pre, .bus_words = 80};

// tcsr values
constexpr uint32_t te = tcsr_te, trm = tcsr_trm, tcie = tcsr_tcie, toie = tcsr_toie;
constexpr uint32_t tc(uint32_t mode) {
    return mode << tcsr_tc_shift;
}

class timer_device : public fake_device {
  public:
    timer_device() : fake_device(timer_groups, 6, 2) {
        type.pin_iface = &timer_iface;
        for (int g = 1; g < 6; g++)
            if (per_ops(g)->reset) per_ops(g)->reset(g, per_reset_device, 0);
        irq_levels(3);
    }
    uint32_t *w(int g = g_t0) { return per_state(g); }
    void irq_levels(uint32_t field) {
        for (int g = g_t0; g < 6; g++)
            per_timer_ops.write_x(g, timer_iprp_address, field << 8, 1);
    }
    void program(int g, int r, uint32_t v) { timer_write(g, r, v, 0); }
    // One cycle: every group clocked in order, then the pin copy.
    void cycle() {
        for (int g = 1; g < 6; g++)
            if (per_ops(g)->clock) per_ops(g)->clock(g);
        state.pin_pairs[0].prev = state.pin_pairs[0].cur;
        state.pin_pairs[1].prev = state.pin_pairs[1].cur;
    }
    void input(uint32_t mask, int level) {
        pin_group &p = state.pin_pairs[0].cur;
        p.known |= mask;
        p.levels = level ? (p.levels | mask) : (p.levels & ~mask);
    }
    // TIO as driven: 'L', 'H', or 'z' when not an output.
    char tio(uint32_t mask = tio0) const {
        const pin_group &p = state.pin_pairs[0].cur;
        if (!(p.mode_b & mask)) return 'z';
        return (p.mode_a & mask) ? 'H' : 'L';
    }
};

// Run-length text of a level string: "L8 H10 L10".
std::string runs(const std::string &levels) {
    std::string out;
    for (size_t i = 0; i < levels.size();) {
        size_t j = i;
        while (j < levels.size() && levels[j] == levels[i])
            j++;
        if (!out.empty()) out += ' ';
        out += levels[i] + std::to_string(j - i);
        i = j;
    }
    return out;
}

struct pin_step {
    int cycle; // before this cycle (1-based) the input takes `level`
    int level;
};

struct mode_case {
    const char *name;
    uint32_t tcsr;
    uint32_t tlr, tcpr;
    std::vector<pin_step> input; // TIO input steps, none: the pin is not driven
    int cycles;
    const char *tio;       // run-length TIO after each cycle; null: not checked
    uint32_t tcr;          // tcr after the last cycle
    uint32_t flags;        // TCF and TOF after the last cycle
    int32_t pending;       // irq_pending after the last cycle
};

// A half-rate count: with count clocked first the toggle is high in odd
// cycles, so tick k is cycle 2k-1; the first tick loads tlr.
const mode_case mode_cases[] = {
    // timer: compare at tick 4 (cycle 7); TCF and request, no pin
    {"timer", te | tcie | tc(0), 0, 3, {}, 8, "z8", 3, tcsr_tcf, 0x24},
    // timer, TRM: the counter reloads after each compare
    {"timer_reload", te | trm | tc(0), 0, 3, {}, 16, "z16", 3, tcsr_tcf, -1},
    // overflow 16 ticks after the load of $FFF0: cycle 33
    {"timer_overflow", te | toie | tc(0), 0xfff0, 0x10, {}, 33, "z33", 0, tcsr_tof, 0x26},
    {"timer_before_overflow", te | toie | tc(0), 0xfff0, 0x10, {}, 32, "z32", 0xffff, 0, -1},
    // pulse: a one-tick pulse at each compare (TRM reloads)
    {"pulse", te | trm | tc(1), 0, 2, {}, 14, "L4 H2 L4 H2 L2", 0, tcsr_tcf, -1},
    // pulse, inverted
    {"pulse_inv", te | trm | tcsr_inv | tc(1), 0, 2, {}, 8, "H4 L2 H2", 0, tcsr_tcf, -1},
    // toggle (TRM, tlr 0, tcpr 4): TIO toggles every 5 ticks
    {"toggle", te | trm | tc(2), 0, 4, {}, 38, "L8 H10 L10 H10", 3, tcsr_tcf, -1},
    // toggle without TRM: once per wrap of the counter
    {"toggle_no_reload", te | tc(2), 0, 4, {}, 40, "L8 H32", 19, tcsr_tcf, -1},
    // event counter: rising TIO edges count (the first loads tlr)
    {"events", te | tcie | tc(3), 0, 2, {{1, 0}, {3, 1}, {5, 0}, {7, 1}, {9, 0}, {11, 1}, {13, 0}}, 14,
     "z14", 2, tcsr_tcf, 0x24},
    {"events_short", te | tcie | tc(3), 0, 2, {{1, 0}, {3, 1}, {5, 0}, {7, 1}, {9, 0}}, 14, "z14", 1, 0,
     -1},
    // event counter, INV: falling edges count
    {"events_inv", te | tcsr_inv | tc(3), 0, 1, {{1, 1}, {3, 0}, {5, 1}, {7, 0}}, 10, "z10", 1,
     tcsr_tcf, -1},
    // input width: the high time of a pulse in ticks, into tcr
    {"width", te | tc(4), 0, 0, {{1, 0}, {5, 1}, {25, 0}}, 30, "z30", 9, tcsr_tcf, -1},
    // input period: rising edge to rising edge
    {"period", te | trm | tc(5), 0, 0, {{1, 0}, {5, 1}, {9, 0}, {25, 1}, {29, 0}}, 32, "z32", 9,
     tcsr_tcf, -1},
    // capture: the count at the first falling edge, then stopped
    {"capture", te | tc(6), 0, 0, {{1, 1}, {11, 0}}, 20, "z20", 4, tcsr_tcf, -1},
    // PWM: TIO rises at the compare ($FFFC, tick 5) and falls at the
    // overflow (tick 9); TRM reloads $FFF8 at the next tick
    {"pwm", te | trm | tc(7), 0xfff8, 0xfffc, {}, 40, "L8 H8 L10 H8 L6", 0xfff9, tcsr_tcf | tcsr_tof,
     -1},
    // watchdog pulse: a one-tick pulse at the overflow
    {"watchdog_pulse", te | toie | tc(9), 0xfffd, 0, {}, 12, "L6 H2 L4", 2, tcsr_tof | tcsr_tcf, 0x26},
    // watchdog toggle: TIO toggles at each overflow
    {"watchdog_toggle", te | tc(10), 0xfffe, 0x8000, {}, 12, "L4 H8", 3, tcsr_tof, -1},
};

class TimerModes : public ::testing::TestWithParam<mode_case> {};

TEST_P(TimerModes, WaveformFlagsAndRequests) {
    const mode_case &c = GetParam();
    timer_device d;
    d.program(g_t0, timer_tlr, c.tlr);
    d.program(g_t0, timer_tcpr, c.tcpr);
    d.program(g_t0, timer_tcsr, c.tcsr);
    std::string trace;
    size_t step = 0;
    for (int cyc = 1; cyc <= c.cycles; cyc++) {
        while (step < c.input.size() && c.input[step].cycle == cyc)
            d.input(tio0, c.input[step++].level);
        d.cycle();
        trace += d.tio();
    }
    if (c.tio) {
        EXPECT_EQ(runs(trace), c.tio);
    }
    EXPECT_EQ(d.w()[timer_tcr], c.tcr);
    EXPECT_EQ(d.w()[timer_tcsr] & (tcsr_tcf | tcsr_tof), c.flags);
    EXPECT_EQ(per_timer_ops.irq_pending(g_t0), c.pending);
}

INSTANTIATE_TEST_SUITE_P(Timer, TimerModes, ::testing::ValuesIn(mode_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Timer, FlagsClearOnlyWhenWrittenAsZeroAndAcknowledgeClearsTheirOwn) {
    timer_device d;
    d.program(g_t0, timer_tcpr, 1);
    d.program(g_t0, timer_tlr, 0xffff);
    d.program(g_t0, timer_tcsr, te | tcie | toie);
    for (int i = 0; i < 4; i++)
        d.cycle(); // tick 1 loads $FFFF, tick 2 wraps (TOF), no compare yet
    EXPECT_EQ(d.w()[timer_tcsr] & (tcsr_tcf | tcsr_tof), tcsr_tof);
    EXPECT_EQ(per_timer_ops.irq_pending(g_t0), 0x26);
    d.cycle(); // tick 3: counter 1 = tcpr
    EXPECT_EQ(per_timer_ops.irq_pending(g_t0), 0x24) << "compare before overflow";
    // Writing 1 keeps a set flag; writing 0 clears it and its request.
    d.program(g_t0, timer_tcsr, te | tcie | toie | tcsr_tof);
    EXPECT_EQ(d.w()[timer_tcsr] & (tcsr_tcf | tcsr_tof), tcsr_tof);
    EXPECT_EQ(per_timer_ops.irq_pending(g_t0), 0x26);
    per_timer_ops.irq_ack(g_t0, 0x26);
    EXPECT_EQ(d.w()[timer_tcsr] & tcsr_tof, 0u);
    EXPECT_EQ(per_timer_ops.irq_pending(g_t0), -1);
    per_timer_ops.irq_ack(g_t0, 0x30); // not one of its vectors
    EXPECT_EQ(d.w()[timer_tcsr] & te, te);
}

TEST(Timer, NoRequestWhileTheLevelFieldIsZeroButTheFlagsAreSet) {
    timer_device d;
    d.irq_levels(0);
    d.program(g_t0, timer_tcpr, 1);
    d.program(g_t0, timer_tlr, 0xffff);
    d.program(g_t0, timer_tcsr, te | tcie | toie);
    for (int i = 0; i < 6; i++)
        d.cycle();
    EXPECT_EQ(d.w()[timer_tcsr] & (tcsr_tcf | tcsr_tof), tcsr_tcf | tcsr_tof);
    EXPECT_EQ(per_timer_ops.irq_pending(g_t0), -1);
    d.irq_levels(2);
    EXPECT_EQ(per_timer_ops.irq_pending(g_t0), 0x24);
}

TEST(Timer, AddressesDecodeAsTheProgramSeesThem) {
    timer_device d;
    const periph_ops &ops = per_timer_ops;
    ops.write_x(g_t0, 0xff8c, 0x1234, 1); // tcr: not program-writable
    ops.write_x(g_t0, 0xff8d, 0x55, 1);   // tcpr
    ops.write_x(g_t0, 0xff8e, 0x66, 1);   // tlr
    EXPECT_EQ(d.w()[timer_tcr], 0u);
    EXPECT_EQ(d.w()[timer_tcpr], 0x55u);
    EXPECT_EQ(d.w()[timer_tlr], 0x66u);
    uint32_t v = 0;
    ops.read_x(g_t0, 0xff8e, &v, 1); // tlr is not readable
    EXPECT_EQ(v, 0u);
    ops.read_x(g_t0, 0xff8d, &v, 1);
    EXPECT_EQ(v, 0x55u);
    // The debugger writes tcr, and with it the counter.
    uint32_t value[3] = {0x4321, 0, 0};
    ops.set_reg(g_t0, timer_tcr, value);
    EXPECT_EQ(d.w()[timer_tcr], 0x4321u);
    EXPECT_EQ(d.w()[timer_counter], 0x4321u);
}

TEST(Timer, DebuggerWriteWithTeRestartsARunningTimer) {
    timer_device d;
    d.program(g_t0, timer_tcpr, 0x100);
    d.program(g_t0, timer_tcsr, te);
    for (int i = 0; i < 10; i++)
        d.cycle();
    EXPECT_EQ(d.w()[timer_tcr], 4u);
    d.program(g_t0, timer_tcsr, te); // the program's write keeps it running
    d.cycle();
    EXPECT_EQ(d.w()[timer_tcr], 5u);
    uint32_t value[3] = {te, 0, 0};
    per_timer_ops.set_reg(g_t0, timer_tcsr, value);
    EXPECT_EQ(d.w()[timer_tcr], 0u);
    EXPECT_EQ(d.w()[timer_load], 1u);
}

TEST(Timer, GeneralPurposePinAndDiReadBack) {
    timer_device d;
    d.program(g_t0, timer_tcsr, tcsr_dir | tcsr_do);
    EXPECT_EQ(d.tio(), 'H');
    d.program(g_t0, timer_tcsr, tcsr_dir);
    EXPECT_EQ(d.tio(), 'L');
    // As an input DI follows the pin (clocked even while the timer is off).
    d.program(g_t0, timer_tcsr, 0);
    d.input(tio0, 1);
    d.cycle();
    EXPECT_EQ(d.w()[timer_tcsr] & tcsr_di, tcsr_di);
    d.program(g_t0, timer_tcsr, 0); // DI is read-only
    EXPECT_EQ(d.w()[timer_tcsr] & tcsr_di, tcsr_di);
}

TEST(Timer, ResetReleasesThePinAndClearsEverything) {
    timer_device d;
    d.program(g_t0, timer_tlr, 7);
    d.program(g_t0, timer_tcsr, te | trm | tc(2));
    for (int i = 0; i < 9; i++)
        d.cycle();
    per_timer_ops.reset(g_t0, per_reset_device, 0);
    EXPECT_EQ(d.tio(), 'z');
    for (int i = 0; i < timer_state_words; i++)
        EXPECT_EQ(d.w()[i], 0u) << "word " << i;
    EXPECT_EQ(per_io_word(g_t0), 0x26u);
}

TEST(Prescaler, OneTickEveryPlPlusOneSourceEvents) {
    // tcpr 3 with TRM: a compare every 4 ticks; with PCE every tick is
    // PL + 1 toggle highs.
    for (uint32_t pl : {0u, 3u}) {
        SCOPED_TRACE(pl);
        timer_device d;
        d.program(g_t0, timer_tcpr, 3);
        per_prescaler_ops.write_x(g_pre, 0xff83, pl, 1);
        EXPECT_EQ(d.w(g_pre)[prescaler_tpcr], pl) << "tplr loads tpcr";
        d.program(g_t0, timer_tcsr, te | trm | tcsr_pce | tc(2));
        std::string trace;
        for (int i = 0; i < int(40 * (pl + 1)); i++) {
            d.cycle();
            trace += d.tio();
        }
        // tplr loads tpcr with PL, so the first tick comes PL + 1 highs
        // after the start, as every later one does.
        std::string want = pl == 0 ? "L6 H8 L8 H8 L8" : "L30 H32 L32 H32 L32";
        EXPECT_EQ(runs(trace).substr(0, want.size()), want);
    }
}

TEST(Prescaler, CountsATimersPinAndStopsWithoutUsers) {
    timer_device d;
    per_prescaler_ops.write_x(g_pre, 0xff83, (2u << 14) | 1, 1); // PS 2: TIO of timer1, PL 1
    d.program(g_t0, timer_tcpr, 1);
    d.program(g_t0, timer_tcsr, te | tcsr_pce | tc(0));
    // Rising edges of timer1's pin: each second one ticks.
    int ticks_seen = 0;
    for (int i = 0; i < 12; i++) {
        d.input(0x1000000, i & 1);
        d.cycle();
        if (d.w()[timer_tcr] != 0 || d.w()[timer_load] == 0) ticks_seen = 1;
    }
    EXPECT_EQ(ticks_seen, 1);
    EXPECT_EQ(d.w()[timer_tcsr] & tcsr_tcf, tcsr_tcf) << "six edges: three ticks";
    d.program(g_t0, timer_tcsr, 0);
    d.cycle();
    EXPECT_EQ(d.w(g_pre)[prescaler_tpcr], 0u) << "no timer uses it: held at 0";
}

TEST(Timer, DamagedPrivateWordsNeitherCrashNorIndexOutside) {
    std::mt19937 rng(30);
    for (int round = 0; round < 300; round++) {
        timer_device d;
        for (int g = g_pre; g < 6; g++)
            for (uint32_t i = 0; i < per_ops(g)->state_words; i++)
                d.w(g)[i] = rng() % 4 == 0 ? rng() % 16 : rng();
        for (int i = 0; i < 40; i++) {
            d.input(tio0, (rng() >> 5) & 1);
            d.cycle();
            for (int g = g_t0; g < 6; g++) {
                per_timer_ops.irq_pending(g);
                per_timer_ops.clock_idle(g);
            }
            per_prescaler_ops.clock_idle(g_pre);
        }
        per_timer_ops.irq_ack(g_t0, 0x24);
        per_timer_ops.irq_ack(g_t0, 0x26);
    }
}

// An independent measure of the waveforms: TIO written as a timed pin
// output file, turned into a VCD file and measured by sigrok-cli's
// decoders.
std::vector<std::string> measured(uint32_t tlr, uint32_t tcpr, uint32_t tcsr, int cycles,
                                  const char *decoder, const char *annotations) {
    timer_device d;
    d.program(g_t0, timer_tlr, tlr);
    d.program(g_t0, timer_tcpr, tcpr);
    d.program(g_t0, timer_tcsr, tcsr);
    auto dir = std::filesystem::temp_directory_path();
    std::string base = (dir / ("timer_vcd_" + std::to_string(getpid()))).string();
    {
        std::ofstream timed(base + ".io");
        char last = 0;
        for (int cyc = 1; cyc <= cycles; cyc++) {
            d.cycle();
            if (d.tio() != last) timed << cyc << ' ' << (last = d.tio()) << '\n';
        }
    }
    std::vector<vcd_signal> pins;
    std::vector<std::string> out;
    if (!vcd_read_timed(base + ".io", {"tio0"}, pins) ||
        !vcd_write(base + ".vcd", pins, uint64_t(cycles)))
        out.push_back("the VCD file was not written");
    else
        out = vcd_decode(base + ".vcd", decoder, annotations);
    std::filesystem::remove(base + ".io");
    std::filesystem::remove(base + ".vcd");
    return out;
}

TEST(TimerWaveform, PwmDutyCycleAndPeriodAgreeWithSigrok) {
    // tlr $FFF0: the period is the load tick and 16 counts, 17 ticks (340
    // ns at 10 ns a cycle); TIO is high from the compare at $FFFC to the
    // overflow, 4 ticks: 4/17 of the period.
    auto duty = measured(0xfff0, 0xfffc, te | trm | tc(7), 400, "pwm:data=tio0", "pwm=duty-cycle");
    ASSERT_GE(duty.size(), 3u) << (duty.empty() ? "" : duty[0]);
    for (const std::string &d : duty)
        EXPECT_EQ(d, "23.529412%");
    auto period = measured(0xfff0, 0xfffc, te | trm | tc(7), 400, "pwm:data=tio0", "pwm=period");
    ASSERT_GE(period.size(), 3u);
    for (const std::string &p : period)
        EXPECT_EQ(p, "340.0 ns");
}

TEST(TimerWaveform, TogglePeriodAgreesWithSigrok) {
    // TC 2 with TRM, tlr 0, tcpr 4: a level every 5 ticks, 100 ns.
    auto times = measured(0, 4, te | trm | tc(2), 200, "timing:data=tio0", "timing=time");
    ASSERT_GE(times.size(), 5u) << (times.empty() ? "" : times[0]);
    for (size_t i = 1; i < times.size(); i++) // the first starts at the file's start
        EXPECT_EQ(times[i].substr(0, 11), "100.000 ns ") << i;
}

// The clock rule: from random running states, skipping as many calls as
// clock_idle allows (fewer, or one more) leaves every word, flag and pin as
// the calls would have.
TEST(ClockRuleTimer, SkippedCallsLeaveWhatTheCallsWould) {
    std::mt19937 rng(3030);
    auto setup = [&](timer_device &d, uint32_t seed) {
        std::mt19937 r(seed);
        static constexpr uint32_t modes[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10};
        d.state.sim->toggle = r() & 1;
        per_prescaler_ops.write_x(g_pre, 0xff83, r() % 4, 1);
        for (int g = g_t0; g < 6; g++) {
            uint32_t mode = modes[r() % 10];
            d.program(g, timer_tlr, r() % 3 ? r() & 0xffff : 0xfff0 + r() % 16);
            d.program(g, timer_tcpr, r() % 40);
            uint32_t tcsr = te | tc(mode) | (r() % 2 ? trm : 0) | (r() % 2 ? tcie | toie : 0) |
                            (r() % 4 == 0 ? tcsr_pce : 0) | (r() % 4 == 0 ? tcsr_inv : 0);
            d.program(g, timer_tcsr, tcsr);
        }
        int warm = int(r() % 60);
        for (int i = 0; i < warm; i++)
            d.cycle();
    };
    auto snapshot = [](timer_device &d) {
        std::vector<uint32_t> s;
        for (int g = g_count; g < 6; g++)
            for (uint32_t i = 0; i < per_ops(g)->state_words; i++)
                s.push_back(d.w(g)[i]);
        for (int g = g_count; g < 6; g++)
            for (uint32_t r = 0; r < per_ops(g)->reg_count; r++)
                s.push_back(per_reg_flags(g)[r] & per_flag_changed);
        const pin_group &p = d.state.pin_pairs[0].cur;
        s.insert(s.end(), {p.mode_a, p.mode_b, d.state.sim->toggle});
        return s;
    };
    int skipped_total = 0;
    for (int round = 0; round < 400; round++) {
        uint32_t seed = rng();
        timer_device a;
        setup(a, seed);
        uint32_t idle = per_clock_idle;
        for (int g = g_count; g < 6; g++)
            idle = std::min(idle, per_ops(g)->clock_idle(g));
        // Mostly within the countdown; sometimes one call beyond it, as
        // when the cycle of a program access that changed a model is paid
        // after the access.
        uint32_t n = std::min<uint32_t>(idle, 1 + rng() % 3000);
        if (n == 0 || rng() % 4 == 0)
            n++;
        else if (rng() % 3 == 0)
            n = 1 + rng() % n;
        std::vector<uint32_t> want;
        {
            timer_device b;
            setup(b, seed);
            for (uint32_t i = 0; i < n; i++)
                b.cycle();
            want = snapshot(b);
        }
        for (int g = g_count; g < 6; g++)
            per_ops(g)->clock_skip(g, n);
        ASSERT_EQ(snapshot(a), want) << "seed " << seed << " calls " << n;
        skipped_total += int(n);
    }
    EXPECT_GT(skipped_total, 100000);
}

// A stopped timer's missed calls, which it skips at once when its input
// stays: DI follows an input that moved (of either sense) as the calls
// would make it follow, and nothing else moves.
TEST(ClockRuleTimer, AStoppedTimerCatchesUpWithItsInput) {
    auto words = [](timer_device &d) {
        std::vector<uint32_t> s(d.w(), d.w() + per_timer_ops.state_words);
        const pin_group &p = d.state.pin_pairs[0].cur;
        s.insert(s.end(), {p.mode_a, p.mode_b});
        return s;
    };
    for (uint32_t tcsr : {0u, tcsr_inv})
        for (int level : {-1, 0, 1}) {
            SCOPED_TRACE("tcsr " + std::to_string(tcsr) + " input " + std::to_string(level));
            auto setup = [&](timer_device &d) {
                d.program(g_t0, timer_tcsr, tcsr);
                d.cycle();
                if (level >= 0) d.input(tio0, level);
            };
            timer_device a;
            setup(a);
            std::vector<uint32_t> want;
            {
                timer_device b;
                setup(b);
                for (int i = 0; i < 7; i++)
                    b.cycle();
                want = words(b);
            }
            per_timer_ops.clock_skip(g_t0, 7);
            EXPECT_EQ(words(a), want);
        }
}

} // namespace
