// Data ALU: the documented edge cases, as golden values.
#include "core/alu.h"
#include "core/alu_decode.h"
#include "core/alu_math.h"

#include <gtest/gtest.h>

namespace {

// Words are right-aligned here, while the context holds the middle and low words shifted left by
// eight; ctx_with and result convert between the two.
struct acc40 {
    uint32_t ext, mid, low; // 8-bit extension, 16-bit words
};

// Everything not set here is zero. An omitted s is a zero source, the destination defaults to a,
// and plus = 1 selects the positive product. Multiplies take their two factors from the middle and
// low words of s.
alu_ctx ctx_with(acc40 d, acc40 s = {}) {
    alu_ctx c = {};
    c.dst_ext = d.ext, c.dst_mid = d.mid << 8, c.dst_low = d.low << 8;
    c.src_ext = s.ext, c.src_mid = s.mid << 8, c.src_low = s.low << 8;
    c.dest_code = alu_reg_a;
    c.plus = 1;
    return c;
}

acc40 result(const alu_ctx &c) {
    return {c.res_ext, c.res_mid >> 8, c.res_low >> 8};
}

bool same(acc40 a, acc40 b) {
    return a.ext == b.ext && a.mid == b.mid && a.low == b.low;
}

void run(uint32_t op, alu_ctx &c, uint32_t &img) {
    core_alu_ops[op].run(c, img);
}

constexpr uint32_t sr_plain = 0x22000; // image of sr 0

// The sum 00:8000:0000 fits in 40 bits but not in 32, so E is set without V. With saturation on,
// the same sum is held at 00:7FFF:FFFF and raises V and L.
TEST(AluEdges, AddCrossesIntoExtension) {
    alu_ctx c = ctx_with({0x00, 0x7FFF, 0xFFFF}, {0, 0, 1});
    uint32_t img = sr_plain;
    run(alu_add, c, img);
    EXPECT_TRUE(same(result(c), {0x00, 0x8000, 0x0000}));
    EXPECT_EQ(img & (ccr_v | ccr_e | ccr_u | ccr_l), uint32_t(ccr_e));

    c = ctx_with({0x00, 0x7FFF, 0xFFFF}, {0, 0, 1});
    img = sr_plain | alu_img_sm;
    run(alu_add, c, img);
    EXPECT_TRUE(same(result(c), {0x00, 0x7FFF, 0xFFFF}));
    EXPECT_EQ(img & (ccr_v | ccr_l), uint32_t(ccr_v | ccr_l));
}

TEST(AluEdges, MostNegativeOverflowsNegAndAbs) {
    for (uint32_t op : {uint32_t(alu_neg), uint32_t(alu_abs)}) {
        alu_ctx c = ctx_with({0x80, 0, 0});
        uint32_t img = sr_plain;
        run(op, c, img);
        EXPECT_EQ(img & (ccr_v | ccr_l), uint32_t(ccr_v | ccr_l)) << core_alu_ops[op].name;
    }
}

TEST(AluEdges, RoundingConvergentAndTwosComplement) {
    struct row {
        acc40 in;
        bool rm;
        acc40 out;
    };
    // 0x8000 in the low word is exactly half. Convergent rounding goes to the even neighbour, so
    // 0x1234 stays and 0x1235 becomes 0x1236; with rm set a half goes up in both cases.
    const row rows[] = {
        {.in = {0, 0x1234, 0x8000}, .rm = false, .out = {0, 0x1234, 0}},
        {.in = {0, 0x1234, 0x8000}, .rm = true, .out = {0, 0x1235, 0}},
        {.in = {0, 0x1235, 0x8000}, .rm = false, .out = {0, 0x1236, 0}},
        {.in = {0, 0x1235, 0x8000}, .rm = true, .out = {0, 0x1236, 0}},
    };
    for (const row &r : rows) {
        alu_ctx c = ctx_with(r.in);
        uint32_t img = sr_plain | (r.rm ? alu_img_rm : 0);
        run(alu_rnd, c, img);
        EXPECT_TRUE(same(result(c), r.out)) << std::hex << r.in.mid << ":" << r.in.low;
    }
}

TEST(AluEdges, MinusOneSquaredIsPlusOne) {
    // 0x8000 is -1.0 as a fraction. The product +1.0 needs the extension, hence E, and under
    // saturation it becomes the largest 32-bit value.
    alu_ctx c = ctx_with({}, {0, 0x8000, 0x8000});
    uint32_t img = sr_plain;
    run(alu_mpy, c, img);
    EXPECT_TRUE(same(result(c), {0x00, 0x8000, 0}));
    EXPECT_EQ(img & (ccr_v | ccr_e), uint32_t(ccr_e));

    c = ctx_with({}, {0, 0x8000, 0x8000});
    img = sr_plain | alu_img_sm;
    run(alu_mpy, c, img);
    EXPECT_TRUE(same(result(c), {0x00, 0x7FFF, 0xFFFF}));
}

TEST(AluEdges, LimitIsSticky) {
    alu_ctx c = ctx_with({0x80, 0, 0});
    uint32_t img = sr_plain;
    run(alu_neg, c, img);
    ASSERT_TRUE(img & ccr_l);
    for (uint32_t op : {uint32_t(alu_clr), uint32_t(alu_tst), uint32_t(alu_add), uint32_t(alu_mpy),
                        uint32_t(alu_and), uint32_t(alu_asl_imm), uint32_t(alu_div)}) {
        // Only the context is rebuilt; img carries over from one operation to the next. The small
        // operands cannot overflow, so V from neg has to go while L remains.
        c = ctx_with({0, 0x100, 0}, {0, 0x100, 0});
        run(op, c, img);
        EXPECT_FALSE(img & ccr_v) << core_alu_ops[op].name;
        EXPECT_TRUE(img & ccr_l) << core_alu_ops[op].name;
    }
}

TEST(AluEdges, ClbCounts) {
    struct row {
        acc40 in;
        uint32_t out;
    };
    // The count is 9 minus the number of leading bits equal to the sign: 7F:0000:0000 has one,
    // giving 8, and FF:C000:0000 has ten, giving -1 or 0xFFFF. All zeros is the exception and
    // gives 0 instead of -31.
    const row rows[] = {
        {.in = {0, 0, 0}, .out = 0},      {.in = {0xFF, 0xFFFF, 0xFFFF}, .out = 0xFFE1},
        {.in = {0, 0x4000, 0}, .out = 0}, {.in = {0, 0, 1}, .out = 0xFFE2}, // 9 - 39
        {.in = {0x7F, 0, 0}, .out = 8},   {.in = {0xFF, 0xC000, 0}, .out = 0xFFFF},
    };
    for (const row &r : rows) {
        alu_ctx c = ctx_with(r.in);
        uint32_t img = sr_plain;
        run(alu_clb, c, img);
        EXPECT_EQ(c.res_mid >> 8, r.out & 0xFFFF) << std::hex << r.in.ext << ":" << r.in.mid;
        EXPECT_EQ(c.res_ext, (r.out & 0x8000) ? 0xFFu : 0u);
        EXPECT_EQ(bool(img & ccr_z), (r.out & 0xFFFF) == 0);
    }
}

TEST(AluEdges, ExtractOffsetAndWidthLimits) {
    // The control word holds the width in its upper byte and the offset in its lower: 0x08 and
    // 0x28. Offset 40 is just past the top bit 39, so the field is empty and Z is set.
    alu_ctx c = ctx_with({0x12, 0x3456, 0x789A}, {0, 0x0828, 0}); // width 8, offset 40
    uint32_t img = sr_plain;
    run(alu_extract, c, img);
    EXPECT_TRUE(same(result(c), {0, 0, 0}));
    EXPECT_TRUE(img & ccr_z);

    c = ctx_with({0x92, 0x3456, 0x789A}, {0, 0x3F00, 0}); // width 63 -> 41, offset 0
    img = sr_plain;
    run(alu_extract, c, img);
    EXPECT_TRUE(same(result(c), {0, 0x3456, 0x789A}));
}

TEST(AluEdges, LslByTwentyClearsMiddleOnly) {
    // Twenty exceeds the 16 bits of the middle word, so it empties and C, set beforehand, must
    // clear. The handler also narrows dest_code from a to a1.
    alu_ctx c = ctx_with({0x12, 0xFFFF, 0x5678}, {0, 20, 0});
    uint32_t img = sr_plain | ccr_c;
    run(alu_lsl_imm, c, img);
    EXPECT_TRUE(same(result(c), {0x12, 0, 0x5678}));
    EXPECT_EQ(img & (ccr_c | ccr_z), uint32_t(ccr_z));
    EXPECT_EQ(c.dest_code, uint32_t(alu_reg_a1));
}

TEST(AluEdges, MaxOfEqualCopiesAndClearsCarry) {
    alu_ctx c = ctx_with({0, 0x1234, 0}, {0, 0x1234, 0});
    c.dest_code = alu_reg_b;
    // C starts set so that its clearing, the sign that the copy took place, can be seen.
    uint32_t img = sr_plain | ccr_c;
    run(alu_max, c, img);
    EXPECT_TRUE(same(result(c), {0, 0x1234, 0}));
    EXPECT_FALSE(img & ccr_c);
}

TEST(AluEdges, CmpuIgnoresExtensions) {
    // As unsigned 40-bit numbers the first operand would be the larger; only the low 32 bits, 1
    // against 2, give C and N. Z is preset to show that it is cleared.
    alu_ctx c = ctx_with({0xFF, 0, 1}, {0, 0, 2});
    uint32_t img = sr_plain | ccr_z;
    run(alu_cmpu, c, img);
    EXPECT_EQ(img & (ccr_c | ccr_n | ccr_z), uint32_t(ccr_c | ccr_n));
}

TEST(AluEdges, StatusImageRoundTrip) {
    // The odd step runs through every low-byte pattern within 256 rounds, while about 1,240 values
    // sample the upper byte.
    for (uint32_t sr = 0; sr < 0x10000; sr += 0x35) {
        uint32_t img = core_sr_to_csim(sr);
        EXPECT_EQ(core_sr_from_csim(img), sr);
        EXPECT_EQ(bool(img & alu_img_sm), bool(sr & 0x2000));
        EXPECT_EQ(bool(img & alu_img_rm), bool(sr & 0x4000));
        EXPECT_EQ(bool(img & alu_img_fv), bool(sr & 0x1000));
    }
}

} // namespace
