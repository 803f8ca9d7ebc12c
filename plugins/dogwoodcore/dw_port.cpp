// The dogwood driver's JTAG side: debug-port commands, the status capture
// and the wait for debug mode, executing words on the halted core, leaving
// debug mode, the debug request and the identification register.  Every
// scan ends in Run-Test/Idle.
//
// Each debug-port access loads instruction 6 itself, so a read of the
// identification register (which leaves instruction 2) needs nothing
// restored.
#include <string.h>

#include "plugins/cdrv_host_stub.h"
#include "plugins/dogwoodcore/dogwood.h"

namespace dogwood {

namespace {

// Scan buffers of a chain of max_taps cores: every instruction register,
// or the widest data register beside a bypass bit of every other core.
constexpr uint32_t chain_bytes = (uint32_t(max_taps) * ir_bits + 7) / 8;
static_assert(chain_bytes * 8 >= 32 + max_taps - 1);

void put_bits(uint8_t *buffer, uint32_t at, uint32_t width, const uint8_t *bits)
{
    for (uint32_t i = 0; i < width; i++) {
        uint32_t to = at + i;
        uint8_t mask = uint8_t(1u << (to % 8));
        if (bits[i / 8] >> (i % 8) & 1)
            buffer[to / 8] |= mask;
        else
            buffer[to / 8] &= uint8_t(~mask);
    }
}

void take_bits(const uint8_t *buffer, uint32_t at, uint32_t width, uint8_t *bits)
{
    for (uint32_t i = 0; i < width; i++)
        if (buffer[(at + i) / 8] >> ((at + i) % 8) & 1)
            bits[i / 8] |= uint8_t(1u << (i % 8));
}

bool alone(const module_state &m)
{
    return m.tap_count <= 1 || m.tap_count > max_taps || m.tap_index >= m.tap_count;
}

// An instruction scan: this core's instruction, BYPASS in every other core;
// the capture of this core's register into `capture` when wanted.
void ir_scan(module_state &m, uint8_t instruction, uint8_t *capture)
{
    const cdrv_host &h = *m.host;
    if (alone(m)) {
        if (capture)
            h.host_scan_io(0, ir_bits, &instruction, capture, tap_run_test_idle);
        else
            h.host_scan_out(0, ir_bits, &instruction, tap_run_test_idle);
        return;
    }
    uint8_t out[chain_bytes], in[chain_bytes] = {};
    memset(out, 0xFF, sizeof out);
    put_bits(out, m.tap_index * ir_bits, ir_bits, &instruction);
    uint32_t bits = m.tap_count * ir_bits;
    if (capture) {
        h.host_scan_io(0, bits, out, in, tap_run_test_idle);
        *capture = 0;
        take_bits(in, m.tap_index * ir_bits, ir_bits, capture);
    } else {
        h.host_scan_out(0, bits, out, tap_run_test_idle);
    }
}

// Data scans of `width` bits of this core, after one bypass bit for each
// core nearer TDO and before one for each core nearer TDI.
void dr_scan_out(module_state &m, uint32_t width, const uint8_t *bits)
{
    if (alone(m)) {
        m.host->host_scan_out(1, width, bits, tap_run_test_idle);
        return;
    }
    uint8_t out[chain_bytes] = {};
    put_bits(out, m.tap_index, width, bits);
    m.host->host_scan_out(1, width + m.tap_count - 1, out, tap_run_test_idle);
}

void dr_scan_in(module_state &m, uint32_t width, uint8_t *bits)
{
    if (alone(m)) {
        m.host->host_scan_in(1, width, bits, tap_run_test_idle);
        return;
    }
    uint8_t in[chain_bytes] = {};
    m.host->host_scan_in(1, width + m.tap_count - 1, in, tap_run_test_idle);
    take_bits(in, m.tap_index, width, bits);
}

void load_ir(module_state &m, uint8_t instruction)
{
    ir_scan(m, instruction, nullptr);
}

bool valid_status(uint32_t s)
{
    return s == 1 || s == 5 || s == 9 || s == status_debug;
}

// A capture of all zeros or all ones: $00, $FF, or $0F, which is what the
// four bits of the scan deliver of a line that reads all ones.
bool blank_status(uint8_t s)
{
    return s == 0x00 || s == 0xFF || s == 0x0F;
}

}  // namespace

relay_status dw_emport_out(module_state &m, uint32_t select, uint32_t width, bool go, bool ex,
                           uint32_t value)
{
    load_ir(m, ir_debug_port);
    uint8_t command = uint8_t((select & 0x3F) | (go ? cmd_go : 0) | (ex ? cmd_exit : 0));
    dr_scan_out(m, 8, &command);
    uint8_t bytes[4];
    cdrv_put_le32(bytes, value);
    dr_scan_out(m, width, bytes);
    return relay_ok;
}

relay_status dw_emport_in(module_state &m, uint32_t select, uint32_t width, uint32_t *value)
{
    load_ir(m, ir_debug_port);
    uint8_t command = uint8_t(cmd_read | select);
    dr_scan_out(m, 8, &command);
    uint8_t bytes[4] = {};
    dr_scan_in(m, width, bytes);
    *value = cdrv_get_le32(bytes);
    return relay_ok;
}

relay_status dw_emport_read(module_state &m, uint32_t position, uint32_t *value)
{
    const port_position &p = dw_emport_positions[position];
    uint32_t v = 0;
    relay_status r = dw_emport_in(m, p.select, p.width, &v);
    if (position >= pos_trace_first && position <= pos_trace_newest)
        v = (v & 1) << 16 | (v >> 1 & 0xFFFF);
    *value = v;
    return r;
}

relay_status dw_emport_write(module_state &m, uint32_t position, uint32_t value)
{
    const port_position &p = dw_emport_positions[position];
    return dw_emport_out(m, p.select, p.width, false, false, value);
}

relay_status dw_read_status(module_state &m, uint32_t *status)
{
    uint8_t in = 0;
    ir_scan(m, ir_debug_port, &in);
    if (m.shared_port && blank_status(in)) {
        // The other core's side of the port may hold the line: one more try.
        m.host->host_recover(1, 1);
        ir_scan(m, ir_debug_port, &in);
    }
    *status = in;
    return valid_status(in) ? relay_ok : relay_cable_disconnected;
}

relay_status dw_need_debug(module_state &m)
{
    uint32_t status;
    if (relay_status r = dw_read_status(m, &status))
        return r;
    return status == status_debug ? relay_ok : relay_core_not_responding;
}

relay_status dw_wait_debug(module_state &m, uint32_t n)
{
    for (uint64_t i = 0; i <= n; i++) {
        uint32_t status;
        if (relay_status r = dw_read_status(m, &status))
            return r;
        if (status == status_debug)
            return relay_ok;
        if (i % yield_every == yield_every - 1)
            m.host->host_yield();
    }
    return relay_core_not_responding;
}

relay_status dw_exec(module_state &m, uint32_t word)
{
    dw_emport_out(m, dw_emport_positions[pos_opdbr].select, 24, true, false, word);
    return dw_wait_debug(m, exec_polls);
}

relay_status dw_exec_imm(module_state &m, uint32_t word, uint32_t second)
{
    uint32_t opdbr = dw_emport_positions[pos_opdbr].select;
    dw_emport_out(m, opdbr, 24, false, false, word);
    dw_emport_out(m, opdbr, 24, true, false, second);
    return dw_wait_debug(m, exec_polls);
}

relay_status dw_exit_resume(module_state &m, uint32_t opilr, uint32_t opdbr)
{
    uint32_t select = dw_emport_positions[pos_opdbr].select;
    dw_emport_out(m, select, 24, false, false, opilr);
    return dw_emport_out(m, select, 24, true, true, opdbr);
}

relay_status dw_exit_jump(module_state &m, uint32_t address)
{
    return dw_exit_resume(m, insn_jump, address);
}

namespace {

relay_status request_once(module_state &m)
{
    load_ir(m, ir_debug_port);
    for (uint32_t i = 0; i < request_scans; i++)
        load_ir(m, ir_debug_request);
    return dw_wait_debug(m, request_polls);
}

}  // namespace

relay_status dw_debug_request(module_state &m)
{
    relay_status r = request_once(m);
    if (r && m.shared_port) {
        m.host->host_recover(1, 1);
        r = request_once(m);
    }
    return r;
}

relay_status dw_read_jtag_id(module_state &m, uint32_t *value)
{
    load_ir(m, ir_idcode);
    uint8_t bytes[4] = {};
    dr_scan_in(m, 32, bytes);
    *value = cdrv_get_le32(bytes);
    return relay_ok;
}

}  // namespace dogwood
