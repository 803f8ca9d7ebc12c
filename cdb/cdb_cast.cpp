// Conversions made visible in the tree: integer promotion, the usual
// arithmetic conversions and the cast operator.  Check mode puts a cast
// node (op 319: left the type leaf, right the operand) above an operand
// that needs converting; the walk runs cdb_convert_value there.
#include "cdb/cdb_convert.h"
#include "cdb/cdb_eval.h"
#include "cdb/cdb_ops.h"
#include "cdb/cdb_util.h"

namespace {

// Makes the value a bare type: no storage class, no tag, every dimension 1 and not an lvalue, so
// that a cast's result does not pass for the object it was made from.
void set_plain_type(cdb_value *v, cdb_type type) {
    v->type = type;
    v->sclass = cdb_class_none;
    v->tag = 0;
    for (uint32_t &d : v->dims)
        d = 1;
    v->lvalue = 0;
}

// The common type of two promoted operands.
cdb_type common_type(cdb_type a, cdb_type b) {
    // Scanned by rank rather than by operand, so the sides can be swapped without changing the
    // result. Plain long is left out because its pairing with unsigned int depends on the core and
    // is settled below.
    static constexpr cdb_type ranked[] = {cdb_t_laccum, cdb_t_accum, cdb_t_ulfrac, cdb_t_lfrac,
                                          cdb_t_ufrac,  cdb_t_frac,  cdb_t_double, cdb_t_float,
                                          cdb_t_ulong};
    for (cdb_type t : ranked)
        if (a == t || b == t) return t;
    // Has to come before the plain long test, which would otherwise answer long for this pair on
    // 710 as well.
    if ((a == cdb_t_long && b == cdb_t_uint) || (a == cdb_t_uint && b == cdb_t_long))
        return cdb_params.case_id == 710 ? cdb_t_ulong : cdb_t_long;
    if (a == cdb_t_long || b == cdb_t_long) return cdb_t_long;
    if (a == cdb_t_uint || b == cdb_t_uint) return cdb_t_uint;
    return cdb_t_int;
}

bool is_real(cdb_type t) {
    return cdb_is_floating(t);
}

} // namespace

// Both new nodes are obtained before anything is linked, and the operand node itself is never
// changed, so a failure leaves the caller's tree as it was. The caller must store the returned
// node in the slot that held the operand.
cdb_node *cdb_insert_cast(cdb_type type, cdb_node *node) {
    if (node->value->type == type) return node;
    cdb_node *leaf = cdb_new_node();
    if (!leaf) return nullptr;
    cdb_node *cast = cdb_new_node();
    if (!cast) return nullptr;
    set_plain_type(leaf->value, type);
    set_plain_type(cast->value, type);
    cast->op = cdb_op_cast;
    cast->left = leaf;
    cast->right = node;
    return cast;
}

// Types other than these four succeed unchanged. The slot is written only once the cast node
// exists, so it never receives a null.
int cdb_promote(cdb_node **slot) {
    const cdb_type t = (*slot)->value->type;
    cdb_type to = 0;
    if (t == cdb_t_char || t == cdb_t_short) to = cdb_t_int;
    else if (t == cdb_t_uchar || t == cdb_t_ushort) to = cdb_t_uint;
    else return 1;
    cdb_node *n = cdb_insert_cast(to, *slot);
    if (!n) return 0;
    *slot = n;
    return 1;
}

// Promotion comes first because the common type is chosen from promoted operands. For char with
// unsigned char, the left becomes int and the right unsigned int, the common type is unsigned int,
// and the left ends up under two casts. A failure on the right can leave the left slot already
// converted.
int cdb_usual_conversions(cdb_node **left, cdb_node **right) {
    if (!cdb_promote(left) || !cdb_promote(right)) return 0;
    const cdb_type common = common_type((*left)->value->type, (*right)->value->type);
    cdb_node *l = cdb_insert_cast(common, *left);
    if (!l) return 0;
    *left = l;
    cdb_node *r = cdb_insert_cast(common, *right);
    if (!r) return 0;
    *right = r;
    return 1;
}

// Serves both passes over a cast node: check mode tests the types and gives the node its type, any
// other mode converts the operand's value into the node's value.
int cdb_cast_op(cdb_node **type_leaf, cdb_node **operand, int32_t, cdb_node *node, int mode) {
    const cdb_value *target = (*type_leaf)->value;
    if (mode != cdb_check_mode) return cdb_convert_value(target, (*operand)->value, node->value);
    const cdb_type to = target->type, from = (*operand)->value->type;
    if (!cdb_is_scalar(to) && to != cdb_t_void) {
        cdb_set_error("conversion to non-scalar type attempted");
        return 0;
    }
    if (!cdb_is_scalar(from)) {
        cdb_set_error("conversion of non-scalar to scalar requested");
        return 0;
    }
    if (cdb_is_pointer(to) && is_real(from)) {
        cdb_set_error("cannot cast from float to pointer");
        return 0;
    }
    if (is_real(to) && cdb_is_pointer(from)) {
        cdb_set_error("cannot cast from pointer to float");
        return 0;
    }
    // Comes after the type tests, which used the operand's own type. A char cast to long thus gets
    // an int cast beneath this one and is converted in two steps, char to int to long.
    if (!cdb_promote(operand)) return 0;
    cdb_copy_type(node->value, target);
    return 1;
}
