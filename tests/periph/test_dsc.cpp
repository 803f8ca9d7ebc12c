// The dsc serial link on a hand-built device whose txd pin is looped back
// into rxd: the bring-up after reset, the frame timing of each rate, the
// messages of both masters on the wire (read back by a small Manchester
// decoder of its own) and in the receive registers, the register paths,
// the controller's input values, damaged private words and the clock rule.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "kernel/dexp.h"
#include "fake_device.h"
#include "fixture_model.h"
#include "kernel/dev_access.h"
#include "kernel/dev_step.h"
#include "kernel/group_ops.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "kernel/iof.h"
#include "periph/dsc.h"
#include "platform/headless.h"
#include "vcd_pins.h"

namespace {

// clang-format off
constexpr reg_group dsc_groups[] = {
    {.name = "core", .ops = &fixture_empty_ops},
    {.name = "dsc", .pin_group = 1, .pin_mask = 0x3f, .base = 0xffe8, .vector = 0x24, .prio_mask = 0x30, .ops = &per_dsc_ops, .prio_shift = 4},
};
// clang-format on
constexpr int g = 1;

// One frame and its events, in cycles, for each rate.
struct rate_case {
    uint32_t ctrl3; // FBRMDIS or not
    uint32_t ctrl1; // full-rate bit clock or not
    uint32_t frame, sync, strobe, half_bit;
};
constexpr rate_case rate_cases[] = {
    {.ctrl3 = 0, .ctrl1 = 0, .frame = 6528, .sync = 4804, .strobe = 678, .half_bit = 204},
    {.ctrl3 = 0, .ctrl1 = 1, .frame = 6528, .sync = 4804, .strobe = 678, .half_bit = 51},
    {.ctrl3 = dsc_ctrl3_fbrmdis, .ctrl1 = 0, .frame = 4096, .sync = 3014, .strobe = 425, .half_bit = 128},
    {.ctrl3 = dsc_ctrl3_fbrmdis, .ctrl1 = 1, .frame = 4096, .sync = 3014, .strobe = 425, .half_bit = 32},
};

class dsc_device : public fake_device {
  public:
    explicit dsc_device(bool loop = true) : fake_device(dsc_groups, 2, 2), loop_(loop) {
        per_dsc_ops.reset(g, per_reset_device, 0);
    }
    uint32_t *w() { return per_state(g); }
    pin_group &pins() { return state.pin_pairs[1].cur; }
    bool level(uint32_t pin) { return (pins().mode_a & pin) != 0; }
    // One cycle: the clock, then what a pin link "input rxd txd" gives the
    // next cycle, then the pin copy.
    void cycle() {
        per_dsc_ops.clock(g);
        cycles++;
        if (loop_ && (pins().mode_b & dsc_pin_txd)) {
            pins().levels = level(dsc_pin_txd) ? pins().levels | dsc_pin_rxd
                                               : pins().levels & ~dsc_pin_rxd;
            pins().known |= dsc_pin_rxd;
        }
        state.pin_pairs[1].prev = state.pin_pairs[1].cur;
        if (!record) return;
        txd.push_back(level(dsc_pin_txd) ? '1' : '0');
        adi.push_back(level(dsc_pin_adi) ? 'H' : 'L');
    }
    void run(uint32_t n) {
        for (uint32_t i = 0; i < n; i++)
            cycle();
    }
    // A write of the controller as its input file delivers it.
    void controller(uint32_t address, uint32_t data) {
        dexp_value v{};
        v.mid = address;
        v.ext = data;
        v.flags = dsc_value_ctrl;
        dsc_input_value(g, &v);
    }
    // After reset: the countdown, then the controller lets the link run.
    void bring_up(uint32_t ctrl3 = 0, uint32_t ctrl1 = 1) {
        run(dsc_reset_cycles);
        controller(8, ctrl1);
        controller(0, ctrl3);
        controller(0xa, 0);
    }
    uint32_t reg(int r) {
        uint32_t v[3] = {};
        per_dsc_ops.get_reg(g, r, v);
        return v[0];
    }
    void program(uint32_t offset, uint32_t value) { per_dsc_ops.write_x(g, 0xffe8 + offset, value, 1); }
    uint32_t program_read(uint32_t offset) {
        uint32_t v = 0;
        per_dsc_ops.read_x(g, 0xffe8 + offset, &v, 1);
        return v;
    }
    // Cycles until the transmitter is idle again, at most `limit`.
    void until_sent(uint32_t limit = 100000) {
        for (uint32_t i = 0; i < limit && !(w()[dsc_tx_state] == dsc_tx_idle &&
                                              !w()[dsc_tx_request] && i > 0);
             i++)
            cycle();
    }
    uint64_t cycles = 0;
    bool record = false;
    std::string txd; // txd after each recorded cycle
    std::string adi; // and adi

