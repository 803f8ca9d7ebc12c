// What the command interpreter, the argument checkers and the expression
// evaluator need to know about the current device: its type flags, memory
// regions, registers, register groups, ports, pins, default radix and
// debug information, and a way to make another device current for a
// moment.  One table of operations, so that the device records and type
// tables can change without touching the interpreter, and so that tests can
// put a small fake device behind it.
#pragma once

#include <cstddef>
#include <cstdint>

struct dexp_value;

struct devlink_region {
    const char *name;     // memory-space name the user types ("p", "xi")
    int32_t space;        // mem_space code
    uint32_t flags;       // region flags (0x1000 program memory)
    uint32_t start, end;  // inclusive bounds
    uint32_t addr_mask;   // address mask
    uint32_t value_width; // value width word (0x10000001 16-bit words ...)
};

// Saved current-device pointers (see devlink_push_device).
struct devlink_saved {
    void *state, *debug;
    const void *type, *support;
};

struct cmd_devlink {
    const char *name;
    // Flag word of the current device type.
    uint32_t (*type_flags)();
    // Memory regions of the current type, in table order.
    int (*region_count)();
    const devlink_region *(*region_at)(int index);
    // Index of the region that holds (space, address); 0 when none.
    int (*region_find)(int32_t space, uint32_t addr);
    // The memory value at an address of the current device: one word, or
    // two in the two-word spaces (l, li: the Y word first, the X word
    // second); words the read does not fill are 0.  0 when the read failed
    // (reported here: the hardware's target did not answer).
    int (*mem_read)(int32_t space, uint32_t addr, uint32_t words[2]);
    // Display format tagged on an address (2: fractional).
    int (*display_format)(int region, uint32_t addr);
    // Registers of the current device: 1 found.
    int (*reg_find)(const char *name, int *group, int *reg);
    // 0 when the read failed (reported here: the hardware's target did
    // not answer).
    int (*reg_read)(int group, int reg, uint32_t value[3]);
    uint32_t (*reg_attr)(int group, int reg);  // reg_desc attribute flags
    uint32_t (*reg_flags)(int group, int reg); // the device's register flag word
    // Register groups (peripherals) of the current type.
    int (*group_count)();
    const char *(*group_name)(int group);
    uint32_t (*group_io_flags)(int group);
    // Ports of the current type.
    int (*port_count)();
    const char *(*port_name)(int port);
    // Pin of device `dev` by name or alternate name, -1 when none.
    int (*pin_find)(int dev, const char *name);
    // Index of the device type of exactly this lower-case name, -1 when none.
    int (*dev_type_find)(const char *name);
    // Device records.
    int (*dev_exists)(int dev);
    void (*dev_point_at)(int dev); // make dev current (all four pointers)
    // Default radix of the current device (0 b, 1 d, 2 f, 3 h, 4 u).
    int (*default_radix)();
    // Nonzero when the current device has debug information loaded.
    int (*has_debug_info)();
    // Path search with a default extension; out always holds the last path.
    int (*path_find)(const char *name, const char *ext, char *out, size_t outsize);
    // Symbol of the current device: value and space into v->addr and
    // v->space (space 4: a plain constant); nonzero when found.
    int (*symbol_find)(const char *name, dexp_value *v);
    // Source-line reference ("file@line"): address and space; nonzero found.
    int (*line_find)(const char *text, dexp_value *v);
};

// The table in use; never null.
extern const cmd_devlink *devlink;
// Installs a table (nullptr: the built-in one); returns the previous one.
const cmd_devlink *devlink_install(const cmd_devlink *table);
const cmd_devlink *devlink_builtin();

void devlink_save(devlink_saved *saved);
void devlink_restore(const devlink_saved *saved);
