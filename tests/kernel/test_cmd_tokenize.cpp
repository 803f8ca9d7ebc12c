// The tokeniser: separators, strings, comments, brace mode, the end
// marker, case, and lines that do not fit the token record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"

namespace {

// The record stays filled after the return, so a test may call this just to tokenise a line and
// then look at cmd_tok itself.
std::vector<std::string> tokens_of(const std::string &line) {
    EXPECT_EQ(cmd_tokenize_checked(line.c_str()), 1) << line;
    std::vector<std::string> out;
    for (int i = 1; i <= cmd_tok->count; i++)
        out.push_back(tok_typed(i));
    // The end marker sits one past the last token and is not included in count.
    EXPECT_EQ(cmd_tok->kinds[cmd_tok->count + 1], 'e') << line;
    return out;
}

using tv = std::vector<std::string>;

TEST(CmdTokenize, SplitsAsTheCommandLanguageDoes) {
    struct tok_case {
        const char *line;
        tv tokens;
    };
    // Blanks and semicolons inside braces do not split, and a backslash keeps a brace from closing
    // the group. A double quote inside braces hides the closing brace, so that token runs to the
    // end of the line. A string loses its quotes and ends at the closing one even without a blank
    // after it, while a quote in the middle of a word is an ordinary character. An empty string is
    // one empty token; an empty line has none.
    const tok_case cases[] = {
        {"  b 1 ; note", {"b", "1"}},
        {"\tdisplay\t x:0 ", {"display", "x:0"}},
        {"type {a; b}", {"type", "{a; b}"}},
        {"break t({x == 1})", {"break", "t({x == 1})"}},
        {"e {x=='}'} y", {"e", "{x=='}'}", "y"}},
        {"e {c=='\"'} x", {"e", "{c=='\"'} x"}},
        {"e {a\\} b} c", {"e", "{a\\} b}", "c"}},
        {"load \"my file\"", {"load", "my file"}},
        {"\"abc\"def", {"abc", "def"}},
        {"\"\"", {""}},
        {"log \"unclosed text", {"log", "unclosed text"}},
        {"a\"b c", {"a\"b", "c"}},
        {"", {}},
    };
    for (const tok_case &c : cases)
        EXPECT_EQ(tokens_of(c.line), c.tokens) << c.line;
}

TEST(CmdTokenize, CommentLineAndOffsets) {
    tokens_of("   ; just a note");
    // A comment that stands alone counts as a token with empty text, whereas one after a command
    // is dropped.
    ASSERT_EQ(cmd_tok->count, 1);
    EXPECT_EQ(cmd_tok->kinds[1], ';');
    EXPECT_STREQ(tok_work(1), "");
    tokens_of("Go  P:$100");
    // "Go" starts at 0 and, after two blanks, the address fills columns 4 to 9, so the end
    // marker's offset is 10.
    EXPECT_EQ(cmd_tok->offsets[1], 0);
    EXPECT_EQ(cmd_tok->offsets[2], 4);
    EXPECT_EQ(cmd_tok->offsets[3], 10); // the end of the line
    // The working copy is in lower case; the typed copy keeps the user's capitals.
    EXPECT_STREQ(tok_work(2), "p:$100");
    EXPECT_STREQ(tok_typed(2), "P:$100");
}

TEST(CmdTokenize, LongLinesAndTooManyTokensAreRefused) {
    std::string line(255, 'a');
    EXPECT_EQ(cmd_tokenize_checked(line.c_str()), 1);
    line += 'b';
    EXPECT_EQ(cmd_tokenize_checked(line.c_str()), 0);
    EXPECT_STREQ(cmd_error_msg, "Command line too long (255 characters at most)");
    EXPECT_EQ(cmd_dispatch(line.c_str()), nullptr);

    std::string many;
    // Each round adds two characters, so 126 tokens take 252 and the line stays within the 255
    // limit. The refusal below can then only come from the token count, and the token too many
    // starts at column 252.
    for (int i = 0; i < 126; i++)
        many += "a ";
    EXPECT_EQ(cmd_tokenize_checked(many.c_str()), 1);
    EXPECT_EQ(cmd_tok->count, 126);
    EXPECT_EQ(cmd_tok->kinds[127], 'e');
    many += "b";
    EXPECT_EQ(cmd_tokenize_checked(many.c_str()), 0);
    EXPECT_STREQ(cmd_error_msg, "Too many parameters (at most 126 tokens on a line)");
    EXPECT_EQ(cmd_tok->error_col, 252);
}

} // namespace
