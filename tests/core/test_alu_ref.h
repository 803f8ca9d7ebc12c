// An independent model of the data ALU's arithmetic for the tests: values are
// exact signed integers (the 40-bit accumulator as a number, products as
// numbers), ranges decide overflow, rounding is a division with a remainder.
// The handlers work on bit fields; agreement of the two is what the tests
// check.
#pragma once

#include "core/alu.h"

#include <cstdint>
#include <string>
#include <vector>

namespace alu_ref {

using i64 = int64_t;
using i128 = __int128;

constexpr i64 two39 = i64(1) << 39;
constexpr i64 two40 = i64(1) << 40;
constexpr uint32_t ccr_keep_only = ccr_l; // the flags no arithmetic clears

inline i64 floor_div(i128 v, i128 d) {
    i128 q = v / d;
    if ((v % d != 0) && ((v < 0) != (d < 0))) --q;
    return i64(q);
}
inline i64 floor_mod(i128 v, i128 d) {
    return i64(v - i128(floor_div(v, d)) * d);
}

// The 40-bit number that a pattern stands for, and back.
inline i64 wrap(i128 v) {
    i64 m = floor_mod(v, two40);
    return m >= two39 ? m - two40 : m;
}
inline bool fits(i128 v) {
    return v >= -two39 && v < two39;
}
inline uint64_t pattern(i64 v) {
    return uint64_t(floor_mod(v, two40));
}
inline unsigned bit_of(i64 v, unsigned n) {
    return unsigned(floor_mod(floor_div(v, i128(1) << n), 2));
}

struct mode {
    unsigned scale; // S1:S0 as in sr: 0 none, 1 down, 2 up, 3 none
    bool sm, rm;
    bool carry; // C before the operation
    uint32_t image() const {
        return 0x22000u | (scale << 10) | (sm ? alu_img_sm : 0) | (rm ? alu_img_rm : 0) |
               (carry ? uint32_t(ccr_c) : 0u);
    }
    std::string text() const {
        return "scale " + std::to_string(scale) + (sm ? " SM" : "") + (rm ? " RM" : "") +
               (carry ? " C" : "");
    }
};

// Every combination of scaling, saturation, rounding mode and carry.
inline std::vector<mode> all_modes() {
    std::vector<mode> out;
    for (unsigned s = 0; s < 4; ++s)
        for (int f = 0; f < 8; ++f)
            out.push_back({.scale = s, .sm = bool(f & 1), .rm = bool(f & 2), .carry = bool(f & 4)});
    return out;
}

// The binary point of a scaling mode: the result is a fraction of 2^point.
inline unsigned point(unsigned scale) {
    return scale == 1 ? 32 : scale == 2 ? 30 : 31;
}

// Z N U E by range: E when the value needs more than the scaled 32 bits
// (+ sign); U when it is not normalised (the two bits at the point agree).
inline uint32_t standard(i64 v, unsigned scale) {
    uint32_t f = 0;
    unsigned p = point(scale);
    if (v == 0) f |= ccr_z;
    if (v < 0) f |= ccr_n;
    if (!(v >= -(i64(1) << p) && v < (i64(1) << p))) f |= ccr_e;
    i64 quarter = floor_mod(floor_div(v, i64(1) << (p - 1)), 4);
    if (quarter == 0 || quarter == 3) f |= ccr_u;
    return f;
}

// Saturation as the hardware judges it: bits 39, 32 and 31 must agree.
inline i64 saturate(i64 v, uint32_t &ccr, bool rounded) {
    unsigned s = bit_of(v, 39), b32 = bit_of(v, 32), b31 = bit_of(v, 31);
    if (s == b32 && s == b31) return v;
    ccr |= ccr_v | ccr_l;
    if (!s) return rounded ? 0x7FFF0000 : 0x7FFFFFFF;
    return -i64(0x80000000);
}

// Rounding to the scaled word: half up (RM) or half to even.
inline i64 round(i64 v, const mode &m, uint32_t &ccr) {
    i64 step = m.scale == 1 ? (i64(1) << 17) : m.scale == 2 ? (i64(1) << 15) : (i64(1) << 16);
    i64 q = floor_div(v, step), rem = v - q * step;
    if (rem > step / 2 || (rem == step / 2 && (m.rm || (q & 1)))) ++q;
    i64 r = wrap(i128(q) * step);
    if (m.sm) r = saturate(r, ccr, true);
    return r;
}

struct outcome {
    i64 r;
    uint32_t ccr; // the whole condition-code byte afterwards
};

// Finish of an arithmetic result: saturation, standard flags, L.
inline outcome finish(i64 r, uint32_t ccr, const mode &m, bool sat = true) {
    if (sat && m.sm) r = saturate(r, ccr, false);
    ccr |= standard(r, m.scale);
    if (ccr & ccr_v) ccr |= ccr_l;
    return {r, ccr};
}

inline uint32_t start(const mode &m, bool keep_c) {
    return keep_c && m.carry ? uint32_t(ccr_c) : 0u;
}

// D + S + cin and D - S - bin, exactly; C from the unsigned patterns.
inline outcome add(i64 d, i64 s, unsigned cin, const mode &m, uint32_t ccr = 0) {
    i128 exact = i128(d) + s + cin;
    if (i128(pattern(d)) + pattern(s) + cin >= two40) ccr |= ccr_c;
    if (!fits(exact)) ccr |= ccr_v;
    return finish(wrap(exact), ccr, m);
}
inline outcome sub(i64 d, i64 s, unsigned bin, const mode &m, uint32_t ccr = 0) {
    i128 exact = i128(d) - s - bin;
    if (i128(pattern(d)) < i128(pattern(s)) + bin) ccr |= ccr_c;
    if (!fits(exact)) ccr |= ccr_v;
    return finish(wrap(exact), ccr, m);
}

inline i64 magnitude(i64 v) {
    return v < 0 ? -v : v;
}

// Product 2 x S1 x S2 of two 16-bit words.
inline i64 product(uint32_t w1, bool signed1, uint32_t w2, bool signed2, bool plus) {
    i64 a = signed1 ? i64(int16_t(uint16_t(w1))) : i64(w1 & 0xFFFF);
    i64 b = signed2 ? i64(int16_t(uint16_t(w2))) : i64(w2 & 0xFFFF);
    i64 p = 2 * a * b;
    return plus ? p : -p;
}

// Left shift by n with V when any step changed the sign; C the last bit out.
inline i64 shift_left(i64 d, unsigned n, uint32_t &ccr) {
    if (n == 0) return d;
    if (!fits(i128(d) << n)) ccr |= ccr_v;
    ccr &= ~uint32_t(ccr_c);
    if (n <= 40 && bit_of(d, 40 - n)) ccr |= ccr_c;
    return n >= 40 ? 0 : wrap(i128(d) << n);
}
inline i64 shift_right(i64 d, unsigned n, uint32_t &ccr) {
    if (n == 0) return d;
    ccr &= ~uint32_t(ccr_c);
    if (n <= 40 ? bit_of(d, n - 1) : d < 0) ccr |= ccr_c;
    return floor_div(d, i128(1) << n);
}

// Interesting accumulator values, then pseudo-random ones over the range.
inline std::vector<i64> values40() {
    std::vector<i64> v = {0,
                          1,
                          -1,
                          2,
                          0x7FFF,
                          0x8000,
                          0x8001,
                          0x10000,
                          0x18000,
                          0x12348000,
                          0x12358000,
                          0x3FFFFFFF,
                          0x40000000,
                          0x7FFFFFFF,
                          0x80000000,
                          0xFFFFFFFF,
                          0x100000000,
                          0x17FFF8000,
                          -0x40000000,
                          -0x40000001,
                          -0x80000000,
                          -0x80000001,
                          -0x100000000,
                          two39 - 1,
                          -two39,
                          -two39 + 1,
                          two39 - 0x8000};
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 24; ++i) {
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        uint64_t r = x >> 24;
        // every other one kept within 32 bits, where U and E vary
        v.push_back(i % 2 ? wrap(i64(r)) : wrap(i64(int32_t(uint32_t(r)))));
    }
    return v;
}

inline std::vector<uint32_t> words16() {
    std::vector<uint32_t> w = {0, 1, 2, 0x7FFF, 0x8000, 0x8001, 0xFFFF, 0x4000, 0xC000, 0x1234};
    uint32_t x = 12345;
    for (int i = 0; i < 8; ++i) {
        x = x * 1103515245u + 12345u;
        w.push_back((x >> 8) & 0xFFFF);
    }
    return w;
}

} // namespace alu_ref
