// The source and disassembly view of a device's session display: the
// program around the current pc, as source lines with the pc's line marked
// or as a disassembly listing with labels and effective addresses, under a
// status line naming file, line, pc, label, scope and macro.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

constexpr int src_view_rows = 100;
constexpr int src_view_cols = 257;
constexpr int src_view_show_pc = 0x7fff;

// The shared view buffer (row 0 the status line); null before first use.
extern char (*src_view_buffer)[src_view_cols];

// Shows the view of the device worked on (dev_working): around the pc
// (scroll 0x7fff) or moved by `scroll` lines or addresses.  0, or -1 when out of memory.
int src_show_current_line_status(int scroll);
void src_show_current_line(int scroll);
// The view state of the current device: its debug information, or a
// per-device scratch record when it has none.
struct dbg_info;
dbg_info *src_view_info();
// The scroll range and first line of the view; 0 when there is none.
int src_view_scroll(int *range, int *position);

// The builders, on the current device.
void src_view_status_line();
void src_view_disassembly(int scroll, uint32_t pc, int32_t space);
void src_view_source(int scroll, uint32_t pc, int32_t space);
// 1 filled, 0 when the file cannot be opened.
int src_view_fill_lines(const char *name, uint32_t first, int file, uint32_t pc_line,
                        int pc_file);

// Pieces of the source rows and the status line, shared with the Source
// window.  A line of a source file: at most 160 characters read at its
// recorded offset, tabs expanded to multiples of 8 ("" outside the file or
// when the seek fails).
struct src_file_entry;
std::string src_view_read_line(FILE *f, const src_file_entry &e, uint32_t k);
// "src:FILE@FIRST pc=..." for a shown file, else "no_source_file pc=...";
// the pc's file, line, space, label, macro and section scope.
std::string src_view_status_text(int file, uint32_t first_line, uint32_t pc);
std::string src_view_space_name(int32_t code);

// Pieces of a disassembly row, shared with the Assembly window.
struct dis_ea_info;
// The ten program words of an instruction at `a` (word k at a + k steps,
// the step the type's packed read gives, 1 without one); returns the step.
// In the hardware debuggers a program row is read from the chip as one
// block of `row_words` words (1 to 10: eight for the console's listing,
// three for the Assembly window); a failed block read leaves the words 0
// and sets src_view_read_failed.
uint32_t src_view_read_insn_words(int32_t space, uint32_t a, uint32_t mask, uint32_t *words,
                                  uint32_t row_words = 8);
extern bool src_view_read_failed;
// The label column: 13 characters, the nearest symbol and the offset.
std::string src_view_label_field(uint32_t addr, int32_t space);
// " ;" and the symbolic forms of the locations the instruction accesses,
// empty when none; `window_order` gives the Assembly window's order.
std::string src_view_annotation(const dis_ea_info &ea, bool window_order);
