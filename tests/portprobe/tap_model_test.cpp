// The TAP model against a bare JTAG host written from the IEEE 1149.1
// state diagram (it shares nothing with the model or with portprobe): the
// reset, IDCODE, the instruction capture pattern, BYPASS, TRST and the TDO
// timing; then the chip hooks and the model's own host-level helpers.
#include <gtest/gtest.h>

#include <vector>

#include "jtag_bare_host.h"
#include "platform/jtag/jtag_chain.h"

namespace {

void pack(uint32_t v, uint8_t *bytes)
{
    for (int i = 0; i < 4; i++)
        bytes[i] = uint8_t(v >> 8 * i);
}

// Device 0 at TDO: IDCODE, 4-bit IR; device 1: no IDCODE, 3-bit IR;
// device 2 at TDI: IDCODE, 5-bit IR with capture 0b10101.
struct three_devices : ::testing::Test {
    static constexpr uint32_t id0 = 0x0BA00477, id2 = 0x2C56A0E1;
    jtag_chain c;
    bare_host h{c};
    void SetUp() override
    {
        ASSERT_EQ(jtag_chain_add(c, {.name = "a", .ir_length = 4, .idcode = id0,
                                     .idcode_instruction = 0xE}), 0);
        ASSERT_EQ(jtag_chain_add(c, {.name = "b", .ir_length = 3}), 1);
        ASSERT_EQ(jtag_chain_add(c, {.name = "c", .ir_length = 5, .ir_capture = 0x15,
                                     .idcode = id2, .idcode_instruction = 1}), 2);
        h.reset_to_idle();
    }
};

TEST_F(three_devices, ResetSelectsIdcodeOrBypassInEveryDevice)
{
    std::vector<bool> in = h.shift(false, bits_of(0x5A, 32 + 1 + 32 + 8));
    EXPECT_EQ(value_of(in, 0, 32), id0);
    EXPECT_FALSE(in[32]);  // BYPASS captures 0
    EXPECT_EQ(value_of(in, 33, 32), id2);
    EXPECT_EQ(value_of(in, 65, 8), 0x5Au);  // what went in comes out behind the registers
    EXPECT_EQ(c.state, jtag_run_test_idle);
}

TEST_F(three_devices, InstructionCaptureEndsInBinary01)
{
    std::vector<bool> in = h.shift(true, bits_of(0xFFF, 12));
    EXPECT_EQ(value_of(in, 0, 4), 1u);
    EXPECT_EQ(value_of(in, 4, 3), 1u);
    EXPECT_EQ(value_of(in, 7, 5), 0x15u);
    for (unsigned at : {0u, 4u, 7u})
        EXPECT_EQ(value_of(in, at, 2), 1u) << at;
}

TEST_F(three_devices, BypassIsOneBitCapturingZero)
{
    // All ones is BYPASS; 0x5 is no instruction of device 0 and falls back to it.
    h.shift(true, bits_of(0x5 | 0x7 << 4 | 0x1F << 7, 12));
    std::vector<bool> in = h.shift(false, bits_of(0b1101, 3 + 4));
    EXPECT_EQ(value_of(in, 0, 3), 0u);
    EXPECT_EQ(value_of(in, 3, 4), 0b1101u);
    // Loading IDCODE again brings the register back.
    h.shift(true, bits_of(0xE | 0x7 << 4 | 0x1F << 7, 12));
    in = h.shift(false, bits_of(0, 32 + 2));
    EXPECT_EQ(value_of(in, 0, 32), id0);
}

TEST_F(three_devices, TrstLowForcesTestLogicReset)
{
    h.shift(true, bits_of(0xFFF, 12));
    h.tick(true, false);
    h.tick(false, false);
    h.tick(false, false);
    ASSERT_EQ(c.state, jtag_shift_dr);
    h.trst = false;
    h.tick(false, false);
    h.tick(false, false);
    EXPECT_EQ(c.state, jtag_test_logic_reset);  // held there while TRST is low
    h.trst = true;
    h.tick(false, false);
    std::vector<bool> in = h.shift(false, bits_of(0, 65));
    EXPECT_EQ(value_of(in, 0, 32), id0);
}

TEST_F(three_devices, TdoChangesOnTheFallingEdgeAndOnlyWhileShifting)
{
    EXPECT_TRUE(jtag_chain_tdo(c));  // not shifting: undriven, reads high
    h.tick(true, false);
    h.tick(false, false);
    h.tick(false, false);  // rising edge into Shift-DR: TDO not yet driven
    EXPECT_TRUE(jtag_chain_tdo(c));
    jtag_chain_pins(c, false, false, false, true);
    EXPECT_EQ(jtag_chain_tdo(c), bool(id0 & 1));
    jtag_chain_pins(c, true, false, false, true);  // shifts; TDO holds until TCK falls
    EXPECT_EQ(jtag_chain_tdo(c), bool(id0 & 1));
    jtag_chain_pins(c, false, false, false, true);
    EXPECT_EQ(jtag_chain_tdo(c), bool(id0 >> 1 & 1));
}

TEST(TapModel, FiveClocksOfTmsHighResetFromEveryState)
{
    for (int s = 0; s < jtag_state_count; s++) {
        jtag_chain c;
        jtag_chain_goto(c, jtag_tap_state(s));
        ASSERT_EQ(c.state, s);
        for (int i = 0; i < 5; i++)
            jtag_chain_clock(c, true, true);
        EXPECT_EQ(c.state, jtag_test_logic_reset) << jtag_tap_name(jtag_tap_state(s));
    }
}

TEST(TapModel, PathsReachTheirTargetByTheShortestWay)
{
    for (int from = 0; from < jtag_state_count; from++) {
        for (int to = 0; to < jtag_state_count; to++) {
            uint32_t tms;
            unsigned n = jtag_tap_path(jtag_tap_state(from), jtag_tap_state(to), &tms);
            jtag_tap_state s = jtag_tap_state(from);
            for (unsigned i = 0; i < n; i++)
                s = jtag_tap_next(s, tms >> i & 1);
            EXPECT_EQ(s, to) << from << " -> " << to;
            EXPECT_LE(n, 8u);  // e.g. Capture-DR to Exit2-IR
            EXPECT_EQ(n == 0, from == to);
        }
    }
    uint32_t tms;
    EXPECT_EQ(jtag_tap_path(jtag_run_test_idle, jtag_shift_dr, &tms), 3u);
    EXPECT_EQ(tms, 0b001u);
    EXPECT_EQ(jtag_tap_path(jtag_run_test_idle, jtag_shift_ir, &tms), 4u);
    EXPECT_EQ(tms, 0b0011u);
    EXPECT_EQ(jtag_tap_path(jtag_exit1_dr, jtag_run_test_idle, &tms), 2u);
    EXPECT_EQ(tms, 0b01u);
}

TEST(TapModel, RefusesDevicesTheStandardRulesOut)
{
    jtag_chain c;
    EXPECT_EQ(jtag_chain_add(c, {.ir_length = 1}), -1);
    EXPECT_EQ(jtag_chain_add(c, {.ir_length = 33}), -1);
    EXPECT_EQ(jtag_chain_add(c, {.ir_length = 4, .idcode = 0x1234}), -1);  // bit 0 clear
    EXPECT_EQ(jtag_chain_add(c, {.ir_length = 4, .idcode = 0x1235, .idcode_instruction = 0xF}), -1);
    EXPECT_TRUE(c.devices.empty());
    EXPECT_EQ(jtag_chain_add(c, {.ir_length = 32, .idcode = 0x1235, .idcode_instruction = 1}), 0);
}

// A chip in the style of a debug port: instruction 6 selects an 8-bit
// command register, and after a command a 24-bit data register; its
// instruction capture is a status word.
struct debug_port_chip {
    uint32_t status = 0x9;
    uint32_t instruction = 0;
    bool command_next = true;
    uint32_t command = 0, data_in = 0, data_out = 0xABCDEF;
    int resets = 0;

