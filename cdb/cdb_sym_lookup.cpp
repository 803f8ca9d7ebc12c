// Names by C scope rules from the view pc: the blocks that hold the pc
// from the innermost outward (only the entries that open each block, up
// to its first nested block), then the parameters of its function, then
// the file level: externals of every file and statics of the pc's file.
//
// File level is found by a depth count: ".bb" (100) and ".bf" (101) open
// a level after themselves, any other entry of class 100 or 101 closes
// one, and an entry is at file level when the depth after it is 0.  File
// entries are ".file" entries of class 103 (C) or 200 (assembler).
#include <cstdio>
#include <cstring>

#include "cdb/cdb_sym_table.h"
#include "cdb/cdb_symbols.h"
#include "cdb/sym_lookup.h"

int32_t cdb_scope_block = -1;
int32_t cdb_scope_func = -1;

namespace {

// Steps a depth count over entry i; true when i is at file level.
bool at_file_level(const cdb_table &t, int32_t i, int *depth) {
    int32_t c = t.sclass(i);
    if (c == cdb_class_block)
        *depth += t.named(i, ".bb") ? 1 : -1;
    else if (c == cdb_class_function_body)
        *depth += t.named(i, ".bf") ? 1 : -1;
    return *depth == 0;
}

// The entries that open each block around the pc, innermost block first:
// the first that `match` accepts, with the block it was found in.
template <class Match> int32_t search_blocks(const cdb_table &t, uint32_t pc, int32_t *block, Match match) {
    // Each enclosing block opens before the one inside it, so the chain
    // ends.
    for (int32_t b = cdb_block_at(pc); t.has(b); b = cdb_enclosing_block(b)) {
        for (int32_t j = t.next(b); j < t.n && t.sclass(j) != cdb_class_block; j = t.next(j)) {
            if (match(j)) {
                *block = b;
                return j;
            }
        }
    }
    return -1;
}

bool is_block_local(const cdb_table &t, int32_t j) {
    switch (t.sclass(j)) {
    case cdb_class_auto:
    case cdb_class_register:
    case cdb_class_static:
        return true;
    case cdb_class_fixed_local:
        return t.e[j].section == -1;
    default:
        return false;
    }
}

bool is_parameter(int32_t c) {
    return c == cdb_class_argument || c == cdb_class_register_param || c == cdb_class_fixed_local;
}

int32_t find_parameter(const cdb_table &t, int32_t scope, const char *name) {
    for (int32_t j = t.next(scope); j < t.n; j = t.next(j)) {
        int32_t c = t.sclass(j);
        if (c == cdb_class_block || c == cdb_class_function_body) break;
        if (is_parameter(c) && t.c_named(j, name)) return j;
    }
    return -1;
}

// Externals of any file, statics of `file`, at file level; functions only
// when `functions` is set.
int32_t find_global(const cdb_table &t, const char *name, int32_t file, bool functions) {
    int depth = 0;
    int32_t last_file = -1;
    for (int32_t i = 0; i < t.n; i = t.next(i)) {
        int32_t c = t.sclass(i);
        if (cdb_is_file_class(c)) last_file = i;
        if (!at_file_level(t, i, &depth) || t.e[i].section == -2) continue;
        if (functions && !cdb_entry_is_function(t.e[i])) continue;
        if ((c == cdb_class_extern || (c == cdb_class_static && last_file == file)) && t.c_named(i, name))
            return i;
    }
    return -1;
}

int32_t pc_file(uint32_t pc) {
    return coff_file_symbol_at_address(pc, cdb_pc_space(pc));
}

// The file name of a file entry (the part after the last slash); false
// when its string-table offset is invalid.
bool file_base_name(const cdb_table &t, int32_t i, char *out, size_t size) {
    out[0] = 0;
    if (!t.has_aux(i)) return true;
    const coff_syment &aux = t.e[i + 1];
    const char *name;
    char inline_name[17];
    if (uint32_t off = dbg_aux_word(&aux, 4)) {
        name = t.string_at(off);
        if (!name) return false;
    } else {
        memcpy(inline_name, &aux, 16);
        inline_name[16] = 0;
        name = inline_name;
    }
    const char *base = name;
    for (const char *p = name; *p; p++)
        if (*p == '/' || *p == '\\') base = p + 1;
    snprintf(out, size, "%s", base);
    return true;
}

} // namespace

int32_t cdb_lookup_identifier(const char *name) {
    if (!name || !*name) return -1;
    cdb_table t = cdb_current_table();
    if (!t.n) return -1;
    uint32_t pc = cdb_pc();
    int32_t block = -1;
    int32_t found = search_blocks(t, pc, &block, [&](int32_t j) { return is_block_local(t, j) && t.c_named(j, name); });
    if (found >= 0) {
        if (block > cdb_scope_block) {
            cdb_scope_block = block;
            cdb_scope_func = cdb_function_scope_at(pc);
        }
        return found;
    }
    int32_t scope = cdb_function_scope_at(pc);
    if (scope >= 0 && (found = find_parameter(t, scope, name)) >= 0) {
        if (cdb_scope_block == -1) cdb_scope_func = scope;
        return found;
    }
    return find_global(t, name, pc_file(pc), false);
}

int32_t cdb_lookup_symbol_class(const char *name, int32_t sclass) {
    if (!name) return -1;
    cdb_table t = cdb_current_table();
    if (!t.n) return -1;
    int32_t block;
    int32_t found =
        search_blocks(t, cdb_pc(), &block, [&](int32_t j) { return t.sclass(j) == sclass && t.c_named(j, name); });
    if (found >= 0) return found;
    int depth = 0;
    for (int32_t i = 0; i < t.n; i = t.next(i))
        if (at_file_level(t, i, &depth) && t.sclass(i) == sclass && t.c_named(i, name)) return i;
    return -1;
}

int32_t cdb_find_typedef(const char *name) {
    return cdb_lookup_symbol_class(name, cdb_class_typedef);
}

int32_t cdb_find_enum_constant(const char *name) {
    return cdb_lookup_symbol_class(name, cdb_class_enum_member);
}

int cdb_find_file_symbol(const char *text) {
    const char *at = text ? strchr(text, '@') : nullptr;
    if (!at || at == text) return pc_file(cdb_pc());
    size_t n = size_t(at - text);
    cdb_table t = cdb_current_table();
    char base[256];
    for (int32_t i = 0; i < t.n; i = t.next(i)) {
        if (!cdb_is_file_class(t.sclass(i))) continue;
        if (!file_base_name(t, i, base, sizeof base)) return -1;
        if (strncmp(base, text, n) == 0) return i;
    }
    return -1;
}

int cdb_find_function_in_file(const char *name, int file) {
    if (!name) return -1;
    cdb_table t = cdb_current_table();
    int32_t f = find_global(t, name, file, true);
    if (f < 0) return -1;
    for (int32_t j = t.next(f); j < t.n && !cdb_entry_is_function(t.e[j]); j = t.next(j))
        if (t.named(j, ".bf")) return j;
    return f;
}

int cdb_scope_active(int32_t function_scope, int32_t block) {
    if (function_scope == -1 && block == -1) return 1;
    uint32_t pc = cdb_pc();
    if (cdb_function_scope_at(pc) != function_scope) return 0;
    return block == -1 || cdb_block_at(pc) >= block;
}

void cdb_last_scope(int32_t *function_scope, int32_t *block) {
    *function_scope = cdb_scope_func;
    *block = cdb_scope_block;
}
