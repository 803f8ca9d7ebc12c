// Sizes of C types in target words (in bytes on core 715), and the
// sizeof operator.  Where C data lives in L memory, one address holds a
// Y:X pair, so a long, float or double takes one address there on the
// cores that keep them in two words elsewhere.
//
//   type               709 712   711 713   714     710 716   715
//   short, int         1         1         1       1         2, 4
//   long               2 (L: 1)  2 (L: 1)  2 (L:1) 1         4
//   float              2 (L: 1)  2         2 (L:1) 1         4
//   double             2 (L: 1)  2 (L: 1)  2 (L:1) 2 (L: 1)  4
//   frac / long frac   1 / 2 everywhere but 715 (4 / 4); accum 2, long accum 3
#include "cdb/cdb_convert.h"
#include "cdb/cdb_eval.h"
#include "cdb/cdb_ops.h"
#include "cdb/cdb_symbols.h"
#include "cdb/cdb_util.h"

namespace {

constexpr int32_t space_l = 3;

uint32_t long_size(int32_t core, bool in_l) {
    switch (core) {
    case 715:
        return 4;
    case 710:
    case 716:
        return 1;
    default:
        return in_l ? 1 : 2;
    }
}

uint32_t float_size(int32_t core, bool in_l) {
    switch (core) {
    case 711:
    case 713:
        return 2;
    case 715:
        return 4;
    case 710:
    case 716:
        return 1;
    default:
        return in_l ? 1 : 2;
    }
}

// The size of a plain type; false for a type without one.
bool plain_size(cdb_type t, int32_t tag, uint32_t *size) {
    const int32_t core = cdb_params.case_id;
    const bool is_715 = core == 715;
    const bool in_l = cdb_data_space() == space_l;
    switch (t) {
    case cdb_t_char:
    case cdb_t_uchar:
        *size = 1;
        return true;
    case cdb_t_short:
    case cdb_t_ushort:
        *size = is_715 ? 2 : 1;
        return true;
    case cdb_t_int:
    case cdb_t_uint:
    case cdb_t_enum:
    case cdb_t_enum_member:
    case cdb_t_frac:
    case cdb_t_ufrac:
        *size = is_715 ? 4 : 1;
        return true;
    case cdb_t_long:
    case cdb_t_ulong:
        *size = long_size(core, in_l);
        return true;
    case cdb_t_float:
        *size = float_size(core, in_l);
        return true;
    case cdb_t_double:
        *size = is_715 ? 4 : in_l ? 1 : 2;
        return true;
    case cdb_t_lfrac:
    case cdb_t_ulfrac:
        *size = is_715 ? 4 : 2;
        return true;
    case cdb_t_accum:
        *size = 2;
        return true;
    case cdb_t_laccum:
        *size = 3;
        return true;
    case cdb_t_struct:
    case cdb_t_union:
        *size = is_715 ? 0 : cdb_tag_size(tag);
        return true;
    default:
        return false;
    }
}

} // namespace

int cdb_sizeof(const cdb_value *v, cdb_value *result) {
    cdb_type t = v->type;
    uint32_t dims[4] = {v->dims[0], v->dims[1], v->dims[2], v->dims[3]};
    uint32_t count = 1;
    for (; cdb_is_array(t); t = cdb_type_remove_level(t)) {
        count *= dims[0];
        dims[0] = dims[1];
        dims[1] = dims[2];
        dims[2] = dims[3];
        dims[3] = 1;
    }
    uint32_t size = 1;
    if (!cdb_is_pointer(t) && !cdb_is_function(t) && !plain_size(t, v->tag, &size)) {
        cdb_internal_error(cdb_module_eval, __LINE__);
        return 0;
    }
    result->ival[0] = count * size;
    result->ival[1] = 0;
    result->ival[2] = 0;
    return 1;
}

int cdb_sizeof_op(cdb_node **operand, int32_t, cdb_node *node, int mode) {
    const cdb_value *v = (*operand)->value;
    if (mode != cdb_check_mode) return cdb_sizeof(v, node->value);
    if (cdb_is_function(v->type) || v->type == cdb_t_void ||
        (v->lvalue == 1 && v->sclass == cdb_class_bit_field)) {
        cdb_set_error("operand of sizeof invalid");
        return 0;
    }
    cdb_copy_type(node->value, v);
    node->value->type = cdb_t_int;
    return 1;
}
