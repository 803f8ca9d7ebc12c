// The tables built from the symbols once they are read: absolute symbols,
// overlay run addresses, the scope numbering, the source-file table with
// the start offset of every line, the line index and the two symbol
// indexes; the names of entries; and the release of all of it.
#include <algorithm>
#include <cstring>
#include <string>

#include "kernel/dexp.h"
#include "commands/dbg_cdb_link.h"
#include "commands/dbg_info.h"
#include "commands/run_cmd.h"
#include "kernel/dev_hooks.h"
#include "kernel/device.h"
#include "kernel/mem_store.h"
#include "platform/file_open.h"

// Copies 32 bytes out of the entry and picks one word, so it also serves auxiliary entries, whose
// fields differ from those of coff_syment. The index is masked to 0..7: i = 9 reads word 1.
uint32_t dbg_aux_word(const coff_syment *e, int i)
{
    uint32_t w[8];
    memcpy(w, e, sizeof w);
    return w[i & 7];
}

void dbg_set_word(coff_syment *e, int i, uint32_t v)
{
    uint32_t w[8];
    memcpy(w, e, sizeof w);
    w[i & 7] = v;
    memcpy(e, w, sizeof w);
}

// Steps over the auxiliary entries that follow a symbol: an entry at 5 with naux 2 leads to 8. The
// sum is made in 64 bits and cut to nsyms, so a naux that reaches past the table ends the walk
// instead of indexing beyond it.
int32_t dbg_next_entry(const dbg_info *d, int32_t i)
{
    int64_t next = int64_t{i} + 1 + d->syms[i].naux;
    return next > d->nsyms ? d->nsyms : static_cast<int32_t>(next);
}

bool dbg_is_file_symbol(const coff_syment *e)
{
    return e->sclass == sc_file || e->sclass == sc_file_old;
}

// Null both when no device is current and when the current one has no debug information.
dbg_info *dbg_cur()
{
    return cur_dev_debug ? cur_dev_debug->debug_info : nullptr;
}

// An existing record is returned unchanged; read_fresh gets a new one because
// coff_stage_debug_info clears the pointer first.
dbg_info *dbg_cur_alloc()
{
    if (!cur_dev_debug)
        return nullptr;
    if (!cur_dev_debug->debug_info) {
        auto *d = static_cast<dbg_info *>(dsp_alloc(sizeof(dbg_info), 1));
        if (!d)
            return nullptr;
        d->cur_file = -1;
        cur_dev_debug->debug_info = d;
    }
    return cur_dev_debug->debug_info;
}

// Used for the final release and before a rebuild; resetting the pointer and the counts leaves
// nothing for a second call to walk.
static void free_files(dbg_info *d)
{
    for (int i = 0; d->files && i < d->nfiles; i++) {
        dsp_free(d->files[i].offsets);
        dsp_free(d->files[i].name);
    }
    dsp_free(d->files);
    d->files = nullptr;
    d->nfiles = d->nfiles_copy = 0;
}

void coff_free_debug_info()
{
    // A C evaluation waiting for a call refers to this program's symbols.
    cmd_evaluate_drop_call();
    // The C debugger's stack-offset tables were made from the program's
    // code at the load of this debug information and go with it.
    cdb_frm_free_tables();
    dbg_info *d = dbg_cur();
    if (!d)
        return;
    free_files(d);
    dsp_free(d->syms);
    dsp_free(d->syms_copy);
    dsp_free(d->elf_shdrs);
    dsp_free(d->strings);
    dsp_free(d->lines);
    dsp_free(d->sections);
    dsp_free(d->load_file);
    dsp_free(d->addr_index);
    dsp_free(d->name_index);
    dsp_free(d->line_index);
    dsp_free(d->line_starts);
    dsp_free(d);
    // Cleared at the end, so that dbg_cur returns null and a further call stops before the frees.
    cur_dev_debug->debug_info = nullptr;
}

// Called by the device life cycle when a device is reset or deleted.
void dbg_debug_info_free()
{
    coff_free_debug_info();
}

const char *dbg_string_at(uint32_t off)
{
    dbg_info *d = dbg_cur();
    bool elf = d && d->is_elf;
    // A COFF string table begins with its own 4-byte length, so no name starts below offset 4.
    // With strings_len 20, offsets 4 to 19 are accepted; for ELF the lower bound is 1.
    uint32_t lo = elf ? 1 : 4;
    if (!d || !d->strings || off < lo || off >= d->strings_len) {
        dexp_error("invalid string table offset");
        return "";
    }
    return d->strings + off;
}

