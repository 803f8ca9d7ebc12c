// Replacing a file safely: the new contents go to a temporary file in the
// same directory, which is renamed over the original only when every
// write, the flush to disk and the close have succeeded.  A failure leaves
// the original untouched and no partial file behind, and so does SIGTERM
// or SIGHUP in the middle of the output (platform/temp_files.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// An output being written under its temporary name.
struct obj_out {
    FILE *f = nullptr;
    std::string path, tmp;
    int err = 0;   // errno of the first failure
    int slot = -1; // the temporary file's note for removal on SIGTERM/SIGHUP
};

// Opens the temporary file beside path as a "w+" stream; with `keep_old`
// the old contents of path, when it exists, are copied in first (an
// append).  0, or -1 with errno set.
int obj_out_open(obj_out *o, const char *path, bool keep_old);
// Completes the output: flush, sync, close, rename.  0, or -1 with o->err
// set and the temporary file removed.
int obj_out_commit(obj_out *o);
// Drops the output: closes and removes the temporary file.
void obj_out_discard(obj_out *o);

// The whole new contents at once: 0 written, -1 the temporary file could
// not be made, -2 a write failed (errno set).
int obj_replace_file(const char *path, const std::vector<uint8_t> &bytes);
// Reads a whole file; 0 on success, -1 when it cannot be read or is larger
// than `limit` bytes.
int obj_read_whole_file(const char *path, std::vector<uint8_t> *bytes, uint64_t limit);
