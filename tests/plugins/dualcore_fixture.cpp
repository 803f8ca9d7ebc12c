/*
 * Loads the dual-core driver module, spells out the MCU scan lines tests expect, and sets up both
 * simulated cores for each test. SetUp opens and attaches the chips, activates the host before
 * binding it, then opens the three records. The module's state outlives a test while the chips and
 * host do not, so SetUp also resets parameters and reloads the DSP cache. Recording starts last,
 * which keeps all of this out of a test's trace.
 */
#include "dualcore_fixture.h"

#include "platform/headless.h"
#include "platform/relay/relay_plugin.h"

namespace dct {

const cdrv_record *dual_record(int which)
{
    static const char *const names[] = {"dualcore", "dualcoremcu", "dualcoredsp"};
    static const uint32_t types[] = {cdrv_type_dual_sync, cdrv_type_dual_mcu,
                                     cdrv_type_dual_dsp};
    // One loaded module: the first record opens it, the others are looked
    // up in the same handle.
    static relay_plugin plugin;
    static const cdrv_record *records[3] = {};
    if (!plugin.handle) {
        std::string error;
        if (!relay_plugin_open(plugin, DSP_PLUGIN_DIR "/libdualcore.so", &error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
    }
    if (!records[which]) {
        std::string error;
        records[which] = relay_plugin_record(plugin, names[which], types[which], &error);
        if (!records[which])
            ADD_FAILURE() << error;
    }
    return records[which];
}

lines mcu_write(uint8_t command, unsigned width, uint32_t value)
{
    // Four bits make one hex digit, rounded up: width 32 gives 35 / 4 = 8 digits and width 1 gives
    // 1.
    return {"IR8 " + hex(command, 2),
            "DR" + std::to_string(width) + " " + hex(value, int(width + 3) / 4)};
}

lines mcu_read(uint8_t select, unsigned width, uint32_t value)
{
    // Bit 7 of the command byte marks a read, so select $02 is sent as 82.
    return {"IR8 " + hex(0x80 | select, 2),
            "DR" + std::to_string(width) + " -> " + hex(value, int(width + 3) / 4)};
}

std::string chain_text(uint32_t data, uint32_t status, uint32_t pc, uint32_t insn,
                       uint32_t control)
{
    // The widths add up to 4 + 4 + 8 + 8 + 8 = 32 digits, the full 128 bits, with control in the
    // top 16.
    return hex(control, 4) + hex(insn, 4) + hex(pc, 8) + hex(status, 8) + hex(data, 8);
}

lines mcu_exec(uint32_t data, uint32_t status, uint32_t insn, uint32_t control)
{
    lines idle(5, "move 1");
    return join({idle, {"IR8 4B", "DR128 " + chain_text(data, status, 0, insn, control)}, idle});
}

void DualTest::SetUp()
{
    // A static initializer, so the install runs once per process however many tests use the
    // fixture.
    static bool front_end = (headless_install(false), true);
    (void)front_end;
    // A fatal failure here ends SetUp before the null record is dereferenced, and gtest then skips
    // the test body.
    for (int i = 0; i < 3; i++)
        ASSERT_NE(dual_record(i), nullptr);
    sync = &dual_record(rec_sync)->ops;
    mops = &dual_record(rec_mcu)->ops;
    dops = &dual_record(rec_dsp)->ops;
    chip.lockstep = 1;
    std::string error;
    ASSERT_TRUE(dogwood_chip_open(chip, &error)) << error;
    ASSERT_EQ(dogwood_chip_attach(dsp_chain, chip), 0);
    ASSERT_EQ(mcu_chip_attach(mcu_chain, mcu), 0);
    relay_host_place(host, 1, &dsp_chain);
    relay_host_place(host, 2, &mcu_chain);
    relay_host_activate(&host);
    // One binding serves the three records.
    sync->cdrv_bind_host(relay_host_record());
    ASSERT_EQ(sync->cdrv_open(), relay_ok);
    ASSERT_EQ(mops->cdrv_open(), relay_ok);
    ASSERT_EQ(dops->cdrv_open(), relay_ok);
    // Parameters an open leaves alone, from an earlier test.
    mops->cdrv_set_param(0, 8, 0);
    mops->cdrv_set_param(0, 9, 0);
    // The module outlives the test: forget what the DSP record cached.
    ASSERT_EQ(dops->cdrv_enter_debug(0, 0), relay_ok);
    relay_core_mode mode = 99;
    ASSERT_EQ(dops->cdrv_get_state(0, &mode), relay_ok);
    ASSERT_EQ(mode, relay_mode_debug);
    host.recording = true;
}

void DualTest::TearDown()
{
    // The active host is cleared first, so nothing reaches this one while it is closed and
    // destroyed.
    relay_host_activate(nullptr);
    relay_host_close(host);
    dogwood_chip_close(chip);
    EXPECT_TRUE(mcu.faults.empty()) << mcu.faults.front();
}

void DualTest::settle_mcu()
{
    ASSERT_EQ(mops->cdrv_select(0), relay_ok);
    // The flag of 1 makes the driver take its copies from the model, so set the model's registers
    // before this call if the copies should show them.
    ASSERT_EQ(mops->cdrv_enter_debug(0, 1), relay_ok);
    trace();
}

uint32_t DualTest::mcu_reg(uint32_t number)
{
    uint32_t v = 0xDEADBEEF;
    EXPECT_EQ(mops->cdrv_read_register(0, number, &v), relay_ok) << "register " << number;
    return v;
}

}  // namespace dct
