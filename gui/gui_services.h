// Small services that the window and dialog code shares: registers in
// name order, the next free breakpoint number, combo boxes after filling,
// and a text file loaded into a text view.
#pragma once

#include "platform/kit/kit_model.h"

// In the register table of group `group` of the current device type, the
// register whose name comes next after `reg`'s in byte order (reg < 0:
// the smallest name); equal names count as not after, and among equal
// candidates the first in table order wins.  -1 when there is none.
int gui_next_register_by_name(int group, int reg);
// The lowest breakpoint number from 1 that the current device's list
// does not use.
int gui_next_breakpoint_number();
// After a dialog filled a combo box: its first entry selected.
void gui_combo_settle(kit_item *combo);
// Appends a text file to a text view in pieces cut at line breaks (a line
// longer than a piece gets a line break of its own).  1 when loaded; 0
// when the file cannot be opened (nothing is loaded); -1 when reading
// failed part way (what was read stays).
int gui_load_text_file(kit_item *view, const char *path);
