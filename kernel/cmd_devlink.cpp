// The device view of the command interpreter (see cmd_devlink.h).  The
// built-in table answers from the device records of device.h; what the
// device records do not hold yet (registers, pins, memory contents) it
// answers as a device without them, with the memory map of dogwood-a.
#include "kernel/cmd_devlink.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "kernel/device.h"

namespace {

// name, space, flags, start, end, address mask, value width
constexpr devlink_region builtin_regions[] = {
    {.name = "p",  .space = 0,  .flags = 0x201000,  .start = 0,      .end = 0xffff,     .addr_mask = 0xffff,     .value_width = 0x4000001},
    {.name = "pe", .space = 13, .flags = 0x1607004, .start = 0x8000, .end = 0xffff,     .addr_mask = 0xffff,     .value_width = 0x4000001},
    {.name = "pi", .space = 14, .flags = 0x607000,  .start = 0,      .end = 0x1ff,      .addr_mask = 0xffff,     .value_width = 0x4000001},
    {.name = "pr", .space = 15, .flags = 0xe2f00c,  .start = 0x200,  .end = 0x3ff,      .addr_mask = 0xffff,     .value_width = 0x4000001},
    {.name = "pr", .space = 15, .flags = 0xe2f00c,  .start = 0x6400, .end = 0x7fff,     .addr_mask = 0xffff,     .value_width = 0x4000001},
    {.name = "pr", .space = 15, .flags = 0x60f008,  .start = 0x400,  .end = 0x63ff,     .addr_mask = 0xffff,     .value_width = 0x4000001},
    {.name = "x",  .space = 1,  .flags = 0x200000,  .start = 0,      .end = 0xffff,     .addr_mask = 0xffff,     .value_width = 0x10000001},
    {.name = "xi", .space = 19, .flags = 0x626000,  .start = 0,      .end = 0xfff,      .addr_mask = 0xffff,     .value_width = 0x10000001},
    {.name = "xi", .space = 19, .flags = 0x616000,  .start = 0xff80, .end = 0xffff,     .addr_mask = 0xffff,     .value_width = 0x10000001},
    {.name = "xr", .space = 20, .flags = 0x62e008,  .start = 0x1000, .end = 0x27ff,     .addr_mask = 0xffff,     .value_width = 0x10000001},
    {.name = "xr", .space = 20, .flags = 0xe0e00c,  .start = 0x2800, .end = 0xff7f,     .addr_mask = 0xffff,     .value_width = 0x10000001},
    {.name = "y",  .space = 2,  .flags = 0x200000,  .start = 0,      .end = 0xffff,     .addr_mask = 0xffff,     .value_width = 0x10000001},
    {.name = "yi", .space = 24, .flags = 0x606000,  .start = 0,      .end = 0xfff,      .addr_mask = 0xffff,     .value_width = 0x10000001},
    {.name = "yr", .space = 25, .flags = 0x62e008,  .start = 0x1000, .end = 0x27ff,     .addr_mask = 0xffff,     .value_width = 0x10000001},
    {.name = "yr", .space = 25, .flags = 0xe0e00c,  .start = 0x2800, .end = 0xffff,     .addr_mask = 0xffff,     .value_width = 0x10000001},
    {.name = "l",  .space = 3,  .flags = 0x200000,  .start = 0,      .end = 0xffff,     .addr_mask = 0xffff,     .value_width = 0x2000002},
    {.name = "li", .space = 10, .flags = 0x602000,  .start = 0,      .end = 0xfff,      .addr_mask = 0xffff,     .value_width = 0x2000002},
    {.name = "em", .space = 28, .flags = 0x1606000, .start = 0,      .end = 0xffffffff, .addr_mask = 0xffffffff, .value_width = 0x40000001},
    {.name = "e0", .space = 29, .flags = 0x1006000, .start = 0,      .end = 0xffffffff, .addr_mask = 0xffffffff, .value_width = 0x10000001},
    {.name = "e1", .space = 30, .flags = 0x1006000, .start = 0,      .end = 0xffffffff, .addr_mask = 0xffffffff, .value_width = 0x4000001},
};
constexpr int builtin_region_count = sizeof builtin_regions / sizeof builtin_regions[0];

constexpr const char *builtin_type_names[] = {
    "dogwood-a", "dogwood-d", "dogwood-p", "dogwood-m", "dogwood",   "dogwood-c", "dogwood-e",
    "dogwood-b", "dogwood-g", "dogwood-j", "dogwood-f", "dogwood-q", "dogwood-h", "dogwood-i",
    "dogwood-k",
};

uint32_t b_type_flags() { return 0x14000008; }
int b_region_count() { return builtin_region_count; }
const devlink_region *b_region_at(int i)
{
    return &builtin_regions[i >= 0 && i < builtin_region_count ? i : 0];
}
int b_region_find(int32_t space, uint32_t addr)
{
    int first = -1;
    for (int i = 0; i < builtin_region_count; i++) {
        const devlink_region &r = builtin_regions[i];
        if (r.space != space)
            continue;
        if (first < 0)
            first = i;
        if (addr >= r.start && addr <= r.end)
            return i;
    }
    return first < 0 ? 0 : first;
}
void b_mem_read(int32_t, uint32_t, uint32_t *word) { *word = 0; }
int b_display_format(int, uint32_t) { return 3; }
int b_reg_find(const char *, int *, int *) { return 0; }
void b_reg_read(int, int, uint32_t v[3]) { v[0] = v[1] = v[2] = 0; }
uint32_t b_zero2(int, int) { return 0; }
int b_zero() { return 0; }
const char *b_no_name(int) { return ""; }
uint32_t b_zero1(int) { return 0; }
int b_pin_find(int, const char *) { return -1; }
int b_dev_type_find(const char *name)
{
    for (int i = 0; i < static_cast<int>(sizeof builtin_type_names / sizeof builtin_type_names[0]);
         i++)
        if (strcmp(builtin_type_names[i], name) == 0)
            return i;
    return -1;
}
int b_dev_exists(int dev) { return dev >= 0 && dev < dev_max && dev_states[dev] != nullptr; }
void b_dev_point_at(int dev)
{
    if (dev < 0 || dev >= dev_max)
        return;
    cur_dev_state = dev_states[dev];
    cur_dev_debug = dev_debugs[dev];
}
int b_default_radix() { return 3; }

// The working directory of the current device, then the name as given.
int b_path_find(const char *name, const char *ext, char *out, size_t outsize)
{
    const char *base = strrchr(name, '/');
    base = base ? base + 1 : name;
    const char *dot = strrchr(base, '.');
    bool add_ext = !(dot && dot != base);
    const char *dir = cur_dev_state ? cur_dev_state->work_dir : ".";
    if (name[0] == '/' || !dir[0])
        snprintf(out, outsize, "%s%s", name, add_ext ? ext : "");
    else
        snprintf(out, outsize, "%s/%s%s", dir, name, add_ext ? ext : "");
    FILE *f = fopen(out, "rb");
    if (!f)
        return 0;
    fclose(f);
    return 1;
}

constexpr cmd_devlink builtin = {
    .name = "builtin",
    .type_flags = b_type_flags,
    .region_count = b_region_count,
    .region_at = b_region_at,
    .region_find = b_region_find,
    .mem_read = b_mem_read,
    .display_format = b_display_format,
    .reg_find = b_reg_find,
    .reg_read = b_reg_read,
    .reg_attr = b_zero2,
    .reg_flags = b_zero2,
    .group_count = b_zero,
    .group_name = b_no_name,
    .group_io_flags = b_zero1,
    .port_count = b_zero,
    .port_name = b_no_name,
    .pin_find = b_pin_find,
    .dev_type_find = b_dev_type_find,
    .dev_exists = b_dev_exists,
    .dev_point_at = b_dev_point_at,
    .default_radix = b_default_radix,
    .has_debug_info = b_zero,
    .path_find = b_path_find,
};

} // namespace

const cmd_devlink *devlink = &builtin;

const cmd_devlink *devlink_builtin() { return &builtin; }

const cmd_devlink *devlink_install(const cmd_devlink *table)
{
    const cmd_devlink *old = devlink;
    devlink = table ? table : &builtin;
    return old;
}

void devlink_save(devlink_saved *saved)
{
    saved->state = cur_dev_state;
    saved->debug = cur_dev_debug;
    saved->type = cur_dev_type;
    saved->support = cur_core_support;
}

void devlink_restore(const devlink_saved *saved)
{
    cur_dev_state = static_cast<dev_state *>(saved->state);
    cur_dev_debug = static_cast<dev_debug *>(saved->debug);
    cur_dev_type = static_cast<const dev_type *>(saved->type);
    cur_core_support = static_cast<const core_support *>(saved->support);
}
