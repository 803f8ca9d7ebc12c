// romimage command line and conversion driver: options, the order of the
// checks, the handling of each input name and the fatal-error convention.
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "tools/romimage.h"
#include "tools/tool_common.h"
#include "platform/file_open.h"

// Parses the command line into the shared rom, checks the options against each other and then
// converts the named inputs one after another. For each name romimage_convert_name resets rom.in,
// opens the file or buffers standard input, and lets romimage_convert_file pick the COFF or text
// reader from the content. Options and processor are settled before the first input is opened,
// since the readers and the writer take them from rom. Errors end the process through the
// romimage_fatal functions, which first remove unfinished outputs, so callers need no cleanup of
// their own.
romimage_run rom;

static const char romimage_formats[] =
    "romimage converts COFF load files (.cld) and OMF text load files (.lod)";

// The line number is printed for kind 1, the text format; rom.in.kind must therefore be set before
// a reader can report errors.
static void romimage_prefix()
{
    if (rom.in.kind == 1)
        fprintf(stderr, "%s: at line %d: ", rom.prog, rom.in.line);
    else
        fprintf(stderr, "%s: ", rom.prog);
}

// Temporary output files are removed before the message is printed, so a failed run leaves no
// partial output under a temporary name. The exit status -1 reaches the parent process as 255.
void romimage_fatal(const char *msg)
{
    romimage_discard_outputs();
    romimage_prefix();
    fprintf(stderr, "%s\n", msg);
    exit(-1);
}

// The text is split by hand around the first "%s", because a format that is not a literal cannot
// be checked against its arguments; at + 2 skips the two characters of the marker.
void romimage_fatal_fmt(const char *fmt, const char *arg)
{
    romimage_discard_outputs();
    romimage_prefix();
    // The formats hold one "%s".
    const char *at = strstr(fmt, "%s");
    if (at)
        fprintf(stderr, "%.*s%s%s\n", static_cast<int>(at - fmt), fmt, arg, at + 2);
    else
        fprintf(stderr, "%s\n", fmt);
    exit(-1);
}

void romimage_fatal_format(const char *what)
{
    std::string msg = std::string("invalid object file type: ") +
                      (rom.in.from_stdin      ? "standard input"
                       : rom.in.name.empty() ? "the input"
                                              : rom.in.name.c_str()) +
                      " is " + what + "; " + romimage_formats;
    romimage_fatal(msg.c_str());
}

static void romimage_banner(FILE *out)
{
    fprintf(out, "%s  %s\n%s\n", "DSP S-Record Conversion Utility", "Version 6.3.2 ",
            "Dogwood DSP tool set object file utility.");
}



static constexpr const char *romimage_usage_lines[] = {
    "        a - <alen> S-record address length\n", "        b - byte addressing\n",
    "        c - truncate words to bytes\n",        "        l - long (double-word) addressing\n",
    "        m - multiple output files\n",          "        o - add <offset> to <mem> addresses\n",
    "        p - <procno> load file format\n",      "        q - do not display signon banner\n",
    "        r - reverse bytes in word\n",          "        s - single output file\n",
    "        t - <tlen> target word length\n",      "        u - reverse words in L memory\n",
    "        w - word addressing\n",                "        x - convert L records to X and Y\n",
};

static void romimage_usage_text(FILE *out)
{
    fprintf(out,
            "Usage:  %s [-blmqrsuwx] [-a <alen>] [-o <mem>:<offset>] [-p <procno>] [-t <tlen>] "
            "<input file ... >\n",
            rom.prog);
    for (const char *l : romimage_usage_lines)
        fputs(l, out);
}

// The usage after a command line it cannot take, then exit -1; after an
// unknown option (already named), exit 2.
[[noreturn]] static void romimage_usage(int status = -1)
{
    // Without -q romimage_main has already printed the banner, so it is added here just for -q and
    // appears once either way.
    if (rom.opt.q)
        romimage_banner(stderr);
    romimage_usage_text(stderr);
    exit(status);
}

static void romimage_help()
{
    romimage_usage_text(stdout);
    printf("  %s, each into S-record files beside it\n"
           "  (prog.p, prog.x, ...); \"-\" reads standard input and writes standard output.\n"
           "  A name without extension tries name, name.cld, then name.lod.  A text file\n"
           "  without a START record naming its processor is converted for alder unless\n"
           "  -p names one (-p dogwood for the files of the dogwood tools).\n",
           romimage_formats);
}

