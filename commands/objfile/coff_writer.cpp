// The COFF writer (see coff_writer.h).
//
// Appending keeps the old file's sections, line numbers, symbols and
// strings.  Its line-number records move behind the new raw data, so every
// file offset that points into them moves with them: the line-number
// offsets of the section headers and the line-table offsets that function
// symbols keep in word 3 of their auxiliary entry.  The line records are
// copied as the union of the byte ranges the section headers name (the
// first section header names the whole table, the others parts of it), so
// no record is copied twice.
#include "commands/objfile/coff_writer.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "commands/objfile/coff_format.h"
#include "commands/objfile/obj_replace.h"

namespace {

struct block_words {
    std::vector<uint32_t> words;
    int wpv;
    bool overflow;
};

int emit_words(void *ctx, uint32_t, const uint32_t *value, uint32_t)
{
    auto *b = static_cast<block_words *>(ctx);
    if (b->words.size() >= coff_save_max_words) {
        b->overflow = true;
        return 0;
    }
    b->words.push_back(value[0]);
    if (b->wpv == 2)
        b->words.push_back(value[1]);
    return 1;
}

// A byte range of the old file's line-number records and where it goes.
struct line_segment {
    uint64_t start, end;  // old offsets [start, end)
    uint64_t to;          // new offset of start
};

struct old_file {
    std::vector<uint8_t> bytes;
    coff_filehdr fh;
    coff_opthdr oh;
    std::vector<coff_scnhdr> sections;
    std::vector<line_segment> lines;
    uint64_t sym_bytes;  // symbol entries
    uint64_t tail;       // offset of the string table (rest of the file)
};

bool has(const std::vector<uint8_t> &b, uint64_t off, uint64_t len)
{
    return off <= b.size() && len <= b.size() - off;
}

// Reads and checks the file being appended to; 0 or -1.
int read_old(const char *path, const obj_target *t, old_file *o)
{
    if (obj_read_whole_file(path, &o->bytes, 0xffffffffu) != 0)
        return -1;
    const auto &b = o->bytes;
    if (!has(b, 0, coff_filehdr_size + coff_opthdr_size))
        return -1;
    coff_get_filehdr(b.data(), &o->fh);
    if (!obj_target_accepts(t, o->fh.magic) || o->fh.opthdr_size != coff_opthdr_size)
        return -1;
    coff_get_opthdr(b.data() + coff_filehdr_size, &o->oh);
    uint64_t at = coff_filehdr_size + coff_opthdr_size;
    if (!has(b, at, uint64_t{coff_scnhdr_size} * o->fh.nsections))
        return -1;
    for (uint32_t i = 0; i < o->fh.nsections; i++) {
        coff_scnhdr sh;
        coff_get_scnhdr(b.data() + at + uint64_t{coff_scnhdr_size} * i, &sh);
        if (sh.raw_ptr && !has(b, sh.raw_ptr, uint64_t{sh.size} * 4))
            return -1;
        if (sh.lineno_ptr) {
            uint64_t len = uint64_t{sh.nlineno} * coff_lineno_size;
            if (!has(b, sh.lineno_ptr, len))
                return -1;
            if (len)
                o->lines.push_back({sh.lineno_ptr, sh.lineno_ptr + len, 0});
        }
        o->sections.push_back(sh);
    }
    // Merge the line ranges into disjoint segments in file order.
    std::sort(o->lines.begin(), o->lines.end(),
              [](const line_segment &a, const line_segment &c) { return a.start < c.start; });
    std::vector<line_segment> merged;
    for (const line_segment &s : o->lines) {
        if (!merged.empty() && s.start <= merged.back().end)
            merged.back().end = std::max(merged.back().end, s.end);
        else
            merged.push_back(s);
    }
    o->lines = merged;
    o->sym_bytes = 0;
    o->tail = b.size();
    if (o->fh.symptr) {
        o->sym_bytes = uint64_t{o->fh.nsyms} * coff_syment_size;
        if (!has(b, o->fh.symptr, o->sym_bytes))
            return -1;
        o->tail = o->fh.symptr + o->sym_bytes;
    }
    return 0;
}

// The new offset of an old offset inside the line records (an offset just
// past a segment counts as inside it); `found` is false when it is in none.
uint64_t move_line_offset(const old_file &o, uint64_t off, bool *found)
{
    for (const line_segment &s : o.lines)
        if (off >= s.start && off <= s.end) {
            *found = true;
            return s.to + (off - s.start);
        }
    *found = false;
    return off;
}

void put_min(uint32_t *addr, uint32_t *space, uint32_t a, uint32_t s)
{
    if (a < *addr) {
        *addr = a;
        *space = s;
    }
}

void put_max(uint32_t *addr, uint32_t *space, uint32_t a, uint32_t s)
{
    if (a >= *addr) {
        *addr = a;
        *space = s;
    }
}

void append_bytes(std::vector<uint8_t> &out, const uint8_t *p, size_t n)
{
    out.insert(out.end(), p, p + n);
}

void append_word(std::vector<uint8_t> &out, uint32_t w)
{
    uint8_t b[4];
    coff_put_be32(b, w);
    append_bytes(out, b, 4);
}

} // namespace

