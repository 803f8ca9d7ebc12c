// The dual-core chip's drivers as a Relay server runs them: libdualcore.so
// loaded with dlopen, its three records bound through one of them to the
// plug-in host, the simulated dogwood chip at chain position 1 and the MCU
// model at position 2.
//
// The trace helpers write the MCU driver's scans out by hand: command
// bytes on the 8-bit instruction path, data widths, the 128-bit chain and
// the five idle moves around an executed instruction.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/jtag/dogwood_chip.h"
#include "platform/jtag/mcu_chip.h"
#include "platform/relay/relay_host.h"
#include "plugins/cdrv.h"
#include "driver_trace.h"

namespace dct {

using drv_trace::count;
using drv_trace::hex;
using drv_trace::join;
using drv_trace::lines;

enum { rec_sync, rec_mcu, rec_dsp };
// The records of the loaded module (loaded once per process).
const cdrv_record *dual_record(int which);

// MCU trace lines: a register write and read by command byte and width.
lines mcu_write(uint8_t command, unsigned width, uint32_t value);
lines mcu_read(uint8_t select, unsigned width, uint32_t value);
// The 128-bit chain as a scan line's hex text (most significant first).
std::string chain_text(uint32_t data, uint32_t status, uint32_t pc, uint32_t insn,
                       uint32_t control);
// An executed instruction without traced execution: idle moves, the chain
// sent with GO, idle moves.
lines mcu_exec(uint32_t data, uint32_t status, uint32_t insn, uint32_t control);

class DualTest : public ::testing::Test {
protected:
    relay_host host;
    jtag_chain dsp_chain, mcu_chain;
    dogwood_chip chip;
    mcu_chip mcu;
    const cdrv_ops *sync = nullptr, *mops = nullptr, *dops = nullptr;

    void SetUp() override;
    void TearDown() override;

    lines trace() { return relay_host_take_trace(host); }
    // The MCU selected and its copies taken (trace dropped).
    void settle_mcu();
    uint32_t mcu_reg(uint32_t number);
};

}  // namespace dct
