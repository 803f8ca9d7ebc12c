// Rows of the default core's stack-offset tables (kept in dev_debug, built
// by cdb_frm_init) and the search both lookups share.
#pragma once

#include <cstdint>

struct cdb_prologue_entry {
    uint32_t address;
    int32_t offset; // r6 above its value at the function's entry, in words
};

enum cdb_epilogue_kind : int32_t {
    cdb_epi_function_start = -5, // value 0
    cdb_epi_frame_base = -4,     // value: the offset at the body start
    cdb_epi_loop_start = -2,     // the first address of a hardware-loop body
    cdb_epi_return_saved = -1,   // value: the return address's offset
};

struct cdb_epilogue_entry {
    uint32_t address;
    int32_t kind; // cdb_epilogue_kind
    int32_t value;
};

// Index of the last row at or before the address in a table sorted by
// address; -1 when the table is empty or the address lies before it.
template <class Row> int32_t cdb_frm_last_at(const Row *rows, int32_t count, uint32_t address) {
    if (!rows || count <= 0 || address < rows[0].address) return -1;
    int32_t lo = 0, hi = count - 1;
    while (lo < hi) {
        int32_t mid = lo + (hi - lo + 1) / 2;
        if (rows[mid].address <= address)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}
