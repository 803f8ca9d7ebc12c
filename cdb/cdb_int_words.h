// An integral C value as one host number: the bits of its type on the
// current core (W for the one-word types and for long on the one-word
// cores, 2W for long on the two-word cores) taken from ival[0] and
// ival[1] and put back.  At most 48 bits, so every product, quotient and
// shift of the operators fits in 64-bit host words without a trap.
#pragma once

#include <cstdint>

#include "cdb/cdb_util.h"
#include "cdb/cdb_value.h"

inline uint32_t cdb_int_bits(cdb_type t) {
    return cdb_is_long(t) && !cdb_core_one_word() ? 2 * cdb_params.word_bits : cdb_params.word_bits;
}

inline uint64_t cdb_bits_mask(uint32_t bits) {
    return bits >= 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
}

inline bool cdb_is_signed_int(cdb_type t) {
    return t == cdb_t_char || t == cdb_t_short || t == cdb_t_int || t == cdb_t_long || t == cdb_t_enum ||
           t == cdb_t_enum_member;
}

// The value's bits as an unsigned number.
inline uint64_t cdb_int_get(const cdb_value *v, uint32_t bits) {
    const uint32_t w = cdb_params.word_bits;
    const uint64_t m = cdb_params.word_mask;
    if (bits <= w) return v->ival[0] & m;
    return (v->ival[0] & m) | ((v->ival[1] & m) << w);
}

inline int64_t cdb_int_signed(uint64_t x, uint32_t bits) {
    const uint64_t sign = uint64_t(1) << (bits - 1);
    x &= cdb_bits_mask(bits);
    return (x & sign) ? int64_t(x | ~cdb_bits_mask(bits)) : int64_t(x);
}

// The number of a value by its type: signed types sign-extended.
inline int64_t cdb_int_number(const cdb_value *v) {
    const uint32_t bits = cdb_int_bits(v->type);
    const uint64_t x = cdb_int_get(v, bits);
    return cdb_is_signed_int(v->type) ? cdb_int_signed(x, bits) : int64_t(x);
}

// The low `bits` bits of x into the value's words; the others cleared.
inline void cdb_int_put(cdb_value *r, uint64_t x, uint32_t bits) {
    const uint32_t w = cdb_params.word_bits;
    const uint64_t m = cdb_params.word_mask;
    x &= cdb_bits_mask(bits);
    r->ival[0] = uint32_t(x & m);
    r->ival[1] = bits > w ? uint32_t((x >> w) & m) : 0;
    r->ival[2] = 0;
}
