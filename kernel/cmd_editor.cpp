// The key loops of the command-line editor (used by the console debugger
// for every typed line) and of the field editor (used by the interactive
// forms of asm and change and by terminal input).  Control keys by code:
// ^B/^F history, ^H/DEL/^K delete, ^Z cut, ^E/^I/^R/^L move, ^O overwrite,
// ^U/^N/^T/^V scroll, ^W toggle the display, space completes and hints.
#include <cstdio>
#include <cstring>

#include "platform/text_copy.h"
#include "fe/fe_output.h"
#include "kernel/cmd_devlink.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_neighbours.h"
#include "kernel/cmd_table.h"
#include "kernel/device.h"

int cmd_prompt_length();
void cmd_redraw_edit_line();
void cmd_hint_set_general(const char *const *general);
extern const char *const cmd_keys_field[];

namespace {

// A key source: typed keys, or the characters of a recalled history entry.
struct key_source {
    char replay[cmd_edit_max];
    int pos = -1;

    int next() {
        if (pos >= 0) {
            if (replay[pos]) return static_cast<unsigned char>(replay[pos++]);
            pos = -1;
        }
        return gui_read_key();
    }
    void start(const char *entry) {
        text_copy_cut(replay, sizeof replay, entry);
        pos = 0;
    }
};

// The editing state shared by both editors.
struct edit_state {
    int c = 0;    // cursor column within the line
    int max = 0;  // M: the last cursor column
    int left = 0; // field editor: never left of this column

    int len() const { return static_cast<int>(strlen(cmd_edit_line)); }
    void clamp() {
        if (c > max) c = max;
        if (c > len()) c = len();
        if (c < left) c = left;
    }
    void delete_at(int at) {
        int n = len();
        if (at < 0 || at >= n) return;
        memmove(cmd_edit_line + at, cmd_edit_line + at + 1, static_cast<size_t>(n - at));
        cmd_redraw_edit_line();
    }
    void type(int key) {
        int n = len();
        if (cmd_overwrite || n >= max + 1) {
            if (c < n) {
                cmd_edit_line[c] = static_cast<char>(key);
            } else if (n < max + 1) {
                cmd_edit_line[n] = static_cast<char>(key);
                cmd_edit_line[n + 1] = 0;
            }
        } else {
            memmove(cmd_edit_line + c + 1, cmd_edit_line + c, static_cast<size_t>(n - c + 1));
            cmd_edit_line[c] = static_cast<char>(key);
        }
        if (c < max) c++;
        cmd_redraw_edit_line();
    }
    void cut() { cmd_edit_line[c] = 0, cmd_redraw_edit_line(); }
    void tab() {
        int n = len();
        while (c < n && cmd_edit_line[c] != ' ')
            c++;
        while (c < n && cmd_edit_line[c] == ' ')
            c++;
    }
};

int edit_max() {
    int m = screen_grid.cols - 1 - cmd_prompt_length();
    if (m > cmd_edit_max - 2) m = cmd_edit_max - 2;
    return m < 1 ? 1 : m;
}

void clear_break() {
    user_break_flag = 0;
    user_break_asked = 0;
    if (cur_dev_state) cur_dev_state->user_break = 0;
}

int view_mode() {
    return cur_dev_debug ? cur_dev_debug->view_mode : 0;
}

void scroll(int lines, int source_lines) {
    int mode = view_mode();
    if (mode == 0)
        fe_scroll_session(lines);
    else if (mode == 1 || mode == 2)
        src_show_current_line(source_lines);
}

// ^W: session -> source (with debug information) or assembly -> session.
void toggle_display(int dev) {
    if (!cur_dev_debug) return;
    int mode = cur_dev_debug->view_mode;
    mode = mode == 0 ? (devlink->has_debug_info() ? 2 : 1) : mode == 1 ? 0 : 1;
    cur_dev_debug->view_mode = mode;
    if (mode == 0)
        gui_show_device_session(dev);
    else
        src_show_current_line(0x7fff);
}

bool braces_balanced(int upto) {
    int open = 0, close = 0;
    for (int i = 0; i < upto && cmd_edit_line[i]; i++) {
        open += cmd_edit_line[i] == '{';
        close += cmd_edit_line[i] == '}';
    }
    return open == close;
}

} // namespace

