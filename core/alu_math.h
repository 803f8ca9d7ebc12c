// Shared arithmetic of the data ALU handlers: 40-bit accumulator values,
// the addition and subtraction rules, saturation, rounding and the standard
// condition-code flags.
//
// A value is kept in the low 40 bits of a uint64_t (bit 39 the sign); the
// fields of `alu_ctx` are packed into it and unpacked from it at the edges of
// each handler.  All helpers are inline: they run for every data instruction.
#pragma once

#include "core/alu.h"

#include <cstdint>

namespace alu_math {

constexpr uint64_t mask40 = 0xFFFFFFFFFFull;
constexpr uint64_t sign40 = 0x8000000000ull;
constexpr uint32_t ccr_arith = ccr_c | ccr_v | ccr_z | ccr_n | ccr_u | ccr_e; // cleared by most
constexpr uint32_t ccr_vzn_ue = ccr_v | ccr_z | ccr_n | ccr_u | ccr_e;

inline unsigned bit(uint64_t v, unsigned n) {
    return unsigned(v >> n) & 1u;
}

// 16-bit word of a 24-bit field (bits above 23 and below 8 are ignored).
inline uint32_t word(uint32_t field) {
    return (field >> 8) & 0xFFFF;
}

inline uint64_t pack(uint32_t low, uint32_t mid, uint32_t ext) {
    return (uint64_t(ext & 0xFF) << 32) | (uint64_t(word(mid)) << 16) | word(low);
}
inline uint64_t src_value(const alu_ctx &c) {
    return pack(c.src_low, c.src_mid, c.src_ext);
}
inline uint64_t dst_value(const alu_ctx &c) {
    return pack(c.dst_low, c.dst_mid, c.dst_ext);
}

// Trims the result into the fields: bits 7..0 clear, extension 8 bits.
inline void put_result(alu_ctx &c, uint64_t v) {
    c.res_low = uint32_t(v & 0xFFFF) << 8;
    c.res_mid = uint32_t((v >> 16) & 0xFFFF) << 8;
    c.res_ext = uint32_t(v >> 32) & 0xFF;
}
// The result leaves D as it was except for its middle word.
inline void put_middle(alu_ctx &c, uint32_t mid16) {
    c.res_low = c.dst_low & 0xFFFF00;
    c.res_mid = (mid16 & 0xFFFF) << 8;
    c.res_ext = c.dst_ext & 0xFF;
}

inline uint64_t neg40(uint64_t v) {
    return (~v + 1) & mask40;
}

// Signed value of a 40-bit pattern.
inline int64_t to_signed(uint64_t v) {
    v &= mask40;
    return (v & sign40) ? int64_t(v) - int64_t(1ull << 40) : int64_t(v);
}

// Scaling mode from S1 S0: 0 none, 1 down, 2 up (3 counts as none).
inline unsigned scale_mode(uint32_t image) {
    unsigned s = (image >> 10) & 3;
    return s == 3 ? 0 : s;
}

// Addition rule: R = D + S (+ carry); sets C and V (never clears them).
inline uint64_t add_rule(uint64_t d, uint64_t s, unsigned carry, uint32_t &img) {
    uint64_t r = (d + s + carry) & mask40;
    unsigned sd = bit(s, 39), dd = bit(d, 39), rd = bit(r, 39);
    if ((sd && dd) || (!rd && (sd || dd))) img |= ccr_c;
    if (sd == dd && rd != sd) img |= ccr_v;
    return r;
}

// Subtraction rule: R = D - S (- borrow); sets C (borrow) and V.
inline uint64_t sub_rule(uint64_t d, uint64_t s, unsigned borrow, uint32_t &img) {
    uint64_t r = (d + (~s & mask40) + (borrow ? 0 : 1)) & mask40;
    unsigned sd = bit(s, 39), dd = bit(d, 39), rd = bit(r, 39);
    if ((sd && !dd) || (rd && (sd || !dd))) img |= ccr_c;
    if (dd != sd && rd != dd) img |= ccr_v;
    return r;
}

// Arithmetic saturation (only when SM is set).  Judges bits 39, 32 and 31:
// a value between them that does not agree is replaced by the limit.
inline uint64_t saturate(uint64_t r, uint32_t &img, bool rounded) {
    unsigned v = 4 * bit(r, 39) + 2 * bit(r, 32) + bit(r, 31);
    if (v == 0 || v == 7) return r;
    img |= ccr_v | ccr_l;
    if (v < 4) return rounded ? 0x007FFF0000ull : 0x007FFFFFFFull;
    return 0xFF80000000ull;
}
inline uint64_t saturate_if(uint64_t r, uint32_t &img) {
    return (img & alu_img_sm) ? saturate(r, img, false) : r;
}

// Z N U E, and L when V is set; only sets.
inline void std_flags(uint64_t r, uint32_t &img) {
    r &= mask40;
    if (r == 0) img |= ccr_z;
    if (bit(r, 39)) img |= ccr_n;
    unsigned hi; // bit just below the scaled binary point, plus one
    switch (scale_mode(img)) {
    case 1:
        hi = 32;
        break;
    case 2:
        hi = 30;
        break;
    default:
        hi = 31;
        break;
    }
    if (bit(r, hi) == bit(r, hi - 1)) img |= ccr_u;
    // bits 39..hi all equal <=> (r >> hi) is all zeros or all ones
    uint64_t top = r >> hi, ones = (1ull << (40 - hi)) - 1;
    if (top != 0 && top != ones) img |= ccr_e;
    if (img & ccr_v) img |= ccr_l;
}

// Rounding at the scaled position; convergent unless RM is set.  Saturation
// with the rounded limits follows when SM is set.
inline uint64_t rounding(uint64_t r, uint32_t &img) {
    bool convergent = !(img & alu_img_rm);
    switch (scale_mode(img)) {
    case 1:
        r = (r + 0x10000) & mask40;
        if (convergent && (r & 0x1FFFF) == 0) r &= ~0x30000ull;
        r &= ~0x1FFFFull;
        break;
    case 2:
        r = (r + 0x4000) & mask40;
        if (convergent && (r & 0x7FFF) == 0) r &= ~0x8000ull;
        r &= ~0x7FFFull;
        break;
    default:
        r = (r + 0x8000) & mask40;
        if (convergent && (r & 0xFFFF) == 0) r &= ~0x10000ull;
        r &= ~0xFFFFull;
        break;
    }
    if (img & alu_img_sm) r = saturate(r, img, true);
    return r;
}

} // namespace alu_math