    static debug_port_chip &of(void *ctx) { return *static_cast<debug_port_chip *>(ctx); }
    static uint32_t capture_ir(void *ctx) { return of(ctx).status; }
    static void update_ir(void *ctx, uint32_t ins)
    {
        of(ctx).instruction = ins;
        of(ctx).command_next = true;
    }
    static unsigned capture_dr(void *ctx, uint32_t ins, uint8_t *bits)
    {
        debug_port_chip &d = of(ctx);
        if (ins != 6)
            return 0;
        if (d.command_next)
            return 8;
        for (int i = 0; i < 3; i++)
            bits[i] = uint8_t(d.data_out >> 8 * i);
        return 24;
    }
    static void update_dr(void *ctx, uint32_t, const uint8_t *bits, unsigned width)
    {
        debug_port_chip &d = of(ctx);
        uint32_t v = 0;
        for (unsigned i = 0; i < (width + 7) / 8; i++)
            v |= uint32_t(bits[i]) << 8 * i;
        if (width == 8)
            d.command = v;
        else
            d.data_in = v;
        d.command_next = width != 8;
    }
    static void reset(void *ctx) { of(ctx).resets++; }
    static constexpr jtag_device_hooks hooks = {
        .capture_ir = capture_ir, .update_ir = update_ir, .capture_dr = capture_dr,
        .update_dr = update_dr, .reset = reset};
};

TEST(TapModel, ChipHooksSeeCapturesAndUpdates)
{
    debug_port_chip chip;
    jtag_chain c;
    ASSERT_EQ(jtag_chain_add(c, {.name = "other", .ir_length = 3}), 0);
    ASSERT_EQ(jtag_chain_add(c, {.name = "chip", .ir_length = 4, .idcode = 0x1F00F00D | 1,
                                 .idcode_instruction = 2, .hooks = &debug_port_chip::hooks,
                                 .ctx = &chip}), 1);
    jtag_chain_goto(c, jtag_run_test_idle);
    // IR: device 0 (3 bits, BYPASS) first, then the chip's 4 bits.
    uint8_t out[4] = {uint8_t(0x7 | 6 << 3)}, in[4] = {};
    jtag_chain_scan(c, false, 7, out, in, jtag_run_test_idle);
    EXPECT_EQ(in[0], 0x1 | 0x9 << 3);  // the chip's status in its capture
    EXPECT_EQ(chip.instruction, 6u);
    // Command 0x3C (BYPASS bit of device 0 first), then the data register.
    uint8_t cmd[4];
    pack(0x3C << 1, cmd);
    jtag_chain_scan(c, true, 9, cmd, in, jtag_run_test_idle);
    EXPECT_EQ(chip.command, 0x3Cu);
    uint8_t data[4];
    pack(0x123456 << 1, data);
    jtag_chain_scan(c, true, 25, data, in, jtag_run_test_idle);
    EXPECT_EQ(chip.data_in, 0x123456u);
    uint32_t captured = (in[0] | in[1] << 8 | in[2] << 16 | in[3] << 24) >> 1;
    EXPECT_EQ(captured, 0xABCDEFu);
    EXPECT_EQ(in[3] & 0xFE, 0);  // bits above the count are cleared
    // Test-Logic-Reset tells the chip and selects IDCODE again.
    int resets = chip.resets;
    jtag_chain_goto(c, jtag_test_logic_reset);
    EXPECT_EQ(chip.resets, resets + 1);
    EXPECT_EQ(c.devices[1].instruction, 2u);
}

TEST(TapModel, EveryScanCapturesAfreshEvenFromExit1)
{
    jtag_chain c;
    ASSERT_EQ(jtag_chain_add(c, {.ir_length = 4, .idcode = 0x0BA00477, .idcode_instruction = 2}), 0);
    uint8_t in[4] = {};
    jtag_chain_scan(c, true, 16, nullptr, in, jtag_exit1_dr);
    EXPECT_EQ(in[0] | in[1] << 8, 0x0477);
    jtag_chain_scan(c, true, 32, nullptr, in, jtag_pause_dr);
    EXPECT_EQ(uint32_t(in[0] | in[1] << 8 | in[2] << 16 | in[3] << 24), 0x0BA00477u);
    EXPECT_EQ(c.state, jtag_pause_dr);
}

}  // namespace
