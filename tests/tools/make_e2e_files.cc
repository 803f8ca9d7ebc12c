// Writes the binary load files of the end-to-end cases of loadsizes and
// strip with the test-only generator:
//   g++ -std=c++20 -Itests/objfile tests/tools/make_e2e_files.cc -o /tmp/gen_tools && /tmp/gen_tools
// (run from the repository root).
#include <fstream>

#include "fixture_gen.h"

static void out(const char *p, const fx::bytes &b)
{
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char *>(b.data()),
                                             static_cast<std::streamsize>(b.size()));
}

static fx::coff_section sec(const char *name, uint32_t space, uint32_t n, uint32_t flags = 0,
                            uint32_t repeat = 0)
{
    fx::coff_section s;
    s.name = name;
    s.space = space;
    s.flags = flags;
    s.repeat = repeat;
    s.words.assign(n, 0x123456);
    return s;
}

int main()
{
    fx::coff_file c;
    c.flags = 1;
    c.opt[5] = 0x100;
    c.sections = {sec(".txt", 0, 12), sec(".dat", 1, 5), sec(".dat", 2, 3), sec(".ldat", 3, 8),
                  sec(".fill", 0, 1, 0x400, 64), sec(".text", 0, 4)};
    c.sections[0].lines = {{0, 0, 0}, {2, 0, 7}};
    c.symbols = {fx::coff_sym("main", 0x100, 0, 1, 0x20, 2, 0)};
    out("tests/e2e/loadsizes/sizes.cld", c.build());
    out("tests/e2e/strip/strip_ok.cld", c.build());
    fx::coff_file bad = c;
    bad.magic = 717;
    out("tests/e2e/loadsizes/badmagic.cld", bad.build());
    fx::coff_file bare = c;
    bare.symbols.clear();
    bare.sections[0].lines.clear();
    out("tests/e2e/strip/already.cld", bare.build());
    fx::coff_file rel = c;
    rel.flags = 0;
    out("tests/e2e/romimage/reloc.cld", rel.build());
}
