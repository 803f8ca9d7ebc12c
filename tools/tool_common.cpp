// Option pre-scan and parser, fatal-signal handler and path helpers of the
// object file utilities.
#include "tools/tool_common.h"

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "commands/objfile/coff_format.h"

// The result points into path itself, so a caller can subtract path to get the length of the
// directory part, as strip_dir_of does: "a/b.cld" gives offset 2. A path that ends in a separator
// gives "".
const char *tool_base_name(const char *path)
{
    if (!path)
        return "";
    const char *base = path;
    for (const char *p = path; *p; p++)
        if (*p == '/' || *p == '\\')
            base = p + 1;
    return base;
}

// Only the word's characters are lowered before the comparison, so letter must be passed in lower
// case. The scan does not stop at "--" or at the first operand.
const char *tool_find_option(int letter, int argc, char *const argv[])
{
    for (int i = 1; i < argc; i++) {
        const char *w = argv[i];
        if (w[0] != '-')
            continue;
        for (const char *p = w + 1; *p; p++)
            if (tolower(static_cast<unsigned char>(*p)) == letter)
                return w;
    }
    return nullptr;
}

// A pos of 0 means the next call starts a new word; otherwise pos is the next letter of a group.
// For "-qQ" the first call leaves pos at 2, and the second returns 'Q', advances index and resets
// pos.
int tool_getopt(tool_getopt_state *st, int argc, char *const argv[], const char *opts)
{
    st->arg = nullptr;
    st->reported = false;
    if (st->pos == 0) {
        if (st->index >= argc)
            return tool_getopt_end;
        const char *w = argv[st->index];
        if (w[0] != '-' || w[1] == '\0')
            return tool_getopt_end;
        // "--" is consumed, so index lands on the first operand, while a lone "-" stays at index
        // as an operand.
        if (strcmp(w, "--") == 0) {
            st->index++;
            return tool_getopt_end;
        }
        st->pos = 1;
    }
    const char *w = argv[st->index];
    int c = static_cast<unsigned char>(w[st->pos++]);
    // A ':' in opts is only a marker and must not match as a letter.
    const char *hit = c == ':' ? nullptr : strchr(opts, c);
    bool at_end = w[st->pos] == '\0';
    if (!hit) {
        fprintf(stderr, "%s: unknown option -%c\n", st->prog, c);
        st->reported = true;
        if (at_end) {
            st->index++;
            st->pos = 0;
        }
        return '?';
    }
    if (hit[1] == ':') {
        if (!at_end) {
            st->arg = w + st->pos;
        } else if (st->index + 1 < argc) {
            // The separate argument is taken here; the increment below then steps past it.
            st->arg = argv[++st->index];
        } else {
            fprintf(stderr, "%s: -%c argument missing\n", st->prog, c);
            st->reported = true;
            st->index++;
            st->pos = 0;
            return '?';
        }
        st->index++;
        st->pos = 0;
        return c;
    }
    if (at_end) {
        st->index++;
        st->pos = 0;
    }
    return c;
}

tool_long_option tool_find_long_option(int argc, char *const argv[], const char **word)
{
    for (int i = 1; i < argc; i++) {
        const char *w = argv[i];
        // An option's separate argument also ends the scan, since it looks like an operand.
        if (w[0] != '-' || w[1] == '\0' || strcmp(w, "--") == 0)
            return tool_long_none;
        if (w[1] != '-')
            continue;
        *word = w;
        if (strcmp(w, "--help") == 0)
            return tool_long_help;
        if (strcmp(w, "--version") == 0)
            return tool_long_version;
        return tool_long_unknown;
    }
    return tool_long_none;
}

tool_file_format tool_sniff_format(const unsigned char *head, unsigned long n)
{
    if (n >= 4 && head[0] == 0x7f && head[1] == 'E' && head[2] == 'L' && head[3] == 'F')
        return tool_fmt_elf;
    if (n >= 4) {
        // The first word is read big-endian whatever the host: bytes 12 34 56 78 give 0x12345678.
        unsigned long magic = (static_cast<unsigned long>(head[0]) << 24) |
                              (static_cast<unsigned long>(head[1]) << 16) |
                              (static_cast<unsigned long>(head[2]) << 8) | head[3];
        if (magic >= coff_magic_first && magic <= coff_magic_last)
            return tool_fmt_coff;
    }
    // The first non-blank byte decides: "\n _" is OMF text, "x_" is unknown.
    for (unsigned long i = 0; i < n; i++) {
        if (head[i] == '_')
            return tool_fmt_omf;
        if (!isspace(head[i]))
            break;
    }
    return tool_fmt_unknown;
}

tool_file_format tool_sniff_file(FILE *f)
{
    // Blank lines may stand before the first record of a text file.
    unsigned char head[512];
    size_t n = fread(head, 1, sizeof head, f);
    tool_file_format format = tool_sniff_format(head, n);
    // Without the rewind the caller would miss the bytes already read, so a failed seek discards
    // the result.
    if (fseek(f, 0, SEEK_SET) != 0)
        return tool_fmt_unknown;
    return format;
}

const char *tool_format_text(tool_file_format format)
{
    switch (format) {
    case tool_fmt_coff: return "a COFF load file";
    case tool_fmt_omf: return "an OMF text load file";
    case tool_fmt_elf: return "an ELF file";
    default: return "no COFF or OMF text load file";
    }
}

// Only the pointer is kept, so the string must outlive the handlers.
static const char *signal_prog = "";
static int signal_status = 1;

static void put_err(const char *s)
{
    ssize_t r = write(2, s, strlen(s));
    (void)r;
}

// Only async-signal-safe calls: write and _exit.
void tool_on_signal(int sig)
{
    if (sig == SIGINT) {
        put_err("\n");
        put_err(signal_prog);
        put_err(": Interrupted\n");
    } else {
        put_err(signal_prog);
        put_err(": Fatal segmentation or protection fault; contact your tools vendor\n");
    }
    // Unlike exit, _exit runs no atexit handlers and flushes no stdio buffers, which the signal
    // may have interrupted mid-update.
    _exit(signal_status);
}

void tool_install_signals(const char *prog, int status)
{
    // Both values are stored before the handlers go in, so an early signal already finds them.
    signal_prog = prog;
    signal_status = status;
    signal(SIGINT, tool_on_signal);
    signal(SIGSEGV, tool_on_signal);
}

int tool_set_file_type(const char *, const char *, const char *)
{
    return 1;
}
