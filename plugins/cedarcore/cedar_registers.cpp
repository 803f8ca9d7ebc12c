// Register reads and writes by the interface numbering: core registers
// 0-44 through executed moves, the debug-port positions 45-78 through the
// cache, the identification 79, the program counter 80.  Numbers from 81
// up name no register: a read gives 0 and a write does nothing.
//
// sr and pc are the debugger's view: a written sr reaches the core at the
// next go or step, a written pc is where the next go or step starts.
#include "plugins/cedarcore/cedar.h"

namespace cedar {

namespace {

// Reading ssh pops the hardware stack; sp, sc and ep are put back so the
// program finds its stack as it left it.
relay_status read_ssh(uint32_t *value)
{
    uint32_t sp, sc = 0, ep = 0, v = 0;
    if (relay_status r = cdrv_core_read(reg_sp, &sp))
        return r;
    if (sp == 0) {
        *value = word_mask;
        return relay_ok;
    }
    relay_status r = cdrv_core_read(reg_sc, &sc);
    if (!r)
        r = cdrv_core_read(reg_ep, &ep);
    if (!r)
        r = cdrv_core_read(reg_ssh, &v);
    if (!r)
        r = cdrv_core_write(reg_sc, sc);
    if (!r)
        r = cdrv_core_write(reg_sp, sp);
    if (!r)
        r = cdrv_core_write(reg_ep, ep);
    if (!r)
        *value = v;
    return r;
}

relay_status read_ssl(uint32_t *value)
{
    uint32_t sp;
    if (relay_status r = cdrv_core_read(reg_sp, &sp))
        return r;
    if (sp == 0) {
        *value = word_mask;
        return relay_ok;
    }
    return cdrv_core_read(reg_ssl, value);
}

}  // namespace

relay_status cdrv_read_register(uint32_t device, uint32_t number, uint32_t *value)
{
    cdrv_device *d = cdrv_find_device(device);
    if (!d || !value)
        return relay_invalid_parameter;
    if (number >= reg_none) {
        *value = 0;
        return relay_ok;
    }
    if (number == reg_jtag_id)
        return cdrv_read_jtag_id(value);
    if (relay_status r = cdrv_need_debug())
        return r;
    if (number == reg_pc) {
        if (d->pc_written) {
            *value = d->pending_pc;
            return relay_ok;
        }
        if (relay_status r = cdrv_cache_refresh(*d))
            return r;
        return cdrv_compute_pc(device, *d, value);
    }
    if (number >= reg_port_first || number == reg_sr) {
        if (relay_status r = cdrv_cache_refresh(*d))
            return r;
        *value = number == reg_sr ? d->saved_sr : d->cache[number - reg_port_first];
        return relay_ok;
    }
    if (number == reg_ssh)
        return read_ssh(value);
    if (number == reg_ssl)
        return read_ssl(value);
    *value = 0;
    return cdrv_core_read(number, value);
}

relay_status cdrv_write_register(uint32_t device, uint32_t number, uint32_t value)
{
    cdrv_device *d = cdrv_find_device(device);
    if (!d)
        return relay_invalid_parameter;
    if (number >= reg_none)
        return relay_ok;
    if (relay_status r = cdrv_need_debug())
        return r;
    if (number == reg_sr) {
        // Refreshed first, so that no later refresh replaces the written value.
        if (relay_status r = cdrv_cache_refresh(*d))
            return r;
        d->saved_sr = value;
        return relay_ok;
    }
    if (number == reg_pc) {
        d->pending_pc = value;
        d->pc_written = true;
        return relay_ok;
    }
    if (number >= reg_port_first) {
        uint32_t p = number - reg_port_first;
        if (number > reg_port_last || p == pos_ogdb || p >= pos_opdbr)
            return relay_ok;
        d->cache[p] = value;
        return cdrv_emport_write(p, value);
    }
    return cdrv_core_write(number, value);
}

}  // namespace cedar
