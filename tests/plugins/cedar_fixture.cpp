/*
 * Sets up the chip model, the chain and a recording host around the cedar driver, and builds the
 * trace lines the tests expect of it. The host has to be in place and active before the driver is
 * bound to it and attached, and recording starts last, so a trace holds only what the test causes.
 * The line builders stack up: an executed word is a port write plus polls, a register read an
 * executed word plus a port read.
 */
#include "cedar_fixture.h"

namespace ct {

const cdrv_record *cedar_record()
{
    return drv_trace::load_record(DSP_PLUGIN_DIR "/libcedarcore.so", "cedarcore", cdrv_type_cedar);
}

lines port_read(uint8_t command, uint32_t value)
{
    bool trace = command == 0x92;
    return {"DR8 " + hex(command, 2),
            (trace ? "DR25 -> " : "DR24 -> ") + hex(value, trace ? 7 : 6)};
}

lines port_write(uint8_t command, uint32_t value)
{
    return {"DR8 " + hex(command, 2), "DR24 " + hex(value, 6)};
}

lines exec(uint32_t word, int polls)
{
    lines l = port_write(0x4A, word);
    // Only the last poll finds the core ready: polls = 3 gives two lines of status(1), then a
    // plain status().
    for (int i = 1; i < polls; i++)
        l.push_back(status(1));
    l.push_back(status());
    return l;
}

lines exec_imm(uint32_t word, uint32_t imm)
{
    return join({port_write(0x0A, word), port_write(0x4A, imm), {status()}});
}

lines core_read(uint32_t insn, uint32_t value)
{
    return join({exec(insn), port_read(0x89, value)});
}

const uint8_t refresh_commands[34] = {
    0x80, 0x81, 0x82, 0x85, 0x86, 0x89, 0x8D,                    // oscr .. trace counter
    0x8E, 0x8E, 0x8E, 0x8E, 0x8E, 0x8E, 0x8E, 0x8E, 0x8E,        // nine on $0E
    0x8A, 0x8B, 0x8F, 0x90, 0x91,                                // opdbr .. opabex
    0x92, 0x92, 0x92, 0x92, 0x92, 0x92, 0x92, 0x92, 0x92, 0x92, 0x92, 0x92,
    0x8C,
};

void CedarTest::SetUp()
{
    const cdrv_record *r = cedar_record();
    ASSERT_NE(r, nullptr);
    ops = &r->ops;
    ASSERT_EQ(cedar_chip_attach(chain, chip), 0);
    relay_host_place(host, 0, &chain);
    relay_host_activate(&host);
    ops->cdrv_bind_host(relay_host_record());
    ASSERT_EQ(ops->cdrv_attach_device(0), relay_ok);
    host.recording = true;
}

void CedarTest::TearDown()
{
    // ops is still null when set-up failed at the record, and gtest runs the tear-down even then.
    if (ops)
        ops->cdrv_release_devices(0);
    relay_host_activate(nullptr);
    relay_host_close(host);
}

cedar_chip &CedarTest::add_chip(uint32_t position)
{
    more_chains.push_back(std::make_unique<jtag_chain>());
    more_chips.push_back(std::make_unique<cedar_chip>());
    cedar_chip_attach(*more_chains.back(), *more_chips.back());
    relay_host_place(host, position, more_chains.back().get());
    // Each chip has its own heap block, so the reference stays good when a later call grows the
    // vector.
    return *more_chips.back();
}

lines CedarTest::refresh(const cedar_chip &c)
{
    lines l = {status()};
    unsigned trace_at = 0;
    for (uint8_t command : refresh_commands) {
        l.push_back(status());
        uint32_t v = c.port[command & 0x1F];
        if (command == 0x92) {
            uint32_t e = c.trace[trace_at++];
            // The port gives the 25-bit entry rotated left by one, bit 24 coming out as bit 0:
            // 0x1000001 reads as 0x0000003.
            v = (e << 1 | e >> 24) & 0x1FFFFFF;
        }
        lines r = port_read(command, v);
        l.insert(l.end(), r.begin(), r.end());
    }
    lines sr = core_read(rd_sr, c.regs[cedar_sr]);
    l.insert(l.end(), sr.begin(), sr.end());
    return l;
}

void CedarTest::settle(uint32_t device)
{
    relay_core_mode mode = 99;
    ASSERT_EQ(ops->cdrv_get_state(device, &mode), relay_ok);
    ASSERT_EQ(mode, relay_mode_debug);
    trace();
}

uint32_t CedarTest::read_reg(uint32_t number, uint32_t device)
{
    uint32_t v = 0xDEADBEEF;
    EXPECT_EQ(ops->cdrv_read_register(device, number, &v), relay_ok) << "register " << number;
    return v;
}

}  // namespace ct
