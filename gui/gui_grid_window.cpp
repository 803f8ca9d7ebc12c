// What the windows over an in-place edit grid share (see
// gui_grid_window.h).
#include "gui/gui_grid_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gui/gui_exec.h"
#include "gui/gui_incell.h"
#include "gui/gui_registry.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"
#include "platform/kit/kit_cells.h"
#include "platform/kit/kit_font.h"

// Gives grid windows a common life, from opening to closing, and turns typed text into kernel
// commands. gui_grid_open_single attaches the record that busy, refresh and close calls later find
// through the window. Refreshes run inside a gui_device_scope, so a window can show a device other
// than the prompt's; the scope relies on `remembered` being declared before `ok`, which saves the
// old device number before dev_select changes it. Typed lines pass cmd_dispatch before
// gui_execute_command gets them. After gui_grid_close the window, record and view must not be
// used.
gui_device_scope::gui_device_scope(int dev) : remembered(cur_dev_num), ok(dev_select(dev) >= 0) {}

// This also runs when `ok` is false, so the former device is selected again after a failed
// selection.
gui_device_scope::~gui_device_scope() { dev_select(remembered); }

kit_item *gui_grid_of(kit_window *w)
{
    gui_window_rec *rec = gui_window_record(w);
    return rec ? rec->main_item : nullptr;
}

kit_window *gui_grid_open_single(int kind, const char *resource, const char *main_item, const char *title,
                                 const gui_grid_ops &ops, kit_window_fn notify)
{
    // A null result means either that the window was already open or that its resource did not
    // load; in both cases the caller has nothing to set up.
    if (gui_window_rec *open = gui_find_window(kind, cur_dev_num, 0)) {
        kit_window_show(open->window);
        kit_window_raise(open->window);
        return nullptr;
    }
    kit_window *w = kit_load(resource);
    if (!w)
        return nullptr;
    auto *rec = new gui_window_rec;
    rec->kind = kind;
    rec->device = cur_dev_num;
    rec->main_item = kit_find(w, main_item);
    rec->set_busy = ops.set_busy;
    rec->refresh = ops.refresh;
    rec->close = ops.close;
    // The record goes in before the handler, since handlers such as gui_grid_notify_close look it
    // up through the window.
    gui_attach_window(w, rec);
    gui_apply_default_font(rec);
    kit_window_set_handler(w, notify);
    char text[64];
    // Device 3 with the title "Calls" becomes "Dv03 Calls"; a title too long for the buffer is
    // cut.
    snprintf(text, sizeof text, "Dv%02d %s", rec->device, title);
    kit_window_set_title(w, text);
    return w;
}

int gui_grid_notify_close(kit_window *w, const kit_note *note)
{
    gui_window_rec *rec = gui_window_record(w);
    if (note->kind != kit_note_close_request || !rec || !rec->close)
        return 0;
    // The close operation may free both the record and the window, so neither is used after this
    // call.
    rec->close(w);
    return 1;
}

int gui_grid_ruler(kit_item *ruler, const kit_note *note)
{
    // The width change may redraw the ruler, which must not come back here.
    static bool inside;
    kit_item *list = gui_grid_of(ruler->window);
    if (note->kind != kit_note_marker || inside || !list || note->index < 0 || note->index >= kit_cells_cols(list))
        return 0;
    inside = true;
    // A marker at 40 with a ruler offset of 5 makes the column 45 wide.
    kit_cells_set_width(list, note->index, note->value + kit_ruler_offset(ruler));
    if (incell_state *st = incell_of(list); st && incell_editing(list))
        kit_item_set_rect(st->edit_field, incell_editing_rect(list, st->edit_field->rect));
    inside = false;
    return 1;
}

void gui_grid_apply_ruler(kit_item *list, kit_item *ruler)
{
    // With fewer markers than columns, the columns left over keep their width.
    int columns = std::min(kit_cells_cols(list), kit_ruler_count(ruler));
    for (int c = 0; c < columns; c++)
        kit_cells_set_width(list, c, kit_ruler_marker(ruler, c) + kit_ruler_offset(ruler));
}

