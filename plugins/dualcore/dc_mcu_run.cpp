// The MCU driver's run control and the copies it keeps while the core is
// stopped: the chain's fields, the debug control register, the trace
// counter and general registers 0 and 1 (the scratch registers of every
// executed instruction), taken at a stop and written back before the core
// runs again.
//
// The pc field of a stopped core runs ahead of the next instruction by an
// offset: 2 on the earlier core; on the later core it depends on bits 14-15
// of the control field (0: 2, 1: 8, 2: 4, 3: 6).
#include "plugins/dualcore/dualcore.h"

namespace dual {

// Starts with the copies invalid and the chain image stale, so the first mcu_get_state that finds
// the core in debug mode loads the copies.
mcu_state dc_mcu = {
    .params = {mcu_gen_earlier, mcu_model_earlier, 0, 0, 0, 0, 127},
    .little_endian = false,
    .invalid = 1,
    .pc_written = false,
    .copy = {},
    .copy_dcr = 0,
    .copy_trace = 0,
    .copy_gpr0 = 0,
    .copy_gpr1 = 0,
    .control_bit = mcu_ctl_bit,
    .chain = {},
    .stale = true,
    .saved_trace = 0,
    .aux_loaded = false,
};

namespace {

constexpr uint32_t later_offsets[4] = {2, 8, 4, 6};

// Puts the values into field order: data, status, pc, instruction, control.
relay_status resume_with(mcu_state &m, uint32_t data, uint32_t status, uint32_t pc,
                         uint32_t insn, uint32_t control)
{
    const uint32_t fields[mcu_fields] = {data, status, pc, insn, control};
    return mcu_resume(m, fields);
}

}  // namespace

// Resets only what is listed; the copies, the chain image and the other parameters keep their
// values. Setting invalid makes the next mcu_get_state in debug mode take new copies.
void mcu_open_state(mcu_state &m)
{
    m.little_endian = false;
    m.invalid = 1;
    m.control_bit = mcu_ctl_bit;
    m.params[mcu_param_chain_bits] = 127;
    m.params[mcu_param_generation] = mcu_gen_earlier;
    m.params[mcu_param_model] = mcu_model_earlier;
}

// A pc the host wrote is returned as it stands, since the offset applies only to a captured one.
uint32_t mcu_stopped_pc(const mcu_state &m)
{
    uint32_t pc = m.copy[mcu_field_pc];
    if (m.pc_written)
        return pc;
    uint32_t offset = 2;
    // With control 0x4000 bits 14-15 are 1, so the offset is 8 and a pc field of 0x1008 gives
    // 0x1000.
    if (m.params[mcu_param_generation] == mcu_gen_later)
        offset = later_offsets[m.copy[mcu_field_control] >> 14 & 3];
    return pc - offset;
}

relay_status mcu_reload(mcu_state &m, bool full)
{
    m.invalid = 0;
    m.pc_written = false;
    if (relay_status r = mcu_access_begin(m))
        return r;
    // The chain fields must be read before the general registers: each executed move overwrites
    // the chain and would destroy the stopped program's state.
    for (uint32_t f = 0; f < mcu_fields; f++)
        if (relay_status r = mcu_chain_field(m, f, &m.copy[f]))
            return r;
    // After a step these two registers hold the step's own settings, so mcu_step passes false and
    // the host's copies stay.
    if (full) {
        if (relay_status r = mcu_reg_read(m, mcu_pos_control, &m.copy_dcr))
            return r;
        m.copy_dcr &= mcu_dcr_kept_mask;
        if (relay_status r = mcu_reg_read(m, mcu_pos_trace, &m.copy_trace))
            return r;
    }
    if (relay_status r = mcu_gpr_read(m, 0, &m.copy_gpr0))
        return r;
    if (relay_status r = mcu_gpr_read(m, 1, &m.copy_gpr1))
        return r;
    return mcu_access_end(m);
}

// Puts back the two scratch registers, which memory accesses and control register moves have used.
// Without full, the debug control and the trace counter are left to mcu_step, which sets its own
// values next.
relay_status mcu_restore(mcu_state &m, bool full)
{
    if (relay_status r = mcu_access_begin(m))
        return r;
    if (relay_status r = mcu_gpr_write(m, 0, m.copy_gpr0))
        return r;
    if (relay_status r = mcu_gpr_write(m, 1, m.copy_gpr1))
        return r;
    if (full) {
        if (relay_status r = mcu_reg_write(m, mcu_pos_control, m.copy_dcr & mcu_dcr_kept_mask))
            return r;
        if (relay_status r = mcu_reg_write(m, mcu_pos_trace, m.copy_trace))
            return r;
    }
    return mcu_access_end(m);
}

// Writes the fields in index order with control last, because that write sends the chain. Only the
// run command after it, with go and exit, lets the core leave debug mode.
relay_status mcu_resume(mcu_state &m, const uint32_t fields[mcu_fields])
{
    for (uint32_t f = 0; f < mcu_fields; f++) {
        const mcu_port_reg &r = mcu_emport_regs[f];
        if (relay_status s = mcu_cmd_write(m, r.select, r.width, false, false, fields[f]))
            return s;
    }
    if (relay_status r = mcu_cmd_write(m, mcu_sel_run, 1, true, true, 1))
        return r;
    // The core changes its chain while it runs, so the next field read must capture it again.
    m.stale = true;
    return relay_ok;
}

// Besides reporting the mode, the first call that sees debug mode after a run loads the copies;
// later calls at the same stop skip this because invalid is 0. The mode is stored even when the
// status read fails.
relay_status mcu_get_state(uint32_t device, relay_core_mode *mode)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    mcu_state &m = dc_mcu;
    if (!mode)
        return relay_invalid_parameter;
    relay_core_mode seen = relay_mode_debug;
    relay_status r = mcu_read_status(m, &seen);
    *mode = seen;
    if (!r && seen == relay_mode_debug && m.invalid)
        return mcu_reload(m, true);
    return r;
}

