// Lists of text cells (see kit_cells.h).
#include "platform/kit/kit_cells.h"

#include <algorithm>

#include "platform/kit/kit_internal.h"

// Stores a grid of text cells on a kit item and handles its selection, scrolling, hit testing and
// presses. The per-cell arrays are flat and row-major, a cell sitting at row * cols + col, and
// reshape rebuilds them together so that their sizes agree. Changes to one cell mark it dirty and
// notify; changes of shape, size or scroll position go through geometry_changed, which marks
// everything dirty and runs the geometry hook. Pointer notes enter at kit_cells_base_mouse, which
// finds the cell, updates the selection and sends a note with the row and column. Null items and
// items without cell data are tolerated and give empty results.
kit_cells_data *kit_cells_of(kit_item *list) { return list ? list->cells.get() : nullptr; }

static const kit_cells_data *cells_of(const kit_item *list) { return list ? list->cells.get() : nullptr; }

// Accepts null data, so callers can use this as their only check before indexing.
static bool in_range(const kit_cells_data *c, int row, int col)
{
    return c && row >= 0 && row < c->rows && col >= 0 && col < c->cols;
}

// Needs an item with cell data, and is called after the new values are stored, so the hook sees
// the finished state.
static void geometry_changed(kit_item *list)
{
    kit_cells_data *c = list->cells.get();
    c->all_dirty = true;
    kit_notify_item(list, kit_change_cells);
    if (c->hooks.geometry) {
        kit_dispatch_enter();
        c->hooks.geometry(list);
        kit_dispatch_leave();
    }
}

// Rebuilds the per-cell arrays for a new shape, keeping what stays.
static void reshape(kit_cells_data *c, int rows, int cols, int insert_at, int inserted)
{
    // Copies one array into the new shape. It reads the old shape from c->rows and c->cols, so
    // those may change only after the last remap.
    auto remap = [&](auto &v, auto fill) {
        std::remove_reference_t<decltype(v)> out(size_t(rows) * cols, fill);
        for (int r = 0; r < rows; r++) {
            int src = r;
            if (inserted > 0) {
                // Inserting 2 rows at 1: new row 0 comes from old row 0, rows 1 and 2 keep the
                // fill value, and row 3 comes from old row 1.
                if (r >= insert_at && r < insert_at + inserted)
                    continue;
                if (r >= insert_at + inserted)
                    src = r - inserted;
            } else if (inserted < 0 && r >= insert_at) {
                // `inserted` is negative here, so this adds. Deleting 2 rows at 1 gives new row 1
                // the content of old row 3.
                src = r - inserted;
            }
            if (src >= c->rows)
                continue;
            // Old and new arrays have different row lengths when the column count changes, hence
            // the two separate index formulas.
            for (int k = 0; k < std::min(cols, c->cols); k++)
                out[size_t(r) * cols + k] = v[size_t(src) * c->cols + k];
        }
        v.swap(out);
    };
    remap(c->text, std::string());
    remap(c->selected, (unsigned char)0);
    remap(c->drawn, kit_black);
    remap(c->undrawn, (unsigned char)0);
    remap(c->writes, 0);
    remap(c->redraws, 0);
    // Not remapped, because every position has to be drawn again in the new shape.
    c->dirty.assign(size_t(rows) * cols, 1);
    // Remaining columns keep their width, and added ones start at 80 pixels.
    c->widths.resize(cols, 80);
    c->rows = rows;
    c->cols = cols;
    c->all_dirty = true;
}

void kit_cells_set_size(kit_item *list, int rows, int cols)
{
    kit_cells_data *c = kit_cells_of(list);
    if (!c)
        return;
    reshape(c, std::max(0, rows), std::max(0, cols), 0, 0);
    // The inner max keeps the upper bound at 0 for an empty list, since std::clamp needs bounds in
    // order.
    c->first_row = std::clamp(c->first_row, 0, std::max(0, c->rows - 1));
    geometry_changed(list);
}

void kit_cells_insert_rows(kit_item *list, int at, int count)
{
    kit_cells_data *c = kit_cells_of(list);
    if (!c || count <= 0)
        return;
    // A position past the end appends, unlike in kit_cells_delete_rows, which ignores a start
    // outside the list.
    at = std::clamp(at, 0, c->rows);
    reshape(c, c->rows + count, c->cols, at, count);
    geometry_changed(list);
}

