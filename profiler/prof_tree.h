// The profile's containers: height-balanced binary search trees whose
// order is an index into a fixed table of comparison functions, so a tree
// can be re-sorted in place under another order.  Nodes and headers live
// in the profile's arena, or (while the profile is being saved) on the
// heap, where prof_tree_free releases them.
//
// A comparison function is called with (element, key) and answers where
// the key orders against the element.
#pragma once

#include <cstdint>
#include <vector>

struct prof_node {
    int32_t height; // a leaf has 1, an absent child counts 0
    prof_node *left;
    void *data;
    prof_node *right;
};

struct prof_tree {
    prof_node *root; // null when empty
    int32_t count;
    int32_t order; // index into prof_cmp
};

enum prof_cmp_result { cmp_key_before = 0, cmp_equal = 1, cmp_key_after = 2 };
using prof_cmp_fn = int (*)(const void *element, const void *key);

// The orders of the comparison table.
enum prof_order : int32_t {
    order_loc = 0,          // address records: space class, address
    order_insn_addr = 1,    // instruction records: address
    order_insn_line = 2,    // instruction records: file, line, address
    order_insn_seq = 3,     // instruction records: creation number, address
    order_sym = 4,          // symbols: name, kind, section, value
    order_sym_addr = 5,     // symbols: code labels last, by address
    order_sub_id = 6,       // subroutines: id
    order_sub_total = 7,    // subroutines: inclusive cycles, descending
    order_sub_own = 8,      // subroutines: own cycles, descending
    order_sub_name = 9,     // subroutines: name without regard to case
    order_edge = 10,        // call edges: partner
    order_edge_name = 11,   // call edges: partner's name
    order_pair = 12,        // pairs of words
    prof_order_count = 13,
};
extern const prof_cmp_fn prof_cmp[prof_order_count];

// An iteration in ascending order between two keys.
struct prof_iter_entry {
    int32_t state; // iter_pending: return the element next; iter_done: pop
    prof_node *node;
};
struct prof_iter {
    prof_iter_entry *top; // null while empty
    const prof_tree *tree;
    const void *high; // upper bound key, or null
    int32_t capacity;
    prof_iter_entry stack[]; // the path to the next element
};

prof_tree *prof_tree_create(int32_t order);
// Inserts the element; with `duplicates` 0 an equal element already there
// leaves the tree unchanged, with 1 the new element goes before all equal
// ones.  Returns the root.
prof_node *prof_tree_insert(prof_tree *tree, void *element, int duplicates);
// Removes the first element equal to the key.  Mode 0 keeps the unlinked
// node as the spare node for the next insertion; mode 1 frees element and
// node, mode 2 the node only (heap trees).  Returns the element (after mode
// 1 only as a sign that one was removed), or null when none matched.
enum prof_remove_mode { remove_keep = 0, remove_free_both = 1, remove_free_node = 2 };
void *prof_tree_remove(prof_tree *tree, const void *key, int mode);
// Mode 1: the equal element or null; mode 0: equal, else the greatest
// element before the key; mode 2: equal, else the least element after it.
enum prof_find_mode { find_floor = 0, find_exact = 1, find_ceiling = 2 };
void *prof_tree_find(const prof_tree *tree, const void *key, int mode);
// Starts an iteration from the least element not before `low` (null: the
// least) up to the last element not after `high` (null: no limit); null
// when there is nothing to return.  The next form returns the elements one
// by one and frees the iterator when it returns null; a caller that stops
// early frees it with dsp_free.
prof_iter *prof_tree_iterate(const prof_tree *tree, const void *low, const void *high);
void *prof_tree_iterate(prof_iter *iter);
// Calls fn for every element: order 0 in-order ascending, 1 descending, 2
// and 3 pre-order (left or right first), 4 and 5 post-order (left or right
// first).  Framing 1 or 3 calls fn(null) first, 2 or 3 calls it last.
// Returns the result of that last call with framing 2 or 3, else the
// result of the root's call (the last one of a post-order walk).
using prof_walk_fn = int (*)(void *element);
int prof_tree_walk(const prof_tree *tree, prof_walk_fn fn, int order, int framing);
// Re-sorts under a new order: in place (no memory taken) or into a new tree
// (the old one unchanged).  Returns the re-sorted tree.
prof_tree *prof_tree_rekey(prof_tree *tree, int32_t order, int in_place);
int32_t prof_tree_count(const prof_tree *tree);
// Frees a heap tree's nodes (mode 1 also its elements) and header.
void prof_tree_free(prof_tree *tree, int mode);
// Forgets the spare node (the arena it came from is going).
void prof_tree_drop_spare();

// The elements of a tree in its order.
template <typename T> std::vector<T *> prof_tree_elements(const prof_tree *tree)
{
    std::vector<T *> v;
    for (prof_iter *it = prof_tree_iterate(tree, nullptr, nullptr); it;) {
        void *e = prof_tree_iterate(it);
        if (!e)
            break;
        v.push_back(static_cast<T *>(e));
    }
    return v;
}
