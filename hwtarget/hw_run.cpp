// Run control of the hardware debuggers: start, stop, step and reset a
// device through the target adapter, and learn whether it stopped.  Each
// device keeps five status counters that collect (by OR) status bytes 0-4
// of every status request on the core under debug, so that no event is
// lost between the readers: counter 1 is a stop with a request to serve,
// counter 2 a change of run state since the last command, counter 3 a
// reset of the target.  The host time-out and the fact that a reset was
// seen are remembered for the program.
#include <cstdio>

#include "hwtarget/hw_adapter.h"
#include "hwtarget/hw_kernel.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"

namespace {

uint32_t host_timeout = 30; // the time-out set when the connection opens
int reset_seen;

// Makes the device current for the kernel and points the adapter's status
// counters at its own; null when the slot holds no hardware device.
hw_target_ext *bind(int device) {
    if (!dev_make_current(device) || !cur_dev_state->hw) return nullptr;
    hw_set_status_counters(cur_dev_state->hw->counters);
    return cur_dev_state->hw;
}

// Reads and clears counter k of the device; -1 when the status request
// failed.
int take_counter(int device, int k, uint32_t *value) {
    if (!bind(device)) return -1;
    return hw_get_status_counter(k, value);
}

} // namespace

int hw_stub_zero() {
    return 0;
}
int hw_stub_one() {
    return 1;
}
int hw_get_device_jtag(int device, uint32_t *converter, uint32_t *tms, uint32_t *position) {
    *converter = 0;
    *tms = 0;
    *position = 0;
    if (device >= 0 && device < dev_max && dev_states[device] && dev_states[device]->hw)
        *position = dev_states[device]->hw->position;
    return 1;
}

int hw_set_device_position(int device, uint32_t position) {
    if (device < 0 || device >= dev_max || !dev_states[device] || !dev_states[device]->hw)
        return 0;
    dev_states[device]->hw->position = position;
    return 1;
}

uint32_t hw_current_position() {
    return cur_dev_state && cur_dev_state->hw ? cur_dev_state->hw->position : 0;
}

int hw_clear_emport_control(int device) {
    if (!bind(device)) return 0;
    int group, reg;
    if (!dev_reg_find(device, "oscr", &group, &reg) && !dev_reg_find(device, "ocr", &group, &reg))
        return 0;
    uint32_t v[3] = {0, 0, 0};
    if (!dev_reg_read(device, group, reg, v)) return 0;
    v[0] &= ~1u; // the step bit of every type of these debuggers
    return dev_reg_write(device, group, reg, v);
}

int hw_go(int device) {
    hw_target_ext *hw = bind(device);
    if (!hw) return 0;
    int ok = hw_clear_emport_control(device);
    if (ok) {
        int r = hw->pc_changed ? hw_relay_go_at(device, hw->saved_second, nullptr)
                               : hw_relay_go(device, hw->saved_insn, hw->saved_second, nullptr);
        ok = r == hw_result_ok;
    }
    hw->pc_changed = 0;
    return ok;
}

int hw_resume(int device) {
    hw_target_ext *hw = bind(device);
    if (!hw || !hw_clear_emport_control(device)) return 0;
    uint32_t c1 = 0;
    take_counter(device, 1, &c1);
    hw_relay_resume(device, hw->saved_insn, hw->saved_second, nullptr);
    hw->pc_changed = 0;
    return 1;
}

int hw_reset_run(int device) {
    if (!bind(device)) return 0;
    return hw_set_reset_mode(device, 0, 0, nullptr) == hw_result_ok;
}

int hw_reset_debug(int device) {
    hw_target_ext *hw = bind(device);
    if (!hw) return 0;
    hw->pc_changed = 0;
    return hw_set_reset_mode(device, 2, 3, nullptr) == hw_result_ok;
}

int hw_halt(int device) {
    if (!bind(device)) return 0;
    return hw_relay_halt(device, 1, nullptr) == hw_result_ok;
}

int hw_step(int device, uint32_t count) {
    hw_target_ext *hw = bind(device);
    if (!hw) return 0;
    const int ok = hw_relay_step(device, count & 0xFFFF, nullptr) == hw_result_ok;
    // The step left from the written pc: a later go must not jump there again.
    hw->pc_changed = 0;
    return ok;
}

// A state request that failed is a failure, not a core found stopped.
int hw_get_device_status(int device, uint32_t *status) {
    *status = hw_status_stop;
    if (!bind(device)) return 0;
    return hw_relay_get_state(device, status, nullptr) == hw_result_ok;
}

int hw_in_debug_mode(int device, int *flag) {
    uint32_t status = hw_status_stop;
    *flag = 0;
    if (!hw_get_device_status(device, &status)) return 0;
    *flag = status == hw_status_debug;
    return 1;
}

int hw_get_status_counter(int counter, uint32_t *value) {
    uint32_t bytes[6] = {};
    // The adapter ORs bytes 0-4 into the current device's counters.
    if (hw_relay_status(1, bytes) != hw_result_ok) return -1;
    if (counter >= 0 && counter < 5 && cur_dev_state && cur_dev_state->hw) {
        *value = cur_dev_state->hw->counters[counter];
        cur_dev_state->hw->counters[counter] = 0;
    }
    return 1;
}

int hw_poll_service_request(int device) {
    if (!bind(device)) return -1;
    int stopped = 0;
    if (hw_relay_poll_stop(device, &stopped) != hw_result_ok) return -1;
    uint32_t c1 = 0;
    if (take_counter(device, 1, &c1) < 0) return -1;
    if (c1) {
        int debug = 0;
        if (!hw_in_debug_mode(device, &debug)) return -1;
        if (debug) return 1;
    }
    return stopped;
}

int hw_reset_device(int device) {
    hw_target_ext *hw = bind(device);
    if (!hw) return 0;
    hw_stub_zero(); // the converter reset
    uint32_t c3 = 0;
    take_counter(device, 3, &c3);
    return hw_set_clock(1, hw->clock_khz) == hw_result_ok;
}

int hw_reset_check(int device) {
    hw_target_ext *hw = bind(device);
    if (!hw) return reset_seen;
    uint32_t c3 = 0;
    if (take_counter(device, 3, &c3) > 0 && c3) {
        hw_set_clock(1, hw->clock_khz);
        reset_seen = 1;
    }
    return reset_seen;
}

int hw_get_relay_version(int, char *text, int size) {
    return size > 0 && hw_relay_version(text, size_t(size)) == hw_result_ok;
}

int hw_set_host_timeout(uint32_t seconds) {
    int r = hw_set_relay_timeout(seconds);
    host_timeout = seconds;
    return r == hw_result_ok ? 0 : 2;
}

uint32_t hw_get_host_timeout() {
    return host_timeout;
}

void hw_run_forget() {
    host_timeout = 30;
    reset_seen = 0;
}
