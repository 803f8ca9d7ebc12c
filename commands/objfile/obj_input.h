// Bounded reading of an untrusted load file: every read names its offset
// and length and is checked against the file's size before it is made, so
// no size, count or offset taken from the file can lead a reader past its
// end or make it allocate more than the file holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct obj_input {
    FILE *f;
    uint64_t size;
};

// Takes the size of an open stream (seekable files and memory streams).
// 0 on success, -1 when the size cannot be found.
int obj_input_open(obj_input *in, FILE *f);
// Whether [offset, offset + length) lies inside the file.
bool obj_input_has(const obj_input *in, uint64_t offset, uint64_t length);
// Reads length bytes at offset; 0 on success, -1 when the range leaves the
// file or the read fails.
int obj_read_at(const obj_input *in, uint64_t offset, void *buf, size_t length);