void kit_cells_delete_rows(kit_item *list, int at, int count)
{
    kit_cells_data *c = kit_cells_of(list);
    if (!c || at < 0 || at >= c->rows || count <= 0)
        return;
    // With 5 rows, deleting 10 from row 3 removes just the last 2.
    count = std::min(count, c->rows - at);
    reshape(c, c->rows - count, c->cols, at, -count);
    c->first_row = std::clamp(c->first_row, 0, std::max(0, c->rows - 1));
    geometry_changed(list);
}

int kit_cells_rows(const kit_item *list) { return cells_of(list) ? cells_of(list)->rows : 0; }
int kit_cells_cols(const kit_item *list) { return cells_of(list) ? cells_of(list)->cols : 0; }

void kit_cells_set_width(kit_item *list, int col, int width)
{
    kit_cells_data *c = kit_cells_of(list);
    // Compared after raising negatives to 0, so a repeated request does not trigger another
    // geometry round.
    if (!c || col < 0 || col >= c->cols || c->widths[col] == std::max(0, width))
        return;
    c->widths[col] = std::max(0, width);
    geometry_changed(list);
}

int kit_cells_width(const kit_item *list, int col)
{
    const kit_cells_data *c = cells_of(list);
    return c && col >= 0 && col < c->cols ? c->widths[col] : 0;
}

void kit_cells_set_row_height(kit_item *list, int height)
{
    kit_cells_data *c = kit_cells_of(list);
    if (!c || height < 1 || c->row_height == height)
        return;
    c->row_height = height;
    geometry_changed(list);
}

int kit_cells_row_height(const kit_item *list) { return cells_of(list) ? cells_of(list)->row_height : 0; }

void kit_cells_set_text(kit_item *list, int row, int col, const std::string &text)
{
    kit_cells_data *c = kit_cells_of(list);
    if (!in_range(c, row, col))
        return;
    size_t i = size_t(row) * c->cols + col;
    c->text[i] = text;
    // Counted even when the text is the same as before, so the counter shows how often callers
    // write, not how often content changes.
    c->writes[i]++;
    c->dirty[i] = 1;
    kit_notify_item(list, kit_change_cells);
}

std::string kit_cells_text(const kit_item *list, int row, int col)
{
    const kit_cells_data *c = cells_of(list);
    return in_range(c, row, col) ? c->text[size_t(row) * c->cols + col] : std::string();
}

void kit_cells_redraw_cell(kit_item *list, int row, int col)
{
    kit_cells_data *c = kit_cells_of(list);
    if (!in_range(c, row, col))
        return;
    size_t i = size_t(row) * c->cols + col;
    c->redraws[i]++;
    c->dirty[i] = 1;
    kit_notify_item(list, kit_change_cells);
}

void kit_cells_select(kit_item *list, int row, int col, bool on)
{
    kit_cells_data *c = kit_cells_of(list);
    if (!in_range(c, row, col))
        return;
    size_t i = size_t(row) * c->cols + col;
    // An unchanged cell is neither marked dirty nor reported.
    if (c->selected[i] == on)
        return;
    c->selected[i] = on;
    c->dirty[i] = 1;
    kit_notify_item(list, kit_change_selection);
}

bool kit_cells_selected(const kit_item *list, int row, int col)
{
    const kit_cells_data *c = cells_of(list);
    return in_range(c, row, col) && c->selected[size_t(row) * c->cols + col];
}

void kit_cells_clear_selection(kit_item *list)
{
    kit_cells_data *c = kit_cells_of(list);
    if (!c)
        return;
    for (size_t i = 0; i < c->selected.size(); i++)
        if (c->selected[i]) {
            c->selected[i] = 0;
            c->dirty[i] = 1;
        }
    // Sent even if nothing was selected.
    kit_notify_item(list, kit_change_selection);
}

void kit_cells_set_first_row(kit_item *list, int row)
{
    kit_cells_data *c = kit_cells_of(list);
    if (!c)
        return;
    // The limit is the last row, not the last full page, so the last row can be scrolled to the
    // top.
    row = std::clamp(row, 0, std::max(0, c->rows - 1));
    if (row == c->first_row)
        return;
    c->first_row = row;
    geometry_changed(list);
}

