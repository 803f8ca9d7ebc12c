// The Session window and its command row `wsession` (see gui_session.h).
//
//   +----------------------------------------------+--+
//   | Session_Text: the display copy of the grid,  |Se|
//   | `rows` lines of `cols` characters, inset by  |ss|
//   | 2 pixels; runs of attribute 15 in red        |io|
//   |                                              |n_|
//   +----------------------------------------------+--+
//                                   Session_Scroll: 0..100
#include "gui/gui_session.h"

#include <algorithm>
#include <cstring>

#include "commands/cmd_rows_util.h"
#include "commands/dbg_info.h"
#include "commands/src_view.h"
#include "fe/fe_output.h"
#include "gui/fe_windowed.h"
#include "gui/gui_registry.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_table.h"
#include "kernel/device.h"
#include "platform/kit/kit_draw.h"
#include "platform/kit/kit_font.h"
#include "platform/kit/kit_loop.h"

namespace {

// Runs the single Session window, whose canvas paints from a private copy of the shared text grid,
// never from the grid itself. Repaints of the grid arrive in gui_session_screen_changed, which
// refills the copy and asks for a redraw. Size changes go the other way: the notification posts an
// event, and that event lays the grid out again from the canvas size. The scroll bar moves either
// the session ring or the source view, depending on the device's view mode. All of this shares
// `ss`, where a null `window` means closed and two flags hold drawing back until a layout is
// complete.
struct session_state {
    kit_window *window = nullptr;   // open while not null
    bool relayout_pending = false;
    bool laid_out = false;          // a layout made the drawing state
    int char_w = 6, line_h = 12;
    kit_colour highlight = kit_red;
    // The display copy: screen row r of the grid as row r.
    char text[screen_max_rows][screen_max_cols + 1];
    unsigned char attr[screen_max_rows][screen_max_cols];
    int rows = 0, cols = 0;
    kit_event relayout_event;
};

session_state ss;

kit_font session_font()
{
    kit_font f;
    kit_font_from_spec(session_font_spec, &f);
    return f;
}

kit_item *session_canvas() { return kit_try_find(ss.window, "Session_Text"); }
kit_item *session_bar() { return kit_try_find(ss.window, "Session_Scroll"); }

bool source_view() { return cur_dev_debug && (cur_dev_debug->view_mode == 1 || cur_dev_debug->view_mode == 2); }

// The view's line count (0 raised to 1) and first line.
void view_extent(int *count, int *first)
{
    dbg_info *v = src_view_info();
    // The raised count is written back to the view itself, not just returned, so other readers of
    // it see 1 as well.
    if (v && v->view_extent == 0)
        v->view_extent = 1;
    *count = v ? int(std::min<uint32_t>(v->view_extent, 0x7fffffff)) : 1;
    *first = v ? int(std::min<uint32_t>(v->view_top, 0x7fffffff)) : 0;
}

void session_draw(kit_item *canvas, kit_gc *gc)
{
    // Until the posted relayout has run, the rows, columns and character size may belong to the
    // old window size.
    if (ss.relayout_pending || !ss.laid_out)
        return;
    kit_gc_save(gc);
    kit_gc_set_font(gc, session_font());
    kit_colour fg = kit_canvas_fg(canvas), bg = kit_canvas_bg(canvas);
    for (int r = 0; r < ss.rows; r++) {
        int c = 0;
        while (c < ss.cols) {
            int end = c;
            // One fill and one text call serve a whole run of equal attributes. Five normal
            // characters followed by three highlighted ones make two runs, the second starting at
            // x = 2 + 5 * 6 = 32 in a 6-pixel font.
            while (end < ss.cols && ss.attr[r][end] == ss.attr[r][c])
                end++;
            int x = 2 + c * ss.char_w, y = 2 + r * ss.line_h;
            kit_gc_fill(gc, {x, y, (end - c) * ss.char_w, ss.line_h}, bg);
            kit_gc_text(gc, x, y, std::string(ss.text[r] + c, size_t(end - c)),
                        ss.attr[r][c] == attr_highlight ? ss.highlight : fg);
            c = end;
        }
    }
    kit_gc_restore(gc);
}

int session_relayout(kit_event *)
{
    if (!ss.window)
        return 1;
    // The cursor and the last three rows of the grid's storage are kept aside, because the layout
    // resets the grid and the device's session is then shown anew; both are put back afterwards.
    int row = screen_grid.cursor_row, col = screen_grid.cursor_col, rows = screen_grid.rows;
    char keep_text[3][screen_max_cols + 1];
    unsigned char keep_attr[3][screen_max_cols];
    memcpy(keep_text, screen_grid.text[screen_max_rows - 3], sizeof keep_text);
    memcpy(keep_attr, screen_grid.attr[screen_max_rows - 3], sizeof keep_attr);
    gui_session_layout(ss.window, 1);
    gui_show_device_session(cur_dev_num);
    memcpy(screen_grid.text[screen_max_rows - 3], keep_text, sizeof keep_text);
    memcpy(screen_grid.attr[screen_max_rows - 3], keep_attr, sizeof keep_attr);
    // The cursor keeps its distance from the bottom: on row 20 of 21 it moves to row 24 when the
    // grid grows to 25 rows.
    screen_grid.cursor_row = row + (screen_grid.rows - rows);
    screen_grid.cursor_col = std::min(col, screen_grid.cols - 1);
    // Cleared only now, so repaints during the steps above update the copy without asking for a
    // redraw; the single redraw follows.
    ss.relayout_pending = false;
    kit_item_redraw(session_canvas());
    return 1;
}

void post_relayout(long sec, long nsec)
{
    ss.relayout_event.callback = session_relayout;
    ss.relayout_event.target = ss.window;
    kit_post(&ss.relayout_event, sec, nsec);
}

int session_notify(kit_window *w, const kit_note *note)
{
    if (note->kind == kit_note_close_request) {
        gui_session_close(w);
        return 1;
    }
    if (note->kind == kit_note_resized) {
        // Set before the event is posted, so nothing is painted between the size change and the
        // relayout.
        ss.relayout_pending = true;
        post_relayout(0, 1);
    }
    return 0;
}

int session_scrolled(kit_item *bar, const kit_note *)
{
    int p = kit_scroll_value(bar);
    if (source_view()) {
        screen_grid.update_depth = 0;
        int count, first;
        view_extent(&count, &first);
        src_show_current_line(p - first);
        return 1;
    }
    fe_begin_update();
    // A move by the whole ring brings the view to a known end, so the next move can count from
    // there: the bar at its maximum gives 0, and ten below it gives -10.
    fe_scroll_session(session_ring_size);
    screen_grid.update_depth = 0;
    fe_scroll_session(p - session_ring_size);
    return 1;
}

} // namespace

