// Watch entries and the operations on a watch list.  The device's list
// hangs from its dev_debug; every watch window keeps a list of its own.
// Lists are held in ascending number order.
#pragma once

#include <cstdint>

struct cdb_node;

constexpr int watch_text_max = 256;

// Value kinds of a watch.
enum watch_kind : int32_t {
    watch_c_expr = 0,
    watch_register = 1,
    watch_asm_expr = 2,
    watch_float = 3,
};

struct watch_entry {
    int32_t number;  // 1 to 255
    char text[watch_text_max];
    int32_t kind;      // watch_kind
    int32_t radix;     // b 0, d 1, f 2, h 3, u 4, or -1 for the default
    int32_t reserved[2];
    cdb_node *cexpr;   // parsed C expression, null unless kind is watch_c_expr
    int32_t scope[2];  // C debugger block and function when it was parsed
    watch_entry *next;
};

// The owner of a list: its `next` field is the list head (the list is
// addressed through a record whose first link is the head).
struct watch_list {
    watch_entry *next;
};

// Frees a parsed C expression; installed by the C debugger (null: nothing
// to free, no C expression was ever parsed).
extern void (*dbg_watch_free_tree)(cdb_node *tree);

// Lowest number not in use, counting up from 1.
int dbg_watch_free_number(const watch_list *list);
watch_entry *dbg_watch_find(const watch_list *list, int number);
// Links the entry in after the last entry whose number is not above its own.
void dbg_watch_insert(watch_list *list, watch_entry *entry);
// Unlinks and frees the first entry of the number: null when one was
// deleted, otherwise the list owner (non-null).
void *dbg_watch_delete(watch_list *list, int number);
void dbg_watch_clear(watch_list *list);
