// The Source window (see gui_source_window.h).
//
//   +-- Dv00 Source ---------------------------------------+--+
//   | src:main.asm@7 pc=main.asm@10 pi:$100 <start> ...    |  |  row 0: status
//   |      7 ...                                           |  |
//   |      8 ...                                           |  |
//   |      9 ...                                           |  |
//   |     10 ...                        <- pc: red         |  |  fourth text row
//   +------------------------------------------------------+--+
//   Source_Text (class sourcecanvas)               Source_Scroll
//
// The rows are kept as drawn text; a refresh re-reads only the shown lines
// from the file, each at its recorded offset, and drawing never touches
// the file.  The file shown is the device's current source file, which the
// session's source view shares; it changes only when the view follows the
// pc into another file.
#include "gui/gui_source_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "commands/dbg_info.h"
#include "commands/src_ref.h"
#include "commands/src_view.h"
#include "commands/sym_lookup.h"
#include "fe/fe_output.h"
#include "gui/gui_asm_window.h"
#include "gui/gui_cdb_frames.h"
#include "gui/gui_exec.h"
#include "gui/gui_grid_window.h"
#include "gui/gui_registry.h"
#include "gui/gui_target.h"
#include "kernel/brk_point.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_table.h"
#include "kernel/device.h"
#include "kernel/mem_store.h"
#include "platform/file_open.h"
#include "platform/kit/kit_font.h"
#include "platform/kit/kit_loop.h"

namespace {

constexpr int max_rows = 100, max_columns = 256, row_size = 257;
constexpr int inset = 2;
constexpr const char *row_font_spec = "family:fixedsys-size:6";
constexpr const char *out_of_memory = "Insufficient memory to perform the display source window.";

} // namespace

// The view of one Source window, hung on its canvas.
struct src_view {
    int idle = 1;
    int resize_pending = 0;
    int columns = 1, rows = 1;
    int pc_row = -1;
    int first_line = 0, last_line = 0;
    int scroll_pos = 0;
    int line_count = 1;
    uint32_t last_pc = 0;
    int text_loaded = 0;
    int char_w = 6, line_h = 12;
    char text[max_rows][row_size] = {};
    kit_event resize_event;
};

