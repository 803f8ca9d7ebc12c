// Copies a text into a fixed buffer, cut to fit and always terminated.
#pragma once

#include <cstddef>
#include <cstring>

// Returns the number of characters copied.
inline size_t text_copy_cut(char *dst, size_t size, const char *src)
{
    if (size == 0)
        return 0;
    size_t n = strnlen(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = 0;
    return n;
}