// A nonzero first word means an inline name of up to 8 characters, which may fill the field
// without a terminator; otherwise the second word is a string table offset. Inline names are
// returned in four buffers used in turn, so a result holds only until the fourth inline name
// requested after it.
const char *coff_symbol_name(const coff_syment *e)
{
    static char names[4][9];
    static int slot;
    if (dbg_aux_word(e, 0) != 0) {
        char *n = names[slot++ & 3];
        memcpy(n, e->name, 8);
        n[8] = 0;
        return n;
    }
    return dbg_string_at(dbg_aux_word(e, 1));
}

const char *coff_aux_name(const coff_syment *aux)
{
    static char names[4][17];
    static int slot;
    // The same test as in coff_read_symbols, which keeps the first 16 bytes in file order only
    // when this word is zero; otherwise the word is a string table offset.
    if (dbg_aux_word(aux, 4) == 0) {
        char *n = names[slot++ & 3];
        memcpy(n, aux, 16);
        n[16] = 0;
        return n;
    }
    return dbg_string_at(dbg_aux_word(aux, 4));
}

// Has to run while type still holds the symbol's type, that is, before coff_number_scopes
// overwrites it.
void coff_mark_absolute_symbols()
{
    dbg_info *d = dbg_cur();
    if (!d->syms)
        return;
    for (int32_t i = 0; i < d->nsyms; i = dbg_next_entry(d, i)) {
        coff_syment *e = &d->syms[i];
        // These two bits are the first derivation of a COFF type, 1 for a pointer and 2 for a
        // function. Type 0x24 gives 2, so that symbol is left as it is.
        uint32_t derived = (e->type >> 4) & 3;
        if (e->section != -1 || derived == 2 || derived == 1 || e->space == 0)
            continue;
        if (e->type != 0 && e->type != 4)
            e->sclass = sc_absolute;
        else
            e->space = 4;
    }
}

// Replaces the start and space from the section header by those of the section's first line
// record. It comes before coff_move_empty_section_lines, so that a range borrowed from a neighbour
// is not taken for the overlay's own.
void coff_overlay_run_addresses()
{
    dbg_info *d = dbg_cur();
    for (int i = 3; i < d->section_count; i++) {
        coff_section_entry &s = d->sections[i];
        if ((s.flags & coff_s_overlay) && s.nlines && s.first_line < d->nlines) {
            s.start = d->lines[s.first_line].address;
            s.space = d->lines[s.first_line].space;
        }
    }
}

// Gives the line range of a section of size 0 to the section after it, if that one has contents
// but no lines. With 12 lines from record 40, both sections then name records 40 to 51, as the
// empty one keeps its range.
void coff_move_empty_section_lines()
{
    dbg_info *d = dbg_cur();
    for (int i = 3; i + 1 < d->section_count; i++) {
        coff_section_entry &s = d->sections[i], &t = d->sections[i + 1];
        if (s.size == 0 && s.nlines && t.size && !t.nlines) {
            t.nlines = s.nlines;
            t.first_line = s.first_line;
            i++;
        }
    }
}

// Overwrites type with the index of the enclosing .bs symbol, 0 outside any block. From here on
// the original type is found only in syms_copy, so passes that test it must come earlier.
void coff_number_scopes()
{
    dbg_info *d = dbg_cur();
    if (!d->syms)
        return;
    uint32_t scope = 0;
    for (int32_t i = 0; i < d->nsyms; i = dbg_next_entry(d, i)) {
        coff_syment *e = &d->syms[i];
        e->type = scope;
        if (e->sclass == sc_section_marker) {
            if (e->section >= 1 && e->section < d->section_count)
                d->sections[e->section].scope = scope;
        } else if (e->sclass == sc_block) {
            // The type of a .bs symbol already holds the scope around it, which makes the symbols
            // themselves the stack. With .bs at 10 and .bs at 20 inside it, type[20] is 10, and
            // the first closing symbol brings scope back from 20 to 10.
            if (!strcmp(coff_symbol_name(e), ".bs"))
                scope = static_cast<uint32_t>(i);
            else if (scope)
                scope = d->syms[scope].type;
        }
    }
}

// The name of the file symbol at i (its auxiliary entry's text).
static const char *file_symbol_name(const dbg_info *d, int32_t i)
{
    if (d->syms[i].naux < 1 || i + 1 >= d->nsyms)
        return "";
    return coff_aux_name(&d->syms[i + 1]);
}

