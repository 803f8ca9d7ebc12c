// The interactive asm command (the address prompt through the field
// editor) and list with a source file reference or an address, on the
// generated program with line records:
//   main.asm line 10 $100, 11 $102, 12 $105, 14 $108
//   util.asm line 3 $200, 4 $203
#include <gtest/gtest.h>

#include <string>

#include "commands/src_view.h"
#include "dbginfo/dbg_fixture.h"
#include "fe/fe_output.h"
#include "kernel/cmd_line.h"
#include "kernel/dev_access.h"
#include "kernel/interp_link.h"

namespace {

struct AsmList : dbgt::DbgTest {
    void SetUp() override {
        DbgTest::SetUp();
        gui_screen_reset(12, 80, 10); // status line and 11 view rows
    }
    void TearDown() override {
        gui_screen_reset(24, 80, 21);
        DbgTest::TearDown();
    }
    static std::string row(int r) {
        std::string s = src_view_buffer[r];
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    static uint32_t mem(uint32_t addr) {
        uint32_t v[2] = {0, 0};
        dev_mem_read(0, 0, addr, v);
        dev_make_current(0);
        return v[0];
    }
    static void keys(const std::string &text) {
        headless_push_keys(text);
    }
};

TEST_F(AsmList, ListMovesTheSourceViewToAFileAndLine) {
    auto p = dbgt::make_program();
    ASSERT_EQ(load(p), 0);
    set_pc(0x105);
    struct {
        const char *line;
        const char *status; // start of the status line
        const char *first;  // first view row
    } cases[] = {
        {"list main.asm", "src:main.asm@1 ", "       1 main line 1"},
        {"list 20", "src:main.asm@20 ", "      20 main line 20"},
        {"list @7", "src:main.asm@7 ", "       7 main line 7"},
        {"list util.asm@5", "src:util.asm@5 ", "       5 util line 5"},
        {"list 0", "src:util.asm@1 ", "       1 util line 1"},
        {"list main.asm@9999", "src:main.asm@30 ", "      30 main line 30"},
    };
    for (auto &c : cases) {
        cmd_run_line(0, c.line);
        EXPECT_EQ(cur_dev_debug->view_mode, 2) << c.line;
        EXPECT_EQ(row(0).rfind(c.status, 0), 0u) << c.line << ": " << row(0);
        EXPECT_EQ(row(1), c.first) << c.line;
    }
    // the pc's line keeps its mark when it comes into view
    cmd_run_line(0, "list main.asm@10");
    EXPECT_EQ(row(3), "=>    12 main line 12");
}

TEST_F(AsmList, ListAnAddressShowsItsSourceOrDisassembly) {
    auto p = dbgt::make_program();
    ASSERT_EQ(load(p), 0);
    set_pc(0x105);
    cmd_run_line(0, "list p:$203"); // util.asm line 4
    EXPECT_EQ(cur_dev_debug->view_mode, 2);
    EXPECT_EQ(row(0).rfind("src:util.asm@1 ", 0), 0u) << row(0);
    EXPECT_EQ(row(4), "       4 util line 4");

    cmd_run_line(0, "view a");
    cmd_run_line(0, "list p:$200");
    EXPECT_EQ(cur_dev_debug->view_mode, 1);
    EXPECT_EQ(dbg_cur()->first_addr, 0x200u);
    EXPECT_NE(row(0).find(":$200 "), std::string::npos) << row(0);

    // in the assembly view a line reference moves to the line's address
    cmd_run_line(0, "list main.asm@11");
    EXPECT_EQ(dbg_cur()->first_addr, 0x102u);
}

TEST_F(AsmList, ListAnAddressWithoutSourceFallsBackToDisassembly) {
    set_pc(0x40);
    cmd_run_line(0, "list p:$50");
    EXPECT_EQ(cur_dev_debug->view_mode, 1);
    EXPECT_NE(row(0).find(":$50 "), std::string::npos) << row(0);
    cmd_run_line(0, "list +");
    EXPECT_NE(row(0).find(":$64 "), std::string::npos) << row(0);
}

TEST_F(AsmList, InteractiveAsmAssemblesLineAfterLine) {
    // ^Z cuts the old instruction; CR assembles and moves past the words.
    keys(std::string("\x1a") + "jmp $108\r" + "\x1a" + "jmp $20\r" + "\x1b");
    cmd_run_line(0, "asm p:$10");
    EXPECT_EQ(mem(0x10), 0x0c0108u);
    EXPECT_EQ(mem(0x11), 0x0c0020u);
    EXPECT_EQ(cur_dev_debug->asm_address, 0x12u);
    EXPECT_EQ(cur_dev_debug->view_mode, 0);
    std::string t = transcript();
    EXPECT_NE(t.find("asm p:$0010 jmp $108"), std::string::npos) << t;
    EXPECT_NE(t.find("asm p:$0011 jmp $20"), std::string::npos) << t;
}

TEST_F(AsmList, InteractiveAsmMovesWithoutWriting) {
    // ^N next instruction, ^U one word back, CR on an unchanged line keeps
    // the address.
    keys("\x0e\x0e\x0e\x15\r\x1b");
    cmd_run_line(0, "asm p:$30");
    EXPECT_EQ(cur_dev_debug->asm_address, 0x32u);
    for (uint32_t a = 0x30; a < 0x34; a++)
        EXPECT_EQ(mem(a), 0u);
}

TEST_F(AsmList, InteractiveAsmErrorKeepsTheLine) {
    keys(std::string("\x1a") + "bogus r0\r");
    keys(std::string("\x1a") + "jmp $108\r\x1b");
    cmd_run_line(0, "asm p:$10");
    EXPECT_EQ(mem(0x10), 0x0c0108u);
    EXPECT_EQ(cur_dev_debug->asm_address, 0x11u);
}

TEST_F(AsmList, InteractiveAsmStartsAtThePc) {
    int g = 0, r = 0;
    ASSERT_TRUE(dev_reg_find(0, "pc", &g, &r));
    uint32_t v[3] = {0x44, 0, 0};
    ASSERT_TRUE(dev_reg_write(0, g, r, v));
    dev_make_current(0);
    keys("\x1b");
    cmd_run_line(0, "asm");
    EXPECT_EQ(cur_dev_debug->asm_address, 0x44u);
}

} // namespace