  private:
    bool loop_;
};

// The Manchester decoder of the check: txd sampled once per cycle and the
// half-bit length give runs of one, two or three half-bits; after the
// preamble 000111 every bit is a pair (inverse, bit).  Returns the
// messages' 60 bits each as the 28-bit and 32-bit words.
struct decoded_message {
    uint32_t first, second;
};
std::vector<decoded_message> manchester_decode(const std::string &line, uint32_t half) {
    std::string halves;
    for (size_t i = 0; i < line.size();) {
        size_t j = i;
        while (j < line.size() && line[j] == line[i])
            j++;
        halves.append((j - i + half / 2) / half, line[i]);
        i = j;
    }
    std::vector<decoded_message> out;
    for (size_t p = halves.find("000111"); p != std::string::npos; p = halves.find("000111", p + 1)) {
        size_t q = p + 6;
        if (q + 2 * 61 > halves.size()) break;
        uint64_t bits = 0;
        bool valid = true;
        for (int b = 0; b < 61; b++, q += 2) {
            valid = valid && halves[q] != halves[q + 1];
            bits = bits << 1 | uint64_t(halves[q + 1] - '0');
        }
        if (valid && !(bits >> 60)) out.push_back({uint32_t(bits >> 32), uint32_t(bits)});
    }
    return out;
}

TEST(Dsc, ResetValuesAndTheCountdownBringTheLinkUpTenCyclesLater) {
    dsc_device d;
    // From zero: the bits a reset sets, RSTS included.
    EXPECT_EQ(d.reg(dsc_ctrl3), 0xb2u); // RST, DSCBUS, USEN, FBRMDIS
    EXPECT_EQ(d.reg(dsc_stat0), 0x81u); // RSTS, TXI
    EXPECT_EQ(d.reg(dsc_ctrl0), 0xe7u);
    // From every writable bit set: the bits it clears.
    for (int r = 0; r < dsc_reg_count; r++)
        d.w()[r] = dsc_regs[r].writable;
    per_dsc_ops.reset(g, per_reset_device, 0);
    const uint32_t want[dsc_reg_count] = {0xf03f, 0, 0xffff, 0xffff, 0x3f, 0xffff, 0xffff, 0xffff,
                                          0xb2,   0, 0,      0xe1,   0,    0xe7,   0x7f,   0xffff,
                                          0xffff, 0xffff};
    for (int r = 0; r < dsc_reg_count; r++)
        EXPECT_EQ(d.reg(r), want[r]) << dsc_regs[r].name;
    EXPECT_TRUE(per_reg_flags(g)[dsc_ctrl0] & per_flag_changed);
    EXPECT_TRUE(d.level(dsc_pin_ldi));
    for (int i = 1; i < 10; i++) {
        d.cycle();
        ASSERT_FALSE(per_io_word(g) & per_io_accept) << "cycle " << i;
    }
    d.cycle();
    EXPECT_TRUE(per_io_word(g) & per_io_accept);
    EXPECT_EQ(d.reg(dsc_ctrl3), 0xb2u);
    // Held by RST and DSCBUS, the link keeps still.
    d.run(10000);
    EXPECT_EQ(d.w()[dsc_frame_count], 0u);
    EXPECT_FALSE(d.level(dsc_pin_afs));
}

TEST(Dsc, AControllerResetBringsTheLinkBackAfterTenCycles) {
    dsc_device d;
    d.bring_up();
    d.run(100);
    per_io_set_accept(g, false);
    d.controller(0, dsc_ctrl3_rst);
    for (int i = 1; i < 10; i++) {
        d.cycle();
        ASSERT_FALSE(per_io_word(g) & per_io_accept) << "cycle " << i;
    }
    d.cycle();
    EXPECT_TRUE(per_io_word(g) & per_io_accept);
    EXPECT_EQ(d.reg(dsc_ctrl3), dsc_ctrl3_rst | dsc_ctrl3_dscbus | dsc_ctrl3_usen);
    EXPECT_EQ(d.w()[dsc_frame_len], 0u);
}

class DscRates : public ::testing::TestWithParam<rate_case> {};

// Two frames of pins: the strobe (with the time-slot request) and the frame
// sync 8 cycles each at their places, the bit clock at its half-bit rate.
TEST_P(DscRates, FrameSyncStrobeAndBitClock) {
    const rate_case &c = GetParam();
    dsc_device d;
    d.bring_up(c.ctrl3, c.ctrl1);
    std::vector<uint64_t> ldi_fall, ldi_rise, afs_rise, afs_fall, dclk_change, requests;
    bool ldi = true, afs = false, dclk = false;
    for (uint32_t i = 0; i < 2 * c.frame + 1; i++) {
        d.cycle();
        if (d.level(dsc_pin_ldi) != ldi) (ldi ? ldi_fall : ldi_rise).push_back(d.cycles);
        if (d.level(dsc_pin_afs) != afs) (afs ? afs_fall : afs_rise).push_back(d.cycles);
        if (d.level(dsc_pin_dclk) != dclk) dclk_change.push_back(d.cycles);
        ldi = d.level(dsc_pin_ldi);
        afs = d.level(dsc_pin_afs);
        dclk = d.level(dsc_pin_dclk);
        if (per_dsc_ops.irq_pending(g) == 0x24) {
            requests.push_back(d.cycles);
            per_dsc_ops.irq_ack(g, 0x25);
        }
    }
    // The first running cycle starts the frame (cycle 11 here, count 1).
    const uint64_t start = dsc_reset_cycles + 1;
    ASSERT_EQ(ldi_fall.size(), 2u);
    EXPECT_EQ(ldi_fall[0], start + c.strobe - 1);
    EXPECT_EQ(ldi_fall[1] - ldi_fall[0], c.frame);
    EXPECT_EQ(ldi_rise[0] - ldi_fall[0], 8u);
    EXPECT_EQ(requests, ldi_fall);
    ASSERT_EQ(afs_rise.size(), 2u);
    EXPECT_EQ(afs_rise[0], start + c.sync - 1);
    EXPECT_EQ(afs_rise[1] - afs_rise[0], c.frame);
    EXPECT_EQ(afs_fall[0] - afs_rise[0], 8u);
    ASSERT_GT(dclk_change.size(), 4u);
    for (size_t i = 1; i < dclk_change.size(); i++)
        ASSERT_EQ(dclk_change[i] - dclk_change[i - 1], c.half_bit) << i;
    EXPECT_EQ(d.reg(dsc_drxh) & dsc_drxh_slow, c.ctrl1 ? 0u : dsc_drxh_slow);
}

INSTANTIATE_TEST_SUITE_P(Dsc, DscRates, ::testing::ValuesIn(rate_cases));

// A message of either master with each header type: the line carries the
// words sent, and the router delivers it by its type.
struct route_case {
    bool from_dsp;
    uint32_t header; // type in bits 5-3, address in bits 2-0
    bool to_dsp;
};
constexpr route_case route_cases[] = {
    {.from_dsp = true, .header = 0x0d, .to_dsp = true},   // type 1
    {.from_dsp = true, .header = 0x16, .to_dsp = true},   // type 2
    {.from_dsp = true, .header = 0x3b, .to_dsp = false},  // type 7
    {.from_dsp = false, .header = 0x05, .to_dsp = false}, // type 0
    {.from_dsp = false, .header = 0x1f, .to_dsp = false}, // type 3
    {.from_dsp = false, .header = 0x11, .to_dsp = true},  // type 2
};

class DscRoutes : public ::testing::TestWithParam<route_case> {};

TEST_P(DscRoutes, LoopedBackMessagesLandByTheirType) {
    const route_case &c = GetParam();
    dsc_device d;
    d.bring_up();
    d.run(7000); // frame 0 passes idle
    d.record = true;
    const uint32_t data[3] = {0xa5c3, 0x1234, 0xfedc};
    if (c.from_dsp) {
        d.program(5, data[0]);
        d.program(6, data[1]);
        d.program(7, data[2]);
        d.program(4, c.header);
    } else {
        d.controller(0xc, c.header);
        d.controller(0xe, data[0]);
        d.controller(0x10, data[1]);
        d.controller(0x12, data[2]);
    }
    if (!c.from_dsp) {
        EXPECT_EQ(d.reg(dsc_stat0) & dsc_stat0_txi, 0u) << "cleared by data0";
    }
    d.until_sent();
    d.run(400); // the receiver is a half-bit behind
    auto got = manchester_decode(d.txd, 51);
    ASSERT_EQ(got.size(), 1u) << d.txd.size();
    // Frame 0's strobe passed; this is the first message: frame 0, slot 0.
    EXPECT_EQ(got[0].first, (c.header << 16) | data[0]);
    EXPECT_EQ(got[0].second, (data[1] << 16) | data[2]);
    if (c.to_dsp) {
        EXPECT_EQ(d.reg(dsc_drxh) & 0x3f, c.header);
        EXPECT_EQ(d.reg(dsc_drd0), data[0]);
        EXPECT_EQ(d.reg(dsc_drd1), data[1]);
        EXPECT_EQ(d.reg(dsc_drd2), data[2]);
    } else {
        EXPECT_EQ(d.reg(dsc_head) & 0x3f, c.header);
        EXPECT_EQ(d.reg(dsc_data2), data[0]);
        EXPECT_EQ(d.reg(dsc_data1), data[1]);
        EXPECT_EQ(d.reg(dsc_data0), data[2]);
    }
    // The controller hears of its own messages sent and of the messages
    // it receives: a 3-cycle pulse each.
    size_t pulses = 0;
    for (size_t p = d.adi.find("LHHHL"); p != std::string::npos; p = d.adi.find("LHHHL", p + 1))
        pulses++;
    EXPECT_EQ(d.adi.find("HHHH"), std::string::npos);
    EXPECT_EQ(pulses, size_t(!c.from_dsp) + size_t(!c.to_dsp));
    EXPECT_EQ(d.reg(dsc_stat0) & dsc_stat0_txi, dsc_stat0_txi);
}

INSTANTIATE_TEST_SUITE_P(Dsc, DscRoutes, ::testing::ValuesIn(route_cases));

// At the slow bit clock a message spans four frames: the frame starts
// during the controller's message leave its words alone.
TEST(Dsc, ADspRequestWaitsForTheControllersMessageAndCountsTheSlot) {
    dsc_device d;
    d.bring_up(0, 0);
    d.run(7000);
    d.record = true;
    d.controller(0xc, 0x05);
    d.controller(0xe, 0x1111);
    d.controller(0x10, 0x2222);
    d.controller(0x12, 0x3333);
    // Into the next frame: the controller's message is going out.
    while (d.w()[dsc_tx_state] == dsc_tx_idle)
        d.cycle();
    d.run(1000);
    d.program(5, 0x4444);
    d.program(6, 0x5555);
    d.program(7, 0x6666);
    d.program(4, 0x0a);
    d.until_sent();
    d.run(500); // the last half-bit
    auto got = manchester_decode(d.txd, 204);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].first, 0x00051111u);
    EXPECT_EQ(got[0].second, 0x22223333u);
    EXPECT_EQ(got[1].first, (0u << 25) | (1u << 22) | 0x000a4444u) << "frame 0, slot 1";
    EXPECT_EQ(got[1].second, 0x55556666u);
}

