// Writes the load files of the end-to-end case tests/e2e/dbg_symbols.cmd
// with the test-only generator:
//   g++ -std=c++20 -Itests/objfile tests/dbginfo/make_e2e_files.cc -o /tmp/gen_dbg &&
//   (cd tests/e2e && /tmp/gen_dbg)
#include <fstream>

#include "fixture_gen.h"

static void out(const char *p, const fx::bytes &b)
{
    std::ofstream(p, std::ios::binary).write((const char *)b.data(), (std::streamsize)b.size());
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
    fx::coff_section s4{.name = ".txt", .address = 0x200};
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
}
