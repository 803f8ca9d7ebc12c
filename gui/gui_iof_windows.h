// The Input and Output windows: per device, one row per I/O file in file
// number order, saying whether the file is read or written untimed or
// timed, what it feeds or records and which file it is.  Display only.
#pragma once

#include "platform/kit/kit_model.h"

struct iof_file;

// The given number when a file of the list has it; else the smallest
// number above it in the list (0 when none); for 0 the largest number
// of the list (0 for an empty list).
int gui_input_next_number(int number, const iof_file *list);
int gui_output_next_number(int number, const iof_file *list);

void gui_input_open();
void gui_input_off();
void gui_input_refresh(kit_window *w, int relayout);
void gui_input_set_busy(kit_window *w, int busy);
void gui_input_close(kit_window *w);

void gui_output_open();
void gui_output_off();
void gui_output_refresh(kit_window *w, int relayout);
void gui_output_set_busy(kit_window *w, int busy);
void gui_output_close(kit_window *w);