TEST(Dsc, ReadingDrxhClearsTheHeaderButNotTheRateBit) {
    dsc_device d;
    d.bring_up(0, 0);
    d.run(2);
    d.program(0, 0xb03f);
    EXPECT_EQ(d.program_read(0), 0xb03fu);
    EXPECT_EQ(d.program_read(0), 0x3000u);
    EXPECT_EQ(d.reg(dsc_drxh), 0x3000u);
}

TEST(Dsc, ProgramWritesRequestButDebuggerWritesDoNot) {
    dsc_device d;
    uint32_t v[3] = {0x3f, 0, 0};
    per_dsc_ops.set_reg(g, dsc_dtxh, v);
    per_dsc_ops.set_reg(g, dsc_data0, v);
    EXPECT_EQ(d.w()[dsc_tx_request], 0u);
    d.program(4, 0x40); // nothing of it in the writable bits
    EXPECT_EQ(d.w()[dsc_tx_request], 0u);
    d.program(4, 0x41);
    EXPECT_EQ(d.w()[dsc_tx_request], dsc_req_dsp);
    EXPECT_EQ(d.reg(dsc_dtxh), 1u);
    // 16-bit views of drxh, drd2, dtxh and dtd2; the others as stored.
    d.w()[dsc_dtd2] = 0x123456;
    d.w()[dsc_dtd1] = 0x123456;
    EXPECT_EQ(d.reg(dsc_dtd2), 0x3456u);
    EXPECT_EQ(d.reg(dsc_dtd1), 0x123456u);
    // Controller registers have no DSP address.
    EXPECT_EQ(d.program_read(8), 0u);
    d.program(8, 0);
    EXPECT_EQ(d.reg(dsc_ctrl3), 0xb2u);
}

