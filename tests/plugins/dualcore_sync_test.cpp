// The dual-core chip's synchronization object: the chip revision and the
// MCU parameters it sets, the chip-wide select, and both cores run,
// stopped and stepped together, MCU first.
#include <algorithm>
#include <set>

#include "dualcore_fixture.h"
#include "plugins/dualcore/dualcore.h"

namespace dct {
namespace {

TEST(DualcoreChipTable, RowsAndLookup)
{
    using dual::sync_chip_table;
    EXPECT_EQ(sync_chip_table[0].idcode, 0xFFFFFFFFu);
    EXPECT_EQ(sync_chip_table[1].idcode, 0u);
    std::set<uint32_t> codes;
    for (const dual::sync_chip_row &r : sync_chip_table) {
        EXPECT_TRUE(codes.insert(r.idcode).second) << std::hex << r.idcode;
        bool later = &r == &sync_chip_table[dual::sync_chip_rows - 1];
        EXPECT_EQ(r.generation, later ? dual::mcu_gen_later : dual::mcu_gen_earlier);
        EXPECT_EQ(r.model, later ? dual::mcu_model_later : dual::mcu_model_earlier);
        EXPECT_EQ(r.chain_bits, later ? 128u : 127u);
        EXPECT_EQ(r.traced, &r == &sync_chip_table[2] ? 1u : 0u);
        if (r.idcode && r.idcode != 0xFFFFFFFF) {
            EXPECT_EQ(r.idcode & 0xFFF, 0x1E3u) << "maker and bit 0";
        }
    }
    EXPECT_EQ(&dual::sync_chip_lookup(0), &sync_chip_table[1]);
    EXPECT_EQ(&dual::sync_chip_lookup(0x12345679), &sync_chip_table[dual::sync_chip_rows - 1]);
}

// What the MCU record shows of its parameters after an attach: the chain
// width it captures, whether it executes under trace, and the pc offset
// with control bits 14-15 = 1.
struct seen {
    std::string capture;
    bool traced;
    uint32_t offset;
};

class SyncTest : public DualTest {
protected:
    seen after_attach()
    {
        EXPECT_EQ(sync->cdrv_attach_device(0), relay_ok);
        mcu.later = true;
        mcu.pc_phase = 1;
        mcu.pc = 0x200;
        mcu_chip_stop(mcu);
        trace();
        EXPECT_EQ(mops->cdrv_select(0), relay_ok);
        EXPECT_EQ(mops->cdrv_enter_debug(0, 1), relay_ok);
        lines t = trace();
        seen s;
        auto at = std::find(t.begin(), t.end(), "IR8 8B");
        s.capture = at != t.end() && at + 1 != t.end() ? (at + 1)->substr(0, 6) : "";
        s.traced = count(t, "IR8 6C") > 0;
        uint32_t pc = 0;
        EXPECT_EQ(mops->cdrv_read_register(0, 50, &pc), relay_ok);
        s.offset = 0x200 + 8 - pc;
        return s;
    }
};

TEST_F(SyncTest, AttachSetsTheMcuParametersOfTheChipRevision)
{
    // No chip at position 1: the identification reads all ones.
    relay_host_place(host, 1, nullptr);
    seen s = after_attach();
    EXPECT_EQ(s.capture, "DR127 ");
    EXPECT_FALSE(s.traced);
    EXPECT_EQ(s.offset, 2u);

    // The first chip revision executes under trace.
    relay_host_place(host, 1, &dsp_chain);
    dsp_chain.devices[0].desc.idcode = dual::sync_chip_table[2].idcode;
    s = after_attach();
    EXPECT_EQ(s.capture, "DR127 ");
    EXPECT_TRUE(s.traced);
    EXPECT_EQ(s.offset, 2u);
    mops->cdrv_set_param(0, 8, 0);

    // An unknown chip (the dogwood chip's own code) takes the later core's.
    dsp_chain.devices[0].desc.idcode = chip.idcode;
    s = after_attach();
    EXPECT_EQ(s.capture, "DR128 ");
    EXPECT_FALSE(s.traced);
    EXPECT_EQ(s.offset, 8u);
}

TEST_F(SyncTest, SelectSendsInstructionThreeOncePerOpen)
{
    ASSERT_EQ(sync->cdrv_select(0), relay_ok);
    ASSERT_EQ(sync->cdrv_select(0), relay_ok);
    EXPECT_EQ(trace(), (lines{"sync IR4 3"}));
    ASSERT_EQ(sync->cdrv_open(), relay_ok);
    ASSERT_EQ(sync->cdrv_select(0), relay_ok);
    EXPECT_EQ(trace(), (lines{"sync IR4 3"}));
}

// The order of the cores' operations in a trace: M where the MCU core is
// brought in, D where a DSP operation selects its core.
std::string order(const lines &t)
{
    std::string s;
    for (const std::string &l : t)
        if (l == "select 2")
            s += 'M';
        else if (l == "select 1")
            s += 'D';
    return s;
}

TEST_F(SyncTest, StepAlternatesMcuAndDspAndStopsAfterAFailingPass)
{
    settle_mcu();
    mcu.pc = 0x100;
    mcu_chip_stop(mcu);
    settle_mcu();
    uint32_t dsp_pc = dogwood_chip_pc(chip);
    ASSERT_EQ(sync->cdrv_step(0, 3), relay_ok);
    EXPECT_EQ(order(trace()), "MDMDMD");
    EXPECT_EQ(mcu.pc, 0x106u);
    EXPECT_GT(dogwood_chip_pc(chip), dsp_pc);
    EXPECT_EQ(chip.mode, dogwood_mode_debug);

    // The MCU core does not stop in the second pass: that pass's DSP step
    // still runs, then the loop ends with the MCU's failure.
    mcu.hang_at_resume = int64_t(mcu.resumes) + 1;
    uint64_t dsp_stops = chip.stops;
    EXPECT_EQ(sync->cdrv_step(0, 3), relay_core_not_responding);
    EXPECT_EQ(order(trace()), "MDMD");
    EXPECT_EQ(chip.stops, dsp_stops + 2);
    mcu_chip_stop(mcu);

    EXPECT_EQ(sync->cdrv_step(0, 0), relay_ok);
    EXPECT_EQ(sync->cdrv_step(0, -2), relay_ok);
    EXPECT_TRUE(trace().empty());
}

TEST_F(SyncTest, GoAndHaltRunBothCoresMcuFirst)
{
    settle_mcu();
    ASSERT_EQ(sync->cdrv_go(0), relay_ok);
    EXPECT_EQ(order(trace()), "MD");
    EXPECT_EQ(mcu.mode, mcu_chip_execute);
    EXPECT_NE(chip.mode, dogwood_mode_debug);

    relay_core_mode mode = 99;
    ASSERT_EQ(sync->cdrv_halt(0), relay_ok);
    EXPECT_EQ(order(trace()), "MD");
    EXPECT_EQ(mcu.mode, mcu_chip_debug);
    EXPECT_EQ(chip.mode, dogwood_mode_debug);
    // Both halted, and the chip as a whole still answers execute, unscanned.
    ASSERT_EQ(sync->cdrv_get_state(0, &mode), relay_ok);
    EXPECT_EQ(mode, relay_mode_execute);
    EXPECT_TRUE(trace().empty());

    // An MCU failure is the result, and the DSP core is halted all the same.
    ASSERT_EQ(dops->cdrv_go(0), relay_ok);
    mcu.status_script = {3, 3, 3};   // the poll, the request, its repeat
    EXPECT_EQ(sync->cdrv_halt(0), relay_cable_disconnected);
    EXPECT_EQ(chip.mode, dogwood_mode_debug);
}

TEST_F(SyncTest, ResetSystemRequestsDebugModeOfBothCores)
{
    settle_mcu();
    ASSERT_EQ(mops->cdrv_go(0), relay_ok);
    ASSERT_EQ(dops->cdrv_go(0), relay_ok);
    trace();
    ASSERT_EQ(sync->cdrv_reset_system(), relay_ok);
    EXPECT_EQ(trace(), (lines{"select 2", "IR8 0D", "DR32 00008000", "select 1", "IR4 6",
                              "IR4 7"}));
    EXPECT_EQ(mcu.mode, mcu_chip_debug);
    EXPECT_EQ(chip.mode, dogwood_mode_debug);
}

TEST_F(SyncTest, SlotsWithoutACore)
{
    uint32_t v = 0xABCD;
    uint8_t b[4] = {};
    EXPECT_EQ(sync->cdrv_read_register(0, 3, &v), relay_ok);
    EXPECT_EQ(v, 0xABCDu);
    EXPECT_EQ(sync->cdrv_write_register(0, 3, 1), relay_unimplemented);
    EXPECT_EQ(sync->cdrv_read_memory(0, 0, 4, 0, 4, b), relay_unimplemented);
    EXPECT_EQ(sync->cdrv_write_memory(0, 0, 4, 0, 4, b), relay_unimplemented);
    EXPECT_EQ(sync->cdrv_fill_memory(0, 0, 4, 0, 4, b), relay_unimplemented);
    EXPECT_EQ(sync->cdrv_set_param(0, 0, 5), relay_ok);
    EXPECT_EQ(sync->cdrv_set_param(0, 1, 5), relay_invalid_parameter);
    EXPECT_EQ(sync->cdrv_enter_debug(0, 1), relay_ok);
    EXPECT_TRUE(trace().empty());
}

}  // namespace
}  // namespace dct
