// The Assembly window (see gui_asm_window.h).
//
//   +-- Dv00 Assembly -------------------------------------------+
//   | Scroll_To                                                  |
//   | Ruler: address | label | instruction | annotation          |
//   | 0040 fir           move #$100,r0                        ^ |
//   | 0042 fir+0002      move #$ff,m0                         | |
//   +------------------------------------------------------------+
//
// The first shown address belongs to the device's view state, shared
// with the session's disassembly view, so it survives closing and
// reopening.  A refresh after which neither the cycle count nor the view
// pc changed refills from the same first address; otherwise the view
// follows the pc, keeping its place while the pc stays on screen.  Every
// handler works with the window's own device current and makes the
// previous one current again on every path.
#include "gui/gui_asm_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "asm/dis.h"
#include "commands/dbg_info.h"
#include "commands/src_view.h"
#include "commands/sym_lookup.h"
#include "kernel/core_support.h"
#include "fe/fe_output.h"
#include "gui/gui_exec.h"
#include "gui/gui_grid_window.h"
#include "gui/gui_incell.h"
#include "gui/gui_registry.h"
#include "gui/gui_target.h"
#include "kernel/brk_point.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/dev_access.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/mem_space.h"
#include "platform/kit/kit_cells.h"
#include "platform/kit/kit_font.h"

