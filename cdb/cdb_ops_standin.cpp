// STAND-IN, to be deleted handler by handler by the tasks that build the
// operators: provisional handlers that type each node from its first
// operand and, in evaluate mode, give it that operand's value words, so
// that trees of every shape can be built and walked.  A dereference
// designates the object its pointer points at; a call of a target function is refused.
#include "cdb/cdb_eval.h"
#include "cdb/cdb_object.h"
#include "cdb/cdb_ops.h"
#include "cdb/cdb_util.h"

namespace {

// Only the value fields are copied. Type, tag, lvalue and storage class of the destination stay as
// they were, so a node keeps the type its check pass gave it when evaluation fills in the words.
void copy_words(cdb_value *to, const cdb_value *from) {
    to->dval = from->dval;
    to->fval = from->fval;
    for (int k = 0; k < 3; k++)
        to->ival[k] = from->ival[k];
}

// The two passes use different sources: check mode reads only type_from and touches no value, any
// other mode reads only words_from and leaves the type alone.
int typed_by(cdb_node *type_from, cdb_node *words_from, cdb_node *node, int mode) {
    if (mode == cdb_check_mode) {
        cdb_copy_type(node->value, type_from->value);
        return 1;
    }
    // The fetch comes before the copy because it can fail; 0 is then returned with the node's
    // value unchanged.
    if (!cdb_fetch_value(words_from->value)) return 0;
    copy_words(node->value, words_from->value);
    return 1;
}

int unary(cdb_node **operand, cdb_node *node, int mode) {
    return typed_by(*operand, *operand, node, mode);
}

// The left operand supplies both type and words. The handlers below drop the right one, so it is
// never fetched here.
int binary(cdb_node **left, cdb_node *node, int mode) {
    return typed_by(*left, *left, node, mode);
}

} // namespace

int cdb_mul_div_op(cdb_node **l, cdb_node **, int32_t, cdb_node *n, int m) { return binary(l, n, m); }
int cdb_add_op(cdb_node **l, cdb_node **, int32_t, cdb_node *n, int m) { return binary(l, n, m); }
int cdb_sub_op(cdb_node **l, cdb_node **, int32_t, cdb_node *n, int m) { return binary(l, n, m); }
int cdb_integral_op(cdb_node **l, cdb_node **, int32_t, cdb_node *n, int m) { return binary(l, n, m); }
int cdb_relational_op(cdb_node **l, cdb_node **, int32_t, cdb_node *n, int m) { return binary(l, n, m); }
int cdb_equality_op(cdb_node **l, cdb_node **, int32_t, cdb_node *n, int m) { return binary(l, n, m); }
int cdb_logical_op(cdb_node **l, cdb_node **, int32_t, cdb_node *n, int m) { return binary(l, n, m); }
int cdb_comma_op(cdb_node **l, cdb_node **, int32_t, cdb_node *n, int m) { return binary(l, n, m); }
int cdb_assign_op(cdb_node **l, cdb_node **, int32_t, cdb_node *n, int m) { return binary(l, n, m); }
int cdb_mul_div_assign_op(cdb_node **l, cdb_node **, int32_t, cdb_node *n, int m) { return binary(l, n, m); }
int cdb_integral_assign_op(cdb_node **l, cdb_node **, int32_t, cdb_node *n, int m) { return binary(l, n, m); }
int cdb_add_assign_op(cdb_node **l, cdb_node **, int32_t, cdb_node *n, int m) { return binary(l, n, m); }
int cdb_sub_assign_op(cdb_node **l, cdb_node **, int32_t, cdb_node *n, int m) { return binary(l, n, m); }
int cdb_view_op(cdb_node **l, cdb_node **, int32_t, cdb_node *n, int m) { return binary(l, n, m); }
int cdb_subscript_op(cdb_node **l, cdb_node **, int32_t, cdb_node *n, int m) { return binary(l, n, m); }

int cdb_incdec_op(cdb_node **o, int32_t, cdb_node *n, int m) { return unary(o, n, m); }
int cdb_address_op(cdb_node **o, int32_t, cdb_node *n, int m) { return unary(o, n, m); }
int cdb_plus_op(cdb_node **o, int32_t, cdb_node *n, int m) { return unary(o, n, m); }
int cdb_minus_op(cdb_node **o, int32_t, cdb_node *n, int m) { return unary(o, n, m); }
int cdb_complement_op(cdb_node **o, int32_t, cdb_node *n, int m) { return unary(o, n, m); }
int cdb_not_op(cdb_node **o, int32_t, cdb_node *n, int m) { return unary(o, n, m); }

// The object a pointer designates, so that (*pp)->x finds its structure.
int cdb_deref_op(cdb_node **operand, int32_t, cdb_node *node, int mode) {
    // Outside check mode the operand's own words, the pointer value, pass through, and the type
    // set below during the check is not touched.
    if (mode != cdb_check_mode) return unary(operand, node, mode);
    cdb_copy_type(node->value, (*operand)->value);
    // This must follow the copy, which would otherwise put the pointer's type back. A pointer to a
    // pointer to a structure becomes a pointer to a structure, the one form cdb_make_arrow_node
    // accepts.
    node->value->type = cdb_type_remove_level(node->value->type);
    node->value->lvalue = 1;
    node->value->sclass = cdb_class_extern;
    return 1;
}


// The arguments hang on the callee node, so passing the callee on hands them over too. In check
// mode the callee's type is taken whole, with no level removed.
int cdb_call_node(cdb_node **callee, int32_t, cdb_node *node, int mode) {
    if (mode == cdb_check_mode) {
        cdb_copy_type(node->value, (*callee)->value);
        return 1;
    }
    return cdb_target_call(*callee, node);
}

// A call therefore passes its check while the tree is built and fails only on evaluation, when
// cdb_call_node returns this 0.
int cdb_target_call(cdb_node *, cdb_node *) {
    cdb_error("calls of target functions are not available yet");
    return 0;
}

// The then part alone decides the type, even when evaluation later picks the else part.
int cdb_conditional_check(cdb_node *node, cdb_node **then_part, cdb_node **) {
    cdb_copy_type(node->value, (*then_part)->value);
    return 1;
}

int cdb_conditional_value(cdb_value *condition, cdb_value *then_value, cdb_value *else_value,
                          cdb_value *result) {
    // Only the chosen branch is fetched, so a value that cannot be read in the other branch does
    // not make the expression fail.
    cdb_value *chosen = cdb_value_is_zero(condition) ? else_value : then_value;
    if (!cdb_fetch_value(chosen)) return 0;
    copy_words(result, chosen);
    return 1;
}
