// The cedar driver over whole sessions: a run of register and memory
// writes, a step and a go with every scan checked, and the device table
// through attaches and releases with three chips on the chain.
#include "cedar_fixture.h"

namespace ct {
namespace {

// Leaves the chip stopped at pc with a known status register and a recognisable resume pair. The
// fields are set before cedar_chip_stop so that the stop presents them; 0x0A0B0C and 0x0D0E0F come
// back in the port writes expected of a step or a go.
void stop_at(cedar_chip &c, uint32_t pc)
{
    c.regs[cedar_sr] = 0x000300;
    c.stop_opilr = 0x0A0B0C;
    c.stop_opdbr = 0x0D0E0F;
    c.pc = pc;
    cedar_chip_stop(c);
}

TEST_F(CedarTest, WritesStepAndGoGiveTheValuesAndScansOfTheScheme)
{
    stop_at(chip, 0x000100);
    *cedar_chip_reg(chip, "x0") = 0x000001;
    *cedar_chip_reg(chip, "r0") = 0x000002;
    *cedar_chip_reg(chip, "m0") = 0x000003;
    chip.port[cedar_oscr] = 0x000040;
    settle();

    // With the cache filled by settle, the register write costs one status scan and one executed
    // instruction that carries the value as its immediate.
    ASSERT_EQ(ops->cdrv_write_register(0, 26, 0x000042), relay_ok);   // r1
    EXPECT_EQ(trace(), join({{status()}, exec_imm(0x61F400, 0x000042)}));

    const uint8_t word[3] = {0xAA, 0xBB, 0xCC};
    ASSERT_EQ(ops->cdrv_write_memory(0, 1, 3, 0x000100, 3, word), relay_ok);
    // The memory write borrows x0, r0 and m0: it reads out their values 1, 2 and 3, loads the
    // address, 0xFFFFFF and the data, executes the store, then puts the three values back. The
    // bytes AA BB CC form the word 0xAABBCC, first byte highest.
    EXPECT_EQ(trace(), join({core_read(rd_x0, 1), core_read(rd_r0, 2), core_read(rd_m0, 3),
                             exec_imm(wr_r0, 0x100), exec_imm(wr_m0, 0xFFFFFF),
                             exec_imm(wr_x0, 0xAABBCC), exec(0x445800), exec_imm(wr_x0, 1),
                             exec_imm(wr_r0, 2), exec_imm(wr_m0, 3)}));

    // A prediction of the chip after the step, copied before the step alters the real one: pc one
    // word on, bit 0 of oscr set (0x40 becomes 0x41) and the trace counter at zero.
    cedar_chip stopped = chip;
    stopped.pc = 0x000101;
    stopped.port[cedar_oscr] = 0x000041;
    stopped.port[cedar_trace_count] = 0;
    cedar_chip_stop(stopped);
    ASSERT_EQ(ops->cdrv_step(0, 1), relay_ok);
    EXPECT_EQ(trace(), join({exec_imm(wr_sr, 0x300), port_read(0x80, 0x000040),
                             port_write(0x00, 0x000041), port_write(0x0D, 0),
                             port_write(0x0A, 0x0A0B0C), port_write(0x6A, 0x0D0E0F),
                             {status()}, refresh(stopped)}));

    ASSERT_EQ(ops->cdrv_go(0), relay_ok);
    // The step left bit 0 of oscr set, so the go clears it, 0x41 to 0x40. It writes no trace
    // counter and ends at the resume pair, without a poll or a refresh.
    EXPECT_EQ(trace(), join({exec_imm(wr_sr, 0x300), port_read(0x80, 0x000041),
                             port_write(0x00, 0x000040), port_write(0x0A, 0x0A0B0C),
                             port_write(0x6A, 0x0D0E0F)}));

    EXPECT_EQ(*cedar_chip_reg(chip, "r1"), 0x000042u);
    EXPECT_EQ(cedar_chip_mem(chip, 1, 0x100), 0xAABBCCu);
    EXPECT_EQ(*cedar_chip_reg(chip, "x0"), 1u);
    EXPECT_EQ(*cedar_chip_reg(chip, "r0"), 2u);
    EXPECT_EQ(*cedar_chip_reg(chip, "m0"), 3u);
    ASSERT_EQ(chip.exits.size(), 2u);
    EXPECT_EQ(chip.exits[0].oscr, 0x000041u);
    EXPECT_EQ(chip.exits[1].oscr, 0x000040u);
    EXPECT_EQ(chip.mode, cedar_mode_execute);
    EXPECT_EQ(chip.pc, 0x000101u);
    EXPECT_TRUE(chip.faults.empty()) << chip.faults[0];
}

TEST_F(CedarTest, DeviceTableThroughAttachesAndReleases)
{
    cedar_chip &one = add_chip(1), &two = add_chip(2);
    stop_at(chip, 0x000010);
    stop_at(one, 0x000020);
    stop_at(two, 0x000030);
    ASSERT_EQ(ops->cdrv_attach_device(1), relay_ok);
    ASSERT_EQ(ops->cdrv_attach_device(2), relay_ok);
    cedar_chip *chips[3] = {&chip, &one, &two};
    for (uint32_t d = 0; d < 3; d++) {
        ASSERT_EQ(ops->cdrv_select(d), relay_ok);
        settle(d);
        EXPECT_EQ(read_reg(80, d), chips[d]->pc) << d;
    }
    ASSERT_EQ(ops->cdrv_select(1), relay_ok);
    ASSERT_EQ(ops->cdrv_write_register(1, 80, 0x000777), relay_ok);
    ASSERT_EQ(ops->cdrv_select(0), relay_ok);
    EXPECT_EQ(read_reg(80, 0), 0x000010u);   // each device its own pending pc

    // A new table of one device: 1 and 2 are gone, 0 starts afresh.
    ASSERT_EQ(ops->cdrv_attach_device(0), relay_ok);
    uint32_t v;
    relay_core_mode mode;
    // Drops the scans made so far, so that the empty trace below speaks for the two refused calls
    // alone.
    trace();
    EXPECT_EQ(ops->cdrv_read_register(1, 80, &v), relay_invalid_parameter);
    EXPECT_EQ(ops->cdrv_get_state(2, &mode), relay_invalid_parameter);
    EXPECT_TRUE(trace().empty());
    // Worked out before the call, because a refresh alters the chip it reads. Device 0 had a valid
    // cache in the old table, so a full refresh shows that the new table did not inherit it.
    lines want = join({{status()}, refresh(chip)});
    ASSERT_EQ(ops->cdrv_get_state(0, &mode), relay_ok);
    EXPECT_EQ(trace(), want);

    // A flag other than 0 keeps the table; 0 frees it.
    EXPECT_EQ(ops->cdrv_release_devices(1), relay_ok);
    ASSERT_EQ(ops->cdrv_get_state(0, &mode), relay_ok);
    // A lone status scan means the cache outlived the release.
    EXPECT_EQ(trace(), lines{status()});
    EXPECT_EQ(ops->cdrv_release_devices(0), relay_ok);
    EXPECT_EQ(ops->cdrv_get_state(0, &mode), relay_invalid_parameter);
    EXPECT_EQ(ops->cdrv_go(0), relay_invalid_parameter);
    EXPECT_EQ(ops->cdrv_step(0, 1), relay_invalid_parameter);
    EXPECT_EQ(ops->cdrv_halt(0), relay_invalid_parameter);
    EXPECT_EQ(ops->cdrv_enter_debug(0, 1), relay_invalid_parameter);
    EXPECT_EQ(ops->cdrv_release_devices(0), relay_ok);
    EXPECT_TRUE(trace().empty());

    // Growing from no table keeps nothing and starts every device afresh;
    // an index past any chain's length is refused and changes nothing.
    ASSERT_EQ(ops->cdrv_attach_device(2), relay_ok);
    EXPECT_EQ(ops->cdrv_attach_device(1024), relay_invalid_parameter);
    for (uint32_t d = 0; d < 3; d++) {
        ASSERT_EQ(ops->cdrv_select(d), relay_ok);
        ASSERT_EQ(ops->cdrv_get_state(d, &mode), relay_ok);
        EXPECT_GT(trace().size(), 100u) << d;   // a full refresh
    }
    // The refused 1024 left the table at three devices, so index 3 is still outside it.
    EXPECT_EQ(ops->cdrv_get_state(3, &mode), relay_invalid_parameter);
    ASSERT_EQ(ops->cdrv_attach_device(1023), relay_ok);
    EXPECT_EQ(ops->cdrv_get_state(1023, &mode), relay_ok);
}

}  // namespace
}  // namespace ct
