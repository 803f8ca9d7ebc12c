// Running a device for many cycles: the core's tight loop for the cycles
// that need no per-cycle look from the kernel, the per-cycle driver for
// the others, and the clock rule of the register groups that lets the
// tight loop leave idle groups unclocked.
#include "kernel/dev_run.h"

#include <algorithm>

#include "kernel/pin_park.h"
#include "kernel/core_support.h"
#include "kernel/brk_point.h"
#include "kernel/dev_hooks.h"
#include "kernel/dev_step.h"
#include "kernel/device.h"
#include "kernel/group_ops.h"
#include "kernel/hio.h"
#include "kernel/iof.h"

int dev_fast_run_enabled = 1;

namespace {
// A group's answer when nothing happens until something reaches it.
constexpr uint32_t per_group_idle = ~0u;
} // namespace
int dev_burst_owing_enabled = 1;
uint64_t dev_fast_run_cycles;
uint64_t dev_in_step_calls;
uint32_t dev_bus_accesses;

uint32_t dev_clocks_idle() {
    const dev_type *type = cur_dev_type;
    uint32_t idle = ~0u;
    for (int g : dev_group_lists_of(type).clocked) {
        const periph_ops *ops = type->groups[g].ops;
        // A group that does not say when it needs its clock needs it always.
        if (!ops->clock_idle || !ops->clock_skip) return 0;
        idle = std::min(idle, ops->clock_idle(g));
        if (idle == 0) return 0;
    }
    return idle;
}

namespace {

// Quiet calls owed, paid cycle by cycle as the driver would have made
// them: while every group can miss calls, they are owed on; a cycle in
// which one needs its call pays that group what it is owed, clocks it,
// copies the pins, steps the pin links at the start of the next cycle --
// also of the cycle under way when a program access in its middle asks
// for the payment -- and asks it again.  Only the groups' own pins and
// the links' destinations move, which nothing but the groups that own
// them reads (quiet_allowed), so a waiting group's answer stands and its
// calls may be paid at the end.
void settle_in_step(uint32_t calls, bool in_cycle) {
    dev_in_step_calls += calls;
    dev_state *st = cur_dev_state;
    const dev_type *type = cur_dev_type;
    const std::vector<int> &clocked = dev_group_lists_of(type).clocked;
    const size_t count = clocked.size();
    constexpr size_t most = 64;
    uint32_t idle[most], owed[most];
    bool ask[most];
    for (size_t i = 0; i < count; i++) {
        idle[i] = type->groups[clocked[i]].ops->clock_idle(clocked[i]);
        owed[i] = 0;
    }
    while (calls) {
        uint32_t least = ~0u;
        for (size_t i = 0; i < count; i++)
            least = std::min(least, idle[i]);
        if (least) {
            uint32_t n = std::min(least, calls);
            for (size_t i = 0; i < count; i++) {
                idle[i] -= n;
                owed[i] += n;
            }
            dev_cycle_pins(st);
            calls -= n;
            continue;
        }
        for (size_t i = 0; i < count; i++) {
            int g = clocked[i];
            ask[i] = idle[i] == 0;
            if (!ask[i]) {
                idle[i]--;
                owed[i]++;
                continue;
            }
            const periph_ops *ops = type->groups[g].ops;
            if (owed[i]) ops->clock_skip(g, owed[i]);
            owed[i] = 0;
            ops->clock(g);
        }
        dev_cycle_pins(st);
        calls--;
        if (calls || in_cycle) iof_step_inputs();
        if (!calls) break;
        for (size_t i = 0; i < count; i++)
            if (ask[i]) idle[i] = type->groups[clocked[i]].ops->clock_idle(clocked[i]);
    }
    for (size_t i = 0; i < count; i++)
        if (owed[i]) type->groups[clocked[i]].ops->clock_skip(clocked[i], owed[i]);
}

void settle(bool in_cycle) {
    dev_state *st = cur_dev_state;
    uint32_t calls = st->clocks_owed;
    if (!calls) return;
    st->clocks_owed = 0;
    const dev_type *type = cur_dev_type;
    if (st->owed_in_step) {
        settle_in_step(calls, in_cycle);
        return;
    }
    for (int g : dev_group_lists_of(type).clocked)
        type->groups[g].ops->clock_skip(g, calls);
}

} // namespace

void dev_clocks_settle() {
    settle(false);
}

void dev_clocks_settle_in_cycle() {
    settle(true);
}


