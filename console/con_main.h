// tbdebugcon, the hardware debugger without windows: its command line,
// start-up, read-execute loop and error report.
#pragma once

constexpr const char *con_banner = "QUILLON DOGCOREF Testbed: VERSION 6.4.0 02-26-2002";
constexpr const char *con_default_type = "dogwood-a";
constexpr const char *con_default_relay = "LOCAL:";

enum con_ask { con_ask_run, con_ask_help, con_ask_version, con_ask_unknown };

// What the command line asks for.
struct con_args {
    const char *relay;   // the Relay address
    const char *file;    // the command file, or null
    con_ask ask;         // run, or only the usage or version text, or refuse
    const char *bad;     // the option refused (con_ask_unknown)
};
// No argument: the local Relay; one: the command file; "-d" address
// [file]: the address and, with exactly three arguments, the file; any
// other two or more arguments: the local Relay and no file.  A first
// argument "--help" (or "-h") or "--version" asks for that text; any other
// starting with "-" but "-d", and "-d" alone, is refused.
con_args con_parse_args(int argc, char **argv);
// The usage text (standard output for --help; standard error, after the
// message, for an option refused).
extern const char con_usage[];

// The whole life of tbdebugcon; returns the exit status when it ends
// without quit (end of the typed lines).
int con_main(int argc, char **argv);

// Runs a line that passed the check pass: once for a comment or a macro
// word, else for each listed device (a running device refused for a
// command not allowed while running), the current device restored.
void con_run_checked(const char *line);
