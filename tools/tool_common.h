// Routines shared by the console utilities romimage and strip: the option
// pre-scan that decides on the sign-on banner, a small option parser, the
// fatal-signal handler, the base name of a path and the file-type hook.
#pragma once

#include <cstdio>

// Part of `path` after its last "/" or "\" (the whole path when there is
// none; "" for nullptr).
const char *tool_base_name(const char *path);

// The first word after argv[0] that begins with "-" and holds `letter`
// (either case) after the dash, or nullptr.
const char *tool_find_option(int letter, int argc, char *const argv[]);

// Option parser state: index of the next word and position inside it.
struct tool_getopt_state {
    int index = 1;
    int pos = 0;  // 0: no word in progress
    const char *arg = nullptr;  // argument of the last option returned
    const char *prog = "";      // name for the two parser messages
    bool reported = false;      // the last '?' came with one of them
};

constexpr int tool_getopt_end = -1;

// Returns the next option letter, '?' after an unknown option or a missing
// argument (both reported on stderr, and `reported` set), or
// tool_getopt_end.  A letter followed
// by ':' in `opts` takes an argument.
int tool_getopt(tool_getopt_state *st, int argc, char *const argv[], const char *opts);

// Installs the handler for SIGINT and SIGSEGV: it prints the message with
// `prog` and exits with `status`.
void tool_install_signals(const char *prog, int status);
void tool_on_signal(int sig);

// A long option among the option words (those before the first word that
// is no option, "-" or "--"): tool_long_help for "--help", tool_long_version
// for "--version", tool_long_unknown for any other word that begins with
// "--" (its text in *word), tool_long_none when there is none.
enum tool_long_option { tool_long_none, tool_long_help, tool_long_version, tool_long_unknown };
tool_long_option tool_find_long_option(int argc, char *const argv[], const char **word);

// What a load file holds, told by its first bytes (at most `n`): a COFF
// load file (a known core id in the first word), an OMF text load file
// (a record keyword, "_" first after blanks), an ELF file, or none.
enum tool_file_format { tool_fmt_unknown, tool_fmt_coff, tool_fmt_omf, tool_fmt_elf };
tool_file_format tool_sniff_format(const unsigned char *head, unsigned long n);
// The format read from the start of an open file, which is left at its
// start; tool_fmt_unknown when nothing can be read.
tool_file_format tool_sniff_file(FILE *f);
// "a COFF load file", "an OMF text load file", "an ELF file",
// "no COFF or OMF text load file"
const char *tool_format_text(tool_file_format format);

// Tags a freshly created output file with a type and creator code; nothing
// to do on this platform.
int tool_set_file_type(const char *path, const char *type, const char *creator);
