// The command-dialog framework: opening, confirming and closing a dialog
// kind, reading its items and running its lines (see gui_dialog.h).
#include "gui/gui_dialog.h"

#include <cstring>

#include "fe/fe_output.h"
#include "gui/gui_exec.h"
#include "gui/gui_modal.h"
#include "gui/gui_services.h"
#include "gui/gui_target.h"
#include "kernel/brk_point.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"

// Runs modeless dialogs that turn their items into command lines. gui_dialog_open loads the
// window, ties it to its record through user_data and lets the kind's init fill it; window notes
// then find the record again and lead to the kind's ok handler or to closing. That handler reads
// items by path and passes lines to the run functions, which share check_and_run. Lists are filled
// and lines checked with the prompt's device as the working device, through a scope that restores
// the former one. The record outlives its window, so gui_dialog_is_open has to be asked after
// anything that may have closed it.
gui_prompt_device_scope::gui_prompt_device_scope() : was(dev_working()) { dev_make_current(cur_dev_num); }
// `was` was read before the switch, so nested scopes unwind in turn, each to the device it found.
gui_prompt_device_scope::~gui_prompt_device_scope() { dev_make_current(was); }

namespace {

using prompt_device_scope = gui_prompt_device_scope;

// Valid for dialog windows alone, whose user_data gui_dialog_open sets to the record.
gui_dialog_rec *record_of(kit_window *w) { return w ? static_cast<gui_dialog_rec *>(w->user_data) : nullptr; }

int window_note(kit_window *w, const kit_note *note)
{
    gui_dialog_rec *d = record_of(w);
    if (!d)
        return 0;
    if (note->kind == kit_note_ok) {
        gui_dialog_ok(d);
        return 1;
    }
    // Passes on 1 while a line is running, which keeps the dialog, and 0 once it has been
    // destroyed.
    if (note->kind == kit_note_close_request)
        return gui_dialog_close(d);
    return 0;
}

int member_changed(kit_item *item, const kit_note *note)
{
    if (note->kind != kit_note_changed)
        return 0;
    gui_dialog_rec *d = record_of(item->window);
    if (!d)
        return 0;
    for (const auto &[bound, fn] : d->changes)
        if (bound == item) {
            // Returns straight after the call, because the handler may change d->changes and the
            // loop must not go on over it.
            fn(d, item->value ? 1 : 0);
            return 1;
        }
    return 0;
}

// Used on opening and again by gui_dialog_run_rows to rebuild the list, so an init has to bear
// being run twice on the same window.
void run_init(gui_dialog_rec *d)
{
    if (!d->kind->init)
        return;
    prompt_device_scope scope;
    d->kind->init(d);
}

} // namespace

bool gui_dialog_is_open(gui_dialog_rec *d)
{
    if (!d->open)
        return false;
    // The pointer is only compared: a window freed under the record (the
    // kit shut down) is no longer listed.
    for (kit_window *w : kit_windows())
        if (w == d->window && w->id == d->window_id && w->user_data == d)
            return true;
    // The window is already gone, so the record is merely reset to closed and nothing is
    // destroyed.
    d->open = 0;
    d->busy = 0;
    d->window = nullptr;
    d->changes.clear();
    return false;
}

void gui_dialog_open(gui_dialog_rec *d)
{
    // An open dialog keeps what it holds; it only comes to the front, so
    // that its menu item visibly does something.
    if (gui_dialog_is_open(d)) {
        kit_window_raise(d->window);
        return;
    }
    // Set before loading and taken back if the resource cannot be loaded, so a failed opening
    // leaves the dialog closed.
    d->open = 1;
    kit_window *w = kit_load(d->kind->resource);
    if (!w) {
        d->open = 0;
        return;
    }
    // Window, serial and user_data are all in place before init runs: init finds its items through
    // d->window, and gui_dialog_is_open compares all three.
    d->window = w;
    d->window_id = w->id;
    d->busy = 0;
    // Old bindings point to items of a former window; init binds anew.
    d->changes.clear();
    kit_window_set_user_data(w, d);
    kit_window_set_handler(w, window_note);
    run_init(d);
    kit_window_place(w, kit_place_center);
    kit_window_show(w);
}

