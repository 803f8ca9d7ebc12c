// Reading the source of a value conversion.
#include "cdb/cdb_convert_source.h"

#include "cdb/cdb_util.h"

// Integral sources become a sign and a magnitude, floating ones a host double. This switch decides
// whether an integer's top bit counts as a sign; for a type it does not list, that bit stays part
// of the magnitude.
bool cdb_is_signed_integral(cdb_type t) {
    switch (t) {
    case cdb_t_char:
    case cdb_t_short:
    case cdb_t_int:
    case cdb_t_enum:
    case cdb_t_enum_member:
    case cdb_t_long:
        return true;
    default:
        return false;
    }
}

double cdb_real_of(const cdb_value *src) {
    if (cdb_core_split_float()) {
        // The conversion leaves its result in the value it is given, so it works on a copy.
        cdb_value copy = *src;
        cdb_split_to_double(&copy);
        return copy.dval;
    }
    if (src->type == cdb_t_double && cdb_core_one_word()) return src->dval;
    return double(src->fval);
}

cdb_int_source cdb_int_source_of(const cdb_value *src) {
    const uint32_t m = cdb_params.word_mask;
    const bool is_signed = cdb_is_signed_integral(src->type);
    cdb_int_source s{};
    s.two_words = cdb_is_long(src->type) && !cdb_core_one_word();
    if (s.two_words) {
        s.magnitude = {src->ival[0] & m, src->ival[1] & m};
        s.negative = is_signed && (s.magnitude.high & cdb_params.word_sign);
        if (s.negative) s.magnitude = cdb_pair_negate(s.magnitude);
    } else {
        s.magnitude = {src->ival[0] & m, 0};
        s.negative = is_signed && (s.magnitude.low & cdb_params.word_sign);
        // With mask 0xFFFFFF and sign bit 0x800000, 0xFFFFFE gives 2, and 0x800000 stays 0x800000.
        if (s.negative) s.magnitude.low = (0u - s.magnitude.low) & m;
    }
    return s;
}
