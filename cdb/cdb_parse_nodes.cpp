// Node builders of the parser's reductions: operators (checked as they are
// made), calls, and member selection with `.` and `->`.
//
// A member node is built here, not by an operator check: its right operand
// is a member leaf holding the member entry's offset (its bit offset for a
// bit field), and the node itself designates the member (lvalue, storage
// class 2, or 18 with the member entry and the field's width for a bit
// field); the walk computes the location.
#include "kernel/dexp.h"
#include "cdb/cdb_eval.h"
#include "cdb/cdb_parse.h"
#include "cdb/cdb_sym_table.h"
#include "cdb/cdb_symbols.h"
#include "cdb/cdb_util.h"
#include "commands/sym_lookup.h"

cdb_node *cdb_make_binary_node(cdb_node *left, int32_t op, cdb_node *right) {
    if (!left || !right) return nullptr;
    cdb_node *n = cdb_new_node();
    if (!n) return nullptr;
    n->op = op;
    n->left = left;
    n->right = right;
    return cdb_binary_op(&n->left, &n->right, op, n, cdb_check_mode) ? n : nullptr;
}

cdb_node *cdb_make_unary_node(int32_t op, cdb_node *operand) {
    if (!operand) return nullptr;
    cdb_node *n = cdb_new_node();
    if (!n) return nullptr;
    n->op = op;
    n->mid = operand;
    return cdb_unary_op(&n->mid, op, n, cdb_check_mode) ? n : nullptr;
}

cdb_node *cdb_make_cond_node(cdb_node *condition, cdb_node *then_part, cdb_node *else_part) {
    if (!condition || !then_part || !else_part) return nullptr;
    cdb_node *n = cdb_new_node();
    if (!n) return nullptr;
    n->op = cdb_op_conditional;
    n->left = condition;
    n->mid = then_part;
    n->right = else_part;
    return cdb_conditional_op(n, &n->mid, &n->right, n, cdb_check_mode) ? n : nullptr;
}

cdb_node *cdb_make_call_node(cdb_node *callee, cdb_arg_link *args) {
    if (!callee) {
        cdb_free_arg_links(args);
        return nullptr;
    }
    // From here the links belong to the callee, a node of the parse.
    callee->args = args;
    cdb_node *n = cdb_new_node();
    if (!n) return nullptr;
    n->op = cdb_op_call;
    n->mid = callee;
    if (!cdb_unary_op(&n->mid, cdb_op_call, n, cdb_check_mode)) return nullptr;
    dexp_value stub;
    if (!coff_lookup_symbol("dummy_call", &stub)) {
        cdb_set_error("command-line function calls aren't supported in your crt0 file");
        return nullptr;
    }
    return n;
}

namespace {

const char *aggregate_word(cdb_type base) {
    return base == cdb_t_union ? "union" : "structure";
}

// The member leaf and the node over it; tag is the structure's tag entry.
cdb_node *member_node(cdb_node *object, int32_t op, int32_t tag, cdb_type base, const char *name) {
    int32_t m = cdb_find_member(tag, name);
    if (m < 0) {
        cdb_set_errorf("`%s' is not a member of the %s", name, aggregate_word(base));
        return nullptr;
    }
    cdb_node *leaf = cdb_new_node();
    cdb_node *n = leaf ? cdb_new_node() : nullptr;
    if (!n) return nullptr;
    cdb_table t = cdb_current_table();
    cdb_value *v = leaf->value;
    cdb_value_from_symbol(v, m); // type, tag, dimensions; a bit field's width
    v->ival[0] = t.e[m].value;
    v->loc = 0;
    v->space = 0;
    v->sclass = t.sclass(m);
    v->lvalue = 0;
    n->op = op;
    n->left = object;
    n->right = leaf;
    *n->value = *v;
    n->value->lvalue = 1;
    if (v->sclass == cdb_class_bit_field) {
        n->value->tag = m;
    } else {
        n->value->sclass = cdb_class_extern;
    }
    return n;
}

} // namespace

cdb_node *cdb_make_member_node(cdb_node *structure, const char *name) {
    if (!structure) return nullptr;
    cdb_type type = structure->value->type;
    if (type != cdb_t_struct && type != cdb_t_union) {
        cdb_set_errorf("requesting member `%s' in item that is not structure or union", name);
        return nullptr;
    }
    return member_node(structure, cdb_op_dot, structure->value->tag, type, name);
}

// The pointer's next level must be the structure itself: a pointer to a
// pointer to a structure is refused, as its member would be read at the
// wrong place.
cdb_node *cdb_make_arrow_node(cdb_node *pointer, const char *name) {
    if (!pointer) return nullptr;
    cdb_type type = pointer->value->type;
    if (!cdb_is_pointer(type)) {
        cdb_set_error("attempting to use -> operator on item that is not pointer");
        return nullptr;
    }
    cdb_type target = cdb_type_remove_level(type);
    if (target != cdb_t_struct && target != cdb_t_union) {
        cdb_set_errorf("requesting member `%s' in item that is not structure or union", name);
        return nullptr;
    }
    return member_node(pointer, cdb_op_arrow, pointer->value->tag, target, name);
}
