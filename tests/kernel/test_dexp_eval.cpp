// The expression evaluator on a fake device: precedence, radices, word
// counts, memory references, registers, forcing prefixes, range checks and
// every error message.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "kernel/dexp.h"
#include "kernel/dexp_fake_device.h"
#include "kernel/mem_store.h"
#include "kernel/cmd_tokens.h"
#include "platform/headless.h"

namespace {

// Runs the expression evaluator against a fake device whose registers, memory, symbols, radix and
// display formats the tests set directly. Text goes in through the global sv_optr, and the result
// comes back as a dexp_value that the caller frees, or as null with the message in
// dexp_last_error. Setting dexp_recording before an evaluation also captures it as a dexp_code,
// and the later tests compare running that code with parsing the text again. The fake must be
// installed before each test and removed after it, since the evaluator works on global state.
constexpr uint32_t mode = 0x14000008;

class DexpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        headless_install(false);
        fake::install();
    }
    void TearDown() override { fake::uninstall(); }

    // Evaluates text; returns the value (caller frees) or nullptr.
    dexp_value *eval(const std::string &text, uint32_t m = mode) {
        // The text is kept in a member because sv_optr points into it and some tests read *sv_optr
        // after the call has returned.
        buf = text;
        sv_optr = buf.data();
        return dexp_eval(m);
    }
    // The signed integer of an expression (two words of 16 bits and ext).
    int64_t value_of(const std::string &text) {
        dexp_value *v = eval(text);
        EXPECT_NE(v, nullptr) << text << ": " << dexp_last_error;
        // INT64_MIN lies outside the 40-bit range, so a failed evaluation cannot match an expected
        // value by chance.
        if (!v) return INT64_MIN;
        EXPECT_FALSE(v->flags & dexp_floating) << text;
        int64_t x =
            (static_cast<int64_t>(v->ext) << 32) | (static_cast<int64_t>(v->mid) << 16) | v->low;
        // Bit 39 is the sign of the 40-bit value. For -1 the words are 0xff, 0xffff and 0xffff,
        // giving 2^40 - 1, and subtracting 2^40 restores -1.
        if (x & (int64_t{1} << 39)) x -= int64_t{1} << 40;
        dexp_free(v);
        return x;
    }
    std::string error_of(const std::string &text, uint32_t m = mode) {
        dexp_value *v = eval(text, m);
        EXPECT_EQ(v, nullptr) << text;
        // v is null on the expected path; the call is there so that a value returned by mistake is
        // freed as well.
        dexp_free(v);
        return dexp_last_error;
    }
    std::string buf;
};

struct value_case {
    const char *text;
    int64_t value;
};

TEST_F(DexpTest, IntegerValuesFollowPrecedenceAndRadix) {
    // Plain digits are hexadecimal here, so "10" is 16, while a backquote marks decimal, % binary
    // and $ hexadecimal. Division truncates toward zero (-7/3 is -2, -7%3 is -1), right shifts
    // keep the sign, and a single = compares just as == does.
    static const value_case cases[] = {
        {"1+2*3", 7},
        {"(1+2)*3", 9},
        {"8-4-2", 2},
        {"1<<4", 16},
        {"-1>>1", -1},
        {"2<3==1", 1},
        {"-3<-2", 1},
        {"-2>-3", 1},
        {"-7%3", -1},
        {"-7/3", -2},
        {"$10", 16},
        {"%101", 5},
        {"`10", 10},
        {"10", 16},
        {"ab", 0xab},
        {"~0", -1},
        {"!0", 1},
        {"!5", 0},
        {"1=1", 1},
        {"3 & 6", 2},
        {"3 ^ 6", 5},
        {"3 | 6", 7},
        {"1 && 0", 0},
        {"0 || 2", 1},
        {" ( 2 + 3 ) * 4 ", 20},
        {"$ffff+1", 0x10000},
        {"-$8000*2", -0x10000},
        {"$7f<<`32", 0x7f00000000},
        {"`1000000*`1000", 1000000000},
        {"*", 0x1234},
        {"x:$20", 0x55},
        {"p:$100+1", 0x123457},
        {"p:($100+1)", 0x22},
    };
    // The value that a lone * stands for when it appears where an operand is expected.
    dexp_location = 0x1234;
    fake::st().memory[{1, 0x20}] = 0x55;
    // A space prefix binds tighter than +: p:$100+1 reads this word and adds 1, giving 0x123457,
    // while p:($100+1) reads the next address and gives 0x22.
    fake::st().memory[{0, 0x100}] = 0x123456;
    fake::st().memory[{0, 0x101}] = 0x22;
    for (const value_case &c : cases)
        EXPECT_EQ(value_of(c.text), c.value) << c.text;
}

