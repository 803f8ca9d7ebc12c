// The Watch windows: lists of watched items of one device (registers,
// memory locations, assembler-syntax and C expressions), each row the
// item's number, radix letter, text and current value, evaluated again
// after every command and run batch.  Items are added by typing into the
// empty last row, edited in place and removed by double click; additions,
// text edits and removals run `wwatch` lines and value edits `change`
// lines.  A device may have several Watch windows, told apart by number,
// each with its own items.
#pragma once

#include <string>
#include <vector>

#include "platform/kit/kit_model.h"

// The open and OFF forms of `wwatch` on the current device.
void gui_watch_open();
void gui_watch_off();
void gui_watch_refresh(kit_window *w, int relayout);
void gui_watch_set_busy(kit_window *w, int busy);
void gui_watch_close(kit_window *w);

// A C value's text laid over rows of at most `width` characters: split at
// its line breaks, after commas and, in a piece that reaches the width,
// before its last blank; commas and blanks inside quotes stay, and
// blanks at the start of a piece are dropped.  At least one row.
std::vector<std::string> gui_watch_split_value(const std::string &text, int width);
