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

} // namespace alu_mul
