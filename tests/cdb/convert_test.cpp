// Conversions between the target's C types on cores 714, 709 (split
// floats) and 710 (32-bit words, doubles in dval): integer wrapping,
// truncation of floating values with their saturation, the fixed-point
// scale, promotion and the usual conversions as cast nodes, the cast
// operator's checks, and sizeof.  Expected words come from the host's own
// C conversions at the target's widths.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "cdb/cdb_arith.h"
#include "cdb/cdb_convert.h"
#include "cdb/cdb_eval.h"
#include "cdb/cdb_parse.h"
#include "cdb/cdb_symbols.h"
#include "kernel/cmd_tokens.h"
#include "kernel/dev_access.h"
#include "expr_fixture.h"

namespace {

// Builds operands in the form the current core keeps them, converts them through
// cdb_convert_value, and gives the expected words at that core's width. The helpers read
// cdb_params and the core predicates when they are called, so use_core must come first, and a
// value built for one core must not be carried over to another.
struct CdbConvert : CdbExprTest {
    static cdb_value typed(cdb_type t) {
        cdb_value v{};
        v.type = t;
        for (uint32_t &d : v.dims)
            d = 1;
        return v;
    }
    // An integer of the type, in the target's words.
    static cdb_value integer(cdb_type t, int64_t n) {
        // The low word holds n modulo the word size. Where a long takes two words, the next bits
        // go into ival[1]; going through uint64_t makes a negative n fill them with sign bits.
        // With 16-bit words, 0x123456789 as a long becomes 0x6789 and 0x2345, and -1 becomes
        // 0xffff twice.
        cdb_value v = typed(t);
        const uint64_t m = cdb_params.word_mask;
        v.ival[0] = uint32_t(uint64_t(n) & m);
        if (cdb_is_long(t) && !cdb_core_one_word()) v.ival[1] = uint32_t((uint64_t(n) >> cdb_params.word_bits) & m);
        return v;
    }
    // A floating value of the type, where the core keeps it.
    static cdb_value real(cdb_type t, double x) {
        // The storage depends on core and type: split-float cores get their words from
        // cdb_double_to_split, a double on a one-word core stays in dval, and everything else is a
        // host float in fval. On core 714 even a double therefore has float precision here, so
        // test values must survive that rounding.
        cdb_value v = typed(t);
        if (cdb_core_split_float()) {
            v.dval = x;
            cdb_double_to_split(&v);
        } else if (t == cdb_t_double && cdb_core_one_word()) {
            v.dval = x;
        } else {
            v.fval = float(x);
        }
        return v;
    }
    // src is taken by value, so the conversion works on a copy and a caller can convert the same
    // value several times. The check is an EXPECT because an ASSERT cannot return from a function
    // with a result; after a failure the caller still compares whatever result holds.
    static cdb_value convert(cdb_type to, cdb_value src) {
        cdb_value target = typed(to), result = typed(to);
        EXPECT_EQ(cdb_convert_value(&target, &src, &result), 1);
        return result;
    }
    // The host's low bits of n in one target word, or two.
    static uint32_t word(int64_t n) { return uint32_t(uint64_t(n) & cdb_params.word_mask); }
    // The bits above the first word, as a two-word long keeps them. With 24-bit words, 12884901888
    // (0x300000000) has low word 0 and high word 0x300.
    static uint32_t high(int64_t n) {
        return uint32_t((uint64_t(n) >> cdb_params.word_bits) & cdb_params.word_mask);
    }
};

TEST_F(CdbConvert, IntegersKeepTheirLowBits) {
    for (uint32_t core : {714u, 709u, 710u}) {
        SCOPED_TRACE(core);
        use_core(core);
        // Core 710 keeps a long in a single 32-bit word, so its ival[1] is expected to stay 0 even
        // for a negative value.
        const bool two = core != 710;
        // A char fills a whole target word here, so 300 is not cut to 8 bits.
        EXPECT_EQ(convert(cdb_t_char, integer(cdb_t_int, 300)).ival[0], 300u);
        EXPECT_EQ(convert(cdb_t_uint, integer(cdb_t_int, -1)).ival[0], cdb_params.word_mask);
        cdb_value l = convert(cdb_t_long, integer(cdb_t_int, -1));
        EXPECT_EQ(l.ival[0], cdb_params.word_mask);
        EXPECT_EQ(l.ival[1], two ? cdb_params.word_mask : 0u);
        // The same bit pattern as the -1 above, but from an unsigned source: the high word is
        // filled with zeros instead of the sign.
        l = convert(cdb_t_long, integer(cdb_t_uint, cdb_params.word_mask));
        EXPECT_EQ(l.ival[0], cdb_params.word_mask);
        EXPECT_EQ(l.ival[1], 0u);
        // A long narrows to its low word.
        EXPECT_EQ(convert(cdb_t_int, integer(cdb_t_long, 0x123456789)).ival[0], word(0x123456789));
        // A pointer takes the address within the mask and the data space.
        cdb_value ptr = convert(cdb_t_int | 0x10, integer(cdb_t_uint, 0x4567));
        EXPECT_EQ(ptr.ival[0], 0x4567u & cdb_params.addr_mask);
        EXPECT_EQ(ptr.ival[1], uint32_t(cdb_data_space()));
    }
}

TEST_F(CdbConvert, LongAndUnsignedIntRankByCore) {
    // With 16-bit words a two-word long holds all unsigned int values, so long is the common type.
    // On 710 both types have 32 bits and long cannot hold the upper half of unsigned int, so both
    // operands become unsigned long.
    for (auto [core, want] : {std::pair{714u, cdb_t_long}, std::pair{710u, cdb_t_ulong}}) {
        use_core(core);
        cdb_node *l = cdb_new_node(), *r = cdb_new_node();
        ASSERT_TRUE(l && r);
        l->value->type = cdb_t_long;
        r->value->type = cdb_t_uint;
        // The function takes the addresses of the node pointers because it may put a cast node
        // above an operand; afterwards r points to that cast, no longer to the node made above.
        ASSERT_EQ(cdb_usual_conversions(&l, &r), 1);
        EXPECT_EQ(l->value->type, uint32_t(want)) << core;
        EXPECT_EQ(r->value->type, uint32_t(want)) << core;
        EXPECT_EQ(r->op, cdb_op_cast);
        cdb_nodes_parse_failed();
    }
}

// Fixed point ranks above floating point: a frac with 0.5 converts 0.5.
TEST_F(CdbConvert, FracCombinedWithAHalf) {
    cdb_node *fr = cdb_new_node(), *half = cdb_new_node();
    ASSERT_TRUE(fr && half);
    fr->value->type = cdb_t_frac;
    *half->value = real(cdb_t_double, 0.5);
    // On this core real() has filled only fval for a double, so dval is set as well and both
    // fields hold 0.5, which is exact in either.
    half->value->dval = 0.5;
    ASSERT_EQ(cdb_usual_conversions(&fr, &half), 1);
    // The frac operand already has the common type and gets no cast node.
    EXPECT_EQ(fr->op, cdb_op_leaf);
    ASSERT_EQ(half->op, cdb_op_cast);
    EXPECT_EQ(half->value->type, uint32_t(cdb_t_frac));
    // Evaluates the cast node directly, without the tree evaluator; the result lands in the node's
    // own value. A 16-bit frac has 15 fraction bits, so 0.5 becomes 0.5 * 2^15 = 0x4000.
    ASSERT_EQ(cdb_binary_op(&half->left, &half->right, cdb_op_cast, half, cdb_evaluate_mode), 1);
    EXPECT_EQ(half->value->ival[0], 0x4000u);
    cdb_nodes_parse_failed();

    // A char operand is promoted to int, an unsigned short to unsigned int.
    cdb_node *c = cdb_new_node(), *us = cdb_new_node();
    ASSERT_TRUE(c && us);
    c->value->type = cdb_t_char;
    us->value->type = cdb_t_ushort;
    ASSERT_EQ(cdb_usual_conversions(&c, &us), 1);
    // With 16-bit int an unsigned short promotes to unsigned int, which then outranks the int that
    // the char promotes to. The char thus gets two casts: c points to the outer one, and its
    // operand hangs on the right.
    EXPECT_EQ(c->value->type, uint32_t(cdb_t_uint));
    ASSERT_EQ(c->op, cdb_op_cast);
    EXPECT_EQ(c->right->op, cdb_op_cast); // char -> int -> unsigned int
    EXPECT_EQ(c->right->value->type, uint32_t(cdb_t_int));
    cdb_nodes_parse_failed();
}

TEST_F(CdbConvert, FloatingToIntegerTruncatesAndSaturates) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (uint32_t core : {714u, 710u}) {
        SCOPED_TRACE(core);
        use_core(core);
        // Truncation goes toward zero: -2.5 gives -2, which is 0xfffe on 714 and 0xfffffffe on
        // 710.
        EXPECT_EQ(convert(cdb_t_int, real(cdb_t_float, -2.5)).ival[0], word(int32_t(-2.5f)));
        EXPECT_EQ(convert(cdb_t_int, real(cdb_t_double, 7.9)).ival[0], 7u);
        // A negative value wraps to the unsigned type instead of being clamped to 0, so -1.0 gives
        // a word of ones. The split-float core differs, as the next test shows.
        EXPECT_EQ(convert(cdb_t_uint, real(cdb_t_float, -1.0)).ival[0], cdb_params.word_mask);
        // NaN has no integer value; the conversion is expected to give 0.
        EXPECT_EQ(convert(cdb_t_int, real(cdb_t_float, nan)).ival[0], 0u);
        // Beyond 32 bits the value saturates, then keeps its low bits.
        cdb_value big = convert(cdb_t_long, real(cdb_t_float, 1e30));
        // INT32_MAX is 0x7fffffff: on 714 the words are 0xffff and 0x7fff, on 710 one word holds
        // it whole.
        EXPECT_EQ(big.ival[0], word(INT32_MAX));
        EXPECT_EQ(big.ival[1], core == 710 ? 0u : high(INT32_MAX));
        cdb_value small = convert(cdb_t_long, real(cdb_t_float, -1e30));
        EXPECT_EQ(small.ival[0], word(INT32_MIN));
        EXPECT_EQ(small.ival[1], core == 710 ? 0u : high(INT32_MIN));
        // -70000 is 0xfffeee90 in 32 bits, so 714 keeps 0xee90 and 0xfffe. The fraction is dropped
        // before the split into words.
        cdb_value l = convert(cdb_t_long, real(cdb_t_double, -70000.75));
        EXPECT_EQ(l.ival[0], word(-70000));
        EXPECT_EQ(l.ival[1], core == 710 ? 0u : high(-70000));
    }
}

