// The target adapter's run control: go, go at an address, the delayed go,
// halt, step, resets, the stop poll and the state query.  Notifications
// (on handle 0) tell the Relay of run-state changes: 1 after a go or step
// that changed the device status, 0 after a halt that changed the second
// status, 2 after a reset, 5 to arm a delayed go.
#include "hwtarget/hw_adapter_internal.h"

namespace {

int go_on_core(hw_target_status *status)
{
    hw_target_status before, after;
    hw_refresh_core_status(&before);
    relay_status st = relay_req_go(hw_handle(1));
    if (st == relay_ok) hw_running_flag() = true;
    hw_target_status *out = status ? status : &after;
    hw_refresh_core_status(out);
    if (st == relay_ok && out->device_status != before.device_status) hw_notify_state(1, 1);
    return hw_map_result(st);
}

} // namespace

int hw_relay_go(int, uint32_t, uint32_t, hw_target_status *status)
{
    return go_on_core(status);
}

int hw_relay_go_at(int, uint32_t pc, hw_target_status *status)
{
    if (relay_req_write_registers(hw_handle(1), hw_relay_reg_pc, 1, &pc) != relay_ok)
        return hw_result_failed;
    return go_on_core(status);
}

int hw_relay_resume(int, uint32_t, uint32_t, hw_target_status *status)
{
    // The go is only armed here: a delayed go that was never armed must not
    // be reported as done.
    int armed = hw_notify_state(1, 5);
    hw_refresh(status);
    return armed;
}

int hw_relay_halt(int, int selector, hw_target_status *status)
{
    int index = selector == 0 ? 0 : selector == 1 ? 1 : 2;
    hw_target_status before, after;
    hw_refresh_core_status(&before);
    relay_status st = relay_req_halt(hw_handle(index));
    hw_target_status *out = status ? status : &after;
    hw_refresh_core_status(out);
    if (st == relay_ok) {
        if (out->device_status != before.device_status) hw_notify_state(1, 1);
        if (out->second_status != before.second_status) hw_notify_state(1, 0);
    }
    return hw_map_result(st);
}

int hw_relay_step(int, uint32_t count, hw_target_status *status)
{
    relay_status st = relay_req_step(hw_handle(1), count & 0xffff);
    if (st == relay_ok) {
        hw_notify_state(1, 1);
        hw_running_flag() = true;
    }
    hw_refresh(status);
    return hw_map_result(st);
}

int hw_set_reset_mode(int, int selector, int mode, hw_target_status *status)
{
    if ((selector != 0 && selector != 2) || (mode != 0 && mode != 3)) return hw_result_failed;
    uint32_t connection = hw_handle(2).connection;
    relay_status st = mode == 0 ? relay_req_reset_run(connection, 0)
                                : relay_req_reset_debug(connection, 0);
    if (st == relay_ok) hw_set_all_running(mode == 0); // every core of the chain
    hw_refresh(status);
    if (st == relay_ok) hw_notify_state(1, 2);
    return hw_map_result(st);
}

int hw_relay_poll_stop(int, int *stopped)
{
    *stopped = 0;
    if (!hw_running_flag()) return hw_result_ok;
    relay_core_mode mode = relay_mode_undefined;
    relay_status st = relay_req_get_state(hw_handle(1), &mode);
    if (st == relay_ok && mode == relay_mode_debug) {
        *stopped = 1;
        hw_running_flag() = false;
    }
    return hw_map_result(st);
}

int hw_relay_get_state(int, uint32_t *device_status, hw_target_status *status)
{
    hw_target_status local;
    hw_target_status *out = status ? status : &local;
    // A state that could not be asked is no state to report as known.
    hw_refresh_core_status(out);
    *device_status = out->device_status;
    return out->device_known ? hw_result_ok : hw_result_failed;
}
