// Start-up of the simulator front end.
#pragma once

#include "fe/fe_windows.h"  // sim_banner, sim_default_type

// Headless start-up: creates device 0, prints the banner, runs the command
// file of argv[1] (or "startup.cmd"), then reads lines from standard input.
// Returns the program's exit status.
int sim_headless_main(int argc, char **argv);
