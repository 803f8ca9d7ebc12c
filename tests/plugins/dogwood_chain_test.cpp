// Two dogwood chips daisy-chained on one scan chain behind host position 1:
// the driver's device 0 is the chip nearest TDO, device 1 the next, and
// each device reaches its own chip's registers, memory and run state while
// the other chip's TAP sits in BYPASS.
#include <gtest/gtest.h>

#include "dogwood_fixture.h"
#include "kernel/dev_access.h"
#include "platform/headless.h"

namespace dt {
namespace {

class DogwoodChainTest : public ::testing::Test {
protected:
    relay_host host;
    jtag_chain chain;
    dogwood_chip chips[2];
    const cdrv_ops *ops = nullptr;

    void SetUp() override
    {
        static bool front_end = (headless_install(false), true);
        (void)front_end;
        const cdrv_record *r = dogwood_record();
        ASSERT_NE(r, nullptr);
        ops = &r->ops;
        std::string error;
        for (int i = 0; i < 2; i++) {
            chips[i].lockstep = 1;
            ASSERT_TRUE(dogwood_chip_open(chips[i], &error)) << error;
            ASSERT_EQ(dogwood_chip_attach(chain, chips[i]), i);
        }
        relay_host_place(host, 1, &chain);
        relay_host_activate(&host);
        ops->cdrv_bind_host(relay_host_record());
        for (uint32_t d = 0; d < 2; d++) {
            ASSERT_EQ(ops->cdrv_attach_device(d), relay_ok);
            ASSERT_EQ(ops->cdrv_enter_debug(d, 1), relay_ok);
        }
    }

    void TearDown() override
    {
        if (ops)
            ops->cdrv_release_devices(0);
        relay_host_activate(nullptr);
        relay_host_close(host);
        for (dogwood_chip &c : chips)
            dogwood_chip_close(c);
    }

    relay_core_mode mode(uint32_t device)
    {
        relay_core_mode m = 99;
        EXPECT_EQ(ops->cdrv_get_state(device, &m), relay_ok) << "device " << device;
        return m;
    }

    uint32_t sim(int chip, const char *name)
    {
        uint32_t v = 0xDEADBEEF;
        EXPECT_TRUE(dogwood_chip_reg(chips[chip], name, &v)) << name;
        return v;
    }

    uint32_t sim_p(int chip, uint32_t address)
    {
        uint32_t w[2] = {0, 0};
        dev_mem_read(chips[chip].dev, 0, address, w);
        return w[0];
    }

