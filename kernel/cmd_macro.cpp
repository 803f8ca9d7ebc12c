// Macro files.  The frames form a stack whose top is the active macro; a
// calling macro's file is closed while the called one runs and reopened at
// its stored offset afterwards.  Nesting ends at cmd_macro_depth_max files,
// so that macros calling each other without end are stopped.
// A rejected line ends every macro file: it is echoed, then its checker's
// reason and "Error in Macro" are reported; so does a user break.  The last line of a file is run even without a newline.
#include "kernel/cmd_macro.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fe/fe_output.h"
#include "kernel/cmd_devlink.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "kernel/mem_store.h"
#include "platform/file_open.h"

int cmd_macro_depth;

static FILE *macro_file;
static cmd_macro_frame *macro_top;

static void select_device(int dev) {
    if (devlink->dev_exists(dev)) {
        devlink->dev_point_at(dev);
        return;
    }
    int prompt_dev = cur_dev_num;
    dev_select(dev);
    cur_dev_num = prompt_dev;
}

void cmd_macro_close_all() {
    if (macro_file) fclose(macro_file);
    macro_file = nullptr;
    while (macro_top) {
        cmd_macro_frame *f = macro_top;
        macro_top = f->link;
        dsp_free(f);
    }
    cmd_macro_depth = 0;
}

int cmd_macro_push(const char *path, const char *word) {
    if (cmd_macro_depth >= cmd_macro_depth_max) {
        char msg[96];
        snprintf(msg, sizeof msg, "Error opening macro file: macro files nested more than %d deep",
                 cmd_macro_depth_max);
        gui_report_error(msg);
        cmd_macro_close_all();
        return 0;
    }
    if (macro_file && macro_top) {
        macro_top->offset = ftell(macro_file);
        fclose(macro_file);
        macro_file = nullptr;
    }
    if (strlen(path) >= cmd_macro_path_max) {
        gui_report_error("Error opening macro file: path longer than 255 characters");
        cmd_macro_close_all();
        return 0;
    }
    auto *frame = static_cast<cmd_macro_frame *>(dsp_alloc(sizeof(cmd_macro_frame), 1));
    errno = 0;
    FILE *f = frame ? plat_fopen_regular(path, "rb") : nullptr;
    if (!f) {
        int err = errno;
        char msg[cmd_macro_path_max * 2 + 96];
        if (frame && plat_not_regular(path)) {
            snprintf(msg, sizeof msg, "Error opening macro file: not a regular file:%s", path);
        } else if (word && frame) {
            // A word that is no command: say so, as the user may have
            // meant a command rather than a file.
            snprintf(msg, sizeof msg, "Error opening macro file %s: %s; no command is named %.*s",
                     path, err ? strerror(err) : "cannot be read", cmd_macro_path_max, word);
        } else {
            snprintf(msg, sizeof msg, "Error opening macro file");
        }
        gui_report_error(msg);
        dsp_free(frame);
        cmd_macro_close_all();
        return 0;
    }
    snprintf(frame->path, sizeof frame->path, "%s", path);
    frame->link = macro_top;
    macro_top = frame;
    macro_file = f;
    cmd_macro_depth++;
    return 1;
}

void cmd_macro_pop() {
    if (macro_file) fclose(macro_file);
    macro_file = nullptr;
    cmd_macro_frame *f = macro_top;
    if (!f) {
        cmd_macro_depth = 0;
        return;
    }
    macro_top = f->link;
    dsp_free(f);
    cmd_macro_depth--;
    if (!macro_top) {
        cmd_macro_depth = 0;
        return;
    }
    macro_file = plat_fopen_regular(macro_top->path, "rb");
    if (!macro_file || fseek(macro_file, macro_top->offset, SEEK_SET) != 0) {
        gui_report_error("Error opening macro file:");
        cmd_macro_close_all();
    }
}

int cmd_macro_exec(const char *line) {
    char path[cmd_macro_path_max + 8];
    devlink->path_find(tok_typed(1), ".cmd", path, sizeof path);
    if (!cmd_macro_depth) cmd_history_add(line);
    cmd_macro_push(path, tok_typed(1));
    return 0;
}

static bool keep_char(int c) {
    return c == ' ' || c == '\t' || (c > ' ' && c < 127);
}

// Reads one line of the active file into buf: 1 a line, 0 end of file,
// -1 a line longer than the buffer (its start is in buf).
static int read_macro_line(char *buf, size_t limit) {
    int c;
    do
        c = fgetc(macro_file);
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f');
    if (c == EOF) return 0;
    size_t n = 0;
    bool too_long = false;
    for (; c != EOF && c != '\n'; c = fgetc(macro_file)) {
        if (!keep_char(c)) continue;
        if (n < limit)
            buf[n++] = static_cast<char>(c);
        else
            too_long = true;
    }
    buf[n] = 0;
    return too_long ? -1 : 1;
}

const cmd_action *cmd_macro_next(int dev, char *buf, size_t size) {
    if (cmd_device_ops_in_use && cmd_device_ops_in_use->serve_running)
        cmd_device_ops_in_use->serve_running(dev);
    select_device(dev);
    if (fe_poll_user_break()) {
        cmd_macro_close_all();
        // The hardware debuggers say why the command file stopped.
        if (cmd_device_ops_in_use) gui_report_error("MACRO ABORTED");
        return nullptr;
    }
    if (size == 0) return nullptr;
    buf[0] = 0;
    int prompt_len = snprintf(nullptr, 0, "%d>", cur_dev_num);
    size_t limit = static_cast<size_t>(cmd_text_max - prompt_len);
    if (limit > size - 1) limit = size - 1;
    while (macro_file) {
        int r = read_macro_line(buf, limit);
        if (r == 0) {
            cmd_macro_pop();
            continue;
        }
        // A rejected line is echoed first, then why it was rejected.
        if (r < 0) {
            char msg[96];
            snprintf(msg, sizeof msg, "Error in Macro: line longer than %zu characters", limit);
            gui_echo_line(buf, 1);
            cmd_tok->dev_count = 0;
            gui_report_error(msg);
            cmd_macro_close_all();
            return nullptr;
        }
        // The hardware debuggers check the line for each device it names.
        const cmd_action *action = cmd_dispatch(buf, cmd_device_ops_in_use != nullptr);
        if (!action) {
            // The checker's reason goes to the status row and to the
            // session, which is all that a front end without a status row
            // (and the session log) shows.  The rejected line's device
            // list is none of the "quit ;on error" line that quit-on-error
            // runs next.
            gui_echo_line(buf, 1);
            cmd_tok->dev_count = 0;
            cmd_status_show(cmd_error_msg);
            if (cmd_error_msg && *cmd_error_msg) gui_printf("{%s}", cmd_error_msg);
            gui_report_error("Error in Macro");
            cmd_macro_close_all();
            return nullptr;
        }
        if (action->flags & cmd_action_interactive) continue;
        return action;
    }
    return nullptr;
}

void cmd_macro_run_all(void (*after_line)()) {
    char line[cmd_text_max];
    while (cmd_macro_depth) {
        int dev = cur_dev_num;
        const cmd_action *action = cmd_macro_next(dev, line, sizeof line);
        if (!action || !cmd_macro_depth) break;
        user_break_flag = 0;
        user_break_asked = 0;
        if (cur_dev_state) cur_dev_state->user_break = 0;
        cmd_run_line(dev, line);
        if (after_line) after_line();
    }
}
