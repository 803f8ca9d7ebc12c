// The view and list commands: choose between the session (register) view,
// the assembly view and the source view, and move the source or assembly
// view around the current line, a source line or an address.
#include "commands/cmd_exec.h"
#include "gui/fe_output.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_neighbours.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"

namespace {

bool has_symbols() {
    return cur_dev_debug->debug_info != nullptr;
}

// Every list form first leaves the session view.
void list_view_mode() {
    if (cur_dev_debug->view_mode == 0) cur_dev_debug->view_mode = has_symbols() ? 2 : 1;
}

int list_show(int lines) {
    if (!cur_dev_debug) return -1;
    list_view_mode();
    src_show_current_line(lines);
    return 0;
}

} // namespace

int cmd_view_run(const char *) {
    if (!cur_dev_debug) return -1;
    dev_debug *dbg = cur_dev_debug;
    if (cmd_tok->count >= 2) {
        static constexpr int modes[] = {1, 2, 0}; // a, s, r
        dbg->view_mode = modes[cmd_tok->values[2].first % 3];
    } else if (dbg->view_mode == 0) {
        dbg->view_mode = has_symbols() ? 2 : 1;
    } else if (dbg->view_mode == 2) {
        dbg->view_mode = 1;
    } else {
        dbg->view_mode = 0;
    }
    if (dbg->view_mode == 0)
        gui_show_device_session(cur_dev_num);
    else
        src_show_current_line(0x7fff);
    return 0;
}

int cmd_list_run(const char *) {
    return list_show(0x7fff);
}
int cmd_list_run_back(const char *) {
    return list_show(-20);
}
int cmd_list_run_forward(const char *) {
    return list_show(20);
}
int cmd_list_run_line(const char *) {
    return list_show(0);
}
int cmd_list_run_addr(const char *) {
    return list_show(0);
}
