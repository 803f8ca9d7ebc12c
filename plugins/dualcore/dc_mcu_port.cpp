// The MCU driver's JTAG side: debug-port commands on the instruction
// register path, the state scan chain, executing one instruction through
// the chain, the general registers through executed moves, the access
// bracket, the core's mode and the debug request.
//
// Scans address the position in force: only the MCU record's select
// brings position 2 in.
#include "plugins/cdrv_host_stub.h"
#include "plugins/dualcore/dualcore.h"

namespace dual {

namespace {

// Shifts one 8-bit command through path 0, the instruction register, and ends in Run-Test/Idle.
// The data scans that follow on path 1 belong to this command until another one replaces it.
void scan_command(uint8_t command)
{
    dc_host.host_scan_out(0, 8, &command, tap_run_test_idle);
}

void idle_clocks()
{
    for (uint32_t i = 0; i < mcu_idle_moves; i++)
        dc_host.host_tap_move(tap_run_test_idle);
}

// Chain field layout: byte offset and width in bytes.
struct field_place {
    // The chain image is 16 bytes: fields 0-2 take four bytes each, fields 3 and 4 two each. For
    // example, field 3 sits in bytes 12-13.
    uint8_t at, bytes;
};
constexpr field_place field_places[mcu_fields] = {
    {.at = 0, .bytes = 4}, {.at = 4, .bytes = 4}, {.at = 8, .bytes = 4},
    {.at = 12, .bytes = 2}, {.at = 14, .bytes = 2},
};

// Puts the field together from the image, lowest byte first, whatever the memory byte order
// parameter says: bytes 0x34, 0x12 give 0x1234. The field number is not checked here, so callers
// must keep it below mcu_fields.
uint32_t get_field(const mcu_state &m, uint32_t field)
{
    const field_place &p = field_places[field];
    uint32_t v = 0;
    for (uint32_t i = 0; i < p.bytes; i++)
        v |= uint32_t(m.chain[p.at + i]) << 8 * i;
    return v;
}

// The move of general register n (0-47): registers 0-31 onto themselves,
// control registers 1-12 (33-44) to or from general register 0.
uint32_t gpr_insn(uint32_t n, bool write)
{
    // Registers 3 and 19 both give 0x1233, because the instruction has room for 16 registers only.
    // gpr_status tells the two files apart.
    if (n < 32)
        return 0x1200 + 0x11 * (n % 16);
    if (n == 32)
        return write ? uint32_t(mcu_insn_nop) : 0x1000;
    // Register 33 reads with 0x1010 and writes with 0x1810; register 44 reads with 0x10C0 and
    // writes with 0x18C0.
    if (n <= 44)
        return write ? 0x1810 + 0x10 * (n - 33) : 0x1000 + 0x10 * (n - 32);
    return mcu_insn_nop;
}

// The status field of a move: 16-31 are the alternate file's.
uint32_t gpr_status(uint32_t n)
{
    return n >= 16 && n < 32 ? mcu_status_exec | mcu_status_alt : mcu_status_exec;
}

}  // namespace

// Changes only the image in memory; nothing is scanned until the control field is written through
// mcu_cmd_write. Bits of the value beyond the field's width are dropped.
void mcu_chain_set_field(mcu_state &m, uint32_t field, uint32_t value)
{
    const field_place &p = field_places[field];
    for (uint32_t i = 0; i < p.bytes; i++)
        m.chain[p.at + i] = uint8_t(value >> 8 * i);
}

// Handles three kinds of select. Chain fields before the control field are only stored in the
// image, the control field sends the whole chain, and other selects get a command and a data scan
// of their own. A caller that sets several fields must therefore write control last.
relay_status mcu_cmd_write(mcu_state &m, uint32_t select, uint32_t width, bool go, bool ex,
                           uint32_t value)
{
    // The auxiliary command may be replaced below, so the next auxiliary access has to load it
    // again. A write that is only stored clears the flag too, which costs no more than one extra
    // command.
    m.aux_loaded = false;
    uint8_t flags = uint8_t((go ? mcu_bit_go : 0) | (ex ? mcu_bit_exit : 0));
    // go, ex and width have no effect on this path, since no command is sent.
    if (select >= mcu_sel_field0 && select < mcu_sel_field0 + mcu_field_control) {
        mcu_chain_set_field(m, select - mcu_sel_field0, value);
        return relay_ok;
    }
    if (select == mcu_sel_field0 + mcu_field_control) {
        mcu_chain_set_field(m, mcu_field_control, value);
        // go and ex travel in the command byte, ahead of the chain's data.
        scan_command(uint8_t(mcu_sel_chain | flags));
        dc_host.host_scan_out(1, mcu_chain_bytes * 8, m.chain, tap_run_test_idle);
        return relay_ok;
    }
    scan_command(uint8_t((select & 0x1F) | flags));
    if (width == 0) {
        // A write without data: pass Update-DR on the way through Pause-DR.
        dc_host.host_tap_move(tap_pause_dr);
        dc_host.host_tap_move(tap_run_test_idle);
        return relay_ok;
    }
    uint8_t data[4];
    cdrv_put_le32(data, value);
    // The buffer holds four bytes, so a wider register is cut to 32 bits.
    dc_host.host_scan_out(1, width > 32 ? 32 : width, data, tap_run_test_idle);
    return relay_ok;
}

// Chain fields, control included, come from the image through mcu_chain_field; other selects are
// scanned directly. A register narrower than 32 bits leaves the upper bytes of the zeroed buffer
// at 0.
relay_status mcu_cmd_read(mcu_state &m, uint32_t select, uint32_t width, uint32_t *value)
{
    m.aux_loaded = false;
    if (select >= mcu_sel_field0 && select < mcu_sel_field0 + mcu_fields)
        return mcu_chain_field(m, select - mcu_sel_field0, value);
    scan_command(uint8_t(mcu_bit_read | select));
    uint8_t in[4] = {};
    dc_host.host_scan_in(1, width > 32 ? 32 : width, in, tap_run_test_idle);
    *value = cdrv_get_le32(in);
    return relay_ok;
}

// Looks up select and width by position. Widths other than 32 are returned as 16 bits. An invalid
// position leaves *value untouched.
relay_status mcu_reg_read(mcu_state &m, uint32_t position, uint32_t *value)
{
    if (position >= mcu_positions)
        return relay_invalid_parameter;
    const mcu_port_reg &r = mcu_emport_regs[position];
    uint32_t v = 0;
    relay_status s = mcu_cmd_read(m, r.select, r.width, &v);
    *value = r.width == 32 ? v : v & 0xFFFF;
    return s;
}

// Writes with neither go nor exit. At a position whose select is a chain field before control, the
// value only reaches the image.
relay_status mcu_reg_write(mcu_state &m, uint32_t position, uint32_t value)
{
    if (position >= mcu_positions)
        return relay_invalid_parameter;
    const mcu_port_reg &r = mcu_emport_regs[position];
    return mcu_cmd_write(m, r.select, r.width, false, false, value);
}

relay_status mcu_chain_capture(mcu_state &m)
{
    scan_command(uint8_t(mcu_bit_read | mcu_sel_chain));
    uint32_t bits = m.params[mcu_param_chain_bits];
    // The buffer holds the longest chain; a longer count would overrun it.
    if (bits > mcu_chain_bytes * 8)
        bits = mcu_chain_bytes * 8;
    // Zeroed first, so chain bits beyond the scanned count do not carry over from an earlier
    // capture.
    uint8_t in[mcu_chain_bytes] = {};
    dc_host.host_scan_in(1, bits, in, tap_run_test_idle);
    for (uint32_t i = 0; i < mcu_chain_bytes; i++)
        m.chain[i] = in[i];
    m.stale = false;
    return relay_ok;
}

// Captures the chain only if an instruction or a resume has made the image stale. Several fields
// read in a row thus share one scan and belong to the same moment.
relay_status mcu_chain_field(mcu_state &m, uint32_t field, uint32_t *value)
{
    if (m.stale)
        if (relay_status r = mcu_chain_capture(m))
            return r;
    *value = get_field(m, field);
    return relay_ok;
}

// Runs one instruction in the stopped core. The status field is not set here: it keeps what the
// caller, or the last register move, left in the image. The result stays in the core's chain until
// mcu_chain_field fetches it.
relay_status mcu_exec(mcu_state &m, uint32_t insn, uint32_t data, uint32_t control)
{
    bool traced = m.params[mcu_param_traced] != 0;
    idle_clocks();
    mcu_chain_set_field(m, mcu_field_insn, insn);
    mcu_chain_set_field(m, mcu_field_data, data);
    mcu_chain_set_field(m, mcu_field_pc, 0);
    uint32_t control_sel = mcu_sel_field0 + mcu_field_control;
    if (!traced) {
        // Writing control sends the whole chain, so the three fields above must be set first. With
        // go in the same command the instruction starts at once.
        if (relay_status r = mcu_cmd_write(m, control_sel, 16, true, false, control))
            return r;
    } else {
        // In traced mode the chain is loaded without go, then trace is switched on, and only the
        // separate run command below starts the instruction.
        if (relay_status r = mcu_cmd_write(m, control_sel, 16, false, false, control))
            return r;
        if (relay_status r = mcu_reg_write(m, mcu_pos_control, mcu_dcr_trace))
            return r;
        if (relay_status r = mcu_cmd_write(m, mcu_sel_run, 1, true, true, 0))
            return r;
    }
    idle_clocks();
    if (m.params[mcu_param_extra_wait])
        if (relay_status r = mcu_wait_debug(m, mcu_exec_wait))
            return r;
    if (traced)
        if (relay_status r = mcu_reg_write(m, mcu_pos_control, 0))
            return r;
    // The image still holds what was sent. Without this mark the next field read would return the
    // sent data instead of the instruction's result.
    m.stale = true;
    return relay_ok;
}

// Moving a register onto itself leaves its value in the data field. A control register is first
// moved to general register 0, which is then read by one further call: 35 executes 0x1030, then
// reads 0. The old content of register 0 is lost, which is why a copy of it is kept.
relay_status mcu_gpr_read(mcu_state &m, uint32_t n, uint32_t *value)
{
    if (n >= mcu_gprs)
        return relay_invalid_parameter;
    mcu_chain_set_field(m, mcu_field_status, gpr_status(n));
    if (relay_status r = mcu_exec(m, gpr_insn(n, false), 0, mcu_ctl_plain))
        return r;
    if (n < 32)
        return mcu_chain_field(m, mcu_field_data, value);
    return mcu_gpr_read(m, 0, value);
}

// The value goes in through the data field. For a control register it is loaded into general
// register 0 first and moved on from there, so 35 writes 0, then executes 0x1830.
relay_status mcu_gpr_write(mcu_state &m, uint32_t n, uint32_t value)
{
    if (n >= mcu_gprs)
        return relay_invalid_parameter;
    if (n < 32)
        mcu_chain_set_field(m, mcu_field_status, gpr_status(n));
    else if (relay_status r = mcu_gpr_write(m, 0, value))
        return r;
    return mcu_exec(m, gpr_insn(n, true), value, mcu_ctl_loading);
}

// Pairs with mcu_access_end. Traced mode parks the trace counter in saved_trace and zeroes it.
// There is one such slot, so a second begin before the end would overwrite the saved count.
relay_status mcu_access_begin(mcu_state &m)
{
    if (!m.params[mcu_param_traced])
        return mcu_reg_write(m, mcu_pos_control, 0);
    if (relay_status r = mcu_reg_read(m, mcu_pos_trace, &m.saved_trace))
        return r;
    if (relay_status r = mcu_reg_write(m, mcu_pos_trace, 0))
        return r;
    return mcu_reg_write(m, mcu_pos_control, mcu_dcr_trace);
}

relay_status mcu_access_end(mcu_state &m)
{
    if (!m.params[mcu_param_traced])
        return relay_ok;
    if (relay_status r = mcu_reg_write(m, mcu_pos_trace, m.saved_trace))
        return r;
    return mcu_reg_write(m, mcu_pos_control, 0);
}

// On an error *mode reads as debug, so callers must look at the returned status before the mode.
relay_status mcu_read_status(mcu_state &m, relay_core_mode *mode)
{
    *mode = relay_mode_debug;
    uint32_t v = 0;
    if (relay_status r = mcu_reg_read(m, mcu_pos_status, &v))
        return r;
    switch (v & 3) {
    case mcu_mode_execute:
        *mode = relay_mode_execute;
        return relay_ok;
    case mcu_mode_sleep:
        *mode = relay_mode_sleep;
        return relay_ok;
    case mcu_mode_debug:
        *mode = relay_mode_debug;
        return relay_ok;
    default:
        return relay_cable_disconnected;
    }
}

// Polls up to n times with no delay in between; 0 counts as 1. A failed status read ends the wait
// at once, while a core still executing or asleep uses up all polls.
relay_status mcu_wait_debug(mcu_state &m, uint32_t n)
{
    if (n == 0)
        n = 1;
    for (uint32_t i = 0; i < n; i++) {
        relay_core_mode mode = relay_mode_debug;
        if (relay_status r = mcu_read_status(m, &mode))
            return r;
        if (mode == relay_mode_debug)
            return relay_ok;
    }
    return relay_core_not_responding;
}

// A core already in debug mode is left alone and its chain is not captured. Otherwise the request
// bit is set, the stop awaited, the bit taken away again and the chain captured.
relay_status mcu_debug_request(mcu_state &m)
{
    relay_core_mode mode = relay_mode_debug;
    if (relay_status r = mcu_read_status(m, &mode))
        return r;
    if (mode == relay_mode_debug)
        return relay_ok;
    uint32_t dcr = 0;
    // The register is read first so that its other bits survive both writes.
    if (relay_status r = mcu_reg_read(m, mcu_pos_control, &dcr))
        return r;
    if (relay_status r = mcu_reg_write(m, mcu_pos_control, dcr | mcu_dcr_request))
        return r;
    if (relay_status r = mcu_wait_debug(m, mcu_request_polls))
        return r;
    if (relay_status r = mcu_reg_write(m, mcu_pos_control, dcr & ~mcu_dcr_request))
        return r;
    return mcu_chain_capture(m);
}

// Each access is two data scans under one command: the address byte, then the value. The low
// address bit is 0 for a read and 1 for a write, so sub-address 5 gives 0x0A or 0x0B. The index is
// not checked; callers pass a valid table position.
relay_status mcu_aux_read(mcu_state &m, uint32_t index, uint32_t *value)
{
    const mcu_aux_reg &a = mcu_aux_regs[index];
    // Consecutive accesses skip the command. Code that loads another instruction has to clear the
    // flag, or the address byte would go to the wrong register.
    if (!m.aux_loaded) {
        scan_command(mcu_sel_aux);
        m.aux_loaded = true;
    }
    uint8_t address = uint8_t(a.sub_address << 1);
    dc_host.host_scan_out(1, 8, &address, tap_run_test_idle);
    uint8_t in[4] = {};
    dc_host.host_scan_in(1, a.width, in, tap_run_test_idle);
    *value = cdrv_get_le32(in);
    return relay_ok;
}

relay_status mcu_aux_write(mcu_state &m, uint32_t index, uint32_t value)
{
    const mcu_aux_reg &a = mcu_aux_regs[index];
    if (!m.aux_loaded) {
        scan_command(mcu_sel_aux);
        m.aux_loaded = true;
    }
    uint8_t address = uint8_t(a.sub_address << 1 | 1);
    dc_host.host_scan_out(1, 8, &address, tap_run_test_idle);
    uint8_t out[4];
    cdrv_put_le32(out, value);
    dc_host.host_scan_out(1, a.width, out, tap_run_test_idle);
    return relay_ok;
}

}  // namespace dual
