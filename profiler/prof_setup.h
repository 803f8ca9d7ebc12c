// The static half of a profile, built when it starts.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// Creates the profile's trees and reads the load file it names.
void prof_setup();

// The line starts of a load file's code, {address, line} in ascending
// address order, with the C line numbers absolute (a C function's records
// count from its first line, and its line-0 record holds a symbol index):
// the debugger's line table, which the commands that own its reader
// supply here.  0 done, -1 when the file's debug information cannot be
// read.  Null: the C sections are read as assembler ones.
using prof_line_start = std::pair<uint32_t, uint32_t>;
extern int (*prof_line_starts_of)(const char *load_file, std::vector<prof_line_start> *out);
