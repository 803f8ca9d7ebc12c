// The operator dispatch of the evaluator: the handler of each operation
// code, for the parser's checks and for the walk alike.  In check mode an
// array or function operand decays to a pointer before its handler runs
// (not the operand of unary &, sizeof or a call).
#include <cstddef>

#include "cdb/cdb_eval.h"
#include "cdb/cdb_ops.h"
#include "cdb/cdb_util.h"

namespace {

// Two constant tables map operator codes to handlers, one for operators with one operand and one
// for those with two; the matching entry function looks up the code and forwards slots, code,
// result node and mode. Slots refer to a node's own child links, so decay in check mode can put a
// conversion node in a child's place before the handler sees it. Evaluate mode adds no decay and
// relies on the nodes placed earlier. The conditional operator has no row and is split by mode in
// its own entry.
struct unary_row {
    int32_t op;
    cdb_unary_handler handler;
};

struct binary_row {
    int32_t op;
    cdb_binary_handler handler;
};

// The entry function, not the code alone, decides the meaning: cdb_op_star is a dereference here
// but a multiplication in binary_ops. The two decay rows let the walk run inserted conversion
// nodes like other operators.
constexpr unary_row unary_ops[] = {
    {.op = cdb_op_not, .handler = cdb_not_op},
    {.op = cdb_op_amp, .handler = cdb_address_op},
    {.op = cdb_op_star, .handler = cdb_deref_op},
    {.op = cdb_op_plus, .handler = cdb_plus_op},
    {.op = cdb_op_minus, .handler = cdb_minus_op},
    {.op = cdb_op_complement, .handler = cdb_complement_op},
    {.op = cdb_op_sizeof, .handler = cdb_sizeof_op},
    {.op = cdb_op_post_inc, .handler = cdb_incdec_op},
    {.op = cdb_op_pre_inc, .handler = cdb_incdec_op},
    {.op = cdb_op_post_dec, .handler = cdb_incdec_op},
    {.op = cdb_op_pre_dec, .handler = cdb_incdec_op},
    {.op = cdb_op_call, .handler = cdb_call_node},
    {.op = cdb_op_array_decay, .handler = cdb_array_decay_op},
    {.op = cdb_op_function_decay, .handler = cdb_function_decay_op},
};

constexpr binary_row binary_ops[] = {
    {.op = cdb_op_view, .handler = cdb_view_op},
    {.op = cdb_op_mod, .handler = cdb_integral_op},
    {.op = cdb_op_amp, .handler = cdb_integral_op},
    {.op = cdb_op_xor, .handler = cdb_integral_op},
    {.op = cdb_op_or, .handler = cdb_integral_op},
    {.op = cdb_op_shl, .handler = cdb_integral_op},
    {.op = cdb_op_shr, .handler = cdb_integral_op},
    {.op = cdb_op_star, .handler = cdb_mul_div_op},
    {.op = cdb_op_div, .handler = cdb_mul_div_op},
    {.op = cdb_op_plus, .handler = cdb_add_op},
    {.op = cdb_op_minus, .handler = cdb_sub_op},
    {.op = cdb_op_dot, .handler = cdb_member_op},
    {.op = cdb_op_arrow, .handler = cdb_pointer_member_op},
    {.op = cdb_op_lt, .handler = cdb_relational_op},
    {.op = cdb_op_gt, .handler = cdb_relational_op},
    {.op = cdb_op_le, .handler = cdb_relational_op},
    {.op = cdb_op_ge, .handler = cdb_relational_op},
    {.op = cdb_op_eq, .handler = cdb_equality_op},
    {.op = cdb_op_ne, .handler = cdb_equality_op},
    {.op = cdb_op_log_or, .handler = cdb_logical_op},
    {.op = cdb_op_log_and, .handler = cdb_logical_op},
    {.op = cdb_op_comma, .handler = cdb_comma_op},
    {.op = cdb_op_assign, .handler = cdb_assign_op},
    {.op = cdb_op_mul_assign, .handler = cdb_mul_div_assign_op},
    {.op = cdb_op_div_assign, .handler = cdb_mul_div_assign_op},
    {.op = cdb_op_mod_assign, .handler = cdb_integral_assign_op},
    {.op = cdb_op_add_assign, .handler = cdb_add_assign_op},
    {.op = cdb_op_sub_assign, .handler = cdb_sub_assign_op},
    {.op = cdb_op_shl_assign, .handler = cdb_integral_assign_op},
    {.op = cdb_op_shr_assign, .handler = cdb_integral_assign_op},
    {.op = cdb_op_and_assign, .handler = cdb_integral_assign_op},
    {.op = cdb_op_xor_assign, .handler = cdb_integral_assign_op},
    {.op = cdb_op_or_assign, .handler = cdb_integral_assign_op},
    {.op = cdb_op_cast, .handler = cdb_cast_op},
    {.op = cdb_op_subscript, .handler = cdb_subscript_op},
};

template <class Row, size_t N> auto find_handler(const Row (&rows)[N], int32_t op) {
    for (const Row &r : rows)
        if (r.op == op) return r.handler;
    // The null is built in the handler's own pointer type because both returns must deduce the
    // same type for auto.
    return decltype(rows[0].handler)(nullptr);
}

} // namespace

