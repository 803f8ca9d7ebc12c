// I/O files: one target of a simulated device (memory, a peripheral, a
// port, pins, a register, the instruction trace, another device's pin or
// memory) bound to a text file or to the terminal.  Each device keeps its
// files in four lists of its `dev_debug` record (untimed inputs, timed
// inputs, untimed outputs, timed outputs), newest first.
//
// The writers (iof_put_*) are called by the core, the register groups and
// the execution driver when the event happens; the readers (iof_get_*,
// iof_step_inputs) when a target is read or a cycle begins.  All of them
// work on the current device.
#pragma once

#include <cstdint>
#include <cstdio>

#include "kernel/dexp.h"

// Kinds of target (the target words a, b, c by kind).
enum iof_kind : int32_t {
    iof_mem = 0,      // region, first address, last address
    iof_periph = 1,   // register group
    iof_port = 2,     // row of the type's port table
    iof_pin = 3,      // 0, pin, pin
    iof_pins = 4,     // 0, first pin, last pin
    iof_pin_link = 5, // 0, destination pin (source pin and device apart)
    iof_trace = 6,    // c: 0 history, 1 ehistory, 2 dhistory
    iof_mem_link = 7, // region, address (source region, address, device apart)
    iof_analog = 8,   // 0, pin, pin
    iof_reg = 9,      // group, register, the register-flag bit
    iof_pin_pullup = 11,
};

// Radixes of a file.
enum iof_radix : int32_t {
    iof_bin = 0,
    iof_dec = 1,
    iof_float = 2,
    iof_hex = 3,
    iof_unsigned = 4,
    iof_string = 5, // outputs only
};

// Register-flag bits of register files.
enum iof_reg_bits : uint32_t {
    iof_reg_out_untimed = 0x800000,
    iof_reg_out_timed = 0x1000000,
    iof_reg_in_untimed = 0x400000,
    iof_reg_in_timed = 0x4000000,
};

constexpr int iof_group_depth = 32; // nested "(" groups kept per input file

// An open "(" group of an input file.
struct iof_group {
    long pos;        // file position just after the "("
    int32_t started; // the pass count has been read
    int32_t passes;  // passes left; -1 without end
    int32_t empty;   // a pass began and no value has been read since
};

struct iof_text; // read-ahead of an input file's text (kernel/iof_read.cpp)

struct iof_file {
    char path[256];     // file path, "term", or a link's source text
    char target[80];    // target as typed
    FILE *stream;       // null for terminal output and links
    int32_t kind;       // iof_kind
    uint32_t a, b, c;   // target words
    int32_t id;         // per-device serial number (memory tags carry it)
    int32_t src_region; // memory link: region of the source address
    uint32_t src_addr;  // links: source address or pin
    int32_t src_dev;    // links: source device
    dexp_value value;   // last value read (inputs)
    int32_t first;      // outputs: nothing written yet; timed inputs: absolute time
    int32_t radix;      // iof_radix
    int64_t count;      // outputs: cycle of the last line; inputs: repeats / time; -1 end
    iof_group groups[iof_group_depth];
    int32_t depth; // open groups (those beyond iof_group_depth are counted only)
    iof_file *next;
    int32_t number;       // assignment number (1 and up)
    int32_t write_failed; // a write error was reported
    iof_text *text;       // inputs: the text read ahead; null: the stream is read
};

// ------------------------------------------------------------ lists
// Mode of iof_remove: 0 by target text, 1 all, m >= 2 the number m - 2.
constexpr int iof_by_text = 0;
constexpr int iof_all = 1;
void iof_remove(iof_file **list, const char *text, int mode);
void iof_close_all();
iof_file *iof_find_by_id(iof_file *list, int32_t id);
iof_file *iof_find(iof_file *list, int32_t kind, uint32_t a, uint32_t b);
int iof_next_number(int n, const iof_file *list);
// direction: 0 inputs, 1 outputs.
int iof_free_number(int direction);
void iof_remove_number(int direction, int n);
// Clears the read and write tags equal to id over first..last.
void dbg_mem_tag_drop(int32_t id, uint32_t first, uint32_t last);
// 1 when the current device has any I/O file (the drivers' summary test).
int iof_any();

