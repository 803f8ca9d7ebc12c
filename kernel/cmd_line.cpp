// Prompt, status line, hint line, completion, history, the overwrite
// question and the running banner.  The key loops of the command-line
// editor and the field editor are in cmd_editor.cpp.
//
//   row R     "0>" prompt and the command line
//   row R+1   status line (errors)
//   row R+2   hint line (syntax lines, then the key list)
#include "kernel/cmd_line.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "fe/fe_output.h"
#include "kernel/cmd_devlink.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"

char cmd_history[cmd_history_count][cmd_edit_max];
char cmd_edit_line[cmd_edit_max];
int cmd_overwrite;

static char status_text[256];
static char hint_text[100];

// The command summary: each command's abbreviation in braces, then the rest.
static constexpr const char *command_summary[] = {
    "{a}sm     {b}reak     {c}hange     {co}py     {de}vice     {di}sassemble     <{space}>=more",
    "{d}isplay      {do}wn      {e}valuate      {f}inish      {fr}ame      {g}o      {h}elp",
    "{hi}story       {i}nput       {li}st       {l}oad       {lo}g       {m}ore       {n}ext",
    "{o}utput      {p}ath      {q}uit      {r}adix      {red}irect      {re}set      {s}ave",
    "{st}ep      {str}eams      {t}race      {ty}pe      {u}ntil      {up}",
    "{v}iew     {w}ait     {wa}sm     {wat}ch     {wb}reakpoint     {wc}alls     {wco}mmand",
    "{wh}ere     {wi}nput     {wl}ist     {wm}emory     {wo}utput     {wr}egister     {wse}ssion",
    "{ws}ource     {wst}ack     {ww}atch",
    nullptr,
};
static constexpr const char *keys_windowed[] = {"{^A}=sel-ln", nullptr};
static constexpr const char *keys_text[] = {
    "{^U}=ln-up    {^N}=ln-dn    {^T}=pg-up    {^V}=pg-dn    {^R}=right    {^L}=left",
    "{^H}=del-lft    {^K}=del-rt    {^O}=overwrite/insert    {Esc}=clear command line",
    "{^I}=tab-rt    {^E}=eol    {^Z}=del-eol    {CR}=execute    {?}=more help",
    "{^B}=back in command stack   {^F}=forward in command stack {^W}=toggle window",
    nullptr,
};
extern const char *const cmd_keys_field[];
const char *const cmd_keys_field[] = {
    "{?}=help {^T}=pg-up    {^V}=pg-dn    {^R}=right    {^L}=left",
    "{ESC}=terminate  {^H}=del-lft    {^K}=del-rt    {^O}=overwrite/insert  ",
    "{^I}=tab-rt    {^E}=eol    {^Z}=del-eol  ",
    nullptr,
};
static constexpr const char *syntax_comments[] = {"{;}comment string entry", nullptr};
static constexpr const char *syntax_macros[] = {"{Macro filename}", nullptr};

// Hint state: list 0 the syntax lines, list 1 the general (key) list.
struct hint_state {
    int list, index;
    const char *const *lists[2];
};
static hint_state hints = {0, 0, {command_summary, keys_text}};

void cmd_hint_set_general(const char *const *general) {
    hints.lists[1] = general;
}

static int session_rows() {
    return screen_grid.session_rows;
}

void cmd_status_show(const char *text) {
    if (gui_active) {
        gui_show_error_line(text ? text : "");
        return;
    }
    snprintf(status_text, sizeof status_text, "%s", text ? text : "");
    fe_write_text_at(session_rows() + 1, 0, status_text, 3);
}

void cmd_hint_show(const char *text) {
    if (gui_active) {
        gui_show_help_line(text);
        return;
    }
    snprintf(hint_text, sizeof hint_text, "%s", text ? text : "");
    fe_write_text_at(session_rows() + 2, 0, hint_text, 3);
}

const char *cmd_hint_current() {
    return gui_active ? gui_help_text : hint_text;
}
const char *cmd_status_current() {
    return gui_active ? gui_last_error : status_text;
}

void cmd_hint_next(int direction) {
    if (direction < 0)
        hints.list = hints.index = 0;
    else if (direction > 0)
        hints.index++;
    const char *const *list = hints.lists[hints.list];
    if (!list || !list[hints.index]) {
        hints.index = 0;
        hints.list ^= 1;
        list = hints.lists[hints.list];
    }
    cmd_hint_show(list && list[hints.index] ? list[hints.index] : "");
}

int cmd_prompt_length() {
    return static_cast<int>(strnlen(gui_prompt_text, sizeof gui_prompt_text));
}

void cmd_prompt() {
    hints.list = hints.index = 0;
    hints.lists[0] = command_summary;
    hints.lists[1] = gui_active ? keys_windowed : keys_text;
    if (!cur_dev_state) dev_select(cur_dev_num);
    snprintf(gui_prompt_text, sizeof gui_prompt_text, "%d>", cur_dev_num);
    fe_begin_update();
    cmd_hint_next(0);
    cmd_status_show(nullptr);
    cmd_edit_line[0] = 0;
    if (gui_active) {
        gui_show_prompt();
    } else {
        fe_write_text_at(session_rows(), 0, gui_prompt_text, 2);
        gui_clear_to_eol();
    }
    fe_end_update();
}