void cdb_copy_type(cdb_value *to, const cdb_value *from) {
    to->type = from->type;
    to->tag = from->tag;
    for (int k = 0; k < 4; k++)
        to->dims[k] = from->dims[k];
    // Only the type description carries over; the value words stay as they were, and the target no
    // longer counts as a stored object or an lvalue.
    to->sclass = cdb_class_none;
    to->lvalue = 0;
}

int cdb_unary_op(cdb_node **operand, int32_t op, cdb_node *result, int mode) {
    if (!operand || !*operand) return 0;
    // The three exempt operators must see the undecayed operand: sizeof on an int[10] would
    // otherwise measure a pointer. The decay comes before the lookup because it may replace
    // *operand.
    if (mode == cdb_check_mode && op != cdb_op_amp && op != cdb_op_sizeof && op != cdb_op_call &&
        !cdb_decay_operand(operand))
        return 0;
    cdb_unary_handler h = find_handler(unary_ops, op);
    if (!h) {
        cdb_internal_error(cdb_module_eval, __LINE__);
        return 0;
    }
    return h(operand, op, result, mode);
}

int cdb_binary_op(cdb_node **left, cdb_node **right, int32_t op, cdb_node *result, int mode) {
    if (!left || !*left || !right || !*right) return 0;
    // Nothing is exempt here, since cdb_op_amp with two operands is the bitwise operator. If the
    // right decay fails, the left slot may already hold a decay node.
    if (mode == cdb_check_mode && (!cdb_decay_operand(left) || !cdb_decay_operand(right))) return 0;
    cdb_binary_handler h = find_handler(binary_ops, op);
    if (!h) {
        cdb_internal_error(cdb_module_eval, __LINE__);
        return 0;
    }
    return h(left, right, op, result, mode);
}

int cdb_conditional_op(cdb_node *node, cdb_node **then_part, cdb_node **else_part, cdb_node *result,
                       int mode) {
    if (!node || !node->left || !then_part || !*then_part || !else_part || !*else_part) return 0;
    if (mode == cdb_check_mode) {
        // The condition decays too, through the node's own left link, so an array used as a
        // condition is tested as a pointer.
        if (!cdb_decay_operand(&node->left) || !cdb_decay_operand(then_part) || !cdb_decay_operand(else_part))
            return 0;
        return cdb_conditional_check(result, then_part, else_part);
    }
    // All three values are passed, but the walk has marked the part not chosen as done without
    // running it, so only the chosen part's value was computed in this evaluation.
    return cdb_conditional_value(node->left->value, (*then_part)->value, (*else_part)->value, result->value);
}
