// The path command: shows or sets the device's working directory (which
// relative file names are joined with) and the comma-separated search path
// for source and command files.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "commands/cmd_exec.h"
#include "fe/fe_output.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"

namespace {

// The name of token p as typed, without enclosing quotes.
void typed_name(int p, char *out, size_t size) {
    const char *t = tok_typed(p);
    size_t n = strlen(t);
    if (n >= 2 && (t[0] == '"' || t[0] == '\'') && t[n - 1] == t[0]) {
        t++;
        n -= 2;
    }
    if (n >= size) n = size - 1;
    memcpy(out, t, n);
    out[n] = 0;
}

// 1 when the name is an existing directory that fits a path field.
bool is_directory(const char *name) {
    struct stat st;
    return strlen(name) < 255 && stat(name, &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

int cmd_path_run(const char *) {
    if (!cur_dev_state) return -1;
    cur_dev_debug->view_mode = 0;
    gui_printf("Device Working Directory: {%s}", cur_dev_state->work_dir);
    if (!dbg_search_path[0]) {
        gui_print_line("No Alternate Source Paths:");
        return 0;
    }
    gui_print_line("Alternate Source Paths:");
    const char *p = dbg_search_path;
    while (*p) {
        char part[256];
        size_t n = strcspn(p, ",");
        snprintf(part, sizeof part, "%.*s", int(n < 255 ? n : 255), p);
        gui_print_line(part);
        p += n;
        if (*p == ',') p++;
    }
    return 0;
}

int cmd_path_run_set(const char *) {
    char name[cmd_text_max];
    typed_name(2, name, sizeof name);
    if (!cur_dev_state || !is_directory(name)) {
        gui_report_error("Error in Path Specification.");
        return -1;
    }
    snprintf(cur_dev_state->work_dir, sizeof cur_dev_state->work_dir, "%s", name);
    return 0;
}

int cmd_path_run_add(const char *) {
    char name[cmd_text_max];
    typed_name(3, name, sizeof name);
    if (!is_directory(name)) {
        gui_report_error("Error in Path Specification.");
        return -1;
    }
    size_t have = strlen(dbg_search_path);
    size_t need = have + (have ? 1 : 0) + strlen(name);
    if (need >= sizeof dbg_search_path) {
        gui_report_error("Search path too long");
        return -1;
    }
    if (have) strcat(dbg_search_path, ",");
    strcat(dbg_search_path, name);
    return 0;
}

int cmd_path_run_clear(const char *) {
    dbg_search_path[0] = 0;
    return 0;
}
