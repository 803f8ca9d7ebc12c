// The command dialogs: modeless forms that turn their items into lines of
// the command language and run them as typed lines.
//
// A dialog kind is a `gui_dialog_kind` row (its resource, initialisation
// and OK handler) and one static `gui_dialog_rec`, so there is at most one
// dialog of each kind.  The framework does the rest:
//
//   opener        gui_dialog_open: an open dialog stays as it is (neither
//                 raised nor refilled); otherwise the resource is loaded,
//                 the kind's init runs for the prompt's device, and the
//                 dialog is shown centred on the screen.
//   OK            the kind's ok handler reads the items, builds its line(s)
//                 and hands each to gui_dialog_run_line (one line) or
//                 gui_dialog_run_rows (a line per selected list row).
//   close         refused while a line of the dialog is running (busy);
//                 otherwise the dialog is destroyed.  Remembered values
//                 survive it.
//
// A line is checked with cmd_dispatch before it runs.  A refused line is
// not run and not echoed: the checker's message goes to gui_report_error
// and every item keeps what the user entered.  Texts are never cut at an
// item's length (a cut name or address can name something else): a line
// of more than 255 characters is refused with "Command line too long (255
// characters at most)".
//
// Items are found by path, "Name" or "Group/Name", exactly as the layout
// table names them.  Exclusive groups read as the position of their
// selected member (-1: none), members in layout order.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/kit/kit_model.h"

struct gui_dialog_rec;

// Fills lists, presets values, enables items and binds change handlers;
// runs with the prompt's device as the kernel's working device.
using gui_dialog_init_fn = void (*)(gui_dialog_rec *d);
// Reads the items and runs the dialog's line(s); 1 when a line ran.
using gui_dialog_ok_fn = int (*)(gui_dialog_rec *d);
// A bound toggle or group member changed; `on` is its new state.
using gui_dialog_change_fn = void (*)(gui_dialog_rec *d, int on);

// Flags of a kind.
enum : unsigned {
    // The dialog opens a window with its line and raises itself above it
    // after the line has run.
    gui_dialog_raise_after = 1,
};

struct gui_dialog_kind {
    const char *resource;       // kit resource; the opener is named after it
    gui_dialog_init_fn init;    // optional
    gui_dialog_ok_fn ok;        // required
    unsigned flags;             // gui_dialog_* flags
    const char *list;           // path of the multi-selection list whose rows
                                // the dialog builds, or nullptr
};

struct gui_dialog_rec {
    const gui_dialog_kind *kind;
    int open;            // from the opener's start until the dialog is gone
    int busy;            // a line of the dialog is being checked or run
    int remembered;      // the kind's own value kept across openings
    kit_window *window;  // valid while open
    int window_id;       // the window's creation serial
    // Change handlers bound by init, by item.
    std::vector<std::pair<const kit_item *, gui_dialog_change_fn>> changes;
    // The file chooser bound by init (gui_dialog_bind_chooser).
    const char *chosen_field;
    int (*chooser_kind)(gui_dialog_rec *d);
    int chooser_open;
};

// Opens the dialog of a kind (see above).
void gui_dialog_open(gui_dialog_rec *d);
// The kit's confirm and close of the dialog (the handlers the window
// receives; callable directly).  Close: 1 when the dialog stays (busy),
// 0 after it has been destroyed or was not open.
int gui_dialog_ok(gui_dialog_rec *d);
int gui_dialog_close(gui_dialog_rec *d);
// Open and its window still there (a kit shut down under an open dialog
// leaves it closed).
bool gui_dialog_is_open(gui_dialog_rec *d);

