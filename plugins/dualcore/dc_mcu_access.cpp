// The MCU driver's registers and memory.
//
// Register numbering at the interface:
//   0, 1    general registers 0, 1 (copies)   48-53  chain fields and the
//   2-15    general registers 2-15                   debug control (copies)
//   16-31   the alternate file's 0-15         54     debug status register
//   32, 49  processor status (copy)           55     trace counter (copy)
//   33-44   control registers 1-12            56-69  debug-port positions 8-21
//   45-47   none                              70-81  aux registers
//   82      debug-port select 2               83+    none
//
// Memory goes through the scratch registers: general register 0 holds the
// address, 1 the data of a store; units of 1, 2 or 4 bytes, half-words and
// words in the buffer in the byte order of parameter 7.
#include "plugins/dualcore/dualcore.h"

namespace dual {

namespace {

enum : uint32_t {
    reg_gpr1 = 1,
    reg_status = 32,
    reg_none_first = 45,
    reg_none_last = 47,
    reg_data = 48,
    reg_status_copy = 49,
    reg_pc = 50,
    reg_insn = 51,
    reg_control = 52,
    reg_dcr = 53,
    reg_trace = 55,
    reg_port_first = 48,     // 48-69: debug-port positions 0-21
    reg_aux_first = 70,
    reg_port82 = 82,
    reg_count = 83,
};

// One poll of the mode: 0 in debug mode, 5 when the core runs, or the
// read's error.
relay_status need_debug()
{
    return mcu_wait_debug(dc_mcu, 1);
}

// The copies a register read answers from; false for a register that is
// read from the core.
bool copy_of(const mcu_state &m, uint32_t n, uint32_t *value)
{
    switch (n) {
    case 0:
        *value = m.copy_gpr0;
        return true;
    case reg_gpr1:
        *value = m.copy_gpr1;
        return true;
    case reg_status:
    case reg_status_copy:
        *value = m.copy[mcu_field_status];
        return true;
    case reg_data:
        *value = m.copy[mcu_field_data];
        return true;
    case reg_pc:
        *value = mcu_stopped_pc(m);
        return true;
    case reg_insn:
        *value = m.copy[mcu_field_insn];
        return true;
    case reg_control:
        *value = m.copy[mcu_field_control];
        return true;
    case reg_dcr:
        *value = m.copy_dcr & mcu_dcr_kept_mask;
        return true;
    case reg_trace:
        *value = m.copy_trace;
        return true;
    default:
        return false;
    }
}

// The same for a write; false for a register written to the core.
bool set_copy(mcu_state &m, uint32_t n, uint32_t value)
{
    switch (n) {
    case 0:
        m.copy_gpr0 = value;
        return true;
    case reg_gpr1:
        m.copy_gpr1 = value;
        return true;
    case reg_status:
    case reg_status_copy:
        m.copy[mcu_field_status] = value;
        return true;
    case reg_data:
        m.copy[mcu_field_data] = value;
        return true;
    case reg_pc:
        if (value != m.copy[mcu_field_pc]) {
            m.copy[mcu_field_pc] = value;
            m.pc_written = true;
        }
        return true;
    case reg_insn:
        m.copy[mcu_field_insn] = value & 0xFFFF;
        return true;
    case reg_control:
        m.control_bit = value & mcu_ctl_bit;
        m.copy[mcu_field_control] = (m.copy[mcu_field_control] & ~mcu_ctl_bit) | m.control_bit;
        return true;
    case reg_dcr:
        m.copy_dcr = value & mcu_dcr_kept_mask;
        return true;
    default:
        return n >= reg_none_first && n <= reg_none_last;
    }
}

relay_status access_read(mcu_state &m, uint32_t n, uint32_t *value)
{
    if (n < reg_port_first)
        return mcu_gpr_read(m, n, value);
    if (n < reg_aux_first)
        return mcu_reg_read(m, n - reg_port_first, value);
    return mcu_aux_read(m, n - reg_aux_first, value);
}

relay_status access_write(mcu_state &m, uint32_t n, uint32_t value)
{
    if (n < reg_port_first)
        return mcu_gpr_write(m, n, value);
    if (n < reg_aux_first)
        return mcu_reg_write(m, n - reg_port_first, value);
    return mcu_aux_write(m, n - reg_aux_first, value);
}

// Ends the bracket after `r`; the first error.
relay_status end_after(mcu_state &m, relay_status r)
{
    relay_status e = mcu_access_end(m);
    return r ? r : e;
}

const mcu_mem_insn *unit_insns(uint32_t unit)
{
    for (const mcu_mem_insn &i : mcu_mem_insns)
        if (i.unit == unit)
            return &i;
    return nullptr;
}

// The checks of the memory slots: the unit's instructions, or 6 (unit not
// 1, 2 or 4, a count not made of whole units, a run beyond the 32-bit
// address space or above mcu_max_bytes, no buffer); then the core in debug
// mode, else 9.  A status read that fails shows the DSP core to the host
// again (through its record) and then this one, and is returned.
relay_status check_memory(uint32_t unit, uint32_t address, uint32_t count, const uint8_t *buffer,
                          const mcu_mem_insn **insns)
{
    *insns = unit_insns(unit);
    if (!*insns || count % unit || !buffer || count > mcu_max_bytes ||
        !cdrv_run_fits(address, count, uint64_t(1) << 32))
        return relay_invalid_parameter;
    relay_core_mode mode = relay_mode_debug;
    if (relay_status r = mcu_read_status(dc_mcu, &mode)) {
        relay_core_mode dsp_mode = relay_mode_debug;
        dualcoredsp.ops.cdrv_select(0);
        dualcoredsp.ops.cdrv_get_state(0, &dsp_mode);
        dualcoremcu.ops.cdrv_select(0);
        return r;
    }
    return mode == relay_mode_debug ? relay_ok : relay_core_not_in_debug;
}

uint32_t unit_get(const mcu_state &m, const uint8_t *b, uint32_t unit)
{
    return unit == 1 ? b[0] : unit == 2 ? mcu_get16(m, b) : mcu_get32(m, b);
}

void unit_put(const mcu_state &m, uint8_t *b, uint32_t unit, uint32_t v)
{
    if (unit == 1)
        b[0] = uint8_t(v);
    else if (unit == 2)
        mcu_put16(m, b, v);
    else
        mcu_put32(m, b, v);
}

// Stores `value` (a unit) at each of `units` addresses; the value from the
// buffer per unit when `buffer` is set.
relay_status store_units(mcu_state &m, const mcu_mem_insn &insns, uint32_t address,
                         uint32_t units, const uint8_t *buffer, uint32_t value)
{
    relay_status r = mcu_access_begin(m);
    for (uint32_t k = 0; k < units && !r; k++) {
        uint32_t at = address + k * insns.unit;
        if (buffer) {
            r = mcu_gpr_write(m, 1, unit_get(m, buffer + k * insns.unit, insns.unit));
            if (!r)
                r = mcu_gpr_write(m, 0, at);
        } else {
            r = mcu_gpr_write(m, 0, at);
            if (!r)
                r = mcu_gpr_write(m, 1, value);
        }
        if (!r)
            r = mcu_exec(m, insns.store, 0, mcu_ctl_plain);
    }
    return end_after(m, r);
}

}  // namespace

void mcu_put32(const mcu_state &m, uint8_t *b, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[m.little_endian ? i : 3 - i] = uint8_t(v >> 8 * i);
}

void mcu_put16(const mcu_state &m, uint8_t *b, uint32_t v)
{
    b[m.little_endian ? 0 : 1] = uint8_t(v);
    b[m.little_endian ? 1 : 0] = uint8_t(v >> 8);
}

uint32_t mcu_get32(const mcu_state &m, const uint8_t *b)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; i++)
        v |= uint32_t(b[m.little_endian ? i : 3 - i]) << 8 * i;
    return v;
}

