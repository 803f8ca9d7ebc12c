// tbdebug's command path in the windowed front end: the line runner that
// runs a line for each device of its device list (a running device refused
// for a command not allowed while running), the run polling that serves
// every running chip and posts itself again, the macro polling, and the
// windowed `wait b`, a kit event of its own that serves the current device
// until it stops or the user presses Stop.
#include "gui/gui_hw.h"

#include <cstdio>
#include <cstring>

#include "fe/fe_output.h"
#include "gui/gui_registry.h"
#include "hwtarget/hw_dispatch.h"
#include "hwtarget/hw_kernel.h"
#include "hwtarget/hw_stop.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_macro.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"

namespace {

bool device_exists(int d) { return d >= 0 && d < dev_max && dev_states[d] && dev_debugs[d]; }

bool device_running(int d) { return device_exists(d) && dev_debugs[d]->running; }

// Running, switched on and not left out of the polling.
bool device_polled(int d)
{
    return device_running(d) && !(dev_states[d]->run_flags & run_switched_off) && dev_states[d]->hw &&
           !dev_states[d]->hw->poll_error;
}

const cmd_row *checked_row()
{
    return cmd_tok->kinds[1] == 'c' ? cmd_table[cmd_tok->values[1].first] : nullptr;
}

void refuse_running() { gui_report_error("Device is not in debug mode"); }

int run_for(int dev, const cmd_row *row, const char *line)
{
    if (!row->while_running && device_running(dev)) {
        refuse_running();
        return 0;
    }
    return hw_dispatch_command(dev, line);
}

// The line runner: the check pass finds the device list, then the line
// runs once for a command without one, else for each listed device.
int run_line(int n, const char *line)
{
    static int depth;
    // A line run from inside a command ("quit ;on error") must not
    // disturb the tokens of the command that is running.
    if (depth)
        return hw_dispatch_command(n, line);
    depth++;
    cmd_tokens *t = cmd_tok;
    const cmd_action *checked = cmd_dispatch(line, 1);
    const cmd_row *row = checked ? checked_row() : nullptr;
    int ran;
    if (!row || !t->run_line) {
        t->dev_count = 0;
        ran = hw_dispatch_command(n, line);
    } else if (row->dev_list_mode == 0) {
        char run[cmd_text_max];
        snprintf(run, sizeof run, "%s", t->run_line);
        ran = run_for(n, row, run);
    } else {
        char run[cmd_text_max];
        snprintf(run, sizeof run, "%s", t->run_line);
        int count = t->dev_count;
        int devs[cmd_dev_list_max];
        memcpy(devs, t->devs, sizeof devs);
        int before = cur_dev_num;
        ran = 0;
        for (int i = 0; i < count; i++) {
            if (!hw_select_device(devs[i]))
                continue;
            // The line runner reads the list for its echo.
            t->dev_count = count;
            memcpy(t->devs, devs, sizeof devs);
            ran |= run_for(devs[i], row, run);
        }
        if (device_exists(before))
            hw_select_device(before);
    }
    t->dev_count = 0;
    depth--;
    return ran;
}

// Before gui_execute_command runs a line: a command not allowed while
// running is refused while the current device runs.
int refuse_line(const char *line)
{
    if (!device_running(cur_dev_num))
        return 0;
    int before = cur_dev_num;
    const cmd_action *checked = cmd_dispatch(line, 1);
    const cmd_row *row = checked ? checked_row() : nullptr;
    cmd_tok->dev_count = 0;
    if (device_exists(before) && cur_dev_num != before)
        hw_select_device(before);
    if (!row || row->while_running)
        return 0;
    refuse_running();
    return 1;
}

// The end of the polling: the windows idle and the prompt shown.
void polling_done()
{
    gui_set_windows_busy(0, -2);
    if (device_exists(cur_dev_num))
        dev_select(cur_dev_num);
    cmd_prompt();
}

// ---- wait b ----

kit_event wait_b_event;
bool wait_b_waiting;

void wait_b_end()
{
    wait_b_waiting = false;
    kit_cancel(&wait_b_event);
    // The help line shows the command words again.
    cmd_hint_next(-1);
    if (gui_quitting)
        return;
    bool any = false;
    for (int d = 0; d < dev_max && !any; d++)
        any = device_polled(d);
    if (any) {
        gui_post_run_poll();
        return;
    }
    gui_refresh_windows(-2, 0);
    if (cmd_macro_depth)
        gui_post_macro_poll();
    else
        polling_done();
}

int wait_b_turn(kit_event *)
{
    if (gui_quitting || !wait_b_waiting) {
        wait_b_waiting = false;
        return 1;
    }
    const int d = cur_dev_num;
    if (device_polled(d)) {
        hw_select_device(d);
        if (hw_service_stop(d) < 0 && device_exists(d) && dev_states[d]->hw)
            dev_states[d]->hw->poll_error = 1;
    }
    cmd_hint_show(hw_wait_b_hint);
    // Stop ends the wait, not the run: the chip goes on.
    bool stop = user_break_flag != 0;
    stop = fe_poll_user_break() || stop;
    if (stop) {
        user_break_flag = 0;
        user_break_asked = 0;
        if (cur_dev_state)
            cur_dev_state->user_break = 0;
        wait_b_end();
        return 1;
    }
    if (!device_polled(d)) {
        wait_b_end();
        return 1;
    }
    kit_post(&wait_b_event, 0, hw_poll_period_ns);
    return 1;
}

void wait_b_post()
{
    wait_b_waiting = true;
    user_break_flag = 0;
    user_break_asked = 0;
    if (cur_dev_state)
        cur_dev_state->user_break = 0;
    wait_b_event.callback = wait_b_turn;
    kit_post(&wait_b_event, 0, 1);
}

// One service of a running device; a device that stopped gets its
// windows refreshed unless a command file goes on.
int serve_device(int d)
{
    hw_select_device(d);
    int r = hw_service_stop(d);
    if (device_exists(d) && !dev_debugs[d]->running && !cmd_macro_depth)
        gui_refresh_windows(d, 0);
    return r;
}

} // namespace

