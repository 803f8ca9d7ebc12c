// The host's second path to its chains: libportprobe.so on its simulated
// parallel port, whose cable the host wires to the selected chain.  The
// module finds the port through `portprobe_sim_port`, which this file
// defines for the loading program (link it with
// -Wl,--export-dynamic-symbol=portprobe_sim_port).
#include <dlfcn.h>
#include <stdlib.h>

#include "platform/relay/relay_host.h"

namespace {

relay_host *port_host = nullptr;   // the host whose cable is on port 1

jtag_chain *cable_chain(void *target)
{
    auto &h = *static_cast<relay_host *>(target);
    return h.selected < h.positions.size() ? h.positions[h.selected] : nullptr;
}

void cable_drive(void *target, int tck, int tms, int tdi, int trst)
{
    if (jtag_chain *c = cable_chain(target))
        jtag_chain_pins(*c, tck, tms, tdi, trst);
}

int cable_sense_tdo(void *target)
{
    jtag_chain *c = cable_chain(target);
    return c ? jtag_chain_tdo(*c) : 1;
}

template <typename F> bool find_export(void *handle, const char *name, F &fn, std::string *missing)
{
    fn = reinterpret_cast<F>(dlsym(handle, name));
    if (!fn && missing->empty())
        *missing = name;
    return fn != nullptr;
}

}  // namespace

extern "C" pp_sim_port *portprobe_sim_port(uint32_t port)
{
    return port == 1 && port_host ? &port_host->pp.port : nullptr;
}

bool relay_host_use_portprobe(relay_host &h, const std::string &module, std::string *error)
{
    relay_host_close(h);
    void *handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *why = dlerror();
        *error = "cannot load " + module + ": " + (why ? why : "unknown error");
        return false;
    }
    relay_portprobe pp;
    std::string missing;
    find_export(handle, "JtagDrv_Open", pp.open, &missing);
    find_export(handle, "JtagDrv_Close", pp.close, &missing);
    find_export(handle, "reset_tap", pp.reset_tap, &missing);
    find_export(handle, "state_move", pp.state_move, &missing);
    find_export(handle, "scan_io", pp.scan_io, &missing);
    find_export(handle, "scan_out", pp.scan_out, &missing);
    find_export(handle, "scan_in", pp.scan_in, &missing);
    if (!missing.empty()) {
        dlclose(handle);
        *error = module + " does not export " + missing;
        return false;
    }
    pp.handle = handle;
    pp.port = {.version = pp_sim_port_version, .target = &h, .drive = cable_drive,
               .sense_tdo = cable_sense_tdo};
    h.pp = pp;
    setenv(PP_SIM_PORT_ENV, "1", 1);
    port_host = &h;
    if (h.pp.open(1) != 0) {
        *error = module + " cannot open its simulated port";
        relay_host_close(h);
        return false;
    }
    // Opening drives the cable's pins (TRST among them): every chain's TAP
    // is reset into Run-Test/Idle through the port, where the module then
    // knows it to be.
    uint32_t was = h.selected;
    for (uint32_t p = 0; p < h.positions.size(); p++) {
        h.selected = p;
        if (h.positions[p])
            h.pp.reset_tap(0, tap_run_test_idle);
    }
    h.selected = was;
    h.path = relay_jtag_portprobe;
    return true;
}

void relay_host_close(relay_host &h)
{
    if (h.pp.handle) {
        h.pp.close();
        dlclose(h.pp.handle);
    }
    if (port_host == &h)
        port_host = nullptr;
    h.pp = relay_portprobe{};
    h.path = relay_jtag_direct;
}
