// Reading the debug information of a load file into the current device:
// the entry point coff_read_debug_info and the steps that take the headers,
// the string table, the section table, the symbol table and the line-number
// records from the file.  Every count and offset read from the file is
// checked against the file's size before anything is allocated.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/dexp.h"
#include "commands/dbg_cdb_link.h"
#include "commands/dbg_info.h"
#include "commands/objfile/elf_reader.h"
#include "fe/fe_output.h"
#include "kernel/dev_hooks.h"
#include "kernel/device.h"
#include "kernel/hio.h"
#include "kernel/mem_store.h"
#include "platform/file_open.h"
#include "profiler/prof_setup.h"


namespace {

// Reads size bytes; false after reporting `what` when the file ends early.
bool read_all(FILE *f, void *buf, size_t size, const char *what)
{
    if (fread(buf, 1, size, f) == size)
        return true;
    dexp_error(what);
    return false;
}

// Values of the file header kept for the steps of one read.
struct read_ctx {
    // The bound that seek and fits test against.
    long file_size;
    // Taken from the COFF file header; the section headers start right after this optional header.
    uint32_t opt_size;
};
// Shared by the reading steps, so it describes one file at a time: read_fresh sets it before the
// first step, and coff_read_headers adds opt_size.
read_ctx ctx;

// Leaves the file at its end, so a step has to seek before it reads. A failure gives 0, and fits
// then refuses any read of one byte or more.
long file_size(FILE *f)
{
    if (fseek(f, 0, SEEK_END) != 0)
        return 0;
    long n = ftell(f);
    return n < 0 ? 0 : n;
}

// A position equal to the file size is accepted; coff_read_string_table relies on this to
// recognise a file that ends right after its symbols.
bool seek(FILE *f, uint64_t pos)
{
    return pos <= static_cast<uint64_t>(ctx.file_size) && fseek(f, static_cast<long>(pos), SEEK_SET) == 0;
}

// Subtracts rather than adds, so that a large pos and bytes cannot wrap round. In a file of 1000
// bytes, 10 bytes at 990 fit and 11 do not. Callers widen their products to 64 bits for the same
// reason.
bool fits(uint64_t pos, uint64_t bytes)
{
    return pos <= static_cast<uint64_t>(ctx.file_size) &&
           bytes <= static_cast<uint64_t>(ctx.file_size) - pos;
}

// One 32-byte file record as an in-memory entry: `chars` leading bytes in
// file order, the remaining words big-endian.
void entry_from_file(const uint8_t *b, int chars, coff_syment *e)
{
    uint8_t raw[32];
    memcpy(raw, b, static_cast<size_t>(chars));
    // With chars = 8 the words 2 to 7 are converted and the name is left alone; with chars = 0 the
    // eight words are all converted.
    for (int w = chars / 4; w < 8; w++) {
        uint32_t v = coff_be32(b + 4 * w);
        memcpy(raw + 4 * w, &v, 4);
    }
    memcpy(e, raw, 32);
}

int read_elf_headers(FILE *f, dbg_info *d)
{
    uint8_t h[52];
    if (!read_all(f, h, 52, "cannot read ELF header"))
        return -1;
    // Byte 5 of an ELF header gives the byte order, 1 for little-endian and 2 for big-endian. It
    // must be set before elf_word and elf_half read any field.
    if (h[5] != 1 && h[5] != 2) {
        gui_report_error("Error read ELF data encoding");
        return -1;
    }
    elf_set_byte_order(h[5]);
    uint32_t shoff = elf_word(h + 32);
    uint32_t shnum = elf_half(h + 48);
    if (!fits(shoff, uint64_t{shnum} * elf_shdr_size) || !seek(f, shoff)) {
        dexp_error("cannot read section headers");
        return -1;
    }
    d->section_count = static_cast<int32_t>(shnum);
    // The extra byte keeps the request above zero when the file has no section headers.
    d->elf_shdrs = static_cast<uint8_t *>(dsp_alloc(size_t{shnum} * elf_shdr_size + 1, 1));
    if (!d->elf_shdrs)
        return -1;
    if (fread(d->elf_shdrs, elf_shdr_size, shnum, f) != shnum) {
        dexp_error("cannot read section headers");
        return -1;
    }
    for (uint32_t i = 0; i < shnum; i++) {
        const uint8_t *s = d->elf_shdrs + i * elf_shdr_size;
        // Section type 2 is the ELF symbol table. Its header gives the file offset, the size in
        // bytes, from which the symbol count follows, and the index of the string table section.
        // The first such section is used.
        if (elf_word(s + 4) == 2) {
            d->symptr = elf_word(s + 16);
            d->nsyms = static_cast<int32_t>(elf_word(s + 20) / elf_sym_size);
            d->elf_strsec = static_cast<int32_t>(elf_word(s + 24));
            break;
        }
    }
    return 0;
}

} // namespace

