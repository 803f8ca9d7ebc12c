// The Register window (see gui_register_window.h).
//
//   +-- Dv00 Register Win1 core ------------------------+
//   | Ruler: name width | value width                   |
//   | x    000000 000000    y    000000 000000          |
//   | a    00 000000 000000 b    00 000000 000000       |
//   | ...                                               |
//   +---------------------------------------------------+
//
// In the core layout a refresh formats only the registers that the last
// run wrote or that are memory-mapped (a program can change those without
// the register's write mark), and redraws a register once more when its
// mark has just cleared so that it loses its red.
#include "gui/gui_register_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "fe/fe_output.h"
#include "gui/gui_exec.h"
#include "gui/gui_grid_window.h"
#include "gui/gui_incell.h"
#include "gui/gui_registry.h"
#include "gui/gui_services.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/dev_access.h"
#include "kernel/dev_records.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/display_state.h"
#include "kernel/value_text.h"
#include "platform/kit/kit_cells.h"
#include "platform/kit/kit_font.h"

namespace {

// Shows one register group of a device as name and value cells, and lets a value be changed by
// typing over it. A reg_view hangs on the list as model data and carries the group, the device,
// the slot map and the marks between refreshes. Opening a window attaches its record, sets up the
// view and runs refresh_here, which finds the group by name and fills the grid through core_layout
// or list_layout. Refreshing and editing work on the currently selected device, while painting
// looks its device up through the view. In both layouts even columns hold names and odd columns
// the values to their right.
constexpr int name_width = 45, value_width = 125;
constexpr int ruler_pad = 5;
// Columns from this index on keep the width they have; the markers do not reach them.
constexpr int ruler_columns = 20;     // the columns the ruler sizes
constexpr int min_height = 25;
constexpr const char *core_group = "core";

void gui_register_edit_begin(kit_item *list, int row, int col);
int gui_register_draw_cell(kit_item *list, int row, int col, kit_colour *fg);

// The hooks the in-cell editor calls for this list; the functions are declared above because their
// bodies need helpers defined further down.
const incell_class register_class = {.name = "regincell", .edit_begin = gui_register_edit_begin, .draw_cell = gui_register_draw_cell};

// Null until gui_register_show_group has set a view, so callers test the result before using it.
reg_view *view_of(const kit_item *list) { return static_cast<reg_view *>(kit_cells_model_data(list)); }

// Null means no current type, a group outside the type's range, or a group without a register
// table; callers treat all three as nothing to show.
const periph_ops *group_ops(int group)
{
    if (!cur_dev_type || group < 0 || group >= cur_dev_type->group_count)
        return nullptr;
    return cur_dev_type->groups[group].ops;
}

// Without a debug record or flags the word is 0, which reads as "not written" and as the fraction
// format. The indexes are not checked here, so group and reg must come from the current type's
// tables.
uint32_t reg_flag_word(int group, int reg)
{
    if (!cur_dev_debug || !cur_dev_debug->reg_flags || !cur_dev_debug->reg_flags[group].flags)
        return 0;
    return cur_dev_debug->reg_flags[group].flags[reg];
}

bool changed(int group, int reg) { return (reg_flag_word(group, reg) & dbg_reg_was_written) != 0; }

// The radix bits are tested in a fixed order, so hex wins over decimal and decimal over unsigned.
// With none of them set the register is shown as a fraction.
int reg_format(int group, int reg)
{
    uint32_t f = reg_flag_word(group, reg);
    return f & dbg_reg_radix_hex ? fmt_hex : f & dbg_reg_radix_dec ? fmt_decimal : f & dbg_reg_radix_unsigned ? fmt_unsigned : fmt_fraction;
}

// The group must have a register table and the register a name, since neither is tested here. The
// label is more than decoration: editing reads it back from the name cell as the register to
// change.
std::string reg_label(int group, int reg)
{
    std::string name = group_ops(group)->reg_table[reg].name;
    if (const char *suffix = cur_dev_type->groups[group].suffix)
        name += suffix;
    return name;
}

void retitle(kit_window *w, const gui_window_rec *rec, const reg_view *v)
{
    // Device 3, window 2 and group core give "Dv03 Register Win2 core"; a longer text is cut to
    // the buffer.
    char title[64];
    snprintf(title, sizeof title, "Dv%02d Register Win%d %s", rec->device, rec->number, v->group_name);
    kit_window_set_title(w, title);
}

// Formats a register into a value cell; false when it cannot be read
// (the cell is emptied; dbg_fmt_reg reported it).
bool format_value(kit_item *list, int row, int col, int group, int reg)
{
    char text[dbg_value_text_max];
    if (!dbg_fmt_reg(group, reg, reg_format(group, reg), text, sizeof text)) {
        kit_cells_set_text(list, row, col, "");
        return false;
    }
    kit_cells_set_text(list, row, col, text);
    // The red comes from the write mark read while painting, not from the text, so the cell is
    // redrawn even if its text is the same as before.
    kit_cells_redraw_cell(list, row, col);
    return true;
}

// The widths follow the ruler: names the first marker, values the second.
void apply_ruler(kit_item *list, reg_view *v, kit_item *ruler)
{
    int m0 = kit_ruler_marker(ruler, 0), m1 = kit_ruler_marker(ruler, 1);
    int cols = kit_cells_cols(list);
    // Even columns take marker 0 and odd columns marker 1. Markers at 40 and 120 give widths of 45
    // and 125.
    for (int c = 0; c < cols && c < ruler_columns; c++)
        kit_cells_set_width(list, c, (c % 2 ? m1 : m0) + ruler_pad);
    // Remembered so that refresh_here can tell whether the markers have moved since the widths
    // were set.
    v->ruler_applied[0] = m0;
    v->ruler_applied[1] = m1;
}

// A new grid: nothing of the old layout's texts stays.
void reshape(kit_item *list, int rows, int cols)
{
    // Going through an empty grid drops the old cells; resizing directly could leave texts where
    // the new layout has empty slots.
    kit_cells_set_size(list, 0, 0);
    kit_cells_set_size(list, rows, cols);
}

void core_layout(kit_item *list, reg_view *v, int relayout)
{
    // The core group is taken to be group 0, the same one gui_core_layout_build resolves its names
    // against.
    const periph_ops *ops = group_ops(0);
    if (!ops)
        return;
    if (relayout) {
        int slots;
        // Each slot becomes a name column and a value column. The layout table has 15 rows and at
        // most 7 slots in a row, so a known type gets a grid of 15 by 14.
        int rows = gui_core_layout_build(cur_dev_state->type_index, v->cell_regs, &slots);
        // With all slots marked, the next plain refresh redraws each unwritten register once and
        // then clears its mark.
        memset(v->cell_marked, 1, sizeof v->cell_marked);
        reshape(list, rows, 2 * slots);
    }
    int rows = kit_cells_rows(list);
    for (int r = 0; r < rows && r < reg_layout_rows; r++)
        for (int s = 0; s < reg_layout_slots; s++) {
            int reg = v->cell_regs[r][s];
            if (reg == reg_slot_row_end)
                break;
            // Empty slots are negative and are passed over without ending the row, since registers
            // may follow them.
            if (reg < 0 || reg >= int(ops->reg_count))
                continue;
            const reg_desc &d = ops->reg_table[reg];
            // A register written by one run is formatted and marked. If the next run leaves it
            // alone, it comes here, is redrawn once in black and loses its mark; the refresh after
            // that does not touch it. A nonzero offset means memory-mapped, and such a register is
            // formatted every time.
            if (!relayout && !changed(0, reg) && d.offset == 0) {
                if (v->cell_marked[r][s])
                    kit_cells_redraw_cell(list, r, 2 * s + 1);
                v->cell_marked[r][s] = 0;
                continue;
            }
            if (d.attrs & reg_attr_hidden)
                continue;
            // Names depend on the type alone, so they are written only with a new layout.
            if (relayout)
                kit_cells_set_text(list, r, 2 * s, reg_label(0, reg));
            // One unreadable register ends the refresh, so the failure is reported once and not
            // again for each register that follows.
            if (!format_value(list, r, 2 * s + 1, 0, reg))
                return;
            v->cell_marked[r][s] = 1;
        }
}

// Unlike the core layout, this formats every visible register at each refresh and uses no marks.
void list_layout(kit_item *list, reg_view *v, int relayout)
{
    const periph_ops *ops = group_ops(v->group_index);
    if (!ops)
        return;
    if (relayout) {
        // The slot map describes the core layout only; emptying it keeps register indexes of an
        // earlier layout from being looked up for these cells.
        for (auto &row : v->cell_regs)
            std::fill(row, row + reg_layout_slots, reg_slot_empty);
        // Hidden registers are counted here but get no row below, so they leave blank rows at the
        // end of the grid.
        reshape(list, int(ops->reg_count), 2);
    }
    int row = 0;
    // Starting from -1 gives the first register in name order, and a negative result ends the
    // walk.
    for (int reg = gui_next_register_by_name(v->group_index, -1); reg >= 0;
         reg = gui_next_register_by_name(v->group_index, reg)) {
        // The row does not advance for a hidden register. As the same ones are skipped each time,
        // a plain refresh puts its values beside the names written at the last layout.
        if (ops->reg_table[reg].attrs & reg_attr_hidden)
            continue;
        if (relayout)
            kit_cells_set_text(list, row, 0, reg_label(v->group_index, reg));
        if (!format_value(list, row, 1, v->group_index, reg))
            return;
        row++;
    }
}

// Needs the window's device to be the selected one, because the type, the flags and the values are
// all read through the current-device globals.
void refresh_here(kit_window *w, int relayout)
{
    gui_window_rec *rec = gui_window_record(w);
    kit_item *list = gui_grid_of(w);
    reg_view *v = view_of(list);
    if (!rec || !v || !cur_dev_state || !cur_dev_type)
        return;
    // An open edit is ended first, since the cell under it may get a new text or disappear.
    incell_set_editing(list, 0);
    // Register indexes in the slot map belong to one type. After a type change they would point at
    // other registers, so a new layout is forced.
    if (cur_dev_state->type_index != v->type_index) {
        v->type_index = cur_dev_state->type_index;
        relayout = 1;
    }
    kit_cells_clear_selection(list);
    // The group is searched by name because the same group may have another index in another type.
    int group = -1;
    for (int g = 0; g < cur_dev_type->group_count; g++)
        if (strcmp(cur_dev_type->groups[g].name, v->group_name) == 0) {
            group = g;
            break;
        }
    // When a new layout finds that the type lacks the window's group, the window becomes a core
    // window, title included.
    if (group < 0) {
        if (relayout) {
            snprintf(v->group_name, sizeof v->group_name, "%s", core_group);
            retitle(w, rec, v);
        }
        group = 0;
    }
    v->group_index = group;
    rec->view_index = group;
    if (strcmp(v->group_name, core_group) == 0)
        core_layout(list, v, relayout);
    else
        list_layout(list, v, relayout);
    kit_item *ruler = kit_try_find(w, "Ruler");
    // A new layout has rebuilt the columns, and a marker may have been moved without
    // gui_register_ruler being told; in either case the widths are set again.
    if (relayout || kit_ruler_marker(ruler, 0) != v->ruler_applied[0] || kit_ruler_marker(ruler, 1) != v->ruler_applied[1]) {
        apply_ruler(list, v, ruler);
        kit_cells_set_row_height(list, kit_font_line_height(kit_item_font(list)));
    }
}

// Columns 4 and 5 are the name and value of slot 2. The result can also be the row-end mark, so
// callers test for any negative value, not just for the empty one.
int slot_register(const reg_view *v, int row, int col)
{
    if (row < 0 || row >= reg_layout_rows || col < 0 || col / 2 >= reg_layout_slots)
        return reg_slot_empty;
    return v->cell_regs[row][col / 2];
}

// Runs in the paint pass: reads the window's device without selecting it.
int gui_register_draw_cell(kit_item *list, int row, int col, kit_colour *fg)
{
    const reg_view *v = view_of(list);
    *fg = kit_black;
    // Only value cells of group 0 can turn red; everything else stays black.
    if (!v || v->group_index != 0 || col % 2 == 0 || v->device < 0 || v->device >= dev_max)
        return 1;
    int reg = slot_register(v, row, col);
    const dev_state *st = dev_states[v->device];
    const dev_debug *db = dev_debugs[v->device];
    if (reg < 0 || !st || !db || !db->reg_flags || !db->reg_flags[0].flags)
        return 1;
    const dev_type *type = dev_type_of_state(st);
    // The slot map may stem from an earlier type until the next refresh, so the index is checked
    // against the device's present register table before its flag is read.
    if (type && type->group_count > 0 && type->groups[0].ops && reg < int(type->groups[0].ops->reg_count) &&
        (db->reg_flags[0].flags[reg] & dbg_reg_was_written))
        *fg = kit_red;
    return 1;
}

// The register named by the name cell left of a value cell.
bool named_register(kit_item *list, int row, int col, std::string *name)
{
    if (col % 2 == 0 || row < 0)
        return false;
    *name = kit_cells_text(list, row, col - 1).substr(0, 19);
    // Only whether the name resolves matters; the indexes found are dropped. An empty name cell
    // fails here, which keeps empty slots from being edited.
    int g, r;
    return !name->empty() && cur_dev_type && dev_reg_find_in(cur_dev_type, name->c_str(), &g, &r);
}

// A cell that names no register of the current type is refused, and the refusal also closes an
// edit open elsewhere in the list.
void gui_register_edit_begin(kit_item *list, int row, int col)
{
    std::string name;
    if (!named_register(list, row, col, &name)) {
        incell_set_editing(list, 0);
        return;
    }
    incell_edit_begin(list, row, col);
}

int gui_register_edit_done(kit_item *field, const kit_note *note)
{
    // Only Enter commits; other notes are left unhandled.
    if (note->kind != kit_note_enter)
        return 0;
    kit_item *list = field->parent;
    kit_window *w = list->window;
    gui_window_rec *rec = gui_window_record(w);
    incell_state *st = incell_of(list);
    if (!rec || !st)
        return 1;
    // Copied before the command runs, because the command may refresh the window and so end the
    // edit that holds them.
    int row = st->edit_row, col = st->edit_column;
    bool ran = false;
    {
        // The inner block ends this scope before the prompt is written below.
        gui_device_scope scope(rec->device);
        std::string name;
        if (!scope.ok || !named_register(list, row, col, &name))
            return 1;
        ran = gui_grid_run_change(name, kit_text(field));
        // The command may have closed the window, so the list is touched only if the window is
        // alive and still has the same record.
        if (ran && kit_window_alive(w) && gui_window_record(w) == rec) {
            // Moves down one row so that a column can be filled by repeated Enter. In a grid of 15
            // rows, row 14 stays at 14.
            int next = std::min(row + 1, kit_cells_rows(list) - 1);
            kit_cells_clear_selection(list);
            kit_cells_select(list, next, col, true);
            kit_cells_scroll_to_row(list, next);
            incell_set_editing(list, 0);
        }
    }
    if (ran)
        cmd_prompt();
    return 1;
}

// Takes back the selection of name cells and of cells without a register in the slot map; without
// a view nothing stays selected.
void gui_register_selection_filter(kit_item *list)
{
    const reg_view *v = view_of(list);
    int rows = kit_cells_rows(list), cols = kit_cells_cols(list);
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < cols; c++)
            if (kit_cells_selected(list, r, c) && (!v || c % 2 == 0 || slot_register(v, r, c) < 0))
                kit_cells_select(list, r, c, false);
}