// Redraws the edit line after the prompt (text screen).  Writing clears
// the rest of the row; no further clear, which would blank the last
// column of a full row (the cursor stops there).
void cmd_redraw_edit_line() {
    if (gui_active) return;
    fe_begin_update();
    fe_write_text_at(session_rows(), cmd_prompt_length(), cmd_edit_line, 0);
    fe_end_update();
}

const char *cmd_show_syntax(const char *line) {
    char text[cmd_edit_max];
    size_t n = strnlen(line, sizeof text - 1);
    for (size_t i = 0; i < n; i++)
        text[i] = static_cast<char>(tolower(static_cast<unsigned char>(line[i])));
    text[n] = 0;
    const cmd_row *row = nullptr;
    for (int i = 0; i < cmd_table_count && !row; i++)
        if (strcmp(cmd_table[i]->abbrev, text) == 0) row = cmd_table[i];
    for (int i = 0; i < cmd_table_count && !row; i++)
        if (strncmp(cmd_table[i]->name, text, n) == 0) row = cmd_table[i];
    const char *topic;
    if (row) {
        snprintf(cmd_edit_line, sizeof cmd_edit_line, "%s", row->name);
        hints.lists[0] = row->syntax;
        topic = row->topic;
    } else if (line[0] == ';') {
        hints.lists[0] = syntax_comments;
        topic = "comments";
    } else {
        hints.lists[0] = syntax_macros;
        topic = "macros";
    }
    cmd_hint_next(-1);
    cmd_redraw_edit_line();
    return topic;
}

int cmd_show_parse_error(const char *line) {
    int col = cmd_tok->error_col;
    int max = screen_grid.cols - cmd_prompt_length();
    if (col > max) col = max;
    if (col < 0) col = 0;
    size_t len = strlen(line);
    if (line == cmd_edit_line && static_cast<int>(len) < col &&
        static_cast<int>(len) < screen_grid.cols - 1 && len + 1 < sizeof cmd_edit_line) {
        cmd_edit_line[len] = ' ';
        cmd_edit_line[len + 1] = 0;
    }
    cmd_status_show(cmd_error_msg);
    return col;
}

void cmd_history_add(const char *line) {
    char entry[cmd_edit_max];
    snprintf(entry, sizeof entry, "%s", line);
    if (strcmp(cmd_history[0], entry) == 0) return;
    memmove(cmd_history[1], cmd_history[0], sizeof cmd_history[0] * (cmd_history_count - 1));
    memcpy(cmd_history[0], entry, sizeof entry);
}

int cmd_ask_overwrite(const char *path, int mode) {
    gui_screen_repaint();
    struct stat st;
    if (stat(path, &st) != 0) return 0;
    if (mode == 1) return 1;
    if (mode == 2) return -1;
    if (mode != 0) return 0;
    static constexpr const char *question =
        "A file with the same name currently exists - Enter a character:";
    static constexpr const char *choices = "{a = append, o = overwrite, c = cancel command :}";
    int key;
    if (gui_active) {
        key = gui_ask_append_overwrite();
    } else if ((key = gui_ask_key(question, choices, "aoc")) != fe_ask_on_screen) {
        // Asked in the session; without an answer the file is left alone.
        if (key < 0 && cmd_macro_depth)
            gui_print_line("{No answer in a command file: the file is kept and the command cancelled"
                           " (-a, -o or -c on the command answer it)}");
        else if (key < 0)
            gui_print_line("{No answer: the file is kept and the command cancelled}");
    } else {
        cmd_status_show(question);
        cmd_hint_show(choices);
        int tries = 0;
        do {
            key = tolower(gui_read_key());
        } while (key != 'a' && key != 'o' && key != 'c' && ++tries < 1000);
        if (key != 'a' && key != 'o') key = 'c';
        fe_put_char(key);
        cmd_status_show(nullptr);
        cmd_hint_show("");
    }
    return key == 'a' ? 1 : key == 'o' ? 0 : -1;
}

void cmd_show_running() {
    if (gui_active) return;
    if (cur_dev_state && cur_dev_state->dev_num == cur_dev_num) {
        char text[160];
        const char *fmt =
            (devlink->type_flags() & 0x200)
                ? "{SIMULATION IN PROGRESS.} Enter Ctrl-C to Halt. dev:%d pc:%06x cyc:%u"
                : "{SIMULATION IN PROGRESS.} Enter Ctrl-C to Halt. dev:%d pc:%04x cyc:%u";
        snprintf(text, sizeof text, fmt, cur_dev_num, cur_dev_state->pc,
                 cur_dev_state->cycle_count);
        cmd_status_show(text);
    }
    gui_screen_repaint();
}
