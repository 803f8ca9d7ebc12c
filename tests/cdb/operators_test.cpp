// The C debugger's operators: integer expressions against the answers of
// a C compiler whose int has 16 bits and long 32 (core 714's sizes), the
// arithmetic of the other cores' formats, the checks' messages, and the
// operators that write to the target or designate its objects, on a
// generated program.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cdb/cdb_arith.h"
#include "cdb/cdb_convert.h"
#include "cdb/cdb_eval.h"
#include "cdb/cdb_object.h"
#include "cdb/cdb_parse.h"
#include "cdb/cdb_text.h"
#include "fuzz_mutate.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "platform/headless.h"
#include "ops_program.h"
#include "sym_fixture.h"
#include "values_program.h"

namespace {

// The outcome of one braced expression: parsed and evaluated, or the
// message of the parse (the pending error) or of the evaluation (the
// session's last line).
struct outcome {
    bool ok = false;
    cdb_value v{};
    std::string type, text, message;
};

outcome run(const char *text) {
    outcome o;
    cmd_set_error(nullptr);
    headless_clear();
    cdb_node *tree = cdb_parse_expr(text);
    if (!tree) {
        o.message = cmd_error_msg ? cmd_error_msg : "";
        return o;
    }
    if (cdb_eval_tree(tree) == cdb_eval_done) {
        cdb_node *result = cdb_pop_node();
        cdb_fetch_value(result->value);
        o.ok = true;
        o.v = *result->value;
        o.type = cdb_type_text(&o.v);
        o.text = cdb_value_text(&o.v, cdb_radix_natural);
    } else {
        const auto &t = headless_transcript();
        o.message = t.empty() ? "" : t.back();
    }
    cdb_free_tree(tree);
    return o;
}

std::string braced(const std::string &text) {
    return "{" + text + "}";
}

// ---- against the compiler ----

struct compiled {
    const char *text;
    uint32_t value; // the compiler's, in 32 bits
    int words;      // sizeof in target words
    bool is_signed;
};

constexpr compiled compiled_cases[] = {
#include "cc_cases.inc"
};

const char *type_name(int words, bool is_signed) {
    if (words == 1) return is_signed ? "int" : "unsigned int";
    return is_signed ? "long" : "unsigned long";
}

using CdbCompilerTable = CdbTest;

// Each expression's value, size and printed type as the compiler has
// them; the first rows are -1 < 1u (0: -1 becomes 65535), (unsigned
// short)65535 + 1 (0: unsigned short promotes to unsigned int where int
// has 16 bits) and constants typed by value and suffix.
TEST_F(CdbCompilerTable, IntegerExpressionsAsTheCompilerComputesThem) {
    ASSERT_GT(std::size(compiled_cases), 1000u);
    int failures = 0;
    for (const compiled &c : compiled_cases) {
        outcome o = run(braced(c.text).c_str());
        uint32_t value = 0;
        if (o.ok) {
            value = o.v.ival[0] & 0xffff;
            if (c.words == 2) value |= (o.v.ival[1] & 0xffff) << 16;
        }
        const uint32_t expected = c.words == 2 ? c.value : c.value & 0xffff;
        cdb_value size{};
        const bool sized = o.ok && cdb_sizeof(&o.v, &size);
        if (o.ok && value == expected && o.type == type_name(c.words, c.is_signed) && sized &&
            size.ival[0] == uint32_t(c.words))
            continue;
        if (++failures <= 20)
            ADD_FAILURE() << c.text << ": compiler " << type_name(c.words, c.is_signed) << " 0x" << std::hex
                          << expected << ", debugger " << (o.ok ? o.type : o.message) << " 0x" << value;
    }
    EXPECT_EQ(failures, 0);
}

// ---- the target formats of each core group ----

struct CdbOperators : CdbTest {
    outcome on(uint32_t core, const char *text) {
        use_core(core);
        return run(text);
    }
};

// Integer results by their words, where the C rules and the core's word
// width meet: wrapping, truncation toward zero, remainders with the
// dividend's sign, shift counts at or past the width, the common type of
// a shift, and the quotient of the most negative value by -1, which wraps
// instead of trapping on the host.
TEST_F(CdbOperators, IntegerResultsPerCore) {
    struct row {
        uint32_t core;
        const char *text;
        const char *type;
        uint32_t w0, w1;
    } rows[] = {
        {714, "{0x7FFF * 2}", "int", 0xfffe, 0},
        {714, "{100000L * 100000L}", "long", 0xe400, 0x540b},
        {714, "{-7 / 2}", "int", 0xfffd, 0},
        {714, "{-7 % 2}", "int", 0xffff, 0},
        {714, "{7 % -2}", "int", 1, 0},
        {714, "{-7L % 2}", "long", 0xffff, 0xffff},
        {714, "{(long)0x80000000 / -1}", "long", 0, 0x8000},
        {714, "{(long)0x80000000 % -1}", "long", 0, 0},
        {714, "{(int)0x8000 / -1}", "int", 0x8000, 0},
        {714, "{0xFFFFu / 2}", "unsigned int", 0x7fff, 0},
        {714, "{1 << 16}", "int", 0, 0},
        {714, "{1L << 16}", "long", 0, 1},
        {714, "{1L << 32}", "long", 0, 0},
        {714, "{1 << -1}", "int", 0, 0},
        {714, "{-1 >> 20}", "int", 0xffff, 0},
        {714, "{(unsigned)-1 >> 20}", "unsigned int", 0, 0},
        {714, "{-1L >> 40}", "long", 0xffff, 0xffff},
        {714, "{0x80000000 >> 31}", "unsigned long", 1, 0},
        {714, "{-65536L >> 16}", "long", 0xffff, 0xffff},
        {714, "{1 << 2L}", "long", 4, 0}, // both operands converted
        {714, "{0x1234 & 0xFF0}", "int", 0x230, 0},
        {714, "{0x12345678 ^ 0xFFFFFFFF}", "unsigned long", 0xa987, 0xedcb},
        {714, "{0x10000 | 1}", "long", 1, 1},
        {714, "{~0L}", "long", 0xffff, 0xffff},
        {714, "{~0u}", "unsigned int", 0xffff, 0},
        {714, "{-(long)1}", "long", 0xffff, 0xffff},
        {714, "{!0L}", "int", 1, 0},
        {714, "{!65536L}", "int", 0, 0},
        {714, "{-1 < 1u}", "int", 0, 0},
        {714, "{-1L < 1u}", "int", 1, 0}, // long holds every unsigned int
        {714, "{-1 < 0x10000UL}", "int", 0, 0},
        {714, "{65536L > 65535}", "int", 1, 0},
        {714, "{70000L == 4464}", "int", 0, 0},
        {714, "{(1, 2)}", "int", 2, 0},
        {714, "{0 && (1 / 0)}", "int", 0, 0},
        {714, "{1 || (1 / 0)}", "int", 1, 0},
        {714, "{2 && 0.5}", "int", 1, 0},
        {714, "{1 ? 2 : 3L}", "long", 2, 0},
        // 24-bit words.
        {709, "{0x7FFFFF * 2}", "int", 0xfffffe, 0},
        {709, "{1L << 24}", "long", 0, 1},
        {709, "{1L << 48}", "long", 0, 0},
        {709, "{-7L / 2}", "long", 0xfffffd, 0xffffff},
        {709, "{-7L % 2}", "long", 0xffffff, 0xffffff},
        {709, "{16777216L * 16777216L}", "long", 0, 0},
        {709, "{0x1000000 / 0x1000}", "long", 0x1000, 0},
        {709, "{-1L >> 47}", "long", 0xffffff, 0xffffff},
        {709, "{-2L < -1L}", "int", 1, 0},
        {709, "{-16777216L < 1L}", "int", 1, 0},
        // 32-bit words, long in one word.
        {710, "{(int)0x80000000 / -1}", "int", 0x80000000, 0},
        {710, "{(int)0x80000000 % -1}", "int", 0, 0},
        {710, "{(long)0x80000000 / -1}", "long", 0x80000000, 0},
        {710, "{0xFFFFFFFF * 0xFFFFFFFF}", "unsigned int", 1, 0},
        {710, "{1 << 32}", "int", 0, 0},
        {710, "{1L << 31}", "long", 0x80000000, 0},
        {710, "{-1 >> 40}", "int", 0xffffffff, 0},
        {710, "{-1L < 0L}", "int", 1, 0},
        {710, "{~0L}", "long", 0xffffffff, 0},
        {710, "{-7L % 2}", "long", 0xffffffff, 0},
        // 16-bit words, long in one word: signed as everywhere else.
        {716, "{-1L < 0L}", "int", 1, 0},
        {716, "{-7L % 2}", "long", 0xffff, 0},
        {716, "{-1 < 0}", "int", 1, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::to_string(r.core) + " " + r.text);
        outcome o = on(r.core, r.text);
        ASSERT_TRUE(o.ok) << o.message;
        EXPECT_EQ(o.type, r.type);
        EXPECT_EQ(o.v.ival[0], r.w0);
        EXPECT_EQ(o.v.ival[1], r.w1);
    }
}

// Floating and fixed-point results: single precision on the 16-bit
// cores, the split format on 709 (compared in its own order), shortened
// doubles on 710, fixed point through host doubles saturated at the
// long-accum range.
TEST_F(CdbOperators, RealAndFixedPointResultsPerCore) {
    struct row {
        uint32_t core;
        const char *text;
        const char *type;
        double value; // the result as a host double
    } rows[] = {
        {714, "{7.5 / 2.5}", "double", 3.0},
        {714, "{1.0 / 3.0}", "double", double(1.0f / 3.0f)},
        {714, "{0.1f * 3}", "float", double(0.1f * 3.0f)},
        {714, "{-2.0 < -1.0}", "int", 1},
        {714, "{(frac)0.5 * (frac)0.5}", "frac", 0.25},
        {714, "{(frac)0.25 / (frac)0.5}", "frac", 0.5},
        {714, "{(frac)-0.5 * (frac)0.5}", "frac", -0.25},
        {714, "{(frac)0.5 < (frac)-0.5}", "int", 0},
        {714, "{(frac)0.25 == 0.25}", "int", 1},
        {709, "{-2.0 < -1.0}", "int", 1},
        {709, "{-1.0 < 0.5}", "int", 1},
        {709, "{0.5 < 0.25}", "int", 0},
        {709, "{0.25 < 0.5}", "int", 1},
        {709, "{-0.75 < -0.5}", "int", 1},
        {709, "{-0.5 <= -0.75}", "int", 0},
        {709, "{0.0 < -0.5}", "int", 0},
        {709, "{1.5 == 1.5}", "int", 1},
        {709, "{1.5 != -1.5}", "int", 1},
        {709, "{1.5 * -2.0}", "double", -3.0},
        {709, "{3.0 / 4.0}", "double", 0.75},
        {709, "{(frac)0.5 * (frac)0.5}", "frac", 0.25},
        {710, "{1.0 / 3.0}", "double", cdb_trim(1.0 / 3.0)},
        {710, "{1.5 * 1.5}", "double", 2.25},
        {710, "{2.0 > 1.0}", "int", 1},
        {710, "{(frac)0.5 * (frac)0.5}", "frac", 0.25},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::to_string(r.core) + " " + r.text);
        outcome o = on(r.core, r.text);
        ASSERT_TRUE(o.ok) << o.message;
        EXPECT_EQ(o.type, r.type);
        cdb_value v = o.v;
        double got;
        if (cdb_is_fixed(v.type)) {
            cdb_fixed_to_double(&v);
            got = v.dval;
        } else if (cdb_is_floating(v.type)) {
            if (cdb_core_split_float()) cdb_split_to_double(&v);
            got = cdb_core_split_float() || cdb_core_one_word() ? v.dval : double(v.fval);
        } else {
            got = double(v.ival[0]);
        }
        EXPECT_EQ(got, r.value);
    }
}

