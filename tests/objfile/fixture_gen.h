// Test-only generators of load files, written from the format tables
// alone (not from the production reader or writer), so that the two can be
// checked against each other.
//
// COFF: every field a 32-bit word, most significant byte first, except the
// 8 name characters of section headers and symbols (file order).  Layout as
// the linker makes it: file header, optional header (60 bytes), section
// headers (52 bytes), raw data, line-number records (12 bytes), symbol
// table (32-byte entries), string table (4-byte length that counts itself,
// then NUL-terminated strings).  `little_endian` writes every word the wrong
// way round, for files of another byte order.
//
// Conventions the debug-information reader relies on, kept here:
// - the first section header's line-number offset and count describe the
//   whole line-number table; further sections name parts of it;
// - a function symbol (type bits 4-5 = 2) has one auxiliary entry whose
//   word 3 is the file offset of its line-number records;
// - a file symbol (class 200) has one auxiliary entry holding the file name
//   inline (16 characters) or a string-table offset in word 4, and its
//   value is the index of the next file symbol.
//
// ELF: 32-bit, byte order chosen by the identification byte 5.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace fx {

using bytes = std::vector<uint8_t>;

inline void put32(bytes &b, uint32_t v, bool little = false)
{
    if (little)
        for (int i = 0; i < 4; i++)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    else
        for (int i = 3; i >= 0; i--)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void put16(bytes &b, uint32_t v, bool little)
{
    if (little) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    } else {
        b.push_back(static_cast<uint8_t>(v >> 8));
        b.push_back(static_cast<uint8_t>(v));
    }
}

inline void set32(bytes &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = static_cast<uint8_t>(v >> (8 * (3 - i)));
}

inline uint32_t get32(const bytes &b, size_t at)
{
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
           b[at + 3];
}

inline void put_name(bytes &b, const std::string &name)
{
    char n[8] = {};
    memcpy(n, name.data(), name.size() < 8 ? name.size() : 8);
    b.insert(b.end(), n, n + 8);
}

struct coff_section {
    std::string name = ".txt";
    uint32_t address = 0;
    uint32_t space = 0;
    uint32_t repeat = 0;
    uint32_t flags = 0x20;
    std::vector<uint32_t> words;          // raw data
    std::vector<std::array<uint32_t, 3>> lines;  // address, space, line
    bool no_raw = false;                  // raw data offset 0
    int64_t size_override = -1;           // size word, when not words.size()
    int64_t raw_override = -1;            // raw data offset, when set
};

// One 32-byte symbol-table entry (a symbol or an auxiliary entry).
using coff_entry = std::array<uint8_t, 32>;

inline coff_entry coff_sym(const std::string &name, uint32_t value, uint32_t space,
                           int32_t section, uint32_t type, uint32_t sclass, uint32_t naux,
                           uint32_t string_offset = 0)
{
    bytes b;
    if (string_offset) {
        put32(b, 0);
        put32(b, string_offset);
    } else {
        put_name(b, name);
    }
    put32(b, value);
    put32(b, space);
    put32(b, static_cast<uint32_t>(section));
    put32(b, type);
    put32(b, sclass);
    put32(b, naux);
    coff_entry e{};
    memcpy(e.data(), b.data(), 32);
    return e;
}

inline coff_entry coff_aux(std::array<uint32_t, 8> words)
{
    bytes b;
    for (uint32_t w : words)
        put32(b, w);
    coff_entry e{};
    memcpy(e.data(), b.data(), 32);
    return e;
}

struct coff_file {
    uint32_t magic = 714;
    uint32_t timestamp = 0x12345678;
    uint32_t flags = 15;
    uint32_t opt_size = 60;
    std::array<uint32_t, 15> opt{};  // word 5 is the entry point
    std::vector<coff_section> sections;
    std::vector<coff_entry> symbols;
    std::string strings;  // string table text after the length word
    bool little_endian = false;
    int64_t nsections_override = -1;

    // File offsets computed by build(), for checks.
    uint32_t line_offset = 0, symbol_offset = 0;
    std::vector<uint32_t> section_line_offsets;