// Returns 0 for no extension, 1 for .lod, 2 for .cld and -1 for another one, ignoring case. The
// dot is searched in the base name, so a dot in a directory name does not count.
int romimage_input_kind(const char *name)
{
    const char *base = tool_base_name(name);
    const char *dot = strrchr(base, '.');
    if (!dot)
        return 0;
    if (strcasecmp(dot, ".lod") == 0)
        return 1;
    if (strcasecmp(dot, ".cld") == 0)
        return 2;
    return -1;
}

// Replaces the extension or appends one. In "dir.x/prog" the last dot is at 3 and the base name
// starts at 6, so nothing is erased and ".cld" gives "dir.x/prog.cld".
void romimage_set_extension(std::string *name, const char *ext)
{
    size_t base = static_cast<size_t>(tool_base_name(name->c_str()) - name->c_str());
    size_t dot = name->rfind('.');
    if (dot != std::string::npos && dot >= base)
        name->erase(dot);
    *name += ext;
}

// Accepts a complete decimal number that fits an int; empty text, trailing characters and overflow
// return false and leave *v unchanged.
static bool romimage_decimal(const char *s, int *v)
{
    char *end;
    // strtol reports overflow through errno but does not clear it on success, so an old value
    // would look like a failure.
    errno = 0;
    long n = strtol(s, &end, 10);
    if (end == s || *end || errno || n < INT32_MIN || n > INT32_MAX)
        return false;
    *v = static_cast<int>(n);
    return true;
}

// Parses <mem>:<offset> with a hexadecimal offset: "p:100" stores 0x100 in offset[3]. A second -o
// for the same space replaces the first.
static bool romimage_offset_arg(const char *s)
{
    static constexpr char letters[] = "xylped";
    int c = tolower(static_cast<unsigned char>(s[0]));
    const char *hit = c ? strchr(letters, c) : nullptr;
    if (!hit || s[1] != ':' || !s[2])
        return false;
    char *end;
    errno = 0;
    unsigned long v = strtoul(s + 2, &end, 16);
    // strtoul would accept leading blanks or a sign, as in "x:-1"; requiring a hex digit right
    // after the colon rules both out.
    if (*end || errno || v > 0xFFFFFFFFul || !isxdigit(static_cast<unsigned char>(s[2])))
        return false;
    rom.opt.offset[hit - letters] = static_cast<uint32_t>(v);
    return true;
}

static void romimage_parse_options(int argc, char **argv, tool_getopt_state *st)
{
    romimage_options &o = rom.opt;
    int c;
    // Letters are accepted in either case and folded by tolower. Values are just stored here;
    // ranges and conflicts are checked in romimage_main once all options are known.
    while ((c = tool_getopt(st, argc, argv, "A:a:BbCcLlMmO:o:P:p:QqRrSsT:t:UuW?w?Xx")) !=
           tool_getopt_end) {
        switch (tolower(c)) {
        case 'a': if (!romimage_decimal(st->arg, &o.alen)) romimage_usage(); break;
        case 'b': o.b = 1; break;
        case 'c': o.c = 1; break;
        case 'l': o.l = 1; break;
        case 'm': o.m = 1; break;
        case 'o': if (!romimage_offset_arg(st->arg)) romimage_usage(); break;
        case 'p': o.proc = st->arg; break;
        case 'q': o.q = 1; break;
        case 'r': o.r = 1; break;
        case 's': o.s = 1; break;
        case 't': if (!romimage_decimal(st->arg, &o.tlen)) romimage_usage(); break;
        case 'u': o.u = 1; break;
        case 'w': o.w = 1; break;
        case 'x': o.x = 1; break;
        // An unknown letter or a missing argument, named by the parser;
        // "-?" asks for the usage.
        case '?': romimage_usage(st->reported ? 2 : -1);
        default: romimage_usage();
        }
    }
}

// Opens `*name` as typed, else with ".cld", else with ".lod"; the kind of
// the file opened.
static int romimage_open_input(std::string *name, FILE **f)
{
    // The name is changed by the attempts below, so the error message needs this copy of what was
    // typed.
    const std::string given = *name;
    int kind = romimage_input_kind(name->c_str());
    if ((*f = plat_fopen_regular(name->c_str(), kind == 1 ? "r" : "rb")))
        return kind;
    // An existing extension is replaced, not extended: if "prog.x" cannot be opened, "prog.cld"
    // and then "prog.lod" are tried.
    romimage_set_extension(name, ".cld");
    if ((*f = plat_fopen_regular(name->c_str(), "rb")))
        return 2;
    romimage_set_extension(name, ".lod");
    if ((*f = plat_fopen_regular(name->c_str(), "r")))
        return 1;
    romimage_fatal_fmt("cannot open input file %s", given.c_str());
}

