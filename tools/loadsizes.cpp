// loadsizes: sums the words a load file puts into each memory class: the
// sections of a COFF load file by their memory space codes, the records of
// an OMF text load file by their memory space names.
//
// Exit statuses by stage: -1 usage, -2 file or file header (and a file of
// another format), -3 optional header, -5 section headers, section data,
// OMF records.  Nothing goes to stdout unless the whole file was read;
// every message names the file and what could not be read.
#include "tools/loadsizes.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "commands/objfile/coff_format.h"
#include "commands/objfile/omf_reader.h"
#include "platform/file_open.h"
#include "tools/tool_common.h"

namespace {

// Memory classes of the section memory space codes.
enum loadsizes_class { ls_none, ls_p, ls_x, ls_y, ls_l, ls_em, ls_dm, ls_u };

// One row maps a run of memory space codes to the total they count towards; both ends are
// inclusive.
struct loadsizes_range {
    uint32_t first, last;
    loadsizes_class cls;
};

// The rows do not overlap, so their order does not affect a lookup. Codes 4, 26, 27, 290, 291 and
// those above 293 fall in no row and count as ls_none.
constexpr loadsizes_range loadsizes_classes[] = {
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

// The memory space names of OMF text records: their space codes, words per
// value (two in the L spaces: one X, one Y) and address width.
struct loadsizes_space_name {
    const char *name;
    // Codes are unique in the name table, which lets loadsizes_space_coded get back from a code to
    // its one name. Each code must also fall in a row of loadsizes_classes, or its words would be
    // dropped from the totals.
    uint32_t code;
    int words;
    // The space ends at 1 << address_bits, so 16 gives 65536 addresses; for 32 the shift has to be
    // done in 64 bits.
    int address_bits;
};

// clang-format off
constexpr loadsizes_space_name loadsizes_space_names[] = {
    {.name = "p",  .code = 0,   .words = 1, .address_bits = 16},
    {.name = "x",  .code = 1,   .words = 1, .address_bits = 16},
    {.name = "y",  .code = 2,   .words = 1, .address_bits = 16},
    {.name = "l",  .code = 3,   .words = 2, .address_bits = 16},
    {.name = "li", .code = 10,  .words = 2, .address_bits = 16},
    {.name = "pa", .code = 11,  .words = 1, .address_bits = 16},
    {.name = "pb", .code = 12,  .words = 1, .address_bits = 16},
    {.name = "pe", .code = 13,  .words = 1, .address_bits = 16},
    {.name = "pi", .code = 14,  .words = 1, .address_bits = 16},
    {.name = "pr", .code = 15,  .words = 1, .address_bits = 16},
    {.name = "xe", .code = 18,  .words = 1, .address_bits = 16},
    {.name = "xi", .code = 19,  .words = 1, .address_bits = 16},
    {.name = "xr", .code = 20,  .words = 1, .address_bits = 16},
    {.name = "ye", .code = 23,  .words = 1, .address_bits = 16},
    {.name = "yi", .code = 24,  .words = 1, .address_bits = 16},
    {.name = "yr", .code = 25,  .words = 1, .address_bits = 16},
    {.name = "em", .code = 28,  .words = 1, .address_bits = 32},
    {.name = "e0", .code = 29,  .words = 1, .address_bits = 32},
    {.name = "e1", .code = 30,  .words = 1, .address_bits = 32},
    {.name = "pc", .code = 292, .words = 1, .address_bits = 16},
    {.name = "pd", .code = 293, .words = 1, .address_bits = 16},
};
// clang-format on

const char loadsizes_formats[] =
    "loadsizes reads COFF load files (.cld) and OMF text load files (.lod)";

// The first row that contains the code decides: 12 lies in 11 to 15 and gives ls_p, while 26
// matches nothing and gives ls_none.
loadsizes_class loadsizes_class_of(uint32_t space)
{
    for (const auto &r : loadsizes_classes)
        if (space >= r.first && space <= r.last)
            return r.cls;
    return ls_none;
}

// The result points into the constant table, so it stays valid and is not to be freed; null means
// that the name is unknown.
const loadsizes_space_name *loadsizes_space_named(const char *name)
{
    for (const auto &s : loadsizes_space_names)
        if (obj_name_cmp(s.name, name) == 0)
            return &s;
    return nullptr;
}

const loadsizes_space_name *loadsizes_space_coded(uint32_t code)
{
    for (const auto &s : loadsizes_space_names)
        if (s.code == code)
            return &s;
    return nullptr;
}

// "loadsizes: <file>: <what>", then ": <reason>" with the system's text of
// the error number (a short read leaves none: the file ends too soon).
void loadsizes_report(const char *file, const char *what, bool with_reason)
{
    fprintf(stderr, "loadsizes: %s: %s", file, what);
    // The reason comes from errno, so a caller that passes true clears errno before the operation.
    // Otherwise an old error number would be shown for a file that is merely too short.
    if (with_reason)
        fprintf(stderr, ": %s", errno ? strerror(errno) : "the file ends too soon");
    fputc('\n', stderr);
}

// The unit of amount depends on pairs. With pairs set it counts addresses, otherwise it counts
// stored words, and only the L class treats the two differently. For L memory an amount of 10 adds
// 10 to both X and Y when pairs is set, but 5 to both when it is not.
void loadsizes_add(loadsizes_totals *t, uint32_t space, uint32_t amount, bool pairs)
{
    switch (loadsizes_class_of(space)) {
    case ls_p: t->psize += amount; break;
    case ls_x: t->xsize += amount; break;
    case ls_y: t->ysize += amount; break;
    case ls_l:
        t->xsize += pairs ? amount : amount / 2;
        t->ysize += pairs ? amount : amount / 2;
        break;
    case ls_em: t->emsize += amount; break;
    case ls_dm: t->dmsize += amount; break;
    case ls_u: t->usize += amount; break;
    // Words in a space without a class are left out of the totals and raise no error.
    case ls_none: break;
    }
}

// ---------------------------------------------------------------- COFF

// Reads section header i and checks that the file holds its raw data (a
// section without data in the file, raw offset 0, has nothing to check).
int loadsizes_section(FILE *f, const char *file, const coff_filehdr &fh, uint32_t i,
                      uint64_t file_size, loadsizes_totals *t)
{
    char what[64];
    snprintf(what, sizeof what, "cannot read section header %u", i + 1);
    // The section headers start after the optional header, whatever length the file header gives
    // for it. The sum is made in 64 bits so that a large section index cannot wrap to a small
    // offset.
    uint64_t at = uint64_t{coff_filehdr_size} + fh.opthdr_size + uint64_t{coff_scnhdr_size} * i;
    errno = 0;
    uint8_t b[coff_scnhdr_size];
    // The offset is limited before the cast because long may have only 32 bits. When that limit
    // stops the read, errno is still 0 and the message says that the file ends too soon.
    if (at > static_cast<uint64_t>(INT32_MAX) || fseek(f, static_cast<long>(at), SEEK_SET) != 0 ||
        fread(b, sizeof b, 1, f) != 1) {
        loadsizes_report(file, what, true);
        return -5;
    }
    coff_scnhdr s;
    coff_get_scnhdr(b, &s);
    // All eight bytes of the name are compared, padding included, so a section called .text1 is
    // not taken for .text. Sections with these two names add nothing, and they return before their
    // data is checked.
    if (memcmp(s.name, ".text\0\0\0", 8) == 0 || memcmp(s.name, ".data\0\0\0", 8) == 0)
        return 0;
    // Section sizes are in words of four bytes: 10 words at offset 1000 need a file of at least
    // 1040 bytes. The 64-bit sum keeps a large offset or size from wrapping past the check.
    if (s.raw_ptr != 0 && s.size != 0 && uint64_t{s.raw_ptr} + uint64_t{s.size} * 4 > file_size) {
        snprintf(what, sizeof what, "the data of section %u lies beyond the end of the file", i + 1);
        errno = 0;
        loadsizes_report(file, what, false);
        return -5;
    }
    bool fill = (s.flags & coff_s_block) != 0;
    // A block section stores its value once and gives a repeat count, so the count is what fills
    // memory. A repeat of 256 adds 256 words in P memory, or 256 each to X and Y in L memory. A
    // section without data in the file is still counted.
    loadsizes_add(t, s.space, fill ? s.repeat : s.size, fill);
    return 0;
}

// Totals are added section by section, so after a failure t holds a partial sum that the caller
// must not use.
int loadsizes_coff(FILE *f, const char *file, loadsizes_totals *t)
{
    uint8_t b[coff_filehdr_size];
    errno = 0;
    if (fseek(f, 0, SEEK_SET) != 0 || fread(b, sizeof b, 1, f) != 1) {
        loadsizes_report(file, "cannot read the file header", true);
        return -2;
    }
    coff_filehdr fh;
    coff_get_filehdr(b, &fh);
    coff_opthdr oh{};
    // Only an optional header of exactly this size is decoded. With another size the file has no
    // start address here, yet loadsizes_section still steps over that many bytes.
    if (fh.opthdr_size == coff_opthdr_size) {
        uint8_t o[coff_opthdr_size];
        errno = 0;
        if (fseek(f, coff_filehdr_size, SEEK_SET) != 0 || fread(o, sizeof o, 1, f) != 1) {
            loadsizes_report(file, "cannot read the optional header", true);
            return -3;
        }
        coff_get_opthdr(o, &oh);
        t->has_start = true;
    }
    struct stat st;
    errno = 0;
    // The size is taken once from the open stream and serves as the bound for the data of each
    // section.
    if (fstat(fileno(f), &st) != 0) {
        loadsizes_report(file, "cannot read the file", true);
        return -2;
    }
    for (uint32_t i = 0; i < fh.nsections; i++) {
        int rc = loadsizes_section(f, file, fh, i, static_cast<uint64_t>(st.st_size), t);
        if (rc)
            return rc;
    }
    if (t->has_start)
        t->start = oh.entry;
    return 0;
}

// ---------------------------------------------------------------- OMF text

struct loadsizes_omf_ctx {
    // Empty as long as no unknown name was met; this is how loadsizes_omf tells an unknown space
    // from a malformed record.
    char bad_space[omf_token_max + 1];
};

// Name lookup that the OMF reader calls through obj_target. It returns 1 with both results set, or
// 0 with both left alone and the name saved in the context for the message.
int loadsizes_omf_space(void *ctx, const char *name, uint32_t *space, int *words)
{
    const loadsizes_space_name *s = loadsizes_space_named(name);
    if (!s) {
        snprintf(static_cast<loadsizes_omf_ctx *>(ctx)->bad_space, omf_token_max + 1, "%s", name);
        return 0;
    }
    *space = s->code;
    *words = s->words;
    return 1;
}

int loadsizes_omf(FILE *f, const char *file, loadsizes_totals *t)
{
    loadsizes_omf_ctx ctx{};
    obj_target target{};
    target.ctx = &ctx;
    target.space_find = loadsizes_omf_space;
    obj_plan plan;
    errno = 0;
    // The whole file is turned into a plan first, so a malformed record is reported before
    // anything has been added to the totals.
    if (!omf_plan_image(f, &target, &plan)) {
        char what[omf_token_max + 80];
        if (ctx.bad_space[0])
            snprintf(what, sizeof what, "unknown memory space \"%s\" in a record", ctx.bad_space);
        else
            snprintf(what, sizeof what, "a record cannot be read (a value that is no hexadecimal "
                                        "number, or a record cut short)");
        loadsizes_report(file, what, false);
        return -5;
    }
    // Each run goes on from its own address or from where the one before
    // ended; none may run past the end of its memory space.
    uint64_t next = 0;
    for (const obj_plan_op &op : plan.ops) {
        const loadsizes_space_name *s = loadsizes_space_coded(op.space);
        // A run of $10 at address $100 ends at $110; a chained run of 8 after it covers $110 to
        // $117 and leaves next at $118.
        uint64_t from = op.chained ? next : op.address;
        next = from + op.count;
        // next is the address after the run, so it may equal the limit: one word at $FFFF gives
        // $10000 and passes in a 16-bit space, two words do not.
        if (s && next > (uint64_t{1} << s->address_bits)) {
            char what[96];
            snprintf(what, sizeof what, "a record runs past the end of %s memory", s->name);
            loadsizes_report(file, what, false);
            return -5;
        }
        // The count is in addresses, as the bound above uses it, so L memory gets the full count
        // in X and again in Y.
        loadsizes_add(t, op.space, op.count, true);
    }
    t->has_start = plan.has_pc;
    t->start = plan.pc;
    return 0;
}

void loadsizes_usage(FILE *out)
{
    fputs("Version 6.3 usage: loadsizes file\n", out);
}

void loadsizes_help()
{
    loadsizes_usage(stdout);
    printf("  Prints the words the load file puts into X, Y, P, external (em), data (dm)\n"
           "  and U memory, and its start address.  %s.\n",
           loadsizes_formats);
}

} // namespace

// The format is judged from the content of the file, not from its extension.
int loadsizes_collect(FILE *f, const char *file, loadsizes_totals *t)
{
    tool_file_format format = tool_sniff_file(f);
    if (format == tool_fmt_omf)
        return loadsizes_omf(f, file, t);
    if (format == tool_fmt_coff)
        return loadsizes_coff(f, file, t);
    fprintf(stderr, "loadsizes: %s is %s: %s\n", file, tool_format_text(format), loadsizes_formats);
    return -2;
}

int loadsizes_main(int argc, char **argv)
{
    const char *word = "";
    // Long options are handled before the argument count, so help and version need no file. An
    // unknown option returns 2, unlike the -1 for a wrong number of arguments.
    switch (tool_find_long_option(argc, argv, &word)) {
    case tool_long_help:
        loadsizes_help();
        return 0;
    case tool_long_version:
        puts("loadsizes  Version 6.3");
        return 0;
    case tool_long_unknown:
        fprintf(stderr, "loadsizes: unknown option %s\n", word);
        loadsizes_usage(stderr);
        return 2;
    case tool_long_none:
        break;
    }
    if (argc != 2) {
        loadsizes_usage(stderr);
        return -1;
    }
    errno = 0;
    FILE *f = plat_fopen_regular(argv[1], "rb");
    if (!f) {
        loadsizes_report(argv[1], "cannot open the file", true);
        return -2;
    }
    loadsizes_totals t;
    int rc = loadsizes_collect(f, argv[1], &t);
    // The file is closed before the result is tested, so the failure path needs no close of its
    // own.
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