int kit_cells_first_row(const kit_item *list) { return cells_of(list) ? cells_of(list)->first_row : 0; }

int kit_cells_visible_rows(const kit_item *list)
{
    const kit_cells_data *c = cells_of(list);
    if (!c)
        return 0;
    int w, h;
    kit_item_inner_size(list, &w, &h);
    // Counts whole rows only: a height of 105 with rows of 20 gives 5.
    return h / std::max(1, c->row_height);
}

void kit_cells_scroll_to_row(kit_item *list, int row)
{
    kit_cells_data *c = kit_cells_of(list);
    if (!c || row < 0 || row >= c->rows)
        return;
    // Moves as little as needed: a row above the view becomes the first, a row below becomes the
    // last. With 5 visible rows from 0, row 7 sets the first row to 3. At least one row is assumed
    // visible, so a very low list still reaches the row.
    int visible = std::max(1, kit_cells_visible_rows(list));
    if (row < c->first_row)
        kit_cells_set_first_row(list, row);
    else if (row >= c->first_row + visible)
        kit_cells_set_first_row(list, row - visible + 1);
}

int kit_cells_content_width(const kit_item *list)
{
    const kit_cells_data *c = cells_of(list);
    int w = 0;
    if (c)
        for (int cw : c->widths)
            w += cw;
    return w;
}

// How far the cells can scroll sideways.
static int max_first_x(const kit_item *list)
{
    int w, h;
    kit_item_inner_size(list, &w, &h);
    // Cells 500 wide in an inner width of 300 can scroll by 200; cells that fit cannot scroll.
    return std::max(0, kit_cells_content_width(list) - w);
}

int kit_cells_hbar(const kit_item *list)
{
    const kit_cells_data *c = cells_of(list);
    if (!c)
        return 0;
    // Measured against the full width less the frame on both sides. A list 204 wide with a frame
    // of 2 shows the bar once the cells exceed 200.
    return kit_cells_content_width(list) > std::max(0, list->rect.w - 2 * c->frame) ? kit_get_settings().scroll_bar : 0;
}

int kit_cells_first_x(const kit_item *list)
{
    const kit_cells_data *c = cells_of(list);
    // The limit shrinks when columns narrow or the list widens, so the stored value is clamped on
    // each read instead of being trusted.
    return c ? std::clamp(c->first_x, 0, max_first_x(list)) : 0;
}

void kit_cells_set_first_x(kit_item *list, int x)
{
    kit_cells_data *c = kit_cells_of(list);
    if (!c)
        return;
    x = std::clamp(x, 0, max_first_x(list));
    // The stored value is compared as well, so one left beyond the limit is replaced even if the
    // shown position stays the same.
    if (x == kit_cells_first_x(list) && x == c->first_x)
        return;
    c->first_x = x;
    geometry_changed(list);
}

kit_rect kit_cells_cell_rect(const kit_item *list, int row, int col)
{
    const kit_cells_data *c = cells_of(list);
    if (!in_range(c, row, col))
        return {0, 0, 0, 0};
    int x = c->frame - kit_cells_first_x(list);
    for (int k = 0; k < col; k++)
        x += c->widths[k];
    // Not cut to the view: with frame 2, row height 20 and first row 5, row 3 gets y = 2 - 40 =
    // -38.
    return {x, c->frame + (row - c->first_row) * c->row_height, c->widths[col], c->row_height};
}

bool kit_cells_hit(const kit_item *list, int x, int y, int *row, int *col)
{
    const kit_cells_data *c = cells_of(list);
    *row = *col = -1;
    if (!c || x < c->frame || y < c->frame)
        return false;
    int w, h;
    kit_item_inner_size(list, &w, &h);
    // The inner area excludes the frame; points on its right and bottom edges already count as
    // outside.
    if (x >= c->frame + w || y >= c->frame + h)
        return false;
    // With frame 2, row height 20 and first row 3, y = 45 gives 3 + 43 / 20 = 5.
    int r = c->first_row + (y - c->frame) / std::max(1, c->row_height);
    int left = c->frame - kit_cells_first_x(list);
    for (int k = 0; k < c->cols; k++) {
        // x is never left of `left` here, so the first column ending beyond x contains it, and
        // columns of width 0 cannot be hit.
        if (x < left + c->widths[k]) {
            if (r >= c->rows)
                return false;
            *row = r;
            *col = k;
            return true;
        }
        left += c->widths[k];
    }
    return false;
}

