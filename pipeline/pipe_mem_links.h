// Services of the kernel's I/O files and of the profiler that the cycle
// model's memory path, its instruction step and its stall report call.
// Until those subsystems land, stand-ins in pipeline/pipe_mem_standins.cpp
// do nothing; each owner deletes its stand-in when the real one lands.
#pragma once

#include <cstdint>

// A memory write to the output files bound to (region, address).
void iof_put_mem_write(int region, uint32_t addr, uint32_t value);
// A value to the output files of a port (the core reports the external
// data bus as port 7, repeat 0).
void iof_put_port(int port, const uint32_t *value, int repeat);
// The next value of the input file bound to (region, address): nonzero
// with *value set, 0 (value untouched) when no file is bound.
int iof_get_mem(int region, uint32_t addr, uint32_t *value);
// 1 with the next value of the untimed input file of a port, else 0.
int iof_get_port(int port, uint32_t *value);
// The history line of a history-ring entry to the trace output files.
void iof_put_history(int index);
// A pipeline event ("agu", "cont", "burst", "ws", "dalu", "stall") to the
// trace output files; counts stall cycles while the device is profiled.
int iof_put_pipe_event(const char *text);

// Program-wide profiling switch: some device is being profiled.
extern int prof_enabled;
// Records a data access (write 1, read 0) in the current device's profile.
void prof_record_data_access(int32_t space, uint32_t addr, uint32_t value, int write, int extra);
