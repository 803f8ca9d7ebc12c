// Front-end output services: the calls through which the kernel, the
// command handlers and the windows print, report errors, bracket output,
// drive the text screen and ask the user things.
//
// The common logic (session rings, markup, paging, the screen grid, the
// error path) is here once.  What differs between the windowed, console
// and headless front ends -- how a message box is shown, where the painted
// screen goes, where keys come from -- is a table of hooks (`fe_backend`)
// that the front end installs at start-up.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdio>

constexpr int session_ring_size = 100;
constexpr int session_line_max = 256;  // 255 characters and a NUL

// The printed lines of one device, newest last.
struct session_ring {
    int newest;      // slot of the newest line
    int below_view;  // lines newer than the last line shown on the screen
    char (*lines)[session_line_max];
};

constexpr int screen_max_rows = 100;
constexpr int screen_max_cols = 256;
constexpr unsigned char attr_normal = 7;
constexpr unsigned char attr_highlight = 15;

// The text screen: a circular grid of rows; screen row r is grid row
// (origin_row + r) % rows.  A front end that keeps `fixed_rows` rows under
// the session (the console's prompt, status and hint rows) scrolls only
// the session rows: screen row r < session_rows is grid row
// (origin_row + r) % session_rows, and the fixed rows are the last grid
// rows, whatever the screen's size.
struct screen_grid_t {
    char text[screen_max_rows][screen_max_cols + 1];
    unsigned char attr[screen_max_rows][screen_max_cols];
    int origin_row;
    int cursor_row, cursor_col;
    int update_depth;
    int rows, cols;
    int session_rows;
    int fixed_rows;  // 0, or rows - session_rows (set by the front end)
};

// Buttons of a message box and the answer codes.
enum fe_box_kind { fe_box_ok, fe_box_ok_cancel, fe_box_append_overwrite_cancel };
enum fe_box_answer { fe_answer_ok = 1, fe_answer_cancel = 2, fe_answer_no = 3 };

// Hooks of one front end.  Every slot may be null: the service then does
// what a front end without that facility would do (no box: OK; no key: 27).
struct fe_backend {
    const char *name;
    // A printed or echoed session line as given by the caller (markup kept).
    void (*session_line)(const char *text, int raw);
    // A modal message box; returns an fe_box_answer.
    int (*message_box)(const char *text, fe_box_kind kind);
    // The screen grid was repainted into the display copy.
    void (*repaint)(const screen_grid_t *grid);
    // Prompt, error line and help line of the command window.
    void (*show_prompt)(const char *text);
    void (*show_error_line)(const char *text);
    void (*show_help_line)(const char *text);
    // Next key code; 27 (Esc) when the front end has no more keys.
    int (*read_key)();
    // Field editor: edits buf (prompt of prompt_len characters, then the
    // default input) and returns 13 when accepted, 27 when left.
    int (*input_dialog)(char *buf, size_t bufsize, int prompt_len);
    // The paging notice; returns 1 to continue, 0 when the user cancels.
    int (*page_notice)(const char *text);
    // The program's current directory, for the devices' working directory.
    void (*get_working_dir)(char *out, size_t outsize);
    // A question asked in the session instead of on the text screen's
    // status and hint rows: shows the question and its choices, returns
    // the answer (one of `keys`, lower case) or -1 when no answer can be
    // had.  Null: the question is asked on the text screen.
    int (*ask_key)(const char *question, const char *choices, const char *keys);
    // The rows of the source or disassembly view as they were loaded onto
    // the screen (`count` rows); a front end without a screen shows them.
    void (*view_rows)(const char (*rows)[257], int count);
    // The session window's scroll bar: its range and position (range 100
    // at 100 for the newest session lines; a view's line count and first
    // line in the source and disassembly views).
    void (*session_scroll)(int range, int position);
    // Taking over and giving back the display (start-up, around a shell
    // command, quit); null: nothing to do beyond opening an output block.
    void (*screen_start)();
    void (*screen_stop)();
    // Waits for any key (after a shell command); null: no wait.
    void (*wait_any_key)();
};

void fe_install_backend(const fe_backend *backend);
const fe_backend *fe_current_backend();

// A device's session as the output services see it: its ring of printed
// lines, its view (0 the session, 1 disassembly, 2 source) and its
// session log.
struct fe_session {
    session_ring *ring;
    int *view_mode;
    FILE **log;
    char *log_path;  // the log's name; emptied when the log fails
};

