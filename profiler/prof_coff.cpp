// The profiler's reading of a COFF load file (see prof_coff.h).
//
// Every count, offset, string offset, symbol index and section number
// taken from the file is checked before it is used, so that a damaged
// file is refused before the profile is touched.
#include "profiler/prof_coff.h"

#include <cstring>

uint32_t prof_coff_max_section_words = 0x1000000;

namespace {

constexpr uint32_t sc_external = 2, sc_static = 3, sc_label = 6;
constexpr uint32_t sc_file = 200, sc_file_alt = 103, sc_block = 201, sc_section_mark = 202;

bool is_pair_space(uint32_t space)
{
    return space == 3 || space == 9 || space == 10;
}

bool kept_class(uint32_t c)
{
    return c == sc_external || c == sc_static || c == 5 || c == sc_label || c == 210 ||
           c == 211 || c == 213;
}

bool is_file_symbol(const coff_syment &e)
{
    return e.sclass == sc_file || e.sclass == sc_file_alt;
}

struct strings {
    std::vector<char> text; // the whole table, length word included (zeroed)
    // The name at a string offset; false when the offset lies outside.
    bool at(uint32_t offset, std::string *out) const
    {
        if (offset < 4 || offset >= text.size())
            return false;
        const char *p = text.data() + offset;
        *out = std::string(p, strnlen(p, text.size() - offset));
        return true;
    }
};

int read_strings(const obj_input *in, const coff_filehdr &fh, strings *s)
{
    uint64_t at = uint64_t{fh.symptr} + uint64_t{coff_syment_size} * fh.nsyms;
    if (fh.nsyms == 0 || at + 4 > in->size)
        return 0;
    uint8_t b[4];
    if (obj_read_at(in, at, b, 4) != 0)
        return -1;
    uint32_t length = coff_be32(b);
    if (length == 0)
        return 0;
    if (length < 4 || !obj_input_has(in, at, length))
        return -1;
    s->text.assign(length, 0);
    return obj_read_at(in, at + 4, s->text.data() + 4, length - 4);
}

// One entry of the symbol table with its name (empty when it has none).
struct entry {
    coff_syment e;
    std::string name;
    uint32_t index;
};

int read_name(const uint8_t *b, const coff_syment &e, const strings &s, std::string *name)
{
    int64_t off = coff_syment_string_offset(&e);
    if (off < 0) {
        *name = std::string(reinterpret_cast<const char *>(b), strnlen(reinterpret_cast<const char *>(b), 8));
        return 0;
    }
    return s.at(uint32_t(off), name) ? 0 : -1;
}

// The file name of a file symbol's auxiliary entry: inline (16
// characters) when its word 4 is 0, else at that string offset.
int read_file_name(const uint8_t *aux, const strings &s, std::string *name)
{
    uint32_t off = coff_be32(aux + 16);
    if (off == 0) {
        *name = std::string(reinterpret_cast<const char *>(aux), strnlen(reinterpret_cast<const char *>(aux), 16));
        return 0;
    }
    return s.at(off, name) ? 0 : -1;
}

bool section_ok(const prof_coff_image &img, int32_t n)
{
    return n >= 1 && size_t(n) < img.sections.size();
}

int read_sections(const obj_input *in, prof_coff_image *img)
{
    const coff_filehdr &fh = img->fh;
    uint64_t first = uint64_t{coff_filehdr_size} + fh.opthdr_size;
    if (!obj_input_has(in, first, uint64_t{coff_scnhdr_size} * fh.nsections))
        return -1;
    img->sections.resize(size_t(fh.nsections) + 1);
    for (uint32_t n = 1; n <= fh.nsections; n++) {
        prof_coff_section &s = img->sections[n];
        uint8_t b[coff_scnhdr_size];
        if (obj_read_at(in, first + uint64_t{coff_scnhdr_size} * (n - 1), b, sizeof b) != 0)
            return -1;
        coff_get_scnhdr(b, &s.h);
        memcpy(s.name, s.h.name, 8);
        s.name[8] = '\0';
        if (s.h.size > prof_coff_max_section_words ||
            ((s.h.flags & coff_s_block) && s.h.repeat > prof_coff_max_section_words))
            return -1;
        s.end = prof_coff_section_end(s.h);
        s.text = strcmp(s.name, ".txt") == 0 || (s.h.flags & coff_s_overlay);
        s.data = !s.text && (strcmp(s.name, ".dat") == 0 || strcmp(s.name, ".bss") == 0);
        if (n >= 2 && s.text && s.h.nlineno) {
            if (!obj_input_has(in, s.h.lineno_ptr, uint64_t{coff_lineno_size} * s.h.nlineno))
                return -1;
            s.lines.resize(s.h.nlineno);
            for (uint32_t i = 0; i < s.h.nlineno; i++) {
                uint8_t l[coff_lineno_size];
                if (obj_read_at(in, s.h.lineno_ptr + uint64_t{coff_lineno_size} * i, l, sizeof l))
                    return -1;
                coff_get_lineno(l, &s.lines[i]);
            }
        }
    }
    // A run of adjacent sections of one space shares the group of its last.
    for (uint32_t n = fh.nsections; n >= 1; n--) {
        prof_coff_section &s = img->sections[n];
        s.group = int32_t(n);
        if (n < fh.nsections) {
            const prof_coff_section &next = img->sections[n + 1];
            if (next.h.space == s.h.space && s.end == next.h.address)
                s.group = next.group;
        }
    }
    return 0;
}

int read_entries(const obj_input *in, const prof_coff_image &img, const strings &s,
                 std::vector<entry> *out, std::vector<std::string> *aux_files)
{
    const coff_filehdr &fh = img.fh;
    if (fh.nsyms && !obj_input_has(in, fh.symptr, uint64_t{coff_syment_size} * fh.nsyms))
        return -1;
    aux_files->assign(fh.nsyms, std::string());
    for (uint32_t i = 0; i < fh.nsyms;) {
        uint8_t b[coff_syment_size];
        if (obj_read_at(in, fh.symptr + uint64_t{coff_syment_size} * i, b, sizeof b) != 0)
            return -1;
        entry x{};
        x.index = i;
        coff_get_syment(b, &x.e);
        if (x.e.naux > fh.nsyms - i - 1)
            return -1;
        if (read_name(b, x.e, s, &x.name) != 0)
            return -1;
        if (is_file_symbol(x.e) && x.e.naux >= 1) {
            uint8_t a[coff_syment_size];
            if (obj_read_at(in, fh.symptr + uint64_t{coff_syment_size} * (i + 1), a, sizeof a) ||
                read_file_name(a, s, &(*aux_files)[i]) != 0)
                return -1;
        }
        if (x.e.section > 0 && !section_ok(img, x.e.section))
            return -1;
        out->push_back(x);
        i += 1 + x.e.naux;
    }
    return 0;
}

// ".tx" symbols between ".bm" and ".em" mark their sections; the symbols
// of the kept classes are taken.
void take_symbols(const std::vector<entry> &entries, prof_coff_image *img)
{
    int64_t macro_depth = 0;
    bool c_file = false; // the entries follow a C compiler's file symbol
    for (const entry &x : entries) {
        if (is_file_symbol(x.e))
            c_file = x.e.sclass == sc_file_alt;
        if (x.name == ".bm")
            macro_depth++;
        else if (x.name == ".em")
            macro_depth--;
        else if (x.name == ".tx" && macro_depth > 0 && section_ok(*img, x.e.section))
            img->sections[size_t(x.e.section)].marked = true;
        if (!kept_class(x.e.sclass))
            continue;
        // The compiler writes a C identifier (an entry with a C type) with
        // an F in front; reports name it as the source does.
        bool c_name = c_file && x.e.type != 0 && x.name.size() > 1 && x.name[0] == 'F';
        img->symbols.push_back(prof_coff_symbol{.name = c_name ? x.name.substr(1) : x.name, .e = x.e});
    }
}

// A ".bs" block symbol opens a module scope, any other block symbol closes
// the innermost; a section mark symbol puts its section in the open scope.
int take_modules(const std::vector<entry> &entries, const strings &s, prof_coff_image *img)
{
    std::vector<const entry *> scopes;
    std::vector<const entry *> section_scope(img->sections.size(), nullptr);
    for (const entry &x : entries) {
        if (x.e.sclass == sc_block) {
            if (x.name == ".bs")
                scopes.push_back(&x);
            else if (!scopes.empty())
                scopes.pop_back();
        } else if (x.e.sclass == sc_section_mark && section_ok(*img, x.e.section)) {
            section_scope[size_t(x.e.section)] = scopes.empty() ? nullptr : scopes.back();
        }
    }
    img->modules.assign(img->sections.size(), std::string());
    for (size_t n = 1; n < img->sections.size(); n++)
        if (const entry *scope = section_scope[n])
            if (scope->e.value != 0 && !s.at(scope->e.value, &img->modules[n]))
                return -1;
    return 0;
}

// The file symbols are chained through their values (the index of the
// next one); a section's file is that of the last file symbol at or before
// its first symbol.  A link that does not lead forward to a file symbol
// ends the chain, one that leads backward is damage.
int take_files(const std::vector<entry> &entries, const std::vector<std::string> &aux_files,
               prof_coff_image *img)
{
    img->files.assign(img->sections.size(), std::string());
    std::vector<const entry *> by_index(aux_files.size(), nullptr);
    const entry *first_file = nullptr;
    for (const entry &x : entries) {
        by_index[x.index] = &x;
        if (!first_file && is_file_symbol(x.e))
            first_file = &x;
    }
    if (!first_file)
        return 0;
    std::vector<bool> done(img->sections.size(), false);
    for (const entry &x : entries) {
        if (x.e.section < 1 || done[size_t(x.e.section)])
            continue;
        done[size_t(x.e.section)] = true;
        const entry *f = first_file;
        while (f->e.value > f->index && f->e.value <= x.index) {
            const entry *next = f->e.value < by_index.size() ? by_index[f->e.value] : nullptr;
            if (!next || !is_file_symbol(next->e))
                break;
            f = next;
        }
        if (f->e.value != 0 && f->e.value <= f->index)
            return -1;
        img->files[size_t(x.e.section)] = aux_files[f->index];
        img->sections[size_t(x.e.section)].c_source = f->e.sclass == sc_file_alt;
    }
    return 0;
}

} // namespace