// Evaluation messages carry the "C error: " prefix; a zero fixed-point
// divisor is refused like an integer one.
TEST_F(CdbOperators, DivisionByZeroIsRefused) {
    struct row {
        uint32_t core;
        const char *text;
        const char *message;
    } rows[] = {
        {714, "{1 / 0}", "{C error: attempt to divide by 0}"},
        {714, "{1L / 0L}", "{C error: attempt to divide by 0}"},
        {714, "{1.0 / 0.0}", "{C error: attempt to divide by 0.0}"},
        {714, "{1 % 0}", "{C error: attempt to perform modulus by 0}"},
        {714, "{(frac)0.5 / (frac)0}", "{C error: attempt to divide by 0}"},
        {714, "{(frac)0 / (frac)0}", "{C error: attempt to divide by 0}"},
        {709, "{1L / 0}", "{C error: attempt to divide by 0}"},
        {709, "{1L % 0}", "{C error: attempt to perform modulus by 0}"},
        {709, "{1.0 / 0.0}", "{C error: attempt to divide by 0.0}"},
        {710, "{1.0 / 0.0}", "{C error: attempt to divide by 0.0}"},
        {710, "{1 % 0}", "{C error: attempt to perform modulus by 0}"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::to_string(r.core) + " " + r.text);
        outcome o = on(r.core, r.text);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.message, r.message);
    }
}

