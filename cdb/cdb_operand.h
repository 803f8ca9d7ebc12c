// Operand classes that the operators' checks test, on a node's type.
#pragma once

#include "cdb/cdb_value.h"

inline bool cdb_node_arithmetic(const cdb_node *n) {
    return cdb_is_arithmetic(n->value->type);
}
inline bool cdb_node_integral(const cdb_node *n) {
    return cdb_is_integral(n->value->type);
}
inline bool cdb_node_pointer(const cdb_node *n) {
    return cdb_is_pointer(n->value->type);
}
inline bool cdb_node_void_pointer(const cdb_node *n) {
    return cdb_node_pointer(n) && cdb_type_remove_level(n->value->type) == cdb_t_void;
}

// The words of a value (dval, fval, ival[0..2]); type and place stay.
inline void cdb_copy_words(cdb_value *to, const cdb_value *from) {
    to->dval = from->dval;
    to->fval = from->fval;
    for (int k = 0; k < 3; k++)
        to->ival[k] = from->ival[k];
}
