// The window registry of the windowed front end: the record every
// debugger window carries, the window kinds, the passes over all windows
// (close, refresh, busy), window numbers, placement inside the main
// window's view, re-opening saved windows, and the default font of each
// window kind.
//
// The registry is the kit's own list of open windows: a window belongs to
// it when a record is attached to it (gui_attach_window); other windows
// (boxes, choosers, dialogs) are passed over.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/kit/kit_model.h"

// Window kinds, also the `WinType` of saved windows.  8 and 10 name no
// window; 17 stands for "All Windows" in the default-font table.
enum win_kind : int {
    win_assembly = 0,
    win_breakpoints = 1,
    win_calls = 2,
    win_command = 3,
    win_input = 4,
    win_list = 5,
    win_main = 6,
    win_memory = 7,
    win_output = 9,
    win_register = 11,
    win_about = 12,
    win_session = 13,
    win_source = 14,
    win_stack = 15,
    win_watch = 16,
    win_all = 17,
};
constexpr int win_kind_count = 18;

struct gui_window_rec {
    int kind = 0;            // win_kind
    int device = -1;         // the device shown; -1 none (main, Session, splash)
    int number = 0;          // among windows of one kind and device, from 1; 0 unnumbered
    int kind_word = 0;       // for the kind's own use
    // The memory-map row (Memory) or register group (Register) shown:
    // written by the window, saved as MemNum or PeriphNum.
    int view_index = 0;
    kit_window *window = nullptr;
    kit_item *main_item = nullptr;   // the item whose font is the window's font
    std::optional<kit_font> font;    // the window's own font; none: its kind's
    // Operations; null when the window has none.  `close` closes the
    // window, detaches and frees the record and destroys the kit window.
    void (*set_busy)(kit_window *w, int busy) = nullptr;
    void (*refresh)(kit_window *w, int relayout) = nullptr;
    void (*close)(kit_window *w) = nullptr;
};

// Attaching and finding records.  A record is allocated by its window's
// opener (new) and freed by its close operation (gui_free_window_record).
void gui_attach_window(kit_window *w, gui_window_rec *rec);
// The record of a window, nullptr when it has none.
gui_window_rec *gui_window_record(const kit_window *w);
// Detaches the record from its window and frees it.
void gui_free_window_record(gui_window_rec *rec);

// A snapshot of the windows with records, in the reverse of the kit's
// order, for passes that may close windows while they walk.
struct gui_window_entry {
    gui_window_rec *rec;
    kit_window *window;
};
std::vector<gui_window_entry> gui_list_windows();

// Closes the windows of a device (-2: every window, the main window last).
void gui_close_windows(int device);
// Refreshes the windows of a device and those of no device (-2: every
// window); stops after the first refresh during which an error was
// reported.
void gui_refresh_windows(int device, int relayout);
// Busy state of the windows of a device (-2: every window).
void gui_set_windows_busy(int busy, int device);
// The lowest number from 1 that no open window of that kind and device
// (device -2: of any device) carries.
int gui_next_window_number(int device, int kind);
// The open window of a kind, device and number; nullptr when none.
gui_window_rec *gui_find_window(int kind, int device, int number);

// Placement.  A new window is placed by the restore rectangle while saved
// windows are re-opened, else offset from the last window of its kind,
// else by the kit; it joins the main window's view when that is open.
void gui_main_view_add_window(kit_window *w);
// The same with the window's own placement when no restore rectangle is
// in force (the Command window sits at the top right).
void gui_main_view_add_window_at(kit_window *w, kit_place how);
void gui_main_view_remove_window(kit_window *w);
// The room a window opens in: the main window's view area (less a child
// window's frame) with the multiple-document setting, else the screen.
void gui_view_room(int *width, int *height);
// Grows a new window so that it shows `need_w` x `need_h` more pixels of
// its contents (what its main item lacks), within the room it opens in;
// inside the main window that room grows first, up to the screen.
void gui_grow_window(kit_window *w, int need_w, int need_h);
// Grows the main window by up to this much, within the screen.
void gui_grow_main_window(int more_w, int more_h);
void gui_tile_windows();
void gui_cascade_windows();
// The rectangle the next opened window takes (re-opening saved windows).
void gui_set_restore_rect(const kit_rect *r);

// Re-opens a saved window by running its window command; returns 1 when
// a line ran.
int gui_reopen_window(int kind, int device, int number, int region, int group);
// The window command that re-opens a window ("" for kinds without one).
std::string gui_reopen_line(int kind, int device, int number, int region, int group);

// Default fonts by kind (17: every kind); none at start.
extern std::optional<kit_font> gui_default_fonts[win_kind_count];
// The font a window of this kind opens with: its kind's, else the common
// one (then also stored as the record's own), else none (the resource's).
void gui_apply_default_font(gui_window_rec *rec);
