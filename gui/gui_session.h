// The Session window: the terminal of the windowed debugger.  Its canvas
// paints the text screen (the current device's session lines, or its
// source or disassembly view) in a fixed font, highlighted characters in
// red; its scroll bar moves through the device's session ring or the
// view.  At most one exists; the `wsession` command opens and closes it.
#pragma once

#include "platform/kit/kit_model.h"

struct screen_grid_t;

constexpr const char *session_font_spec = "family:fixedsys-size:6";

void gui_open_session_window();
// "wsession off": closes it, or reports "Window not found".
void gui_close_session_window();
// The open Session window, nullptr when none.
kit_window *gui_session_window();

// Window operations (the record's).
void gui_session_close(kit_window *w);
void gui_session_set_busy(kit_window *w, int busy);
void gui_session_refresh(kit_window *w, int relayout);
// Lays the grid out from the canvas size in the session font.
void gui_session_layout(kit_window *w, int set_font);

// The screen was repainted: the display copy is taken from the grid and
// the canvas redrawn (when the window is open and no relayout waits).
void gui_session_screen_changed(const screen_grid_t *grid);
// The scroll bar's range and position (the session view or the source
// and disassembly view).
void gui_session_set_scroll(int range, int position);

// The display copy, row 0 the top screen row (tests and dumps).
const char *gui_session_display_row(int r);
unsigned char gui_session_display_attr(int r, int c);
