// The dogwood driver's JTAG side: debug-port commands, the status capture
// and the wait for debug mode, executing words on the halted core, leaving
// debug mode, the debug request and the identification register.  Every
// scan ends in Run-Test/Idle.
//
// Each debug-port access loads instruction 6 itself, so a read of the
// identification register (which leaves instruction 2) needs nothing
// restored.
#include "plugins/cdrv_host_stub.h"
#include "plugins/dogwoodcore/dogwood.h"

namespace dogwood {

namespace {

void load_ir(uint8_t instruction)
{
    dw_module.host.host_scan_out(0, 4, &instruction, tap_run_test_idle);
}

bool valid_status(uint32_t s)
{
    return s == 1 || s == 5 || s == 9 || s == status_debug;
}

}  // namespace

relay_status dw_emport_out(uint32_t select, uint32_t width, bool go, bool ex, uint32_t value)
{
    const cdrv_host &h = dw_module.host;
    load_ir(ir_debug_port);
    uint8_t command = uint8_t((select & 0x3F) | (go ? cmd_go : 0) | (ex ? cmd_exit : 0));
    h.host_scan_out(1, 8, &command, tap_run_test_idle);
    uint8_t bytes[4];
    cdrv_put_le32(bytes, value);
    h.host_scan_out(1, width, bytes, tap_run_test_idle);
    return relay_ok;
}

relay_status dw_emport_in(uint32_t select, uint32_t width, uint32_t *value)
{
    const cdrv_host &h = dw_module.host;
    load_ir(ir_debug_port);
    uint8_t command = uint8_t(cmd_read | select);
    h.host_scan_out(1, 8, &command, tap_run_test_idle);
    uint8_t bytes[4] = {};
    h.host_scan_in(1, width, bytes, tap_run_test_idle);
    *value = cdrv_get_le32(bytes);
    return relay_ok;
}

relay_status dw_emport_read(uint32_t position, uint32_t *value)
{
    const port_position &p = dw_emport_positions[position];
    uint32_t v = 0;
    relay_status r = dw_emport_in(p.select, p.width, &v);
    if (position >= pos_trace_first && position <= pos_trace_newest)
        v = (v & 1) << 16 | (v >> 1 & 0xFFFF);
    *value = v;
    return r;
}

relay_status dw_emport_write(uint32_t position, uint32_t value)
{
    const port_position &p = dw_emport_positions[position];
    return dw_emport_out(p.select, p.width, false, false, value);
}

relay_status dw_read_status(uint32_t *status)
{
    uint8_t out = ir_debug_port, in = 0;
    dw_module.host.host_scan_io(0, 4, &out, &in, tap_run_test_idle);
    *status = in;
    return valid_status(in) ? relay_ok : relay_cable_disconnected;
}

relay_status dw_need_debug()
{
    uint32_t status;
    if (relay_status r = dw_read_status(&status))
        return r;
    return status == status_debug ? relay_ok : relay_core_not_responding;
}

relay_status dw_wait_debug(uint32_t n)
{
    for (uint64_t i = 0; i <= n; i++) {
        uint32_t status;
        if (relay_status r = dw_read_status(&status))
            return r;
        if (status == status_debug)
            return relay_ok;
        if (i % yield_every == yield_every - 1)
            dw_module.host.host_yield();
    }
    return relay_core_not_responding;
}

relay_status dw_exec(uint32_t word)
{
    dw_emport_out(dw_emport_positions[pos_opdbr].select, 24, true, false, word);
    return dw_wait_debug(exec_polls);
}

relay_status dw_exec_imm(uint32_t word, uint32_t second)
{
    uint32_t opdbr = dw_emport_positions[pos_opdbr].select;
    dw_emport_out(opdbr, 24, false, false, word);
    dw_emport_out(opdbr, 24, true, false, second);
    return dw_wait_debug(exec_polls);
}

relay_status dw_exit_resume(uint32_t opilr, uint32_t opdbr)
{
    uint32_t select = dw_emport_positions[pos_opdbr].select;
    dw_emport_out(select, 24, false, false, opilr);
    return dw_emport_out(select, 24, true, true, opdbr);
}

relay_status dw_exit_jump(uint32_t address)
{
    return dw_exit_resume(insn_jump, address);
}

relay_status dw_debug_request()
{
    load_ir(ir_debug_port);
    for (uint32_t i = 0; i < request_scans; i++)
        load_ir(ir_debug_request);
    return dw_wait_debug(request_polls);
}

relay_status dw_read_jtag_id(uint32_t *value)
{
    load_ir(ir_idcode);
    uint8_t bytes[4] = {};
    dw_module.host.host_scan_in(1, 32, bytes, tap_run_test_idle);
    *value = cdrv_get_le32(bytes);
    return relay_ok;
}

}  // namespace dogwood
