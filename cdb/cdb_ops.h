// The operator handlers that the dispatch of the evaluator calls, in check
// mode when the parser makes a node and in evaluate mode when the walk
// reaches it.  Each gives 1 on success and 0 after its message.
//
// Check-mode conventions, so that a parsed tree is ready for the walk:
// the node takes its type, tag and dimensions from the operand that gives
// the result its type, with storage class 0 and lvalue 0 (cdb_copy_type);
// a result that designates an object has lvalue 1 and storage class 2; a
// conversion goes into the operand's slot as a cast or decay node whose
// operand is the node that the slot held.
#pragma once

#include <cstdint>

#include "cdb/cdb_value.h"

using cdb_unary_handler = int (*)(cdb_node **operand, int32_t op, cdb_node *node, int mode);
using cdb_binary_handler = int (*)(cdb_node **left, cdb_node **right, int32_t op, cdb_node *node, int mode);

// Type, tag and dimensions of `from`; storage class 0, not an lvalue.
void cdb_copy_type(cdb_value *to, const cdb_value *from);

// Casts and sizeof.
int cdb_cast_op(cdb_node **type_leaf, cdb_node **operand, int32_t op, cdb_node *node, int mode);
int cdb_sizeof_op(cdb_node **operand, int32_t op, cdb_node *node, int mode);

// Binary operators.
int cdb_mul_div_op(cdb_node **left, cdb_node **right, int32_t op, cdb_node *node, int mode);
int cdb_add_op(cdb_node **left, cdb_node **right, int32_t op, cdb_node *node, int mode);
int cdb_sub_op(cdb_node **left, cdb_node **right, int32_t op, cdb_node *node, int mode);
int cdb_integral_op(cdb_node **left, cdb_node **right, int32_t op, cdb_node *node, int mode);
int cdb_relational_op(cdb_node **left, cdb_node **right, int32_t op, cdb_node *node, int mode);
int cdb_equality_op(cdb_node **left, cdb_node **right, int32_t op, cdb_node *node, int mode);
int cdb_logical_op(cdb_node **left, cdb_node **right, int32_t op, cdb_node *node, int mode);
int cdb_comma_op(cdb_node **left, cdb_node **right, int32_t op, cdb_node *node, int mode);

// Assignments.
int cdb_assign_op(cdb_node **left, cdb_node **right, int32_t op, cdb_node *node, int mode);
int cdb_mul_div_assign_op(cdb_node **left, cdb_node **right, int32_t op, cdb_node *node, int mode);
int cdb_integral_assign_op(cdb_node **left, cdb_node **right, int32_t op, cdb_node *node, int mode);
int cdb_add_assign_op(cdb_node **left, cdb_node **right, int32_t op, cdb_node *node, int mode);
int cdb_sub_assign_op(cdb_node **left, cdb_node **right, int32_t op, cdb_node *node, int mode);

// Unary operators.
int cdb_incdec_op(cdb_node **operand, int32_t op, cdb_node *node, int mode);
int cdb_address_op(cdb_node **operand, int32_t op, cdb_node *node, int mode);
int cdb_deref_op(cdb_node **operand, int32_t op, cdb_node *node, int mode);
int cdb_plus_op(cdb_node **operand, int32_t op, cdb_node *node, int mode);
int cdb_minus_op(cdb_node **operand, int32_t op, cdb_node *node, int mode);
int cdb_complement_op(cdb_node **operand, int32_t op, cdb_node *node, int mode);
int cdb_not_op(cdb_node **operand, int32_t op, cdb_node *node, int mode);

// Access: the view operator p # n, subscripts, members, calls.
int cdb_view_op(cdb_node **left, cdb_node **right, int32_t op, cdb_node *node, int mode);
int cdb_subscript_op(cdb_node **left, cdb_node **right, int32_t op, cdb_node *node, int mode);
// `.` and `->`: the parser builds these nodes itself, so check mode takes
// them as they are; evaluate mode locates the member.
int cdb_member_op(cdb_node **left, cdb_node **right, int32_t op, cdb_node *node, int mode);
int cdb_pointer_member_op(cdb_node **left, cdb_node **right, int32_t op, cdb_node *node, int mode);
// The call: check mode types it, evaluate mode starts the target call.
int cdb_call_node(cdb_node **callee, int32_t op, cdb_node *node, int mode);
// Starts a call of a target function; the walk then suspends.
int cdb_target_call(cdb_node *callee, cdb_node *call);

// The conditional operator's two modes (its dispatcher is
// cdb_conditional_op): the check types `node` from its parts; the value
// takes the words of the part that the condition chooses.
int cdb_conditional_check(cdb_node *node, cdb_node **then_part, cdb_node **else_part);
int cdb_conditional_value(cdb_value *condition, cdb_value *then_value, cdb_value *else_value,
                          cdb_value *result);
