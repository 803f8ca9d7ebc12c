// romimage COFF reader: file, optional and section headers, then the raw
// data of every section that has some, as data or fill sections.
//
// Every header word is a 32-bit big-endian word; sections are checked
// against the file's size before anything is allocated or read.
#include <sys/stat.h>

#include <vector>

#include "commands/objfile/coff_format.h"
#include "tools/romimage.h"

// Filled by romimage_convert_coff (size) and romimage_read_coff_headers (the rest), then only
// read. If the input is not a regular file, size stays 0 and the bounds checks refuse the file.
struct romimage_coff_file {
    coff_filehdr fh;
    // Stays 0 when there is no optional header; the end records are then still written from that
    // 0.
    uint32_t entry = 0;
    uint64_t size = 0;  // file size in bytes
};

// Expects the stream at the start of the file and cf->size already set, because the optional
// header is checked against it.
static void romimage_read_coff_headers(FILE *f, romimage_coff_file *cf)
{
    uint8_t b[coff_filehdr_size];
    if (fread(b, sizeof b, 1, f) != 1)
        romimage_fatal("cannot read file header");
    coff_get_filehdr(b, &cf->fh);
    // The flag marks a file without relocation entries left to apply. Without it the addresses are
    // not final, so the file is refused.
    if (!(cf->fh.flags & coff_f_relflg))
        romimage_fatal_format("a relocatable object");
    // The magic must be a known one even if the processor has been settled already; a settled
    // processor is kept and not replaced by the file's.
    const char *name = romimage_machine_for_magic(cf->fh.magic);
    if (!name)
        romimage_fatal("invalid machine type");
    if (!rom.mach.code && !romimage_set_machine(name))
        romimage_fatal("invalid machine type");
    // Kept for romimage_section_width, which needs it to recognise packed sections.
    rom.in.magic = cf->fh.magic;
    if (cf->fh.opthdr_size != 0) {
        // The entry point is word 5; a longer header's surplus is skipped.
        std::vector<uint8_t> opt(cf->fh.opthdr_size <= cf->size ? cf->fh.opthdr_size : 0);
        // A length larger than the file leaves opt empty, which ends here without a large
        // allocation. The minimum is 24 bytes because the entry point occupies bytes 20 to 23.
        if (opt.empty() || fread(opt.data(), opt.size(), 1, f) != 1 || opt.size() < 24)
            romimage_fatal("cannot read optional header");
        cf->entry = coff_be32(opt.data() + 20);
    }
    romimage_make_s0("", 0);
}

// Reads `n` words of section `number` at `offset`, in host order.
static std::vector<uint32_t> romimage_coff_words(FILE *f, const romimage_coff_file &cf,
                                                 uint32_t offset, uint32_t n, const char *number)
{
    // The sum is made in 64 bits: offset $FFFFFFF0 with 8 words gives $100000010, where 32 bits
    // would wrap to $10 and pass. The check comes before the allocation so that a damaged count
    // cannot ask for huge memory.
    if (uint64_t{offset} + uint64_t{n} * 4 > cf.size)
        romimage_fatal_fmt("cannot read raw data in section %s", number);
    std::vector<uint32_t> words(n);
    if (fseek(f, static_cast<long>(offset), SEEK_SET) != 0)
        romimage_fatal_fmt("cannot seek to raw data in section %s", number);
    if (n && coff_read_words(words.data(), 4, n, f) != n)
        romimage_fatal_fmt("cannot read raw data in section %s", number);
    return words;
}

// Words of P memory have the program width. Packed dogwood sections use it too, whatever their
// space; other sections use the data width.
static int romimage_section_width(const coff_scnhdr &s, int space)
{
    bool pwide = space == rs_p || (rom.in.magic == coff_magic_dogwood && (s.flags & coff_s_packed));
    return pwide ? rom.mach.pwidth : rom.mach.dwidth;
}

// pass: -1 both words of an L pair, rs_x or rs_y for the passes of -x.
static void romimage_coff_section(FILE *f, const romimage_coff_file &cf, const coff_scnhdr &s,
                                  const char *number, int space, int pass)
{
    std::vector<uint32_t> w = romimage_coff_words(f, cf, s.raw_ptr, s.size, number);
    romimage_begin_section(space, s.address, romimage_section_width(s, space));
    // In a pass of -x the space is already rs_x or rs_y, so the pass number has to tell that the
    // data still consists of pairs.
    const bool pairs = space == rs_l || pass >= 0;
    if (!pairs) {
        for (uint32_t v : w) {
            romimage_put_value(v);
            romimage_after_word(1);
        }
    } else {
        // Pairs need an even number of words; a leftover word would have no partner.
        if (w.size() % 2)
            romimage_fatal("data synchronization error");
        for (size_t i = 0; i + 1 < w.size(); i += 2) {
            uint32_t first = w[i], second = w[i + 1];
            if (pass < 0) {
                romimage_put_value(rom.opt.u ? first : second);
                romimage_put_value(rom.opt.u ? second : first);
                // The boundary is reported only after both words, so that a record is not ended in
                // the middle of a pair.
                romimage_after_word(2);
            } else {
                bool take_second = (pass == rs_x) != (rom.opt.u != 0);
                romimage_put_value(take_second ? second : first);
                romimage_after_word(1);
            }
        }
    }
    // Writes out what is still pending, so that words of this section do not run into the next
    // one's record.
    romimage_flush_record();
}

