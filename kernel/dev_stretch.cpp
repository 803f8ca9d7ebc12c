// Devices side by side in stretches.  A run of several devices steps them
// in lock step: every device one step (one cycle of the driver) in number
// order, and the first device that stops ends the run for all, each having
// run exactly as many steps as the one that stopped.  Devices that do not
// see each other may instead run a stretch of many steps each, one after
// the other, when none of them can stop within the stretch: then each ends
// it in the state lock step gives it, and every stop, breakpoint and its
// order falls where lock step puts it.
//
// Linked devices -- any I/O file on a device that steps: a pin or memory
// link reads another device's pins or memory within a cycle, and every
// other file is stepped, and may end a run, cycle by cycle -- keep lock
// step.  So does any device the kernel cannot vouch for:
//
//   - its halt check looks at every cycle (expression, memory or register
//     breakpoints, a stop mode other than a plain run, profiling, a run
//     or break pending, pins that moved since the cycle's copy);
//   - a register group needs its clock within the stretch (an event of a
//     timer may raise an interrupt request), or the type's pin-level models
//     are not parked;
//   - the core cannot tell how far its program runs from where it stands
//     before the next pc could be marked or an instruction could report
//     (core_support::run_horizon).
#include <algorithm>

#include "kernel/core_support.h"
#include "kernel/dev_hooks.h"
#include "kernel/dev_run.h"
#include "kernel/dev_step.h"
#include "kernel/device.h"

namespace {

bool stepping(int d) {
    return dev_states[d] && dev_debugs[d] && !(dev_states[d]->run_flags & run_switched_off);
}

bool has_files(const dev_debug *db) {
    return db->iof_in_untimed || db->iof_in_timed || db->iof_out_untimed || db->iof_out_timed;
}

// The steps the current device takes before it could stop, at most `most`.
uint32_t device_steps(uint32_t most) {
    const dev_state *st = cur_dev_state;
    const dev_debug *db = cur_dev_debug;
    const core_support *cs = cur_core_support;
    if (!db->running || !dev_fast_run_enabled || !cs || !cs->run_horizon || prof_enabled ||
        db->prof.enabled || db->run_stop_mode != 0 || db->run_count == 0 || st->run_flags != 0 ||
        st->user_break || user_break_flag || st->analog_pins || st->pins_touched)
        return 0;
    if (!dev_fast_edges_idle()) return 0;
    dev_fast_plan plan;
    plan.budget = most;
    plan.keep_marks = 0;
    plan.in_step = 0;
    if (!dev_halt_marks(&plan)) return 0;
    // A breakpoint on the cycle count: fast mode's steps may take more
    // than one count each, so only the cycle model's steps are counts.
    if (plan.quiet != ~0u && !pipe_steady_model_runs(cur_dev_state)) return 0;
    uint32_t idle = dev_clocks_idle();
    if (idle == 0) return 0;
    return cs->run_horizon(plan, std::min({most, idle, plan.quiet}));
}

} // namespace

bool dev_devices_linked() {
    for (int d = 0; d < dev_max; d++)
        if (stepping(d) && has_files(dev_debugs[d])) return true;
    return false;
}

int dev_stretch_steps(int most) {
    if (most <= 1 || dev_devices_linked()) return 0;
    const int working = dev_working();
    uint32_t steps = uint32_t(most);
    for (int d = 0; d < dev_max && steps > 1; d++) {
        if (!stepping(d)) continue;
        dev_make_current(d);
        steps = device_steps(steps);
    }
    dev_make_current(working);
    return steps > 1 ? int(steps) : 0;
}
