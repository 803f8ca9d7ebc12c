// Data ALU: the multiplier (mpy, mac and their rounded, immediate, power of
// two, mixed-sign and double-precision forms) and the division step.
//
// The product of two 16-bit words is 2 x S1 x S2 as a 40-bit value: the
// fractional product fills middle:low and the extension holds its sign (and,
// for unsigned x unsigned, its top carry).  S1 is the word in src_mid, S2 the
// word in src_low.
#include "core/alu_handlers.h"
#include "core/alu_math.h"

using namespace alu_math;

namespace {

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

int64_t operand(uint32_t field, bool is_signed) {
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

} // namespace

void alu_run_mac(alu_ctx &c, uint32_t &img) {
    multiply(c, img, kind_mac);
}
void alu_run_macr(alu_ctx &c, uint32_t &img) {
    multiply(c, img, kind_macr);
}
void alu_run_mpy(alu_ctx &c, uint32_t &img) {
    multiply(c, img, kind_mpy);
}
void alu_run_mpyr(alu_ctx &c, uint32_t &img) {
    multiply(c, img, kind_mpyr);
}
void alu_run_dmacss(alu_ctx &c, uint32_t &img) {
    multiply(c, img, kind_dmacss);
}
void alu_run_dmacsu(alu_ctx &c, uint32_t &img) {
    multiply(c, img, kind_dmacsu);
}
void alu_run_dmacuu(alu_ctx &c, uint32_t &img) {
    multiply(c, img, kind_dmacuu);
}
void alu_run_mpysu(alu_ctx &c, uint32_t &img) {
    multiply(c, img, kind_mpysu);
}
void alu_run_mpyuu(alu_ctx &c, uint32_t &img) {
    multiply(c, img, kind_mpyuu);
}
void alu_run_macsu(alu_ctx &c, uint32_t &img) {
    multiply(c, img, kind_macsu);
}
void alu_run_macuu(alu_ctx &c, uint32_t &img) {
    multiply(c, img, kind_macuu);
}

// One non-restoring division step.  The divisor is the word of src_mid,
// sign-extended, with a zero low word; C is the quotient bit and enters bit 0
// on the next step.
void alu_run_div(alu_ctx &c, uint32_t &img) {
    unsigned carry = img & ccr_c;
    img &= ~(ccr_c | ccr_v);
    uint64_t d = dst_value(c);
    uint64_t s = (uint64_t(int64_t(int16_t(uint16_t(word(c.src_mid))))) << 16) & mask40;
    if (bit(d, 39) != bit(d, 38)) img |= ccr_v | ccr_l;
    uint64_t shifted = ((d << 1) | carry) & mask40;
    uint64_t r =
        bit(d, 39) != bit(s, 39) ? (shifted + s) & mask40 : (shifted + (~s & mask40) + 1) & mask40;
    if (!bit(r, 39)) img |= ccr_c;
    r = saturate_if(r, img);
    put_result(c, r);
}
