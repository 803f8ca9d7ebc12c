// Expression-tree nodes: making them during a parse, the parse's node
// list and deferred list, and freeing trees.  Every node of a parse is on
// the node list, so a failed parse frees each node once from the list
// alone; a successful one leaves the tree to its caller and frees only
// the nodes that reductions consumed (the deferred list).
#include <cstring>

#include "cdb/cdb_parse.h"
#include "cdb/cdb_util.h"
#include "cdb/cdb_value.h"

namespace {

struct node_vec {
    cdb_node **items;
    int count;
    int cap;
};

node_vec node_list;
node_vec deferred_nodes;

int vec_push(node_vec *v, cdb_node *n) {
    if (v->count == v->cap) {
        int cap = v->cap ? v->cap * 2 : 64;
        auto *items = static_cast<cdb_node **>(cdb_realloc(v->items, sizeof(cdb_node *) * size_t(cap)));
        if (!items) return 0;
        v->items = items;
        v->cap = cap;
    }
    v->items[v->count++] = n;
    return 1;
}

void vec_release(node_vec *v) {
    cdb_free(v->items);
    *v = {};
}

// Frees a node's own records: its value, its argument links, itself.
void free_node_only(cdb_node *n) {
    cdb_free(n->value);
    cdb_free_arg_links(n->args);
    cdb_free(n);
}

} // namespace

cdb_node *cdb_new_node() {
    auto *n = static_cast<cdb_node *>(cdb_alloc(sizeof(cdb_node)));
    if (!n) return nullptr;
    auto *v = static_cast<cdb_value *>(cdb_alloc(sizeof(cdb_value)));
    if (!v) {
        cdb_free(n);
        return nullptr;
    }
    memset(n, 0, sizeof *n);
    memset(v, 0, sizeof *v);
    n->value = v;
    if (!vec_push(&node_list, n)) {
        free_node_only(n);
        return nullptr;
    }
    return n;
}

cdb_arg_link *cdb_add_arg(cdb_arg_link *list, cdb_node *arg) {
    auto *l = static_cast<cdb_arg_link *>(cdb_alloc(sizeof(cdb_arg_link)));
    if (!l) return nullptr;
    l->arg = arg;
    l->next = list;
    return l;
}

cdb_arg_link *cdb_new_arg_list(cdb_node *arg) {
    return cdb_add_arg(nullptr, arg);
}

void cdb_free_arg_links(cdb_arg_link *list) {
    while (list) {
        cdb_arg_link *next = list->next;
        cdb_free(list);
        list = next;
    }
}

int cdb_push_arg(cdb_node *callee, cdb_node *arg) {
    cdb_arg_link *l = cdb_add_arg(callee->args, arg);
    if (!l) return 0;
    callee->args = l;
    return 1;
}

int cdb_defer_node(cdb_node *node) {
    return vec_push(&deferred_nodes, node);
}

void cdb_nodes_parse_failed() {
    for (int i = 0; i < node_list.count; i++)
        free_node_only(node_list.items[i]);
    vec_release(&node_list);
    vec_release(&deferred_nodes);
}

void cdb_nodes_parse_done() {
    for (int i = 0; i < deferred_nodes.count; i++)
        free_node_only(deferred_nodes.items[i]);
    vec_release(&node_list);
    vec_release(&deferred_nodes);
}

int cdb_node_list_count() {
    return node_list.count;
}
int cdb_deferred_count() {
    return deferred_nodes.count;
}

void cdb_free_tree(cdb_node *tree) {
    if (!tree) return;
    cdb_free_tree(tree->left);
    cdb_free_tree(tree->mid);
    cdb_free_tree(tree->right);
    cdb_free(tree->value);
    for (cdb_arg_link *l = tree->args; l;) {
        cdb_arg_link *next = l->next;
        cdb_free_tree(l->arg);
        cdb_free(l);
        l = next;
    }
    cdb_free(tree);
}