TEST(Dsc, ControllerValues) {
    struct parse_case {
        const char *text;
        int taken;
        uint32_t address, data;
    };
    const parse_case cases[] = {
        {"x12_00c1", 1, 0x12, 0xc1},
        {"arm:X0a_FFff", 1, 0xa, 0xffff},
        {"x1_123456789", 1, 1, 0x23456789}, // overflow: the first digits go
        {"xq_12z", 1, 0, 0x12},
        {"x_", 1, 0, 0},
        {"12_34", 0, 0, 0},
        {"x1234", 0, 0, 0},
        {"", 0, 0, 0},
    };
    for (const parse_case &c : cases) {
        iof_file f{};
        f.value.low = 77;
        EXPECT_EQ(dsc_parse_value(c.text, &f), c.taken) << c.text;
        if (!c.taken) continue;
        EXPECT_EQ(f.value.mid, c.address) << c.text;
        EXPECT_EQ(f.value.ext, c.data) << c.text;
        EXPECT_EQ(f.value.flags, dsc_value_ctrl) << c.text;
    }
    dsc_device d;
    struct input_case {
        uint32_t address, flags;
        int reg; // -1: ignored
    };
    const input_case inputs[] = {
        {0x4, dsc_value_ctrl, dsc_ctrl2}, {0x12, dsc_value_ctrl, dsc_data0},
        {0x3, dsc_value_ctrl, -1},        {0x14, dsc_value_ctrl, -1},
        {0x10, 0x100, -1},
    };
    for (const input_case &c : inputs) {
        std::vector<uint32_t> before(d.w(), d.w() + dsc_reg_count);
        dexp_value v{};
        v.mid = c.address;
        v.ext = 0xffff;
        v.flags = c.flags;
        dsc_input_value(g, &v);
        EXPECT_FALSE(v.flags & dsc_value_ctrl) << "a value is taken once";
        for (int r = 0; r < dsc_reg_count; r++) {
            if (r == dsc_stat0) continue; // a data0 write clears TXI
            EXPECT_EQ(d.w()[r], r == c.reg ? dsc_regs[r].writable : before[r])
                << c.address << " reg " << r;
        }
    }
}