TEST_F(DexpTest, DefaultRadixDecidesPlainNumbers) {
    // Radix 1 is decimal, 0 binary and 3 floating. An explicit prefix such as $ overrides it.
    fake::st().radix = 1;
    EXPECT_EQ(value_of("10"), 10);
    EXPECT_EQ(value_of("$10"), 16);
    EXPECT_EQ(error_of("ab"), "Invalid expression");
    fake::st().radix = 0;
    EXPECT_EQ(value_of("101"), 5);
    fake::st().radix = 3;
    dexp_value *v = eval("1.5");
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->flags & dexp_floating);
    EXPECT_DOUBLE_EQ(v->fval, 1.5);
    dexp_free(v);
    // After $ only hex digits are taken, even with the floating radix, so the scan ends at the
    // point and ".5" is left over.
    EXPECT_EQ(error_of("$1.5"), "Extra characters beyond expression");
}

TEST_F(DexpTest, WordCountFollowsDigitsForHexAndValueForDecimal) {
    dexp_value *v = eval("$00001");
    ASSERT_NE(v, nullptr);
    // Five hex digits need two 16-bit words even though the value is 1. A decimal number is judged
    // by its value instead: 65535 takes one word and 65536 takes two.
    EXPECT_EQ(v->flags & 7, dexp_two_words);
    EXPECT_EQ(v->low, 1u);
    dexp_free(v);
    v = eval("`65535");
    EXPECT_EQ(v->flags & 7, dexp_one_word);
    dexp_free(v);
    v = eval("`65536");
    EXPECT_EQ(v->flags & 7, dexp_two_words);
    dexp_free(v);
    // Ten digits fill all 40 bits and split from the top as 12, 3456 and 789a.
    v = eval("$123456789a");
    EXPECT_EQ(v->flags & 7, dexp_three_words);
    EXPECT_EQ(v->ext, 0x12u);
    EXPECT_EQ(v->mid, 0x3456u);
    EXPECT_EQ(v->low, 0x789au);
    dexp_free(v);
}

TEST_F(DexpTest, ErrorsAreReportedWithTheirTexts) {
    struct error_case {
        const char *text;
        const char *message;
    };
    // Plain digits are hexadecimal here as well, so the shift count in "1<<49" is 73.
    static const error_case cases[] = {
        {"", "Missing expression"},
        {"   ", "Missing expression"},
        {"1 2", "Extra characters beyond expression"},
        {"(1+2", "Missing ')' in expression"},
        {"1/0", "Divide by 0"},
        {"5%0", "Divide by 0"},
        {"1<<49", "Invalid shift amount"},
        {"1.5&1", "Illegal operator for floating point element"},
        {"1.5<<1", "Illegal operator for floating point element"},
        {"~0.5", "Cannot apply '~' operator to floating point value"},
        {"reg:nothing", "Invalid register name"},
        {"$", "Hex constant expected"},
        {"#", "Hex constant expected"},
        {"1+", "Hex constant expected"},
    };
    for (const error_case &c : cases) {
        EXPECT_EQ(error_of(c.text), c.message) << c.text;
        // An error is written to both buffers, the evaluator's own and the command line's, and the
        // two must agree.
        EXPECT_STREQ(cmd_error_msg, c.message) << c.text;
    }
    // The same bad text gives a different message in decimal radix, so the wording depends on the
    // default radix.
    fake::st().radix = 1;
    EXPECT_EQ(error_of("#"), "Invalid expression");
    // A null text pointer must be reported as an error before anything is read through it.
    sv_optr = nullptr;
    EXPECT_EQ(dexp_eval(mode), nullptr);
    EXPECT_STREQ(dexp_last_error, "sv_optr pointing to NULL address");
}

