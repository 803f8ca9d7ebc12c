// The target adapter's handles, running flag and status record, and the
// housekeeping requests: the refresh, status bytes, notifications, clock,
// version, time-out and close.
#include <stdio.h>
#include <string.h>

#include "hwtarget/hw_adapter_internal.h"

// Holds the adapter's one shared record and turns Relay answers into status records and result
// codes. hw_adapter_attach comes first and resets handles, running flags and chain; the chain's
// real length and types are set after it. Requests then take their handle from hw_handle, which
// looks up the current chain position at each call, so changing device needs no new attach. A
// refresh asks for the status bytes, then the state on handles 1 and 0, and feeds the counters on
// the way.
hw_adapter_state hw_adapter;

namespace {

// Status request on handle `index`; the bytes of handle 1 also go into the
// current device's counters.
relay_status status_request(int index, uint8_t bytes[16])
{
    relay_status st = relay_req_get_status(hw_handle(index), bytes);
    // ORing keeps a bit once seen: a counter of 0x01 and a byte of 0x04 give 0x05.
    if (st == relay_ok && index == 1 && hw_adapter.counters)
        for (int k = 0; k < 5; k++)
            hw_adapter.counters[k] |= bytes[k];
    return st;
}

// The handle of a selector 0, 1 or 2; -1 for any other.
int handle_of(int selector, int last)
{
    // `last` is the caller's highest selector: 2 is refused for status and notify, which pass 1,
    // but accepted for the clock.
    return selector >= 0 && selector <= last ? selector : -1;
}

} // namespace

void hw_adapter_attach(uint32_t connection)
{
    for (relay_core_handle &h : hw_adapter.handles)
        h = relay_core_handle{.connection = connection, .converter = 0, .core = 0};
    hw_set_all_running(false);
    hw_adapter_set_chain_length(1);
}

relay_core_handle hw_handle(int index)
{
    // Changes a copy, so the stored handles keep core 0. The index is not checked here, unlike in
    // hw_core_handle.
    relay_core_handle h = hw_adapter.handles[index];
    if (index < 2 && hw_adapter.core_of_current) h.core = hw_adapter.core_of_current();
    return h;
}

relay_core_handle hw_core_handle(int index)
{
    if (index < 0 || index > 2) // no such handle: one that every request refuses
        return relay_core_handle{.connection = relay_slot_count, .converter = 0, .core = 0};
    return hw_handle(index);
}

void hw_adapter_core_source(uint32_t (*core_of_current)())
{
    hw_adapter.core_of_current = core_of_current;
}

void hw_adapter_set_chain_length(uint32_t cores)
{
    hw_adapter.chain_cores = cores ? cores : 1;
    // Resets the whole table, so types from an earlier, longer chain do not linger.
    for (uint32_t &t : hw_adapter.chain_types)
        t = 2; // dogwood cores
}

void hw_adapter_set_chain(const uint32_t *types, uint32_t cores)
{
    // Must precede the copy, because it sets every type to 2. A count of 40 is cut to 32.
    hw_adapter_set_chain_length(cores > hw_adapter_cores ? hw_adapter_cores : cores);
    for (uint32_t i = 0; i < hw_adapter.chain_cores && types; i++)
        hw_adapter.chain_types[i] = types[i];
}

uint32_t hw_adapter_core_type(uint32_t position)
{
    return position < hw_adapter_chain_length() ? hw_adapter.chain_types[position] : 0;
}

void hw_adapter_set_running(bool running)
{
    hw_running_flag() = running;
}

uint32_t hw_adapter_chain_length()
{
    return hw_adapter.chain_cores ? hw_adapter.chain_cores : 1;
}

bool &hw_running_flag()
{
    // The reference belongs to the device current at this call; positions of 32 and up share entry
    // 0.
    uint32_t core = hw_handle(1).core;
    return hw_adapter.running[core < hw_adapter_cores ? core : 0];
}

void hw_set_all_running(bool running)
{
    for (bool &r : hw_adapter.running)
        r = running;
}

bool hw_adapter_running()
{
    return hw_running_flag();
}

void hw_set_status_counters(uint32_t *counters)
{
    // The pointer is kept, so the array must outlive its use here; null stops the counting.
    hw_adapter.counters = counters;
}

