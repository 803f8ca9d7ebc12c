// Symbol and line lookups and source line references on the generated
// program: by address, by name from different scopes, by line, through the
// API and through the command interpreter.
#include <gtest/gtest.h>

#include "kernel/dexp.h"
#include "commands/dbg_info.h"
#include "commands/src_ref.h"
#include "commands/src_view.h"
#include "commands/sym_lookup.h"
#include "dbg_fixture.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_tokens.h"
#include "kernel/interp_link.h"

using dbgt::DbgTest;

// Loads the generated program into device 0 before each test, so every table below can be traced
// back to the symbols and line records of make_program. The tests then choose a scope and a
// current source file by setting the pc alone, since both follow from the section it lies in. A
// load that fails ends the test before its body runs, with the reader's error text.
struct Lookup : DbgTest {
    void SetUp() override
    {
        // The base goes first: it creates the device and the temporary directory that load writes
        // prog.cld into.
        DbgTest::SetUp();
        auto p = dbgt::make_program();
        ASSERT_EQ(load(p), 0) << dexp_last_error;
    }
};

// An address is shown as the nearest symbol at or below it in the same space, plus the distance:
// $107 lies past loop at $105, so it prints as loop+2. Below the first symbol ($ff), or in a space
// with no symbols (2), the text is empty. Text that is found starts with a blank, and local labels
// get an underscore.
TEST_F(Lookup, SymbolicAddresses)
{
    struct row {
        int32_t space;
        uint32_t addr;
        const char *text;
    };
    static constexpr row rows[] = {
        {.space = 0, .addr = 0x100, .text = " p:start"},
        {.space = 0, .addr = 0x101, .text = " p:(start+1)"},
        {.space = 0, .addr = 0x105, .text = " p:loop"},
        {.space = 0, .addr = 0x107, .text = " p:(loop+2)"},
        {.space = 0, .addr = 0x108, .text = " p:_l1"},
        {.space = 0, .addr = 0x10a, .text = " p:(_l1+2)"},
        {.space = 0, .addr = 0x0ff, .text = ""},
        {.space = 0, .addr = 0x200, .text = " p:helper"},
        {.space = 0, .addr = 0x202, .text = " p:(a_very_long_global_name+1)"},
        {.space = 0, .addr = 0x204, .text = " p:(loop+1)"},
        {.space = 1, .addr = 0x11, .text = " x:(buf+1)"},
        {.space = 2, .addr = 0x11, .text = ""},
    };
    for (const row &r : rows)
        EXPECT_STREQ(coff_format_symbolic_address(r.space, r.addr), r.text)
            << std::hex << r.addr;
}

