// The per-cycle driver.  A type without core clock phases (dogwood-p) runs
// its core through the core group's clock; every other type through four
// phase steps, with the pin-level clock edges after each phase when its pin
// interface is enabled.  Then every further group's clock runs.  The
// device stops only at an instruction boundary (run flag 0x1 or 0x2).
//
// A driver burst (dev_step_burst) runs the same cycles but keeps the clock
// rule of the tight loop: while every clocked group has said it can miss
// its next calls, the calls are owed (dev_state::clocks_owed) instead of
// made.  What the groups' answers rest on is watched cycle by cycle: a
// program access to the groups (dev_bus_accesses), a pin that moved, an
// interrupt request that the core may acknowledge, an input value offered
// to a group, a halt check that may look at the groups or run commands.
// Any of these pays the owed calls first and asks the groups again.  Input
// files that move pins keep a burst from owing at all.
#include "kernel/dev_step.h"
#include "kernel/dev_run.h"

#include <cstddef>
#include <cstring>

#include "kernel/pin_park.h"
#include "kernel/core_support.h"
#include "kernel/insn_stats.h"
#include "fe/fe_output.h"
#include "kernel/brk_point.h"
#include "kernel/dev_access.h"
#include "kernel/dev_hooks.h"
#include "kernel/device.h"
#include "kernel/group_ops.h"
#include "kernel/iof.h"
#include "kernel/per_hooks.h"

namespace {

// The first cycle of an instruction of a profiled device: where it is and
// sr and omr as it starts, for the profiler's decode at its boundary.
[[gnu::noinline]] void prof_sample_regs(int dev, prof_block &p) {
    prof_status now{};
    if (const insn_stats_ops *ops = cur_core_support ? cur_core_support->prof_classes : nullptr)
        ops->status(&now);
    p.start_pc = dev_states[dev]->pc;
    p.start_sr = now.word[status_sr];
    p.start_omr = now.word[status_omr];
    p.sample_needed = 0;
    p.sample_valid = 1;
}

bool pin_edges(const dev_type *type) {
    return type->pin_iface && type->pin_iface->enabled;
}

// The four parts of a cycle of the current device; `edges` says whether the
// type's pin interface is enabled (asked once per cycle).
// The file steps are called only when a file of theirs is open (the calls
// check it again).
inline void cycle_start(int dev) {
    dev_debug *db = cur_dev_debug;
    db->running = 1;
    if (db->iof_in_timed || db->iof_in_untimed) iof_step_inputs();
    if (prof_enabled && db->prof.sample_needed) prof_sample_regs(dev, db->prof);
}

inline void clock_groups(const dev_type *type) {
    const reg_group *groups = type->groups;
    for (int g : dev_group_lists_of(type).clocked)
        groups[g].ops->clock(g);
}

// What a cycle of a device of one type does, from the type's constant
// tables: made on the first cycle of the type, the same for every later one.
struct cycle_plan {
    const dev_type *type; // null until made
    const core_support *support;
    const dev_group_lists *lists; // the type's clocked groups
    int count_group;              // the only clocked group, when it is `count`; else -1
    bool edges;                   // pin-level clock edges after each phase
    bool one_call;                // the core runs its four phases in one call
    bool one_call_fast2;          // so it does in fast mode 2, where the edges do nothing
};
cycle_plan cycle_plans[dev_type_slots];

[[gnu::noinline]] void make_plan(cycle_plan &p, int type_index) {
    const dev_type *type = dev_types[type_index];
    p.support = dev_core_support(type_index);
    p.lists = &dev_group_lists_of(type);
    const std::vector<int> &clocked = p.lists->clocked;
    p.count_group = -1;
    if (clocked.size() == 1 && type->groups[clocked[0]].ops->clock == count_clock)
        p.count_group = clocked[0];
    p.edges = pin_edges(type);
    p.one_call = type->core_pin_ops == &core_pins_ops && !p.edges;
    p.one_call_fast2 = type->core_pin_ops == &core_pins_ops && p.edges;
    p.type = type;
}

inline void clock_planned(const cycle_plan &p) {
    if (p.count_group >= 0) {
        count_clock(p.count_group);
        return;
    }
    const reg_group *groups = p.type->groups;
    for (int g : p.lists->clocked)
        groups[g].ops->clock(g);
}

// The first phase after the file inputs (a type without phases: the core
// group's clock).
inline void cycle_first_phase(int dev, const dev_type *type, bool edges) {
    const core_pin_ops *ops = type->core_pin_ops;
    if (!ops) {
        if (type->group_count > 0 && type->groups[0].ops && type->groups[0].ops->clock)
            type->groups[0].ops->clock(0);
        return;
    }
    ops->phase_step(0, 0);
    if (edges) ops->t0_rise(dev);
}

inline void cycle_begin(int dev, const dev_type *type, bool edges) {
    cycle_start(dev);
    cycle_first_phase(dev, type, edges);
}

inline void cycle_middle(int dev, const dev_type *type, bool edges, int phase) {
    const core_pin_ops *ops = type->core_pin_ops;
    if (!ops) return;
    ops->phase_step(0, phase);
    if (edges) (phase == 1 ? ops->t0_fall : ops->t1_rise)(dev);
}

inline void cycle_end_core(int dev, const dev_type *type, bool edges) {
    if (const core_pin_ops *ops = type->core_pin_ops) {
        ops->phase_step(0, 3);
        if (edges) ops->t1_fall(dev);
    }
}

inline void cycle_end(int dev, const dev_type *type, bool edges) {
    cycle_end_core(dev, type, edges);
    clock_groups(type);
}

// The previous half of every pin group takes the current one, without the
// analog values.  A type's group count is a constant: the copies run
// straight, entered at the count (no loop per group).
inline void copy_pin_head(pin_group_pair &p) {
    memcpy(&p.prev, &p.cur, offsetof(pin_group, analog));
}

#define PIN_COPY_CASE(n)                                                                           \
    case n:                                                                                        \
        copy_pin_head(pins[n - 1]);                                                                \
        [[fallthrough]]

inline void copy_pin_heads(pin_group_pair *pins, int groups) {
    switch (groups) {
    default:
        if (groups < 0) break;
        for (int i = 24; i < groups; i++)
            copy_pin_head(pins[i]);
        [[fallthrough]];
        PIN_COPY_CASE(24);
        PIN_COPY_CASE(23);
        PIN_COPY_CASE(22);
        PIN_COPY_CASE(21);
        PIN_COPY_CASE(20);
        PIN_COPY_CASE(19);
        PIN_COPY_CASE(18);
        PIN_COPY_CASE(17);
        PIN_COPY_CASE(16);
        PIN_COPY_CASE(15);
        PIN_COPY_CASE(14);
        PIN_COPY_CASE(13);
        PIN_COPY_CASE(12);
        PIN_COPY_CASE(11);
        PIN_COPY_CASE(10);
        PIN_COPY_CASE(9);
        PIN_COPY_CASE(8);
        PIN_COPY_CASE(7);
        PIN_COPY_CASE(6);
        PIN_COPY_CASE(5);
        PIN_COPY_CASE(4);
        PIN_COPY_CASE(3);
        PIN_COPY_CASE(2);
        PIN_COPY_CASE(1);
    case 0:
        break;
    }
}

#undef PIN_COPY_CASE

} // namespace