namespace {

kit_font row_font()
{
    kit_font f;
    kit_font_from_spec(row_font_spec, &f);
    return f;
}

kit_item *canvas_of(kit_window *w) { return gui_grid_of(w); }

src_view *view_of(const kit_item *canvas) { return canvas ? static_cast<src_view *>(canvas->user_data) : nullptr; }

src_view *view_of(kit_window *w) { return view_of(canvas_of(w)); }

void set_row(src_view *v, int r, const std::string &text)
{
    std::string row = text.substr(0, size_t(v->columns));
    row.resize(size_t(v->columns), ' ');
    memcpy(v->text[r], row.c_str(), row.size() + 1);
}

// The flag the stepping commands read lives on the window's own device.
void mark_device(int dev, int open)
{
    if (dev >= 0 && dev < dev_max && dev_debugs[dev])
        dev_debugs[dev]->source_window_open = open;
}

// Opening step 4 and every re-layout: rows and columns of the fixed font
// inside the canvas inset by 2 pixels, and the scroll bar.
void layout(kit_window *w, src_view *v)
{
    kit_item *canvas = canvas_of(w);
    kit_font f = row_font();
    v->char_w = std::max(1, kit_font_char_width(f));
    v->line_h = std::max(1, kit_font_line_height(f));
    int width, height;
    kit_item_inner_size(canvas, &width, &height);
    v->columns = std::clamp((width - 2 * inset) / v->char_w, 1, max_columns);
    v->rows = std::clamp((height - 2 * inset) / v->line_h, 1, max_rows);
    kit_scroll_set(kit_try_find(w, "Source_Scroll"), 0, v->line_count, v->scroll_pos, v->rows);
}

// Reads the rows of the shown file; false when it cannot be opened.
bool read_rows(src_view *v, const src_file_entry &e, int file, int pc_file, uint32_t pc_line)
{
    char path[256];
    if (!e.name)
        return false;
    dbg_path_find(e.name, "", path);
    FILE *f = plat_fopen_regular(path, "rb");
    if (!f)
        return false;
    v->text_loaded = 1;
    v->pc_row = -1;
    const std::string blanks(90, ' ');
    for (int r = 1; r < v->rows; r++) {
        uint32_t k = uint32_t(v->first_line + r - 1);
        if (k >= uint32_t(e.nlines)) {
            set_row(v, r, "");
            continue;
        }
        char number[16];
        snprintf(number, sizeof number, "% 6d ", int(k));
        set_row(v, r, number + src_view_read_line(f, e, k) + blanks);
        if (file == pc_file && k == pc_line)
            v->pc_row = r;
    }
    fclose(f);
    return true;
}

void print_status(const char *row)
{
    std::string text = row;
    text.erase(text.find_last_not_of(' ') + 1);
    gui_print_line(text.c_str(), 1);
}

// The line of the shown file whose code a double click on `line` acts
// on: the line itself, or the nearest following line with code (the
// line a "break @line" of a line without code stops at); 0 when no
// line at or after it has code.
int code_line(int line, uint32_t *addr)
{
    dbg_info *d = dbg_cur();
    int32_t space = 0;
    return d ? int(src_find_line_address(d->cur_file, uint32_t(line), addr, &space)) : 0;
}

int gui_source_click(kit_item *canvas, const kit_note *note)
{
    if (note->kind != kit_note_double_click)
        return 0;
    gui_window_rec *rec = gui_window_record(canvas->window);
    src_view *v = view_of(canvas);
    if (!rec || !v || !v->text_loaded)
        return 1;
    int r = (note->y - inset) / v->line_h;
    if (note->y < inset || r < 1 || r >= v->rows)
        return 1;
    {
        gui_device_scope scope(rec->device);
        if (!scope.ok)
            return 1;
        // A line without code acts on the breakpoint of the next line
        // with code, where it shows: double clicks there toggle one
        // breakpoint instead of adding one that no line shows.
        uint32_t addr = 0;
        int line = code_line(v->first_line + r - 1, &addr);
        int bp = line > 0 ? gui_program_breakpoint_at(rec->device, addr) : 0;
        char text[64];
        if (line <= 0)
            text[0] = 0;
        else if (bp > 0)
            snprintf(text, sizeof text, "break #`%d d", bp);
        else if (bp < 0)
            snprintf(text, sizeof text, "break #`%d off", -bp);
        else
            snprintf(text, sizeof text, gui_target->src_break_format ? gui_target->src_break_format : "break @%d", line);
        if (text[0] && cmd_dispatch(text))
            gui_execute_command(text);
    }
    cmd_prompt();
    return 1;
}

// Row marks from the device's breakpoints: for a row, the first
// breakpoint on a program address of its line in the shown file.
void mark_rows(const src_view *v, int *marks)
{
    std::fill(marks, marks + v->rows, 0);
    dbg_info *d = dbg_cur();
    if (!d || !v->text_loaded || !cur_dev_debug)
        return;
    for (const brk_point *bp = cur_dev_debug->brk_list; bp; bp = bp->next) {
        int number = gui_program_breakpoint_at(cur_dev_num, bp->value.first);
        if (number != (bp->enabled ? bp->number : -bp->number))
            continue;   // not on a program address, or an earlier one is there
        uint32_t addr = bp->value.first;
        int32_t space = sym_classify(coff_space_p, addr);
        if (coff_source_file_index_at(addr, space) != d->cur_file)
            continue;
        int r = int(coff_line_at_address(addr, space)) - v->first_line + 1;
        if (r >= 1 && r < v->rows && !marks[r])
            marks[r] = number;
    }
}

void gui_source_draw(kit_item *canvas, kit_gc *gc)
{
    gui_window_rec *rec = gui_window_record(canvas->window);
    src_view *v = view_of(canvas);
    if (!rec || !v || v->resize_pending)
        return;
    gui_device_scope scope(rec->device);
    if (!scope.ok)
        return;
    int *marks = new (std::nothrow) int[size_t(v->rows)];
    if (!marks) {
        gui_print_line(out_of_memory, 1);
        return;
    }
    mark_rows(v, marks);
    kit_gc_save(gc);
    kit_gc_set_font(gc, row_font());
    kit_colour fg = kit_canvas_fg(canvas), bg = kit_canvas_bg(canvas);
    // The whole canvas first: the rows leave the inset and the part of a
    // column that does not fit, which would otherwise keep what a window
    // painted there before.
    int width, height;
    kit_item_inner_size(canvas, &width, &height);
    kit_gc_fill(gc, {0, 0, width, height}, bg);
    for (int r = 0; r < v->rows; r++) {
        int y = inset + r * v->line_h;
        kit_gc_fill(gc, {inset, y, v->columns * v->char_w, v->line_h}, bg);
        kit_colour colour = r == 0              ? fg
                            : r == v->pc_row    ? kit_red
                            : marks[r] > 0      ? kit_blue
                            : marks[r] < 0      ? kit_magenta
                                                : fg;
        // Trailing blanks draw nothing over the filled row.
        std::string text = v->text[r];
        text.erase(text.find_last_not_of(' ') + 1);
        kit_gc_text(gc, inset, y, text, colour);
    }
    kit_gc_restore(gc);
    delete[] marks;
}

int gui_source_scrolled(kit_item *bar, const kit_note *note)
{
    if (note->kind != kit_note_scrolled)
        return 0;
    gui_window_rec *rec = gui_window_record(bar->window);
    src_view *v = view_of(bar->window);
    if (!rec || !v)
        return 1;
    gui_device_scope scope(rec->device);
    if (scope.ok) {
        uint32_t pc = gui_frames->view_pc();
        gui_source_fill(note->value - v->first_line, pc, sym_classify(coff_space_p, pc), bar->window);
    }
    return 1;
}

int resized(kit_event *ev)
{
    kit_window *w = ev->target;
    gui_window_rec *rec = gui_window_record(w);
    src_view *v = view_of(w);
    if (!rec || !v)
        return 1;
    gui_device_scope scope(rec->device);
    if (scope.ok) {
        layout(w, v);
        uint32_t pc = gui_frames->view_pc();
        gui_source_fill(0, pc, sym_classify(coff_space_p, pc), w);
    }
    v->resize_pending = 0;
    kit_item_redraw(canvas_of(w));
    return 1;
}

int gui_source_notify(kit_window *w, const kit_note *note)
{
    if (note->kind == kit_note_close_request) {
        gui_source_close(w);
        return 1;
    }
    src_view *v = view_of(w);
    if (note->kind == kit_note_resized && v) {
        v->resize_pending = 1;
        v->resize_event.callback = resized;
        v->resize_event.target = w;
        kit_post(&v->resize_event, 0, 1);
    }
    return 0;
}

void refresh_here(kit_window *w, int)
{
    gui_window_rec *rec = gui_window_record(w);
    src_view *v = view_of(w);
    if (!rec || !v)
        return;
    mark_device(rec->device, 1);
    if (v->line_count == 0)
        v->line_count = 1;
    uint32_t pc = gui_frames->view_pc();
    gui_source_fill(pc == v->last_pc ? 0 : gui_source_follow_pc, pc, sym_classify(coff_space_p, pc), w);
}

} // namespace

