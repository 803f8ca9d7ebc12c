// The binary operators that compute a value from two operands: their
// checks (operand types, conversions, result type) when the parser makes
// the node, and the choice of value worker when the walk applies it.
//
// Unlike plain C, a pointer never meets an integer in a comparison (p == 0
// is refused), and the shifts convert both operands to their common type,
// so an int shifted by a long count is a long.
#include "cdb/cdb_arith.h"
#include "cdb/cdb_convert.h"
#include "cdb/cdb_eval.h"
#include "cdb/cdb_object.h"
#include "cdb/cdb_operand.h"
#include "cdb/cdb_ops.h"
#include "cdb/cdb_symbols.h"
#include "cdb/cdb_util.h"

namespace {

// Pairs an operator code with its spelling, used only to fill in messages.
struct op_name {
    int32_t op;
    const char *text;
};

// Searched from the top by cdb_op_text, so the order of rows carries no meaning. The compound
// assignments have rows here but none in op_workers: they can be named in a message, not run.
constexpr op_name op_names[] = {
    {.op = cdb_op_star, .text = "*"},        {.op = cdb_op_div, .text = "/"},
    {.op = cdb_op_mod, .text = "%"},         {.op = cdb_op_plus, .text = "+"},
    {.op = cdb_op_minus, .text = "-"},       {.op = cdb_op_amp, .text = "&"},
    {.op = cdb_op_xor, .text = "^"},         {.op = cdb_op_or, .text = "|"},
    {.op = cdb_op_shl, .text = "<<"},        {.op = cdb_op_shr, .text = ">>"},
    {.op = cdb_op_lt, .text = "<"},          {.op = cdb_op_gt, .text = ">"},
    {.op = cdb_op_le, .text = "<="},         {.op = cdb_op_ge, .text = ">="},
    {.op = cdb_op_eq, .text = "=="},         {.op = cdb_op_ne, .text = "!="},
    {.op = cdb_op_log_and, .text = "&&"},    {.op = cdb_op_log_or, .text = "||"},
    {.op = cdb_op_mul_assign, .text = "*="}, {.op = cdb_op_div_assign, .text = "/="},
    {.op = cdb_op_mod_assign, .text = "%="}, {.op = cdb_op_add_assign, .text = "+="},
    {.op = cdb_op_sub_assign, .text = "-="}, {.op = cdb_op_shl_assign, .text = "<<="},
    {.op = cdb_op_shr_assign, .text = ">>="}, {.op = cdb_op_and_assign, .text = "&="},
    {.op = cdb_op_xor_assign, .text = "^="}, {.op = cdb_op_or_assign, .text = "|="},
};

// Both operands converted to their common type, which the node takes.
int converted(cdb_node **left, cdb_node **right, cdb_node *node) {
    // Takes the callers' node pointers by address, so the common type is read through *left only
    // after it returns; a copy of the pointer made earlier might not be the converted operand.
    if (!cdb_usual_conversions(left, right)) return 0;
    cdb_copy_type(node->value, (*left)->value);
    return 1;
}

// The format must hold exactly one %s, which takes the operator's spelling: cdb_op_plus turns
// "operands of binary %s invalid" into "operands of binary + invalid". The result is 0, so a check
// can return the call directly.
int refuse(const char *format, int32_t op) {
    cdb_set_errorf(format, cdb_op_text(op));
    return 0;
}

// The int 0 or 1 of a comparison, logical operator or truth test.
void set_truth(cdb_node *node) {
    cdb_value *v = node->value;
    v->type = cdb_t_int;
    v->tag = 0;
    for (uint32_t &d : v->dims)
        d = 1;
    // The result is a computed value with no object behind it, so neither a storage class nor an
    // lvalue mark may remain on the node.
    v->sclass = cdb_class_none;
    v->lvalue = 0;
}

int void_arithmetic() {
    cdb_set_error("pointer arithmetic with void pointers is not allowed");
    return 0;
}

using worker = int (*)(cdb_value *, cdb_value *, cdb_value *);

// The worker receives the left value, the right value and the value to fill, in that order.
struct op_worker {
    int32_t op;
    worker run;
};

// The value worker of each operator whose operands alone choose it.
constexpr op_worker op_workers[] = {
    {.op = cdb_op_star, .run = cdb_multiply},      {.op = cdb_op_div, .run = cdb_divide},
    {.op = cdb_op_mod, .run = cdb_modulus},        {.op = cdb_op_amp, .run = cdb_bit_and},
    {.op = cdb_op_xor, .run = cdb_bit_xor},        {.op = cdb_op_or, .run = cdb_bit_or},
    {.op = cdb_op_shl, .run = cdb_shift_left},     {.op = cdb_op_shr, .run = cdb_shift_right},
    {.op = cdb_op_lt, .run = cdb_less},            {.op = cdb_op_gt, .run = cdb_greater},
    {.op = cdb_op_le, .run = cdb_less_equal},      {.op = cdb_op_ge, .run = cdb_greater_equal},
    {.op = cdb_op_eq, .run = cdb_equal},           {.op = cdb_op_ne, .run = cdb_not_equal},
    {.op = cdb_op_log_and, .run = cdb_logical_and}, {.op = cdb_op_log_or, .run = cdb_logical_or},
};

// Returns the worker's own result, so a failure while evaluating reaches the caller as 0.
int run(int32_t op, cdb_node **left, cdb_node **right, cdb_node *node) {
    for (const op_worker &w : op_workers)
        if (w.op == op) return w.run((*left)->value, (*right)->value, node->value);
    // Reached when the operator has no row in op_workers. Plus and minus have none, because their
    // worker depends on which operands are pointers; an operator newly sent through here needs a
    // row.
    cdb_internal_error(cdb_module_eval, __LINE__);
    return 0;
}

} // namespace

