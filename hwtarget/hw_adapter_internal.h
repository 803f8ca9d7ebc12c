// State shared by the target adapter's files.
#pragma once

#include "hwtarget/hw_adapter.h"

struct hw_adapter_state {
    relay_core_handle handles[3];
    bool running; // set by go, step and reset-and-run; cleared by debug mode
    uint32_t *counters;
};
extern hw_adapter_state hw_adapter;

// 0 for relay_ok, 1 for a time-out, 2 for any other code.
inline int hw_map_result(relay_status st)
{
    return st == relay_ok ? hw_result_ok
                          : st == relay_network_timeout ? hw_result_timeout : hw_result_failed;
}

// The refresh into `status`, or into a record of its own when null.
void hw_refresh(hw_target_status *status);
