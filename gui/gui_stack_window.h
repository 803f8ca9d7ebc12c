// The Stack window: the levels of a device's hardware stack with their ssh
// and ssl words, the occupied levels in red, and the session warnings of a
// stack pointer that reports an underflow or an overflow.  One window per
// device; read-only.
#pragma once

#include "platform/kit/kit_model.h"

// The open and OFF forms of `wstack` on the current device.
void gui_stack_open();
void gui_stack_off();
void gui_stack_refresh(kit_window *w, int relayout);
void gui_stack_set_busy(kit_window *w, int busy);
void gui_stack_close(kit_window *w);
