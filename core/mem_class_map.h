// The classification of p, x and y kept per block of 64 words: the space
// and row every address of a block classifies to, for blocks that no row
// boundary cuts, and for plain memory (a row whose own words hold the whole
// block, neither external, peripheral nor paged) the words themselves and
// the rows whose access rings log a read.  A map belongs to one device and
// one value of dev_region_gen (row ends and disabled words are what
// classification depends on).  The lookup is inline: every memory access
// of the simulation asks.
#pragma once

#include <cstdint>

#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/display_state.h"
#include "kernel/mem_space.h"

constexpr int class_block_bits = 6;
constexpr int class_blocks = 0x10000 >> class_block_bits;
constexpr int16_t block_unknown = -2, block_cut = -1;

struct class_block {
    int16_t space;     // classified space, block_unknown or block_cut
    int16_t row;       // its row, or -1
    int16_t plain;     // 1: words below hold the block, a read needs nothing else
    int16_t log_ok;    // log_rows is valid
    uint32_t start;    // the row's first address
    uint32_t width;    // the row's word mask
    uint32_t *words;   // the row's words (plain blocks)
    uint64_t log_rows; // rows whose access rings log an access here
    // With at most two rows in log_rows: their read rings (ascending rows,
    // null when fewer), within the display records at rings_of, which the
    // rings are taken from only while the device's records are still there.
    // rings_of is set only in a plain block with log_ok (the fast read lane
    // asks it alone); any other block holds class_no_rings, never null, so
    // that it matches no device's records, none included.
    const dbg_region_display *rings_of;
    dbg_access_ring *read_rings[2];
    uint64_t unused; // 64 bytes a block: the index is a shift
};
static_assert(sizeof(class_block) == 64);

// rings_of of a block without read rings.
extern const dbg_region_display class_no_rings;

struct class_map {
    const dev_state *st;
    uint32_t gen;
    // The type the blocks' read rings were kept for: the current type when
    // the map was emptied, null when that type remaps memory.  A block
    // classified under another type keeps no rings.
    const dev_type *lane_type;
    class_block blocks[3][class_blocks];
};

// The map of the device last asked about, valid while its device and
// generation match.
extern class_map *mem_last_map;

// 0, 1, 2 for p, x, y; -1 for any other space.
inline int mem_logical_index(int32_t space) {
    switch (space) {
    case space_p:
    case space_p_alias:
        return 0;
    case space_x:
        return 1;
    case space_y:
        return 2;
    default:
        return -1;
    }
}

// The block of an address not yet in the map (fills it), or null.
const class_block *core_mem_block_miss(int32_t space, uint32_t addr);

// The kept block of p, x or y (li 0-2) holding addr (below $10000) while
// the map is the current device's at the current generation, else null.
// The block may still be unknown.
inline const class_block *core_mem_map_block(int li, uint32_t addr) {
    const class_map *m = mem_last_map;
    if (m && m->st == cur_dev_state && m->gen == dev_region_gen)
        return &m->blocks[li][addr >> class_block_bits];
    return nullptr;
}
static_assert(space_p == 0 && space_x == 1 && space_y == 2,
              "p, x and y are their own logical indexes");

// The classification of an address the map does not answer (it fills the
// address's block where it can): its space, and its row (-1: none).
int32_t core_mem_classify_miss(int32_t space, uint32_t addr, int *row);

// core_mem_classify_row and core_mem_classify, answered inline where the
// map holds the address's block: the memory methods and the cycle model
// classify several addresses an access.
inline int32_t core_mem_classify_row_inline(int32_t space, uint32_t addr, int *row) {
    int li = mem_logical_index(space);
    if (const class_block *b = li >= 0 && addr <= 0xffff ? core_mem_map_block(li, addr) : nullptr)
        if (b->space >= 0) {
            *row = b->row;
            return b->space;
        }
    return core_mem_classify_miss(space, addr, row);
}
inline int32_t core_mem_classify_inline(int32_t space, uint32_t addr) {
    if (mem_logical_index(space) < 0) return space;
    int row;
    return core_mem_classify_row_inline(space, addr, &row);
}

// The block of a plain-memory address, or null when the address needs the
// full memory path.
inline const class_block *core_mem_plain_block(int32_t space, uint32_t addr) {
    int li = mem_logical_index(space);
    if (li < 0 || addr > 0xffff) return nullptr;
    if (const class_block *b = core_mem_map_block(li, addr)) {
        if (b->plain) return b; // only a classified block is plain
        if (b->space != block_unknown) return nullptr;
    }
    const class_block *b = core_mem_block_miss(space, addr);
    return b && b->space >= 0 && b->plain ? b : nullptr;
}
