// The Command window and its command row `wcommand` (see
// gui_command_window.h).
//
//   +-- Command ---------------------------------------+
//   | Command_History: ten lines, newest at the bottom |
//   | Command_Prompt "0>"  Command_Line                |
//   | Error_Line                                       |
//   | Help_Line                                        |
//   +--------------------------------------------------+
//
// Typing aids of Command_Line: a blank after the first word completes the
// command name and shows its syntax on Help_Line (more blanks page through
// the syntax lines), "?" outside braces prints help, Escape or deleting
// back into the completed word empties the line, and Enter on an empty
// line repeats the newest history line.
#include "gui/gui_command_window.h"

#include <cstring>
#include <string>

#include "commands/cmd_rows_util.h"
#include "commands/help_cmd.h"
#include "fe/fe_output.h"
#include "gui/gui_exec.h"
#include "gui/gui_incell.h"
#include "gui/gui_registry.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"
#include "platform/kit/kit_cells.h"
#include "platform/kit/kit_font.h"

// Provides a single window where commands are typed, checked and run, and where earlier lines can
// be edited and run again. Opening it loads the layout, attaches a window record and installs the
// handlers; the record has to be attached before the first refresh, which looks it up. Keys of the
// entry line reach gui_command_key, which hands Enter, "?" and blanks to helpers, while `cs`
// remembers between keys whether a command word was completed. An accepted line goes from
// gui_check_line to gui_execute_command, and gui_command_refresh copies cmd_history into the list.
// A command may close this very window, so cmdwin_open is tested after a run.
int cmdwin_open;

