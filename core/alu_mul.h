// The multiplier's common core: the product of S1 and S2 as the mpy and mac
// families form it, by the operand kind of each form.  In a header so that
// a caller that knows the form (the data ALU's plain entry) can have it
// inline on a context of its own.
#pragma once

#include "core/alu.h"
#include "core/alu_math.h"

namespace alu_mul {

using namespace alu_math;

struct mul_kind {
    bool s1_signed, s2_signed;
    bool accumulate; // R = P + D
    bool dmac;       // ... with D shifted right by 16
    bool rounds;
    bool saturates; // outside rounding
};

constexpr mul_kind kind_mac = {
    .s1_signed = true, .s2_signed = true, .accumulate = true, .saturates = true};
constexpr mul_kind kind_macr = {
    .s1_signed = true, .s2_signed = true, .accumulate = true, .rounds = true};
constexpr mul_kind kind_mpy = {.s1_signed = true, .s2_signed = true, .saturates = true};
constexpr mul_kind kind_mpyr = {.s1_signed = true, .s2_signed = true, .rounds = true};
constexpr mul_kind kind_dmacss = {
    .s1_signed = true, .s2_signed = true, .accumulate = true, .dmac = true, .saturates = true};
constexpr mul_kind kind_dmacsu = {.s1_signed = true, .accumulate = true, .dmac = true};
constexpr mul_kind kind_dmacuu = {.accumulate = true, .dmac = true};
constexpr mul_kind kind_mpysu = {.s1_signed = true};
constexpr mul_kind kind_mpyuu = {};
constexpr mul_kind kind_macsu = {.s1_signed = true, .accumulate = true};
constexpr mul_kind kind_macuu = {.accumulate = true};

inline int64_t operand(uint32_t field, bool is_signed) {
    uint32_t w = word(field);
    return is_signed ? int64_t(int16_t(uint16_t(w))) : int64_t(w);
}

// Inline into each form, whose kind is then a constant.
inline __attribute__((always_inline)) void multiply(alu_ctx &c, uint32_t &img, const mul_kind &k) {
    int64_t p = 2 * operand(c.src_mid, k.s1_signed) * operand(c.src_low, k.s2_signed);
    if (!c.plus) p = -p;
    uint64_t prod = uint64_t(p) & mask40;
    img &= ~ccr_vzn_ue;

    uint64_t acc = 0, r = prod;
    if (k.accumulate) {
        acc = dst_value(c);
        if (k.dmac) acc = uint64_t(to_signed(acc) >> 16) & mask40;
        uint32_t v = 0;
        r = add_rule(acc, prod, 0, v);
        if (!k.rounds) img |= v & ccr_v;
    }
    if (k.rounds) {
        r = rounding(r, img);
        if (k.accumulate) {
            unsigned s = bit(prod, 39), d = bit(acc, 39);
            if (s == d && bit(r, 39) != s) img |= ccr_v;
            if (r == 0) img &= ~ccr_v;
        }
    }
    if (k.saturates) r = saturate_if(r, img);
    std_flags(r, img);
    put_result(c, r);
}

// The mac, mpy, macr and mpyr forms of `multiply` (kind_mac, kind_mpy,
// kind_macr, kind_mpyr by `accumulate` and `rounds`) straight from the
// register fields to the result fields and sr, with no context or status
// image.  The 40-bit values sit in the top of an int64_t (bit 39 as bit
// 63), where the hardware's overflow is the host's signed overflow and the
// sign tests are plain comparisons.  sr keeps its own layout: S0 S1 at bits
// 10-11, SM at 13, RM at 14; C, L and the mode bits stay, V Z N U E are set
// anew, L with V.  Returns the new sr (16 bits).
constexpr uint32_t sr_sm = 0x2000;
constexpr uint32_t sr_rm = 0x4000;
// Bit of the top-aligned value just below the scaled binary point, by S1 S0.
constexpr uint8_t top_scaled_bit[4] = {54, 55, 53, 54};
// Lowest bit of the top-aligned value that rounding keeps, by S1 S0.
constexpr uint8_t top_round_bit[4] = {40, 41, 39, 40};

// N, U and E of a top-aligned value by S1 S0 and its top 11 bits (bits 39
// down to 29 of the value, which hold the sign and every bit that U and E
// look at in each scaling): one load in place of the tests.  Z, the only
// flag that needs the rest, is set apart.
struct nue_rows {
    uint8_t row[4][2048];
};
constexpr nue_rows make_nue_rows() {
    nue_rows t = {};
    for (unsigned mode = 0; mode < 4; mode++)
        for (unsigned top = 0; top < 2048; top++) {
            int64_t r = int64_t(uint64_t(top) << 53);
            uint32_t flags = r < 0 ? uint32_t(ccr_n) : 0u;
            // s: the bits from the one below the scaled point up,
            // sign-extended.
            int64_t s = r >> top_scaled_bit[mode];
            if (((s + 1) & 2) == 0) flags |= ccr_u;
            if (uint64_t((s >> 1) + 1) > 1) flags |= ccr_e;
            t.row[mode][top] = uint8_t(flags);
        }
    return t;
}
inline constexpr nue_rows nue_by_top = make_nue_rows();
static_assert((ccr_n | ccr_u | ccr_e) < 256);

template <bool accumulate, bool rounds = false>
inline __attribute__((always_inline)) uint32_t
multiply_direct(uint32_t s1, uint32_t s2, uint32_t plus, uint32_t &low, uint32_t &mid,
                uint32_t &ext, uint32_t sr) {
    int64_t p = int64_t(int16_t(uint16_t(s1 >> 8))) * int16_t(uint16_t(s2 >> 8));
    if (!plus) p = -p;
    int64_t prod = int64_t(uint64_t(p) << 25); // twice the product, at the top
    int64_t r = prod, d = 0;
    uint32_t flags = 0;
    if constexpr (accumulate) {
        d = int64_t(uint64_t(ext & 0xFF) << 56 | uint64_t(mid & 0xFFFF00) << 32 |
                    uint64_t(low & 0xFFFF00) << 16);
        if constexpr (rounds)
            r = int64_t(uint64_t(d) + uint64_t(prod)); // V comes after the rounding
        else if (__builtin_add_overflow(d, prod, &r))
            flags = ccr_v | ccr_l;
    }
    if constexpr (rounds) {
        // Convergent unless RM: a value exactly half way rounds to even.
        uint64_t one = 1ull << top_round_bit[(sr >> 10) & 3], below = one - 1;
        uint64_t u = uint64_t(r) + (one >> 1);
        if (!(sr & sr_rm) && (u & below) == 0) u &= ~one;
        r = int64_t(u & ~below);
    }
    if (sr & sr_sm) {
        // Bits 39, 32 and 31 of the value must agree.
        uint64_t u = uint64_t(r);
        unsigned v = unsigned(u >> 61 & 4) | unsigned(u >> 55 & 2) | unsigned(u >> 55 & 1);
        if (v != 0 && v != 7) {
            flags |= ccr_v | ccr_l;
            if constexpr (rounds)
                r = v < 4 ? int64_t(0x007FFF0000ull << 24) : int64_t(0xFF80000000ull << 24);
            else
                r = v < 4 ? int64_t(0x007FFFFFFFull << 24) : int64_t(0xFF80000000ull << 24);
        }
    }
    // After rounding: V when the product and D agree in sign and a nonzero
    // result does not.
    if (accumulate && rounds && ((prod ^ r) & (d ^ r)) < 0 && r != 0) flags |= ccr_v | ccr_l;
    flags |= nue_by_top.row[(sr >> 10) & 3][uint64_t(r) >> 53];
    if (r == 0) flags |= ccr_z;
    uint64_t u = uint64_t(r);
    low = uint32_t(u >> 16) & 0xFFFF00;
    mid = uint32_t(u >> 32) & 0xFFFF00;
    ext = uint32_t(u >> 56);
    return (sr & 0xFFFF & ~ccr_vzn_ue) | flags;
}

} // namespace alu_mul
