// The truth test of &&, ||, ?: and breakpoint conditions, and the search
// for calls of target functions in a tree.
//
// Zero by type (words as the target arithmetic lays them out):
//   pointer, one-word integers, frac, unsigned frac     ival[0]
//   long, unsigned long                                  ival[0], ival[1]
//                                                        (ival[0] on 710)
//   long frac, unsigned long frac, accum                 ival[0], ival[1]
//   long accum                                           ival[0..2]
//   float, double on 709 and 712 (split format)          ival[0], ival[1]
//   float elsewhere, double on 711, 713, 714, 715        fval
//   double on 710 and 716                                dval
#include "cdb/cdb_eval.h"
#include "cdb/cdb_object.h"
#include "cdb/cdb_util.h"

namespace {

// 1 zero, 0 not zero, by the type of a fetched value.
int zero_by_type(const cdb_value *v) {
    cdb_type t = v->type;
    const uint32_t *w = v->ival;
    if (cdb_is_pointer(t) || cdb_is_one_word_int(t)) return w[0] == 0;
    switch (t) {
    case cdb_t_long:
    case cdb_t_ulong:
        return w[0] == 0 && (cdb_params.case_id == 710 || w[1] == 0);
    case cdb_t_frac:
    case cdb_t_ufrac:
        return w[0] == 0;
    case cdb_t_lfrac:
    case cdb_t_ulfrac:
    case cdb_t_accum:
        return w[0] == 0 && w[1] == 0;
    case cdb_t_laccum:
        return w[0] == 0 && w[1] == 0 && w[2] == 0;
    case cdb_t_float:
    case cdb_t_double:
        if (cdb_core_split_float()) return w[0] == 0 && w[1] == 0;
        if (t == cdb_t_double && cdb_core_one_word()) return v->dval == 0;
        return v->fval == 0;
    default:
        cdb_internal_error(cdb_module_eval, __LINE__);
        return 0;
    }
}

} // namespace

int cdb_value_is_zero(cdb_value *v) {
    return cdb_fetch_value(v) ? zero_by_type(v) : 0;
}

int cdb_node_is_true(const cdb_node *node) {
    if (!node || !node->value) return 0;
    cdb_type t = node->value->type;
    if (!cdb_is_pointer(t) && !cdb_is_arithmetic(t)) return 0;
    return cdb_fetch_value(node->value) && !zero_by_type(node->value);
}

bool cdb_tree_has_call(const cdb_node *tree) {
    if (!tree) return false;
    if (tree->op == cdb_op_call) return true;
    return cdb_tree_has_call(tree->left) || cdb_tree_has_call(tree->mid) || cdb_tree_has_call(tree->right);
}
