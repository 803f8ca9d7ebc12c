// Type and value text of C values: the number forms of every core group
// (checked against host integers, printf and exact rational values), the
// escapes of characters, type names, the shared buffer's capacity rule,
// and the objects of a generated program (pointers with strings, arrays,
// structures with bit fields, read failures).
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <random>
#include <string>

#include "cdb/cdb_text.h"
#include "cdb/cdb_util.h"
#include "cdb_fixture.h"
#include "fuzz_mutate.h"
#include "platform/headless.h"
#include "sym_fixture.h"
#include "values_program.h"

namespace {

struct fraction_text_row {
    int core;
    cdb_type type;
    uint32_t w[3];
    const char *text;
};
#include "text_reference.inc"

using CdbText = CdbTest;

cdb_value number(cdb_type type, uint32_t w0, uint32_t w1 = 0, uint32_t w2 = 0) {
    cdb_value v{};
    v.type = type;
    v.ival[0] = w0;
    v.ival[1] = w1;
    v.ival[2] = w2;
    return v;
}

std::string text_of(const cdb_value &v, int radix) {
    return cdb_value_text(&v, radix);
}

TEST_F(CdbText, NumbersByTypeAndRadix) {
    struct row {
        uint32_t core;
        cdb_value v;
        int radix;
        const char *text;
    } rows[] = {
        // characters
        {714, number(cdb_t_char, 65), -1, "'A'"},
        {714, number(cdb_t_char, 65), 1, "65"},
        {714, number(cdb_t_char, 65), 3, "0x41"},
        {714, number(cdb_t_char, 65), 0, "01000001"},
        {714, number(cdb_t_char, 10), -1, "'\\n'"},
        {714, number(cdb_t_char, 7), -1, "'\\a'"},
        {714, number(cdb_t_char, 13), -1, "'\\r'"},
        {714, number(cdb_t_char, 200), -1, "'\\310'"},
        {714, number(cdb_t_char, 0x7f), -1, "'\\177'"},
        {714, number(cdb_t_char, '\''), -1, "'\\''"},
        {714, number(cdb_t_uchar, '\\'), -1, "'\\\\'"},
        {714, number(cdb_t_char, 0), -1, "'\\0'"},
        // one-word integers
        {714, number(cdb_t_int, 0xffff), -1, "-1"},
        {714, number(cdb_t_int, 0xffff), 4, "65535"},
        {714, number(cdb_t_int, 0xffff), 2, "-0.000030517578125"},
        {714, number(cdb_t_uint, 0xffff), -1, "65535"},
        {714, number(cdb_t_short, 0x8000), -1, "-32768"},
        {714, number(cdb_t_int, 5), 0, "0101"},
        {714, number(cdb_t_int, 0), 0, "0000"},
        {714, number(cdb_t_int, 0), 3, "0x0"},
        {709, number(cdb_t_int, 0x800000), -1, "-8388608"},
        {710, number(cdb_t_int, 0xffffffff), -1, "-1"},
        {710, number(cdb_t_uint, 0xffffffff), -1, "4294967295"},
        // longs
        {714, number(cdb_t_long, 0x0000, 0x0001), 3, "0x10000"},
        {714, number(cdb_t_long, 0x0000, 0x0001), 1, "65536"},
        {714, number(cdb_t_long, 0x0000, 0x0001), 0, "00010000000000000000"},
        {714, number(cdb_t_long, 0xffff, 0xffff), -1, "-1"},
        {714, number(cdb_t_ulong, 0xffff, 0xffff), -1, "4294967295"},
        {709, number(cdb_t_long, 0xfffffe, 0xffffff), -1, "-2"},
        {709, number(cdb_t_long, 0x000000, 0x800000), -1, "-140737488355328"},
        {709, number(cdb_t_ulong, 0xffffff, 0xffffff), -1, "281474976710655"},
        {709, number(cdb_t_long, 0x000001, 0x000001), 3, "0x1000001"},
        {710, number(cdb_t_long, 0xfffffffe), -1, "-2"},
        {715, number(cdb_t_int, 0xffff, 0x7fff), -1, "2147483647"},
        {715, number(cdb_t_int, 0x0001, 0x0002), 3, "0x20001"},
        // fixed point and floats
        {714, number(cdb_t_accum, 0x4000, 0x01), -1, "2.500000000000000"},
        {714, number(cdb_t_accum, 0x8000, 0xff), -1, "-1.000000000000000"},
        {714, number(cdb_t_accum, 0x0000, 0x0a), -1, "20.000000000000000"},
        {714, number(cdb_t_accum, 0x0000, 0x80), -1, "-256.000000000000000"},
        {714, number(cdb_t_accum, 0x8000, 0xff), 3, "0xff8000"},
        {714, number(cdb_t_laccum, 0x0001, 0x0000, 0x01), 3, "0x100000001"},
        {714, number(cdb_t_laccum, 0x0001, 0x0000, 0x01), 0, "000100000000000000000000000000000001"},
        {714, number(cdb_t_frac, 0x4000), -1, "0.500000000000000"},
        {714, number(cdb_t_frac, 0xc000), -1, "-0.500000000000000"},
        {714, number(cdb_t_frac, 0x8000), 1, "-32768"},
        // enum without members of that value: its number
        {714, number(cdb_t_enum, 9), -1, "9"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::to_string(r.core) + " " + r.text);
        use_core(r.core);
        EXPECT_EQ(text_of(r.v, r.radix), r.text);
    }
}

TEST_F(CdbText, FloatsInTheCoresFormats) {
    use_core(714);
    cdb_value f = number(cdb_t_float, 0);
    f.fval = 1.0f;
    EXPECT_EQ(text_of(f, -1), "1.000000000000000e+00");
    EXPECT_EQ(text_of(f, 3), "0x3f800000");
    f.fval = -2.5e-30f;
    char expect[64];
    snprintf(expect, sizeof expect, "%.15e", double(-2.5e-30f));
    EXPECT_EQ(text_of(f, -1), expect);

    use_core(710);
    cdb_value d = number(cdb_t_double, 0);
    d.dval = 1e100;
    EXPECT_EQ(text_of(d, -1), "1.000000000000000e+100");
    EXPECT_EQ(text_of(d, 2), "1.000000000000000e+100");
    cdb_value i = number(cdb_t_int, 0x3f800000); // fraction radix on 710: a single
    EXPECT_EQ(text_of(i, 2), "1.000000000000000e+00");

    // 24-bit cores: exponent word first, mantissa second.
    use_core(709);
    cdb_value s = number(cdb_t_float, 8192, 0x400000);
    EXPECT_EQ(text_of(s, -1), "1.000000000000000e+00");
    EXPECT_EQ(text_of(s, 3), "0x2000400000");
    EXPECT_EQ(cdb_exponent_text(0.0), "0.000000000000000e+00");
}

// Wide decimals on the 24- and 32-bit cores agree with host 64-bit
// integers, signed and unsigned.
TEST_F(CdbText, WideDecimalsAgreeWithHostIntegers) {
    std::mt19937_64 rng(0x3e1d);
    for (uint32_t core : {709u, 710u}) {
        use_core(core);
        const uint32_t bits = core == 709 ? 24 : 32;
        const uint64_t mask = (uint64_t(1) << bits) - 1;
        for (int k = 0; k < 2000; k++) {
            uint64_t x = rng() >> (k % 40);
            if (k < 4) x = k < 2 ? uint64_t(0) - k : (uint64_t(1) << (2 * bits - 1)) - (k - 2);
            const uint32_t w0 = uint32_t(x & mask), w1 = uint32_t((x >> bits) & mask);
            const uint64_t joined = (uint64_t(w1) << bits) | w0;
            int64_t as_signed = int64_t(joined << (64 - 2 * bits)) >> (64 - 2 * bits);
            char s[32], u[32];
            snprintf(s, sizeof s, "%" PRId64, as_signed);
            snprintf(u, sizeof u, "%" PRIu64, joined);
            ASSERT_EQ(cdb_wide_decimal_text(w0, w1, true), s) << core << " " << joined;
            ASSERT_EQ(cdb_wide_decimal_text(w0, w1, false), u) << core << " " << joined;
        }
    }
}

// Fixed-point texts are those of the double nearest the exact rational
// value of their words (a table generated with exact arithmetic).
TEST_F(CdbText, FixedPointAgreesWithExactValues) {
    for (const fraction_text_row &r : fraction_texts) {
        use_core(uint32_t(r.core));
        int count = r.type == cdb_t_laccum ? 2 : r.type == cdb_t_frac || r.type == cdb_t_ufrac ? 0 : 1;
        EXPECT_EQ(cdb_fraction_text(r.type, r.w, count), r.text)
            << r.core << " type " << std::hex << r.type << " " << r.w[0] << " " << r.w[1] << " " << r.w[2];
    }
}

TEST_F(CdbText, TypeNames) {
    use_core(714);
    struct row {
        cdb_type type;
        uint32_t dims[4];
        const char *text;
    } rows[] = {
        {cdb_t_int, {1, 1, 1, 1}, "int"},
        {0x14, {1, 1, 1, 1}, "pointer to int"},
        {0x24, {1, 1, 1, 1}, "function returning int"},
        {0x34, {10, 1, 1, 1}, "array [10] of int"},
        {0xf4, {2, 3, 1, 1}, "array [2] of array [3] of int"},
        {0x74, {4, 1, 1, 1}, "array [4] of pointer to int"},
        {0x19, {1, 1, 1, 1}, "pointer to union <union type not available>"},
        {cdb_t_struct, {1, 1, 1, 1}, "struct <structure type not available>"},
        {cdb_t_enum, {1, 1, 1, 1}, "enum <type unknown>"},
        {cdb_t_ulfrac, {1, 1, 1, 1}, "unsigned long frac"},
        {cdb_t_laccum, {1, 1, 1, 1}, "long accum"},
        {0x10014, {1, 1, 1, 1}, "pointer to accum"},
    };
    for (const row &r : rows) {
        cdb_value v{};
        v.type = r.type;
        for (int k = 0; k < 4; k++)
            v.dims[k] = r.dims[k];
        EXPECT_STREQ(cdb_type_text(&v), r.text);
    }
}

// The buffer doubles for a long text and shrinks by sixteen when a short
// one follows.
TEST_F(CdbText, BufferGrowsAndShrinks) {
    use_core(714);
    cdb_value v{};
    v.type = 0xf4;
    v.dims[0] = 40;
    v.dims[1] = 40;
    cdb_type_text(&v);
    cdb_text_reset();
    std::string long_text(3000, 'x');
    cdb_text_append(long_text.c_str());
    EXPECT_EQ(cdb_text_capacity(), 4096u);
    EXPECT_EQ(cdb_text_get(), long_text);
    cdb_type_text(&v);
    EXPECT_EQ(cdb_text_capacity(), 256u);
    EXPECT_STREQ(cdb_text_get(), "array [40] of array [40] of int");
}

// Objects of the generated program: what a pointer points at, structures
// with bit fields, arrays, and read failures.
struct CdbValueObjects : CdbSymTest {
    cvals::program p = cvals::make();
    void SetUp() override {
        CdbSymTest::SetUp();
        ASSERT_TRUE(load_bytes(cvals::build(p)));
        at(0x103);
    }
    std::string value_of(const char *name, int radix = -1) {
        cdb_node *n = cdb_identifier_node(name);
        EXPECT_NE(n, nullptr) << name;
        if (!n) return "";
        std::string text = cdb_value_text(n->value, radix);
        cdb_nodes_parse_failed();
        return text;
    }
};

TEST_F(CdbValueObjects, PointersArraysAndStructures) {
    EXPECT_EQ(value_of("str"), "xi:0x200 \"hi\"");
    EXPECT_EQ(value_of("str", 1), "xi:512 \"hi\"");
    EXPECT_EQ(value_of("ip"), "xi:0x14");
    EXPECT_EQ(value_of("arr"), "{1, 2, 3}");
    EXPECT_EQ(value_of("arr", 0), "{0001, 0010, 0011}");
    EXPECT_EQ(value_of("bb"), "{lo=5, mid=-3, hi=100, arr={{1, 2}, {3, 4}}}");
    EXPECT_EQ(value_of("bb", 3), "{lo=0x5, mid=0xfffd, hi=0x64, arr={{0x1, 0x2}, {0x3, 0x4}}}");
    EXPECT_EQ(value_of("un"), "{<structure contents not available>}");
    EXPECT_EQ(value_of("md1"), "run");
    EXPECT_EQ(value_of("md2"), "7");
    EXPECT_EQ(value_of("main"), "pi:0x100");
    // The long string ends after 1025 characters, with its closing quote.
    std::string expect = "xi:0x300 \"" + cvals::long_string().substr(0, 1025) + "\"";
    EXPECT_EQ(value_of("lstr"), expect);
}

TEST_F(CdbValueObjects, ReadFailuresEndTheText) {
    // A string that cannot be read ends without its closing quote.
    cdb_value v{};
    v.type = 0x12; // pointer to char
    v.ival[0] = 0x200;
    v.ival[1] = 9; // no such space
    headless_clear();
    EXPECT_STREQ(cdb_value_text(&v, -1), "xi:0x200 \"");
    EXPECT_EQ(last_line(), "{C error: unable to read memory}");
    // A member that cannot be read ends the structure there; so does a
    // top-level object: nothing is appended.
    use_core(715);
    headless_clear();
    // (bit fields are read by the bit-field reader; the array member is
    // the first memory object read)
    std::string bb = value_of("bb");
    EXPECT_EQ(bb.substr(bb.size() - 6), "arr={{") << bb;
    EXPECT_EQ(last_line(), "{C error: unable to read memory}");
    EXPECT_EQ(value_of("i"), "");
    // Quietly: no message.
    cdb_set_quiet(1);
    headless_clear();
    EXPECT_EQ(value_of("i"), "");
    cdb_set_quiet(0);
    EXPECT_TRUE(headless_transcript().empty());
}

// With C data in L, a pointer to a one-word object points into Y; one to
// a two-word object stays in L.
TEST_F(CdbValueObjects, PointersIntoLSpace) {
    cdb_set_data_space_code(3);
    cdb_value v{};
    v.type = 0x14; // pointer to int
    v.ival[0] = 0x20;
    EXPECT_STREQ(cdb_value_text(&v, -1), (std::string(cdb_space_name(2, 0x20)) + ":0x20").c_str());
    v.type = 0x15; // pointer to long
    EXPECT_STREQ(cdb_value_text(&v, -1), (std::string(cdb_space_name(3, 0x20)) + ":0x20").c_str());
    EXPECT_NE(std::string(cdb_space_name(2, 0x20)), cdb_space_name(3, 0x20));
}

// Every element of an array is shown, however many; a user break stops a
// huge (or damaged) one between elements.
TEST_F(CdbValueObjects, HugeArraysPrintWholeUnlessBroken) {
    cdb_node *n = cdb_identifier_node("arr");
    ASSERT_NE(n, nullptr);
    cdb_value v = *n->value;
    cdb_nodes_parse_failed();
    v.dims[0] = 100000;
    std::string whole = cdb_value_text(&v, 3);
    EXPECT_EQ(std::count(whole.begin(), whole.end(), ','), 99999);
    EXPECT_EQ(whole.back(), '}');
    cur_dev_state->user_break = 1;
    std::string cut = cdb_value_text(&v, 3);
    cur_dev_state->user_break = 0;
    EXPECT_EQ(std::count(cut.begin(), cut.end(), ','), 256);
    EXPECT_NE(cut.back(), '}');
}

// The end-to-end case cdb_values loads a committed file: it must be the
// generator's.
TEST(CdbValuesEndToEnd, LoadFileIsTheGenerators) {
    auto p = cvals::make("cdb_values.c");
    EXPECT_EQ(fuzz_read_file(DSP_SOURCE_DIR "/tests/e2e/cdb_values.cld"), cvals::build(p))
        << "rewrite tests/e2e/cdb_values.cld with tests/cdb/make_e2e_files.cc";
}

} // namespace