namespace {

// State of the typing aids between two keys. It is set by the first blank after a command word and
// decides what later blanks, "?", Enter and deletions do.
struct command_state {
    bool hint_shown = false;
    const char *hint_topic = nullptr;
    // Length of the completed text without the blank added after it: 8 for "wcommand ", so
    // deleting back to 8 characters or fewer empties the line.
    int hint_length = 0;
};
command_state cs;

constexpr kit_style normal_style = {kit_black, false};

// Declared ahead because history_class below needs its address.
void gui_history_edit_begin(kit_item *list, int row, int col);

const incell_class history_class = {.name = "historyincell", .edit_begin = gui_history_edit_begin, .draw_cell = nullptr};

// Searches the window list on each call instead of keeping a pointer, so a closed window yields
// nullptr and not a stale record.
gui_window_rec *command_record()
{
    for (const gui_window_entry &e : gui_list_windows())
        if (e.rec->kind == win_command && kit_window_alive(e.window))
            return e.rec;
    return nullptr;
}

kit_item *command_item(const char *name)
{
    gui_window_rec *rec = command_record();
    return rec ? kit_try_find(rec->window, name) : nullptr;
}

// Refreshes the first live session window that has a refresh function, and does nothing when there
// is none.
void refresh_session()
{
    for (const gui_window_entry &e : gui_list_windows())
        if (e.rec->kind == win_session && e.rec->refresh && kit_window_alive(e.window)) {
            e.rec->refresh(e.window, 0);
            return;
        }
}

// Copies gui_prompt_text as it stands; the callers run cmd_prompt first.
void show_prompt()
{
    kit_set_text(command_item("Command_Prompt"), gui_prompt_text);
}

// The kit notes a key after the field took it, so the line can be
// emptied at once (no deferred event is needed to let the key land).
void reset_line()
{
    cmd_prompt();
    show_prompt();
    kit_set_text(command_item("Command_Line"), "");
}

// The caret is set after the text because its position refers to the new text.
void put_text(kit_item *field, const std::string &text, int caret)
{
    kit_set_text(field, text);
    kit_field_set_caret(field, caret);
}

// Completes the command word of `text` where it can; the completed text.
std::string complete(const std::string &text)
{
    // Emptied first, so that a completion left from an earlier call cannot be taken for this one;
    // if it is still empty afterwards, the text is returned unchanged.
    cmd_edit_line[0] = 0;
    cs.hint_topic = cmd_show_syntax(text.c_str());
    return cmd_edit_line[0] ? std::string(cmd_edit_line) : text;
}

// Completes or recalls the line, checks it, then runs it. A refused line stays in the field for
// correction, with the caret moved to the error where that column lies within the text; an
// accepted one is cleared away after the run.
void command_enter(kit_item *field)
{
    std::string text = kit_text(field);
    // Once a blank has completed the word, the text is taken as typed; otherwise Enter does the
    // completion itself, or fetches the newest history line when nothing was typed.
    if (!cs.hint_shown) {
        if (!text.empty()) {
            text = complete(text);
        } else {
            text = cmd_history[0];
        }
        put_text(field, text, int(text.size()));
    }
    if (!gui_check_line(text.c_str())) {
        if (cmd_tok->error_col <= int(text.size()))
            kit_field_set_caret(field, cmd_tok->error_col);
        cmd_show_parse_error(text.c_str());
    } else {
        screen_grid.update_depth = 1;
        gui_execute_command(text.c_str());
        dev_select(cur_dev_num);
        cmd_prompt();
        // The line may have been `wcommand off`, which destroys the window and with it `field`;
        // nothing of the window may be touched then.
        if (!cmdwin_open)
            return;
        show_prompt();
        kit_set_text(field, "");
        cs.hint_shown = false;
    }
    refresh_session();
}

// Braces open before position n of the text (help marks, watch braces).
int brace_depth(const std::string &text, int n)
{
    int depth = 0;
    for (int i = 0; i < n && i < int(text.size()); i++)
        depth += text[i] == '{' ? 1 : text[i] == '}' ? -1 : 0;
    return depth;
}

void command_question(kit_item *field, std::string text)
{
    // The key has already landed in the text, so the typed "?" stands just before the caret.
    // Inside braces it is ordinary text and stays.
    int n = kit_field_caret(field) - 1;
    if (n < 0 || n >= int(text.size()) || text[n] != '?' || brace_depth(text, n) != 0)
        return;
    if (cs.hint_shown && cs.hint_topic)
        cmd_help_show_topic(cs.hint_topic);
    else
        cmd_help_list_commands();
    // The "?" was a request for help and not part of the command, so it is taken out and the caret
    // returns to where it stood.
    text.erase(size_t(n), 1);
    put_text(field, text, n);
    refresh_session();
}

void command_blank(kit_item *field, std::string text)
{
    int a, b;
    kit_field_selection(field, &a, &b);
    int caret = kit_field_caret(field);
    if (a == 0 && b == 0) {
        reset_line();
        return;
    }
    // The blank is the whole text, so there is no word to complete; it is removed and the hint
    // moves on.
    if (text.size() == 1) {
        kit_set_text(field, "");
        cmd_hint_next(1);
        return;
    }
    if (caret < 1 || caret > int(text.size()) || text[caret - 1] != ' ')
        return;
    if (!cs.hint_shown) {
        // The typed blank is removed before completion and put back at the end: if "wco "
        // completes to "wcommand", hint_length becomes 8 and the field holds "wcommand " with the
        // caret at 9.
        text.erase(size_t(caret - 1), 1);
        std::string done = complete(text);
        cs.hint_length = int(done.size());
        done += ' ';
        put_text(field, done, int(done.size()));
        cs.hint_shown = true;
        return;
    }
    // A second blank in a row asks for the next syntax line. It is deleted again, so paging does
    // not lengthen the text.
    if (caret >= 2 && text[caret - 2] == ' ') {
        text.erase(size_t(caret - 1), 1);
        put_text(field, text, caret - 1);
        cmd_hint_next(1);
    }
}

// Enter arrives as a note of its own, so the plain Enter key is passed over with 0. Other keys
// come here after the field has changed, which lets the length test notice a deletion into the
// completed word.
int gui_command_key(kit_item *field, const kit_note *note)
{
    if (note->kind == kit_note_enter) {
        command_enter(field);
        return 1;
    }
    if (note->kind != kit_note_key || note->key == kit_key_enter)
        return 0;
    std::string text = kit_text(field);
    if (note->key == kit_key_escape || (cs.hint_shown && int(text.size()) <= cs.hint_length)) {
        reset_line();
        cs.hint_shown = false;
        return 1;
    }
    if (note->key == '?')
        command_question(field, text);
    else if (note->key == ' ')
        command_blank(field, text);
    return 1;
}

// ---- the history ----

void gui_history_edit_begin(kit_item *list, int row, int col) { incell_edit_begin(list, row, col); }

int gui_history_edit_done(kit_item *field, const kit_note *note)
{
    // Only Enter runs the edited row. A refused line is dropped without a message here, unlike in
    // command_enter, and the note still counts as handled.
    if (note->kind != kit_note_enter)
        return 0;
    std::string text = kit_text(field);
    if (gui_check_line(text.c_str())) {
        screen_grid.update_depth = 1;
        gui_execute_command(text.c_str());
    }
    refresh_session();
    return 1;
}

// The in-cell editor is attached before editing is enabled. The list has a fixed size of one row
// per history slot, so refreshing rewrites texts and adds no rows.
void gui_history_setup(kit_item *list)
{
    incell_attach(list, &history_class, gui_history_edit_done, nullptr);
    incell_enable_editing(list, 1);
    kit_cells_set_size(list, cmd_history_count, 1);
    kit_cells_set_row_height(list, kit_font_line_height(kit_item_font(list)));
    kit_cells_set_width(list, 0, 2000);
}

int gui_command_notify(kit_window *w, const kit_note *note)
{
    if (note->kind == kit_note_close_request) {
        gui_command_close(w);
        return 1;
    }
    // A resize ends an edit in progress in the history list; the result stays 0, so the note is
    // not claimed as handled.
    if (note->kind == kit_note_resized)
        if (gui_window_rec *rec = gui_window_record(w))
            incell_set_editing(rec->main_item, 0);
    return 0;
}

void gui_command_setup(kit_window *w)
{
    kit_item *line = kit_find(w, "Command_Line");
    kit_view_set_default_style(line, normal_style);
    kit_item_set_handler(line, gui_command_key);
    // Both lines are emptied so that the window opens without an old error or hint.
    for (const char *name : {"Error_Line", "Help_Line"}) {
        kit_item *view = kit_find(w, name);
        kit_view_clear(view);
        kit_view_set_default_style(view, normal_style);
    }
    gui_history_setup(kit_find(w, "Command_History"));
    // Runs before gui_prompt_text is copied into the prompt item.
    cmd_prompt();
    kit_set_text(kit_find(w, "Command_Prompt"), gui_prompt_text);
    kit_set_text(line, "");
}

} // namespace

