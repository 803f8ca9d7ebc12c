// The source and disassembly views of the generated program: the rows
// around the pc, keeping and moving the window, scrolling, tabs, labels,
// the status line, and the overlay choice by target memory.
#include <gtest/gtest.h>

#include <string>

#include "kernel/dexp.h"
#include "commands/dbg_info.h"
#include "commands/src_view.h"
#include "commands/sym_lookup.h"
#include "dbg_fixture.h"
#include "asm/dis.h"
#include <cstring>
#include "kernel/dev_access.h"
#include "kernel/value_text.h"

using dbgt::DbgTest;

struct View : DbgTest {
    void SetUp() override
    {
        DbgTest::SetUp();
        gui_screen_reset(12, 80, 10); // status line and 11 view rows
    }
    void TearDown() override
    {
        gui_screen_reset(24, 80, 21);
        DbgTest::TearDown();
    }
    static std::string row(int r)
    {
        std::string s = src_view_buffer[r];
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    void show(int mode, uint32_t pc, int scroll = src_view_show_pc)
    {
        cur_dev_debug->view_mode = mode;
        set_pc(pc);
        ASSERT_EQ(src_show_current_line_status(scroll), 0);
    }
};

TEST_F(View, SourceRowsAroundThePc)
{
    auto p = dbgt::make_program();
    ASSERT_EQ(load(p), 0);
    show(2, 0x105); // main.asm line 12
    EXPECT_EQ(row(0), "src:main.asm@9 pc=main.asm@12 pi:$105 <loop> section:MAIN");
    EXPECT_EQ(row(1), "       9 main line 9");
    EXPECT_EQ(row(4), "=>    12 main line 12");
    EXPECT_EQ(row(11), "      19 main line 19");
    EXPECT_EQ(std::string(screen_grid.text[4]).substr(0, 21), "=>    12 main line 12");

    show(2, 0x108); // line 14: the window stays
    EXPECT_EQ(row(1), "       9 main line 9");
    EXPECT_EQ(row(6), "=>    14 main line 14");
    EXPECT_EQ(row(0), "src:main.asm@9 pc=main.asm@14 pi:$108 <_l1> section:MAIN");

    show(2, 0x108, 5); // scrolled by 5
    EXPECT_EQ(row(1), "=>    14 main line 14");
    EXPECT_EQ(row(2), "      15 main line 15");
    EXPECT_EQ(dbg_cur()->cur_file, 0);

    show(2, 0x201); // another file, line 3 near its top
    EXPECT_EQ(row(1), "       1 util line 1");
    EXPECT_EQ(row(3), "=>     3 util line 3");
    EXPECT_EQ(row(0), "src:util.asm@1 pc=util.asm@3 pr:$201 <a_very_long_> section:UTIL");
    EXPECT_EQ(row(11), "      11 util line 11");
}

TEST_F(View, MovesWhenThePcLeavesTheWindow)
{
    write_source("main.asm", "main", 100);
    auto p = dbgt::make_program();
    // Line records far apart: 10 at $100, 60 at $108.
    p.file.sections[2].lines = {{0, 0, 0}, {0x100, 0, 1}, {0x102, 0, 3}, {0x108, 0, 51}};
    p.syms = {};
    p.main_file = p.syms.file("main.asm");
    p.syms.section_sym(".txt", 3, 4);
    p.syms.function("start", 0x100, 0, 3, 210, 10, 51, 0);
    ASSERT_EQ(load(p), 0) << dexp_last_error;
    show(2, 0x100);
    EXPECT_EQ(row(1), "       7 main line 7");
    EXPECT_EQ(row(4), "=>    10 main line 10");
    show(2, 0x102);
    EXPECT_EQ(row(1), "       7 main line 7");
    show(2, 0x108);
    EXPECT_EQ(row(1), "      57 main line 57");
    EXPECT_EQ(row(4), "=>    60 main line 60");
}

TEST_F(View, TabsAndMissingSources)
{
    {
        std::ofstream out(path("main.asm"), std::ios::binary);
        for (int i = 1; i <= 30; i++)
            out << (i == 12 ? "ab\tc" : "x") << "\n";
    }
    auto p = dbgt::make_program();
    ASSERT_EQ(load(p), 0);
    show(2, 0x105);
    EXPECT_EQ(row(4), "=>    12 ab      c");

    remove(path("main.asm").c_str());
    dbg_cur()->cur_file = -1;
    show(2, 0x105);
    // The table still knows the file's lines; the file cannot be opened.
    EXPECT_EQ(row(1), "");
    EXPECT_EQ(row(0), "no_source_file pc=main.asm@12 pi:$105 <loop> section:MAIN");
    show(2, 0x300); // no line at the pc
    EXPECT_EQ(row(4), "");
}

TEST_F(View, DisassemblyRowsWithLabels)
{
    auto p = dbgt::make_program();
    ASSERT_EQ(load(p), 0);
    show(1, 0x105);
    EXPECT_EQ(row(0), "asm:pi:$105 pc=main.asm@12 pi:$105 <loop> section:MAIN");
    EXPECT_EQ(row(1).substr(0, 20), "=>0105     loop     ");
    EXPECT_EQ(row(2).substr(0, 20), "  0106     loop+0001");
    EXPECT_EQ(row(4).substr(0, 20), "  0108      _l1     ");
    // The pc moves inside the listing: it stays.
    show(1, 0x107);
    EXPECT_EQ(row(1).substr(0, 7), "  0105 ");
    EXPECT_EQ(row(3).substr(0, 7), "=>0107 ");
    show(1, 0x107, -2);
    EXPECT_EQ(row(1).substr(0, 7), "  0103 ");
    EXPECT_EQ(row(1).substr(7, 13), "   start+0003");
}

TEST_F(View, WithoutDebugInformation)
{
    show(1, 0x40);
    EXPECT_EQ(row(0), "asm:pi:$40 pc=@0 pi:$40 <no_label> section:global");
    EXPECT_EQ(row(1).substr(0, 20), "=>0040              ");
    show(2, 0x40);
    EXPECT_EQ(row(0), "no_source_file pc=@0 pi:$40 <no_label> section:global");
    EXPECT_EQ(cur_dev_debug->debug_info, nullptr);
}

// Two overlay sections at p:$180: the one whose words are in memory wins,
// and a refresh compares each of them with memory once.
TEST_F(View, OverlaysChosenByMemory)
{
    auto p = dbgt::make_program();
    for (uint32_t v : {0x111111u, 0x222222u}) {
        fx::coff_section s{.name = ".ovl", .address = 0x180, .flags = 0x800};
        s.words.assign(4, v);
        s.lines = {{0x180, 0, 1}};
        p.file.sections.push_back(s);
    }
    p.syms.sym("ov_a", 0x180, 0, 6, 0, 210);
    p.syms.sym("ov_b", 0x180, 0, 7, 0, 210);
    ASSERT_EQ(load(p), 0) << dexp_last_error;
    uint32_t w[2] = {0x222222, 0};
    for (uint32_t a = 0x180; a < 0x184; a++)
        dev_mem_write(0, 0, a, w);
    EXPECT_EQ(coff_section_at_address(0x181, 0), 7);
    EXPECT_STREQ(coff_format_symbolic_address(0, 0x181), " p:(ov_b+1)");
    w[0] = 0x111111;
    dev_mem_write(0, 0, 0x182, w);
    dev_mem_write(0, 0, 0x183, w);
    dev_mem_write(0, 0, 0x180, w);
    EXPECT_EQ(coff_section_at_address(0x181, 0), 6);

    // Within one refresh the comparison is made once: later changes of
    // memory are not seen until the next refresh.
    sym_refresh_begin();
    EXPECT_EQ(coff_section_at_address(0x181, 0), 6);
    w[0] = 0x222222;
    for (uint32_t a = 0x180; a < 0x184; a++)
        dev_mem_write(0, 0, a, w);
    EXPECT_EQ(coff_section_at_address(0x181, 0), 6);
    sym_refresh_end();
    EXPECT_EQ(coff_section_at_address(0x181, 0), 7);
}

// Effective addresses of instructions print symbolically, in the view and
// in the kernel's disassembly lines.
TEST_F(View, EffectiveAddressesBySymbol)
{
    auto p = dbgt::make_program();
    ASSERT_EQ(load(p), 0);
    // A one-word jump to $105: found by decoding the candidates.
    uint32_t jump = 0;
    for (uint32_t hi = 0; hi < 0x1000 && !jump; hi++) {
        uint32_t words[2] = {(hi << 12) | 0x105, 0};
        char text[dis_text_max + 1];
        dis_ea_info ea{};
        if (dis_disassemble(words, text, 0, 0, &ea) == 1 && (ea.ea_flags & dis_ea_p) &&
            ea.p_addr == 0x105 && !strncmp(text, "jmp", 3))
            jump = words[0];
    }
    ASSERT_NE(jump, 0u);
    uint32_t w[2] = {jump, 0};
    dev_mem_write(0, 0, 0x100, w);
    show(1, 0x100);
    EXPECT_NE(row(1).find(" ; p:loop"), std::string::npos) << row(1);
    char line[300];
    ASSERT_GE(dbg_disasm_line(0, 0x100, line, sizeof line, 0), 0);
    EXPECT_NE(std::string(line).find(" ; p:loop"), std::string::npos) << line;
}
