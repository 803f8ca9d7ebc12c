// The Calls window: the C call stack of one device, one row per frame,
// the innermost first, each the frame's text as the C debugger writes it.
// A double click on a row selects that frame with a `frame` line.  One
// window per device.
#pragma once

#include "platform/kit/kit_model.h"

// The open and OFF forms of `wcalls` on the current device.
void gui_calls_open();
void gui_calls_off();
void gui_calls_refresh(kit_window *w, int relayout);
void gui_calls_set_busy(kit_window *w, int busy);
void gui_calls_close(kit_window *w);
