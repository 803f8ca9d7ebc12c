// The command converter commands of the hardware debuggers (cchange,
// cdisplay, cforce, cgo, cload, csave, cstep, ctrace) and the converter
// services under them: single steps of its Emport sequence and the loader
// of its OMF text files.
//
// The converter's memories are numbered 0 p, 1 x, 2 y for its operations
// (hw_cc_read_words ...).  The address tokens name them "y:" 0, "x:" 1,
// "p:" 2, and cdisplay and cchange label blocks the same way, while csave
// and cload name records by the operations' numbering ("p" 0, "x" 1,
// "y" 2): "csave p:0..7 f" writes a "_DATA y 0" record, which cload writes
// back to the same memory.  The flag, YPTR and XPTR live at x:$0, x:$2
// and x:$4; sequence entries in y memory (the operations' 2).
#pragma once

#include <cstdint>

#include "kernel/cmd_table.h"

constexpr uint32_t hw_cc_space_y = 2;      // sequence entries
constexpr uint32_t hw_cc_space_x = 1;      // flag and pointers
constexpr uint32_t hw_cc_flag_addr = 0, hw_cc_yptr_addr = 2, hw_cc_xptr_addr = 4;
constexpr uint32_t hw_cc_mode_addr = 1;    // cforce d/u write the mode word here
constexpr uint32_t hw_cc_stop_code = 1;    // the entry kind that ends a sequence

// How a type's sequence entries advance the pointers: XPTR by `xptr_step`
// for an entry of kind 2, YPTR by `long_step` for an entry of kind 4.
struct hw_cc_steps {
    uint32_t xptr_step, long_step;
};
hw_cc_steps hw_cc_steps_of(uint32_t type_flags);
// Whether cforce d and u write the mode word for a type of these flags.
bool hw_cc_writes_mode_word(uint32_t type_flags);

// Plants the stop code after the entry at YPTR: 1, or 0 after reporting
// "Unable to set Command Converter breakpoint".  An entry of kind 1 (or
// of a kind not stepped) plants nothing: *brk is YPTR then.
int hw_cc_set_step_break(int device, uint32_t *yptr, uint32_t *saved, uint32_t *brk,
                         uint32_t *xptr);
// Takes the stop off again and moves XPTR and YPTR on (YPTR to *brk): 1,
// or 0 after reporting "Unable to clear command converter breakpoint".
int hw_cc_clear_step_break(int device, uint32_t yptr, uint32_t saved, uint32_t brk,
                           uint32_t xptr);
// Loads an OMF text file into the converter's memories: 1 loaded, 0 not a
// valid file (nothing written: the whole file is read and checked first),
// -1 a write failed (reported).
int hw_cc_load(int device, const char *path);

const cmd_action *hw_cchange_parse();
const cmd_action *hw_cdisplay_parse();
const cmd_action *hw_cforce_parse();
const cmd_action *hw_cgo_parse();
const cmd_action *hw_cload_parse();
const cmd_action *hw_csave_parse();
const cmd_action *hw_cstep_parse();
const cmd_action *hw_ctrace_parse();
