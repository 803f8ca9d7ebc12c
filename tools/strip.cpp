// strip: copies an absolute COFF load file without its symbol table, string
// table, relocation entries and line-number records.
//
//   output: file header | optional header | section headers | raw data
//
// The file header gains the "line numbers removed" flag and a symbol count
// of 0; each section with data gets its new raw data offset and relocation
// and line-number counts of 0.  Every other word is copied unchanged.
//
// A file is stripped into a temporary file beside it, which then replaces
// the input with one rename, so a failure at any point leaves the input as
// it was.
#include "tools/strip.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "commands/objfile/coff_format.h"
#include "tools/tool_common.h"
#include "platform/file_open.h"

static const char strip_prog[] = "strip";
static const char strip_formats[] = "strip takes absolute COFF load files (.cld)";

// Output of the file being stripped, removed by a fatal error.
static std::string strip_output_name;

[[noreturn]] static void strip_fatal(int err, const char *fmt, ...)
{
    fprintf(stderr, "%s: ", strip_prog);
    va_list ap;
    va_start(ap, fmt);
    vfprintf(stderr, fmt, ap);
    va_end(ap);
    fputc('\n', stderr);
    if (err)
        fprintf(stderr, "%s: %s\n", strip_prog, strerror(err));
    if (!strip_output_name.empty())
        remove(strip_output_name.c_str());
    exit(1);
}

static void strip_banner(FILE *out)
{
    fprintf(out, "%s  %s\n%s\n", "DSP COFF File Strip Utility", "Version 6.3 ",
            "Dogwood DSP tool set object file utility.");
}

static void strip_usage_text(FILE *out)
{
    fprintf(out, "Usage:  %s [-q] files\n", strip_prog);
    fputs("        q - do not display signon banner\n", out);
}

// The usage after a command line that names no file, then exit 1; after an
// unknown option (already named), exit 2.
[[noreturn]] static void strip_usage(bool quiet, int status = 1)
{
    if (quiet)
        strip_banner(stderr);
    strip_usage_text(stderr);
    exit(status);
}

static void strip_help()
{
    strip_usage_text(stdout);
    printf("  Each file is rewritten without its symbol table, relocation entries and line\n"
           "  numbers; \"-\" filters standard input to standard output.  %s.\n",
           strip_formats);
}

static bool fail(std::string *msg, const char *text)
{
    *msg = text;
    return false;
}

bool strip_image(const std::vector<uint8_t> &in, const char *in_name, std::vector<uint8_t> *out,
                 std::string *msg)
{
    const uint64_t in_size = in.size();
    tool_file_format format = tool_sniff_format(in.data(), in.size());
    if (format != tool_fmt_coff && in_size >= 4) {
        *msg = std::string(in_name) + " is " + tool_format_text(format) + ": " + strip_formats;
        return false;
    }
    if (in_size < coff_filehdr_size)
        return fail(msg, "cannot read file header");
    coff_filehdr fh;
    coff_get_filehdr(in.data(), &fh);
    if (!(fh.flags & coff_f_relflg)) {
        *msg = std::string("invalid object file type: ") + in_name + " is a relocatable object; " +
               strip_formats;
        return false;
    }
    if (fh.nsyms == 0) {
        *msg = std::string(in_name) + ": already stripped";
        return false;
    }
    const uint64_t scn_at = uint64_t{coff_filehdr_size} + fh.opthdr_size;
    if (scn_at > in_size)
        return fail(msg, "cannot read optional header");
    const uint64_t scn_bytes = uint64_t{coff_scnhdr_size} * fh.nsections;
    if (scn_bytes > in_size - scn_at)
        return fail(msg, "cannot read section headers");

    std::vector<coff_scnhdr> old_s(fh.nsections), new_s(fh.nsections);
    for (uint32_t i = 0; i < fh.nsections; i++)
        coff_get_scnhdr(in.data() + scn_at + uint64_t{coff_scnhdr_size} * i, &old_s[i]);

    uint64_t pos = scn_at + scn_bytes;
    for (uint32_t i = 0; i < fh.nsections; i++) {
        const coff_scnhdr &s = old_s[i];
        new_s[i] = s;
        if (s.raw_ptr != 0) {
            if (s.size != 0 && uint64_t{s.raw_ptr} + uint64_t{s.size} * 4 > in_size)
                return fail(msg, "cannot read raw data ");
            if (pos > UINT32_MAX)
                return fail(msg, "cannot write section headers");
            new_s[i].raw_ptr = static_cast<uint32_t>(pos);
            pos += uint64_t{s.size} * 4;
        }
        new_s[i].nreloc = 0;
        new_s[i].nlineno = 0;
    }

    out->clear();
    out->resize(coff_filehdr_size);
    coff_filehdr nh = fh;
    nh.flags |= coff_f_lnno;
    nh.nsyms = 0;
    coff_put_filehdr(&nh, out->data());
    // The optional header is copied byte for byte.
    out->insert(out->end(), in.begin() + coff_filehdr_size, in.begin() + static_cast<long>(scn_at));
    for (const auto &s : new_s) {
        uint8_t b[coff_scnhdr_size];
        coff_put_scnhdr(&s, b);
        out->insert(out->end(), b, b + sizeof b);
    }
    for (const auto &s : old_s) {
        if (s.raw_ptr == 0 || s.size == 0)
            continue;
        auto from = in.begin() + static_cast<long>(s.raw_ptr);
        out->insert(out->end(), from, from + static_cast<long>(uint64_t{s.size} * 4));
    }
    return true;
}

