// State shared by the target adapter's files.
#pragma once

#include "hwtarget/hw_adapter.h"

constexpr uint32_t hw_adapter_cores = 32;

struct hw_adapter_state {
    relay_core_handle handles[3];
    uint32_t chain_cores;          // cores on converter 0's chain (1 until learnt)
    uint32_t chain_types[hw_adapter_cores]; // their core types (core_type_id)
    uint32_t (*core_of_current)(); // the chain position of the device under debug
    // Per chain position: set by go, step and reset-and-run; cleared by
    // debug mode.
    bool running[hw_adapter_cores];
    uint32_t *counters;
};
extern hw_adapter_state hw_adapter;

// Handle `index` (0-2) as a request names it: handles 0 and 1 address the
// core of the device under debug.
relay_core_handle hw_handle(int index);

// The running flag of the core under debug.
bool &hw_running_flag();
void hw_set_all_running(bool running);

// 0 for relay_ok, 1 for a time-out, 2 for any other code.
inline int hw_map_result(relay_status st)
{
    return st == relay_ok ? hw_result_ok
                          : st == relay_network_timeout ? hw_result_timeout : hw_result_failed;
}

// The refresh into `status`, or into a record of its own when null.
void hw_refresh(hw_target_status *status);
