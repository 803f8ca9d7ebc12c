// The call-stack commands where, up, down and frame.  The frame list is
// built by the C debugger from a program's C information when a command
// first needs it; without C information there are no frames and the
// commands print nothing.  The selected frame is printed with "==> ".
#include <cstdio>

#include "cdb/cdb_calls.h"
#include "cdb/cdb_frame.h"
#include "cdb/cdb_util.h"
#include "commands/cmd_exec.h"
#include "commands/src_view.h"
#include "commands/stack_frames.h"
#include "fe/fe_output.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"

namespace {

void print_frame(const cdb_frame *f) {
    cdb_print_wrapped(f->text, f == cdb_selected_frame() ? "==> " : "    ", "    ", 4, 0);
}

// The selected frame, building the list first when there is none.
cdb_frame *current_frame() {
    if (!cdb_selected_frame()) cdb_build_backtrace();
    return cdb_selected_frame();
}

void set_view_mode(int mode) {
    if (cur_dev_debug) cur_dev_debug->view_mode = mode;
}

// Selects a reached frame and shows it: the frame line in the session
// view, else the source or assembly view at its pc.
void show_selected(cdb_frame *f) {
    cdb_select_frame(f);
    if (!cur_dev_debug || cur_dev_debug->view_mode == 0)
        print_frame(f);
    else
        src_show_current_line(0x7fff);
}

// up and down: one step without a count, else n steps (0 keeps the
// selection).  A count that is not a small positive number reaches no
// frame and shows as a 16-bit number in the message.
int move_selection(bool up) {
    cdb_frame *f = current_frame();
    if (!f) return 0;
    const bool counted = cmd_tok->count >= 2;
    long n = 1;
    bool valid = true;
    if (counted) {
        const tok_value &v = cmd_tok->values[2];
        n = static_cast<int16_t>(v.first & 0xffff);
        valid = v.second == 0 && v.first <= 32767;
    }
    for (long k = 0; valid && f && k < n; k++)
        f = up ? f->outer : f->inner;
    if (valid && f) {
        show_selected(f);
        return 0;
    }
    char msg[64];
    if (counted)
        snprintf(msg, sizeof msg, up ? "Can't go up %ld times" : "Can't go down %ld times", n);
    else
        snprintf(msg, sizeof msg, up ? "Can't go up any further" : "Can't go down any further");
    gui_report_error(msg);
    return 0;
}

} // namespace

long stack_where_count(uint32_t word) {
    const uint32_t flags = cur_dev_type ? dev_type_flags_of(cur_dev_type) : 0;
    if (flags & type_flag_data16) return static_cast<int16_t>(word & 0xffff);
    if (flags & type_flag_words24) return (static_cast<int32_t>(word << 8)) >> 8;
    return static_cast<int32_t>(word);
}

int cmd_where_run(const char *) {
    if (!current_frame()) return 0;
    set_view_mode(0);
    for (const cdb_frame *f = cdb_innermost_frame(); f; f = f->outer)
        print_frame(f);
    return 0;
}

int cmd_where_run_count(const char *) {
    if (!current_frame()) return 0;
    set_view_mode(0);
    long n = stack_where_count(cmd_tok->values[2].first);
    if (n < 0) {
        // The |n| outermost frames, from the outermost inward.
        const cdb_frame *f = cdb_outermost_frame();
        for (long k = 0; f && k < -n; k++, f = f->inner)
            print_frame(f);
    } else {
        const cdb_frame *f = cdb_innermost_frame();
        for (long k = 0; f && k < n; k++, f = f->outer)
            print_frame(f);
    }
    return 0;
}

int cmd_up_run(const char *) {
    return move_selection(true);
}

int cmd_down_run(const char *) {
    return move_selection(false);
}

int cmd_frame_run(const char *) {
    cdb_frame *f = current_frame();
    if (!f) return 0;
    set_view_mode(0);
    print_frame(f);
    return 0;
}

int cmd_frame_run_number(const char *) {
    if (!current_frame()) return 0;
    const long n = static_cast<long>(cmd_tok->values[2].first);
    cdb_frame *f = cdb_innermost_frame();
    for (long k = 0; f && k < n; k++)
        f = f->outer;
    if (!f) {
        char msg[64];
        snprintf(msg, sizeof msg, "There is no frame #%ld", n);
        gui_report_error(msg);
        return 0;
    }
    show_selected(f);
    return 0;
}
