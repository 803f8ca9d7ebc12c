// strip: removes the symbol table, relocation entries and line numbers
// from absolute COFF load files, in place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Builds the stripped copy of a whole COFF file image.  On failure returns
// false with the message (as printed after "strip: ") in `*msg`.
bool strip_image(const std::vector<uint8_t> &in, const char *in_name, std::vector<uint8_t> *out,
                 std::string *msg);
int strip_main(int argc, char **argv);
