// Writes the load files of the end-to-end cases tests/e2e/dbg_symbols.cmd
// and tests/e2e/win_source.cmd, with their sources, with the test-only
// generator:
//   g++ -std=c++20 -Itests/objfile tests/dbginfo/make_e2e_files.cc -o /tmp/gen_dbg &&
//   (cd tests/e2e && /tmp/gen_dbg)
#include <fstream>
#include <string>

#include "fixture_gen.h"

static void out(const char *p, const fx::bytes &b)
{
    std::ofstream(p, std::ios::binary).write((const char *)b.data(), (std::streamsize)b.size());
}

// The Source window's program: a main file of 30 lines (a tabbed line 5,
// a line 20 longer than a row may show) whose code has records at lines
// 10, 11, 12, 14, 20 and 25, and a helper at lines 3 and 4 of a second
// file near its top.
static void source_window_files()
{
    fx::coff_file f;
    f.opt[5] = 0x100;
    f.sections.push_back({.name = ".x1", .flags = 0});
    f.sections.push_back({.name = ".x2", .flags = 0});
    fx::coff_section s3{.name = ".txt", .address = 0x100};
    s3.words.assign(16, 0);
    s3.lines = {{0, 0, 0}, {0x100, 0, 1}, {0x102, 0, 2}, {0x105, 0, 3}, {0x108, 0, 5}, {0x10a, 0, 11}, {0x10c, 0, 16}};
    f.sections.push_back(s3);
    // The second file's code lies in ROM on dogwood-a, where a load may
    // not write: its section carries no words (ROM reads as zero, nops).
    fx::coff_section s4{.name = ".txt", .address = 0x200, .no_raw = true};
    s4.words.assign(8, 0);
    s4.lines = {{0, 0, 0}, {0x200, 0, 1}, {0x203, 0, 2}};
    f.sections.push_back(s4);
    fx::coff_symtab t;
    t.file("win_source_main.asm");
    t.begin_scope("MAIN");
    t.sym("", 0, 0, 3, 0, 202);
    t.sym(".es", 0, 0, 0, 0, 202);
    t.section_sym(".txt", 3, 7);
    t.function("start", 0x100, 0, 3, 213, 10, 16, 0);
    t.sym("loop", 0x105, 0, 3, 0, 213);
    t.end_scope();
    t.file("win_source_util.asm");
    t.begin_scope("UTIL");
    t.sym("", 0, 0, 4, 0, 202);
    t.sym(".es", 0, 0, 0, 0, 202);
    t.section_sym(".txt", 4, 3);
    t.function("helper", 0x200, 0, 4, 210, 3, 2, 0);
    t.end_scope();
    out("win_source.cld", t.finish(f));
    std::ofstream m("win_source_main.asm"), u("win_source_util.asm");
    for (int i = 1; i <= 30; i++) {
        if (i == 5)
            m << "\tmove\tx0,a\t; tabbed\n";
        else if (i == 20)
            m << "long " << std::string(190, 'x') << "END\n";
        else
            m << "main line " << i << "\n";
    }
    for (int i = 1; i <= 10; i++)
        u << "util line " << i << "\n";
}

int main()
{
    fx::coff_file f;
    f.opt[5] = 0x100;
    f.sections.push_back({.name = ".x1", .flags = 0});
    f.sections.push_back({.name = ".x2", .flags = 0});
    fx::coff_section s3{.name = ".txt", .address = 0x100};
    s3.words.assign(16, 0);
    s3.lines = {{0, 0, 0}, {0x100, 0, 1}, {0x102, 0, 2}, {0x105, 0, 3}, {0x108, 0, 5}};
    f.sections.push_back(s3);
    // The second file's code lies in ROM on dogwood-a, where a load may
    // not write: its section carries no words (ROM reads as zero, nops).
    fx::coff_section s4{.name = ".txt", .address = 0x200, .no_raw = true};
    s4.words.assign(8, 0);
    s4.lines = {{0, 0, 0}, {0x200, 0, 1}, {0x203, 0, 2}};
    f.sections.push_back(s4);
    fx::coff_symtab t;
    t.file("dbg_symbols_main.asm");
    t.begin_scope("MAIN");
    t.sym("", 0, 0, 3, 0, 202);
    t.sym(".es", 0, 0, 0, 0, 202);
    t.section_sym(".txt", 3, 5);
    t.function("start", 0x100, 0, 3, 213, 10, 5, 0);
    t.sym("loop", 0x105, 0, 3, 0, 213);
    t.end_scope();
    t.file("dbg_symbols_util.asm");
    t.begin_scope("UTIL");
    t.sym("", 0, 0, 4, 0, 202);
    t.sym(".es", 0, 0, 0, 0, 202);
    t.section_sym(".txt", 4, 3);
    t.function("helper", 0x200, 0, 4, 210, 3, 2, 0);
    t.sym("loop", 0x203, 0, 4, 0, 213);
    t.end_scope();
    fx::coff_file bare = f;
    out("dbg_symbols.cld", t.finish(f));
    out("dbg_symbols_bare.cld", bare.build());
    std::ofstream m("dbg_symbols_main.asm"), u("dbg_symbols_util.asm");
    for (int i = 1; i <= 20; i++) {
        m << "main line " << i << "\n";
        u << "util line " << i << "\n";
    }
    source_window_files();
}
