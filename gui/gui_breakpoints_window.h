// The Breakpoints window: the breakpoints of one device, one row each in
// the wording of the `break` listing; a double click on a row enables or
// disables its breakpoint.  One window per device.
#pragma once

#include "platform/kit/kit_model.h"

// The open and OFF forms of `wbreakpoint` on the current device.
void gui_breakpoints_open();
void gui_breakpoints_off();
void gui_breakpoints_refresh(kit_window *w, int relayout);
void gui_breakpoints_set_busy(kit_window *w, int busy);
void gui_breakpoints_close(kit_window *w);