// Split floats shift their mantissa into place and saturate at 24 bits
// (one word) or 48 bits (two words).
TEST_F(CdbConvert, SplitFloatToInteger) {
    use_core(709);
    struct row {
        double x;
        cdb_type to;
        // Expected words for 24-bit words. For an unsigned target the sign of the source is
        // dropped and the magnitude kept: -2.5 gives 2, where the signed target gives 0xfffffe.
        // The limits follow the target's signedness, so 1e10 stops at 0x7fffff for int and at
        // 0xffffff for unsigned int.
        uint32_t low, high;
    } rows[] = {
        {8388607.0, cdb_t_int, 0x7fffff, 0},
        {1e10, cdb_t_int, 0x7fffff, 0},
        {1e10, cdb_t_uint, 0xffffff, 0},
        {-2.5, cdb_t_int, word(-2), 0},
        {-2.5, cdb_t_uint, 2, 0},
        {0.0, cdb_t_int, 0, 0},
        {0.75, cdb_t_int, 0, 0},
        {12884901888.0, cdb_t_long, word(12884901888), high(12884901888)},
        {-3.75, cdb_t_long, word(-3), high(-3)},
        {1e20, cdb_t_long, 0xffffff, 0x7fffff},
        {1e20, cdb_t_ulong, 0xffffff, 0xffffff},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.x << " to " << r.to);
        cdb_value v = convert(r.to, real(cdb_t_double, r.x));
        EXPECT_EQ(v.ival[0], r.low);
        EXPECT_EQ(v.ival[1], r.high);
    }
}

