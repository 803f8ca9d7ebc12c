// tbdebugcon, the hardware debugger without windows: its command line,
// start-up, read-execute loop and error report.
#pragma once

constexpr const char *con_banner = "QUILLON DOGCOREF Testbed: VERSION 6.4.0 02-26-2002";
constexpr const char *con_default_type = "dogwood-a";
constexpr const char *con_default_relay = "LOCAL:";

// What the command line asks for.
struct con_args {
    const char *relay;   // the Relay address
    const char *file;    // the command file, or null
};
// No argument: the local Relay; one: the command file; "-d" address
// [file]: the address and, with exactly three arguments, the file; any
// other two or more arguments: the local Relay and no file.
con_args con_parse_args(int argc, char **argv);

// The whole life of tbdebugcon; returns the exit status when it ends
// without quit (end of the typed lines).
int con_main(int argc, char **argv);

// Runs a line that passed the check pass: once for a comment or a macro
// word, else for each listed device (a running device refused for a
// command not allowed while running), the current device restored.
void con_run_checked(const char *line);