// The file's first bytes tell its format, whatever its name: a COFF file
// by its core id, a text file by its first record keyword.  A file named
// ".lod" that starts otherwise is read as text all the same (words before
// the first record are skipped).
static void romimage_convert_file(FILE *f)
{
    tool_file_format format = tool_sniff_file(f);
    if (format == tool_fmt_coff) {
        rom.in.kind = 2;
        romimage_convert_coff(f);
    } else if (format == tool_fmt_omf || (format == tool_fmt_unknown && rom.in.kind == 1)) {
        // The kind taken from the name is overwritten, so that messages for a text file under
        // another name also carry a line number.
        rom.in.kind = 1;
        romimage_convert_lod(f);
    } else {
        romimage_fatal_format(tool_format_text(format));
    }
}

// Standard input is copied into a temporary file so that both readers can
// seek in it.
static FILE *romimage_buffer_stdin()
{
    FILE *t = tmpfile();
    if (!t)
        romimage_fatal("cannot open input file stdin");
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, stdin)) > 0)
        if (fwrite(buf, 1, n, t) != n)
            romimage_fatal("cannot open input file stdin");
    // The reader has to start at the first byte, and the position is at the end after the copy.
    if (fseek(t, 0, SEEK_SET) != 0)
        romimage_fatal("cannot open input file stdin");
    return t;
}

static void romimage_convert_name(const char *arg)
{
    // A fresh rom.in keeps the header name, section state and line number of one input from
    // leaking into the next.
    rom.in = romimage_input{};
    FILE *f = nullptr;
    if (strcmp(arg, "-") == 0) {
        rom.in.from_stdin = true;
        // With no name to go by, the kind must not be 1, or unrecognised input would be read as
        // text instead of being refused.
        rom.in.kind = -1;
        f = romimage_buffer_stdin();
    } else {
        std::string name = arg;
        rom.in.kind = romimage_open_input(&name, &f);
        rom.in.name = name;
        std::string base = name;
        size_t b = static_cast<size_t>(tool_base_name(base.c_str()) - base.c_str());
        size_t dot = base.rfind('.');
        if (dot != std::string::npos && dot >= b)
            base.erase(dot);
        // The path without its extension is the stem of the output names: "dir/prog.cld" leads to
        // "dir/prog.p" and so on.
        rom.in.base = base;
    }
    romimage_convert_file(f);
    fclose(f);
}

int romimage_main(int argc, char **argv)
{
    rom.prog = argc > 0 ? tool_base_name(argv[0]) : "romimage";
    tool_install_signals(rom.prog, 255);
    const char *word = "";
    switch (tool_find_long_option(argc, argv, &word)) {
    case tool_long_help:
        romimage_help();
        return 0;
    case tool_long_version:
        romimage_banner(stdout);
        return 0;
    case tool_long_unknown:
        fprintf(stderr, "%s: unknown option %s\n", rom.prog, word);
        romimage_usage_text(stderr);
        return 2;
    case tool_long_none:
        break;
    }
    // -q is looked up ahead of the real parse because the banner has to come before any message
    // the parse may print.
    rom.opt.q = tool_find_option('q', argc, argv) != nullptr;
    if (!rom.opt.q)
        romimage_banner(stderr);
    tool_getopt_state st;
    st.prog = argc > 0 ? argv[0] : "romimage";
    romimage_parse_options(argc, argv, &st);
    const romimage_options &o = rom.opt;
    // At least one input is required, and -s with -m, -c with -m and -b with -w exclude each
    // other.
    if (st.index >= argc || (o.s && o.m) || (o.c && o.m) || (o.b && o.w))
        romimage_usage();
    // Standard input is written as one stream, as -s writes: no byte lanes.
    for (int i = st.index; i < argc && o.m; i++)
        if (strcmp(argv[i], "-") == 0)
            romimage_usage();
    // The parse is complete by now, so -t takes effect wherever it stood relative to -p. Its range
    // is checked just below, before any input is converted.
    if (o.proc && !romimage_set_machine(o.proc))
        romimage_fatal("invalid machine type");
    // The length minus 2 indexes the writer's record tables, hence 2 to 4. A value of 0 counts as
    // not given.
    if (o.alen && (o.alen < 2 || o.alen > 4))
        romimage_fatal("invalid -a command line argument");
    if (o.tlen && (o.tlen < 2 || o.tlen > 4))
        romimage_fatal("invalid -t command line argument");
    // Splitting L records into X and Y leaves no double words to address, so -x overrides -l.
    if (o.l && o.x)
        rom.opt.l = 0;
    if (o.alen)
        rom.alen = o.alen;
    // A fatal error in one input exits the process, so the names after it are not converted.
    for (int i = st.index; i < argc; i++)
        romimage_convert_name(argv[i]);
    return 0;
}