// The same name gives different answers as the pc moves between scopes: loop is $105 from MAIN's
// code and $203 from UTIL's. A scope prefix overrides the pc, an unknown prefix finds nothing
// rather than falling back to a plain search, and case matters.
TEST_F(Lookup, NamesFromScopes)
{
    struct row {
        uint32_t pc;
        const char *name;
        // Zero can mark a miss because no symbol in this table has the value 0; a row for one that
        // did would need another marker.
        uint32_t addr; // 0: not found
        // Space 4 is what the absolute constant konst reports, its addr then being the value 42
        // and not a location.
        int32_t space;
    };
    static constexpr row rows[] = {
        {.pc = 0x100, .name = "loop", .addr = 0x105, .space = 0},
        {.pc = 0x201, .name = "loop", .addr = 0x203, .space = 0},
        {.pc = 0x201, .name = "MAIN@loop", .addr = 0x105, .space = 0},
        {.pc = 0x100, .name = "UTIL@loop", .addr = 0x203, .space = 0},
        {.pc = 0x201, .name = "global@loop", .addr = 0x203, .space = 0},
        {.pc = 0x100, .name = "@loop", .addr = 0x105, .space = 0},
        {.pc = 0x100, .name = "helper", .addr = 0x200, .space = 0},
        {.pc = 0x100, .name = "shared", .addr = 0x206, .space = 0}, // imported by MAIN
        {.pc = 0x100, .name = "buf", .addr = 0x10, .space = 1},
        {.pc = 0x201, .name = "buf", .addr = 0x10, .space = 1}, // only the nearest search
        {.pc = 0x106, .name = "_l1", .addr = 0x108, .space = 0},
        {.pc = 0x204, .name = "_l1", .addr = 0x207, .space = 0},
        {.pc = 0x100, .name = "a_very_long_global_name", .addr = 0x201, .space = 0},
        {.pc = 0x100, .name = "konst", .addr = 42, .space = 4},
        {.pc = 0x100, .name = "nosuch", .addr = 0, .space = 0},
        {.pc = 0x100, .name = "NOSCOPE@loop", .addr = 0, .space = 0},
        {.pc = 0x100, .name = "LOOP", .addr = 0, .space = 0},
    };
    for (const row &r : rows) {
        set_pc(r.pc);
        dexp_value v{};
        int found = coff_lookup_symbol(r.name, &v);
        // A miss is checked by the return value alone; v is not looked at.
        if (!r.addr) {
            EXPECT_EQ(found, 0) << r.name;
            continue;
        }
        ASSERT_GT(found, 0) << r.name << " at " << std::hex << r.pc;
        EXPECT_EQ(v.addr, r.addr) << r.name << " at " << std::hex << r.pc;
        EXPECT_EQ(v.space, r.space) << r.name;
    }
    EXPECT_GT(coff_find_global_symbol("helper"), 0);
    // loop exists in both scopes but is global in neither, so the search for globals gives -1. The
    // result is a table index, and helper's is above 0 because other entries precede it.
    EXPECT_EQ(coff_find_global_symbol("loop"), -1);
}

TEST_F(Lookup, FilesAndLinesOfAddresses)
{
    struct row {
        uint32_t addr;
        int file; // -1 none
        uint32_t line;
    };
    static constexpr row rows[] = {
        {.addr = 0x100, .file = 0, .line = 10}, {.addr = 0x101, .file = 0, .line = 10},
        {.addr = 0x104, .file = 0, .line = 11}, {.addr = 0x108, .file = 0, .line = 14},
        {.addr = 0x10f, .file = 0, .line = 14}, {.addr = 0x200, .file = 1, .line = 3},
        {.addr = 0x205, .file = 1, .line = 4},  {.addr = 0x300, .file = -1, .line = 0},
    };
    for (const row &r : rows) {
        EXPECT_EQ(coff_source_file_index_at(r.addr, 0), r.file) << std::hex << r.addr;
        EXPECT_EQ(coff_line_at_address(r.addr, 0), r.line) << std::hex << r.addr;
    }
    EXPECT_STREQ(coff_source_file_name_at(0x203, 0), "util.asm");
    EXPECT_STREQ(coff_source_file_name_at(0x300, 0), "");
    // With the pc in util.asm's code, index -1 stands for the pc's file. Indexes 0 and 1 are the
    // program's two files, so 2 is out of range and gives null.
    set_pc(0x203);
    EXPECT_STREQ(src_file_path(-1), "util.asm");
    EXPECT_STREQ(src_file_path(0), "main.asm");
    EXPECT_EQ(src_file_path(2), nullptr);
}

