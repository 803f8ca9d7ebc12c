// Multi-word integer steps on pairs of target words (low, high), and the
// word-level helpers of the value layouts: carry normalisation, joining
// two words into one host integer and back, sign extension of an int.
//
// The pair steps work on words of any width up to 32 bits; intermediate
// sums are 64-bit, so a carry out of a 32-bit word is never lost.
#include <bit>

#include "cdb/cdb_arith.h"
#include "cdb/cdb_arith_wide.h"
#include "cdb/cdb_util.h"

namespace {

// The one is widened before the shift, so 32 bits give 0xFFFFFFFF; shifting a 32-bit one by 32
// would be undefined.
uint64_t mask_of(uint32_t bits) {
    return (uint64_t(1) << bits) - 1;
}

// Significant bits of a pair of `bits`-bit words.
uint32_t pair_width(cdb_pair x, uint32_t bits) {
    // A nonzero high word makes the whole low word count: with 24-bit words, high 1 gives 25. Only
    // a zero pair gives 0, which the division uses as its zero test.
    if (x.high) return bits + uint32_t(std::bit_width(x.high));
    return uint32_t(std::bit_width(x.low));
}

bool pair_zero(cdb_pair x) {
    return x.low == 0 && x.high == 0;
}

} // namespace

// The sum wraps at twice the word width, and a carry out of the high word is dropped. With 16-bit
// words, {0xFFFF, 0} plus {1, 0} has a low sum of 0x10000 and gives {0, 1}.
cdb_pair cdb_pair_add_w(cdb_pair a, cdb_pair b, uint32_t bits) {
    uint64_t m = mask_of(bits);
    uint64_t low = uint64_t(a.low) + b.low;
    uint64_t high = uint64_t(a.high) + b.high + (low >> bits);
    return {uint32_t(low & m), uint32_t(high & m)};
}

cdb_pair cdb_pair_negate_w(cdb_pair x, uint32_t bits) {
    uint64_t m = mask_of(bits);
    // Masking before adding 1 leaves only a true carry above the word; it arises just when x.low
    // is 0.
    uint64_t low = (~uint64_t(x.low) & m) + 1;
    uint64_t high = uint64_t(~x.high) + (low >> bits);
    return {uint32_t(low & m), uint32_t(high & m)};
}

cdb_pair cdb_pair_shl_w(cdb_pair x, uint32_t bits) {
    uint64_t m = mask_of(bits);
    uint64_t low = uint64_t(x.low) << 1;
    // The low word's top bit becomes bit 0 of the high word.
    uint64_t high = (uint64_t(x.high) << 1) | ((x.low >> (bits - 1)) & 1);
    return {uint32_t(low & m), uint32_t(high & m)};
}

// A logical shift: zero enters at the top, so repeated shifts end at a zero pair, which stops the
// multiply loop.
cdb_pair cdb_pair_shr_w(cdb_pair x, uint32_t bits) {
    uint64_t m = mask_of(bits);
    uint64_t low = (uint64_t(x.low) >> 1) | (uint64_t(x.high & 1) << (bits - 1));
    return {uint32_t(low & m), uint32_t((x.high & m) >> 1)};
}

// The order is unsigned; the low words count only when the high words are equal.
int cdb_pair_compare(cdb_pair a, cdb_pair b) {
    if (a.high != b.high) return a.high < b.high ? -1 : 1;
    if (a.low != b.low) return a.low < b.low ? -1 : 1;
    return 0;
}

cdb_pair cdb_pair_multiply_w(cdb_pair a, cdb_pair b, uint32_t bits) {
    // The loop runs once for each significant bit of the multiplier, so the smaller factor takes
    // that role. For 3 times 5 it adds 5, then 10, and stops.
    bool a_smaller = cdb_pair_compare(a, b) <= 0;
    cdb_pair multiplier = a_smaller ? a : b;
    cdb_pair multiplicand = a_smaller ? b : a;
    cdb_pair product = {0, 0};
    while (!pair_zero(multiplier)) {
        if (multiplier.low & 1) product = cdb_pair_add_w(product, multiplicand, bits);
        multiplicand = cdb_pair_shl_w(multiplicand, bits);
        multiplier = cdb_pair_shr_w(multiplier, bits);
    }
    return product;
}

