// The Fire code that protects the cipher coprocessor's 184-bit blocks: the
// shortened cyclic code of the GSM control channels (GSM 05.03), generator
//
//   g(D) = (D^23 + 1)(D^17 + D^3 + 1) = D^40 + D^26 + D^23 + D^17 + D^3 + 1,
//
// 184 data bits, 40 parity bits chosen so that the codeword leaves the
// remainder 1 + D + ... + D^39, and 4 tail bits of 0.  Element k of a
// codeword is u(k) of the standard: d(k) for k < 184, p(k - 184) up to 223,
// 0 in the tail; element k < 224 is the coefficient of D^(223 - k).
//
// The 40-bit Fire register R39..R0 is held in two words:
//
//   high part  31        20 19          0    low part  31 28 27           0
//             [ R39 .. R28 |  always 0   ]             [ 0  | R27 ..... R0 ]
//
// A step shifts the pair as one register: R39 leaves, bit 27 of the low
// part moves into bit 20 of the high part, R0 becomes 0.
#pragma once

#include <cstdint>

constexpr int fire_data_bits = 184;
constexpr int fire_coded_bits = 224; // data and parity
constexpr int fire_block_bits = 228; // with the tail
constexpr int fire_parity_bits = 40;
constexpr int fire_window = 12; // longest burst the decoder corrects
constexpr int fire_capacity = 8192;

// A vector of bits, each element 0 or 1; the routines read bit 0 of an
// element and use the first 228 elements at most.
struct fire_bits {
    int32_t count;
    int16_t elem[fire_capacity];
};

// The decoder's verdict.
enum fire_status : int32_t {
    fire_clean = 0,         // the received word was a codeword
    fire_corrected = 1,     // a burst of up to 12 bits was corrected
    fire_uncorrectable = 2, // no 12-bit window explains the syndrome
};

// One step of the register; *out receives R39 (0 or 1).
void fire_shift(uint32_t *low, uint32_t *high, int16_t *out);
// Encodes data elements 0-183 into codeword elements 0-227; count 228.
void fire_encode(const fire_bits *data, fire_bits *codeword);
// Decodes received elements 0-223 by burst trapping.  Result elements 0-183
// are the data, 184-223 the complement of the received parity bits, both
// with the correction applied; count 184.  A pattern wider than 12 bits
// whose syndrome happens to trap is miscorrected unnoticed (status 1).
fire_status fire_decode(const fire_bits *received, fire_bits *result);
