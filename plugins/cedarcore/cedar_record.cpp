// The exported record `cedarcore`, the kept host record, the device table
// and the slots that answer constants.
#include <new>

#include "plugins/cdrv_host_stub.h"
#include "plugins/cedarcore/cedar.h"

namespace cedar {

// Holds the state the driver's operations share and publishes them to the host through one
// exported record. The initial host is the stub set, so a scan made before binding still has a
// function to call. The device table starts empty, so operations that look up a device refuse
// every index until one is attached.
module_state cdrv_module = {.host = cdrv_no_host, .devices = {}};

// The pointer refers into the vector, so it must not be kept across an attach or release, which
// can move or destroy the elements.
cdrv_device *cdrv_find_device(uint32_t device)
{
    std::vector<cdrv_device> &t = cdrv_module.devices;
    return device < t.size() ? &t[device] : nullptr;
}

void cdrv_bind_host(cdrv_host host)
{
    // Null callbacks are replaced here once, which lets the scan code call through the record
    // without testing each pointer.
    cdrv_module.host = cdrv_host_filled(host);
}

relay_status cdrv_open()
{
    return relay_ok;
}

relay_status cdrv_set_param(uint32_t, uint32_t, uint32_t)
{
    return relay_ok;
}

relay_status cdrv_get_info(uint32_t, cdrv_info *info)
{
    if (!info)
        return relay_invalid_parameter;
    info->tap_count = 1;
    info->tap_word[0] = 0;
    // Matches the 4-bit instruction scans in cdrv_tap_status and cdrv_read_jtag_id.
    info->ir_length[0] = 4;
    info->status_insn[0] = &cdrv_status_insn;
    info->request_insn[0] = &cdrv_request_insn;
    return relay_ok;
}

relay_status cdrv_get_pattern_table(uint32_t *length, const uint32_t **pattern, uint32_t *flag)
{
    if (!length || !pattern || !flag)
        return relay_invalid_parameter;
    *length = 4;
    *pattern = &cdrv_pattern.lead;
    *flag = 1;
    return relay_ok;
}

relay_status cdrv_select(uint32_t device)
{
    cdrv_module.host.host_select(device);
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

// Index 0 starts a new table of one device; index n makes it n + 1 long,
// keeping devices 0 to n - 1 and starting device n afresh.
relay_status cdrv_attach_device(uint32_t index)
{
    if (index >= max_devices)
        return relay_invalid_parameter;
    std::vector<cdrv_device> &t = cdrv_module.devices;
    try {
        // Shrinks or grows to exactly index entries, so the push lands at that index. With five
        // devices, attaching 2 keeps 0 and 1, drops 2 to 4 and adds a fresh 2; with none, it also
        // creates 0 and 1 with default state.
        t.resize(index);
        t.push_back(cdrv_device{});
    } catch (const std::bad_alloc &) {
        // Running out of memory empties the whole table, so earlier devices must be attached
        // again. Swapping with a temporary also frees the storage, which clear() would keep.
        std::vector<cdrv_device>().swap(t);
        return relay_internal_failure;
    }
    return relay_ok;
}

relay_status cdrv_release_devices(uint32_t flag)
{
    // A nonzero flag leaves the table alone; the bound host is kept either way.
    if (flag == 0)
        std::vector<cdrv_device>().swap(cdrv_module.devices);
    return relay_ok;
}

}  // namespace cedar

using namespace cedar;

// A namespace-scope const has internal linkage by default; declaring it first gives the definition
// below external linkage.
CDRV_EXPORT const cdrv_record cedarcore;
const cdrv_record cedarcore = {
    .core_type_id = cdrv_type_cedar,
    .name = cedarcore.name_text,
    .interface_version = cdrv_interface_version,
    .aux = 9,
    .ops = {
        .cdrv_bind_host = cdrv_bind_host,
        .cdrv_open = cdrv_open,
        .cdrv_set_param = cdrv_set_param,
        .cdrv_get_state = cdrv_get_state,
        .cdrv_get_info = cdrv_get_info,
        .cdrv_get_pattern_table = cdrv_get_pattern_table,
        .cdrv_select = cdrv_select,
        .cdrv_enter_debug = cdrv_enter_debug,
        .cdrv_read_memory = cdrv_read_memory,
        .cdrv_write_memory = cdrv_write_memory,
        .cdrv_fill_memory = cdrv_fill_memory,
        .cdrv_read_register = cdrv_read_register,
        .cdrv_write_register = cdrv_write_register,
        .cdrv_go = cdrv_go,
        .cdrv_halt = cdrv_halt,
        .cdrv_step = cdrv_step,
        .cdrv_query_one = cdrv_query_one,
        .cdrv_reserved17 = cdrv_reserved17,
        .cdrv_query_two = cdrv_query_two,
        .cdrv_reserved19 = cdrv_reserved19,
        .cdrv_reset_system = nullptr,
        .cdrv_attach_device = cdrv_attach_device,
        .cdrv_release_devices = cdrv_release_devices,
        .cdrv_reserved23 = nullptr,
    },
    .name_text = "CEDCORE",
};