uint32_t prof_coff_section_end(const coff_scnhdr &h)
{
    if (h.flags & coff_s_block)
        return h.address + h.repeat;
    return h.address + (is_pair_space(h.space) ? h.size / 2 : h.size);
}

uint32_t prof_coff_data_words(const coff_scnhdr &h)
{
    if (h.flags & coff_s_block)
        return h.repeat;
    return is_pair_space(h.space) ? h.size / 2 : h.size;
}

int prof_coff_read(const obj_input *in, prof_coff_image *img)
{
    uint8_t b[coff_filehdr_size];
    if (obj_read_at(in, 0, b, sizeof b) != 0)
        return -1;
    coff_get_filehdr(b, &img->fh);
    const coff_filehdr &fh = img->fh;
    if (fh.magic < coff_magic_first || fh.magic > coff_magic_last || !(fh.flags & coff_f_relflg))
        return -1;
    if (fh.nsyms && fh.symptr == 0)
        return -1;
    strings s;
    if (read_strings(in, fh, &s) != 0 || read_sections(in, img) != 0)
        return -1;
    std::vector<entry> entries;
    std::vector<std::string> aux_files;
    if (read_entries(in, *img, s, &entries, &aux_files) != 0)
        return -1;
    take_symbols(entries, img);
    if (take_modules(entries, s, img) != 0 || take_files(entries, aux_files, img) != 0)
        return -1;
    return 0;
}
