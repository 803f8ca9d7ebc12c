// A small fake device behind the interpreter's device view: four memory
// spaces with a sparse store, a handful of registers of known widths and
// display flags, three register groups, a port, two pins and two device
// types.  Tests install it with fake_device_install() and read or set its
// state directly.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <strings.h>
#include <utility>

#include "kernel/dexp.h"
#include "kernel/cmd_devlink.h"
#include "kernel/device.h"

namespace fake {

// Answers the expression interpreter's device queries from small constant tables and a little
// state that tests can change. The functions below fill the slots of table, which install() hands
// to the kernel after it has made sure that devices 0 and 1 exist. Memory and display formats live
// in st() and start empty at each install(). Register values live in regs, which install() does
// not reset, so a test that changes one has to put it back. Neither store is keyed by device: both
// devices see the same values.
inline constexpr devlink_region regions[] = {
    {.name = "p", .space = 0, .flags = 0x1000, .start = 0, .end = 0xffff, .addr_mask = 0xffff, .value_width = 0x4000001},
    {.name = "x", .space = 1, .flags = 0, .start = 0, .end = 0xffff, .addr_mask = 0xffff, .value_width = 0x10000001},
    {.name = "y", .space = 2, .flags = 0, .start = 0, .end = 0xffff, .addr_mask = 0xffff, .value_width = 0x10000001},
    {.name = "l", .space = 3, .flags = 0, .start = 0, .end = 0xffff, .addr_mask = 0xffff, .value_width = 0x2000002},
};

// A register's number is its index in the whole regs table, not its place within its group: tcsr
// is register 11 of group 1. The accessors below ignore the group they are passed and go by this
// index.
struct fake_reg {
    const char *name;
    int group;
    uint32_t attr;   // reg_desc attribute flags
    uint32_t flags;  // the device's register flag word
    uint32_t value[3];
};

// name, group, attributes, flag word, value {0 part, 1 part, extension}
inline fake_reg regs[] = {
    {.name = "x0", .group = 0, .attr = 0x10000001, .flags = 0, .value = {0x1234, 0, 0}},
    {.name = "a0", .group = 0, .attr = 0x10000001, .flags = 0, .value = {5, 0, 0}},
    {.name = "a", .group = 0, .attr = 0x10000004, .flags = 0, .value = {0x0001, 0x0002, 0x03}},
    {.name = "pc", .group = 0, .attr = 0x4000001 | 0x1000, .flags = 0, .value = {0x100, 0, 0}},
    {.name = "r0", .group = 0, .attr = 0x10000001 | 0x800, .flags = 0, .value = {0, 0, 0}},
    {.name = "r1", .group = 0, .attr = 0x10000001, .flags = 0, .value = {1, 0, 0}},
    {.name = "r3", .group = 0, .attr = 0x10000001, .flags = 0, .value = {3, 0, 0}},
    {.name = "frac", .group = 0, .attr = 0x10000001, .flags = 0x2000, .value = {0x4000, 0, 0}},
    {.name = "flag", .group = 0, .attr = 0x10000001, .flags = 0x2000000, .value = {1, 0, 0}},
    {.name = "wide", .group = 0, .attr = 0x2000001, .flags = 0, .value = {0x12345678, 0, 0}},
    {.name = "tb_line_count", .group = 0, .attr = 0x10000001, .flags = 0, .value = {7, 0, 0}},
    {.name = "tcsr", .group = 1, .attr = 0x10000001, .flags = 0, .value = {9, 0, 0}},
};
// Taken from the table, so a row added to regs is found without another change.
inline constexpr int reg_count = sizeof regs / sizeof regs[0];

// Runs parallel to group_io, and group_count() returns a literal 3; a new group has to be added in
// all three places.
inline constexpr const char *groups[] = {"core", "timer0", "sap"};
inline constexpr uint32_t group_io[] = {0, 0, 0x4};

// A symbol of the fake program: value and space (4: a constant).
struct fake_symbol {
    const char *name;
    uint32_t value;
    int32_t space;
};
// Two rows are edge values: far lies past the 0xffff end of the x region, and minus has bit 15
// set.
inline constexpr fake_symbol symbols[] = {
    {.name = "start", .value = 0x40, .space = 0},
    {.name = "buf", .value = 0x200, .space = 1},
    {.name = "size", .value = 0x10, .space = 4},
    {.name = "minus", .value = 0x8000, .space = 4},
    {.name = "main@loop", .value = 0x44, .space = 0},
    {.name = "far", .value = 0x12345, .space = 1},
};

struct state {
    // Keyed by space and address; a word that was not set reads as 0. Set an l value through its
    // halves in spaces 2 and 1, since mem_read() does not look up space 3.
    std::map<std::pair<int32_t, uint32_t>, uint32_t> memory;
    std::map<std::pair<int, uint32_t>, int> formats;  // (region, address) -> format
    int radix = 3;
    int debug_info = 0;
};
inline state &st()
{
    // A local static of an inline function is one object for the whole program, so each test
    // source that includes this header shares it.
    static state s;
    return s;
}

inline uint32_t type_flags() { return 0x14000008; }
inline int region_count() { return 4; }
// An index out of range yields region 0, so the caller gets a valid pointer in each case.
inline const devlink_region *region_at(int i) { return &regions[i >= 0 && i < 4 ? i : 0]; }
// Ignores the address. An unknown space also gives 0, which the caller cannot tell from a match on
// p.
inline int region_find(int32_t space, uint32_t)
{
    for (int i = 0; i < 4; i++)
        if (regions[i].space == space)
            return i;
    return 0;
}
inline uint32_t mem_word(int32_t space, uint32_t addr)
{
    // Uses find() because operator[] would add a zero entry for each address read.
    auto it = st().memory.find({space, addr});
    return it == st().memory.end() ? 0 : it->second;
}
// l reads the Y word and then the X word of the address.
inline int mem_read(int32_t space, uint32_t addr, uint32_t words[2])
{
    // With 1 at y:0x10 and 2 at x:0x10, reading l:0x10 gives {1, 2}. The other spaces put their
    // word first and 0 second.
    words[0] = mem_word(space == 3 ? 2 : space, addr);
    words[1] = space == 3 ? mem_word(1, addr) : 0;
    // Reports success for addresses past the region's end too; no range is checked here.
    return 1;
}
inline int display_format(int region, uint32_t addr)
{
    // The fallback 3 is a literal and does not follow st().radix, so changing the radix leaves the
    // formats as they were.
    auto it = st().formats.find({region, addr});
    return it == st().formats.end() ? 3 : it->second;
}
inline int reg_find(const char *name, int *group, int *reg)
{
    // Matches the whole name without regard to case. On failure group and reg keep what the caller
    // had in them.
    for (int i = 0; i < reg_count; i++)
        if (strcasecmp(regs[i].name, name) == 0) {
            *group = regs[i].group;
            *reg = i;
            return 1;
        }
    return 0;
}
inline int reg_read(int, int reg, uint32_t v[3]) {
    // Copies three words whatever the register's width, so v needs room for three.
    memcpy(v, regs[reg].value, sizeof regs[reg].value);
    return 1;
}
inline uint32_t reg_attr(int, int reg) { return regs[reg].attr; }
inline uint32_t reg_flags(int, int reg) { return regs[reg].flags; }
inline int group_count() { return 3; }
inline const char *group_name(int g) { return groups[g]; }
inline uint32_t group_io_flags(int g) { return group_io[g]; }
inline int port_count() { return 1; }
inline const char *port_name(int) { return "porta"; }
inline int pin_find(int, const char *name)
{
    // Pin 0 answers to two names. Unlike register names, pin names must match in case.
    if (strcmp(name, "irqa") == 0 || strcmp(name, "moda") == 0)
        return 0;
    if (strcmp(name, "irqb") == 0)
        return 1;
    return -1;
}
inline int dev_type_find(const char *name)
{
    if (strcmp(name, "dogwood-a") == 0)
        return 0;
    if (strcmp(name, "dogwood-q") == 0)
        return 11;
    return -1;
}
// The range is tested before dev_states is indexed, so a negative or too large number gives 0.
inline int dev_exists(int d) { return d >= 0 && d < dev_max && dev_states[d]; }
// Moves the kernel's real current device, but the values read through this view stay the same.
inline void dev_point_at(int d) { dev_make_current(d); }
inline int default_radix() { return st().radix; }
inline int has_debug_info() { return st().debug_info; }
inline int path_find(const char *name, const char *ext, char *out, size_t size)
{
    // Not faked: file lookups go to the built-in view.
    return devlink_builtin()->path_find(name, ext, out, size);
}

inline int symbol_find(const char *name, dexp_value *v)
{
    // Symbol names are case-sensitive, unlike register names. A match sets the address and space
    // and leaves the other fields of v alone.
    for (const fake_symbol &s : symbols)
        if (strcmp(s.name, name) == 0) {
            v->addr = s.value;
            v->space = s.space;
            return 1;
        }
    return 0;
}
inline int line_find(const char *text, dexp_value *v)
{
    // Knows a single source line, which maps to p:0x80.
    if (strcmp(text, "prog.c@12") != 0)
        return 0;
    v->addr = 0x80;
    v->space = 0;
    return 1;
}

// Slots are named in the order cmd_devlink declares them, as C++ requires. The object has static
// storage, so its address stays valid after install() returns.
inline constexpr cmd_devlink table = {
    .name = "fake",
    .type_flags = type_flags,
    .region_count = region_count,
    .region_at = region_at,
    .region_find = region_find,
    .mem_read = mem_read,
    .display_format = display_format,
    .reg_find = reg_find,
    .reg_read = reg_read,
    .reg_attr = reg_attr,
    .reg_flags = reg_flags,
    .group_count = group_count,
    .group_name = group_name,
    .group_io_flags = group_io_flags,
    .port_count = port_count,
    .port_name = port_name,
    .pin_find = pin_find,
    .dev_type_find = dev_type_find,
    .dev_exists = dev_exists,
    .dev_point_at = dev_point_at,
    .default_radix = default_radix,
    .has_debug_info = has_debug_info,
    .path_find = path_find,
    .symbol_find = symbol_find,
    .line_find = line_find,
};

// Creates devices 0 and 1, makes 0 current and installs the fake view.
inline void install()
{
    // Drops the memory, formats, radix and debug flag left by an earlier test.
    st() = state{};
    // Devices outlive uninstall(), so one that an earlier test created is used again and not
    // created twice.
    if (!dev_states[0])
        dev_create(0, "dogwood-a");
    if (!dev_states[1])
        dev_create(1, "dogwood-a");
    dev_select(0);
    devlink_install(&table);
}
inline void uninstall() { devlink_install(nullptr); }

} // namespace fake
