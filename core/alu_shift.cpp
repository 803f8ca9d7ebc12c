// Data ALU: shifts of the whole 40-bit accumulator: asl and asr by one bit,
// by a count (register or #ii), and the normalisation steps norm and normf.
// Multi-bit shifts loop one bit per step, at most 56 steps.
#include "core/alu_handlers.h"
#include "core/alu_math.h"

using namespace alu_math;

namespace {

constexpr unsigned max_steps = 56;

// Left shift by count steps; C = last bit out of bit 39, V when bit 39
// changed at any step.
uint64_t shift_left(uint64_t d, unsigned count, uint32_t &img) {
    for (unsigned i = 0; i < count; ++i) {
        if (bit(d, 39) != bit(d, 38)) img |= ccr_v;
        img = (img & ~ccr_c) | bit(d, 39);
        d = (d << 1) & mask40;
    }
    return d;
}

// Arithmetic right shift; C = last bit out of bit 0.
uint64_t shift_right(uint64_t d, unsigned count, uint32_t &img) {
    for (unsigned i = 0; i < count; ++i) {
        img = (img & ~ccr_c) | bit(d, 0);
        d = (d >> 1) | (d & sign40);
    }
    return d;
}

unsigned count6(const alu_ctx &c) {
    unsigned n = word(c.src_mid) & 0x3F;
    return n > max_steps ? max_steps : n;
}

void finish(alu_ctx &c, uint32_t &img, uint64_t r, bool sat) {
    if (sat) r = saturate_if(r, img);
    std_flags(r, img);
    put_result(c, r);
}

} // namespace

void alu_run_asl(alu_ctx &c, uint32_t &img) {
    img &= ~ccr_arith;
    finish(c, img, shift_left(dst_value(c), 1, img), true);
}

void alu_run_asr(alu_ctx &c, uint32_t &img) {
    img &= ~ccr_arith;
    finish(c, img, shift_right(dst_value(c), 1, img), true);
}

void alu_run_asl_n(alu_ctx &c, uint32_t &img) {
    img &= ~ccr_arith;
    finish(c, img, shift_left(dst_value(c), count6(c), img), false);
}

void alu_run_asr_n(alu_ctx &c, uint32_t &img) {
    img &= ~ccr_arith;
    finish(c, img, shift_right(dst_value(c), count6(c), img), false);
}

// One normalisation step in the direction the caller chose; C is kept.
void alu_run_norm(alu_ctx &c, uint32_t &img) {
    uint32_t carry = img & ccr_c;
    if (c.norm_left) {
        alu_run_asl(c, img);
    } else if (c.norm_right) {
        alu_run_asr(c, img);
    } else {
        img &= ~ccr_vzn_ue;
        finish(c, img, dst_value(c), true);
    }
    img = (img & ~ccr_c) | carry;
}

// D shifted right by the signed word S (left when S is negative).  The step
// count is limited to 56: every 40-bit value has settled by then.
void alu_run_normf(alu_ctx &c, uint32_t &img) {
    uint32_t carry = img & ccr_c;
    img &= ~ccr_vzn_ue;
    int32_t s = int16_t(uint16_t(word(c.src_mid)));
    unsigned n = unsigned(s < 0 ? -s : s);
    if (n > max_steps) n = max_steps;
    uint64_t d = dst_value(c);
    uint64_t r = s < 0 ? shift_left(d, n, img) : shift_right(d, n, img);
    img = (img & ~ccr_c) | carry;
    finish(c, img, r, false);
}