// ------------------------------------------------------------ writers
void iof_emit(iof_file *f, const char *text);
void iof_put_outputs();
// Before output files of the current device close: what the core still
// owes them for instructions already completed is written (the core
// support's outputs_closing).
void iof_outputs_closing();
void iof_put_mem_write(int region, uint32_t addr, uint32_t value);
void iof_put_port(int port, const uint32_t *value, int32_t repeat);
// A value on a bus: every port of the type made of that pin group (the
// external data bus is the port "dbus", also named "data").
void iof_put_bus(int pin_group, const uint32_t *value);
void iof_put_periph(int group, const uint32_t *value, int32_t repeat);
void iof_put_reg(int group, int reg);
void iof_put_history(int ring_index);
int iof_put_pipe_event(const char *text);
int iof_put_dhistory(const char *text);
// Text of the pins of a pin record; 1 when it changed since the last cycle.
int iof_pin_text(const iof_file *f, char *out, size_t size);
void iof_mem_string(int region, uint32_t addr, char *out, size_t size);

// ------------------------------------------------------------ readers
// Whether input files are read ahead (switched off to compare with the
// stream; files already read ahead keep their text).
extern int iof_read_ahead_enabled;
// Where the readers of a file stand (the stream's position for outputs).
long iof_tell(const iof_file *f);
// Closes the file's stream and drops what was read ahead.
void iof_close_stream(iof_file *f);
void iof_step_inputs();
int iof_get_mem(int region, uint32_t addr, uint32_t *value);
int iof_get_port(int port, uint32_t *value);
// The external data bus's pin group.  An untimed input file on a port of
// it (dbus, data) is read by the core's external data reads, one value per
// read access in the order of the accesses, and is not stepped with the
// cycles: both simulation modes then see the same values in the same
// order, however many cycles an access takes.
constexpr int iof_data_bus_group = 7;
// The next value of the first untimed input file on a port of that pin
// group: 1 with the value, else 0.
int iof_get_bus(int pin_group, uint32_t *value);
int iof_get_reg(int group, int reg, uint32_t *value);
int iof_get_periph(int group, dexp_value *value);
int iof_get_periph_timed(int group, dexp_value *value);
void iof_next_value(iof_file *f);
// How many of the next untimed reads of a file are sure to give a value
// without reaching its end (which sets the device's end-of-input flag):
// the repeats left of the last value, or INT64_MAX while an open group
// repeats without end or the file has ended already.
int64_t iof_values_ahead(const iof_file *f);
// Whether every value a file gives follows from its text and the place in
// it: it is read ahead and no token asks the terminal.
bool iof_text_only(const iof_file *f);
int iof_timed_due(iof_file *f);
void iof_read_time(iof_file *f);
// Token patterns of iof_read_value.
constexpr int iof_untimed_token = 0;
constexpr int iof_timed_token = 1;
void iof_read_value(iof_file *f, int pattern);
// Group, comment and end-of-file handling before a value; 0 when a value
// follows, -1 at the end of the file (count -1, end-of-input flag set).
int iof_skip_syntax(iof_file *f);
void iof_parse_value(const char *text, iof_file *f, uint32_t flags);
void iof_parse_bin(const char *text, dexp_value *v, uint32_t flags);
void iof_parse_dec(const char *text, dexp_value *v, uint32_t flags);
void iof_parse_hex(const char *text, dexp_value *v, uint32_t flags);
void iof_parse_float(const char *text, dexp_value *v, uint32_t flags);
void iof_pin_data(uint32_t first, uint32_t last, const char *text, int analog);
void iof_link_pin(int src_dev, uint32_t src_pin, uint32_t dst_pin, int analog);
void iof_link_pin_pullup(int src_dev, uint32_t src_pin, uint32_t dst_pin);
// Input files of the current device that are all digital pin links (or
// the inputs of groups that read them in their own clock calls, which the
// kernel may pay in step): 1 when none is open; with `settled`, whether a
// step of every link would leave its destination as it is (while no source
// moves, the step can wait).
int iof_inputs_only_links(bool *settled);

// ------------------------------------------------------------ terminal input
// A free "termXXXX" name in the device's working directory, created empty
// and exclusively; returns the open stream or null (message reported).
FILE *iof_term_name(char *out, const char *pattern);
// Values typed at the terminal, line by line, into a new "termXXXX.io"
// (timed: ".tio") file, whose name is left in path: 1, or 0 when no file
// could be made.
int iof_term_type(char *path, int timed);
// Asks for a value at the terminal: 13 answered, 27 left with Esc.
int iof_term_value(iof_file *f, char *out, size_t size);

// ------------------------------------------------------------ commands
// Creates an input file assignment from the tokens of the current line;
// `term_path` is the file that terminal input made (no path search), or null.
int iof_input_create(const char *term_path);
int cmd_input_run_term(const char *line);
