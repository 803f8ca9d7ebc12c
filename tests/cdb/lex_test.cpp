// The C expression lexer: the brace check, tokens and their columns,
// constants in the target's word format per core, the resolution of
// identifiers against the loaded program, and the scanner against a
// flex-built scanner of the same rules on random texts.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cdb/cdb_lex.h"
#include "cdb/cdb_lex_scan.h"
#include "cdb/cdb_util.h"
#include "kernel/cmd_tokens.h"
#include "scan_reference.h"
#include "sym_fixture.h"

namespace {

struct token {
    int code;
    std::string text;
    bool operator==(const token &) const = default;
};

std::ostream &operator<<(std::ostream &os, const token &t) {
    return os << t.code << " '" << t.text << "'";
}

using CdbLex = CdbTest;

// The tokens of a braced text; names and leaves of the scan are freed.
std::vector<token> lex_all(const char *text) {
    std::vector<token> out;
    if (!cdb_lex_begin(text)) return out;
    for (int code; (code = cdb_lex()) != 0;) {
        out.push_back({code, cdb_token_text()});
        cdb_free(cdb_lex_value.name);
    }
    cdb_nodes_parse_failed();
    return out;
}

// The leaf of the single constant in a braced text (freed by the next
// call's cleanup through the node list).
cdb_value lex_constant(const char *text, int *code) {
    cdb_value v{};
    *code = -1;
    if (!cdb_lex_begin(text)) return v;
    *code = cdb_lex();
    if (cdb_lex_value.node) v = *cdb_lex_value.node->value;
    EXPECT_EQ(cdb_lex(), 0) << text;
    cdb_nodes_parse_failed();
    return v;
}

TEST_F(CdbLex, BraceCheck) {
    struct row {
        const char *text;
        int result;
        const char *message; // null: none
        int column;
    } rows[] = {
        {"x+1", 0, nullptr, 0},
        {"{x+1}", 1, nullptr, 0},
        {"{x+1}   ", 1, nullptr, 0},
        {"{ }", 0, "Empty C expression", 0},
        {"{}", 0, "Empty C expression", 0},
        {"{a", 0, "Incomplete C expression", 2},
        {"{a} b", 0, "Incomplete C expression", 5},
        {"{", 0, "Incomplete C expression", 1},
        // A tab is no space to the brace check.
        {"{\t}", 1, nullptr, 0},
    };
    for (const row &r : rows) {
        cmd_set_error(nullptr);
        SCOPED_TRACE(r.text);
        EXPECT_EQ(cdb_lex_begin(r.text), r.result);
        EXPECT_EQ(cdb_error_column(), r.column);
        if (r.message) {
            ASSERT_NE(cmd_error_msg, nullptr);
            EXPECT_STREQ(cmd_error_msg, r.message);
        } else {
            EXPECT_EQ(cmd_error_msg, nullptr);
        }
    }
}

// 255 characters between the braces fit; one more is refused whole.
TEST_F(CdbLex, LongTextIsRefusedNotCut) {
    std::string fits = "{" + std::string(254, '1') + "+}";
    std::string over = "{" + std::string(255, '1') + "+}";
    ASSERT_EQ(cdb_lex_begin(fits.c_str()), 1);
    cmd_set_error(nullptr);
    EXPECT_EQ(cdb_lex_begin(over.c_str()), 0);
    ASSERT_NE(cmd_error_msg, nullptr);
    EXPECT_STREQ(cmd_error_msg, "C expression too long");
    std::string huge = "{" + std::string(100000, ' ') + "x}";
    EXPECT_EQ(cdb_lex_begin(huge.c_str()), 0);
}

TEST_F(CdbLex, TokensAndColumns) {
    struct row {
        const char *text;
        std::vector<token> tokens;
    } rows[] = {
        // 0X1F: upper-case X is no hexadecimal prefix; 09 is two constants.
        {"{0X1F 09 09.5}", {{315, "0"}, {274, "X1F"}, {315, "0"}, {315, "9"}, {317, "09.5"}}},
        {"{1e 1e5 .5 1. 1.e+2f}", {{315, "1"}, {274, "e"}, {317, "1e5"}, {317, ".5"}, {317, "1."}, {317, "1.e+2f"}}},
        {"{0x1fUL 12lu 12ul 1lul 0x}", {{315, "0x1fUL"}, {315, "12lu"}, {315, "12ul"}, {315, "1lu"}, {274, "l"},
                                        {315, "0"}, {274, "x"}}},
        {"{a->b++<<=c...d..e}", {{274, "a"}, {313, "->"}, {274, "b"}, {310, "++"}, {297, "<<="}, {274, "c"},
                                 {278, "..."}, {274, "d"}, {'.', "."}, {'.', "."}, {274, "e"}}},
        {"{x|=y||z&&w!=v}", {{274, "x"}, {301, "|="}, {274, "y"}, {302, "||"}, {274, "z"}, {303, "&&"},
                             {274, "w"}, {305, "!="}, {274, "v"}}},
        {"{$r0 $d0.l $_x $}", {{327, "$r0"}, {327, "$d0.l"}, {'$', "$"}, {274, "_x"}, {'$', "$"}}},
        {"{'ab' '\\'' '\\''' ''}", {{316, "'ab'"}, {316, "'\\''"}, {316, "'\\'''"}, {'\'', "'"}, {'\'', "'"}}},
        // Keywords the grammar does not use are tokens of their own.
        {"{auto while sizeof frac accum}", {{257, "auto"}, {284, "while"}, {312, "sizeof"}, {332, "frac"},
                                            {333, "accum"}}},
        // Characters above 127 are character tokens.
        {"{x\xe9}", {{274, "x"}, {0xe9, "\xe9"}}},
        {"{\t}", {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(lex_all(r.text), r.tokens);
    }

    // The column of a token is its index in the whole braced text; the
    // end of the text leaves the last one.
    ASSERT_EQ(cdb_lex_begin("{ab +  cd}"), 1);
    std::vector<int> columns;
    while (cdb_lex()) {
        columns.push_back(cdb_error_column());
        cdb_free(cdb_lex_value.name);
    }
    EXPECT_EQ(columns, (std::vector<int>{1, 4, 7}));
    EXPECT_EQ(cdb_error_column(), 7);
    EXPECT_STREQ(cdb_token_text(), "");
}

TEST_F(CdbLex, IntegerConstantsByValueAndSuffix) {
    struct row {
        uint32_t core;
        const char *text;
        cdb_type type;
        uint32_t w0, w1;
    } rows[] = {
        {714, "{100}", cdb_t_int, 100, 0},
        {714, "{40000}", cdb_t_long, 40000, 0},       // decimal with the sign bit: long
        {714, "{0x9C40}", cdb_t_uint, 0x9C40, 0},     // hexadecimal: unsigned
        {714, "{0116100}", cdb_t_uint, 0x9C40, 0},    // octal likewise
        {714, "{65536}", cdb_t_long, 0, 1},
        {714, "{0xFFFF0000}", cdb_t_ulong, 0, 0xFFFF},
        {714, "{4294967296}", cdb_t_int, 0, 0}, // modulo two words
        {714, "{017}", cdb_t_int, 15, 0},
        {714, "{0x1fUL}", cdb_t_ulong, 31, 0},
        {714, "{12lu}", cdb_t_ulong, 12, 0},
        {714, "{12ul}", cdb_t_ulong, 12, 0},
        {714, "{7L}", cdb_t_long, 7, 0},
        {714, "{7u}", cdb_t_uint, 7, 0},
        {714, "{40000u}", cdb_t_uint, 40000, 0},       // U: unsigned int holds it
        {714, "{40000ul}", cdb_t_ulong, 40000, 0},
        {714, "{0x8000L}", cdb_t_long, 0x8000, 0},
        {714, "{0}", cdb_t_int, 0, 0},
        {714, "{0xabcdef1234}", cdb_t_ulong, 0x1234, 0xcdef},
        // 24-bit words.
        {709, "{8388608}", cdb_t_long, 0x800000, 0},
        {709, "{16777216}", cdb_t_long, 0, 1},
        {709, "{0x800000}", cdb_t_uint, 0x800000, 0},
        // 32-bit words: modulo 2^32 in the low word; decimal with the
        // sign bit is unsigned long.
        {710, "{2147483648}", cdb_t_ulong, 0x80000000, 0},
        {710, "{0x80000000}", cdb_t_uint, 0x80000000, 0},
        {710, "{4294967297}", cdb_t_int, 1, 0},
        {710, "{65536}", cdb_t_int, 65536, 0},
    };
    for (const row &r : rows) {
        use_core(r.core);
        SCOPED_TRACE(testing::Message() << r.core << " " << r.text);
        int code;
        cdb_value v = lex_constant(r.text, &code);
        EXPECT_EQ(code, cdb_tok_int_constant);
        EXPECT_EQ(v.type, r.type);
        EXPECT_EQ(v.ival[0], r.w0);
        EXPECT_EQ(v.ival[1], r.w1);
        EXPECT_EQ(v.lvalue, 0);
        EXPECT_EQ(v.sclass, 0);
    }
}

TEST_F(CdbLex, FloatingConstants) {
    int code;
    cdb_value v = lex_constant("{1.5}", &code);
    EXPECT_EQ(v.type, cdb_t_double);
    EXPECT_EQ(v.dval, 1.5);
    EXPECT_EQ(v.fval, 1.5f); // the 16-bit cores hold doubles as singles
    v = lex_constant("{1.5f}", &code);
    EXPECT_EQ(v.type, cdb_t_float);
    EXPECT_EQ(v.fval, 1.5f);
    EXPECT_EQ(lex_constant("{1.5L}", &code).type, cdb_t_double);
    EXPECT_EQ(lex_constant("{.5}", &code).dval, 0.5);
    EXPECT_EQ(lex_constant("{1.}", &code).dval, 1.0);
    EXPECT_EQ(lex_constant("{09.5}", &code).dval, 9.5);

    // Underflow is kept, overflow refused.
    v = lex_constant("{1e-400}", &code);
    EXPECT_EQ(code, cdb_tok_float_constant);
    EXPECT_EQ(v.type, cdb_t_double);
    EXPECT_EQ(v.dval, 0.0);
    EXPECT_GT(lex_constant("{4e-320}", &code).dval, 0.0); // a denormal
    cmd_set_error(nullptr);
    v = lex_constant("{1e400}", &code);
    EXPECT_EQ(code, cdb_tok_float_constant);
    EXPECT_EQ(v.type, 0u); // no node
    ASSERT_NE(cmd_error_msg, nullptr);
    EXPECT_STREQ(cmd_error_msg, "Float constant exceeds range");
    // A float beyond single range is an infinity, not undefined.
    EXPECT_TRUE(std::isinf(lex_constant("{1e39f}", &code).fval));

    // The split format of 709: 1.5 = (0xC00000 / 2^23) * 2^(8192 - 8191).
    use_core(709);
    v = lex_constant("{1.5}", &code);
    EXPECT_EQ(v.ival[0], 8192u);
    EXPECT_EQ(v.ival[1], 0x600000u);
    // 710 keeps the double only.
    use_core(710);
    v = lex_constant("{2.5}", &code);
    EXPECT_EQ(v.dval, 2.5);
    EXPECT_EQ(v.fval, 0.0f);
}

TEST_F(CdbLex, CharacterConstants) {
    struct row {
        const char *text;
        uint32_t value;
    } rows[] = {
        {"{'\\n'}", 10},   {"{'\\''}", 39},   {"{'\\x4A'}", 74}, {"{'\\x4a'}", 74}, {"{'\\101'}", 65},
        {"{'ab'}", 97},    {"{'\\\"'}", 34},  {"{'\\?'}", 63},   {"{'\\\\'}", 92},  {"{'\\a'}", 7},
        {"{'\\0'}", 0},    {"{'\\x4an'}", 0x4a},
        {"{'\\xfff'}", 0xfff},
        {"{'\xe9'}", 0xffe9}, // a signed 8-bit character
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        int code;
        cdb_value v = lex_constant(r.text, &code);
        EXPECT_EQ(code, cdb_tok_char_constant);
        EXPECT_EQ(v.type, cdb_t_int);
        EXPECT_EQ(v.ival[0], r.value);
        EXPECT_EQ(v.ival[1], 0u);
    }
}

// Rule 7 against the loaded program: keyword, enumeration constant,
// typedef, identifier.
struct CdbLexNames : CdbSymTest {
    cprog::program p = cprog::make({.expr_names = true});
    void SetUp() override {
        CdbSymTest::SetUp();
        ASSERT_TRUE(load(p));
        at(0x104);
    }
};

TEST_F(CdbLexNames, IdentifiersResolveInOrder) {
    // blue is a global variable and an enumeration constant: the constant.
    ASSERT_EQ(cdb_lex_begin("{blue}"), 1);
    ASSERT_EQ(cdb_lex(), cdb_tok_enum_constant);
    ASSERT_NE(cdb_lex_value.node, nullptr);
    const cdb_value *v = cdb_lex_value.node->value;
    EXPECT_EQ(v->type, cdb_t_enum_member);
    EXPECT_EQ(v->ival[0], 6u);
    EXPECT_EQ(v->tag, p.green + 1);
    EXPECT_EQ(v->lvalue, 0);

    ASSERT_EQ(cdb_lex_begin("{point_t arr3 count int}"), 1);
    ASSERT_EQ(cdb_lex(), cdb_tok_typedef_name);
    EXPECT_EQ(cdb_lex_value.node->value->type, cdb_t_struct);
    EXPECT_EQ(cdb_lex_value.node->value->tag, p.point);
    EXPECT_EQ(cdb_lex_value.node->value->lvalue, 0);
    ASSERT_EQ(cdb_lex(), cdb_tok_typedef_name);
    EXPECT_EQ(cdb_lex_value.node->value->dims[0], 3u);
    ASSERT_EQ(cdb_lex(), cdb_tok_identifier);
    ASSERT_NE(cdb_lex_value.name, nullptr);
    EXPECT_STREQ(cdb_lex_value.name, "count");
    cdb_free(cdb_lex_value.name);
    EXPECT_EQ(cdb_lex(), cdb_tok_int);
    EXPECT_EQ(cdb_lex_value.node, nullptr);
    EXPECT_EQ(cdb_lex(), 0);
    cdb_nodes_parse_failed();
}

// The scanner and the flex reference agree on the kind and the text of
// every token of random texts built from pieces that meet at awkward
// places (digits next to points, quotes next to backslashes, ...).
TEST_F(CdbLex, ScannerAgreesWithFlexReference) {
    static const char *const pieces[] = {
        "0", "1", "9", "07", "0x", "0X", "x", "1f", "a", "e", "E", "+", "-", ".", "..", "u", "U", "l", "L",
        "'", "\\", "\\'", "\"", "?", "n", "$", "_", "$r", "d0.", " ", "\t", "\n", "<", ">", "=", "|", "&",
        "^", "!", "*", "/", "%", "#", "(", ")", "[", "]", ";", ",", "~", "ab", "\xe9", "{", "}",
    };
    constexpr size_t n = sizeof pieces / sizeof pieces[0];
    std::mt19937 rng(2024);
    for (int round = 0; round < 20000; round++) {
        std::string text;
        int count = 1 + int(rng() % 12);
        for (int k = 0; k < count; k++)
            text += pieces[rng() % n];
        std::vector<token> mine;
        for (size_t at = 0; at < text.size();) {
            size_t len = 0;
            int code = cdb_scan(text.c_str() + at, &len);
            ASSERT_GT(len, 0u) << text;
            mine.push_back({code, text.substr(at, len)});
            at += len;
        }
        std::vector<token> ref;
        for (const scanref_token &t : scanref_tokens(text))
            ref.push_back({t.code, t.text});
        ASSERT_EQ(mine, ref) << "text: " << text;
    }
}

} // namespace
