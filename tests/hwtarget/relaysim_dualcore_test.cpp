// relaysim serving the dual-core chip (--chain 11,12): core 0 is the DSP
// core through the dual-core DSP driver, core 1 the MCU core through the
// MCU driver, each reached by its own select before every request.
#include <cstring>

#include "hwtarget/relay_client.h"
#include "relaysim_fixture.h"

namespace {

class RelaysimDualTest : public RelaysimTest {
protected:
    void SetUp() override { start({"--chain", "11,12"}); }
    relay_core_handle core(uint32_t n) { return {.connection = slot, .converter = 0, .core = n}; }
};

TEST_F(RelaysimDualTest, EachCoreIsServedByItsOwnDriver)
{
    uint32_t count = 0, types[4] = {};
    ASSERT_EQ(relay_req_get_chain(slot, 0, &count, 4, types, 0, nullptr), relay_ok);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(types[0], 11u);
    EXPECT_EQ(types[1], 12u);

    // The DSP core: x0 (register 37) as the simulator holds it.
    ctl("set x0 1234");
    uint32_t v = 0;
    ASSERT_EQ(relay_req_read_registers(core(0), 37, 1, &v), relay_ok);
    EXPECT_EQ(v, 0x1234u);

    // The MCU core: a 32-bit general register, written and read back after
    // a request on the DSP core in between.
    const uint32_t r5 = 0x89ABCDEF;
    ASSERT_EQ(relay_req_write_registers(core(1), 5, 1, &r5), relay_ok);
    ASSERT_EQ(relay_req_read_registers(core(0), 37, 1, &v), relay_ok);
    uint32_t back[2] = {};
    ASSERT_EQ(relay_req_read_registers(core(1), 5, 2, back), relay_ok);
    EXPECT_EQ(back[0], r5);
    // Register 5 of the DSP core (b2) holds 8 bits only.
    ASSERT_EQ(relay_req_read_registers(core(0), 5, 1, &v), relay_ok);
    EXPECT_LE(v, 0xFFu);

    relay_core_mode mode = 99;
    ASSERT_EQ(relay_req_get_state(core(1), &mode), relay_ok);
    EXPECT_EQ(mode, relay_mode_debug);
    uint8_t bytes[4] = {1, 2, 3, 4}, got[4] = {};
    ASSERT_EQ(relay_req_write_memory(core(1), 0, 4, 0x100, 4, bytes), relay_ok);
    ASSERT_EQ(relay_req_read_memory(core(1), 0, 4, 0x100, 4, got), relay_ok);
    EXPECT_EQ(0, memcmp(bytes, got, 4));
}

}  // namespace
