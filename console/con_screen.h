// tbdebugcon's full screen on a terminal: the front end's text screen (the
// session rows, then the prompt, status and hint rows) painted whole onto
// the alternate screen, "More" paging, the device header, and the keys of
// the line editor, read while running devices keep being served.
//
// The printing, markup, scrolling and grid code is the front end's common
// code (fe/fe_output.h); this file is the console's back end for it and
// the console's names for those services.
#pragma once

#include <string>

// The console's title.
constexpr const char *con_title = "Quillon DSP";
// The paging prompt on the status row.
constexpr const char *con_more_prompt = "{More: Type any key to continue.}\t";
// The largest screen, and the smallest that holds the three bottom rows.
constexpr int con_max_cols = 255, con_max_rows = 99;
constexpr int con_min_cols = 10, con_min_rows = 4;
// How long a key wait lasts between two service passes of running devices.
constexpr int con_poll_interval_ms = 20;

// True when standard input and output are terminals: the full screen is
// used then, the line mode otherwise.
bool con_screen_wanted();
// Installs the console's back end of the front-end services and takes
// over the terminal.  False when the terminal cannot be taken over.
bool con_screen_install();

// The console twins of the front-end services.
void con_screen_start();
void con_screen_stop();
void con_size_console(int width, int height);
void con_screen_clear();
void con_show_device_session(int dev);
void con_print_line(const char *text, int no_log);
void con_echo_line(const char *text, int no_log);
int con_print_line_ex(const char *text, int no_log, int raw);
void con_set_cursor(int row, int column);
void con_clear_to_eol();
void con_write_text(const char *text, int mode);
void con_screen_repaint();
void con_screen_load_rows(const char (*rows)[257]);
int con_read_key();
void con_wait_any_key();
void con_ctrl_handler(int sig);
char con_ask_append_overwrite();

// One service pass over the running devices, called between looks at the
// keyboard while any device runs; returns the number of devices it
// served (0 ends the polling).  Null: running devices are not served.
extern int (*con_poll_hook)();
// True while some device runs.
bool con_any_device_running();

// The painted screen as one write: cursor home, each row with its
// attributes (reverse video for highlight), the cursor last, clipped to
// the terminal's size.  Exposed for the tests; `out` is replaced.
void con_paint_rows(std::string *out, int term_cols, int term_rows);
