// Run polling of the windowed front end: one kit event steps every running
// device by one batch of the run-polling body that text mode uses too
// (run_poll_batch: up to 1000 cycles, one while tracing by instructions,
// devices in number order, a stopped device becoming the current one) and
// posts itself again until the run ends; between batches the kit runs the
// user's input, so Stop and repaints stay live.
#include <cstdio>

#include "commands/run_cmd.h"
#include "fe/fe_output.h"
#include "gui/gui_exec.h"
#include "gui/gui_registry.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_macro.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"

// Cycles stepped since the run began (the batch body tells a run that
// could not start from one that ended).
static long run_cycles;

void gui_run_poll_start() { run_cycles = 0; }

// The status bar shows the current device's pc and cycle count about
// once in 1000 cycles, not while tracing or stepping by counts.
static void show_status(uint32_t before, int32_t start_mode)
{
    kit_item *bar = gui_status_bar();
    if (!bar || !cur_dev_state || (start_mode >= 1 && start_mode <= 4))
        return;
    uint32_t now = cur_dev_state->cycle_count;
    if (now / 1000 == before / 1000)
        return;
    char text[64];
    snprintf(text, sizeof text, "dev:%d pc:$%04lx cyc:%lu", cur_dev_num, static_cast<unsigned long>(cur_dev_state->pc),
             static_cast<unsigned long>(now));
    kit_set_text(bar, text);
    kit_item_redraw(bar);
}

int gui_run_poll(kit_event *)
{
    if (gui_quitting)
        return 1;
    screen_grid.update_depth = 0;
    uint32_t before = cur_dev_state ? cur_dev_state->cycle_count : 0;
    int32_t start_mode = cur_dev_debug ? cur_dev_debug->run_stop_mode : 0;
    int going = run_poll_batch(&run_cycles);
    if (gui_quitting)
        return 1;
    show_status(before, start_mode);
    if (going) {
        gui_post_run_poll();
        return 1;
    }
    if (cur_dev_num >= 0 && cur_dev_num < dev_max && dev_states[cur_dev_num])
        dev_make_current(cur_dev_num);
    gui_refresh_windows(-2, 0);
    cmd_prompt();
    kit_set_text(gui_status_bar(), "");
    if (cmd_macro_depth)
        gui_post_macro_poll();
    else
        gui_set_windows_busy(0, -2);
    return 1;
}
