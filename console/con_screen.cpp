// tbdebugcon's full screen (see con_screen.h).  The grid of the front end
// holds what the screen shows; every repaint writes all of it to the
// terminal in one write, so nothing is drawn per character.
#include "console/con_screen.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

#include "fe/fe_output.h"
#include "hwtarget/hw_dispatch.h"
#include "hwtarget/hw_kernel.h"
#include "kernel/device.h"
#include "platform/term_screen.h"

int (*con_poll_hook)();

namespace {

constexpr int bottom_rows = 3; // prompt, status and hint rows

int term_cols = 80, term_rows = 24;
bool poll_guard;        // a service pass is under way: keys are read without one
std::string paint_buf;  // kept between repaints: no allocation once grown

// A byte of the grid as the terminal shows it: controls as blanks, the
// upper half as Latin-1 in UTF-8.
void put_cell(std::string *out, unsigned char c)
{
    if (c < 0x20 || c == 0x7f) {
        out->push_back(' ');
    } else if (c < 0x80) {
        out->push_back(char(c));
    } else if (c < 0xa0) {
        out->push_back('?');
    } else {
        out->push_back(char(0xc0 | (c >> 6)));
        out->push_back(char(0x80 | (c & 0x3f)));
    }
}

void append_move(std::string *out, int row, int col)
{
    char buf[24];
    int n = snprintf(buf, sizeof buf, "\x1b[%d;%dH", row + 1, col + 1);
    out->append(buf, size_t(n));
}

// The session view of the current device again, after the screen changed
// its size or came back from a shell.
void redraw_session()
{
    if (cur_dev_debug && cur_dev_debug == dev_debugs[cur_dev_num])
        con_show_device_session(cur_dev_num);
}

void resized()
{
    int w, h;
    term_size(&w, &h);
    con_size_console(w, h);
    fe_begin_update();
    redraw_session();
    fe_end_update();
    con_screen_repaint();
}

// A session line while the screen is given back (around a shell command)
// goes to the terminal as plain text.
void con_session_line(const char *text, int raw)
{
    if (term_active())
        return;
    std::string line;
    for (const char *p = text; *p; p++) {
        if (!raw && *p == '$' && (p[1] == '{' || p[1] == '}'))
            line.push_back(*++p);
        else if (raw || (*p != '{' && *p != '}'))
            line.push_back(*p);
    }
    line.push_back('\n');
    fflush(stdout);
    term_write(line.data(), line.size());
}

void con_repaint_hook(const screen_grid_t *)
{
    if (!term_active())
        return;
    con_paint_rows(&paint_buf, term_cols, term_rows);
    term_write(paint_buf.data(), paint_buf.size());
}

// "More" on the status row; any key goes on, a break (key 3) stops.
int con_page_notice(const char *)
{
    fe_write_text_at(screen_grid.session_rows + 1, 0, con_more_prompt, 3);
    gui_screen_repaint();
    // A break typed while the lines came out answers at once.
    int key = user_break_flag ? int(term_key_break) : con_read_key();
    if (key == term_key_break)
        user_break_flag = 1;
    fe_write_text_at(screen_grid.session_rows + 1, 0, "", 3);
    return key == term_key_break ? 0 : 1;
}

const fe_backend con_backend = {
    .name = "console",
    .session_line = con_session_line,
    .repaint = con_repaint_hook,
    .read_key = con_read_key,
    .page_notice = con_page_notice,
    .screen_start = con_screen_start,
    .screen_stop = con_screen_stop,
    .wait_any_key = con_wait_any_key,
};

} // namespace

bool con_screen_wanted() { return term_is_terminal(); }

bool con_screen_install()
{
    if (!term_is_terminal())
        return false;
    fe_install_backend(&con_backend);
    screen_grid.fixed_rows = bottom_rows;
    fe_keys_interactive = 1;
    return true;
}

// ---- taking over and giving back the terminal ----

void con_screen_start()
{
    if (!term_start(con_title, con_ctrl_handler))
        return;
    int w, h;
    term_size(&w, &h);
    con_size_console(w, h);
    con_screen_clear();
}

void con_screen_stop()
{
    if (!term_active())
        return;
    con_screen_clear();
    term_stop();
}

void con_size_console(int width, int height)
{
    term_cols = width;
    term_rows = height;
    int cols = width > con_max_cols ? con_max_cols : width < con_min_cols ? con_min_cols : width;
    int rows = height > con_max_rows ? con_max_rows : height < con_min_rows ? con_min_rows : height;
    int old_session = screen_grid.session_rows;
    screen_grid.rows = rows;
    screen_grid.cols = cols;
    screen_grid.session_rows = rows - bottom_rows;
    screen_grid.fixed_rows = bottom_rows;
    screen_grid.origin_row = 0;
    // The session rows are drawn again from the ring; the bottom rows keep
    // their grid rows whatever the size.
    for (int r = 0; r < screen_max_rows - bottom_rows; r++) {
        memset(screen_grid.text[r], ' ', screen_max_cols);
        screen_grid.text[r][screen_max_cols] = 0;
        memset(screen_grid.attr[r], attr_normal, screen_max_cols);
    }
    if (screen_grid.cursor_row >= old_session)
        screen_grid.cursor_row += screen_grid.session_rows - old_session;
    if (screen_grid.cursor_row >= rows)
        screen_grid.cursor_row = rows - 1;
    if (screen_grid.cursor_row < 0)
        screen_grid.cursor_row = 0;
    if (screen_grid.cursor_col >= cols)
        screen_grid.cursor_col = cols - 1;
}

