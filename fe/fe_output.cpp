// Front-end output services shared by every front end: session rings,
// markup, paging, the text-screen grid, the error path and the input
// questions.  The front end's own facilities come from its `fe_backend`.
#include "fe/fe_output.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <unistd.h>


// A printed line enters the ring of the working device, then goes to the back end, the screen grid
// and the open logs. The front end and the devices are reached through two installed tables of
// function pointers, and a service left null gets a fallback or is skipped. Painting is held back
// by the depth count in screen_grid: fe_begin_update raises it, and the outermost fe_end_update
// repaints. The error path prints through the same route, so a failing log must be closed before
// its error is reported.
int gui_active;
// Set when the user declines to go on at a page stop; fe_poll_user_break takes and clears it.
volatile int user_break_flag;
volatile sig_atomic_t user_break_asked;
screen_grid_t screen_grid;
int more_enabled;
int more_line_count;
FILE *cmd_log_file;
char cmd_log_path[256];
int quit_on_error;
int exit_code;
int gui_error_reported;
char gui_last_error[256];
char gui_help_text[100];
char gui_prompt_text[32];
volatile sig_atomic_t fe_run_active;
int fe_hardware_build;
int fe_keys_interactive;

// The screen starts as 24 rows of 80 columns, 21 of them for the session.
static struct screen_grid_init {
    // Runs during static initialization, so the grid has legal sizes and blank rows before a front
    // end is installed.
    screen_grid_init() { gui_screen_reset(24, 80, 21); }
} screen_grid_init_once;

