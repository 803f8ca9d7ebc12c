// Address-unit arithmetic of the dogwood core: an address register updated by
// an offset under the control of its modifier register.
//
//     modifier m                 arithmetic
//     $ffffff, $c000-$ffff       linear
//     $0001-$7fff                modulo m + 1, in a block aligned to the next
//                                power of two above m
//     $8000-$bfff                multiple-wrap: the bits under m & $7fff wrap,
//                                the bits above keep the register's value
//     $0000                      reverse carry (bit-reversed counting)
//
// Only the low 16 bits of a modifier other than $ffffff count.  The simulator
// works with 16-bit results, the disassembler with 24-bit ones.
#pragma once

#include <cstdint>

// The low 24 bits of v in reverse order (bit i of the result is bit 23 - i).
uint32_t dis_bit_reverse24(uint32_t v);

// Subtraction adds the inverted offset plus one, so every form is one
// addition with a carry in.
constexpr uint32_t agu_mask24 = 0xffffff;

// Modulo M + 1 (M 1-$7fff); M from $c000 and $ffffff degenerate to linear.
inline uint32_t agu_modulo_add(uint32_t r, uint32_t n, uint32_t c, uint32_t M, int sixteen) {
    // k: the highest set bit of M's low 16 bits
    int k = (M & 0xffff) ? 31 - __builtin_clz(M & 0xffff) : 0;
    if (M > 0xffff) k = 15; // the linear modifier $ffffff
    uint32_t o = (1u << (k + 1)) - 1;
    uint32_t l = (r + n + c) & agu_mask24;
    bool negative = n & (sixteen ? 0x8000u : 0x800000u);
    bool carry1 = (r & o) + (n & o) + c > o;
    uint32_t m2 = negative ? M : (M ^ agu_mask24);
    uint32_t t = negative ? 1 : 0;
    uint32_t u = k == 15 ? l : (l + m2 + t) & agu_mask24;
    bool carry2 = (l & o) + (m2 & o) + t > o;
    if (negative) return carry1 ? l : u;
    return (carry1 || carry2) ? u : l;
}

// *result = r + n (subtract 0) or r - n (subtract 1) under modifier m.  With
// `sixteen` set the result is taken to 16 bits (except under reverse carry,
// whose carries run downwards and never leave the register's width).
// Inline: the simulator updates address registers with it on every access.
inline void dis_agu_add(uint32_t r, uint32_t n, uint32_t m, int subtract, uint32_t *result,
                        int sixteen) {
    uint32_t c = subtract ? 1 : 0;
    uint32_t n1 = subtract ? (n ^ agu_mask24) & agu_mask24 : n & agu_mask24;
    r &= agu_mask24;
    uint32_t M = (m & agu_mask24) == agu_mask24 ? agu_mask24 : (m & 0xffff);

    if (M == 0) {
        uint32_t sum = dis_bit_reverse24(r) + dis_bit_reverse24(n1) + c;
        *result = dis_bit_reverse24(sum);
        return;
    }
    uint32_t v;
    if (M == agu_mask24 || M >= 0xc000) { // linear (the modulo form with k 15 gives the same)
        v = (r + n1 + c) & agu_mask24;
    } else if ((M & 0xc000) == 0x8000) {
        uint32_t mask = M & 0x7fff;
        v = (((r + n1 + c) & mask) | (r & ~mask)) & agu_mask24;
    } else {
        v = agu_modulo_add(r, n1, c, M, sixteen);
    }
    *result = sixteen ? v & 0xffff : v;
}
