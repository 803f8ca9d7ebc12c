// The OMF text writer (see omf_writer.h).
#include "commands/objfile/omf_writer.h"

#include <cstdio>
#include <string>
#include <vector>

#include "commands/objfile/obj_replace.h"
#include "commands/objfile/omf_reader.h"

namespace {

// Saves memory blocks as OMF text, built up in one string and written to disk only at the end.
// omf_write_file optionally starts from the old contents cut at "_end", then lets obj_read_block
// pass each value to emit_text, which appends to the string in this record. The finished text goes
// to obj_replace_file, so a failed memory read leaves the old file as it was.
struct text_out {
    std::string s;
    int wpv;
    uint64_t values;
};

void add(std::string &s, const char *fmt, uint32_t a, uint32_t b = 0)
{
    char buf[64];
    // A format with one conversion simply ignores b.
    snprintf(buf, sizeof buf, fmt, a, b);
    s += buf;
}

int emit_text(void *ctx, uint32_t address, const uint32_t *value, uint32_t covered)
{
    auto *o = static_cast<text_out *>(ctx);
    // Second word first, the order in which the reader takes the pair.
    if (o->wpv == 2)
        add(o->s, " %x %x", value[1], value[0]);
    else
        add(o->s, " %x", value[0]);
    o->values++;
    // Values of one address break the line after addresses ending in 7 or f, so a block from 0x105
    // has 3 values on its first line. Wider ones break after every 8 values.
    if (covered <= 1 ? (address & 7) == 7 : o->values % 8 == 0)
        o->s += '\n';
    return 1;
}

// The old contents up to its first "_end" token; the start address that
// follows it, when there is one, goes to *start.
int read_old(const char *path, std::string *keep, uint32_t *start)
{
    std::vector<uint8_t> bytes;
    if (obj_read_whole_file(path, &bytes, 0x7fffffff) != 0)
        return -1;
    keep->assign(bytes.begin(), bytes.end());
    FILE *f = fmemopen(bytes.data(), bytes.size() ? bytes.size() : 1, "rb");
    if (!f)
        return -1;
    omf_lexer lx{};
    lx.f = f;
    // The stream then covers a dummy byte, which must not be read as a token.
    if (bytes.empty())
        lx.tok[0] = 0;
    else
        while (omf_next_token(&lx)) {
            if (obj_name_cmp(lx.tok, "_end") != 0)
                continue;
            // Saved now, as the next call overwrites tok_pos.
            long at = lx.tok_pos;
            uint32_t v;
            if (omf_next_token(&lx) && omf_parse_hex(lx.tok, &v))
                *start = v;
            // Cuts off the old end record so that new data can follow the old.
            keep->resize(static_cast<size_t>(at));
            break;
        }
    fclose(f);
    return 0;
}

} // namespace

int omf_write_file(const char *path, int mode, const obj_target *t, const obj_save_block *blocks,
                   int nblocks, uint32_t type_mask, uint32_t first_end)
{
    uint32_t last = first_end & type_mask;
    uint32_t start = last;
    text_out o{};
    if (mode == 1 && read_old(path, &o.s, &start) != 0)
        return -1;
    for (int i = 0; i < nblocks; i++) {
        const obj_save_block &b = blocks[i];
        uint32_t mask = b.mask & type_mask;
        if ((b.region_flags & obj_region_program) && b.start < start)
            start = b.start;
        char head[128];
        // The precision bounds the region name so the line fits head. The leading newline
        // separates the record from a data line that was left open.
        snprintf(head, sizeof head, "\n_DATA %.40s %x\n", b.region, b.start & mask);
        o.s += head;
        o.wpv = b.words_per_value == 2 ? 2 : 1;
        o.values = 0;
        bool failed = false;
        obj_read_block(t, &b, mask, emit_text, &o, &failed);
        // Returns before the output file is opened.
        if (failed)
            return -3;
    }
    if (start == last)
        o.s += "\n_END \n";
    else
        add(o.s, "\n_END %x \n", start & last);
    std::vector<uint8_t> bytes(o.s.begin(), o.s.end());
    return obj_replace_file(path, bytes);
}