namespace {

constexpr int asm_columns = 4;       // address, label, instruction, annotation
constexpr int edit_column = 2;
constexpr int show_address = 0x7fff; // move step: show this address
constexpr uint32_t core_id_split = 715;   // addresses split over two value words

void gui_asm_edit_begin(kit_item *list, int row, int col);
int gui_asm_draw_cell(kit_item *list, int row, int col, kit_colour *fg);

const incell_class asm_class = {.name = "asmincell", .edit_begin = gui_asm_edit_begin, .draw_cell = gui_asm_draw_cell};

asm_view *view_of(const kit_item *list) { return static_cast<asm_view *>(kit_cells_model_data(list)); }

kit_item *scroll_bar(kit_window *w) { return kit_try_find(w, "Asm_Scroll"); }

// The address of a row from its column-0 text; false when the row is
// empty or outside the model.
bool row_address(const kit_item *list, int row, uint32_t *addr)
{
    if (row < 0 || row >= kit_cells_rows(list))
        return false;
    std::string text = kit_cells_text(list, row, 0).substr(0, 29);
    if (text.empty())
        return false;
    *addr = uint32_t(strtoul(text.c_str(), nullptr, 16));
    return true;
}

// A breakpoint whose value can name a program address: not one on a
// register or a C expression, nor one on data memory (a breakpoint on
// x:$10 is not one on the instruction at p:$10).
bool on_program(const brk_point *bp)
{
    switch (bp->kind) {
    case brk_reg_read:
    case brk_reg_access:
    case brk_reg_write:
    case brk_c_expr:
        return false;
    case brk_mem_read:
    case brk_mem_access:
    case brk_mem_write:
    case brk_dma_read:
    case brk_dma_access:
    case brk_dma_write:
        return bp->value.space == space_p;
    default:
        return true;
    }
}

void set_if_changed(kit_item *list, int row, int col, const std::string &text)
{
    if (kit_cells_text(list, row, col) != text)
        kit_cells_set_text(list, row, col, text);
}

// The highest program address of the current device's type.
int top_address()
{
    uint32_t flags = dev_type_flags_of(cur_dev_type);
    return flags & 0x8 ? 0xffff : flags & 0x400 ? 0x7ffff : 0xffffff;
}

bool read_named(const char *name, uint32_t *out)
{
    int dev = cur_dev_state->dev_num, group, reg;
    uint32_t value[4] = {0, 0, 0, 0};
    bool ok = dev_reg_find(dev, name, &group, &reg) && dev_reg_read(dev, group, reg, value);
    *out = value[0];
    return ok;
}

bool has_named(const char *name)
{
    int group, reg;
    return dev_reg_find_in(cur_dev_type, name, &group, &reg) != 0;
}

// sr (required), omr (0 without one) and the address registers the
// disassembler works the effective addresses out from.
bool read_disasm_registers(dis_ea_info *ea, uint32_t *sr, uint32_t *omr)
{
    *omr = 0;
    if (!read_named("sr", sr) || (has_named("omr") && !read_named("omr", omr)))
        return false;
    int count = has_named("r5") ? 8 : 4;
    for (int i = 0; i < count; i++) {
        char r[4] = {'r', char('0' + i), 0, 0}, m[4] = {'m', char('0' + i), 0, 0}, n[4] = {'n', char('0' + i), 0, 0};
        if (!read_named(r, &ea->r[i]) || !read_named(m, &ea->m[i]) || !read_named(n, &ea->n[i]))
            return false;
    }
    return true;
}

std::string address_text(uint32_t mask, uint32_t a)
{
    char text[16];
    snprintf(text, sizeof text, mask & 0x1000000 ? "%08x" : mask & 0x10000 ? "%06x" : "%04x", a);
    return text;
}

// Fills the rows from an address, with the window's device current.
void gui_asm_fill(kit_window *w, uint32_t address)
{
    kit_item *list = gui_grid_of(w);
    asm_view *v = view_of(list);
    dbg_info *d = src_view_info();
    if (!v || !d || !cur_dev_state || !cur_dev_type)
        return;
    incell_set_editing(list, 0);
    kit_cells_clear_selection(list);
    int rows = std::max(0, kit_cells_visible_rows(list));
    if (kit_cells_rows(list) != rows)
        kit_cells_set_size(list, rows, asm_columns);

    uint32_t pc = sym_view_pc();
    int region = dev_region_find(space_p, pc);
    uint32_t mask = region >= 0 && region < cur_dev_type->region_count ? cur_dev_type->regions[region].addr_mask : 0xffff;
    uint32_t a = address & mask;
    d->first_addr = d->view_top = a;
    d->first_space = space_p;
    d->view_extent = mask;
    v->region_mask = mask;
    v->shown_cycles = cur_dev_state->cycle_count;
    v->shown_pc = pc;
    v->pc_row = -1;

    dis_ea_info ea{};
    uint32_t sr = 0, omr = 0;
    if (!read_disasm_registers(&ea, &sr, &omr)) {
        kit_cells_set_size(list, 0, asm_columns);
        d->last_addr = a - 1;
        return;
    }
    sym_refresh_begin();
    uint32_t last = a - 1;
    bool ended = false;
    for (int r = 0; r < rows; r++) {
        if (ended) {
            for (int c = 0; c < asm_columns; c++)
                set_if_changed(list, r, c, "");
            continue;
        }
        uint32_t words[10] = {};
        uint32_t step = src_view_read_insn_words(space_p, a, mask, words, 3);
        ea.pc = a;
        ea.ea_flags = 0;
        char text[dis_text_max + 1] = "";
        int used = cur_core_support && cur_core_support->disassemble ? cur_core_support->disassemble(words, text, sr, omr, &ea) : 0;
        uint64_t next = uint64_t(a) + uint64_t(std::max(used, 1)) * step;
        set_if_changed(list, r, 0, address_text(mask, a));
        set_if_changed(list, r, 1, src_view_label_field(a, space_p));
        set_if_changed(list, r, 2, text);
        set_if_changed(list, r, 3, src_view_annotation(ea, true));
        if (a == pc)
            v->pc_row = r;
        // The region's last address ends the listing; so does an
        // instruction that would run past it.
        if (a == mask || next > mask) {
            last = mask;
            ended = true;
        } else {
            last = uint32_t(next - 1);
            a = uint32_t(next);
        }
    }
    sym_refresh_end();
    d->last_addr = last;
    kit_item *bar = scroll_bar(w);
    if (bar) {
        kit_scroll_set(bar, bar->min, bar->max, int(d->first_addr), rows);
        kit_scroll_set_steps(bar, 1, std::max(1, rows));
    }
    kit_item_redraw(list);
}

// Moves the view (step show_address: shows the address, keeping the view
// while it is on screen) and refills it.
void gui_asm_scroll(kit_window *w, int step, uint32_t address)
{
    dbg_info *d = src_view_info();
    if (!d)
        return;
    if (step == show_address) {
        if (d->first_space != space_p || address < d->first_addr || address > d->last_addr) {
            d->first_space = space_p;
            d->first_addr = address;
        }
    } else {
        d->first_space = space_p;
        d->first_addr += uint32_t(step);
    }
    gui_asm_fill(w, d->first_addr);
}

void refresh_here(kit_window *w, int)
{
    asm_view *v = view_of(gui_grid_of(w));
    if (!v || !cur_dev_state)
        return;
    uint32_t pc = sym_view_pc();
    if (int64_t(cur_dev_state->cycle_count) == v->shown_cycles && int64_t(pc) == v->shown_pc)
        gui_asm_scroll(w, 0, 0);
    else
        gui_asm_scroll(w, show_address, pc);
}

// Runs in the paint pass: reads the window's device without selecting it.
int gui_asm_draw_cell(kit_item *list, int row, int, kit_colour *fg)
{
    const asm_view *v = view_of(list);
    *fg = kit_black;
    uint32_t addr;
    if (!v || !row_address(list, row, &addr))
        return 1;
    if (int64_t(addr) == v->shown_pc) {
        *fg = kit_red;
        return 1;
    }
    int bp = gui_program_breakpoint_at(v->device, addr);
    if (bp)
        *fg = bp > 0 ? kit_blue : kit_magenta;
    return 1;
}

void gui_asm_selection_filter(kit_item *list) { kit_cells_clear_selection(list); }

void gui_asm_edit_begin(kit_item *list, int row, int col)
{
    if (col == edit_column && row >= 0 && row < kit_cells_rows(list) && !kit_cells_text(list, row, 0).substr(0, 9).empty()) {
        incell_edit_begin(list, row, col);
        return;
    }
    kit_cells_select(list, row, col, false);
    incell_set_editing(list, 0);
}

// Runs a line built by the window when the interpreter accepts it.
void run_line(const std::string &line)
{
    if (line.size() < size_t(cmd_text_max) && cmd_dispatch(line.c_str()))
        gui_execute_command(line.c_str());
}

int gui_asm_list_note(kit_item *list, const kit_note *note)
{
    if (note->kind != kit_note_double_click)
        return 0;
    kit_window *w = list->window;
    gui_window_rec *rec = gui_window_record(w);
    asm_view *v = view_of(list);
    if (!rec || !v || note->row < 0 || note->col < 0 || note->col >= edit_column || !v->asm_idle)
        return 1;
    if (incell_state *st = incell_of(list)) {
        st->edit_row = note->row;
        st->edit_column = note->col;
    }
    {
        gui_device_scope scope(rec->device);
        uint32_t addr;
        if (!scope.ok || !row_address(list, note->row, &addr))
            return 1;
        int bp = gui_asm_row_breakpoint(list, note->row);
        char line[64];
        if (bp == 0)
            snprintf(line, sizeof line, gui_target->asm_break_format ? gui_target->asm_break_format : "break p:$%.19s", kit_cells_text(list, note->row, 0).c_str());
        else if (bp > 0)
            snprintf(line, sizeof line, "break #`%d d", bp);
        else
            snprintf(line, sizeof line, "break #`%d off", -bp);
        run_line(line);
    }
    cmd_prompt();
    return 1;
}

int gui_asm_edit_done(kit_item *field, const kit_note *note)
{
    if (note->kind != kit_note_enter)
        return 0;
    kit_item *list = field->parent;
    kit_window *w = list->window;
    gui_window_rec *rec = gui_window_record(w);
    incell_state *st = incell_of(list);
    if (!rec || !st || st->edit_column != edit_column || st->edit_row < 0)
        return 1;
    int row = st->edit_row;
    {
        gui_device_scope scope(rec->device);
        if (!scope.ok || row >= kit_cells_rows(list))
            return 1;
        // The typed text goes in whole: a cut line could assemble another
        // instruction.  An over-long line is refused with the usual message.
        std::string line = "asm p:$" + kit_cells_text(list, row, 0).substr(0, 29) + " " + kit_text(field);
        if (line.size() >= size_t(cmd_text_max)) {
            gui_execute_command(line.c_str());
            return 1;
        }
        if (!cmd_dispatch(line.c_str())) {
            if (cmd_error_msg && *cmd_error_msg)
                gui_report_error(cmd_error_msg);
            return 1;
        }
        gui_execute_command(line.c_str());
        if (!kit_window_alive(w) || gui_window_record(w) != rec)
            return 1;
        gui_device_scope again(rec->device);
        int bottom = kit_cells_visible_rows(list) - 1;
        if (row >= bottom) {
            gui_asm_scroll(w, 1, 0);
            row = std::min(bottom, kit_cells_rows(list) - 1);
        } else {
            row++;
        }
        kit_cells_clear_selection(list);
        if (row >= 0) {
            kit_cells_select(list, row, edit_column, true);
            gui_asm_edit_begin(list, row, edit_column);
        }
    }
    cmd_prompt();
    return 1;
}

int gui_asm_scrolled(kit_item *bar, const kit_note *note)
{
    if (note->kind != kit_note_scrolled)
        return 0;
    gui_window_rec *rec = gui_window_record(bar->window);
    if (!rec)
        return 1;
    incell_set_editing(rec->main_item, 0);
    gui_device_scope scope(rec->device);
    if (scope.ok)
        gui_asm_fill(bar->window, uint32_t(kit_scroll_value(bar)));
    return 1;
}

int gui_asm_scroll_to(kit_item *field, const kit_note *note)
{
    if (note->kind != kit_note_enter)
        return 0;
    kit_window *w = field->window;
    gui_window_rec *rec = gui_window_record(w);
    if (!rec)
        return 1;
    gui_device_scope scope(rec->device);
    std::string line = "go " + kit_text(field).substr(0, 199);
    if (!scope.ok || line.size() >= size_t(cmd_text_max) || !cmd_dispatch(line.c_str()) || !cmd_arg_address(2))
        return 1;
    uint32_t addr = cmd_tok->values[2].first;
    uint32_t high = cmd_tok->values[2].second;
    if (cur_dev_type->core_id == core_id_split && high)
        addr = (addr & 0xffff) | (high << 16);
    gui_asm_fill(w, addr);
    refresh_here(w, 0);
    kit_set_text(field, "");
    return 1;
}

int resized(kit_event *ev)
{
    gui_asm_refresh(ev->target, 1);
    return 1;
}

int gui_asm_notify(kit_window *w, const kit_note *note)
{
    if (gui_grid_notify_close(w, note))
        return 1;
    if (note->kind == kit_note_resized) {
        asm_view *v = view_of(gui_grid_of(w));
        if (!v)
            return 0;
        v->resize_event.callback = resized;
        v->resize_event.target = w;
        kit_post(&v->resize_event, 0, 1);
    }
    return 0;
}

void gui_asm_setup(kit_window *w, gui_window_rec *rec)
{
    kit_item *list = rec->main_item;
    incell_attach(list, &asm_class, gui_asm_edit_done, gui_asm_selection_filter);
    incell_enable_editing(list, 1);
    auto *v = new asm_view;
    v->asm_list = list;
    v->device = rec->device;
    kit_cells_set_model_data(list, v);
    kit_item_set_handler(list, gui_asm_list_note);

    kit_item *ruler = kit_find(w, "Ruler");
    kit_item_set_handler(ruler, gui_grid_ruler);
    kit_cells_set_size(list, 0, asm_columns);
    gui_grid_apply_ruler(list, ruler);
    kit_cells_set_row_height(list, kit_font_line_height(kit_item_font(list)));

    kit_item *bar = kit_find(w, "Asm_Scroll");
    kit_scroll_set(bar, 0, top_address(), int(cur_dev_state->pc), 0);
    kit_item_set_handler(bar, gui_asm_scrolled);
    kit_item_set_handler(kit_find(w, "Scroll_To"), gui_asm_scroll_to);
}

} // namespace

