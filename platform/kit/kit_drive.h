// The driver: user actions on the model by name, as a person would make
// them, for tests, scripts and the real back ends (whose widgets turn
// their input into these calls).  Each action checks that its window is
// open and its item enabled and of a fitting kind, runs the item's and
// window's handlers, and returns false with a reason (kit_drive_error)
// when a user could not have done it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kit/kit_model.h"

const std::string &kit_drive_error();

// Keys: typed text goes into a field character by character, each
// followed by a key note; Enter then notes kit_note_enter.  Without a
// field (nullptr) keys go to the window's focused item, else to the
// window's handler.
bool kit_drive_type(kit_item *field, const std::string &text);
bool kit_drive_key(kit_window *w, kit_item *target, int key);
// A key to the window's own handler, past its focused item (a key that an
// item was offered first and left).
bool kit_drive_window_key(kit_window *w, int key);
// Replaces a field's text as a user who selects all and types.
bool kit_drive_set_text(kit_item *field, const std::string &text);
// Toggles (on or off), exclusive-group members, combo choices, list rows.
bool kit_drive_toggle(kit_item *toggle, bool on);
bool kit_drive_select_member(kit_item *group, int position);
bool kit_drive_combo(kit_item *combo, int index);
bool kit_drive_list(kit_item *list, int row, bool on);
// Buttons (role buttons confirm, apply, cancel or close their window).
bool kit_drive_click(kit_item *button);
// Pointer actions on canvases and cell lists, in item coordinates: a
// click presses at (x, y) and releases (dx, dy) further.
bool kit_drive_press(kit_item *item, int x, int y);
bool kit_drive_release(kit_item *item, int x, int y);
bool kit_drive_click_at(kit_item *item, int x, int y, int dx = 0, int dy = 0);
bool kit_drive_double_click(kit_item *item, int x, int y);
bool kit_drive_click_cell(kit_item *list, int row, int col, int dx = 0, int dy = 0);
bool kit_drive_double_click_cell(kit_item *list, int row, int col);
// Drags a ruler marker to a position; moves a scroll bar.
bool kit_drive_ruler(kit_item *ruler, int marker, int position);
bool kit_drive_scroll(kit_item *bar, int value);
// Scrolls a cell list sideways to `x` pixels (its horizontal bar).
bool kit_drive_scroll_cells(kit_item *list, int x);
enum kit_scroll_step { kit_line_up, kit_line_down, kit_page_up, kit_page_down };
bool kit_drive_scroll_step(kit_item *bar, kit_scroll_step step);
// Menu items and palette buttons by command name.
bool kit_drive_command(kit_window *w, const char *command);
// Window frame: close box, resize, move, activate.
bool kit_drive_close(kit_window *w);
bool kit_drive_resize(kit_window *w, int width, int height);
bool kit_drive_move(kit_window *w, int x, int y);
bool kit_drive_activate(kit_window *w);
// Boxes and choosers: the innermost modal window, else the newest open
// box or chooser.  A button by name or label.
kit_window *kit_drive_box();
bool kit_drive_answer(const std::string &button);
// Offers a path to the open file chooser; `taken` tells whether its
// apply callback took it (else the chooser stays open).
bool kit_drive_choose(const std::string &path, bool *taken = nullptr);
bool kit_drive_cancel_chooser();
bool kit_drive_font(const std::string &spec);
// User break (Stop).
bool kit_drive_break();
// Runs kit events until `ns` have passed on the clock (headless: jumps).
void kit_drive_advance(int64_t ns);
