// Simulator state files (".sim"): the whole session as text -- every
// device with its registers, memory, display tags, pins, counters,
// history, breakpoints, watches, host-I/O state, session lines, I/O files,
// paged memory and load file.
//
// The text reader (`sim_in`) works on the whole file held in memory; every
// number is range-checked and every text bounded, so a damaged file is
// refused rather than half-read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct dbg_range;
struct hio_state;
struct iof_file;
struct session_ring;
struct watch_list;

// 0 written, 1 failed.  Saves the device slots 0 to dev_max - 1.
int sim_state_save(const char *path);
int sim_state_write(const char *path, int first, int last);
// 0 read, 1 failed (the session is then left as it was).
int sim_state_read(const char *path);

constexpr int sim_status_writing = 708;
constexpr int sim_status_complete = 711;

// ------------------------------------------------------------ text input
// The format version written: 2 keeps each input file's last value read
// (a value repeated by "#n", a timed value not yet due); a version 1 file
// loads with those values 0.  3 keeps the pin-level bus words of the types
// that have them; an earlier file loads with the bus as at reset.
constexpr int32_t sim_state_version = 3;

struct sim_in {
    const char *p;
    const char *end;
    const char *error; // first failure, null while all is well
    // The format version of the text (the file's first header sets it).
    int32_t version = sim_state_version;
};

// A section header: blanks, "[" and the rest of the line.
bool sim_in_header(sim_in *in);
// The first header, "[dspsim state file N]": sets in->version to N (1
// when the header carries no number, as older files have it).
bool sim_in_version_header(sim_in *in);
// A decimal number within lo..hi.
bool sim_in_dec(sim_in *in, int64_t lo, int64_t hi, int64_t *out);
bool sim_in_int(sim_in *in, int32_t lo, int32_t hi, int32_t *out);
// A hexadecimal 32-bit word.
bool sim_in_hex(sim_in *in, uint32_t *out);
// A text line "^text": the rest of the line after the caret; fails when it
// does not fit `size` (with its NUL).
bool sim_in_text(sim_in *in, char *out, size_t size);
// Marks the input bad with the reason (the first reason is kept); false.
bool sim_in_fail(sim_in *in, const char *why);

// ------------------------------------------------------------ parts
// Range list: node count, then "value start end" per node.
void sim_write_ranges(FILE *f, const dbg_range *list);
// Builds a new list (the old one is not touched); false on a bad list.
bool sim_read_ranges(sim_in *in, dbg_range **out);

// The four I/O file lists of the current device.
void sim_write_iof_lists(FILE *f);
// Reads the lists into `lists` (four heads); files found open are
// reopened and positioned.  On failure everything read is freed.
bool sim_read_iof_lists(sim_in *in, iof_file *lists[4]);
void sim_free_iof_list(iof_file *list);

// Host I/O of a device: the sections from "[hio enabled]" to "[state]".
// The reader reopens the files named (descriptors at their positions,
// standard input "r", output and error "a").
void sim_write_hio(FILE *f, const hio_state &h);
bool sim_read_hio(sim_in *in, hio_state *h);
// The watch list: its count, then each watch (number, text, kind, radix,
// two spare words and, for a C expression, its tree); a bad entry fails.
bool sim_read_watches(sim_in *in, watch_list *list);
// The session ring: "[win next, head]" and "[winsz]" with every line.
void sim_write_ring(FILE *f, const session_ring *ring);
bool sim_read_ring(sim_in *in, session_ring *ring);

// C expression trees of breakpoints and watches.  No C debugger is built
// into this program yet, so no tree is ever written ("0"); a tree in a
// file is checked and dropped, and the expression is parsed again from its
// text when needed.
constexpr int sim_tree_max_nodes = 4096;
void sim_write_tree(FILE *f);
bool sim_read_tree(sim_in *in);
