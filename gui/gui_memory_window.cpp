// The Memory window (see gui_memory_window.h).
//
//   +-- Dv00 Memory Win1 x ------------------------------+
//   | Scroll_To                                          |
//   | x:$0000  000000  000000  000000  000000          ^ |
//   | x:$0004  000000  000000  000000  000000          | |
//   +----------------------------------------------------+
//
// A refresh reads the shown words once and rewrites only the cells whose
// value changed since the last refresh; scrolling, jumping, resizing and
// relayout rewrite every cell.  Every handler works with the window's own
// device current and makes the previous one current again.
#include "gui/gui_memory_window.h"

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
#include "gui/gui_target.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/display_state.h"
#include "kernel/value_text.h"
#include "platform/kit/kit_cells.h"
#include "platform/kit/kit_font.h"

namespace {

// Shows a stretch of one memory region as a grid, with an address in column 0 and values in the
// rest. The scroll bar's value is the first shown address, and every cell address is worked out
// from it and the column count. Opening, scrolling, jumping, resizing and editing all lead to
// refresh_here, which finds the region again, lays out the columns if asked, and lets fill_grid
// read and draw. The mem_view stored in the list carries the region, the column count, the value
// cache and the redraw_all flag between these steps.
constexpr uint32_t scroll_top = 0x1ffffff;   // scroll bar end of regions that end in all ones
constexpr size_t cache_stride = 3;           // a cached cell: two value words and its format

void gui_memory_edit_begin(kit_item *list, int row, int col);

const incell_class memory_class = {.name = "memincell", .edit_begin = gui_memory_edit_begin, .draw_cell = nullptr};

mem_view *view_of(kit_item *list) { return static_cast<mem_view *>(kit_cells_model_data(list)); }

// The region being shown, or nullptr when there is no current device type or the index does not
// fit it. The answer depends on which device is current.
const mem_region *shown_region(const mem_view *v)
{
    if (!cur_dev_type || v->region_index < 0 || v->region_index >= cur_dev_type->region_count)
        return nullptr;
    return &cur_dev_type->regions[v->region_index];
}

// Tests a single bit, so widths 2 and 3 count as two words per address, and widths 1 and 4 as one.
bool two_words(const mem_region &r) { return (r.width & 2) != 0; }

void retitle(kit_window *w, const gui_window_rec *rec, const mem_view *v)
{
    char title[64];
    snprintf(title, sizeof title, "Dv%02d Memory Win%d %s", rec->device, rec->number, v->region_name);
    kit_window_set_title(w, title);
}

// Keeps a copy of the name beside the index, because find_region_again looks the region up by name
// once the device's type may have changed. The index must be valid for the current device type.
void set_region(mem_view *v, int index)
{
    v->region_index = index;
    snprintf(v->region_name, sizeof v->region_name, "%s", cur_dev_type->regions[index].name);
}

// The row of the shown name again: a device re-created with another type
// may have it elsewhere or not at all (row 0 then).
int find_region_again(const mem_view *v)
{
    // Needs a current device type with at least one region, since row 0 is the fallback;
    // refresh_here checks both first. The old index is tried before the search, so among rows of
    // the same name the shown one is kept.
    const dev_type *t = cur_dev_type;
    if (v->region_index < t->region_count && dbg_strcasecmp(t->regions[v->region_index].name, v->region_name) == 0)
        return v->region_index;
    for (int i = 0; i < t->region_count; i++)
        if (dbg_strcasecmp(t->regions[i].name, v->region_name) == 0)
            return i;
    return 0;
}

// Widths come from sample texts in the list's own font, with trailing blanks as the gap between
// columns. They must be measured again whenever the font changes.
void measure_columns(kit_item *list, mem_view *v)
{
    kit_font font = kit_item_font(list);
    v->addr_col_width = int(std::lround(kit_text_width(font, "e256:$0000   ")));
    v->value_col_width = int(std::lround(kit_text_width(font, "0.0000000    ")));
    kit_cells_set_row_height(list, kit_font_line_height(font));
}

// Address of grid cell (row, col >= 1) for the first shown address.
uint64_t cell_address(uint32_t first, int columns, int row, int col)
{
    // With 5 columns a row holds 4 values, so from address 0 the cell at row 1, column 1 is
    // address 4. The sum is 64 bits wide, so cells past $ffffffff compare as beyond the region's
    // end and do not wrap round to 0.
    return uint64_t(first) + uint64_t(row) * uint64_t(columns - 1) + uint64_t(col - 1);
}

void set_if_changed(kit_item *list, int row, int col, const std::string &text)
{
    if (kit_cells_text(list, row, col) != text)
        kit_cells_set_text(list, row, col, text);
}

void layout_columns(kit_item *list, mem_view *v, kit_item *bar)
{
    // New column counts give the cells new addresses, so nothing drawn before can be kept.
    v->redraw_all = true;
    measure_columns(list, v);
    int w, h;
    kit_item_inner_size(list, &w, &h);
    // Counts the whole value columns that fit, plus the address column. With a width of 500, an
    // address column of 100 and value columns of 80, that is 400 / 80 + 1 = 6. There are always at
    // least 2 columns, so one value column remains in a very narrow window.
    int n = v->addr_col_width + v->value_col_width < w ? (w - v->addr_col_width) / std::max(1, v->value_col_width) + 1 : 2;
    v->columns = std::max(2, n);
    kit_cells_set_size(list, kit_cells_rows(list), v->columns);
    kit_cells_set_width(list, 0, v->addr_col_width);
    for (int c = 1; c < v->columns; c++)
        kit_cells_set_width(list, c, v->value_col_width);
    kit_scroll_set_steps(bar, v->columns - 1, bar ? std::max(1, bar->page) : 1);
}

void fill_grid(kit_item *list, mem_view *v, const mem_region &region, kit_item *bar)
{
    int rows = kit_cells_visible_rows(list);
    int values = v->columns - 1;
    uint32_t first = uint32_t(kit_scroll_value(bar));
    // Held in 64 bits so that end - first + 1 does not overflow for a region that reaches
    // $ffffffff.
    uint64_t end = region.end;
    // The word count comes from the region that really holds the first address, which need not be
    // the row the window is named after. If none holds it, one word per address is assumed.
    int holder = dev_region_find(region.space, first);
    int words = cur_dev_type && holder >= 0 && holder < cur_dev_type->region_count && two_words(cur_dev_type->regions[holder]) ? 2 : 1;
    if (kit_cells_rows(list) != rows)
        kit_cells_set_size(list, rows, v->columns);
    int cells = rows * v->columns;
    // Cache entries are found by cell position, so a cache made for another grid size or word
    // count describes other cells. It is cleared, and the whole grid is drawn.
    if (v->cache_count != cells || v->cache_words != words || v->value_cache.empty() || v->redraw_all) {
        // At least one entry is allocated even for a grid with no rows; otherwise the test for an
        // empty cache would force a full redraw at every refresh.
        v->value_cache.assign(size_t(std::max(cells, 1)) * cache_stride, 0);
        v->cache_count = cells;
        v->cache_words = words;
        v->redraw_all = true;
    }
    // Read ahead: every shown word once.
    std::vector<uint32_t> &block = v->read_ahead;
    // Each address gets two slots whatever the region's width, so value i always starts at slot i
    // * 2. Slots that are not read stay 0.
    block.assign(size_t(std::max(rows * values, 1)) * 2, 0);
    const mem_methods *m = cur_dev_type ? cur_dev_type->methods : nullptr;
    if (gui_target->read_block && words == 1) {
        // Limits the request to the region: with 40 cells shown and the region ending 7 addresses
        // after the first, 8 words are read.
        uint32_t count = uint32_t(std::min<uint64_t>(uint64_t(rows) * uint64_t(values), end - first + 1));
        std::vector<uint32_t> read(std::max<uint32_t>(count, 1));
        if (count && !gui_target->read_block(region.space, first, count, read.data())) {
            // The window keeps what it showed.
            gui_report_error("Error reading memory");
            // Leaves before redraw_all is cleared, so a full redraw that was due is still due at
            // the next refresh.
            return;
        }
        for (uint32_t i = 0; i < count; i++)
            block[size_t(i) * 2] = read[i];
        // The block is already complete, so the word-by-word loop below is switched off.
        m = nullptr;
    }
    for (int i = 0; i < rows * values && m; i++) {
        uint64_t a = uint64_t(first) + uint64_t(i);
        if (a > end)
            break;
        if (m && m->read_word)
            m->read_word(region.space, uint32_t(a), &block[size_t(i) * 2]);
    }
    int filled = 0;
    // Becomes true once the region's last address has been drawn. If the end is the sixth value
    // with four values to a row, row 1 shows two values and two blanks, filled ends at 2, and the
    // rows from 2 on are blanked after the loop.
    bool passed = false;
    for (int r = 0; r < rows && !passed; r++, filled++) {
        uint64_t row_addr = cell_address(first, v->columns, r, 1);
        // Address texts depend only on the first address, the column count and the region name, so
        // they are written only on a full redraw. Whoever changes one of these must set
        // redraw_all.
        if (v->redraw_all) {
            char addr[32], text[48];
            dbg_fmt_addr(uint32_t(row_addr), addr, sizeof addr);
            snprintf(text, sizeof text, "%s:$%s", v->region_name, addr);
            kit_cells_set_text(list, r, 0, text);
        }
        for (int c = 1; c < v->columns; c++) {
            uint64_t a = cell_address(first, v->columns, r, c);
            size_t i = size_t(r * values + (c - 1));
            if (passed || a > end) {
                passed = true;
                set_if_changed(list, r, c, "");
                continue;
            }
            const uint32_t *value = &block[i * 2];
            uint32_t *cached = &v->value_cache[i * cache_stride];
            uint32_t format = dbg_mem_fmt_get(v->region_index, uint32_t(a));
            // A format of 0 means none is set for the address. It is replaced before the
            // comparison, so that the cache holds the format actually used.
            if (!format)
                format = fmt_hex;
            // A new display format (radix) counts as a change too.
            bool same = cached[0] == value[0] && (words == 1 || cached[1] == value[1]) && cached[2] == format;
            if (v->redraw_all || !same) {
                char text[dbg_value_text_max];
                dbg_fmt_mem_value(region.space, uint32_t(a), value, int(format), text, sizeof text);
                kit_cells_set_text(list, r, c, text);
            }
            cached[0] = value[0];
            // Stored as 0 for one-word regions, where the comparison above ignores it.
            cached[1] = words == 2 ? value[1] : 0;
            cached[2] = format;
            // Stopping at equality makes the remaining cells of this row blank and keeps the loop
            // from starting a row beyond the region.
            if (a == end)
                passed = true;
        }
    }
    for (int r = filled; r < rows; r++)
        for (int c = 0; c < v->columns; c++)
            set_if_changed(list, r, c, "");
    // Range and position stay; only the page size follows the grid. The steps below are one row
    // and one full grid: 10 rows of 4 values give 4 and 40.
    kit_scroll_set(bar, bar->min, bar->max, bar->value, rows * values);
    kit_scroll_set_steps(bar, values, std::max(1, rows * values));
    v->redraw_all = false;
}

void refresh_here(kit_window *w, int relayout)
{
    gui_window_rec *rec = gui_window_record(w);
    kit_item *list = gui_grid_of(w);
    mem_view *v = view_of(list);
    kit_item *bar = kit_try_find(w, "Mem_Scroll");
    if (!rec || !v || !bar || !cur_dev_type || cur_dev_type->region_count <= 0)
        return;
    // Cells are about to be rewritten and may move, so an open edit field and the selection are
    // dropped first.
    incell_set_editing(list, 0);
    kit_cells_clear_selection(list);
    int index = find_region_again(v);
    // The name is compared as well because row 0 is also the fallback. If row 0 showed x and the
    // new type has no x, the index is still 0 and only the name reveals the change.
    if (index != v->region_index || dbg_strcasecmp(cur_dev_type->regions[index].name, v->region_name) != 0) {
        set_region(v, index);
        rec->view_index = index;
        retitle(w, rec, v);
        const mem_region &r = cur_dev_type->regions[index];
        kit_scroll_set(bar, int(r.start), int(std::min<uint32_t>(r.end, scroll_top)), int(r.start), 0);
        // The new region starts at its own first address, so every cell has to be drawn again; the
        // layout step sets redraw_all.
        relayout = 1;
    }
    // Layout comes before filling, because fill_grid takes the column count from the view.
    if (relayout)
        layout_columns(list, v, bar);
    fill_grid(list, v, cur_dev_type->regions[v->region_index], bar);
}

// Moves the edit on from (row, col): the next column, the next row, or
// one row further down from the bottom row's last cell.
void edit_next(kit_window *w, kit_item *list, int row, int col)
{
    mem_view *v = view_of(list);
    kit_item *bar = kit_try_find(w, "Mem_Scroll");
    int rows = kit_cells_rows(list);
    kit_cells_select(list, row, col, false);
    if (++col >= v->columns) {
        // Column 0 holds the address, so a new row begins at column 1.
        col = 1;
        if (row + 1 < rows) {
            row++;
        } else {
            // One row further is columns - 1 addresses. The row index stays at the bottom row,
            // which now shows the next addresses.
            kit_scroll_set_value(bar, kit_scroll_value(bar) + v->columns - 1);
            v->redraw_all = true;
            refresh_here(w, 0);
        }
    }
    kit_cells_select(list, row, col, true);
    // Started again explicitly, since the refresh above ends editing. At the region's end this
    // call refuses the blank cell and editing stops.
    gui_memory_edit_begin(list, row, col);
}

void gui_memory_edit_begin(kit_item *list, int row, int col)
{
    mem_view *v = view_of(list);
    incell_state *st = incell_of(list);
    if (!v || !st)
        return;
    const mem_region *r = shown_region(v);
    kit_item *bar = kit_try_find(list->window, "Mem_Scroll");
    // Only a cell with a value can be edited. An empty address text marks a blank row, and the
    // address comparison catches the blank cells after the region's end in a partly filled row.
    bool ok = col > 0 && r && !kit_cells_text(list, row, 0).empty() &&
              cell_address(uint32_t(kit_scroll_value(bar)), v->columns, row, col) <= r->end;
    if (!ok) {
        kit_cells_select(list, row, col, false);
        incell_set_editing(list, 0);
        return;
    }
    incell_edit_begin(list, row, col);
}

int gui_memory_edit_done(kit_item *field, const kit_note *note)
{
    if (note->kind != kit_note_enter)
        return 0;
    kit_item *list = field->parent;
    kit_window *w = list->window;
    gui_window_rec *rec = gui_window_record(w);
    incell_state *st = incell_of(list);
    mem_view *v = view_of(list);
    if (!rec || !st || !v || st->edit_column < 1 || st->edit_row < 0)
        return 1;
    // Copied before the change runs, because a refresh during it ends the edit and the state may
    // no longer hold the position.
    int row = st->edit_row, col = st->edit_column;
    bool ran = false;
    {
        // The inner block ends this scope before the prompt is written, so the prompt appears with
        // the previous device current again.
        gui_device_scope scope(rec->device);
        if (!scope.ok)
            return 1;
        char addr[32];
        uint64_t a = cell_address(uint32_t(kit_scroll_value(kit_try_find(w, "Mem_Scroll"))), v->columns, row, col);
        dbg_fmt_addr(uint32_t(a), addr, sizeof addr);
        // The cell is named as a user would type it, for example "x:$0004", and the field's text
        // is the new value.
        ran = gui_grid_run_change(std::string(v->region_name) + ":$" + addr, kit_text(field));
        // The change runs as a command and may close this window. The edit moves on only if the
        // window is alive and still has the same record.
        if (ran && kit_window_alive(w) && gui_window_record(w) == rec) {
            // Makes the window's device current once more, in case the command selected another
            // one; the refresh and the region lookup in edit_next depend on it.
            gui_device_scope again(rec->device);
            edit_next(w, list, row, col);
        }
    }
    if (ran)
        cmd_prompt();
    return 1;
}

// Takes column 0 out of every selection, so that only value cells can stay selected.
void gui_memory_selection_filter(kit_item *list)
{
    int rows = kit_cells_rows(list);
    for (int r = 0; r < rows; r++)
        kit_cells_select(list, r, 0, false);
}

int gui_memory_scrolled(kit_item *bar, const kit_note *note)
{
    if (note->kind != kit_note_scrolled)
        return 0;
    gui_window_rec *rec = gui_window_record(bar->window);
    mem_view *v = view_of(gui_grid_of(bar->window));
    if (!rec || !v)
        return 1;
    incell_set_editing(rec->main_item, 0);
    // A new first address changes the address column too, and that is only written on a full
    // redraw. The flag is set before the device is selected, so it survives if that fails.
    v->redraw_all = true;
    gui_device_scope scope(rec->device);
    if (scope.ok)
        refresh_here(bar->window, 0);
    return 1;
}

int gui_memory_scroll_to(kit_item *field, const kit_note *note)
{
    if (note->kind != kit_note_enter)
        return 0;
    kit_window *w = field->window;
    gui_window_rec *rec = gui_window_record(w);
    mem_view *v = view_of(gui_grid_of(w));
    if (!rec || !v)
        return 1;
    gui_device_scope scope(rec->device);
    if (!scope.ok)
        return 1;
    v->redraw_all = true;
    // The typed text is put behind a command word, so that it becomes word 2 and the ordinary
    // address check can be applied to it.
    std::string line = "go " + kit_text(field);
    // A text that is too long or is not an address moves nothing and stays in the field for
    // correction. The field is emptied only after a jump.
    if (line.size() < size_t(cmd_text_max) && cmd_dispatch(line.c_str()) && cmd_arg_address(2)) {
        // Addresses above the scroll bar's limit are brought down to it: $ffffffff becomes
        // $1ffffff.
        kit_scroll_set_value(kit_try_find(w, "Mem_Scroll"), int(std::min<uint32_t>(cmd_tok->values[2].first, scroll_top)));
        refresh_here(w, 0);
        kit_set_text(field, "");
    }
    return 1;
}

// The delayed half of a size change. It lays the columns out for the new width and does nothing if
// the window no longer has a record.
int resized(kit_event *ev)
{
    kit_window *w = ev->target;
    gui_window_rec *rec = gui_window_record(w);
    if (!rec)
        return 1;
    gui_device_scope scope(rec->device);
    if (scope.ok)
        refresh_here(w, 1);
    return 1;
}

int gui_memory_notify(kit_window *w, const kit_note *note)
{
    if (note->kind == kit_note_close_request) {
        gui_memory_close(w);
        return 1;
    }
    if (note->kind == kit_note_resized) {
        mem_view *v = view_of(gui_grid_of(w));
        // The handler is installed and the window shown before gui_memory_open stores the view in
        // the list, so a size note may find no view yet.
        if (!v)
            return 0;
        incell_set_editing(gui_grid_of(w), 0);
        v->redraw_all = true;
        v->resize_event.callback = resized;
        v->resize_event.target = w;
        // Posted without delay, so that measuring and reading memory happen from the event loop
        // and not inside the size note. The event is part of the view, so each window has its own.
        kit_post(&v->resize_event, 0, 1);
    }
    return 0;
}

} // namespace

