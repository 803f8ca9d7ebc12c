// The assembly source lines that the load file's line-number records name:
// read forward through one open file at a time, for the label, the
// call-graph directives and the dc/ds flag of each line, and the nesting
// limit that a ";##nested" comment sets.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "profiler/prof_count.h"

struct prof_source_reader {
    FILE *f;
    std::string name; // the file being read (or refused)
    bool usable;      // opened and not newer than the load file
    int32_t line;     // lines read so far
    std::string text; // the latest line
};

// Reads one whole line (in pieces of up to 400 characters) without its
// line end ("\n" or "\r\n"); false at the end of the file.
bool prof_source_read_line(FILE *f, std::string *out);

void prof_source_reset(prof_source_reader *r);
void prof_source_close(prof_source_reader *r);
// Fills `out` for line `line` of `file` (a name kept by the profile); the
// label is kept only when `marked`.  The directive text points into the
// reader and lasts until its next call.
void prof_source_fetch(prof_source_reader *r, const char *file, int32_t line, bool marked,
                       prof_source_line *out);
