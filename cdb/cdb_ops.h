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

// The operator's text in messages ("*", "<<=", "&&").
const char *cdb_op_text(int32_t op);

// Value workers of the operators: each fetches the operands that
// designate target objects, computes in the target's formats by the
// operands' (common) type and fills the result's words.  1 done, 0 after
// a message ("attempt to divide by 0", a failed read, an internal error).
int cdb_multiply(cdb_value *a, cdb_value *b, cdb_value *result);
int cdb_divide(cdb_value *a, cdb_value *b, cdb_value *result);
int cdb_modulus(cdb_value *a, cdb_value *b, cdb_value *result);
int cdb_bit_and(cdb_value *a, cdb_value *b, cdb_value *result);
int cdb_bit_xor(cdb_value *a, cdb_value *b, cdb_value *result);
int cdb_bit_or(cdb_value *a, cdb_value *b, cdb_value *result);
int cdb_shift_left(cdb_value *a, cdb_value *count, cdb_value *result);
int cdb_shift_right(cdb_value *a, cdb_value *count, cdb_value *result);
// Pointer plus or minus an integer (in elements of the pointed-to type),
// and the distance of two pointers in elements of the left's.
int cdb_pointer_offset(cdb_value *pointer, cdb_value *index, cdb_value *result);
int cdb_pointer_minus(cdb_value *pointer, cdb_value *index, cdb_value *result);
int cdb_pointer_difference(cdb_value *a, cdb_value *b, cdb_value *result);
// Comparisons: the result is the int 0 or 1.
int cdb_less(cdb_value *a, cdb_value *b, cdb_value *result);
int cdb_greater(cdb_value *a, cdb_value *b, cdb_value *result);
int cdb_less_equal(cdb_value *a, cdb_value *b, cdb_value *result);
int cdb_greater_equal(cdb_value *a, cdb_value *b, cdb_value *result);
int cdb_equal(cdb_value *a, cdb_value *b, cdb_value *result);
int cdb_not_equal(cdb_value *a, cdb_value *b, cdb_value *result);
int cdb_logical_and(cdb_value *a, cdb_value *b, cdb_value *result);
int cdb_logical_or(cdb_value *a, cdb_value *b, cdb_value *result);

// Assignment: the right value's words written into the object the left
// designates; the result holds what the object holds then.
int cdb_store_assigned(cdb_value *left, cdb_value *right, cdb_value *result);
// ++ and -- on an object: one element for a pointer, one unit of the
// lowest word for every other type (1.0 for floats).
int cdb_increment(cdb_value *v);
int cdb_decrement(cdb_value *v);
// The address and memory space of an object (storage classes extern,
// static, fixed local, auto, argument) into result's ival[0] and ival[1].
int cdb_object_address(const cdb_value *object, cdb_value *result);
int cdb_complement(cdb_value *v, cdb_value *result);
int cdb_not(cdb_value *v, cdb_value *result);
int cdb_subscript_address(cdb_value *pointer, cdb_value *index, cdb_value *result);
// The node that repeats the object of a compound assignment's left
// operand (op cdb_op_lvalue_ref) takes that operand's designation.
int cdb_lvalue_ref_apply(cdb_node *node);
