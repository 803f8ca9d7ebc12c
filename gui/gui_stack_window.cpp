// The Stack window: the sixteen levels of a device's hardware stack, level
// 15 at the top, each with its ssh and ssl words; the levels up to the
// stack pointer in red.  Read-only.  While sp reports an underflow (bit
// 0x20) or an overflow (bit 0x10) every refresh warns on the session.
//
//   +-- Dv00 Stack ----------------+
//   |  15  $00000000  $00000000    |
//   |  ...                         |
//   |   0  $00000000  $00000000    |   <- red up to sp's level
//   +------------------------------+
//
// The levels are read through the core's stack read, which leaves sp, the
// cycle model and the change marks as they were.
#include "gui/gui_stack_window.h"

#include <cstdio>

#include "kernel/core_support.h"
#include "fe/fe_output.h"
#include "gui/gui_grid_window.h"
#include "gui/gui_incell.h"
#include "gui/gui_registry.h"
#include "gui/gui_target.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "platform/kit/kit_cells.h"
#include "platform/kit/kit_font.h"

namespace {

constexpr int stack_levels = 16;
constexpr int stack_columns = 3;   // level, ssh, ssl
constexpr uint32_t sp_level_mask = 0xf, sp_overflow = 0x10, sp_underflow = 0x20;

int gui_stack_draw_cell(kit_item *list, int row, int col, kit_colour *fg);

// No cell is ever edited.
void no_edit(kit_item *list, int, int) { incell_set_editing(list, 0); }

const incell_class stack_class = {.name = "stackincell", .edit_begin = no_edit, .draw_cell = gui_stack_draw_cell};

// The level sp showed at the last refresh, for the paint pass; -1 when
// the device has no stack registers.
struct stack_view {
    int level = -1;
};

stack_view *view_of(const kit_item *list) { return static_cast<stack_view *>(kit_cells_model_data(list)); }

// sp of the current device; false when it has no stack registers.
bool stack_pointer(uint32_t *sp)
{
    int g, r, sg, sr;
    if (!cur_dev_type || !dev_reg_find_in(cur_dev_type, "sp", &g, &r) || !dev_reg_find_in(cur_dev_type, "ssh", &sg, &sr) ||
        !dev_reg_find_in(cur_dev_type, "ssl", &sg, &sr))
        return false;
    uint32_t value[4] = {0, 0, 0, 0};
    bool ok = dev_reg_read(cur_dev_state->dev_num, g, r, value) != 0;
    *sp = value[0];
    return ok;
}

int gui_stack_draw_cell(kit_item *list, int row, int, kit_colour *fg)
{
    const stack_view *v = view_of(list);
    *fg = v && v->level >= 0 && row >= stack_levels - 1 - v->level ? kit_red : kit_black;
    return 1;
}

void gui_stack_selection_filter(kit_item *list) { kit_cells_clear_selection(list); }

void refresh_here(kit_window *w, int)
{
    kit_item *list = gui_grid_of(w);
    stack_view *v = view_of(list);
    uint32_t sp;
    if (!v || !cur_dev_state)
        return;
    v->level = -1;
    if (!stack_pointer(&sp))
        return;
    if (kit_cells_rows(list) != stack_levels)
        kit_cells_set_size(list, stack_levels, stack_columns);
    int level = int(sp & sp_level_mask);
    v->level = level;
    uint32_t read[stack_levels][2] = {};
    const bool by_target = gui_target->read_stack != nullptr;
    if (by_target && !gui_target->read_stack(sp, read))
        return;
    for (int i = stack_levels - 1; i >= 0; i--) {
        uint32_t words[2] = {read[i][0], read[i][1]};
        if (i > 0 && !by_target && (!cur_core_support || !cur_core_support->read_stack_level ||
                      !cur_core_support->read_stack_level(i, words))) {
            gui_report_error("Error reading stack");
            return;
        }
        int row = stack_levels - 1 - i;
        char text[3][16];
        snprintf(text[0], sizeof text[0], "%3d", i);
        snprintf(text[1], sizeof text[1], "$%08x", words[0]);
        snprintf(text[2], sizeof text[2], "$%08x", words[1]);
        for (int c = 0; c < stack_columns; c++) {
            if (kit_cells_text(list, row, c) != text[c])
                kit_cells_set_text(list, row, c, text[c]);
            else if (i <= level)
                kit_cells_redraw_cell(list, row, c);
        }
    }
    if (sp & sp_underflow)
        gui_print_line("{  STACK POINTER INDICATES STACK UNDERFLOW ERROR  }", 1);
    else if (sp & sp_overflow)
        gui_print_line("{  STACK POINTER INDICATES STACK OVERFLOW ERROR  }", 1);
}

} // namespace

void gui_stack_open()
{
    if (!cur_dev_state)
        return;
    kit_window *w = gui_grid_open_single(win_stack, "Stack", "Stack_List", "Stack",
                                         {.set_busy = gui_stack_set_busy, .refresh = gui_stack_refresh, .close = gui_stack_close},
                                         gui_grid_notify_close);
    if (!w)
        return;
    kit_item *list = gui_grid_of(w);
    incell_attach(list, &stack_class, nullptr, gui_stack_selection_filter);
    incell_enable_editing(list, 0);
    kit_cells_set_model_data(list, new stack_view);
    kit_item *ruler = kit_find(w, "Ruler");
    kit_item_set_handler(ruler, gui_grid_ruler);
    kit_cells_set_size(list, 1, stack_columns);
    gui_grid_apply_ruler(list, ruler);
    kit_cells_set_row_height(list, kit_font_line_height(kit_item_font(list)));
    refresh_here(w, 1);
    gui_main_view_add_window(w);
    kit_window_show(w);
}

void gui_stack_off()
{
    gui_grid_off(win_stack);
}

void gui_stack_refresh(kit_window *w, int relayout) { gui_grid_refresh(w, relayout, refresh_here); }

void gui_stack_set_busy(kit_window *w, int busy) { kit_window_set_busy(w, busy != 0); }

void gui_stack_close(kit_window *w)
{
    gui_grid_close(w, [](void *view) { delete static_cast<stack_view *>(view); });
}
