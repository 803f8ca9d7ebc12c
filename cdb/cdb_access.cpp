// Operators that designate target objects without reading them: the
// subscript (i[p] is p[i]), the view p # n (the n objects from the
// pointer's address, read only when printed or indexed), the conditional
// operator's typing, and the typing of a call (whose evaluation starts
// the target call).
#include "cdb/cdb_convert.h"
#include "cdb/cdb_eval.h"
#include "cdb/cdb_object.h"
#include "cdb/cdb_operand.h"
#include "cdb/cdb_ops.h"
#include "cdb/cdb_symbols.h"
#include "cdb/cdb_util.h"

namespace {

// Gives 0, the failure result of the operators here, so a check can report its message and fail in
// one statement.
int refuse(const char *text) {
    cdb_set_error(text);
    return 0;
}

// The element that a pointer designates: an object in memory.
void designate_element(cdb_value *v, const cdb_value *pointer_value) {
    // Sets only the type side of the node; the location is filled in when the node is evaluated,
    // by cdb_subscript_address.
    cdb_copy_type(v, pointer_value);
    v->type = cdb_type_remove_level(pointer_value->type);
    v->lvalue = 1;
    v->sclass = cdb_class_extern;
}

// Drops the outermost extent when a type loses its outermost level: {4, 3, 2, 1} becomes {3, 2, 1,
// 1}. The ascending order matters, since each entry must be read before it is overwritten.
void shift_dims_down(cdb_value *v) {
    v->dims[0] = v->dims[1];
    v->dims[1] = v->dims[2];
    v->dims[2] = v->dims[3];
    v->dims[3] = 1;
}

} // namespace

// The offset is computed in a copy of the result, so a failure leaves the result untouched. The
// sum is a pointer value, and its address and space words become the place of the element, whose
// contents are not read here.
int cdb_subscript_address(cdb_value *pointer_value, cdb_value *index, cdb_value *result) {
    cdb_value sum = *result;
    if (!cdb_pointer_offset(pointer_value, index, &sum)) return 0;
    result->loc = sum.ival[0];
    result->space = int32_t(sum.ival[1]);
    return 1;
}

// Check mode settles the type and evaluation only the address. The swap of i[p] stays in the local
// pointers and is not written back to the node, so it is decided again in both modes; evaluation
// needs no second test because the check has already refused a pair without a pointer.
int cdb_subscript_op(cdb_node **left, cdb_node **right, int32_t, cdb_node *node, int mode) {
    cdb_node *p = *left, *i = *right;
    if (!cdb_node_pointer(p)) {
        if (mode == cdb_check_mode && !cdb_node_pointer(i)) return refuse("trying to subscript something which isn't an array");
        p = *right;
        i = *left;
    }
    if (mode != cdb_check_mode) return cdb_subscript_address(p->value, i->value, node->value);
    if (!cdb_node_integral(i)) return refuse("array subscript is not an integer");
    if (cdb_node_void_pointer(p)) return refuse("pointer arithmetic with void pointers is not allowed");
    designate_element(node->value, p->value);
    return 1;
}

int cdb_view_op(cdb_node **left, cdb_node **right, int32_t, cdb_node *node, int mode) {
    cdb_value *p = (*left)->value, *v = node->value;
    if (mode != cdb_check_mode) {
        // The pointer itself must be read to learn where the view starts; the objects behind it
        // are not.
        if (!cdb_fetch_value(p)) return 0;
        v->loc = p->ival[0];
        v->space = int32_t(p->ival[1]);
        return 1;
    }
    if (!cdb_node_pointer(*left) || !cdb_node_integral(*right)) return refuse("left operand of # is not a pointer");
    if (cdb_node_void_pointer(*left)) return refuse("the # operator can not be used on void pointers");
    cdb_copy_type(v, p);
    // Replaces the outermost level, pointer, by array and keeps the inner ones: an int * operand
    // gives an array of int.
    v->type = (p->type & ~cdb_level1_mask) | (cdb_type(cdb_level_array) << 4);
    v->dims[3] = v->dims[2];
    v->dims[2] = v->dims[1];
    v->dims[1] = v->dims[0];
    v->dims[0] = (*right)->value->ival[0];
    v->lvalue = 1;
    v->sclass = cdb_class_extern;
    return 1;
}

int cdb_conditional_check(cdb_node *node, cdb_node **then_part, cdb_node **else_part) {
    const cdb_node *condition = node->left;
    if (!cdb_is_scalar(condition->value->type)) return refuse("first operand to ?: must have scalar type");
    const cdb_value *t = (*then_part)->value, *e = (*else_part)->value;
    if (cdb_is_arithmetic(t->type) && cdb_is_arithmetic(e->type)) {
        // May put cast nodes in place of either branch, which is why the result type below is read
        // through then_part again and not from t.
        if (!cdb_usual_conversions(then_part, else_part)) return 0;
    } else if ((t->type == cdb_t_struct && e->type == cdb_t_struct) ||
               (t->type == cdb_t_union && e->type == cdb_t_union)) {
        if (!cdb_types_compatible(t->type, t->tag, e->type, e->tag)) return refuse("incompatible types in ?:");
    } else {
        if (!cdb_node_pointer(*then_part) || !cdb_node_pointer(*else_part)) return refuse("invalid types in ?:");
        // A void pointer pairs with any other pointer; the result then has the type of the middle
        // operand, whichever side is void.
        if (!cdb_node_void_pointer(*then_part) && !cdb_node_void_pointer(*else_part) &&
            !cdb_types_compatible(t->type, t->tag, e->type, e->tag))
            return refuse("invalid types in ?:");
    }
    cdb_copy_type(node->value, (*then_part)->value);
    return 1;
}

// Fetches the chosen branch alone, so an unreadable object in the other one does no harm. Only
// words are copied, as the check has already set the result's type.
int cdb_conditional_value(cdb_value *condition, cdb_value *then_value, cdb_value *else_value,
                          cdb_value *result) {
    cdb_value *chosen = cdb_value_is_zero(condition) ? else_value : then_value;
    if (!cdb_fetch_value(chosen)) return 0;
    cdb_copy_words(result, chosen);
    return 1;
}

int cdb_call_node(cdb_node **callee, int32_t, cdb_node *node, int mode) {
    const cdb_value *f = (*callee)->value;
    if (mode != cdb_check_mode) return cdb_target_call(*callee, node);
    cdb_type t = f->type;
    // Counts the type levels between the callee and its return value: 1 for int f(), 2 for int
    // (*fp)(), where the pointer comes off first. The extents are shifted down once for each.
    int levels = 1;
    if (cdb_is_pointer(t) && cdb_is_function(cdb_type_remove_level(t))) {
        t = cdb_type_remove_level(t);
        levels = 2;
    }
    if (!cdb_is_function(t)) return refuse("attempting function call on non-function object");
    for (const cdb_arg_link *a = (*callee)->args; a; a = a->next)
        if (a->arg && a->arg->value->type == cdb_t_void)
            return refuse("attempting to pass void value to function as argument");
    cdb_copy_type(node->value, f);
    node->value->type = cdb_type_remove_level(t);
    for (int k = 0; k < levels; k++)
        shift_dims_down(node->value);
    return 1;
}
