// The evaluation walk over an expression tree, on an explicit node stack.
//
// Pending nodes are operator nodes whose `done` flag is not set.  The walk
// pops a node, skips operands that a short-circuit or sizeof leaves out
// (by setting their flags), descends into the first pending operand with
// the node pushed under it, and applies the node once all are done.  A
// call node pushes its pending arguments first (the list holds the last
// argument first, so the first ends on top) and suspends the walk once
// applied; resuming pops it and goes on with its parent.
//
// The stack never wraps: a push onto a full stack fails the evaluation.
#include "cdb/cdb_eval.h"

#include "cdb/cdb_ops.h"
#include "cdb/cdb_util.h"

namespace {

cdb_eval_context own_context;
cdb_eval_context *ctx = &own_context;

bool pending(const cdb_node *n) {
    return n && n->op != cdb_op_leaf && n->done != 1;
}

int apply(cdb_node *n) {
    return ctx->apply ? ctx->apply(n) : cdb_apply_node(n);
}

void mark(cdb_node *n) {
    if (!n) return;
    if (n->op == cdb_op_leaf) {
        n->done = 1;
        return;
    }
    mark(n->left);
    mark(n->mid);
    mark(n->right);
    if (n->mid)
        for (cdb_arg_link *l = n->mid->args; l; l = l->next)
            mark(l->arg);
    n->done = 0;
}

// Skips the operands that the node's operator does not evaluate.
void short_circuit(cdb_node *n) {
    if (n->left && n->left->done == 1) {
        switch (n->op) {
        case cdb_op_log_and:
            if (cdb_value_is_zero(n->left->value) == 1 && n->right) n->right->done = 1;
            break;
        case cdb_op_log_or:
            if (cdb_value_is_zero(n->left->value) == 0 && n->right) n->right->done = 1;
            break;
        case cdb_op_conditional:
            if (cdb_value_is_zero(n->left->value) == 0) {
                if (n->right) n->right->done = 1;
            } else if (n->mid) {
                n->mid->done = 1;
            }
            break;
        default:
            break;
        }
    } else if (n->op == cdb_op_sizeof && n->mid) {
        n->mid->done = 1;
    }
}

} // namespace

cdb_eval_context *cdb_use_eval_context(cdb_eval_context *c) {
    cdb_eval_context *previous = ctx;
    ctx = c ? c : &own_context;
    return previous;
}

int cdb_push_node(cdb_node *node) {
    if (ctx->count >= cdb_node_stack_size) {
        cdb_internal_error(cdb_module_eval, __LINE__);
        return 0;
    }
    ctx->nodes[ctx->count++] = node;
    return 1;
}

cdb_node *cdb_pop_node() {
    return ctx->count > 0 ? ctx->nodes[--ctx->count] : nullptr;
}

void cdb_clear_node_stack() {
    ctx->count = 0;
}

void cdb_mark_tree(cdb_node *node) {
    mark(node);
}

int cdb_eval_tree(cdb_node *root) {
    cdb_mark_tree(root);
    cdb_clear_node_stack();
    if (!root || !cdb_push_node(root)) return cdb_eval_failed;
    if (root->op == cdb_op_leaf) return cdb_eval_done;
    return cdb_eval_loop();
}

int cdb_eval_aside(cdb_node *root, cdb_node **result) {
    static cdb_eval_context aside;
    cdb_eval_context *previous = cdb_use_eval_context(&aside);
    int status = cdb_eval_tree(root);
    if (status == cdb_eval_suspended) status = cdb_eval_failed;
    *result = status == cdb_eval_done ? cdb_pop_node() : nullptr;
    cdb_clear_node_stack();
    cdb_use_eval_context(previous);
    return status;
}

int cdb_resume_eval() {
    return cdb_eval_loop();
}

int cdb_eval_loop() {
    cdb_node *cur = cdb_pop_node();
    if (!cur) return cdb_eval_failed;
    // A call node whose target call has returned: go on with its parent.
    if (cur->op != cdb_op_leaf && cur->done == 1) {
        cdb_node *parent = cdb_pop_node();
        if (!parent) return cdb_push_node(cur) ? cdb_eval_done : cdb_eval_failed;
        cur = parent;
    }
    for (;;) {
        if (!cur) return cdb_eval_failed;
        // A call evaluates its pending arguments first, in source order.
        while (cur->op == cdb_op_call) {
            if (!cdb_push_node(cur)) return cdb_eval_failed;
            if (cur->mid)
                for (cdb_arg_link *l = cur->mid->args; l; l = l->next)
                    if (pending(l->arg) && !cdb_push_node(l->arg)) return cdb_eval_failed;
            cdb_node *next = cdb_pop_node();
            if (next == cur) break;
            cur = next;
        }
        short_circuit(cur);
        cdb_node *child = pending(cur->left) ? cur->left : pending(cur->mid) ? cur->mid
                                                         : pending(cur->right) ? cur->right
                                                                               : nullptr;
        if (child) {
            if (!cdb_push_node(cur)) return cdb_eval_failed;
            cur = child;
            continue;
        }
        int ok = apply(cur);
        cur->done = 1;
        if (!ok) return cdb_eval_failed;
        if (cur->op == cdb_op_call) return cdb_push_node(cur) ? cdb_eval_suspended : cdb_eval_failed;
        cdb_node *next = cdb_pop_node();
        if (!next) return cdb_push_node(cur) ? cdb_eval_done : cdb_eval_failed;
        if (next->op != cdb_op_leaf && next->done == 1) {
            cdb_node *after = cdb_pop_node();
            if (!after) return cdb_push_node(next) ? cdb_eval_done : cdb_eval_failed;
            next = after;
        }
        cur = next;
    }
}

int cdb_apply_node(cdb_node *node) {
    if (node->op == cdb_op_lvalue_ref) return cdb_lvalue_ref_apply(node);
    if (node->left && node->mid)
        return cdb_conditional_op(node, &node->mid, &node->right, node, cdb_evaluate_mode);
    if (node->left) return cdb_binary_op(&node->left, &node->right, node->op, node, cdb_evaluate_mode);
    if (node->mid) return cdb_unary_op(&node->mid, node->op, node, cdb_evaluate_mode);
    return 0;
}
