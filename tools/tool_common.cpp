// Option pre-scan and parser, fatal-signal handler and path helpers of the
// object file utilities.
#include "tools/tool_common.h"

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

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

int tool_getopt(tool_getopt_state *st, int argc, char *const argv[], const char *opts)
{
    st->arg = nullptr;
    if (st->pos == 0) {
        if (st->index >= argc)
            return tool_getopt_end;
        const char *w = argv[st->index];
        if (w[0] != '-' || w[1] == '\0')
            return tool_getopt_end;
        if (strcmp(w, "--") == 0) {
            st->index++;
            return tool_getopt_end;
        }
        st->pos = 1;
    }
    const char *w = argv[st->index];
    int c = static_cast<unsigned char>(w[st->pos++]);
    const char *hit = c == ':' ? nullptr : strchr(opts, c);
    bool at_end = w[st->pos] == '\0';
    if (!hit) {
        fprintf(stderr, "%s: unknown option -%c\n", st->prog, c);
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
            st->arg = argv[++st->index];
        } else {
            fprintf(stderr, "%s: -%c argument missing\n", st->prog, c);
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
    _exit(signal_status);
}

void tool_install_signals(const char *prog, int status)
{
    signal_prog = prog;
    signal_status = status;
    signal(SIGINT, tool_on_signal);
    signal(SIGSEGV, tool_on_signal);
}

int tool_set_file_type(const char *, const char *, const char *)
{
    return 1;
}
