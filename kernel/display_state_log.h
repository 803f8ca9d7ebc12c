// Recording one access in the access rings of the rows of a mask from
// dbg_mem_log_mask, and clearing the rings' counts at an instruction
// boundary.  Inline: the simulation's memory path logs every access of
// plain memory through the first, the halt check of every instruction
// calls the second.
#pragma once

#include <cstdint>

#include "kernel/device.h"
#include "kernel/display_state.h"

inline void dbg_mem_log_rows(uint64_t rows, uint32_t address, int read_flag, uint32_t tag) {
    dev_debug *db = cur_dev_debug;
    if (!db || !db->region_display || !cur_dev_type) return;
    if (address > 0xffff && (dev_type_flags_of(cur_dev_type) & type_flag_addr16)) address &= 0xffff;
    db->rings_counted |= rows;
    db->rings_totalled |= rows;
    for (; rows; rows &= rows - 1) {
        dbg_region_display &rd = db->region_display[unsigned(__builtin_ctzll(rows))];
        dbg_ring_record(read_flag ? &rd.reads : &rd.writes, address, tag);
    }
}

// dbg_mem_rings_clear(0): the counts of the rows logged in since the last
// clear go back to 0.
inline void dbg_mem_ring_counts_clear() {
    dev_debug *db = cur_dev_debug;
    if (!db) return;
    uint64_t rows = db->rings_counted;
    const dev_type *type = cur_dev_type;
    if (!rows || !type || !db->region_display || type->region_count <= 0) return;
    unsigned n = unsigned(type->region_count);
    if (n > 64) {
        dbg_mem_rings_clear(0);
        return;
    }
    db->rings_counted = 0;
    dbg_region_display *display = db->region_display;
    for (; rows; rows &= rows - 1) {
        unsigned i = unsigned(__builtin_ctzll(rows));
        if (i >= n) break;
        display[i].reads.count = 0;
        display[i].writes.count = 0;
    }
}
