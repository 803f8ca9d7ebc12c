// Parking the clock edges of the models on the pin-level bus.
//
// On the types with a pin-level interface every cycle runs the models'
// four clock edges and their pin wiring.  A model that sits idle runs the
// same steady cycle again and again: each cycle leaves it as it found it.
// Such a cycle is repeated exactly as long as nothing the models see
// changes -- their registers, the pins, the bus words, the simulation
// mode.  So once every model with edges has been quiet (its `quiet` rule)
// for two cycles running, with no pin moved and nothing reaching the
// groups in between, and the bus record ended the second cycle as it ended
// the first, the device's edges are parked: its cycles run without them
// (the driver runs the core's phases in one call, the tight loop takes the
// type), and each model's `skip` stands for the cycles missed (its time).
// Model time counts the device's cycles: a step that moves the cycle count
// by several in one cycle (a multi-cycle instruction, wait states) owes the
// models the further cycles' edges, which run after its cycle's last edge
// (core_pins_owe_edges), or are skipped with the rest while parked.
//
// Whatever could change what the models see wakes the edges first:
//   - a program access to the register groups (dev_bus_*), made inside
//     the core's step: the cycle's first three edges run then, the last
//     one after the step, in the order of a full cycle;
//   - a write of a model's registers, an edge reset;
//   - a pin that moved, another simulation mode, the first eight cycles
//     of the cycle count (which raise the reset word).
// The driver brings the models' time up to date at the end of every cycle
// and the tight loop at the end of its burst, so that a block read at a
// cycle boundary is the block full evaluation leaves.  In the cycle-
// accurate model the core drives the bus words: the edges never park there.
#include "core/core_pins.h"

#include <cstring>

#include "kernel/dev_step.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "pipeline/sim_mode.h"

namespace {

// The groups of a type with edge operations: whether every one follows
// the quiet rule, and the calls a parked cycle makes, held flat so that
// each costs a load and a call (a type has one or two such groups).
struct park_quiet_call {
    int (*quiet)(const uint32_t *bus, int group);
    int group;
};
struct park_skip_call {
    void (*skip)(uint32_t *bus, int group, uint32_t cycles);
    int group;
};
struct park_plan {
    static constexpr int calls_max = 8;
    const dev_type *type; // null until made
    bool all_quiet_rule;  // and no more edged groups than calls_max
    int edged;            // groups with edge operations
    int quiet_count, skip_count;
    park_quiet_call quiet[calls_max];
    park_skip_call skip[calls_max];
};
park_plan park_plans[dev_type_slots];

const park_plan *plan_of(const dev_state *st) {
    if (st->type_index < 0 || st->type_index >= dev_type_slots) return nullptr;
    const dev_type *type = dev_types[st->type_index];
    if (!type) return nullptr;
    park_plan &p = park_plans[st->type_index];
    if (p.type != type) {
        p.edged = p.quiet_count = p.skip_count = 0;
        p.all_quiet_rule = true;
        for (int g = 0; g < type->group_count; g++) {
            const periph_ops *ops = type->groups[g].ops;
            const edge_ops *e = ops ? ops->edge_ops : nullptr;
            if (!e) continue;
            p.edged++;
            if (!e->quiet || p.quiet_count == park_plan::calls_max) {
                p.all_quiet_rule = false;
                continue;
            }
            p.quiet[p.quiet_count++] = {e->quiet, g};
            if (e->skip) p.skip[p.skip_count++] = {e->skip, g};
        }
        p.type = type;
    }
    return &p;
}

int bus_words_of(const dev_state *st, const dev_type *type) {
    if (!st->bus_pins || !type->pin_iface || !type->pin_iface->enabled) return 0;
    int words = type->pin_iface->bus_words;
    return words > 0 && words <= dev_edge_park::bus_max ? words : 0;
}

// Modes in which the edges may park: the core leaves the bus words alone
// (instruction-level step) and the edges run at all.
bool mode_allows(const dev_state *st) {
    return st->sim && sim_runs_fast(st->sim) && st->sim->fast_mode != 2;
}

inline bool plan_quiet(const park_plan &plan, const dev_state *st) {
    const uint32_t *bus = st->bus_pins;
    for (int i = 0; i < plan.quiet_count; i++)
        if (!plan.quiet[i].quiet(bus, plan.quiet[i].group)) return false;
    return true;
}

void run_first_edges(dev_state *st) {
    core_pins_t0_rise(st->dev_num);
    core_pins_t0_fall(st->dev_num);
    core_pins_t1_rise(st->dev_num);
}

// Whether every model still reports its steady cycle: one whose record
// was dropped from outside (a forced signal) wakes the edges.
bool still_quiet(const dev_state *st) {
    const park_plan *plan = plan_of(st);
    if (!plan) return false;
    return plan_quiet(*plan, st);
}

// The plan of a parked device, made when it parked.
inline const park_plan &parked_plan(const dev_state *st) {
    return park_plans[st->type_index];
}

} // namespace

