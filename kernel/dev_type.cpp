// Lookups on the device-type tables: the type by name, the space-code
// maps built at start-up, and the region search that finds the memory-map
// row holding an address.
#include <cstring>

#include "kernel/dev_access.h"
#include "kernel/device.h"

namespace {
bool maps_built;
}

int dev_type_pin_iface_on(const dev_type *type) {
    return type->pin_iface && type->pin_iface->enabled;
}

static void store_map(const dev_type *type) {
    for (int i = type->region_count - 1; i >= 0; i--)
        type->space_map[type->regions[i].space] = i;
}

static void build_maps() {
    for (int t = 0; t < dev_type_slots && dev_types[t]; t++) {
        const dev_type *type = dev_types[t];
        for (int s = 0; s < mem_space_count; s++)
            type->space_map[s] = -1;
        store_map(type);
    }
    maps_built = true;
}

// At start-up: inside a screen update of the front end.
void dev_type_build_maps() {
    gui_screen_start();
    build_maps();
}

// On first use (device creation, region search) when start-up did not
// build them: no screen update.
void dev_type_build_maps_once() {
    if (!maps_built)
        build_maps();
}

int dev_type_find(const char *name) {
    if (!name) return -1;
    for (int t = 0; t < dev_type_slots && dev_types[t]; t++)
        if (dbg_name_cmp(dev_types[t]->name, name) == 0) return t;
    return -1;
}

const dev_table_props dev_props_sim = {.name = "simulator", .set_reg_always = 0, .region_first_row = 0};
const dev_table_props *dev_props = &dev_props_sim;

void dev_props_install(const dev_table_props *props) {
    dev_props = props ? props : &dev_props_sim;
    dev_region_gen++;
}

void dev_types_install(const dev_type *const *types, int count) {
    for (int t = 0; t < dev_type_slots; t++)
        dev_types[t] = t < count ? types[t] : nullptr;
    build_maps();
    dev_region_gen++;
}

int dev_types_listed() {
    int n = 0;
    while (n < dev_type_slots && dev_types[n])
        n++;
    return n;
}

int dev_type_select(const char *name) {
    int t = dev_type_find(name);
    if (t < 0) return -1;
    dev_type_build_maps_once();
    cur_dev_type = dev_types[t];
    store_map(cur_dev_type);
    return t;
}

uint32_t dev_region_gen = 1;

namespace {

// One slot per listed type, and one for any other type table.
dev_group_lists group_lists[dev_type_slots + 1];

} // namespace

const dev_group_lists *dev_group_lists_last;

const dev_group_lists &dev_group_lists_build(const dev_type *type) {
    int t = 0;
    while (t < dev_type_slots && dev_types[t] != type)
        t++;
    dev_group_lists &g = group_lists[t];
    if (g.type != type || g.groups != type->groups || g.group_count != type->group_count) {
        g.type = type;
        g.groups = type->groups;
        g.group_count = type->group_count;
        g.clocked.clear();
        g.requesting.clear();
        g.requests_marked = true;
        g.owing_marked = true;
        for (int i = 1; i < type->group_count; i++) {
            const reg_group &grp = type->groups[i];
            if (grp.ops && grp.ops->clock) g.clocked.push_back(i);
            if (grp.prio_mask != 0 && grp.ops && grp.ops->irq_pending) {
                g.requesting.push_back(i);
                if (!grp.ops->irq_marks) g.requests_marked = false;
                if (grp.ops->irq_marks != 1) g.owing_marked = false;
            }
        }
    }
    dev_group_lists_last = &g;
    return g;
}

namespace {

// The last answer of the region search in each space, with the address
// interval over which the search gives that answer.  Row ends that a remap
// moves, and device creation, reset and deletion, bump dev_region_gen.
struct region_hit {
    const dev_type *type;
    const region_store *rs;
    uint32_t gen;
    uint32_t lo, hi;
    int row;
};
region_hit region_hits[mem_space_count];

// Shrinks [*lo, *hi] (which holds a) so that it stays clear of [l, h],
// which does not hold a.
void clear_of(uint32_t a, uint32_t l, uint32_t h, uint32_t *lo, uint32_t *hi) {
    if (l > h || h < *lo || l > *hi) return;
    if (a < l)
        *hi = l - 1;
    else
        *lo = h + 1;
}

} // namespace

int dev_region_find_in(const dev_type *type, const dev_state *st, int32_t space, uint32_t addr) {
    if (space < 0 || space >= mem_space_count) return 0;
    // Row ends are the current device's when it is of this type: a remap
    // moves them for that device only.
    const region_store *rs = nullptr;
    if (st && st->regions && dev_types[st->type_index] == type) rs = st->regions;
    region_hit &hit = region_hits[space];
    if (hit.type == type && hit.rs == rs && hit.gen == dev_region_gen) {
        uint32_t a = (dev_type_flags_of(type) & type_flag_addr16) ? addr & 0xffff : addr;
        if (a >= hit.lo && a <= hit.hi) return hit.row;
    }
    dev_type_build_maps_once();
    int first = type->space_map[space];
    if (first < 0) return 0;
    bool short_addr = (dev_type_flags_of(type) & type_flag_addr16) != 0;
    uint32_t a = short_addr ? addr & 0xffff : addr;
    auto bounds = [&](int i, uint32_t *lo, uint32_t *hi) {
        *lo = type->regions[i].start;
        *hi = rs ? rs[i].end : type->regions[i].end;
        if (short_addr) {
            *lo &= 0xffff;
            *hi &= 0xffff;
        }
    };
    auto holds = [&](int i) {
        uint32_t lo, hi;
        bounds(i, &lo, &hi);
        return a >= lo && a <= hi;
    };
    // The answer, and the interval around a where it stays the same.
    int row = first;
    uint32_t lo = 0, hi = short_addr ? 0xffff : 0xffffffff;
    bool more = (type->regions[first].flags & region_more) != 0;
    if (holds(first)) {
        bounds(first, &lo, &hi);
    } else {
        int last = more ? type->region_count - 1 : first;
        row = more || dev_props->region_first_row ? first : 0;
        for (int i = first + 1; i <= last; i++)
            if (type->regions[i].space == space && holds(i)) {
                row = i;
                last = i - 1;
                bounds(i, &lo, &hi);
                break;
            }
        for (int j = first; j <= last; j++) {
            if (j != first && type->regions[j].space != space) continue;
            uint32_t l, h;
            bounds(j, &l, &h);
            clear_of(a, l, h, &lo, &hi);
        }
    }
    hit = {type, rs, dev_region_gen, lo, hi, row};
    return row;
}

int dev_region_find(int32_t space, uint32_t addr) {
    if (!cur_dev_type) return 0;
    return dev_region_find_in(cur_dev_type, cur_dev_state, space, addr);
}
