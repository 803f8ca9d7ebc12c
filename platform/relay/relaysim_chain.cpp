// relaysim's converter 0: the simulated chips on the chain, the drivers
// that serve them, and what the server learns of each core's run state
// (the status bytes of the status request).
#include "platform/relay/relaysim.h"

namespace {

// The dogwood driver addresses its core at this chain position.
constexpr uint32_t dogwood_position = 1;

void set_mode(relaysim_core &c, relay_core_mode mode)
{
    bool was_debug = c.mode == relay_mode_debug;
    c.mode = mode;
    if (was_debug != (mode == relay_mode_debug))
        c.changed = 1;
}

}  // namespace

bool relaysim_open_chain(relaysim_server &s, std::string *error)
{
    const std::string folder = s.options.lib_path.empty() ? "." : s.options.lib_path;
    for (uint32_t type : s.options.chain) {
        const relay_plugin_row *row = relay_plugin_for_type(type);
        if (!row) {
            *error = "no driver for core type " + std::to_string(type);
            return false;
        }
        if (!s.plugin.handle && !relay_plugin_open(s.plugin, folder + "/" + row->library, error))
            return false;
        const cdrv_record *r = relay_plugin_record(s.plugin, row->record, type, error);
        if (!r)
            return false;
        auto core = std::make_unique<relaysim_core>();
        core->type = type;
        core->record = r;
        core->device = uint32_t(s.cores.size());
        core->chip.type = s.options.type;
        if (!dogwood_chip_open(core->chip, error))
            return false;
        if (dogwood_chip_attach(s.chain, core->chip) < 0) {
            dogwood_chip_close(core->chip);
            *error = "cannot place the chip on the chain";
            return false;
        }
        s.cores.push_back(std::move(core));
    }
    relay_host_place(s.host, dogwood_position, &s.chain);
    if (s.options.jtag == relay_jtag_portprobe &&
        !relay_host_use_portprobe(s.host, folder + "/libportprobe.so", error))
        return false;
    relay_host_activate(&s.host);
    for (auto &c : s.cores) {
        const cdrv_ops &ops = c->record->ops;
        ops.cdrv_bind_host(relay_host_record());
        if (ops.cdrv_attach_device(c->device) != relay_ok ||
            ops.cdrv_enter_debug(c->device, 1) != relay_ok) {
            *error = std::string("the ") + c->record->name + " driver cannot reach its core";
            return false;
        }
    }
    return true;
}

void relaysim_close_chain(relaysim_server &s)
{
    if (!s.cores.empty() && s.cores[0]->record)
        s.cores[0]->record->ops.cdrv_release_devices(0);
    relay_host_activate(nullptr);
    relay_host_close(s.host);
    for (auto &c : s.cores)
        dogwood_chip_close(c->chip);
    s.cores.clear();
    relay_plugin_close(s.plugin);
}

void relaysim_note_mode(relaysim_server &s, relaysim_core &c, relay_core_mode mode)
{
    bool stopped = c.running && mode == relay_mode_debug;
    set_mode(c, mode);
    if (!stopped)
        return;
    c.running = false;
    c.stopped_self = 1;
    for (size_t i = 0; i < s.cores.size(); i++)
        if (s.cores[i].get() == &c)
            relaysim_send_event(s, uint32_t(i), mode);
}

relay_status relaysim_reset(relaysim_server &s, bool debug, bool outside)
{
    relay_status result = relay_ok;
    for (auto &c : s.cores) {
        dogwood_chip_reset(c->chip, debug);
        c->armed = false;
        if (outside)
            c->outside_reset = 1;
        if (debug) {
            // The driver's view of the core is stale after the reset.
            relay_status r = c->record->ops.cdrv_enter_debug(c->device, 1);
            if (r != relay_ok && result == relay_ok)
                result = r;
            c->running = false;
            set_mode(*c, relay_mode_debug);
        } else {
            c->record->ops.cdrv_enter_debug(c->device, 0);
            c->running = true;
            set_mode(*c, relay_mode_execute);
        }
    }
    return result;
}

int relaysim_start_armed(relaysim_server &s)
{
    int started = 0;
    for (auto &c : s.cores) {
        if (!c->armed)
            continue;
        c->armed = false;
        if (c->record->ops.cdrv_go(c->device) == relay_ok) {
            c->running = true;
            set_mode(*c, relay_mode_execute);
            started++;
        }
    }
    return started;
}

void relaysim_poll_running(relaysim_server &s)
{
    for (auto &c : s.cores) {
        if (!c->running)
            continue;
        relay_core_mode mode = relay_mode_undefined;
        if (c->record->ops.cdrv_get_state(c->device, &mode) == relay_ok)
            relaysim_note_mode(s, *c, mode);
    }
}
