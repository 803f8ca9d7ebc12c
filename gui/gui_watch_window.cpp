// The Watch window (see gui_watch_window.h).
//
//   +-- Dv00 Watch Win1 -----------------------------+
//   | Ruler                                          |
//   | #1 |   | r0     | $000000                      |
//   | #2 | d | x:$100 | 00000                        |
//   | #3 |   | {pt}   | {x = 1,                      |   a C value over
//   |    |   |        |  y = 2}                      |   several rows
//   |    |   |        |                              |   <- entry row
//   +------------------------------------------------+
//
// The items live in the window (a list behind a head record on the
// grid's model data), not in the device's `watch` list.  Every handler
// works with the window's own device current and makes the previous one
// current again.
#include "gui/gui_watch_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cdb/cdb_util.h"
#include "commands/watch_cmd.h"
#include "fe/fe_output.h"
#include "gui/gui_exec.h"
#include "gui/gui_grid_window.h"
#include "gui/gui_incell.h"
#include "gui/gui_registry.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/display_state.h"
#include "kernel/value_text.h"
#include "platform/kit/kit_cells.h"
#include "platform/kit/kit_font.h"

namespace {

// Shows a list of watched items in a grid and keeps rows and items in step. Commands enter through
// gui_watch_open and gui_watch_off, which find or create a window, change the list in the
// watch_view on its grid and have refresh_here write the cells again. Text edits, value edits and
// double clicks are turned into command lines, while a radix letter is set directly on the item.
// The cells carry state too: an item is found again from the "#N" text of its row. Registers are
// read from the current device, so the window's device must be current before refresh_here runs.
enum watch_column { col_number = 0, col_radix = 1, col_text = 2, col_value = 3, watch_columns = 4 };
// Indexed by an item's radix, 0 to 4, so 3 shows h and 4 shows u; the table in set_radix has to
// give the same numbers.
constexpr char radix_letters[] = "bdfhu";

struct watch_view {
    // The head record of the list: the first real item is items.next, and the dbg_watch calls take
    // the head's address.
    watch_list items = {};
    bool removing = false;   // a removal by double click is running
};

void gui_watch_edit_begin(kit_item *list, int row, int col);

const incell_class watch_class = {.name = "watchincell", .edit_begin = gui_watch_edit_begin, .draw_cell = nullptr};

watch_view *view_of(const kit_item *list) { return list ? static_cast<watch_view *>(kit_cells_model_data(list)) : nullptr; }

// Grows the grid when the row lies past its end: with 2 rows, writing row 4 inserts 3. Text
// already in place is not set again.
void set_if_changed(kit_item *list, int row, int col, const std::string &text)
{
    if (row >= kit_cells_rows(list))
        kit_cells_insert_rows(list, kit_cells_rows(list), row - kit_cells_rows(list) + 1);
    if (kit_cells_text(list, row, col) != text)
        kit_cells_set_text(list, row, col, text);
}

// "#N" of a row's number cell; 0 when it holds none.
int row_number(const kit_item *list, int row)
{
    // The " " of a continuation row and the "" of the entry row both give 0, which callers take as
    // no item.
    std::string text = kit_cells_text(list, row, col_number);
    if (text.size() < 2 || text[0] != '#')
        return 0;
    return atoi(text.c_str() + 1);
}

// A register in binary: "%" and four digits for each hexadecimal digit
// of its width, the words most significant first.
std::string register_binary(const char *hex)
{
    std::string out = "%";
    for (const char *p = hex; *p; p++) {
        int digit = *p >= '0' && *p <= '9' ? *p - '0' : *p >= 'a' && *p <= 'f' ? *p - 'a' + 10 : *p >= 'A' && *p <= 'F' ? *p - 'A' + 10 : -1;
        // Characters that are not hexadecimal digits are skipped, so "$3a" gives "%00111010": 3 is
        // 0011 and a is 1010.
        if (digit < 0)
            continue;
        for (int b = 3; b >= 0; b--)
            out += char('0' + ((digit >> b) & 1));
    }
    return out;
}

// The value of a register item; false when it cannot be read.
bool register_value(const watch_entry *e, std::string *out)
{
    int group = 0, reg = 0;
    char text[160];
    if (!dev_reg_find(cur_dev_num, e->text, &group, &reg)) {
        gui_report_error("Error reading register");
        return false;
    }
    // Radix 0 fetches hexadecimal text, which register_binary then expands. A negative radix
    // fetches hexadecimal too, but keeps it as it is.
    if (!dbg_fmt_reg(group, reg, e->radix <= 0 ? fmt_hex : e->radix, text, sizeof text))
        return false;
    if (e->radix == 0)
        *out = register_binary(text);
    else
        *out = text[0] == ' ' ? text + 1 : text;
    return true;
}

// Writes an item from `row`; returns the row after it, or -1 when the
// refresh ends here (a register that cannot be read).
int write_item(kit_item *list, watch_entry *e, int row)
{
    char number[16];
    snprintf(number, sizeof number, "#%d", e->number);
    set_if_changed(list, row, col_number, number);
    set_if_changed(list, row, col_radix, e->radix >= 0 && e->radix <= 4 ? std::string(1, radix_letters[e->radix]) : " ");
    set_if_changed(list, row, col_text, e->text);
    std::vector<std::string> values;
    if (e->kind == watch_register) {
        std::string value;
        if (!register_value(e, &value)) {
            // The old value is cleared, or it would still stand beside a register that could not
            // be read.
            set_if_changed(list, row, col_value, "");
            return -1;
        }
        values.push_back(value);
    } else if (e->kind == watch_c_expr) {
        values = gui_watch_split_value(cmd_watch_c_value(e), std::max(8, screen_grid.cols));
    } else {
        char text[512];
        cmd_watch_format_value(e, text, sizeof text);
        values.push_back(text);
        if (e->kind == watch_float)
            e->kind = watch_asm_expr;
    }
    for (size_t i = 0; i < values.size(); i++, row++) {
        // Rows after an item's first get a single blank in the number, radix and text cells. The
        // blank marks a continuation, which row_item climbs over; the entry row holds "" instead.
        if (i > 0)
            for (int c = col_number; c < col_value; c++)
                set_if_changed(list, row, c, " ");
        set_if_changed(list, row, col_value, values[i]);
        kit_cells_redraw_cell(list, row, col_value);
    }
    return row;
}

void refresh_here(kit_window *w, int relayout)
{
    kit_item *list = gui_grid_of(w);
    watch_view *v = view_of(list);
    if (!v)
        return;
    if (relayout)
        kit_cells_set_row_height(list, kit_font_line_height(kit_item_font(list)));
    // The earlier setting is put back at the end rather than cleared, so a caller that was already
    // quiet stays quiet. An unreadable register ends the loop instead of returning, so the restore
    // is still reached.
    int was_quiet = cdb_quiet;
    cdb_set_quiet(1);
    int row = 0;
    bool cut = false;
    for (watch_entry *e = v->items.next; e && !cut; e = e->next) {
        int next = write_item(list, e, row);
        cut = next < 0;
        // After a cut the failed item's row is kept, hence row + 1. Without one, items of 1, 1 and
        // 2 rows leave row at 4, the index of the entry row.
        row = cut ? row + 1 : next;
    }
    if (kit_cells_rows(list) > row)
        kit_cells_delete_rows(list, row, kit_cells_rows(list) - row);
    // The entry row for a new item, unless a register that could not be
    // read ended the list at its row.
    if (!cut)
        for (int c = 0; c < kit_cells_cols(list); c++)
            set_if_changed(list, row, c, "");
    cdb_set_quiet(was_quiet);
}

// Decides whether a cell may be edited before the field opens. The last row takes text only; other
// rows take radix and text unless they are continuations, and a value only if a `change` line for
// it is accepted. The number column is refused.
void gui_watch_edit_begin(kit_item *list, int row, int col)
{
    gui_window_rec *rec = gui_window_record(list->window);
    bool entry = row == kit_cells_rows(list) - 1;
    bool ok = false;
    if (entry)
        ok = col == col_text;
    else if (col == col_radix || col == col_text)
        ok = kit_cells_text(list, row, col_number) != " ";
    else if (col == col_value && rec) {
        gui_device_scope scope(rec->device);
        std::string line = "change " + kit_cells_text(list, row, col_text) + " " + kit_cells_text(list, row, col_value);
        // A trial with the value now shown, such as `change r0 $000000`: it must fit the command
        // length and get through cmd_dispatch with the window's device current.
        ok = scope.ok && line.size() < size_t(cmd_text_max) && cmd_dispatch(line.c_str());
    }
    if (!ok) {
        kit_cells_select(list, row, col, false);
        incell_set_editing(list, 0);
        return;
    }
    incell_edit_begin(list, row, col);
}

// The item whose first row is `row` (continuation rows count as theirs).
watch_entry *row_item(kit_item *list, int row)
{
    watch_view *v = view_of(list);
    // For the second row of item 3 the cell holds " ", so the search moves up to "#3". The entry
    // row's "" stops it at once, and the result is null.
    while (row > 0 && kit_cells_text(list, row, col_number) == " ")
        row--;
    int number = row_number(list, row);
    return v && number ? dbg_watch_find(&v->items, number) : nullptr;
}

// Matches one lower-case letter exactly; a single blank means hexadecimal, as h does. Other text,
// or a row without an item, changes nothing and returns false, and the caller then does not end
// the edit.
bool set_radix(kit_item *list, int row, const std::string &typed)
{
    static constexpr struct {
        const char *text;
        int radix;
    } radixes[] = {
        {.text = "b", .radix = 0}, {.text = "d", .radix = 1}, {.text = "f", .radix = 2},
        {.text = "u", .radix = 4}, {.text = "h", .radix = 3}, {.text = " ", .radix = 3},
    };
    watch_entry *e = row_item(list, row);
    for (const auto &r : radixes)
        if (e && typed == r.text) {
            e->radix = r.radix;
            return true;
        }
    return false;
}

// Acts on Enter and returns 0 for other notes. A radix changes the item directly, while a value or
// a text runs a command line; `ran` therefore stays false for a radix and the selection does not
// move.
int gui_watch_edit_done(kit_item *field, const kit_note *note)
{
    if (note->kind != kit_note_enter)
        return 0;
    kit_item *list = field->parent;
    kit_window *w = list->window;
    gui_window_rec *rec = gui_window_record(w);
    incell_state *st = incell_of(list);
    if (!rec || !st || st->edit_column < col_radix || st->edit_row < 0)
        return 1;
    int row = st->edit_row, col = st->edit_column;
    std::string typed = kit_text(field);
    bool ran = false;
    {
        gui_device_scope scope(rec->device);
        if (!scope.ok)
            return 1;
        if (col == col_radix) {
            if (set_radix(list, row, typed)) {
                incell_set_editing(list, 0);
                refresh_here(w, 0);
            }
        } else if (col == col_value) {
            ran = gui_grid_run_change(kit_cells_text(list, row, col_text), typed);
        } else {
            // The item's own number, in decimal whatever the input radix.
            int number = row_number(list, row);
            char win[32], item[24] = "";
            snprintf(win, sizeof win, "wwatch win%d", rec->number);
            if (number)
                snprintf(item, sizeof item, "#`%d", number);
            // For item 3 of window 2 the line is "wwatch win2 #`3 r1", which replaces the item.
            // The entry row has no number, so its line names none and adds an item.
            ran = gui_grid_run_accepted(std::string(win) + " " + item + " " + typed);
        }
        // The typed text may be `off`, which in the entry row closes this very window, so window
        // and record are checked before the grid is used again.
        if (ran && kit_window_alive(w) && gui_window_record(w) == rec) {
            // One row down, but not past the last. An item typed into row 2, the entry row of 3,
            // makes the grid 4 rows long if its value takes one row, and row 3, the new entry row,
            // is selected.
            int next = std::min(row + 1, kit_cells_rows(list) - 1);
            kit_cells_clear_selection(list);
            kit_cells_select(list, next, col, true);
            kit_cells_scroll_to_row(list, next);
            incell_set_editing(list, 0);
        }
    }
    // The scope above has ended here, so the prompt is given with the previous device current
    // again.
    cmd_prompt();
    return 1;
}

// A double click on an item's first row removes the item through a `wwatch` line; continuation
// rows and the entry row have no number and are left alone. `removing` turns away another double
// click that arrives while the line runs.
int gui_watch_list_note(kit_item *list, const kit_note *note)
{
    if (note->kind != kit_note_double_click)
        return 0;
    gui_window_rec *rec = gui_window_record(list->window);
    watch_view *v = view_of(list);
    if (!rec || !v || v->removing || note->row < 0 || note->row >= kit_cells_rows(list))
        return 1;
    int number = row_number(list, note->row);
    if (!number)
        return 1;
    char line[64];
    snprintf(line, sizeof line, "wwatch win%d #`%d off", rec->number, number);
    v->removing = true;
    {
        gui_device_scope scope(rec->device);
        if (scope.ok && cmd_dispatch(line))
            gui_execute_command(line);
    }
    // The line may have closed the window and freed the view.
    if (kit_window_alive(list->window) && view_of(list) == v)
        v->removing = false;
    cmd_prompt();
    return 1;
}

void gui_watch_selection_filter(kit_item *list)
{
    for (int r = 0; r < kit_cells_rows(list); r++)
        kit_cells_select(list, r, col_number, false);
}

int gui_watch_notify(kit_window *w, const kit_note *note)
{
    if (note->kind == kit_note_close_request) {
        gui_watch_close(w);
        return 1;
    }
    if (note->kind == kit_note_resized)
        incell_set_editing(gui_grid_of(w), 0);
    return 0;
}

// The device's Watch windows in the kit's order: the one numbered, or all.
std::vector<kit_window *> device_windows(int number)
{
    // The windows are collected before anything is done to them, so gui_watch_off can close them
    // while walking the result without disturbing the kit's own list.
    std::vector<kit_window *> out;
    for (kit_window *w : kit_windows()) {
        const gui_window_rec *rec = gui_window_record(w);
        if (rec && rec->kind == win_watch && rec->device == cur_dev_num && (!number || rec->number == number))
            out.push_back(w);
    }
    return out;
}

kit_window *create_window(int number)
{
    kit_window *w = kit_load("Watch");
    if (!w)
        return nullptr;
    auto *rec = new gui_window_rec;
    rec->kind = win_watch;
    rec->device = cur_dev_num;
    rec->number = number ? number : gui_next_window_number(cur_dev_num, win_watch);
    rec->main_item = kit_find(w, "Watch_List");
    rec->set_busy = gui_watch_set_busy;
    rec->refresh = gui_watch_refresh;
    rec->close = gui_watch_close;
    gui_attach_window(w, rec);
    gui_apply_default_font(rec);
    w->class_name = "WatchMainWin";
    kit_window_set_handler(w, gui_watch_notify);
    char title[64];
    snprintf(title, sizeof title, "Dv%02d Watch Win%d", rec->device, rec->number);
    kit_window_set_title(w, title);

    kit_item *list = rec->main_item;
    incell_attach(list, &watch_class, gui_watch_edit_done, gui_watch_selection_filter);
    incell_enable_editing(list, 1);
    // gui_watch_close deletes this view. It must be attached before the first refresh, because
    // refresh_here returns at once without one.
    kit_cells_set_model_data(list, new watch_view);
    kit_item *ruler = kit_find(w, "Ruler");
    kit_item_set_handler(ruler, gui_grid_ruler);
    // One row to begin with, the empty entry row, and at least the four columns that are written
    // by number, even if the ruler has fewer.
    kit_cells_set_size(list, 1, std::max(int(watch_columns), kit_ruler_count(ruler)));
    gui_grid_apply_ruler(list, ruler);
    kit_cells_set_row_height(list, kit_font_line_height(kit_item_font(list)));
    kit_item_set_handler(list, gui_watch_list_note);
    gui_main_view_add_window(w);
    kit_window_show(w);
    return w;
}

} // namespace