TEST(Dsc, DamagedPrivateWordsNeitherCrashNorIndexOutside) {
    std::mt19937 rng(36);
    for (int round = 0; round < 300; round++) {
        dsc_device d;
        for (int i = 0; i < dsc_state_words; i++)
            d.w()[i] = rng() % 3 == 0 ? rng() % 140 : rng();
        if (round % 2) { // running
            d.w()[dsc_ctrl3] &= ~0xa0u;
            d.w()[dsc_ctrl0] = 0;
        }
        for (int i = 0; i < 300; i++) {
            d.cycle();
            per_dsc_ops.irq_pending(g);
            per_dsc_ops.clock_idle(g);
        }
        per_dsc_ops.clock_skip(g, 1000);
        per_dsc_ops.irq_ack(g, 0x24);
        d.program_read(0);
    }
}

// The clock rule: from running states, skipping as many calls as
// clock_idle allows (sometimes fewer, sometimes one more) leaves every
// word, flag and pin as the calls would have.
TEST(ClockRuleDsc, SkippedCallsLeaveWhatTheCallsWould) {
    std::mt19937 rng(3636);
    auto setup = [](dsc_device &d, uint32_t seed) {
        std::mt19937 r(seed);
        const rate_case &c = rate_cases[r() % 4];
        d.bring_up(c.ctrl3, c.ctrl1);
        if (r() % 5 == 0) d.controller(0xa, dsc_ctrl0_dscclk); // held
        if (r() % 2) d.program(4, 0x0d);
        if (r() % 2) d.controller(0x12, 0x55);
        d.run(r() % 20000);
        if (r() % 3 == 0) d.controller(8, r() & 1); // rate change in mid-frame
    };
    auto snapshot = [](dsc_device &d) {
        std::vector<uint32_t> s(d.w(), d.w() + dsc_state_words);
        for (int r = 0; r < dsc_reg_count; r++)
            s.push_back(per_reg_flags(g)[r] & per_flag_changed);
        s.insert(s.end(), {d.pins().mode_a, d.pins().mode_b, per_io_word(g)});
        return s;
    };
    uint64_t skipped = 0;
    for (int round = 0; round < 150; round++) {
        uint32_t seed = rng();
        dsc_device a(false);
        setup(a, seed);
        uint32_t idle = per_dsc_ops.clock_idle(g);
        uint32_t n = std::min<uint32_t>(idle, 1 + rng() % 3000);
        if (n == 0 || rng() % 4 == 0)
            n++;
        else if (rng() % 3 == 0)
            n = 1 + rng() % n;
        std::vector<uint32_t> want;
        {
            dsc_device b(false);
            setup(b, seed);
            b.run(n);
            want = snapshot(b);
        }
        per_dsc_ops.clock_skip(g, n);
        ASSERT_EQ(snapshot(a), want) << "seed " << seed << " calls " << n;
        skipped += n;
    }
    EXPECT_GT(skipped, 5000u);
}

