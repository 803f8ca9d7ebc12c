// The command line of dspsim: text mode (`dspsim [command-file]`) or the
// windowed front end on the virtual back end
// (`dspsim --windows=virtual [--ui-script FILE] [--prefs FILE]
// [--single-document] [line]`).
#pragma once

#include <string>
#include <vector>

struct dspsim_args {
    bool windows = false;        // the windowed front end
    std::string ui_script;       // the user's driver script ("" none)
    std::string prefs;           // the preference file ("" none)
    bool single_document = false;    // windows top-level, not inside the main window
    std::vector<std::string> rest;   // the program name, then the line or command file
};

// Splits the options off; false with a message for a command line that
// cannot be run.
bool dspsim_parse_args(int argc, char **argv, dspsim_args *out, std::string *error);

// Runs the windowed front end on the virtual (headless) back end with
// the parsed options; returns the exit status.
int dspsim_run_virtual(const dspsim_args &args);