void hw_refresh(hw_target_status *status)
{
    hw_target_status local;
    hw_refresh_core_status(status ? status : &local);
}

int hw_refresh_core_status(hw_target_status *status)
{
    if (!status) return hw_result_failed;
    uint8_t bytes[16] = {};
    relay_status st = status_request(1, bytes);
    for (int k = 0; k < 6; k++)
        status->status_byte[k] = bytes[k];

    relay_core_mode mode = relay_mode_undefined;
    relay_status st1 = relay_req_get_state(hw_handle(1), &mode);
    // Needed because hw_status_stop alone is ambiguous: it stands for a failed request as well as
    // for any other mode.
    status->device_known = st1 == relay_ok;
    status->device_status = st1 != relay_ok             ? hw_status_stop
                            : mode == relay_mode_debug   ? hw_status_debug
                            : mode == relay_mode_execute ? hw_status_executing
                            : mode == relay_mode_wait    ? hw_status_wait
                                                         : hw_status_stop;
    mode = relay_mode_undefined;
    relay_status st0 = relay_req_get_state(hw_handle(0), &mode);
    // The numbering differs from device_status: debug is 2 here but 3 there, and wait falls under
    // 1.
    status->second_status = st0 != relay_ok             ? 1
                            : mode == relay_mode_debug   ? 2
                            : mode == relay_mode_execute ? 0
                                                         : 1;
    // The record is completely filled even when this reports failure, and a time-out also comes
    // back as hw_result_failed.
    return st == relay_ok && st1 == relay_ok && st0 == relay_ok ? hw_result_ok : hw_result_failed;
}

int hw_relay_status(int selector, uint32_t values[6])
{
    int index = handle_of(selector, 1);
    if (index < 0) return hw_result_failed;
    uint8_t bytes[16];
    if (status_request(index, bytes) != relay_ok) return hw_result_failed;
    for (int k = 0; k < 6; k++)
        values[k] = bytes[k];
    return hw_result_ok;
}

int hw_relay_notify(int selector, uint32_t value)
{
    int index = handle_of(selector, 1);
    if (index < 0) return hw_result_failed;
    return relay_req_notify(hw_handle(index), value) == relay_ok ? hw_result_ok
                                                                          : hw_result_failed;
}

int hw_notify_state(int which, uint32_t value)
{
    // `which` is not the handle index: 1 notifies on handle 0 and 2 on handle 1. Other values send
    // nothing and succeed.
    switch (which) {
    case 0: {
        // Both notifications go out even if the first fails; the first failure is the one
        // returned.
        int first = hw_relay_notify(0, value);
        int second = hw_relay_notify(1, value);
        return first != hw_result_ok ? first : second;
    }
    case 1: return hw_relay_notify(0, value);
    case 2: return hw_relay_notify(1, value);
    default: return hw_result_ok;
    }
}

int hw_set_clock(int selector, uint32_t khz)
{
    int index = handle_of(selector, 2);
    if (index < 0) return hw_result_failed;
    // The division drops the remainder: 10003 is sent as 2500, and anything below 4 as 0.
    return relay_req_set_clock(hw_handle(index), khz / 4) == relay_ok ? hw_result_ok
                                                                               : hw_result_failed;
}

int hw_relay_version(char *text, size_t size)
{
    uint32_t major = 0, minor = 0;
    if (relay_req_get_version(hw_handle(1), &major, &minor) != relay_ok)
        return hw_result_failed;
    // The words print as the signed longs of the original 32-bit build.
    snprintf(text, size, "Brantel Tansy software version {%ld.%02ld}\n", long(int32_t(major)),
             long(int32_t(minor)));
    return hw_result_ok;
}

int hw_set_relay_timeout(uint32_t seconds)
{
    return relay_set_timeout(hw_handle(2).connection, seconds) == relay_ok
               ? hw_result_ok
               : hw_result_failed;
}

int hw_close_relay()
{
    // Cleared whatever the disconnect returns, so hw_relay_poll_stop sends no more state requests.
    hw_set_all_running(false);
    return relay_disconnect(hw_handle(1).connection) == relay_ok ? hw_result_ok
                                                                          : hw_result_failed;
}