int gui_grid_off(int kind)
{
    // Zero stands for no number given and matches every window of the kind on this device.
    int number = cmd_tok->kinds[2] == tk_window ? int(cmd_tok->values[2].first) : 0;
    int closed = 0;
    for (const gui_window_entry &e : gui_list_windows())
        if (e.rec->kind == kind && e.rec->device == cur_dev_num && (!number || e.rec->number == number) &&
            kit_window_alive(e.window)) {
            e.rec->close(e.window);
            closed++;
        }
    return closed;
}

void gui_grid_refresh(kit_window *w, int relayout, void (*refresh)(kit_window *w, int relayout))
{
    gui_window_rec *rec = gui_window_record(w);
    if (!rec)
        return;
    // The scope ends with this function, after the refresh, so the caller's device is current
    // again on return.
    gui_device_scope scope(rec->device);
    if (scope.ok)
        refresh(w, relayout);
}

void gui_grid_set_busy(kit_window *w, int busy)
{
    kit_window_set_busy(w, busy != 0);
    incell_enable_editing(gui_grid_of(w), !busy);
}

void gui_grid_close(kit_window *w, void (*free_view)(void *view))
{
    gui_window_rec *rec = gui_window_record(w);
    if (!rec)
        return;
    gui_main_view_remove_window(w);
    // The grid and view pointers are taken while the record still exists. The grid lets go of the
    // view before it is freed, so it never holds a dangling pointer, and the window goes last
    // because the grid lives in it.
    kit_item *list = rec->main_item;
    void *view = kit_cells_model_data(list);
    kit_cells_set_model_data(list, nullptr);
    incell_detach(list);
    free_view(view);
    gui_free_window_record(rec);
    kit_window_destroy(w);
}

bool gui_grid_run_accepted(const std::string &line)
{
    // The length is tested first so that an overlong line gets its message; a line that fails the
    // check below stays silent.
    if (line.size() >= size_t(cmd_text_max)) {
        gui_execute_command(line.c_str());   // refuses it with the usual message
        return false;
    }
    if (!cmd_dispatch(line.c_str()))
        return false;
    gui_execute_command(line.c_str());
    return true;
}

bool gui_grid_run_change(const std::string &target, const std::string &text)
{
    return gui_grid_run_accepted("change " + target + " " + text);
}

void gui_grid_write_rows(kit_item *list, const std::vector<std::string> &rows)
{
    kit_font font = kit_item_font(list);
    int margin = kit_cells_of(list)->margin;
    int width = kit_cells_width(list, 0);
    int row = 0;
    for (const std::string &text : rows) {
        if (row >= kit_cells_rows(list))
            kit_cells_insert_rows(list, row, 1);
        if (kit_cells_text(list, row, 0) != text)
            kit_cells_set_text(list, row, 0, text);
        // A text 100.4 wide with a margin of 3 needs 100 + 6 = 106. Starting from the present
        // width is what keeps the column from narrowing.
        width = std::max(width, int(std::lround(kit_text_width(font, text))) + 2 * margin);
        row++;
    }
    // Here `row` equals the number of texts: with 5 old rows and 3 texts, 2 rows are deleted from
    // row 3 on. An empty list deletes them all.
    if (kit_cells_rows(list) > row)
        kit_cells_delete_rows(list, row, kit_cells_rows(list) - row);
    if (width != kit_cells_width(list, 0))
        kit_cells_set_width(list, 0, width);
}

namespace {

void select_nothing(kit_item *list) { kit_cells_clear_selection(list); }

} // namespace

void gui_grid_set_busy_unselectable(kit_window *w, int busy)
{
    kit_window_set_busy(w, busy != 0);
    if (kit_item *list = gui_grid_of(w)) {
        // The hooks are copied, changed in one field and set again, so the grid's other hooks
        // survive.
        kit_cells_hooks hooks = kit_cells_of(list)->hooks;
        hooks.selection_filter = busy ? select_nothing : nullptr;
        kit_cells_set_hooks(list, hooks);
    }
}

void gui_grid_show_one_column(kit_window *w, int width, kit_item_fn double_click)
{
    gui_main_view_add_window(w);
    kit_item *list = gui_grid_of(w);
    kit_cells_set_size(list, 1, 1);
    kit_cells_set_width(list, 0, width);
    kit_cells_set_row_height(list, kit_font_line_height(kit_item_font(list)));
    kit_item_set_handler(list, double_click);
    kit_window_show(w);
}