TEST_F(DexpTest, ScanStopsAtCommaParenAndSemicolon) {
    for (const char *t : {"1+2,5", "1+2)", "1+2 ;x"}) {
        dexp_value *v = eval(t);
        ASSERT_NE(v, nullptr) << t;
        EXPECT_EQ(v->low, 3u);
        // The terminator is not consumed: sv_optr is left on it, so a caller can go on parsing
        // from there. Blanks before it are skipped, as the third text shows.
        EXPECT_TRUE(*sv_optr == ',' || *sv_optr == ')' || *sv_optr == ';') << t;
        dexp_free(v);
    }
}

TEST_F(DexpTest, MixedArithmeticTreatsIntegersAsFractions) {
    // Next to a floating operand the integer is read as a 16-bit fraction: $4000 is 0.5, so the
    // sum is 1.0 and not 16384.5.
    dexp_value *v = eval("0.5+$4000");
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->flags & dexp_floating);
    EXPECT_DOUBLE_EQ(v->fval, 1.0);
    dexp_free(v);
    v = eval("7.5%2.0");
    ASSERT_NE(v, nullptr);
    EXPECT_DOUBLE_EQ(v->fval, 1.5);
    dexp_free(v);
    v = eval("1.0<2.0");
    // Comparing two floats gives an integer, not a float: the answer is in low, and the flags
    // include the truth mark 0x2000.
    EXPECT_EQ(v->flags, 0x2101u);
    EXPECT_EQ(v->low, 1u);
    dexp_free(v);
}

TEST_F(DexpTest, RegistersReadThroughTheDevice) {
    EXPECT_EQ(value_of("x0"), 0x1234);
    // Register names match in either case.
    EXPECT_EQ(value_of("X0+1"), 0x1235);
    EXPECT_EQ(value_of("reg:a0"), 5);
    // "a" is a hex digit too, but the register takes precedence. It fills three words, one value
    // in each.
    dexp_value *v = eval("a");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->low, 1u);
    EXPECT_EQ(v->mid, 2u);
    EXPECT_EQ(v->ext, 3u);
    EXPECT_EQ(v->flags & 7, dexp_three_words);
    dexp_free(v);
    // A 32-bit register becomes two 16-bit words.
    v = eval("wide");
    EXPECT_EQ(v->flags, 0x2000102u);
    EXPECT_EQ(v->low, 0x5678u);
    EXPECT_EQ(v->mid, 0x1234u);
    dexp_free(v);
    // Fractional display converts; the truth mark adds 0x2000.
    v = eval("frac");
    EXPECT_TRUE(v->flags & dexp_floating);
    EXPECT_DOUBLE_EQ(v->fval, 0.5);
    dexp_free(v);
    v = eval("flag");
    EXPECT_TRUE(v->flags & dexp_truth);
    dexp_free(v);
    // Counts the reads of tb_line_count. It is a global, so it is cleared before the one read that
    // is checked.
    dexp_tb_line_count = 0;
    EXPECT_EQ(value_of("tb_line_count"), 7);
    EXPECT_EQ(dexp_tb_line_count, 1);
    // Register names are not recognised in mode 0x10000.
    fake::st().radix = 3;
    v = eval("a0", mode | 0x10000);
    ASSERT_NE(v, nullptr);
    // With names switched off, the same letters are taken as hex digits and give 0xa0.
    EXPECT_EQ(v->low, 0xa0u);
    dexp_free(v);
}

