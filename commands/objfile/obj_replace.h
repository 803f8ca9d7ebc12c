// Replacing a file safely: the new contents go to a temporary file in the
// same directory, which is renamed over the original only when it has been
// written completely.  A failure leaves the original untouched.
#pragma once

#include <cstdint>
#include <vector>

// 0 on success, -1 on failure (the temporary file is removed again).
int obj_replace_file(const char *path, const std::vector<uint8_t> &bytes);
// Reads a whole file; 0 on success, -1 when it cannot be read or is larger
// than `limit` bytes.
int obj_read_whole_file(const char *path, std::vector<uint8_t> *bytes, uint64_t limit);
