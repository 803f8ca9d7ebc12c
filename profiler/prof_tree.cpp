// Height-balanced trees of the profile (see prof_tree.h): insertion,
// removal, search, re-sorting and freeing.
//
// Rebalancing rebuilds a node and its taller child from the in-order
// sequence L x M y R (x before y, L, M and R the subtrees around them):
//
//        y              x                M            y              x
//       / \            / \             /   \         / \            / \  .
//      x   R    or    L   y    ->     x     y   or  x   R    or    L   y
//     / \                / \         / \   / \     / \                / \  .
//    L   M              M   R       L  Ml Mr  R   L   M              M   R
//
// M on top when it is higher than both L and R; else y on top when L is
// lower than R; else x on top.  In-order sequence, and so the place of
// equal elements, stays as it was.
#include "profiler/prof_tree.h"

#include "kernel/mem_store.h"
#include "profiler/prof_data.h"
#include "profiler/prof_trap.h"

namespace {

// The node left by the last removal in mode 0, and whether it came from
// the heap (while saving) or from the arena.
prof_node *spare_node;
bool spare_on_heap;

int height(const prof_node *n)
{
    return n ? n->height : 0;
}

void fix_height(prof_node *n)
{
    int l = height(n->left), r = height(n->right);
    n->height = (l > r ? l : r) + 1;
}

bool saving()
{
    return prof_profile && prof_profile->saving;
}

void *tree_memory(size_t size)
{
    if (saving() || !prof_profile)
        return prof_alloc(size);
    return prof_arena_alloc(&prof_profile->arena, size);
}

void keep_spare(prof_node *n, bool on_heap)
{
    if (spare_node && spare_on_heap)
        dsp_free(spare_node);
    spare_node = n;
    spare_on_heap = on_heap;
}

prof_node *new_node(void *element)
{
    bool heap = saving() || !prof_profile;
    prof_node *n;
    if (spare_node && spare_on_heap == heap) {
        n = spare_node;
        spare_node = nullptr;
    } else {
        n = static_cast<prof_node *>(tree_memory(sizeof(prof_node)));
    }
    *n = prof_node{.height = 1, .left = nullptr, .data = element, .right = nullptr};
    return n;
}

prof_node *rebuild(prof_node *x, prof_node *y, prof_node *L, prof_node *M, prof_node *R)
{
    int hl = height(L), hm = height(M), hr = height(R);
    if (hm > hl && hm > hr) {
        prof_node *m = M;
        x->left = L;
        x->right = m->left;
        y->left = m->right;
        y->right = R;
        m->left = x;
        m->right = y;
        fix_height(x);
        fix_height(y);
        fix_height(m);
        return m;
    }
    x->left = L;
    x->right = M;
    y->right = R;
    if (hl < hr) {
        y->left = x;
        fix_height(x);
        fix_height(y);
        return y;
    }
    y->left = M;
    x->right = y;
    fix_height(y);
    fix_height(x);
    return x;
}

// The subtree at n with its heights brought up to date and its balance
// restored.
prof_node *balance(prof_node *n)
{
    int l = height(n->left), r = height(n->right);
    if (l > r + 1) {
        prof_node *x = n->left;
        return rebuild(x, n, x->left, x->right, n->right);
    }
    if (r > l + 1) {
        prof_node *y = n->right;
        return rebuild(n, y, n->left, y->left, y->right);
    }
    n->height = (l > r ? l : r) + 1;
    return n;
}

prof_node *insert_at(prof_node *n, prof_node *fresh, prof_cmp_fn cmp, int duplicates,
                     bool *equal_found)
{
    if (!n)
        return fresh;
    int c = cmp(n->data, fresh->data);
    if (c == cmp_equal && !duplicates) {
        *equal_found = true;
        return n;
    }
    if (c == cmp_key_after)
        n->right = insert_at(n->right, fresh, cmp, duplicates, equal_found);
    else
        n->left = insert_at(n->left, fresh, cmp, duplicates, equal_found);
    return *equal_found ? n : balance(n);
}

// Unlinks the rightmost node of the subtree into *out; returns the rest.
prof_node *unlink_last(prof_node *n, prof_node **out)
{
    if (!n->right) {
        *out = n;
        return n->left;
    }
    n->right = unlink_last(n->right, out);
    return balance(n);
}

prof_node *unlink_first(prof_node *n, prof_node **out)
{
    if (!n->left) {
        *out = n;
        return n->right;
    }
    n->left = unlink_first(n->left, out);
    return balance(n);
}

// Removes the first node equal to the key below n: *element gets its
// element, *gone the node that left the tree.
prof_node *remove_at(prof_node *n, const void *key, prof_cmp_fn cmp, void **element,
                     prof_node **gone)
{
    if (!n)
        return nullptr;
    int c = cmp(n->data, key);
    if (c == cmp_key_before) {
        n->left = remove_at(n->left, key, cmp, element, gone);
    } else if (c == cmp_key_after) {
        n->right = remove_at(n->right, key, cmp, element, gone);
    } else {
        *element = n->data;
        if (!n->left && !n->right) {
            *gone = n;
            return nullptr;
        }
        // The in-order neighbour's element takes the node's place.
        prof_node *nb;
        if (n->left)
            n->left = unlink_last(n->left, &nb);
        else
            n->right = unlink_first(n->right, &nb);
        n->data = nb->data;
        *gone = nb;
    }
    return *gone ? balance(n) : n;
}

void free_nodes(prof_node *n, int mode)
{
    // The height bounds the recursion.
    if (!n)
        return;
    free_nodes(n->left, mode);
    free_nodes(n->right, mode);
    if (mode == 1)
        dsp_free(n->data);
    dsp_free(n);
}

} // namespace

