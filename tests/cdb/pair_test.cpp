// The two-word steps against host 64-bit integers on seeded random
// operands, for 16-, 24- and 32-bit target words.
#include <gtest/gtest.h>

#include <random>

#include "cdb/cdb_arith.h"
#include "cdb_fixture.h"

namespace {

using CdbPair = CdbTest;

// Ties a core number to the word width the test expects for it. The loop switches to the core and
// then asserts the width, so a wrong table entry stops the test before any arithmetic is compared.
struct width_case {
    uint32_t core, bits;
};

// A random number of `bits` significant bits at most, spread so that
// small and equal-width operands both occur.
uint64_t random_operand(std::mt19937_64 &rng, uint32_t bits) {
    // The width runs from 0 to 2 * bits inclusive, so for 16-bit words an operand has 0 to 32
    // bits; width 0 gives a plain zero.
    uint32_t width = uint32_t(rng() % (2 * bits + 1));
    uint64_t v = rng();
    // Width 64 occurs only for 32-bit words and must skip the mask, because shifting a 64-bit
    // value by 64 is undefined.
    return width == 64 ? v : v & ((uint64_t(1) << width) - 1);
}

TEST_F(CdbPair, StepsAgreeWithHostIntegers) {
    for (width_case wc : {width_case{714, 16}, width_case{709, 24}, width_case{710, 32}}) {
        use_core(wc.core);
        ASSERT_EQ(cdb_params.word_bits, wc.bits);
        const uint32_t w = wc.bits;
        const uint64_t word = (uint64_t(1) << w) - 1;
        // Two 32-bit words fill the host integer, so the mask is written out to avoid a shift by
        // 64.
        const uint64_t all = w == 32 ? ~uint64_t(0) : (uint64_t(1) << (2 * w)) - 1;
        auto pair = [&](uint64_t v) { return cdb_pair{uint32_t(v & word), uint32_t((v >> w) & word)}; };
        auto join = [&](cdb_pair p) { return (uint64_t(p.high) << w) | p.low; };

        std::mt19937_64 rng(0x75 + w);
        for (int i = 0; i < 4000; i++) {
            uint64_t a = random_operand(rng, w), b = random_operand(rng, w);
            // Random operands rarely match, so every seventh round forces equality to reach
            // compare result 0 and quotient 1 with remainder 0.
            if (i % 7 == 0) b = a;
            SCOPED_TRACE(testing::Message() << "W " << w << " a " << std::hex << a << " b " << b);
            EXPECT_EQ(join(cdb_pair_add(pair(a), pair(b))), (a + b) & all);
            EXPECT_EQ(join(cdb_pair_negate(pair(a))), (0 - a) & all);
            EXPECT_EQ(join(cdb_pair_shl(pair(a))), (a << 1) & all);
            // No mask is needed: a already fits in two words, and the shift brings a zero into the
            // top bit.
            EXPECT_EQ(join(cdb_pair_shr(pair(a))), a >> 1);
            EXPECT_EQ(cdb_pair_compare(pair(a), pair(b)), a < b ? -1 : a > b ? 1 : 0);
            EXPECT_EQ(join(cdb_pair_multiply(pair(a), pair(b))), (a * b) & all);
            // Host division by zero is undefined. This also skips the 32-bit checks below for that
            // round.
            if (b == 0) continue;
            cdb_pair q, r;
            ASSERT_EQ(cdb_pair_divide(pair(a), pair(b), &q, &r), 1);
            EXPECT_EQ(join(q), a / b);
            EXPECT_EQ(join(r), a % b);
            // The 32-bit forms match the host only when the pair is split at bit 32; host
            // wraparound then replaces the mask.
            if (w != 32) continue;
            EXPECT_EQ(join(cdb_pair_add32(pair(a), pair(b))), a + b);
            EXPECT_EQ(join(cdb_pair_negate32(pair(a))), 0 - a);
            EXPECT_EQ(join(cdb_pair_multiply32(pair(a), pair(b))), a * b);
            ASSERT_EQ(cdb_pair_divide32(pair(a), pair(b), &q, &r), 1);
            EXPECT_EQ(join(q), a / b);
        }
    }
    EXPECT_TRUE(headless_transcript().empty());
}

// The 32-bit forms do not depend on the current core.
TEST_F(CdbPair, ThirtyTwoBitFormsOnASixteenBitCore) {
    // The carry leaves the low word at bit 32: 0x1ffffffff + 1 is 0x200000000, giving words 0 and
    // 2.
    cdb_pair r = cdb_pair_add32({0xffffffff, 1}, {1, 0});
    EXPECT_EQ(r.low, 0u);
    EXPECT_EQ(r.high, 2u);
    r = cdb_pair_shl32({0x80000000, 0});
    EXPECT_EQ(r.low, 0u);
    EXPECT_EQ(r.high, 1u);
    r = cdb_pair_shr32({0, 1});
    EXPECT_EQ(r.low, 0x80000000u);
}

TEST_F(CdbPair, DivisionByZero) {
    // The nonzero fill proves that the successful division further down really writes both
    // results.
    cdb_pair q = {9, 9}, r = {9, 9};
    EXPECT_EQ(cdb_pair_divide({0, 0}, {0, 0}, &q, &r), 0);
    EXPECT_EQ(last_line(), "{C error: attempt to divide by 0}");
    EXPECT_EQ(cdb_pair_divide({5, 0}, {0, 0}, &q, &r), 0);
    // A divisor greater than the dividend answers before any zero test.
    headless_clear();
    ASSERT_EQ(cdb_pair_divide({0, 0}, {1, 0}, &q, &r), 1);
    EXPECT_EQ(q.low | q.high | r.low | r.high, 0u);
    EXPECT_TRUE(headless_transcript().empty());
}

// The words of a value: carries, joining and sign extension.
TEST_F(CdbPair, ValueWords) {
    cdb_value v{};
    v.ival[0] = 0x2ffff;
    v.ival[1] = 0x1ffff;
    // Each word keeps 16 bits and passes the rest up: 0x2ffff leaves 0xffff and carries 2, then
    // 0x1ffff + 2 = 0x20001 leaves 1 and carries 2.
    cdb_carry_normalize(&v);
    EXPECT_EQ(v.ival[0], 0xffffu);
    EXPECT_EQ(v.ival[1], 0x0001u);
    EXPECT_EQ(v.ival[2], 0x2u);

    v.ival[0] = 0x5678;
    v.ival[1] = 0x1234;
    cdb_join_words(&v);
    EXPECT_EQ(v.ival[0], 0x12345678u);
    // Cleared so that the split has to restore 0x1234 itself.
    v.ival[1] = 0;
    cdb_split_words(&v);
    EXPECT_EQ(v.ival[0], 0x5678u);
    EXPECT_EQ(v.ival[1], 0x1234u);

    for (cdb_type t : {cdb_t_int, cdb_t_enum, cdb_t_enum_member, cdb_t_uint, cdb_t_short}) {
        v.type = t;
        v.ival[0] = 0x8001;
        cdb_sign_extend_int(&v);
        // Bit 15 of 0x8001 is copied upwards for int and the enum types only; short keeps its
        // value just as unsigned does.
        bool extends = t == cdb_t_int || t == cdb_t_enum || t == cdb_t_enum_member;
        EXPECT_EQ(v.ival[0], extends ? 0xffff8001u : 0x8001u) << t;
    }

    use_core(710);
    v.type = cdb_t_int;
    v.ival[0] = 0x80000000;
    cdb_sign_extend_int(&v);
    EXPECT_EQ(v.ival[0], 0x80000000u);
    // On a 32-bit core word 0 already holds the whole value, so the join must ignore this 7 and
    // word 1 must read 0 after the split.
    v.ival[1] = 7;
    cdb_join_words(&v);
    EXPECT_EQ(v.ival[0], 0x80000000u);
    cdb_split_words(&v);
    EXPECT_EQ(v.ival[1], 0u);
}

} // namespace
