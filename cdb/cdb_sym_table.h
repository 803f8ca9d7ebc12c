// The C debugger's view of the current device's symbol copy: bounded
// access to entries, their auxiliary words and names.  Every read checks
// its index against the count, and `next` always moves forward, so walks
// over a damaged table end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cdb/dbg_info.h"

// A name as it lies in the table: not NUL-terminated when inline.
struct cdb_name_view {
    const char *text;
    size_t len;
};

struct cdb_table {
    const coff_syment *e = nullptr;
    int32_t n = 0;
    const char *strings = nullptr;
    uint32_t strings_len = 0;

    bool has(int32_t i) const { return i >= 0 && i < n; }
    int32_t sclass(int32_t i) const { return int32_t(e[i].sclass); }
    // The entry after i's auxiliary entries (at most n).
    int32_t next(int32_t i) const {
        int64_t k = int64_t(i) + 1 + e[i].naux;
        return k > n ? n : int32_t(k);
    }
    bool has_aux(int32_t i) const { return e[i].naux >= 1 && i + 1 < n; }
    uint32_t aux(int32_t i, int word) const {
        return has_aux(i) ? dbg_aux_word(&e[i + 1], word) : 0;
    }
    // The entry's name; an invalid string-table offset records "invalid
    // string table offset" and gives an empty name.
    cdb_name_view name(int32_t i) const;
    // The string at a string-table offset: valid when above 3, below the
    // table's size and ending inside the table; null otherwise.
    const char *string_at(uint32_t offset) const;
    bool named(int32_t i, const char *text) const;
    bool c_named(int32_t i, const char *c_name) const;
    bool same_name(int32_t i, int32_t j) const;
};

// The current device's symbol copy (empty when it has none).
cdb_table cdb_current_table();

inline bool cdb_entry_is_function(const coff_syment &e) {
    return (e.type & 0x30) == 0x20;
}

inline bool cdb_is_file_class(int32_t c) {
    return c == 103 || c == 200;
}

// The view pc and the space its program address classifies to.
uint32_t cdb_pc();
int32_t cdb_pc_space(uint32_t pc);
