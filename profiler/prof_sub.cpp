// Subroutines of the call graph (see prof_sub.h).
//
// Two subroutines are merged when one call site or one name turns out to
// lead to both: the edges, entries and call points of the second move into
// the first, and the second forwards to the first from then on, so that
// the symbols and records that still name it find the survivor.  Whether
// they reach each other through calls is found by a search with a stack of
// its own, however deep the graph.
#include "profiler/prof_sub.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "profiler/prof_trap.h"

namespace {

prof_tree *new_tree(int32_t order)
{
    return prof_tree_create(order);
}

// Whether `to` can be reached from `from` through the callees trees; the
// visited subroutines carry the stamp.
bool reaches(prof_sub *from, const prof_sub *to, int64_t stamp)
{
    std::vector<prof_sub *> stack{from};
    from->mark = stamp;
    while (!stack.empty()) {
        prof_sub *s = stack.back();
        stack.pop_back();
        for (prof_edge *e : prof_tree_elements<prof_edge>(s->callees)) {
            prof_sub *p = e->partner;
            if (p == to)
                return true;
            if (p && p->mark != stamp) {
                p->mark = stamp;
                stack.push_back(p);
            }
        }
    }
    return false;
}

// Adds an edge's counts to the edge to `partner` in the tree, or inserts
// the edge itself re-pointed there.
void add_edge(prof_tree *tree, prof_edge *e, prof_sub *partner)
{
    if (prof_edge *have = prof_edge_find(tree, partner)) {
        have->calls += e->calls;
        have->cycles += e->cycles;
        return;
    }
    e->partner = partner;
    prof_tree_insert(tree, e, 0);
}

// In the partner's tree, the edge that pointed to b now points to a.
void repoint(prof_tree *tree, prof_sub *b, prof_sub *a)
{
    prof_edge key{.partner = b, .calls = 0, .cycles = 0};
    auto *e = static_cast<prof_edge *>(prof_tree_remove(tree, &key, remove_keep));
    if (e)
        add_edge(tree, e, a);
}

void move_edges(prof_sub *a, prof_sub *b, bool callees)
{
    prof_tree *from = callees ? b->callees : b->callers;
    prof_tree *into = callees ? a->callees : a->callers;
    for (prof_edge *e : prof_tree_elements<prof_edge>(from)) {
        prof_sub *p = e->partner;
        if (p != b)
            repoint(callees ? p->callers : p->callees, b, a);
        add_edge(into, e, p == b ? a : p);
    }
}

// The call stack after a merge: frames of b belong to a, and the edges
// of each pair of frames are those of the survivors.
void fix_frames(prof_data *d, prof_sub *a, prof_sub *b)
{
    for (int i = 0; i <= d->depth && i < prof_frame_count; i++)
        if (d->frames[i].sub == b)
            d->frames[i].sub = a;
    for (int i = 0; i <= d->depth && i < prof_frame_count; i++) {
        prof_frame &f = d->frames[i];
        if (!f.sub)
            continue;
        f.caller_edge = i > 0 && d->frames[i - 1].sub
                            ? prof_edge_find(f.sub->callers, d->frames[i - 1].sub)
                            : nullptr;
        f.callee_edge = i < d->depth && d->frames[i + 1].sub
                            ? prof_edge_find(f.sub->callees, d->frames[i + 1].sub)
                            : nullptr;
    }
}

} // namespace

prof_edge *prof_edge_find(const prof_tree *tree, const prof_sub *partner)
{
    prof_edge key{.partner = const_cast<prof_sub *>(partner), .calls = 0, .cycles = 0};
    return static_cast<prof_edge *>(prof_tree_find(tree, &key, find_exact));
}

prof_edge *prof_edge_get(prof_tree *tree, prof_sub *partner)
{
    if (prof_edge *e = prof_edge_find(tree, partner))
        return e;
    prof_data *d = prof_profile;
    auto *e = static_cast<prof_edge *>(prof_arena_alloc(&d->arena, sizeof(prof_edge)));
    e->partner = partner;
    prof_tree_insert(tree, e, 0);
    return e;
}

prof_sub *prof_sub_current(prof_sub *s)
{
    while (s && s->merged)
        s = s->merged;
    return s;
}