// ---- on a program ----

struct CdbOpsProgram : CdbSymTest {
    cops::program prog = cops::make();
    void SetUp() override {
        CdbSymTest::SetUp();
        ASSERT_TRUE(load_bytes(cops::build(prog)));
        at(0x103); // in main's body: r is in scope
    }
    // The int, word or long that an expression gives, after it ran.
    static uint32_t word(const char *text) {
        outcome o = run(text);
        EXPECT_TRUE(o.ok) << text << ": " << o.message;
        return o.v.ival[0];
    }
};

// Operand checks at parse time, each with its message.
TEST_F(CdbOpsProgram, OperandChecksRefuseWithTheirMessages) {
    struct row {
        const char *text;
        const char *message;
    } rows[] = {
        {"{s1 * 2}", "Operands of binary * are not both arithmetic types"},
        {"{1 / s1}", "Operands of binary / are not both arithmetic types"},
        {"{1.5 % 2}", "Operands of binary % are not both integral types"},
        {"{1 << 1.5}", "Operands of binary << are not both integral types"},
        {"{ip & 1}", "Operands of binary & are not both integral types"},
        {"{ip + 1.5}", "Operands of binary + invalid"},
        {"{s1 + 1}", "Left operand of binary + is not arithmetic or pointer type"},
        {"{1 + s1}", "Right operand of binary + is not arithmetic or pointer type"},
        {"{vp + 1}", "Pointer arithmetic with void pointers is not allowed"},
        {"{1 + vp}", "Pointer arithmetic with void pointers is not allowed"},
        {"{1 - ip}", "Operands of binary - invalid"},
        {"{ip - 1.5}", "Right operand of binary - is not arithmetic or pointer type"},
        {"{vp - 1}", "Pointer arithmetic with void pointers is not allowed"},
        {"{vp - vp}", "Pointer arithmetic with void pointers is not allowed"},
        {"{ip == 0}", "Operands of binary == invalid"},
        {"{0 != ip}", "Operands of binary != invalid"},
        {"{ip < 1}", "Operands of binary < invalid"},
        {"{s1 >= s2}", "Operands of binary >= invalid"},
        {"{s1 && 1}", "Operands of binary && invalid"},
        {"{1 || s1}", "Operands of binary || invalid"},
        {"{3 = 4}", "Left side is not an lvalue in assignment"},
        {"{a = ip}", "Left side is not an lvalue in assignment"},
        {"{x = ip}", "Incompatible types in assignment"},
        {"{s1 = 1}", "Incompatible types in assignment"},
        {"{s1 = s3}", "Incompatible structure types in assignment"},
        {"{x *= s1}", "Operands of binary *= are not both arithmetic types"},
        {"{x %= 1.5}", "Operands of binary %= are not both integral types"},
        {"{x >>= ip}", "Operands of binary >>= are not both integral types"},
        {"{ip += 1.5}", "Operands of += invalid"},
        {"{s1 += 1}", "Left operand of += is not arithmetic or pointer type"},
        {"{vp += 1}", "Pointer arithmetic with void pointers is not allowed"},
        {"{x -= ip}", "Operands of binary -= invalid"},
        {"{ip -= 1.5}", "Right operand of binary -= is not arithmetic or pointer type"},
        {"{3 += 1}", "Left side is not an lvalue in assignment"},
        {"{3++}", "Operand to post-increment not an lvalue"},
        {"{++a}", "Operand to pre-increment not an lvalue"},
        {"{s1--}", "Operand to post-decrement not scalar type"},
        {"{--s1}", "Operand to pre-decrement not scalar type"},
        {"{&r}", "Operand of unary & invalid since it is in a register"},
        {"{&3}", "Operand of unary & invalid"},
        {"{*vp}", "Operand of unary * invalid"},
        {"{*x}", "Operand of unary * invalid"},
        {"{+s1}", "Operand of unary + invalid"},
        {"{-ip}", "Operand of unary - invalid"},
        {"{~1.5}", "Operand of unary ~ invalid"},
        {"{!s1}", "Operand of unary ! invalid"},
        {"{x # 4}", "Left operand of # is not a pointer"},
        {"{vp # 4}", "The # operator can not be used on void pointers"},
        {"{s1 ? 1 : 2}", "First operand to ?: must have scalar type"},
        {"{x ? s1 : 1}", "Invalid types in ?:"},
        {"{x ? s1 : s3}", "Incompatible types in ?:"},
        {"{x ? ip : p}", "Invalid types in ?:"},
        {"{x[1]}", "Trying to subscript something which isn't an array"},
        {"{ip[1.5]}", "Array subscript is not an integer"},
        {"{1.5[ip]}", "Array subscript is not an integer"},
        {"{x()}", "Attempting function call on non-function object"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        outcome o = run(r.text);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.message, r.message);
        EXPECT_EQ(cdb_node_list_count(), 0);
    }
}

