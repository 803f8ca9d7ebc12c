// Device types: the static descriptor of each derivative chip -- register
// groups, memory map, pins, ports, accepted load-file magic numbers, the
// memory methods and the pin-level clock-edge interface.  Nothing in the
// debugger hard-codes a chip; everything walks these tables.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/mem_methods.h"
#include "kernel/mem_space.h"
#include "kernel/reg_group.h"

struct core_support;

// One device pin.
struct pin_row {
    const char *name;
    const char *alt1; // may be empty
    const char *alt2; // may be empty
    int32_t group;    // pin group
    uint32_t mask;    // bit within the group
    uint32_t deriv;   // derivative bits of the types that have the pin
};

// One port: a set of pins of one pin group.
struct port_row {
    const char *name;
    int32_t group;
    uint32_t mask;
};

// Initial image of one pin group (the analog values start at 0).
struct pin_image {
    uint32_t levels;
    uint32_t known;
    uint32_t mode_a;
    uint32_t mode_b;
    uint32_t word;
};

// Pin-interface configuration of a type.
struct pin_iface_config {
    int32_t enabled;         // use the pin-level clock-edge interface
    int32_t prescaler_group; // group index of the prescaler instance, -1 none
    int32_t bus_words;       // 32-bit words of the device's bus_pins
};

// The type's pin-level clock-edge operations (one instance, core model).
struct core_pin_ops {
    void (*init)(int dev);
    void (*t0_rise)(int dev);
    void (*t0_fall)(int dev);
    void (*t1_rise)(int dev);
    void (*t1_fall)(int dev);
    void (*free)(int dev);
    void (*phase_step)(int group, int phase);
    int (*claims_address)(int dev, uint32_t addr, int space);
};

// Type flag bits (`dev_type_flags`).
enum dev_type_flags : uint32_t {
    type_flag_short_addr = 0x8,
    type_flag_addr16 = 0x800, // addresses compared in 16 bits
    type_flag_words24 = 0x4000000,
    type_flag_data16 = 0x10000000,
};

struct dev_type {
    const char *name;
    uint32_t core_id; // also the COFF magic of its load files
    uint32_t deriv_bit;
    uint32_t flags;    // read through dev_type_flags_of()
    int32_t reset_arg; // passed to every group's reset
    int32_t group_count;
    const reg_group *groups;
    int32_t region_count;
    const mem_region *regions;
    const char *page_base; // page-file base name
    const mem_methods *methods;
    int32_t sim_control_words;
    int32_t pin_group_count;
    const pin_image *pin_images; // pin_group_count images
    int32_t pin_count;
    const pin_row *pins;
    int32_t port_count;
    const port_row *ports;
    const uint32_t *coff_magics; // further magics, zero-ended
    int32_t *space_map;          // mem_space_count entries, built at start-up
    const pin_iface_config *pin_iface;
    const ::core_pin_ops *core_pin_ops; // null: the core group's clock runs the core
    uint32_t (*flags_fn)();             // optional replacement of `flags`
};

// The simulator's types; a program may install a list of up to
// dev_type_slots types in their place (the hardware debuggers do).
constexpr int dev_type_count = 15;
constexpr int dev_type_slots = 19;

// Type indexes (slots of the type table).
enum dev_type_index : int32_t {
    type_dogwood_a = 0,
    type_dogwood_d = 1,
    type_dogwood_p = 2,
    type_dogwood_m = 3,
    type_dogwood = 4,
    type_dogwood_c = 5,
    type_dogwood_e = 6,
    type_dogwood_b = 7,
    type_dogwood_g = 8,
    type_dogwood_j = 9,
    type_dogwood_f = 10,
    type_dogwood_q = 11,
    type_dogwood_h = 12,
    type_dogwood_i = 13,
    type_dogwood_k = 14,
};

// The simulator's table of types, in slot order (dogwood-a first).
extern const dev_type *const dev_types_sim[dev_type_count];
// The installed list that everything reads: the simulator's types unless
// a program installed others; it ends at the first empty slot.
extern const dev_type *dev_types[dev_type_slots];
// Installs a list (at most dev_type_slots types; the rest of the slots
// become empty) and rebuilds the space-code maps.  Done at start-up,
// before the first device is created: per-type caches built from the old
// list are not rebuilt.
void dev_types_install(const dev_type *const *types, int count);
// The number of types in the installed list.
int dev_types_listed();

// How the kernel treats the installed tables.  The simulator's rules are
// in force until a program installs others (the hardware debuggers: their
// register operations talk to the chip, which has no bus to broadcast on).
struct dev_table_props {
    const char *name;
    // Register writes always go to the group's set_reg (never over the
    // bus) and register reads and writes answer what the operation did.
    int32_t set_reg_always;
    // The region search answers a space's first row where the simulator
    // answers row 0 (the first row holds not the address and has no
    // continuation flag).
    int32_t region_first_row;
};
extern const dev_table_props dev_props_sim;
extern const dev_table_props *dev_props;
void dev_props_install(const dev_table_props *props); // null: the simulator's

// The core support record of a type (the core model's tables).
const core_support *dev_core_support(int type_index);

// The type flags word (through the flags function when the type has one).
inline uint32_t dev_type_flags_of(const dev_type *type) {
    return type->flags_fn ? type->flags_fn() : type->flags;
}
// 1 when the type's pin-level interface is enabled.
int dev_type_pin_iface_on(const dev_type *type);

// Builds the space-code map of every type (first row of a space wins).
void dev_type_build_maps();
// Builds them when that has not happened yet (device creation).
void dev_type_build_maps_once();
// Makes the named type current; returns its index or -1.
int dev_type_select(const char *name);
// Index of the named type, -1 when unknown (no side effects).
int dev_type_find(const char *name);
// Region row that holds (space, addr) on the current type (and device:
// remapped row ends count); 0 when the type has no row of the space.
int dev_region_find(int32_t space, uint32_t addr);
// The groups (after the core) of a type that have a clock, and those that
// can request interrupts (an IPR-P field and a request test), in order.
struct dev_group_lists {
    const dev_type *type;
    const void *groups; // the type's group table the lists were made from
    int group_count;
    std::vector<int> clocked;
    std::vector<int> requesting;
    // Every requesting group marks its requests in dev_state::irq_groups.
    bool requests_marked;
    // And every one lets the driver's bursts owe the groups their calls
    // while none is marked (irq_marks 1).
    bool owing_marked;
};
const dev_group_lists &dev_group_lists_build(const dev_type *type);
extern const dev_group_lists *dev_group_lists_last;
// The lists of the type when they are the ones kept at hand, else null.
inline const dev_group_lists *dev_group_lists_kept(const dev_type *type) {
    const dev_group_lists *l = dev_group_lists_last;
    if (l && l->type == type && l->groups == type->groups && l->group_count == type->group_count)
        return l;
    return nullptr;
}

inline const dev_group_lists &dev_group_lists_of(const dev_type *type) {
    if (const dev_group_lists *l = dev_group_lists_kept(type)) return *l;
    return dev_group_lists_build(type);
}

// Bumped whenever a device's row ends may have moved (creation, reset,
// deletion, remaps): the region search keeps answers only within one value.
extern uint32_t dev_region_gen;
// Region search on a given type; `st` (may be null) is a device of that
// type whose remapped row ends count.
struct dev_state;
int dev_region_find_in(const dev_type *type, const dev_state *st, int32_t space, uint32_t addr);
