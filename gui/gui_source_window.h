// The Source window: the source file around the pc of one device (the
// selected C frame's pc when there is one) under a status line, the pc's
// line in red, lines with breakpoints in blue (enabled) or magenta
// (disabled only).  It follows the pc after every command and run batch,
// scrolls, and sets, disables and removes breakpoints by double click
// through `break` lines.  One window per device; while it is open the
// device steps by source lines.
#pragma once

#include <cstdint>

#include "platform/kit/kit_model.h"

// The open and OFF forms of `wsource` on the current device.
void gui_source_open();
void gui_source_off();
void gui_source_refresh(kit_window *w, int relayout);
void gui_source_set_busy(kit_window *w, int busy);
void gui_source_close(kit_window *w);
// Rebuilds the rows: delta lines of scrolling, or gui_source_follow_pc to
// follow the pc.
constexpr int gui_source_follow_pc = 32767;
void gui_source_fill(int delta, uint32_t pc, int32_t space, kit_window *w);
