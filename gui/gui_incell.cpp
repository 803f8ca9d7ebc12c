// In-place editing of one cell of a cell list (see gui_incell.h).
//
//   press (x, y)  --release within 4 pixels-->  edit-begin hook (row, col)
//   press outside the field while editing    -> edit ends, nothing stored
//   Escape in the field                      -> edit ends, nothing stored
#include "gui/gui_incell.h"

#include <cstdlib>

#include "platform/kit/kit_cells.h"

// Turns a press and a release at nearly the same spot of a cell list into an edit of that cell,
// using the list's own text field. incell_attach hangs an incell_state on the list's user_data and
// routes the list's hooks and the field's notes through the handlers here, which find the state
// again with incell_of. The release handler records the cell and calls the class's hook, and
// incell_set_editing then fills, places and shows the field, or hides it. Typed text reaches the
// cell only through incell_commit_edit or incell_set_value.
const incell_class incell_base_class = {.name = "xincell", .edit_begin = incell_edit_begin, .draw_cell = nullptr};

namespace {

// The right and bottom edges are outside: with x 10 and width 5, columns 10 to 14 count and 15
// does not.
bool inside(const kit_rect &r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

// Both start at -1 and ending an edit does not reset them, so the last cell can still be read and
// written after its field is hidden.
bool cell_set(const incell_state *st) { return st->edit_row >= 0 && st->edit_column >= 0; }

int on_mouse(kit_item *list, const kit_note *note)
{
    incell_state *st = incell_of(list);
    if (!st)
        return kit_cells_base_mouse(list, note);
    switch (note->kind) {
    case kit_note_press:
        if (st->edit_flags & incell_active) {
            if (inside(st->edit_field->rect, note->x, note->y)) {
                kit_item_focus(st->edit_field);
                return 1;
            }
            // No return here: the press goes on below as an ordinary one, so the click that leaves
            // one cell can open an edit on another.
            incell_set_editing(list, 0);
        }
        st->press_x = note->x;
        st->press_y = note->y;
        return kit_cells_base_mouse(list, note);
    case kit_note_release: {
        // This release belongs to a press inside the field; passing it on would make the list act
        // on a click it never saw begin.
        if (st->edit_flags & incell_active)
            return 1;
        kit_cells_base_mouse(list, note);
        // Each axis is tested alone: a press at (100, 50) released at (104, 46) starts an edit,
        // released at (105, 50) it does not.
        if (std::abs(note->x - st->press_x) >= 5 || std::abs(note->y - st->press_y) >= 5)
            return 1;
        int row, col;
        // The press point is looked up, not the release point, so a small slide over a cell border
        // still edits the cell that was pressed.
        if (!kit_cells_hit(list, st->press_x, st->press_y, &row, &col))
            return 1;
        // Kept before the hook runs, so a hook can rely on the cell in the state even if it
        // declines the edit.
        st->edit_row = row;
        st->edit_column = col;
        if (st->cls->edit_begin)
            st->cls->edit_begin(list, row, col);
        else
            incell_edit_begin(list, row, col);
        return 1;
    }
    default:
        if (st->edit_flags & incell_active)
            return 1;
        return kit_cells_base_mouse(list, note);
    }
}

int on_draw_cell(kit_item *list, int row, int col, kit_colour *fg)
{
    const incell_state *st = incell_of(list);
    if (!st)
        return 1;
    if ((st->edit_flags & incell_active) && row == st->edit_row && col == st->edit_column)
        return 0;   // the field covers it
    if (st->cls->draw_cell)
        return st->cls->draw_cell(list, row, col, fg);
    return 1;
}

void on_geometry(kit_item *list)
{
    incell_state *st = incell_of(list);
    // The field is an item of its own and does not follow the cell by itself; while hidden it can
    // stay put, because starting an edit places it afresh.
    if (st && (st->edit_flags & incell_active))
        kit_item_set_rect(st->edit_field, incell_editing_rect(list, st->edit_field->rect));
}

void on_selection(kit_item *list)
{
    if (incell_state *st = incell_of(list); st && st->selection_filter)
        st->selection_filter(list);
}

// The field's notes: Escape ends the edit; the rest is the window's.
int on_field(kit_item *field, const kit_note *note)
{
    kit_item *list = field->parent;
    incell_state *st = incell_of(list);
    if (!st)
        return 0;
    // Taken before the window's handler is asked, so that handler does not see Escape.
    if (note->kind == kit_note_key && note->key == kit_key_escape) {
        incell_cancel_edit(list);
        return 1;
    }
    return st->field_handler ? st->field_handler(field, note) : 0;
}

} // namespace

void incell_attach(kit_item *list, const incell_class *cls, kit_item_fn on_field_note,
                   void (*selection_filter)(kit_item *list))
{
    if (!list || !list->cells)
        return;
    // Frees the state of an earlier attachment, which would leak once user_data is overwritten.
    incell_detach(list);
    auto *st = new incell_state;
    // Only the pointer is kept, so the class record must outlive the attachment.
    st->cls = cls ? cls : &incell_base_class;
    st->edit_field = kit_cells_edit_field(list);
    st->field_handler = on_field_note;
    st->selection_filter = selection_filter;
    // Set before the hooks are installed, since they find their state through this pointer.
    list->user_data = st;
    list->class_name = st->cls->name;
    kit_item_show(st->edit_field, false);
    kit_item_set_handler(st->edit_field, on_field);
    kit_cells_hooks hooks = {};
    hooks.mouse = on_mouse;
    hooks.draw_cell = on_draw_cell;
    hooks.selection_filter = on_selection;
    hooks.geometry = on_geometry;
    kit_cells_set_hooks(list, hooks);
}

void incell_detach(kit_item *list)
{
    incell_state *st = incell_of(list);
    if (!st)
        return;
    // Hooks and field handler go first, so that no callback can reach the state once it is
    // deleted.
    kit_cells_set_hooks(list, {});
    kit_item_set_handler(st->edit_field, nullptr);
    kit_item_show(st->edit_field, false);
    list->user_data = nullptr;
    delete st;
}

incell_state *incell_of(const kit_item *list)
{
    // The cast is unchecked: on a cell list, user_data must hold an incell_state or null and serve
    // no other purpose.
    return list && list->cells ? static_cast<incell_state *>(list->user_data) : nullptr;
}

bool incell_editing(const kit_item *list)
{
    const incell_state *st = incell_of(list);
    return st && (st->edit_flags & incell_active);
}

void incell_set_editing(kit_item *list, int on)
{
    incell_state *st = incell_of(list);
    if (!st)
        return;
    if (on) {
        // Starting again during an edit would overwrite what the user has typed with the cell's
        // stored text.
        if (!(st->edit_flags & incell_enabled) || (st->edit_flags & incell_active))
            return;
        std::string value;
        incell_get_value(list, &value);
        kit_set_text(st->edit_field, value);
        incell_select_all(st->edit_field);
        kit_item_set_rect(st->edit_field, incell_editing_rect(list, st->edit_field->rect));
        kit_item_show(st->edit_field, true);
        kit_item_focus(st->edit_field);
        st->edit_flags |= incell_active;
        kit_item_redraw(list);
        return;
    }
    if (!(st->edit_flags & incell_active))
        return;
    // Cleared before the redraw, because on_draw_cell leaves the cell blank for as long as this
    // bit is set.
    st->edit_flags &= ~uint32_t(incell_active);
    kit_item_show(st->edit_field, false);
    // Focus returns to the list only if the field held it, so an edit ended by a click elsewhere
    // does not steal it back.
    if (kit_window_alive(list->window) && list->window->focus == st->edit_field)
        kit_item_focus(list);
    kit_item_redraw(list);
}

void incell_enable_editing(kit_item *list, int on)
{
    incell_state *st = incell_of(list);
    if (!st)
        return;
    if (on) {
        st->edit_flags |= incell_enabled;
        return;
    }
    st->edit_flags &= ~uint32_t(incell_enabled);
    incell_set_editing(list, 0);
}

void incell_select_all(kit_item *field) { kit_field_select_all(field); }

void incell_cancel_edit(kit_item *list) { incell_set_editing(list, 0); }

void incell_commit_edit(kit_item *list)
{
    incell_state *st = incell_of(list);
    if (!st || !(st->edit_flags & incell_active))
        return;
    incell_set_value(list, kit_text(st->edit_field));
    incell_set_editing(list, 0);
}

void incell_edit_begin(kit_item *list, int row, int col)
{
    incell_state *st = incell_of(list);
    if (!st)
        return;
    st->edit_row = row;
    st->edit_column = col;
    incell_set_editing(list, 1);
}

bool incell_get_value(const kit_item *list, std::string *value)
{
    const incell_state *st = incell_of(list);
    if (!st || !cell_set(st))
        return false;
    *value = kit_cells_text(list, st->edit_row, st->edit_column);
    return true;
}

void incell_set_value(kit_item *list, const std::string &value)
{
    const incell_state *st = incell_of(list);
    if (st && cell_set(st))
        kit_cells_set_text(list, st->edit_row, st->edit_column, value);
}

kit_rect incell_editing_rect(const kit_item *list, kit_rect r)
{
    const incell_state *st = incell_of(list);
    if (!st || !cell_set(st))
        return r;
    const kit_cells_data *c = list->cells.get();
    kit_rect cell = kit_cells_cell_rect(list, st->edit_row, st->edit_column);
    // A cell at y 40 with height 16, spacing 1 and frame 2 gives grow 3, so the field starts at y
    // 37 and is 22 high.
    int grow = c->spacing + c->frame;
    return {cell.x, cell.y - grow, cell.w, cell.h + 2 * grow};
}