// Copies a text into a fixed buffer, cut to fit and terminated.
static void text_copy_cut(char *dst, size_t size, const char *src)
{
    // One byte is kept for the terminator, so size must be at least 1.
    size_t n = strnlen(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = 0;
}

static const fe_backend null_backend = {.name = "none"};
// The pointer is never null, so callers test only the service they need.
static const fe_backend *backend = &null_backend;

// The table is kept by address, not copied, and must stay alive while installed. Null goes back to
// the empty table.
void fe_install_backend(const fe_backend *b) { backend = b ? b : &null_backend; }
const fe_backend *fe_current_backend() { return backend; }

static const fe_device_ops null_device_ops = {};
static const fe_device_ops *devices = &null_device_ops;

void fe_install_device_ops(const fe_device_ops *ops) { devices = ops ? ops : &null_device_ops; }

// The session of the device being worked on, with a ring to print into.
static bool working_session(fe_session *s)
{
    // The order matters: the call fills the session, and only then may its ring be read. Callers
    // use the ring only after a true result.
    return devices->working_session && devices->working_session(s) && s->ring && s->ring->lines;
}

// Above 0 while a macro file runs; without a counter it is 0.
static int macro_depth() { return devices->macro_depth ? *devices->macro_depth : 0; }


// ---- session rings ----

int session_ring_init(session_ring *ring)
{
    // One zeroed block holds all the lines, so a slot not yet written reads as an empty string.
    ring->lines = static_cast<char(*)[session_line_max]>(
        calloc(session_ring_size, session_line_max));
    ring->newest = 0;
    // Counts the lines newer than the bottom row of the view, so 0 means that the newest line is
    // at the bottom.
    ring->below_view = 0;
    return ring->lines != nullptr;
}

void session_ring_free(session_ring *ring)
{
    if (!ring)
        return;
    free(ring->lines);
    // A cleared pointer makes a second call harmless and lets working_session refuse the ring. The
    // ring structure itself is not freed.
    ring->lines = nullptr;
}

void session_ring_clear(session_ring *ring)
{
    ring->newest = 0;
    ring->below_view = 0;
    if (ring->lines)
        memset(ring->lines, 0, session_ring_size * session_line_max);
}

const char *session_ring_line(const session_ring *ring, int age)
{
    // Age 0 is the newest line. The remainder of a negative number is negative in C++, so the size
    // is added and the remainder taken again: newest 2 and age 5 give slot size - 3.
    int slot = ((ring->newest - age) % session_ring_size + session_ring_size) % session_ring_size;
    return ring->lines[slot];
}

// In-place markup translation: "${" and "$}" become the brace, "{" and "}"
// become the highlight codes 15 and 7.
static void translate_markup(char *s)
{
    // Each step writes one character and reads at least one, so out never overtakes in.
    char *out = s;
    for (char *in = s; *in; in++) {
        // The escape is tested before the plain braces; otherwise the brace after a "$" would turn
        // into a highlight code.
        if (in[0] == '$' && (in[1] == '{' || in[1] == '}')) {
            *out++ = *++in;
        } else if (*in == '{') {
            *out++ = static_cast<char>(attr_highlight);
        } else if (*in == '}') {
            *out++ = static_cast<char>(attr_normal);
        } else {
            *out++ = *in;
        }
    }
    *out = 0;
}

static bool current_is_displayed()
{
    // Without this service the working device counts as shown.
    return !devices->working_is_shown || devices->working_is_shown();
}

// ---- printing ----

void fe_log_failed(FILE **log, char *path, const char *kind, int err)
{
    // Closed first, so that the message does not go to the failing log.
    if (*log)
        fclose(*log);
    *log = nullptr;
    char msg[session_line_max];
    snprintf(msg, sizeof msg, "Error writing %s log %.200s (%s): log closed", kind, path,
             strerror(err));
    // The path is emptied only after the message has been built from it.
    path[0] = 0;
    gui_report_error(msg);
}

// Writes a line to a log; a log that cannot take it (a full disk, a file
// size limit) is closed with a message instead of going silent.
static void log_line(FILE **log, char *path, const char *kind, const char *text)
{
    // Flushing each line brings a write error out now rather than at some later line. If errno was
    // left at 0, EIO stands in, so the message still names an error.
    if (fprintf(*log, "%s\n", text) < 0 || fflush(*log) != 0)
        fe_log_failed(log, path, kind, errno ? errno : EIO);
}

// Gives 0 with nothing stored or logged when there is no working session, else 1. Only the ring's
// copy is cut and translated; the back end and the logs get the text as passed.
int gui_print_line_ex(const char *text, int no_cmd_log, int raw)
{
    fe_session session;
    if (!working_session(&session))
        return 0;
    session_ring *ring = session.ring;
    // The next slot holds the oldest line once the ring is full, and that line is overwritten.
    ring->newest = (ring->newest + 1) % session_ring_size;
    // The new line starts below the view, and the scroll further down brings it in. If the session
    // is not on show the count just grows, until gui_show_device_session sets it afresh.
    ring->below_view++;
    char *slot = ring->lines[ring->newest];
    text_copy_cut(slot, session_line_max, text);
    if (!raw)
        translate_markup(slot);
    if (backend->session_line)
        backend->session_line(text, raw);

    // A session showing another view keeps the line in its ring without drawing it.
    if (current_is_displayed() && (!session.view_mode || *session.view_mode == 0)) {
        fe_scroll_session(ring->below_view);
        if (more_enabled && macro_depth() == 0) {
            // With 21 session rows the stop comes at the 21st line since the last one. Macro files
            // are not paged.
            if (++more_line_count >= screen_grid.session_rows) {
                more_line_count = 0;
                // The full page must be visible before the question. This repaint also drops the
                // update depth to 0, so a new block is opened after the answer.
                gui_screen_repaint();
                int go_on = backend->page_notice
                                ? backend->page_notice("More: Press OK to continue")
                                : 1;
                // Only the flag is set here; the line is still logged, and the break takes effect
                // at a later poll.
                if (!go_on)
                    user_break_flag = 1;
                fe_begin_update();
            }
        }
    }
    if (!no_cmd_log && cmd_log_file)
        log_line(&cmd_log_file, cmd_log_path, "command", text);
    if (session.log && *session.log)
        log_line(session.log, session.log_path, "session", text);
    return 1;
}

// The hardware debuggers' header before the lines of another device.
static void pod_header()
{
    // Starts at 0, so lines of device 0 get no header until another device has printed.
    static int last_dev;
    int dev = devices->working_device ? devices->working_device() : -1;
    if (!fe_hardware_build || dev < 0)
        return;
    if (dev == last_dev)
        return;
    // The header is printed by the inner function, which adds no header of its own. It stays out
    // of the command log but reaches the session log.
    last_dev = dev;
    char header[32];
    snprintf(header, sizeof header, "{Pod #%d}", dev);
    gui_print_line_ex(header, 1, 0);
}

void gui_print_line(const char *text, int no_cmd_log)
{
    pod_header();
    gui_print_line_ex(text, no_cmd_log, 0);
}

// Raw printing leaves braces as they are in the ring, where gui_print_line would turn them into
// highlight codes.
void gui_echo_line(const char *text, int no_cmd_log)
{
    pod_header();
    gui_print_line_ex(text, no_cmd_log, 1);
}

void gui_printf(const char *fmt, ...)
{
    char line[session_line_max];
    va_list ap;
    va_start(ap, fmt);
    // Longer output is cut to the buffer. Braces that come from the arguments act as markup,
    // because the line is printed as marked-up text.
    vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    gui_print_line(line, 1);
}

void gui_report_error(const char *text)
{
    // Set before the session is looked up, so an error counts as reported even when there is
    // nowhere to print it.
    gui_error_reported = 1;
    fe_session session;
    if (!devices->working_session || !devices->working_session(&session))
        return;
    // Leaves any source or disassembly view, since lines are drawn only in view 0.
    if (session.view_mode)
        *session.view_mode = 0;
    text_copy_cut(gui_last_error, sizeof gui_last_error, text);
    char line[session_line_max + 2];
    snprintf(line, sizeof line, "{%.255s}", text);
    gui_print_line(line, 1);
    // The line is painted before the message box comes up.
    gui_screen_repaint();
    // A macro file is not stopped by a box. With quit_on_error it ends through the quit command
    // instead, with exit code 1.
    if (macro_depth() == 0) {
        if (backend->message_box)
            backend->message_box(text, fe_box_ok);
    } else if (quit_on_error) {
        exit_code = 1;
        if (devices->run_line)
            devices->run_line("quit ;on error");
    }
}

// ---- user break ----

int fe_poll_user_break()
{
    int pending = user_break_flag != 0;
    // Cleared before delivery, so one break is delivered once. The device side is called even with
    // nothing pending and gives the result.
    user_break_flag = 0;
    return devices->deliver_break ? devices->deliver_break(pending) : 0;
}

// ---- output blocks and painting ----

void fe_begin_update() { screen_grid.update_depth++; }

// Depth 3 goes to 2, then to 1, and the third call repaints, which sets it to 0. A call without an
// open block also repaints, so the depth never goes below 0.
void fe_end_update()
{
    if (screen_grid.update_depth < 2)
        gui_screen_repaint();
    else
        screen_grid.update_depth--;
}

void gui_screen_start()
{
    if (backend->screen_start)
        backend->screen_start();
    else
        fe_begin_update();
}

void gui_screen_stop()
{
    if (backend->screen_stop)
        backend->screen_stop();
}

void gui_screen_repaint()
{
    // A repaint ends all open blocks at once, even when the device is not on show. The
    // fe_end_update calls still to come then find depth 0 and repaint again.
    screen_grid.update_depth = 0;
    if (current_is_displayed()) {
        if (backend->repaint)
            backend->repaint(&screen_grid);
    }
}

static void clear_row(int grid_row)
{
    // The full storage width is blanked, not just the visible columns, so a wider screen later
    // finds no old text.
    memset(screen_grid.text[grid_row], ' ', screen_max_cols);
    screen_grid.text[grid_row][screen_max_cols] = 0;
    memset(screen_grid.attr[grid_row], attr_normal, screen_max_cols);
}

void gui_screen_reset(int rows, int cols, int session_rows)
{
    if (rows < 4)
        rows = 4;
    if (rows > screen_max_rows)
        rows = screen_max_rows;
    if (cols < 1)
        cols = 1;
    if (cols > screen_max_cols)
        cols = screen_max_cols;
    screen_grid.rows = rows;
    screen_grid.cols = cols;
    // Session rows are held within 1 and the rows already limited above: a reset to 2 rows, 0
    // columns and 9 session rows gives 4, 1 and 4.
    screen_grid.session_rows = session_rows < 1 ? 1 : (session_rows > rows ? rows : session_rows);
    screen_grid.origin_row = 0;
    screen_grid.cursor_row = 0;
    screen_grid.cursor_col = 0;
    // All stored rows are cleared, as fixed rows lie at the far end of the grid, beyond the
    // visible count.
    for (int r = 0; r < screen_max_rows; r++)
        clear_row(r);
}

// Rows that scroll: all of them, or the session rows above fixed rows.
static int scroll_rows()
{
    int rows = screen_grid.fixed_rows ? screen_grid.session_rows : screen_grid.rows;
    // Never below 1, because callers divide by it.
    return rows > 0 ? rows : 1;
}

static int grid_row_of(int screen_row)
{
    if (screen_grid.fixed_rows && screen_row >= screen_grid.session_rows) {
        // Fixed rows are kept at the end of the grid, outside the rows that roll, so scrolling
        // cannot move them. With 21 session rows and 3 fixed ones, screen row 22 is grid row
        // screen_max_rows - 2.
        int g = screen_max_rows - screen_grid.fixed_rows + (screen_row - screen_grid.session_rows);
        return g < screen_max_rows ? g : screen_max_rows - 1;
    }
    int rows = scroll_rows();
    // The scrolling rows form a ring: with 21 rows and origin 5, screen row 20 is grid row 4.
    return ((screen_grid.origin_row + screen_row) % rows + rows) % rows;
}

// The rows go in as plain characters, without markup. The block must hold at least as many rows as
// scroll.
void gui_screen_load_rows(const char (*block)[257])
{
    fe_begin_update();
    for (int r = 0; r < scroll_rows(); r++) {
        clear_row(r);
        memcpy(screen_grid.text[r], block[r], strnlen(block[r], screen_grid.cols));
    }
    // The rows were stored from grid row 0 on, so the origin must return there for them to show in
    // order.
    screen_grid.origin_row = 0;
    fe_end_update();
    if (backend->view_rows)
        backend->view_rows(block, screen_grid.rows);
}

void gui_show_device_session(int dev)
{
    fe_session session;
    if (!devices->show_device || !devices->show_device(dev, &session) || !session.ring)
        return;
    session_ring *ring = session.ring;
    // Pretends that a full screen of lines is still below the view, so the final scroll redraws
    // every row. With 21 rows it draws from the 20th line before the newest down to the newest.
    ring->below_view = scroll_rows();
    // The windowed Session window shows a device's source or disassembly
    // view in place of its session; text mode prints the view's rows only
    // when a command asks for them.
    int view = session.view_mode ? *session.view_mode : 0;
    if ((gui_active || screen_grid.fixed_rows) && (view == 1 || view == 2)) {
        int range = 0, position = 0;
        if (devices->show_view && devices->show_view(&range, &position) && backend->session_scroll)
            backend->session_scroll(range, position);
        return;
    }
    // Equal range and position put the scroll bar at its end, next to the newest line.
    if (backend->session_scroll)
        backend->session_scroll(session_ring_size, session_ring_size);
    fe_scroll_session(session_ring_size);
}

// ---- scrolling ----

static void write_ring_line_at(const session_ring *ring, int screen_row, int slot)
{
    gui_set_cursor(screen_row, 0);
    // Mode 1 obeys the highlight codes that translate_markup left in the ring.
    gui_write_text(ring->lines[slot], 1);
}

static int ring_slot(int s)
{
    return ((s % session_ring_size) + session_ring_size) % session_ring_size;
}

// Negative n moves towards older lines, positive n towards newer ones. Each step rolls the screen
// by one row and writes the one line that comes into view.
void fe_scroll_session(int n)
{
    fe_session session;
    if (!working_session(&session))
        return;
    session_ring *ring = session.ring;
    int rows = scroll_rows();
    fe_begin_update();
    if (n < 0) {
        int m = -n;
        // The lines still in the ring above the top row. If this is negative, m becomes negative
        // too and nothing is drawn.
        int room = session_ring_size - (ring->below_view + rows);
        if (m > room)
            m = room;
        // Lines that would scroll straight out again are skipped. For 50 lines on 21 rows the view
        // jumps 29 at once and draws the last 21.
        if (m >= rows) {
            ring->below_view += m - rows;
            m = rows;
        }
        for (int i = 0; i < m; i++) {
            fe_roll_screen(-1);
            // The top row shows newest - (below_view + rows) + 1, so this is the line just above
            // it. The roll comes first, so that row 0 is the row freed for it.
            write_ring_line_at(ring, 0, ring_slot(ring->newest - (ring->below_view + rows)));
            ring->below_view++;
        }
    } else {
        // The view cannot pass the newest line.
        if (n > ring->below_view)
            n = ring->below_view;
        if (n >= rows) {
            ring->below_view -= n - rows;
            n = rows;
        }
        for (int i = 0; i < n; i++) {
            fe_roll_screen(1);
            write_ring_line_at(ring, rows - 1, ring_slot(ring->newest - ring->below_view + 1));
            ring->below_view--;
        }
    }
    fe_end_update();
}

// Only the origin moves and no text is copied. The row that wraps round keeps its old text until
// the caller overwrites it.
void fe_roll_screen(int dir)
{
    int rows = scroll_rows();
    if (dir > 0)
        screen_grid.origin_row = (screen_grid.origin_row + 1) % rows;
    else
        screen_grid.origin_row = (screen_grid.origin_row + rows - 1) % rows;
}

// ---- cursor and text ----

void gui_set_cursor(int row, int col)
{
    screen_grid.cursor_row = row;
    screen_grid.cursor_col = col;
    // Outside an update block each cursor move repaints, so callers that draw several pieces open
    // a block first.
    if (screen_grid.update_depth == 0)
        gui_screen_repaint();
}

void gui_clear_to_eol()
{
    int row = screen_grid.cursor_row;
    if (row < 0 || row >= screen_grid.rows)
        return;
    int g = grid_row_of(row);
    // Clears to the full storage width and leaves the cursor where it is; gui_write_text relies on
    // this to blank the rest of its row.
    for (int c = screen_grid.cursor_col < 0 ? 0 : screen_grid.cursor_col; c < screen_max_cols; c++) {
        screen_grid.text[g][c] = ' ';
        screen_grid.attr[g][c] = attr_normal;
    }
}

// Mode 1 obeys embedded highlight codes, mode 2 highlights the whole text, and mode 3 reads braces
// as markup. The text stays on one row, and a cursor row off the screen drops it.
void gui_write_text(const char *text, int mode)
{
    int row = screen_grid.cursor_row;
    if (row < 0 || row >= screen_grid.rows)
        return;
    int g = grid_row_of(row);
    unsigned char attr = mode == 2 ? attr_highlight : attr_normal;
    for (const char *p = text; *p; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        // The two code values are never stored as characters; modes other than 1 drop them.
        if (c == attr_normal || c == attr_highlight) {
            if (mode == 1)
                attr = c;
            continue;
        }
        // A tab or newline takes no column: it blanks the rest of the row, and the text after it
        // goes on at the same place.
        if (c == '\t' || c == '\n') {
            gui_clear_to_eol();
            continue;
        }
        if (mode == 3 && (c == '{' || c == '}')) {
            attr = c == '{' ? attr_highlight : attr_normal;
            continue;
        }
        // Mode 0 is text as typed (the command line): a "$" stays.
        if (mode != 0 && c == '$' && (p[1] == '{' || p[1] == '}'))
            c = static_cast<unsigned char>(*++p);
        if (screen_grid.cursor_col >= 0 && screen_grid.cursor_col < screen_max_cols) {
            screen_grid.text[g][screen_grid.cursor_col] = static_cast<char>(c);
            screen_grid.attr[g][screen_grid.cursor_col] = attr;
        }
        // The cursor counts on past the edge while the characters there are dropped; the end of
        // the function pulls it back to the last visible column.
        screen_grid.cursor_col++;
    }
    gui_clear_to_eol();
    if (screen_grid.cursor_col > screen_grid.cols - 1)
        screen_grid.cursor_col = screen_grid.cols - 1;
}

// Stores the character as it is, with no meaning for tabs, codes or braces. Off the grid it is
// dropped and the cursor stays.
void fe_put_char(int c)
{
    char s[2] = {static_cast<char>(c), 0};
    fe_begin_update();
    int row = screen_grid.cursor_row;
    if (row >= 0 && row < screen_grid.rows && screen_grid.cursor_col >= 0 &&
        screen_grid.cursor_col < screen_max_cols) {
        int g = grid_row_of(row);
        screen_grid.text[g][screen_grid.cursor_col] = s[0];
        screen_grid.attr[g][screen_grid.cursor_col] = attr_normal;
        screen_grid.cursor_col++;
    }
    fe_end_update();
}

void fe_write_text_at(int row, int col, const char *text, int mode)
{
    // The block stops gui_set_cursor from painting the row before its text is there.
    fe_begin_update();
    gui_set_cursor(row, col);
    gui_write_text(text, mode);
    fe_end_update();
}

const char *fe_screen_row(int r)
{
    // The result is valid until the next call, which reuses the buffer.
    static char buf[screen_max_cols + 1];
    int g = grid_row_of(r);
    memcpy(buf, screen_grid.text[g], screen_grid.cols);
    buf[screen_grid.cols] = 0;
    return buf;
}

unsigned char fe_screen_attr(int r, int c) { return screen_grid.attr[grid_row_of(r)][c]; }

// ---- prompt, error and help lines ----

void gui_show_prompt()
{
    if (backend->show_prompt)
        backend->show_prompt(gui_prompt_text);
}

void gui_show_error_line(const char *text)
{
    // No text means clear: the stored error and the line shown are both emptied.
    if (!text || !*text) {
        gui_last_error[0] = 0;
        if (backend->show_error_line)
            backend->show_error_line("");
        return;
    }
    text_copy_cut(gui_last_error, 90, text);
    // Without an error line the text takes the full error path, which also prints it to the
    // session.
    if (backend->show_error_line)
        backend->show_error_line(text);
    else
        gui_report_error(text);
}

void gui_show_help_line(const char *text)
{
    // Unlike the error line, an empty text leaves the last help text standing.
    if (!text || !*text)
        return;
    text_copy_cut(gui_help_text, sizeof gui_help_text, text);
    if (backend->show_help_line)
        backend->show_help_line(text);
}

// ---- input services ----

int gui_read_key() { return backend->read_key ? backend->read_key() : 1; }

void gui_wait_any_key()
{
    if (backend->wait_any_key)
        backend->wait_any_key();
}

char gui_ask_append_overwrite()
{
    if (!backend->message_box)
        return 'c';
    switch (backend->message_box("A file with that name currently exists",
                                 fe_box_append_overwrite_cancel)) {
    case fe_answer_ok:
        return 'a';
    case fe_answer_no:
        return 'o';
    // Any other answer counts as cancel, as does having no message box.
    default:
        return 'c';
    }
}

int gui_ask_key(const char *question, const char *choices, const char *keys)
{
    // This comes before the macro check, so nothing has been printed when the caller gets
    // fe_ask_on_screen.
    if (!backend->ask_key)
        return fe_ask_on_screen;
    // The session's answers are typed lines: a command file never takes
    // the lines that follow it as its answer, it has none.
    if (macro_depth()) {
        gui_print_line(question);
        gui_print_line(choices);
        return -1;
    }
    return backend->ask_key(question, choices, keys);
}

int gui_input_dialog(char *buf, size_t bufsize, int prompt_len)
{
    // The dialog is the user's even inside a macro file.
    int *depth = devices->macro_depth;
    int saved_depth = depth ? *depth : 0;
    // While the dialog is open the depth reads 0, so errors and paging behave as outside a macro;
    // the saved value is put back afterwards.
    if (depth)
        *depth = 0;
    int r = backend->input_dialog ? backend->input_dialog(buf, bufsize, prompt_len) : 27;
    if (depth)
        *depth = saved_depth;
    // Only 13 counts as accepted; every other result becomes 27, also the result of having no
    // dialog.
    return r == 13 ? 13 : 27;
}

void gui_get_working_dir()
{
    size_t size = 0;
    char *dir = devices->working_dir ? devices->working_dir(&size) : nullptr;
    // Two bytes are the least that hold the "." fallback and its terminator.
    if (!dir || size < 2)
        return;
    if (backend->get_working_dir) {
        backend->get_working_dir(dir, size);
    } else if (!getcwd(dir, size)) {
        strcpy(dir, ".");
    }
}

// ---- allocation ----

void *gui_dsp_alloc(size_t size, int zero)
{
    // A request for 0 bytes asks for 1, because malloc may answer 0 with null, and null must mean
    // failure here.
    void *p = zero ? calloc(1, size ? size : 1) : malloc(size ? size : 1);
    // The failure is reported but null is still returned, so the caller must test for it.
    if (!p)
        gui_report_error("Insufficient memory: dsp_alloc");
    return p;
}

void gui_dsp_free(void *p) { free(p); }

void *gui_dsp_realloc(void *p, size_t size)
{
    // On failure the old block is untouched and still the caller's, so the old pointer must be
    // kept until the result is known.
    void *q = realloc(p, size ? size : 1);
    if (!q)
        gui_report_error("Error allocating memory");
    return q;
}