// What the output services need of the device table.  The kernel owns the
// devices and installs this record when it creates its first device; the
// services reach no device before that.  Every slot may be null.
struct fe_device_ops {
    // The session of the device being worked on; 0 when there is none.
    int (*working_session)(fe_session *out);
    // The number of the device being worked on; -1 when there is none.
    int (*working_device)();
    // 1 when the device being worked on is the one whose session the
    // screen shows (the device at the prompt), or when there is none.
    int (*working_is_shown)();
    // Makes device dev's session the one the screen shows; 0 when there is
    // no such device.
    int (*show_device)(int dev, fe_session *out);
    // Shows the working device's source or disassembly view and gives its
    // scroll range and position; 0 when it has no view to show.
    int (*show_view)(int *range, int *position);
    // Nesting depth of the active macro files.
    int *macro_depth;
    // Runs a command line for the device at the prompt.
    void (*run_line)(const char *line);
    // Hands a pending user break (`pending` 1) to the device it is meant
    // for; returns the user-break flag of the device being worked on.
    int (*deliver_break)(int pending);
    // The working directory buffer of the device being worked on (size in
    // *size); null when there is none.
    char *(*working_dir)(size_t *size);
};

void fe_install_device_ops(const fe_device_ops *ops);

// Global state of the output services.
extern int gui_active;
extern volatile int user_break_flag;
// A Ctrl-C asked for a break since the last command line started: the
// console break handlers end the program at the next one, as their note
// says, whether or not a device has stopped for the first one meanwhile.
// Cleared when a command line starts (every reset of user_break_flag).
extern volatile sig_atomic_t user_break_asked;
extern screen_grid_t screen_grid;
extern int more_enabled;
extern int more_line_count;
extern FILE *cmd_log_file;
// The path of the command log (cmd_log_file), "" when none is open.
extern char cmd_log_path[256];
extern int quit_on_error;
extern int exit_code;
extern int gui_error_reported;
extern char gui_last_error[256];
extern char gui_help_text[100];
extern char gui_prompt_text[32];
// 1 while the run polling steps devices: a user break then stops the run.
extern volatile sig_atomic_t fe_run_active;
// Set by the hardware debuggers: a line printed for another device than
// the one before is preceded by the header "{Pod #%d}", and the shared
// commands use the hardware debuggers' texts.
extern int fe_hardware_build;
// Set while keys come from a person at a keyboard: Escape on an empty line
// is then only a key, never taken for a key source that has run dry.
extern int fe_keys_interactive;

// Printing.
int gui_print_line_ex(const char *text, int no_cmd_log, int raw);
void gui_print_line(const char *text, int no_cmd_log = 1);
void gui_echo_line(const char *text, int no_cmd_log = 1);
void gui_report_error(const char *text);
// A log (kind "command" or "session") that failed a write or its close:
// closes it, empties its path and reports the error with the reason.
void fe_log_failed(FILE **log, char *path, const char *kind, int err);
// printf-style helper: formats into a bounded line, then gui_print_line.
void gui_printf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// User break.
int fe_poll_user_break();

// Output blocks and painting.
void fe_begin_update();
void fe_end_update();
void gui_screen_start();
void gui_screen_stop();
void gui_screen_repaint();
void gui_screen_load_rows(const char (*block)[257]);
void gui_show_device_session(int dev);
void gui_screen_reset(int rows, int cols, int session_rows);

// Scrolling.
void fe_scroll_session(int n);
void fe_roll_screen(int dir);

// Cursor and text.
void gui_set_cursor(int row, int col);
void fe_put_char(int c);
void gui_clear_to_eol();
void gui_write_text(const char *text, int mode);
void fe_write_text_at(int row, int col, const char *text, int mode);
// The characters of screen row r (cols characters, trailing blanks kept).
const char *fe_screen_row(int r);
unsigned char fe_screen_attr(int r, int c);

// Prompt, error and help lines.
void gui_show_prompt();
void gui_show_error_line(const char *text);
void gui_show_help_line(const char *text);

// Input services.
int gui_read_key();
void gui_wait_any_key();
char gui_ask_append_overwrite();
// A question answered in the session (see fe_backend::ask_key): the answer,
// -1 when none can be had (at once while a command file runs: the lines
// after it are no answers), fe_ask_on_screen when the front end asks on
// its text screen (the caller shows the question there).
constexpr int fe_ask_on_screen = -2;
int gui_ask_key(const char *question, const char *choices, const char *keys);
int gui_input_dialog(char *buf, size_t bufsize, int prompt_len);
void gui_get_working_dir();

// Allocation of the windowed build.
void *gui_dsp_alloc(size_t size, int zero);
void gui_dsp_free(void *p);
void *gui_dsp_realloc(void *p, size_t size);

// Session ring helpers for the device records.
int session_ring_init(session_ring *ring);
void session_ring_free(session_ring *ring);
void session_ring_clear(session_ring *ring);
// The line `age` lines older than the newest (0 = newest).
const char *session_ring_line(const session_ring *ring, int age);
