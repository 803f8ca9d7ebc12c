// Recording one access in the access rings of the rows of a mask from
// dbg_mem_log_mask.  Inline: the simulation's memory path logs every access
// of plain memory through it.
#pragma once

#include <cstdint>

#include "kernel/device.h"

inline void dbg_mem_log_rows(uint64_t rows, uint32_t address, int read_flag, uint32_t tag) {
    dev_debug *db = cur_dev_debug;
    if (!db || !db->region_display || !cur_dev_type) return;
    if (address > 0xffff && (dev_type_flags_of(cur_dev_type) & type_flag_addr16)) address &= 0xffff;
    db->rings_counted |= rows;
    db->rings_totalled |= rows;
    for (; rows; rows &= rows - 1) {
        dbg_region_display &rd = db->region_display[__builtin_ctzll(rows)];
        dbg_ring_record(read_flag ? &rd.reads : &rd.writes, address, tag);
    }
}
