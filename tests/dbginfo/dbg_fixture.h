// A generated program with debug information for the tests of this folder:
// two source files (main.asm, util.asm), two assembler scopes (MAIN, UTIL)
// with functions, scope-local symbols, local labels, an import and an
// export, a global with a long name and an absolute constant.
//
//   section 3  .txt p:$100..$10f  main.asm, scope MAIN, function start
//              lines 10 $100, 11 $102, 12 $105, 14 $108 (13 has no code)
//   section 4  .txt p:$200..$207  util.asm, scope UTIL, function helper
//              lines 3 $200, 4 $203
//   section 5  .dat x:$10..$13    scope MAIN
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "commands/dbg_info.h"
#include "kernel/device.h"
#include "objfile/fixture_gen.h"
#include "platform/headless.h"

namespace dbgt {

struct program {
    fx::coff_file file;
    fx::coff_symtab syms;
    int main_file = 0, util_file = 0;
};

inline program make_program()
{
    program p;
    auto &f = p.file;
    f.sections.push_back({.name = ".x1", .flags = 0});
    f.sections.push_back({.name = ".x2", .flags = 0});
    fx::coff_section s3{.name = ".txt", .address = 0x100};
    s3.words.assign(16, 0);
    s3.lines = {{0, 0, 0}, {0x100, 0, 1}, {0x102, 0, 2}, {0x105, 0, 3}, {0x108, 0, 5}};
    f.sections.push_back(s3);
    // The second file's code lies in ROM on dogwood-a, where a load may
    // not write: its section carries no words (ROM reads as zero).
    fx::coff_section s4{.name = ".txt", .address = 0x200, .no_raw = true};
    s4.words.assign(8, 0);
    s4.lines = {{0, 0, 0}, {0x200, 0, 1}, {0x203, 0, 2}};
    f.sections.push_back(s4);
    fx::coff_section s5{.name = ".dat", .address = 0x10, .space = 1, .flags = 0x40};
    s5.words.assign(4, 7);
    f.sections.push_back(s5);

    auto &t = p.syms;
    p.main_file = t.file("main.asm");
    t.begin_scope("MAIN");
    t.sym("", 0, 0, 3, 0, 202);
    t.sym("", 0, 0, 5, 0, 202);
    t.sym("shared", 0, 0, 0, 0, 212);
    t.sym(".es", 0, 0, 0, 0, 202);
    t.section_sym(".txt", 3, 5);
    t.function("start", 0x100, 0, 3, 213, 10, 5, 0);
    t.sym("loop", 0x105, 0, 3, 0, 213);
    t.sym("l1", 0x108, 0, 3, 0, 214);
    t.sym("buf", 0x10, 1, 5, 0, 213);
    t.end_scope();
    p.util_file = t.file("util.asm");
    t.begin_scope("UTIL");
    t.sym("", 0, 0, 4, 0, 202);
    t.sym(".es", 0, 0, 0, 0, 202);
    t.section_sym(".txt", 4, 3);
    t.function("helper", 0x200, 0, 4, 210, 3, 2, 0);
    t.sym("loop", 0x203, 0, 4, 0, 213);
    t.sym("shared", 0x206, 0, 4, 0, 211);
    t.sym("l1", 0x207, 0, 4, 0, 214);
    t.end_scope();
    t.sym("a_very_long_global_name", 0x201, 0, 4, 0, 210);
    t.sym("konst", 42, 1, -1, 0, 2);
    return p;
}

// A device 0 of type dogwood-a with its working directory in a fresh
// temporary directory, and the source files main.asm (30 lines) and
// util.asm (20 lines) there.
struct DbgTest : ::testing::Test {
    std::string dir;

    void SetUp() override
    {
        headless_install(false);
        headless_clear();
        ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
        dev_select(0);
        std::string t = testing::TempDir() + "dbginfoXXXXXX";
        dir = mkdtemp(t.data());
        snprintf(cur_dev_state->work_dir, sizeof cur_dev_state->work_dir, "%s/", dir.c_str());
        write_source("main.asm", "main", 30);
        write_source("util.asm", "util", 20);
    }
    void TearDown() override
    {
        dev_delete_all();
        (void)system(("rm -rf " + dir).c_str());
    }

    std::string path(const std::string &name) const { return dir + "/" + name; }

    void write_source(const std::string &name, const std::string &stem, int lines) const
    {
        std::ofstream out(path(name), std::ios::binary);
        for (int i = 1; i <= lines; i++)
            out << stem << " line " << i << "\n";
    }
    void write(const std::string &name, const fx::bytes &b) const
    {
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    // Writes the program as prog.cld and reads its debug information.
    int load(program &p, const std::string &name = "prog.cld")
    {
        write(name, p.syms.finish(p.file));
        return coff_read_debug_info(0, path(name).c_str());
    }
    void set_pc(uint32_t pc) const { cur_dev_state->pc = pc; }
    static std::string transcript()
    {
        std::string all;
        for (const auto &l : headless_transcript())
            all += l + "\n";
        return all;
    }
};

} // namespace dbgt
