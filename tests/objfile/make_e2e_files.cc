// Writes the binary load files of the end-to-end cases tests/e2e/load_coff.cmd,
// tests/e2e/prof_setup.cmd and tests/e2e/prof_report.cmd with the test-only
// generator:
//   g++ -std=c++20 -Itests/objfile tests/objfile/make_e2e_files.cc -o /tmp/gen && (cd tests/e2e && /tmp/gen)
#include <fstream>

#include "fixture_gen.h"
static void out(const char *p, const fx::bytes &b) { std::ofstream(p, std::ios::binary).write((const char*)b.data(), b.size()); }
int main() {
    fx::coff_file c; c.opt[5] = 0x41;
    fx::coff_section t; t.address = 0x40; t.words = {0x111111, 0x222222, 0x333333, 0x444444}; c.sections.push_back(t);
    fx::coff_section d; d.name = ".dat"; d.space = 1; d.flags = 0x40; d.address = 0x10; d.words = {0x1234, 0x5678}; c.sections.push_back(d);
    fx::coff_section b; b.name = ".dat"; b.space = 2; b.flags = 0x440; b.repeat = 3; b.address = 0x20; b.words = {0x77}; c.sections.push_back(b);
    fx::coff_section skip; skip.name = ".text"; skip.address = 0x80; skip.words = {0x999}; c.sections.push_back(skip);
    out("load_coff.cld", c.build());
    for (int enc = 1; enc <= 2; enc++) {
        fx::elf_file e; e.encoding = enc; e.entry = 0x60;
        e.segments.push_back({1, 0x60, {0x01, 0x02, 0xff}, 5});
        out(enc == 1 ? "load_coff_le.eld" : "load_coff_be.eld", e.build());
    }
    // A profiled program: an empty first section, the code with one line
    // record per instruction (source prof_setup_prog.asm), a data section,
    // the source file and the labels as symbols.
    fx::coff_file p; p.opt[5] = 0x40;
    fx::coff_section first; first.name = ".dat"; first.space = 1; first.address = 0x3f0; p.sections.push_back(first);
    fx::coff_section code; code.address = 0x40;
    code.words = {0x0d0043, 0x0d0043, 0x0c0042, 0x000000, 0x00000c};
    code.lines = {{0x40, 0, 3}, {0x41, 0, 4}, {0x42, 0, 6}, {0x43, 0, 8}, {0x44, 0, 9}};
    p.sections.push_back(code);
    fx::coff_section data; data.name = ".dat"; data.space = 1; data.flags = 0x40; data.address = 0x10; data.words = {1, 2}; p.sections.push_back(data);
    p.strings = std::string("prof_setup_prog.asm\0", 20);
    p.symbols = {fx::coff_sym(".file", 2, 0, -2, 0, 200, 1), fx::coff_aux({0, 0, 0, 0, 4, 0, 0, 0}),
                 fx::coff_sym("main", 0x40, 0, 2, 4, 2, 0), fx::coff_sym("end", 0x42, 0, 2, 4, 2, 0),
                 fx::coff_sym("sub", 0x43, 0, 2, 4, 2, 0), fx::coff_sym("table", 0x10, 1, 3, 4, 2, 0)};
    out("prof_setup_prog.cld", p.build());
    // A profiled program with a table in X, a result in Y, a do-loop and a
    // repeat (source prof_report_prog.asm).
    fx::coff_file r; r.opt[5] = 0x40;
    r.sections.push_back(first);
    fx::coff_section sum; sum.address = 0x40;
    sum.words = {0x60f400, 0x000100, 0x200013, 0x060380, 0x000046, 0x44d800, 0x200040,
                 0x0602a0, 0x200032, 0x5e7000, 0x000200, 0x567000, 0x000300, 0x0c004d};
    sum.lines = {{0x40, 0, 3}, {0x42, 0, 4}, {0x43, 0, 5}, {0x45, 0, 6}, {0x46, 0, 7},
                 {0x47, 0, 9}, {0x48, 0, 10}, {0x49, 0, 11}, {0x4b, 0, 12}, {0x4d, 0, 14}};
    r.sections.push_back(sum);
    fx::coff_section table; table.name = ".dat"; table.space = 1; table.flags = 0x40; table.address = 0x100; table.words = {0x10, 0x20, 0x30}; r.sections.push_back(table);
    fx::coff_section result; result.name = ".dat"; result.space = 2; result.flags = 0x40; result.address = 0x200; result.words = {0}; r.sections.push_back(result);
    r.strings = std::string("prof_report_prog.asm\0", 21);
    r.symbols = {fx::coff_sym(".file", 2, 0, -2, 0, 200, 1), fx::coff_aux({0, 0, 0, 0, 4, 0, 0, 0}),
                 fx::coff_sym("main", 0x40, 0, 2, 4, 2, 0), fx::coff_sym("loop_end", 0x47, 0, 2, 4, 2, 0),
                 fx::coff_sym("end", 0x4d, 0, 2, 4, 2, 0), fx::coff_sym("table", 0x100, 1, 3, 4, 2, 0),
                 fx::coff_sym("result", 0x200, 2, 4, 4, 2, 0)};
    out("prof_report_prog.cld", r.build());
}