void gui_source_fill(int delta, uint32_t pc, int32_t space, kit_window *w)
{
    src_view *v = view_of(w);
    if (!v || !cur_dev_debug)
        return;
    sym_refresh_begin();
    v->text_loaded = 0;
    v->pc_row = -1;
    dbg_info *d = dbg_cur();
    int pc_file = d ? coff_source_file_index_at(pc, space) : -1;
    uint32_t pc_line = d ? coff_line_at_address(pc, space) : 0;
    int file = !d ? -1 : delta == gui_source_follow_pc ? pc_file : d->cur_file;
    bool shown = d && file >= 0 && file < d->nfiles && pc_line != 0;
    if (shown) {
        int64_t target;
        if (delta != gui_source_follow_pc)
            target = int64_t(v->first_line) + 3 + delta;
        else if (file == d->cur_file && pc_line >= uint32_t(std::max(v->first_line, 0)) &&
                 int64_t(pc_line) < int64_t(v->last_line))
            target = int64_t(v->first_line) + 3;
        else {
            d->cur_file = file;
            target = pc_line;
        }
        target = std::max<int64_t>(target, 1);
        const src_file_entry &e = d->files[file];
        if (target - 3 >= e.nlines)
            target = int64_t(v->first_line) + 3;
        v->first_line = v->scroll_pos = int(std::max<int64_t>(1, target - 3));
        v->last_line = v->first_line + v->rows - 1;
        v->line_count = std::max(1, int(e.nlines));
        shown = read_rows(v, e, file, pc_file, pc_line);
    }
    if (!shown)
        for (int r = 1; r < v->rows; r++)
            set_row(v, r, "");
    set_row(v, 0, src_view_status_text(shown ? file : -1, uint32_t(v->first_line), pc) + std::string(90, ' '));
    if (cur_dev_debug->log_status_line && cur_dev_debug->dev_log && cur_dev_debug->view_mode != 2)
        print_status(v->text[0]);
    sym_refresh_end();
    kit_scroll_set(kit_try_find(w, "Source_Scroll"), 0, v->line_count, v->scroll_pos, v->rows);
    v->last_pc = pc;
    kit_item_redraw(canvas_of(w));
}

