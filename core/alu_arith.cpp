// Data ALU: additions, subtractions and the single-operand arithmetic
// (abs, neg, clr, rnd, inc, dec, tfr).
//
// Finishing order of every arithmetic operation: the changed flags are
// cleared, the result is formed with C and V, saturation runs when SM is
// set, the standard flags follow, and the result is trimmed into the fields.
#include "core/alu_handlers.h"
#include "core/alu_math.h"

using namespace alu_math;

namespace {

void finish(alu_ctx &c, uint32_t &img, uint64_t r) {
    r = saturate_if(r, img);
    std_flags(r, img);
    put_result(c, r);
}

uint64_t asr1(uint64_t d) {
    return (d >> 1) | (d & sign40);
}

// D shifted left one bit; V when the shift changes the sign.
uint64_t asl1(uint64_t d, uint32_t &img) {
    if (bit(d, 39) != bit(d, 38)) img |= ccr_v;
    return (d << 1) & mask40;
}

} // namespace

void alu_run_nothing(alu_ctx &, uint32_t &) {}

void alu_run_add(alu_ctx &c, uint32_t &img) {
    img &= ~ccr_arith;
    finish(c, img, add_rule(dst_value(c), src_value(c), 0, img));
}

void alu_run_adc(alu_ctx &c, uint32_t &img) {
    unsigned carry = img & ccr_c;
    img &= ~ccr_arith;
    finish(c, img, add_rule(dst_value(c), src_value(c), carry, img));
}

void alu_run_addl(alu_ctx &c, uint32_t &img) {
    img &= ~ccr_arith;
    uint64_t d = asl1(dst_value(c), img);
    finish(c, img, add_rule(d, src_value(c), 0, img));
}

void alu_run_addr(alu_ctx &c, uint32_t &img) {
    img &= ~ccr_arith;
    finish(c, img, add_rule(asr1(dst_value(c)), src_value(c), 0, img));
}

void alu_run_sub(alu_ctx &c, uint32_t &img) {
    img &= ~ccr_arith;
    finish(c, img, sub_rule(dst_value(c), src_value(c), 0, img));
}

void alu_run_sbc(alu_ctx &c, uint32_t &img) {
    unsigned borrow = img & ccr_c;
    img &= ~ccr_arith;
    finish(c, img, sub_rule(dst_value(c), src_value(c), borrow, img));
}

void alu_run_subl(alu_ctx &c, uint32_t &img) {
    img &= ~ccr_arith;
    uint64_t d = asl1(dst_value(c), img);
    finish(c, img, sub_rule(d, src_value(c), 0, img));
}

void alu_run_subr(alu_ctx &c, uint32_t &img) {
    img &= ~ccr_arith;
    finish(c, img, sub_rule(asr1(dst_value(c)), src_value(c), 0, img));
}

void alu_run_inc(alu_ctx &c, uint32_t &img) {
    img &= ~ccr_arith;
    finish(c, img, add_rule(dst_value(c), 1, 0, img));
}

void alu_run_dec(alu_ctx &c, uint32_t &img) {
    img &= ~ccr_arith;
    finish(c, img, sub_rule(dst_value(c), 1, 0, img));
}

// |D|: only the most negative value overflows; C is kept.
void alu_run_abs(alu_ctx &c, uint32_t &img) {
    img &= ~ccr_vzn_ue;
    uint64_t d = dst_value(c);
    if (d == sign40) img |= ccr_v;
    finish(c, img, bit(d, 39) ? neg40(d) : d);
}

void alu_run_neg(alu_ctx &c, uint32_t &img) {
    img &= ~ccr_vzn_ue;
    uint64_t d = dst_value(c), r = neg40(d);
    if (bit(d, 39) && bit(r, 39)) img |= ccr_v;
    finish(c, img, r);
}

void alu_run_clr(alu_ctx &c, uint32_t &img) {
    img &= ~ccr_vzn_ue;
    std_flags(0, img);
    put_result(c, 0);
}

// Rounding; V when a non-negative value became negative.
void alu_run_rnd(alu_ctx &c, uint32_t &img) {
    img &= ~ccr_vzn_ue;
    uint64_t d = dst_value(c), r = rounding(d, img);
    if (!bit(d, 39) && bit(r, 39)) img |= ccr_v;
    std_flags(r, img);
    put_result(c, r);
}

void alu_run_tfr(alu_ctx &c, uint32_t &) {
    put_result(c, src_value(c));
}
