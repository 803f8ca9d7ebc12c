// loadsizes: reports the words a load file (COFF or OMF text) puts into
// each class of target memory and the program's start address.
#pragma once

#include <cstdint>
#include <cstdio>

struct loadsizes_totals {
    uint32_t xsize = 0, ysize = 0, psize = 0, emsize = 0, dmsize = 0, usize = 0;
    uint32_t start = 0;
    // COFF: the file has a 60-byte optional header; OMF text: its END
    // record gives an address.
    bool has_start = false;
};

// Sums the sections or records of the open file (named `file` in the
// messages); 0, or the exit status of the stage that failed (-2, -3, -5)
// after its diagnostic on stderr.
int loadsizes_collect(FILE *f, const char *file, loadsizes_totals *t);
int loadsizes_main(int argc, char **argv);