// The first step of a read: the later ones depend on the section count, symbol offset and symbol
// count left here.
int coff_read_headers(FILE *f)
{
    dbg_info *d = dbg_cur();
    if (!d || fseek(f, 0, SEEK_SET) != 0)
        return -1;
    if (d->is_elf)
        return read_elf_headers(f, d);
    uint8_t b[coff_filehdr_size];
    if (!read_all(f, b, sizeof b, "cannot read file header"))
        return -1;
    coff_filehdr h;
    coff_get_filehdr(b, &h);
    // The optional header and the section headers follow the file header directly, so one check
    // from offset 0 covers the three.
    uint64_t secs_end = coff_filehdr_size + uint64_t{h.opthdr_size} +
                        uint64_t{h.nsections} * coff_scnhdr_size;
    if (!fits(0, secs_end) || (h.symptr && !fits(h.symptr, uint64_t{h.nsyms} * coff_syment_size))) {
        dexp_error("invalid file header");
        return -1;
    }
    ctx.opt_size = h.opthdr_size;
    // COFF numbers its sections from 1, so slot 0 is spare and a file with 3 sections has
    // section_count 4. In ELF the count already includes entry 0.
    d->section_count = static_cast<int32_t>(h.nsections) + 1;
    d->symptr = h.symptr;
    // Without a table offset the count in the header is ignored, and later steps see a file
    // without symbols.
    d->nsyms = h.symptr ? static_cast<int32_t>(h.nsyms) : 0;
    return 0;
}

// Comes before coff_read_symbols, because the conversion of ELF symbols looks at the strings.
// strings_len is set only after a complete read, so until then dbg_string_at refuses any offset.
int coff_read_string_table(FILE *f)
{
    dbg_info *d = dbg_cur();
    dsp_free(d->strings);
    d->strings = nullptr;
    d->strings_len = 0;
    if (d->is_elf) {
        if (d->elf_strsec <= 0 || d->elf_strsec >= d->section_count)
            return 0;
        const uint8_t *s = d->elf_shdrs + d->elf_strsec * elf_shdr_size;
        uint32_t off = elf_word(s + 16), size = elf_word(s + 20);
        if (!fits(off, size) || !seek(f, off)) {
            dexp_error("cannot seek to string table");
            return -1;
        }
        d->strings = static_cast<char *>(dsp_alloc(size_t{size} + 1, 1));
        if (!d->strings)
            return -1;
        if (!read_all(f, d->strings, size, "cannot read string table"))
            return -1;
        d->strings_len = size;
        return 0;
    }
    // A COFF string table has no header entry of its own: it starts where the symbol records end.
    uint64_t at = uint64_t{d->symptr} + uint64_t(d->nsyms) * coff_syment_size;
    if (!d->symptr)
        return 0;
    if (!seek(f, at)) {
        dexp_error("cannot seek to string table length");
        return -1;
    }
    uint8_t lb[4];
    size_t got = fread(lb, 1, 4, f);
    // A file that ends exactly here simply has no long names. One to three bytes are a cut-off
    // length word and count as an error.
    if (got == 0 && feof(f))
        return 0;
    if (got != 4) {
        dexp_error("cannot read string table length");
        return -1;
    }
    uint32_t len = coff_be32(lb);
    if (len == 0)
        return 0;
    // The length includes its own four bytes, so 4 is an empty table and 1 to 3 cannot occur in a
    // valid file.
    if (len < 4 || !fits(at, len)) {
        dexp_error("cannot read string table");
        return -1;
    }
    d->strings = static_cast<char *>(dsp_alloc(size_t{len} + 1, 1));
    if (!d->strings)
        return -1;
    // Goes back to the length word and reads it along with the text, so that offsets from the
    // symbols index d->strings directly.
    if (!seek(f, at)) {
        dexp_error("cannot seek to string table");
        return -1;
    }
    if (!read_all(f, d->strings, len, "cannot read string table"))
        return -1;
    d->strings_len = len;
    return 0;
}