TEST_F(DexpTest, MemoryReferencesCarryAddressSpaceAndRegion) {
    fake::st().memory[{2, 0x10}] = 0x7fff;
    dexp_value *v = eval("Y:$10");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->low, 0x7fffu);
    EXPECT_EQ(v->addr, 0x10u);
    EXPECT_EQ(v->space, 2);
    EXPECT_EQ(v->region, 2);
    // Works out to 0x10004101: the mask leaves 0x10000001 unchanged, and 0x4100 is added, as it
    // also is for a symbol that stands for an address.
    EXPECT_EQ(v->flags, (0x10000001u & 0xFF400003u) | 0x4100u);
    dexp_free(v);
    // An address beyond the region's mask is cut.
    v = eval("x:$12345");
    // The region's mask keeps 16 bits, so 0x12345 becomes 0x2345.
    EXPECT_EQ(v->addr, 0x2345u);
    dexp_free(v);
    // A fractional display format converts the word.
    fake::st().formats[{1, 0x30}] = 2;
    fake::st().memory[{1, 0x30}] = 0xc000;
    v = eval("x:$30");
    EXPECT_TRUE(v->flags & dexp_floating);
    EXPECT_DOUBLE_EQ(v->fval, -0.5);
    dexp_free(v);
    // A 24-bit program word compares with a number written as two words.
    fake::st().memory[{0, 0x40}] = 0x123456;
    // Memory delivers 0x123456 as one wide word, while the typed number is split into 0x12 and
    // 0x3456. The comparison has to bring both to one form, whichever side the memory reference is
    // on.
    EXPECT_EQ(value_of("p:$40==$123456"), 1);
    EXPECT_EQ(value_of("$123456==p:$40"), 1);
    EXPECT_EQ(value_of("p:$40==$123457"), 0);
}

TEST_F(DexpTest, TwoWordSpacesGiveBothWords) {
    // l:$10 is the pair X:Y -- the Y word low, the X word above it.
    fake::st().memory[{2, 0x10}] = 0x5678;
    fake::st().memory[{1, 0x10}] = 0x1234;
    dexp_value *v = eval("l:$10");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->low, 0x5678u);
    EXPECT_EQ(v->mid, 0x1234u);
    EXPECT_EQ(v->ext, 0u);
    EXPECT_EQ(v->flags & 7, uint32_t{dexp_two_words});
    EXPECT_EQ(v->addr, 0x10u);
    EXPECT_EQ(v->space, 3);
    dexp_free(v);
    // It compares with the 32-bit number as a whole, not repacked as a
    // 24-bit program word.
    EXPECT_EQ(value_of("l:$10==$12345678"), 1);
    EXPECT_EQ(value_of("$12345678==l:$10"), 1);
    // The number equals the low 24 bits of the pair, so this would wrongly match if the pair were
    // repacked as a program word.
    EXPECT_EQ(value_of("l:$10==$345678"), 0);
    // A fractional display format reads the pair as one long fraction.
    fake::st().formats[{3, 0x10}] = 2;
    // Both words together are divided by 2^31, giving about 0.142; converting only one of them
    // would lose the other half.
    v = eval("l:$10");
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->flags & dexp_floating);
    EXPECT_DOUBLE_EQ(v->fval, 0x12345678 / 2147483648.0);
    dexp_free(v);
}

TEST_F(DexpTest, SymbolsAndSourceLines) {
    // Without debug information only "@name" is a symbol.
    EXPECT_EQ(error_of("start"), "Hex constant expected");
    EXPECT_EQ(value_of("@start"), 0x40);
    // From here on a bare name is tried as a symbol first and read as a number only if there is
    // none.
    fake::st().debug_info = 1;
    dexp_value *v = eval("start");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->addr, 0x40u);
    EXPECT_EQ(v->space, 0);
    // The 0x4000 bit appears here and in memory references, but not in the flags of "size" below,
    // which is a plain value without an address.
    EXPECT_EQ(v->flags, 0x4000001u | 0x4100u);
    dexp_free(v);
    EXPECT_EQ(value_of("start+4"), 0x44);
    EXPECT_EQ(value_of("start-1"), 0x3f);
    EXPECT_EQ(value_of("main@loop"), 0x44);
    EXPECT_EQ(value_of("prog.c@12"), 0x80);
    EXPECT_EQ(value_of("size*2"), 0x20);
    // A symbol's value keeps its sign instead of being read as an unsigned word.
    EXPECT_EQ(value_of("minus"), -0x8000);
    v = eval("size");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->flags, 0x14000101u);
    dexp_free(v);
    // After a symbol a missing operand has its own message, unlike "1+", which reports a missing
    // hex constant.
    EXPECT_EQ(error_of("start+"), "Address offset expected");
    EXPECT_EQ(error_of("far"), "Address too large");
    // A name that is no symbol is read as a number.
    EXPECT_EQ(value_of("abc"), 0xabc);
    EXPECT_EQ(error_of("nosuch"), "Hex constant expected");
}

