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
#include "profiler/prof_coff.h"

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

// The profiler's own reading of a load file (its section table, symbols,
// scopes, file chain and line records).  Sections stay small so that a
// mangled size does not make the run slow.
inline void prof_setup_read(const uint8_t *data, size_t size)
{
    prof_coff_max_section_words = 1u << 12;
    mem_file f(std::vector<uint8_t>(data, data + size));
    obj_input in{};
    prof_coff_image img{};
    if (obj_input_open(&in, f.f) == 0 && prof_coff_read(&in, &img) == 0) {
        // What the reading answers is consistent with itself.
        for (size_t n = 1; n < img.sections.size(); n++)
            if (img.sections[n].group < int32_t(n) || size_t(img.sections[n].group) >= img.sections.size())
                abort();
        if (img.modules.size() != img.sections.size() || img.files.size() != img.sections.size())
            abort();
    }
}

// A load file as the profiler reads it: a text section after an empty
// first one, with line records, data and bss sections, a file symbol, a
// module scope, a macro-marked section and labels.
inline std::vector<fx::bytes> prof_setup_seeds()
{
    fx::coff_file c;
    fx::coff_section first;
    first.name = ".dat";
    first.space = 1;
    c.sections.push_back(first);
    fx::coff_section t;
    t.address = 0x40;
    t.words = {0, 0, 0x0c0040, 0};
    t.lines = {{0x40, 0, 2}, {0x41, 0, 3}, {0x42, 0, 4}};
    c.sections.push_back(t);
    fx::coff_section d;
    d.name = ".dat";
    d.space = 1;
    d.address = 0x100;
    d.words = {1, 2};
    c.sections.push_back(d);
    fx::coff_section b;
    b.name = ".bss";
    b.space = 2;
    b.flags = 0x80;
    b.size_override = 3;
    c.sections.push_back(b);
    c.strings = std::string("mod\0prog.asm\0a_long_label_name\0", 31);
    c.symbols = {fx::coff_sym(".file", 4, 0, -2, 0, 200, 1),
                 fx::coff_aux({0, 0, 0, 0, 8, 0, 0, 0}),
                 fx::coff_sym(".bs", 4, 0, 2, 0, 201, 0),
                 fx::coff_sym(".text", 0x40, 0, 2, 0, 202, 0),
                 fx::coff_sym(".file", 0, 0, -2, 0, 200, 1),
                 fx::coff_aux({0x622e6173, 0x6d000000, 0, 0, 0, 0, 0, 0}),
                 fx::coff_sym(".bm", 0, 0, 2, 0, 0, 0),
                 fx::coff_sym(".tx", 0, 0, 2, 0, 0, 0),
                 fx::coff_sym(".em", 0, 0, 2, 0, 0, 0),
                 fx::coff_sym("main", 0x40, 0, 2, 0x20, 2, 0),
                 fx::coff_sym("", 0x42, 0, 2, 4, 213, 0, 17),
                 fx::coff_sym("tab", 0x101, 1, 3, 4, 3, 0),
                 fx::coff_sym("count", 3, 0, -1, 4, 2, 0),
                 fx::coff_sym(".eb", 0, 0, 2, 0, 201, 0)};
    return {c.build()};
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