int gui_register_ruler(kit_item *ruler, const kit_note *note)
{
    // Setting widths could bring in another marker note, which this flag turns away. It is shared
    // by all Register windows.
    static bool inside;
    if (note->kind != kit_note_marker || inside || note->index < 0 || note->index > 1)
        return 0;
    kit_item *list = gui_grid_of(ruler->window);
    reg_view *v = view_of(list);
    if (!v)
        return 0;
    inside = true;
    int cols = kit_cells_cols(list);
    // Marker 0 sizes columns 0, 2, 4 and so on, marker 1 columns 1, 3, 5.
    for (int c = note->index; c < cols && c < ruler_columns; c += 2)
        kit_cells_set_width(list, c, note->value + ruler_pad);
    // Noted so that the next refresh does not take the drag for a change still to be applied.
    v->ruler_applied[note->index] = note->value;
    inside = false;
    return 1;
}

int gui_register_notify(kit_window *w, const kit_note *note)
{
    // The window must not be used after the close, so this returns at once.
    if (note->kind == kit_note_close_request) {
        gui_register_close(w);
        return 1;
    }
    // The window itself takes input: the edit ends.
    if (note->kind == kit_note_resized || note->kind == kit_note_moved)
        incell_set_editing(gui_grid_of(w), 0);
    return 0;
}

