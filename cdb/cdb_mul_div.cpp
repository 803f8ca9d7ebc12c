// Products, quotients and remainders of C values in the target's formats.
//
// Integers compute on the bits of their type as one host number (see
// cdb_int_words.h), so the most negative value divided by -1 wraps to
// itself with remainder 0 instead of trapping on the host.  Fixed-point
// operands go through host doubles and come back saturated at the
// long-accum range; a zero fixed-point divisor is refused like an integer
// one.  Floats use the split-float steps on 709 and 712, single precision
// elsewhere, and the shortened doubles of the one-word cores.
#include "cdb/cdb_arith.h"
#include "cdb/cdb_int_words.h"
#include "cdb/cdb_object.h"
#include "cdb/cdb_ops.h"
#include "cdb/cdb_util.h"

namespace {

enum float_home { home_split, home_single, home_double };

float_home home_of(cdb_type t) {
    if (cdb_core_split_float()) return home_split;
    if (t == cdb_t_double && cdb_core_one_word()) return home_double;
    return home_single;
}

int divide_by_zero() {
    cdb_error("attempt to divide by 0");
    return 0;
}

int divide_by_zero_real() {
    cdb_error("attempt to divide by 0.0");
    return 0;
}

void take_type(cdb_value *result, cdb_type t) {
    result->type = t;
}

int fixed_step(cdb_value *a, cdb_value *b, cdb_value *result, bool divide) {
    cdb_value x = *a, y = *b;
    cdb_fixed_to_double(&x);
    cdb_fixed_to_double(&y);
    if (divide && y.dval == 0) return divide_by_zero();
    result->type = a->type;
    result->dval = divide ? x.dval / y.dval : x.dval * y.dval;
    cdb_double_to_fixed(result);
    return 1;
}

// Quotient (or remainder) of two integers: C's truncation toward zero,
// the remainder with the sign of the dividend.
int integer_step(cdb_value *a, cdb_value *b, cdb_value *result, bool remainder) {
    const cdb_type t = a->type;
    const uint32_t bits = cdb_int_bits(t);
    const uint64_t x = cdb_int_get(a, bits), y = cdb_int_get(b, bits);
    if (y == 0) {
        if (!remainder) return divide_by_zero();
        cdb_error("attempt to perform modulus by 0");
        return 0;
    }
    uint64_t r;
    if (cdb_is_signed_int(t)) {
        const int64_t sx = cdb_int_signed(x, bits), sy = cdb_int_signed(y, bits);
        r = uint64_t(remainder ? sx % sy : sx / sy);
    } else {
        r = remainder ? x % y : x / y;
    }
    cdb_int_put(result, r, bits);
    take_type(result, t);
    return 1;
}

} // namespace

int cdb_multiply(cdb_value *a, cdb_value *b, cdb_value *result) {
    if (!cdb_fetch_value(a) || !cdb_fetch_value(b)) return 0;
    const cdb_type t = a->type;
    if (cdb_is_integral(t)) {
        const uint32_t bits = cdb_int_bits(t);
        cdb_int_put(result, cdb_int_get(a, bits) * cdb_int_get(b, bits), bits);
        take_type(result, t);
        return 1;
    }
    if (cdb_is_fixed(t)) return fixed_step(a, b, result, false);
    if (!cdb_is_floating(t)) return 1;
    switch (home_of(t)) {
    case home_split:
        cdb_split_multiply(a, b, result);
        break;
    case home_single:
        result->fval = a->fval * b->fval;
        break;
    case home_double:
        result->dval = cdb_trim(cdb_trim(a->dval) * cdb_trim(b->dval));
        break;
    }
    take_type(result, t);
    return 1;
}

int cdb_divide(cdb_value *a, cdb_value *b, cdb_value *result) {
    if (!cdb_fetch_value(a) || !cdb_fetch_value(b)) return 0;
    const cdb_type t = a->type;
    if (cdb_is_integral(t)) return integer_step(a, b, result, false);
    if (cdb_is_fixed(t)) return fixed_step(a, b, result, true);
    if (!cdb_is_floating(t)) return 1;
    switch (home_of(t)) {
    case home_split:
        if (!cdb_split_divide(a, b, result)) return 0;
        break;
    case home_single:
        if (b->fval == 0) return divide_by_zero_real();
        result->fval = a->fval / b->fval;
        break;
    case home_double:
        if (cdb_trim(b->dval) == 0) return divide_by_zero_real();
        result->dval = cdb_trim(cdb_trim(a->dval) / cdb_trim(b->dval));
        break;
    }
    take_type(result, t);
    return 1;
}

int cdb_modulus(cdb_value *a, cdb_value *b, cdb_value *result) {
    if (!cdb_fetch_value(a) || !cdb_fetch_value(b)) return 0;
    if (!cdb_is_integral(a->type)) {
        cdb_internal_error(cdb_module_eval, __LINE__);
        return 0;
    }
    return integer_step(a, b, result, true);
}
