// loadsizes: reports the words a COFF load file puts into each class of
// target memory and the program's start address.
#pragma once

#include <cstdint>
#include <cstdio>

struct loadsizes_totals {
    uint32_t xsize = 0, ysize = 0, psize = 0, emsize = 0, dmsize = 0, usize = 0;
    uint32_t start = 0;
    bool has_start = false;  // the file has a 60-byte optional header
};

// Sums the sections of the open file; 0, or the exit status of the stage
// that failed (-2, -3, -5) after its diagnostic on stderr.
int loadsizes_collect(FILE *f, loadsizes_totals *t);
int loadsizes_main(int argc, char **argv);