int gui_dialog_ok(gui_dialog_rec *d)
{
    // A second OK while a line is still running is ignored, so the same dialog does not run lines
    // inside each other.
    if (!gui_dialog_is_open(d) || d->busy)
        return 0;
    return d->kind->ok(d);
}

int gui_dialog_close(gui_dialog_rec *d)
{
    if (d->busy && gui_dialog_is_open(d))
        return 1;
    if (gui_dialog_is_open(d)) {
        kit_window *w = d->window;
        // The record is closed before the window is destroyed, so anything that reaches it
        // meanwhile sees a closed dialog. `remembered` is left alone and survives.
        d->open = 0;
        d->window = nullptr;
        d->changes.clear();
        kit_window_destroy(w);
    }
    return 0;
}

kit_item *gui_dialog_item(gui_dialog_rec *d, const char *path)
{
    return d->window ? kit_find(d->window, path) : nullptr;
}

std::string gui_dialog_text(gui_dialog_rec *d, const char *path) { return kit_text(gui_dialog_item(d, path)); }
int gui_dialog_int(gui_dialog_rec *d, const char *path) { return kit_int(gui_dialog_item(d, path)); }
bool gui_dialog_on(gui_dialog_rec *d, const char *path) { return kit_toggle_on(gui_dialog_item(d, path)); }

// A missing group gives -1, the same value as a group with no member selected.
int gui_dialog_position(gui_dialog_rec *d, const char *path)
{
    kit_item *group = gui_dialog_item(d, path);
    return group ? kit_group_position(group) : -1;
}

std::vector<std::string> gui_dialog_selected(gui_dialog_rec *d, const char *path)
{
    kit_item *list = gui_dialog_item(d, path);
    return list ? kit_list_selected(list) : std::vector<std::string>{};
}

void gui_dialog_enable(gui_dialog_rec *d, const char *path, bool on) { kit_item_enable(gui_dialog_item(d, path), on); }

void gui_dialog_fill_combo(gui_dialog_rec *d, const char *path, const std::vector<std::string> &choices)
{
    kit_item *combo = gui_dialog_item(d, path);
    kit_combo_clear(combo);
    for (const std::string &c : choices)
        kit_combo_append(combo, c);
    // Comes after all choices are in, so the combo box settles on the finished list.
    gui_combo_settle(combo);
}

void gui_dialog_fill_list(gui_dialog_rec *d, const char *path, const std::vector<std::string> &rows)
{
    kit_list_set_rows(gui_dialog_item(d, path), rows);
}

void gui_dialog_bind(gui_dialog_rec *d, const char *path, gui_dialog_change_fn fn)
{
    kit_item *item = gui_dialog_item(d, path);
    if (!item)
        return;
    // Binding an item again replaces its function. Init runs a second time after
    // gui_dialog_run_rows without the list being cleared, and would otherwise add a duplicate each
    // time.
    for (auto &[bound, bound_fn] : d->changes)
        if (bound == item) {
            bound_fn = fn;
            return;
        }
    d->changes.emplace_back(item, fn);
    kit_item_set_handler(item, member_changed);
}

namespace {

// The dialog whose chooser is up (choosers are modal: one at a time).
gui_dialog_rec *choosing;

int take_chosen(const char *path)
{
    // The dialog may have been closed while the chooser was up; the path is then dropped, and the
    // chooser still ends.
    if (choosing && gui_dialog_is_open(choosing))
        kit_set_text(gui_dialog_item(choosing, choosing->chosen_field), path);
    return 1;
}

int chooser_clicked(kit_item *item, const kit_note *note)
{
    gui_dialog_rec *d = record_of(item->window);
    if (note->kind != kit_note_clicked || !d || !d->chooser_kind)
        return 0;
    // The former value is put back afterwards, so `choosing` is set only while a chooser runs.
    // This relies on gui_choose_file returning after the choice has been made.
    gui_dialog_rec *outer = choosing;
    choosing = d;
    gui_choose_file(take_chosen, d->chooser_kind(d), d->chooser_open);
    choosing = outer;
    return 1;
}

} // namespace