void gui_open_command_window()
{
    // The entry line takes the keyboard: typing goes there at once.
    if (gui_window_rec *rec = command_record()) {
        kit_window_show(rec->window);
        kit_window_raise(rec->window);
        kit_item_focus(kit_try_find(rec->window, "Command_Line"));
        return;
    }
    kit_window *w = kit_load("Command");
    if (!w)
        return;
    cmdwin_open = 1;
    auto *rec = new gui_window_rec;
    rec->kind = win_command;
    // -1 marks a window that belongs to no device.
    rec->device = -1;
    rec->number = 0;
    rec->main_item = kit_find(w, "Command_History");
    rec->set_busy = gui_command_set_busy;
    rec->refresh = gui_command_refresh;
    rec->close = gui_command_close;
    gui_apply_default_font(rec);
    // Has to come before gui_command_refresh, which finds the list through the window's record and
    // returns early without one.
    gui_attach_window(w, rec);
    kit_window_set_handler(w, gui_command_notify);
    gui_command_setup(w);
    gui_command_refresh(w, 0);
    gui_main_view_add_window_at(w, kit_place_top_right);
    kit_window_show(w);
    kit_item_focus(kit_find(w, "Command_Line"));
}

void gui_command_off()
{
    if (gui_window_rec *rec = command_record())
        rec->close(rec->window);
}

