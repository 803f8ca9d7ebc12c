// The common start of every run command and the `go` command: a run
// command only records its stop condition in the device's debug record,
// clears the run state and marks the device running; the run polling then
// clocks it and the halt check ends the run.
#include "commands/cmd_exec.h"
#include "commands/run_cmd.h"
#include "fe/fe_output.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_tokens.h"
#include "kernel/dev_access.h"
#include "kernel/dev_hooks.h"
#include "kernel/device.h"

void run_free_all_frames() {
    int prev = dev_working();
    for (int d = 0; d < dev_max; d++) {
        if (!dev_states[d] || !dev_debugs[d] || (dev_states[d]->run_flags & run_switched_off))
            continue;
        dev_make_current(d);
        cdb_free_frames();
    }
    dev_make_current(prev);
}

namespace {

void run_setup(int32_t count, int32_t stop_mode, int halt) {
    dev_debug *dbg = cur_dev_debug;
    dbg->run_count = count;
    dbg->run_break_number = 0;
    if (halt >= 0) dbg->halt_at_breaks = halt;
    dbg->run_stop_mode = stop_mode;
    run_free_all_frames();
}

void run_go_on() {
    dev_clear_run_state();
    cur_dev_debug->running = 1;
}

} // namespace

void run_start(int32_t count, int32_t stop_mode, int halt_at_breaks) {
    if (!cur_dev_debug || !cur_dev_state) return;
    run_setup(count, stop_mode, halt_at_breaks);
    run_go_on();
}

// go [location / r] [#bn] [:count]
int cmd_go_run(const char *) {
    if (!cur_dev_debug || !cur_dev_state) return -1;
    run_setup(1, stop_go, -1);
    for (int p = 2; p <= cmd_tok->count; p++) {
        const tok_value &v = cmd_tok->values[p];
        switch (cmd_tok->kinds[p]) {
        case tk_brk_number:
            cur_dev_debug->run_break_number = int32_t(v.first);
            break;
        case tk_colon_count:
            cur_dev_debug->run_count = int32_t(v.first);
            break;
        case tk_keyword:
            dev_reset_groups(1, -1);
            break;
        case tk_int:
        case tk_addr: {
            int g, r;
            uint32_t value[3] = {v.first, 0, 0};
            if (!dev_reg_find(dev_working(), "pc", &g, &r) ||
                !dev_reg_write(dev_working(), g, r, value)) {
                gui_report_error("Error writing register");
                return -1;
            }
            break;
        }
        default:
            break;
        }
    }
    cmd_show_running();
    run_go_on();
    return 0;
}