void dev_cycle_begin(int dev) {
    dev_make_current(dev);
    if (dev_state *st = cur_dev_state; st->edges.parked) {
        st->edges.at = park_between;
        core_pins_park_wake(st);
    }
    cycle_begin(dev, cur_dev_type, pin_edges(cur_dev_type));
}

void dev_cycle_phase1(int dev) {
    cycle_middle(dev, cur_dev_type, pin_edges(cur_dev_type), 1);
}

void dev_cycle_phase2(int dev) {
    cycle_middle(dev, cur_dev_type, pin_edges(cur_dev_type), 2);
}

void dev_cycle_end(int dev) {
    cycle_end(dev, cur_dev_type, pin_edges(cur_dev_type));
}

namespace {

// The device becomes current, with the plan of its type in place of the
// type and support lookups.
inline cycle_plan &bind_device(int dev, dev_state *bound) {
    cycle_plan &plan = cycle_plans[bound->type_index];
    if (!plan.type) make_plan(plan, bound->type_index);
    cur_dev_state = bound;
    cur_dev_debug = dev_debugs[dev];
    cur_dev_type = plan.type;
    if (bound->type_override) cur_dev_type = bound->type_override; // tests' type variants
    cur_core_support = plan.support;
    return plan;
}

// A cycle of a device whose edges are parked (core/core_pins_park.cpp):
// the core's phases in one call, a program access to the groups waking
// the edges inside it.  False, with the file inputs stepped, when the
// edges had to wake before the cycle.
[[gnu::noinline]] bool run_parked(int dev, dev_state *bound) {
    cycle_start(dev);
    if (!core_pins_parked_cycle(bound)) return false;
    bound->edges.at = park_in_step;
    const uint32_t before = bound->cycle_count;
    core_pins_cycle();
    // The cycles the step added beyond its own (wait states), in the
    // models' own count; its own one follows with the cycle's end.
    bound->edges.ticks += bound->cycle_count - before;
    bound->edges.at = park_after_core;
    if (bound->edges.fall_owed) core_pins_park_pay(bound);
    return true;
}

// The core's part of a cycle: the file inputs, the phases and the edges.
inline void run_core(int dev, const cycle_plan &plan, dev_state *bound) {
    const dev_type *type = plan.type;
    const bool edges = plan.edges;
    if (!bound->edges.parked)
        cycle_start(dev);
    else if (run_parked(dev, bound))
        return;
    if (edges && core_pins_edges_live(bound) && core_pins_live_cycle(bound)) return;
    // In fast mode 2 the edges leave everything alone once the first eight
    // cycles (which assert the models' reset word) are over.
    if (plan.one_call ||
        (plan.one_call_fast2 && bound->sim && bound->sim->fast_mode == 2 && bound->cycle_count >= 8)) {
        // No pin edges between the phases: the core runs them in one call.
        core_pins_cycle();
    } else {
        cycle_first_phase(dev, type, edges);
        cycle_middle(dev, type, edges, 1);
        cycle_middle(dev, type, edges, 2);
        cycle_end_core(dev, type, edges);
        if (edges) core_pins_park_consider(bound);
    }
}

// After the clocks: the outputs, the pins and the cycle count.
inline void finish_cycle() {
    if (const dev_debug *db = cur_dev_debug; db && (db->iof_out_timed || db->iof_out_untimed))
        iof_put_outputs();
    dev_state *st = cur_dev_state;
    dev_cycle_pins(st);
    st->cycle_count++;
    st->edges.ticks++;
}

} // namespace

