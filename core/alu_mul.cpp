// Data ALU: the multiplier (mpy, mac and their rounded, immediate, power of
// two, mixed-sign and double-precision forms) and the division step.
//
// The product of two 16-bit words is 2 x S1 x S2 as a 40-bit value: the
// fractional product fills middle:low and the extension holds its sign (and,
// for unsigned x unsigned, its top carry).  S1 is the word in src_mid, S2 the
// word in src_low.
#include "core/alu_handlers.h"
#include "core/alu_math.h"
#include "core/alu_mul.h"

using namespace alu_math;

using namespace alu_mul;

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
