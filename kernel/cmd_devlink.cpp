// The device view of the command interpreter (see cmd_devlink.h).  The
// built-in table answers from the device records, the device-type tables
// and the device access layer.
#include "kernel/cmd_devlink.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "kernel/dexp_link.h"
#include "fe/fe_output.h"
#include "kernel/dev_access.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/display_state.h"

namespace {

// Rows of the current type's memory map seen as devlink_region, built once
// per type.
struct region_cache {
    // -1 means not built yet, which keeps a type with no regions (count 0) from being rebuilt on
    // each call.
    int count = -1;
    devlink_region rows[128];
};
// One cache per type slot, filled on first use and not refreshed afterwards, so the type's region
// table must be in its final form before the first query.
region_cache region_caches[dev_type_slots];

// With no current type, the first type answers, so lists and flags can be queried before a device
// is selected. Slot 0 must therefore be filled.
const dev_type *type_now() {
    return cur_dev_type ? cur_dev_type : dev_types[0];
}
int type_index_now() {
    return cur_dev_state ? cur_dev_state->type_index : 0;
}

const region_cache &regions_now() {
    int t = type_index_now();
    // An index outside the table or an empty slot falls back to type 0, in line with type_now.
    if (t < 0 || t >= dev_type_slots || !dev_types[t]) t = 0;
    region_cache &c = region_caches[t];
    if (c.count < 0) {
        const dev_type *type = dev_types[t];
        // Rows past the 128 that fit are left out, and the stored count is the reduced one.
        int n = type->region_count < 128 ? type->region_count : 128;
        for (int i = 0; i < n; i++) {
            const mem_region &r = type->regions[i];
            c.rows[i] = devlink_region{.name = r.name,
                                       .space = r.space,
                                       .flags = r.flags,
                                       .start = r.start,
                                       .end = r.end,
                                       .addr_mask = r.addr_mask,
                                       .value_width = r.width};
        }
        c.count = n;
    }
    return c;
}

uint32_t b_type_flags() {
    return dev_type_flags_of(type_now());
}
// Uses the cached count, not the type's own, so a loop up to it stays within the rows b_region_at
// can return.
int b_region_count() {
    return regions_now().count;
}
// An index out of range gives row 0 rather than null, so callers can use the result without a test
// but cannot detect a bad index from it.
const devlink_region *b_region_at(int i) {
    const region_cache &c = regions_now();
    return &c.rows[i >= 0 && i < c.count ? i : 0];
}
int b_region_find(int32_t space, uint32_t addr) {
    return dev_region_find(space, addr);
}
// Returns 1 when the caller may go on. If the read fails and the device table lacks
// set_reg_always, that still counts as success; otherwise both words are cleared again, so nothing
// the failed read left behind is passed on.
int b_mem_read(int32_t space, uint32_t addr, uint32_t words[2]) {
    words[0] = words[1] = 0;
    if (dev_mem_read(dev_working(), space, addr, words)) return 1;
    // Only the hardware tables answer what the read did.
    if (!dev_props->set_reg_always) return 1;
    words[0] = words[1] = 0;
    gui_report_error("Error reading memory");
    return 0;
}
// Formats are kept per region and looked up by address; 0 is the answer when there is no debug
// state or the region is out of range.
int b_display_format(int region, uint32_t addr) {
    if (!cur_dev_debug || !cur_dev_debug->region_display || region < 0 ||
        region >= type_now()->region_count)
        return 0;
    return static_cast<int>(dbg_range_get(cur_dev_debug->region_display[region].formats, addr));
}
// Without a current device the search is skipped and group and reg are not written.
int b_reg_find(const char *name, int *group, int *reg) {
    return cur_dev_state && dev_reg_find(dev_working(), name, group, reg);
}
// With no current device this succeeds with three zeros. After a reported failure v is not cleared
// again, so use it only when the result is 1.
int b_reg_read(int group, int reg, uint32_t v[3]) {
    v[0] = v[1] = v[2] = 0;
    if (!cur_dev_state) return 1;
    if (dev_reg_read(dev_working(), group, reg, v)) return 1;
    // Only the hardware tables answer what the read did.
    if (!dev_props->set_reg_always) return 1;
    gui_report_error("Error reading register");
    return 0;
}
// The common bounds check for register queries: null if the group or register is out of range, or
// if the group has no operations or no register table.
const reg_desc *reg_row(int group, int reg) {
    const dev_type *t = type_now();
    if (group < 0 || group >= t->group_count || !t->groups[group].ops) return nullptr;
    const periph_ops *ops = t->groups[group].ops;
    if (reg < 0 || static_cast<uint32_t>(reg) >= ops->reg_count || !ops->reg_table) return nullptr;
    return &ops->reg_table[reg];
}
// An unknown register has no attributes, so the checkers that demand an attribute bit refuse it.
uint32_t b_reg_attr(int group, int reg) {
    const reg_desc *d = reg_row(group, reg);
    return d ? d->attrs : 0;
}
uint32_t b_reg_flags(int group, int reg) {
    // The row is looked up only to prove both indexes valid before they are used on the debug
    // arrays.
    if (!cur_dev_debug || !cur_dev_debug->reg_flags || !reg_row(group, reg)) return 0;
    const uint32_t *flags = cur_dev_debug->reg_flags[group].flags;
    return flags ? flags[reg] : 0;
}
int b_group_count() {
    return type_now()->group_count;
}
const char *b_group_name(int g) {
    const dev_type *t = type_now();
    // An empty string instead of null lets callers hand the name straight to a string comparison.
    return g >= 0 && g < t->group_count ? t->groups[g].name : "";
}
uint32_t b_group_io_flags(int g) {
    const dev_type *t = type_now();
    return g >= 0 && g < t->group_count && t->groups[g].ops ? t->groups[g].ops->io_flags : 0;
}
int b_port_count() {
    return type_now()->port_count;
}
const char *b_port_name(int i) {
    const dev_type *t = type_now();
    return i >= 0 && i < t->port_count ? t->ports[i].name : "";
}
// Searches the type of the given device, which need not be the current one. The result is the row
// number in the full pin table, counting rows skipped for other derivatives.
int b_pin_find(int dev, const char *name) {
    if (dev < 0 || dev >= dev_max || !dev_states[dev]) return -1;
    const dev_type *t = dev_types[dev_states[dev]->type_index];
    for (int i = 0; i < t->pin_count; i++) {
        const pin_row &r = t->pins[i];
        if (!(r.deriv & t->deriv_bit)) continue;
        if (strcasecmp(r.name, name) == 0 ||
            (r.alt1 && r.alt1[0] && strcasecmp(r.alt1, name) == 0) ||
            (r.alt2 && r.alt2[0] && strcasecmp(r.alt2, name) == 0))
            return i;
    }
    return -1;
}
int b_dev_type_find(const char *name) {
    // The search ends at the first empty slot, so types must be stored without gaps to be found.
    for (int i = 0; i < dev_type_slots && dev_types[i]; i++)
        if (strcmp(dev_types[i]->name, name) == 0) return i;
    return -1;
}
int b_dev_exists(int dev) {
    return dev >= 0 && dev < dev_max && dev_states[dev] != nullptr;
}
void b_dev_point_at(int dev) {
    dev_make_current(dev);
}
int b_default_radix() {
    return cur_dev_debug ? cur_dev_debug->default_radix : 3;
}
int b_has_debug_info() {
    return cur_dev_debug && cur_dev_debug->debug_info;
}
int b_path_find(const char *name, const char *ext, char *out, size_t outsize) {
    char path[256];
    int found = dbg_path_find(name, ext, path);
    // The result is copied through a local buffer and cut to outsize.
    snprintf(out, outsize, "%s", path);
    return found;
}

int b_symbol_find(const char *name, dexp_value *v) {
    return coff_lookup_symbol(name, v) != 0;
}
int b_line_find(const char *text, dexp_value *v) {
    // The call needs somewhere to put this word, but only the value and the success result are
    // passed on.
    uint32_t word = 0;
    return src_line_to_address(text, v, &word) != 0;
}

// C++ requires designated initializers in declaration order, so a new entry must go at the same
// place here as in the struct.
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
    .reg_attr = b_reg_attr,
    .reg_flags = b_reg_flags,
    .group_count = b_group_count,
    .group_name = b_group_name,
    .group_io_flags = b_group_io_flags,
    .port_count = b_port_count,
    .port_name = b_port_name,
    .pin_find = b_pin_find,
    .dev_type_find = b_dev_type_find,
    .dev_exists = b_dev_exists,
    .dev_point_at = b_dev_point_at,
    .default_radix = b_default_radix,
    .has_debug_info = b_has_debug_info,
    .path_find = b_path_find,
    .symbol_find = b_symbol_find,
    .line_find = b_line_find,
};

} // namespace

const cmd_devlink *devlink = &builtin;

const cmd_devlink *devlink_builtin() {
    return &builtin;
}

// Returns the table that was in use, so a caller can install its own and later pass the old one
// back. Null selects the built-in table.
const cmd_devlink *devlink_install(const cmd_devlink *table) {
    const cmd_devlink *old = devlink;
    devlink = table ? table : &builtin;
    return old;
}

// Call this before dev_point_at. The four pointers together describe the current device, so they
// are saved and restored as a set.
void devlink_save(devlink_saved *saved) {
    saved->state = cur_dev_state;
    saved->debug = cur_dev_debug;
    saved->type = cur_dev_type;
    saved->support = cur_core_support;
}

// Only the pointers go back; changes made to the device itself in between remain.
void devlink_restore(const devlink_saved *saved) {
    cur_dev_state = static_cast<dev_state *>(saved->state);
    cur_dev_debug = static_cast<dev_debug *>(saved->debug);
    cur_dev_type = static_cast<const dev_type *>(saved->type);
    cur_core_support = static_cast<const core_support *>(saved->support);
}
