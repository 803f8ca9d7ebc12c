// The seam between the windows and the debugger kernel: every window,
// menu and dialog action ends as one command line run by
// gui_execute_command, which then keeps running devices going (run
// polling), feeds the next line of an active macro file (macro polling) or
// refreshes the windows and shows the prompt.
//
// Both pollings are one kit event that posts itself again ("immediately":
// 0 s and 1 ns), so only one of them is ever pending: a run started from a
// macro line hands back to the macro when it ends.  A macro held by the
// `wait` command is not polled: the wait's end and a user break post its
// continuation.
#pragma once

#include "platform/kit/kit_loop.h"
#include "platform/kit/kit_model.h"

extern int gui_quitting;      // set by quit: nothing runs or posts any more
extern int gui_wait_pending;  // the wait command's notice is up

// Runs one line for the current device; 1 when it ran, 0 when it was
// refused (longer than 255 characters, which is reported; quitting; a
// line the flavour refuses).  Callers that build a line from user input
// check it with cmd_dispatch first.
int gui_execute_command(const char *line);
// Checks a line as a typed one is checked (the hardware builds' check
// pass, which reads device lists, when their device operations are in
// force); the action, or null.
const struct cmd_action *gui_check_line(const char *line);
// Checks a line with cmd_dispatch and runs it, or echoes it and reports
// the checker's message as a typed line is; 1 when it ran.
int gui_run_checked_line(const char *line);

// The polling callbacks (each returns 1).
int gui_run_poll(kit_event *ev);
// A new run begins: its cycle count starts from 0.
void gui_run_poll_start();
int gui_macro_poll(kit_event *ev);
int gui_wait_macro_poll(kit_event *ev);
// Posts the polling event as run polling, or as macro polling (nothing
// while a wait holds the macro); cancels it.
void gui_post_run_poll();
void gui_post_macro_poll();
void gui_cancel_polling();
// The run or macro polling is pending (tests).
bool gui_polling_pending();

// The user's Stop (menu item, palette button, the kit's user break).
void gui_user_break();

// The status bar of the open main window, nullptr when there is none.
kit_item *gui_status_bar();

// What the simulator and the hardware debugger do differently around a
// command line.  The simulator's table is in force unless another is
// installed.
struct gui_flavour {
    const char *name;
    int (*run_poll)(kit_event *ev);     // steps or asks the running devices
    int (*macro_poll)(kit_event *ev);   // feeds the next macro line
    // Refuses a line before it runs, having reported why; null: none.
    int (*refuse_line)(const char *line);
    int refresh_all_devices;            // after a command: 1 every device's windows
    long run_poll_ns;                   // the run polling's period (1: at once)
    int busy_while_running;             // 1: the windows stay busy while a device runs
    const char *help_page;              // the help viewer's page beside the program
};
extern const gui_flavour gui_sim_flavour;
void gui_install_flavour(const gui_flavour *flavour);
const gui_flavour *gui_current_flavour();
