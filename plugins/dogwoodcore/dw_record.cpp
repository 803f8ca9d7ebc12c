// The exported record `dogwoodcore`: the library's driver states, one per
// chain position, with their kept host record, the slots that answer
// constants, and the slots that run the shared operations on the state of
// the device they name.
#include <array>

#include "plugins/cdrv_host_stub.h"
#include "plugins/dogwoodcore/dogwood.h"

namespace dogwood {

namespace {

// The states in dw_devices are built with this object's address, so binding a host later reaches
// them without touching the array; until then they work through cdrv_no_host.
cdrv_host dw_host = cdrv_no_host;

// Fills the whole array, positions at or beyond count included. A state whose index is not below
// its tap_count scans as if alone, without bypass bits.
constexpr std::array<module_state, max_taps> fresh_devices(uint32_t count)
{
    std::array<module_state, max_taps> d{};
    for (uint32_t i = 0; i < max_taps; i++)
        d[i] = dw_state_init(&dw_host, false, i, count);
    return d;
}

// Device i is the i-th dogwood TAP from the TDO end; the chain holds as
// many as the highest device attached (one before any).
std::array<module_state, max_taps> dw_devices = fresh_devices(1);
// Must stay equal to the tap_count inside the states: device_state admits devices by this number,
// the scans place their bits by the other.
uint32_t dw_tap_count = 1;

// Null for a device beyond the chain. Attaching refuses an index of max_taps or more, so the array
// access stays in bounds. Devices below the highest one attached pass too, even if never attached
// themselves.
module_state *device_state(uint32_t device)
{
    return device < dw_tap_count ? &dw_devices[device] : nullptr;
}

}  // namespace

relay_status cdrv_set_param(uint32_t, uint32_t, uint32_t)
{
    return relay_ok;
}

// Writes nothing if one pointer is null. The pattern is lent: the caller gets the address of a
// constant.
relay_status cdrv_get_pattern_table(uint32_t *length, const uint32_t **pattern, uint32_t *flag)
{
    if (!length || !pattern || !flag)
        return relay_invalid_parameter;
    *length = 4;
    *pattern = &dw_pattern;
    *flag = 1;
    return relay_ok;
}

relay_status dw_select(module_state &m)
{
    m.host->host_select(1);
    return relay_ok;
}

relay_status cdrv_query_one(uint32_t, uint32_t, uint32_t *out)
{
    if (out)
        *out = 0;
    return relay_ok;
}

relay_status cdrv_reserved17()
{
    return relay_ok;
}

relay_status cdrv_query_two(uint32_t, uint32_t *out1, uint32_t *out2)
{
    if (out1)
        *out1 = 0;
    if (out2)
        *out2 = 0;
    return relay_ok;
}

relay_status cdrv_reserved19(uint32_t)
{
    return relay_ok;
}

// A device attached starts afresh; one beyond the chain so far lengthens
// it, which moves the bypass bits of every core's scans.
relay_status cdrv_attach_device(uint32_t index)
{
    if (index >= max_taps)
        return relay_invalid_parameter;
    // Built with the old count; if the index lengthens the chain, the loop below corrects it.
    dw_devices[index] = dw_state_init(&dw_host, false, index, dw_tap_count);
    if (index >= dw_tap_count) {
        dw_tap_count = index + 1;
        // The other states keep their cache and pending pc and change only their count. Attaching
        // device 2 to a chain of one makes the count 3, so a 24-bit data scan of device 0 grows to
        // 26 bits.
        for (module_state &m : dw_devices)
            m.tap_count = dw_tap_count;
    }
    return relay_ok;
}

// Flag 0: the devices go away; the chain is one core again, nothing cached.
relay_status cdrv_release_devices(uint32_t flag)
{
    // States and count are reset together; any other flag leaves both alone.
    if (flag == 0) {
        dw_devices = fresh_devices(1);
        dw_tap_count = 1;
    }
    return relay_ok;
}

namespace {

void bind_host(cdrv_host host)
{
    dw_host = cdrv_host_filled(host);
}

relay_status open_driver()
{
    return relay_ok;
}

relay_status get_info(uint32_t, cdrv_info *info)
{
    if (!info)
        return relay_invalid_parameter;
    // One TAP is reported however many devices are attached, so only entry 0 of the arrays is
    // filled. The instruction pointers refer to constants that outlive the call.
    info->tap_count = 1;
    info->tap_word[0] = 0;
    info->ir_length[0] = 4;
    info->status_insn[0] = &dw_status_insn;
    info->request_insn[0] = &dw_request_insn;
    return relay_ok;
}

// Every dogwood core sits behind chain position 1; the device picks its
// TAP on that chain.
relay_status select(uint32_t)
{
    // State 0 serves whatever device is asked for, because dw_select uses only the host, which the
    // states share.
    return dw_select(dw_devices[0]);
}

// More than a query: on a core found in debug mode with a stale cache, dw_get_state reloads the
// cache before it reports.
relay_status get_state(uint32_t device, relay_core_mode *mode)
{
    module_state *m = device_state(device);
    return !m ? relay_invalid_parameter : dw_get_state(*m, mode);
}

relay_status enter_debug(uint32_t device, uint32_t reload)
{
    module_state *m = device_state(device);
    return !m ? relay_invalid_parameter : dw_enter_debug(*m, reload);
}

relay_status read_memory(uint32_t device, uint32_t space, uint32_t bytes_per_word,
                         uint32_t address, uint32_t count, uint8_t *buffer)
{
    module_state *m = device_state(device);
    return !m ? relay_invalid_parameter
              : dw_read_memory(*m, space, bytes_per_word, address, count, buffer);
}

relay_status write_memory(uint32_t device, uint32_t space, uint32_t bytes_per_word,
                          uint32_t address, uint32_t count, const uint8_t *buffer)
{
    module_state *m = device_state(device);
    return !m ? relay_invalid_parameter
              : dw_write_memory(*m, space, bytes_per_word, address, count, buffer);
}

relay_status fill_memory(uint32_t device, uint32_t space, uint32_t bytes_per_word,
                         uint32_t address, uint32_t count, const uint8_t *value)
{
    module_state *m = device_state(device);
    return !m ? relay_invalid_parameter
              : dw_fill_memory(*m, space, bytes_per_word, address, count, value);
}

relay_status read_register(uint32_t device, uint32_t number, uint32_t *value)
{
    module_state *m = device_state(device);
    return !m ? relay_invalid_parameter : dw_read_register(*m, number, value);
}

// A written pc stays in the state until go or step leaves debug mode with a jump to it.
relay_status write_register(uint32_t device, uint32_t number, uint32_t value)
{
    module_state *m = device_state(device);
    return !m ? relay_invalid_parameter : dw_write_register(*m, number, value);
}

relay_status go(uint32_t device)
{
    module_state *m = device_state(device);
    return !m ? relay_invalid_parameter : dw_go(*m);
}

relay_status halt(uint32_t device)
{
    module_state *m = device_state(device);
    return !m ? relay_invalid_parameter : dw_halt(*m);
}

// With a pc pending, the jump counts as an instruction: a count of 1 gives n = 2 and a trace
// counter of 1.
relay_status step(uint32_t device, int32_t count)
{
    module_state *m = device_state(device);
    return !m ? relay_invalid_parameter : dw_step(*m, count);
}

}  // namespace

}  // namespace dogwood