void gui_memory_open()
{
    if (!cur_dev_type || cur_dev_type->region_count <= 0)
        return;
    // Repeats the parser's word positions: with a window word the space is word 3, otherwise word
    // 2, and an address follows directly.
    bool numbered = cmd_tok->kinds[2] == tk_window;
    int number = numbered ? int(cmd_tok->values[2].first) : 0;
    int p = numbered ? 3 : 2;
    int named = cmd_tok->values[p].group;
    bool has_addr = p + 1 <= cmd_tok->count && cmd_tok->kinds[p + 1] != tk_end;
    uint32_t addr = has_addr ? cmd_tok->values[p + 1].first : 0;
    if (named < 0 || named >= cur_dev_type->region_count)
        return;
    // Opening a number that is already in use on this device replaces that window. Number 0 stands
    // for no number given, and the next number is taken below.
    if (number)
        if (gui_window_rec *old = gui_find_window(win_memory, cur_dev_num, number))
            old->close(old->window);
    int shown = named;
    // A space can be split over several rows, so the row that holds the address is shown in place
    // of the one named. It is accepted only if it has the same space; otherwise the named row
    // stays.
    if (has_addr) {
        const mem_region &row = cur_dev_type->regions[named];
        int32_t space = cur_dev_type->methods && cur_dev_type->methods->classify ? cur_dev_type->methods->classify(row.space, addr) : row.space;
        int holder = dev_region_find(space, addr);
        if (holder >= 0 && holder < cur_dev_type->region_count && cur_dev_type->regions[holder].space == row.space)
            shown = holder;
    }
    kit_window *w = kit_load("Memory");
    if (!w)
        return;
    auto *v = new mem_view;
    set_region(v, shown);
    v->view_window = w;
    auto *rec = new gui_window_rec;
    rec->kind = win_memory;
    rec->device = cur_dev_num;
    rec->number = number ? number : gui_next_window_number(cur_dev_num, win_memory);
    rec->view_index = shown;
    rec->main_item = kit_find(w, "Memory_List");
    rec->set_busy = gui_memory_set_busy;
    rec->refresh = gui_memory_refresh;
    rec->close = gui_memory_close;
    gui_attach_window(w, rec);
    kit_window_set_handler(w, gui_memory_notify);
    retitle(w, rec, v);
    gui_main_view_add_window(w);
    kit_window_show(w);

    kit_item *list = rec->main_item;
    incell_attach(list, &memory_class, gui_memory_edit_done, gui_memory_selection_filter);
    incell_enable_editing(list, 1);
    kit_cells_set_size(list, 0, 2);
    // From here on view_of finds the view. The list only refers to it; gui_memory_close deletes
    // it.
    kit_cells_set_model_data(list, v);
    // The font must be set before the first refresh, which measures the column widths from it.
    gui_apply_default_font(rec);
    const mem_region &r = cur_dev_type->regions[shown];
    kit_item *bar = kit_find(w, "Mem_Scroll");
    // The bar works with int, where $ffffffff would turn into -1, so all three addresses are
    // limited first. The page size of 0 is provisional until fill_grid sets the real one.
    kit_scroll_set(bar, int(std::min<uint32_t>(r.start, scroll_top)), int(std::min<uint32_t>(r.end, scroll_top)),
                   int(std::min<uint32_t>(has_addr ? addr : r.start, scroll_top)), 0);
    kit_item_set_handler(bar, gui_memory_scrolled);
    kit_item_set_handler(kit_find(w, "Scroll_To"), gui_memory_scroll_to);
    // The list has no rows yet; asking for a layout gives it its columns, and filling then adds
    // the visible rows.
    refresh_here(w, 1);
}

void gui_memory_off() { gui_grid_off(win_memory); }

void gui_memory_refresh(kit_window *w, int relayout) { gui_grid_refresh(w, relayout, refresh_here); }

void gui_memory_set_busy(kit_window *w, int busy) { gui_grid_set_busy(w, busy); }

void gui_memory_close(kit_window *w)
{
    // The shared grid code knows the view only as a void pointer. The cast back to mem_view is
    // needed so that its destructor runs and frees the cache and the read buffer.
    gui_grid_close(w, [](void *view) { delete static_cast<mem_view *>(view); });
}