    bytes build()
    {
        const bool le = little_endian;
        uint32_t n = static_cast<uint32_t>(sections.size());
        uint32_t pos = 28 + opt_size + 52 * n;
        std::vector<uint32_t> raw_at;
        for (auto &s : sections) {
            raw_at.push_back(s.no_raw || s.words.empty() ? 0 : pos);
            pos += 4 * static_cast<uint32_t>(s.words.size());
        }
        line_offset = pos;
        section_line_offsets.clear();
        // The first section names the whole table; the others their own part.
        uint32_t total_lines = 0;
        for (auto &s : sections)
            total_lines += static_cast<uint32_t>(s.lines.size());
        uint32_t lp = pos;
        for (size_t i = 0; i < sections.size(); i++) {
            section_line_offsets.push_back(sections[i].lines.empty() && i ? 0 : lp);
            lp += 12 * static_cast<uint32_t>(sections[i].lines.size());
        }
        pos = lp;
        symbol_offset = symbols.empty() ? 0 : pos;

        bytes b;
        put32(b, magic, le);
        put32(b, nsections_override >= 0 ? static_cast<uint32_t>(nsections_override) : n, le);
        put32(b, timestamp, le);
        put32(b, symbol_offset, le);
        put32(b, static_cast<uint32_t>(symbols.size()), le);
        put32(b, opt_size, le);
        put32(b, flags, le);
        for (uint32_t i = 0; i < opt_size / 4; i++)
            put32(b, i < 15 ? opt[i] : 0, le);
        for (size_t i = 0; i < sections.size(); i++) {
            auto &s = sections[i];
            put_name(b, s.name);
            put32(b, s.address, le);
            put32(b, s.space, le);
            put32(b, s.repeat, le);
            put32(b, 0, le);
            put32(b, s.size_override >= 0 ? static_cast<uint32_t>(s.size_override)
                                          : static_cast<uint32_t>(s.words.size()),
                  le);
            put32(b, s.raw_override >= 0 ? static_cast<uint32_t>(s.raw_override) : raw_at[i], le);
            put32(b, 0, le);
            uint32_t nl = i == 0 ? total_lines : static_cast<uint32_t>(s.lines.size());
            put32(b, nl ? section_line_offsets[i] : 0, le);
            put32(b, 0, le);
            put32(b, nl, le);
            put32(b, s.flags, le);
        }
        for (auto &s : sections)
            for (uint32_t w : s.words)
                put32(b, w, le);
        for (auto &s : sections)
            for (auto &l : s.lines)
                for (uint32_t w : l)
                    put32(b, w, le);
        for (auto &e : symbols)
            b.insert(b.end(), e.begin(), e.end());
        if (!symbols.empty() || !strings.empty()) {
            put32(b, strings.empty() ? 0 : static_cast<uint32_t>(strings.size() + 4), le);
            b.insert(b.end(), strings.begin(), strings.end());
        }
        return b;
    }
};

struct elf_segment {
    uint32_t type = 1;
    uint32_t vaddr = 0;
    bytes data;
    uint32_t memsz = 0;
};

struct elf_symbol {
    std::string name;
    uint32_t value;
    uint8_t bind, type;
};

struct elf_file {
    uint8_t encoding = 1;  // 1 little, 2 big
    uint32_t type = 2;     // executable
    uint32_t machine = 58;
    uint32_t entry = 0;
    std::vector<elf_segment> segments;
    std::vector<elf_symbol> symbols;

