// The Input and Output windows and their command rows `winput` and
// `woutput` (see gui_iof_windows.h).  Both are the same window over a
// different pair of the device's file lists:
//
//   +-- Dv00 Input ----------------------------------------------+
//   | Input #1 Timed   reads of y:$10 from a.io                  |
//   | Input #2 Untimed reads of pin1 from b.io                   |
//   +------------------------------------------------------------+
//
// A number held by both lists shows only the untimed file.
#include "gui/gui_iof_windows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "commands/cmd_rows_util.h"
#include "fe/fe_output.h"
#include "gui/gui_registry.h"
#include "gui/gui_target.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_table.h"
#include "kernel/device.h"
#include "kernel/iof.h"
#include "platform/kit/kit_cells.h"
#include "platform/kit/kit_font.h"

namespace {

// Shows a device's input or output files as rows of text, with one set of functions serving both
// windows through an iof_window_kind record. open_window registers a gui_window_rec for the
// current device, and has the refresh fill the rows before it sizes and shows the window.
// refresh_window selects the record's device for the time of its work, walks the file numbers
// upwards and puts the selection of devices back. Closing by the user or by command goes through
// the record's close callback to close_window. The winput and woutput actions at the end do their
// work only while gui_active is set.
struct iof_window_kind {
    int kind;                          // win_kind
    const char *resource, *list_item;
    const char *title;                 // with the device number
    // Both formats must take an int and two strings in this order, as refresh_window picks one of
    // them at run time for the same arguments.
    const char *untimed_row, *timed_row;   // number, target, file name
    // Pointers to members, not to lists, so one constant record works for whichever device is
    // selected.
    iof_file *dev_debug::*untimed;
    iof_file *dev_debug::*timed;
    void (*refresh)(kit_window *w, int relayout);
    void (*set_busy)(kit_window *w, int busy);
    void (*close)(kit_window *w);
};

constexpr iof_window_kind input_kind = {
    .kind = win_input, .resource = "Input", .list_item = "Input_List", .title = "Dv%02d Input",
    .untimed_row = "Input #%d Untimed reads of %s from %s", .timed_row = "Input #%d Timed   reads of %s from %s",
    .untimed = &dev_debug::iof_in_untimed, .timed = &dev_debug::iof_in_timed,
    .refresh = gui_input_refresh, .set_busy = gui_input_set_busy, .close = gui_input_close,
};

constexpr iof_window_kind output_kind = {
    .kind = win_output, .resource = "Output", .list_item = "Output_List", .title = "Dv%02d Output",
    .untimed_row = "Output #%d Untimed writes of %s to   %s", .timed_row = "Output #%d Timed   writes of %s to   %s",
    .untimed = &dev_debug::iof_out_untimed, .timed = &dev_debug::iof_out_timed,
    .refresh = gui_output_refresh, .set_busy = gui_output_set_busy, .close = gui_output_close,
};

// Gives the first match, and nullptr for an empty list or a number that is not in it.
const iof_file *file_numbered(const iof_file *list, int n)
{
    for (const iof_file *f = list; f; f = f->next)
        if (f->number == n)
            return f;
    return nullptr;
}

// No row ever stays selected.
void drop_selection(kit_item *list) { kit_cells_clear_selection(list); }

int window_note(kit_window *w, const kit_note *note)
{
    if (note->kind != kit_note_close_request)
        return 0;
    // The record's close frees the record and destroys the window, so neither may be touched
    // afterwards. The request counts as handled even when there is no record.
    if (gui_window_rec *rec = gui_window_record(w))
        rec->close(w);
    return 1;
}

void open_window(const iof_window_kind &k)
{
    // There is one window per kind and device: opening it a second time only brings the existing
    // one to the front.
    if (gui_window_rec *open = gui_find_window(k.kind, cur_dev_num, 0)) {
        kit_window_show(open->window);
        kit_window_raise(open->window);
        return;
    }
    kit_window *w = kit_load(k.resource);
    if (!w)
        return;
    auto *rec = new gui_window_rec;
    rec->kind = k.kind;
    rec->device = cur_dev_num;
    rec->number = 0;
    rec->main_item = kit_find(w, k.list_item);
    rec->set_busy = k.set_busy;
    rec->refresh = k.refresh;
    rec->close = k.close;
    // Must come before the refresh below, which finds the list and the device through the window's
    // record.
    gui_attach_window(w, rec);
    gui_apply_default_font(rec);
    kit_window_set_handler(w, window_note);
    char title[32];
    snprintf(title, sizeof title, k.title, cur_dev_num);
    kit_window_set_title(w, title);
    kit_item *list = rec->main_item;
    kit_cells_set_size(list, 1, 1);
    kit_cells_hooks hooks = {};
    hooks.selection_filter = drop_selection;
    kit_cells_set_hooks(list, hooks);
    kit_cells_set_row_height(list, kit_font_line_height(kit_item_font(list)));
    // This is also the least width: a refresh starts from the present column width and only ever
    // widens it.
    kit_cells_set_width(list, 0, 400);
    // The window opens as large as its rows need, as far as there is room.
    k.refresh(w, 0);
    // Passes the difference between the needed and the present size: content 520 wide with frame 2
    // in a list 404 wide asks for 120 more.
    if (const kit_cells_data *c = kit_cells_of(list))
        gui_grow_window(w, kit_cells_content_width(list) + 2 * c->frame - list->rect.w,
                        kit_cells_rows(list) * c->row_height + 2 * c->frame - list->rect.h);
    gui_main_view_add_window(w);
    kit_window_show(w);
}

void off_window(const iof_window_kind &k)
{
    bool closed = false;
    // Windows of the same kind that belong to other devices stay open; the error is reported only
    // if nothing matched.
    for (const gui_window_entry &e : gui_list_windows())
        if (e.rec->kind == k.kind && e.rec->device == cur_dev_num && kit_window_alive(e.window)) {
            e.rec->close(e.window);
            closed = true;
        }
    if (!closed)
        gui_report_error("Window not found");
}

void refresh_window(const iof_window_kind &k, kit_window *w)
{
    gui_window_rec *rec = gui_window_record(w);
    if (!rec || !rec->main_item)
        return;
    // dev_select changes cur_dev_num and cur_dev_debug for the whole program, so each way out
    // after this point must select the remembered device again.
    int remembered = cur_dev_num;
    if (dev_select(rec->device) < 0) {
        dev_select(remembered);
        return;
    }
    kit_item *list = rec->main_item;
    const iof_file *untimed = cur_dev_debug ? cur_dev_debug->*k.untimed : nullptr;
    // A target with its own row format shows untimed files only; the timed list is then treated as
    // empty.
    const iof_file *timed = cur_dev_debug && !gui_target->iof_row ? cur_dev_debug->*k.timed : nullptr;
    int top = std::max(iof_next_number(0, untimed), iof_next_number(0, timed));
    int width = kit_cells_width(list, 0);
    kit_font font = kit_item_font(list);
    int margin = kit_cells_of(list) ? kit_cells_of(list)->margin : 0;
    int row = 0;
    // The test for n > 0 ends the walk when the step over a gap finds no further number and yields
    // 0.
    for (int n = 1; n > 0 && n <= top;) {
        const iof_file *f = file_numbered(untimed, n);
        const char *format = k.untimed_row;
        // The untimed list is asked first, which is what hides a timed file of the same number.
        if (!f) {
            f = file_numbered(timed, n);
            format = k.timed_row;
        }
        if (!f) {
            int a = iof_next_number(n, untimed), b = iof_next_number(n, timed);
            // Zero means that a list has no further number. With 5 and 3 the walk goes on at 3,
            // with 5 and 0 at 5, and with 0 and 0 the loop ends.
            n = a && b ? std::min(a, b) : std::max(a, b);
            continue;
        }
        char text[512];
        // The first argument tells output from input by comparing the member pointer, so a new
        // kind of window would need its own answer here.
        if (gui_target->iof_row)
            gui_target->iof_row(k.untimed == &dev_debug::iof_out_untimed, f, text, sizeof text);
        else
            snprintf(text, sizeof text, format, int(f->number), f->target, f->path);
        // Rows left from the last refresh are overwritten in place; one is inserted only when they
        // run out.
        if (row >= kit_cells_rows(list))
            kit_cells_insert_rows(list, row, 1);
        kit_cells_set_text(list, row, 0, text);
        // Rounded up so that the last character is not cut: a text of 310.2 with margin 3 needs
        // 311 + 6 = 317, which leaves a 400 wide column as it is.
        width = std::max(width, int(std::ceil(kit_text_width(font, text))) + 2 * margin);
        row++;
        n++;
    }
    // Drops rows left over from a longer list; with no files at all, this includes the row that
    // open_window created.
    if (kit_cells_rows(list) > row)
        kit_cells_delete_rows(list, row, kit_cells_rows(list) - row);
    kit_cells_set_width(list, 0, width);
    dev_select(remembered);
}

void close_window(kit_window *w)
{
    gui_window_rec *rec = gui_window_record(w);
    if (!rec)
        return;
    // The main view lets go of the window while the record still exists, and the window itself is
    // destroyed last. Callers must not use the record after this.
    gui_main_view_remove_window(w);
    gui_free_window_record(rec);
    kit_window_destroy(w);
}

} // namespace