// A new window shows its whole grid: the ruler (which the user may drag
// later) sizes the name and value columns to the widest name and value
// shown (the values with room for two more digits), and the window grows
// to the grid's size within the room it opens in.
void fit_register_window(kit_window *w)
{
    kit_item *list = gui_grid_of(w);
    kit_item *ruler = kit_try_find(w, "Ruler");
    reg_view *v = view_of(list);
    if (!list || !ruler || !v)
        return;
    kit_font font = kit_item_font(list);
    const kit_cells_data *c = kit_cells_of(list);
    // Index 0 is for names, which get no extra room, and index 1 for values, which get the width
    // of two digits.
    int need[2] = {0, int(std::lround(kit_text_width(font, "00")))};
    int widest[2] = {0, 0};
    for (int r = 0; r < kit_cells_rows(list); r++)
        for (int k = 0; k < kit_cells_cols(list); k++)
            widest[k % 2] = std::max(widest[k % 2], int(std::lround(kit_text_width(font, kit_cells_text(list, r, k)))));
    // The pad is subtracted because apply_ruler adds it again. With a widest value of 100, digits
    // of 14 and a margin of 2, the marker goes to 14 + 100 + 4 - 5 = 113 and the column becomes
    // 118 wide. A kind of column with no text keeps its marker.
    for (int k = 0; k < 2; k++)
        if (widest[k] > 0)
            kit_ruler_set(ruler, k, std::max(1, need[k] + widest[k] + 2 * c->margin - ruler_pad));
    apply_ruler(list, v, ruler);
    // Passes the difference between what the grid needs, frame on both sides included, and what
    // the list has now; a negative difference asks for no growth.
    gui_grow_window(w, kit_cells_content_width(list) + 2 * c->frame - list->rect.w,
                    kit_cells_rows(list) * c->row_height + 2 * c->frame - list->rect.h);
}

