// Conversions to float and double.  Where the result lies depends on the
// core: split words on 709 and 712 (float and double alike), fval on the
// joined-word cores, and for a double on 710 and 716 dval.  An integer
// becomes a split float by normalising its magnitude from exponent 8214
// (the mantissa read as an integer); a long keeps the last bit shifted
// out as its lowest mantissa bit.  A fixed-point source goes through its
// host double.
#include <cmath>

#include "cdb/cdb_convert.h"
#include "cdb/cdb_convert_source.h"
#include "cdb/cdb_util.h"

namespace {

constexpr uint32_t bit23 = 0x800000, bit22 = 0x400000;

enum real_slot { slot_split, slot_fval, slot_dval };

real_slot slot_of(bool to_double) {
    if (cdb_core_split_float()) return slot_split;
    return to_double && cdb_core_one_word() ? slot_dval : slot_fval;
}

void set_split(cdb_value *r, uint32_t e, uint32_t m, bool negative) {
    r->ival[0] = e;
    r->ival[1] = m & cdb_params.word_mask;
    r->ival[2] = 0;
    if (negative) cdb_split_negate(r);
}

// A one-word magnitude as a split float.
void split_of_word(uint32_t m, bool negative, cdb_value *r) {
    uint32_t e = 8214;
    if (m & bit23) {
        m >>= 1;
        e = 8215;
    } else {
        for (; !(m & bit22); m <<= 1)
            e--;
    }
    set_split(r, e, m, negative);
}

// A two-word magnitude as a split float.
void split_of_pair(cdb_pair p, bool negative, cdb_value *r) {
    uint32_t e = 8214;
    uint32_t remembered = 0;
    while (p.high != 0 || (p.low & (bit23 | bit22)) == (bit23 | bit22)) {
        remembered = p.low & 1;
        p = cdb_pair_shr(p);
        e++;
    }
    if (p.low & bit23) {
        remembered = p.low & 1;
        p.low >>= 1;
        e++;
    }
    bool used = false;
    while (!(p.low & bit22)) {
        p = cdb_pair_shl(p);
        e--;
        if (!used) p.low = (p.low & ~1u) | remembered;
        used = true;
    }
    if (!used) p.low |= remembered;
    set_split(r, e, p.low, negative);
}

// A host double into the result's slot.
void put_real(double x, real_slot slot, cdb_value *r) {
    switch (slot) {
    case slot_split:
        r->dval = x;
        cdb_double_to_split(r);
        break;
    case slot_fval:
        r->fval = float(x);
        break;
    case slot_dval:
        r->dval = cdb_trim(x);
        break;
    }
}

int integral_to_real(const cdb_value *src, real_slot slot, cdb_value *r) {
    const cdb_int_source s = cdb_int_source_of(src);
    if (slot == slot_split) {
        if (s.magnitude.low == 0 && s.magnitude.high == 0) set_split(r, 0, 0, false);
        else if (s.two_words) split_of_pair(s.magnitude, s.negative, r);
        else split_of_word(s.magnitude.low, s.negative, r);
        return 1;
    }
    const double magnitude =
        double(s.magnitude.low) + std::ldexp(double(s.magnitude.high), int(cdb_params.word_bits));
    if (slot == slot_fval) {
        r->fval = float(magnitude);
        if (s.negative) r->fval = -r->fval;
    } else {
        r->dval = magnitude;
        if (s.negative) r->dval = cdb_trim(-cdb_trim(r->dval));
    }
    return 1;
}

int convert_to_real(const cdb_value *src, cdb_value *r, bool to_double) {
    const cdb_type t = src->type;
    const real_slot slot = slot_of(to_double);
    if (cdb_is_integral(t)) {
        r->ival[0] = r->ival[1] = r->ival[2] = 0;
        return integral_to_real(src, slot, r);
    }
    if (cdb_is_floating(t)) {
        if (slot == slot_split) {
            for (int k = 0; k < 3; k++)
                r->ival[k] = src->ival[k];
        } else if (slot == slot_fval) {
            r->fval = t == cdb_t_double && cdb_core_one_word() ? float(src->dval) : src->fval;
        } else {
            r->dval = t == cdb_t_double ? src->dval : double(src->fval);
        }
        return 1;
    }
    if (cdb_is_fixed(t)) {
        cdb_value copy = *src;
        cdb_fixed_to_double(&copy);
        r->ival[0] = r->ival[1] = r->ival[2] = 0;
        put_real(copy.dval, slot, r);
        return 1;
    }
    cdb_internal_error(cdb_module_eval, __LINE__);
    return 0;
}

} // namespace

int cdb_convert_to_float(const cdb_value *src, cdb_value *r) {
    return convert_to_real(src, r, false);
}

int cdb_convert_to_double(const cdb_value *src, cdb_value *r) {
    return convert_to_real(src, r, true);
}
