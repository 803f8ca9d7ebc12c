// Texts from Verilog string values.  A string is a vector of 8-bit
// characters held in 32-bit words, word 0 the least significant; its first
// character is the most significant byte that the declared width covers
// (a width that is no multiple of 8 covers a partial top byte, which counts).
#include <string>

#include "verilog/vrt_services.h"

namespace {

std::string text;

// Character k of the value, counted from the least significant byte.
unsigned char byte_at(const uint32_t *words, int k) {
    return static_cast<unsigned char>(words[k / 4] >> (8 * (k % 4)));
}

// The bytes that both the width and the words cover.
int byte_count(const uint32_t *words, int count, int width) {
    if (!words || count <= 0 || width <= 0) return 0;
    long long bytes = (width + 7LL) / 8;
    long long have = 4LL * count;
    return int(bytes < have ? bytes : have);
}

} // namespace

const char *vrt_unpack_string(const uint32_t *words, int count, int width, int drop_nul) {
    text.clear();
    for (int k = byte_count(words, count, width) - 1; k >= 0; k--) {
        unsigned char c = byte_at(words, k);
        if (c == 0) {
            if (!drop_nul) text += ' ';
        } else {
            text += char(c);
        }
    }
    return text.c_str();
}

const char *vrt_string_to_name(const uint32_t *words, int count, int width) {
    text.clear();
    for (int k = byte_count(words, count, width) - 1; k >= 0; k--) {
        unsigned char c = byte_at(words, k);
        if (c > ' ' && c < 0x7f) text += char(c);
    }
    return text.c_str();
}