void dev_step_cycle(int dev) {
    if (dev < 0 || dev >= dev_max || !dev_states[dev] || !dev_debugs[dev]) return;
    dev_state *bound = dev_states[dev];
    if (bound->clocks_owed) {
        // Paid by the tight loop before it hands over; asked again here so
        // that no cycle ever clocks a group that is behind.
        dev_make_current(dev);
        dev_clocks_settle();
    }
    const cycle_plan &plan = bind_device(dev, bound);
    run_core(dev, plan, bound);
    clock_planned(plan);
    finish_cycle();
    dev_cycle_close(dev, cur_dev_state);
}

namespace {

// Whether a pin of the device moved in this cycle so far: a current half
// that differs from its previous half (which holds the last cycle's end).
// Pin writers that leave every value as it was move nothing.
bool pins_moved(const dev_state *st, int groups) {
    if (!st->pins_touched || groups <= 0) return false;
    const pin_group_pair *p = st->pin_pairs;
    for (int i = 0; i < groups; i++)
        if (memcmp(&p[i].cur, &p[i].prev, offsetof(pin_group, analog)) != 0) return true;
    return false;
}

// Whether the core's arbitration leaves every group unasked in this cycle,
// so that no request can be acknowledged (an acknowledge changes a group).
inline bool requests_quiet(const dev_state *st, const dev_group_lists &lists) {
    return lists.requesting.empty() || (lists.owing_marked && !st->irq_groups);
}

// Input files whose every step leaves the groups alone (memory values the
// core reads, the values a group pulls itself) or offers a value to a
// group only while the group takes input (`offered`: such a file is open).
// A file that moves pins ends the owing: the calls owed for the cycles
// before the move would be paid seeing the pins after it.  So does a timed
// register or memory value, or an analog one.
bool inputs_allow_owing(const iof_file *f, bool timed, bool *offered) {
    for (; f; f = f->next) {
        switch (f->kind) {
        case iof_mem_link:
            break;
        case iof_mem:
            if (timed) return false;
            break;
        case iof_periph:
            *offered = true;
            break;
        default:
            return false;
        }
    }
    return true;
}

bool outputs_allow_owing(const iof_file *f) {
    for (; f; f = f->next)
        if (f->kind == iof_reg) return false;
    return true;
}

// A group that takes input values now gets one at the next cycle's start.
bool input_offered(const iof_file *f) {
    for (; f; f = f->next)
        if (f->kind == iof_periph && (cur_dev_debug->reg_flags[f->a].io_flags & 0x1)) return true;
    return false;
}

// Breakpoints whose test reads only what the owed calls cannot have
// changed, or reads it through the device access layer, which pays the
// calls first (kernel/dev_access.cpp): expressions and comparisons (their
// register and memory values), program addresses and the program's memory
// accesses.  A register-access breakpoint reads the marks that a group's
// clock sets, a DMA breakpoint the accesses of a group's clock, and a C
// expression reads memory on its own: those keep every call made.
bool breaks_allow_owing(const dev_debug *db) {
    for (const brk_point *bp = db->brk_list; bp; bp = bp->next) {
        if (!bp->enabled) continue;
        switch (bp->kind) {
        case brk_expr:
        case brk_compare:
        case brk_address:
        case brk_mem_read:
        case brk_mem_access:
        case brk_mem_write:
            break;
        default:
            return false;
        }
    }
    return true;
}

// The conditions under which a burst may owe the groups their calls, as
// they stand at its start (a change of any of them goes through a command,
// after which the burst has ended).  Breakpoints, stop modes and profiling
// look at the device in every cycle.
bool owing_allowed(const dev_state *st, const dev_debug *db, const cycle_plan &plan,
                   bool *offered, bool breaks_ok) {
    // Beside breakpoints only without files: a file that a group pulls in
    // step (the data bus's words) keeps the calls made.
    const bool files = db->iof_in_untimed || db->iof_in_timed || db->iof_out_untimed || db->iof_out_timed;
    if (db->brk_list && (!breaks_ok || files || !breaks_allow_owing(db))) return false;
    if (!dev_fast_run_enabled || !dev_burst_owing_enabled ||
        db->run_stop_mode != 0 || prof_enabled || db->prof.enabled || st->analog_pins ||
        plan.lists->clocked.empty())
        return false;
    for (int g : plan.lists->clocked) {
        const periph_ops *ops = plan.type->groups[g].ops;
        if (!ops->clock_idle || !ops->clock_skip) return false;
    }
    *offered = false;
    return inputs_allow_owing(db->iof_in_untimed, false, offered) &&
           inputs_allow_owing(db->iof_in_timed, true, offered) &&
           outputs_allow_owing(db->iof_out_untimed) && outputs_allow_owing(db->iof_out_timed);
}

// Whether this cycle's halt check is the full one (brk_check), which may
// look at the groups and run commands, or serves a host-I/O entry.
inline bool full_check_due(const dev_state *st, const dev_debug *db) {
    constexpr uint32_t plain = run_insn_done | run_rep_done | run_pc_written;
    if (user_break_flag || st->user_break || (st->run_flags & ~plain) ||
        st->cycle_count % 1000 == 0)
        return true;
    const hio_state &h = db->hio;
    return h.enabled && ((h.send_entry && h.send_entry == st->pc) ||
                         (h.recv_entry && h.recv_entry == st->pc));
}

} // namespace

