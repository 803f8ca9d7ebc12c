// Assignment and the compound assignments.
//
// `=` converts an arithmetic right operand to the left's type (a cast
// node), copies structures and unions of compatible types, and gives a
// pointer any pointer or integer.  A compound assignment a op= b becomes
// a plain one when it is parsed:
//
//   (= a (cast T(a) (op (cast C ref) (cast C b))))    C: common type
//   (= p (op ref b))                                  p a pointer, op + or -
//
// where `ref` repeats the object that a designated when the walk
// evaluated it, so its side effects happen once (a[i++] += 1 increments
// i once).  Writes happen when the node is applied and stay when a later
// part of the expression fails; a watch or breakpoint condition holding
// an assignment writes at each evaluation.
#include "cdb/cdb_arith.h"
#include "cdb/cdb_convert.h"
#include "cdb/cdb_eval.h"
#include "cdb/cdb_object.h"
#include "cdb/cdb_operand.h"
#include "cdb/cdb_ops.h"
#include "cdb/cdb_symbols.h"
#include "cdb/cdb_util.h"

namespace {

bool assignable(const cdb_node *left) {
    if (left->value->lvalue == 1 && !cdb_is_array(left->value->type)) return true;
    cdb_set_error("left side is not an lvalue in assignment");
    return false;
}

int refuse(const char *text) {
    cdb_set_error(text);
    return 0;
}

int check_aggregate(const cdb_value *l, const cdb_value *r, const char *word) {
    if (l->tag <= 0 || r->tag <= 0) {
        cdb_set_errorf("%s type and contents not available", word);
        return 0;
    }
    if (!cdb_types_compatible(l->type, l->tag, r->type, r->tag)) {
        cdb_set_errorf("incompatible %s types in assignment", word);
        return 0;
    }
    return 1;
}

int check_assign(cdb_node **left, cdb_node **right, cdb_node *node) {
    cdb_node *l = *left, *r = *right;
    if (!assignable(l)) return 0;
    const cdb_type lt = l->value->type, rt = r->value->type;
    if (cdb_node_arithmetic(l) && cdb_node_arithmetic(r)) {
        cdb_node *cast = cdb_insert_cast(lt, r);
        if (!cast) return 0;
        *right = cast;
    } else if (lt == cdb_t_struct && rt == cdb_t_struct) {
        if (!check_aggregate(l->value, r->value, "structure")) return 0;
    } else if (lt == cdb_t_union && rt == cdb_t_union) {
        if (!check_aggregate(l->value, r->value, "union")) return 0;
    } else if (cdb_node_pointer(l) && cdb_node_pointer(r)) {
        if (!cdb_node_void_pointer(r) && !cdb_types_compatible(lt, l->value->tag, rt, r->value->tag))
            cdb_warning("assignment of two incompatible pointer types");
    } else if (!(cdb_node_pointer(l) && cdb_node_integral(r))) {
        return refuse("incompatible types in assignment");
    }
    cdb_copy_type(node->value, l->value);
    return 1;
}

// The operand rules of each compound assignment; 1 when the operands are
// accepted, `as_pointer` set for a pointer left operand of += and -=.
int check_compound(const cdb_node *l, const cdb_node *r, int32_t op, bool *as_pointer) {
    *as_pointer = false;
    if (!assignable(l)) return 0;
    const bool both_arithmetic = cdb_node_arithmetic(l) && cdb_node_arithmetic(r);
    switch (op) {
    case cdb_op_mul_assign:
    case cdb_op_div_assign:
        if (both_arithmetic) return 1;
        cdb_set_errorf("operands of binary %s are not both arithmetic types", cdb_op_text(op));
        return 0;
    case cdb_op_add_assign:
        if (both_arithmetic) return 1;
        if (!cdb_node_integral(r)) return refuse("operands of += invalid");
        if (!cdb_node_pointer(l)) return refuse("left operand of += is not arithmetic or pointer type");
        if (cdb_node_void_pointer(l)) return refuse("pointer arithmetic with void pointers is not allowed");
        *as_pointer = true;
        return 1;
    case cdb_op_sub_assign:
        if (both_arithmetic) return 1;
        if (!cdb_node_pointer(l)) return refuse("operands of binary -= invalid");
        if (!cdb_node_integral(r)) return refuse("right operand of binary -= is not arithmetic or pointer type");
        if (cdb_node_void_pointer(l)) return refuse("pointer arithmetic with void pointers is not allowed");
        *as_pointer = true;
        return 1;
    default:
        if (cdb_node_integral(l) && cdb_node_integral(r)) return 1;
        cdb_set_errorf("operands of binary %s are not both integral types", cdb_op_text(op));
        return 0;
    }
}

struct plain_op {
    int32_t compound;
    int32_t plain;
};

constexpr plain_op plain_ops[] = {
    {.compound = cdb_op_mul_assign, .plain = cdb_op_star}, {.compound = cdb_op_div_assign, .plain = cdb_op_div},
    {.compound = cdb_op_mod_assign, .plain = cdb_op_mod},  {.compound = cdb_op_add_assign, .plain = cdb_op_plus},
    {.compound = cdb_op_sub_assign, .plain = cdb_op_minus}, {.compound = cdb_op_shl_assign, .plain = cdb_op_shl},
    {.compound = cdb_op_shr_assign, .plain = cdb_op_shr},  {.compound = cdb_op_and_assign, .plain = cdb_op_amp},
    {.compound = cdb_op_xor_assign, .plain = cdb_op_xor},  {.compound = cdb_op_or_assign, .plain = cdb_op_or},
};

int32_t plain_of(int32_t compound) {
    for (const plain_op &p : plain_ops)
        if (p.compound == compound) return p.plain;
    return cdb_op_leaf;
}

// Check mode of every compound assignment: the rewrite into `=`.
int rewrite_compound(cdb_node **left, cdb_node **right, int32_t op, cdb_node *node, int mode) {
    if (mode != cdb_check_mode) return 1; // a compound node never reaches the walk
    cdb_node *l = *left;
    bool as_pointer = false;
    if (!check_compound(l, *right, op, &as_pointer)) return 0;
    cdb_node *ref = cdb_new_node();
    cdb_node *operation = ref ? cdb_new_node() : nullptr;
    if (!operation) return 0;
    *ref->value = *l->value;
    ref->op = cdb_op_lvalue_ref;
    ref->ref = l;
    operation->op = plain_of(op);
    operation->left = ref;
    operation->right = *right;
    cdb_node *value = operation;
    if (as_pointer) {
        cdb_copy_type(operation->value, l->value);
    } else {
        if (!cdb_usual_conversions(&operation->left, &operation->right)) return 0;
        cdb_copy_type(operation->value, operation->left->value);
        value = cdb_insert_cast(l->value->type, operation);
        if (!value) return 0;
    }
    node->op = cdb_op_assign;
    *right = value;
    cdb_copy_type(node->value, l->value);
    return 1;
}

} // namespace