void gui_command_refresh(kit_window *w, int relayout)
{
    gui_window_rec *rec = gui_window_record(w);
    if (!rec)
        return;
    kit_item *list = rec->main_item;
    // An open cell edit is ended before the rows beneath it are rewritten.
    incell_set_editing(list, 0);
    kit_cells_clear_selection(list);
    // The history is stored newest first and shown newest last: with ten lines, cmd_history[0]
    // goes to row 9 and cmd_history[9] to row 0. Rows that already match are left alone.
    for (int i = 0; i < cmd_history_count; i++)
        if (kit_cells_text(list, cmd_history_count - 1 - i, 0) != cmd_history[i])
            kit_cells_set_text(list, cmd_history_count - 1 - i, 0, cmd_history[i]);
    kit_cells_scroll_to_row(list, cmd_history_count - 1);
    kit_set_text(kit_try_find(w, "Command_Prompt"), gui_prompt_text);
    if (relayout)
        kit_cells_set_row_height(list, kit_font_line_height(kit_item_font(list)));
}

// Locks both ways of entering a command, the entry line and the editable history, for as long as
// `busy` is nonzero.
void gui_command_set_busy(kit_window *w, int busy)
{
    kit_window_set_busy(w, busy != 0);
    kit_item_enable(kit_try_find(w, "Command_Line"), !busy);
    gui_window_rec *rec = gui_window_record(w);
    if (rec) {
        kit_item_enable(rec->main_item, !busy);
        incell_enable_editing(rec->main_item, !busy);
    }
}

// The editor is detached while the record still gives its list, and the record is freed before its
// window is destroyed. Clearing cmdwin_open tells command_enter that its field is gone.
void gui_command_close(kit_window *w)
{
    gui_window_rec *rec = gui_window_record(w);
    if (!rec)
        return;
    gui_main_view_remove_window(w);
    kit_view_clear(kit_try_find(w, "Error_Line"));
    kit_view_clear(kit_try_find(w, "Help_Line"));
    incell_detach(rec->main_item);
    gui_free_window_record(rec);
    kit_window_destroy(w);
    cmdwin_open = 0;
}

// ---- the wcommand command ----

namespace {

int cmd_wcommand_run(const char *)
{
    // Without the windowed interface the command is accepted but does nothing.
    if (gui_active)
        gui_open_command_window();
    return 0;
}

int cmd_wcommand_run_off(const char *)
{
    if (gui_active)
        gui_command_off();
    return 0;
}

const cmd_action wcommand_actions[] = {
    {.run = cmd_wcommand_run, .flags = 0},
    {.run = cmd_wcommand_run_off, .flags = 0},
};

// Accepts "off" or nothing after the command name; anything else gives nullptr, which refuses the
// line.
const cmd_action *cmd_wcommand_parse()
{
    if (cmd_words_end(2, "off"))
        return &wcommand_actions[1];
    if (cmd_expect_end(2))
        return &wcommand_actions[0];
    return nullptr;
}

// The braces enclose the letters that suffice, WCO as in the row's abbrev; a nullptr ends this
// table and the help table.
constexpr const char *wcommand_syntax[] = {"{WCO}MMAND [{OFF}]", nullptr};
constexpr const char *wcommand_help[] = {
    "  {----------- WCOMMAND: Command Window -----------}",
    "",
    "  {WCO}MMAND [{OFF}]",
    "",
    "  {wcommand}",
    "  Open an command window.",
    "",
    "  {wcommand off}",
    "  Close the command window.",
    "",
    nullptr,
};

} // namespace

const cmd_row cmd_row_wcommand = {.name = "wcommand", .abbrev = "wco", .topic = "wcommand", .syntax = wcommand_syntax, .help = wcommand_help, .parse = cmd_wcommand_parse, .dev_list_mode = 0, .while_running = 1};