prof_tree *prof_tree_create(int32_t order)
{
    auto *t = static_cast<prof_tree *>(tree_memory(sizeof(prof_tree)));
    *t = prof_tree{.root = nullptr, .count = 0, .order = order};
    return t;
}

prof_node *prof_tree_insert(prof_tree *t, void *element, int duplicates)
{
    prof_cmp_fn cmp = prof_cmp[t->order];
    if (!duplicates && t->root && prof_tree_find(t, element, find_exact))
        return t->root;
    prof_node *fresh = new_node(element);
    bool equal_found = false;
    t->root = insert_at(t->root, fresh, cmp, duplicates, &equal_found);
    t->count++;
    return t->root;
}

void *prof_tree_remove(prof_tree *t, const void *key, int mode)
{
    if (!t)
        return nullptr;
    void *element = nullptr;
    prof_node *gone = nullptr;
    t->root = remove_at(t->root, key, prof_cmp[t->order], &element, &gone);
    if (!gone)
        return nullptr;
    t->count--;
    switch (mode) {
    case remove_keep:
        keep_spare(gone, saving() || !prof_profile);
        break;
    case remove_free_both:
        dsp_free(element);
        dsp_free(gone);
        break;
    default:
        dsp_free(gone);
        break;
    }
    return element;
}

void *prof_tree_find(const prof_tree *t, const void *key, int mode)
{
    if (!t)
        return nullptr;
    prof_cmp_fn cmp = prof_cmp[t->order];
    void *floor = nullptr, *ceiling = nullptr;
    for (prof_node *n = t->root; n;) {
        int c = cmp(n->data, key);
        if (c == cmp_equal)
            return n->data;
        if (c == cmp_key_before) {
            ceiling = n->data;
            n = n->left;
        } else {
            floor = n->data;
            n = n->right;
        }
    }
    return mode == find_floor ? floor : mode == find_ceiling ? ceiling : nullptr;
}

prof_tree *prof_tree_rekey(prof_tree *t, int32_t order, int in_place)
{
    if (!in_place) {
        prof_tree *n = prof_tree_create(order);
        for (prof_iter *it = prof_tree_iterate(t, nullptr, nullptr); it;) {
            void *e = prof_tree_iterate(it);
            if (!e)
                break;
            prof_tree_insert(n, e, 1);
        }
        return n;
    }
    // Every node is taken from the old shape after its children and goes
    // back in through the spare slot: no memory is taken.
    prof_node *old = t->root;
    t->root = nullptr;
    t->count = 0;
    t->order = order;
    if (!old)
        return t;
    bool heap = saving() || !prof_profile;
    int cap = old->height + 1;
    prof_node *stack_small[64];
    prof_node **stack = cap <= 64 ? stack_small : static_cast<prof_node **>(prof_alloc(sizeof(prof_node *) * size_t(cap)));
    // Post-order: a node is reused once both its subtrees are done.
    prof_node *last = nullptr;
    int top = 0;
    prof_node *n = old;
    while (n || top > 0) {
        if (n) {
            stack[top++] = n;
            n = n->left;
            continue;
        }
        prof_node *peek = stack[top - 1];
        if (peek->right && last != peek->right) {
            n = peek->right;
            continue;
        }
        top--;
        last = peek;
        keep_spare(peek, heap);
        prof_tree_insert(t, peek->data, 1);
    }
    if (stack != stack_small)
        dsp_free(stack);
    return t;
}

int32_t prof_tree_count(const prof_tree *t)
{
    return t ? t->count : -1;
}

void prof_tree_free(prof_tree *t, int mode)
{
    if (!t)
        return;
    free_nodes(t->root, mode);
    dsp_free(t);
}

void prof_tree_drop_spare()
{
    if (spare_node && spare_on_heap)
        dsp_free(spare_node);
    spare_node = nullptr;
}
