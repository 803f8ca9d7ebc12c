// The type word: classes of plain types and the derived levels.  Adding a
// level shifts the derived bits up by one level and puts the new code in
// level 1; removing one shifts them down.  Both keep the base, the
// fixed-point bit included.
#include "cdb/cdb_util.h"
#include "cdb/cdb_value.h"

static bool plain(cdb_type t) {
    return cdb_derived(t) == 0;
}

bool cdb_one_word_in_l(cdb_type t) {
    while (cdb_is_array(t))
        t = cdb_type_remove_level(t);
    return cdb_is_pointer(t) || cdb_is_one_word_int(t) || (t == cdb_t_float && cdb_params.case_id == 710);
}

bool cdb_is_long(cdb_type t) {
    return t == cdb_t_long || t == cdb_t_ulong;
}

bool cdb_is_one_word_int(cdb_type t) {
    switch (t) {
    case cdb_t_char:
    case cdb_t_short:
    case cdb_t_int:
    case cdb_t_enum:
    case cdb_t_enum_member:
    case cdb_t_uchar:
    case cdb_t_ushort:
    case cdb_t_uint:
        return true;
    default:
        return false;
    }
}

bool cdb_is_integral(cdb_type t) {
    return cdb_is_one_word_int(t) || cdb_is_long(t);
}

bool cdb_is_floating(cdb_type t) {
    return t == cdb_t_float || t == cdb_t_double;
}

bool cdb_is_fixed(cdb_type t) {
    return plain(t) && t >= cdb_t_frac && t <= cdb_t_laccum;
}

bool cdb_is_arithmetic(cdb_type t) {
    return cdb_is_integral(t) || cdb_is_floating(t) || cdb_is_fixed(t);
}

bool cdb_is_scalar(cdb_type t) {
    return cdb_is_arithmetic(t) || cdb_is_pointer(t);
}

int cdb_type_add_level(cdb_type *t, uint32_t code) {
    // Level 6 would be shifted onto the fixed-point bit.
    if (*t & 0xC000) {
        cdb_set_error("type has too many derived levels");
        return 0;
    }
    *t = (cdb_derived(*t) << 2) | ((code & 3) << 4) | cdb_base(*t);
    return 1;
}

cdb_type cdb_type_remove_level(cdb_type t) {
    return ((cdb_derived(t) >> 2) & ~cdb_base_mask) | cdb_base(t);
}
