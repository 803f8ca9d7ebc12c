// The call stack by frame number, for views that list it (the Calls
// window): frame 0 is the innermost activation, the last one main (or
// "???" where the walk lost its way).  Each function works on the current
// device and builds its backtrace first when it has none; without C
// information there are no frames.
#pragma once

#include <cstdint>

// The number of frames (0 without any).
int cdb_frame_count();
// Frame i's pc: the device pc for frame 0, else the return address into
// the function; 0 for a frame that does not exist.
uint32_t cdb_frame_pc(int i);
// Frame i's function name, "???" when unknown; "" for a frame that does
// not exist.  Valid until the next call.
const char *cdb_frame_function(int i);
// Frame i's line as `where` prints it ("#1  p:0x1a4 in main (v=3)"); ""
// for a frame that does not exist.  Valid until the frame list changes.
const char *cdb_frame_text(int i);
// Selects frame i (the source view, the scopes and C expressions then
// follow it); 0 when there is no such frame.
int cdb_select_frame_number(int i);
// The number of the selected frame; -1 without a list.
int cdb_selected_frame_number();