int coff_read_section_table(FILE *f)
{
    dbg_info *d = dbg_cur();
    dsp_free(d->sections);
    d->sections = nullptr;
    if (d->section_count <= 0)
        return 0;
    d->sections = static_cast<coff_section_entry *>(
        dsp_alloc(sizeof(coff_section_entry) * static_cast<size_t>(d->section_count), 1));
    if (!d->sections)
        return -1;
    if (d->is_elf) {
        // Entry 0 of an ELF section table is the reserved null section. ELF entries get no line
        // range, as line records are read only from COFF files.
        for (int i = 1; i < d->section_count; i++) {
            const uint8_t *s = d->elf_shdrs + i * elf_shdr_size;
            coff_section_entry &e = d->sections[i];
            e.start = elf_word(s + 12);
            e.size = elf_word(s + 20);
            e.raw_offset = elf_word(s + 16);
            e.flags = elf_word(s + 8);
        }
        return 0;
    }
    if (!seek(f, coff_filehdr_size + uint64_t{ctx.opt_size})) {
        dexp_error("cannot seek to section headers");
        return -1;
    }
    uint32_t total = 0;
    for (int i = 1; i < d->section_count; i++) {
        uint8_t b[coff_scnhdr_size];
        if (!read_all(f, b, sizeof b, "cannot read section headers"))
            return -1;
        coff_scnhdr h;
        coff_get_scnhdr(b, &h);
        coff_section_entry &e = d->sections[i];
        e.start = h.address;
        e.space = h.space;
        e.size = (h.flags & coff_s_block) ? h.repeat : h.size;
        e.raw_offset = h.raw_ptr;
        e.flags = h.flags;
        e.nlines = h.nlineno;
        // The ranges are running sums: sections 2, 3 and 4 with 10, 0 and 5 lines start at records
        // 0, 10 and 10. Section 1 is not added, because coff_read_line_numbers takes its count as
        // the length of the whole table.
        e.first_line = total;
        if (i >= 2)
            total += h.nlineno;
    }
    return 0;
}

// Brings both formats to one in-memory form of native words, with inline names in file order. A
// file without symbols returns success and leaves d->syms as it was.
int coff_read_symbols(FILE *f)
{
    dbg_info *d = dbg_cur();
    if (!d->symptr || d->nsyms <= 0)
        return 0;
    if (!seek(f, d->symptr)) {
        dexp_error("cannot seek to symbol table");
        return -1;
    }
    dsp_free(d->syms);
    dsp_free(d->syms_copy);
    d->syms = d->syms_copy = nullptr;
    size_t n = static_cast<size_t>(d->nsyms);
    // The count of an ELF table comes from its section header: checked
    // against the file before anything is allocated for it.
    size_t rec = d->is_elf ? elf_sym_size : coff_syment_size;
    if (!fits(d->symptr, rec * n)) {
        dexp_error("cannot read symbol table entries");
        return -1;
    }
    d->syms = static_cast<coff_syment *>(dsp_alloc(sizeof(coff_syment) * n, 1));
    d->syms_copy = static_cast<coff_syment *>(dsp_alloc(sizeof(coff_syment) * n, 1));
    if (!d->syms || !d->syms_copy)
        return -1;
    uint8_t *raw = static_cast<uint8_t *>(malloc(rec * n));
    if (!raw)
        return -1;
    if (fread(raw, rec, n, f) != n) {
        free(raw);
        dexp_error("cannot read symbol table entries");
        return -1;
    }
    if (d->is_elf) {
        for (size_t i = 0; i < n; i++) {
            coff_syment *e = &d->syms[i];
            // ELF symbols have no auxiliary entries, so each record is converted by itself.
            elf_convert_symbol(raw + i * rec, d->strings ? d->strings : "", d->strings_len, e);
            // The converter leaves a string offset in file (big-endian)
            // order; in memory every word is native.
            if (dbg_aux_word(e, 0) == 0)
                dbg_set_word(e, 1, coff_be32(reinterpret_cast<const uint8_t *>(e->name) + 4));
        }
    } else {
        // First converts whole records, so that sclass and naux can be read; the next loop then
        // converts again those whose text must stay as bytes. It steps with dbg_next_entry,
        // because an auxiliary entry's data could otherwise be taken for a name.
        for (size_t i = 0; i < n; i++)
            entry_from_file(raw + i * rec, 0, &d->syms[i]);
        // Names stay in file order: inline symbol names, and the inline
        // file name of a file symbol's auxiliary entry.
        for (int32_t i = 0; i < d->nsyms; i = dbg_next_entry(d, i)) {
            const uint8_t *b = raw + static_cast<size_t>(i) * rec;
            if (coff_be32(b) != 0)
                entry_from_file(b, 8, &d->syms[i]);
            // Only when word 4 is zero is the file name inline. If it is not, the word is a string
            // offset and has to stay native.
            if (dbg_is_file_symbol(&d->syms[i]) && d->syms[i].naux >= 1 && i + 1 < d->nsyms &&
                dbg_aux_word(&d->syms[i + 1], 4) == 0)
                entry_from_file(b + rec, 16, &d->syms[i + 1]);
        }
    }
    free(raw);
    // Taken before the later passes change sclass, space and type in d->syms, so the copy keeps
    // the values as read.
    memcpy(d->syms_copy, d->syms, sizeof(coff_syment) * n);
    return 0;
}