// The next file symbol of the chain after i, -1 at its end, -2 when the
// chain leads back to a file symbol already passed.
static int32_t next_file_symbol(const dbg_info *d, int32_t i)
{
    uint32_t next = d->syms[i].value;
    if (next >= static_cast<uint32_t>(d->nsyms) || !dbg_is_file_symbol(&d->syms[next]))
        return -1;
    // Accepting only a higher index makes a walk along the chain finite, whatever the file holds.
    return static_cast<int32_t>(next) <= i ? -2 : static_cast<int32_t>(next);
}

// Leaves the file number in the type of each file symbol on the chain, where coff_build_line_index
// picks it up. A table that does not begin with a file symbol gives no files, which is not an
// error.
int src_build_file_table()
{
    dbg_info *d = dbg_cur();
    free_files(d);
    if (!d->syms || d->nsyms <= 0 || !dbg_is_file_symbol(&d->syms[0]))
        return 0;
    int count = 0;
    int32_t i = 0;
    for (;;) {
        const char *name = file_symbol_name(d, i);
        int number = -1;
        for (int32_t k = 0; k < i; k = next_file_symbol(d, k))
            if (!strcmp(file_symbol_name(d, k), name)) {
                number = static_cast<int>(d->syms[k].type);
                break;
            }
        d->syms[i].type = static_cast<uint32_t>(number >= 0 ? number : count++);
        int32_t next = next_file_symbol(d, i);
        if (next == -2) {
            dexp_error("file symbol chain loops");
            return -1;
        }
        if (next < 0)
            break;
        i = next;
    }
    d->files = static_cast<src_file_entry *>(dsp_alloc(sizeof(src_file_entry) * count, 1));
    if (!d->files)
        return -1;
    // Set before the entries are filled, so that free_files also reaches the entries of a table
    // left half built by a failure.
    d->nfiles = d->nfiles_copy = count;
    for (i = 0; i >= 0; i = next_file_symbol(d, i)) {
        int number = static_cast<int>(d->syms[i].type);
        // A number that already has a name is not indexed again.
        if (!d->files[number].name && src_index_file_lines(number, file_symbol_name(d, i)))
            return -1;
    }
    return 0;
}

int src_index_file_lines(int number, const char *name)
{
    dbg_info *d = dbg_cur();
    src_file_entry &e = d->files[number];
    size_t n = strlen(name) + 1;
    e.name = static_cast<char *>(dsp_alloc(n, 0));
    if (!e.name)
        return -1;
    memcpy(e.name, name, n);
    char path[256];
    dbg_path_find(name, "", path);
    FILE *f = plat_fopen_regular(path, "rb");
    // A missing source is no failure: the entry keeps its name and has no line offsets.
    if (!f)
        return 0;
    long breaks = 0;
    // The first pass only counts, to size the table: three line breaks give lines = 4 and five
    // slots, as the table is indexed by line numbers from 1. The file is open in binary mode, so
    // ftell gives plain byte offsets.
    for (int c; (c = getc(f)) != EOF;)
        breaks += c == '\n';
    long lines = breaks + 1;
    e.offsets = static_cast<long *>(dsp_alloc(sizeof(long) * static_cast<size_t>(lines + 1), 1));
    if (!e.offsets) {
        fclose(f);
        return -1;
    }
    rewind(f);
    long k = 0;
    for (int c; (c = getc(f)) != EOF;)
        if (c == '\n' && ++k + 1 < lines)
            e.offsets[k + 1] = ftell(f);
    e.nlines = static_cast<int32_t>(lines);
    fclose(f);
    return 0;
}

// Needs the file numbers set by src_build_file_table. Records that no section symbol claims stay
// with file 0.
int coff_build_line_index()
{
    dbg_info *d = dbg_cur();
    if (!d->nlines || !d->line_index)
        return 0;
    for (uint32_t i = 0; i < d->nlines; i++)
        d->line_index[i] = {static_cast<int32_t>(i), 0};
    int32_t file = 0;
    for (int32_t i = 0; d->syms && i < d->nsyms; i = dbg_next_entry(d, i)) {
        const coff_syment *e = &d->syms[i];
        // Section 1 is left out because its count covers the whole table, so one symbol in it
        // would claim the lines of every file. The file is that of the last file symbol passed.
        if (dbg_is_file_symbol(e))
            file = static_cast<int32_t>(e->type);
        else if (e->section > 1 && e->section < d->section_count && e->naux >= 1 &&
                 i + 1 < d->nsyms && dbg_aux_word(&d->syms[i + 1], 2) != 0) {
            const coff_section_entry &s = d->sections[e->section];
            for (uint32_t k = 0; k < s.nlines && s.first_line + k < d->nlines; k++)
                d->line_index[s.first_line + k].file = file;
        }
    }
    const coff_lineno *lines = d->lines;
    std::sort(d->line_index, d->line_index + d->nlines,
              [lines](const line_index_entry &a, const line_index_entry &b) {
                  if (a.file != b.file)
                      return a.file < b.file;
                  const coff_lineno &la = lines[a.record], &lb = lines[b.record];
                  if (la.line != lb.line)
                      return la.line < lb.line;
                  if (la.address != lb.address)
                      return la.address < lb.address;
                  // The record number settles full ties, so the order does not depend on how
                  // std::sort treats equal elements.
                  return a.record < b.record;
              });
    return 0;
}

