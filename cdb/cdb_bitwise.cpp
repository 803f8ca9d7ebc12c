// Bitwise operators and shifts on the integral C types.  A shift count
// at or beyond the width of the shifted type (2W for a long on the
// two-word cores, W otherwise) gives 0, or all ones for a right shift of
// a negative signed value; a negative count is such a count.
#include "cdb/cdb_int_words.h"
#include "cdb/cdb_object.h"
#include "cdb/cdb_ops.h"

namespace {

enum bit_op { op_and, op_xor, op_or };

int bitwise(cdb_value *a, cdb_value *b, cdb_value *result, bit_op op) {
    if (!cdb_fetch_value(a) || !cdb_fetch_value(b)) return 0;
    for (int k = 0; k < 3; k++) {
        const uint32_t x = a->ival[k], y = b->ival[k];
        result->ival[k] = op == op_and ? x & y : op == op_xor ? x ^ y : x | y;
    }
    result->type = a->type;
    return 1;
}

// The count as an unsigned number of its own type's bits.
uint64_t count_of(const cdb_value *count) {
    return cdb_int_get(count, cdb_int_bits(count->type));
}

} // namespace

int cdb_bit_and(cdb_value *a, cdb_value *b, cdb_value *r) { return bitwise(a, b, r, op_and); }
int cdb_bit_xor(cdb_value *a, cdb_value *b, cdb_value *r) { return bitwise(a, b, r, op_xor); }
int cdb_bit_or(cdb_value *a, cdb_value *b, cdb_value *r) { return bitwise(a, b, r, op_or); }

int cdb_shift_left(cdb_value *a, cdb_value *count, cdb_value *result) {
    if (!cdb_fetch_value(a) || !cdb_fetch_value(count)) return 0;
    const uint32_t bits = cdb_int_bits(a->type);
    const uint64_t n = count_of(count);
    cdb_int_put(result, n < bits ? cdb_int_get(a, bits) << n : 0, bits);
    result->type = a->type;
    return 1;
}

int cdb_shift_right(cdb_value *a, cdb_value *count, cdb_value *result) {
    if (!cdb_fetch_value(a) || !cdb_fetch_value(count)) return 0;
    const uint32_t bits = cdb_int_bits(a->type);
    const uint64_t n = count_of(count);
    const uint64_t x = cdb_int_get(a, bits);
    uint64_t r;
    if (cdb_is_signed_int(a->type)) {
        const int64_t s = cdb_int_signed(x, bits);
        r = uint64_t(n < bits ? s >> n : s < 0 ? -1 : 0);
    } else {
        r = n < bits ? x >> n : 0;
    }
    cdb_int_put(result, r, bits);
    result->type = a->type;
    return 1;
}
