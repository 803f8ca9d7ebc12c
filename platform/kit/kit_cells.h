// Lists of text cells: rows and columns of texts with column widths, a
// row height, selection, per-cell colours chosen at drawing time, pointer
// hooks and a one-line field ("edit") that the front end lays over a
// cell to edit it in place.
#pragma once

#include <string>

#include "platform/kit/kit_model.h"

kit_cells_data *kit_cells_of(kit_item *list);
void kit_cells_set_size(kit_item *list, int rows, int cols);
void kit_cells_insert_rows(kit_item *list, int at, int count);
void kit_cells_delete_rows(kit_item *list, int at, int count);
int kit_cells_rows(const kit_item *list);
int kit_cells_cols(const kit_item *list);
void kit_cells_set_width(kit_item *list, int col, int width);
int kit_cells_width(const kit_item *list, int col);
void kit_cells_set_row_height(kit_item *list, int height);
int kit_cells_row_height(const kit_item *list);
// Writing a cell counts as a write; the cell is drawn again either way.
void kit_cells_set_text(kit_item *list, int row, int col, const std::string &text);
std::string kit_cells_text(const kit_item *list, int row, int col);
// An explicit redraw of one cell counts as a redraw.
void kit_cells_redraw_cell(kit_item *list, int row, int col);
// Selection.
void kit_cells_select(kit_item *list, int row, int col, bool on);
bool kit_cells_selected(const kit_item *list, int row, int col);
void kit_cells_clear_selection(kit_item *list);
// Scrolling: the first shown row, and the rows that fit.
void kit_cells_set_first_row(kit_item *list, int row);
int kit_cells_first_row(const kit_item *list);
int kit_cells_visible_rows(const kit_item *list);
void kit_cells_scroll_to_row(kit_item *list, int row);
// Sideways: cells wider than the list show a horizontal scroll bar of
// the kit's scroll-bar thickness along the list's bottom (the rows get
// that much less height) and scroll by pixels.
int kit_cells_content_width(const kit_item *list);
int kit_cells_hbar(const kit_item *list);
int kit_cells_first_x(const kit_item *list);
void kit_cells_set_first_x(kit_item *list, int x);
// Geometry: a cell's rectangle in list coordinates, and the cell under a
// point (false when none).
kit_rect kit_cells_cell_rect(const kit_item *list, int row, int col);
bool kit_cells_hit(const kit_item *list, int x, int y, int *row, int *col);
// The list's own pointer handling: a press selects the cell under it
// (after the selection filter), a double click reports the cell to the
// list's handler as kit_note_double_click.
int kit_cells_base_mouse(kit_item *list, const kit_note *note);
void kit_cells_set_hooks(kit_item *list, const kit_cells_hooks &hooks);
void kit_cells_set_model_data(kit_item *list, void *data);
void *kit_cells_model_data(const kit_item *list);
// The overlay field (created with the list, hidden).
kit_item *kit_cells_edit_field(kit_item *list);
// Drawing state and counters, for readers.
kit_colour kit_cells_drawn_colour(kit_item *list, int row, int col);
bool kit_cells_undrawn(kit_item *list, int row, int col);
int kit_cells_writes(const kit_item *list, int row, int col);
int kit_cells_redraws(const kit_item *list, int row, int col);
void kit_cells_reset_counts(kit_item *list);
