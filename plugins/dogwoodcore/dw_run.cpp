// The dogwood driver's run control: the core's mode, go, halt, step and
// the host's notice that the core entered debug mode.
//
// Leaving debug mode sends the pair the core continues with: the pipeline's
// own (opilr, opdbr) as the cache holds them from the stop, or, after the
// debugger wrote the pc, a jump to it.  The jump is an instruction of its
// own, which a step counts.  Trace mode (oscr bit 0) with the trace counter
// otc makes the core stop after otc + 1 instructions.
#include "plugins/dogwoodcore/dogwood.h"

namespace dogwood {

namespace {

relay_status leave_debug(module_state &m)
{
    if (m.pc_written)
        return dw_exit_jump(m, m.pending_pc);
    return dw_exit_resume(m, m.cache[pos_opilr], m.cache[pos_opdbr]);
}

}  // namespace

relay_status dw_get_state(module_state &m, relay_core_mode *mode)
{
    if (!mode)
        return relay_invalid_parameter;
    m.host->host_select(1);
    uint32_t status = 0;
    if (relay_status r = dw_read_status(m, &status))
        return r;
    switch (status) {
    case status_debug:
        if (m.invalid)
            if (relay_status r = dw_cache_reload(m))
                return r;
        *mode = relay_mode_debug;
        break;
    case 5:
        *mode = relay_mode_sleep;
        break;
    case 9:
        *mode = relay_mode_wait;
        break;
    default:
        *mode = relay_mode_execute;
        break;
    }
    return relay_ok;
}

relay_status dw_go(module_state &m)
{
    m.host->host_select(1);
    if (relay_status r = dw_need_debug(m))
        return r;
    uint32_t oscr = 0;
    if (relay_status r = dw_emport_read(m, pos_oscr, &oscr))
        return r;
    if (relay_status r = dw_emport_write(m, pos_oscr, oscr & ~1u))
        return r;
    if (relay_status r = leave_debug(m))
        return r;
    m.invalid = 1;
    return relay_ok;
}

relay_status dw_halt(module_state &m)
{
    m.host->host_select(1);
    uint32_t status = 0;
    if (relay_status r = dw_read_status(m, &status))
        return r;
    if (status != status_debug) {
        m.invalid = 1;
        if (relay_status r = dw_debug_request(m))
            return r;
    }
    return m.invalid ? dw_cache_reload(m) : relay_ok;
}

// The trace counter is 16 bits: a step of 1 to 65536 instructions, whose
// wait for the stop polls at most once an instruction.
relay_status dw_step(module_state &m, int32_t count)
{
    m.host->host_select(1);
    if (count < 1 || count > cdrv_step_max)
        return relay_invalid_parameter;
    if (relay_status r = dw_need_debug(m))
        return r;
    uint64_t n = uint64_t(uint32_t(count)) + (m.pc_written ? 1 : 0);
    if (relay_status r = dw_emport_read(m, pos_trace_newest, &m.last_trace))
        return r;
    uint32_t oscr = 0;
    if (relay_status r = dw_emport_read(m, pos_oscr, &oscr))
        return r;
    if (relay_status r = dw_emport_write(m, pos_oscr, 1))
        return r;
    if (relay_status r = dw_emport_write(m, pos_otc, uint32_t(n - 1) & 0xFFFF))
        return r;
    if (relay_status r = leave_debug(m))
        return r;
    m.invalid = 1;
    if (relay_status r = dw_wait_debug(m, uint32_t(n)))
        return r;
    return dw_cache_reload(m);
}

relay_status dw_enter_debug(module_state &m, uint32_t reload)
{
    m.host->host_select(1);
    if (!reload) {
        m.host->host_select(1);
        m.invalid = 1;
        return relay_ok;
    }
    m.invalid = 1;
    if (relay_status r = dw_cache_reload(m))
        return r;
    m.pending_pc = m.cache[pos_opabfr];
    m.pc_written = true;
    return relay_ok;
}

}  // namespace dogwood