// Builds each row in `piece` and cuts it at a comma or at the width. With width 40, "{x = 1, y =
// 2}" gives "{x = 1," and "y = 2}", the blank after the comma being dropped.
std::vector<std::string> gui_watch_split_value(const std::string &text, int width)
{
    std::vector<std::string> rows;
    width = std::max(width, 2);
    size_t start = 0;
    do {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // After the last line start becomes size + 1, which ends the loop. An empty text still
        // makes one pass and gives one empty row.
        start = end == std::string::npos ? text.size() + 1 : end + 1;
        std::string piece;
        size_t last_blank = std::string::npos;   // in piece, outside quotes
        bool quoted = false;
        for (size_t i = 0; i < line.size(); i++) {
            char c = line[i];
            // A quote after a backslash belongs to the text and does not switch the state; the i
            // == 0 test keeps the look back inside the line.
            if (c == '"' && (i == 0 || line[i - 1] != '\\'))
                quoted = !quoted;
            if (c == ' ' && !quoted && piece.empty())
                continue;
            if (c == ' ' && !quoted)
                last_blank = piece.size();
            piece += c;
            // A comma that starts a piece, as after a cut at the width, does not end it but leads
            // the text that follows.
            if (!quoted && c == ',' && piece.size() > 1) {
                rows.push_back(piece);
                piece.clear();
                last_blank = std::string::npos;
            } else if (int(piece.size()) >= width) {
                // With width 6, "abc def" reaches the limit at "abc de": "abc" becomes a row and
                // "de" stays, to grow into "def". With no blank to break at, the whole piece
                // becomes a row.
                if (last_blank != std::string::npos && last_blank > 0) {
                    rows.push_back(piece.substr(0, last_blank));
                    piece.erase(0, last_blank + 1);
                    piece.erase(0, std::min(piece.find_first_not_of(' '), piece.size()));
                } else {
                    rows.push_back(piece);
                    piece.clear();
                }
                last_blank = std::string::npos;
                for (size_t k = piece.size(); k-- > 0;)
                    if (piece[k] == ' ') {
                        last_blank = k;
                        break;
                    }
            }
        }
        // An empty rest is dropped unless there is no row yet, so a line break at the end of the
        // text adds none.
        if (!piece.empty() || rows.empty())
            rows.push_back(piece);
    } while (start <= text.size());
    return rows;
}