const char *cdb_op_text(int32_t op) {
    for (const op_name &n : op_names)
        if (n.op == op) return n.text;
    // An unknown code still yields a printable string, so callers can pass the result to %s
    // without a null test.
    return "?";
}

// Works in two phases, as the other operators here do: in check mode it settles the node's type
// and computes nothing; in any other mode it fills in the value, relying on the check having
// accepted the operands.
int cdb_mul_div_op(cdb_node **left, cdb_node **right, int32_t op, cdb_node *node, int mode) {
    if (mode == cdb_check_mode) {
        if (!cdb_node_arithmetic(*left) || !cdb_node_arithmetic(*right))
            return refuse("operands of binary %s are not both arithmetic types", op);
        return converted(left, right, node);
    }
    return run(op, left, right, node);
}

// The operator code is ignored, so messages name + whatever code is passed.
int cdb_add_op(cdb_node **left, cdb_node **right, int32_t, cdb_node *node, int mode) {
    cdb_node *l = *left, *r = *right;
    if (mode != cdb_check_mode) {
        // The pointer goes first whichever side it stood on: p + 2 and 2 + p both become
        // cdb_pointer_offset(p, 2). Two pointers cannot arrive here, since the check refuses them.
        if (cdb_node_pointer(l)) return cdb_pointer_offset(l->value, r->value, node->value);
        if (cdb_node_pointer(r)) return cdb_pointer_offset(r->value, l->value, node->value);
        return cdb_add_values(l->value, r->value, node->value);
    }
    if (cdb_node_arithmetic(l) && cdb_node_arithmetic(r)) return converted(left, right, node);
    // From here one side must be a pointer and the other integral; p ends up as the pointer side.
    // For 3 + q the left is integral, so p moves to the right operand and the sum takes the type
    // of q.
    cdb_node *p = l;
    if (!cdb_node_integral(l)) {
        // Catches p + q and p + 1.5 alike, as neither has an integral side.
        if (!cdb_node_integral(r)) return refuse("operands of binary %s invalid", cdb_op_plus);
        if (!cdb_node_pointer(l)) return refuse("left operand of binary %s is not arithmetic or pointer type", cdb_op_plus);
    } else {
        if (!cdb_node_pointer(r)) return refuse("right operand of binary %s is not arithmetic or pointer type", cdb_op_plus);
        p = r;
    }
    if (cdb_node_void_pointer(p)) return void_arithmetic();
    cdb_copy_type(node->value, p->value);
    return 1;
}