int cmd_line_editor(int dev, char *out, size_t outsize) {
    if (devlink->dev_exists(dev))
        devlink->dev_point_at(dev);
    else
        dev_select(dev);
    cmd_edit_line[0] = 0;
    cmd_prompt();
    edit_state e;
    e.max = edit_max();
    bool completed = false;
    int completed_len = 0;
    const char *topic = nullptr;
    int h = 0, idle_escapes = 0;
    key_source keys;

    auto clear_line = [&]() {
        e.c = 0;
        completed = false;
        topic = nullptr;
        cmd_prompt();
        cmd_edit_line[0] = 0;
    };
    auto back_delete = [&](bool move_only) {
        if (completed && e.c <= completed_len)
            clear_line();
        else if (e.c > 0 && move_only)
            e.c--;
        else if (e.c > 0)
            e.delete_at(--e.c);
    };
    auto recall = [&](int index) {
        clear_line();
        keys.start(cmd_history[index]);
    };

    for (;;) {
        // The screen may change its size while a key is awaited.
        const int rows = screen_grid.session_rows;
        e.max = edit_max();
        e.clamp();
        gui_set_cursor(rows, cmd_prompt_length() + e.c);
        int key = keys.next();
        if (key == 27 && cmd_edit_line[0] == 0) {
            // the key source has run dry
            if (!fe_keys_interactive && ++idle_escapes >= 3) return 0;
            continue;
        }
        idle_escapes = 0;
        // The hardware debuggers cut the line at the cursor with ^A; their
        // ^Z is an ordinary control key.
        if (cmd_device_ops_in_use && (key == 1 || key == 26)) key = key == 1 ? 26 : 0;
        switch (key) {
        case 21:
            scroll(-1, -1);
            break;
        case 14:
            scroll(1, 1);
            break;
        case 20:
            scroll(-rows, -(rows - 1));
            break;
        case 22:
            scroll(rows, rows - 1);
            break;
        case 23:
            toggle_display(dev);
            break;
        case 8:
        case 127:
            back_delete(false);
            break;
        case 12:
            back_delete(true);
            break;
        case 11:
            e.delete_at(e.c);
            break;
        case 26:
            e.cut();
            break;
        case 5:
            e.c = e.len();
            break;
        case 9:
            e.tab();
            break;
        case 18:
            if (e.c < e.len()) e.c++;
            break;
        case 2: {
            int i = h;
            for (int tries = 0; tries < cmd_history_count; tries++, i++) {
                if (i >= cmd_history_count) i = 0;
                if (cmd_history[i][0]) break;
            }
            if (i >= cmd_history_count) i = 0;
            if (cmd_history[i][0]) {
                recall(i);
                h = i + 1;
            }
            break;
        }
        case 6: {
            h = h - 1 < 0 ? cmd_history_count - 1 : h - 1;
            while (h > 0 && !cmd_history[h][0])
                h--;
            if (cmd_history[h][0]) recall(h);
            break;
        }
        case 27:
            clear_line();
            break;
        case 15:
            cmd_overwrite ^= 1;
            break;
        case '?':
            if (braces_balanced(e.c)) {
                if (completed && topic)
                    cmd_help_show_topic(topic);
                else
                    cmd_help_list_commands();
            } else {
                e.type(key);
            }
            break;
        case ' ':
            if (e.c == 0) {
                cmd_hint_next(1);
            } else if (!completed) {
                topic = cmd_show_syntax(cmd_edit_line);
                completed = true;
                e.c = e.len() < e.max ? e.len() : e.max;
                e.type(' ');
                // The completed word with its blank: ^H right after the
                // completion clears the whole line.
                completed_len = e.c;
            } else if (cmd_edit_line[e.c - 1] == ' ') {
                cmd_hint_next(1);
            } else {
                e.type(' ');
            }
            break;
        case 13: {
            if (!completed) {
                if (cmd_edit_line[0]) {
                    topic = cmd_show_syntax(cmd_edit_line);
                    completed = true;
                    completed_len = e.len();
                } else {
                    snprintf(cmd_edit_line, sizeof cmd_edit_line, "%s", cmd_history[0]);
                }
            }
            // The hardware debuggers check the line for each listed device.
            if (cmd_dispatch(cmd_edit_line, cmd_device_ops_in_use != nullptr)) {
                cmd_history_add(cmd_edit_line);
                clear_break();
                snprintf(out, outsize, "%s", cmd_edit_line);
                return 1;
            }
            e.c = cmd_show_parse_error(cmd_edit_line);
            break;
        }
        default:
            if (key < 32 || key > 255) {
                clear_break();
                break;
            }
            e.type(key);
            break;
        }
    }
}

int cmd_edit_field(char *text, size_t textsize, int cursor, int left, const char *topic) {
    if (gui_active) return gui_input_dialog(text, textsize, left);
    snprintf(cmd_edit_line, sizeof cmd_edit_line, "%s", text);
    cmd_redraw_edit_line();
    cmd_hint_set_general(cmd_keys_field);
    gui_screen_repaint();
    edit_state e;
    e.max = edit_max();
    e.left = left;
    e.c = cursor;
    int idle = 0;
    auto give_back = [&]() { snprintf(text, textsize, "%s", cmd_edit_line); };
    for (;;) {
        e.max = edit_max();
        e.clamp();
        gui_set_cursor(screen_grid.session_rows, cmd_prompt_length() + e.c);
        int key = gui_read_key();
        switch (key) {
        case 27:
            give_back();
            cmd_prompt();
            return 27;
        case 13:
        case 14:
        case 21:
            give_back();
            return key;
        case 20:
            scroll(-screen_grid.session_rows, -(screen_grid.session_rows - 1));
            break;
        case 22:
            scroll(screen_grid.session_rows, screen_grid.session_rows - 1);
            break;
        case 8:
        case 127:
            if (e.c > left) e.delete_at(--e.c);
            break;
        case 12:
            if (e.c > left) e.c--;
            break;
        case 11:
            e.delete_at(e.c);
            break;
        case 26:
            e.cut();
            break;
        case 5:
            e.c = e.len();
            break;
        case 9:
            e.tab();
            break;
        case 18:
            if (e.c < e.len()) e.c++;
            break;
        case 15:
            cmd_overwrite ^= 1;
            break;
        case '?':
            if (topic) cmd_help_show_topic(topic);
            break;
        case ' ':
            if (e.c > 0 && cmd_edit_line[e.c - 1] == ' ')
                cmd_hint_next(1);
            else
                e.type(key);
            break;
        default:
            if (key >= 32 && key <= 255)
                e.type(key);
            else if (++idle > 10000) {
                give_back();
                return 27;
            }
            break;
        }
    }
}