TEST_F(Lookup, LineReferences)
{
    struct row {
        const char *text;
        uint32_t addr; // 0: not a line reference
        uint32_t line;
    };
    set_pc(0x100); // current file: the pc's, main.asm
    static constexpr row rows[] = {
        {.text = "main.asm@11", .addr = 0x102, .line = 11},
        {.text = "main.asm@13", .addr = 0x108, .line = 14}, // next line with code
        {.text = "main.asm@1", .addr = 0x100, .line = 10},
        {.text = "util.asm@4", .addr = 0x203, .line = 4},
        {.text = "12", .addr = 0x105, .line = 12},
        {.text = "util.asm@99", .addr = 0, .line = 0},
        {.text = "MAIN.ASM@11", .addr = 0, .line = 0},
        {.text = "main.asm@1x", .addr = 0, .line = 0},
        {.text = "main.asm@", .addr = 0, .line = 0},
        {.text = "@12", .addr = 0x105, .line = 12},
        {.text = "@13", .addr = 0x108, .line = 14},
    };
    for (const row &r : rows) {
        dexp_value v{};
        uint32_t line = 0;
        int ok = src_line_to_address(r.text, &v, &line);
        // Compares with a bool, so success must be exactly 1 and not just nonzero.
        EXPECT_EQ(ok, r.addr != 0) << r.text;
        if (ok) {
            EXPECT_EQ(v.addr, r.addr) << r.text;
            EXPECT_EQ(v.space, 0) << r.text;
            // The line handed back is the one that has the code, not the one asked for: 13 comes
            // back as 14.
            EXPECT_EQ(line, r.line) << r.text;
        }
    }
}

// Here the pc is in util.asm, so the bare forms count in that file: @4 is $203 and 3 is $200.
// Token 1 is the command word x, which makes the reference token 2.
TEST_F(Lookup, LineTokensOfAddressArguments)
{
    set_pc(0x200);
    struct row {
        const char *line;
        int ok;
        uint32_t addr;
    };
    static constexpr row rows[] = {
        {.line = "x main.asm@12", .ok = 1, .addr = 0x105},
        {.line = "x @4", .ok = 1, .addr = 0x203},
        {.line = "x 3", .ok = 1, .addr = 0x200},
        {.line = "x 99", .ok = 0, .addr = 0},
        {.line = "x other.asm@3", .ok = 0, .addr = 0},
    };
    for (const row &r : rows) {
        cmd_tokenize(r.line);
        cmd_set_error(nullptr);
        EXPECT_EQ(src_parse_line_token(2), r.ok) << r.line;
        if (r.ok) {
            EXPECT_EQ(cmd_tok->kinds[2], 'p');
            EXPECT_EQ(cmd_tok->values[2].first, r.addr) << r.line;
            EXPECT_EQ(cmd_tok->values[2].flags, 0x4100u);
        }
    }
    // The two refusals differ: a bad number in a known file leaves a message, while an unknown
    // file name leaves none.
    cmd_tokenize("x 99");
    src_parse_line_token(2);
    EXPECT_STREQ(cmd_error_msg, "Invalid line number");
    cmd_tokenize("x other.asm@3");
    // Clears the message of the call before, which would otherwise still be set when the null
    // check below is made.
    cmd_set_error(nullptr);
    src_parse_line_token(2);
    EXPECT_EQ(cmd_error_msg, nullptr);
}

// The same lookups inside expressions, so a symbol can take part in arithmetic: helper+1 is $200 +
// 1. The pc in MAIN decides the plain loop and the file of @12.
TEST_F(Lookup, ThroughTheEvaluateCommand)
{
    set_pc(0x100);
    struct row {
        const char *line;
        const char *out;
    };
    static constexpr row rows[] = {
        {.line = "evaluate loop", .out = "Hex:0105"},
        {.line = "evaluate UTIL@loop", .out = "Hex:0203"},
        {.line = "evaluate helper+1", .out = "Hex:0201"},
        {.line = "evaluate @12", .out = "Hex:0105"},
        {.line = "evaluate util.asm@4", .out = "Hex:0203"},
    };
    for (const row &r : rows) {
        // Several rows expect the same output (loop and @12 both give 0105), so text left from an
        // earlier row could satisfy a later one.
        headless_clear();
        cmd_run_line(0, r.line);
        EXPECT_NE(transcript().find(r.out), std::string::npos) << r.line << "\n" << transcript();
    }
}

