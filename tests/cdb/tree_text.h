// Expression trees as text for the tests: operators in prefix form,
//   (+ (* a b) 3)   (?: c t e)   (call f 1 2)   (cast 0x15 x)   (. pt m1)
// Leaves that designate objects print the C name of the symbol at their
// location, other leaves their word 0; a type leaf (a cast's left, the
// operand of sizeof that has no value) prints its type word, a member
// leaf "m" and its offset.  Decay nodes print as (decay x) and (fdecay f).
#pragma once

#include <cstdio>
#include <string>

#include "cdb/cdb_sym_table.h"
#include "cdb/cdb_symbols.h"
#include "cdb/cdb_value.h"

namespace tree_text_detail {

inline std::string op_name(int op) {
    switch (op) {
    case cdb_op_conditional: return "?:";
    case cdb_op_mul_assign: return "*=";
    case cdb_op_div_assign: return "/=";
    case cdb_op_mod_assign: return "%=";
    case cdb_op_add_assign: return "+=";
    case cdb_op_sub_assign: return "-=";
    case cdb_op_shl_assign: return "<<=";
    case cdb_op_shr_assign: return ">>=";
    case cdb_op_and_assign: return "&=";
    case cdb_op_xor_assign: return "^=";
    case cdb_op_or_assign: return "|=";
    case cdb_op_log_or: return "||";
    case cdb_op_log_and: return "&&";
    case cdb_op_eq: return "==";
    case cdb_op_ne: return "!=";
    case cdb_op_le: return "<=";
    case cdb_op_ge: return ">=";
    case cdb_op_shl: return "<<";
    case cdb_op_shr: return ">>";
    case cdb_op_sizeof: return "sizeof";
    case cdb_op_arrow: return "->";
    case cdb_op_cast: return "cast";
    case cdb_op_post_inc: return "post++";
    case cdb_op_pre_inc: return "++";
    case cdb_op_post_dec: return "post--";
    case cdb_op_pre_dec: return "--";
    case cdb_op_subscript: return "[]";
    case cdb_op_call: return "call";
    case cdb_op_comma: return ",";
    case cdb_op_array_decay: return "decay";
    case cdb_op_function_decay: return "fdecay";
    default: return std::string(1, char(op));
    }
}

inline std::string hex(uint32_t v) {
    char b[16];
    snprintf(b, sizeof b, "0x%x", v);
    return b;
}

inline std::string leaf_text(const cdb_node *n) {
    const cdb_value *v = n->value;
    if (v->lvalue) {
        cdb_table t = cdb_current_table();
        for (int32_t i = 0; i < t.n; i = t.next(i)) {
            int32_t c = t.sclass(i);
            if ((c == cdb_class_extern || c == cdb_class_static) && t.e[i].value == v->loc &&
                t.name(i).len > 1 && t.name(i).text[0] == 'F')
                return cdb_symbol_name(i);
        }
        return "@" + hex(v->loc);
    }
    return std::to_string(v->ival[0]);
}

} // namespace tree_text_detail

inline std::string tree_text(const cdb_node *n) {
    using namespace tree_text_detail;
    if (!n) return "null";
    if (n->op == cdb_op_leaf) return leaf_text(n);
    if (n->op == cdb_op_lvalue_ref) return "ref";
    std::string s = "(" + op_name(n->op);
    if (n->op == cdb_op_cast) return s + " " + hex(n->left->value->type) + " " + tree_text(n->right) + ")";
    if (n->op == cdb_op_sizeof && n->mid->op == cdb_op_leaf && !n->mid->value->lvalue &&
        n->mid->value->dims[0] == 0)
        return s + " " + hex(n->mid->value->type) + ")";
    if (n->op == cdb_op_dot || n->op == cdb_op_arrow)
        return s + " " + tree_text(n->left) + " m" + std::to_string(n->right->value->ival[0]) + ")";
    if (n->left) s += " " + tree_text(n->left);
    if (n->mid) s += " " + tree_text(n->mid);
    if (n->op == cdb_op_call) {
        std::string args;
        for (const cdb_arg_link *l = n->mid->args; l; l = l->next)
            args = " " + tree_text(l->arg) + args;
        s += args;
    }
    if (n->right) s += " " + tree_text(n->right);
    return s + ")";
}
