// The test program as host of portprobe's simulated port: a JTAG chain
// behind the port, a record of every TCK period and pin write the chain
// saw, and the 22 exports of the loaded module.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/jtag/jtag_chain.h"
#include "portprobe/portprobe.h"
#include "portprobe/pp_sim_port.h"

namespace pt {

// What the cable's pins did, as the target saw it.
struct period {
    bool tms, tdi;
    bool operator==(const period &) const = default;
};

struct target {
    jtag_chain chain;
    std::vector<period> periods;       // one entry per rising edge of TCK
    std::vector<uint8_t> pin_writes;   // TCK | TMS << 1 | TDI << 2 | TRST << 3, per write
    int trst_pulses = 0;               // falling edges of TRST
    bool tck = false, trst = true;
};

// The simulated port n (host side): a port record wired to a target.
struct sim_port {
    target t;
    pp_sim_port record = {};
    explicit sim_port(uint8_t data = 0);
};

// The ports the host offers, by number; the numbers it was asked for.
std::map<uint32_t, sim_port *> &offered_ports();
std::vector<uint32_t> &asked_ports();

// The exports of the module, loaded once.
struct api {
    decltype(&::JtagDrv_Close) JtagDrv_Close;
    decltype(&::JtagDrv_Open) JtagDrv_Open;
    decltype(&::JtagDrv_Version) JtagDrv_Version;
    decltype(&::Jtag_ShutdownController) Jtag_ShutdownController;
    decltype(&::init_jtag_controller) init_jtag_controller;
    decltype(&::jtag_divisor) jtag_divisor;
    decltype(&::jtag_driver_configuration) jtag_driver_configuration;
    decltype(&::jtag_get_base_address) jtag_get_base_address;
    decltype(&::jtag_logging_off) jtag_logging_off;
    decltype(&::jtag_logging_on) jtag_logging_on;
    decltype(&::jtag_set_base_address) jtag_set_base_address;
    decltype(&::jtag_speed) jtag_speed;
    decltype(&::os_delay) os_delay;
    decltype(&::release_to_os) release_to_os;
    decltype(&::reset_tap) reset_tap;
    decltype(&::scan_chain_position) scan_chain_position;
    decltype(&::scan_in) scan_in;
    decltype(&::scan_io) scan_io;
    decltype(&::scan_out) scan_out;
    decltype(&::state_jump) state_jump;
    decltype(&::state_move) state_move;
    decltype(&::write_pin) write_pin;
};
const api &module();
void *module_symbol(const char *name);

// Devices for the chains of the tests.
jtag_device plain_device(const char *name, unsigned ir_length, uint32_t idcode,
                         uint32_t idcode_instruction);

// A fixture with the simulated port chosen, nothing open, the log off, no
// write repeats, and port 1 offered with one device (4-bit IR, IDCODE
// instruction 2) on its chain.
class SimPortTest : public ::testing::Test {
protected:
    static constexpr uint32_t idcode = 0x4BA00477;
    sim_port lpt1;
    void SetUp() override;
    void TearDown() override;
    // Opens port 1 and resets its TAP into Run-Test/Idle.
    void open_in_idle();
    // Periods clocked since the last call.
    std::vector<period> take_periods();
};

std::vector<period> tms_periods(std::initializer_list<int> tms);

}  // namespace pt
