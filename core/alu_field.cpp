// Data ALU: bit fields (extract, extractu, insert, merge) and the leading
// bit count clb.
//
// A control word (S1 or #CO, 16 bits) holds the field offset in bits 5..0
// and the width in bits 13..8.
#include "core/alu_handlers.h"
#include "core/alu_math.h"

using namespace alu_math;

namespace {

void extract(alu_ctx &c, uint32_t &img, bool sign_extend) {
    uint32_t ctl = word(c.src_mid);
    unsigned offset = ctl & 0x3F, width = (ctl >> 8) & 0x3F;
    if (width > 41) width = 41;
    if (offset > 39) offset = width = 0;
    uint64_t v = uint64_t(to_signed(dst_value(c)) >> offset) & mask40;
    uint64_t r = 0;
    if (width == 41) {
        r = v & 0xFFFFFFFF; // low and middle word, zero extension
    } else if (width > 0) {
        uint64_t field = (1ull << width) - 1;
        r = v & field;
        if (sign_extend && bit(r, width - 1)) r |= mask40 & ~field;
    }
    img &= ~ccr_arith;
    std_flags(r, img);
    put_result(c, r);
}

} // namespace

void alu_run_extract(alu_ctx &c, uint32_t &img) {
    extract(c, img, true);
}
void alu_run_extractu(alu_ctx &c, uint32_t &img) {
    extract(c, img, false);
}

// The low `width` bits of the data word (src_low) replace bits offset.. of D.
void alu_run_insert(alu_ctx &c, uint32_t &img) {
    uint32_t ctl = word(c.src_mid);
    unsigned offset = ctl & 0x3F, width = (ctl >> 8) & 0x1F;
    if (width > 16) width = 16;
    uint64_t r = dst_value(c);
    if (offset <= 39 && width > 0) {
        uint64_t field = (1ull << width) - 1;
        uint64_t data = word(c.src_low) & field;
        r = ((r & ~(field << offset)) | (data << offset)) & mask40;
    }
    img &= ~ccr_arith;
    std_flags(r, img);
    put_result(c, r);
}

// Middle word := low byte of S : low byte of the old middle word.
void alu_run_merge(alu_ctx &c, uint32_t &img) {
    uint32_t m = ((word(c.src_mid) & 0xFF) << 8) | (word(c.dst_mid) & 0xFF);
    img &= ~(ccr_v | ccr_z | ccr_n);
    if (m == 0) img |= ccr_z;
    if (m & 0x8000) img |= ccr_n;
    put_middle(c, m);
    if (c.dest_code == alu_reg_a) c.dest_code = alu_reg_a1;
    if (c.dest_code == alu_reg_b) c.dest_code = alu_reg_b1;
}

// 9 minus the count of leading bits equal to bit 39 (bit 39 included); 0 for
// a zero operand.  The operand is the accumulator in dst_*.
void alu_run_clb(alu_ctx &c, uint32_t &img) {
    uint64_t s = dst_value(c);
    int32_t r = 0;
    if (s != 0) {
        unsigned sign = bit(s, 39), count = 0;
        while (count < 40 && bit(s, 39 - count) == sign)
            ++count;
        r = 9 - int32_t(count);
    }
    uint32_t w = uint32_t(r) & 0xFFFF;
    img &= ~(ccr_v | ccr_z | ccr_n);
    if (w == 0) img |= ccr_z;
    if (w & 0x8000) img |= ccr_n;
    put_result(c, (uint64_t(int64_t(int16_t(uint16_t(w)))) << 16) & mask40);
}