prof_sub *prof_sub_create(prof_insn_rec *entry, const char *name, int32_t kind)
{
    prof_data *d = prof_profile;
    auto *s = static_cast<prof_sub *>(prof_arena_alloc(&d->arena, sizeof(prof_sub)));
    s->id = ++d->sub_counter;
    s->address = 0xffffffffu;
    s->entries = new_tree(order_insn_line);
    s->call_points = new_tree(order_insn_line);
    s->callees = new_tree(order_edge);
    s->callers = new_tree(order_edge);
    if (kind == psk_inline_sub)
        s->flags |= psf_inline;
    if (name) {
        s->name = prof_arena_strdup(&d->arena, name);
        auto *sym = static_cast<prof_sym *>(prof_arena_alloc(&d->arena, sizeof(prof_sym)));
        sym->name = s->name;
        sym->kind = kind;
        sym->target = s;
        prof_tree_insert(d->symbols, sym, 0);
    }
    if (entry) {
        entry->enter_sub = s;
        prof_sub_add_entry(s, entry);
    }
    prof_tree_insert(d->subroutines, s, 0);
    return s;
}

void prof_sub_add_entry(prof_sub *s, prof_insn_rec *entry)
{
    prof_tree_insert(s->entries, entry, 0);
    if (entry->insn.address < s->address)
        s->address = entry->insn.address;
}

prof_sub *prof_sub_by_name(const char *name, int32_t kind)
{
    prof_sym key{};
    key.name = name;
    key.kind = kind;
    auto *sym = static_cast<prof_sym *>(prof_tree_find(prof_profile->symbols, &key, find_exact));
    return sym ? prof_sub_current(static_cast<prof_sub *>(sym->target)) : nullptr;
}

prof_sub *prof_sub_merge(prof_sub *a, prof_sub *b)
{
    a = prof_sub_current(a);
    b = prof_sub_current(b);
    if (!a)
        return b;
    if (!b || a == b)
        return a;
    prof_data *d = prof_profile;
    int64_t stamp = ++d->search_stamp;
    if (reaches(b, a, stamp) || reaches(a, b, -stamp))
        a->flags |= psf_cycle;
    move_edges(a, b, true);
    move_edges(a, b, false);
    for (prof_insn_rec *r : prof_tree_elements<prof_insn_rec>(b->entries)) {
        if (!prof_tree_find(a->entries, r, find_exact))
            prof_sub_add_entry(a, r);
        r->enter_sub = a;
    }
    for (prof_insn_rec *r : prof_tree_elements<prof_insn_rec>(b->call_points)) {
        if (!prof_tree_find(a->call_points, r, find_exact))
            prof_tree_insert(a->call_points, r, 0);
        r->call_sub = a;
    }
    a->calls += b->calls;
    a->callee_cycles += b->callee_cycles;
    a->own_cycles += b->own_cycles;
    a->recursive_cycles += b->recursive_cycles;
    a->flags |= b->flags;
    if (!a->name)
        a->name = b->name;
    if (d->root == b)
        d->root = a;
    prof_tree_remove(d->subroutines, b, remove_keep);
    b->merged = a;
    fix_frames(d, a, b);
    return a;
}

void prof_sub_name(prof_sub *s)
{
    prof_data *d = prof_profile;
    std::string name;
    if (s->name) {
        name.assign(s->name, strnlen(s->name, 23));
        if ((s->flags & psf_inline) && prof_sub_by_name(s->name, psk_sub))
            name += "(i)";
    } else {
        std::vector<prof_insn_rec *> entries = prof_tree_elements<prof_insn_rec>(s->entries);
        const prof_insn_rec *labelled = nullptr, *chosen = nullptr, *run = nullptr;
        for (const prof_insn_rec *e : entries) {
            if (e->symbol)
                labelled = e;
            if (e->insn.flags & pi_created_in_run)
                run = e;
            else if (!chosen || (!chosen->load_class && e->load_class))
                chosen = e;
        }
        if (!chosen)
            chosen = run;
        char text[64];
        if (labelled) {
            const prof_sym *sym = labelled->symbol;
            if (sym->storage_class == 213 && sym->section >= 1 && sym->section <= d->section_count)
                name = std::string(d->section_modules[sym->section]) + ":";
            name += sym->name;
        } else if (chosen && chosen->load_class) {
            int32_t c = chosen->load_class;
            snprintf(text, sizeof text, "_???_p:$%lx(<-%c:$%lx)",
                     (unsigned long)chosen->insn.address, c >= 1 && c <= 4 ? "xypl"[c - 1] : '?',
                     (unsigned long)chosen->load_address);
            name = text;
        } else if (chosen) {
            snprintf(text, sizeof text, "_???_p:$%lx", (unsigned long)chosen->insn.address);
            name = text;
        }
    }
    if (name.size() > 22)
        name = name.substr(0, 22) + "...";
    if (s == d->root)
        name += "(M)";
    s->name = prof_arena_strdup(&d->arena, name.c_str());
    s->flags |= psf_named;
}