const gui_flavour hw_gui_flavour = {
    .name = "hardware",
    .run_poll = hw_run_poll,
    .macro_poll = hw_macro_poll,
    .refuse_line = refuse_line,
    .refresh_all_devices = 1,
    // A chip runs on its own, maybe for ever: it is asked every 10 ms, not
    // as fast as the loop turns, which would load the Relay's link and
    // leave the clock no time to move.
    .run_poll_ns = hw_poll_period_ns,
    // The user may look at and stop a running chip.
    .busy_while_running = 0,
    .help_page = "testbedhelp.html",
};

bool hw_wait_b_pending() { return wait_b_waiting; }

int hw_run_poll(kit_event *)
{
    if (gui_quitting)
        return 1;
    screen_grid.update_depth = 0;
    const int prompt = cur_dev_num;
    int running = hw_service_pass_with(serve_device);
    if (gui_quitting)
        return 1;
    if (device_exists(prompt))
        hw_select_device(prompt);
    if (running > 0) {
        gui_post_run_poll();
        return 1;
    }
    if (cmd_macro_depth) {
        // A pending wait continues the command file when it ends.
        if (!wait_b_waiting && !gui_wait_pending)
            gui_post_macro_poll();
        return 1;
    }
    if (wait_b_waiting)
        return 1;
    gui_refresh_windows(-2, 0);
    polling_done();
    return 1;
}

int hw_macro_poll(kit_event *ev)
{
    if (wait_b_waiting)
        return 1;
    return gui_macro_poll(ev);
}

void hw_gui_install_poll()
{
    cmd_run_line_install(run_line);
    hw_wait_b_post = wait_b_post;
    gui_install_flavour(&hw_gui_flavour);
}
