// Negation, addition and subtraction of C values in the target's formats,
// chosen by the value's type and the core group.  Integers and fixed-point
// values wrap at their width without saturation; split floats use their
// own adder; IEEE singles and the shortened doubles of the one-word cores
// use host arithmetic.
#include "cdb/cdb_arith.h"
#include "cdb/cdb_arith_wide.h"
#include "cdb/cdb_object.h"
#include "cdb/cdb_util.h"

namespace {

// The words of a value while an operation works on them.
struct work {
    // Wider than a target word, so a carry out of a word survives in the upper bits until
    // cdb_normalize_wide handles it.
    uint64_t w[3];
    float f;
    double d;
};

work words_of(const cdb_value *v) {
    return {{v->ival[0], v->ival[1], v->ival[2]}, v->fval, v->dval};
}

// Writes the value and its type only; loc, space, sclass and lvalue of the result stay as they
// were.
void store(const work &k, cdb_type type, cdb_value *result) {
    for (int i = 0; i < 3; i++)
        result->ival[i] = uint32_t(k.w[i]);
    result->fval = k.f;
    result->dval = k.d;
    result->type = type;
}

void store_normalized(work &k, cdb_type type, cdb_value *result) {
    uint32_t out[3];
    cdb_normalize_wide(k.w, out);
    for (int i = 0; i < 3; i++)
        k.w[i] = out[i];
    store(k, type, result);
}

bool frac_one_word(cdb_type t) {
    return t == cdb_t_frac || t == cdb_t_ufrac;
}

bool two_word(cdb_type t) {
    return cdb_is_long(t) || t == cdb_t_lfrac || t == cdb_t_ulfrac;
}

// Where a floating value lives on the current core.
enum float_home { home_split, home_single, home_double };

// The split test comes first because on those cores float and double share the split format.
// Elsewhere a double is a host double on the one-word cores and a single on the joined ones.
float_home home_of(cdb_type t) {
    if (cdb_core_split_float()) return home_split;
    if (t == cdb_t_double && cdb_core_one_word()) return home_double;
    return home_single;
}

} // namespace

// Works on a copy of the operand's words and writes the result last, so both may be the same
// record.
int cdb_negate(cdb_value *operand, cdb_value *result) {
    if (!cdb_fetch_value(operand)) return 0;
    const uint64_t m = cdb_params.word_mask;
    const uint64_t x = cdb_params.ext_mask;
    const cdb_type t = operand->type;
    work k = words_of(operand);
    if (cdb_is_one_word_int(t) || frac_one_word(t)) {
        k.w[0] = (0 - k.w[0]) & m;
        k.w[1] = 0;
    } else if (two_word(t)) {
        // Two's complement across words: invert each and add 1 to the lowest. With 24-bit words,
        // negating 0 makes this word 0x1000000, whose top bit is the carry left for normalization.
        k.w[0] = (~k.w[0] & m) + 1;
        k.w[1] = uint32_t(~k.w[1]);
        store_normalized(k, t, result);
        return 1;
    } else if (t == cdb_t_laccum) {
        k.w[0] = (~k.w[0] & m) + 1;
        k.w[1] = ~k.w[1] & m;
        k.w[2] = ~k.w[2] & x;
        store_normalized(k, t, result);
        return 1;
    } else if (t == cdb_t_accum) {
        // The carry is worked out by hand: the extension word gets the +1 only if the low word is
        // zero. With 24-bit words and an 8-bit extension, extension 1 and word 0 become 0xFF and
        // 0.
        bool word_zero = (k.w[0] & m) == 0;
        k.w[0] = (0 - k.w[0]) & m;
        k.w[1] = (word_zero ? ~k.w[1] + 1 : ~k.w[1]) & x;
    } else if (cdb_is_floating(t)) {
        switch (home_of(t)) {
        case home_split: {
            // cdb_split_negate changes its argument in place, so it gets a copy and the operand
            // keeps its words.
            cdb_value v = *operand;
            cdb_split_negate(&v);
            k = words_of(&v);
            break;
        }
        case home_single:
            k.f = -k.f;
            break;
        case home_double:
            k.d = cdb_trim(-cdb_trim(k.d));
            break;
        }
    } else {
        cdb_internal_error(cdb_module_eval, __LINE__);
        return 0;
    }
    store(k, t, result);
    return 1;
}

// The type of a alone selects the arithmetic and becomes the result's type; b is not converted, so
// callers must pass both in the same type.
int cdb_add_values(cdb_value *a, cdb_value *b, cdb_value *result) {
    if (!cdb_fetch_value(a) || !cdb_fetch_value(b)) return 0;
    const cdb_type t = a->type;
    work k = words_of(a);
    if (cdb_is_integral(t)) {
        // The words are added separately, and carries between them are left to the normalization.
        k.w[0] += b->ival[0];
        k.w[1] += b->ival[1];
        k.w[2] = 0;
        store_normalized(k, t, result);
    } else if (cdb_is_fixed(t)) {
        for (int i = 0; i < 3; i++)
            k.w[i] += b->ival[i];
        store_normalized(k, t, result);
    } else if (cdb_is_floating(t)) {
        switch (home_of(t)) {
        case home_split:
            cdb_split_add(a, b, result);
            result->type = t;
            break;
        case home_single:
            k.f = a->fval + b->fval;
            store(k, t, result);
            break;
        case home_double:
            k.d = cdb_trim(cdb_trim(a->dval) + cdb_trim(b->dval));
            store(k, t, result);
            break;
        }
    }
    return 1;
}

// Adds the negated b, leaving b's sign as it was. With 24-bit words, 5 - 3 adds 0xFFFFFD to 5,
// giving 0x1000002, whose low word is 2.
int cdb_sub_values(cdb_value *a, cdb_value *b, cdb_value *result) {
    cdb_value negated{};
    if (!cdb_negate(b, &negated)) return 0;
    return cdb_add_values(a, &negated, result);
}