TEST_F(CdbConvert, IntegerToFloating) {
    for (uint32_t core : {714u, 709u, 710u}) {
        SCOPED_TRACE(core);
        use_core(core);
        // The last entry is the most negative int of the core, -32768 with 16-bit words. It is a
        // power of two in magnitude, so even a float holds it exactly and the comparison can ask
        // for equality.
        for (int64_t n : {int64_t(0), int64_t(1), int64_t(-1), int64_t(-5), int64_t(12345),
                          -int64_t(cdb_params.word_sign)}) {
            SCOPED_TRACE(n);
            for (cdb_type to : {cdb_t_float, cdb_t_double}) {
                cdb_value v = convert(to, integer(cdb_t_int, n));
                // Reads the result back from where the core keeps it, mirroring real(): split
                // words are first turned into dval by cdb_split_to_double, a double on a one-word
                // core is in dval already, and the rest is in fval.
                double got = cdb_core_split_float() ? (cdb_split_to_double(&v), v.dval)
                             : to == cdb_t_double && cdb_core_one_word() ? v.dval
                                                                         : double(v.fval);
                EXPECT_EQ(got, double(n));
            }
        }
        // Longs of up to 23 significant bits are exact everywhere.
        for (int64_t n : {int64_t(-70000), int64_t(4194303), int64_t(-65536 * 3)}) {
            cdb_value v = convert(cdb_t_float, integer(cdb_t_long, n));
            double got = cdb_core_split_float() ? (cdb_split_to_double(&v), v.dval) : double(v.fval);
            EXPECT_EQ(got, double(n)) << n;
        }
        // Unsigned sources are magnitudes.
        cdb_value u = convert(cdb_t_float, integer(cdb_t_uint, cdb_params.word_sign));
        double got = cdb_core_split_float() ? (cdb_split_to_double(&u), u.dval) : double(u.fval);
        EXPECT_EQ(got, double(cdb_params.word_sign));
    }
}

