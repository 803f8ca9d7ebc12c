// The exported record `dogwoodcore`, the module state with the kept host
// record, and the slots that answer constants.
#include "plugins/cdrv_host_stub.h"
#include "plugins/dogwoodcore/dogwood.h"

namespace dogwood {

module_state dw_module = {.host = cdrv_no_host, .cache = {}, .invalid = 1, .pending_pc = 0,
                          .pc_written = false, .last_trace = 0, .save = {}};

void cdrv_bind_host(cdrv_host host)
{
    dw_module.host = cdrv_host_filled(host);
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
    info->ir_length[0] = 4;
    info->status_insn[0] = &dw_status_insn;
    info->request_insn[0] = &dw_request_insn;
    return relay_ok;
}

relay_status cdrv_get_pattern_table(uint32_t *length, const uint32_t **pattern, uint32_t *flag)
{
    if (!length || !pattern || !flag)
        return relay_invalid_parameter;
    *length = 4;
    *pattern = &dw_pattern;
    *flag = 1;
    return relay_ok;
}

relay_status cdrv_select(uint32_t)
{
    dw_module.host.host_select(1);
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

// One core, kept module-wide: nothing per device to make or free.
relay_status cdrv_attach_device(uint32_t)
{
    return relay_ok;
}

relay_status cdrv_release_devices(uint32_t)
{
    return relay_ok;
}

}  // namespace dogwood

using namespace dogwood;

CDRV_EXPORT const cdrv_record dogwoodcore;
const cdrv_record dogwoodcore = {
    .core_type_id = cdrv_type_dogwood,
    .name = dogwoodcore.name_text,
    .interface_version = cdrv_interface_version,
    .aux = 13,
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
    .name_text = "DOGCORE",
};