// A macro expansion in a section flagged for it: its labels are found from
// inside the expansion, and the status line names the macro.
TEST_F(DbgTest, MacroLabelsAndTheMacroOfThePc)
{
    auto p = dbgt::make_program();
    fx::coff_section s6{.name = ".txt", .address = 0x180, .flags = 0x1020};
    s6.words.assign(4, 0);
    // Becomes section 6, after the five of make_program; the symbols below refer to it by that
    // number.
    p.file.sections.push_back(s6);
    auto &t = p.syms;
    t.begin_scope("MAC");
    // The index of the opening .bm entry is kept because the section's block symbol must be
    // exactly this entry. The macro's name is passed as a string table reference, not as the
    // symbol's own name.
    int bm = t.sym(".bm", t.str("mymacro"), 0, 0, 0, 203);
    t.sym("", 0, 0, 6, 0, 202);
    t.sym(".es", 0, 0, 0, 0, 202);
    t.sym("mlab", 0x182, 0, 6, 0, 215);
    t.sym(".em", 0, 0, 0, 0, 203);
    t.sym("mstart", 0x180, 0, 6, 0, 213);
    t.end_scope();
    ASSERT_EQ(load(p), 0) << dexp_last_error;
    EXPECT_EQ(coff_section_block_symbol(6), bm);
    // Section 3 holds no macro expansion, which is reported as 0.
    EXPECT_EQ(coff_section_block_symbol(3), 0);
    set_pc(0x181);
    dexp_value v{};
    ASSERT_GT(coff_lookup_symbol("_mlab", &v), 0);
    EXPECT_EQ(v.addr, 0x182u);
    set_pc(0x100); // the nearest macro label of the name, from anywhere
    ASSERT_GT(coff_lookup_symbol("_mlab", &v), 0);
    EXPECT_EQ(v.addr, 0x182u);

    gui_screen_reset(12, 80, 10);
    cur_dev_debug->view_mode = 1;
    set_pc(0x181);
    src_show_current_line(0x7fff);
    EXPECT_EQ(std::string(src_view_buffer[0]).substr(0, 70),
              "asm:pi:$181 pc=util.asm@0 pi:$181 <mstart+1> macro:mymacro section:MAC");
    gui_screen_reset(24, 80, 21);
}

// The first entry of the symbol table is found like every other: by name,
// as a global, by address, and as the host-I/O entry `__send`.
TEST_F(DbgTest, FirstEntryOfTheSymbolTable)
{
    // Built by hand because make_program starts its table with a file symbol. The two empty
    // sections make .txt number 3, as the symbols expect.
    dbgt::program p;
    p.file.sections.push_back({.name = ".x1", .flags = 0});
    p.file.sections.push_back({.name = ".x2", .flags = 0});
    fx::coff_section s3{.name = ".txt", .address = 0x100};
    s3.words.assign(8, 0);
    p.file.sections.push_back(s3);
    p.syms.sym("__send", 0x100, 0, 3, 0, 210);
    p.syms.sym("__receive", 0x104, 0, 3, 0, 210);
    // Set before the load, after which both entry addresses must be filled in and the flag still
    // be 1.
    cur_dev_debug->hio.enabled = 1;
    ASSERT_EQ(load(p), 0) << dexp_last_error;

    dexp_value v{};
    EXPECT_NE(coff_lookup_symbol("__send", &v), 0);
    EXPECT_EQ(v.addr, 0x100u);
    // Index 0 is a valid find and only -1 means missing, so a caller that tests for a nonzero or
    // positive index would lose this symbol.
    EXPECT_EQ(coff_find_global_symbol("__send"), 0);
    EXPECT_EQ(coff_find_global_symbol("nosuch"), -1);
    EXPECT_STREQ(coff_format_symbolic_address(0, 0x101), " p:(__send+1)");
    EXPECT_EQ(cur_dev_debug->hio.send_entry, 0x100u);
    EXPECT_EQ(cur_dev_debug->hio.recv_entry, 0x104u);
    EXPECT_EQ(cur_dev_debug->hio.enabled, 1);

    set_pc(0x100);
    headless_clear();
    cmd_run_line(0, "evaluate __send");
    EXPECT_NE(transcript().find("Hex:0100"), std::string::npos) << transcript();
}
