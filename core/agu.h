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

// Modulo M + 1 (M $0001-$7fff), o masking the bits up to M's highest: a
// positive offset whose sum carries out of those bits or passes M in them
// goes back by the modulus; a negative offset whose sum does not carry out
// goes forward by it.
inline uint32_t agu_modulo_add(uint32_t r, uint32_t n, uint32_t c, uint32_t M, int sixteen) {
    uint32_t o = 0xffffffffu >> __builtin_clz(M);
    uint32_t l = (r + n + c) & agu_mask24;
    bool carry1 = (r & o) + (n & o) + c > o;
    if (n & (sixteen ? 0x8000u : 0x800000u)) return carry1 ? l : (l + M + 1) & agu_mask24;
    return carry1 || (l & o) > M ? (l - M - 1) & agu_mask24 : l;
}

// *result = r + n (subtract 0) or r - n (subtract 1) under modifier m.  With
// `sixteen` set the result is taken to 16 bits (except under reverse carry,
// whose carries run downwards and never leave the register's width).
// Inline: the simulator updates address registers with it on every access.
inline void dis_agu_add(uint32_t r, uint32_t n, uint32_t m, int subtract, uint32_t *result,
                        int sixteen) {
    uint32_t c = subtract ? 1 : 0;
    uint32_t n1 = (subtract ? ~n : n) & agu_mask24;
    r &= agu_mask24;
    // $ffffff has the low 16 bits $ffff, which is linear as well.
    uint32_t M = m & 0xffff;
    uint32_t v;
    if (M - 1 < 0x7fff) {
        v = agu_modulo_add(r, n1, c, M, sixteen);
    } else if (M >= 0xc000) {
        v = (r + n1 + c) & agu_mask24;
    } else if (M == 0) {
        uint32_t sum = dis_bit_reverse24(r) + dis_bit_reverse24(n1) + c;
        *result = dis_bit_reverse24(sum);
        return;
    } else { // multiple wrap, $8000-$bfff
        uint32_t mask = M & 0x7fff;
        v = (((r + n1 + c) & mask) | (r & ~mask)) & agu_mask24;
    }
    *result = sixteen ? v & 0xffff : v;
}
