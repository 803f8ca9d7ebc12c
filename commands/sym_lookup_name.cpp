// Lookups by name: the symbol that a name in an expression refers to --
// assembler scopes with their imports, local and macro labels, global and
// exported symbols, the nearest symbol of a name, then C functions -- and
// the searches of the name index behind them.
#include <cstring>
#include <string>

#include "kernel/dexp.h"
#include "commands/dbg_cdb_link.h"
#include "commands/dbg_info.h"
#include "commands/sym_lookup.h"
#include "kernel/device.h"


namespace {

// Name of entry i as an owned string (the name buffers rotate).
std::string name_of(const dbg_info *d, int32_t i)
{
    return coff_symbol_name(&d->syms[i]);
}

bool is_named(const dbg_info *d, int32_t i, const char *name)
{
    return name_of(d, i) == name;
}

// The class is compared first, so the name is fetched only for entries of the wanted class.
// Callers choose the class because ".es" closes both blocks and sections.
bool is_end_marker(const coff_syment &e, uint32_t sclass)
{
    return e.sclass == sclass && !strcmp(coff_symbol_name(&e), ".es");
}

// Any result of zero or below becomes sym_none, so callers need to test for only one failure
// value.
int c_function(const char *file_text, const char *name)
{
    int f = cdb_find_file_symbol(file_text);
    int s = cdb_find_function_in_file(name, f);
    return s > 0 ? s : sym_none;
}

// The value of a scope's entry is used as the position of its name in the string table. Zero or an
// index outside the table gives an empty string.
std::string scope_name(const dbg_info *d, int32_t s)
{
    return s > 0 && s < d->nsyms ? dbg_string_at(d->syms[s].value) : "";
}

// Subtracts the smaller from the larger, because an unsigned difference would wrap: 0x10 and 0x18
// give 8 in either order.
uint32_t abs_diff(uint32_t a, uint32_t b)
{
    return a > b ? a - b : b - a;
}

// The entry of storage class `sclass` named `name` among the entries of a
// scope, up to the scope's end marker of class `end_class`.
int find_scope_entry(const dbg_info *d, int scope, const char *name, uint32_t sclass,
                     uint32_t end_class)
{
    uint32_t s = static_cast<uint32_t>(scope);
    for (int32_t i = dbg_next_entry(d, scope); i < d->nsyms; i = dbg_next_entry(d, i)) {
        const coff_syment &e = d->syms[i];
        // The type field of an entry holds the index of its scope. An end marker counts only when
        // it belongs to this scope, so the end of a nested scope does not cut the walk short.
        if (e.type == s && is_end_marker(e, end_class))
            break;
        if (e.sclass == sclass && e.type == s && is_named(d, i, name))
            return i;
    }
    return sym_none;
}

} // namespace