    bytes build() const
    {
        const bool le = encoding != 2;
        // Local symbols come first, as the symbol table's info field says.
        std::vector<elf_symbol> symbols;
        for (auto &s : this->symbols)
            if (s.bind == 0)
                symbols.push_back(s);
        uint32_t first_global = static_cast<uint32_t>(symbols.size()) + 1;
        for (auto &s : this->symbols)
            if (s.bind != 0)
                symbols.push_back(s);
        // Layout: header, program headers, segment data, string tables,
        // symbol table, section headers (null, .symtab, .strtab, .shstrtab).
        uint32_t phoff = 52;
        uint32_t pos = phoff + 32 * static_cast<uint32_t>(segments.size());
        std::vector<uint32_t> data_at;
        for (auto &s : segments) {
            data_at.push_back(pos);
            pos += static_cast<uint32_t>(s.data.size());
        }
        std::string strtab(1, '\0');
        std::vector<uint32_t> name_at;
        for (auto &s : symbols) {
            name_at.push_back(static_cast<uint32_t>(strtab.size()));
            strtab += s.name;
            strtab += '\0';
        }
        std::string shstr("\0.symtab\0.strtab\0.shstrtab\0", 27);
        uint32_t strtab_at = pos;
        pos += static_cast<uint32_t>(strtab.size());
        uint32_t shstr_at = pos;
        pos += static_cast<uint32_t>(shstr.size());
        while (pos % 4)
            pos++;
        uint32_t symtab_at = pos;
        uint32_t nsyms = static_cast<uint32_t>(symbols.size()) + 1;
        pos += 16 * nsyms;
        uint32_t shoff = pos;

        bytes b;
        const uint8_t ident[16] = {0x7f, 'E', 'L', 'F', 1, encoding, 1, 0};
        b.insert(b.end(), ident, ident + 16);
        put16(b, type, le);
        put16(b, machine, le);
        put32(b, 1, le);
        put32(b, entry, le);
        put32(b, segments.empty() ? 0 : phoff, le);
        put32(b, shoff, le);
        put32(b, 0, le);
        put16(b, 52, le);
        put16(b, 32, le);
        put16(b, static_cast<uint32_t>(segments.size()), le);
        put16(b, 40, le);
        put16(b, 4, le);
        put16(b, 3, le);
        for (size_t i = 0; i < segments.size(); i++) {
            auto &s = segments[i];
            put32(b, s.type, le);
            put32(b, data_at[i], le);
            put32(b, s.vaddr, le);
            put32(b, s.vaddr, le);
            put32(b, static_cast<uint32_t>(s.data.size()), le);
            put32(b, s.memsz, le);
            put32(b, 7, le);
            put32(b, 1, le);
        }
        for (auto &s : segments)
            b.insert(b.end(), s.data.begin(), s.data.end());
        b.insert(b.end(), strtab.begin(), strtab.end());
        b.insert(b.end(), shstr.begin(), shstr.end());
        while (b.size() < symtab_at)
            b.push_back(0);
        for (int i = 0; i < 16; i++)
            b.push_back(0);
        for (size_t i = 0; i < symbols.size(); i++) {
            put32(b, name_at[i], le);
            put32(b, symbols[i].value, le);
            put32(b, 0, le);
            b.push_back(static_cast<uint8_t>((symbols[i].bind << 4) | symbols[i].type));
            b.push_back(0);
            put16(b, 0xfff1, le);  // absolute
        }
        auto shdr = [&](uint32_t name, uint32_t type, uint32_t off, uint32_t size, uint32_t link,
                        uint32_t info, uint32_t entsize) {
            put32(b, name, le);
            put32(b, type, le);
            put32(b, 0, le);
            put32(b, 0, le);
            put32(b, off, le);
            put32(b, size, le);
            put32(b, link, le);
            put32(b, info, le);
            put32(b, 1, le);
            put32(b, entsize, le);
        };
        shdr(0, 0, 0, 0, 0, 0, 0);
        shdr(1, 2, symtab_at, 16 * nsyms, 2, first_global, 16);
        shdr(9, 3, strtab_at, static_cast<uint32_t>(strtab.size()), 0, 0, 0);
        shdr(17, 3, shstr_at, static_cast<uint32_t>(shstr.size()), 0, 0, 0);
        return b;
    }
};

// Symbol tables with debug information, for the debug-information reader.
// Conventions of the load files that the reader relies on (beyond those at
// the top of this file):
// - section 1 carries no line records of its own: its header's line count
//   and offset describe the whole table; the records of sections 2, 3, ...
//   follow one another in section order;
// - a function is: the function symbol (type 0x20: derived type function)
//   with one auxiliary entry whose word 3 is the file offset of its first
//   line record; ".bf" (class 101) whose auxiliary word 1 is the absolute
//   source line of the function's first line; ".ef" (class 101) whose
//   auxiliary word 1 is the function's last relative line.  Its line
//   records start with a record of line 0, then relative lines from 1;
// - a section symbol (section number above 1, one auxiliary entry whose
//   word 2 is the section's line count) after a file symbol gives the line
//   records of that section to that file;
// - file symbols (class 200) form a chain from entry 0: each one's value is
//   the index of the next; the last one's value is the index just past the
//   table (so that it covers every later entry);
// - scopes: ".bs" (class 201, value = string-table offset of the scope
//   name) opens one, ".es" (class 201) closes the innermost; a class-202
//   entry with a section number attaches the open scope to that section;
//   ".bm"/".em" (class 203) bracket a macro expansion in a section flagged
//   0x1000; the ".bm" of a section comes after its scope's ".bs" and before
//   the first entry that carries the section's number (its class-202
//   marker included);
// - a local label (class 214) is stored without its leading underscore.
struct coff_symtab {
    std::vector<coff_entry> entries;
    std::string strings;  // the string table after its length word
    std::vector<int> files;
    struct line_ptr {
        int aux;             // entry whose word 3 is patched
        size_t section;      // index into coff_file::sections
        uint32_t record;     // record of that section
    };
    std::vector<line_ptr> patches;