// Returns 0 only for items without cell data; presses that miss and other kinds of note still
// return 1.
int kit_cells_base_mouse(kit_item *list, const kit_note *note)
{
    kit_cells_data *c = kit_cells_of(list);
    if (!c)
        return 0;
    int row, col;
    bool hit = kit_cells_hit(list, note->x, note->y, &row, &col);
    if (note->kind == kit_note_press) {
        // A press outside the cells leaves the selection as it is.
        if (!hit || (list->flags & kit_flag_no_select))
            return 1;
        if (!(list->flags & kit_flag_multiple))
            kit_cells_clear_selection(list);
        // Single selection was cleared just above and always switches the cell on; with
        // kit_flag_multiple the press toggles it and leaves the others alone.
        kit_cells_select(list, row, col, !(list->flags & kit_flag_multiple) || !kit_cells_selected(list, row, col));
        // Runs after the selection has changed and before the note goes out, so the handler sees
        // what the filter left. The note still names the pressed cell.
        if (c->hooks.selection_filter) {
            kit_dispatch_enter();
            c->hooks.selection_filter(list);
            kit_dispatch_leave();
        }
        kit_note n = kit_make_note(kit_note_selection);
        n.x = note->x;
        n.y = note->y;
        n.row = row;
        n.col = col;
        kit_item_note(list, n);
        return 1;
    }
    if (note->kind == kit_note_double_click && hit) {
        // Copied from the incoming note, so its other fields reach the handler too, whereas a
        // press sends a new selection note.
        kit_note n = *note;
        n.row = row;
        n.col = col;
        kit_item_note(list, n);
    }
    return 1;
}

void kit_cells_set_hooks(kit_item *list, const kit_cells_hooks &hooks)
{
    kit_cells_data *c = kit_cells_of(list);
    if (c) {
        // Replaces the whole set of hooks, so a hook left out of the new set is gone.
        c->hooks = hooks;
        c->all_dirty = true;
        kit_st().paint_wanted = true;
    }
}

void kit_cells_set_model_data(kit_item *list, void *data)
{
    if (kit_cells_of(list))
        list->cells->model_data = data;
}

void *kit_cells_model_data(const kit_item *list) { return cells_of(list) ? cells_of(list)->model_data : nullptr; }

kit_item *kit_cells_edit_field(kit_item *list) { return cells_of(list) ? cells_of(list)->edit : nullptr; }

kit_colour kit_cells_drawn_colour(kit_item *list, int row, int col)
{
    // Pending paints run first, so the colour read is that of the current content and not of an
    // earlier drawing.
    kit_flush_paints();
    const kit_cells_data *c = cells_of(list);
    return in_range(c, row, col) ? c->drawn[size_t(row) * c->cols + col] : kit_black;
}

bool kit_cells_undrawn(kit_item *list, int row, int col)
{
    kit_flush_paints();
    const kit_cells_data *c = cells_of(list);
    return in_range(c, row, col) && c->undrawn[size_t(row) * c->cols + col];
}

int kit_cells_writes(const kit_item *list, int row, int col)
{
    const kit_cells_data *c = cells_of(list);
    return in_range(c, row, col) ? c->writes[size_t(row) * c->cols + col] : 0;
}

int kit_cells_redraws(const kit_item *list, int row, int col)
{
    const kit_cells_data *c = cells_of(list);
    return in_range(c, row, col) ? c->redraws[size_t(row) * c->cols + col] : 0;
}

void kit_cells_reset_counts(kit_item *list)
{
    kit_cells_data *c = kit_cells_of(list);
    if (!c)
        return;
    // Clears the counters only; dirty marks stay, so pending drawing still takes place.
    std::fill(c->writes.begin(), c->writes.end(), 0);
    std::fill(c->redraws.begin(), c->redraws.end(), 0);
}