// Binary search for the first position of a name in the index, which must be sorted in strcmp
// order. Element 0 holds the count and the entries start at 1, so 0 can mean not found. The result
// is a position in the index, not a symbol number.
int coff_name_index_first(const char *name)
{
    dbg_info *d = dbg_cur();
    if (!d || !d->name_index)
        return 0;
    const int32_t *ni = d->name_index;
    int32_t lo = 1, hi = ni[0], found = 0;
    while (lo <= hi) {
        int32_t mid = lo + (hi - lo) / 2;
        int c = strcmp(name_of(d, ni[mid]).c_str(), name);
        if (c == 0) {
            // A match is noted and the search goes on to the left, so duplicates yield their first
            // position. With a, b, b, b, c and the name b, mid is 3 (match), then 1 (too small),
            // then 2 (match), and 2 is returned.
            found = mid;
            hi = mid - 1;
        } else if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return found;
}

// Equal names lie side by side in the index, so the scan starts at the first and stops at the
// first different name. A missing device or index gives position 0 and returns before d is used.
static int find_by_class(const char *name, uint32_t sclass)
{
    dbg_info *d = dbg_cur();
    int p = coff_name_index_first(name);
    if (!p)
        return sym_none;
    for (int32_t n = d->name_index[0]; p <= n && is_named(d, d->name_index[p], name); p++)
        if (d->syms[d->name_index[p]].sclass == sclass)
            return d->name_index[p];
    return sym_none;
}

int coff_find_global_by_name(const char *name)
{
    return find_by_class(name, sc_global);
}

int coff_find_exported_by_name(const char *name)
{
    return find_by_class(name, sc_exported);
}

int coff_scope_at_address(uint32_t addr, int32_t space)
{
    int c = coff_section_at_address(addr, space);
    return c ? static_cast<int>(dbg_cur()->sections[c].scope) : 0;
}

int coff_find_in_scope(const char *name, int scope)
{
    dbg_info *d = dbg_cur();
    if (!d || !d->syms || scope < 0 || scope >= d->nsyms)
        return sym_none;
    uint32_t s = static_cast<uint32_t>(scope);
    int i = find_scope_entry(d, scope, name, sc_scope_local, sc_block);
    if (i != sym_none)
        return i;
    int x = coff_find_exported_by_name(name);
    int sec = x != sym_none ? d->syms[x].section : 0;
    // An exported symbol counts as part of the scope only if the section it lies in belongs to
    // that scope. The section number is range-checked before it indexes the table.
    if (x != sym_none && sec >= 1 && sec < d->section_count && d->sections[sec].scope == s)
        return x;
    return sym_none;
}

int coff_find_import(const char *name, int scope)
{
    dbg_info *d = dbg_cur();
    if (!d || !d->syms || scope < 0 || scope >= d->nsyms)
        return sym_none;
    // This walk ends at the section's end marker, not the block's, so it passes over a block end
    // that comes earlier. The result is the import entry itself, not the definition it refers to.
    return find_scope_entry(d, scope, name, sc_import, sc_section_marker);
}

// Works in two passes. The first finds the scope local nearest at or below the address, in the
// same space class; the second looks for the label among the entries that follow it. With locals
// at 0x100 and 0x140, address 0x120 searches the labels after 0x100.
int coff_find_local_label(uint32_t addr, int32_t space, const char *name)
{
    dbg_info *d = dbg_cur();
    if (!d || !d->syms)
        return sym_none;
    int32_t r = sym_classify(space, addr);
    uint32_t s = static_cast<uint32_t>(coff_scope_at_address(addr, space));
    int32_t start = s ? dbg_next_entry(d, static_cast<int32_t>(s)) : 0;
    int32_t base = -1;
    for (int32_t i = start; i < d->nsyms; i = dbg_next_entry(d, i)) {
        const coff_syment &e = d->syms[i];
        if (e.type == s && is_end_marker(e, sc_block))
            break;
        if (e.sclass == sc_scope_local && e.type == s && e.value <= addr &&
            sym_classify(static_cast<int32_t>(e.space), e.value) == r &&
            (base < 0 || e.value > d->syms[base].value))
            base = i;
    }
    if (base < 0)
        return sym_none;
    for (int32_t i = dbg_next_entry(d, base); i < d->nsyms; i = dbg_next_entry(d, i)) {
        const coff_syment &e = d->syms[i];
        // The next scope local starts a new label range, so the same label name can be used again
        // after it.
        if (e.sclass == sc_scope_local || is_end_marker(e, sc_block))
            break;
        if (e.sclass == sc_local_label && is_named(d, i, name))
            return i;
    }
    return sym_none;
}

int coff_find_macro_label(uint32_t addr, int32_t space, const char *name)
{
    dbg_info *d = dbg_cur();
    if (!d || !d->syms)
        return sym_none;
    int m = coff_section_block_symbol(coff_section_at_address(addr, space));
    if (!m)
        return sym_none;
    // Counts open macro blocks. Labels match only at level 1, so those of a macro expanded inside
    // this one are skipped, and the ".em" that closes level 1 ends the search.
    int level = 0;
    for (int32_t i = m; i < d->nsyms; i = dbg_next_entry(d, i)) {
        const coff_syment &e = d->syms[i];
        if (e.sclass == sc_macro_marker) {
            std::string n = name_of(d, i);
            if (n == ".bm") {
                level++;
            } else if (n == ".em") {
                if (level == 1)
                    break;
                level--;
            }
        } else if (level == 1 && e.sclass == sc_macro_label && is_named(d, i, name)) {
            return i;
        }
    }
    return sym_none;
}

// Scans the whole symbol table, whatever the scope. Distance is measured in both directions, and
// on a tie the earlier entry stays.
int coff_find_nearest_label(uint32_t addr, const char *name)
{
    dbg_info *d = dbg_cur();
    if (!d || !d->syms)
        return sym_none;
    int best = sym_none;
    for (int32_t i = 0; i < d->nsyms; i = dbg_next_entry(d, i)) {
        const coff_syment &e = d->syms[i];
        if ((e.sclass == sc_scope_local || e.sclass == sc_macro_label) && is_named(d, i, name) &&
            (best == sym_none || abs_diff(e.value, addr) < abs_diff(d->syms[best].value, addr)))
            best = i;
    }
    return best;
}

// Visits only the run of equal names in the index. For address 0x100, candidates at 0xF0 and 0x108
// are 16 and 8 away, so the second wins.
int coff_find_nearest_by_name(uint32_t addr, const char *name)
{
    dbg_info *d = dbg_cur();
    int p = coff_name_index_first(name);
    if (!p)
        return sym_none;
    int best = sym_none;
    for (int32_t n = d->name_index[0]; p <= n && is_named(d, d->name_index[p], name); p++) {
        int32_t i = d->name_index[p];
        const coff_syment &e = d->syms[i];
        if ((e.sclass == sc_scope_local || e.sclass == sc_exported || e.sclass == sc_external) &&
            (best == sym_none || abs_diff(e.value, addr) < abs_diff(d->syms[best].value, addr)))
            best = i;
    }
    return best;
}

// Steps 4 to 8 of a lookup from the reference address.
static int lookup_from(const char *name, uint32_t ref, int32_t ref_space)
{
    dbg_info *d = dbg_cur();
    int found = sym_none;
    int s = coff_scope_at_address(ref, ref_space);
    // Labels are looked up without their leading underscore. If none matches, the later steps
    // still use the full name.
    if (name[0] == '_') {
        found = coff_find_local_label(ref, ref_space, name + 1);
        if (found == sym_none)
            found = coff_find_macro_label(ref, ref_space, name + 1);
        if (found == sym_none)
            found = coff_find_nearest_label(ref, name + 1);
    } else if (s >= 1) {
        found = coff_find_in_scope(name, s);
        std::string sname = scope_name(d, s);
        uint32_t prev = static_cast<uint32_t>(s);
        for (int i = 3; found == sym_none && i < d->section_count; i++) {
            uint32_t t = d->sections[i].scope;
            // Other scopes with the same name are searched too. Comparing with prev avoids
            // searching again when neighbouring sections share a scope.
            if (t != prev && t && t != static_cast<uint32_t>(s) && scope_name(d, t) == sname)
                found = coff_find_in_scope(name, static_cast<int>(t));
            prev = t;
        }
        // Enclosing scopes; bounded by the table size.
        uint32_t up = d->syms[s].type;
        for (int32_t guard = 0; found == sym_none && up && up < static_cast<uint32_t>(d->nsyms) &&
                                guard < d->nsyms;
             guard++) {
            found = coff_find_in_scope(name, static_cast<int>(up));
            // The type field of a scope's entry leads to its enclosing scope, and 0 ends the
            // chain. The guard stops the loop if the links form a cycle.
            up = d->syms[up].type;
        }
    }
    // The import only gives permission: the symbol returned is the exported one.
    if (found == sym_none && s >= 1 && coff_find_import(name, s) != sym_none)
        found = coff_find_exported_by_name(name);
    if (found == sym_none)
        found = coff_find_global_by_name(name);
    if (found == sym_none)
        found = coff_find_nearest_by_name(ref, name);
    if (found == sym_none)
        found = c_function("", name);
    return found;
}

// Returns 1 with the address and space filled in, or 0 with v untouched. Text of the form
// scope@name is split at the first '@' left after a leading one is dropped.
int coff_lookup_symbol(const char *text, dexp_value *v)
{
    dbg_info *d = dbg_cur();
    if (!d || !d->syms || !text)
        return 0;
    if (*text == '@')
        text++;
    std::string buf = text;
    size_t at = buf.find('@');
    uint32_t pc = sym_view_pc();
    uint32_t ref = pc;
    int32_t ref_space = sym_classify(coff_space_p, pc);
    std::string name = buf;
    int found = sym_none;
    if (at != std::string::npos) {
        std::string scope = buf.substr(0, at);
        name = buf.substr(at + 1);
        if (scope != "global") {
            int sec = 0;
            for (int i = 3; i < d->section_count; i++)
                if (d->sections[i].scope && scope_name(d, d->sections[i].scope) == scope) {
                    sec = i;
                    break;
                }
            if (!sec) {
                found = c_function(text, name.c_str());
                if (found == sym_none)
                    return 0;
            } else {
                // The section's start replaces the program counter as the reference, so the search
                // begins in the named scope. It can still fall back to enclosing scopes and
                // globals.
                ref = d->sections[sec].start;
                ref_space = static_cast<int32_t>(d->sections[sec].space);
            }
        }
    }
    // An empty name, as in "foo@", is never looked up.
    if (found == sym_none && !name.empty())
        found = lookup_from(name.c_str(), ref, ref_space);
    if (found == sym_none)
        return 0;
    v->addr = d->syms[found].value;
    v->space = static_cast<int32_t>(d->syms[found].space);
    return 1;
}

int coff_find_global_symbol(const char *name)
{
    dbg_info *d = dbg_cur();
    if (!d)
        return -1;
    // Builds the indexes on first use, since the search itself treats a missing index as no match.
    // No device or a failed build gives -1.
    if (!d->name_index && coff_build_symbol_indexes() != 0)
        return -1;
    return coff_find_global_by_name(name);
}