namespace {

// The program addresses at which the halt check must look: those of the
// enabled address breakpoints and the host-I/O entries.  False when a
// breakpoint needs a look at every cycle (any other kind) or there are
// more addresses than a plan holds.
bool halt_addresses(const dev_debug *db, dev_fast_plan *plan) {
    plan->mark_count = 0;
    plan->quiet = ~0u;
    auto add = [&](uint32_t addr) {
        if (plan->mark_count == dev_fast_marks_max) return false;
        plan->marks[plan->mark_count++] = addr & 0xffff;
        return true;
    };
    for (const brk_point *bp = db->brk_list; bp; bp = bp->next) {
        if (!bp->enabled) continue;
        if (bp->kind == brk_expr) {
            // A comparison of the cycle count: the loop runs up to the
            // cycle before the first count that may make it true.
            uint32_t n = 0;
            if (!brk_cycle_quiet(bp, &n)) return false;
            plan->quiet = std::min(plan->quiet, n);
            continue;
        }
        if (bp->kind != brk_address || !add(bp->value.first)) return false;
    }
    if (db->hio.enabled) {
        if (db->hio.send_entry && !add(db->hio.send_entry)) return false;
        if (db->hio.recv_entry && !add(db->hio.recv_entry)) return false;
    }
    return true;
}

} // namespace

bool dev_fast_edges_idle() {
    return !dev_type_pin_iface_on(cur_dev_type) || core_pins_edges_idle(cur_dev_state);
}

bool dev_halt_marks(dev_fast_plan *plan) {
    return cur_dev_debug && halt_addresses(cur_dev_debug, plan);
}

namespace {

// The untimed input files as the tight loop sees them: whether all of them
// are pin links or inputs pulled in step (or none is open), and whether
// every link's destination follows its source.
struct inputs_seen {
    bool only_links = true;
    bool settled = true;
    // core_pins_edges_idle, asked once for the burst: the models' quiet
    // rules read the whole bus record.
    bool edges_idle = false;
};

inputs_seen see_inputs() {
    inputs_seen in;
    if (cur_dev_debug->iof_in_untimed)
        in.only_links = dev_burst_owing_enabled && iof_inputs_only_links(&in.settled);
    in.edges_idle = core_pins_edges_idle(cur_dev_state);
    return in;
}

// Whether the tight loop can never take the current device's cycles while
// the conditions of a run stand: a file is open, or the type's core has no
// tight loop for its cycles (pin-level clock edges between the phases).
bool driver_only(const inputs_seen &in) {
    const dev_debug *db = cur_dev_debug;
    const dev_type *type = cur_dev_type;
    return !in.only_links || db->iof_in_timed ||
           db->iof_out_untimed || db->iof_out_timed || !cur_core_support ||
           !cur_core_support->run_fast ||
           (type->pin_iface && type->pin_iface->enabled && !in.edges_idle);
}

// The kernel's conditions for the tight loop without the groups' idle time.
bool fast_conditions(int cycles, dev_fast_plan *plan, const inputs_seen &in) {
    const dev_state *st = cur_dev_state;
    const dev_debug *db = cur_dev_debug;
    if (!dev_fast_run_enabled || cycles <= 0 || !st || !db || !cur_core_support ||
        !cur_core_support->run_fast)
        return false;
    // Files, profiling, counted and traced runs, a pending report and
    // pins that moved since the last copy all want the driver.  Pin links
    // within the tight loop's reach do not: no pin moves in the loop but
    // through an access that ends it, so a link whose destination already
    // follows its source would be stepped to no effect.
    if (!in.only_links || !in.settled || db->iof_in_timed || db->iof_out_untimed ||
        db->iof_out_timed || prof_enabled || db->prof.enabled || db->run_stop_mode != 0 || db->run_count == 0 ||
        st->run_flags != 0 || st->user_break || user_break_flag || st->analog_pins ||
        st->pins_touched)
        return false;
    return halt_addresses(db, plan);
}

} // namespace

namespace {

// Whether the groups' quiet calls may be owed: the pins they move (their
// own rows) and the destinations of the pin links (the only input files
// the tight loop runs beside) are read by no other group that runs on its
// own -- a clocked one, one whose requests follow pins, the core -- and
// the type has no pin-level clock edges that a moving pin would wake.
bool quiet_allowed() {
    const dev_type *type = cur_dev_type;
    const dev_state *st = cur_dev_state;
    if (dev_type_pin_iface_on(type) || st->edges.parked) return false;
    constexpr int most = 64;
    const int pin_groups = type->pin_group_count;
    if (pin_groups > most || dev_group_lists_of(type).clocked.size() > size_t(most)) return false;
    uint32_t moving[most] = {};
    bool any = false;
    for (int g = 0; g < type->group_count; g++) {
        const reg_group &row = type->groups[g];
        if (row.ops->clock_quiet && row.pin_group >= 0 && row.pin_group < pin_groups) {
            moving[row.pin_group] |= row.pin_mask;
            any = true;
        }
    }
    if (!any) return false;
    for (const iof_file *f = cur_dev_debug->iof_in_untimed; f; f = f->next) {
        // A group's own input file (a quiet group's: the only other kind
        // the tight loop runs beside) moves that group's pins alone.
        if (f->kind == iof_periph) continue;
        if (f->b >= uint32_t(type->pin_count)) return false;
        const pin_row &pin = type->pins[f->b];
        if (pin.group < 0 || pin.group >= pin_groups) return false;
        moving[pin.group] |= pin.mask;
    }
    for (int g = 0; g < type->group_count; g++) {
        const reg_group &row = type->groups[g];
        const periph_ops *ops = row.ops;
        if (ops->clock_quiet) continue;
        bool runs = g == 0 || ops->clock != nullptr || ops->irq_pins;
        if (runs && row.pin_group >= 0 && row.pin_group < pin_groups &&
            (moving[row.pin_group] & row.pin_mask))
            return false;
    }
    return true;
}

} // namespace

