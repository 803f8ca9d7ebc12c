// The reset and quit commands: reset the registers of the current device
// ("d") or the whole device ("s"), optionally with an operating mode; end
// the program, or switch the ending of the program after an error in a
// macro file on ("quit e") or off ("quit d").
#include <cstdio>
#include <cstdlib>

#include "commands/cmd_exec.h"
#include "commands/run_cmd.h"
#include "commands/session_cmd.h"
#include "fe/fe_output.h"
#include "fe/fe_windows.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_macro.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"

int cmd_reset_run(const char *) {
    if (!cur_dev_state) return -1;
    int32_t mode = -1;
    if (cmd_tok->count >= 3 && cmd_tok->kinds[3] == tk_mode)
        mode = int32_t(cmd_tok->values[3].first);
    int dev = dev_working();
    // A C evaluation waiting for a target call cannot go on after a reset.
    cmd_evaluate_drop_call();
    if (cmd_tok->values[2].first == 0)
        dev_reset_groups(1, mode);
    else
        dev_reset(dev, mode);
    dev_make_current(dev);
    dev_clear_run_state();
    return 0;
}

int cmd_quit_run(const char *) {
    // A profile that is being written is finished first.
    int prev = cur_dev_num;
    for (int d = 0; d < dev_max; d++) {
        if (!dev_states[d] || !dev_debugs[d] || (dev_states[d]->run_flags & run_switched_off))
            continue;
        if (!dev_debugs[d]->prof.enabled) continue;
        dev_select(d);
        cmd_run_line(d, "log off p");
    }
    dev_select(prev);
    if (gui_active) {
        // The windowed quit saves the layout and leaves the event loop.
        fe_quit_save_prefs();
        return 0;
    }
    cmd_macro_close_all();
    gui_screen_stop();
    int status = quit_on_error ? exit_code : 0;
    dev_delete_all();
    fflush(stdout);
    exit(status);
}

int cmd_quit_run_enable(const char *) {
    quit_on_error = 1;
    return 0;
}

int cmd_quit_run_disable(const char *) {
    quit_on_error = 0;
    return 0;
}
