// Host I/O for target programs.  A program on the DSP does its C file I/O
// through two library routines, `__send` and `__receive`; when the device
// reaches the first instruction of either, the halt check calls
// `hio_service`, which moves words between target memory and the device's
// two word buffers and runs one step of the request protocol:
//
//   __send {op, args...}  [__send {name or data}]  __receive {data}  __receive {result, errno}
//
//   op 0 open(flags, namelen)  1 close(fd)  2 read(fd, count)  3 write(fd, count)
//      4 lseek(fd, offset, whence)  5 remove(namelen)  6 rename(oldlen)  7 access(mode, namelen)
//
// Requests are served on host files through a per-device descriptor table;
// descriptors 0, 1 and 2 are standard input, output and error, which the
// `redirect` command binds to files.  Nothing a program asks for ends the
// debugger: every failure is answered with a status.
#pragma once

#include <cstddef>
#include <cstdint>

struct hio_buffer;

// Bytes per target word in binary transfers, set from the core id of the
// last program whose symbols were read (2 on every type of this system).
extern int hio_word_bytes;
constexpr int hio_desc_max = 20;              // descriptors 0-19 (each has a text-mode flag)
constexpr int32_t hio_buffer_limit = 1 << 20; // words a request may move at once

void hio_find_entries();
int hio_service();
int hio_protocol_step();

int hio_open(const char *name, int flags, int mode);
int hio_close(int fd);
long hio_read(int fd, unsigned char *buf, long count);
long hio_write(int fd, const unsigned char *buf, long count);
long hio_lseek(int fd, long offset, int whence);
int hio_map_errno(int host_errno);
// Host open flags of the target's open flags.
int hio_open_flags(uint32_t target_flags);
// Host access mode of the target's access mode.
int hio_access_mode(uint32_t target_mode);

// Buffers: 1 done, 0 when the data could not be allocated (nothing changed).
int hio_buf_init(hio_buffer *b, int32_t n);
void hio_buf_clear(hio_buffer *b);
int hio_buf_grow(hio_buffer *b, int32_t n);
void hio_buf_free(hio_buffer *b);

// Packing between target words and host bytes.
void hio_words_to_chars(const uint32_t *words, int32_t n, unsigned char *out);
void hio_chars_to_words(const unsigned char *bytes, int32_t n, uint32_t *out);
void hio_words_to_bytes(const uint32_t *words, int32_t n, unsigned char *out);
void hio_bytes_to_words(const unsigned char *bytes, int32_t n, uint32_t *out);

// The two arguments of the entry routine (by the type's core id).
uint32_t hio_arg_address();
uint32_t hio_arg_count();