// The window always shows the current device, so its title follows it.
static void set_session_title(kit_window *w)
{
    char title[32];
    snprintf(title, sizeof title, "Dv%02d Session", cur_dev_num);
    if (w && w->title != title)
        kit_window_set_title(w, title);
}

kit_window *gui_session_window() { return ss.window; }

void gui_open_session_window()
{
    if (ss.window) {
        kit_window_raise(ss.window);
        kit_item_focus(session_canvas());
        return;
    }
    kit_window *w = kit_load("Session");
    if (!w)
        return;
    // Must be set before the layout below, since the canvas lookup and the redraw after a repaint
    // both go through it.
    ss.window = w;
    // Owned by the window from here on; gui_session_close frees it.
    auto *rec = new gui_window_rec;
    rec->kind = win_session;
    rec->device = -1;
    rec->number = 0;
    rec->main_item = kit_find(w, "Session_Text");
    rec->set_busy = gui_session_set_busy;
    rec->refresh = gui_session_refresh;
    rec->close = gui_session_close;
    gui_attach_window(w, rec);
    gui_apply_default_font(rec);
    kit_canvas_set_draw(rec->main_item, session_draw);
    kit_window_set_handler(w, session_notify);
    set_session_title(w);
    kit_item *bar = kit_find(w, "Session_Scroll");
    kit_item_set_handler(bar, session_scrolled);
    kit_scroll_set(bar, 0, session_ring_size, session_ring_size, 0);
    gui_show_device_session(cur_dev_num);
    gui_session_layout(w, 1);
    kit_font f = session_font();
    int bar_w = bar ? bar->rect.w : 0;
    // Computed from the font really loaded, which may differ from the 6 by 12 pixels the layout
    // table assumes.
    kit_window_set_rect(w, {w->rect.x, w->rect.y, 81 * kit_font_char_width(f) + bar_w, 22 * kit_font_line_height(f)});
    gui_main_view_add_window(w);
    // A second layout follows a second later. The pending flag stays clear, so the window can
    // paint in the meantime.
    post_relayout(1, 0);
    kit_window_show(w);
}

void gui_close_session_window()
{
    if (!ss.window) {
        gui_report_error("Window not found");
        return;
    }
    gui_session_close(ss.window);
}

void gui_session_close(kit_window *w)
{
    if (!w || w != ss.window)
        return;
    gui_main_view_remove_window(w);
    ss.laid_out = false;
    gui_free_window_record(gui_window_record(w));
    ss.window = nullptr;
    ss.relayout_pending = false;
    // The posted event has this window as its target, so it must be withdrawn before the window is
    // destroyed.
    kit_cancel(&ss.relayout_event);
    kit_window_destroy(w);
    gui_forget_page_notice();
}

void gui_session_set_busy(kit_window *w, int busy) { kit_window_set_busy(w, busy != 0); }

