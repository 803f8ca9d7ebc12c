// Start-up of the simulator front end.
#pragma once

#include "fe/fe_windows.h"  // sim_banner, sim_default_type

#include <string>

// Headless start-up: creates device 0, prints the banner, runs the command
// file of argv[1] (or "startup.cmd"), then reads lines from standard input.
// Returns the program's exit status.
int sim_headless_main(int argc, char **argv);

// A line editor for standard input at a terminal, which the program passes
// before start-up when it has one (dspsim links libedit; tests and the
// other programs read lines plainly).  With it the session shows the
// prompt of the current device ("0> "), the terminal shows what is typed
// (the session does not print it again), and an empty line runs the last
// command again.
struct sim_line_editor {
    // One line without its line end after the prompt; false at the end of
    // the input.
    bool (*read_line)(const char *prompt, std::string *line);
    // Into the editor's history.
    void (*remember)(const char *line);
};
void sim_use_line_editor(const sim_line_editor *editor);
