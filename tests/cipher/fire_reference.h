// The independent reference of the Fire-code tests: the GSM 05.03 Fire
// parity as libosmocoding computes it, and helpers that build blocks,
// codewords and bursts.
#pragma once

#include <cstdint>
#include <vector>

extern "C" {
#include <osmocom/coding/gsm0503_parity.h>
#include <osmocom/core/crc64gen.h>
}

#include "../fuzz_mutate.h"
#include "cipher/fire.h"

// The 40 parity bits p(0)..p(39) of 184 data bits.
inline std::vector<uint8_t> reference_parity(const std::vector<uint8_t> &data) {
    std::vector<uint8_t> parity(40);
    osmo_crc64gen_set_bits(&gsm0503_fire_crc40, data.data(), int(data.size()), parity.data());
    return parity;
}

inline std::vector<uint8_t> random_block(fuzz_rng &rng) {
    std::vector<uint8_t> data(fire_data_bits);
    for (uint8_t &b : data)
        b = uint8_t(rng.next() & 1);
    return data;
}

// The 224-bit codeword: data, then the reference parity.
inline std::vector<uint8_t> reference_codeword(const std::vector<uint8_t> &data) {
    std::vector<uint8_t> word = data;
    std::vector<uint8_t> parity = reference_parity(data);
    word.insert(word.end(), parity.begin(), parity.end());
    return word;
}

// A burst of exactly `length` bits from `at`: both ends set, random inside.
inline std::vector<uint8_t> random_burst(fuzz_rng &rng, int at, int length) {
    std::vector<uint8_t> e(fire_coded_bits);
    for (int i = 0; i < length; i++)
        e[size_t(at + i)] = uint8_t(rng.next() & 1);
    e[size_t(at)] = 1;
    e[size_t(at + length - 1)] = 1;
    return e;
}

inline std::vector<uint8_t> xor_of(std::vector<uint8_t> a, const std::vector<uint8_t> &b) {
    for (size_t i = 0; i < a.size() && i < b.size(); i++)
        a[i] ^= b[i];
    return a;
}

inline void to_fire_bits(const std::vector<uint8_t> &v, fire_bits *out) {
    out->count = int32_t(v.size());
    for (size_t i = 0; i < v.size(); i++)
        out->elem[i] = int16_t(v[i]);
}

inline std::vector<uint8_t> from_fire_bits(const fire_bits &v, int first, int n) {
    std::vector<uint8_t> out(static_cast<size_t>(n));
    for (int i = 0; i < n; i++)
        out[size_t(i)] = uint8_t(v.elem[first + i]);
    return out;
}
