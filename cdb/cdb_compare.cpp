// Relational, equality and logical operators in the target's formats:
// one three-way comparison by type serves all six comparisons.
//
//   pointer                      addresses, unsigned (spaces not compared)
//   integral                     the type's bits, signed or unsigned
//   fixed point                  the signed long-accum number
//   float, double on 709, 712    split order (below)
//   float; double on 711-715     fval
//   double on 710, 716           trimmed dval
//
// Split order: a negative value (mantissa sign set) is below every other;
// two non-negative values compare by exponent, then mantissa; two negative
// ones the other way round by exponent, then by signed mantissa.
#include "cdb/cdb_arith.h"
#include "cdb/cdb_eval.h"
#include "cdb/cdb_int_words.h"
#include "cdb/cdb_object.h"
#include "cdb/cdb_ops.h"
#include "cdb/cdb_util.h"

namespace {

enum order { before = -1, same = 0, after = 1, unordered = 2, failed = 3 };

template <class T> order by_less(T x, T y) {
    if (x < y) return before;
    if (y < x) return after;
    return x == y ? same : unordered;
}

int32_t mantissa(const cdb_value *v) {
    return int32_t(v->ival[1] << 8) >> 8;
}

order split_order(const cdb_value *a, const cdb_value *b) {
    const int32_t ma = mantissa(a), mb = mantissa(b);
    const bool na = ma < 0, nb = mb < 0;
    if (na != nb) return na ? before : after;
    order by_exponent = by_less(a->ival[0], b->ival[0]);
    if (by_exponent != same) return na ? order(-by_exponent) : by_exponent;
    return by_less(ma, mb);
}

order fixed_order(const cdb_value *a, const cdb_value *b) {
    uint32_t x[3], y[3];
    cdb_fixed_long_accum_words(a, x);
    cdb_fixed_long_accum_words(b, y);
    return by_less(cdb_long_accum_scaled(x), cdb_long_accum_scaled(y));
}

order compare(cdb_value *a, cdb_value *b) {
    if (!cdb_fetch_value(a) || !cdb_fetch_value(b)) return failed;
    const cdb_type t = a->type;
    if (cdb_is_pointer(t)) return by_less(a->ival[0], b->ival[0]);
    if (cdb_is_integral(t)) return by_less(cdb_int_number(a), cdb_int_number(b));
    if (cdb_is_fixed(t)) return fixed_order(a, b);
    if (cdb_is_floating(t)) {
        if (cdb_core_split_float()) return split_order(a, b);
        if (t == cdb_t_double && cdb_core_one_word()) return by_less(cdb_trim(a->dval), cdb_trim(b->dval));
        return by_less(a->fval, b->fval);
    }
    cdb_internal_error(cdb_module_eval, __LINE__);
    return failed;
}

int truth(cdb_value *result, bool holds) {
    result->ival[0] = holds ? 1 : 0;
    result->ival[1] = 0;
    result->ival[2] = 0;
    return 1;
}

int compared(cdb_value *a, cdb_value *b, cdb_value *result, bool (*holds)(order)) {
    const order o = compare(a, b);
    return o == failed ? 0 : truth(result, holds(o));
}

} // namespace

int cdb_less(cdb_value *a, cdb_value *b, cdb_value *r) {
    return compared(a, b, r, [](order o) { return o == before; });
}
int cdb_greater(cdb_value *a, cdb_value *b, cdb_value *r) {
    return compared(a, b, r, [](order o) { return o == after; });
}
int cdb_less_equal(cdb_value *a, cdb_value *b, cdb_value *r) {
    return compared(a, b, r, [](order o) { return o == before || o == same; });
}
int cdb_greater_equal(cdb_value *a, cdb_value *b, cdb_value *r) {
    return compared(a, b, r, [](order o) { return o == after || o == same; });
}
int cdb_equal(cdb_value *a, cdb_value *b, cdb_value *r) {
    return compared(a, b, r, [](order o) { return o == same; });
}
int cdb_not_equal(cdb_value *a, cdb_value *b, cdb_value *r) {
    return compared(a, b, r, [](order o) { return o != same; });
}

// The walk has already skipped the right operand where the left decides.
int cdb_logical_and(cdb_value *a, cdb_value *b, cdb_value *result) {
    if (!cdb_fetch_value(a)) return 0;
    if (cdb_value_is_zero(a)) return truth(result, false);
    if (!cdb_fetch_value(b)) return 0;
    return truth(result, !cdb_value_is_zero(b));
}

int cdb_logical_or(cdb_value *a, cdb_value *b, cdb_value *result) {
    if (!cdb_fetch_value(a)) return 0;
    if (!cdb_value_is_zero(a)) return truth(result, true);
    if (!cdb_fetch_value(b)) return 0;
    return truth(result, !cdb_value_is_zero(b));
}
