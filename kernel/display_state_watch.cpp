// Watch list operations: numbering, lookup, ordered insertion and removal.
#include "kernel/display_state_watch.h"

#include "fe/fe_output.h"

// Works on singly linked lists in ascending number order, which insertion keeps and the
// free-number search relies on. A list owns its entries: deleting or clearing frees them along
// with their parsed expressions.
void (*dbg_watch_free_tree)(cdb_node *tree);

static void watch_entry_free(watch_entry *e)
{
    if (e->cexpr && dbg_watch_free_tree)
        dbg_watch_free_tree(e->cexpr);
    gui_dsp_free(e);
}

int dbg_watch_free_number(const watch_list *list)
{
    int last = 0;
    // Stops at the first gap: 1, 2, 4 leaves last at 2 and yields 3, and an empty list yields 1.
    for (const watch_entry *e = list->next; e && e->number <= last + 1; e = e->next)
        last = e->number;
    return last + 1;
}

watch_entry *dbg_watch_find(const watch_list *list, int number)
{
    for (watch_entry *e = list->next; e; e = e->next)
        if (e->number == number)
            return e;
    return nullptr;
}

void dbg_watch_insert(watch_list *list, watch_entry *entry)
{
    watch_entry *after = nullptr;
    // Passing equal numbers puts a duplicate behind the earlier one, which lookup and deletion
    // then meet first.
    for (watch_entry *e = list->next; e && e->number <= entry->number; e = e->next)
        after = e;
    if (after) {
        entry->next = after->next;
        after->next = entry;
    } else {
        entry->next = list->next;
        list->next = entry;
    }
}

void *dbg_watch_delete(watch_list *list, int number)
{
    watch_entry **link = &list->next;
    for (watch_entry *e = *link; e; link = &e->next, e = *link) {
        if (e->number == number) {
            *link = e->next;
            watch_entry_free(e);
            return nullptr;
        }
    }
    return list;
}

void dbg_watch_clear(watch_list *list)
{
    watch_entry *e = list->next;
    while (e) {
        // Read before the entry is freed.
        watch_entry *next = e->next;
        watch_entry_free(e);
        e = next;
    }
    list->next = nullptr;
}
