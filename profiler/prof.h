// The profiler as the rest of the debugger sees it: the switches, the
// start and end of a device's profile, and the two calls of the execution
// driver and the memory path.
#pragma once

#include <cstdint>

// The program has a profiler (set by dspsim at start-up).
extern int prof_available;
// Some device is being profiled: "log p" sets it before the profile starts,
// and it is cleared when no device profiles any more.  The per-cycle path
// tests it before anything else.
extern int prof_enabled;
// Sets prof_enabled from the devices' profiles.
void prof_refresh_enabled();

// Starts the current device's profile (after "log p" filled its block):
// any earlier profile of the device is dropped, the static part is built
// from the load file (`object`, may be null).  `mode` is "w" or "r+".
void prof_start(const char *object, const char *path, const char *mode);
// Writes the current device's report with the total cycle count and ends
// its profile: 0, or -1 when no report was written (the message given;
// an older report at the path is left as it was).
int prof_write_report(uint64_t total_cycles);
// Drops the current device's profile without a report.
void prof_reset();
// Drops it and stops profiling the device (the device is going).
void prof_discard();

// At every instruction boundary of a profiled device.
void prof_cycle_hook(int dev);
// Every data access of the current device's memory path (write 1, read 0).
void prof_record_data_access(int32_t space, uint32_t addr, uint32_t value, int write, int extra);
// Set while mode 0 runs a cycle-accurate pipeline that reports an
// instruction's data accesses as the next one runs: they are then charged
// one boundary late.  The instruction-level model reports them during the
// instruction.
extern int prof_mode0_reports_late;
