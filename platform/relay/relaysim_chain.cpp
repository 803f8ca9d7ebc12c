// relaysim's converter 0: the simulated chips on the chain, the drivers
// that serve them, and what the server learns of each core's run state
// (the status bytes of the status request).
#include "platform/relay/relaysim.h"

namespace {

// Host positions: the DSP chips, and the dual-core chip's MCU core.
constexpr uint32_t dsp_position = 1, mcu_position = 2;

// Tells which half of a relaysim_core is in use: the mcu member, attached to s.mcu_chain, or the
// chip member, attached to s.chain. Placing, resetting and closing a core all branch on it.
bool is_mcu(const relaysim_core &c)
{
    return c.type == cdrv_type_dual_mcu;
}

// Raises changed only when the core enters or leaves debug: execute to debug sets it, debug to
// debug does not. The flag is never cleared here, so it stays up until its reader clears it.
void set_mode(relaysim_core &c, relay_core_mode mode)
{
    bool was_debug = c.mode == relay_mode_debug;
    c.mode = mode;
    if (was_debug != (mode == relay_mode_debug))
        c.changed = 1;
}

// A core's chip on the chain of its position; false with a message.
bool place_chip(relaysim_server &s, relaysim_core &core, std::string *error)
{
    if (is_mcu(core)) {
        if (mcu_chip_attach(s.mcu_chain, core.mcu) >= 0)
            return true;
        *error = "cannot place the MCU on the chain";
        return false;
    }
    // The chip's type comes from the server's options, not from core.type, which picks the driver
    // and the branch above.
    core.chip.type = s.options.type;
    core.chip.lockstep = s.options.lockstep;
    if (!dogwood_chip_open(core.chip, error))
        return false;
    if (dogwood_chip_attach(s.chain, core.chip) >= 0)
        return true;
    // The core is not in s.cores yet, so relaysim_close_chain would not reach this chip; it has to
    // be closed here.
    dogwood_chip_close(core.chip);
    *error = "cannot place the chip on the chain";
    return false;
}

// The dual-core chip's synchronization object: opened with the chip's
// records, the chip selected and identified through it.
bool open_sync(relaysim_server &s, std::string *error)
{
    const relay_plugin_row *row = relay_plugin_for_type(cdrv_type_dual_sync);
    s.sync = relay_plugin_record(s.plugin, row->record, cdrv_type_dual_sync, error);
    if (!s.sync)
        return false;
    const cdrv_ops &ops = s.sync->ops;
    ops.cdrv_bind_host(relay_host_record());
    bool ok = ops.cdrv_open() == relay_ok;
    // Once one call has failed, the && keeps every later driver call from being made, so the
    // select and attach below run only with all the records open.
    for (auto &c : s.cores)
        ok = ok && c->record->ops.cdrv_open() == relay_ok;
    ok = ok && ops.cdrv_select(0) == relay_ok && ops.cdrv_attach_device(0) == relay_ok;
    if (!ok)
        *error = "the dual-core chip does not answer its synchronization object";
    return ok;
}

}  // namespace

// Selects the core's device before handing out the operations of its driver. Callers therefore
// fetch them anew for each core rather than keep them while another core is served.
const cdrv_ops &relaysim_driver(relaysim_core &c)
{
    const cdrv_ops &ops = c.record->ops;
    ops.cdrv_select(c.device);
    return ops;
}

