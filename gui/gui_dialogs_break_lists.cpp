// The breakpoint and watch list dialogs: Disable_Break, Enable_Break and
// Clear_Break list the prompt's device's breakpoints, Watch_Off its
// watches, as "#`N"; OK runs one line per selected number and then lists
// the state the lines left.
#include <string>

#include "gui/gui_dialog.h"
#include "gui/gui_dialogs.h"

namespace {

struct list_dialog_row {
    gui_dialog_kind kind;
    std::vector<std::string> (*rows)();
    const char *after;   // the line is "<command> #`N <after>"
    const char *command;
};

std::vector<std::string> enabled_breaks() { return gui_dialog_breakpoint_rows(gui_brk_enabled); }
std::vector<std::string> disabled_breaks() { return gui_dialog_breakpoint_rows(gui_brk_disabled); }
std::vector<std::string> all_breaks() { return gui_dialog_breakpoint_rows(gui_brk_all); }

void list_init(gui_dialog_rec *d);
int list_ok(gui_dialog_rec *d);

// Each list dialog: its kind, the rows it lists, and its line "COMMAND ROW AFTER".
const list_dialog_row list_dialogs[] = {
    {.kind = {.resource = "Disable_Break", .init = list_init, .ok = list_ok, .flags = 0, .list = "Number"}, .rows = enabled_breaks,  .after = "d",   .command = "break"},
    {.kind = {.resource = "Enable_Break",  .init = list_init, .ok = list_ok, .flags = 0, .list = "Number"}, .rows = disabled_breaks, .after = "e",   .command = "break"},
    {.kind = {.resource = "Clear_Break",   .init = list_init, .ok = list_ok, .flags = 0, .list = "Number"}, .rows = all_breaks,      .after = "off", .command = "break"},
    {.kind = {.resource = "Watch_Off",     .init = list_init, .ok = list_ok, .flags = 0, .list = "Number"}, .rows = gui_dialog_watch_rows, .after = "off", .command = "watch"},
};

gui_dialog_rec list_recs[] = {
    {.kind = &list_dialogs[0].kind},
    {.kind = &list_dialogs[1].kind},
    {.kind = &list_dialogs[2].kind},
    {.kind = &list_dialogs[3].kind},
};
static_assert(sizeof list_recs / sizeof list_recs[0] == sizeof list_dialogs / sizeof list_dialogs[0]);

const list_dialog_row &row_of(const gui_dialog_rec *d)
{
    for (const list_dialog_row &r : list_dialogs)
        if (&r.kind == d->kind)
            return r;
    return list_dialogs[0];
}

void list_init(gui_dialog_rec *d) { gui_dialog_fill_list(d, "Number", row_of(d).rows()); }

std::string list_line(gui_dialog_rec *d, const std::string &row)
{
    const list_dialog_row &r = row_of(d);
    return std::string(r.command) + " " + row + " " + r.after;
}

int list_ok(gui_dialog_rec *d) { return gui_dialog_run_rows(d, "Number", list_line); }

} // namespace

void gui_open_disable_break_dialog() { gui_dialog_open(&list_recs[0]); }
void gui_open_enable_break_dialog() { gui_dialog_open(&list_recs[1]); }
void gui_open_clear_break_dialog() { gui_dialog_open(&list_recs[2]); }
void gui_open_watch_off_dialog() { gui_dialog_open(&list_recs[3]); }
