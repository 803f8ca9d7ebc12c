// Writing address blocks as an OMF text load file: per block a "_DATA"
// record with the region name and start address and the values eight to a
// line (a line ends after the value at an address with remainder 7 modulo
// 8), then one "_END" record with the lowest program start address.
#pragma once

#include <cstdint>

#include "commands/objfile/obj_target.h"

// Mode 0 writes a new file; mode 1 appends to an existing one, whose first
// "_END" record (and everything after it) the new records replace; its
// start address takes part in choosing the new one.  `type_mask` is the
// device type's address mask, `first_end` the end address of its first
// memory region.  The file is replaced only when completely written.
// 0 written, -1 the file could not be opened or read (the caller reports
// "Error opening file."), -2 a write failed (errno set), -3 a block read of
// the target failed (reported).
int omf_write_file(const char *path, int mode, const obj_target *t, const obj_save_block *blocks,
                   int nblocks, uint32_t type_mask, uint32_t first_end);
