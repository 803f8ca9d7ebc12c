// The comparison table of the profile's trees.  Each function answers
// where the key orders against the element: cmp_key_before, cmp_equal or
// cmp_key_after.  A tree is re-sorted by giving it another row.
#include <cstring>
#include <strings.h>

#include "profiler/prof_data.h"
#include "profiler/prof_tree.h"

namespace {

// Ascending order of one field: the key before a greater element.
template <typename T> int ascending(T element, T key)
{
    return key < element ? cmp_key_before : key == element ? cmp_equal : cmp_key_after;
}

template <typename T> int descending(T element, T key)
{
    return ascending(key, element);
}

// Two fields in ascending order, the first deciding.
template <typename A, typename B> int ascending2(A element1, A key1, B element2, B key2)
{
    return element1 != key1 ? ascending(element1, key1) : ascending(element2, key2);
}

int by_text(const char *element, const char *key)
{
    int c = strcmp(key, element);
    return c < 0 ? cmp_key_before : c == 0 ? cmp_equal : cmp_key_after;
}

int by_text_nocase(const char *element, const char *key)
{
    int c = strcasecmp(key ? key : "", element ? element : "");
    return c < 0 ? cmp_key_before : c == 0 ? cmp_equal : cmp_key_after;
}

int cmp_loc(const void *e, const void *k)
{
    auto *a = static_cast<const prof_loc *>(e);
    auto *b = static_cast<const prof_loc *>(k);
    return ascending2(a->space_class, b->space_class, a->address, b->address);
}

int cmp_insn_addr(const void *e, const void *k)
{
    return ascending(static_cast<const prof_insn_rec *>(e)->insn.address,
                     static_cast<const prof_insn_rec *>(k)->insn.address);
}

int cmp_insn_line(const void *e, const void *k)
{
    auto *a = static_cast<const prof_insn_rec *>(e);
    auto *b = static_cast<const prof_insn_rec *>(k);
    if (!a->file || !b->file) {
        if (a->file != b->file)
            return a->file ? cmp_key_before : cmp_key_after;
    } else if (int c = by_text(a->file, b->file); c != cmp_equal) {
        return c;
    }
    if (a->line != b->line)
        return ascending(uint32_t(a->line), uint32_t(b->line));
    return cmp_insn_addr(e, k);
}

int cmp_insn_seq(const void *e, const void *k)
{
    auto *a = static_cast<const prof_insn_rec *>(e);
    auto *b = static_cast<const prof_insn_rec *>(k);
    if (a->sequence != b->sequence)
        return ascending(a->sequence, b->sequence);
    return cmp_insn_addr(e, k);
}

// Symbols: by name; of one kind, a key of section below 1 matches any
// section, else section and value decide; of two kinds, the kind.  The
// numbers run descending.
int cmp_sym(const void *e, const void *k)
{
    auto *a = static_cast<const prof_sym *>(e);
    auto *b = static_cast<const prof_sym *>(k);
    if (int c = by_text(a->name ? a->name : "", b->name ? b->name : ""); c != cmp_equal)
        return c;
    if (a->kind != b->kind)
        return descending(a->kind, b->kind);
    if (b->section < 1)
        return cmp_equal;
    if (a->section != b->section)
        return descending(a->section, b->section);
    if (a->class_or_value != b->class_or_value)
        return descending(a->class_or_value, b->class_or_value);
    return descending(a->address_or_space, b->address_or_space);
}

constexpr int32_t sym_code_label = 3;

int cmp_sym_addr(const void *e, const void *k)
{
    auto *a = static_cast<const prof_sym *>(e);
    auto *b = static_cast<const prof_sym *>(k);
    bool la = a->kind == sym_code_label, lb = b->kind == sym_code_label;
    if (la != lb)
        return la ? cmp_key_before : cmp_key_after;
    if (!la)
        return cmp_sym(e, k);
    return ascending2(a->class_or_value, b->class_or_value, a->address_or_space,
                      b->address_or_space);
}

int cmp_sub_id(const void *e, const void *k)
{
    return ascending(static_cast<const prof_sub *>(e)->id, static_cast<const prof_sub *>(k)->id);
}

int64_t inclusive(const prof_sub *s)
{
    return s->own_cycles + s->callee_cycles;
}

// The report orders of the subroutines are total: equal counts (and equal
// names) go by address, then by number, so that a profile lists them in the
// same order whatever the shape its trees took (a profile restored from a
// state file lists them as the run that was never saved).
int sub_tie(const prof_sub *e, const prof_sub *k)
{
    if (e->address != k->address)
        return ascending(e->address, k->address);
    return ascending(e->id, k->id);
}

int cmp_sub_total(const void *e, const void *k)
{
    auto *a = static_cast<const prof_sub *>(e);
    auto *b = static_cast<const prof_sub *>(k);
    return inclusive(a) != inclusive(b) ? descending(inclusive(a), inclusive(b)) : sub_tie(a, b);
}

int cmp_sub_own(const void *e, const void *k)
{
    auto *a = static_cast<const prof_sub *>(e);
    auto *b = static_cast<const prof_sub *>(k);
    return a->own_cycles != b->own_cycles ? descending(a->own_cycles, b->own_cycles) : sub_tie(a, b);
}

int cmp_sub_name(const void *e, const void *k)
{
    auto *a = static_cast<const prof_sub *>(e);
    auto *b = static_cast<const prof_sub *>(k);
    int c = by_text_nocase(a->name, b->name);
    return c != cmp_equal ? c : sub_tie(a, b);
}

int cmp_edge(const void *e, const void *k)
{
    auto pa = reinterpret_cast<uintptr_t>(static_cast<const prof_edge *>(e)->partner);
    auto pb = reinterpret_cast<uintptr_t>(static_cast<const prof_edge *>(k)->partner);
    return ascending(pa, pb);
}

int cmp_edge_name(const void *e, const void *k)
{
    const prof_sub *a = static_cast<const prof_edge *>(e)->partner;
    const prof_sub *b = static_cast<const prof_edge *>(k)->partner;
    int c = by_text_nocase(a ? a->name : nullptr, b ? b->name : nullptr);
    return c != cmp_equal || !a || !b ? c : sub_tie(a, b);
}

int cmp_pair(const void *e, const void *k)
{
    auto *a = static_cast<const prof_pair *>(e);
    auto *b = static_cast<const prof_pair *>(k);
    return ascending2(a->first, b->first, a->second, b->second);
}

} // namespace

const prof_cmp_fn prof_cmp[prof_order_count] = {
    cmp_loc,      cmp_insn_addr, cmp_insn_line, cmp_insn_seq, cmp_sym,  cmp_sym_addr, cmp_sub_id,
    cmp_sub_total, cmp_sub_own,  cmp_sub_name,  cmp_edge,     cmp_edge_name, cmp_pair,
};