// Win_Register: no window height below 25 pixels.
void win_register_min_size(kit_window *w, int width, int height)
{
    kit_window_set_min_size(w, width, std::max(height, min_height));
}

} // namespace

// The window's device must be selected and have a type, and its record must be attached already.
void gui_register_show_group(kit_window *w, int group, int reuse)
{
    gui_window_rec *rec = gui_window_record(w);
    if (!rec || group < 0 || group >= cur_dev_type->group_count)
        return;
    kit_item *list = rec->main_item;
    incell_attach(list, &register_class, gui_register_edit_done, gui_register_selection_filter);
    incell_enable_editing(list, 1);
    reg_view *v = view_of(list);
    // Without reuse, or if there is no view yet, a fresh one is made and the old one freed. The
    // list's view belongs to this window and is freed again in gui_register_close.
    if (!v || !reuse) {
        delete v;
        v = new reg_view;
    }
    v->device = rec->device;
    v->group_index = group;
    v->type_index = cur_dev_state->type_index;
    // Group names must fit the field, as refresh_here compares this copy with the type's full
    // names.
    snprintf(v->group_name, sizeof v->group_name, "%s", cur_dev_type->groups[group].name);
    // A new reg_view leaves its two slot arrays unset, so both are filled here before anything
    // reads them.
    for (auto &row : v->cell_regs)
        std::fill(row, row + reg_layout_slots, reg_slot_empty);
    memset(v->cell_marked, 1, sizeof v->cell_marked);
    // Must come before refresh_here, which gets the view from the list.
    kit_cells_set_model_data(list, v);
    const periph_ops *ops = cur_dev_type->groups[group].ops;
    // A provisional two-column grid; the refresh at the end sizes it for the layout really used.
    kit_cells_set_size(list, ops ? int(ops->reg_count) : 0, 2);
    kit_cells_set_row_height(list, kit_font_line_height(kit_item_font(list)));
    kit_cells_set_width(list, 0, name_width);
    kit_cells_set_width(list, 1, value_width);
    rec->view_index = group;
    retitle(w, rec, v);
    kit_item_set_handler(kit_try_find(w, "Ruler"), gui_register_ruler);
    refresh_here(w, 1);
}

