// Writes the binary load files of the end-to-end case tests/e2e/load_coff.cmd
// with the test-only generator:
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
}