// Needs the section table, whose ranges it checks, and the symbols, by which the records are
// corrected at the end.
int coff_read_line_numbers(FILE *f)
{
    dbg_info *d = dbg_cur();
    if (d->is_elf)
        return 0;
    dsp_free(d->lines);
    dsp_free(d->line_index);
    d->lines = nullptr;
    d->line_index = nullptr;
    d->nlines = 0;
    if (d->section_count < 2)
        return 0;
    if (!seek(f, coff_filehdr_size + uint64_t{ctx.opt_size})) {
        dexp_error("cannot seek to section headers");
        return -1;
    }
    // The first section header is read again because coff_section_entry does not keep the file
    // offset of the line records. Its count and offset describe the whole table.
    uint8_t b[coff_scnhdr_size];
    if (!read_all(f, b, sizeof b, "cannot read section headers"))
        return -1;
    coff_scnhdr h;
    coff_get_scnhdr(b, &h);
    if (h.nlineno == 0)
        return 0;
    if (!fits(h.lineno_ptr, uint64_t{h.nlineno} * coff_lineno_size) || !seek(f, h.lineno_ptr)) {
        dexp_error("cannot seek to line number records");
        return -1;
    }
    // Every section's part of the table must lie inside it.
    for (int i = 2; i < d->section_count; i++)
        if (uint64_t{d->sections[i].first_line} + d->sections[i].nlines > h.nlineno) {
            dexp_error("invalid line number records");
            return -1;
        }
    d->sections[1].nlines = h.nlineno;
    size_t n = h.nlineno;
    d->line_index = static_cast<line_index_entry *>(dsp_alloc(sizeof(line_index_entry) * n, 1));
    d->lines = static_cast<coff_lineno *>(dsp_alloc(sizeof(coff_lineno) * n, 1));
    if (!d->line_index || !d->lines)
        return -1;
    for (size_t i = 0; i < n; i++) {
        uint8_t lb[coff_lineno_size];
        if (!read_all(f, lb, sizeof lb, "cannot read line number records"))
            return -1;
        coff_get_lineno(lb, &d->lines[i]);
    }
    // Set once the records are complete, and needed by coff_fix_line_numbers, which takes it as
    // its upper bound.
    d->nlines = h.nlineno;
    coff_fix_line_numbers(h.lineno_ptr);
    return 0;
}

