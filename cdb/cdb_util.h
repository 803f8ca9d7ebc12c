// Services shared by every module of the C debugger: message routing with
// the quiet flag, allocation, the target parameters of the current core,
// the names of register variables and memory spaces, and wrapped output.
//
// Messages:
//   cdb_set_error       parse and check errors -> the command's pending
//                       error, first letter in upper case
//   cdb_error           evaluation errors -> "C error: %s", reported
//   cdb_internal_error  unreachable states -> "C error: internal error,
//                       please report (file %s, line %d)", reported
//   cdb_warning         evaluator warnings -> shown nowhere
// All of them are silent while the quiet flag is set.  A message is
// composed in cdb_message and cut at 255 characters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cdb/cdb_value.h"

// Module names of internal-error reports.
constexpr const char *cdb_module_util = "cdbutil";
constexpr const char *cdb_module_eval = "cdbeval";
constexpr const char *cdb_module_bt = "cdbbt";

constexpr size_t cdb_message_size = 256;
extern int cdb_quiet;
extern char cdb_message[cdb_message_size];

void cdb_set_quiet(int flag);
void cdb_set_error(const char *text);
void cdb_set_errorf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void cdb_error(const char *text);
void cdb_errorf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void cdb_internal_error(const char *file, int line);
void cdb_warning(const char *text);

// Allocation through the debugger's allocator (not zeroed).
void *cdb_alloc(size_t size);
void *cdb_realloc(void *block, size_t size);
void cdb_free(void *block);

// Core groups of the evaluator's arithmetic.
enum cdb_core_group : int32_t {
    cdb_group_split_float, // 709, 712: floats as exponent and mantissa words
    cdb_group_joined,      // 711, 713, 714, 715: longs joined for host arithmetic
    cdb_group_one_word,    // 710, 716: a long is one word
};

// Target parameters of the current core.
struct cdb_target {
    int32_t core_id;
    // The core id whose own cases the evaluator's per-core branches take:
    // core_id itself, or another core's where the installed table serves
    // a core through that one's cases.
    int32_t case_id;
    uint32_t word_mask;
    uint32_t ext_mask;
    uint32_t addr_mask;
    uint32_t word_bits;
    uint32_t ext_bits;
    uint32_t word_sign;
    uint32_t ext_sign;
    int32_t group; // cdb_core_group
};
extern cdb_target cdb_params;

// Refreshes cdb_params from the current device type's core id; an id
// outside 709..716 is an internal error: core_id takes it, the widths
// stay as they were.
void cdb_set_target_params();
// The parameters of a core id in the installed table; null when the id is
// unknown there.
const cdb_target *cdb_target_of(int32_t core_id);
// The case id of a core id (the id itself when the table does not know it).
int32_t cdb_case_of(int32_t core_id);
// Puts a table of per-core parameters in place of the simulator's (null:
// the simulator's again).  The rows must outlive the program's use.
void cdb_target_rows_install(const cdb_target *rows, int32_t count);
// The hardware debuggers' rows: 709 to 714, and 715 as a one-word core.
extern const cdb_target *const cdb_target_rows_hw;
extern const int32_t cdb_target_rows_hw_count;

inline bool cdb_core_split_float() { return cdb_params.group == cdb_group_split_float; }
inline bool cdb_core_joined() { return cdb_params.group == cdb_group_joined; }
inline bool cdb_core_one_word() { return cdb_params.group == cdb_group_one_word; }

// Name of the register that holds a register variable of the type; null
// (after an internal-error report) for a number beyond the core's table.
const char *cdb_register_name(cdb_type type, int32_t regno);
// Name of the memory space that holds (space, address) on the current
// type: the classified space's name, "?" when it has none.
const char *cdb_space_name(int32_t space, uint32_t address);
// Name of a memory-space code ("?" when it has none).
const char *cdb_space_code_name(int32_t code);

// Prints text as session lines no wider than the screen: split at
// newlines, then cut at the last blank outside double quotes or after
// "},".  The first line starts with first_prefix, every later one with
// indent blanks and cont_prefix.  session_flag 1: markup is translated
// (gui_print_line), 0: printed as is (gui_echo_line).
void cdb_print_wrapped(const char *text, const char *first_prefix, const char *cont_prefix,
                       int indent, int session_flag);

// Back to the start-up state: quiet off, no message, no recorded scope,
// the parameters of core 714, the node lists freed, the evaluator's own
// context current with an empty node stack.
void cdb_reset();
