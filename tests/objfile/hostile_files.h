// Small hostile load files, built byte by byte: counts, repeats and memory
// sizes that reach far beyond the memory space they fill.  Each is a few
// dozen bytes that would keep a trusting loader writing for minutes.
#pragma once

#include <cstring>
#include <string>

#include "fixture_gen.h"

namespace hostile {

// 33 bytes: four billion copies of one value into x memory.
inline fx::bytes omf_runaway()
{
    const char *t = "_BLOCKDATA x 0 ffffffff 7\n_END 0\n";
    return fx::bytes(t, t + strlen(t));
}

// A COFF file with a program section and a block section repeating one
// value `repeat` times in `space`.
inline fx::bytes coff_fill(uint32_t repeat, uint32_t space = 1, uint32_t address = 0)
{
    fx::coff_file c;
    c.opt[5] = 0x40;
    fx::coff_section t;
    t.address = 0x40;
    t.words = {0x123};
    c.sections.push_back(t);
    fx::coff_section b;
    b.name = ".dat";
    b.space = space;
    b.address = address;
    b.flags = 0x440;
    b.repeat = repeat;
    b.words = {7, 8};
    c.sections.push_back(b);
    return c.build();
}

// A minimal ELF executable (header, one loadable segment of three bytes,
// no sections) whose segment claims `memsz` words of program memory.
inline fx::bytes elf_memsz(uint32_t memsz, uint32_t vaddr = 0x40)
{
    fx::bytes b;
    const uint8_t ident[16] = {0x7f, 'E', 'L', 'F', 1, 2, 1, 0};
    b.insert(b.end(), ident, ident + 16);
    fx::put16(b, 2, false);   // executable
    fx::put16(b, 58, false);  // dogwood
    fx::put32(b, 1);
    fx::put32(b, vaddr);  // entry
    fx::put32(b, 52);     // program headers
    fx::put32(b, 0);      // no section headers
    fx::put32(b, 0);
    fx::put16(b, 52, false);
    fx::put16(b, 32, false);
    fx::put16(b, 1, false);
    fx::put16(b, 40, false);
    fx::put16(b, 0, false);
    fx::put16(b, 0, false);
    fx::put32(b, 1);      // loadable
    fx::put32(b, 84);     // file offset of the bytes
    fx::put32(b, vaddr);
    fx::put32(b, vaddr);
    fx::put32(b, 3);      // file size
    fx::put32(b, memsz);
    fx::put32(b, 7);
    fx::put32(b, 1);
    b.push_back(1);
    b.push_back(2);
    b.push_back(3);
    return b;
}

} // namespace hostile
