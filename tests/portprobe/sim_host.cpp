/*
 * Stands between the loaded module and a simulated JTAG chain. The module asks portprobe_sim_port
 * for a port number and gets a record whose callbacks lead back to the target behind it: drive
 * logs every pin write and passes it to the chain, and sense_tdo reads the chain's output. The
 * module's exports are looked up once and shared by the whole process, so the fixture closes the
 * module before and after each test.
 */
#include "sim_host.h"

#include <dlfcn.h>
#include <stdlib.h>

namespace pt {

namespace {

void drive(void *t_, int tck, int tms, int tdi, int trst)
{
    auto *t = static_cast<target *>(t_);
    // Needs levels of 0 or 1. TCK, TDI and TRST high with TMS low give 1 | 0 | 4 | 8 = 13.
    t->pin_writes.push_back(uint8_t(tck | tms << 1 | tdi << 2 | trst << 3));
    // t->tck and t->trst still hold the previous write's levels here, so both edge tests must come
    // before they are updated. Repeating a high TCK adds a pin write but no period.
    if (trst && tck && !t->tck)
        t->periods.push_back({.tms = bool(tms), .tdi = bool(tdi)});
    if (!trst && t->trst)
        t->trst_pulses++;
    t->tck = tck;
    t->trst = trst;
    jtag_chain_pins(t->chain, tck, tms, tdi, trst);
}

int sense_tdo(void *t)
{
    return jtag_chain_tdo(static_cast<target *>(t)->chain);
}

}  // namespace

sim_port::sim_port(uint8_t data)
{
    record.version = pp_sim_port_version;
    // The record points into this same object, so a copied sim_port would still drive the
    // original's target.
    record.target = &t;
    record.drive = drive;
    record.sense_tdo = sense_tdo;
    record.data = data;
}

std::map<uint32_t, sim_port *> &offered_ports()
{
    static std::map<uint32_t, sim_port *> ports;
    return ports;
}

std::vector<uint32_t> &asked_ports()
{
    static std::vector<uint32_t> asked;
    return asked;
}

void *module_symbol(const char *name)
{
    static void *handle = dlopen(PORTPROBE_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        ADD_FAILURE() << "cannot load " PORTPROBE_MODULE ": " << dlerror();
        return nullptr;
    }
    return dlsym(handle, name);
}

const api &module()
{
    static const api a = [] {
        api m;
// A missing export leaves a null member; SetUp checks write_pin alone.
#define PT_LOAD(name) m.name = reinterpret_cast<decltype(m.name)>(module_symbol(#name))
        PT_LOAD(JtagDrv_Close);
        PT_LOAD(JtagDrv_Open);
        PT_LOAD(JtagDrv_Version);
        PT_LOAD(Jtag_ShutdownController);
        PT_LOAD(init_jtag_controller);
        PT_LOAD(jtag_divisor);
        PT_LOAD(jtag_driver_configuration);
        PT_LOAD(jtag_get_base_address);
        PT_LOAD(jtag_logging_off);
        PT_LOAD(jtag_logging_on);
        PT_LOAD(jtag_set_base_address);
        PT_LOAD(jtag_speed);
        PT_LOAD(os_delay);
        PT_LOAD(release_to_os);
        PT_LOAD(reset_tap);
        PT_LOAD(scan_chain_position);
        PT_LOAD(scan_in);
        PT_LOAD(scan_io);
        PT_LOAD(scan_out);
        PT_LOAD(state_jump);
        PT_LOAD(state_move);
        PT_LOAD(write_pin);
#undef PT_LOAD
        return m;
    }();
    return a;
}

jtag_device plain_device(const char *name, unsigned ir_length, uint32_t idcode,
                         uint32_t idcode_instruction)
{
    return {.name = name, .ir_length = ir_length, .ir_capture = 1, .idcode = idcode,
            .idcode_instruction = idcode_instruction};
}

void SimPortTest::SetUp()
{
    const api &m = module();
    ASSERT_NE(m.write_pin, nullptr);
    setenv(PP_SIM_PORT_ENV, "1", 1);
    m.JtagDrv_Close();
    m.jtag_logging_off();
    m.jtag_speed(380);
    offered_ports().clear();
    asked_ports().clear();
    offered_ports()[1] = &lpt1;
    ASSERT_EQ(jtag_chain_add(lpt1.t.chain, plain_device("dut", 4, idcode, 2)), 0);
}

void SimPortTest::TearDown()
{
    // Closes while lpt1, whose record the module was handed, still exists.
    module().JtagDrv_Close();
    module().jtag_logging_off();
    offered_ports().clear();
}

void SimPortTest::open_in_idle()
{
    ASSERT_EQ(module().JtagDrv_Open(1), 0);
    ASSERT_NE(module().reset_tap(0, 1), 0);
    // Drops the periods of the reset, so the test's first take_periods sees its own clocks.
    // pin_writes and trst_pulses are kept.
    take_periods();
}

std::vector<period> SimPortTest::take_periods()
{
    std::vector<period> p;
    p.swap(lpt1.t.periods);
    return p;
}

// TDI is fixed high, so a comparison with take_periods also requires TDI to have been high on each
// of those clocks.
std::vector<period> tms_periods(std::initializer_list<int> tms)
{
    std::vector<period> p;
    for (int b : tms)
        p.push_back({.tms = bool(b), .tdi = true});
    return p;
}

}  // namespace pt

// The simulated port's lookup, found by the module in this program.
extern "C" pp_sim_port *portprobe_sim_port(uint32_t n)
{
    // Logged before the lookup, so numbers that are not offered are recorded too.
    pt::asked_ports().push_back(n);
    auto it = pt::offered_ports().find(n);
    return it == pt::offered_ports().end() ? nullptr : &it->second->record;
}
