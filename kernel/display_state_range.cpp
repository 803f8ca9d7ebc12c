// Range lists of the display state: every address of a memory region gets
// a value (display mode, shown mark, display format or I/O-file tag); the
// list is kept sorted, gap-free and with neighbours of different values.
#include "kernel/display_state.h"

#include <cctype>

#include "fe/fe_output.h"

static dbg_range *range_node_new(uint32_t value, uint32_t start, uint32_t end, dbg_range *next)
{
    auto *n = static_cast<dbg_range *>(gui_dsp_alloc(sizeof(dbg_range), 1));
    if (!n)
        return nullptr;
    n->value = value;
    n->start = start;
    n->end = end;
    n->next = next;
    return n;
}

// Joins or trims the nodes that follow m after m grew: nodes that m now
// covers go, a neighbour of m's value is absorbed, a partly covered one is
// cut; the walk goes on for one more node so that a node placed after m
// can merge with its own successor.
static void range_merge(dbg_range *m)
{
    bool moved = false;
    while (dbg_range *s = m->next) {
        if (s->end <= m->end) {
            m->next = s->next;
            gui_dsp_free(s);
        } else if (s->value == m->value) {
            m->end = s->end;
            m->next = s->next;
            gui_dsp_free(s);
        } else if (s->start <= m->end) {
            s->start = m->end + 1;
            return;
        } else {
            if (moved)
                return;
            moved = true;
            m = s;
        }
    }
}

void dbg_range_set(dbg_range **list, uint32_t start, uint32_t end, uint32_t limit, uint32_t value)
{
    if (end < start) {
        dbg_range_set(list, start, limit, limit, value);
        dbg_range_set(list, 0, end, limit, value);
        return;
    }
    if (!*list) {
        *list = range_node_new(0, 0, limit, nullptr);
        if (!*list)
            return;
    }
    dbg_range *prev = nullptr;
    dbg_range *n = *list;
    while (n && n->end < start) {
        prev = n;
        n = n->next;
    }
    if (!n)
        return;  // start beyond the list's limit: nothing to set
    // A range beyond the limit is cut at the last node's end.
    dbg_range *last = n;
    while (last->next)
        last = last->next;
    if (end > last->end)
        end = last->end;

    dbg_range *merge_from;
    if (n->value == value) {
        if (n->end >= end)
            return;
        n->end = end;
        merge_from = n;
    } else {
        // Allocate first, so that a failure leaves the list untouched.
        dbg_range *tail = n->next;
        dbg_range *split = nullptr;
        if (end < n->end) {
            split = range_node_new(n->value, end + 1, n->end, n->next);
            if (!split)
                return;
            tail = split;
        }
        dbg_range *node;
        if (n->start < start) {
            node = range_node_new(value, start, end, tail);
            if (!node) {
                gui_dsp_free(split);
                return;
            }
            n->end = start - 1;
            n->next = node;
            merge_from = n;
        } else {
            node = n;
            merge_from = prev ? prev : n;
        }
        node->value = value;
        node->start = start;
        node->end = end;
        node->next = tail;
    }
    range_merge(merge_from);
}

uint32_t dbg_range_get(const dbg_range *list, uint32_t address)
{
    for (const dbg_range *n = list; n; n = n->next)
        if (n->end >= address)
            return n->value;
    return 0;
}

void dbg_range_free(dbg_range **list)
{
    dbg_range *n = *list;
    while (n) {
        dbg_range *next = n->next;
        gui_dsp_free(n);
        n = next;
    }
    *list = nullptr;
}

void dbg_region_display_free(dbg_region_display *rd)
{
    dbg_range_free(&rd->modes);
    dbg_range_free(&rd->shown);
    dbg_range_free(&rd->formats);
    dbg_range_free(&rd->in_tags);
    dbg_range_free(&rd->out_tags);
    rd->writes = {};
    rd->reads = {};
}

uint32_t dbg_ring_address(const dbg_access_ring *ring, int age)
{
    int i = ((ring->newest - age) % dbg_ring_size + dbg_ring_size) % dbg_ring_size;
    return ring->addr[i];
}

static int name_order(unsigned char a, unsigned char b)
{
    a = static_cast<unsigned char>(tolower(a));
    b = static_cast<unsigned char>(tolower(b));
    return a < b ? -1 : a > b ? 1 : 0;
}

int dbg_strcasecmp(const char *a, const char *b)
{
    for (;; a++, b++) {
        int d = name_order(static_cast<unsigned char>(*a), static_cast<unsigned char>(*b));
        if (d || !*a)
            return d;
    }
}

int dbg_strncasecmp(const char *a, const char *b, int n)
{
    for (int i = 0; i < n; i++, a++, b++) {
        int d = name_order(static_cast<unsigned char>(*a), static_cast<unsigned char>(*b));
        if (d || !*a)
            return d;
    }
    return 0;
}
