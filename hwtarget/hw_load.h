// Loads and saves of the hardware debuggers: the block slots of the
// load-file readers and writers, the byte-wide load and the hardware forms
// of the load and save rows.
#pragma once

#include <cstdint>

#include "kernel/cmd_table.h"

// Gives the shared loaders and writers the hardware block slots (256
// values a request, progress lines, the pending memory-block list) and
// the hardware loader entry (COFF, then OMF text).
void hw_load_install();

// Loads an OMF text file byte-wide at `offset`: 1 loaded, 0 not a valid
// file (nothing written; the caller reports), -1 a write failed (reported)
// or the user broke off.
int hw_load_bytewide(int device, uint32_t offset, const char *path);

// Shows a progress line "<fmt>" (device, region name, address) on the hint
// line and repaints the console screen.
void hw_show_progress(const char *fmt, int dev, int32_t space, uint32_t addr);
// Tests: sees every progress line.
extern void (*hw_progress_observer)(const char *text);

// The rows' hardware forms.
const cmd_action *hw_load_parse();
const cmd_action *hw_save_parse();
extern const char *const hw_load_syntax[];
const char *const *hw_load_help();
