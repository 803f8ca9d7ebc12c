// The cedar core driver as a Relay server runs it: libcedarcore.so loaded
// with dlopen, bound to the plug-in host, one cedar chip model on the chain
// at position 0 (more chips at further positions for tests of several
// devices).
//
// The trace helpers spell out the scans of the driver's scheme by hand:
// the status read, debug-port commands, executed words and their polls,
// with command bytes, widths and instruction words written here as the
// chip expects them, not taken from the driver's tables.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/jtag/cedar_chip.h"
#include "platform/relay/relay_host.h"
#include "platform/relay/relay_plugin.h"
#include "plugins/cdrv.h"
#include "driver_trace.h"

namespace ct {

using drv_trace::count;
using drv_trace::hex;
using drv_trace::join;
using drv_trace::lines;
using drv_trace::status;

// The record of the loaded module (loaded once per process).
const cdrv_record *cedar_record();

// Trace lines.
lines port_read(uint8_t command, uint32_t value);             // 24 bits, 25 for $92
lines port_write(uint8_t command, uint32_t value);
lines exec(uint32_t word, int polls = 1);                      // polls: status reads
lines exec_imm(uint32_t word, uint32_t imm);
lines core_read(uint32_t insn, uint32_t value);                // exec, then ogdb

// The 34 debug-port read commands of a cache refresh, in position order.
extern const uint8_t refresh_commands[34];

// Instruction words of the moves used below (read: to X:$FFFFFC; write:
// the first word of a load of an immediate).
enum : uint32_t {
    rd_sr = 0x08F93C, wr_sr = 0x05F439,
    rd_r0 = 0x08D03C, wr_r0 = 0x60F400,
    rd_m0 = 0x08E03C, wr_m0 = 0x05F420,
    rd_x0 = 0x08C43C, wr_x0 = 0x44F400,
    rd_x1 = 0x08C53C, wr_x1 = 0x45F400,
};

class CedarTest : public ::testing::Test {
protected:
    relay_host host;
    jtag_chain chain;
    cedar_chip chip;
    const cdrv_ops *ops = nullptr;

    void SetUp() override;
    void TearDown() override;

    // Another chip at chain position `position` (kept by the fixture).
    cedar_chip &add_chip(uint32_t position);
    // The trace since the last call.
    lines trace() { return relay_host_take_trace(host); }
    // The scans of a refresh of the cache from `c` (status reads, the 34
    // positions, the saved sr); `c`'s sr has bits 13 and 17 clear.
    lines refresh(const cedar_chip &c);
    // get_state on device 0 with the core in debug mode, trace dropped.
    void settle(uint32_t device = 0);
    uint32_t read_reg(uint32_t number, uint32_t device = 0);

private:
    std::vector<std::unique_ptr<jtag_chain>> more_chains;
    std::vector<std::unique_ptr<cedar_chip>> more_chips;
};

}  // namespace ct
