// Value text: the register, memory and address texts in every format, the
// fixed-width floating text and the instruction line of a device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/dexp.h"
#include "kernel/dev_access.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/value_text.h"
#include "platform/headless.h"

namespace {

constexpr uint32_t F_sim = 0x14000008;  // every simulator type
// The low bits give the word count (1, 2 or 4 for one, two or three words) and the high bits a
// width. With F_sim, A16 prints 0x1234 as $1234, A8 prints 7 as $07 and A24 prints 0x12 as
// $000012.
constexpr uint32_t A16 = 0x10000001, A24 = 0x4000001, A8 = 0x40000001, A3w = 0x4, A2w = 0x2;

// Words go in lowest first: 0x5678 then 0x1234 with A2w gives $12345678. Returning out copies the
// text into a std::string before the local buffer goes away.
std::string reg_text(uint32_t F, uint32_t A, uint32_t w0, uint32_t w1, uint32_t w2, int fmt)
{
    uint32_t w[3] = {w0, w1, w2};
    char out[dbg_value_text_max];
    vt_format_reg(F, A, w, fmt, out, sizeof out);
    return out;
}

// Gives the text of a memory value as the screen shows it. One-word rows pass 0 for w1.
std::string mem_text(uint32_t F, uint32_t V, uint32_t w0, uint32_t w1, int fmt)
{
    uint32_t w[2] = {w0, w1};
    char out[dbg_value_text_max];
    vt_format_mem(F, V, w, fmt, nullptr, out, sizeof out);
    return out;
}

// Takes the same words as mem_text but goes through the formatter for files, so one table row can
// check both texts.
std::string file_text(uint32_t F, uint32_t V, uint32_t w0, uint32_t w1, int fmt)
{
    uint32_t w[2] = {w0, w1};
    char out[dbg_value_text_max];
    vt_format_mem_word(F, V, w, fmt, out, sizeof out);
    return out;
}

// One row of the register table. The words are lowest first, and text is matched whole, so its
// padding zeros and the blank in place of a plus sign count.
struct reg_case {
    uint32_t F, A, w0, w1, w2;
    int fmt;
    const char *text;
};

// The same words give different texts as F and A change. With three 24-bit words, 0x345678, 0x12
// and 0xff join as ff, 000012 and 345678 into $ff000012345678. In fractions the sign bit counts:
// 0xc00000 below an extension of 0xff is -0.5, while 0x4000 in 16 bits is 0x4000 / 0x8000 = 0.5.
TEST(ValueText, RegisterTexts)
{
    static constexpr reg_case cases[] = {
        // hexadecimal, by width first, then word count and type flags
        {F_sim, A16, 0x1234, 0, 0, fmt_hex, "$1234"},
        {F_sim, A8, 0x7, 0, 0, fmt_hex, "$07"},
        {F_sim, 0x80000001, 0xa, 0, 0, fmt_hex, "$a"},
        {F_sim, A24, 0x12, 0, 0, fmt_hex, "$000012"},
        {F_sim, 0x1, 0x12, 0, 0, fmt_none, "$0012"},
        {0x4000000, 0x1, 0x12, 0, 0, fmt_hex, "$000012"},
        {0x4000000, 0x2000001, 0x12, 0, 0, fmt_hex, "$00000012"},
        {0x4000000, 0x2002001, 0x12, 0, 0, fmt_hex, "$000012"},
        {F_sim, A2w, 0x5678, 0x1234, 0, fmt_hex, "$12345678"},
        {0x4000000, A2w, 0x5678, 0x1234, 0, fmt_hex, "$001234005678"},
        {0x1000, A2w, 0x345678, 0x12, 0, fmt_hex, "$12345678"},
        {F_sim, A3w, 0x5678, 0x1234, 0, fmt_hex, "$0012345678"},
        {0x4000000, A3w, 0x345678, 0x12, 0xff, fmt_hex, "$ff000012345678"},
        {0x1000000, A3w, 0x5678, 0x1234, 0x3, fmt_hex, "$312345678"},
        // decimal: printed as read, no sign extension
        {F_sim, A16, 0xffff, 0, 0, fmt_decimal, "65535"},
        {F_sim, A16, 0x12, 0, 0, fmt_unsigned, "00018"},
        {F_sim, A8, 0x5, 0, 0, fmt_decimal, "005"},
        {F_sim, 0x1, 0x12, 0, 0, fmt_decimal, "00018"},
        {0x4000000, 0x1, 0x12, 0, 0, fmt_decimal, "000018"},
        {0x4000000, 0x2000001, 0x12, 0, 0, fmt_unsigned, "00000000018"},
        // the register pairs x and y (two words, width flag 0x2000000): both words
        {F_sim, 0x2001002, 0x5678, 0x1234, 0, fmt_decimal, "000000305419896"},
        {F_sim, 0x2001002, 0x5678, 0x1234, 0, fmt_unsigned, "000000305419896"},
        // fractional
        {F_sim, 0x1, 0x4000, 0, 0, fmt_fraction, " 0.50000"},
        {0x4000000, A16, 0x4000, 0, 0, fmt_fraction, " 0.500"},
        {0x4000000, A24, 0x400000, 0, 0, fmt_fraction, " 0.5000000"},
        {F_sim, A3w, 0, 0x4000, 0, fmt_fraction, " 0.5000000000"},
        {0x4000000, A3w, 0, 0xc00000, 0xff, fmt_fraction, "-0.500000000000000"},
    };
    // EXPECT lets the later rows run after a mismatch. The hex setting stays on for the whole
    // message, so fmt is printed in hexadecimal too.
    for (const reg_case &c : cases)
        EXPECT_EQ(reg_text(c.F, c.A, c.w0, c.w1, c.w2, c.fmt), c.text)
            << std::hex << "F " << c.F << " A " << c.A << " fmt " << c.fmt;
}

// A value wider than one word prints as a high part followed by exactly nine low digits. The high
// part is padded to eight digits for three 24-bit words (17 in all) and to six for 16-bit words
// (15 in all).
TEST(ValueText, MultiWordDecimalSplitsAtNineDigits)
{
    // 0x12:345678 as two 24-bit words = 305419896
    EXPECT_EQ(reg_text(0x4000000, A3w, 0x345678, 0x12, 0, fmt_decimal), "00000000305419896");
    // The same number from 16-bit words: 0x1234 * 65536 + 0x5678 = 305419896, whose high part is
    // zero and prints as 000000.
    EXPECT_EQ(reg_text(F_sim, A3w, 0x5678, 0x1234, 0, fmt_decimal), "000000305419896");
    // 2^40 = 1099511627776: the high part 1099, the low nine digits 511627776
    EXPECT_EQ(reg_text(0x4000000, A3w, 0, 0x10000, 0, fmt_unsigned), "00001099511627776");
}

// One set of words with two expected texts, since the screen and a file can show the same memory
// differently.
struct mem_case {
    uint32_t F, V, w0, w1;
    int fmt;
    const char *screen;
    const char *file;
};

// Memory decimals are signed, unlike the register texts: 0xffff is -0001 here and 65535 there. A
// single word in hexadecimal loses its $ in a file, and fmt_none means hexadecimal on screen but
// binary in a file. A pair keeps the $ in both, but the file can pad each word wider: with F_sim,
// 0x1234 and 0x5678 give $12345678 on screen and $001234005678 in a file.
TEST(ValueText, MemoryTextsOnScreenAndInFiles)
{
    static constexpr mem_case cases[] = {
        {F_sim, A16, 0xffff, 0, fmt_decimal, "-0001", "-0001"},
        {F_sim, A16, 0x1234, 0, fmt_hex, "$1234", "1234"},
        {F_sim, A16, 0x1234, 0, fmt_none, "$1234", "0001001000110100"},
        {F_sim, A16, 0xfffe, 0, fmt_unsigned, "65534", "65534"},
        {F_sim, A16, 0x4000, 0, fmt_fraction, " 0.5000000", " 0.5000000"},
        {F_sim, A24, 0x800000, 0, fmt_decimal, "-8388608", "-8388608"},
        {F_sim, A24, 0xabcdef, 0, fmt_hex, "$abcdef", "abcdef"},
        {0x4000000, A24, 0xabcdef, 0, fmt_none, "$abcdef", "101010111100110111101111"},
        {0x4000000, 0x2000001, 0xffffffff, 0, fmt_decimal, "         -1", "-000001"},
        {F_sim, 0x2000002, 0x5678, 0x1234, fmt_hex, "$12345678", "$001234005678"},
        {0x4000000, 0x2000002, 0x5678, 0x1234, fmt_hex, "$001234005678", "$001234005678"},
        {0, 0x2000002, 0x5678, 0x1234, fmt_hex, "$001234005678", "$0000123400005678"},
    };
    // Both formatters get identical input, and each failure message names the row, so a mismatch
    // shows which of the two texts went wrong.
    for (const mem_case &c : cases) {
        EXPECT_EQ(mem_text(c.F, c.V, c.w0, c.w1, c.fmt), c.screen)
            << std::hex << "F " << c.F << " V " << c.V << " fmt " << c.fmt;
        EXPECT_EQ(file_text(c.F, c.V, c.w0, c.w1, c.fmt), c.file)
            << std::hex << "F " << c.F << " V " << c.V << " fmt " << c.fmt;
    }
}

// A pair of 32-bit words in binary needs 64 digits and a terminator, 65 bytes. With less room the
// result is an empty string, not a cut one.
TEST(ValueText, FileTextNeedsRoomForBinaryPairs)
{
    uint32_t w[2] = {1, 2};
    // Seven x's and the terminator fill the buffer, so the empty result below proves that the
    // formatter wrote to it and did not just leave it alone.
    char small[8] = "xxxxxxx";
    vt_format_mem_word(0x2000000, 0x2000002, w, fmt_none, small, sizeof small);
    EXPECT_STREQ(small, "");
    char out[dbg_value_text_max];
    vt_format_mem_word(0x2000000, 0x2000002, w, fmt_none, out, sizeof out);
    // Two words of 32 digits each, with no separator between them.
    EXPECT_EQ(strlen(out), 64u);
}

// F sets the least number of digits: four for F_sim, six for 0x200 and eight for 0. Shorter
// addresses are padded with zeros.
TEST(ValueText, Addresses)
{
    char out[16];
    vt_format_addr(F_sim, 0x12, out, sizeof out);
    EXPECT_STREQ(out, "0012");
    // Four digits is a minimum, not a limit: a 17-bit address grows to five.
    vt_format_addr(F_sim, 0x1ffff, out, sizeof out);
    EXPECT_STREQ(out, "1ffff");
    // Here the address is cut to 16 bits instead: 0x1ffff & 0xffff = 0xffff.
    vt_format_addr(0x800, 0x1ffff, out, sizeof out);
    EXPECT_STREQ(out, "ffff");
    vt_format_addr(0x200, 0x12, out, sizeof out);
    EXPECT_STREQ(out, "000012");
    vt_format_addr(0, 0x12, out, sizeof out);
    EXPECT_STREQ(out, "00000012");
}

// The width in the format decides how many digits a finite number gets, and the sign and exponent
// use up part of it. At 14 characters 1.0 has eight decimals, while -0.0 has seven because the
// minus sign takes one place.
TEST(ValueText, FixedWidthDoubles)
{
    EXPECT_STREQ(dbg_fmt_double("%14.14s", 1.0), "1.00000000e+00");
    EXPECT_STREQ(dbg_fmt_double("%14.14s", 0.0), "0.00000000e+00");
    EXPECT_STREQ(dbg_fmt_double("%14.14s", -0.0), "-0.0000000e+00");
    EXPECT_STREQ(dbg_fmt_double("%12.12s", -0.25), "-2.50000e-01");
    EXPECT_STREQ(dbg_fmt_double("%12.12s", -2.5e-7), "-2.49999e-07");  // cut, not rounded
    // A three-digit exponent takes one more character, so eight decimals need a width of 15 here.
    EXPECT_STREQ(dbg_fmt_double("%15.15s", 1e100), "1.00000000e+100");
    EXPECT_STREQ(dbg_fmt_double("%25.25s", 0.0), "0.0000000000000000000e+00");
    // Infinities and NaN come back as bare words, not padded to the requested width.
    EXPECT_STREQ(dbg_fmt_double("%14.14s", 1.0 / 0.0), "Inf");
    EXPECT_STREQ(dbg_fmt_double("%14.14s", -1.0 / 0.0), "-Inf");
    EXPECT_STREQ(dbg_fmt_double("%14.14s", __builtin_nan("")), "NaN");
    // Checks the length alone: a finite value fills the width exactly.
    EXPECT_EQ(strlen(dbg_fmt_double("%22.22s", 3.25)), 22u);
}

// An expression value as evaluate (labels) and the watch list show it,
// filled from the evaluator's record the way both commands fill it.
struct value_case {
    uint32_t F;
    // The value's words, lowest first, then the flags that tell how many of them count and whether
    // the value is floating.
    uint32_t low, mid, ext, flags;
    // One of the fmt_ values, or all (-1) for several parts in one text.
    int radix;
    bool labels;
    const char *text;
};

constexpr uint32_t F24 = 0x4000000;  // 24-bit data words
// The low bits again give the word count. flt3 has 0x200 where the others have 0x100, and its rows
// show the words made from fval, not those in the table.
constexpr uint32_t one = 0x101, two = 0x102, three = 0x104, flt3 = 0x204;
// Short names keep the table rows narrow. They are visible to the end of the namespace, so a local
// variable of the same name hides them.
constexpr int all = -1, b = fmt_none, d = fmt_decimal, f = fmt_fraction, h = fmt_hex,
              u = fmt_unsigned;

// With all, a one-word value shows Hex, Uns, Fract and Bin, while two and three 16- or 24-bit
// words show Hex, Dec and Fract. Asking for unsigned on those longer values gives the Dec part.
// Fractions have the point below the sign bit of the middle word: 0x123456789a / 2^31 =
// 36.40888889, and 0xffff in one word is -1 / 2^15 = -3.051758e-05.
TEST(ValueText, ExpressionValueTexts)
{
    static constexpr value_case cases[] = {
        // 16-bit words: $ffff, $12345678, $123456789a
        {F_sim, 0xffff, 0, 0, one, all, true,
         " Hex:ffff Uns:65535 Fract:-3.051758e-05 Bin:1111111111111111"},
        {F_sim, 0xffff, 0, 0, one, b, true, " Bin:1111111111111111"},
        {F_sim, 0xffff, 0, 0, one, d, true, " Dec:-0001"},
        {F_sim, 0xffff, 0, 0, one, f, true, " Fract:-3.051758e-05"},
        {F_sim, 0xffff, 0, 0, one, h, true, " Hex:ffff"},
        {F_sim, 0xffff, 0, 0, one, u, true, " Uns:65535"},
        {F_sim, 0x5678, 0x1234, 0, two, all, true,
         " Hex:12345678 Dec:000000305419896 Fract: 0.1422222219"},
        {F_sim, 0x5678, 0x1234, 0, two, b, true, " Bin:00010010001101000101011001111000"},
        {F_sim, 0x5678, 0x1234, 0, two, d, true, " Dec:000000305419896"},
        {F_sim, 0x5678, 0x1234, 0, two, f, true, " Fract: 0.1422222219"},
        {F_sim, 0x5678, 0x1234, 0, two, h, true, " Hex:12345678"},
        {F_sim, 0x5678, 0x1234, 0, two, u, true, " Dec:000000305419896"},
        {F_sim, 0x789a, 0x3456, 0x12, three, all, true,
         " Hex:123456789a Dec:000078187493530 Fract:  36.40888889"},
        {F_sim, 0x789a, 0x3456, 0x12, three, b, true,
         " Bin:0001001000110100010101100111100010011010"},
        {F_sim, 0x789a, 0x3456, 0x12, three, d, true, " Dec:000078187493530"},
        {F_sim, 0x789a, 0x3456, 0x12, three, f, true, " Fract:  36.40888889"},
        {F_sim, 0x789a, 0x3456, 0x12, three, h, true, " Hex:123456789a"},
        {F_sim, 0x789a, 0x3456, 0x12, three, u, true, " Dec:000078187493530"},
        // 24-bit words: $ffffff, $123456789abc, $12123456789abc
        {F24, 0xffffff, 0, 0, one, all, true,
         " Hex:ffffff Uns:16777215 Fract:-1.192093e-07 Bin:111111111111111111111111"},
        {F24, 0xffffff, 0, 0, one, b, true, " Bin:111111111111111111111111"},
        {F24, 0xffffff, 0, 0, one, d, true, " Dec:-0001"},
        {F24, 0xffffff, 0, 0, one, f, true, " Fract:-1.192093e-07"},
        {F24, 0xffffff, 0, 0, one, h, true, " Hex:ffffff"},
        {F24, 0xffffff, 0, 0, one, u, true, " Uns:16777215"},
        {F24, 0x789abc, 0x123456, 0, two, all, true,
         " Hex:123456789abc Dec:020015998343868 Fract: 0.1422222222"},
        {F24, 0x789abc, 0x123456, 0, two, b, true,
         " Bin:000100100011010001010110011110001001101010111100"},
        {F24, 0x789abc, 0x123456, 0, two, d, true, " Dec:020015998343868"},
        {F24, 0x789abc, 0x123456, 0, two, f, true, " Fract: 0.1422222222"},
        {F24, 0x789abc, 0x123456, 0, two, h, true, " Hex:123456789abc"},
        {F24, 0x789abc, 0x123456, 0, two, u, true, " Dec:020015998343868"},
        {F24, 0x789abc, 0x123456, 0x12, three, all, true,
         " Hex:12123456789abc Dec:5086565579135676 Fract:  36.14222222"},
        {F24, 0x789abc, 0x123456, 0x12, three, b, true,
         " Bin:00010010000100100011010001010110011110001001101010111100"},
        {F24, 0x789abc, 0x123456, 0x12, three, d, true, " Dec:5086565579135676"},
        {F24, 0x789abc, 0x123456, 0x12, three, f, true, " Fract:  36.14222222"},
        {F24, 0x789abc, 0x123456, 0x12, three, h, true, " Hex:12123456789abc"},
        {F24, 0x789abc, 0x123456, 0x12, three, u, true, " Dec:5086565579135676"},
        // The signed decimal part follows the width of a memory word.
        {F_sim, 0x800000, 0, 0, 0x4000101, d, true, " Dec:-8388608"},
        {F_sim, 0x800000, 0, 0, 0x2000101, d, true, " Dec:8388608"},
        // A 24-bit program word on a type with 16-bit data words.
        {F_sim, 0x123456, 0, 0, 0x4000101, b, true, " Bin:000100100011010001010110"},
        {F_sim, 0x9, 0, 0, 0x4000101, b, true, " Bin:0000000000001001"},
        // A floating value shows its target words.
        {F_sim, 0, 0, 0, flt3, h, true, " Hex:0040000000"},
        {F24, 0, 0, 0, flt3, h, true, " Hex:00400000000000"},
        // 32-bit words: no decimal split; the words in hexadecimal instead.
        {0, 0x5678, 0x1234, 0, two, d, true, " Hex:0000123400005678"},
        {0, 0x5678, 0x1234, 0, two, all, true,
         " Hex:0000123400005678 Float:2.1699816012540548704e-06"},
        // The watch list: no labels, "$" before the hexadecimal part.
        {F_sim, 0x5678, 0x1234, 0, two, h, false, "$12345678"},
        {F_sim, 0x789a, 0x3456, 0x12, three, d, false, "000078187493530"},
        {F_sim, 0xffff, 0, 0, one, d, false, "-0001"},
        {F_sim, 0xffff, 0, 0, one, f, false, "-3.051758e-05"},
        {F_sim, 0x5, 0, 0, one, b, false, "0000000000000101"},
        {F_sim, 0, 0, 0, flt3, h, false, "$0040000000"},
    };
    for (const value_case &c : cases) {
        // Starts from an all-zero record, so nothing from the previous row can leak into this one.
        dexp_value v{};
        v.low = c.low;
        v.mid = c.mid;
        v.ext = c.ext;
        v.flags = c.flags;
        v.fval = 0.5;  // the floating rows: 0.5
        // Comes after the fields are set and before the text is made. The flt3 rows pass zero
        // words, so the 4000 in $0040000000 has to come from fval: 0.5 is 0x4000 in a 16-bit
        // fraction.
        dexp_fill_value(c.F, &v);
        char out[200];
        vt_format_value(c.F, &v, c.radix, c.labels, out, sizeof out);
        // The words are printed highest first, as the value reads. The radix goes back to decimal
        // because all would show as ffffffff in hexadecimal.
        EXPECT_EQ(std::string(out), c.text)
            << std::hex << "F " << c.F << " words " << c.ext << ":" << c.mid << ":" << c.low
            << std::dec << " radix " << c.radix;
    }
}

// Runs the texts that depend on a device against a real one. Device 0 must be created before it is
// selected, and selected before line or dbg_fmt_reg is used, since those calls take no device
// number.
struct DeviceText : ::testing::Test {
    void SetUp() override
    {
        headless_install(false);
        ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
        ASSERT_GE(dev_select(0), 0);
    }
    // Frees number 0, so that the next test can create its device there again.
    void TearDown() override { dev_delete(0); }
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
    // after a failed write.
    void put(uint32_t addr, uint32_t w) { ASSERT_TRUE(dev_mem_write(0, space_p, addr, &w)); }
    // Gives the text of the instruction that starts at addr, which may take in the word after it
    // as well.
    std::string line(uint32_t addr)
    {
        char out[dbg_line_text_max];
        dbg_disasm_line(space_p, addr, out, sizeof out, 0);
        return out;
    }
};

// The words at 0x100 and 0x101 make one instruction, with the second word as the jump target. The
// one-word nop leaves the second word's column blank, so the = signs line up.
TEST_F(DeviceText, InstructionLines)
{
    put(0x100, 0x0af080);
    put(0x101, 0x001234);
    put(0x102, 0x000000);
    // The local names two and one hide the flag constants of the same names above.
    std::string two = line(0x100);
    // rfind with position 0 can match only at the start, so this tests that the line begins with
    // p.
    EXPECT_EQ(two.rfind("p", 0), 0u) << two;
    EXPECT_NE(two.find(":$0100 0af080 001234 = jmp >$1234"), std::string::npos) << two;
    std::string one = line(0x102);
    EXPECT_NE(one.find(":$0102 000000        = nop"), std::string::npos) << one;
}

// The register is looked up by name, so the test does not depend on its group and number. The
// three words are lowest first: 0x5678, 0x1234 and an extension of 0 read as 00, 1234 and 5678.
TEST_F(DeviceText, RegisterTextOfTheCurrentDevice)
{
    int group, reg;
    ASSERT_TRUE(dev_reg_find(0, "a", &group, &reg));
    uint32_t v[3] = {0x5678, 0x1234, 0};
    ASSERT_TRUE(dev_reg_write(0, group, reg, v));
    char out[dbg_value_text_max];
    ASSERT_EQ(dbg_fmt_reg(group, reg, fmt_hex, out, sizeof out), 1);
    EXPECT_STREQ(out, "$0012345678");
    // A register number that does not exist gives 0 and leaves an error in the transcript, which
    // the loop below looks for.
    EXPECT_EQ(dbg_fmt_reg(group, 9999, fmt_hex, out, sizeof out), 0);
    bool reported = false;
    // Searches every line, so other messages before or after the error do not matter.
    for (const std::string &l : headless_transcript())
        reported |= l.find("Error reading register") != std::string::npos;
    EXPECT_TRUE(reported);
}

} // namespace
