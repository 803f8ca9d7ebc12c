// The more and wait commands: paging of the session on or off, and a pause
// of a macro file until a key is typed or for a number of seconds (ended
// early by a user break).
#include <ctime>

#include "commands/cmd_exec.h"
#include "fe/fe_output.h"
#include "fe/fe_windows.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_tokens.h"

int cmd_more_run(const char *) {
    more_enabled = 1;
    return 0;
}

int cmd_more_run_off(const char *) {
    more_enabled = 0;
    return 0;
}

int cmd_wait_run(const char *) {
    if (gui_active) {
        fe_wait_notice();
        return 0;
    }
    gui_screen_repaint();
    if (cmd_tok->count < 2 || cmd_tok->kinds[2] != tk_count) {
        cmd_hint_show("{Wait command: Type any Key to continue. }\t");
        gui_read_key();
        cmd_hint_show("");
        return 0;
    }
    cmd_hint_show("{Wait command: Type <CTRL-C> to continue. }\t");
    time_t t0 = time(nullptr);
    time_t end = t0 + time_t(cmd_tok->values[2].first) + 1;
    user_break_flag = 0;
    user_break_asked = 0;
    while (!fe_poll_user_break() && !user_break_flag) {
        if (time(nullptr) > end) break;
        struct timespec ts = {0, 20000000};
        nanosleep(&ts, nullptr);
    }
    cmd_hint_show("");
    return 0;
}
