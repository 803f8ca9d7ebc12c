// Command execution and the macro polling of the windowed front end (see
// gui_exec.h).  The run polling is in gui_run_poll.cpp.
#include "gui/gui_exec.h"

#include <cstring>

#include "fe/fe_output.h"
#include "gui/gui_main.h"
#include "gui/gui_modal.h"
#include "gui/gui_registry.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_macro.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"

// Runs command lines and keeps an open macro going between kit events. gui_execute_command runs
// one line, then picks what follows: run polling while the device runs, macro polling while a
// macro is open, otherwise idle windows and a prompt. gui_macro_poll fetches the next macro line
// and hands it back to gui_execute_command, which posts the next poll, so the macro advances
// through the event queue. Run and macro polling share poll_event, and the flavour in force
// supplies their callbacks.
int gui_quitting;
int gui_wait_pending;

const gui_flavour gui_sim_flavour = {
    .name = "simulator",
    .run_poll = gui_run_poll,
    .macro_poll = gui_macro_poll,
    .refuse_line = nullptr,
    .refresh_all_devices = 0,
    .run_poll_ns = 1,
    .busy_while_running = 1,
    .help_page = "vevorev.html",
};

static const gui_flavour *flavour = &gui_sim_flavour;

void gui_install_flavour(const gui_flavour *f) { flavour = f ? f : &gui_sim_flavour; }
const gui_flavour *gui_current_flavour() { return flavour; }

// The one polling event; its callback says which polling it is.
static kit_event poll_event;

void gui_post_run_poll()
{
    // Once quitting is set nothing may be posted, or a callback could run while the front end is
    // being taken down.
    if (gui_quitting)
        return;
    poll_event.callback = flavour->run_poll;
    poll_event.data = gui_status_bar();
    kit_post(&poll_event, 0, flavour->run_poll_ns);
}

void gui_post_macro_poll()
{
    if (gui_quitting)
        return;
    if (gui_wait_pending) {
        // The wait's end or a user break continues the macro.
        kit_cancel(&poll_event);
        return;
    }
    // Only the callback changes here; data keeps what the last run poll stored, which
    // gui_macro_poll does not read.
    poll_event.callback = flavour->macro_poll;
    kit_post(&poll_event, 0, 1);
}

void gui_cancel_polling() { kit_cancel(&poll_event); }
bool gui_polling_pending() { return poll_event.pending; }

kit_item *gui_status_bar() { return kit_try_find(gui_main_window(), "StatusBar"); }

static bool device_exists(int d) { return d >= 0 && d < dev_max && dev_states[d] && dev_debugs[d]; }

// Makes the prompt's device the one the kernel works on.
static void point_at_current()
{
    if (device_exists(cur_dev_num))
        dev_make_current(cur_dev_num);
}

static bool current_running() { return device_exists(cur_dev_num) && dev_debugs[cur_dev_num]->running; }

int gui_execute_command(const char *line)
{
    if (gui_quitting)
        return 0;
    // A line of exactly cmd_text_max characters is refused too, because its terminating null needs
    // a place.
    if (strlen(line) >= size_t(cmd_text_max)) {
        gui_report_error("Command line too long (255 characters at most)");
        return 0;
    }
    if (flavour->refuse_line && flavour->refuse_line(line))
        return 0;
    point_at_current();
    // Within a macro the windows are still busy from the line that started it, and stay so until
    // macro_finished.
    if (!cmd_macro_depth)
        gui_set_windows_busy(1, -2);
    cmd_history_add(line);
    // Old break requests are cleared before the line runs, so an earlier Stop cannot end it.
    user_break_flag = 0;
    user_break_asked = 0;
    if (cur_dev_state)
        cur_dev_state->user_break = 0;
    cmd_run_line(cur_dev_num, line);
    // The line itself may have been quit; it did run, hence 1, but no window is touched after it.
    if (gui_quitting)
        return 1;
    // A running device comes before an open macro: the next macro line has to wait until the run
    // ends.
    if (current_running()) {
        gui_run_poll_start();
        gui_post_run_poll();
        if (!flavour->busy_while_running && !cmd_macro_depth) {
            gui_set_windows_busy(0, -2);
            dev_select(cur_dev_num);
            cmd_prompt();
        }
    } else if (cmd_macro_depth) {
        gui_post_macro_poll();
    } else {
        gui_set_windows_busy(0, -2);
        dev_select(cur_dev_num);
        cmd_prompt();
    }
    if (device_exists(cur_dev_num) && !current_running() && !gui_wait_pending) {
        screen_grid.update_depth = 1;
        gui_refresh_windows(flavour->refresh_all_devices ? -2 : cur_dev_num, 0);
    }
    point_at_current();
    return 1;
}

const cmd_action *gui_check_line(const char *line) { return cmd_dispatch(line, cmd_device_ops_in_use != nullptr); }

int gui_run_checked_line(const char *line)
{
    // An overlong line skips the check and goes on to gui_execute_command, which reports its
    // length.
    if (strlen(line) < size_t(cmd_text_max) && !gui_check_line(line)) {
        point_at_current();
        gui_echo_line(line, 0);
        if (cmd_error_msg && *cmd_error_msg)
            gui_report_error(cmd_error_msg);
        return 0;
    }
    return gui_execute_command(line);
}

// The macro ended (or was ended): windows idle, prompt shown.
static void macro_finished()
{
    gui_set_windows_busy(0, -2);
    dev_select(cur_dev_num);
    cmd_prompt();
    point_at_current();
}

int gui_macro_poll(kit_event *)
{
    if (gui_quitting || !cmd_macro_depth || gui_wait_pending)
        return 1;
    char line[cmd_text_max];
    const cmd_action *action = cmd_macro_next(cur_dev_num, line, sizeof line);
    // The depth is tested again because fetching a line can end the macro.
    if (!action || !cmd_macro_depth) {
        macro_finished();
    } else {
        gui_execute_command(line);
        point_at_current();
    }
    if (!gui_quitting && device_exists(cur_dev_num) && !current_running())
        gui_refresh_windows(cur_dev_num, 0);
    return 1;
}

int gui_wait_macro_poll(kit_event *)
{
    if (gui_quitting || !cmd_macro_depth)
        return 1;
    // Without a break this only resumes the macro, and only when no wait holds it any more.
    if (!fe_poll_user_break()) {
        if (!gui_wait_pending)
            gui_post_macro_poll();
        return 1;
    }
    cmd_macro_close_all();
    gui_wait_end();
    gui_report_error("MACRO_ABORTED");
    macro_finished();
    return 1;
}

void gui_user_break()
{
    user_break_flag = 1;
    // While a wait holds the macro no polling is pending, so the flag alone would go unnoticed;
    // this post gets it looked at.
    if (gui_wait_pending && cmd_macro_depth && !gui_quitting) {
        poll_event.callback = gui_wait_macro_poll;
        kit_post(&poll_event, 0, 1);
    }
}
