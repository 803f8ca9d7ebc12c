// The argument checkers on a fake device, from one table: for each line
// and checker the result, kind letter, values and message.
#include <gtest/gtest.h>

#include <string>

#include "kernel/dexp_fake_device.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_tokens.h"
#include "platform/headless.h"

namespace {

// One row holds a command line, the checker to call on it and the outcome to expect. A row that
// expects success uses kind and the values, and a row that expects refusal uses error, so the
// fields of the other half are just filled with 0 or nullptr.
struct arg_case {
    const char *line;
    int (*check)(int);
    // Token positions count from 1 and the command word is token 1, so 2 is the first argument.
    // The asm rows use 3 because the address sits at 2.
    int pos;
    int ok;
    char kind;          // checked when ok
    uint32_t first;     // checked when ok
    uint32_t second;    // checked when ok and nonzero
    // A refused row with nullptr here checks only that the checker refuses, not what it says.
    const char *error;  // checked when not ok and not null
    // Under 3 bare digits read as hex, so p:100..1ff starts at 0x100. Under 1 they read as
    // decimal: p:$100#16 covers 16 words and ends at 0x100 + 16 - 1 = 0x10f, and x0==1f is
    // refused. A $ or ` prefix fixes the base of one number whatever the radix.
    int radix = 3;      // default radix of the device
};

// The table stores plain int (*)(int) pointers, so a checker with a second parameter needs a
// wrapper that fixes it. This one fixes the keyword, which has to match whole: "label" is refused.
int c_keyword(int p) { return cmd_arg_keyword(p, "labels"); }
// The row for this wrapper types y:$20 with no dv1: prefix, as the device is given by the argument
// instead of the text.
int c_mem_addr_dev1(int p) { return cmd_arg_mem_addr_dev(p, 1); }
int c_pin_dev1(int p) { return cmd_arg_pin_dev(p, 1); }
// The limit is inclusive: $ff passes and $100 is refused as too large.
int c_int_max_ff(int p) { return cmd_arg_int_max(p, 0xff); }
int c_reg_attr_800(int p) { return cmd_arg_reg_attr(p, 0x800); }

// clang-format off
const arg_case cases[] = {
    {"x",            cmd_arg_present,      2, 0, 0,   0, 0, "Need more parameters"},
    {"x a",          cmd_arg_word,         2, 1, 'N', 0, 0, nullptr},
    {"x a",          cmd_expect_end,       2, 0, 0,   0, 0, "Too many parameters"},
    {"x",            cmd_expect_end,       2, 1, 'e', 0, 0, nullptr},
    {"x s",          cmd_arg_brk_action,   2, 1, 'A', 6, 0, nullptr},
    {"x I4",         cmd_arg_brk_action,   2, 1, 'A', 4, 0, nullptr},
    {"x rw",         cmd_arg_access,       2, 1, 'M', 1, 0, nullptr},
    {"x drw",        cmd_arg_dma_access,   2, 1, 'N', 1, 0, nullptr},
    {"x ==",         cmd_arg_relop,        2, 1, 'H', 1, 0, nullptr},
    {"x then",       cmd_arg_conj,         2, 1, 'O', 2, 0, nullptr},
    {"x rw",         cmd_arg_display_mode, 2, 1, 'd', 3, 0, nullptr},
    {"x u",          cmd_arg_radix,        2, 1, 'r', 4, 0, nullptr},
    {"x q",          cmd_arg_radix,        2, 0, 0,   0, 0, "Invalid parameter"},
    {"x h",          cmd_arg_radix_name,   2, 1, 'R', 3, 0, nullptr},
    {"x -rf",        cmd_arg_in_radix,     2, 1, 'r', 2, 0, nullptr},
    {"x -rs",        cmd_arg_in_radix,     2, 0, 0,   0, 0, "Invalid parameter"},
    {"x -rs",        cmd_arg_out_radix,    2, 1, 'r', 5, 0, nullptr},
    {"x -O",         cmd_arg_file_mode,    2, 1, 'o', 2, 0, nullptr},
    {"x m8",         cmd_arg_reset_mode,   2, 1, 'm', 8, 0, nullptr},
    {"x stderr",     cmd_arg_stream,       2, 1, 'h', 2, 0, nullptr},
    {"x pullup",     cmd_arg_pullup,       2, 1, 'u', 0, 0, nullptr},
    {"x labels",     c_keyword,            2, 1, 'j', 0, 0, nullptr},
    {"x label",      c_keyword,            2, 0, 0,   0, 0, "Invalid parameter"},
    {"x nn",         cmd_arg_cond_code,    2, 1, 'b', 16, 0, nullptr},
    {"x ya",         cmd_arg_bus,          2, 1, 'B', 2, 0, nullptr},
    {"x pcf",        cmd_arg_bus,          2, 0, 0,   0, 0, "Invalid parameter"},
    {"x $10+1",      cmd_arg_int,          2, 1, 'I', 17, 0, nullptr},
    {"x 1.5",        cmd_arg_int,          2, 0, 0,   0, 0, "Expression result must be integer"},
    {"x 1==1",       cmd_arg_int,          2, 0, 0,   0, 0, nullptr},
    {"x 1==1",       cmd_arg_expr_flagged, 2, 1, 'I', 1, 0, nullptr},
    {"x 5",          cmd_arg_expr_flagged, 2, 0, 0,   0, 0, nullptr},
    {"x 1 2",        cmd_arg_int,          2, 1, 'I', 1, 0, nullptr},
    {"x 1,2",        cmd_arg_int,          2, 0, 0,   0, 0, "Extra characters beyond expression"},
    {"x",            cmd_arg_int_any,      2, 0, 0,   0, 0, "Need more parameters"},
    {"x $ff",        c_int_max_ff,         2, 1, 'I', 0xff, 0, nullptr},
    {"x $100",       c_int_max_ff,         2, 0, 0,   0, 0, "Expression result too large"},
    {"x $ffff",      cmd_arg_address,      2, 1, 'I', 0xffff, 0, nullptr},
    {"x $10000",     cmd_arg_address,      2, 0, 0,   0, 0, "Expression result too large"},
    {"x 5",          cmd_arg_value,        2, 1, 'I', 5, 0, nullptr},
    {"x 0.5",        cmd_arg_value,        2, 1, 'F', 0, 0x4000, nullptr},
    {"x 3",          cmd_arg_count,        2, 1, 'i', 3, 0, nullptr},
    {"x `10",        cmd_arg_count,        2, 1, 'i', 10, 0, nullptr},
    {"x 0",          cmd_arg_count,        2, 0, 0,   0, 0, "Invalid parameter"},
    {"x -2",         cmd_arg_count,        2, 0, 0,   0, 0, "Invalid parameter"},
    {"x :3",         cmd_arg_colon_count,  2, 1, ':', 3, 0, nullptr},
    {"x :`10",       cmd_arg_colon_count,  2, 1, ':', 10, 0, nullptr},
    {"x :0",         cmd_arg_colon_count,  2, 0, 0,   0, 0, "Invalid parameter"},
    {"x :-1",        cmd_arg_colon_count,  2, 0, 0,   0, 0, "Invalid parameter"},
    {"x :$80000000", cmd_arg_colon_count,  2, 0, 0,   0, 0, "Invalid parameter"},
    {"x :$7fffffff", cmd_arg_colon_count,  2, 1, ':', 0x7fffffff, 0, nullptr},
    {"x 3",          cmd_arg_colon_count,  2, 0, 0,   0, 0, "Invalid parameter"},
    {"x",            cmd_arg_colon_count,  2, 0, 0,   0, 0, "Invalid parameter"},
    {"x #1",         cmd_arg_brk_number,   2, 1, '#', 1, 1, nullptr},
    {"x #`99",       cmd_arg_brk_number,   2, 1, '#', 99, 99, nullptr},
    {"x #0",         cmd_arg_brk_number,   2, 0, 0,   0, 0, "Range of Break Number is 1-99"},
    {"x #`100",      cmd_arg_brk_number,   2, 0, 0,   0, 0, "Range of Break Number is 1-99"},
    {"x 1",          cmd_arg_brk_number,   2, 0, 0,   0, 0, "Invalid parameter"},
    {"x #`255",      cmd_arg_watch_number, 2, 1, 'w', 255, 255, nullptr},
    {"x #`256",      cmd_arg_watch_number, 2, 0, 0,   0, 0, "Expression result too large"},
    {"x #0",         cmd_arg_watch_number, 2, 0, 0,   0, 0, "Range of Watch Number is 1-255"},
    {"x #2",         cmd_arg_frame,        2, 1, 'f', 2, 2, nullptr},
    {"x #-1",        cmd_arg_frame,        2, 0, 0,   0, 0, "Frame number must be positive"},
    {"x 2",          cmd_arg_frame,        2, 0, 0,   0, 0, "Invalid parameter"},
    {"x win3",       cmd_arg_window,       2, 1, 'W', 3, 0, nullptr},
    {"x win0",       cmd_arg_window,       2, 0, 0,   0, 0, nullptr},
    {"x winx",       cmd_arg_window,       2, 0, 0,   0, 0, nullptr},
    {"x dv31",       cmd_arg_device,       2, 1, 'n', 31, 0, nullptr},
    {"x dv32",       cmd_arg_device,       2, 0, 0,   0, 0, nullptr},
    {"x dv",         cmd_arg_device,       2, 0, 0,   0, 0, nullptr},
    {"x Dogwood-Q",  cmd_arg_dev_type,     2, 1, 't', 11, 0, nullptr},
    {"x dogwood-z",  cmd_arg_dev_type,     2, 0, 0,   0, 0, nullptr},
    {"x X",          cmd_arg_region,       2, 1, '|', 0, 0, nullptr},
    {"x q",          cmd_arg_region,       2, 0, 0,   0, 0, "Invalid parameter"},
    {"x x:$10",      cmd_arg_mem_addr,     2, 1, 'p', 0x10, 0, nullptr},
    {"x $10",        cmd_arg_mem_addr,     2, 0, 0,   0, 0, nullptr},
    {"x y:$20",      c_mem_addr_dev1,      2, 1, 'p', 0x20, 0, nullptr},
    {"x dv1:x:$10",  cmd_arg_mem_addr_any, 2, 1, 'p', 0x10, 0, nullptr},
    {"x dv5:x:$10",  cmd_arg_mem_addr_any, 2, 0, 0,   0, 0, nullptr},
    {"x dv99:x:0",   cmd_arg_mem_addr_any, 2, 0, 0,   0, 0, nullptr},
    {"x p:$100..$1ff", cmd_arg_mem_range,  2, 1, 'P', 0x100, 0x1ff, nullptr},
    {"x x:0..3",     cmd_arg_mem_range,    2, 1, 'P', 0, 3, nullptr},
    {"x p:100..1ff", cmd_arg_mem_range,    2, 1, 'P', 0x100, 0x1ff, nullptr},
    {"x p:$100#`16", cmd_arg_mem_range,    2, 1, 'X', 0x100, 0x10f, nullptr},
    {"x p:$100#16",  cmd_arg_mem_range,    2, 1, 'X', 0x100, 0x10f, nullptr, 1},
    {"x p:$100#0",   cmd_arg_mem_range,    2, 0, 0,   0, 0, "Invalid parameter"},
    {"x p:$100",     cmd_arg_mem_range,    2, 1, 'p', 0x100, 0, nullptr},
    {"x p:$1ff..$100", cmd_arg_mem_range,  2, 0, 0,   0, 0, "Range ends below its start"},
    {"x p:$ff00..$10010", cmd_arg_mem_range, 2, 0, 0, 0, 0, "Range ends below its start"},
    {"x p:$100..$100", cmd_arg_mem_range,  2, 1, 'P', 0x100, 0x100, nullptr},
    {"x $100..$200", cmd_arg_mem_range,    2, 0, 0,   0, 0, nullptr},
    {"x r0",         cmd_arg_reg,          2, 1, 'g', 0, 0, nullptr},
    {"x reg:PC",     cmd_arg_reg,          2, 1, 'g', 0, 0, nullptr},
    {"x r9",         cmd_arg_reg,          2, 0, 0,   0, 0, nullptr},
    {"x r0..r3",     cmd_arg_reg_range,    2, 1, 'G', 6, 0, nullptr},
    {"x r0..r9",     cmd_arg_reg_range,    2, 0, 0,   0, 0, nullptr},
    {"x a0",         cmd_arg_reg_plain,    2, 1, 'g', 0, 0, nullptr},
    {"x a",          cmd_arg_reg_plain,    2, 0, 0,   0, 0, nullptr},
    {"x wide",       cmd_arg_reg_plain,    2, 0, 0,   0, 0, nullptr},
    {"x r0",         c_reg_attr_800,       2, 1, 'g', 0, 0, nullptr},
    {"x r0",         cmd_arg_in_reg,       2, 1, 'g', 0, 0, nullptr},
    {"x r1",         cmd_arg_in_reg,       2, 0, 0,   0, 0, nullptr},
    {"x pc",         cmd_arg_out_reg,      2, 1, 'g', 0, 0, nullptr},
    {"x timer0",     cmd_arg_periph,       2, 1, 't', 0, 0, nullptr},
    {"x per:sap",    cmd_arg_periph,       2, 1, 't', 0, 0, nullptr},
    {"x sap",        cmd_arg_periph_io,    2, 1, 't', 0, 0, nullptr},
    {"x timer0",     cmd_arg_periph_io,    2, 0, 0,   0, 0, nullptr},
    {"x dsp",        cmd_arg_periph_all,   2, 1, 'v', 0, 0, nullptr},
    {"x port:PortA", cmd_arg_port,         2, 1, 'U', 0, 0, nullptr},
    {"x portb",      cmd_arg_port,         2, 0, 0,   0, 0, nullptr},
    {"x moda",       cmd_arg_pin,          2, 1, 's', 0, 0, nullptr},
    {"x pin:irqb",   c_pin_dev1,           2, 1, 's', 1, 0, nullptr},
    {"x dv1:irqb",   cmd_arg_pin,          2, 1, 's', 1, 0, nullptr},
    {"x irqa..irqb", cmd_arg_pin_range,    2, 1, 'S', 0, 1, nullptr},
    {"x sap",        cmd_arg_in_target,    2, 1, 't', 0, 0, nullptr},
    {"x x:$5#2",     cmd_arg_out_target,   2, 1, 'X', 5, 6, nullptr},
    {"x r0..r3",     cmd_arg_reg_or_mem,   2, 1, 'G', 6, 0, nullptr},
    {"x x0==1f",     cmd_arg_compare,      2, 1, 'Y', 0x1f, 0, nullptr},
    {"x x0==1f",     cmd_arg_compare,      2, 0, 0,   0, 0, nullptr, 1},
    {"x x0==$1f",    cmd_arg_compare,      2, 1, 'Y', 0x1f, 0, nullptr, 1},
    {"x a<5",        cmd_arg_compare,      2, 1, 'I', 0, 0, nullptr},
    {"x p:$10",      cmd_arg_compare,      2, 1, 'E', 0x10, 0, nullptr},
    {"x x0==r1",     cmd_arg_compare,      2, 1, 'I', 0, 0, nullptr},
    {"x t(x0==$10)", cmd_arg_trigger,      2, 1, 'a', 0x10, 0, nullptr},
    {"x t({3 > 1})", cmd_arg_trigger,      2, 1, 'D', 0, 0, nullptr},
    {"x t({f(1)})",  cmd_arg_trigger,      2, 0, 0,   0, 0, "Undeclared identifier f"},
    {"x t(x0",       cmd_arg_trigger,      2, 0, 0,   0, 0, nullptr},
    {"x {a}",        cmd_arg_brace,        2, 1, 'C', 0, 0, nullptr},
    {"x a",          cmd_arg_brace,        2, 0, 0,   0, 0, nullptr},
    {"x {f (2)}",    cmd_arg_c_expr_watch, 2, 0, 0,   0, 0, "Undeclared identifier f"},
    {"x {g(2)}",     cmd_arg_c_expr_type,  2, 0, 0,   0, 0, "Undeclared identifier g"},
    {"x {2*(1+2)}", cmd_arg_c_expr,       2, 1, 'C', 0, 0, nullptr},
    {"asm p:$10 nop", cmd_arg_asm,         3, 1, 'm', 0, 0, nullptr},
    {"asm p:$10 bogus r0", cmd_arg_asm,    3, 0, 0,   0, 0, "Unrecognized mnemonic"},
};
// clang-format on

class CmdArgs : public ::testing::Test {
  protected:
    // gtest runs this before each test, but the rows of a table share one fake device. Whatever
    // must not carry over from row to row has to be reset inside the loop.
    void SetUp() override
    {
        headless_install(false);
        fake::install();
    }
    // gtest calls this even when an ASSERT has ended the test body early, so the fake device does
    // not stay installed for the tests that follow.
    void TearDown() override { fake::uninstall(); }
};

// Each row goes through the same steps: set the radix, clear the message, tokenize, run the
// checker, then compare what it left in cmd_tok or cmd_error_msg. To cover a new checker, add a
// row, with a wrapper if its signature differs.
TEST_F(CmdArgs, CheckersFromTable)
{
    for (const arg_case &c : cases) {
        // Set for every row, not just the unusual ones, or the radix 1 of "p:$100#16" would still
        // hold for the rows after it.
        fake::st().radix = c.radix;
        // Many neighbouring rows expect the same text, such as "Invalid parameter". Without the
        // reset, a checker that refused silently would pass on the message left by an earlier row.
        cmd_set_error(nullptr);
        cmd_tokenize(c.line);
        cmd_tok->line = c.line;
        // The instruction at token 3 belongs to the address at token 2, so the address checker
        // runs first to fill in slot 2. Its own result is not tested here.
        if (c.check == cmd_arg_asm)
            cmd_arg_mem_addr(2);
        int got = c.check(c.pos);
        // Checkers return an int and any nonzero value counts as success, so both sides are
        // reduced to true or false before they are compared.
        EXPECT_EQ(got != 0, c.ok != 0) << c.line;
        // When the outcome itself was wrong, the line above has already reported it, and comparing
        // kinds and values would only add noise.
        if (c.ok && got) {
            EXPECT_EQ(cmd_tok->kinds[c.pos], c.kind) << c.line;
            // A zero means "not compared", so a row cannot demand a value of 0. The "x pullup"
            // row, for example, checks the kind letter alone.
            if (c.first) {
                EXPECT_EQ(cmd_tok->values[c.pos].first, c.first) << c.line;
            }
            // The two values are skipped independently: for x:0..3 the start 0 is not compared but
            // the end 3 is.
            if (c.second) {
                EXPECT_EQ(cmd_tok->values[c.pos].second, c.second) << c.line;
            }
        } else if (!c.ok && c.error) {
            // ASSERT returns from the test body, so a missing message skips all later rows, while
            // the EXPECT checks let the loop go on.
            ASSERT_NE(cmd_error_msg, nullptr) << c.line;
            EXPECT_STREQ(cmd_error_msg, c.error) << c.line;
        }
    }
}

// These arguments have inner parts: a device prefix, a count, a range end, a condition in
// parentheses. After a checker has worked on the parts, the token must again start where it did
// and read as it was typed.
TEST_F(CmdArgs, CheckersRestoreTheTokenTheyNarrow)
{
    const char *line = "x dv1:x:$10 p:$100#`16 r0..r3 t(x0==$10)";
    cmd_tokenize(line);
    // Slot 0 stays unused so that the indexes match the token positions 1 to 5.
    int offsets[6];
    for (int i = 1; i <= 5; i++)
        offsets[i] = cmd_tok->offsets[i];
    EXPECT_TRUE(cmd_arg_mem_addr_any(2));
    EXPECT_TRUE(cmd_arg_mem_range(3));
    EXPECT_TRUE(cmd_arg_reg_range(4));
    EXPECT_TRUE(cmd_arg_trigger(5));
    // Compared only after all four checkers have run, and for every token, so a checker that
    // shifts a neighbour's offset is caught too.
    for (int i = 1; i <= 5; i++)
        EXPECT_EQ(cmd_tok->offsets[i], offsets[i]);
    EXPECT_STREQ(tok_typed(2), "dv1:x:$10");
    EXPECT_STREQ(tok_typed(3), "p:$100#`16");
    EXPECT_STREQ(tok_typed(5), "t(x0==$10)");
    // The prefix dv1: is recorded with the value, while the current device must still be device 0
    // once the checkers are done.
    EXPECT_EQ(cmd_tok->values[2].dev, 1);
    EXPECT_EQ(cur_dev_state, dev_states[0]);
}

// Each operator must give its own relation code. A two-character operator has to be taken whole:
// a0<=5 must give rel_le, not rel_lt followed by a stray "=5". A single = and a double == are kept
// apart as well.
TEST_F(CmdArgs, ComparisonValuesAndRelations)
{
    struct rel_case {
        const char *text;
        int relation;
    };
    const rel_case rels[] = {{"x x0!=5", rel_ne}, {"x a0<=5", rel_le}, {"x a0<5", rel_lt},
                             {"x a0>=5", rel_ge}, {"x a0>5", rel_gt}, {"x a0==5", rel_eqeq},
                             {"x a0=5", rel_eq}};
    for (const rel_case &r : rels) {
        cmd_tokenize(r.text);
        ASSERT_TRUE(cmd_arg_compare(2)) << r.text;
        // 'Y' marks a register compared with a plain number. The table expects 'I' for other
        // comparisons, such as x0==r1.
        EXPECT_EQ(cmd_tok->kinds[2], 'Y') << r.text;
        EXPECT_EQ(cmd_tok->values[2].relation, r.relation) << r.text;
        EXPECT_EQ(cmd_tok->values[2].first, 5u) << r.text;
    }
}

// One typed token holding a list spreads over several slots, one for each number or range,
// starting at the position given.
TEST_F(CmdArgs, BreakpointNumberLists)
{
    cmd_tokenize("break #1,3,5..7 off");
    ASSERT_TRUE(cmd_arg_brk_numbers(2));
    // A single number is stored as a range of one, so 3 becomes {3, 3}, and only 5..7 has two
    // different ends.
    const uint32_t want[3][2] = {{1, 1}, {3, 3}, {5, 7}};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(cmd_tok->kinds[2 + i], '#');
        EXPECT_EQ(cmd_tok->values[2 + i].first, want[i][0]);
        EXPECT_EQ(cmd_tok->values[2 + i].second, want[i][1]);
    }
    // The slot after the last number gets 'e', the same letter the table expects from
    // cmd_expect_end at the end of a line.
    EXPECT_EQ(cmd_tok->kinds[5], 'e');
    // In turn: a range with three ends, no number at all, a trailing comma, a letter stuck to the
    // number, and a missing #.
    for (const char *bad : {"break #1..3..5", "break #", "break #1,", "break #1x", "break 1"}) {
        cmd_tokenize(bad);
        EXPECT_FALSE(cmd_arg_brk_numbers(2)) << bad;
        EXPECT_STREQ(cmd_error_msg, "Invalid parameter") << bad;
    }
    // More numbers than token slots are refused, never written past.
    std::string many = "b #1";
    // The first number plus 124 more makes 125. They are all 1, so this also shows that duplicates
    // are accepted.
    for (int i = 0; i < 124; i++)
        many += ",1";
    cmd_tokenize(many.c_str());
    EXPECT_TRUE(cmd_arg_brk_numbers(2));  // 125 numbers: slots 2 to 126
    EXPECT_EQ(cmd_tok->kinds[127], 'e');
    // The 126th number would take slot 127 and push the closing 'e' to 128, so the list is
    // refused, with a message of its own.
    many += ",1";
    cmd_tokenize(many.c_str());
    EXPECT_FALSE(cmd_arg_brk_numbers(2));
    EXPECT_STREQ(cmd_error_msg, "Too many breakpoint numbers in one list");
}

