// The exported record `dualcore`: the chip as a whole.  It identifies the
// chip revision through the DSP core's identification register and sets
// the MCU driver's parameters for it, requests debug mode of both cores,
// and runs, stops and steps them together, MCU first, by calling the two
// core records' slots.  It has no registers and no memory.
#include "plugins/dualcore/dualcore.h"

namespace dual {

namespace {

// Parameter 0 (stored, read by nothing) and whether the chip-wide select
// was sent since the last open.
struct sync_state {
    uint32_t param0;
    bool selected;
};
sync_state dc_sync = {.param0 = 0, .selected = false};

const uint32_t zero_word = 0;

const cdrv_ops &mcu_ops = dualcoremcu.ops;
const cdrv_ops &dsp_ops = dualcoredsp.ops;

relay_status open_sync()
{
    dc_sync = {.param0 = 0, .selected = false};
    return relay_ok;
}

relay_status set_param(uint32_t, uint32_t index, uint32_t value)
{
    if (index != 0)
        return relay_invalid_parameter;
    dc_sync.param0 = value;
    return relay_ok;
}

// The chip runs as a whole; the synchronization object reports execute.
relay_status get_state(uint32_t device, relay_core_mode *mode)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    if (!mode)
        return relay_invalid_parameter;
    *mode = relay_mode_execute;
    return relay_ok;
}

relay_status get_info(uint32_t, cdrv_info *info)
{
    if (!info)
        return relay_invalid_parameter;
    info->tap_count = 0;
    return relay_ok;
}

relay_status get_pattern_table(uint32_t *length, const uint32_t **pattern, uint32_t *flag)
{
    if (!length || !pattern || !flag)
        return relay_invalid_parameter;
    *length = 0;
    *pattern = &zero_word;
    *flag = 0;
    return relay_ok;
}

relay_status select(uint32_t device)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    if (dc_sync.selected)
        return relay_ok;
    uint8_t enable = mcu_ir_enable;
    dc_host.host_sync_scan_out(0, 4, &enable, tap_run_test_idle);
    dc_sync.selected = true;
    return relay_ok;
}

relay_status no_effect_flag(uint32_t device, uint32_t)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    return relay_ok;
}

relay_status read_memory(uint32_t device, uint32_t, uint32_t, uint32_t, uint32_t, uint8_t *)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    return relay_unimplemented;
}

relay_status write_memory(uint32_t device, uint32_t, uint32_t, uint32_t, uint32_t, const uint8_t *)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    return relay_unimplemented;
}

relay_status read_register(uint32_t device, uint32_t, uint32_t *)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    return relay_ok;
}

relay_status write_register(uint32_t device, uint32_t, uint32_t)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    return relay_unimplemented;
}

// The MCU record scans on the position in force, and every DSP operation
// leaves position 1 selected: the MCU core is brought in before each of
// its operations, or a second pass would reach the DSP core.
relay_status on_mcu(relay_status (*op)(uint32_t))
{
    mcu_ops.cdrv_select(0);
    return op(0);
}

// Both cores always; the MCU's failure first.
relay_status both(relay_status (*mcu)(uint32_t), relay_status (*dsp)(uint32_t))
{
    relay_status m = on_mcu(mcu);
    relay_status d = dsp(0);
    return m ? m : d;
}

relay_status go(uint32_t device)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    return both(mcu_ops.cdrv_go, dsp_ops.cdrv_go);
}

relay_status halt(uint32_t device)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    return both(mcu_ops.cdrv_halt, dsp_ops.cdrv_halt);
}

relay_status step_one(uint32_t device)
{
    return mcu_ops.cdrv_step(device, 1);
}

// Passes of one MCU step and one DSP step; after a pass with a failure,
// the MCU's failure, else the DSP's.
relay_status step(uint32_t device, int32_t count)
{
    if (dc_unknown_device(device) || count > cdrv_step_max)
        return relay_invalid_parameter;
    for (int32_t pass = 0; pass < count; pass++) {
        relay_status m = on_mcu(step_one);
        relay_status d = dsp_ops.cdrv_step(0, 1);
        if (m)
            return m;
        if (d)
            return d;
    }
    return relay_ok;
}

// Debug mode for both cores: the MCU's debug-request bit, then the DSP
// core's request instruction.
relay_status reset_system()
{
    dc_host.host_select(2);
    mcu_reg_write(dc_mcu, mcu_pos_control, mcu_dcr_request);
    dc_host.host_select(1);
    uint8_t debug_port = dogwood::ir_debug_port, request = dogwood::ir_debug_request;
    dc_host.host_scan_out(0, 4, &debug_port, tap_run_test_idle);
    dc_host.host_scan_out(0, 4, &request, tap_run_test_idle);
    return relay_ok;
}

// Identifies the chip and sets the MCU driver up for it.  A failed read of
// the identification sets nothing and is returned.
relay_status attach_device(uint32_t index)
{
    if (dc_unknown_device(index))
        return relay_invalid_parameter;
    dc_host.host_select(1);
    uint32_t idcode = 0;
    if (relay_status r = dsp_ops.cdrv_read_register(0, dogwood::reg_jtag_id, &idcode))
        return r;
    const sync_chip_row &row = sync_chip_lookup(idcode);
    mcu_ops.cdrv_set_param(0, mcu_param_generation, row.generation);
    mcu_ops.cdrv_set_param(0, mcu_param_model, row.model);
    mcu_ops.cdrv_set_param(0, mcu_param_traced, row.traced);
    mcu_ops.cdrv_set_param(0, mcu_param_chain_bits, row.chain_bits);
    return relay_ok;
}

}  // namespace

}  // namespace dual

using namespace dual;

CDRV_EXPORT const cdrv_record dualcore;
const cdrv_record dualcore = {
    .core_type_id = cdrv_type_dual_sync,
    .name = dualcore.name_text,
    .interface_version = cdrv_interface_version,
    .aux = 3,
    .ops = {
        .cdrv_bind_host = dc_bind_host,
        .cdrv_open = open_sync,
        .cdrv_set_param = set_param,
        .cdrv_get_state = get_state,
        .cdrv_get_info = get_info,
        .cdrv_get_pattern_table = get_pattern_table,
        .cdrv_select = select,
        .cdrv_enter_debug = no_effect_flag,
        .cdrv_read_memory = read_memory,
        .cdrv_write_memory = write_memory,
        .cdrv_fill_memory = write_memory,
        .cdrv_read_register = read_register,
        .cdrv_write_register = write_register,
        .cdrv_go = go,
        .cdrv_halt = halt,
        .cdrv_step = step,
        .cdrv_query_one = dogwood::cdrv_query_one,
        .cdrv_reserved17 = dogwood::cdrv_reserved17,
        .cdrv_query_two = dogwood::cdrv_query_two,
        .cdrv_reserved19 = nullptr,
        .cdrv_reset_system = reset_system,
        .cdrv_attach_device = attach_device,
        .cdrv_release_devices = dogwood::cdrv_release_devices,
        .cdrv_reserved23 = nullptr,
    },
    .name_text = "Tansy Synchronization Object",
};
