// The command line of dspsim: text mode (`dspsim [--headless]
// [command-file]`), real windows (`dspsim --windows [--prefs FILE]
// [--single-document] [line]`, the default when the program has a window
// back end and a display) or the windowed front end on the virtual back
// end (`dspsim --windows=virtual [--ui-script FILE] [--prefs FILE]
// [--single-document] [line]`).
#pragma once

#include <string>
#include <vector>

#include "platform/kit/kit_loop.h"

struct dspsim_args {
    bool windows = false;        // the windowed front end
    bool real_windows = false;   // ... on the window system, not the virtual back end
    std::string ui_script;       // the user's driver script ("" none)
    std::string prefs;           // the preference file ("" none)
    bool single_document = false;    // windows top-level, not inside the main window
    bool help = false;               // --help: print the usage and end
    bool version = false;            // --version: print the version and end
    std::vector<std::string> rest;   // the program name, then the line or command file
};

// Splits the options off; false with a message for a command line that
// cannot be run (an option the program does not know among them).
// `windows_by_default`: real windows unless --headless or
// --windows=virtual says otherwise.
// `max_words`: how many words the program takes after its options in
// the windowed modes (dspsim one line; tbdebug "-d" address and a file).
// `relay_option`: the program takes "-d ADDRESS" (tbdebug), which goes
// first among the words after the options.
// --help and --version before "--" end the parse at once with their flag.
bool dspsim_parse_args(int argc, char **argv, dspsim_args *out, std::string *error,
                       bool windows_by_default = false, size_t max_words = 1, bool relay_option = false);

// Runs the windowed front end on the virtual (headless) back end with
// the parsed options; returns the exit status.
int dspsim_run_virtual(const dspsim_args &args);
// Runs it on a real back end, started by `start_kit`; the preference
// store is the --prefs file, else the user's default one.
int dspsim_run_windows(const dspsim_args &args,
                       bool (*start_kit)(const char *app, const kit_settings &settings, std::string *error));
// Runs program `prog` as its options ask: real windows through
// `start_kit` (null in a build without a window back end: refused with a
// message), virtual windows, or the text mode `text_main` on the words
// after the options.  Returns the exit status.
int gui_program_dispatch(dspsim_args &args, const char *prog,
                         bool (*start_kit)(const char *app, const kit_settings &settings, std::string *error),
                         int (*text_main)(int argc, char **argv));