// The whole device: the controller's timed file brings the link up and
// sends a message, the DSP program sends one, the pin link loops txd back
// into rxd, and the timed output file of txd decodes to the words sent.
TEST(DscDevice, TimedTxdOutputDecodesToTheWordsSent) {
    headless_install(false);
    const std::string base = testing::TempDir() + "dsc_device_" + std::to_string(getpid());
    {
        std::ofstream ctrl(base + "_ctrl.tio");
        // link up at full rate; a controller message of type 4 in frame 1
        ctrl << "+0 x08_0001 +1 x00_0000 +1 x0a_0000\n"
                "+7000 x0c_0023 +1 x0e_beef +1 x10_0042 +1 x12_7007\n";
    }
    ASSERT_EQ(dev_create(1, "dogwood-q"), 1);
    for (const char *line : {"asm p:$0 movep #$1234,x:$ffed", "asm p:$2 movep #$5678,x:$ffee",
                             "asm p:$4 movep #$9abc,x:$ffef", "asm p:$6 movep #$11,x:$ffec",
                             "change pc 0"}) // then nops: one clock call a cycle
        ASSERT_NE(cmd_run_line(1, line), 0) << line;
    ASSERT_NE(cmd_run_line(1, ("input t dsc " + base + "_ctrl").c_str()), 0);
    ASSERT_NE(cmd_run_line(1, "input rxd txd"), 0);
    ASSERT_NE(cmd_run_line(1, ("output t txd " + base + "_txd").c_str()), 0);
    const uint64_t cycles = 30000;
    for (uint64_t i = 0; i < cycles; i++)
        dev_step_cycle(1);
    const uint64_t end_cycle = dev_states[1]->cycle_count;
    cmd_run_line(1, "output off");
    cmd_run_line(1, "input off");
    std::vector<vcd_signal> pins;
    ASSERT_TRUE(vcd_read_timed(base + "_txd.tio", {"txd"}, pins));
    std::string line;
    for (size_t i = 0; i < pins[0].changes.size(); i++) {
        uint64_t end = i + 1 < pins[0].changes.size() ? pins[0].changes[i + 1].cycle : end_cycle;
        ASSERT_GE(end, pins[0].changes[i].cycle);
        line.append(end - pins[0].changes[i].cycle, pins[0].changes[i].level);
    }
    auto got = manchester_decode(line, 51);
    ASSERT_EQ(got.size(), 2u) << line.size();
    EXPECT_EQ(got[0].first, 0x00111234u) << "the DSP's in frame 0, slot 0";
    EXPECT_EQ(got[0].second, 0x56789abcu);
    EXPECT_EQ(got[1].first, (1u << 22) | 0x0023beefu) << "the controller's, slot 1";
    EXPECT_EQ(got[1].second, 0x00427007u);
    // Both came back: type 2 to the DSP, type 4 to the controller.
    uint32_t v[3] = {};
    int g = -1, r = -1;
    for (auto [reg, want] : {std::pair{"drxh", 0x11u}, {"drd2", 0x9abcu}, {"head", 0x23u},
                             {"data2", 0xbeefu}, {"data0", 0x7007u}}) {
        ASSERT_EQ(dev_reg_find(1, reg, &g, &r), 1) << reg;
        dev_reg_read(1, g, r, v);
        EXPECT_EQ(v[0], want) << reg;
    }
    dev_delete_all();
    std::remove((base + "_ctrl.tio").c_str());
    std::remove((base + "_txd.tio").c_str());
}

} // namespace
