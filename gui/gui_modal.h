// Modal dialogs, file choosers and the wait notice of the windowed front
// end.  While a modal dialog or a chooser is up, running devices and the
// active macro file are paused (their polling stops) and resume after it.
#pragma once

#include "platform/kit/kit_model.h"

// Runs a dialog or notice modally and destroys it; the role of the button
// that ended it (read before the dialog goes; kit_role_none: closed
// otherwise).
kit_role gui_run_modal(kit_window *dialog);
// The same, leaving the window to the caller (a notice that is reused).
kit_item *gui_run_modal_kept(kit_window *dialog);
// Runs a file chooser the same way and releases it.
void gui_run_file_chooser(kit_window *chooser);

// File kinds of the chooser.
enum file_kind : int {
    file_sim_state = 0,
    file_coff = 1,
    file_elf = 2,
    file_io = 3,
    file_log = 4,
    file_macro = 5,
    file_omf = 6,
    file_tio = 7,
    file_list = 8,
    file_stream = 9,
    file_dir = 10,
};
constexpr int file_kind_count = 11;

// The handler of a chosen path: builds its line, checks it and runs it;
// 1 when it ran a line (the chooser then ends), 0 to keep the chooser.
using gui_file_handler = int (*)(const char *path);
// Runs the chooser for a file of a kind, `open` 1 for an existing file,
// 0 for a file to write; starts in the current device's working
// directory.  Returns 1.
int gui_choose_file(gui_file_handler handler, int kind, int open);
// The chooser's title and its filter entry of "Filter Types".
const char *gui_chooser_title(int kind, int open);
const char *gui_chooser_filter(int kind);

// The wait command's notice (windowed): shows "Wait command: Press Cancel
// to continue" without blocking and, when the command gave a count, ends
// itself that many seconds later.
void gui_wait_dialog();
// Ends a pending wait (notice, timer or user break): destroys the notice,
// refreshes every window and continues a waiting macro.  Nothing when no
// wait is pending.
void gui_wait_end();
