// The Breakpoints window (see gui_breakpoints_window.h).
//
//   +-- Dv00 Breakpoints -------------------------+
//   | Break #1 p:$100 h                           |
//   | Break #2 rw x:$10 x display disabled        |
//   +---------------------------------------------+
//
// The column only grows: a long breakpoint widens it, and it keeps that
// width after the breakpoint goes.  While a command runs a selection
// filter keeps clicks from selecting anything.
#include "gui/gui_breakpoints_window.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fe/fe_output.h"
#include "gui/gui_exec.h"
#include "gui/gui_grid_window.h"
#include "gui/gui_registry.h"
#include "gui/gui_target.h"
#include "kernel/brk_point.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"
#include "platform/kit/kit_cells.h"
#include "platform/kit/kit_font.h"

namespace {

// Rows of text are the only link between the list and the breakpoints. A refresh writes one row
// per breakpoint of the current device, and a double click reads the number and state back out of
// the row's text to build a `break` command. The wording of a row is therefore input as well as
// display, and changing it can break the double click.
constexpr int column_width = 512;
// An array rather than a pointer, so that sizeof row_prefix - 1 gives the 7 characters to compare
// and skip.
constexpr const char row_prefix[] = "Break #";

void refresh_here(kit_window *w, int)
{
    kit_item *list = gui_grid_of(w);
    if (!list || !cur_dev_debug)
        return;
    std::vector<std::string> rows;
    // A target with its own row builder replaces the walk below; its rows must also start with
    // row_prefix, or a double click on them does nothing.
    if (gui_target->breakpoint_rows) {
        gui_target->breakpoint_rows(&rows);
        gui_grid_write_rows(list, rows);
        return;
    }
    for (const brk_point *bp = cur_dev_debug->brk_list; bp; bp = bp->next) {
        char text[brk_line_max];
        brk_format(bp, 0, text, sizeof text);
        rows.push_back(text);
    }
    gui_grid_write_rows(list, rows);
}

int gui_breakpoints_double_click(kit_item *list, const kit_note *note)
{
    // A double click outside the cells returns 1 without acting; a note of another kind returns 0.
    if (note->kind != kit_note_double_click || note->row < 0 || note->col < 0)
        return note->kind == kit_note_double_click;
    gui_window_rec *rec = gui_window_record(list->window);
    if (!rec)
        return 1;
    std::string text = kit_cells_text(list, note->row, note->col).substr(0, 255);
    if (text.compare(0, sizeof row_prefix - 1, row_prefix) != 0)
        return 1;
    const char *digits = text.c_str() + sizeof row_prefix - 1;
    char *end;
    long number = strtol(digits, &end, 10);
    if (end == digits)
        return 1;
    char line[64];
    // "Break #1 p:$100 h" gives "break #`1 d", while "Break #2 rw x:$10 x display disabled" gives
    // "break #`2 e".
    snprintf(line, sizeof line, text.find("disabled") != std::string::npos ? "break #`%ld e" : "break #`%ld d", number);
    {
        // The window may belong to a device other than the current one; the inner block ends the
        // scope before the prompt is written.
        gui_device_scope scope(rec->device);
        if (scope.ok && cmd_dispatch(line))
            gui_execute_command(line);
    }
    cmd_prompt();
    return 1;
}

} // namespace

void gui_breakpoints_open()
{
    if (!cur_dev_state)
        return;
    kit_window *w = gui_grid_open_single(
        win_breakpoints, "Breakpoints", "Breakpoint_List", "Breakpoints",
        {.set_busy = gui_breakpoints_set_busy, .refresh = gui_breakpoints_refresh, .close = gui_breakpoints_close},
        gui_grid_notify_close);
    if (!w)
        return;
    gui_grid_show_one_column(w, column_width, gui_breakpoints_double_click);
    refresh_here(w, 1);
}

void gui_breakpoints_off()
{
    if (!gui_grid_off(win_breakpoints))
        gui_report_error("Window not found");
}

void gui_breakpoints_refresh(kit_window *w, int relayout) { gui_grid_refresh(w, relayout, refresh_here); }

void gui_breakpoints_set_busy(kit_window *w, int busy) { gui_grid_set_busy_unselectable(w, busy); }

void gui_breakpoints_close(kit_window *w)
{
    // No view object hangs on this list, so there is nothing to delete.
    gui_grid_close(w, [](void *) {});
}
