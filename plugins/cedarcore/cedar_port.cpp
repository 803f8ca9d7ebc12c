// The cedar driver's JTAG side: the status capture, debug-port commands,
// executing words on the halted core, leaving debug mode, and the
// identification register.  Every scan ends in Run-Test/Idle.
//
// Data register scans reach the debug port only while instruction 6 is
// loaded.  A status read loads 6 and leaves it, and every operation that
// checks the mode starts with one.
#include "plugins/cdrv_host_stub.h"
#include "plugins/cedarcore/cedar.h"

namespace cedar {

namespace {

// After an executed word the core leaves debug mode for the time it takes;
// back in debug mode it has finished.
relay_status wait_debug()
{
    for (uint32_t i = 0; i < poll_limit; i++) {
        uint32_t status;
        if (cdrv_tap_status(&status) == relay_ok && status == status_debug)
            return relay_ok;
    }
    return relay_core_not_responding;
}

}  // namespace

relay_status cdrv_tap_status(uint32_t *status)
{
    uint8_t out = ir_debug_port, in = 0;
    cdrv_module.host.host_scan_io(0, 4, &out, &in, tap_run_test_idle);
    *status = in;
    return (in & 3) == 1 ? relay_ok : relay_core_not_responding;
}

relay_status cdrv_need_debug()
{
    uint32_t status;
    if (relay_status r = cdrv_tap_status(&status))
        return r;
    return status == status_debug ? relay_ok : relay_core_not_responding;
}

relay_status cdrv_emport_command(uint8_t command, unsigned width, uint32_t *value)
{
    const cdrv_host &h = cdrv_module.host;
    h.host_scan_out(1, 8, &command, tap_run_test_idle);
    uint8_t bytes[4] = {};
    if (command & cmd_read) {
        h.host_scan_in(1, width, bytes, tap_run_test_idle);
        *value = cdrv_get_le32(bytes);
    } else {
        cdrv_put_le32(bytes, *value);
        h.host_scan_out(1, width, bytes, tap_run_test_idle);
    }
    return relay_ok;
}

relay_status cdrv_emport_read(uint32_t position, uint32_t *value)
{
    const port_position &p = cdrv_emport_positions[position];
    uint32_t v = 0;
    relay_status r = cdrv_emport_command(uint8_t(cmd_read | p.select), p.width, &v);
    if (position >= pos_trace_first && position <= pos_trace_newest)
        v = (v >> 1 & 0xFFFFFF) | (v & 1) << 24;
    *value = v;
    return r;
}

relay_status cdrv_emport_write(uint32_t position, uint32_t value)
{
    const port_position &p = cdrv_emport_positions[position];
    return cdrv_emport_command(p.select, p.width, &value);
}

relay_status cdrv_exec(uint32_t word)
{
    cdrv_emport_command(cmd_go, 24, &word);
    return wait_debug();
}

relay_status cdrv_exec_imm(uint32_t word, uint32_t immediate)
{
    cdrv_emport_command(cmd_write_opdbr, 24, &word);
    cdrv_emport_command(cmd_go, 24, &immediate);
    return wait_debug();
}

relay_status cdrv_core_read(uint32_t number, uint32_t *value)
{
    if (relay_status r = cdrv_exec(cdrv_reg_insns[number].read))
        return r;
    uint32_t v;
    if (relay_status r = cdrv_emport_read(pos_ogdb, &v))
        return r;
    *value = number == reg_a2 || number == reg_b2 ? v & 0xFF : v;
    return relay_ok;
}

relay_status cdrv_core_write(uint32_t number, uint32_t value)
{
    return cdrv_exec_imm(cdrv_reg_insns[number].write, value);
}

relay_status cdrv_exit_resume(uint32_t latch, uint32_t data)
{
    cdrv_emport_command(cmd_write_opdbr, 24, &latch);
    return cdrv_emport_command(cmd_go_exit, 24, &data);
}

relay_status cdrv_exit_jump(uint32_t address)
{
    return cdrv_exit_resume(insn_jump, address);
}

relay_status cdrv_read_jtag_id(uint32_t *value)
{
    const cdrv_host &h = cdrv_module.host;
    uint8_t ir = ir_idcode, bytes[4] = {};
    h.host_scan_out(0, 4, &ir, tap_run_test_idle);
    h.host_scan_in(1, 32, bytes, tap_run_test_idle);
    *value = cdrv_get_le32(bytes);
    return relay_ok;
}

}  // namespace cedar