void gui_dialog_bind_chooser(gui_dialog_rec *d, const char *button, const char *field, int (*kind)(gui_dialog_rec *d), int open)
{
    // There is one chooser per dialog: a second call replaces the field, kind and mode. The
    // `field` pointer is kept and not copied, so it has to stay valid as long as the button can be
    // clicked.
    d->chosen_field = field;
    d->chooser_kind = kind;
    d->chooser_open = open;
    if (kit_item *b = gui_dialog_item(d, button))
        kit_item_set_handler(b, chooser_clicked);
}

// ---- running lines ----

namespace {

// Checks and runs one line; busy meanwhile.  1 when it ran.
int check_and_run(gui_dialog_rec *d, const std::string &line)
{
    d->busy = 1;
    int ran = 0;
    // A length equal to cmd_text_max is already refused, and the line is reported whole rather
    // than cut.
    if (line.size() >= size_t(cmd_text_max)) {
        gui_report_error("Command line too long (255 characters at most)");
    } else {
        const cmd_action *accepted;
        {
            prompt_device_scope scope;
            accepted = gui_check_line(line.c_str());
        }
        // The checker may refuse a line without leaving a message; a general one is shown then.
        if (!accepted)
            gui_report_error(cmd_error_msg && *cmd_error_msg ? cmd_error_msg : "Invalid parameter");
        else
            ran = gui_execute_command(line.c_str());
    }
    d->busy = 0;
    return ran;
}

} // namespace

int gui_dialog_run_line(gui_dialog_rec *d, const std::string &line)
{
    int ran = check_and_run(d, line);
    // The line may have closed the dialog, so it is raised only if it is still open.
    if (ran && (d->kind->flags & gui_dialog_raise_after) && gui_dialog_is_open(d))
        kit_window_raise(d->window);
    return ran;
}

// Stops at the first refused line and returns 0, though the lines before it have run: of three
// lines with the second refused, the first has taken effect and the third is not tried. An empty
// list also gives 0.
int gui_dialog_run_lines(gui_dialog_rec *d, const std::vector<std::string> &lines)
{
    int ran = 0;
    for (const std::string &line : lines) {
        if (!check_and_run(d, line))
            return 0;
        ran = 1;
    }
    return ran;
}

int gui_dialog_run_each(gui_dialog_rec *d, const std::vector<std::string> &lines)
{
    for (const std::string &line : lines) {
        check_and_run(d, line);
        // A refused line does not end the loop, but the disappearance of the dialog does.
        if (!gui_dialog_is_open(d))
            break;
    }
    return 1;
}

int gui_dialog_run_rows(gui_dialog_rec *d, const char *path, std::string (*build)(gui_dialog_rec *d, const std::string &row))
{
    // All lines are built before the first one runs, because a command may change the list and the
    // selection they are read from.
    std::vector<std::string> lines;
    for (const std::string &row : gui_dialog_selected(d, path))
        lines.push_back(build(d, row));
    int ran = 0;
    for (const std::string &line : lines) {
        if (!check_and_run(d, line))
            return 0;
        ran = 1;
        // A command of a row may have closed the dialog (a macro, quit).
        if (!gui_dialog_is_open(d))
            return 1;
    }
    // Only the list named by the kind is rebuilt, for example when the commands have removed what
    // its rows showed.
    if (ran && d->kind->list && strcmp(d->kind->list, path) == 0)
        run_init(d);
    return ran;
}

// ---- what the dialogs list ----

std::vector<std::string> gui_dialog_region_names()
{
    std::vector<std::string> names;
    prompt_device_scope scope;
    if (!cur_dev_type)
        return names;
    // A row without a name gives an empty string and is not skipped, so positions in the result
    // match those in the region table.
    for (int i = 0; i < cur_dev_type->region_count; i++)
        names.emplace_back(cur_dev_type->regions[i].name ? cur_dev_type->regions[i].name : "");
    return names;
}

