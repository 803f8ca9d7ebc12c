// Conversions between target words and floating values: one-word
// fractions with round-half-even, long fractions, accumulator values,
// conversion back to words and the decimal split of wide integers.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/dexp.h"

namespace {

// Converts values between target words and doubles and checks both directions. Each case fills a
// dexp_value by hand, its flags choosing word count and fraction width, and passes it with this
// mode to one conversion, which writes its result into the same struct. The decimal split works on
// plain word arrays instead, lowest word first.
constexpr uint32_t mode = 0x14000008;

dexp_value frac16(double x) {
    dexp_value v{};
    v.fval = x;
    v.flags = 0x10000000u | dexp_one_word;
    return v;
}

TEST(DexpConv, DoubleToFractionRoundsHalfToEvenAndSaturates) {
    struct frac_case {
        double x;
        uint32_t low, mid, ext;
    };
    // One unit of a 16-bit fraction. Ties go to the even neighbour, so 2.5 steps give 2 and 3.5
    // give 4; -2.5 steps give -2, which is 0xfffe with the sign carried through mid and ext.
    const double step = std::ldexp(1.0, -15);
    const frac_case cases[] = {
        {0.5, 0x4000, 0, 0},
        {1.0, 0x7fff, 0, 0},
        {2.0, 0x7fff, 0, 0},
        {-1.0, 0x8000, 0xffff, 0xff},
        {-7.0, 0x8000, 0xffff, 0xff},
        {2.5 * step, 2, 0, 0},
        {3.5 * step, 4, 0, 0},
        {-2.5 * step, 0xfffe, 0xffff, 0xff},
        {0.0, 0, 0, 0},
    };
    for (const frac_case &c : cases) {
        dexp_value v = frac16(c.x);
        EXPECT_EQ(dexp_double_to_frac(mode, &v), c.low) << c.x;
        EXPECT_EQ(v.low, c.low) << c.x;
        EXPECT_EQ(v.mid, c.mid) << c.x;
        EXPECT_EQ(v.ext, c.ext) << c.x;
    }
}

TEST(DexpConv, FractionWidthComesFromTheFlags) {
    dexp_value v{};
    // Just the sign bit of a 24-bit fraction, hence -1.0. The 4-bit case below does the same with
    // 0x8.
    v.low = 0x800000;
    v.flags = 0x4000000u | dexp_one_word; // 24-bit fraction
    EXPECT_DOUBLE_EQ(dexp_frac_to_double(mode, &v), -1.0);
    v.low = 0x8;
    v.flags = 0x80000000u | dexp_one_word; // 4-bit fraction
    EXPECT_DOUBLE_EQ(dexp_frac_to_double(mode, &v), -1.0);
    v.low = 0x4000;
    v.flags = dexp_one_word; // none: 16 bits with 16-bit words
    EXPECT_DOUBLE_EQ(dexp_frac_to_double(mode, &v), 0.5);
}

TEST(DexpConv, WordCountsConvertAsFractionsAndAccumulators) {
    dexp_value v{};
    v.mid = 0x4000;
    v.low = 0;
    v.flags = dexp_two_words;
    EXPECT_DOUBLE_EQ(dexp_int_to_double(mode, &v), 0.5);
    EXPECT_DOUBLE_EQ(v.fval, 0.5);
    v = dexp_value{};
    // The sign bit of the 40-bit accumulator: -2^39 / 2^31 = -256.
    v.ext = 0x80;
    v.flags = dexp_three_words;
    EXPECT_DOUBLE_EQ(dexp_int_to_double(mode, &v), -256.0);
    v = dexp_value{};
    v.ext = 0x01;
    v.flags = dexp_three_words;
    EXPECT_DOUBLE_EQ(dexp_int_to_double(mode, &v), 2.0);
    v.ext = 0x8;
    // Mode bit 0x1000000 narrows ext to 4 bits, so 0x8 is now the sign: -8 * 2^32 / 2^31 = -16.
    EXPECT_DOUBLE_EQ(dexp_int_to_double(mode | 0x1000000, &v), -16.0);
}

TEST(DexpConv, ToTargetSaturatesAndSplits) {
    dexp_value v{};
    v.flags = dexp_three_words | dexp_floating;
    // Three words hold -256 up to just under 256, so 300 becomes the largest value and -300 the
    // smallest.
    v.fval = 300.0;
    dexp_to_target(mode, &v);
    EXPECT_EQ(v.ext, 0x7fu);
    EXPECT_EQ(v.mid, 0xffffu);
    EXPECT_EQ(v.low, 0xffffu);
    v.fval = -300.0;
    dexp_to_target(mode, &v);
    EXPECT_EQ(v.ext, 0x80u);
    EXPECT_EQ(v.mid | v.low, 0u);
    // 2.5 * 2^31 is 0x140000000, which splits into 1, 0x4000 and 0.
    v.fval = 2.5; // ext:mid:low / 2^31
    dexp_to_target(mode, &v);
    EXPECT_EQ(v.ext, 1u);
    EXPECT_EQ(v.mid, 0x4000u);
    EXPECT_EQ(v.low, 0u);
    v.flags = dexp_two_words;
    v.fval = -0.5;
    dexp_to_target(mode, &v);
    EXPECT_EQ(v.mid, 0xc000u);
    EXPECT_EQ(v.low, 0u);
    // Two-word results still carry their sign into ext.
    EXPECT_EQ(v.ext, 0xffu);
    v.fval = 1.0;
    dexp_to_target(mode, &v);
    EXPECT_EQ(v.mid, 0x7fffu);
    EXPECT_EQ(v.low, 0xffffu);
}

TEST(DexpConv, DecimalSplitGivesLowNineDigitsAndTheRest) {
    // 0x00ffffffffff = 1099511627775
    const uint32_t words[3] = {0xffff, 0xffff, 0xff};
    uint32_t out[2];
    dexp_split_decimal(mode, words, out);
    EXPECT_EQ(out[0], 511627775u);
    EXPECT_EQ(out[1], 1099u);
    // Here the words are 32 bits wide, so the pair means 2^32 + 1.
    const uint32_t pair[2] = {0x00000001, 0x00000001};
    dexp_split_decimal_packed(0x2000000, pair, out);
    EXPECT_EQ(out[0], 294967297u); // 4294967297
    EXPECT_EQ(out[1], 4u);
}

} // namespace