uint64_t dev_owed_cycles;

namespace {

// dev_cycle_burst; `to_stretch`: the burst ends also after a cycle that
// left a stretch running.
int cycle_burst(int dev, int cycles, bool to_stretch) {
    if (cycles <= 0 || dev < 0 || dev >= dev_max || !dev_states[dev] || !dev_debugs[dev]) return 0;
    const dev_state *st = dev_states[dev];
    const uint32_t hits = brk_hits;
    int n = 0;
    do {
        dev_step_cycle(dev);
        n++;
    } while (n < cycles && dev_states[dev] == st && dev_debugs[dev]->running && brk_hits == hits &&
             !full_check_due(st, dev_debugs[dev]) && !(to_stretch && pipe_steady_running(st)));
    return n;
}

} // namespace

int dev_cycle_burst(int dev, int cycles) {
    return cycle_burst(dev, cycles, false);
}

namespace {

// A driver burst; `model` (mode 0, which the tight loop does not take
// beside breakpoints other than program addresses): breakpoints that the
// owed calls cannot fool allow owing, and without owing the burst runs
// cycles as dev_cycle_burst does.
int step_burst(int dev, int cycles, bool model, bool to_stretch = false) {
    if (cycles <= 0 || dev < 0 || dev >= dev_max || !dev_states[dev] || !dev_debugs[dev]) return 0;
    dev_state *st = dev_states[dev];
    if (st->clocks_owed) {
        dev_make_current(dev);
        dev_clocks_settle();
    }
    const cycle_plan &plan = bind_device(dev, st);
    bool offered = false;
    if (cycles == 1 || !owing_allowed(st, cur_dev_debug, plan, &offered, model)) {
        if (model) return cycle_burst(dev, cycles, to_stretch);
        dev_step_cycle(dev);
        return 1;
    }
    const uint32_t hits = brk_hits;
    const dev_group_lists &lists = *plan.lists;
    const int pin_groups = plan.type->pin_group_count;
    uint32_t budget = 0; // clock calls the groups may still miss
    uint32_t bus_seen = dev_bus_accesses;
    // A group that needs every call keeps answering 0: the question waits
    // a growing number of cycles (clocking them all is never wrong).
    uint32_t ask_wait = 0, ask_gap = 1;
    int n = 0;
    while (n < cycles) {
        bind_device(dev, st);
        if (!requests_quiet(st, lists) || (offered && input_offered(cur_dev_debug->iof_in_untimed)) ||
            (offered && input_offered(cur_dev_debug->iof_in_timed))) {
            // The core may acknowledge a request, or a group is offered an
            // input value: the groups are brought up to date first.
            if (st->clocks_owed) dev_clocks_settle();
            budget = 0;
        }
        run_core(dev, plan, st);
        if (budget && dev_bus_accesses == bus_seen && !pins_moved(st, pin_groups)) {
            st->clocks_owed++;
            budget--;
            dev_owed_cycles++;
        } else {
            if (st->clocks_owed) dev_clocks_settle();
            clock_planned(plan);
            budget = 0;
            if (ask_wait) {
                ask_wait--;
            } else if (requests_quiet(st, lists)) {
                budget = dev_clocks_idle();
                if (budget) {
                    ask_gap = 1;
                } else {
                    ask_wait = ask_gap;
                    ask_gap = ask_gap < 64 ? ask_gap * 2 : 64;
                }
            }
            bus_seen = dev_bus_accesses;
        }
        finish_cycle();
        n++;
        const bool full = full_check_due(st, cur_dev_debug);
        if (full && st->clocks_owed) dev_clocks_settle();
        dev_cycle_close(dev, st);
        // An action command may have deleted the device.
        if (dev_states[dev] != st) return n;
        if (full || !dev_debugs[dev]->running || brk_hits != hits) break;
        if (to_stretch && pipe_steady_running(st)) break;
    }
    if (st->clocks_owed) {
        dev_make_current(dev);
        dev_clocks_settle();
    }
    return n;
}

} // namespace

