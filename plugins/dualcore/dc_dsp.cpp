// The DSP core of the dual-core chip: the dogwood driver's operations on a
// state of this library's own, whose port is shared with the MCU core (a
// blank status capture and a failed debug request are retried after
// host_recover).  Entering debug mode with a reload ends on the MCU core's
// position and sets no pending pc.
#include "plugins/cdrv_host_stub.h"
#include "plugins/dualcore/dualcore.h"

namespace dual {

// Shared by the library's three records; dc_dsp is built with its address, so a later binding
// takes effect there at once.
cdrv_host dc_host = cdrv_no_host;
// The only DSP state: the slots below check the device number and then drop it, so cache and
// pending pc are common to every number accepted.
dogwood::module_state dc_dsp = dogwood::dw_state_init(&dc_host, true);

namespace {

// The chain position of each core on the chip's port.
enum : uint32_t { dsp_position = 1, mcu_position = 2 };

// An object rather than a plain constant because cdrv_info takes a pointer, which must stay valid
// after the call.
const uint32_t dsp_request_insn = dogwood::ir_debug_request;

// Opening already calls the host to select the DSP's position, so a host has to be bound first for
// this to reach the port.
relay_status dsp_open()
{
    return dogwood::dw_select(dc_dsp);
}

relay_status dsp_get_info(uint32_t, cdrv_info *info)
{
    if (!info)
        return relay_invalid_parameter;
    // No TAP is reported, and only the request instruction is filled in; the other fields keep
    // what the caller had in them.
    info->tap_count = 0;
    info->request_insn[0] = &dsp_request_insn;
    return relay_ok;
}

// The device is checked before the port is touched, so a refused number leaves the selection as it
// was.
relay_status dsp_select(uint32_t device)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    return dogwood::dw_select(dc_dsp);
}

relay_status dsp_get_state(uint32_t device, relay_core_mode *mode)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    return dogwood::dw_get_state(dc_dsp, mode);
}

relay_status dsp_enter_debug(uint32_t device, uint32_t reload)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    // The reload scans whichever core is selected, so the DSP has to be chosen first.
    dc_host.host_select(dsp_position);
    if (!reload) {
        dc_host.host_select(dsp_position);
        // The next dw_get_state that finds debug mode, or the next dw_halt, reloads the cache
        // because of this mark.
        dc_dsp.invalid = 1;
        return relay_ok;
    }
    dc_dsp.invalid = 1;
    if (relay_status r = dogwood::dw_cache_reload(dc_dsp))
        return r;
    // Reached only after a good reload; a failed one returns with the DSP still selected. Later
    // register and run-control calls are not upset by this, as the dogwood operations select
    // position 1 themselves.
    dc_host.host_select(mcu_position);
    return relay_ok;
}

relay_status dsp_read_memory(uint32_t device, uint32_t space, uint32_t bytes_per_word,
                             uint32_t address, uint32_t count, uint8_t *buffer)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    return dogwood::dw_read_memory(dc_dsp, space, bytes_per_word, address, count, buffer);
}

relay_status dsp_write_memory(uint32_t device, uint32_t space, uint32_t bytes_per_word,
                              uint32_t address, uint32_t count, const uint8_t *buffer)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    return dogwood::dw_write_memory(dc_dsp, space, bytes_per_word, address, count, buffer);
}

relay_status dsp_fill_memory(uint32_t device, uint32_t space, uint32_t bytes_per_word,
                             uint32_t address, uint32_t count, const uint8_t *value)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    return dogwood::dw_fill_memory(dc_dsp, space, bytes_per_word, address, count, value);
}

relay_status dsp_read_register(uint32_t device, uint32_t number, uint32_t *value)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    return dogwood::dw_read_register(dc_dsp, number, value);
}

relay_status dsp_write_register(uint32_t device, uint32_t number, uint32_t value)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    return dogwood::dw_write_register(dc_dsp, number, value);
}

// Leaves with the cached opilr and opdbr, or with a jump if a pc was written, and marks the cache
// stale because the core now runs.
relay_status dsp_go(uint32_t device)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    return dogwood::dw_go(dc_dsp);
}

// If the debug request fails, the whole request and its wait run once more after host_recover; the
// second result is the one returned.
relay_status dsp_halt(uint32_t device)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    return dogwood::dw_halt(dc_dsp);
}

// For a count of 10 with a pc pending, n is 11, the trace counter gets 10 and the wait polls the
// status at most 12 times.
relay_status dsp_step(uint32_t device, int32_t count)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    return dogwood::dw_step(dc_dsp, count);
}

// Does nothing and reports success; the slot is filled, where the dogwood record leaves it null.
relay_status dsp_reset_system()
{
    return relay_ok;
}


}  // namespace

// One binding for the three records of the library.
void dc_bind_host(cdrv_host host)
{
    // Replaces the host for the whole library, so the last binding wins whichever record it came
    // through.
    dc_host = cdrv_host_filled(host);
}

// Only checks the number. Unlike the dogwood attach, it does not start the state afresh, so cache
// and pending pc survive.
relay_status dc_attach_one(uint32_t index)
{
    return dc_unknown_device(index) ? relay_invalid_parameter : relay_ok;
}

}  // namespace dual

using namespace dual;

CDRV_EXPORT const cdrv_record dualcoredsp;
// Slots that need no DSP state are borrowed from the dogwood driver; the others go through the
// dsp_ functions, which supply dc_dsp. Three slots are null here or there in the two records, so
// callers must test each record's own.
const cdrv_record dualcoredsp = {
    .core_type_id = cdrv_type_dual_dsp,
    .name = dualcoredsp.name_text,
    .interface_version = cdrv_interface_version,
    .aux = 13,
    .ops = {
        .cdrv_bind_host = dc_bind_host,
        .cdrv_open = dsp_open,
        .cdrv_set_param = dogwood::cdrv_set_param,
        .cdrv_get_state = dsp_get_state,
        .cdrv_get_info = dsp_get_info,
        .cdrv_get_pattern_table = dogwood::cdrv_get_pattern_table,
        .cdrv_select = dsp_select,
        .cdrv_enter_debug = dsp_enter_debug,
        .cdrv_read_memory = dsp_read_memory,
        .cdrv_write_memory = dsp_write_memory,
        .cdrv_fill_memory = dsp_fill_memory,
        .cdrv_read_register = dsp_read_register,
        .cdrv_write_register = dsp_write_register,
        .cdrv_go = dsp_go,
        .cdrv_halt = dsp_halt,
        .cdrv_step = dsp_step,
        .cdrv_query_one = dogwood::cdrv_query_one,
        .cdrv_reserved17 = dogwood::cdrv_reserved17,
        .cdrv_query_two = dogwood::cdrv_query_two,
        .cdrv_reserved19 = nullptr,
        .cdrv_reset_system = dsp_reset_system,
        .cdrv_attach_device = dc_attach_one,
        .cdrv_release_devices = dogwood::cdrv_release_devices,
        .cdrv_reserved23 = nullptr,
    },
    .name_text = "Tansy DOGCORE",
};
