// The Register window: the registers of one register group of a device
// as name and value cells.  The core group is laid out as the core's
// programming model, with the values of registers written by the last
// run drawn in red; any other group is a two-column list in name order.
// Typing over a value cell runs a `change` line.
#pragma once

#include "gui/gui_register_layout.h"
#include "platform/kit/kit_model.h"

struct reg_view {
    char group_name[12] = {};
    int group_index = 0;
    int device = 0;
    int type_index = -1;          // the device's type at the last layout
    int cell_regs[reg_layout_rows][reg_layout_slots];
    unsigned char cell_marked[reg_layout_rows][reg_layout_slots];
    int ruler_applied[2] = {-1, -1};   // marker positions the widths follow
};

// The open form's action (the tokens of the `wregister` line in cmd_tok).
void gui_register_open();
// The OFF form's action.
void gui_register_off();
void gui_register_refresh(kit_window *w, int relayout);
void gui_register_set_busy(kit_window *w, int busy);
void gui_register_close(kit_window *w);
// Sets a window up for a register group; `reuse` keeps its view record.
void gui_register_show_group(kit_window *w, int group, int reuse);
