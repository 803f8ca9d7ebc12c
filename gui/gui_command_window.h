// The Command window: the windowed simulator's own command entry, with
// the history of the last ten lines (each can be edited and run again),
// the prompt, and the error and help lines that the interpreter writes
// its parse errors and hints to.  One in the program, of no device.
#pragma once

#include "platform/kit/kit_model.h"

void gui_open_command_window();
void gui_command_off();
void gui_command_refresh(kit_window *w, int relayout);
void gui_command_set_busy(kit_window *w, int busy);
void gui_command_close(kit_window *w);
// 1 while the Command window exists.
extern int cmdwin_open;
