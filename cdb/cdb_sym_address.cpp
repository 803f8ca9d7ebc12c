// Functions, blocks and source lines by address.  A function covers
// [start, end): its end is the start of the function entry that its
// auxiliary word 4 names, else start + its size (auxiliary word 1); with
// neither it covers nothing.  A block covers its ".bb" value up to its
// end entry's value, both inclusive.
#include <algorithm>

#include "cdb/cdb_sym_table.h"
#include "cdb/cdb_symbols.h"
#include "kernel/device.h"

namespace {

constexpr int max_block_depth = 255;

bool function_end(const cdb_table &t, int32_t f, uint64_t *end) {
    uint32_t after = t.aux(f, 4);
    if (t.has(int32_t(after)) && cdb_entry_is_function(t.e[after])) {
        *end = t.e[after].value;
        return true;
    }
    if (uint32_t size = t.aux(f, 1)) {
        *end = uint64_t(t.e[f].value) + size;
        return true;
    }
    return false;
}

} // namespace

int32_t cdb_function_at(uint32_t address) {
    cdb_table t = cdb_current_table();
    int32_t i = 0;
    while (i < t.n) {
        const coff_syment &e = t.e[i];
        if (!cdb_entry_is_function(e)) {
            i = t.next(i);
            continue;
        }
        uint64_t end;
        if (e.value <= address && function_end(t, i, &end) && address < end) return i;
        // Past the function's own entries; an index that does not lead
        // forward is not followed.
        uint32_t after = t.aux(i, 4);
        i = t.has_aux(i) && after > uint32_t(i) && after <= uint32_t(t.n) ? int32_t(after) : t.next(i);
    }
    return -1;
}

uint32_t cdb_function_end(int32_t function) {
    cdb_table t = cdb_current_table();
    uint64_t end = 0;
    if (!t.has(function) || !function_end(t, function, &end)) return 0;
    return end > UINT32_MAX ? UINT32_MAX : uint32_t(end);
}

int32_t cdb_function_bf(int32_t function) {
    cdb_table t = cdb_current_table();
    if (!t.has(function)) return -1;
    for (int32_t j = t.next(function); j < t.n; j = t.next(j)) {
        int32_t c = t.sclass(j);
        if (c == cdb_class_block) return -1;
        if (c == cdb_class_function_body) return t.named(j, ".bf") ? j : -1;
        // A function without a body entry must not take the next one's.
        if (cdb_entry_is_function(t.e[j])) return -1;
    }
    return -1;
}

int32_t cdb_function_ef(int32_t function) {
    cdb_table t = cdb_current_table();
    if (!t.has(function)) return -1;
    int opened = 0;
    for (int32_t j = t.next(function); j < t.n; j = t.next(j)) {
        if (t.sclass(j) != cdb_class_function_body) continue;
        if (!t.named(j, ".bf")) return opened == 1 ? j : -1;
        if (++opened > 1) return -1;
    }
    return -1;
}

int32_t cdb_function_end_entry(int32_t function) {
    cdb_table t = cdb_current_table();
    if (!t.has(function)) return -1;
    for (int32_t j = t.next(function); j < t.n; j = t.next(j))
        if (t.sclass(j) == cdb_class_end_function) return j;
    return -1;
}

int32_t cdb_function_scope_at(uint32_t address) {
    int32_t f = cdb_function_at(address);
    if (f < 0) return -1;
    int32_t bf = cdb_function_bf(f);
    if (bf < 0) return f;
    int32_t end = cdb_function_end_entry(f);
    if (end >= 0 && cdb_current_table().e[end].value < address) return -1;
    return bf;
}

uint32_t cdb_function_body_address(uint32_t address) {
    int32_t f = cdb_function_at(address);
    int32_t bf = f < 0 ? -1 : cdb_function_bf(f);
    return bf < 0 ? 0 : cdb_current_table().e[bf].value;
}

int32_t cdb_block_at(uint32_t address) {
    cdb_table t = cdb_current_table();
    // slot[d]: the block open at depth d when it starts at or below the
    // address, else -1; slot 0 stands for "no block".
    int32_t slot[max_block_depth + 1];
    int depth = 0;
    slot[0] = -1;
    for (int32_t i = 0; i < t.n; i = t.next(i)) {
        if (t.sclass(i) != cdb_class_block) continue;
        if (t.named(i, ".bb")) {
            if (++depth > max_block_depth) return -1;
            slot[depth] = t.e[i].value <= address ? i : -1;
            continue;
        }
        if (slot[depth] >= 0 && t.e[i].value >= address) return slot[depth];
        slot[depth] = -1;
        if (--depth < 0) return -1;
    }
    return -1;
}

int32_t cdb_enclosing_block(int32_t block) {
    cdb_table t = cdb_current_table();
    if (!t.has(block)) return -1;
    int32_t open[max_block_depth];
    int depth = 0;
    for (int32_t i = 0; i < block; i = t.next(i)) {
        if (t.sclass(i) != cdb_class_block) continue;
        if (t.named(i, ".bb")) {
            if (depth == max_block_depth) return -1;
            open[depth++] = i;
        } else {
            if (depth == 0) return -1;
            depth--;
        }
    }
    return depth ? open[depth - 1] : -1;
}

// A search of the sorted line starts that the reader builds at load.
int cdb_is_line_address(uint32_t address) {
    const dbg_info *d = dbg_cur();
    if (!d || !d->syms_copy || d->nsyms <= 0) return 1;
    const uint32_t *begin = d->line_starts, *end = begin + d->nline_starts;
    return begin && std::binary_search(begin, end, address) ? 1 : 0;
}