// Builds the chain in a fixed order: chips placed, host positions filled, host activated, drivers
// opened and attached, cores stopped. A false return leaves what was opened so far in s, for
// relaysim_close_chain to undo.
bool relaysim_open_chain(relaysim_server &s, std::string *error)
{
    const std::string folder = s.options.lib_path.empty() ? "." : s.options.lib_path;
    bool dual = false;
    for (uint32_t type : s.options.chain) {
        const relay_plugin_row *row = relay_plugin_for_type(type);
        if (!row) {
            *error = "no driver for core type " + std::to_string(type);
            return false;
        }
        // Only the first type's library is opened; the records of later types are looked up
        // through that same handle.
        if (!s.plugin.handle && !relay_plugin_open(s.plugin, folder + "/" + row->library, error))
            return false;
        const cdrv_record *r = relay_plugin_record(s.plugin, row->record, type, error);
        if (!r)
            return false;
        // The new core joins s.cores only after the count below, which therefore covers earlier
        // cores alone: types A, A, B get devices 0, 1, 0.
        auto core = std::make_unique<relaysim_core>();
        core->type = type;
        core->record = r;
        // Each driver numbers the devices of its own core type from 0.
        for (const auto &c : s.cores)
            core->device += c->type == type;
        if (!place_chip(s, *core, error))
            return false;
        dual = dual || is_mcu(*core);
        s.cores.push_back(std::move(core));
    }
    relay_host_place(s.host, dsp_position, &s.chain);
    if (dual)
        relay_host_place(s.host, mcu_position, &s.mcu_chain);
    if (s.options.jtag == relay_jtag_portprobe &&
        !relay_host_use_portprobe(s.host, folder + "/libportprobe.so", error))
        return false;
    // The first driver operation is called after this point, with the host's positions already
    // filled in.
    relay_host_activate(&s.host);
    if (dual && !open_sync(s, error))
        return false;
    // Every device is attached before any is reached: a driver learns the
    // length of a chain of its cores from the devices attached.
    for (auto &c : s.cores) {
        c->record->ops.cdrv_bind_host(relay_host_record());
        if (relaysim_driver(*c).cdrv_attach_device(c->device) != relay_ok) {
            *error = std::string("the ") + c->record->name + " driver cannot attach its core";
            return false;
        }
    }
    for (auto &c : s.cores) {
        if (relaysim_driver(*c).cdrv_enter_debug(c->device, 1) != relay_ok) {
            *error = std::string("the ") + c->record->name + " driver cannot reach its core";
            return false;
        }
    }
    return true;
}

void relaysim_close_chain(relaysim_server &s)
{
    // Devices are released first, while the host is still active and the driver library still
    // loaded.
    if (!s.cores.empty() && s.cores[0]->record)
        s.cores[0]->record->ops.cdrv_release_devices(0);
    relay_host_activate(nullptr);
    relay_host_close(s.host);
    for (auto &c : s.cores)
        if (!is_mcu(*c))
            dogwood_chip_close(c->chip);
    // The cores' records and s.sync were obtained from the plugin, so the pointers go before the
    // library does.
    s.cores.clear();
    s.sync = nullptr;
    relay_plugin_close(s.plugin);
}

// Records a mode the driver reported. Only a core believed running that is now in debug counts as
// having stopped by itself; running is then cleared, so reporting debug again sends no second
// event.
void relaysim_note_mode(relaysim_server &s, relaysim_core &c, relay_core_mode mode)
{
    bool stopped = c.running && mode == relay_mode_debug;
    set_mode(c, mode);
    if (!stopped)
        return;
    c.running = false;
    c.stopped_self = 1;
    // Clients know a core by its index in s.cores, which the core does not hold, so it is found by
    // address.
    for (size_t i = 0; i < s.cores.size(); i++)
        if (s.cores[i].get() == &c)
            relaysim_send_event(s, uint32_t(i), mode);
}

// Goes through every core even after a driver has failed and returns the first error met on the
// debug path. It clears running without relaysim_note_mode, so a reset into debug sends no event
// and leaves stopped_self alone.
relay_status relaysim_reset(relaysim_server &s, bool debug, bool outside)
{
    relay_status result = relay_ok;
    for (auto &c : s.cores) {
        if (!is_mcu(*c))
            dogwood_chip_reset(c->chip, debug);
        else if (debug)
            mcu_chip_stop(c->mcu);
        else
            c->mcu.mode = mcu_chip_execute;
        c->armed = false;
        if (outside)
            c->outside_reset = 1;
        if (debug) {
            // The driver's view of the core is stale after the reset.
            relay_status r = relaysim_driver(*c).cdrv_enter_debug(c->device, 1);
            if (r != relay_ok && result == relay_ok)
                result = r;
            c->running = false;
            set_mode(*c, relay_mode_debug);
        } else {
            relaysim_driver(*c).cdrv_enter_debug(c->device, 0);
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
        // Disarmed before the go, so a core whose driver refuses is not tried again by the next
        // start; the count returned leaves it out.
        c->armed = false;
        if (relaysim_driver(*c).cdrv_go(c->device) == relay_ok) {
            c->running = true;
            set_mode(*c, relay_mode_execute);
            started++;
        }
    }
    return started;
}

// Asks the drivers of running cores only. A failed query leaves the core as it was, to be asked
// again next time. The events sent from here can drop clients, which is why relaysim_run clears
// out dropped entries afterwards.
void relaysim_poll_running(relaysim_server &s)
{
    for (auto &c : s.cores) {
        if (!c->running)
            continue;
        relay_core_mode mode = relay_mode_undefined;
        if (relaysim_driver(*c).cdrv_get_state(c->device, &mode) == relay_ok)
            relaysim_note_mode(s, *c, mode);
    }
}