void gui_session_refresh(kit_window *w, int relayout)
{
    (void)relayout;
    set_session_title(w);
    kit_item *bar = kit_try_find(w, "Session_Scroll");
    if (source_view()) {
        int count, first;
        view_extent(&count, &first);
        kit_scroll_set(bar, 0, count, first, 0);
    } else {
        kit_scroll_set(bar, 0, session_ring_size, session_ring_size, screen_grid.rows);
    }
    fe_end_update();
}

void gui_session_layout(kit_window *w, int set_font)
{
    // Stays false when the canvas is missing, which keeps session_draw from painting.
    ss.laid_out = false;
    kit_item *canvas = kit_find(w, "Session_Text");
    if (!canvas)
        return;
    kit_font f = session_font();
    if (set_font)
        kit_item_set_font(canvas, f);
    ss.char_w = std::max(1, kit_font_char_width(f));
    ss.line_h = std::max(1, kit_font_line_height(f));
    // The 4 pixels are the inset of 2 on both sides. A canvas of 486 by 264 leaves 482 / 6 = 80
    // columns and 260 / 12 = 21 rows.
    int width = std::max(0, canvas->rect.w - 4), height = std::max(0, canvas->rect.h - 4);
    int cols = std::min(screen_max_cols, width / ss.char_w);
    int rows = std::min(screen_max_rows, height / ss.line_h);
    kit_item *bar = kit_try_find(w, "Session_Scroll");
    if (bar) {
        kit_scroll_set(bar, bar->min, bar->max, bar->value, rows);
        kit_scroll_set_steps(bar, 1, std::max(1, rows));
    }
    fe_begin_update();
    // The reset is given only sizes, so the cursor is carried over it by hand.
    int row = screen_grid.cursor_row, col = screen_grid.cursor_col;
    gui_screen_reset(rows, cols, rows);
    screen_grid.cursor_row = row;
    screen_grid.cursor_col = col;
    ss.highlight = kit_red;
    ss.laid_out = true;
    gui_screen_repaint();
}

void gui_session_screen_changed(const screen_grid_t *grid)
{
    ss.rows = grid->rows;
    ss.cols = grid->cols;
    for (int r = 0; r < grid->rows; r++) {
        // The grid is a ring of rows: with 21 rows and origin 5, screen row 18 comes from grid row
        // 23 % 21 = 2.
        int g = (grid->origin_row + r) % grid->rows;
        memcpy(ss.text[r], grid->text[g], size_t(grid->cols));
        ss.text[r][grid->cols] = 0;
        memcpy(ss.attr[r], grid->attr[g], size_t(grid->cols));
    }
    // The copy above is refreshed even with no window open; only the redraw depends on one.
    if (ss.window && !ss.relayout_pending)
        kit_item_redraw(session_canvas());
}

void gui_session_set_scroll(int range, int position)
{
    kit_item *bar = session_bar();
    if (bar)
        kit_scroll_set(bar, 0, std::max(1, range), position, bar->page);
}

const char *gui_session_display_row(int r) { return r >= 0 && r < ss.rows ? ss.text[r] : ""; }

unsigned char gui_session_display_attr(int r, int c)
{
    return r >= 0 && r < ss.rows && c >= 0 && c < ss.cols ? ss.attr[r][c] : attr_normal;
}

// ---- the wsession command ----

namespace {

int cmd_wsession_run(const char *)
{
    if (gui_active)
        gui_open_session_window();
    return 0;
}

int cmd_wsession_run_off(const char *)
{
    if (gui_active)
        gui_close_session_window();
    return 0;
}

// The parser picks by position: 0 opens, 1 closes.
const cmd_action wsession_actions[] = {
    {.run = cmd_wsession_run, .flags = 0},
    {.run = cmd_wsession_run_off, .flags = 0},
};

// Returns nullptr when the words are neither the bare command nor `off` alone.
const cmd_action *cmd_wsession_parse()
{
    if (cmd_expect_end(2))
        return &wsession_actions[0];
    return cmd_words_end(2, "off") ? &wsession_actions[1] : nullptr;
}

constexpr const char *wsession_syntax[] = {"{WSE}SSION [{OFF}]", nullptr};
constexpr const char *wsession_help[] = {
    "  {----------- WSESSION: Session Window -----------}",
    "",
    "  {WSE}SSION [{OFF}]",
    "",
    "  {wsession}",
    "  Open a session window.",
    "",
    "  {wsession off}",
    "  Close the session window.",
    "",
    nullptr,
};

} // namespace

const cmd_row cmd_row_wsession = {.name = "wsession", .abbrev = "wse", .topic = "wsession", .syntax = wsession_syntax, .help = wsession_help, .parse = cmd_wsession_parse, .dev_list_mode = 0, .while_running = 1};
