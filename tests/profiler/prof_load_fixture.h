// Profiled programs as load files: assembled lines placed in a ".txt"
// section (the second of the file; the first is an empty one, as the
// linker puts it) with one line-number record per instruction, the
// assembly source written beside it, the labels as code-label symbols and
// explicit modification times.  Lines are "name:" for a label (a line of
// its own in the source) or an instruction with an optional ";" comment;
// "@name" in an operand is a label's address.  Labels that start with "_"
// are left out of the symbols.
#pragma once

#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <fstream>

#include "../objfile/fixture_gen.h"
#include "prof_fixture.h"

struct prof_load_file {
    prof_labels labels;
    std::map<uint32_t, int> line_of; // instruction address -> source line
    std::string coff_path, source_path;
    fx::coff_file coff;
    uint32_t end = 0; // address after the last word
};

// Modification times (seconds) of the fixtures: the load file is newer.
constexpr long prof_fixture_source_time = 1700000000;
constexpr long prof_fixture_object_time = 1700000600;

inline void prof_set_mtime(const std::string &path, long t)
{
    utimbuf u{.actime = t, .modtime = t};
    utime(path.c_str(), &u);
}

inline void prof_write_bytes(const std::string &path, const fx::bytes &b)
{
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(b.data(), 1, b.size(), f);
    fclose(f);
}

// Assembles the program into the device's P memory and describes it as a
// load file (not yet written: tests add sections and symbols first).
inline prof_load_file prof_program_file(prof_test_device &t, uint32_t origin,
                                        const std::vector<std::string> &lines,
                                        const std::string &header = "")
{
    prof_load_file out;
    std::vector<std::string> code(lines.size()), comment(lines.size());
    for (size_t i = 0; i < lines.size(); i++) {
        size_t semi = lines[i].find(';');
        code[i] = lines[i].substr(0, semi);
        while (!code[i].empty() && code[i].back() == ' ')
            code[i].pop_back();
        if (semi != std::string::npos)
            comment[i] = lines[i].substr(semi);
    }
    int first_line = header.empty() ? 1 : 2;
    fx::coff_section text;
    text.address = origin;
    for (int pass = 0; pass < 4; pass++) {
        uint32_t at = origin;
        text.words.clear();
        text.lines.clear();
        for (size_t i = 0; i < lines.size(); i++) {
            const std::string &l = code[i];
            if (!l.empty() && l.back() == ':') {
                out.labels[l.substr(0, l.size() - 1)] = at;
                continue;
            }
            // The one-line assembler has no directives: a dc word is placed here.
            if (l.rfind("dc $", 0) == 0) {
                uint32_t w = uint32_t(strtoul(l.c_str() + 4, nullptr, 16));
                t.put(space_p, at, w);
                text.words.push_back(w);
                out.line_of[at] = first_line + int(i);
                text.lines.push_back({at, 0, uint32_t(first_line + int(i))});
                at++;
                continue;
            }
            std::string s = prof_test_device::substitute(l, out.labels);
            dev_select(t.dev);
            asm_assemble_line(s.c_str(), at);
            if (asm_result.status <= 0) {
                ADD_FAILURE() << s << ": " << (asm_result.message ? asm_result.message : "");
                return out;
            }
            t.put(space_p, at, asm_result.word0);
            text.words.push_back(asm_result.word0);
            if (asm_result.status > 1) {
                t.put(space_p, at + 1, asm_result.word1);
                text.words.push_back(asm_result.word1);
            }
            out.line_of[at] = first_line + int(i);
            text.lines.push_back({at, 0, uint32_t(first_line + int(i))});
            at += uint32_t(asm_result.status);
        }
        out.end = at;
    }
    out.source_path = (t.dir / "prog.asm").string();
    out.coff_path = (t.dir / "prog.cld").string();
    std::ofstream src(out.source_path);
    if (!header.empty())
        src << header << "\n";
    for (size_t i = 0; i < lines.size(); i++) {
        if (!code[i].empty() && code[i].back() == ':')
            src << code[i].substr(0, code[i].size() - 1) << "\n";
        else
            src << "\t" << code[i] << (comment[i].empty() ? "" : "\t" + comment[i]) << "\n";
    }
    src.close();

    fx::coff_file &c = out.coff;
    c.opt[5] = origin;
    fx::coff_section first;
    first.name = ".dat";
    first.space = 1;
    first.address = 0x3f0;
    c.sections.push_back(first);
    c.sections.push_back(text);
    // The file symbol names the source through the string table.
    c.strings = out.source_path + std::string(1, '\0');
    c.symbols.push_back(fx::coff_sym(".file", 0, 0, -2, 0, 200, 1));
    c.symbols.push_back(fx::coff_aux({0, 0, 0, 0, 4, 0, 0, 0}));
    for (auto &[name, at] : out.labels) {
        if (name[0] == '_')
            continue;
        uint32_t off = 0;
        if (name.size() > 8) {
            off = uint32_t(c.strings.size() + 4);
            c.strings += name + std::string(1, '\0');
        }
        c.symbols.push_back(fx::coff_sym(name, at, 0, 2, 0x20, 2, 0, off));
    }
    return out;
}

// Writes the load file and the source with their times and makes the
// device name the load file as loaded.
inline void prof_write_program(prof_test_device &t, prof_load_file &f,
                               long source_time = prof_fixture_source_time)
{
    prof_write_bytes(f.coff_path, f.coff.build());
    prof_set_mtime(f.source_path, source_time);
    prof_set_mtime(f.coff_path, prof_fixture_object_time);
    snprintf(t.dbg()->load_path, sizeof t.dbg()->load_path, "%s", f.coff_path.c_str());
}
