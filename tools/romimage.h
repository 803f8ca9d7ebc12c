// romimage: converts COFF and OMF text load files into S-record files.
//
// One run converts the inputs named on the command line in order; each
// input's words go, one memory space at a time, to the S-record writer,
// which opens the output files of that input lazily and closes them with
// the end records.  Every failure is fatal (message on stderr, exit -1).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Output memory spaces; the letter is the output file suffix.
enum romimage_space { rs_x = 0, rs_y = 1, rs_l = 2, rs_p = 3, rs_e = 4, rs_d = 5 };
constexpr int romimage_nspaces = 6;

struct romimage_options {
    int b = 0, c = 0, l = 0, m = 0, q = 0, r = 0, s = 0, u = 0, w = 0, x = 0;
    int alen = 0;  // address length in bytes; 0 = follows the addresses
    int tlen = 0;  // target word length in bytes; 0 = the processor's
    const char *proc = nullptr;
    uint32_t offset[romimage_nspaces] = {};
};

// The settled processor.
struct romimage_machine_state {
    int code = 0;  // 0 = not settled
    int pwidth = 0, dwidth = 0;
};

// One output stream and its pending data record.  A file is written under
// a temporary name beside it and takes its own name with the end records.
struct romimage_lane {
    FILE *f = nullptr;
    std::string name;
    std::string tmp;  // the temporary name while it is written
    std::string text;  // hex digits of the pending data bytes
    unsigned sum = 0;  // sum of the pending data bytes
};

// One memory space's outputs: one lane, or with -m one lane per byte
// significance (index 0 = least significant byte).
struct romimage_output {
    bool open = false;
    std::vector<romimage_lane> lanes;
};

// Whatever belongs to the input being converted.
struct romimage_input {
    FILE *f = nullptr;
    int kind = 0;  // romimage_input_kind; 1 adds line numbers to messages
    int line = 1;
    std::string name;      // the file opened (for messages)
    std::string base;      // output base name; "" until known (stdin)
    bool from_stdin = false;
    std::string s0_name;   // module name for the S0 records
    uint32_t magic = 0;    // COFF magic, 0 for text inputs
    // Pending record of the section or record being converted.
    int space = 0;
    int width = 0;    // word width in bytes of the current section
    int unit = 1;     // address unit of the current section
    uint32_t addr = 0;
    uint32_t count = 0;
    int last_single_space = -1;  // -s: space of the last S0 marker
};

struct romimage_run {
    const char *prog = "romimage";
    romimage_options opt;
    romimage_machine_state mach;
    romimage_input in;
    int alen = 2;  // current address length
    romimage_output out[romimage_nspaces];
    romimage_output single;  // -s
};

extern romimage_run rom;

// Driver (romimage_main.cpp).
[[noreturn]] void romimage_fatal(const char *msg);
[[noreturn]] void romimage_fatal_fmt(const char *fmt, const char *arg);
// "invalid object file type: <input> is <what>; romimage converts ..."
[[noreturn]] void romimage_fatal_format(const char *what);
int romimage_input_kind(const char *name);
void romimage_set_extension(std::string *name, const char *ext);
int romimage_main(int argc, char **argv);

// Processor table (romimage_machine.cpp).
int romimage_set_machine(const char *name);
const char *romimage_machine_for_magic(uint32_t magic);
int romimage_coff_space(uint32_t code);  // -1 when refused
int romimage_lod_space(const char *token);  // -1 when refused
char romimage_space_letter(int space);
// The number of words a memory space of the settled processor holds: a
// fill count above it marks a damaged file.
uint64_t romimage_space_words(int space);
// The address after the last one of a memory space: a record or section
// that runs past it is refused.  The dogwood word spaces end at $FFFF; the
// tool set keeps no memory map of the other processors, whose spaces are
// bounded by the 32-bit addresses of the files alone.
uint64_t romimage_space_end(int space);

// S-record writer (romimage_srec.cpp).
void romimage_make_s0(const char *name, size_t len);
void romimage_open_single();
void romimage_begin_section(int space, uint32_t load_addr, int width);
void romimage_put_value(uint32_t value);  // one word of the section's width
void romimage_after_word(int nwords);     // record boundary after 1 word or a pair
void romimage_flush_record();
void romimage_write_end(bool has_addr, uint32_t start);
// Closes and removes the unfinished outputs of the current input (after a
// fatal error: a refused input leaves no file behind).
void romimage_discard_outputs();
// One stream for every space: -s, and standard input (written to standard
// output).
bool romimage_single();
void romimage_swap_word_bytes(std::string *text);
unsigned romimage_byte_sum(uint32_t value);

// Readers (romimage_coff.cpp, romimage_lod.cpp).
void romimage_convert_coff(FILE *f);
void romimage_convert_lod(FILE *f);
// Start address of the end records from an entry point.
uint32_t romimage_start_address(uint32_t entry);