TEST_F(DexpTest, AddressEntryForcesAndChecksRange) {
    struct addr_case {
        const char *text;
        const char *error; // nullptr: accepted
        uint32_t force;
    };
    // At the start of an address < and << are forcing prefixes, not operators, and each sets its
    // own flag. $ffff is the largest address accepted and $10000 the first one refused; -1 passes
    // as well.
    static const addr_case cases[] = {
        {"$ffff", nullptr, 0},
        {"-1", nullptr, 0},
        {"<<$10", nullptr, dexp_force_io_short},
        {"<$10", nullptr, dexp_force_short},
        {">$10", nullptr, dexp_force_long},
        {"$10000", "Expression result too large", 0},
        {"1.0", "Expression result must be integer", 0},
    };
    for (const addr_case &c : cases) {
        buf = c.text;
        sv_optr = buf.data();
        dexp_value *v = dexp_eval_address(mode);
        if (c.error) {
            EXPECT_EQ(v, nullptr) << c.text;
            EXPECT_STREQ(dexp_last_error, c.error) << c.text;
        } else {
            ASSERT_NE(v, nullptr) << c.text;
            // 0x70 covers the forcing bits, so a row with force 0 also proves that no prefix was
            // recorded.
            EXPECT_EQ(v->flags & 0x70, c.force) << c.text;
        }
        dexp_free(v);
    }
}

TEST_F(DexpTest, ImmediateAndMaskedEntries) {
    buf = ">$1234";
    sv_optr = buf.data();
    dexp_value *v = dexp_eval_immediate(mode);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->flags & dexp_force_long);
    dexp_free(v);
    buf = "$12345";
    sv_optr = buf.data();
    EXPECT_EQ(dexp_eval_immediate(mode), nullptr);
    EXPECT_STREQ(dexp_last_error, "Expression result too large");
    // An immediate may be a fraction, whereas an address entry refuses "1.0".
    buf = "0.75";
    sv_optr = buf.data();
    v = dexp_eval_immediate(mode);
    ASSERT_NE(v, nullptr);
    dexp_free(v);
    buf = "$ff";
    sv_optr = buf.data();
    v = dexp_eval_masked(mode, 0xff);
    ASSERT_NE(v, nullptr);
    dexp_free(v);
    // One more than the mask allows, so this is the smallest value refused.
    buf = "$100";
    sv_optr = buf.data();
    EXPECT_EQ(dexp_eval_masked(mode, 0xff), nullptr);
    EXPECT_STREQ(dexp_last_error, "Expression result too large");
    // A negative value passes although its sign-extended words have bits outside the mask.
    buf = "-1";
    sv_optr = buf.data();
    v = dexp_eval_masked(mode, 0xff);
    ASSERT_NE(v, nullptr);
    dexp_free(v);
}

TEST_F(DexpTest, ErrorTextsAreBounded) {
    // Longer than either buffer accepts. It contains no % sign, so it can serve as the format as
    // well, and both paths must cut the text to 255 characters.
    std::string longer(600, 'x');
    dexp_error_fmt(longer.c_str(), longer.c_str());
    EXPECT_EQ(strlen(dexp_last_error), 255u);
    EXPECT_EQ(strlen(cmd_error_msg), 255u);
    dexp_error(longer.c_str());
    EXPECT_EQ(strlen(cmd_error_msg), 255u);
}

TEST_F(DexpTest, FloatingTargetFamily) {
    // In this mode words are 32 bits wide, so low alone holds a signed result and three words make
    // 96 bits.
    constexpr uint32_t fmode = 0x80;
    dexp_value *v = eval("-3/2", fmode);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(static_cast<int32_t>(v->low), -1);
    dexp_free(v);
    v = eval("1.5*2", fmode);
    ASSERT_NE(v, nullptr);
    EXPECT_DOUBLE_EQ(v->fval, 3.0);
    dexp_free(v);
    v = eval("1<<`90", fmode);
    ASSERT_NE(v, nullptr);
    // Bit 90 falls in the third word: 90 - 64 = 26. A count of 97 is past the 96 bits and is
    // refused below.
    EXPECT_EQ(v->ext, 1u << 26);
    dexp_free(v);
    EXPECT_EQ(error_of("1<<`97", fmode), "Invalid shift amount");
    EXPECT_EQ(error_of("4%0", fmode), "Divide by 0");
    v = eval("-2<1", fmode);
    EXPECT_EQ(v->low, 1u);
    dexp_free(v);
}

} // namespace

