// Negation, addition and subtraction of values by type and core group.
#include <gtest/gtest.h>

#include <cmath>

#include "cdb/cdb_arith.h"
#include "cdb_fixture.h"

namespace {

using CdbValueArith = CdbTest;

// Words not given stay zero. For a long, word 0 is the low half, so words(cdb_t_long, 0, 1) is
// 0x10000 where the halves are 16 bits.
cdb_value words(cdb_type t, uint32_t w0, uint32_t w1 = 0, uint32_t w2 = 0) {
    cdb_value v{};
    v.type = t;
    v.ival[0] = w0;
    v.ival[1] = w1;
    v.ival[2] = w2;
    return v;
}

// One row of the table: the operation on a and b under the given core must leave out in the
// result. Only the first used words are compared, so an entry of out past that count is not
// checked.
struct word_case {
    const char *name;
    uint32_t core;
    char op; // '+', '-' (a - b) or 'n' (negate a)
    cdb_value a, b;
    uint32_t out[3];
    int used; // words that the type holds its value in
};

TEST_F(CdbValueArith, IntegerAndFixedWords) {
    // Carries and borrows run from word 0 upwards. Accum 1.5 is word 0xc000 with extension 0, and
    // its negation is 0x4000 with 0xff, the two's complement over 16 + 8 bits. Addition does not
    // cut the extension to 8 bits: 0xff + 0x01 plus the carry gives 0x101.
    const word_case cases[] = {
        {"int wraps into the sign bit", 714, '+', words(cdb_t_int, 0x7fff), words(cdb_t_int, 1), {0x8000, 0, 0}, 1},
        {"int carry kept in ival[1]", 714, '+', words(cdb_t_uint, 0xffff), words(cdb_t_uint, 2), {1, 1, 0}, 2},
        {"long carries into the high word", 714, '+', words(cdb_t_long, 0xffff), words(cdb_t_long, 1), {0, 1, 0}, 2},
        {"long minus long", 714, '-', words(cdb_t_long, 0, 1), words(cdb_t_long, 1), {0xffff, 0, 0}, 2},
        {"negated long zero is zero", 714, 'n', words(cdb_t_long, 0, 0), {}, {0, 0, 0}, 2},
        {"negated long one", 714, 'n', words(cdb_t_long, 1, 0), {}, {0xffff, 0xffff, 0xff}, 3},
        {"negated int", 714, 'n', words(cdb_t_char, 1), {}, {0xffff, 0, 0}, 2},
        {"negated frac", 714, 'n', words(cdb_t_frac, 0x4000), {}, {0xc000, 0, 0}, 2},
        {"accum 2.0 negated borrows from the extension", 714, 'n', words(cdb_t_accum, 0, 1), {}, {0, 0xff, 0}, 2},
        {"accum 1.5 negated", 714, 'n', words(cdb_t_accum, 0xc000, 0), {}, {0x4000, 0xff, 0}, 2},
        {"long accum negated", 713, 'n', words(cdb_t_laccum, 0, 0x8000, 0), {}, {0, 0x8000, 0xf}, 3},
        {"long accum sum wraps at E + 2W", 713, '+', words(cdb_t_laccum, 0xffff, 0xffff, 7),
         words(cdb_t_laccum, 1, 0, 0), {0, 0, 8}, 3},
        {"accum sum keeps the extension within M", 714, '+', words(cdb_t_accum, 0x8000, 0xff),
         words(cdb_t_accum, 0x8000, 0x01), {0, 0x101, 0}, 3},
        {"lfrac minus", 709, '-', words(cdb_t_lfrac, 0, 0x400000), words(cdb_t_lfrac, 1, 0),
         {0xffffff, 0x3fffff, 0}, 2},
        // 32-bit words: the carries must not be lost.
        {"710 long frac carry", 710, '+', words(cdb_t_lfrac, 0xffffffff, 0), words(cdb_t_lfrac, 1, 0), {0, 1, 0}, 2},
        {"710 negated long frac zero", 710, 'n', words(cdb_t_ulfrac, 0, 0), {}, {0, 0, 0}, 2},
        {"710 negated accum 1.0", 710, 'n', words(cdb_t_accum, 0x80000000, 0), {}, {0x80000000, 0xffffffff, 0}, 2},
        {"710 negated accum 2.0", 710, 'n', words(cdb_t_accum, 0, 1), {}, {0, 0xffffffff, 0}, 2},
        {"710 long is one word", 710, '+', words(cdb_t_long, 0xffffffff), words(cdb_t_long, 1), {0, 1, 0}, 1},
        {"716 long is one word", 716, 'n', words(cdb_t_long, 1), {}, {0xffff, 0xffff, 0xf}, 1},
    };
    for (const word_case &c : cases) {
        // The core must be set before the operation, since it decides how a type is split: long -1
        // takes three words on 714 and one on 716.
        use_core(c.core);
        // r is zeroed for each row, so nothing left by the previous row can satisfy a comparison.
        cdb_value a = c.a, b = c.b, r{};
        int ok = c.op == '+' ? cdb_add_values(&a, &b, &r) : c.op == '-' ? cdb_sub_values(&a, &b, &r)
                                                                        : cdb_negate(&a, &r);
        // A failed call ends the whole test here, while a wrong word below is reported and the
        // remaining rows still run.
        ASSERT_EQ(ok, 1) << c.name;
        EXPECT_EQ(r.type, c.a.type) << c.name;
        for (int i = 0; i < c.used; i++)
            EXPECT_EQ(r.ival[i], c.out[i]) << c.name << ", word " << i;
    }
    EXPECT_TRUE(headless_transcript().empty());
}

// Negated fixed-point values read as the negative number (the scale is
// checked on its own elsewhere).
TEST_F(CdbValueArith, NegatedFixedPointValues) {
    for (uint32_t core : {714u, 709u, 710u}) {
        use_core(core);
        for (double x : {2.0, -2.0, 1.5, 0.25, -100.0, 0.0}) {
            for (cdb_type t : {cdb_t_accum, cdb_t_laccum, cdb_t_lfrac}) {
                // A long frac cannot hold a magnitude of 1 or more, which leaves 0.25 and 0.0 for
                // that type.
                if (t == cdb_t_lfrac && std::fabs(x) >= 1.0) continue;
                cdb_value v = words(t, 0);
                v.dval = x;
                cdb_double_to_fixed(&v);
                cdb_value r{};
                ASSERT_EQ(cdb_negate(&v, &r), 1);
                cdb_fixed_to_double(&r);
                // The exact comparison works because each x is a short sum of powers of two. For x
                // = 0.0 the expected -0.0 compares equal to 0.0.
                EXPECT_EQ(r.dval, -x) << core << " type " << std::hex << t << " x " << x;
            }
        }
    }
}

TEST_F(CdbValueArith, FloatingByCoreGroup) {
    cdb_value a{}, b{}, r{};
    a.type = b.type = cdb_t_float;
    a.fval = 1.5f;
    b.fval = 0.25f;
    ASSERT_EQ(cdb_sub_values(&a, &b, &r), 1);
    EXPECT_EQ(r.fval, 1.25f);
    a.type = b.type = cdb_t_double; // IEEE single on the joined-word cores
    // 16777216 is 2^24; adding 1 would need 25 significant bits, so in single precision the sum
    // stays 2^24.
    a.fval = 16777216.0f;
    b.fval = 1.0f;
    ASSERT_EQ(cdb_add_values(&a, &b, &r), 1);
    EXPECT_EQ(r.fval, 16777216.0f);

    use_core(716);
    a.dval = 1.0;
    b.dval = std::ldexp(1.0, -40); // below the 31 fraction bits kept
    ASSERT_EQ(cdb_add_values(&a, &b, &r), 1);
    EXPECT_EQ(r.dval, 1.0);
    // Negation drops the excess bits too: 2^-30 survives, 2^-45 does not.
    b.dval = 1.0 + std::ldexp(1.0, -30) + std::ldexp(1.0, -45);
    ASSERT_EQ(cdb_negate(&b, &r), 1);
    EXPECT_EQ(r.dval, -(1.0 + std::ldexp(1.0, -30)));
    a.type = b.type = cdb_t_float; // float stays single on the one-word cores
    a.fval = 3.0f;
    ASSERT_EQ(cdb_negate(&a, &r), 1);
    EXPECT_EQ(r.fval, -3.0f);

    use_core(712);
    // Word 0 is the exponent, offset by 8191, and word 1 a signed 24-bit fraction: 0x400000 is
    // 0.5, times 2^1 gives 1.0; 0x600000 is 0.75, times 2^2 gives 3.0.
    a = words(cdb_t_double, 8192, 0x400000); // 1.0
    b = words(cdb_t_double, 8193, 0x600000); // 3.0
    ASSERT_EQ(cdb_sub_values(&a, &b, &r), 1);
    // The result must be normalized: -1.0 (0x800000) times 2^1, not -0.5 times 2^2.
    EXPECT_EQ(r.ival[0], 8192u); // -2.0
    EXPECT_EQ(r.ival[1], 0x800000u);
    EXPECT_EQ(r.type, cdb_t_double);
}

// The result overwrites a, so an operand word must be read before it is replaced. The values run
// 0xffff, 0x10000, 0xffff, then -0xffff, whose low words are 1 and 0xffff.
TEST_F(CdbValueArith, ResultMayBeAnOperand) {
    cdb_value a = words(cdb_t_long, 0xffff, 0), one = words(cdb_t_long, 1);
    ASSERT_EQ(cdb_add_values(&a, &one, &a), 1);
    EXPECT_EQ(a.ival[0], 0u);
    EXPECT_EQ(a.ival[1], 1u);
    ASSERT_EQ(cdb_sub_values(&a, &one, &a), 1);
    EXPECT_EQ(a.ival[0], 0xffffu);
    EXPECT_EQ(a.ival[1], 0u);
    ASSERT_EQ(cdb_negate(&a, &a), 1);
    EXPECT_EQ(a.ival[0], 1u);
    EXPECT_EQ(a.ival[1], 0xffffu);
}

TEST_F(CdbValueArith, TypesWithoutArithmetic) {
    // r starts at 7 to show that a refused operation leaves the result alone.
    cdb_value s = words(cdb_t_struct, 0x100, 1), r = words(cdb_t_int, 7);
    EXPECT_EQ(cdb_negate(&s, &r), 0);
    EXPECT_EQ(r.ival[0], 7u);
    // rfind with position 0 tests only the start of the line, so the reported line number may
    // change freely.
    EXPECT_EQ(last_line().rfind("{C error: internal error, please report (file cdbeval, line ", 0), 0u);
    EXPECT_EQ(cdb_sub_values(&s, &s, &r), 0);

    // The struct calls left error text behind, which would spoil the check for an empty transcript
    // below.
    headless_clear();
    cdb_value p = words(0x14, 0x100, 1);
    // A return of 1 therefore does not prove that r was written: it still holds the 7 set at the
    // top.
    EXPECT_EQ(cdb_add_values(&p, &p, &r), 1); // nothing computed
    EXPECT_EQ(r.ival[0], 7u);
    EXPECT_TRUE(headless_transcript().empty());
}

} // namespace