    void put_p(int chip, uint32_t address, uint32_t word)
    {
        uint32_t w[2] = {word, 0};
        dev_mem_write(chips[chip].dev, 0, address, w);
    }
};

TEST_F(DogwoodChainTest, EachDeviceHasItsOwnRegistersAndMemory)
{
    ASSERT_EQ(mode(0), relay_mode_debug);
    ASSERT_EQ(mode(1), relay_mode_debug);
    // The status read of device 1: its instruction in bits 4-7, BYPASS in
    // device 0's bits 0-3; both chips capture their status.
    host.recording = true;
    mode(1);
    lines t = relay_host_take_trace(host);
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(t[0], "select 1");
    EXPECT_EQ(t[1], "IR8 6F -> DD");
    mode(0);
    t = relay_host_take_trace(host);
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(t[1], "IR8 F6 -> DD");
    host.recording = false;

    const uint32_t r0 = 25, x0 = 37, pc = 45, jtag_id = 81;
    const uint32_t values[2][2] = {{0x1234, 0x0F0F}, {0x5678, 0x7070}};
    for (uint32_t d = 0; d < 2; d++) {
        EXPECT_EQ(ops->cdrv_write_register(d, r0, values[d][0]), relay_ok);
        EXPECT_EQ(ops->cdrv_write_register(d, x0, values[d][1]), relay_ok);
    }
    for (int d = 0; d < 2; d++) {
        EXPECT_EQ(sim(d, "r0"), values[d][0]) << "chip " << d;
        EXPECT_EQ(sim(d, "x0"), values[d][1]) << "chip " << d;
        uint32_t v = 0;
        EXPECT_EQ(ops->cdrv_read_register(uint32_t(d), r0, &v), relay_ok);
        EXPECT_EQ(v, values[d][0]) << "device " << d;
        EXPECT_EQ(ops->cdrv_read_register(uint32_t(d), jtag_id, &v), relay_ok);
        EXPECT_EQ(v, chips[d].idcode) << "device " << d;
    }

    // Program memory: three words written through each device land in its
    // own chip only, and read back unchanged.
    const uint8_t words[2][9] = {{0x00, 0x00, 0x01, 0x0A, 0xF0, 0x80, 0x00, 0x01, 0x00},
                                 {0x12, 0x34, 0x56, 0x65, 0x43, 0x21, 0x0C, 0x01, 0x00}};
    for (uint32_t d = 0; d < 2; d++)
        ASSERT_EQ(ops->cdrv_write_memory(d, cdrv_space_p, 3, 0x40, 9, words[d]), relay_ok);
    for (int d = 0; d < 2; d++) {
        for (uint32_t i = 0; i < 3; i++) {
            const uint8_t *w = words[d] + 3 * i;
            EXPECT_EQ(sim_p(d, 0x40 + i), uint32_t(w[0] << 16 | w[1] << 8 | w[2]))
                << "chip " << d << " word " << i;
        }
        uint8_t back[9] = {};
        ASSERT_EQ(ops->cdrv_read_memory(uint32_t(d), cdrv_space_p, 3, 0x40, 9, back), relay_ok);
        EXPECT_EQ(memcmp(back, words[d], 9), 0) << "device " << d;
    }

    // Run state: device 1 alone goes into a loop; device 0 stays in debug
    // mode with its registers intact, and a halt stops device 1 there.
    put_p(1, 0x80, 0x0C0080);   // jmp $80
    EXPECT_EQ(ops->cdrv_write_register(1, pc, 0x80), relay_ok);
    ASSERT_EQ(ops->cdrv_go(1), relay_ok);
    EXPECT_EQ(mode(1), relay_mode_execute);
    EXPECT_EQ(mode(0), relay_mode_debug);
    EXPECT_EQ(chips[0].mode, dogwood_mode_debug);
    EXPECT_EQ(chips[1].mode, dogwood_mode_execute);
    ASSERT_EQ(ops->cdrv_halt(1), relay_ok);
    EXPECT_EQ(mode(1), relay_mode_debug);
    uint32_t v = 0;
    EXPECT_EQ(ops->cdrv_read_register(1, pc, &v), relay_ok);
    EXPECT_EQ(v, 0x80u);
    EXPECT_EQ(ops->cdrv_read_register(0, r0, &v), relay_ok);
    EXPECT_EQ(v, values[0][0]);
    EXPECT_GT(chips[1].instructions, 0u);
    EXPECT_EQ(chips[0].instructions, 0u);
}

TEST_F(DogwoodChainTest, StepsOneDeviceAndRefusesDevicesOffTheChain)
{
    // Two nops on each chip; a step of device 0 runs one of them there.
    for (int d = 0; d < 2; d++) {
        put_p(d, 0x100, 0x000000);   // nop
        put_p(d, 0x101, 0x000000);
    }
    const uint32_t pc = 45;
    for (uint32_t d = 0; d < 2; d++)
        EXPECT_EQ(ops->cdrv_write_register(d, pc, 0x100), relay_ok);
    ASSERT_EQ(ops->cdrv_step(0, 1), relay_ok);
    uint32_t v = 0;
    EXPECT_EQ(ops->cdrv_read_register(0, pc, &v), relay_ok);
    EXPECT_EQ(v, 0x101u);
    EXPECT_EQ(ops->cdrv_read_register(1, pc, &v), relay_ok);
    EXPECT_EQ(v, 0x100u);
    EXPECT_EQ(chips[1].instructions, 0u);

    // Device 2 was never attached; 24 is past the longest chain.
    relay_core_mode m = relay_mode_undefined;
    EXPECT_EQ(ops->cdrv_get_state(2, &m), relay_invalid_parameter);
    EXPECT_EQ(ops->cdrv_go(2), relay_invalid_parameter);
    EXPECT_EQ(ops->cdrv_attach_device(24), relay_invalid_parameter);
    // Released, the chain is one core again: device 1 is gone.
    ASSERT_EQ(ops->cdrv_release_devices(0), relay_ok);
    EXPECT_EQ(ops->cdrv_read_register(1, pc, &v), relay_invalid_parameter);
}

}  // namespace
}  // namespace dt
