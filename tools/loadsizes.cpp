// loadsizes: sums the section sizes of a COFF load file by memory class.
//
// Exit statuses by stage: -1 usage, -2 file or file header, -3 optional
// header, -5 section headers, section data or memory.  Nothing goes to
// stdout unless the whole file was read.
#include "tools/loadsizes.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "commands/objfile/coff_format.h"
#include "platform/file_open.h"

// Memory classes of the section memory space codes.
enum loadsizes_class { ls_none, ls_p, ls_x, ls_y, ls_l, ls_em, ls_dm, ls_u };

struct loadsizes_range {
    uint32_t first, last;
    loadsizes_class cls;
};

static constexpr loadsizes_range loadsizes_classes[] = {
    {.first = 0, .last = 0, .cls = ls_p},
    {.first = 1, .last = 1, .cls = ls_x},
    {.first = 2, .last = 2, .cls = ls_y},
    {.first = 3, .last = 3, .cls = ls_l},
    {.first = 5, .last = 10, .cls = ls_l},
    {.first = 11, .last = 15, .cls = ls_p},
    {.first = 16, .last = 20, .cls = ls_x},
    {.first = 21, .last = 25, .cls = ls_y},
    {.first = 28, .last = 284, .cls = ls_em},
    {.first = 285, .last = 285, .cls = ls_dm},
    {.first = 286, .last = 286, .cls = ls_p},
    {.first = 287, .last = 289, .cls = ls_u},
    {.first = 292, .last = 293, .cls = ls_p},
};

static loadsizes_class loadsizes_class_of(uint32_t space)
{
    for (const auto &r : loadsizes_classes)
        if (space >= r.first && space <= r.last)
            return r.cls;
    return ls_none;
}

// The run-time library's error report; a short read leaves no error number,
// so it is named as what it is.
static void loadsizes_report(const char *prefix)
{
    fprintf(stderr, "%s: %s\n", prefix, errno ? strerror(errno) : "unexpected end of file");
}

static int read_file_hdr(FILE *f, coff_filehdr *h)
{
    uint8_t b[coff_filehdr_size];
    errno = 0;
    if (fseek(f, 0, SEEK_SET) != 0 || fread(b, sizeof b, 1, f) != 1) {
        loadsizes_report("read_file_hdr");
        return -2;
    }
    coff_get_filehdr(b, h);
    if (h->magic < coff_magic_first || h->magic > coff_magic_last) {
        fputs("read_file_hdr() failure\n", stderr);
        return -2;
    }
    return 0;
}

static int read_aout_hdr(FILE *f, coff_opthdr *h, uint32_t size)
{
    if (size != coff_opthdr_size) {
        fputs("read_aout_hdr() failure\n", stderr);
        return -3;
    }
    uint8_t b[coff_opthdr_size];
    errno = 0;
    if (fseek(f, coff_filehdr_size, SEEK_SET) != 0 || fread(b, sizeof b, 1, f) != 1) {
        loadsizes_report("read_aout_hdr");
        return -3;
    }
    coff_get_opthdr(b, h);
    return 0;
}

static void loadsizes_add(loadsizes_totals *t, const coff_scnhdr &s)
{
    bool fill = (s.flags & coff_s_block) != 0;
    uint32_t amount = fill ? s.repeat : s.size;
    switch (loadsizes_class_of(s.space)) {
    case ls_p: t->psize += amount; break;
    case ls_x: t->xsize += amount; break;
    case ls_y: t->ysize += amount; break;
    case ls_l:
        t->xsize += fill ? amount : amount / 2;
        t->ysize += fill ? amount : amount / 2;
        break;
    case ls_em: t->emsize += amount; break;
    case ls_dm: t->dmsize += amount; break;
    case ls_u: t->usize += amount; break;
    case ls_none: break;
    }
}

// Reads section header i and checks that the file holds its raw data (a
// section without data in the file, raw offset 0, has nothing to check).
static int read_section_contents(FILE *f, const coff_filehdr &fh, uint32_t i, uint64_t file_size,
                                 loadsizes_totals *t)
{
    uint64_t at = uint64_t{coff_filehdr_size} + fh.opthdr_size + uint64_t{coff_scnhdr_size} * i;
    errno = 0;
    if (at > static_cast<uint64_t>(INT32_MAX) || fseek(f, static_cast<long>(at), SEEK_SET) != 0) {
        loadsizes_report("read_section_contents 1");
        return -5;
    }
    uint8_t b[coff_scnhdr_size];
    if (fread(b, sizeof b, 1, f) != 1) {
        loadsizes_report("read_section_contents 2");
        return -5;
    }
    coff_scnhdr s;
    coff_get_scnhdr(b, &s);
    if (memcmp(s.name, ".text\0\0\0", 8) == 0 || memcmp(s.name, ".data\0\0\0", 8) == 0)
        return 0;
    if (s.raw_ptr != 0 && s.size != 0) {
        if (s.raw_ptr > file_size) {
            loadsizes_report("read_section_contents 3");
            return -5;
        }
        if (uint64_t{s.raw_ptr} + uint64_t{s.size} * 4 > file_size) {
            loadsizes_report("read_section_contents 4");
            return -5;
        }
    }
    loadsizes_add(t, s);
    return 0;
}

int loadsizes_collect(FILE *f, loadsizes_totals *t)
{
    coff_filehdr fh;
    int rc = read_file_hdr(f, &fh);
    if (rc)
        return rc;
    coff_opthdr oh{};
    if (fh.opthdr_size == coff_opthdr_size) {
        rc = read_aout_hdr(f, &oh, fh.opthdr_size);
        if (rc)
            return rc;
        t->has_start = true;
    }
    struct stat st;
    errno = 0;
    if (fstat(fileno(f), &st) != 0) {
        loadsizes_report("loadsizes");
        return -2;
    }
    for (uint32_t i = 0; i < fh.nsections; i++) {
        rc = read_section_contents(f, fh, i, static_cast<uint64_t>(st.st_size), t);
        if (rc)
            return rc;
    }
    if (t->has_start)
        t->start = oh.entry;
    return 0;
}

int loadsizes_main(int argc, char **argv)
{
    if (argc != 2) {
        fputs("Version 6.3 usage: loadsizes file\n", stderr);
        return -1;
    }
    errno = 0;
    FILE *f = plat_fopen_regular(argv[1], "rb");
    if (!f) {
        loadsizes_report("loadsizes");
        return -2;
    }
    loadsizes_totals t;
    int rc = loadsizes_collect(f, &t);
    fclose(f);
    if (rc)
        return rc;
    printf("filename: %s\n", argv[1]);
    if (t.has_start)
        printf("\txsize: %d, ysize: %d, psize: %d, emsize: %d, dmsize: %d, usize: %d, start addr: "
               "%x\n",
               static_cast<int32_t>(t.xsize), static_cast<int32_t>(t.ysize),
               static_cast<int32_t>(t.psize), static_cast<int32_t>(t.emsize),
               static_cast<int32_t>(t.dmsize), static_cast<int32_t>(t.usize), t.start);
    else
        printf("\txsize: %d, ysize: %d, psize: %d, emsize: %d, dmsize: %d, usize: %d\n",
               static_cast<int32_t>(t.xsize), static_cast<int32_t>(t.ysize),
               static_cast<int32_t>(t.psize), static_cast<int32_t>(t.emsize),
               static_cast<int32_t>(t.dmsize), static_cast<int32_t>(t.usize));
    return 0;
}
