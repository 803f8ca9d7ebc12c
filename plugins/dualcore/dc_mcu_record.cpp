// The exported record `dualcoremcu`: the MCU core's parameters, its
// selection on the chip's port and the slots that answer constants.
#include "plugins/dualcore/dualcore.h"

namespace dual {

namespace {

// Both get_info and get_pattern_table hand out this object's address, so it must live as long as
// the driver is loaded.
const uint32_t mcu_pattern = 0x1F;

// Resets the driver's own state only; the core is not touched until a later call scans.
relay_status open_mcu()
{
    mcu_open_state(dc_mcu);
    return relay_ok;
}

// Every index 0-12 is stored; the parameters the driver does not act on
// answer 1 all the same.
relay_status set_param(uint32_t device, uint32_t index, uint32_t value)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    mcu_state &m = dc_mcu;
    if (index >= mcu_param_count)
        return relay_invalid_parameter;
    // Stored as given, without a range check. The chain length is limited only when
    // mcu_chain_capture uses it.
    m.params[index] = value;
    // Any non-zero value selects little-endian order. The memory helpers read this flag, not the
    // parameter.
    if (index == mcu_param_byte_order)
        m.little_endian = value != 0;
    return index == mcu_param_byte_order || index == mcu_param_last_ok ? relay_ok
                                                                       : relay_unimplemented;
}

// Fills in two members and leaves the rest of the caller's structure as it was.
relay_status get_info(uint32_t, cdrv_info *info)
{
    if (!info)
        return relay_invalid_parameter;
    info->tap_count = 0;
    info->request_insn[0] = &mcu_pattern;
    return relay_ok;
}

// With any of the three pointers null, none of the outputs is written.
relay_status get_pattern_table(uint32_t *length, const uint32_t **pattern, uint32_t *flag)
{
    if (!length || !pattern || !flag)
        return relay_invalid_parameter;
    *length = 8;
    *pattern = &mcu_pattern;
    *flag = 1;
    return relay_ok;
}

// The chip's port reaches the MCU core after instruction 3 on position 2.
// The instruction replaces any command loaded before.
relay_status select(uint32_t device)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    dc_mcu.aux_loaded = false;
    uint8_t enable = mcu_ir_enable;
    // The chip's own instruction is 4 bits long, unlike the 8-bit debug-port commands. It has to
    // be scanned before host_select, because scans go to the position in force.
    dc_host.host_scan_out(0, 4, &enable, tap_run_test_idle);
    dc_host.host_select(2);
    return relay_ok;
}

// Answers the constant without looking at its arguments, so null pointers do no harm here.
relay_status query_one(uint32_t, uint32_t, uint32_t *)
{
    return relay_unimplemented;
}

relay_status reserved17()
{
    return relay_unimplemented;
}

}  // namespace

}  // namespace dual

using namespace dual;

// A const object at namespace scope has internal linkage in C++ by default; the definition below
// takes its linkage from this earlier declaration.
CDRV_EXPORT const cdrv_record dualcoremcu;
// The name pointer refers to the text inside this same object, so a copied record would still
// point here. Slots 19 and 23 are null and must not be called. The reset slot is filled by
// dogwood's cdrv_reserved17, not by the local reserved17.
const cdrv_record dualcoremcu = {
    .core_type_id = cdrv_type_dual_mcu,
    .name = dualcoremcu.name_text,
    .interface_version = cdrv_interface_version,
    .aux = 24,
    .ops = {
        .cdrv_bind_host = dc_bind_host,
        .cdrv_open = open_mcu,
        .cdrv_set_param = set_param,
        .cdrv_get_state = mcu_get_state,
        .cdrv_get_info = get_info,
        .cdrv_get_pattern_table = get_pattern_table,
        .cdrv_select = select,
        .cdrv_enter_debug = mcu_enter_debug,
        .cdrv_read_memory = mcu_read_memory,
        .cdrv_write_memory = mcu_write_memory,
        .cdrv_fill_memory = mcu_fill_memory,
        .cdrv_read_register = mcu_read_register,
        .cdrv_write_register = mcu_write_register,
        .cdrv_go = mcu_go,
        .cdrv_halt = mcu_halt,
        .cdrv_step = mcu_step,
        .cdrv_query_one = query_one,
        .cdrv_reserved17 = reserved17,
        .cdrv_query_two = dogwood::cdrv_query_two,
        .cdrv_reserved19 = nullptr,
        .cdrv_reset_system = dogwood::cdrv_reserved17,
        .cdrv_attach_device = dc_attach_one,
        .cdrv_release_devices = dogwood::cdrv_release_devices,
        .cdrv_reserved23 = nullptr,
    },
    .name_text = "Tansy Nettle",
};