    uint32_t str(const std::string &text)
    {
        uint32_t off = 4 + static_cast<uint32_t>(strings.size());
        strings += text;
        strings.push_back('\0');
        return off;
    }
    int sym(const std::string &name, uint32_t value, uint32_t space, int32_t section,
            uint32_t type, uint32_t sclass, std::vector<std::array<uint32_t, 8>> aux = {})
    {
        int at = static_cast<int>(entries.size());
        uint32_t off = name.size() > 8 ? str(name) : 0;
        entries.push_back(coff_sym(name, value, space, section, type, sclass,
                                   static_cast<uint32_t>(aux.size()), off));
        for (auto &a : aux)
            entries.push_back(coff_aux(a));
        return at;
    }
    // A file symbol of class `sclass` (200 assembler, 103 C); `word5` goes
    // into its auxiliary word 5 (the memory model of a C file).
    int file(const std::string &name, uint32_t sclass = 200, uint32_t word5 = 0)
    {
        int at = sym(".file", 0, 0, -2, 0, sclass);
        entries[at][31] = 1;  // one auxiliary entry
        coff_entry a = coff_aux({0, 0, 0, 0, 0, word5, 0, 0});
        if (name.size() <= 16)
            memcpy(a.data(), name.data(), name.size());
        else {
            bytes w;
            put32(w, str(name));
            memcpy(a.data() + 16, w.data(), 4);
        }
        entries.push_back(a);
        files.push_back(at);
        return at;
    }
    // A file symbol whose chain pointer is set by hand (see `finish`).
    void set_value(int entry, uint32_t value)
    {
        bytes w;
        put32(w, value);
        memcpy(entries[entry].data() + 8, w.data(), 4);
    }
    int section_sym(const std::string &name, int32_t section, uint32_t nlines)
    {
        return sym(name, 0, 0, section, 0, 3, {{0, 0, nlines, 0, 0, 0, 0, 0}});
    }
    // Function `name` at {addr, space} in `section` (1-based); its records
    // begin at record `first_record` of that section.
    int function(const std::string &name, uint32_t addr, uint32_t space, int32_t section,
                 uint32_t sclass, uint32_t first_line, uint32_t last_rel, uint32_t first_record)
    {
        int at = sym(name, addr, space, section, 0x20, sclass, {{0, 0, 0, 0, 0, 0, 0, 0}});
        patches.push_back({at + 1, static_cast<size_t>(section - 1), first_record});
        sym(".bf", addr, space, section, 0, 101, {{0, first_line, 0, 0, 0, 0, 0, 0}});
        sym(".ef", addr, space, section, 0, 101, {{0, last_rel, 0, 0, 0, 0, 0, 0}});
        return at;
    }
    int begin_scope(const std::string &name) { return sym(".bs", str(name), 0, 0, 0, 201); }
    int end_scope() { return sym(".es", 0, 0, 0, 0, 201); }

    // Chains the file symbols (unless `keep_chain`) and writes the table
    // into the file; returns the built bytes.
    bytes finish(coff_file &f, bool keep_chain = false)
    {
        if (!keep_chain)
            for (size_t i = 0; i < files.size(); i++)
                set_value(files[i], i + 1 < files.size() ? static_cast<uint32_t>(files[i + 1])
                                                         : static_cast<uint32_t>(entries.size()));
        f.symbols = entries;
        f.strings = strings;
        f.build();  // lays out the line records
        uint32_t before = 0;
        std::vector<uint32_t> first(f.sections.size());
        for (size_t i = 0; i < f.sections.size(); i++) {
            first[i] = before;
            before += static_cast<uint32_t>(f.sections[i].lines.size());
        }
        for (auto &p : patches) {
            bytes w;
            put32(w, f.line_offset + 12 * (first[p.section] + p.record));
            memcpy(f.symbols[static_cast<size_t>(p.aux)].data() + 12, w.data(), 4);
        }
        return f.build();
    }
};

} // namespace fx
