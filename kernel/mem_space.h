// Memory spaces and memory-map rows of a device type.
//
// A memory word is addressed by (space code, address).  The logical spaces
// p, x and y are resolved by the type's memory methods to one of the
// physical spaces (internal RAM, ROM, external store); l, li and 9 are the
// two-word spaces (Y word first, X word second); em is the byte-addressed
// large memory and e0/e1 are its 16-bit and 24-bit word views.
#pragma once

#include <cstdint>

// Memory-space codes (the index of the type's space-code map).
enum mem_space : int32_t {
    space_p = 0,
    space_x = 1,
    space_y = 2,
    space_l = 3,
    space_p_alias = 4, // a second P alias, resolved as p
    space_le = 9,      // external L: ye and xe
    space_li = 10,
    space_pa = 11,
    space_pb = 12,
    space_pe = 13,
    space_pi = 14,
    space_pr = 15,
    space_xe = 18,
    space_xi = 19,
    space_xr = 20,
    space_ye = 23,
    space_yi = 24,
    space_yr = 25,
    space_em = 28,
    space_e0 = 29,
    space_e1 = 30,
    space_pc = 292,
    space_pd = 293,
};

constexpr int mem_space_count = 294; // entries of a type's space-code map

// Region flags (`mem_region_flag`).  The other bits are attributes that the
// memory methods and the displays read.
enum mem_region_flag : uint32_t {
    region_program = 0x1000, // addresses are instruction addresses
    region_periph = 0x10000, // internal X/Y register area (bus access)
    region_more = 0x20000,   // further rows of the same space follow
    region_read_only = 0x800000,
    region_paged = 0x1000000, // backed by the sparse paged store
};

// Class bits of a region.
enum mem_class : uint32_t {
    class_p = 0x80000000,
    class_x = 0x40000000,
    class_y = 0x20000000,
    class_l = 0x10000000,
    class_ext_p = 0x0c000000,
    class_ext_x = 0x03000000,
    class_ext_y = 0x00c00000,
    class_internal = 0x200000,
    class_rom = 0x100000,
    class_byte = 0x40000,
};
// The bit that marks the external P, X and Y regions (one of each pair).
constexpr uint32_t class_external = 0x8000000 | 0x2000000 | 0x800000;

// Value width words.
enum mem_width : uint32_t {
    width_24 = 0x4000001,
    width_16 = 0x10000001,
    width_pair = 0x2000002,
    width_byte = 0x40000001,
};
constexpr uint32_t width_16_bit = 0x10000000; // the width word's 16-bit flag

// One row of a device type's memory map.
struct mem_region {
    const char *name; // the space name the user types ("pi")
    int32_t space;    // mem_space code
    uint32_t class_bits;
    uint32_t start;       // inclusive
    uint32_t end;         // inclusive
    uint32_t size;        // words of the region's own storage, 0 = none
    uint32_t flags;       // mem_region_flag and attribute bits
    const uint32_t *init; // ROM image of size words, or null
    uint32_t addr_mask;   // 0xffff, 0xffffffff for em, e0, e1
    uint32_t width;       // mem_width
    int32_t enabled;      // 1 in every row
};
