// Run polling of the headless program: every running device is clocked
// cycle by cycle in batches of up to 1000 cycles (one cycle while tracing
// by instructions), in device-number order, until the current device
// stops, another device stops (it becomes current) or the user breaks.
// The headless program's own polling ends a plain run's batches where the
// current device's count reaches a multiple of 1000; the windowed front
// end's batches (run_poll_batch) keep 1000 cycles from wherever the run
// started, which is where its Stop lands.
// The current device running alone in a plain run goes in bursts
// (kernel/dev_run.h): the devices are looked at again only after a halt
// check that may have run commands.  Several devices in a plain run go in
// stretches where none of them can stop nor see another within one
// (kernel/dev_stretch.cpp), else cycle by cycle in turn.
//
// A run never ends unseen: when another device becomes current the session
// names it, and a run that cannot step its device (stopped beside it, or
// switched off) says why.
#include "kernel/run_cmd.h"
#include "fe/fe_output.h"
#include "kernel/cmd_line.h"
#include "kernel/dev_run.h"
#include "kernel/dev_step.h"
#include "kernel/device.h"

namespace {

constexpr int run_batch_cycles = 1000;

bool stepping_device(int d) {
    return dev_states[d] && dev_debugs[d] && !(dev_states[d]->run_flags & run_switched_off);
}

// A device that is not running ends the run and becomes the current one.
// `before_any`: no cycle of this run was stepped (it was stopped already).
void switch_to_stopped(int d, bool before_any) {
    dev_select(d);
    gui_show_device_session(d);
    if (before_any) gui_printf("{The run did not start: dv%d is stopped}", d);
    gui_printf("Current device: dv%d", d);
}

} // namespace

namespace {

// One batch; `aligned`: a plain run's batch ends where the current
// device's halt check runs in full anyway (the running display, at every
// multiple of 1000 of its cycle count), so that a device running alone
// goes in one burst a batch, not in two split by the display.
int poll_batch(long *cycles, bool aligned) {
    if (!cur_dev_debug || !cur_dev_debug->running) return 0;
    int32_t start_mode = cur_dev_debug->run_stop_mode;
    int batch = start_mode == stop_trace_insn ? 1 : run_batch_cycles;
    if (aligned && start_mode == 0 && cur_dev_state)
        batch -= int(cur_dev_state->cycle_count % uint32_t(run_batch_cycles));
    for (int i = 0; i < batch;) {
        dev_make_current(cur_dev_num);
        if (!cur_dev_debug || !cur_dev_debug->running) return 0;
        if (cur_dev_state->run_flags & run_switched_off) {
            cur_dev_debug->running = 0;
            gui_printf("{dv%d is switched off: it does not run}", cur_dev_num);
            return 0;
        }
        // The devices this cycle steps: the first that has stopped ends the run.
        int count = 0, first = -1;
        for (int d = 0; d < dev_max; d++) {
            if (!stepping_device(d)) continue;
            if (!dev_debugs[d]->running) {
                switch_to_stopped(d, *cycles == 0);
                return 0;
            }
            if (count++ == 0) first = d;
        }
        int ran = 1;
        if (count == 1 && first == cur_dev_num && start_mode == 0) {
            // The current device alone, in a plain run: as many cycles at once
            // as run before the next halt check that may run commands.
            ran = dev_run_burst(cur_dev_num, batch - i);
            if (ran == 0) return 0;
        } else if (int stretch = start_mode == 0 ? dev_stretch_steps(batch - i) : 0; stretch > 0) {
            // Devices that cannot stop nor see each other within the
            // stretch: each runs all of it in turn, as lock step leaves them.
            for (int d = 0; d < dev_max; d++)
                if (stepping_device(d) && dev_debugs[d]->running) dev_run_cycles(d, stretch);
            ran = stretch;
        } else {
            // A device's halt check may switch off or delete a later one.
            for (int d = 0; d < dev_max; d++)
                if (stepping_device(d)) dev_step_cycle(d);
        }
        i += ran;
        *cycles += ran;
        dev_make_current(cur_dev_num);
        if (!cur_dev_debug || !cur_dev_debug->running) return 0;
        if (start_mode == stop_trace_insn &&
            (cur_dev_state->run_flags & (run_insn_done | run_rep_done)))
            break;
        if ((start_mode == stop_trace_line || start_mode == stop_trace_line_call ||
             start_mode == stop_trace_line_body) &&
            cur_dev_debug->run_stop_mode != start_mode)
            break;
    }
    return 1;
}

} // namespace

int run_poll_batch(long *cycles) {
    return poll_batch(cycles, false);
}

void run_poll_until_stopped() {
    if (!cur_dev_debug || !cur_dev_debug->running) return;
    fe_run_active = 1;
    long cycles = 0;
    while (poll_batch(&cycles, true)) {
        // A break typed while the batch ran stops the device at its next
        // instruction boundary through the halt check.
        fe_poll_user_break();
    }
    fe_run_active = 0;
    dev_make_current(cur_dev_num);
    cmd_prompt();
}
