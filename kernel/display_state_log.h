// Recording one access in the access rings of the rows of a mask from
// dbg_mem_log_mask, and clearing the rings' counts at an instruction
// boundary (one step of the device's ring epoch).  Inline: the
// simulation's memory path logs every access of plain memory through the
// first, the halt check of every instruction calls the second.
#pragma once

#include <cstdint>

#include "kernel/device.h"
#include "kernel/display_state.h"

inline void dbg_mem_log_rows(uint64_t rows, uint32_t address, int read_flag, uint32_t tag) {
    dev_debug *db = cur_dev_debug;
    if (!db || !db->region_display || !cur_dev_type) return;
    if (address > 0xffff && (dev_type_flags_of(cur_dev_type) & type_flag_addr16)) address &= 0xffff;
    db->rings_totalled |= rows;
    for (; rows; rows &= rows - 1) {
        dbg_region_display &rd = db->region_display[unsigned(__builtin_ctzll(rows))];
        dbg_ring_record(read_flag ? &rd.reads : &rd.writes, address, tag, db->ring_epoch);
    }
}

// dbg_mem_rings_clear(0): every count goes back to 0.
inline void dbg_mem_ring_counts_clear() {
    if (dev_debug *db = cur_dev_debug) db->ring_epoch++;
}