void gui_register_open()
{
    if (!cur_dev_type || !cur_dev_state)
        return;
    int p = 2;
    int number = 0;
    // The window number is optional and shifts the group by one token: in "wregister win2 core"
    // the group is token 3, in "wregister core" it is token 2. Without a group, group 0 is shown.
    if (cmd_tok->kinds[2] == tk_window) {
        number = int(cmd_tok->values[2].first);
        p = 3;
    }
    int group = cmd_tok->kinds[p] == tk_periph ? cmd_tok->values[p].group : 0;
    if (group < 0 || group >= cur_dev_type->group_count)
        return;
    // Naming a window that is already open switches that window to the group and raises it instead
    // of opening a second one.
    if (number)
        if (gui_window_rec *open = gui_find_window(win_register, cur_dev_num, number)) {
            gui_register_show_group(open->window, group, 1);
            kit_window_show(open->window);
            kit_window_raise(open->window);
            return;
        }
    kit_window *w = kit_load("Register");
    if (!w)
        return;
    auto *rec = new gui_window_rec;
    rec->kind = win_register;
    rec->device = cur_dev_num;
    rec->number = number ? number : gui_next_window_number(cur_dev_num, win_register);
    rec->view_index = group;
    rec->main_item = kit_find(w, "Register_List");
    rec->set_busy = gui_register_set_busy;
    rec->refresh = gui_register_refresh;
    rec->close = gui_register_close;
    // From here on the registry owns the record. This must precede the font and group set-up,
    // which work on the attached window.
    gui_attach_window(w, rec);
    // Set before the group is shown, because row height and fitted widths are measured in the
    // list's font.
    gui_apply_default_font(rec);
    kit_window_set_handler(w, gui_register_notify);
    gui_register_show_group(w, group, 0);
    // Fitted before it joins the main view, so that placement works with the final size.
    fit_register_window(w);
    gui_main_view_add_window(w);
    kit_window_show(w);
    win_register_min_size(w, 20, 70);
}

void gui_register_off() { gui_grid_off(win_register); }

void gui_register_refresh(kit_window *w, int relayout) { gui_grid_refresh(w, relayout, refresh_here); }

void gui_register_set_busy(kit_window *w, int busy) { gui_grid_set_busy(w, busy); }

void gui_register_close(kit_window *w)
{
    // The shared close code sees the view as an untyped pointer, so the delete with the right type
    // is supplied here.
    gui_grid_close(w, [](void *view) { delete static_cast<reg_view *>(view); });
}
