// What the per-device windows over an in-place edit grid (Memory,
// Register, Assembly, Stack, Breakpoints) share: working on the window's
// own device, opening the one-per-device ones, the OFF form of their
// window command, their rulers, their busy state and their close.
#pragma once

#include <string>
#include <vector>

#include "platform/kit/kit_model.h"

// Makes a device current for the life of the scope and the previous one
// current again at its end; `ok` is false when the device is gone.
struct gui_device_scope {
    int remembered;
    bool ok;
    explicit gui_device_scope(int dev);
    ~gui_device_scope();
    gui_device_scope(const gui_device_scope &) = delete;
    gui_device_scope &operator=(const gui_device_scope &) = delete;
};

// Runs "change TARGET TEXT" for the current device when the interpreter
// accepts it; true when it ran.  The typed text goes in whole (cutting it
// could leave a different command): a line over 255 characters is refused
// with the usual message, and a line that does not parse runs nothing and
// says nothing.
bool gui_grid_run_change(const std::string &target, const std::string &text);
// The same for any line built from typed text.
bool gui_grid_run_accepted(const std::string &line);
// The operations of a window record.
struct gui_grid_ops {
    void (*set_busy)(kit_window *w, int busy);
    void (*refresh)(kit_window *w, int relayout);
    void (*close)(kit_window *w);
};
// Opens the current device's window of a kind that has one per device
// (number 0): raises it when it is open already (nullptr then), else
// loads the resource, attaches its record (main item `main_item`),
// applies the default font, installs `notify` and titles it
// "DvNN <title>".  The caller sets it up and shows it.
kit_window *gui_grid_open_single(int kind, const char *resource, const char *main_item, const char *title,
                                 const gui_grid_ops &ops, kit_window_fn notify);
// A window handler that closes the window on its close box.
int gui_grid_notify_close(kit_window *w, const kit_note *note);
// A ruler handler: a dragged marker k sets the width of the main grid's
// column k to its position plus the ruler's offset, and an active edit
// field follows its cell.
int gui_grid_ruler(kit_item *ruler, const kit_note *note);
// Sets the columns of a grid from the ruler's markers.
void gui_grid_apply_ruler(kit_item *list, kit_item *ruler);
// The window's main item (its grid), nullptr without a record.
kit_item *gui_grid_of(kit_window *w);
// Closes the windows of a kind of the current device: the one numbered by
// the window token of the command line, or all of them; returns how many.
int gui_grid_off(int kind);
// Runs a refresh with the window's device current.
void gui_grid_refresh(kit_window *w, int relayout, void (*refresh)(kit_window *w, int relayout));
// Busy: the kit's busy state, and no in-place editing meanwhile.
void gui_grid_set_busy(kit_window *w, int busy);
// Takes the window out of the main view, frees its view record (the
// grid's model data) with `free_view`, and the record and the window.
void gui_grid_close(kit_window *w, void (*free_view)(void *view));
// The one-column lists (Breakpoints, Calls): writes the texts as rows,
// deletes the rows after them, and widens the column to the widest text
// (it never narrows).
void gui_grid_write_rows(kit_item *list, const std::vector<std::string> &rows);
// Busy state of a list whose rows are picked by double click: nothing can
// be selected while a command runs.
void gui_grid_set_busy_unselectable(kit_window *w, int busy);
// Sets up and shows a newly opened one-column list: one cell of the given
// width, rows of the list's font, `double_click` as the list's handler,
// and the window in the main view.
void gui_grid_show_one_column(kit_window *w, int width, kit_item_fn double_click);
