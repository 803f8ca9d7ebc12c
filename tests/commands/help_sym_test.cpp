// help sym on a program with debug information: the listed storage
// classes in name order, local labels marked, the scope of each symbol's
// section or "global".
#include <gtest/gtest.h>

#include "dbginfo/dbg_fixture.h"
#include "kernel/interp_link.h"

namespace {

struct HelpSym : dbgt::DbgTest {};

TEST_F(HelpSym, ListsSymbolsInNameOrder) {
    auto p = dbgt::make_program();
    ASSERT_EQ(load(p), 0);
    headless_clear();
    cmd_run_line(0, "help sym");
    std::string t = transcript();
    size_t head = t.find("Symbol Table Dump");
    size_t along = t.find(" a_very_long_global_n    p:$201      section:UTIL");
    size_t buf = t.find(" buf                     x:$10       section:MAIN");
    size_t konst = t.find(":$2a       section:global"); // an absolute constant
    size_t l1 = t.find("_l1                      p:$108      section:MAIN");
    ASSERT_NE(head, std::string::npos) << t;
    EXPECT_NE(along, std::string::npos) << t;
    EXPECT_NE(buf, std::string::npos) << t;
    EXPECT_NE(konst, std::string::npos) << t;
    EXPECT_NE(l1, std::string::npos) << t;
    EXPECT_LT(head, along);
    EXPECT_LT(along, buf);
    EXPECT_LT(buf, konst);
    EXPECT_LT(konst, l1);
    EXPECT_EQ(t.find(".es"), std::string::npos) << t; // markers are not listed
}

TEST_F(HelpSym, WithoutAProgramOnlyTheHeading) {
    headless_clear();
    cmd_run_line(0, "help sym");
    auto t = headless_transcript();
    ASSERT_EQ(t.size(), 2u); // the echo and the heading
    EXPECT_NE(t[1].find("Symbol Table Dump"), std::string::npos);
}

} // namespace
