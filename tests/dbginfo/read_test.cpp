// Reading debug information: the tables built from a generated load file,
// the bounded walks over untrusted indexes, and the release on a new read.
#include <gtest/gtest.h>

#include <cstring>

#include "kernel/dexp.h"
#include "commands/dbg_info.h"
#include "commands/sym_lookup.h"
#include "dbg_fixture.h"
#include "kernel/interp_link.h"
#include "kernel/mem_store.h"

using dbgt::DbgTest;

TEST_F(DbgTest, TablesOfTwoFiles)
{
    auto p = dbgt::make_program();
    ASSERT_EQ(load(p), 0) << dexp_last_error;
    dbg_info *d = dbg_cur();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->section_count, 6);
    coff_section_entry zero{};
    EXPECT_EQ(memcmp(&d->sections[0], &zero, sizeof zero), 0);
    EXPECT_EQ(d->sections[3].start, 0x100u);
    EXPECT_EQ(d->sections[3].size, 16u);
    EXPECT_EQ(d->sections[4].first_line, 5u);
    EXPECT_EQ(d->sections[5].space, 1u);

    ASSERT_EQ(d->nfiles, 2);
    EXPECT_STREQ(d->files[0].name, "main.asm");
    EXPECT_STREQ(d->files[1].name, "util.asm");
    EXPECT_EQ(d->files[0].nlines, 31);
    EXPECT_EQ(d->files[1].nlines, 21);
    EXPECT_EQ(d->files[0].offsets[2], 12); // "main line 1\n"

    // Relative lines made absolute from ".bf"; the first record of each
    // function keeps line 0.
    ASSERT_EQ(d->nlines, 8u);
    uint32_t want[] = {0, 10, 11, 12, 14, 0, 3, 4};
    for (uint32_t i = 0; i < 8; i++)
        EXPECT_EQ(d->lines[i].line, want[i]) << i;
    // The copy keeps the type words that the scope numbering overwrote.
    int start = p.syms.files[0] + 2 + 5 + 2; // .file+aux, .bs, 3 markers, 202 .es, .txt+aux
    EXPECT_EQ(d->syms_copy[start].type, 0x20u);
    EXPECT_EQ(d->syms[start].type, static_cast<uint32_t>(p.main_file + 2)); // scope MAIN

    // Symbol indexes: 10 indexed symbols, groups by space and section.
    ASSERT_NE(d->addr_index, nullptr);
    EXPECT_EQ(d->addr_index[0], 10);
    EXPECT_EQ(d->addr_index[11], 1);
    EXPECT_STREQ(coff_symbol_name(&d->syms[d->name_index[1]]), "a_very_long_global_name");
}

TEST_F(DbgTest, AbsoluteSymbolsLoseTheirSpaceOrClass)
{
    auto p = dbgt::make_program();
    p.syms.sym("typed", 7, 2, -1, 5, 2);
    ASSERT_EQ(load(p), 0);
    dexp_value v{};
    ASSERT_NE(coff_lookup_symbol("konst", &v), 0);
    EXPECT_EQ(v.addr, 42u);
    EXPECT_EQ(v.space, 4);
    // Class 106 is indexed by no lookup.
    EXPECT_EQ(coff_lookup_symbol("typed", &v), 0);
}

TEST_F(DbgTest, LongFileNameFromTheStringTable)
{
    auto p = dbgt::make_program();
    p.syms = {};
    p.syms.file("a_source_file_name_longer_than_16.asm");
    p.syms.sym("x", 0x100, 0, 3, 0, 210);
    ASSERT_EQ(load(p), 0) << dexp_last_error;
    ASSERT_EQ(dbg_cur()->nfiles, 1);
    EXPECT_STREQ(dbg_cur()->files[0].name, "a_source_file_name_longer_than_16.asm");
    EXPECT_EQ(dbg_cur()->files[0].nlines, 0); // not found: no lines, no failure
}

