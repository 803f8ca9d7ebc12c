// Message routing, target parameters, register and space names, and the
// wrapped output of the C debugger, as the session transcript shows them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cdb/cdb_util.h"
#include "cdb_fixture.h"
#include "kernel/interp_link.h"
#include "kernel/cmd_neighbours.h"
#include "kernel/cmd_tokens.h"

namespace {

using CdbServices = CdbTest;

TEST_F(CdbServices, MessagesAndTheQuietFlag) {
    cmd_set_error(nullptr);
    cdb_set_quiet(1);
    cdb_set_error("undeclared identifier x");
    cdb_error("attempt to divide by 0");
    cdb_internal_error("cdbutil", 12);
    EXPECT_EQ(cmd_error_msg, nullptr);
    EXPECT_TRUE(headless_transcript().empty());

    cdb_set_quiet(0);
    cdb_set_errorf("undeclared identifier %s", "x");
    ASSERT_NE(cmd_error_msg, nullptr);
    EXPECT_STREQ(cmd_error_msg, "Undeclared identifier x");
    EXPECT_TRUE(headless_transcript().empty()); // a pending error, not a session line
    cdb_set_error("`x' is not a member");
    EXPECT_STREQ(cmd_error_msg, "`x' is not a member");

    cdb_error("attempt to divide by 0");
    EXPECT_EQ(last_line(), "{C error: attempt to divide by 0}");
    EXPECT_STREQ(gui_last_error, "C error: attempt to divide by 0");
    cdb_internal_error(cdb_module_eval, 315);
    EXPECT_EQ(last_line(), "{C error: internal error, please report (file cdbeval, line 315)}");
    cdb_warning("subtracting pointers to incompatible types");
    cdb_error(nullptr);
    cdb_internal_error(nullptr, 1);
    EXPECT_EQ(headless_transcript().size(), 2u);
}

// A command's C expression leaves its message as the command's pending
// error, capitalised.
TEST_F(CdbServices, PendingErrorOfACommand) {
    cmd_run_line(0, "break {f(1)}");
    ASSERT_NE(cmd_error_msg, nullptr);
    EXPECT_STREQ(cmd_error_msg, "Undeclared identifier f");
}

// Messages are cut at 255 characters; a wrapped line that cannot hold its
// indent and prefix is cut at the width and still makes progress.
TEST_F(CdbServices, LongNamesAreCut) {
    std::string name(300, 'n');
    cdb_set_errorf("undeclared identifier %s", name.c_str());
    ASSERT_NE(cmd_error_msg, nullptr);
    EXPECT_EQ(strlen(cmd_error_msg), 255u);
    EXPECT_EQ(std::string(cmd_error_msg).substr(0, 23), "Undeclared identifier n");

    cdb_errorf("unknown member %s", name.c_str());
    EXPECT_EQ(strlen(gui_last_error), 255u);
    EXPECT_EQ(std::string(gui_last_error).substr(0, 24), "C error: unknown member ");
    cdb_error(name.c_str());
    EXPECT_EQ(strlen(cdb_message), 255u);

    headless_clear();
    cdb_print_wrapped("a b", name.c_str(), name.c_str(), 300, 0);
    const auto &t = headless_transcript();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0], name.substr(0, 79) + "a");
    EXPECT_EQ(t[1], name.substr(0, 79) + "b");
}

TEST_F(CdbServices, TargetParametersFollowTheDevice) {
    EXPECT_EQ(cdb_params.core_id, 714);
    EXPECT_EQ(cdb_params.word_bits, 16u);
    use_core(712);
    EXPECT_EQ(cdb_params.word_bits, 24u);
    EXPECT_EQ(cdb_params.addr_mask, 0xffffffu);
    EXPECT_TRUE(cdb_core_split_float());

    struct row {
        uint32_t id, w, e, addr_mask;
        int32_t group;
    } rows[] = {
        {709, 24, 8, 0xffff, cdb_group_split_float},
        {710, 32, 32, 0xffffffff, cdb_group_one_word},
        {711, 16, 8, 0xffff, cdb_group_joined},
        {713, 16, 4, 0xffff, cdb_group_joined},
        {715, 16, 8, 0xffffffff, cdb_group_joined},
        {716, 16, 4, 0xffffff, cdb_group_one_word},
    };
    for (const row &r : rows) {
        use_core(r.id);
        EXPECT_EQ(cdb_params.core_id, int32_t(r.id));
        EXPECT_EQ(cdb_params.word_bits, r.w) << r.id;
        EXPECT_EQ(cdb_params.ext_bits, r.e) << r.id;
        EXPECT_EQ(cdb_params.addr_mask, r.addr_mask) << r.id;
        EXPECT_EQ(cdb_params.group, r.group) << r.id;
    }

    // A parse refreshes them too: back on the device's own type.
    cur_dev_type = saved_type;
    cdb_free_tree(cdb_parse_expr("{x}"));
    EXPECT_EQ(cdb_params.word_bits, 16u);

    headless_clear();
    use_core(700);
    EXPECT_EQ(cdb_params.core_id, 700);
    EXPECT_EQ(cdb_params.word_bits, 16u);
    EXPECT_EQ(last_line().rfind("{C error: internal error, please report (file cdbutil, line ", 0), 0u);
    headless_clear();
    EXPECT_EQ(cdb_register_name(cdb_t_int, 0), nullptr);
    EXPECT_EQ(last_line().rfind("{C error: internal error", 0), 0u);
}

