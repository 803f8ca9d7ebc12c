// The COFF writer: saves address blocks of a device's memory as a COFF load
// file, either as a new file holding only those blocks or appended as new
// sections to an existing COFF file of the same core family.  Every block
// becomes one section (".txt" for program regions, ".dat" otherwise), so
// the file loads back to the same addresses.
#pragma once

#include <cstdint>

#include "commands/objfile/obj_target.h"

// Words that one save may hold; larger saves are refused.
constexpr uint64_t coff_save_max_words = uint64_t{1} << 26;

// Mode 0 writes a new file, mode 1 appends to the existing one.  Reads
// memory through t->read_word and checks an existing file's magic with the
// target's accepted magics.  The file is written to a temporary file beside
// it and renamed over it when complete.  1 written, 0 failed, -1 a write
// failed (errno set), -2 a block read of the target failed (reported);
// nothing changed on disk unless 1.
int coff_write_file(const char *path, int mode, const obj_target *t, const obj_save_block *blocks,
                    int nblocks);
