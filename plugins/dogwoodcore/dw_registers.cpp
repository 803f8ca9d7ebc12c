// The dogwood driver's registers: core registers through executed moves,
// the hardware stack's top (ssh, ssl) without disturbing the stack, and the
// register numbering of the read and write slots.
//
//   0-44   core registers          61-80  debug-port block (cached)
//   45     pc (derived, or pending)   81  jidr, the JTAG identification
//   46-60  none: 0, writes ignored    82+ refused
#include "plugins/dogwoodcore/dogwood.h"

namespace dogwood {

relay_status dw_core_read(module_state &m, uint32_t number, uint32_t *value)
{
    if (relay_status r = dw_exec(m, dw_reg_insns[number].read))
        return r;
    uint32_t v = 0;
    if (relay_status r = dw_emport_read(m, pos_ogdbr, &v))
        return r;
    *value = number == reg_a2 || number == reg_b2 ? v & 0xFF : v;
    return relay_ok;
}

relay_status dw_core_write(module_state &m, uint32_t number, uint32_t value)
{
    return dw_exec_imm(m, dw_reg_insns[number].write, value);
}

// Reading ssh pops the stack: sc, sp and ep are put back as they were.
relay_status dw_read_ssh(module_state &m, uint32_t *value)
{
    uint32_t sp = 0, sc = 0, ep = 0, v = 0;
    if (relay_status r = dw_core_read(m, reg_sp, &sp))
        return r;
    if (sp == 0) {
        *value = empty_stack;
        return relay_ok;
    }
    relay_status r = dw_core_read(m, reg_sc, &sc);
    if (!r)
        r = dw_core_read(m, reg_ep, &ep);
    if (!r)
        r = dw_core_read(m, reg_ssh, &v);
    if (!r)
        r = dw_core_write(m, reg_sc, sc);
    if (!r)
        r = dw_core_write(m, reg_sp, sp);
    if (!r)
        r = dw_core_write(m, reg_ep, ep);
    if (!r)
        *value = v;
    return r;
}

relay_status dw_read_ssl(module_state &m, uint32_t *value)
{
    uint32_t sp = 0;
    if (relay_status r = dw_core_read(m, reg_sp, &sp))
        return r;
    if (sp == 0) {
        *value = empty_stack;
        return relay_ok;
    }
    return dw_core_read(m, reg_ssl, value);
}

// A write of ssh pushes: sp goes one down first, so the top is replaced;
// the push also counts sc up (and may move ep), so both are put back.
relay_status dw_write_ssh(module_state &m, uint32_t value)
{
    uint32_t sp = 0, sc = 0, ep = 0;
    if (relay_status r = dw_core_read(m, reg_sp, &sp))
        return r;
    if (sp == 0)
        return relay_ok;
    relay_status r = dw_core_read(m, reg_sc, &sc);
    if (!r)
        r = dw_core_read(m, reg_ep, &ep);
    if (!r)
        r = dw_core_write(m, reg_sp, sp - 1);
    if (!r)
        r = dw_core_write(m, reg_ssh, value);
    if (!r)
        r = dw_core_write(m, reg_sc, sc);
    if (!r)
        r = dw_core_write(m, reg_ep, ep);
    return r;
}

relay_status dw_write_ssl(module_state &m, uint32_t value)
{
    uint32_t sp = 0;
    if (relay_status r = dw_core_read(m, reg_sp, &sp))
        return r;
    return sp == 0 ? relay_ok : dw_core_write(m, reg_ssl, value);
}

relay_status dw_read_register(module_state &m, uint32_t number, uint32_t *value)
{
    m.host->host_select(1);
    if (!value)
        return relay_invalid_parameter;
    if (number >= reg_refused) {
        *value = 0;
        return relay_invalid_parameter;
    }
    if (number == reg_jtag_id)
        return dw_read_jtag_id(m, value);
    if (relay_status r = dw_need_debug(m))
        return r;
    if (number == reg_ssh)
        return dw_read_ssh(m, value);
    if (number == reg_ssl)
        return dw_read_ssl(m, value);
    if (number == reg_pc)
        return dw_compute_pc(m, value);
    if (number >= reg_port_first) {
        *value = m.cache[number - reg_port_first];
        return relay_ok;
    }
    if (number >= reg_none_first) {
        *value = 0;
        return relay_ok;
    }
    return dw_core_read(m, number, value);
}

relay_status dw_write_register(module_state &m, uint32_t number, uint32_t value)
{
    m.host->host_select(1);
    if (relay_status r = dw_need_debug(m))
        return r;
    if (number >= reg_refused)
        return relay_invalid_parameter;
    switch (number) {
    case reg_omr:
        // Written twice unless bit 11 is set.
        if (relay_status r = dw_core_write(m, reg_omr, value))
            return r;
        return value & omr_no_second_write ? relay_ok : dw_core_write(m, reg_omr, value);
    case reg_ssh:
        return dw_write_ssh(m, value);
    case reg_ssl:
        return dw_write_ssl(m, value);
    case reg_pc:
        m.pending_pc = value;
        m.pc_written = true;
        return relay_ok;
    case reg_oscr:
        m.cache[pos_oscr] = value & ~1u;
        return dw_emport_write(m, pos_oscr, m.cache[pos_oscr]);
    default:
        break;
    }
    uint32_t position = number - reg_port_first;
    if (number >= reg_port_first && position >= pos_ombc && position <= pos_omlr1) {
        m.cache[position] = value;
        return dw_emport_write(m, position, value);
    }
    if (number >= core_regs)
        return relay_ok;   // 46-60, 62, 63, 68-81: accepted, no effect
    return dw_core_write(m, number, value);
}

}  // namespace dogwood