// The fixed-point scale: an integer n is n, narrower types wrap.
TEST_F(CdbConvert, FixedPointTargets) {
    for (uint32_t core : {714u, 709u, 710u}) {
        SCOPED_TRACE(core);
        use_core(core);
        const uint32_t w = cdb_params.word_bits;
        // n in accum words: n * 2^(W-1), word low, extension high.
        auto accum_of = [&](int64_t n) {
            // The product is formed in 128 bits so that a negative n carries its sign into the
            // extension. With 16-bit words, 3 * 2^15 = 0x18000 gives word 0x8000 and extension 1;
            // -1 gives 0x8000 with an extension of ones.
            const __int128 one = static_cast<__int128>(1) << (w - 1);
            const auto scaled = static_cast<unsigned __int128>(static_cast<__int128>(n) * one);
            return std::pair<uint32_t, uint32_t>(uint32_t(scaled) & cdb_params.word_mask,
                                                 uint32_t(scaled >> w) & cdb_params.ext_mask);
        };
        for (int64_t n : {int64_t(3), int64_t(-1), int64_t(-2), int64_t(0)}) {
            cdb_value a = convert(cdb_t_accum, integer(cdb_t_int, n));
            EXPECT_EQ(a.ival[0], accum_of(n).first) << n;
            EXPECT_EQ(a.ival[1], accum_of(n).second) << n;
        }
        // A frac has no extension to take the integer part, so 1 leaves just the sign bit, the
        // pattern of -1, and 2 scales to 2^W, whose low word is 0.
        EXPECT_EQ(convert(cdb_t_frac, integer(cdb_t_int, 1)).ival[0], cdb_params.word_sign);
        EXPECT_EQ(convert(cdb_t_frac, integer(cdb_t_int, 2)).ival[0], 0u);
        // Floating sources on every core; a long accum narrows.
        EXPECT_EQ(convert(cdb_t_frac, real(cdb_t_double, 0.5)).ival[0], cdb_params.word_sign >> 1);
        // A quarter is word_sign >> 2, so with 16-bit words -0.25 is -0x2000, or 0xe000.
        EXPECT_EQ(convert(cdb_t_frac, real(cdb_t_float, -0.25)).ival[0],
                  word(-int64_t(cdb_params.word_sign >> 2)));
        // 2.5 * 2^15 is 0x14000 with 16-bit words: an accum keeps 0x4000 and extension 1, while a
        // frac loses the integer part and keeps just the half.
        cdb_value la = convert(cdb_t_laccum, real(cdb_t_double, 2.5));
        EXPECT_EQ(convert(cdb_t_accum, la).ival[0], cdb_params.word_sign >> 1);
        EXPECT_EQ(convert(cdb_t_accum, la).ival[1], 1u);
        EXPECT_EQ(convert(cdb_t_frac, la).ival[0], cdb_params.word_sign >> 1);
    }
}