namespace {

bool plan_make(int cycles, dev_fast_plan *plan, const inputs_seen &in) {
    plan->in_step = 0;
    plan->edges_idle = in.edges_idle;
    if (!fast_conditions(cycles, plan, in)) return false;
    // The groups' idle and quiet calls in one pass.
    const dev_type *type = cur_dev_type;
    uint32_t idle = ~0u, quiet = ~0u;
    // A group that needs its next call may still have it paid in step
    // (quiet calls): only one that is neither idle nor quiet ends the plan.
    for (int g : dev_group_lists_of(type).clocked) {
        const periph_ops *ops = type->groups[g].ops;
        if (!ops->clock_idle || !ops->clock_skip) return false;
        uint32_t n = ops->clock_idle(g);
        idle = std::min(idle, n);
        if (ops->clock_quiet && n != per_group_idle) n = std::max(n, ops->clock_quiet(g));
        if (n == 0) return false;
        quiet = std::min(quiet, n);
    }
    plan->budget = std::min({uint32_t(cycles), idle, plan->quiet});
    // Past the groups' next edges where only they see what moves: the
    // calls owed are paid in step (dev_clocks_settle).
    quiet = std::min({uint32_t(cycles), quiet, plan->quiet});
    if (quiet > plan->budget && quiet_allowed()) {
        plan->budget = quiet;
        plan->in_step = 1;
    }
    // Idle edges hold only past the first eight counted cycles, which the
    // count meets again when it wraps.
    if (in.edges_idle) plan->budget = std::min(plan->budget, 0u - cur_dev_state->cycle_count);
    return plan->budget > 0;
}

} // namespace

bool dev_fast_plan_make(int cycles, dev_fast_plan *plan) {
    if (!cur_dev_state || !cur_dev_debug) return false;
    return plan_make(cycles, plan, see_inputs());
}

int dev_run_burst(int dev, int cycles) {
    if (cycles <= 0 || dev < 0 || dev >= dev_max || !dev_states[dev] || !dev_debugs[dev] ||
        !dev_debugs[dev]->running)
        return 0;
    dev_make_current(dev);
    // Where the tight loop cannot run for the whole batch, the driver runs
    // it and owes the groups their calls while they wait.
    const inputs_seen inputs = see_inputs();
    if (driver_only(inputs)) return dev_step_burst(dev, cycles);
    dev_fast_plan plan;
    if (plan_make(cycles, &plan, inputs)) {
        // The registers' change marks may have been cleared since the last
        // burst (a display, a run count, a stop mode): every kept shape
        // marks again once.
        plan.keep_marks = 0;
        // Parked edges: a program access in the loop's steps wakes them
        // in the middle of a cycle.
        dev_state *st = cur_dev_state;
        st->edges.at = park_in_step;
        st->owed_in_step = uint32_t(plan.in_step);
        dev_fast_result r = cur_core_support->run_fast(plan);
        // An action command may have deleted the device.
        if (dev_states[dev] == st) {
            st->owed_in_step = 0;
            st->edges.at = park_between;
            core_pins_park_settle(st);
        }
        if (r.cycles > 0) {
            dev_fast_run_cycles += uint64_t(r.cycles);
            return r.cycles;
        }
        // No stretch to run (the cycle model's cycles beside parked edges,
        // say): the driver runs them until a cycle leaves one running, not
        // one cycle per plan.
        if (dev_states[dev] == st && pipe_steady_model_runs(st) && !pipe_steady_running(st))
            return dev_model_burst_to_stretch(dev, cycles);
        dev_step_cycle(dev);
        return 1;
    }
    // The tight loop cannot take the device (a breakpoint on an
    // expression, say).  In mode 0 the driver's cycles, as many at once as
    // no halt check's hit or report ends (a steady loop takes them in the
    // driver), owing idle groups their calls where the breakpoints allow; fast mode's tight loop is asked again after one cycle (a
    // group that is busy now may be idle then).
    if (pipe_steady_model_runs(cur_dev_state)) return dev_model_burst(dev, cycles);
    dev_step_cycle(dev);
    return 1;
}

int dev_run_cycles(int dev, int cycles) {
    int done = 0;
    while (done < cycles) {
        int n = dev_run_burst(dev, cycles - done);
        if (n == 0) break;
        done += n;
    }
    return done;
}
