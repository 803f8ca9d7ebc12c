// Run control of a cedar core: its mode, the debug request, leaving debug
// mode to run freely or for a counted number of instructions (trace mode:
// oscr bit 0 with the trace counter), and forgetting cached state after the
// core entered debug mode on its own.
//
// go and step start with debug-port scans and no status read, so they rely
// on instruction 6 being loaded, as every mode check leaves it.
#include "plugins/cedarcore/cedar.h"

namespace cedar {

namespace {

// The resume pair (opilr, opdbr) continues the program where it stopped; a
// written pc is reached by a jump instead.
relay_status leave_debug(cdrv_device &d)
{
    relay_status r = d.pc_written ? cdrv_exit_jump(d.pending_pc)
                                  : cdrv_exit_resume(d.cache[pos_opilr], d.cache[pos_opdbr]);
    d.cache_invalid = true;
    d.pc_written = false;
    return r;
}

// The program's sr back in the core, and oscr's trace bit as `trace` asks.
relay_status restore_for_run(cdrv_device &d, bool trace)
{
    // A cache that was never filled since the last stop would resume the
    // core with a stale instruction pair and sr.
    if (relay_status r = cdrv_cache_refresh(d))
        return r;
    if (relay_status r = cdrv_core_write(reg_sr, d.saved_sr))
        return r;
    if (trace)
        d.last_trace = d.cache[pos_trace_newest];
    uint32_t oscr;
    if (relay_status r = cdrv_emport_read(pos_oscr, &oscr))
        return r;
    return cdrv_emport_write(pos_oscr, trace ? oscr | 1 : oscr & 0xFFFFFE);
}

}  // namespace

relay_status cdrv_get_state(uint32_t device, relay_core_mode *mode)
{
    cdrv_device *d = cdrv_find_device(device);
    if (!d || !mode)
        return relay_invalid_parameter;
    uint32_t status;
    if (relay_status r = cdrv_tap_status(&status))
        return r;
    if (status == status_debug) {
        if (relay_status r = cdrv_cache_refresh(*d))
            return r;
        *mode = relay_mode_debug;
    } else {
        *mode = status == 1 ? relay_mode_execute : status == 5 ? relay_mode_sleep : relay_mode_wait;
    }
    return relay_ok;
}

relay_status cdrv_halt(uint32_t device)
{
    cdrv_device *d = cdrv_find_device(device);
    if (!d)
        return relay_invalid_parameter;
    uint32_t status;
    if (relay_status r = cdrv_tap_status(&status))
        return r;
    if (status == status_debug)
        return relay_ok;
    bool stopped = false;
    for (uint32_t i = 0; i < poll_limit && !stopped; i++) {
        uint8_t out = ir_debug_request, in = 0;
        cdrv_module.host.host_scan_io(0, 4, &out, &in, tap_run_test_idle);
        stopped = in == status_debug;
    }
    if (!stopped)
        return relay_core_not_responding;
    d->cache_invalid = true;
    d->pc_written = false;
    return cdrv_cache_refresh(*d);
}

relay_status cdrv_go(uint32_t device)
{
    cdrv_device *d = cdrv_find_device(device);
    if (!d)
        return relay_invalid_parameter;
    if (relay_status r = restore_for_run(*d, false))
        return r;
    return leave_debug(*d);
}

relay_status cdrv_step(uint32_t device, int32_t count)
{
    cdrv_device *d = cdrv_find_device(device);
    if (!d || count < 1)
        return relay_invalid_parameter;
    // The trace counter counts the instructions after the first; a jump to
    // a written pc is an instruction of its own.
    uint32_t n = d->pc_written ? uint32_t(count) : uint32_t(count) - 1;
    if (n > word_mask)
        return relay_invalid_parameter;
    if (relay_status r = restore_for_run(*d, true))
        return r;
    if (relay_status r = cdrv_emport_write(pos_trace_count, n))
        return r;
    if (relay_status r = leave_debug(*d))
        return r;
    uint32_t status;
    relay_status r = cdrv_tap_status(&status);
    for (uint32_t i = 0; i < poll_limit && !r && status != status_debug; i++)
        r = cdrv_tap_status(&status);
    if (r)
        return relay_core_not_responding;
    return cdrv_cache_refresh(*d);
}

relay_status cdrv_enter_debug(uint32_t device, uint32_t reload)
{
    cdrv_device *d = cdrv_find_device(device);
    if (!d)
        return relay_invalid_parameter;
    d->cache_invalid = true;
    d->pc_written = false;
    return reload ? cdrv_cache_refresh(*d) : relay_ok;
}

}  // namespace cedar
