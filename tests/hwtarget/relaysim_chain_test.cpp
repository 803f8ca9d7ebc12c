// relaysim serving two dogwood chips daisy-chained on one scan chain
// (--chain 2,2): each core of the chain is its own chip, served by the one
// dogwood driver through the device index, on both JTAG paths.
#include <cstring>
#include <vector>

#include "hwtarget/relay_client.h"
#include "relaysim_fixture.h"

namespace {

class RelaysimChainTest : public RelaysimTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override { start({"--chain", "2,2", "--jtag", GetParam()}); }
    relay_core_handle core(uint32_t n) { return {.connection = slot, .converter = 0, .core = n}; }
};

TEST_P(RelaysimChainTest, EachCoreIsItsOwnChip)
{
    uint32_t count = 0, types[4] = {};
    ASSERT_EQ(relay_req_get_chain(slot, 0, &count, 4, types, 0, nullptr), relay_ok);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(types[0], 2u);
    EXPECT_EQ(types[1], 2u);

    // x0 (register 37) differs per core; core 0 is the chip the control
    // channel sees.
    const uint32_t x0[2] = {0x1111, 0x2222};
    for (uint32_t c = 0; c < 2; c++)
        ASSERT_EQ(relay_req_write_registers(core(c), 37, 1, &x0[c]), relay_ok);
    for (uint32_t c = 0; c < 2; c++) {
        uint32_t v = 0;
        ASSERT_EQ(relay_req_read_registers(core(c), 37, 1, &v), relay_ok);
        EXPECT_EQ(v, x0[c]) << "core " << c;
    }
    EXPECT_EQ(chip_reg("x0"), 0x1111u);
    relay_core_handle none = core(2);
    uint32_t v = 0;
    EXPECT_EQ(relay_req_read_registers(none, 37, 1, &v), relay_invalid_handle);

    // Core 1 runs into a debug instruction; core 0 stays in debug mode and
    // only core 1 reports a stop of its own.
    const uint8_t program[9] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00};
    ASSERT_EQ(relay_req_write_memory(core(1), 0, 3, 0x100, 9, program), relay_ok);
    uint8_t back[9] = {}, core0[9] = {};
    ASSERT_EQ(relay_req_read_memory(core(1), 0, 3, 0x100, 9, back), relay_ok);
    EXPECT_EQ(0, memcmp(back, program, 9));
    ASSERT_EQ(relay_req_read_memory(core(0), 0, 3, 0x100, 9, core0), relay_ok);
    EXPECT_NE(0, memcmp(core0, program, 9));
    const uint32_t pc = 0x100;
    ASSERT_EQ(relay_req_write_registers(core(1), 45, 1, &pc), relay_ok);
    ASSERT_EQ(relay_req_go(core(1)), relay_ok);
    relay_core_mode mode = relay_mode_undefined;
    for (int i = 0; i < 1000 && mode != relay_mode_debug; i++)
        ASSERT_EQ(relay_req_get_state(core(1), &mode), relay_ok);
    EXPECT_EQ(mode, relay_mode_debug);
    uint8_t status[2][16] = {};
    for (uint32_t c = 0; c < 2; c++)
        ASSERT_EQ(relay_req_get_status(core(c), status[c]), relay_ok);
    EXPECT_EQ(status[1][1], 1) << "core 1 stopped by itself";
    EXPECT_EQ(status[0][1], 0) << "core 0 never ran";
    ASSERT_EQ(relay_req_read_registers(core(1), 45, 1, &v), relay_ok);
    EXPECT_EQ(v, 0x103u);
    ASSERT_EQ(relay_req_read_registers(core(0), 37, 1, &v), relay_ok);
    EXPECT_EQ(v, x0[0]);
}

INSTANTIATE_TEST_SUITE_P(Paths, RelaysimChainTest, ::testing::Values("direct", "portprobe"));

// The adapter on the same chain: its handles name the core at the chain
// position of the device under debug, and each core keeps its own running
// flag, so a stop seen on one core does not hide the other's.
uint32_t device_position;

uint32_t position_of_device()
{
    return device_position;
}

class RelaysimChainAdapterTest : public RelaysimTest {
protected:
    void SetUp() override
    {
        start({"--chain", "2,2", "--lockstep", "1"});
        hw_adapter_core_source(position_of_device);
    }
    void TearDown() override
    {
        hw_adapter_core_source(nullptr);
        RelaysimTest::TearDown();
    }
    // Polls the device at `position` until it stops, at most `polls` times.
    bool stops_within(uint32_t position, int polls)
    {
        device_position = position;
        for (int i = 0; i < polls; i++) {
            int stopped = 0;
            EXPECT_EQ(hw_relay_poll_stop(0, &stopped), hw_result_ok);
            if (stopped)
                return true;
        }
        return false;
    }
};

TEST_F(RelaysimChainAdapterTest, HandlesAndRunningFlagsFollowTheChainPosition)
{
    const uint32_t x0[2] = {0x1111, 0x2222};
    for (uint32_t p = 0; p < 2; p++) {
        device_position = p;
        EXPECT_EQ(hw_core_handle(1).core, p);
        ASSERT_EQ(hw_write_core_regs(0, 37, 1, &x0[p], nullptr), hw_result_ok);
    }
    EXPECT_EQ(hw_core_handle(2).core, 0u) << "the chain handle stays on core 0";
    for (uint32_t p = 0; p < 2; p++) {
        device_position = p;
        uint32_t v = 0;
        ASSERT_EQ(hw_read_core_regs(0, 37, 1, &v, nullptr), hw_result_ok);
        EXPECT_EQ(v, x0[p]) << "position " << p;
    }

    // Core 0 runs 64 nops before its debug instruction, core 1 stops at
    // its first instruction.
    std::vector<uint32_t> slow(64, insn_nop);
    slow.push_back(insn_debug);
    device_position = 0;
    ASSERT_EQ(hw_write_target_words(0, 0, 0x100, int(slow.size()), slow.data(), nullptr),
              hw_result_ok);
    ASSERT_EQ(hw_relay_go_at(0, 0x100, nullptr), hw_result_ok);
    device_position = 1;
    const uint32_t fast[1] = {insn_debug};
    ASSERT_EQ(hw_write_target_words(0, 0, 0x100, 1, fast, nullptr), hw_result_ok);
    ASSERT_EQ(hw_relay_go_at(0, 0x100, nullptr), hw_result_ok);
    EXPECT_TRUE(stops_within(1, 50));
    EXPECT_TRUE(stops_within(0, 2000)) << "core 0's stop is still seen";
    device_position = 0;
    uint32_t pc = 0;
    ASSERT_EQ(hw_read_core_regs(0, 45, 1, &pc, nullptr), hw_result_ok);
    EXPECT_EQ(pc, 0x100u + 65);
}

}  // namespace
