// The view and list commands: choose between the session (register) view,
// the assembly view and the source view, and move the source or assembly
// view around the current line, a source line or an address.
#include "commands/cmd_exec.h"
#include "commands/dbg_info.h"
#include "commands/src_ref.h"
#include "commands/src_view.h"
#include "commands/sym_lookup.h"
#include "fe/fe_output.h"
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
        gui_show_device_session(dev_working());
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
    if (!cur_dev_debug) return -1;
    list_view_mode();
    dbg_info *d = src_view_info();
    if (!d) return -1;
    uint32_t line = cmd_tok->values[2].first;
    d->cur_file = cmd_tok->values[2].group;
    d->first_line = line;
    if (cur_dev_debug->view_mode == 1) {
        uint32_t addr = 0;
        int32_t space = 0;
        if (src_find_line_address(d->cur_file, line, &addr, &space)) {
            d->first_addr = addr;
            d->first_space = space;
        }
    }
    src_show_current_line(0);
    return 0;
}

void cmd_list_show_address(uint32_t addr, int32_t space) {
    dbg_info *d = src_view_info();
    if (!d) return;
    if (cur_dev_debug->view_mode == 2) {
        int file = cur_dev_debug->debug_info ? coff_source_file_index_at(addr, space) : -1;
        uint32_t line = file >= 0 ? coff_line_at_address(addr, space) : 0;
        if (line >= 1) {
            d->cur_file = file;
            d->first_line = line >= 4 ? line - 3 : 1;
            src_show_current_line(0);
            return;
        }
        // no source line there: the address can only be shown disassembled
        cur_dev_debug->view_mode = 1;
    }
    d->first_addr = addr;
    d->first_space = space;
    src_show_current_line(0);
}

int cmd_list_run_addr(const char *) {
    if (!cur_dev_debug) return -1;
    list_view_mode();
    cmd_list_show_address(cmd_tok->values[2].first, cmd_tok->values[2].space);
    return 0;
}