relay_status mcu_go(uint32_t device)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    mcu_state &m = dc_mcu;
    mcu_restore(m, true);
    // The captured field runs ahead of the next instruction, so it is corrected before the core is
    // sent there: 0x1002 with offset 2 becomes 0x1000. A pc written by the host is used unchanged.
    if (!m.pc_written)
        m.copy[mcu_field_pc] = mcu_stopped_pc(m);
    relay_status r = resume_with(m, 0, m.copy[mcu_field_status], m.copy[mcu_field_pc], 1,
                                 mcu_ctl_go | m.control_bit);
    // The copies describe the stop just left; mcu_get_state replaces them at the next one.
    m.invalid = 1;
    return r;
}

relay_status mcu_step(uint32_t device, int32_t count)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    mcu_state &m = dc_mcu;
    if (count == 0)
        return relay_ok;
    // The trace counter is 16 bits: 1 to 65536 instructions, whose wait
    // polls at most once an instruction.
    if (count < 0 || count > cdrv_step_max)
        return relay_invalid_parameter;
    // Resuming at a written pc takes a jump, which the trace counter counts as one more
    // instruction. A count of 3 loads the counter with 2, or with 3 after a written pc.
    uint64_t n = uint64_t(uint32_t(count)) + (m.pc_written ? 1 : 0);
    if (relay_status r = mcu_restore(m, false))
        return r;
    if (relay_status r = mcu_reg_write(m, mcu_pos_control, mcu_dcr_trace))
        return r;
    if (relay_status r = mcu_reg_write(m, mcu_pos_trace, uint32_t(n - 1)))
        return r;
    uint32_t status = m.copy[mcu_field_status] | mcu_status_step;
    // A written pc is reached by a jump with the data field 0. Otherwise the captured fields go
    // back as they were, with the pc uncorrected, so the core continues from the state it stopped
    // in.
    if (m.pc_written)
        resume_with(m, 0, status, m.copy[mcu_field_pc], 1, mcu_ctl_jump_step);
    else
        resume_with(m, m.copy[mcu_field_data], status, m.copy[mcu_field_pc],
                    m.copy[mcu_field_insn], m.copy[mcu_field_control]);
    // Set before the wait: if the wait fails, the old copies stay marked as outdated. On success
    // mcu_reload clears it.
    m.invalid = 1;
    if (relay_status r = mcu_wait_debug(m, uint32_t(n)))
        return r;
    return mcu_reload(m, false);
}

// A core already in debug mode returns at once and keeps its copies, including values the host has
// changed. If the first request fails, the host's recovery runs and one second attempt decides the
// result.
relay_status mcu_halt(uint32_t device)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    mcu_state &m = dc_mcu;
    if (mcu_wait_debug(m, 1) == relay_ok)
        return relay_ok;
    if (mcu_debug_request(m) != relay_ok) {
        dc_host.host_recover(1, 1);
        if (relay_status r = mcu_debug_request(m))
            return r;
    }
    return mcu_reload(m, true);
}

// With reload 0 nothing is scanned; the copies are only marked invalid and mcu_get_state loads
// them later. Otherwise the call waits for debug mode and loads them itself.
relay_status mcu_enter_debug(uint32_t device, uint32_t reload)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    mcu_state &m = dc_mcu;
    m.control_bit = mcu_ctl_bit;
    if (!reload) {
        m.invalid = 1;
        return relay_ok;
    }
    if (relay_status r = mcu_wait_debug(m, mcu_enter_polls))
        return r;
    // Captures regardless of the stale mark, so the copies come from the present stop and not from
    // an older image.
    if (relay_status r = mcu_chain_capture(m))
        return r;
    return mcu_reload(m, true);
}

}  // namespace dual
