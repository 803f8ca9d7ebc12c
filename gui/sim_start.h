// Start-up of the simulator front end.
#pragma once

constexpr const char *sim_banner = "QUILLON DOGCORE SIMULATOR:  VERSION 6.3.9 11-15-2001";
constexpr const char *sim_default_type = "dogwood-a";

// Headless start-up: creates device 0, prints the banner, runs the command
// file of argv[1] (or "startup.cmd"), then reads lines from standard input.
// Returns the program's exit status.
int sim_headless_main(int argc, char **argv);
