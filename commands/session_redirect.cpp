// The redirect and streams commands: bind the standard input, output and
// error of a C program running on the target to host files (".cio" by
// default), and switch the serving of its host I/O on or off.
#include <cstdio>
#include <cstring>

#include "commands/cmd_exec.h"
#include "fe/fe_output.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"
#include "platform/file_open.h"

namespace {

constexpr const char *stream_names[3] = {"stdin", "stdout", "stderr"};

// The stream named at token 2, or -1 for all.
int stream_arg() {
    if (cmd_tok->count >= 2 && cmd_tok->kinds[2] == tk_stream)
        return int(cmd_tok->values[2].first % 3);
    return -1;
}

void stream_off(hio_state &h, int s) {
    if (h.redir[s]) fclose(h.redir[s]);
    h.redir[s] = nullptr;
    h.redir_on[s] = 0;
    h.redir_path[s][0] = 0;
}

} // namespace

int cmd_redirect_run_file(const char *) {
    if (!cur_dev_debug || !cur_dev_state) return -1;
    int s = stream_arg();
    if (s < 0) return -1;
    char path[256];
    dbg_path_join(cur_dev_state->work_dir, tok_typed(3), ".cio", path);
    const char *mode = "r";
    if (s > 0) {
        int option = 0;
        if (cmd_tok->count >= 4 && cmd_tok->kinds[4] == tk_file_mode)
            option = int(cmd_tok->values[4].first) + 1;
        int how = cmd_ask_overwrite(path, option);
        if (how < 0) return 0;
        mode = how == 1 ? "a" : "w";
    }
    // Standard input of the target comes only from a regular file.
    FILE *f = s > 0 ? fopen(path, mode) : plat_fopen_regular(path, mode);
    if (!f) {
        char text[300];
        snprintf(text, sizeof text,
                 s == 0 && plat_not_regular(path) ? "Not a regular file:%s" : "Error opening:%s",
                 path);
        gui_report_error(text);
        return -1;
    }
    hio_state &h = cur_dev_debug->hio;
    stream_off(h, s);
    h.redir[s] = f;
    snprintf(h.redir_path[s], sizeof h.redir_path[s], "%s", path);
    h.redir_on[s] = 1;
    return 0;
}

int cmd_redirect_run_off(const char *) {
    if (!cur_dev_debug) return -1;
    int s = stream_arg();
    for (int i = 0; i < 3; i++)
        if (s < 0 || s == i) stream_off(cur_dev_debug->hio, i);
    return 0;
}

int cmd_redirect_run(const char *) {
    if (!cur_dev_debug) return -1;
    cur_dev_debug->view_mode = 0;
    int s = stream_arg();
    const hio_state &h = cur_dev_debug->hio;
    for (int i = 0; i < 3; i++) {
        if (s >= 0 && s != i) continue;
        if (h.redir_on[i])
            gui_printf("%s %s %s", stream_names[i], i == 0 ? "from" : "to", h.redir_path[i]);
        else
            gui_printf("%s off", stream_names[i]);
    }
    return 0;
}

int cmd_streams_run_enable(const char *) {
    if (!cur_dev_debug) return -1;
    cur_dev_debug->streams_enabled = 1;
    return 0;
}

int cmd_streams_run_disable(const char *) {
    if (!cur_dev_debug) return -1;
    cur_dev_debug->streams_enabled = 0;
    return 0;
}

int cmd_streams_run(const char *) {
    if (!cur_dev_debug) return -1;
    cur_dev_debug->view_mode = 0;
    gui_printf("streams %s", cur_dev_debug->streams_enabled ? "enabled" : "disabled");
    return 0;
}