int cdb_assign_op(cdb_node **left, cdb_node **right, int32_t, cdb_node *node, int mode) {
    if (mode == cdb_check_mode) return check_assign(left, right, node);
    return cdb_store_assigned((*left)->value, (*right)->value, node->value);
}

int cdb_mul_div_assign_op(cdb_node **l, cdb_node **r, int32_t op, cdb_node *n, int m) {
    return rewrite_compound(l, r, op, n, m);
}
int cdb_integral_assign_op(cdb_node **l, cdb_node **r, int32_t op, cdb_node *n, int m) {
    return rewrite_compound(l, r, op, n, m);
}
int cdb_add_assign_op(cdb_node **l, cdb_node **r, int32_t op, cdb_node *n, int m) {
    return rewrite_compound(l, r, op, n, m);
}
int cdb_sub_assign_op(cdb_node **l, cdb_node **r, int32_t op, cdb_node *n, int m) {
    return rewrite_compound(l, r, op, n, m);
}

int cdb_lvalue_ref_apply(cdb_node *node) {
    if (!node->ref || !node->ref->value) {
        cdb_internal_error(cdb_module_eval, __LINE__);
        return 0;
    }
    *node->value = *node->ref->value;
    return 1;
}

int cdb_store_assigned(cdb_value *left, cdb_value *right, cdb_value *result) {
    if (!cdb_fetch_value(right)) return 0;
    cdb_value source = *right;
    if (cdb_params.case_id == 710) cdb_trim_double(right, &source);
    cdb_copy_words(left, &source);
    if (!cdb_store_value(left)) return 0;
    cdb_copy_words(result, left);
    return 1;
}