int cdb_pair_divide_w(cdb_pair dividend, cdb_pair divisor, cdb_pair *quotient, cdb_pair *remainder,
                      uint32_t bits) {
    // Past this test the divisor is no wider than the dividend, so n - d cannot wrap below zero. A
    // zero divisor is never greater and goes on to the check below.
    if (cdb_pair_compare(divisor, dividend) > 0) {
        *quotient = {0, 0};
        *remainder = dividend;
        return 1;
    }
    uint32_t n = pair_width(dividend, bits);
    uint32_t d = pair_width(divisor, bits);
    if (d == 0) {
        cdb_error("attempt to divide by 0");
        return 0;
    }
    // The divisor is moved up until its top bit lines up with the dividend's: for 13 / 3 the
    // widths are 4 and 2, so it starts at 12.
    cdb_pair shifted = divisor;
    for (uint32_t i = 0; i < n - d; i++)
        shifted = cdb_pair_shl_w(shifted, bits);
    cdb_pair q = {0, 0};
    cdb_pair r = dividend;
    // One quotient bit per round, n - d + 1 rounds. For 13 / 3, 12 fits and leaves 1, then 6 and 3
    // do not, so q goes 1, 2, 4 with remainder 1.
    for (uint32_t i = 0; i <= n - d; i++) {
        q = cdb_pair_shl_w(q, bits);
        if (cdb_pair_compare(shifted, r) <= 0) {
            // Subtraction is done by adding the negation; the comparison has ensured that the
            // result is not negative.
            r = cdb_pair_add_w(r, cdb_pair_negate_w(shifted, bits), bits);
            q.low |= 1;
        }
        shifted = cdb_pair_shr_w(shifted, bits);
    }
    *quotient = q;
    *remainder = r;
    return 1;
}

// The current core's word width, and 32-bit words.
cdb_pair cdb_pair_add(cdb_pair a, cdb_pair b) { return cdb_pair_add_w(a, b, cdb_params.word_bits); }
cdb_pair cdb_pair_negate(cdb_pair x) { return cdb_pair_negate_w(x, cdb_params.word_bits); }
cdb_pair cdb_pair_shl(cdb_pair x) { return cdb_pair_shl_w(x, cdb_params.word_bits); }
cdb_pair cdb_pair_shr(cdb_pair x) { return cdb_pair_shr_w(x, cdb_params.word_bits); }
cdb_pair cdb_pair_multiply(cdb_pair a, cdb_pair b) { return cdb_pair_multiply_w(a, b, cdb_params.word_bits); }
int cdb_pair_divide(cdb_pair dividend, cdb_pair divisor, cdb_pair *quotient, cdb_pair *remainder) {
    return cdb_pair_divide_w(dividend, divisor, quotient, remainder, cdb_params.word_bits);
}

cdb_pair cdb_pair_add32(cdb_pair a, cdb_pair b) { return cdb_pair_add_w(a, b, 32); }
cdb_pair cdb_pair_negate32(cdb_pair x) { return cdb_pair_negate_w(x, 32); }
cdb_pair cdb_pair_shl32(cdb_pair x) { return cdb_pair_shl_w(x, 32); }
cdb_pair cdb_pair_shr32(cdb_pair x) { return cdb_pair_shr_w(x, 32); }
cdb_pair cdb_pair_multiply32(cdb_pair a, cdb_pair b) { return cdb_pair_multiply_w(a, b, 32); }
int cdb_pair_divide32(cdb_pair dividend, cdb_pair divisor, cdb_pair *quotient, cdb_pair *remainder) {
    return cdb_pair_divide_w(dividend, divisor, quotient, remainder, 32);
}

void cdb_normalize_wide(const uint64_t w[3], uint32_t out[3]) {
    uint32_t bits = cdb_params.word_bits;
    uint64_t m = cdb_params.word_mask;
    // Carries must move upward in this order, since w2 needs w1 with its carry already added. With
    // 24-bit words, {0x1000005, 2, 0} becomes {5, 3, 0}.
    uint64_t w1 = w[1] + (w[0] >> bits);
    uint64_t w2 = w[2] + (w1 >> bits);
    out[0] = uint32_t(w[0] & m);
    out[1] = uint32_t(w1 & m);
    out[2] = uint32_t(w2 & cdb_params.ext_mask);
}

void cdb_carry_normalize(cdb_value *v) {
    uint64_t w[3] = {v->ival[0], v->ival[1], v->ival[2]};
    cdb_normalize_wide(w, v->ival);
}

void cdb_join_words(cdb_value *v) {
    // Only 32 bits are kept: with 24-bit words just the low 8 bits of ival[1] survive. ival[1]
    // itself is not cleared.
    v->ival[0] = uint32_t(v->ival[0] + (uint64_t(v->ival[1]) << cdb_params.word_bits));
}

void cdb_split_words(cdb_value *v) {
    uint64_t m = cdb_params.word_mask;
    // The high part is taken first, because the next line masks it out of ival[0]. With 24-bit
    // words 0x12345678 splits into 0x12 and 0x345678.
    v->ival[1] = uint32_t((uint64_t(v->ival[0]) >> cdb_params.word_bits) & m);
    v->ival[0] = uint32_t(v->ival[0] & m);
}

void cdb_sign_extend_int(cdb_value *v) {
    if (v->type != cdb_t_int && v->type != cdb_t_enum && v->type != cdb_t_enum_member) return;
    // Fills the host bits above the target word, so a 24-bit 0x800000 becomes 0xFF800000; a word
    // of 32 bits has none to fill.
    if (v->ival[0] & cdb_params.word_sign) v->ival[0] |= ~cdb_params.word_mask;
}
