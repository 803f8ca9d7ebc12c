// Target number arithmetic: the C evaluator computes in the target core's
// own formats, never in host C types.  W, M, S are the word width, mask
// and sign bit, E and X the accumulator-extension width and mask (from
// cdb_params).  Where a C type's value lies in a cdb_value:
//
//   char .. unsigned int, enums   ival[0] (ival[1] takes an add's carry)
//   long, unsigned long           ival[0] low, ival[1] high (710, 716: ival[0])
//   pointer                       ival[0] address, ival[1] space code
//   struct, union                 ival[0] address, ival[1] space code
//   float, double on 709, 712     ival[0] exponent, ival[1] mantissa (split float)
//   float; double on 711-715      fval (IEEE single)
//   double on 710, 716            dval, fraction cut to 31 bits
//   frac, unsigned frac           ival[0]
//   long frac, unsigned long frac ival[0] low, ival[1] high
//   accum                         ival[0] word, ival[1] extension
//   long accum                    ival[0] low, ival[1] high, ival[2] extension
//
// Fixed point: frac = s(ival[0], W) / 2^(W-1); long accum = s(ival[2]:ival[1]:
// ival[0], E+2W) / 2^(2W-1), where s(x, n) reads x as n-bit two's complement.
//
// Split float: value = (m / 2^23) * 2^(e - 8191), with m = ival[1] read as a
// 24-bit two's complement number and e = ival[0]; normalised when bits 23
// and 22 of m differ; zero is e 0, m 0.
//
// Every step computes in 64-bit (or wider) host words, so the formulas
// hold for the 32-bit words of core 710 too.
#pragma once

#include <cstdint>

#include "cdb/cdb_value.h"

// Two target words, low and high.
struct cdb_pair {
    uint32_t low;
    uint32_t high;
};

// Steps on W-bit word pairs (W from cdb_params); the ...32 forms work on
// 32-bit words whatever the current core.
cdb_pair cdb_pair_add(cdb_pair a, cdb_pair b);
cdb_pair cdb_pair_negate(cdb_pair x);
cdb_pair cdb_pair_shl(cdb_pair x);
cdb_pair cdb_pair_shr(cdb_pair x);
int cdb_pair_compare(cdb_pair a, cdb_pair b); // unsigned: -1, 0, 1
cdb_pair cdb_pair_multiply(cdb_pair a, cdb_pair b);
// Unsigned quotient and remainder; a zero divisor (not greater than the
// dividend) reports "attempt to divide by 0" and fails (0).
int cdb_pair_divide(cdb_pair dividend, cdb_pair divisor, cdb_pair *quotient, cdb_pair *remainder);

cdb_pair cdb_pair_add32(cdb_pair a, cdb_pair b);
cdb_pair cdb_pair_negate32(cdb_pair x);
cdb_pair cdb_pair_shl32(cdb_pair x);
cdb_pair cdb_pair_shr32(cdb_pair x);
cdb_pair cdb_pair_multiply32(cdb_pair a, cdb_pair b);
int cdb_pair_divide32(cdb_pair dividend, cdb_pair divisor, cdb_pair *quotient, cdb_pair *remainder);

// The same steps for an explicit word width (1..32).
cdb_pair cdb_pair_add_w(cdb_pair a, cdb_pair b, uint32_t bits);
cdb_pair cdb_pair_negate_w(cdb_pair x, uint32_t bits);
cdb_pair cdb_pair_shl_w(cdb_pair x, uint32_t bits);
cdb_pair cdb_pair_shr_w(cdb_pair x, uint32_t bits);
cdb_pair cdb_pair_multiply_w(cdb_pair a, cdb_pair b, uint32_t bits);
int cdb_pair_divide_w(cdb_pair dividend, cdb_pair divisor, cdb_pair *quotient, cdb_pair *remainder,
                      uint32_t bits);

// Carries the bits of ival[0] above W into ival[1] and those of ival[1]
// into ival[2]; then ival[0], ival[1] within M and ival[2] within X.
void cdb_carry_normalize(cdb_value *v);
// ival[0] += ival[1] * 2^W (a long as one host integer on the joined-word
// cores), and back.
void cdb_join_words(cdb_value *v);
void cdb_split_words(cdb_value *v);
// An int, enum or enum member with bit W-1 set gets every host bit above
// W set in ival[0].
void cdb_sign_extend_int(cdb_value *v);

// Value operations: operands that designate target objects are fetched
// first.  The result takes the operand's type; the result may be one of
// the operands.  1 done, 0 failed (after a message).
int cdb_negate(cdb_value *operand, cdb_value *result);
int cdb_add_values(cdb_value *a, cdb_value *b, cdb_value *result);
int cdb_sub_values(cdb_value *a, cdb_value *b, cdb_value *result);

// Split float (709, 712) on ival[0] (exponent) and ival[1] (mantissa).
void cdb_split_negate(cdb_value *v);
void cdb_split_to_double(cdb_value *v); // sets dval only
void cdb_double_to_split(cdb_value *v); // from dval
int cdb_split_add(const cdb_value *a, const cdb_value *b, cdb_value *result);
int cdb_split_multiply(const cdb_value *a, const cdb_value *b, cdb_value *result);
// "attempt to divide by 0.0" and 0 for a zero divisor.
int cdb_split_divide(const cdb_value *a, const cdb_value *b, cdb_value *result);

// Fixed point.
void cdb_fixed_to_double(cdb_value *v); // sets dval from the words by type
// ival[0..2] = the long-accum words of x, saturated at -2^E and just
// below 2^E; NaN gives 0.
void cdb_double_to_long_accum(double x, cdb_value *v);
// The words of a fixed-point value from its dval, in its own layout.
void cdb_double_to_fixed(cdb_value *v);

// The long-accum words of any fixed-point value (the form every
// fixed-point conversion passes through), the signed number they hold
// (the value times 2^(2W-1)), and the words of a fixed-point type from
// them: a narrower type drops the low word and wraps at its width.
void cdb_fixed_long_accum_words(const cdb_value *v, uint32_t la[3]);
__int128 cdb_long_accum_scaled(const uint32_t la[3]);
void cdb_fixed_from_long_accum(const uint32_t la[3], cdb_type type, cdb_value *v);

// Doubles of cores 710 and 716: the low 21 fraction bits cleared.
double cdb_trim(double x);
void cdb_trim_double(const cdb_value *source, cdb_value *copy);