int coff_build_line_starts()
{
    dbg_info *d = dbg_cur();
    dsp_free(d->line_starts);
    d->line_starts = nullptr;
    d->nline_starts = 0;
    uint32_t n = 0;
    for (uint32_t i = 0; d->lines && i < d->nlines; i++)
        n += d->lines[i].line != 0;
    if (n == 0)
        return 0;
    auto *a = static_cast<uint32_t *>(dsp_alloc(sizeof(uint32_t) * n, 0));
    if (!a)
        return -1;
    n = 0;
    for (uint32_t i = 0; i < d->nlines; i++)
        if (d->lines[i].line != 0)
            a[n++] = d->lines[i].address;
    std::sort(a, a + n);
    d->line_starts = a;
    // Several lines can share an address: 0x100, 0x100, 0x104 leave two entries, and nline_starts
    // may be less than the space allocated.
    d->nline_starts = static_cast<uint32_t>(std::unique(a, a + n) - a);
    return 0;
}

int coff_build_symbol_indexes()
{
    dbg_info *d = dbg_cur();
    if (!d->symptr || d->nsyms <= 0 || !d->syms)
        return 0;
    dsp_free(d->addr_index);
    dsp_free(d->name_index);
    // Word 0 is the count n, words 1 to n are symbol indexes, and in addr_index up to n group
    // starts and an end mark follow. That is at most 2n + 2 words, and n cannot exceed nsyms.
    size_t words = 2 * static_cast<size_t>(d->nsyms) + 3;
    d->addr_index = static_cast<int32_t *>(dsp_alloc(sizeof(int32_t) * words, 1));
    d->name_index = static_cast<int32_t *>(dsp_alloc(sizeof(int32_t) * words, 1));
    if (!d->addr_index || !d->name_index)
        return -1;
    int32_t n = 0;
    for (int32_t i = 0; i < d->nsyms; i = dbg_next_entry(d, i)) {
        uint32_t c = d->syms[i].sclass;
        if (c == sc_scope_local || c == sc_exported || c == sc_external || c == sc_global ||
            c == sc_local_label) {
            n++;
            d->addr_index[n] = d->name_index[n] = i;
        }
    }
    d->addr_index[0] = d->name_index[0] = n;
    const coff_syment *s = d->syms;
    // Space and section come first so that symbols sharing both are adjacent, which the group
    // starts below depend on. Full ties keep symbol table order.
    std::stable_sort(d->addr_index + 1, d->addr_index + 1 + n, [s](int32_t a, int32_t b) {
        if (s[a].space != s[b].space)
            return s[a].space < s[b].space;
        if (s[a].section != s[b].section)
            return s[a].section < s[b].section;
        if (s[a].value != s[b].value)
            return s[a].value < s[b].value;
        std::string na = coff_symbol_name(&s[a]);
        return strcmp(na.c_str(), coff_symbol_name(&s[b])) < 0;
    });
    std::stable_sort(d->name_index + 1, d->name_index + 1 + n, [s](int32_t a, int32_t b) {
        std::string na = coff_symbol_name(&s[a]);
        int c = strcmp(na.c_str(), coff_symbol_name(&s[b]));
        if (c != 0)
            return c < 0;
        return s[a].section < s[b].section;
    });
    // The group starts are positions in addr_index: with n = 5 and a new section at position 4 the
    // tail is 1, 4, 6. The closing n + 1 lets a group's end be read as the next group's start.
    int32_t *g = d->addr_index + n + 1;
    *g++ = 1;
    for (int32_t p = 2; p <= n; p++) {
        const coff_syment &a = s[d->addr_index[p - 1]], &b = s[d->addr_index[p]];
        if (a.space != b.space || a.section != b.section)
            *g++ = p;
    }
    if (n > 0)
        *g = n + 1;
    return 0;
}