TEST_F(CdbConvert, FixedPointSources) {
    for (uint32_t core : {714u, 709u, 710u}) {
        SCOPED_TRACE(core);
        use_core(core);
        // The sources are made by the conversion under test, because the layout of a long accum
        // depends on the core; they must be rebuilt after use_core.
        const cdb_value two_75 = convert(cdb_t_laccum, real(cdb_t_double, 2.75));
        const cdb_value minus_two_75 = convert(cdb_t_laccum, real(cdb_t_double, -2.75));
        EXPECT_EQ(convert(cdb_t_int, two_75).ival[0], 2u);
        // Truncation toward zero again: -2.75 gives -2, where a plain right shift of the
        // fixed-point words would give -3.
        EXPECT_EQ(convert(cdb_t_int, minus_two_75).ival[0], word(-2));
        cdb_value l = convert(cdb_t_long, minus_two_75);
        EXPECT_EQ(l.ival[1], core == 710 ? 0u : cdb_params.word_mask);
        cdb_value d = convert(cdb_t_double, minus_two_75);
        double got = cdb_core_split_float() ? (cdb_split_to_double(&d), d.dval)
                     : cdb_core_one_word() ? d.dval
                                           : double(d.fval);
        EXPECT_EQ(got, -2.75);
    }
}

// The cast operator's checks, as the parser meets them.
TEST_F(CdbConvert, CastMessages) {
    struct row {
        const char *text;
        const char *message; // null: accepted
    } rows[] = {
        {"{(struct point)pt}", "Conversion to non-scalar type attempted"},
        {"{(point_t)count}", "Conversion to non-scalar type attempted"},
        {"{(int)pt}", "Conversion of non-scalar to scalar requested"},
        {"{(int)nu}", "Conversion of non-scalar to scalar requested"},
        {"{(int *)1.5}", "Cannot cast from float to pointer"},
        {"{(float)ip}", "Cannot cast from pointer to float"},
        {"{(double)matrix}", "Cannot cast from pointer to float"}, // the array decays first
        {"{(int *)matrix}", nullptr},
        {"{(void)count}", nullptr},
        {"{(long)ip}", nullptr},
        {"{(frac)1.5}", nullptr},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        // Clears the pending error so that the message checked below belongs to this row.
        cmd_set_error(nullptr);
        cdb_node *root = cdb_parse_expr(r.text);
        if (r.message) {
            EXPECT_EQ(root, nullptr);
            ASSERT_NE(cmd_error_msg, nullptr);
            EXPECT_STREQ(cmd_error_msg, r.message);
        } else {
            EXPECT_NE(root, nullptr) << (cmd_error_msg ? cmd_error_msg : "");
            cdb_free_tree(root);
        }
    }
}