// Reads the pattern once, one word or a pair, and writes it repeat times. A repeat of 3 gives
// three words in P memory and three pairs in L memory. The parameters match romimage_coff_section
// because the caller picks one of the two through the same pointer.
static void romimage_coff_fill_section(FILE *f, const romimage_coff_file &cf, const coff_scnhdr &s,
                                       const char *number, int space, int pass)
{
    const bool pairs = space == rs_l || pass >= 0;
    uint32_t need = pairs ? 2 : 1;
    if (s.size < need)
        romimage_fatal_fmt("cannot read raw data in section %s", number);
    std::vector<uint32_t> w = romimage_coff_words(f, cf, s.raw_ptr, need, number);
    romimage_begin_section(space, s.address, romimage_section_width(s, space));
    for (uint32_t k = 0; k < s.repeat; k++) {
        if (!pairs) {
            romimage_put_value(w[0]);
            romimage_after_word(1);
        } else if (pass < 0) {
            romimage_put_value(rom.opt.u ? w[0] : w[1]);
            romimage_put_value(rom.opt.u ? w[1] : w[0]);
            romimage_after_word(2);
        } else {
            bool take_first = (pass == rs_x) != (rom.opt.u != 0);
            romimage_put_value(take_first ? w[0] : w[1]);
            romimage_after_word(1);
        }
    }
    romimage_flush_record();
}

void romimage_convert_coff(FILE *f)
{
    romimage_coff_file cf;
    struct stat st;
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode))
        cf.size = static_cast<uint64_t>(st.st_size);
    if (fseek(f, 0, SEEK_SET) != 0)
        romimage_fatal("cannot read file header");
    romimage_read_coff_headers(f, &cf);

    const uint64_t at = uint64_t{coff_filehdr_size} + cf.fh.opthdr_size;
    const uint64_t bytes = uint64_t{coff_scnhdr_size} * cf.fh.nsections;
    // The first test must come first: it ensures that the subtraction in the second cannot go
    // below zero.
    if (at > cf.size || bytes > cf.size - at)
        romimage_fatal("cannot read section headers");
    std::vector<uint8_t> raw(static_cast<size_t>(bytes));
    if (fseek(f, static_cast<long>(at), SEEK_SET) != 0)
        romimage_fatal("cannot seek to section headers");
    // A file without sections leaves raw empty. fread would return 0 for it, which would look like
    // a failed read, so the read is left out.
    if (!raw.empty() && fread(raw.data(), raw.size(), 1, f) != 1)
        romimage_fatal("cannot read section headers");

    // Every section is checked before the first record is written, so a
    // damaged file leaves no output behind.
    struct checked_section {
        coff_scnhdr s;
        int space;
        char number[16];
    };
    std::vector<checked_section> sections;
    for (uint32_t i = 0; i < cf.fh.nsections; i++) {
        checked_section c;
        coff_scnhdr &s = c.s;
        coff_get_scnhdr(raw.data() + uint64_t{coff_scnhdr_size} * i, &s);
        // Sections without stored data are dropped before their space code is looked at, so an
        // unknown code in them does not matter.
        if (s.raw_ptr == 0 || s.size == 0)
            continue;
        c.space = romimage_coff_space(s.space);
        if (c.space < 0)
            romimage_fatal("invalid memory space specifier");
        snprintf(c.number, sizeof c.number, "%u", i + 1);
        // A block section needs only its pattern in the file, two words in L memory and one
        // elsewhere; other sections need all their words.
        uint64_t words = (s.flags & coff_s_block) ? (c.space == rs_l ? 2u : 1u) : s.size;
        if (uint64_t{s.raw_ptr} + words * 4 > cf.size || s.size < words)
            romimage_fatal_fmt("cannot read raw data in section %s", c.number);
        // The repeat count is not backed by bytes in the file, so the size check above does not
        // limit it. Without this bound a damaged count could produce billions of words.
        if ((s.flags & coff_s_block) && s.repeat > romimage_space_words(c.space))
            romimage_fatal_fmt("invalid block count in section %s", c.number);
        // Its addresses (a pair of words each in L memory) must stay within
        // the space, as a wider address field would otherwise take them.
        uint64_t addresses = (s.flags & coff_s_block) ? s.repeat
                             : c.space == rs_l        ? s.size / 2
                                                      : s.size;
        // The end is exclusive. With an end of $10000, 16 words at $FFF0 just fit and 17 are
        // refused.
        if (uint64_t{s.address} + addresses > romimage_space_end(c.space))
            romimage_fatal_fmt("section %s runs past the end of its memory space", c.number);
        sections.push_back(c);
    }
    romimage_open_single();

    for (const checked_section &c : sections) {
        auto convert =
            (c.s.flags & coff_s_block) ? romimage_coff_fill_section : romimage_coff_section;
        // With -x an L section is converted twice, re-reading its data each time: first its X
        // words, then its Y words.
        if (c.space == rs_l && rom.opt.x) {
            convert(f, cf, c.s, c.number, rs_x, rs_x);
            convert(f, cf, c.s, c.number, rs_y, rs_y);
        } else {
            convert(f, cf, c.s, c.number, c.space, -1);
        }
    }
    romimage_write_end(true, romimage_start_address(cf.entry));
}
