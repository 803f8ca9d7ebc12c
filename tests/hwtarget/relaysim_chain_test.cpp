// relaysim serving two dogwood chips daisy-chained on one scan chain
// (--chain 2,2): each core of the chain is its own chip, served by the one
// dogwood driver through the device index, on both JTAG paths.
#include <cstring>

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

}  // namespace