TEST_F(DbgTest, RepeatedFileNameSharesOneEntry)
{
    auto p = dbgt::make_program();
    p.syms.file("main.asm");
    ASSERT_EQ(load(p), 0);
    EXPECT_EQ(dbg_cur()->nfiles, 2);
    EXPECT_EQ(dbg_cur()->syms[p.syms.files[2]].type, 0u);
}

TEST_F(DbgTest, LoopingFileChainIsAnError)
{
    auto p = dbgt::make_program();
    p.syms.files.pop_back();
    p.syms.set_value(p.syms.files[0], static_cast<uint32_t>(p.util_file));
    p.syms.set_value(p.util_file, 0);
    write("loop.cld", p.syms.finish(p.file, true));
    EXPECT_EQ(coff_read_debug_info(0, path("loop.cld").c_str()), -1);
    EXPECT_STREQ(dexp_last_error, "file symbol chain loops");
    EXPECT_EQ(cur_dev_debug->debug_info, nullptr);

    headless_clear();
    cmd_run_line(0, ("load d " + path("loop.cld")).c_str());
    EXPECT_NE(transcript().find("{Error reading symbols}"), std::string::npos)
        << transcript();
}

// Damaged files: every count and offset is checked before it is used.
TEST_F(DbgTest, DamagedFilesAreRefused)
{
    struct damage {
        const char *what;
        size_t at;      // byte offset in the built file
        uint32_t value; // word written there
    };
    auto p = dbgt::make_program();
    fx::bytes good = p.syms.finish(p.file);
    uint32_t sym_at = p.file.symbol_offset;
    const damage cases[] = {
        {.what = "symbol count past the end", .at = 16, .value = 0x7fffffff},
        {.what = "symbol table offset past the end", .at = 12, .value = 0x7ffffff0},
        {.what = "line count past the end", .at = 28 + 60 + 44, .value = 0x10000000},
        {.what = "section line part past the table", .at = 28 + 60 + 52 * 3 + 44, .value = 100},
        {.what = "string table length past the end",
         .at = sym_at + 32 * static_cast<uint32_t>(p.syms.entries.size()),
         .value = 0x7fffffff},
    };
    for (const damage &c : cases) {
        fx::bytes b = good;
        fx::set32(b, c.at, c.value);
        write("bad.cld", b);
        EXPECT_EQ(coff_read_debug_info(0, path("bad.cld").c_str()), -1) << c.what;
        EXPECT_EQ(cur_dev_debug->debug_info, nullptr) << c.what;
    }
    // Huge auxiliary counts and a wild line pointer are bounded, not fatal.
    fx::bytes b = good;
    fx::set32(b, sym_at + 32 * static_cast<uint32_t>(p.syms.entries.size() - 1) + 28, 0xffffffff);
    write("aux.cld", b);
    EXPECT_EQ(coff_read_debug_info(0, path("aux.cld").c_str()), 0);
}

TEST_F(DbgTest, SecondLoadWithoutSymbolsClearsTheOldOnes)
{
    auto p = dbgt::make_program();
    ASSERT_EQ(load(p), 0);
    dexp_value v{};
    ASSERT_NE(coff_lookup_symbol("helper", &v), 0);

    dbgt::program bare;
    bare.file.sections = p.file.sections;
    write("bare.cld", bare.file.build());
    EXPECT_EQ(coff_read_debug_info(0, path("bare.cld").c_str()), 0);
    EXPECT_EQ(cur_dev_debug->debug_info, nullptr);
    EXPECT_EQ(coff_lookup_symbol("helper", &v), 0);
    EXPECT_STREQ(coff_format_symbolic_address(0, 0x200), "");

    // Through the load command: a program file with symbols, then one without.
    headless_clear();
    cmd_run_line(0, ("load " + path("prog.cld")).c_str());
    EXPECT_NE(cur_dev_debug->debug_info, nullptr) << transcript();
    cmd_run_line(0, ("load d " + path("bare.cld")).c_str());
    EXPECT_EQ(cur_dev_debug->debug_info, nullptr);
    EXPECT_NE(transcript().find("{No Debug Info}"), std::string::npos);
}

