// dspsim entry point.  Text mode (the default) prints the session on
// standard output: the command file given on the command line (or
// "startup.cmd" when present) runs, then command lines are read from
// standard input until it ends or "quit" is given.  With
// --windows=virtual the windowed front end runs on the kit's virtual back
// end, a driver script (--ui-script) playing the user.
#include <cstdio>
#include <string>

#include "gui/gui_args.h"
#include "gui/sim_start.h"
#include "profiler/prof.h"

int main(int argc, char **argv)
{
    prof_available = 1;
    dspsim_args args;
    std::string error;
    if (!dspsim_parse_args(argc, argv, &args, &error)) {
        fprintf(stderr, "dspsim: %s\n", error.c_str());
        fprintf(stderr, "usage: dspsim [command-file]\n"
                        "       dspsim --windows=virtual [--ui-script FILE] [--prefs FILE] [line]\n");
        return 2;
    }
    if (args.windows)
        return dspsim_run_virtual(args);
    return sim_headless_main(argc, argv);
}