using namespace dogwood;

CDRV_EXPORT const cdrv_record dogwoodcore;
// The name points into the record's own name_text, so a copy of the record still refers to this
// object. The null slots must be tested before a call.
const cdrv_record dogwoodcore = {
    .core_type_id = cdrv_type_dogwood,
    .name = dogwoodcore.name_text,
    .interface_version = cdrv_interface_version,
    .aux = 13,
    .ops = {
        .cdrv_bind_host = bind_host,
        .cdrv_open = open_driver,
        .cdrv_set_param = cdrv_set_param,
        .cdrv_get_state = get_state,
        .cdrv_get_info = get_info,
        .cdrv_get_pattern_table = cdrv_get_pattern_table,
        .cdrv_select = select,
        .cdrv_enter_debug = enter_debug,
        .cdrv_read_memory = read_memory,
        .cdrv_write_memory = write_memory,
        .cdrv_fill_memory = fill_memory,
        .cdrv_read_register = read_register,
        .cdrv_write_register = write_register,
        .cdrv_go = go,
        .cdrv_halt = halt,
        .cdrv_step = step,
        .cdrv_query_one = cdrv_query_one,
        .cdrv_reserved17 = cdrv_reserved17,
        .cdrv_query_two = cdrv_query_two,
        .cdrv_reserved19 = cdrv_reserved19,
        .cdrv_reset_system = nullptr,
        .cdrv_attach_device = cdrv_attach_device,
        .cdrv_release_devices = cdrv_release_devices,
        .cdrv_reserved23 = nullptr,
    },
    .name_text = "DOGCORE",
};
