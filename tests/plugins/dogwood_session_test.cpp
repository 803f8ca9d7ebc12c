// The whole chain: the dogwood driver's callbacks through dlopened
// libportprobe.so on its simulated parallel port, the TAP model and the
// simulated chip, in a session of halt, register and memory round trips
// and a step, which gives the same results and the same scans as the
// direct path.
#include <cstring>

#include "dogwood_fixture.h"
#include "kernel/dev_access.h"
#include "kernel/mem_space.h"

namespace dt {
namespace {

// Reads the simulator directly, so a value the driver wrote is checked without relying on the
// driver's own read path.
uint32_t mem(const dogwood_chip &chip, int32_t space, uint32_t address)
{
    uint32_t w[2] = {0, 0};
    dev_mem_read(chip.dev, space, address, w);
    return w[0];
}

// Expects an active, bound host and a halted chip whose cache is loaded. The checks are EXPECT
// because gtest's ASSERT macros do not compile in a function that returns a value.
lines session(const cdrv_ops &ops, dogwood_chip &chip, relay_host &host)
{
    lines all;
    auto take = [&] {
        lines t = relay_host_take_trace(host);
        all.insert(all.end(), t.begin(), t.end());
    };
    // 40 inc a   41 jmp $40
    const uint32_t program[2] = {0x000008, 0x0C0040};
    for (uint32_t i = 0; i < 2; i++) {
        uint32_t w[2] = {program[i], 0};
        dev_mem_write(chip.dev, space_p, 0x40 + i, w);
    }
    relay_core_mode mode = 99;
    uint32_t v = 0;
    // Register 45 is the pc. Writing it leaves a pending jump that go carries out, so the loop
    // starts at $40.
    EXPECT_EQ(ops.cdrv_write_register(0, 45, 0x40), relay_ok);
    EXPECT_EQ(ops.cdrv_go(0), relay_ok);
    EXPECT_EQ(ops.cdrv_get_state(0, &mode), relay_ok);
    EXPECT_EQ(mode, relay_mode_execute);

    EXPECT_EQ(ops.cdrv_halt(0), relay_ok);
    EXPECT_EQ(chip.mode, dogwood_mode_debug);
    EXPECT_EQ(ops.cdrv_read_register(0, 45, &v), relay_ok);
    EXPECT_EQ(v, dogwood_chip_pc(chip));

    EXPECT_EQ(ops.cdrv_write_register(0, 37, 0xABCD), relay_ok);
    EXPECT_EQ(ops.cdrv_read_register(0, 37, &v), relay_ok);
    EXPECT_EQ(v, 0xABCDu);
    EXPECT_TRUE(dogwood_chip_reg(chip, "x0", &v));
    EXPECT_EQ(v, 0xABCDu);

    // Each unit goes most significant byte first to one address: in x the fourth pair, DE F0,
    // lands at $80 + 3 = $83, and in p the second triple, 1A 1B 1C, at $90 + 1 = $91.
    const uint8_t x[8] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    const uint8_t p[6] = {0x0A, 0x0B, 0x0C, 0x1A, 0x1B, 0x1C};
    uint8_t back[8] = {};
    EXPECT_EQ(ops.cdrv_write_memory(0, cdrv_space_x, 2, 0x80, 8, x), relay_ok);
    EXPECT_EQ(ops.cdrv_read_memory(0, cdrv_space_x, 2, 0x80, 8, back), relay_ok);
    EXPECT_EQ(memcmp(x, back, 8), 0);
    EXPECT_EQ(mem(chip, space_x, 0x83), 0xDEF0u);
    EXPECT_EQ(ops.cdrv_write_memory(0, cdrv_space_p, 3, 0x90, 6, p), relay_ok);
    EXPECT_EQ(ops.cdrv_read_memory(0, cdrv_space_p, 3, 0x90, 6, back), relay_ok);
    EXPECT_EQ(memcmp(p, back, 6), 0);
    EXPECT_EQ(mem(chip, space_p, 0x91), 0x1A1B1Cu);

    // The pc has only been read since the halt, so no jump is pending and a step of 3 runs exactly
    // three instructions. After a pc write the jump would count as a fourth.
    uint64_t before = chip.instructions;
    EXPECT_EQ(ops.cdrv_step(0, 3), relay_ok);
    EXPECT_EQ(chip.instructions - before, 3u);
    EXPECT_EQ(ops.cdrv_read_register(0, 45, &v), relay_ok);
    EXPECT_EQ(v, dogwood_chip_pc(chip));
    EXPECT_EQ(ops.cdrv_read_register(0, 81, &v), relay_ok);
    EXPECT_EQ(v, chip.idcode);
    take();
    EXPECT_TRUE(chip.faults.empty()) << chip.faults[0];
    return all;
}

TEST_F(DogwoodTest, ThroughPortprobeTheSessionIsTheDirectOne)
{
    lines direct = session(*ops, chip, host);

    relay_host pp_host;
    jtag_chain pp_chain;
    dogwood_chip pp_chip;
    pp_chip.lockstep = 1;
    std::string error;
    ASSERT_TRUE(dogwood_chip_open(pp_chip, &error)) << error;
    dogwood_chip_attach(pp_chain, pp_chip);
    relay_host_place(pp_host, 1, &pp_chain);
    ASSERT_TRUE(relay_host_use_portprobe(pp_host, DSP_PLUGIN_DIR "/libportprobe.so", &error))
        << error;
    relay_host_activate(&pp_host);
    ops->cdrv_bind_host(relay_host_record());
    // As the fixture starts: the other chip's debug-port block cached.
    relay_core_mode mode = 99;
    // The module still holds the first chip's cached registers. This call drops them and the state
    // read below loads the new chip's, both before recording starts, so those scans stay out of
    // the comparison.
    ASSERT_EQ(ops->cdrv_enter_debug(0, 0), relay_ok);
    ASSERT_EQ(ops->cdrv_get_state(0, &mode), relay_ok);
    pp_host.recording = true;
    uint64_t requests = pp_host.pp.port.requests;
    uint64_t scans = pp_host.scans;
    lines through_port = session(*ops, pp_chip, pp_host);
    EXPECT_EQ(through_port, direct);
    EXPECT_GT(through_port.size(), 500u);
    // One port request per scan.
    EXPECT_EQ(pp_host.pp.port.requests - requests, pp_host.scans - scans);
    relay_host_close(pp_host);
    // pp_host is a local, so the fixture's host has to be the active one again before it goes out
    // of scope.
    relay_host_activate(&host);
    dogwood_chip_close(pp_chip);
}

}  // namespace
}  // namespace dt
