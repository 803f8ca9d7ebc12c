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

// *result = r + n (subtract 0) or r - n (subtract 1) under modifier m.  With
// `sixteen` set the result is taken to 16 bits (except under reverse carry,
// whose carries run downwards and never leave the register's width).
void dis_agu_add(uint32_t r, uint32_t n, uint32_t m, int subtract, uint32_t *result, int sixteen);
