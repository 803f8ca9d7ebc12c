// The word buffers of host I/O and the packing of target words into host
// bytes: one character per word (text descriptors, names), or
// `hio_word_bytes` bytes per word, most significant first (binary).
#include <cstring>

#include "kernel/dev_records.h"
#include "kernel/hio.h"
#include "kernel/mem_store.h"

// Manages word buffers by capacity in words and converts between target words and host bytes. The
// packing routines leave sizing to the caller, who must provide n words and, for binary data, n *
// hio_word_bytes bytes.
int hio_word_bytes = 2;

// Overwrites the record without freeing, so it must own no data yet; a count of zero or less gives
// an empty buffer and succeeds.
int hio_buf_init(hio_buffer *b, int32_t n) {
    *b = {};
    if (n <= 0) return 1;
    b->data = static_cast<uint32_t *>(dsp_alloc(size_t(n) * sizeof(uint32_t), 1));
    if (!b->data) return 0;
    b->capacity = n;
    return 1;
}

void hio_buf_clear(hio_buffer *b) {
    if (b->data) memset(b->data, 0, size_t(b->capacity) * sizeof(uint32_t));
}

int hio_buf_grow(hio_buffer *b, int32_t n) {
    if (n < 0 || n > hio_buffer_limit) return 0;
    if (n <= b->capacity) return 1;
    // The old words are not copied, so growing discards the contents; the old block is freed only
    // once the new one exists.
    auto *data = static_cast<uint32_t *>(dsp_alloc(size_t(n) * sizeof(uint32_t), 1));
    if (!data) return 0;
    dsp_free(b->data);
    b->data = data;
    b->capacity = n;
    return 1;
}

void hio_buf_free(hio_buffer *b) {
    dsp_free(b->data);
    *b = {};
}

void hio_words_to_chars(const uint32_t *words, int32_t n, unsigned char *out) {
    for (int32_t i = 0; i < n; i++)
        out[i] = static_cast<unsigned char>(words[i] & 0xff);
}

void hio_chars_to_words(const unsigned char *bytes, int32_t n, uint32_t *out) {
    for (int32_t i = 0; i < n; i++)
        out[i] = bytes[i];
}

void hio_words_to_bytes(const uint32_t *words, int32_t n, unsigned char *out) {
    int k = hio_word_bytes;
    // With two bytes per word, 0x123456 gives 0x34 then 0x56; the higher bits are dropped.
    for (int32_t i = 0; i < n; i++)
        for (int j = 0; j < k; j++)
            out[i * k + j] = static_cast<unsigned char>(words[i] >> (8 * (k - 1 - j)));
}

void hio_bytes_to_words(const unsigned char *bytes, int32_t n, uint32_t *out) {
    int k = hio_word_bytes;
    for (int32_t i = 0; i < n; i++) {
        uint32_t w = 0;
        for (int j = 0; j < k; j++)
            w = (w << 8) | bytes[i * k + j];
        out[i] = w;
    }
}