int coff_write_file(const char *path, int mode, const obj_target *t, const obj_save_block *blocks,
                    int nblocks)
{
    if (nblocks < 0)
        return 0;
    // Memory first: the section sizes are the words actually read.
    std::vector<block_words> data(static_cast<size_t>(nblocks));
    uint64_t total_words = 0;
    for (int i = 0; i < nblocks; i++) {
        data[i].wpv = blocks[i].words_per_value == 2 ? 2 : 1;
        data[i].overflow = false;
        if (obj_block_addresses(&blocks[i], blocks[i].mask) * data[i].wpv > coff_save_max_words)
            return 0;
        bool failed = false;
        obj_read_block(t, &blocks[i], blocks[i].mask, emit_words, &data[i], &failed);
        if (failed)
            return -2;
        total_words += data[i].words.size();
        if (data[i].overflow || total_words > coff_save_max_words)
            return 0;
    }

    old_file o{};
    coff_filehdr fh{};
    coff_opthdr oh{};
    const uint32_t all_ones = 0xffffffffu;
    uint32_t text_start = all_ones, text_start_space = 0, data_start = all_ones,
             data_start_space = 0, entry = all_ones, entry_space = 0;
    if (mode == 1) {
        if (read_old(path, t, &o) != 0)
            return 0;
        fh = o.fh;
        oh = o.oh;
        entry = oh.entry;
        entry_space = oh.entry_space;
        text_start = oh.text_start;
        text_start_space = oh.text_start_space;
        data_start = oh.data_start;
        data_start_space = oh.data_start_space;
    } else {
        fh.magic = t->core_id;
        fh.flags = 15;
        fh.opthdr_size = coff_opthdr_size;
    }
    fh.timestamp = static_cast<uint32_t>(time(nullptr));
    bool any_text = false;
    for (int i = 0; i < nblocks; i++) {
        const obj_save_block &b = blocks[i];
        uint32_t size = static_cast<uint32_t>(data[i].words.size());
        uint32_t end = b.end & b.mask;
        if (b.region_flags & obj_region_program) {
            any_text = true;
            oh.text_size += size;
            put_min(&entry, &entry_space, b.start, b.space);
            put_min(&text_start, &text_start_space, b.start, b.space);
            put_max(&oh.text_end, &oh.text_end_space, end, b.space);
        } else {
            oh.data_size += size;
            put_min(&data_start, &data_start_space, b.start, b.space);
            put_max(&oh.data_end, &oh.data_end_space, end, b.space);
        }
    }
    // A new file without program blocks keeps the entry 0; the lowest
    // starts stay all ones until a block of their kind comes, so that a
    // later append finds the true minimum.
    if (mode == 1 || any_text) {
        oh.entry = entry;
        oh.entry_space = entry_space;
    }
    oh.text_start = text_start;
    oh.text_start_space = text_start_space;
    oh.data_start = data_start;
    oh.data_start_space = data_start_space;

    // Layout.
    uint64_t nsec = uint64_t{fh.nsections} + static_cast<uint64_t>(nblocks);
    if (nsec > 0xffffffffu)
        return 0;
    fh.nsections = static_cast<uint32_t>(nsec);
    uint64_t pos = coff_filehdr_size + coff_opthdr_size + coff_scnhdr_size * nsec;
    std::vector<coff_scnhdr> headers;
    for (coff_scnhdr sh : o.sections) {
        sh.reloc_ptr = 0;
        sh.nreloc = 0;
        if (sh.raw_ptr) {
            sh.raw_ptr = static_cast<uint32_t>(pos);  // checked below
            pos += uint64_t{sh.size} * 4;
        }
        headers.push_back(sh);
    }
    for (int i = 0; i < nblocks; i++) {
        coff_scnhdr sh{};
        bool text = blocks[i].region_flags & obj_region_program;
        memcpy(sh.name, text ? ".txt" : ".dat", 4);
        sh.address = blocks[i].start;
        sh.space = blocks[i].space;
        sh.size = static_cast<uint32_t>(data[i].words.size());
        sh.raw_ptr = sh.size ? static_cast<uint32_t>(pos) : 0;
        sh.flags = text ? coff_s_text : coff_s_data;
        pos += uint64_t{sh.size} * 4;
        headers.push_back(sh);
    }
    uint64_t line_start = pos;
    for (line_segment &s : o.lines) {
        s.to = pos;
        pos += s.end - s.start;
    }
    for (size_t i = 0; i < o.sections.size(); i++) {
        if (!headers[i].lineno_ptr)
            continue;
        bool found;
        uint64_t moved = move_line_offset(o, headers[i].lineno_ptr, &found);
        // An offset without records points at the line table's start.
        headers[i].lineno_ptr = static_cast<uint32_t>(found ? moved : line_start);
    }
    if (mode == 1 && o.fh.symptr) {
        fh.symptr = static_cast<uint32_t>(pos);
        pos += o.sym_bytes + (o.bytes.size() - o.tail);
    } else {
        // No symbols: an empty string table follows.
        fh.symptr = static_cast<uint32_t>(pos);
        fh.nsyms = 0;
        pos += 4;
    }
    if (pos > 0xffffffffu)
        return 0;

    // Contents.
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(pos));
    uint8_t rec[coff_opthdr_size];
    coff_put_filehdr(&fh, rec);
    append_bytes(out, rec, coff_filehdr_size);
    coff_put_opthdr(&oh, rec);
    append_bytes(out, rec, coff_opthdr_size);
    for (const coff_scnhdr &sh : headers) {
        coff_put_scnhdr(&sh, rec);
        append_bytes(out, rec, coff_scnhdr_size);
    }
    for (const coff_scnhdr &sh : o.sections)
        if (sh.raw_ptr)
            append_bytes(out, o.bytes.data() + sh.raw_ptr, size_t{sh.size} * 4);
    for (const block_words &d : data)
        for (uint32_t w : d.words)
            append_word(out, w);
    for (const line_segment &s : o.lines)
        append_bytes(out, o.bytes.data() + s.start, static_cast<size_t>(s.end - s.start));
    if (mode == 1 && o.fh.symptr) {
        size_t sym_at = out.size();
        append_bytes(out, o.bytes.data() + o.fh.symptr, static_cast<size_t>(o.sym_bytes));
        // Function symbols keep the file offset of their line records.
        for (uint64_t i = 0; i < o.fh.nsyms;) {
            coff_syment s;
            uint8_t *e = out.data() + sym_at + i * coff_syment_size;
            coff_get_syment(e, &s);
            uint64_t naux = std::min<uint64_t>(s.naux, o.fh.nsyms - i - 1);
            if (((s.type >> 4) & 3) == 2 && naux >= 1) {
                uint8_t *aux = e + coff_syment_size;
                bool found;
                uint64_t moved = move_line_offset(o, coff_be32(aux + 12), &found);
                if (found)
                    coff_put_be32(aux + 12, static_cast<uint32_t>(moved));
            }
            i += 1 + naux;
        }
        append_bytes(out, o.bytes.data() + o.tail, o.bytes.size() - o.tail);
    } else {
        append_word(out, 0);
    }
    int r = obj_replace_file(path, out);
    return r == 0 ? 1 : r == -2 ? -1 : 0;
}
