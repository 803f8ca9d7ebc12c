// Routines shared by the console utilities romimage and strip: the option
// pre-scan that decides on the sign-on banner, a small option parser, the
// fatal-signal handler, the base name of a path and the file-type hook.
#pragma once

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
};

constexpr int tool_getopt_end = -1;

// Returns the next option letter, '?' after an unknown option or a missing
// argument (both reported on stderr), or tool_getopt_end.  A letter followed
// by ':' in `opts` takes an argument.
int tool_getopt(tool_getopt_state *st, int argc, char *const argv[], const char *opts);

// Installs the handler for SIGINT and SIGSEGV: it prints the message with
// `prog` and exits with `status`.
void tool_install_signals(const char *prog, int status);
void tool_on_signal(int sig);

// Tags a freshly created output file with a type and creator code; nothing
// to do on this platform.
int tool_set_file_type(const char *path, const char *type, const char *creator);