static bool strip_read_all(FILE *f, std::vector<uint8_t> *data)
{
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        data->insert(data->end(), buf, buf + n);
    return !ferror(f);
}

static bool strip_write_all(FILE *f, const std::vector<uint8_t> &data)
{
    return fwrite(data.data(), 1, data.size(), f) == data.size();
}

// Standard input to standard output.
static void strip_stream()
{
    std::vector<uint8_t> in, out;
    std::string msg;
    if (!strip_read_all(stdin, &in))
        strip_fatal(errno, "cannot read file header");
    if (!strip_image(in, "stdin", &out, &msg))
        strip_fatal(0, "%s", msg.c_str());
    if (!strip_write_all(stdout, out) || fflush(stdout) != 0)
        strip_fatal(errno, "cannot write file header");
}

// Directory part of a path, with its trailing "/", or "" for the current one.
static std::string strip_dir_of(const char *path)
{
    const char *base = tool_base_name(path);
    return std::string(path, static_cast<size_t>(base - path));
}

static void strip_one(const char *name)
{
    FILE *in = plat_fopen_regular(name, "rb");
    if (!in)
        strip_fatal(errno, "cannot open input file %s", name);
    struct stat st;
    if (fstat(fileno(in), &st) != 0 || !S_ISREG(st.st_mode)) {
        fclose(in);
        strip_fatal(0, "cannot open input file %s", name);
    }
    std::vector<uint8_t> data, out;
    bool read_ok = strip_read_all(in, &data);
    fclose(in);
    if (!read_ok)
        strip_fatal(errno, "cannot read file header");
    std::string msg;
    if (!strip_image(data, name, &out, &msg))
        strip_fatal(0, "%s", msg.c_str());

    // The copy is made beside the input, so the final rename stays within
    // one file system and replaces the input in one step.
    std::string tmpl = strip_dir_of(name) + "stripXXXXXX";
    int fd = mkstemp(tmpl.data());
    if (fd < 0)
        strip_fatal(errno, "cannot open output file %s", tmpl.c_str());
    strip_output_name = tmpl;
    FILE *o = fdopen(fd, "wb");
    if (!o) {
        int e = errno;
        close(fd);
        strip_fatal(e, "cannot open output file %s", tmpl.c_str());
    }
    tool_set_file_type(tmpl.c_str(), "COFF", "ZEV ");
    fchmod(fd, st.st_mode & 07777);
    bool ok = strip_write_all(o, out) && fflush(o) == 0 && fsync(fd) == 0;
    int e = errno;
    if (fclose(o) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (!ok)
        strip_fatal(e, "cannot write raw data");
    if (rename(tmpl.c_str(), name) != 0)
        strip_fatal(errno, "cannot rename output file %s", tmpl.c_str());
    strip_output_name.clear();
}

int strip_main(int argc, char **argv)
{
    tool_install_signals(strip_prog, 1);
    const char *word = "";
    switch (tool_find_long_option(argc, argv, &word)) {
    case tool_long_help:
        strip_help();
        return 0;
    case tool_long_version:
        strip_banner(stdout);
        return 0;
    case tool_long_unknown:
        fprintf(stderr, "%s: unknown option %s\n", strip_prog, word);
        strip_usage_text(stderr);
        return 2;
    case tool_long_none:
        break;
    }
    bool quiet = tool_find_option('q', argc, argv) != nullptr;
    if (!quiet)
        strip_banner(stderr);
    tool_getopt_state st;
    st.prog = strip_prog;
    int c;
    while ((c = tool_getopt(&st, argc, argv, "Qq")) != tool_getopt_end)
        if (c != 'q' && c != 'Q')
            strip_usage(quiet, 2);
    if (st.index >= argc)
        strip_usage(quiet);
    if (argv[st.index][0] == '-' || (st.index > 1 && strcmp(argv[st.index - 1], "--") == 0)) {
        strip_stream();
        return 0;
    }
    for (int i = st.index; i < argc; i++)
        strip_one(argv[i]);
    return 0;
}