// A cast evaluates its operand from the target and converts it.
TEST_F(CdbConvert, CastEvaluation) {
    // The word 0xfffe reads as -2 when signed. The rows show what follows: long extends the sign,
    // the detour through unsigned extends zeros, accum scales to -65536 (word 0, extension 0xff),
    // and char keeps the whole word.
    const uint32_t w[2] = {0xfffe, 0};
    ASSERT_EQ(dev_mem_write(0, cdb_data_space(), 0x10, w), 1); // count = -2
    struct row {
        const char *text;
        uint32_t low, high;
    } rows[] = {
        {"{(long)count}", 0xfffe, 0xffff},
        {"{(unsigned long)(unsigned)count}", 0xfffe, 0},
        {"{(accum)count}", 0, 0xff},
        {"{(char)count}", 0xfffe, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        cdb_node *root = cdb_parse_expr(r.text);
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(cdb_eval_tree(root), cdb_eval_done);
        // The evaluator leaves its result on the node stack. It is taken off before the tree is
        // freed, and must be the root itself, with the converted value written into it.
        const cdb_node *top = cdb_pop_node();
        ASSERT_EQ(top, root);
        EXPECT_EQ(root->value->ival[0], r.low);
        EXPECT_EQ(root->value->ival[1], r.high);
        cdb_free_tree(root);
    }
}

TEST_F(CdbConvert, Sizeof) {
    // Evaluates the sizeof expression as well as parsing it, since the size is read from the
    // root's value. A text that does not parse is reported and counts as 0, so the remaining rows
    // still run.
    auto size_of = [](const char *text) -> uint32_t {
        cdb_node *root = cdb_parse_expr(text);
        EXPECT_NE(root, nullptr) << text;
        if (!root) return 0;
        EXPECT_EQ(cdb_eval_tree(root), cdb_eval_done);
        cdb_pop_node();
        uint32_t size = root->value->ival[0];
        EXPECT_EQ(root->value->type, uint32_t(cdb_t_int));
        cdb_free_tree(root);
        return size;
    };
    struct row {
        const char *text;
        uint32_t size;
    } rows[] = {
        {"{sizeof matrix}", 6},       {"{sizeof cube}", 24},
        {"{sizeof lg}", 2},           {"{sizeof(struct point)}", 2}, {"{sizeof nu}", 2},
        {"{sizeof ip}", 1},           {"{sizeof(long accum)}", 3},   {"{sizeof(accum)}", 2},
        {"{sizeof(arr3)}", 3},        {"{sizeof(double)}", 2},
    };
    // Sizes on core 714 count 16-bit words, not bytes: a long takes 2, and a long accum 3 because
    // of its extension.
    for (const row &r : rows) {
        EXPECT_EQ(size_of(r.text), r.size) << r.text;
    }
    // These operands must be refused while parsing, so no tree is left to free.
    for (const char *text : {"{sizeof main}", "{sizeof *fp}", "{sizeof(void)}", "{sizeof fl.b}"}) {
        cmd_set_error(nullptr);
        EXPECT_EQ(cdb_parse_expr(text), nullptr) << text;
        ASSERT_NE(cmd_error_msg, nullptr) << text;
        EXPECT_STREQ(cmd_error_msg, "Operand of sizeof invalid") << text;
    }
    // With C data in L a long, float or double takes one address.
    cdb_set_data_space_code(3);
    EXPECT_EQ(size_of("{sizeof lg}"), 1u);
    EXPECT_EQ(size_of("{sizeof(float)}"), 1u);
    cdb_set_data_space_code(2);
    // Core 715 counts bytes.
    use_core(715);
    EXPECT_EQ(size_of("{sizeof(int)}"), 4u);
    EXPECT_EQ(size_of("{sizeof(short)}"), 2u);
}

// The hardware debuggers' table knows 709 to 714 and serves 715 as a
// one-word core: no byte sizes, a long in one word, no register names of
// its own; 716 is unknown there.
TEST_F(CdbConvert, HardwareTablesServe715AsAOneWordCore) {
    // Installed rows stay in force until replaced. The destructor puts the simulator's back even
    // when an ASSERT leaves the test early; otherwise later tests would run on the hardware table.
    struct sim_rows_again {
        ~sim_rows_again() { cdb_target_rows_install(nullptr, 0); }
    } restore;
    // Returns through pointers because ASSERT needs a void function. A failed ASSERT leaves only
    // the lambda, so callers set the outputs to 0 beforehand.
    auto eval_words = [](const char *text, uint32_t *low, uint32_t *high, uint32_t *type) {
        cdb_node *root = cdb_parse_expr(text);
        ASSERT_NE(root, nullptr) << text;
        ASSERT_EQ(cdb_eval_tree(root), cdb_eval_done) << text;
        cdb_pop_node();
        *low = root->value->ival[0];
        *high = root->value->ival[1];
        *type = root->value->type;
        cdb_free_tree(root);
    };
    struct row {
        const char *text;
        uint32_t sim_low, sim_high, hw_low, hw_high;
    } rows[] = {
        {"{sizeof(int)}", 4, 0, 1, 0},
        {"{sizeof(short)}", 2, 0, 1, 0},
        {"{sizeof(long)}", 4, 0, 1, 0},
        {"{sizeof(float)}", 4, 0, 1, 0},
        {"{sizeof(double)}", 4, 0, 2, 0},
        {"{(long)70000 > 5000}", 1, 0, 0, 0}, // one word keeps 70000 & $ffff = 4464
    };
    use_core(715);
    EXPECT_EQ(cdb_params.group, cdb_group_joined);
    for (const row &r : rows) {
        uint32_t low = 0, high = 0, type = 0;
        eval_words(r.text, &low, &high, &type);
        EXPECT_EQ(low, r.sim_low) << "simulator " << r.text;
        EXPECT_EQ(high, r.sim_high) << "simulator " << r.text;
    }
    cdb_target_rows_install(cdb_target_rows_hw, cdb_target_rows_hw_count);
    // Selecting the core again runs the reset that refreshes the target parameters, now from the
    // hardware rows.
    use_core(715);
    EXPECT_EQ(cdb_params.core_id, 715);
    EXPECT_EQ(cdb_params.group, cdb_group_one_word);
    EXPECT_EQ(cdb_params.word_bits, 16u);
    EXPECT_EQ(cdb_params.addr_mask, 0xffffffffu);
    for (const row &r : rows) {
        uint32_t low = 0, high = 0, type = 0;
        eval_words(r.text, &low, &high, &type);
        EXPECT_EQ(low, r.hw_low) << "hardware " << r.text;
        EXPECT_EQ(high, r.hw_high) << "hardware " << r.text;
    }
    headless_clear();
    // No name is found, and the failure is reported on the transcript, which was cleared just
    // before so that the last line can only come from here.
    EXPECT_EQ(cdb_register_name(cdb_t_int, 1), nullptr);
    EXPECT_EQ(last_line().rfind("{C error: internal error", 0), 0u);

    // The cores of the hardware table keep their simulator rows.
    for (uint32_t id : {709u, 710u, 711u, 712u, 713u, 714u}) {
        use_core(id);
        const cdb_target *sim = nullptr;
        // cdb_target_of looks in the installed table, so the simulator's rows are put in for the
        // lookup alone. cdb_params was filled from the hardware rows by use_core above, and the
        // checks below compare the two.
        cdb_target_rows_install(nullptr, 0);
        sim = cdb_target_of(int32_t(id));
        ASSERT_NE(sim, nullptr);
        cdb_target_rows_install(cdb_target_rows_hw, cdb_target_rows_hw_count);
        EXPECT_EQ(cdb_params.group, sim->group) << id;
        EXPECT_EQ(cdb_params.word_bits, sim->word_bits) << id;
        EXPECT_EQ(cdb_params.addr_mask, sim->addr_mask) << id;
        EXPECT_EQ(cdb_params.case_id, int32_t(id));
    }
    // The loop ends on 714, so this name comes from that core; the widths checked for 716 below
    // also rely on 714 having been selected last.
    EXPECT_STREQ(cdb_register_name(cdb_t_long, 0), "a");

    // 716 is no core of the hardware debuggers: reported, widths kept.
    headless_clear();
    use_core(716);
    EXPECT_EQ(cdb_params.word_bits, 16u);
    EXPECT_EQ(cdb_params.ext_bits, 8u);
    // Comparing with rfind at position 0 tests for a prefix; it stops before the number so that
    // the reporting line may move.
    EXPECT_EQ(last_line().rfind("{C error: internal error, please report (file cdbutil, line ", 0), 0u);
}

} // namespace