int core_pins_park_enabled = 1;
uint64_t core_pins_parked_cycles;

void core_pins_park_consider(dev_state *st) {
    dev_edge_park &p = st->edges;
    const park_plan *plan = plan_of(st);
    const int words = plan ? bus_words_of(st, plan->type) : 0;
    if (!words || !core_pins_park_enabled || !plan->all_quiet_rule || !plan->edged ||
        !mode_allows(st) || st->cycle_count < 8 || dev_pins_moved(st)) {
        p.candidate = 0;
        return;
    }
    if (!still_quiet(st)) {
        p.candidate = 0;
        return;
    }
    const uint32_t mode = st->sim->fast_mode;
    if (p.candidate && p.mode == mode &&
        memcmp(p.snap, st->bus_pins, size_t(words) * sizeof(uint32_t)) == 0) {
        // This cycle repeated the last one from the same state: every
        // later one will, while nothing changes.
        p.parked = 1;
        p.candidate = 0;
        p.fall_owed = 0;
        p.at = park_after_core;
        p.synced = st->cycle_count + 1;
        return;
    }
    memcpy(p.snap, st->bus_pins, size_t(words) * sizeof(uint32_t));
    p.mode = mode;
    p.candidate = 1;
}

bool core_pins_parked_cycle(dev_state *st) {
    dev_edge_park &p = st->edges;
    p.at = park_between;
    if (p.parked && st->sim && st->sim->fast_mode == p.mode && mode_allows(st) &&
        st->cycle_count >= 8 && !dev_pins_moved(st) && plan_quiet(parked_plan(st), st))
        return true;
    core_pins_park_wake(st);
    return false;
}

void core_pins_park_settle(dev_state *st) {
    dev_edge_park &p = st->edges;
    if (!p.parked) return;
    const uint32_t now = st->cycle_count + (p.at == park_after_core ? 1 : 0);
    const uint32_t cycles = now - p.synced;
    if (!cycles) return;
    p.synced = now;
    core_pins_parked_cycles += cycles;
    const park_plan &plan = parked_plan(st);
    for (int i = 0; i < plan.skip_count; i++)
        plan.skip[i].skip(st->bus_pins, plan.skip[i].group, cycles);
}

void core_pins_park_wake(dev_state *st) {
    dev_edge_park &p = st->edges;
    p.candidate = 0;
    if (!p.parked) return;
    core_pins_park_settle(st);
    p.parked = 0;
    if (p.at == park_in_step) {
        run_first_edges(st);
        p.fall_owed = 1;
        // The tight loop ends its cycle through dev_cycle_pins only while
        // a pin may have moved; there the last edge is paid.
        st->pins_touched = 1;
    }
}

void core_pins_park_pay(dev_state *st) {
    dev_edge_park &p = st->edges;
    if (!p.fall_owed) return;
    p.fall_owed = 0;
    // The models stood at the step's cycle when it woke them (synced); the
    // cycles the step added since follow the last edge.
    core_pins_owe_edges(st, st->cycle_count - p.synced);
    core_pins_t1_fall(st->dev_num);
}

bool core_pins_edges_idle(const dev_state *st) {
    if (!st->sim || st->cycle_count < 8) return false;
    const dev_edge_park &p = st->edges;
    // Parked edges stand while the cycle the driver would run finds them
    // parked (core_pins_parked_cycle); a last edge still owed is the
    // driver's.
    if (p.parked || p.fall_owed) {
        // The loop needs every requesting group to mark its requests; a
        // type with one that does not stays with the driver's one-call
        // path, unplanned.
        const dev_group_lists &lists = dev_group_lists_of(dev_types[st->type_index]);
        if (!lists.requesting.empty() && !lists.requests_marked) return false;
        return p.parked && !p.fall_owed && st->sim->fast_mode == p.mode && mode_allows(st) &&
               !dev_pins_moved(st) && plan_quiet(parked_plan(st), st);
    }
    return st->sim->fast_mode == 2;
}