int gui_input_next_number(int number, const iof_file *list) { return iof_next_number(number, list); }
int gui_output_next_number(int number, const iof_file *list) { return iof_next_number(number, list); }

void gui_input_open() { open_window(input_kind); }
void gui_input_off() { off_window(input_kind); }
// The relayout argument is ignored: a refresh always rewrites the rows and the column width.
void gui_input_refresh(kit_window *w, int) { refresh_window(input_kind, w); }
void gui_input_set_busy(kit_window *w, int busy) { kit_window_set_busy(w, busy != 0); }
void gui_input_close(kit_window *w) { close_window(w); }

void gui_output_open() { open_window(output_kind); }
void gui_output_off() { off_window(output_kind); }
void gui_output_refresh(kit_window *w, int) { refresh_window(output_kind, w); }
void gui_output_set_busy(kit_window *w, int busy) { kit_window_set_busy(w, busy != 0); }
void gui_output_close(kit_window *w) { close_window(w); }

// ---- the winput and woutput commands ----

namespace {

// Without the windowed interface the command does nothing and still returns 0, the same result as
// after opening the window.
int cmd_winput_run(const char *)
{
    if (gui_active)
        gui_input_open();
    return 0;
}

int cmd_winput_run_off(const char *)
{
    if (gui_active)
        gui_input_off();
    return 0;
}

int cmd_woutput_run(const char *)
{
    if (gui_active)
        gui_output_open();
    return 0;
}

int cmd_woutput_run_off(const char *)
{
    if (gui_active)
        gui_output_off();
    return 0;
}

// The order matters: open_or_off takes index 0 for the open form and index 1 for the off form.
const cmd_action winput_actions[] = {
    {.run = cmd_winput_run, .flags = 0},
    {.run = cmd_winput_run_off, .flags = 0},
};

const cmd_action woutput_actions[] = {
    {.run = cmd_woutput_run, .flags = 0},
    {.run = cmd_woutput_run_off, .flags = 0},
};

// Nothing: the open form; "off" and nothing: the OFF form.
const cmd_action *open_or_off(const cmd_action *actions)
{
    // Any other words give nullptr, so no action is chosen.
    if (cmd_expect_end(2))
        return &actions[0];
    return cmd_words_end(2, "off") ? &actions[1] : nullptr;
}

const cmd_action *cmd_winput_parse() { return open_or_off(winput_actions); }
const cmd_action *cmd_woutput_parse() { return open_or_off(woutput_actions); }

// The closing nullptr marks the end, as the command row stores no count; lines added to these
// arrays must go before it.
constexpr const char *winput_syntax[] = {"{WI}NPUT [OFF]", nullptr};
constexpr const char *winput_help[] = {
    "  {----------- WINPUT: Input Window -----------}",
    "",
    "  {WI}NPUT [OFF]",
    "",
    "  {winput}",
    "  Open an input window for the current device.",
    "",
    "  {winput off}",
    "  Close the input window for the current device.",
    "",
    nullptr,
};

constexpr const char *woutput_syntax[] = {"{WO}UTPUT [{OFF}]", nullptr};
constexpr const char *woutput_help[] = {
    "  {----------- WOUTPUT: Output Window -----------}",
    "",
    "  {WO}UTPUT [{OFF}]",
    "",
    "  {woutput}",
    "  Open an output window for the current device.",
    "",
    "  {woutput off}",
    "  Close the output window for the current device.",
    "",
    nullptr,
};

} // namespace

// The parser only chooses an action; the window opens or closes when that action's run is called.
// The short form here and the capitals in the syntax and help texts are separate copies and have
// to agree.
const cmd_row cmd_row_winput = {.name = "winput", .abbrev = "wi", .topic = "winput", .syntax = winput_syntax, .help = winput_help, .parse = cmd_winput_parse, .dev_list_mode = 2, .while_running = 1};
const cmd_row cmd_row_woutput = {.name = "woutput", .abbrev = "wo", .topic = "woutput", .syntax = woutput_syntax, .help = woutput_help, .parse = cmd_woutput_parse, .dev_list_mode = 2, .while_running = 1};