TEST_F(DbgTest, MissingFileLeavesThePathInTheError)
{
    EXPECT_EQ(coff_read_debug_info(0, path("none.cld").c_str()), -1);
    EXPECT_EQ(std::string(dexp_last_error), "cannot open input file : " + path("none.cld"));
}

TEST_F(DbgTest, ElfSymbols)
{
    fx::elf_file e;
    e.segments.push_back({.vaddr = 0x40, .data = {1, 2, 3, 4}, .memsz = 4});
    e.symbols = {{.name = "main", .value = 0x40, .bind = 1, .type = 2},
                 {.name = "a_long_elf_symbol", .value = 0x42, .bind = 1, .type = 1},
                 {.name = "tmp", .value = 0x43, .bind = 0, .type = 0}};
    write("prog.eld", e.build());
    dev_set_elf_flag(0, 1);
    ASSERT_EQ(coff_read_debug_info(0, path("prog.eld").c_str()), 0) << dexp_last_error;
    dexp_value v{};
    ASSERT_GT(coff_lookup_symbol("a_long_elf_symbol", &v), 0);
    EXPECT_EQ(v.addr, 0x42u);
    EXPECT_GT(coff_find_global_symbol("main"), 0);
    ASSERT_GT(coff_lookup_symbol("tmp", &v), 0);
    EXPECT_EQ(v.addr, 0x43u);
    EXPECT_EQ(dbg_cur()->section_count, 4);
}

// The count of an ELF symbol table comes from its section header: a size
// beyond the file is refused before memory is taken for the table, exactly
// as an offset beyond the file is.
TEST_F(DbgTest, ElfSymbolTableLargerThanTheFile)
{
    fx::elf_file e;
    e.symbols = {{.name = "main", .value = 0x40, .bind = 1, .type = 2}};
    const fx::bytes good = e.build();
    const uint32_t shoff = good[32] | good[33] << 8 | good[34] << 16 | uint32_t(good[35]) << 24;
    const size_t symtab = shoff + 40; // section 1
    const uint32_t table = good[symtab + 16] | good[symtab + 17] << 8;
    const uint32_t past_end = (uint32_t(good.size()) - table + 16) & ~15u;
    auto with = [&](size_t at, uint32_t v) {
        fx::bytes b = good;
        for (int i = 0; i < 4; i++)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
        return b;
    };
    dev_set_elf_flag(0, 1);
    // Allocations made by one read, counted through the test hook.
    auto read = [&](const fx::bytes &b, int *allocations) {
        write("t.eld", b);
        dexp_last_error[0] = 0;
        dsp_alloc_fail_skip = 1000000;
        dsp_alloc_fail_count = 1;
        int r = coff_read_debug_info(0, path("t.eld").c_str());
        *allocations = 1000000 - dsp_alloc_fail_skip;
        dsp_alloc_fail_skip = dsp_alloc_fail_count = 0;
        return r;
    };
    int beyond = 0, longer = 0, huge = 0;
    ASSERT_EQ(read(with(symtab + 16, uint32_t(good.size()) + 1), &beyond), -1);
    EXPECT_STREQ(dexp_last_error, "cannot seek to symbol table");
    ASSERT_EQ(read(with(symtab + 20, past_end), &longer), -1);
    EXPECT_STREQ(dexp_last_error, "cannot read symbol table entries");
    EXPECT_EQ(longer, beyond);
    ASSERT_EQ(read(with(symtab + 20, 0xfffffff0), &huge), -1);
    EXPECT_STREQ(dexp_last_error, "cannot read symbol table entries");
    EXPECT_EQ(huge, beyond);
    EXPECT_EQ(dbg_cur(), nullptr);
}
