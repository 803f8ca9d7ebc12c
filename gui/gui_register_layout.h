// The Register window's layout of the core group: the core's programming
// model as rows of register slots, resolved per device type into the
// register indexes of the type's core table.
#pragma once

constexpr int reg_layout_slots = 20;   // register slots a row (two grid columns each)
constexpr int reg_layout_rows = 30;

constexpr int reg_slot_empty = -1;
constexpr int reg_slot_row_end = -2;

// Fills cells[row][slot] for the type: a register index, reg_slot_empty,
// or reg_slot_row_end after a row's last slot (when the row has room for
// it).  A name the type's core table lacks leaves its slot empty; slots
// and rows beyond the grid are dropped.  Returns the rows used and the
// longest row's slot count; 0 rows for an unknown type.
int gui_core_layout_build(int type_index, int cells[reg_layout_rows][reg_layout_slots], int *max_slots);
// The rows and the longest row of the layout table itself (for the check
// that it fits the grid).
void gui_core_layout_extent(int *rows, int *max_slots);