void gui_watch_open()
{
    if (!cur_dev_state)
        return;
    bool numbered = cmd_tok->kinds[2] == tk_window;
    int number = numbered ? int(cmd_tok->values[2].first) : 0;
    int p = numbered ? 3 : 2;
    // Number 0 matches every Watch window of the device, and the first one found takes the item. A
    // numbered window that is not found is created with that number.
    std::vector<kit_window *> found = device_windows(number);
    kit_window *w = found.empty() ? create_window(number) : found.front();
    if (!w)
        return;
    if (p <= cmd_tok->count && cmd_tok->kinds[p] != tk_end) {
        watch_view *v = view_of(gui_grid_of(w));
        if (v && cmd_watch_set_item(&v->items, p) == 0)
            refresh_here(w, 0);
    } else if (found.empty()) {
        // A new window without an item still gets its first refresh, while one that was already
        // open is left as it is.
        refresh_here(w, 1);
    }
}

void gui_watch_off()
{
    bool numbered = cmd_tok->kinds[2] == tk_window;
    int number = numbered ? int(cmd_tok->values[2].first) : 0;
    int p = numbered ? 3 : 2;
    int item = cmd_tok->kinds[p] == tk_watch ? int(cmd_tok->values[p].first) : 0;
    for (kit_window *w : device_windows(number)) {
        if (item) {
            if (watch_view *v = view_of(gui_grid_of(w))) {
                dbg_watch_delete(&v->items, item);
                refresh_here(w, 0);
            }
            // Only the first matching window loses the item: `wwatch #2 off` leaves item 2 of the
            // device's other Watch windows alone.
            return;
        }
        gui_watch_close(w);
    }
}

// Refreshes from outside go through gui_grid_refresh with refresh_here as the callback; the
// functions above call refresh_here directly because they already have the device current.
void gui_watch_refresh(kit_window *w, int relayout) { gui_grid_refresh(w, relayout, refresh_here); }

void gui_watch_set_busy(kit_window *w, int busy) { gui_grid_set_busy(w, busy); }

void gui_watch_close(kit_window *w)
{
    // The items are cleared before the delete because their head record lies inside the view.
    gui_grid_close(w, [](void *view) {
        auto *v = static_cast<watch_view *>(view);
        dbg_watch_clear(&v->items);
        delete v;
    });
}