uint32_t mcu_get16(const mcu_state &m, const uint8_t *b)
{
    return m.little_endian ? uint32_t(b[0]) | uint32_t(b[1]) << 8
                           : uint32_t(b[1]) | uint32_t(b[0]) << 8;
}

relay_status mcu_read_register(uint32_t device, uint32_t number, uint32_t *value)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    mcu_state &m = dc_mcu;
    if (relay_status r = need_debug())
        return r;
    if (!value)
        return relay_invalid_parameter;
    if (number >= reg_count) {
        *value = 0;
        return relay_ok;
    }
    if (copy_of(m, number, value))
        return relay_ok;
    if (number == reg_port82)
        return mcu_cmd_read(m, mcu_sel_reg82, 32, value);
    if (relay_status r = mcu_access_begin(m))
        return r;
    return end_after(m, access_read(m, number, value));
}

relay_status mcu_write_register(uint32_t device, uint32_t number, uint32_t value)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    mcu_state &m = dc_mcu;
    if (relay_status r = need_debug())
        return r;
    if (number >= reg_count)
        return relay_invalid_parameter;
    if (number == reg_port82 || set_copy(m, number, value))
        return relay_ok;
    if (relay_status r = mcu_access_begin(m))
        return r;
    return end_after(m, access_write(m, number, value));
}

relay_status mcu_read_memory(uint32_t device, uint32_t, uint32_t unit, uint32_t address,
                             uint32_t count, uint8_t *buffer)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    mcu_state &m = dc_mcu;
    const mcu_mem_insn *insns = nullptr;
    if (relay_status r = check_memory(unit, address, count, buffer, &insns))
        return r;
    if (count == 0)
        return relay_ok;
    relay_status r = mcu_access_begin(m);
    for (uint32_t k = 0; k < count && !r; k += unit) {
        uint32_t v = 0;
        r = mcu_gpr_write(m, 0, address + k);
        if (!r)
            r = mcu_exec(m, insns->load, 0, mcu_ctl_plain);
        if (!r)
            r = mcu_gpr_read(m, 0, &v);
        if (!r)
            unit_put(m, buffer + k, unit, v);
    }
    return end_after(m, r);
}

relay_status mcu_write_memory(uint32_t device, uint32_t, uint32_t unit, uint32_t address,
                              uint32_t count, const uint8_t *buffer)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    const mcu_mem_insn *insns = nullptr;
    if (relay_status r = check_memory(unit, address, count, buffer, &insns))
        return r;
    return count ? store_units(dc_mcu, *insns, address, count / unit, buffer, 0) : relay_ok;
}

// The fill value is one unit of the buffer: a byte, or a half-word or word
// in the byte order.
relay_status mcu_fill_memory(uint32_t device, uint32_t, uint32_t unit, uint32_t address,
                             uint32_t count, const uint8_t *value)
{
    if (dc_unknown_device(device))
        return relay_invalid_parameter;
    const mcu_mem_insn *insns = nullptr;
    if (relay_status r = check_memory(unit, address, count, value, &insns))
        return r;
    if (!count)
        return relay_ok;
    uint32_t v = unit_get(dc_mcu, value, unit);
    return store_units(dc_mcu, *insns, address, count / unit, nullptr, v);
}

}  // namespace dual
