// Conversions to the fixed-point types.  Every source first becomes the
// long-accum words (extension, upper word, lower word); the narrower
// types then take their part of them, wrapping at their width: (frac)1
// is -1.0, (frac)2 is 0.  An integer n is the value n; a floating source
// saturates at the long accum's range.
#include "cdb/cdb_convert.h"
#include "cdb/cdb_convert_source.h"
#include "cdb/cdb_util.h"

namespace {

// The long-accum words of any arithmetic or pointer source.
bool long_accum_of(const cdb_value *src, uint32_t la[3]) {
    const cdb_type t = src->type;
    if (cdb_is_integral(t) || cdb_is_pointer(t)) {
        // Only the first word counts; a signed one keeps its sign in the
        // extension, whatever the widths.
        const uint32_t x = src->ival[0] & cdb_params.word_mask;
        uint32_t half = x >> 1;
        if (cdb_is_signed_integral(t) && !cdb_is_long(t) && (x & cdb_params.word_sign))
            half |= ~(cdb_params.word_mask >> 1);
        la[0] = 0;
        la[1] = (x & 1) ? cdb_params.word_sign : 0;
        la[2] = half & cdb_params.ext_mask;
        return true;
    }
    if (cdb_is_fixed(t)) {
        cdb_fixed_long_accum_words(src, la);
        return true;
    }
    if (cdb_is_floating(t)) {
        cdb_value words{};
        cdb_double_to_long_accum(cdb_real_of(src), &words);
        for (int k = 0; k < 3; k++)
            la[k] = words.ival[k];
        return true;
    }
    return false;
}

int to_fixed(const cdb_value *src, cdb_value *r, cdb_type type) {
    uint32_t la[3];
    if (!long_accum_of(src, la)) return 0;
    cdb_fixed_from_long_accum(la, type, r);
    return 1;
}

} // namespace

int cdb_convert_to_long_accum(const cdb_value *src, cdb_value *r) {
    return to_fixed(src, r, cdb_t_laccum);
}

int cdb_convert_to_ulong_frac(const cdb_value *src, cdb_value *r) {
    return to_fixed(src, r, cdb_t_ulfrac);
}

int cdb_convert_to_long_frac(const cdb_value *src, cdb_value *r) {
    return to_fixed(src, r, cdb_t_lfrac);
}

int cdb_convert_to_accum(const cdb_value *src, cdb_value *r) {
    return to_fixed(src, r, cdb_t_accum);
}

int cdb_convert_to_ufrac(const cdb_value *src, cdb_value *r) {
    return to_fixed(src, r, cdb_t_ufrac);
}

int cdb_convert_to_frac(const cdb_value *src, cdb_value *r) {
    return to_fixed(src, r, cdb_t_frac);
}
