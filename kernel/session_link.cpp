// The device table as the output services see it: the session of the
// device being worked on, the device on the screen, user breaks and the
// working directory.  The services (fe/) sit below the kernel and reach
// the devices only through this record, which dev_create installs.
#include "kernel/session_link.h"

#include "fe/fe_output.h"
#include "kernel/cmd_neighbours.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"

namespace {

int session_of(dev_debug *db, fe_session *out)
{
    if (!db)
        return 0;
    out->ring = db->ring;
    out->view_mode = &db->view_mode;
    out->log = &db->dev_log;
    out->log_path = db->dev_log_path;
    return 1;
}

int working_session(fe_session *out) { return session_of(cur_dev_debug, out); }

int working_device() { return cur_dev_state ? cur_dev_state->dev_num : -1; }

int working_is_shown() { return !cur_dev_state || dev_states[cur_dev_num] == cur_dev_state; }

int show_device(int dev, fe_session *out)
{
    if (dev < 0 || dev >= dev_max || !dev_debugs[dev])
        return 0;
    cur_dev_debug = dev_debugs[dev];
    return session_of(cur_dev_debug, out);
}

int show_view(int *range, int *position)
{
    src_show_current_line(0x7fff);
    return src_view_scroll(range, position);
}

void run_line(const char *line) { cmd_run_line(cur_dev_num, line); }

int deliver_break(int pending)
{
    if (pending && dev_break_target >= 0 && dev_break_target < dev_max && dev_states[dev_break_target]) {
        dev_states[dev_break_target]->user_break = 1;
        dev_states[dev_break_target]->user_break_waited = 0;
    }
    return cur_dev_state ? cur_dev_state->user_break : 0;
}

char *working_dir(size_t *size)
{
    if (!cur_dev_state)
        return nullptr;
    *size = sizeof cur_dev_state->work_dir;
    return cur_dev_state->work_dir;
}

constexpr fe_device_ops kernel_device_ops = {
    .working_session = working_session,
    .working_device = working_device,
    .working_is_shown = working_is_shown,
    .show_device = show_device,
    .show_view = show_view,
    .macro_depth = &cmd_macro_depth,
    .run_line = run_line,
    .deliver_break = deliver_break,
    .working_dir = working_dir,
};

}  // namespace

void dev_install_session_link() { fe_install_device_ops(&kernel_device_ops); }
