// Writes the load file of the end-to-end case tests/e2e/tbdebugcon/run_hostio
// with the test-only generator:
//   g++ -std=c++20 -Itests/objfile tests/hwtarget/make_e2e_files.cc -o /tmp/gen_hw &&
//   (cd tests/e2e/tbdebugcon && /tmp/gen_hw)
// The program's code is written by the case itself (asm); the file carries
// the two host-I/O entries, __send at p:$140 and __receive at p:$148, so
// that loading it plants the pair.
#include <fstream>

#include "fixture_gen.h"

int main()
{
    fx::coff_file f;
    f.opt[5] = 0x100;
    fx::coff_section s{.name = ".txt", .address = 0x140};
    s.words.assign(16, 0);
    f.sections.push_back(s);
    fx::coff_symtab t;
    t.sym("__send", 0x140, 0, 1, 0, 2);
    t.sym("__receive", 0x148, 0, 1, 0, 2);
    fx::bytes b = t.finish(f);
    std::ofstream("run_hostio.cld", std::ios::binary)
        .write((const char *)b.data(), (std::streamsize)b.size());
}
