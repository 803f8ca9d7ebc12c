// The addresses of structure and union members: `s.m` lies at the
// structure's address plus the member's offset, `p->m` at the pointer's
// target plus the offset.  A bit field keeps the structure's address; its
// member entry (in the node's tag) gives the bit offset when it is read.
// The member's type was fixed when the expression was parsed.
#include "cdb/cdb_eval.h"
#include "cdb/cdb_object.h"
#include "cdb/cdb_ops.h"
#include "cdb/cdb_util.h"

namespace {

// The structure's address and space: an object's own location (made
// absolute for a frame-relative one), or the address form of its value.
int structure_place(const cdb_value *s, int32_t *space, uint32_t *address) {
    if (s->lvalue != 1) {
        *address = s->ival[0];
        *space = int32_t(s->ival[1]);
        return 1;
    }
    if (s->sclass == cdb_class_auto || s->sclass == cdb_class_argument)
        return cdb_auto_address(s->space, int32_t(s->loc), space, address);
    *address = s->loc;
    *space = s->space;
    return 1;
}

void place_member(cdb_node *node, const cdb_node *member, int32_t space, uint32_t address) {
    cdb_value *v = node->value;
    const bool bit_field = v->sclass == cdb_class_bit_field;
    v->loc = (address + (bit_field ? 0 : member->value->ival[0])) & cdb_params.addr_mask;
    v->space = space;
    v->lvalue = 1;
}

} // namespace

int cdb_member_op(cdb_node **left, cdb_node **right, int32_t, cdb_node *node, int mode) {
    if (mode == cdb_check_mode) return 1;
    int32_t space = 0;
    uint32_t address = 0;
    if (!structure_place((*left)->value, &space, &address)) return 0;
    place_member(node, *right, space, address);
    return 1;
}

int cdb_pointer_member_op(cdb_node **left, cdb_node **right, int32_t, cdb_node *node, int mode) {
    if (mode == cdb_check_mode) return 1;
    cdb_value pointer = *(*left)->value;
    if (!cdb_fetch_value(&pointer)) return 0;
    place_member(node, *right, int32_t(pointer.ival[1]), pointer.ival[0]);
    return 1;
}
