// C expressions in command lines, on the generated program loaded with
// the load command: the pending error and its column, calls refused where
// the command allows none, and texts too long for the expression buffer.
#include <gtest/gtest.h>

#include <string>

#include "fuzz_mutate.h"
#include "cdb/cdb_parse.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "expr_fixture.h"

namespace {

using CdbCommands = CdbExprTest;

TEST_F(CdbCommands, MessagesAndColumnsOfCommandLines) {
    struct row {
        const char *line;
        const char *message; // null: accepted
        int column;
    } rows[] = {
        {"evaluate {count+}", "Premature end of C expression", 15},
        {"evaluate h {count;v}", "Syntax error near v", 18},
        {"evaluate {nosuch}", "Undeclared identifier nosuch", 10},
        {"evaluate {main()}", nullptr, 0},
        {"evaluate {count + main()}", nullptr, 0},
        {"break {main() > 1}", "Breakpoint expressions cannot contain function calls", 6},
        {"break {count > 1}", nullptr, 0},
        {"watch {add(1, 2)}", "Watch expressions cannot contain function calls", 6},
        {"watch {ip # 4}", nullptr, 0},
        {"type {main()}", "Type expressions cannot contain function calls", 5},
        {"type {ptp->y}", nullptr, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.line);
        cmd_set_error(nullptr);
        const cmd_action *a = cmd_dispatch(r.line);
        EXPECT_EQ(cdb_node_list_count(), 0);
        if (!r.message) {
            EXPECT_NE(a, nullptr) << (cmd_error_msg ? cmd_error_msg : "");
            continue;
        }
        EXPECT_EQ(a, nullptr);
        ASSERT_NE(cmd_error_msg, nullptr);
        EXPECT_STREQ(cmd_error_msg, r.message);
        EXPECT_EQ(cmd_tok->error_col, r.column);
    }
}

// Text longer than the expression buffer (from a watch window or any
// caller other than the command line, which is shorter) is refused whole.
TEST_F(CdbCommands, TooLongATextIsRefused) {
    std::string text = "{";
    while (text.size() < 300)
        text += "count+";
    text += "count}";
    cmd_set_error(nullptr);
    EXPECT_EQ(cdb_parse_expr(text.c_str()), nullptr);
    ASSERT_NE(cmd_error_msg, nullptr);
    EXPECT_STREQ(cmd_error_msg, "C expression too long");
    EXPECT_EQ(cdb_node_list_count(), 0);
}

// The end-to-end case cdb_expr loads committed files: they must be the
// generator's.
TEST(CdbExprEndToEnd, LoadFilesAreTheGenerators) {
    for (bool stub : {false, true}) {
        auto p = cprog::make(cprog::expr_e2e_options(stub));
        std::string name = std::string(DSP_SOURCE_DIR "/tests/e2e/cdb_expr") + (stub ? "_stub" : "") + ".cld";
        EXPECT_EQ(fuzz_read_file(name), cprog::build(p)) << "rewrite " << name
                                                                 << " with tests/cdb/make_e2e_files.cc";
    }
}

} // namespace