// A pointer to void has no element size: taking one from it or the
// distance of two is refused here rather than failing when evaluated.
int cdb_sub_op(cdb_node **left, cdb_node **right, int32_t, cdb_node *node, int mode) {
    cdb_node *l = *left, *r = *right;
    if (mode != cdb_check_mode) {
        // Must come before the single pointer test, which would also match p - q and treat q as an
        // integer count.
        if (cdb_node_pointer(l) && cdb_node_pointer(r)) return cdb_pointer_difference(l->value, r->value, node->value);
        if (cdb_node_pointer(l)) return cdb_pointer_minus(l->value, r->value, node->value);
        return cdb_sub_values(l->value, r->value, node->value);
    }
    if (cdb_node_arithmetic(l) && cdb_node_arithmetic(r)) return converted(left, right, node);
    if (cdb_node_pointer(l) && cdb_node_pointer(r)) {
        // A mismatch only warns; the subtraction is still accepted.
        if (!cdb_types_compatible(l->value->type, l->value->tag, r->value->type, r->value->tag))
            cdb_warning("subtracting pointers to incompatible types");
        if (cdb_node_void_pointer(l)) return void_arithmetic();
        // Borrowed for its type alone: the distance is a plain int, not limited to 0 or 1.
        set_truth(node);
        return 1;
    }
    // Subtraction is not symmetric: 3 - p is refused here, although 3 + p is accepted.
    if (!cdb_node_pointer(l)) return refuse("operands of binary %s invalid", cdb_op_minus);
    if (!cdb_node_integral(r)) return refuse("right operand of binary %s is not arithmetic or pointer type", cdb_op_minus);
    if (cdb_node_void_pointer(l)) return void_arithmetic();
    cdb_copy_type(node->value, l->value);
    return 1;
}

int cdb_integral_op(cdb_node **left, cdb_node **right, int32_t op, cdb_node *node, int mode) {
    if (mode == cdb_check_mode) {
        if (!cdb_node_integral(*left) || !cdb_node_integral(*right))
            return refuse("operands of binary %s are not both integral types", op);
        // For shifts this conversion also sets the count limit, because the shift workers take
        // their width from the converted left operand. With W = 24 and two-word longs, 1 << 30
        // gives 0, but 1 << 30L is shifted in 48 bits and keeps bit 30.
        return converted(left, right, node);
    }
    return run(op, left, right, node);
}

namespace {

// Both arithmetic (converted) or both pointers; `void_excuses` lets a
// pointer to void meet any pointer without the warning.
int check_comparison(cdb_node **left, cdb_node **right, int32_t op, cdb_node *node, bool void_excuses) {
    cdb_node *l = *left, *r = *right;
    if (cdb_node_arithmetic(l) && cdb_node_arithmetic(r)) {
        // Only the operands take the common type; the node itself becomes int below, which is why
        // converted() is not used.
        if (!cdb_usual_conversions(left, right)) return 0;
    } else if (cdb_node_pointer(l) && cdb_node_pointer(r)) {
        // With == an int pointer meets a void pointer silently; with < the same pair still goes
        // through the compatibility test.
        bool excused = void_excuses && (cdb_node_void_pointer(l) || cdb_node_void_pointer(r));
        if (!excused && !cdb_types_compatible(l->value->type, l->value->tag, r->value->type, r->value->tag))
            cdb_warning("comparing two incompatible pointer types");
    } else {
        return refuse("operands of binary %s invalid", op);
    }
    set_truth(node);
    return 1;
}

} // namespace

int cdb_relational_op(cdb_node **left, cdb_node **right, int32_t op, cdb_node *node, int mode) {
    if (mode == cdb_check_mode) return check_comparison(left, right, op, node, false);
    return run(op, left, right, node);
}

int cdb_equality_op(cdb_node **left, cdb_node **right, int32_t op, cdb_node *node, int mode) {
    if (mode == cdb_check_mode) return check_comparison(left, right, op, node, true);
    return run(op, left, right, node);
}

int cdb_logical_op(cdb_node **left, cdb_node **right, int32_t op, cdb_node *node, int mode) {
    if (mode == cdb_check_mode) {
        // The operands are not converted to a common type, so a pointer may be combined with a
        // number here, unlike in a comparison.
        if (!cdb_is_scalar((*left)->value->type) || !cdb_is_scalar((*right)->value->type))
            return refuse("operands of binary %s invalid", op);
        set_truth(node);
        return 1;
    }
    return run(op, left, right, node);
}

// The left operand's value plays no part in the result, and the check accepts operands of any
// type.
int cdb_comma_op(cdb_node **, cdb_node **right, int32_t, cdb_node *node, int mode) {
    cdb_value *r = (*right)->value, *v = node->value;
    if (mode == cdb_check_mode) {
        cdb_copy_type(v, r);
        v->sclass = r->sclass;
        return 1;
    }
    // The right operand's words must be fetched before they are copied; if that fails, the node's
    // value is left untouched.
    if (!cdb_fetch_value(r)) return 0;
    cdb_copy_words(v, r);
    // The location travels with the words, so the result still records where the right operand
    // lies.
    v->loc = r->loc;
    v->space = r->space;
    return 1;
}
