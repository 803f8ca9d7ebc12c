// The windowed front end's hooks of the output services (see
// fe_windowed.h); the logic they serve is fe/fe_output.cpp's.
#include "gui/fe_windowed.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fe/fe_output.h"
#include "fe/fe_windows.h"
#include "gui/gui_modal.h"
#include "gui/gui_registry.h"
#include "gui/gui_session.h"
#include "gui/gui_start.h"
#include "kernel/cmd_line.h"
#include "platform/kit/kit_box.h"
#include "platform/kit/kit_loop.h"

namespace {

bool session_to_stdout;
kit_window *page_notice;

void wd_session_line(const char *text, int)
{
    if (!session_to_stdout)
        return;
    fputs(text, stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

int wd_message_box(const char *text, fe_box_kind kind)
{
    kit_box_kind k = kind == fe_box_ok_cancel ? kit_box_ok_cancel
                     : kind == fe_box_append_overwrite_cancel ? kit_box_append_overwrite_cancel
                                                              : kit_box_ok;
    switch (gui_run_modal(kit_box_new(k, text))) {
    case kit_role_ok: return fe_answer_ok;
    case kit_role_no: return fe_answer_no;
    default: return kind == fe_box_ok ? fe_answer_ok : fe_answer_cancel;
    }
}

int wd_page_notice(const char *text)
{
    if (!kit_window_alive(page_notice))
        page_notice = kit_box_new(kit_box_ok_cancel, text);
    kit_item *button = gui_run_modal_kept(page_notice);
    kit_window_hide(page_notice);
    return kit_answer_role(button) == kit_role_ok;
}

void wd_repaint(const screen_grid_t *grid) { gui_session_screen_changed(grid); }

// The first open window of a kind.
kit_window *window_of_kind(int kind)
{
    for (kit_window *w : kit_windows())
        if (gui_window_rec *r = gui_window_record(w))
            if (r->kind == kind)
                return w;
    return nullptr;
}

const kit_style highlight = {kit_red, true};

void wd_show_prompt(const char *text)
{
    kit_set_text(kit_try_find(window_of_kind(win_command), "Command_Prompt"), text);
}

// Replaces a line of the Command window; false when it has none.
bool command_line_item(const char *item, const char *text)
{
    kit_item *view = kit_try_find(window_of_kind(win_command), item);
    if (!view)
        return false;
    kit_view_clear(view);
    gui_insert_marked_text(text, view, highlight);
    return true;
}

// Without a Command window the text is only kept (as the last error
// text): the only error-line texts then come from a macro file's rejected
// line, whose reason the macro reader prints in the session itself, so a
// report would print it twice and, under "quit e", quit before the macro
// error is shown.
void wd_show_error_line(const char *text) { command_line_item("Error_Line", text); }

void wd_show_help_line(const char *text) { command_line_item("Help_Line", text); }

int wd_input_dialog(char *buf, size_t bufsize, int prompt_len)
{
    kit_window *dlg = kit_load("Interact_Input");
    if (!dlg)
        return 27;
    size_t n = strnlen(buf, bufsize);
    size_t p = prompt_len < 0 ? 0 : std::min(n, size_t(prompt_len));
    kit_set_text(kit_try_find(dlg, "Prompt"), std::string(buf, p));
    kit_set_text(kit_try_find(dlg, "Input"), std::string(buf + p, n - p));
    kit_window_place(dlg, kit_place_center);
    // Running devices go on while the field is edited.
    kit_item *button = kit_run_modal(dlg);
    kit_role role = kit_answer_role(button);
    int key = 27;
    if (role == kit_role_ok || role == kit_role_apply) {
        std::string prompt = kit_text(kit_try_find(dlg, "Prompt"));
        std::string input = kit_text(kit_try_find(dlg, "Input"));
        snprintf(buf, bufsize, "%.99s %.99s", prompt.c_str(), input.c_str());
        key = 13;
    } else {
        cmd_prompt();
    }
    kit_window_destroy(dlg);
    return key;
}

const fe_backend windowed_hooks = {
    .name = "windowed",
    .session_line = wd_session_line,
    .message_box = wd_message_box,
    .repaint = wd_repaint,
    .show_prompt = wd_show_prompt,
    .show_error_line = wd_show_error_line,
    .show_help_line = wd_show_help_line,
    .read_key = nullptr,
    .input_dialog = wd_input_dialog,
    .page_notice = wd_page_notice,
    .get_working_dir = nullptr,   // the process's directory
    .ask_key = nullptr,
    .view_rows = nullptr,
    .session_scroll = gui_session_set_scroll,
};

constexpr fe_window_ops windowed_window_ops = {
    .refresh = gui_refresh_windows,
    .close_all = gui_close_windows,
    .quit_save_prefs = gui_quit_save_prefs,
    .wait_notice = gui_wait_dialog,
};

} // namespace

void fe_windowed_install(bool to_stdout)
{
    session_to_stdout = to_stdout;
    fe_install_backend(&windowed_hooks);
    fe_install_window_ops(&windowed_window_ops);
}

const fe_backend *fe_windowed_backend() { return &windowed_hooks; }

void gui_forget_page_notice()
{
    kit_window *w = page_notice;
    page_notice = nullptr;
    if (kit_window_alive(w))
        kit_window_destroy(w);
}

void gui_insert_marked_text(const std::string &text, kit_item *view, const kit_style &style)
{
    std::string run;
    size_t i = 0;
    auto flush_plain = [&] {
        kit_view_append(view, run);
        run.clear();
    };
    while (i < text.size()) {
        char c = text[i];
        if (c == '$' && i + 1 < text.size() && (text[i + 1] == '{' || text[i + 1] == '}')) {
            run += text[i + 1];
            i += 2;
            continue;
        }
        if (c != '{') {
            run += c;
            i++;
            continue;
        }
        flush_plain();
        std::string span;
        i++;
        while (i < text.size() && text[i] != '}') {
            if (text[i] == '$' && i + 1 < text.size() && (text[i + 1] == '{' || text[i + 1] == '}')) {
                span += text[i + 1];
                i += 2;
            } else {
                span += text[i++];
            }
        }
        kit_view_append(view, span, &style);
        // The character after the closing brace (a blank at the end) goes
        // in plain and is consumed.
        if (i < text.size())
            i++;
        if (i < text.size()) {
            run += text[i];
            i++;
        } else {
            run += ' ';
        }
    }
    flush_plain();
}