std::vector<std::string> gui_dialog_register_rows(uint32_t need_attrs)
{
    std::vector<std::string> rows;
    prompt_device_scope scope;
    if (!cur_dev_type)
        return rows;
    for (int g = 0; g < cur_dev_type->group_count; g++) {
        const reg_group &group = cur_dev_type->groups[g];
        if (!group.ops)
            continue;
        // -1 asks for the first register, each result leads to the next, and a negative one ends
        // the group.
        for (int r = gui_next_register_by_name(g, -1); r >= 0; r = gui_next_register_by_name(g, r)) {
            const reg_desc &reg = group.ops->reg_table[r];
            // All the needed bits must be present: with need_attrs 6, attributes 7 pass and 2 do
            // not; with 0 each row that is not hidden passes.
            if ((reg.attrs & reg_attr_hidden) || (reg.attrs & need_attrs) != need_attrs)
                continue;
            rows.push_back(std::string(reg.name) + (group.suffix ? group.suffix : ""));
        }
    }
    return rows;
}

std::vector<std::string> gui_dialog_breakpoint_rows(gui_brk_filter filter)
{
    std::vector<std::string> rows;
    prompt_device_scope scope;
    if (!cur_dev_debug)
        return rows;
    std::vector<int> numbers;
    // The target may supply its own numbers; otherwise the device's list is walked. Either way the
    // sign carries the state, a negative number meaning disabled.
    if (gui_target->breakpoint_numbers)
        gui_target->breakpoint_numbers(&numbers);
    else
        for (const brk_point *b = cur_dev_debug->brk_list; b; b = b->next)
            numbers.push_back(b->enabled ? b->number : -b->number);
    for (int n : numbers) {
        // From 2 and -3 the enabled filter keeps "#`2", the disabled one "#`3", and gui_brk_all
        // both; the sign is dropped in the text.
        if ((filter == gui_brk_enabled && n < 0) || (filter == gui_brk_disabled && n > 0))
            continue;
        rows.push_back("#`" + std::to_string(n < 0 ? -n : n));
    }
    return rows;
}

namespace {
void go_break_changed(gui_dialog_rec *d, int on) { gui_dialog_enable(d, "To", on); }

void start_address_enable(gui_dialog_rec *d, bool on)
{
    gui_dialog_enable(d, "From/Address", on);
    gui_dialog_enable(d, "From/Address_Lab", on);
}
// The two handlers mirror each other: Reset switched on and Location switched off both grey the
// address, so the order in which the two changes arrive does not matter.
void from_reset_changed(gui_dialog_rec *d, int on) { start_address_enable(d, !on); }
void from_location_changed(gui_dialog_rec *d, int on) { start_address_enable(d, on); }
} // namespace

// Meant for a kind's init, as it needs the loaded window. It reacts to later changes and does not
// set the starting state of the address fields.
void gui_dialog_go_bind(gui_dialog_rec *d)
{
    std::vector<std::string> breaks = gui_dialog_breakpoint_rows(gui_brk_enabled);
    gui_dialog_fill_combo(d, "To/Break_Num", breaks);
    if (breaks.empty())
        gui_dialog_enable(d, "Go_Break", false);
    else
        gui_dialog_bind(d, "Go_Break", go_break_changed);
    gui_dialog_bind(d, "From/Go_From/Reset", from_reset_changed);
    gui_dialog_bind(d, "From/Go_From/Location", from_location_changed);
}

std::vector<std::string> gui_dialog_watch_rows()
{
    std::vector<std::string> rows;
    prompt_device_scope scope;
    if (!cur_dev_debug)
        return rows;
    // Starts at watches.next because `watches` itself is the head of the list and not an entry.
    for (const watch_entry *w = cur_dev_debug->watches.next; w; w = w->next)
        rows.push_back("#`" + std::to_string(w->number));
    return rows;
}

// Lists each slot from 0 to dev_max - 1 whether or not it holds a device, and so needs no working
// device.
std::vector<std::string> gui_dialog_device_rows()
{
    std::vector<std::string> rows;
    for (int i = 0; i < dev_max; i++)
        rows.push_back("Dv" + std::to_string(i));
    return rows;
}

unsigned gui_dialog_core_id()
{
    prompt_device_scope scope;
    return cur_dev_type ? cur_dev_type->core_id : 0;
}
