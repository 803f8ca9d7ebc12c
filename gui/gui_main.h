// The main window and the splash, as the rest of the front end sees them:
// the window that frames the others (its menus and palette, view area and
// status bar), its command table, and the first seconds of the program.
#pragma once

#include <cstdint>

#include "gui/gui_modal.h"
#include "platform/kit/kit_model.h"

// Opens the main window (the restore step of start-up).
void gui_open_main_window();
// The open main window; nullptr when it is not open.
kit_window *gui_main_window();
// Its item that holds the other windows; nullptr when not open.
kit_item *gui_main_view();
extern int main_open;   // 1 while the main window exists

// The window record's operations.
void gui_main_close(kit_window *w);
void gui_main_set_busy(kit_window *w, int busy);
// Under the multiple-document setting: a size change of the main window
// places the Session and Source windows that are not active again.
int gui_main_notify(kit_window *w, const kit_note *note);

// One row of the command table: what a menu item or palette button does.
// Exactly one of `line`, `choose` and `act` is set, or none for an item
// that does nothing.
struct gui_menu_row {
    const char *name;           // the kit command name
    const char *line;           // a line to check and run
    gui_file_handler choose;    // a chooser whose choice builds the line
    int kind;                   // the chooser's file kind
    int open;                   // the chooser's mode: 1 open, 0 save
    void (*act)();              // a dialog or a front-end action
};
const gui_menu_row *gui_menu_rows();
int gui_menu_row_count();

// The rows in force and what the program removes from the menus when the
// main window opens.  The simulator's table is in force unless another
// is installed.
struct gui_menu_table {
    const gui_menu_row *rows;
    int count;
    void (*prepare)();   // after the window setting's own changes; may be null
};
const gui_menu_table *gui_sim_menu_table();
void gui_install_menu_table(const gui_menu_table *table);
// An item of the open main window's menu bar by its path below the bar
// ("ExecuteMenu/M_Exec_Reset"); nullptr when there is none.
kit_item *gui_menu_item(const char *path);

// Registers the rows as the application's command space.
void gui_register_menu_commands();
// Performs a row's action by its position; 1 when the row does anything.
int gui_menu_dispatch(int id);

// Family words of a core id: the main window's and the About dialog's
// (`splash` 0), or the splash's and the quit box's (`splash` 1); "" for
// other ids.
const char *gui_family_word(uint32_t core_id, int splash);

// Shows the splash and keeps the start-up line (`startup`, may be null)
// until the start-up command runs; posts the splash's closing, which the
// start-up sequence continues (gui_splash_done).
void gui_splash(const char *startup);
// The About dialog of the File menu (a new one each time).
void gui_about();
// The About dialog's key handling: every fourth key shows the credits.
int gui_about_key(kit_window *w, const kit_note *note);
// The banner as the splash and About show it: its first ":" and the
// character after it become two line breaks.
void gui_about_banner(const char *banner, char *out, int outsize);

// The help item: starts the help viewer on the help page beside the
// program, then runs "wsession" and "help".
void gui_help_help();
