// Array and function operands used as values decay to pointers: check
// mode puts a decay node over the operand (op 328 array to pointer, 329
// function to pointer), and the walk gives that node the object's address
// (word 0 the address, word 1 its memory space).
//
//   array of T, dims d0 d1 d2 d3   ->  pointer to T, dims d1 d2 d3 1
//   function returning T           ->  pointer to function returning T
#include "cdb/cdb_eval.h"
#include "cdb/cdb_object.h"
#include "cdb/cdb_ops.h"
#include "cdb/cdb_util.h"

int cdb_decay_operand(cdb_node **slot) {
    cdb_node *operand = *slot;
    const cdb_value *v = operand->value;
    if (v->lvalue != 1) return 1;
    bool array = cdb_is_array(v->type);
    if (!array && !cdb_is_function(v->type)) return 1;
    cdb_node *n = cdb_new_node();
    if (!n) return 0;
    cdb_value *d = n->value;
    *d = *v;
    if (array) {
        n->op = cdb_op_array_decay;
        // Level 1 becomes a pointer; the levels beyond it stay.
        d->type = (v->type & ~cdb_level1_mask) | (cdb_type(cdb_level_pointer) << 4);
        d->dims[0] = v->dims[1];
        d->dims[1] = v->dims[2];
        d->dims[2] = v->dims[3];
        d->dims[3] = 1;
    } else {
        n->op = cdb_op_function_decay;
        if (!cdb_type_add_level(&d->type, cdb_level_pointer)) return 0;
    }
    d->lvalue = 0;
    d->sclass = cdb_class_extern;
    n->mid = operand;
    *slot = n;
    return 1;
}

namespace {

// Evaluate mode of both decay nodes; check mode has nothing left to do.
int decay(cdb_node **operand, cdb_node *node, int mode, bool (*is_kind)(cdb_type),
          int (*address)(const cdb_value *, cdb_value *)) {
    if (mode == cdb_check_mode) return 1;
    const cdb_value *v = (*operand)->value;
    if (!is_kind(v->type)) return 0;
    return address(v, node->value);
}

} // namespace

int cdb_array_address(const cdb_value *object, cdb_value *result) {
    return cdb_object_address(object, result);
}

int cdb_function_address(const cdb_value *object, cdb_value *result) {
    return cdb_object_address(object, result);
}

int cdb_array_decay_op(cdb_node **operand, int32_t, cdb_node *node, int mode) {
    return decay(operand, node, mode, cdb_is_array, cdb_array_address);
}

int cdb_function_decay_op(cdb_node **operand, int32_t, cdb_node *node, int mode) {
    return decay(operand, node, mode, cdb_is_function, cdb_function_address);
}