void con_screen_clear()
{
    for (int r = 0; r < screen_max_rows; r++) {
        memset(screen_grid.text[r], ' ', screen_max_cols);
        screen_grid.text[r][screen_max_cols] = 0;
        memset(screen_grid.attr[r], attr_normal, screen_max_cols);
    }
    screen_grid.cursor_row = screen_grid.cursor_col = 0;
    screen_grid.origin_row = 0;
    screen_grid.update_depth = 0;
    if (term_active()) {
        static const char clear[] = "\x1b[0m\x1b[H\x1b[2J";
        term_write(clear, sizeof clear - 1);
    }
}

// ---- the output services ----

void con_show_device_session(int dev) { gui_show_device_session(dev); }
void con_print_line(const char *text, int no_log) { gui_print_line(text, no_log); }
void con_echo_line(const char *text, int no_log) { gui_echo_line(text, no_log); }
int con_print_line_ex(const char *text, int no_log, int raw) { return gui_print_line_ex(text, no_log, raw); }
void con_set_cursor(int row, int column) { gui_set_cursor(row, column); }
void con_clear_to_eol() { gui_clear_to_eol(); }
void con_write_text(const char *text, int mode) { gui_write_text(text, mode); }
void con_screen_repaint() { gui_screen_repaint(); }
void con_screen_load_rows(const char (*rows)[257]) { gui_screen_load_rows(rows); }
char con_ask_append_overwrite() { return 'c'; }

void con_paint_rows(std::string *out, int tcols, int trows)
{
    const screen_grid_t &g = screen_grid;
    int rows = g.rows < trows ? g.rows : trows;
    int cols = g.cols < tcols ? g.cols : tcols;
    out->clear();
    out->reserve(size_t(rows) * size_t(cols) * 2 + 64);
    out->append("\x1b[?25l\x1b[H\x1b[0m");
    for (int r = 0; r < rows; r++) {
        if (r > 0)
            append_move(out, r, 0);
        bool high = false;
        const char *text = fe_screen_row(r);
        for (int c = 0; c < cols; c++) {
            bool h = fe_screen_attr(r, c) == attr_highlight;
            if (h != high) {
                out->append(h ? "\x1b[7m" : "\x1b[0m");
                high = h;
            }
            put_cell(out, static_cast<unsigned char>(text[c]));
        }
        if (high)
            out->append("\x1b[0m");
        if (cols < tcols)
            out->append("\x1b[K");
    }
    if (rows < trows) {
        append_move(out, rows, 0);
        out->append("\x1b[J");
    }
    int cr = g.cursor_row < 0 ? 0 : g.cursor_row >= rows ? rows - 1 : g.cursor_row;
    int cc = g.cursor_col < 0 ? 0 : g.cursor_col >= cols ? cols - 1 : g.cursor_col;
    append_move(out, cr, cc);
    out->append("\x1b[?25h");
}

// ---- keys ----

void con_ctrl_handler(int sig)
{
    if (sig != SIGINT && sig != SIGQUIT)
        return;
    if (user_break_asked) {
        // The second break before the first was served ends the program,
        // the screen given back first.
        term_stop();
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    user_break_asked = 1;
    user_break_flag = 1;
}

bool con_any_device_running()
{
    for (int d = 0; d < dev_max; d++)
        if (dev_debugs[d] && dev_debugs[d]->running)
            return true;
    return false;
}

int con_read_key()
{
    int key = term_key_none;
    if (con_poll_hook && !poll_guard && con_any_device_running()) {
        // Running devices are served between looks at the keyboard; the
        // look waits a little, so the loop never spins.
        poll_guard = true;
        bool served_any = false;
        for (;;) {
            int served = con_poll_hook();
            term_wait_result w = term_read_key(served > 0 ? con_poll_interval_ms : 0, &key);
            if (w == term_wait_key)
                break;
            key = term_key_none;
            if (w == term_wait_resized)
                resized();
            if (w == term_wait_closed) {
                fe_keys_interactive = 0; // Escapes until the editor gives up
                key = term_key_escape;
                break;
            }
            if (served <= 0)
                break;
            served_any = true;
        }
        poll_guard = false;
        // The devices stopped: no key, so that the caller shows its prompt.
        // Nothing was served at all (no stop service, failed polls): wait
        // for a key below rather than ask again at once.
        if (key != term_key_none || served_any)
            return key;
    }
    for (;;) {
        term_wait_result w = term_read_key(-1, &key);
        switch (w) {
        case term_wait_key:
            return key;
        case term_wait_resized:
            resized();
            break;
        case term_wait_signal:
            if (user_break_flag)
                return term_key_break;
            break;
        case term_wait_closed:
            fe_keys_interactive = 0; // Escapes until the editor gives up
            return term_key_escape;
        case term_wait_timeout:
            break;
        }
    }
}

void con_wait_any_key()
{
    if (!term_active()) {
        term_wait_byte();
        return;
    }
    int key;
    while (term_read_key(-1, &key) == term_wait_resized)
        resized();
}