// Items of the open dialog, by path; nullptr (with the kit's report) when
// the layout lacks it.
kit_item *gui_dialog_item(gui_dialog_rec *d, const char *path);
std::string gui_dialog_text(gui_dialog_rec *d, const char *path);
int gui_dialog_int(gui_dialog_rec *d, const char *path);
bool gui_dialog_on(gui_dialog_rec *d, const char *path);
int gui_dialog_position(gui_dialog_rec *d, const char *path);
// Texts of the selected rows of a multi-selection list, in list order.
std::vector<std::string> gui_dialog_selected(gui_dialog_rec *d, const char *path);
void gui_dialog_enable(gui_dialog_rec *d, const char *path, bool on);
// Fills a combo box's choices (the first one then shows) and a list's
// rows (the old rows and their selection go).
void gui_dialog_fill_combo(gui_dialog_rec *d, const char *path, const std::vector<std::string> &choices);
void gui_dialog_fill_list(gui_dialog_rec *d, const char *path, const std::vector<std::string> &rows);
// Calls `fn` when the user changes the toggle or member at `path`.
void gui_dialog_bind(gui_dialog_rec *d, const char *path, gui_dialog_change_fn fn);
// The button at `button` runs the file chooser (file kind from `kind`,
// asked when the button is clicked; `open` 1 for an existing file); the
// path chosen replaces the text of the field at `field`.  Choosing runs
// nothing.
void gui_dialog_bind_chooser(gui_dialog_rec *d, const char *button, const char *field, int (*kind)(gui_dialog_rec *d), int open);

// Checks one line and runs it as a typed line, or reports why not; busy
// meanwhile; then raises a gui_dialog_raise_after dialog.  1 when it ran.
int gui_dialog_run_line(gui_dialog_rec *d, const std::string &line);
// One line per selected row of the list at `path`, in list order, built
// by `build` from the row's text; stops at the first refused line.  When
// a line ran and the kind names this list, its init runs again to rebuild
// it.  1 when a line ran, 0 when none did (no row selected, or the first
// was refused).
int gui_dialog_run_rows(gui_dialog_rec *d, const char *path, std::string (*build)(gui_dialog_rec *d, const std::string &row));
// The same over rows given by the caller, without rebuilding a list.
int gui_dialog_run_lines(gui_dialog_rec *d, const std::vector<std::string> &lines);
// Each line checked and run in turn; a refused one is reported and the
// next is still tried.  Always 1.
int gui_dialog_run_each(gui_dialog_rec *d, const std::vector<std::string> &lines);

// The prompt's device is the kernel's working device for the life of the
// scope (lists are filled and lines checked for it); the device worked on
// before is working again afterwards.
struct gui_prompt_device_scope {
    int was;
    gui_prompt_device_scope();
    ~gui_prompt_device_scope();
    gui_prompt_device_scope(const gui_prompt_device_scope &) = delete;
    gui_prompt_device_scope &operator=(const gui_prompt_device_scope &) = delete;
};

// What the dialogs list, for the prompt's device: the names of its type's
// memory map rows in table order; its registers (each group in table
// order, names in byte order, hidden rows skipped, with the group's
// suffix; with `need_attrs`, only rows carrying all those attribute
// bits); "#`N" of its breakpoints (all, or those enabled or disabled)
// and watches; "DvN" of every device slot.
std::vector<std::string> gui_dialog_region_names();
std::vector<std::string> gui_dialog_register_rows(uint32_t need_attrs = 0);
enum gui_brk_filter { gui_brk_all, gui_brk_enabled, gui_brk_disabled };
std::vector<std::string> gui_dialog_breakpoint_rows(gui_brk_filter filter);
std::vector<std::string> gui_dialog_watch_rows();
// The Go dialog's live parts, alike in the simulator and the hardware
// debugger: the "To" breakpoint list (enabled breakpoints; the Go_Break
// toggle greyed when there are none) and the start address greyed while
// Reset is chosen.
void gui_dialog_go_bind(gui_dialog_rec *d);
std::vector<std::string> gui_dialog_device_rows();
// The core id of the prompt's device type (0 without a device): 710 for
// the hazel family, 714 for every dogwood type.
unsigned gui_dialog_core_id();
constexpr unsigned gui_core_hazel = 710;