// Number of the first breakpoint of the device whose value is the
// address, negative when it is disabled; 0 when none.
int gui_program_breakpoint_at(int dev, uint32_t addr)
{
    if (dev < 0 || dev >= dev_max || !dev_debugs[dev])
        return 0;
    if (gui_target->program_breakpoint_at)
        return gui_target->program_breakpoint_at(dev, addr);
    for (const brk_point *bp = dev_debugs[dev]->brk_list; bp; bp = bp->next)
        if (bp->value.first == addr && on_program(bp))
            return bp->enabled ? bp->number : -bp->number;
    return 0;
}

int gui_asm_row_breakpoint(kit_item *list, int row)
{
    const asm_view *v = view_of(list);
    uint32_t addr;
    return v && row_address(list, row, &addr) ? gui_program_breakpoint_at(v->device, addr) : 0;
}

void gui_asm_open()
{
    if (!cur_dev_state || !cur_dev_type)
        return;
    kit_window *w = gui_grid_open_single(win_assembly, "Assembly", "Asm_List", "Assembly",
                                         {.set_busy = gui_asm_set_busy, .refresh = gui_asm_refresh, .close = gui_asm_close},
                                         gui_asm_notify);
    if (!w)
        return;
    gui_main_view_add_window(w);
    gui_asm_setup(w, gui_window_record(w));
    kit_window_show(w);
    refresh_here(w, 1);
}

void gui_asm_off()
{
    if (!gui_grid_off(win_assembly))
        gui_report_error("Window not found");
}

void gui_asm_refresh(kit_window *w, int relayout) { gui_grid_refresh(w, relayout, refresh_here); }

void gui_asm_set_busy(kit_window *w, int busy)
{
    gui_grid_set_busy(w, busy);
    if (asm_view *v = view_of(gui_grid_of(w)))
        v->asm_idle = !busy;
}

void gui_asm_close(kit_window *w)
{
    gui_grid_close(w, [](void *view) { delete static_cast<asm_view *>(view); });
}
