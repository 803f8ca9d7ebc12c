// Services of the profiler that the cycle model's memory path calls.  The
// I/O-file services come from kernel/iof.h.
#pragma once

#include <cstdint>

#include "kernel/iof.h"

// Program-wide profiling switch: some device is being profiled.
extern int prof_enabled;
// Records a data access (write 1, read 0) in the current device's profile.
void prof_record_data_access(int32_t space, uint32_t addr, uint32_t value, int write, int extra);
