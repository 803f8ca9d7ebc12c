// The call-stack commands where, up, down and frame.  The frame list is
// built by the C debugger from a program's C information; without it there
// are no frames and the commands print nothing.
#include "commands/cmd_exec.h"
#include "kernel/device.h"

namespace {

// The selected frame's device record when a C call stack exists.
dev_debug *stack_device() {
    return cur_dev_debug && cur_dev_debug->frame_head ? cur_dev_debug : nullptr;
}

int stack_view(bool sets_view) {
    if (sets_view && cur_dev_debug) cur_dev_debug->view_mode = 0;
    // No C debugger in this version: a frame list never exists, so there
    // is nothing to print or select.
    (void)stack_device();
    return 0;
}

} // namespace

int cmd_where_run(const char *) {
    return stack_view(stack_device() != nullptr);
}
int cmd_where_run_count(const char *) {
    return stack_view(stack_device() != nullptr);
}
int cmd_up_run(const char *) {
    return stack_view(false);
}
int cmd_down_run(const char *) {
    return stack_view(false);
}
int cmd_frame_run(const char *) {
    return stack_view(stack_device() != nullptr);
}
int cmd_frame_run_number(const char *) {
    return stack_view(stack_device() != nullptr);
}