TEST_F(CdbServices, RegisterNames) {
    struct row {
        uint32_t core;
        cdb_type type;
        int32_t number;
        const char *name; // null: no such register
    } rows[] = {
        {714, cdb_t_int, 2, "x0"},
        {714, cdb_t_long, 0, "a"},
        {714, cdb_t_float, 4, "y"},
        {714, 0x14, 0, "a1"}, // a pointer takes the first table
        {714, cdb_t_int, 21, "n7"},
        {714, cdb_t_int, 22, nullptr},
        {714, cdb_t_int, -1, nullptr},
        {709, cdb_t_ulong, 13, "r7"},
        {712, cdb_t_char, 1, "b1"},
        {711, cdb_t_long, 2, "x"},
        {711, cdb_t_int, 9, "r3"},
        {711, cdb_t_int, 10, nullptr},
        {713, cdb_t_double, 2, "x"},
        {713, cdb_t_int, 3, "y0"},
        {716, cdb_t_long, 8, "r3"},
        {716, cdb_t_int, 9, nullptr},
        {710, cdb_t_double, 7, "d2.d"},
        {710, cdb_t_float, 23, "d7.s"},
        {710, cdb_t_double, 24, nullptr},
        {710, cdb_t_int, 25, "r1"},
        {710, cdb_t_long, 5, "d1.h"},
        {710, cdb_t_int, 39, "n7"},
        {710, cdb_t_int, 40, nullptr},
        {715, cdb_t_long, 0, "sp"},
        {715, cdb_t_int, 16, "d15"},
        {715, cdb_t_int, 48, "d15.e"},
        {715, cdb_t_int, 80, "d15.l"},
        {715, cdb_t_int, 93, "pc"},
        {715, cdb_t_int, 103, "emr"},
        {715, cdb_t_int, 104, nullptr},
    };
    for (const row &r : rows) {
        use_core(r.core);
        headless_clear();
        const char *name = cdb_register_name(r.type, r.number);
        if (r.name) {
            EXPECT_STREQ(name, r.name) << r.core << " " << r.number;
            EXPECT_TRUE(headless_transcript().empty());
        } else {
            EXPECT_EQ(name, nullptr) << r.core << " " << r.number;
            EXPECT_EQ(last_line().rfind("{C error: internal error", 0), 0u) << r.core << " " << r.number;
        }
    }
}

TEST_F(CdbServices, SpaceNames) {
    struct row {
        int32_t code;
        const char *name;
    } rows[] = {{0, "p"}, {3, "l"}, {4, "?"}, {5, "laa"}, {25, "yr"}, {27, "pf"}, {28, "emi"},
                {29, "e0"}, {38, "e9"}, {39, "e10"}, {128, "e99"}, {129, "e100"}, {284, "e255"},
                {285, "?"}, {292, "?"}, {-1, "?"}};
    for (const row &r : rows)
        EXPECT_STREQ(cdb_space_code_name(r.code), r.name) << r.code;
    // Through the type's classification: a logical space names its region.
    EXPECT_STREQ(cdb_space_name(space_xi, 0x10), "xi");
    EXPECT_STREQ(cdb_space_name(space_x, 0x10), cdb_space_code_name(core_mem_classify(space_x, 0x10)));
}

struct WrapCase {
    const char *text;
    const char *first, *cont;
    int indent, width;
    std::vector<std::string> lines;
};

TEST_F(CdbServices, WrappedOutput) {
    const WrapCase cases[] = {
        // Hard cut without blanks.
        {"abcdefghijklmnopqrstuvwxyz", nullptr, nullptr, 0, 10, {"abcdefghij", "klmnopqrst", "uvwxyz"}},
        // Cut at the last blank; the blanks at a line start are skipped.
        {"one two three four", nullptr, nullptr, 0, 10, {"one two", "three four"}},
        // A blank inside quotes is no break point.
        {"s = \"ab cd ef\" x", nullptr, nullptr, 0, 12, {"s =", "\"ab cd ef\" x"}},
        // An escaped quote does not close the string.
        {"a \"b\\\" c d\" e", nullptr, nullptr, 0, 11, {"a", "\"b\\\" c d\" e"}},
        // Structures break after each "},", never inside a string.
        {"{{a = 1}, {b = \"},\"}, {c = 3}}", nullptr, nullptr, 0, 80,
         {"{{a = 1},", "{b = \"},\"},", "{c = 3}}"}},
        // Prefixes and indent as the backtrace prints a frame.
        {"#1  p:0x100 in f (a=1, b=2)", "==> ", "    ", 4, 20,
         {"==> #1  p:0x100 in", "        f (a=1, b=2)"}},
        {"#1  p:0x100 in f (a=1, bb=2)", "==> ", "    ", 4, 20,
         {"==> #1  p:0x100 in", "        f (a=1,", "        bb=2)"}},
        // Newlines split first; empty pieces print their prefix only.
        {"ab\n\ncd", "> ", "+ ", 1, 40, {"> ab", " + ", " + cd"}},
        // An indent as wide as the screen is left out.
        {"abc def", nullptr, "-", 12, 6, {"abc", "-def"}},
        {"", "x", nullptr, 0, 10, {"x"}},
    };
    int cols = screen_grid.cols;
    for (const WrapCase &c : cases) {
        screen_grid.cols = c.width;
        headless_clear();
        cdb_print_wrapped(c.text, c.first, c.cont, c.indent, 1);
        EXPECT_EQ(headless_transcript(), c.lines) << c.text;
    }
    screen_grid.cols = cols;
    headless_clear();
    cdb_print_wrapped(nullptr, "x", "y", 0, 1);
    EXPECT_TRUE(headless_transcript().empty());
}

} // namespace
