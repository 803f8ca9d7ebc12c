// The Calls window (see gui_calls_window.h).
//
//   +-- Dv00 Calls ---------------------------------+
//   | #0 ...innermost frame                         |
//   | #1 ...                                        |
//   +-----------------------------------------------+
//
// The column only grows.  A device without frames (no debug information,
// or a pc outside C code) keeps the rows it had.
#include "gui/gui_calls_window.h"

#include <cstdio>
#include <string>
#include <vector>

#include "fe/fe_output.h"
#include "gui/gui_cdb_frames.h"
#include "gui/gui_exec.h"
#include "gui/gui_grid_window.h"
#include "gui/gui_registry.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_table.h"
#include "kernel/device.h"
#include "platform/kit/kit_cells.h"
#include "platform/kit/kit_font.h"

namespace {

// Shows the C call stack of a device, one frame a row, and turns a double click into a `frame`
// command. A refresh walks the frames from the innermost outwards, and the click handler uses the
// row index itself as the frame number. Row order and frame numbering must therefore stay in step.
constexpr int column_width = 500;

void refresh_here(kit_window *w, int)
{
    kit_item *list = gui_grid_of(w);
    if (!list)
        return;
    // The backtrace is built only when no frame is selected yet. If there is still none
    // afterwards, the return below comes before any write, which leaves the old rows standing.
    if (!gui_frames->selected())
        gui_frames->build_backtrace();
    if (!gui_frames->selected())
        return;
    std::vector<std::string> rows;
    for (const cdb_frame *f = gui_frames->innermost(); f; f = gui_frames->outer(f)) {
        // A frame without text still takes an empty row; skipping it would shift the later rows
        // away from their frame numbers.
        const char *text = gui_frames->text(f);
        rows.push_back(text ? text : "");
    }
    gui_grid_write_rows(list, rows);
}

int gui_calls_double_click(kit_item *list, const kit_note *note)
{
    if (note->kind != kit_note_double_click || note->row < 0 || note->col < 0)
        return note->kind == kit_note_double_click;
    gui_window_rec *rec = gui_window_record(list->window);
    if (!rec)
        return 1;
    char line[32];
    // The row's text is not parsed: a double click on the third row, row 2, gives "frame #`2".
    snprintf(line, sizeof line, "frame #`%d", note->row);
    {
        // The command must run with the window's own device current, and only when the interpreter
        // accepts the line; the prompt follows in either case.
        gui_device_scope scope(rec->device);
        if (scope.ok && cmd_dispatch(line))
            gui_execute_command(line);
    }
    cmd_prompt();
    return 1;
}

} // namespace

void gui_calls_open()
{
    if (!cur_dev_state)
        return;
    kit_window *w = gui_grid_open_single(win_calls, "Calls", "Calls_List", "Calls",
                                         {.set_busy = gui_calls_set_busy, .refresh = gui_calls_refresh, .close = gui_calls_close},
                                         gui_grid_notify_close);
    if (!w)
        return;
    gui_grid_show_one_column(w, column_width, gui_calls_double_click);
    // The first fill needs no device scope, since the window has just been opened for the current
    // device.
    refresh_here(w, 1);
}

void gui_calls_off()
{
    if (!gui_grid_off(win_calls))
        gui_report_error("Window not found");
}

void gui_calls_refresh(kit_window *w, int relayout) { gui_grid_refresh(w, relayout, refresh_here); }

void gui_calls_set_busy(kit_window *w, int busy) { gui_grid_set_busy_unselectable(w, busy); }

void gui_calls_close(kit_window *w)
{
    gui_grid_close(w, [](void *) {});
}
