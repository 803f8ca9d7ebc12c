// The six instruction decoders of the cycle model: programmable logic
// arrays in software.  Each takes an instruction input (selected bits of a
// 24-bit program word, right-aligned) and a state input (one pipeline
// signal per bit) and returns a control word of 64 or 96 bits.
//
// A decoder is a decision tree of single-bit tests that ends in a leaf; the
// leaf starts from zero and ORs in the constant of every one of its terms
// whose condition holds:
//
//     (insn & insn_mask) == insn_match  &&  (state & state_mask) == state_match
//
// The trees and terms are data (decode/tables/*.pla); the decoders are C++
// generated from them at build time by pla_gen (decode/gen).  All six are
// pure and never fail; bits above the packed input widths never change a
// result.
//
//   decoder  result  instruction input                     state bits
//   a1, a2   64      word bits 8-23 >> 8  (16 bits)        3
//   a3       96      word bits 10-23 >> 10 (14 bits)       3
//   b1       64      word bits 0-19                        10
//   b2       64      word bits 0-19                        16
//   b3       96      word bits 0-19                        18
#pragma once

#include <cstdint>

// A 64-bit control word or constant: w0 is bits 0-31, w1 bits 32-63.
struct pla_word64 {
    uint32_t w0, w1;
    friend bool operator==(const pla_word64 &, const pla_word64 &) = default;
};

// A 96-bit control word or constant: w0, w1, w2, least significant first.
struct pla_word96 {
    uint32_t w0, w1, w2;
    friend bool operator==(const pla_word96 &, const pla_word96 &) = default;
};

pla_word64 pla_decode_a1(uint32_t insn, uint32_t state);
pla_word64 pla_decode_a2(uint32_t insn, uint32_t state);
pla_word96 pla_decode_a3(uint32_t insn, uint32_t state);
pla_word64 pla_decode_b1(uint32_t insn, uint32_t state);
pla_word64 pla_decode_b2(uint32_t insn, uint32_t state);
pla_word96 pla_decode_b3(uint32_t insn, uint32_t state);

// OR one of a decoder's multi-word constants into its accumulating result.
// Each decoder's leaves call only their own; the constants are compile-time
// tables, so the calls fold into immediate ORs.
inline void pla_or64(pla_word64 &acc, const pla_word64 &v) {
    acc.w0 |= v.w0;
    acc.w1 |= v.w1;
}
inline void pla_or96(pla_word96 &acc, const pla_word96 &v) {
    acc.w0 |= v.w0;
    acc.w1 |= v.w1;
    acc.w2 |= v.w2;
}
inline void pla_or_a1(pla_word64 &acc, const pla_word64 &v) { pla_or64(acc, v); }
inline void pla_or_a2(pla_word64 &acc, const pla_word64 &v) { pla_or64(acc, v); }
inline void pla_or_a3(pla_word96 &acc, const pla_word96 &v) { pla_or96(acc, v); }
inline void pla_or_b1(pla_word64 &acc, const pla_word64 &v) { pla_or64(acc, v); }
inline void pla_or_b2(pla_word64 &acc, const pla_word64 &v) { pla_or64(acc, v); }
inline void pla_or_b3(pla_word96 &acc, const pla_word96 &v) { pla_or96(acc, v); }
