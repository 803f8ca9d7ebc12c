// One entry per reader of untrusted load files, shared by the libFuzzer
// targets (fuzz/, built with clang) and the bounded mutation test that runs
// in every test build.  Each must return normally for any input: no crash,
// no read or write out of bounds (the sanitizers watch), no endless loop.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "commands/objfile/coff_reader.h"
#include "commands/objfile/coff_writer.h"
#include "commands/objfile/elf_reader.h"
#include "commands/objfile/omf_reader.h"
#include "commands/objfile/omf_writer.h"
#include "fake_target.h"
#include "fixture_gen.h"

namespace fuzz {

// Writes are bounded so that a huge repeat count ends quickly.
inline void bound(fake_machine &m)
{
    m.max_writes = 1u << 12;
}

inline void coff_load(const uint8_t *data, size_t size)
{
    fake_machine m;
    bound(m);
    mem_file f(std::vector<uint8_t>(data, data + size));
    coff_load_image(f.f, &m.t);
}

inline void elf_load(const uint8_t *data, size_t size)
{
    fake_machine m;
    bound(m);
    mem_file f(std::vector<uint8_t>(data, data + size));
    elf_load_image(f.f, &m.t);
    // The symbol conversion over the same bytes taken as a string table.
    if (size >= 16) {
        elf_set_byte_order(data[0] & 1 ? 1 : 2);
        coff_syment s;
        elf_convert_symbol(data, reinterpret_cast<const char *>(data + 16),
                           static_cast<uint32_t>(size - 16), &s);
    }
}

inline void omf_load(const uint8_t *data, size_t size)
{
    fake_machine m;
    bound(m);
    mem_file f(std::vector<uint8_t>(data, data + size));
    omf_load_image(f.f, &m.t);
}

// Appending reads the old file: COFF and OMF text.
inline void append(const uint8_t *data, size_t size, const std::string &dir)
{
    fake_machine m;
    bound(m);
    m.mem[{0, 0x10}] = {0x123456, 0};
    obj_save_block b = {.region = "p", .space = 0, .region_flags = obj_region_program,
                        .mask = 0xffff, .words_per_value = 1, .start = 0x10, .end = 0x12};
    for (int kind = 0; kind < 2; kind++) {
        std::string path = dir + (kind ? "/fuzz.lod" : "/fuzz.cld");
        FILE *f = fopen(path.c_str(), "wb");
        if (!f)
            return;
        if (size)
            fwrite(data, 1, size, f);
        fclose(f);
        // A file that loads must still load after an append.
        int loads = 0;
        if (kind == 0) {
            fake_machine before;
            bound(before);
            mem_file in(std::vector<uint8_t>(data, data + size));
            loads = coff_load_image(in.f, &before.t);
        }
        if (kind == 0 && coff_write_file(path.c_str(), 1, &m.t, &b, 1) == 1 && loads) {
            fake_machine back;
            bound(back);
            back.max_writes += 16;  // the appended block
            FILE *in = fopen(path.c_str(), "rb");
            if (in) {
                if (!coff_load_image(in, &back.t))
                    abort();
                fclose(in);
            }
        }
        if (kind == 1)
            omf_write_file(path.c_str(), 1, &m.t, &b, 1, 0xffffffff, 0xffff);
        unlink(path.c_str());
    }
}

// Seeds: small valid files of every kind.
inline std::vector<fx::bytes> coff_seeds()
{
    std::vector<fx::bytes> out;
    fx::coff_file c;
    c.opt[5] = 0x40;
    fx::coff_section t;
    t.address = 0x40;
    t.words = {1, 2, 3, 4};
    t.lines = {{0x40, 0, 0}, {0x41, 0, 2}};
    c.sections.push_back(t);
    fx::coff_section l;
    l.name = ".dat";
    l.space = 3;
    l.flags = 0x400;
    l.repeat = 4;
    l.words = {5, 6};
    c.sections.push_back(l);
    fx::coff_section e;
    e.name = ".dat";
    e.space = 30;
    e.flags = 0x800;
    e.words = {9};
    c.sections.push_back(e);
    c.build();
    c.symbols = {fx::coff_sym(".file", 0, 4, -2, 0, 200, 1),
                 fx::coff_aux({0, 0, 0, 0, 4, 0, 0, 0}),
                 fx::coff_sym("main", 0x40, 0, 1, 0x20, 2, 1),
                 fx::coff_aux({0, 0, 0, c.line_offset, 0, 0, 0, 0})};
    c.strings = std::string("t.asm\0", 6);
    out.push_back(c.build());
    fx::coff_file small;
    fx::coff_section s;
    s.words = {7};
    small.sections.push_back(s);
    out.push_back(small.build());
    return out;
}

inline std::vector<fx::bytes> elf_seeds()
{
    std::vector<fx::bytes> out;
    for (uint8_t enc : {1, 2}) {
        fx::elf_file e;
        e.encoding = enc;
        e.entry = 0x40;
        e.segments.push_back({1, 0x40, {1, 2, 0xff}, 5});
        e.segments.push_back({4, 0x80, {3}, 1});
        e.symbols = {{"main", 0x40, 1, 2}, {"abcdefgh", 1, 0, 0}};
        out.push_back(e.build());
    }
    return out;
}

inline std::vector<fx::bytes> omf_seeds()
{
    const char *texts[] = {
        "_START prog 0 0 0 DSPdogwood x\nfree text\n_DATA P 100 1 2 3\n_DATA L 0 12 34 56 78\n"
        "_BLOCKDATA x 10 4 abc\n_COMMENT hello\nthere\n_SYMBOL P\nmain I 100\n_END 100\n",
        "_data p 0 ffffff 0 _blockdata l 3 2 1 2 _end",
    };
    std::vector<fx::bytes> out;
    for (const char *t : texts)
        out.emplace_back(t, t + strlen(t));
    return out;
}

} // namespace fuzz