// Accepted where plain C would hesitate: pointers of other types compared
// or assigned (a warning nobody sees), a void pointer met by any pointer.
TEST_F(CdbOpsProgram, PointerMixesThatAreAccepted) {
    for (const char *text : {"{p == ip}", "{vp == ip}", "{p < q}", "{ip = p}", "{vp = ip}", "{ip = 0x14}",
                             "{x ? ip : vp}", "{ip - p}"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(run(text).ok) << run(text).message;
    }
}

TEST_F(CdbOpsProgram, AssignmentsConvertAndWrite) {
    outcome o = run("{x = 3.7}");
    ASSERT_TRUE(o.ok) << o.message;
    EXPECT_EQ(o.type, "int");
    EXPECT_EQ(o.v.ival[0], 3u);
    EXPECT_EQ(word("{x}"), 3u);
    EXPECT_EQ(word("{x += 1.5}"), 4u); // (int)(3 + 1.5)
    EXPECT_EQ(word("{u = -1}"), 0xffffu);
    EXPECT_EQ(word("{x = u}"), 0xffffu);
    EXPECT_EQ(word("{x = 5, x * 2}"), 10u);
    EXPECT_EQ(word("{x = count = 9}"), 9u);
    EXPECT_EQ(word("{count}"), 9u);
    EXPECT_EQ(word("{x <<= 2}"), 36u);
    EXPECT_EQ(word("{x %= 5}"), 1u);
    EXPECT_EQ(word("{x -= 3}"), 0xfffeu);
    // A pointer takes an integer as an address.
    EXPECT_EQ(word("{ip = 0x15}"), 0x15u);
    EXPECT_EQ(word("{*ip}"), 40u);
    // A fixed-point value grows by one step of its word.
    EXPECT_EQ(word("{fr++}"), 0x4000u);
    EXPECT_EQ(word("{fr}"), 0x4001u);
}

// The left operand of a compound assignment is evaluated once.
TEST_F(CdbOpsProgram, CompoundAssignmentEvaluatesItsLeftOnce) {
    EXPECT_EQ(word("{a[i++] += 1}"), 11u);
    EXPECT_EQ(word("{i}"), 1u);
    EXPECT_EQ(word("{a[i++] += 1}"), 21u);
    EXPECT_EQ(word("{i}"), 2u);
    EXPECT_EQ(word("{a[0]}"), 11u);
    EXPECT_EQ(word("{*ip++ *= 2}"), 22u);
    EXPECT_EQ(word("{ip}"), cops::at_a + 1);
    EXPECT_EQ(word("{p -= 2}"), cops::at_la + 8); // a long is two words
    EXPECT_EQ(word("{*p}"), 400u);
}

TEST_F(CdbOpsProgram, IncrementsYieldOldOrNewValues) {
    EXPECT_EQ(word("{count++}"), 7u);
    EXPECT_EQ(word("{count}"), 8u);
    EXPECT_EQ(word("{++count}"), 9u);
    EXPECT_EQ(word("{count--}"), 9u);
    EXPECT_EQ(word("{--count}"), 7u);
    EXPECT_EQ(word("{p++}"), cops::at_la + 12);
    EXPECT_EQ(word("{p}"), cops::at_la + 14);
    EXPECT_EQ(word("{--q}"), cops::at_la + 4);
}

TEST_F(CdbOpsProgram, PointerArithmeticInElements) {
    EXPECT_EQ(word("{p - q}"), 3u);
    EXPECT_EQ(word("{q - p}"), 0xfffdu);
    EXPECT_EQ(run("{p - q}").type, "int");
    EXPECT_EQ(word("{p + 1}"), cops::at_la + 14);
    EXPECT_EQ(word("{1 + p}"), cops::at_la + 14);
    EXPECT_EQ(word("{p - 1}"), cops::at_la + 10);
    EXPECT_EQ(word("{*(p - 1)}"), 500u);
    EXPECT_EQ(word("{p > q}"), 1u);
    EXPECT_EQ(word("{ip == a}"), 1u);
    EXPECT_EQ(word("{&a[3] - a}"), 3u);
}

TEST_F(CdbOpsProgram, SubscriptsAndTheViewDesignateObjects) {
    EXPECT_EQ(word("{a[2]}"), 30u);
    EXPECT_EQ(word("{2[a]}"), 30u);
    EXPECT_EQ(word("{ip[4]}"), 50u);
    EXPECT_EQ(word("{la[7]}"), 700u);
    EXPECT_EQ(word("{2[a] = 33}"), 33u);
    EXPECT_EQ(word("{a[2]}"), 33u);
    outcome v = run("{ip # 4}");
    ASSERT_TRUE(v.ok) << v.message;
    EXPECT_EQ(v.type, "array [4] of int");
    EXPECT_EQ(v.text, "{10, 20, 33, 40}");
    EXPECT_EQ(word("{(ip # 4)[3]}"), 40u);
    EXPECT_EQ(word("{*&a[1]}"), 20u);
    EXPECT_EQ(word("{&a[1]}"), cops::at_a + 1);
    EXPECT_EQ(word("{&s1.y}"), cops::at_s1 + 1);
    EXPECT_EQ(word("{(&s2)->y}"), 4u);
}

TEST_F(CdbOpsProgram, StructuresAreCopiedWhole) {
    outcome o = run("{s1 = s2}");
    ASSERT_TRUE(o.ok) << o.message;
    EXPECT_EQ(o.type, "struct pt");
    EXPECT_EQ(word("{s1.x}"), 3u);
    EXPECT_EQ(word("{s1.y}"), 4u);
    EXPECT_EQ(word("{s2.y = 8, (x ? s1 : s2).y}"), 8u);
}

TEST_F(CdbOpsProgram, UnaryOperatorsPromote) {
    EXPECT_EQ(run("{-u}").type, "unsigned int");
    EXPECT_EQ(run("{~(char)1}").type, "int");
    EXPECT_EQ(word("{!ip}"), 0u);
    EXPECT_EQ(word("{!vp}"), 1u);
    EXPECT_EQ(word("{-(x = 2)}"), 0xfffeu);
    EXPECT_EQ(word("{+count}"), 7u);
}

// Writes stay when a later part of the expression fails.
TEST_F(CdbOpsProgram, AWriteStaysWhenTheRestFails) {
    EXPECT_FALSE(run("{x = 4, x / 0}").ok);
    EXPECT_EQ(word("{x}"), 4u);
}

using CdbValuesProgram = CdbSymTest;

// A structure whose tag the program does not describe cannot be copied.
TEST_F(CdbValuesProgram, AStructureWithoutItsTypeIsNotAssigned) {
    auto p = cvals::make();
    ASSERT_TRUE(load_bytes(cvals::build(p)));
    outcome o = run("{un = un}");
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.message, "Structure type and contents not available");
}

// The end-to-end case cdb_ops loads a committed file: the generator's.
TEST(CdbOpsEndToEnd, LoadFileIsTheGenerators) {
    auto p = cops::make("cdb_ops.c");
    EXPECT_EQ(fuzz_read_file(DSP_SOURCE_DIR "/tests/e2e/cdb_ops.cld"), cops::build(p))
        << "rewrite tests/e2e/cdb_ops.cld with tests/cdb/make_e2e_files.cc";
}

} // namespace