// A display list may mix memory ranges, registers and the word all in any number, but one bad item
// refuses the whole line, and so does an empty list.
TEST_F(CmdArgs, DisplayListsAndErrorColumns)
{
    cmd_tokenize("display x:0..$10 r0 all p:5");
    EXPECT_TRUE(cmd_args_display(2));
    cmd_tokenize("display x:0 nothing");
    EXPECT_FALSE(cmd_args_display(2));
    cmd_tokenize("display");
    EXPECT_FALSE(cmd_args_display(2));
    EXPECT_FALSE(cmd_args_reg_or_mem(2));
    // The column points where the evaluator stopped inside the token.
    cmd_tokenize("x 1+(2");
    EXPECT_FALSE(cmd_arg_int(2));
    EXPECT_STREQ(cmd_error_msg, "Missing ')' in expression");
    // The token starts at column 2, counted from 0, and "1+(2" is 4 characters long. The evaluator
    // reaches its end still wanting the parenthesis, so the column is 6, just past the last
    // character.
    EXPECT_EQ(cmd_tok->error_col, 2 + 4);
    cmd_tokenize("x");
    // Token 3 does not exist on a line of one word, so the column falls just past the end of the
    // text, at 1.
    EXPECT_FALSE(cmd_arg_present(3));
    EXPECT_EQ(cmd_tok->error_col, 1);
}

// These helpers work on strings alone, so a plain TEST without the fake device is enough.
TEST(CmdStrings, FindWordAndIndex)
{
    EXPECT_EQ(cmd_str_index("abc", 'c'), 2);
    EXPECT_EQ(cmd_str_index("abc", 'x'), -1);
    // The pc at 0 is passed over because an x follows it, and the search goes on to the separate
    // word at 4.
    EXPECT_EQ(cmd_str_find_word("pcx pc", "pc"), 4);
    // An underscore or a digit continues a word just as a letter does, so neither pc_a nor pc1
    // contains the word pc, while the + in x+pc ends the word before it.
    EXPECT_EQ(cmd_str_find_word("pc_a", "pc"), -1);
    EXPECT_EQ(cmd_str_find_word("pc1", "pc"), -1);
    EXPECT_EQ(cmd_str_find_word("x+pc", "pc"), 2);
    // Word boundaries do not apply to a search for punctuation: .. is found although letters touch
    // it on both sides. In x...y the leftmost match wins, even with a third dot behind it.
    EXPECT_EQ(cmd_str_find_word("a..b", ".."), 1);
    EXPECT_EQ(cmd_str_find_word("x...y", ".."), 1);
}

} // namespace
