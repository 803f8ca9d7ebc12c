// Iteration over a profile tree between two keys, and the walks.
//
// The iterator keeps the path from the root to the next element on its
// stack.  An entry is pending while its node's element is still to come
// (its left part is done) and done once the element was returned or lies
// before the low key.  The stack is sized by the tree's height when the
// iteration starts, so it never overflows.
#include "profiler/prof_tree.h"

#include "kernel/mem_store.h"
#include "profiler/prof_trap.h"

namespace {

enum iter_state : int32_t { iter_pending = 1, iter_done = 2 };

void push(prof_iter *it, int32_t state, prof_node *n)
{
    it->top = it->top ? it->top + 1 : it->stack;
    *it->top = prof_iter_entry{.state = state, .node = n};
}

void pop(prof_iter *it)
{
    it->top = it->top == it->stack ? nullptr : it->top - 1;
}

void push_left_path(prof_iter *it, prof_node *n)
{
    for (; n; n = n->left)
        push(it, iter_pending, n);
}

int walk(const prof_node *n, prof_walk_fn fn, int order)
{
    if (!n)
        return 0;
    int r = 0;
    switch (order) {
    case 0:
        walk(n->left, fn, order);
        r = fn(n->data);
        walk(n->right, fn, order);
        return r;
    case 1:
        walk(n->right, fn, order);
        r = fn(n->data);
        walk(n->left, fn, order);
        return r;
    case 2:
        r = fn(n->data);
        walk(n->left, fn, order);
        walk(n->right, fn, order);
        return r;
    case 3:
        r = fn(n->data);
        walk(n->right, fn, order);
        walk(n->left, fn, order);
        return r;
    case 4:
        walk(n->left, fn, order);
        walk(n->right, fn, order);
        return fn(n->data);
    default:
        walk(n->right, fn, order);
        walk(n->left, fn, order);
        return fn(n->data);
    }
}

} // namespace

prof_iter *prof_tree_iterate(const prof_tree *t, const void *low, const void *high)
{
    if (!t || !t->root)
        return nullptr;
    int32_t cap = t->root->height > 32 ? t->root->height : 32;
    auto *it = static_cast<prof_iter *>(
        prof_alloc(sizeof(prof_iter) + sizeof(prof_iter_entry) * size_t(cap)));
    it->tree = t;
    it->high = high;
    it->capacity = cap;
    it->top = nullptr;
    prof_cmp_fn cmp = prof_cmp[t->order];
    // Nodes before the low key are passed on the right and are done; the
    // others are passed on the left and are still to come.
    for (prof_node *n = t->root; n;) {
        if (low && cmp(n->data, low) == cmp_key_after) {
            push(it, iter_done, n);
            n = n->right;
        } else {
            push(it, iter_pending, n);
            n = n->left;
        }
    }
    while (it->top && it->top->state == iter_done)
        pop(it);
    if (!it->top) {
        dsp_free(it);
        return nullptr;
    }
    return it;
}

void *prof_tree_iterate(prof_iter *it)
{
    if (!it)
        return nullptr;
    while (it->top && it->top->state == iter_done)
        pop(it);
    if (!it->top) {
        dsp_free(it);
        return nullptr;
    }
    prof_node *n = it->top->node;
    it->top->state = iter_done;
    push_left_path(it, n->right);
    if (it->high && prof_cmp[it->tree->order](n->data, it->high) == cmp_key_before) {
        dsp_free(it);
        return nullptr;
    }
    return n->data;
}

int prof_tree_walk(const prof_tree *t, prof_walk_fn fn, int order, int framing)
{
    int r = 0;
    if (framing == 1 || framing == 3)
        r = fn(nullptr);
    if (t && t->root)
        r = walk(t->root, fn, order);
    if (framing == 2 || framing == 3)
        r = fn(nullptr);
    return r;
}