namespace {

TEST_F(DexpTest, AllocationFailureYieldsNullWithoutLeaks)
{
    // Each pass lets one more allocation succeed before the rest fail, so the evaluator is stopped
    // at successive points with more already allocated. The large count keeps every later request
    // failing too.
    for (int skip = 0; skip < 4; skip++) {
        dsp_alloc_fail_skip = skip;
        dsp_alloc_fail_count = 1000;
        dexp_value *v = eval("(1+2)*x:$3-4");
        // Cleared straight after the call, so the forced failure does not reach anything that
        // follows.
        dsp_alloc_fail_count = 0;
        dsp_alloc_fail_skip = 0;
        EXPECT_EQ(v, nullptr) << skip;
        dexp_free(v);
    }
}

} // namespace

namespace {

// Two values alike in every field the evaluator sets.
bool same_value(const dexp_value *a, const dexp_value *b) {
    // Two null results count as equal; a null and a value do not.
    if (!a || !b) return a == b;
    // A NaN is unequal to itself, so the last test accepts two NaNs, which a plain == would report
    // as different.
    return a->flags == b->flags && a->low == b->low && a->mid == b->mid && a->ext == b->ext &&
           a->addr == b->addr && a->space == b->space && a->region == b->region &&
           (a->fval == b->fval || (a->fval != a->fval && b->fval != b->fval));
}

// A recorded expression run again gives what parsing its text gives,
// after the registers and memory it reads have changed.
TEST_F(DexpTest, RecordedExpressionsRunAsTheirTextEvaluates) {
    static const char *const texts[] = {
        "r1+x0*2",      "a>=$100",        "-a",           "~r3",
        "!flag",        "frac*2",         "x:$10+1",      "x:(r1+1)*3",
        "l:r1",         "y:$10<<r1",      "wide-1",       "r1==1 && x0!=0 || -r3",
        "(a+1)*(r1-3)", "reg:r3%3",       "`100/r3",      "1.5*frac",
        "tcsr|tb_line_count",             "x:x:$10",
    };
    // The registers are a global array that the loop overwrites. Starting every text from this
    // copy keeps one text's changes out of the next.
    const auto saved = std::to_array(fake::regs);
    auto &mem = fake::st().memory;
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        std::copy(saved.begin(), saved.end(), fake::regs);
        mem[{1, 0x10}] = 0x11;
        mem[{1, 0x12}] = 0x7;
        mem[{2, 0x10}] = 0x8001;
        dexp_code code{};
        // Recording lasts for a single evaluation: eval clears the pointer itself, as the check
        // after it confirms, so it must be set again for every expression to be captured.
        dexp_recording = &code;
        dexp_value *first = eval(text);
        EXPECT_EQ(dexp_recording, nullptr);
        ASSERT_NE(first, nullptr) << dexp_last_error;
        ASSERT_TRUE(dexp_code_ready(&code, mode));
        dexp_value *again = dexp_code_run(&code);
        EXPECT_TRUE(same_value(first, again));
        dexp_free(first);
        dexp_free(again);
        for (uint32_t k = 1; k < 4; k++) {
            fake::regs[5].value[0] = k;              // r1
            // Gives 4, 7 and 10, never 0, so the text that divides by r3 does not fail.
            fake::regs[6].value[0] = 3 * k + 1;      // r3
            fake::regs[2].value[1] = 0x10 * k;       // a1
            fake::regs[8].value[0] = k & 1;          // flag
            mem[{1, 0x10}] = 0x11 + k;
            // Address k + 1 is where x:(r1+1) reads once r1 is k, so that text sees new memory
            // contents as well as a new address.
            mem[{1, k + 1}] = 0x100 * k;
            dexp_tb_line_count = 0;
            dexp_value *parsed = eval(text);
            int parsed_tb = dexp_tb_line_count;
            // Cleared before each of the two evaluations, so that running the code must count as
            // many reads of tb_line_count as parsing does.
            dexp_tb_line_count = 0;
            dexp_value *run = dexp_code_run(&code);
            EXPECT_TRUE(same_value(parsed, run)) << k;
            EXPECT_EQ(parsed_tb, dexp_tb_line_count) << k;
            dexp_free(parsed);
            dexp_free(run);
        }
    }
    std::copy(saved.begin(), saved.end(), fake::regs);
    dexp_tb_line_count = 0;
}

