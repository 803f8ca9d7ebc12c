// State files of the hardware debuggers (".pod"): per device the chip's
// registers, hardware stack and memory (read from the target when saving,
// written back when loading, all but the debug port's own registers), and
// the debugger's state of the device: display flags, counters,
// breakpoints, watches with their C trees, host I/O, the session text, the
// input and output files and the load file; then the device shown.
//
// The text rules are the simulator state file's: bracketed section
// headers after an empty line, "^" text lines, numbers read in order.  A
// file is complete only when its first line reads 711 (708 while it is
// written).
#pragma once

#include <cstdint>

#include "kernel/cmd_table.h"

// Saves devices first..last (slots without a device are written as type
// -1): 0 written, 1 failed (reported).  The file is written beside the
// target and renamed over it only when complete, so a failed save leaves
// an earlier file as it was.
int hw_state_save(const char *path, int first, int last);

// Loads a state file: 0 loaded, 1 failed (reported).  The whole file is
// read and checked before anything changes: a file not marked complete
// (711) or bad anywhere leaves the session as it was.  Then the devices it
// names replace those of their slots, their registers, stack levels and
// memory go to the chip (a write the chip refuses ends the load there,
// the devices as they are), and the files they had open open again.
int hw_state_load(const char *path);

// The "load s" and "save s" actions of the hardware command rows.
int hw_load_run_state(const char *line);
int hw_save_run_state(const char *line);

// The chip side of a load: the stack levels (16 lines of ssh and ssl, level
// 15 first), register writes and memory blocks; 1 done, 0 refused by the
// chip (reported by the caller).  Tests put stand-ins in.
struct hw_state_chip_ops {
    int (*write_stack)(int dev, const uint32_t levels[][2]);
    int (*write_reg)(int dev, int group, int reg, const uint32_t *value);
    int (*write_mem)(int dev, int32_t space, uint32_t addr, uint32_t count, const uint32_t *words);
};
extern hw_state_chip_ops hw_state_chip;
extern const hw_state_chip_ops hw_state_chip_target;

// Tests: when set, called before each section header is written; a
// nonzero answer makes the write fail there (an injected disk error).
extern int (*hw_state_write_fault)(const char *section);
