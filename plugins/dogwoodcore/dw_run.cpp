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

relay_status leave_debug()
{
    module_state &m = dw_module;
    if (m.pc_written)
        return dw_exit_jump(m.pending_pc);
    return dw_exit_resume(m.cache[pos_opilr], m.cache[pos_opdbr]);
}

}  // namespace

relay_status cdrv_get_state(uint32_t, relay_core_mode *mode)
{
    if (!mode)
        return relay_invalid_parameter;
    dw_module.host.host_select(1);
    uint32_t status = 0;
    if (relay_status r = dw_read_status(&status))
        return r;
    switch (status) {
    case status_debug:
        if (dw_module.invalid)
            if (relay_status r = dw_cache_reload())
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

relay_status cdrv_go(uint32_t)
{
    module_state &m = dw_module;
    m.host.host_select(1);
    if (relay_status r = dw_need_debug())
        return r;
    uint32_t oscr = 0;
    if (relay_status r = dw_emport_read(pos_oscr, &oscr))
        return r;
    if (relay_status r = dw_emport_write(pos_oscr, oscr & ~1u))
        return r;
    if (relay_status r = leave_debug())
        return r;
    m.invalid = 1;
    return relay_ok;
}

relay_status cdrv_halt(uint32_t)
{
    module_state &m = dw_module;
    m.host.host_select(1);
    uint32_t status = 0;
    if (relay_status r = dw_read_status(&status))
        return r;
    if (status != status_debug) {
        m.invalid = 1;
        if (relay_status r = dw_debug_request())
            return r;
    }
    return m.invalid ? dw_cache_reload() : relay_ok;
}

// The count is taken as unsigned: the wait ends as soon as the core stops,
// which the trace counter's low 16 bits decide.
relay_status cdrv_step(uint32_t, int32_t count)
{
    module_state &m = dw_module;
    m.host.host_select(1);
    if (count == 0)
        return relay_invalid_parameter;
    if (relay_status r = dw_need_debug())
        return r;
    uint64_t n = uint64_t(uint32_t(count)) + (m.pc_written ? 1 : 0);
    if (relay_status r = dw_emport_read(pos_trace_newest, &m.last_trace))
        return r;
    uint32_t oscr = 0;
    if (relay_status r = dw_emport_read(pos_oscr, &oscr))
        return r;
    if (relay_status r = dw_emport_write(pos_oscr, 1))
        return r;
    if (relay_status r = dw_emport_write(pos_otc, uint32_t(n - 1) & 0xFFFF))
        return r;
    if (relay_status r = leave_debug())
        return r;
    m.invalid = 1;
    uint32_t polls = n > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(n);
    if (relay_status r = dw_wait_debug(polls))
        return r;
    return dw_cache_reload();
}

relay_status cdrv_enter_debug(uint32_t, uint32_t reload)
{
    module_state &m = dw_module;
    m.host.host_select(1);
    if (!reload) {
        m.host.host_select(1);
        m.invalid = 1;
        return relay_ok;
    }
    m.invalid = 1;
    if (relay_status r = dw_cache_reload())
        return r;
    m.pending_pc = m.cache[pos_opabfr];
    m.pc_written = true;
    return relay_ok;
}

}  // namespace dogwood