int dev_step_burst(int dev, int cycles) {
    return step_burst(dev, cycles, false);
}

int dev_model_burst(int dev, int cycles) {
    return step_burst(dev, cycles, true);
}

uint64_t dev_model_to_stretch_cycles;

int dev_model_burst_to_stretch(int dev, int cycles) {
    const int n = step_burst(dev, cycles, true, true);
    dev_model_to_stretch_cycles += uint64_t(n);
    return n;
}

bool dev_pins_moved(const dev_state *st) {
    return st->pins_touched && pins_moved(st, dev_types[st->type_index]->pin_group_count);
}

void dev_cycle_pins(dev_state *st) {
    // The previous halves take the current ones; analog values are copied
    // only once a device has any.  While no current half was changed since
    // the last copy, the halves are equal already.
    if (!(st->analog_pins | st->pins_touched)) return;
    dev_edge_park &park = st->edges;
    if (park.fall_owed) {
        core_pins_park_pay(st);
    } else if (park.parked && dev_pins_moved(st)) {
        // Parked edges saw this cycle through; the next sees the pins.
        park.at = park_after_core;
        core_pins_park_wake(st);
    }
    int groups = dev_types[st->type_index]->pin_group_count;
    if (st->analog_pins) {
        pin_group_pair *pins = st->pin_pairs;
        for (int i = 0; i < groups; i++)
            pins[i].prev = pins[i].cur;
    } else {
        copy_pin_heads(st->pin_pairs, groups);
    }
    st->pins_touched = 0;
}

void dev_cycle_close(int dev, dev_state *st) {
    if (st->edges.parked) {
        // At the cycle boundary, where the halt check's commands may look.
        st->edges.at = park_between;
        core_pins_park_settle(st);
    }
    int stop = brk_check();
    // An action command may have deleted the device.
    if (dev_states[dev] != st || !cur_dev_state) return;
    if (stop) st->run_flags |= run_stop_requested;
    if (!(st->run_flags & (run_insn_done | run_rep_done))) return;

    if (prof_enabled) prof_cycle_hook(dev);
    st->run_flags &= run_stop_requested;
    if (st->run_flags & run_stop_requested) {
        st->run_flags = 0;
        dev_debugs[dev]->running = 0;
        pipe_steady_settle(st);
        if (cur_core_support && cur_core_support->run_stopped) cur_core_support->run_stopped();
    }
}
