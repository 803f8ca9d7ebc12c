// Entry names of the symbol copy: inline (up to eight characters, ending
// at the first NUL) or an offset into the string table, whose first four
// bytes hold its size.  An offset is valid when it is above 3, below the
// size, and its string ends inside the table: a name running to the
// table's end would be read past it.
#include <cstring>

#include "kernel/dexp.h"
#include "cdb/cdb_sym_table.h"
#include "cdb/cdb_symbols.h"
#include "commands/sym_lookup.h"
#include "kernel/device.h"

cdb_table cdb_current_table() {
    cdb_table t;
    const dbg_info *d = dbg_cur();
    if (!d || !d->syms_copy || d->nsyms <= 0) return t;
    t.e = d->syms_copy;
    t.n = d->nsyms;
    t.strings = d->strings;
    t.strings_len = d->strings ? d->strings_len : 0;
    return t;
}

uint32_t cdb_pc() {
    return sym_view_pc();
}

int32_t cdb_pc_space(uint32_t pc) {
    return sym_classify(0, pc);
}

const char *cdb_table::string_at(uint32_t offset) const {
    if (!strings || offset <= 3 || offset >= strings_len) return nullptr;
    if (!memchr(strings + offset, 0, strings_len - offset)) return nullptr;
    return strings + offset;
}

cdb_name_view cdb_table::name(int32_t i) const {
    const coff_syment &s = e[i];
    if (s.name[0] || s.name[1] || s.name[2] || s.name[3])
        return {s.name, strnlen(s.name, sizeof s.name)};
    const char *text = string_at(dbg_aux_word(&s, 1));
    if (!text) {
        dexp_error("invalid string table offset");
        return {"", 0};
    }
    return {text, strlen(text)};
}

bool cdb_table::named(int32_t i, const char *text) const {
    cdb_name_view v = name(i);
    return strlen(text) == v.len && memcmp(v.text, text, v.len) == 0;
}

bool cdb_table::c_named(int32_t i, const char *c_name) const {
    cdb_name_view v = name(i);
    return v.len >= 1 && v.text[0] == 'F' && strlen(c_name) == v.len - 1 &&
           memcmp(v.text + 1, c_name, v.len - 1) == 0;
}

bool cdb_table::same_name(int32_t i, int32_t j) const {
    cdb_name_view a = name(i), b = name(j);
    return a.len == b.len && memcmp(a.text, b.text, a.len) == 0;
}

const char *cdb_symbol_string(int32_t index) {
    static char ring[8][9];
    static unsigned slot;
    cdb_table t = cdb_current_table();
    if (!t.has(index)) return "";
    cdb_name_view v = t.name(index);
    if (v.text != t.e[index].name) return v.text; // in the string table, or ""
    char *out = ring[slot++ % 8];
    memcpy(out, v.text, v.len);
    out[v.len] = 0;
    return out;
}

bool cdb_symbol_name_is(const char *text, int32_t index) {
    cdb_table t = cdb_current_table();
    return text && t.has(index) && t.named(index, text);
}

bool cdb_is_c_name(const char *c_name, int32_t index) {
    cdb_table t = cdb_current_table();
    return c_name && t.has(index) && t.c_named(index, c_name);
}

const char *cdb_symbol_name(int32_t index) {
    const char *s = cdb_symbol_string(index);
    return s[0] == 'F' ? s + 1 : s;
}

uint32_t cdb_aux_word(int32_t index, int word) {
    cdb_table t = cdb_current_table();
    return t.has(index) ? t.aux(index, word) : 0;
}
