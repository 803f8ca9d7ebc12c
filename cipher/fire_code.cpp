// Fire-code encoding and burst-trapping decoding, bit-serially on the
// 40-bit register of fire.h.
//
// The decoder computes the syndrome premultiplied by D^-184, so that
// stepping it j times puts the error pattern of a burst within positions
// j .. j + 11 into R39 (position j) .. R28 (position j + 11) with R27..R0
// all 0: a zero low part traps the burst.  A re-encode of the corrected
// data tells a clean word from a corrected one.
#include "cipher/fire.h"

namespace {

// g(D) below D^40 except D^0, which enters through bit 0 of the low part.
constexpr uint32_t feedback = 0x04820008;
// D^-184 mod g(D) = D^39 + D^33 + D^29 + D^27 + D^16 + D^10 + D^6 + D^4 + 1.
constexpr uint32_t premultiplier_low = 0x08010450;
constexpr uint32_t premultiplier_high = 0x82200000;
constexpr uint32_t low_mask = 0x0FFFFFFF;
constexpr uint32_t high_mask = 0xFFF00000;

// One step of the register with the division by g(D) and the bit `in`.
void divide_step(uint32_t *low, uint32_t *high, uint32_t in) {
    int16_t f;
    fire_shift(low, high, &f);
    if (f) *low ^= feedback;
    *low |= in ^ uint32_t(f);
}

} // namespace

void fire_shift(uint32_t *low, uint32_t *high, int16_t *out) {
    *out = int16_t(*high >> 31);
    *high <<= 1;
    if (*low & 1u << 27) {
        *high |= 1u << 20;
        *low &= ~(1u << 27);
    }
    *low <<= 1;
}

void fire_encode(const fire_bits *data, fire_bits *codeword) {
    uint32_t low = 0, high = 0;
    for (int i = 0; i < fire_coded_bits; i++) {
        int16_t b = i < fire_data_bits ? int16_t(data->elem[i] & 1) : int16_t(0);
        divide_step(&low, &high, uint32_t(b));
        codeword->elem[i] = b;
    }
    // The register holds the remainder of d(0)D^223 + ... + d(183)D^40;
    // its complement, R39 first, is the parity.
    low = ~low & low_mask;
    high = ~high & high_mask;
    for (int i = fire_data_bits; i < fire_coded_bits; i++)
        fire_shift(&low, &high, &codeword->elem[i]);
    for (int i = fire_coded_bits; i < fire_block_bits; i++)
        codeword->elem[i] = 0;
    codeword->count = fire_block_bits;
}

fire_status fire_decode(const fire_bits *received, fire_bits *result) {
    // The word as it arrived, and the working word with the parity
    // complemented back: a multiple of g(D) when error-free.
    int16_t arrived[fire_coded_bits];
    int16_t work[fire_coded_bits];
    for (int i = 0; i < fire_coded_bits; i++) {
        arrived[i] = int16_t(received->elem[i] & 1);
        work[i] = i < fire_data_bits ? arrived[i] : int16_t(arrived[i] ^ 1);
    }

    uint32_t low = 0, high = 0;
    for (int i = 0; i < fire_coded_bits; i++) {
        int16_t f;
        fire_shift(&low, &high, &f);
        if (work[i]) {
            low ^= premultiplier_low;
            high ^= premultiplier_high;
        }
        if (f) low ^= feedback;
        low |= uint32_t(work[i] ^ f);
    }

    int j = 0;
    while (low != 0 && j < fire_coded_bits) {
        result->elem[j] = work[j];
        divide_step(&low, &high, 0);
        j++;
    }
    result->count = fire_data_bits;
    if (j == fire_coded_bits) return fire_uncorrectable;

    for (int i = j; i < j + fire_window; i++) {
        int16_t e;
        fire_shift(&low, &high, &e);
        if (i < fire_coded_bits) result->elem[i] = int16_t(work[i] ^ e);
    }
    for (int i = j + fire_window; i < fire_coded_bits; i++)
        result->elem[i] = work[i];

    fire_bits data;
    fire_bits check;
    data.count = fire_data_bits;
    for (int i = 0; i < fire_data_bits; i++)
        data.elem[i] = result->elem[i];
    fire_encode(&data, &check);
    for (int i = 0; i < fire_coded_bits; i++)
        if (check.elem[i] != arrived[i]) return fire_corrected;
    return fire_clean;
}