void gui_source_open()
{
    if (!cur_dev_state)
        return;
    mark_device(cur_dev_num, 1);
    kit_window *w = gui_grid_open_single(win_source, "Source", "Source_Text", "Source",
                                         {.set_busy = gui_source_set_busy, .refresh = gui_source_refresh, .close = gui_source_close},
                                         gui_source_notify);
    if (!w)
        return;
    kit_item *canvas = canvas_of(w);
    canvas->class_name = "sourcecanvas";
    auto *v = new src_view;
    kit_item_set_user_data(canvas, v);
    kit_canvas_set_draw(canvas, gui_source_draw);
    kit_item_set_handler(canvas, gui_source_click);
    kit_item_set_handler(kit_find(w, "Source_Scroll"), gui_source_scrolled);
    layout(w, v);
    refresh_here(w, 1);
    gui_main_view_add_window(w);
    kit_window_show(w);
}

void gui_source_off()
{
    if (!gui_grid_off(win_source))
        gui_report_error("Window not found");
}

void gui_source_refresh(kit_window *w, int relayout) { gui_grid_refresh(w, relayout, refresh_here); }

void gui_source_set_busy(kit_window *w, int busy)
{
    kit_window_set_busy(w, busy != 0);
    if (src_view *v = view_of(w))
        v->idle = !busy;
}

void gui_source_close(kit_window *w)
{
    gui_window_rec *rec = gui_window_record(w);
    if (!rec)
        return;
    int dev = rec->device;
    kit_item *canvas = canvas_of(w);
    gui_main_view_remove_window(w);
    delete view_of(canvas);
    kit_item_set_user_data(canvas, nullptr);
    kit_canvas_set_draw(canvas, nullptr);
    gui_free_window_record(rec);
    kit_window_destroy(w);
    if (!gui_find_window(win_source, dev, 0))
        mark_device(dev, 0);
}
