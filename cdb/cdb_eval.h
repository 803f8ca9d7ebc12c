// The C expression evaluator: the walk over a parsed tree, its node
// stack, suspension on calls of target functions, the operator dispatch
// that serves both the parser's checks and the walk, and the truth test.
//
// The walk does not recurse: the pending nodes stay on the node stack, so
// an evaluation can stop at a target call (status 2), let the device run
// the function, and go on from the same stack when the call has returned.
//
//   status 0  failed (messages given)
//   status 1  done: the root is on top of the node stack, its value the
//             result (it may still designate a target object)
//   status 2  suspended: the call node is on top, its handler has started
//             the target call
//
// Order: each operator's operands left, mid, right, every subtree before
// the next; a call's arguments in source order, then the callee, then the
// call.  The right operand of && (left zero) and || (left not zero), the
// part of ?: that the condition does not choose, and the operand of
// sizeof are never evaluated.
#pragma once

#include <cstdint>

#include "cdb/cdb_value.h"

enum cdb_eval_status : int {
    cdb_eval_failed = 0,
    cdb_eval_done = 1,
    cdb_eval_suspended = 2,
};

// The mode passed to every operator handler.
enum cdb_eval_mode : int {
    cdb_check_mode = 0,    // at parse time: types, conversions, messages
    cdb_evaluate_mode = 1, // in the walk: values, target reads and writes
};

// The node stack holds at most this many nodes; a push beyond it fails
// the evaluation with an internal-error report.
constexpr int cdb_node_stack_size = 1024;

// The whole state of an evaluation in progress.  The debugger has one of
// its own; a caller that must not disturb a suspended evaluation (or a
// test) can make another current for a while.
struct cdb_eval_context {
    cdb_node *nodes[cdb_node_stack_size];
    int count;
    // Runs one operator node in evaluate mode; null: cdb_apply_node.
    int (*apply)(cdb_node *node);
};
// Makes ctx the current context (null: the debugger's own); gives the
// one that was current.
cdb_eval_context *cdb_use_eval_context(cdb_eval_context *ctx);

int cdb_eval_tree(cdb_node *root);
// Evaluates a tree that holds no call (a breakpoint condition, a watch,
// `type`) on a node stack of its own, so that an evaluation suspended on a
// target call keeps its stack.  Status 1 puts the root in *result (null
// otherwise); a suspension counts as a failure.
int cdb_eval_aside(cdb_node *root, cdb_node **result);
// Goes on after a target call has returned and its call node, on top of
// the stack, holds the result; 0 with an empty stack.
int cdb_resume_eval();
int cdb_eval_loop();
void cdb_mark_tree(cdb_node *node);

// 1 done, 0 when the stack is full (after an internal-error report).
int cdb_push_node(cdb_node *node);
cdb_node *cdb_pop_node();
void cdb_clear_node_stack();

// Runs the handler of one operator node in evaluate mode, chosen by the
// node's shape: 1 success, 0 failure.
int cdb_apply_node(cdb_node *node);

// The operator dispatch.  A slot is the node's own child reference, so
// that a check can put a conversion node in the operand's place.
int cdb_unary_op(cdb_node **operand, int32_t op, cdb_node *result, int mode);
int cdb_binary_op(cdb_node **left, cdb_node **right, int32_t op, cdb_node *result, int mode);
// `node`'s left is the condition.
int cdb_conditional_op(cdb_node *node, cdb_node **then_part, cdb_node **else_part, cdb_node *result,
                       int mode);

// Array and function operands decay to pointers (check mode): the slot
// receives a decay node (op 328 or 329) over the operand.  0 when memory
// runs out.
int cdb_decay_operand(cdb_node **slot);
int cdb_array_decay_op(cdb_node **operand, int32_t op, cdb_node *node, int mode);
int cdb_function_decay_op(cdb_node **operand, int32_t op, cdb_node *node, int mode);
// The address of an array or function object in a value's words 0 and 1.
int cdb_array_address(const cdb_value *object, cdb_value *result);
int cdb_function_address(const cdb_value *object, cdb_value *result);

// 1 when the value (fetched first) is zero by its type; 0 when it is not
// zero or cannot be read.
int cdb_value_is_zero(cdb_value *value);
// The breakpoint condition's test: the value is a pointer or arithmetic
// and not zero.
int cdb_node_is_true(const cdb_node *node);
// True when the tree holds a call of a target function.
bool cdb_tree_has_call(const cdb_node *tree);
