// The List window and its command row `wlist` (see gui_list_window.h).
//
//   wlist [winN] [off | file]
//
// A window number names the window to open, replace or close; without
// one, opening takes the lowest free number and closing the first List
// window found.  The file is searched as typed (its case kept) in the
// device's working directory, then the search path.
#include "gui/gui_list_window.h"

#include <cstdio>
#include <string>

#include "commands/cmd_rows_util.h"
#include "fe/fe_output.h"
#include "gui/gui_registry.h"
#include "gui/gui_services.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"

namespace {

// Returns 1 when the note was dealt with here and 0 for other notes. A close request goes through
// gui_list_close, so the record is released along with the window.
int list_note(kit_window *w, const kit_note *note)
{
    if (note->kind != kit_note_close_request)
        return 0;
    gui_list_close(w);
    return 1;
}

// The window token's number (0: none) and the position after it.
int window_token(int *next)
{
    // Token 2 is the first after the command word; the count is tested first so that a bare wlist
    // does not read past its tokens. "wlist win2 a.lst" gives 2 and next 3, "wlist a.lst" gives 0
    // and next 2.
    bool numbered = cmd_tok->count >= 2 && cmd_tok->kinds[2] == tk_window;
    *next = numbered ? 3 : 2;
    return numbered ? int(cmd_tok->values[2].first) : 0;
}

void load_into(kit_item *view, const std::string &path)
{
    // A failed load is reported but does not close the window, which stays open under the
    // requested title.
    if (gui_load_text_file(view, path.c_str()) < 0) {
        char msg[300];
        snprintf(msg, sizeof msg, "Error reading file:%s", path.c_str());
        gui_echo_line(msg);
        gui_report_error(msg);
    }
}

} // namespace

void gui_list_open()
{
    int p;
    int number = window_token(&p);
    bool has_file = p <= cmd_tok->count && cmd_tok->kinds[p] != tk_end;
    std::string typed = has_file ? tok_typed(p) : "";
    std::string path;
    if (has_file) {
        char found[cmd_text_max];
        // When the search finds nothing the typed name is kept, so the load is still tried and an
        // error shows the name as the user wrote it.
        path = dbg_path_find(typed.c_str(), "", found) ? found : typed;
    }
    // Without a number the lookup is skipped, so a new window is opened even if others exist.
    // Device -1 matches the value stored in new records below.
    gui_window_rec *rec = number ? gui_find_window(win_list, -1, number) : nullptr;
    kit_window *w;
    kit_item *view;
    if (!rec) {
        w = kit_load("List");
        if (!w)
            return;
        rec = new gui_window_rec;
        rec->kind = win_list;
        rec->device = -1;
        rec->number = number ? number : gui_next_window_number(-2, win_list);
        // Kept in the record because the replace branch and gui_list_close reach the view through
        // it.
        rec->main_item = kit_find(w, "List_Text");
        rec->set_busy = gui_list_set_busy;
        rec->close = gui_list_close;
        gui_apply_default_font(rec);
        gui_attach_window(w, rec);
        kit_window_set_handler(w, list_note);
        view = rec->main_item;
        kit_view_clear(view);
        if (has_file)
            load_into(view, path);
        gui_main_view_add_window(w);
        kit_window_show(w);
    } else {
        w = rec->window;
        view = rec->main_item;
        kit_view_clear(view);
        if (has_file)
            load_into(view, path);
    }
    char title[cmd_text_max + 32];
    snprintf(title, sizeof title, "List Win%d %s", rec->number, typed.c_str());
    kit_window_set_title(w, title);
}

void gui_list_off()
{
    int p;
    int number = window_token(&p);
    for (const gui_window_entry &e : gui_list_windows()) {
        if (e.rec->kind != win_list || (number && e.rec->number != number) || !kit_window_alive(e.window))
            continue;
        // Return at once: the close has freed e.rec, so the entry must not be used again. Number 0
        // in the test above matches any List window.
        gui_list_close(e.window);
        return;
    }
    gui_report_error("Window not found");
}

void gui_list_set_busy(kit_window *w, int busy) { kit_window_set_busy(w, busy != 0); }

void gui_list_close(kit_window *w)
{
    // A window without a record is left alone. The order below matters: the view is cleared
    // through rec before rec is freed, and the window goes last.
    gui_window_rec *rec = gui_window_record(w);
    if (!rec)
        return;
    gui_main_view_remove_window(w);
    kit_view_clear(rec->main_item);
    gui_free_window_record(rec);
    kit_window_destroy(w);
}

// ---- the wlist command ----

namespace {

int cmd_wlist_run(const char *)
{
    // Without the GUI the command does nothing and still returns 0.
    if (gui_active)
        gui_list_open();
    return 0;
}

int cmd_wlist_run_off(const char *)
{
    if (gui_active)
        gui_list_off();
    return 0;
}

const cmd_action wlist_actions[] = {
    {.run = cmd_wlist_run, .flags = 0},
    {.run = cmd_wlist_run_off, .flags = 0},
};

const cmd_action *cmd_wlist_parse()
{
    int p = cmd_arg_window(2) ? 3 : 2;
    // Tested before the file argument, since "off" would otherwise be taken as a file name. In
    // "wlist win2 off" p is 3, in "wlist off" it is 2.
    if (cmd_words_end(p, "off"))
        return &wlist_actions[1];
    if (cmd_expect_end(p))
        return &wlist_actions[0];
    if (cmd_arg_present(p) && cmd_expect_end(p + 1))
        return &wlist_actions[0];
    return nullptr;
}

constexpr const char *wlist_syntax[] = {"{WL}IST [win_num] [{OFF}/file]", nullptr};
constexpr const char *wlist_help[] = {
    "  {----------- WLIST: List Window -----------}",
    "",
    "  {WL}IST [win_num] [{OFF}/file]",
    "",
    "  {wlist lfile.lst}",
    "  Open a list window with the text file lfile.lst displayed.",
    "",
    "  {wlist win2 lfile.lst}",
    "  Open a list window with a window number of 2 with text lfile.lst",
    "  displayed.  If list window 2 alreadey exists, replace the contents",
    "  with lfile.lst",
    "",
    "  {wlist win2 off}",
    "  Close list window number 2.",
    "",
    "  {wlist off}",
    "  Close all open list windows.",
    "",
    "  {wlist win3}",
    "  Open a list window with a window number of 3 with no text file",
    "  displaed",
    "",
    nullptr,
};

} // namespace

const cmd_row cmd_row_wlist = {.name = "wlist", .abbrev = "wl", .topic = "wlist", .syntax = wlist_syntax, .help = wlist_help, .parse = cmd_wlist_parse, .dev_list_mode = 0, .while_running = 1};
