// The run-time's services beyond task dispatch: what a Verilog simulation
// needs outside a model's own logic.  Option parsing for a stand-alone
// model, the output channels of $fopen/$fclose, value and string
// formatting, the value change dump and $finish, loading of memories from
// memory files, the zero-delay loop report and the shift functions, and the
// argument and time queries of the task interface.
//
// The models of this tool set are driven by their peripherals and never run
// stand-alone; they reach only the model reset below.  The rest is here for
// a model that uses it.  Where a stand-alone simulation would end the
// process, these functions return the exit status instead.  Every message
// goes through vrt_report, which writes nothing.
#pragma once

#include <cstdint>
#include <cstdio>

// -- Options ------------------------------------------------------------

extern int vrt_argc;
extern const char *const *vrt_argv;
extern int32_t vrt_init_value;
extern int vrt_init_given; // 1 once "-init" was parsed
extern int vrt_no_check;   // "-no_check": no zero-delay loop report

// Parses vrt_argv: "-init <n>", "-no_check", "+<text>".  0, or 1 after the
// usage report when the command line is bad (the exit status of a
// stand-alone model).
int vrt_parse_options();
void vrt_seed_hook(int32_t init_value);
// The text after "+<prefix>" of the first model argument (from the second
// on) that starts so; null for an empty or null prefix or no match.
const char *vrt_scan_plusarg(const char *prefix);

// What every model reset asks of the run-time: the warning about an ignored
// "-init" on standard output, and standard output as channel 0.
void vrt_model_reset();

// -- Argument and time queries --------------------------------------------

int32_t vrt_nump();
uint32_t vrt_sizep(int32_t n); // 0 outside 1..vrt_param_count
uint32_t vrt_typep(int32_t n); // 0 outside 1..vrt_param_count
uint32_t vrt_gettime();
uint32_t vrt_getlongtime(uint32_t *high); // *high = 0

// -- Strings ----------------------------------------------------------------
//
// A Verilog string value is held in 32-bit words, word 0 the least
// significant; its first character is the most significant byte that the
// bit width covers.  The unpackers read at most `count` words and return a
// text that stays valid until the next call of either.

const char *vrt_unpack_string(const uint32_t *words, int count, int width, int drop_nul);
const char *vrt_string_to_name(const uint32_t *words, int count, int width); // printable, no blanks

// -- Output channels --------------------------------------------------------
//
// A multichannel descriptor selects channel i with bit i; channel 0 is
// standard output once a model has been reset.

constexpr int vrt_channel_count = 32;
extern FILE *vrt_channels[vrt_channel_count];

uint32_t vrt_open_channel(const char *path); // 1 << channel, 0 when none
uint32_t vrt_fopen(const uint32_t *name_words, int count, int width);
void vrt_fclose(uint32_t descriptor); // channels 1-31; bit 0 is ignored
void vrt_warn_channel(const char *file, int line, int channel);
// Writes exactly `width` binary or ceil(width / 4) hexadecimal digits, most
// significant first (with `suppress`, without leading zeros but at least one
// digit); another radix writes "0".  `words` holds the value, word 0 least
// significant, and must cover `width` bits.
void vrt_write_value(FILE *stream, const uint32_t *words, int radix, int suppress, int width);

// -- Value change dump and $finish -------------------------------------------
//
// The dump writers hand their lines to vrt_report: an open dump stays empty.

extern FILE *vrt_dump_stream;
void vrt_dumpfile(const char *file, int line, const char *name); // the first name stays
void vrt_open_dump();
void vrt_close_dump(); // when open
void vrt_dump_time(uint32_t time);
// Identifier of a dumped signal: the number in base 64, at most seven digits.
const char *vrt_dump_ident(uint32_t number);
// One line per bit from `highest` down, `bits` of them (one scalar line when
// `bits` is 0); the lowest bit index written.
int vrt_dump_vector(const uint32_t *words, int highest, int bits, uint32_t base);
void vrt_dump_lines(const char *const *lines, int count);
// $finish: closes the dump, reports the time for levels 0-2; the exit
// status of a stand-alone model, 0.
int vrt_finish(const char *file, int line, int level, uint32_t time);
int vrt_finish_hook(int value);

// -- Memory files ------------------------------------------------------------

// How a read ended.  Whatever the file holds, nothing is written outside
// the memory; elements read before an error stay stored.
enum vrt_readmem_result : int {
    vrt_readmem_done = 0,    // read to the end of the file
    vrt_readmem_no_file,     // "Unable to open file"
    vrt_readmem_bad_char,    // "Illegal characters": "/" not opening a comment
    vrt_readmem_bad_address, // "Address out of bounds"
    vrt_readmem_full,        // "Memory full"
    vrt_readmem_bad_digit,   // "Illegal binary/hexadecimal digit"
    vrt_readmem_too_many,    // "Too many digits in data"
    vrt_readmem_bad_call,    // radix, sizes or memory unusable: nothing read
};

// $readmemb (radix 2) and $readmemh (radix 16) into `memory`, the elements
// of addresses min(bound1, bound2) .. max(bound1, bound2) in order, each
// `element_bytes` bytes, least significant byte first, of which the low
// `width` bits are loaded.
vrt_readmem_result vrt_readmem(const char *file, int line, int radix, const char *path,
                               int element_bytes, int width, uint8_t *memory, int32_t bound1,
                               int32_t bound2);
// The same with the file name as a Verilog string value.
vrt_readmem_result vrt_readmem_named(const char *file, int line, int radix,
                                     const uint32_t *name_words, int count, int name_width,
                                     int element_bytes, int width, uint8_t *memory, int32_t bound1,
                                     int32_t bound2);

// -- Zero-delay loops, pending text, shifts -----------------------------------

constexpr int vrt_loop_max = 8192;
extern int32_t vrt_loop_count; // statement lines listed
extern const char *vrt_loop_lines[vrt_loop_max];
// Lists one statement line; full at vrt_loop_max.
void vrt_loop_note(const char *text);
// The loop report; 1 (the exit status) when the list is full, else 0.
int vrt_report_loop(int32_t time, int32_t slot);

extern int vrt_pending; // a run-time text waits
extern const char *vrt_pending_text;
void vrt_print_pending();

uint32_t vrt_shift_left(uint32_t value, uint32_t shift, int width);
uint32_t vrt_shift_right(uint32_t value, uint32_t shift, int width);
