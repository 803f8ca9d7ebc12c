// A test connected to relaysim, started as a child on an ephemeral port:
// the Relay client on one slot, the adapter's handles on it, and the
// control channel for acting on and looking into the simulated chip.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "hwtarget/hw_adapter.h"
#include "platform/relay/relaysim_child.h"

class RelaysimTest : public ::testing::Test {
protected:
    relaysim_child sim;
    uint32_t slot = 99;

    // Starts relaysim with the extra arguments, connects and attaches the
    // adapter.
    void start(const std::vector<std::string> &args = {});
    void TearDown() override;

    // A control command that must succeed: its answer after "ok".
    std::string ctl(const std::string &line);
    // The requests relaysim served since the last call (tracing is on).
    std::vector<std::string> served();

    // The chip as relaysim dumps it.
    uint32_t chip_reg(const std::string &name);
    std::vector<uint32_t> chip_mem(char space, uint32_t address, uint32_t count);
    void poke(char space, uint32_t address, std::initializer_list<uint32_t> words);

    // Polls for a stop (at most 10 s): true when the core stopped.
    bool wait_stop();
};

// Instruction words of the small programs the tests run.
enum : uint32_t {
    insn_nop = 0x000000,
    insn_debug = 0x000200,
    insn_jmp = 0x0AF080,       // jmp to the address in the next word
    insn_move_x0 = 0x44F400,   // move #imm,x0 (immediate in the next word)
};
