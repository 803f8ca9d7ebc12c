// The profiler's own reading of a COFF load file: what the static half of a
// profile needs (section table with adjacency groups, the symbols it keeps,
// macro-marked sections, module scopes and the source file of each section,
// and the line-number records of the sections scanned as text), read and
// checked in one pass before anything of the profile is touched.  Records
// are parsed by the object-file readers (commands/objfile); a file that
// names anything outside itself or its own tables is refused as a whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/objfile/coff_format.h"
#include "commands/objfile/obj_input.h"

struct prof_coff_section {
    coff_scnhdr h;
    char name[9];
    uint32_t end;   // address after its last word
    int32_t group;  // the number of the last section of its run of adjacent ones
    bool marked;    // named by a ".tx" symbol between ".bm" and ".em"
    bool text;      // scanned as code
    bool data;      // scanned as data
    bool c_source;  // its source file is a C file (the compiler's ".file", class 103):
                    // its line records count from each function's first line
    std::vector<coff_lineno> lines; // text sections from the second on
};

// A symbol of a storage class the profile keeps.  A C identifier comes
// without the F that the compiler puts in front of it.
struct prof_coff_symbol {
    std::string name;
    coff_syment e;
};

struct prof_coff_image {
    coff_filehdr fh;
    std::vector<prof_coff_section> sections; // 1 to N; entry 0 unused
    std::vector<prof_coff_symbol> symbols;
    std::vector<std::string> modules;        // 1 to N, empty when none
    std::vector<std::string> files;          // 1 to N, empty when none
};

// Words a section may span; larger sizes are refused as damage.  Tests of
// damaged files lower it so that a mangled size stays cheap.
extern uint32_t prof_coff_max_section_words;

// The section's end address by its size (halved for the pair spaces 3, 9
// and 10) or, for a block section, its repeat count.
uint32_t prof_coff_section_end(const coff_scnhdr &h);
// Words the data scan records for a section (one class of an L section).
uint32_t prof_coff_data_words(const coff_scnhdr &h);

// Reads the file into the image: 0, or -1 when it is no COFF file of the
// family or anything in it does not check.
int prof_coff_read(const obj_input *in, prof_coff_image *img);