// What a later load or assembly changes is parsed every time; a form
// recorded in another radix or mode is not run; a failed evaluation
// records again at the next.
TEST_F(DexpTest, RecordingsKeepNothingThatMayChange) {
    fake::st().debug_info = 1;
    // Each text holds something that may mean something else later: a symbol, the current
    // location, or "ff", which is a number only as long as no symbol has that name. State -1 marks
    // a form that is not kept.
    for (const char *text : {"start+1", "*+2", "ff+1", "r1+buf"}) {
        dexp_code code{};
        dexp_recording = &code;
        dexp_free(eval(text));
        EXPECT_EQ(code.state, -1) << text;
    }
    dexp_code code{};
    dexp_recording = &code;
    dexp_free(eval("r1+10"));
    EXPECT_TRUE(dexp_code_ready(&code, mode));
    // A single differing mode bit is enough to make the recording unusable.
    EXPECT_FALSE(dexp_code_ready(&code, mode ^ 0x8));
    fake::st().radix = 2;
    EXPECT_FALSE(dexp_code_ready(&code, mode));

    dexp_code failed{};
    dexp_recording = &failed;
    EXPECT_EQ(eval("r1+(2"), nullptr);
    // State 0 leaves the code open, so the next evaluation may record into it, unlike the refusal
    // marked by -1.
    EXPECT_EQ(failed.state, 0);
    dexp_recording = &failed;
    dexp_free(eval("r1+2"));
    EXPECT_EQ(failed.state, 1);
    // Two operands and one operator make three entries.
    EXPECT_EQ(failed.count, 3);

    // Longer than a recording holds: parsed every time.
    std::string longest = "1";
    for (int i = 0; i < dexp_code_max; i++)
        longest += "+1";
    dexp_code big{};
    dexp_recording = &big;
    dexp_free(eval(longest));
    EXPECT_EQ(big.state, -1);
}

// A run that fails (a division by zero) frees what it made and reports
// as parsing does.
TEST_F(DexpTest, RecordedRunsReportErrorsAsParsingDoes) {
    const auto saved = std::to_array(fake::regs);
    dexp_code code{};
    dexp_recording = &code;
    dexp_free(eval("x0/(r3-3)+a"));
    // Makes r3-3 zero, so the recorded division fails although it succeeded while being recorded.
    fake::regs[6].value[0] = 3;
    EXPECT_EQ(eval("x0/(r3-3)+a"), nullptr);
    std::string parsed_error = dexp_last_error;
    // The parser's message is already copied; clearing the buffer shows that the run writes the
    // text itself and does not just leave the old one in place.
    dexp_last_error[0] = 0;
    EXPECT_EQ(dexp_code_run(&code), nullptr);
    EXPECT_EQ(parsed_error, dexp_last_error);
    // r3 is still 3, so null is the right result whether an allocation is refused or the division
    // is reached.
    for (int skip = 0; skip < 4; skip++) {
        dsp_alloc_fail_skip = skip;
        dsp_alloc_fail_count = 1000;
        dexp_value *v = dexp_code_run(&code);
        dsp_alloc_fail_count = 0;
        dsp_alloc_fail_skip = 0;
        EXPECT_EQ(v, nullptr) << skip;
        dexp_free(v);
    }
    // Puts the global registers back, so later tests do not see r3 as 3.
    std::copy(saved.begin(), saved.end(), fake::regs);
}

} // namespace
