// The dogwood core driver as a Relay server runs it: libdogwoodcore.so
// loaded with dlopen, bound to the plug-in host, and the simulated dogwood
// chip on the chain at position 1 (the position the driver selects).
//
// The trace helpers spell out the scans of the driver's scheme by hand:
// the status read, debug-port commands with their instruction scan,
// executed words and their polls, with command bytes, widths and
// instruction words written here as the chip expects them, not taken from
// the driver's tables.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/jtag/dogwood_chip.h"
#include "platform/relay/relay_host.h"
#include "platform/relay/relay_plugin.h"
#include "plugins/cdrv.h"
#include "driver_trace.h"

namespace dt {

using drv_trace::count;
using drv_trace::hex;
using drv_trace::join;
using drv_trace::lines;
using drv_trace::status;

// The record of the loaded module (loaded once per process).
const cdrv_record *dogwood_record();

// Trace lines.
lines port_read(uint8_t select, unsigned width, uint32_t value);
lines port_write(uint8_t command, unsigned width, uint32_t value);
lines exec(uint32_t word, int polls = 1);                  // polls: status reads
lines exec_imm(uint32_t word, uint32_t imm);
lines core_read(uint32_t insn, uint32_t value);            // exec, then ogdbr

// Instruction words of the moves used below (read: to x:$FFFB; write: the
// first word of a load of an immediate).
enum : uint32_t {
    rd_sp = 0x08FB3B, wr_sp = 0x05F43B,
    rd_sc = 0x08F13B, wr_sc = 0x05F431,
    rd_ep = 0x08EA3B, wr_ep = 0x05F42A,
    rd_ssh = 0x08FC3B, wr_ssh = 0x05F43C,
    rd_ssl = 0x08FD3B, wr_ssl = 0x05F43D,
    rd_omr = 0x08FA3B, wr_omr = 0x05F43A,
    rd_r0 = 0x08D03B, wr_r0 = 0x60F400,
    rd_m0 = 0x08E03B, wr_m0 = 0x05F420,
    rd_x0 = 0x08C43B, wr_x0 = 0x44F400,
    rd_x1 = 0x08C53B, wr_x1 = 0x45F400,
};

class DogwoodTest : public ::testing::Test {
protected:
    relay_host host;
    jtag_chain chain;
    dogwood_chip chip;
    const cdrv_ops *ops = nullptr;

    void SetUp() override;
    void TearDown() override;

    // The trace since the last call.
    lines trace() { return relay_host_take_trace(host); }
    // get_state with the core in debug mode (the cache reloaded when
    // invalid), trace dropped.
    void settle();
    uint32_t read_reg(uint32_t number);
    void write_reg(uint32_t number, uint32_t value);

    // The simulator's own view of the chip's device.
    uint32_t sim_reg(const char *name);
    void set_sim_reg(const char *name, uint32_t value);
    uint32_t sim_mem(int32_t space, uint32_t address);
    void set_sim_mem(int32_t space, uint32_t address, uint32_t word);
    // Assembles the lines with the project's assembler into p memory from
    // `at` on; the address after the last word.
    uint32_t assemble(uint32_t at, std::initializer_list<const char *> source);
};

}  // namespace dt
