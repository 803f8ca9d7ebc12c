// Data ALU: compares (cmp, cmpm, cmpu, tst) and the selections max and maxm.
// Compares leave their difference in the result fields for the record, but
// nothing of it is written back.
#include "core/alu_handlers.h"
#include "core/alu_math.h"

using namespace alu_math;

namespace {

uint64_t magnitude(uint64_t v) {
    return bit(v, 39) ? (~v & mask40) + 1 : v;
}

// |D| - |S| with a nine-bit extension; sets C (|D| < |S|) and, when the
// difference is +2^39, V.
uint64_t magnitude_diff(uint64_t d, uint64_t s, uint32_t &img) {
    uint64_t md = magnitude(d), ms = magnitude(s);
    uint64_t r = (md - ms) & mask40;
    if (md < ms) img |= ccr_c;
    if (r == sign40 && ((md >> 32) & 0xFF) != 0) img |= ccr_v;
    return r;
}

// b := a when b <= a (by the sign of R against its overflow); else C.
void select(alu_ctx &c, uint32_t &img, uint64_t r, bool v) {
    img &= ~ccr_c;
    if (r == 0 || bit(r, 39) != unsigned(v)) {
        put_result(c, src_value(c));
    } else {
        img |= ccr_c;
        put_result(c, dst_value(c));
    }
}

} // namespace

void alu_run_cmp(alu_ctx &c, uint32_t &img) {
    img &= ~ccr_arith;
    uint64_t r = saturate_if(sub_rule(dst_value(c), src_value(c), 0, img), img);
    std_flags(r, img);
    put_result(c, r);
}

void alu_run_cmpm(alu_ctx &c, uint32_t &img) {
    img &= ~ccr_arith;
    uint64_t r = saturate_if(magnitude_diff(dst_value(c), src_value(c), img), img);
    std_flags(r, img);
    put_result(c, r);
}

// Unsigned compare of the 32-bit middle:low words; extensions ignored.
void alu_run_cmpu(alu_ctx &c, uint32_t &img) {
    img &= ~(ccr_c | ccr_v | ccr_z | ccr_n);
    uint64_t d = dst_value(c) & 0xFFFFFFFF, s = src_value(c) & 0xFFFFFFFF;
    if (d < s) img |= ccr_c | ccr_n;
    if (d == s) img |= ccr_z;
    put_result(c, (d - s) & mask40);
}

void alu_run_tst(alu_ctx &c, uint32_t &img) {
    img &= ~ccr_vzn_ue;
    uint64_t r = saturate_if(dst_value(c), img);
    std_flags(r, img);
    put_result(c, r);
}

void alu_run_max(alu_ctx &c, uint32_t &img) {
    uint32_t scratch = 0;
    uint64_t r = sub_rule(dst_value(c), src_value(c), 0, scratch);
    select(c, img, r, scratch & ccr_v);
}

void alu_run_maxm(alu_ctx &c, uint32_t &img) {
    uint32_t scratch = 0;
    uint64_t r = magnitude_diff(dst_value(c), src_value(c), scratch);
    select(c, img, r, scratch & ccr_v);
}