// Turns line numbers counted from the start of a function into source lines. The walk remembers
// the last function symbol, takes the base from its .bf marker, and corrects the records at the
// next other function marker. It must run before coff_number_scopes, since it tells functions by
// their type.
void coff_fix_line_numbers(uint32_t table_offset)
{
    dbg_info *d = dbg_cur();
    if (!d->syms)
        return;
    uint32_t fn_lines = 0, fn_addr = 0, fn_space = 0, base = 0;
    for (int32_t k = 0; k < d->nsyms; k = dbg_next_entry(d, k)) {
        const coff_syment *e = &d->syms[k];
        bool has_aux = e->naux >= 1 && k + 1 < d->nsyms;
        if (((e->type >> 4) & 3) == 2 && e->sclass != sc_typedef) {
            fn_lines = has_aux ? dbg_aux_word(&d->syms[k + 1], 3) : 0;
            fn_addr = e->value;
            fn_space = e->space;
        } else if (e->sclass == sc_function_marker && has_aux) {
            uint32_t aux1 = dbg_aux_word(&d->syms[k + 1], 1);
            if (!strcmp(coff_symbol_name(e), ".bf")) {
                base = aux1 - 1;
                continue;
            }
            // Changes the function's file offset into a record index: an offset three records past
            // table_offset gives j = 3. An offset before the table or between two records is
            // skipped, and so is a function without an auxiliary entry, as its offset of 0 lies
            // before the table.
            int64_t rel = int64_t{fn_lines} - table_offset;
            if (rel < 0 || rel % coff_lineno_size)
                continue;
            int64_t j = rel / coff_lineno_size;
            int64_t count = d->nlines;
            uint32_t n = aux1 < 2 ? 2 : aux1;
            // The function's first line: fixed also when it is its only one.
            if (j + 1 < count && d->lines[j + 1].line != 0) {
                d->lines[j + 1].line += base;
                d->lines[j + 1].address = fn_addr;
                d->lines[j + 1].space = fn_space;
            }
            for (uint32_t i = 2; i <= n; i++) {
                if (j + i >= count || d->lines[j + i].line == 0)
                    break;
                uint32_t orig = d->lines[j + i].line;
                d->lines[j + i].line += base;
                if (orig == n)
                    break;
            }
        }
    }
}

namespace {

// Runs the reading steps into a fresh record of the current device; the
// record, or null after a failure (the pending error says why).
dbg_info *read_fresh(FILE *f, const char *path, int is_elf)
{
    dbg_info *d = dbg_cur_alloc();
    if (!d)
        return nullptr;
    ctx = {file_size(f), 0};
    d->is_elf = is_elf ? 1 : 0;
    size_t n = strlen(path) + 1;
    d->load_file = static_cast<char *>(dsp_alloc(n, 0));
    // A failed copy of the path does not fail the read; line_starts_of then finds no match for
    // this record and reads the file aside.
    if (d->load_file)
        memcpy(d->load_file, path, n);
    int result = 0;
    // Each step uses what the ones before it stored, and the first failure skips the rest.
    if (coff_read_headers(f) || coff_read_string_table(f) || coff_read_section_table(f) ||
        coff_read_symbols(f) || coff_read_line_numbers(f))
        result = -1;
    if (result == 0 && !d->is_elf) {
        // The order matters: absolute symbols are found by type before the scopes replace it, and
        // overlay addresses are taken before line ranges move between sections.
        coff_mark_absolute_symbols();
        coff_overlay_run_addresses();
        coff_move_empty_section_lines();
        coff_number_scopes();
    }
    // The line index comes after the file table, as it reads the file numbers that the table left
    // in the symbols.
    if (result == 0 && (src_build_file_table() || coff_build_line_index() ||
                        coff_build_line_starts() || coff_build_symbol_indexes()))
        result = -1;
    if (result != 0) {
        // The unfinished record is the current one here, so this releases what the steps had
        // allocated and clears the device's pointer.
        coff_free_debug_info();
        return nullptr;
    }
    return d;
}

} // namespace

// Builds a record without installing it. On success the caller owns *out and passes it to
// coff_install_debug_info or coff_discard_debug_info; on failure *out is null.
int coff_stage_debug_info(int dev, const char *path, int is_elf, dbg_info **out)
{
    *out = nullptr;
    FILE *f = plat_fopen_regular(path, "rb");
    if (!f) {
        dexp_error_fmt("cannot open input file ", path);
        return -1;
    }
    // dev_make_current changes the current device, so the four pointers are kept and put back on
    // success and failure alike.
    dev_debug *prev_debug = cur_dev_debug;
    dev_state *prev_state = cur_dev_state;
    const dev_type *prev_type = cur_dev_type;
    const core_support *prev_support = cur_core_support;
    int result = -1;
    if (dev_make_current(dev)) {
        // The device's own tables stay aside while the new ones are built.
        dbg_info *old = cur_dev_debug->debug_info;
        cur_dev_debug->debug_info = nullptr;
        dbg_info *d = read_fresh(f, path, is_elf);
        // Put back whether or not the read succeeded, so the device keeps the record it had.
        cur_dev_debug->debug_info = old;
        if (d) {
            *out = d;
            result = 0;
        }
    }
    fclose(f);
    cur_dev_debug = prev_debug;
    cur_dev_state = prev_state;
    cur_dev_type = prev_type;
    cur_core_support = prev_support;
    return result;
}

