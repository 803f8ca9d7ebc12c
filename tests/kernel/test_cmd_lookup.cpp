// Command lookup: every row by its name, its abbreviation and every
// prefix from the abbreviation's length on, the documented ties, and the
// results of dispatching comments, macro calls and unknown commands.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"

namespace {

// The row that a single word selects, or nullptr.
const cmd_row *row_of(const std::string &word) {
    // The tokeniser fills the shared record cmd_tok, whose tokens count from 1, and the lookup
    // then works on token 1 in place. A hit marks the token as kind 'c' and leaves the row's index
    // into cmd_table in its value, so the result must be read before the next line is tokenised.
    cmd_tokenize(word.c_str());
    if (!cmd_lookup(1)) return nullptr;
    EXPECT_EQ(cmd_tok->kinds[1], 'c');
    return cmd_table[cmd_tok->values[1].first];
}

TEST(CmdLookup, TableIsConsistent) {
    char msg[128];
    EXPECT_EQ(cmd_table_check(msg, sizeof msg), 0) << msg;
    // The count is written out, so adding or removing a row means changing this number too.
    EXPECT_EQ(cmd_table_count, 51);
    for (int i = 0; i < cmd_table_count; i++) {
        const cmd_row *r = cmd_table[i];
        EXPECT_STREQ(r->topic, strcmp(r->name, "asm") == 0 ? "assemble" : r->name);
    }
}

TEST(CmdLookup, EveryRowResolvesByNameAbbreviationAndCase) {
    for (int i = 0; i < cmd_table_count; i++) {
        const cmd_row *r = cmd_table[i];
        EXPECT_EQ(row_of(r->name), r) << r->name;
        EXPECT_EQ(row_of(r->abbrev), r) << r->abbrev;
        // The rows hold their names in one case only, so this shows that the lookup ignores the
        // case of what is typed.
        std::string upper = r->name;
        for (char &c : upper)
            c = static_cast<char>(toupper(c));
        EXPECT_EQ(row_of(upper), r) << upper;
    }
}

TEST(CmdLookup, PrefixesSelectTheFirstRowOfThatPrefix) {
    // The prefix is cut from row i but may belong to another row: "dis" cut from display selects
    // disassemble. The result is therefore compared with a separately worked out row, not with r.
    for (int i = 0; i < cmd_table_count; i++) {
        const cmd_row *r = cmd_table[i];
        std::string name = r->name;
        for (size_t n = strlen(r->abbrev); n <= name.size(); n++) {
            std::string prefix = name.substr(0, n);
            // Three passes give the expected row in order of priority: an exact name, then an
            // exact abbreviation, then the first row in table order whose name starts with the
            // prefix. The test on want makes an earlier pass win over a later one.
            const cmd_row *want = nullptr;
            for (int j = 0; j < cmd_table_count && !want; j++)
                if (prefix == cmd_table[j]->name) want = cmd_table[j];
            for (int j = 0; j < cmd_table_count && !want; j++)
                if (prefix == cmd_table[j]->abbrev) want = cmd_table[j];
            // The length check keeps a row out when the prefix is shorter than its abbreviation,
            // even if its name starts that way.
            for (int j = 0; j < cmd_table_count && !want; j++)
                if (prefix.size() >= strlen(cmd_table[j]->abbrev) &&
                    strncmp(cmd_table[j]->name, prefix.c_str(), prefix.size()) == 0)
                    want = cmd_table[j];
            EXPECT_EQ(row_of(prefix), want) << prefix;
        }
    }
}

TEST(CmdLookup, DocumentedTies) {
    struct tie {
        const char *word;
        const char *name; // nullptr: no command
    };
    // Besides the ties, the list holds words that select nothing: one longer than the name it
    // starts with, one that begins no command, and the empty word, which yields no token at all.
    static const tie ties[] = {
        {"d", "display"},    {"de", "device"},      {"di", "disassemble"}, {"dis", "disassemble"},
        {"disp", "display"}, {"res", "reset"},      {"un", "until"},       {"w", "wait"},
        {"wa", "wasm"},      {"wat", "watch"},      {"ws", "wsource"},     {"wso", "wsource"},
        {"wse", "wsession"}, {"DI", "disassemble"}, {"quitx", nullptr},    {"x", nullptr},
        {"", nullptr},
    };
    for (const tie &t : ties) {
        const cmd_row *r = row_of(t.word);
        if (t.name) {
            // This has to be an ASSERT, because the next check reads through r.
            ASSERT_NE(r, nullptr) << t.word;
            EXPECT_STREQ(r->name, t.name) << t.word;
        } else {
            EXPECT_EQ(r, nullptr) << t.word;
        }
    }
}

TEST(CmdLookup, DispatchOfCommentsMacrosAndUnknownCommands) {
    EXPECT_EQ(cmd_dispatch("; comment"), &cmd_action_nop);
    EXPECT_EQ(cmd_dispatch("   ;"), &cmd_action_nop);
    // A first word that is no command is taken as a macro name, even an empty quoted string; only
    // a further parameter makes the line fail.
    EXPECT_EQ(cmd_dispatch("mymacro"), &cmd_action_macro);
    EXPECT_EQ(cmd_dispatch("\"\""), &cmd_action_macro);
    EXPECT_EQ(cmd_dispatch("mymacro ; a note"), &cmd_action_macro);
    cmd_set_error(nullptr);
    EXPECT_EQ(cmd_dispatch("mymacro arg"), nullptr);
    EXPECT_STREQ(cmd_error_msg, "Too many parameters");
    // "mymacro" fills columns 0 to 6 and the blank column 7, so the surplus word starts at column
    // 8.
    EXPECT_EQ(cmd_tok->error_col, 8);
    // An empty line has no action, unlike a comment line, which gets the nop action.
    EXPECT_EQ(cmd_dispatch(""), nullptr);
}

} // namespace
