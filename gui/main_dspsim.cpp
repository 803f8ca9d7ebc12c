// dspsim entry point.  Without a window system it runs headless: the
// session is printed on standard output, the command file given on the
// command line (or "startup.cmd" when present) is run, then command lines
// are read from standard input until it ends or "quit" is given.
#include <cstdio>
#include <cstring>
#include <string>

#include "gui/fe_output.h"
#include "gui/sim_start.h"
#include "profiler/prof.h"

int main(int argc, char **argv)
{
    prof_available = 1;
    return sim_headless_main(argc, argv);
}
