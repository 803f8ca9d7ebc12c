// The watch list through the interpreter: numbering (explicit numbers,
// lowest free number), replacing an item in place, deletion of one or all,
// register and assembler-syntax values in the radixes, long expressions
// putting the value on the next line, C expressions as items; and the
// call-stack commands, which print nothing without C information.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/cmd_table.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "platform/headless.h"

namespace {

struct WatchCmd : ::testing::Test {
    void SetUp() override {
        dev_delete_all();
        headless_install(false);
        headless_clear();
        ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
        dev_select(0);
    }
    void TearDown() override { dev_delete_all(); }
    void run(const std::string &line) { cmd_run_line(0, line.c_str()); }
    std::vector<std::string> listing(const std::string &line) {
        headless_clear();
        run(line);
        // The interpreter echoes the command line itself.
        std::vector<std::string> out;
        for (const auto &l : headless_transcript())
            if (l != line) out.push_back(l);
        return out;
    }
    std::vector<int> numbers() const {
        std::vector<int> n;
        for (const watch_entry *e = cur_dev_debug->watches.next; e; e = e->next)
            n.push_back(e->number);
        return n;
    }
    void set_reg(const char *name, uint32_t value) {
        int g = 0, r = 0;
        ASSERT_TRUE(dev_reg_find(0, name, &g, &r)) << name;
        uint32_t v[3] = {value, 0, 0};
        dev_reg_write(0, g, r, v);
    }
};

TEST_F(WatchCmd, NumbersExplicitAndLowestFree) {
    run("watch #7 r0");
    run("watch x:0");
    run("watch 5");
    EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 7}));
    const watch_entry *e = cur_dev_debug->watches.next->next->next;
    EXPECT_EQ(e->kind, watch_register);
    EXPECT_STREQ(e->text, "r0");
    EXPECT_EQ(cur_dev_debug->watches.next->kind, watch_asm_expr);
}

TEST_F(WatchCmd, ReplacingKeepsPlaceDeletingOneOrAll) {
    run("watch #3 r0");
    run("watch #1 x:0");
    run("watch #3 d 12");
    EXPECT_EQ(numbers(), (std::vector<int>{1, 3}));
    const watch_entry *e = cur_dev_debug->watches.next->next;
    EXPECT_EQ(e->kind, watch_asm_expr);
    EXPECT_EQ(e->radix, 1);
    EXPECT_STREQ(e->text, "12");
    run("watch #1 off");
    EXPECT_EQ(numbers(), (std::vector<int>{3}));
    run("watch #9 off");
    EXPECT_EQ(numbers(), (std::vector<int>{3}));
    run("watch off");
    EXPECT_TRUE(numbers().empty());
}

TEST_F(WatchCmd, ListShowsValuesFromColumnForty) {
    set_reg("r0", 0x12);
    run("watch r0");
    run("watch d 100");
    auto out = listing("watch");
    ASSERT_EQ(out.size(), 2u);
    std::string head = "#1   r0";
    head.resize(40, ' ');
    EXPECT_EQ(out[0].substr(0, 40), head);
    EXPECT_NE(out[0].find("$0012", 40), std::string::npos) << out[0];
    EXPECT_EQ(out[1].substr(0, 9), "#2 d 100 ");
    EXPECT_NE(out[1].find("00256", 40), std::string::npos) << out[1];
    out = listing("watch #2");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].substr(0, 8), "#2 d 100");
}

TEST_F(WatchCmd, DefaultRadixIsHexadecimal) {
    run("watch d 255");
    run("watch #1 255");
    auto out = listing("watch");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NE(out[0].find("$0255", 40), std::string::npos) << out[0];
}

TEST_F(WatchCmd, LongExpressionPutsValueOnNextLine) {
    run("watch 1+2+3+4+5+6+7+8+9+10+11+12+13+14+15+16");
    auto out = listing("watch");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].substr(0, 40), std::string(40, ' '));
    EXPECT_NE(out[1].find("$00b2"), std::string::npos) << out[1];
}

// A C expression becomes an item of its own kind, shown in its radix; a
// register the C debugger reads needs no program.
TEST_F(WatchCmd, CExpressionIsAnItem) {
    run("change r5 $12");
    run("watch h {$r5}");
    EXPECT_EQ(numbers(), std::vector<int>{1});
    auto out = listing("watch");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].substr(0, 9), "#1 h {$r5");
    EXPECT_NE(out[0].find("0x12"), std::string::npos) << out[0];
}

TEST_F(WatchCmd, StackCommandsPrintNothingWithoutCInformation) {
    for (const char *line :
         {"where", "where -1", "up", "up 0", "down", "down 3", "frame", "frame #1"}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(listing(line).empty());
    }
}

} // namespace