// coff_free_debug_info works on the current device's record, so d takes that place for the call
// and the device's own record returns afterwards. A null d or a device without a debug structure
// is ignored.
void coff_discard_debug_info(int dev, dbg_info *d)
{
    if (!d || dev < 0 || dev >= dev_max || !dev_debugs[dev])
        return;
    dev_debug *prev = cur_dev_debug;
    cur_dev_debug = dev_debugs[dev];
    dbg_info *old = cur_dev_debug->debug_info;
    cur_dev_debug->debug_info = d;
    coff_free_debug_info();
    cur_dev_debug->debug_info = old;
    cur_dev_debug = prev;
}

void coff_install_debug_info(int dev, dbg_info *d, const char *path)
{
    dev_debug *prev_debug = cur_dev_debug;
    dev_state *prev_state = cur_dev_state;
    const dev_type *prev_type = cur_dev_type;
    const core_support *prev_support = cur_core_support;
    if (dev_make_current(dev)) {
        // The old record goes before the pointer is replaced; afterwards nothing would refer to
        // it.
        coff_free_debug_info();
        // A path longer than load_path is cut to fit, with its terminator.
        snprintf(cur_dev_debug->load_path, sizeof cur_dev_debug->load_path, "%s", path);
        // A file without symbols leaves the device without debug information.
        if (d && d->nsyms > 0) {
            // From here the device owns d.
            cur_dev_debug->debug_info = d;
            if (d->is_elf)
                cdb_set_data_space_code(0);
            else
                cdb_set_data_space();
            hio_find_entries();
        } else {
            coff_discard_debug_info(dev, d);
        }
        cdb_frame_ops_init();
    }
    cur_dev_debug = prev_debug;
    cur_dev_state = prev_state;
    cur_dev_type = prev_type;
    cur_core_support = prev_support;
}

namespace {

// The line starts of a load file for the profiler (profiler/prof_setup.h):
// the current device's table when it was read from that file, else the
// file's debug information read aside.
int line_starts_of(const char *load_file, std::vector<prof_line_start> *out)
{
    out->clear();
    if (!cur_dev_state || !cur_dev_debug || !load_file)
        return -1;
    const int dev = cur_dev_state->dev_num;
    const dbg_info *own = cur_dev_debug->debug_info;
    dbg_info *aside = nullptr;
    const dbg_info *d = own;
    // The paths are compared as text, so the same file under another spelling is read again.
    if (!own || !own->load_file || strcmp(own->load_file, load_file) != 0) {
        if (coff_stage_debug_info(dev, load_file, 0, &aside) != 0)
            return -1;
        d = aside;
    }
    for (uint32_t i = 0; d && d->lines && i < d->nlines; i++)
        if (d->lines[i].line)
            out->push_back({d->lines[i].address, d->lines[i].line});
    // The addresses and lines are already copied into out, so the record read aside can go; the
    // device's own is left alone.
    if (aside)
        coff_discard_debug_info(dev, aside);
    // Lines that share an address stay in the order of their records.
    std::stable_sort(out->begin(), out->end(),
                     [](const prof_line_start &a, const prof_line_start &b) { return a.first < b.first; });
    return 0;
}

// Exists for its initialiser, which hands line_starts_of to the profiler's hook during static
// initialisation; the comma expression supplies the value true.
const bool line_starts_installed = (prof_line_starts_of = line_starts_of, true);

} // namespace

// Stages first and installs only a complete result, so a file that cannot be read leaves the
// device's present record in place. A file without symbols still returns 0.
int coff_read_debug_info(int dev, const char *path)
{
    if (dev < 0 || dev >= dev_max || !dev_states[dev])
        return -1;
    dbg_info *d;
    if (coff_stage_debug_info(dev, path, dev_states[dev]->elf_flag, &d) != 0)
        return -1;
    coff_install_debug_info(dev, d, path);
    return 0;
}
