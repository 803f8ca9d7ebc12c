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
// (core_pins_owe_edges), or are skipped with the rest while parked.  The
// parked models catch up from a count of their own (dev_edge_park::ticks,
// every cycle counted, wait states included), never from the cycle count,
// which a write of pc or of the count sets back.  What a model's time does
// in the parked cycles is the model's `skip`, told the simulation mode they
// parked in (dev_edge_park::mode): the cipher model runs only in mode 0.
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
// cycle boundary is the block full evaluation leaves.
//
// In the cycle-accurate model (mode 0) the core's phases drive bus words
// between the edges, so there a cycle counts as quiet only when, besides
// the models' rule, each of its four edges saw and left exactly the bus
// of the cycle before (core_model_park keeps both cycles' words).  Parked
// there, the core's phases run alone: after each phase the bus is compared
// with the words its edge saw; the same, the edge stands and the bus takes
// the words it left, so the phases that follow read what the models would
// have driven.  Otherwise -- or when anything above wakes them inside the
// phases -- the edges that stood in this cycle run now from the words they
// saw, and the rest in their places.
//
// Two words of the core's own differ from cycle to cycle in most loops: a
// store to internal memory holds the second half of its cycle (word 7)
// and a register move shows its value as the data word (word 5).  Where
// every parked model takes them by a rule of its own (edge_ops::held_ok
// and held: the accelerator's t1 hold input, the cipher's second-phase
// disable with slot 0's previous values of that clock and its monitor
// copy of the data word), an edge whose bus differs from its parked row in
// those two words alone stands as well, the bus keeping the core's words,
// and at the cycle's end each model takes what such a cycle leaves in it.
// A cycle that repeats with the same two words, the models already as they
// leave them, becomes the parked cycle (its rows take the words).  A
// steady loop's stretch puts the two words back as each learnt cycle left
// them and calls `held` as such a cycle does (steady_bus_word in
// pipeline/steady_impl.h).
//
// While the edges stand parked the core is clocked cycle by cycle as on a
// type without edges, so steady loops (pipeline/steady.h) are watched and
// run there: a parked cycle that neither woke the edges nor put an address
// word on the bus record (core_pins_words_driven, less the data word's
// core_pins_data_driven) is one the loops learn from, and a stretch takes
// whole cycles without the phases, leaving the bus as the last parked
// cycle left it but for the core's hold and data words, which it puts
// back -- which is what every cycle of the loop leaves while the edges
// stand.  The models' time goes on in
// dev_edge_park::ticks as in any parked cycle.  A replay of the stretch's
// cycles (its catch-up, the learning's trials) lets the edges stand as
// the run did (core_pins_replay_parked).  Whatever wakes the edges catches
// a stretch up first, while the words the edges saw are still the ones
// the replay stands them on; a cycle that woke them, or whose edges run
// between its phases, is one no loop watches (core_model_unwatched).
#include "core/core_pins.h"
#include "core/core_model_hooks.h"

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
struct park_held_call {
    int (*ok)(const uint32_t *bus, int group);
    int (*held)(const uint32_t *bus, int group);
    int group;
};
struct park_plan {
    static constexpr int calls_max = 8;
    const dev_type *type; // null until made
    bool all_quiet_rule;  // and no more edged groups than calls_max
    bool all_held;        // every quiet group takes held cycles
    int edged;            // groups with edge operations
    int quiet_count, skip_count, held_count;
    park_quiet_call quiet[calls_max];
    park_skip_call skip[calls_max];
    park_held_call held[calls_max];
};
park_plan park_plans[dev_type_slots];

const park_plan *plan_of(const dev_state *st) {
    if (st->type_index < 0 || st->type_index >= dev_type_slots) return nullptr;
    const dev_type *type = dev_types[st->type_index];
    if (!type) return nullptr;
    park_plan &p = park_plans[st->type_index];
    if (p.type != type) {
        p.edged = p.quiet_count = p.skip_count = p.held_count = 0;
        p.all_quiet_rule = true;
        p.all_held = true;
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
            if (e->held_ok && e->held)
                p.held[p.held_count++] = {e->held_ok, e->held, g};
            else
                p.all_held = false;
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

// Under the cycle model: the edges before `edge` of the cycle under way,
// which stood, run now from the bus each saw when the edges parked; the bus
// is then the core's again (the words the models drive are the ones those
// edges leave).
void run_stood_edges(dev_state *st, int edge) {
    const core_model_park *m = core_model_park_of(st);
    const int words = core_pins_park_words(st);
    if (!m || !words || edge <= 0) return;
    const size_t bytes = sizeof(uint32_t) * size_t(words);
    uint32_t now[dev_edge_park::bus_max];
    memcpy(now, st->bus_pins, bytes);
    for (int e = 0; e < edge && e < 4; e++) {
        memcpy(st->bus_pins, m->stood_own & (1u << e) ? m->stood[e] : m->points[m->cur & 1][2 * e], bytes);
        core_pins_run_edge(st, e);
    }
    memcpy(st->bus_pins, now, bytes);
}

// After a cycle of the cycle model that ran its edges: parks them when
// every model was quiet in it and the one before, and each of its edges
// saw and left the same bus as in the cycle before.
void consider_model(dev_state *st, int words) {
    dev_edge_park &p = st->edges;
    core_model_park *m = core_model_park_of(st);
    const bool taken = m && m->taken == 0xff;
    if (m) m->taken = 0;
    if (!taken || core_pins_trace_fn) {
        p.candidate = 0;
        if (m) m->rows_prev = 0;
        return;
    }
    if (!still_quiet(st)) {
        // A model at work: its edges may run live (core/core_pins.h).
        p.candidate = 0;
        core_pins_live_consider(st, m);
        return;
    }
    m->rows_prev = 0;
    const int cur = m->cur & 1;
    const size_t bytes = sizeof(uint32_t) * size_t(words);
    bool same = p.candidate && p.mode == 0;
    for (int r = 0; same && r < 8; r++)
        same = memcmp(m->points[cur][r], m->points[cur ^ 1][r], bytes) == 0;
    if (same) {
        m->parked = 1;
        p.parked = 1;
        p.candidate = 0;
        p.fall_owed = 0;
        p.at = park_after_core;
        p.synced = p.ticks + 1;
        return;
    }
    p.candidate = 1;
    p.mode = 0;
    m->cur = uint8_t(cur ^ 1);
}

} // namespace

bool core_pins_models_quiet(const dev_state *st) {
    return still_quiet(st);
}

// Whether two bus records differ in the core's hold and data words alone.
bool core_pins_held_differs(const uint32_t *bus, const uint32_t *row, int words) {
    static_assert(core_pins_data_word < core_pins_hold_word);
    if (words <= core_pins_hold_word) return false;
    const size_t word = sizeof(uint32_t);
    return memcmp(bus, row, word * core_pins_data_word) == 0 &&
           bus[core_pins_data_word + 1] == row[core_pins_data_word + 1] &&
           memcmp(bus + core_pins_hold_word + 1, row + core_pins_hold_word + 1,
                  word * size_t(words - core_pins_hold_word - 1)) == 0;
}

bool core_pins_park_held_ok(const dev_state *st, const uint32_t *before, const uint32_t *after) {
    // An edge that drives either word itself is not one that stands.
    if (before[core_pins_data_word] != after[core_pins_data_word] ||
        before[core_pins_hold_word] != after[core_pins_hold_word])
        return false;
    const park_plan &plan = parked_plan(st);
    if (!plan.all_held || plan.held_count != plan.quiet_count) return false;
    for (int i = 0; i < plan.held_count; i++)
        if (!plan.held[i].ok(st->bus_pins, plan.held[i].group)) return false;
    return true;
}

int core_pins_park_held(dev_state *st) {
    const park_plan &plan = parked_plan(st);
    int changed = 0;
    for (int i = 0; i < plan.held_count; i++)
        changed |= plan.held[i].held(st->bus_pins, plan.held[i].group);
    return changed;
}

int core_pins_park_enabled = 1;
uint64_t core_pins_parked_cycles;

void core_pins_park_consider(dev_state *st) {
    dev_edge_park &p = st->edges;
    const park_plan *plan = plan_of(st);
    const int words = plan ? bus_words_of(st, plan->type) : 0;
    if (words && st->sim && !sim_runs_fast(st->sim)) {
        if (!core_pins_park_enabled || !plan->all_quiet_rule || !plan->edged || st->cycle_count < 8 ||
            dev_pins_moved(st)) {
            p.candidate = 0;
            if (core_model_park *m = core_model_park_of(st)) m->taken = m->rows_prev = 0;
            return;
        }
        consider_model(st, words);
        return;
    }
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
        p.synced = p.ticks + 1;
        return;
    }
    memcpy(p.snap, st->bus_pins, size_t(words) * sizeof(uint32_t));
    p.mode = mode;
    p.candidate = 1;
}

bool core_pins_parked_cycle(dev_state *st) {
    dev_edge_park &p = st->edges;
    p.at = park_between;
    if (core_model_park *m = p.parked ? core_model_park_of(st) : nullptr; m && m->parked) {
        // Under the cycle model the bus must be as the last cycle left it.
        const int words = core_pins_park_words(st);
        if (words && st->sim && !sim_runs_fast(st->sim) && st->sim->reset_held != 1 && st->cycle_count >= 8 &&
            !core_pins_trace_fn && !dev_pins_moved(st) && plan_quiet(parked_plan(st), st)) {
            const uint32_t(*rows)[dev_edge_park::bus_max] = m->points[m->cur & 1];
            if (memcmp(st->bus_pins, rows[7], sizeof(uint32_t) * size_t(words)) == 0) {
                m->bus_rest = 1;
                return true;
            }
            // The hold or data word the last cycle left on the bus.
            if (core_pins_held_differs(st->bus_pins, rows[7], words) &&
                core_pins_park_held_ok(st, rows[7], rows[7])) {
                m->bus_rest = 0;
                return true;
            }
        }
        core_pins_park_wake(st);
        return false;
    }
    if (p.parked && st->sim && st->sim->fast_mode == p.mode && mode_allows(st) &&
        st->cycle_count >= 8 && !dev_pins_moved(st) && plan_quiet(parked_plan(st), st))
        return true;
    core_pins_park_wake(st);
    return false;
}

void core_pins_park_settle(dev_state *st) {
    dev_edge_park &p = st->edges;
    if (!p.parked) return;
    // The models' own count, which a write of the cycle count leaves alone.
    const uint32_t now = p.ticks + (p.at == park_after_core ? 1 : 0);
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
    // A steady loop's stretch that ran while the edges stood is caught up
    // first, its replay seeing the edges stand as the run did.
    if (st->steady) core_model_settle(st);
    core_pins_park_settle(st);
    p.parked = 0;
    if (core_model_park *m = core_model_park_of(st); m && m->parked) {
        // Under the cycle model: inside the core's phases the edges that
        // stood in this cycle run now; the rest run in their places.
        m->parked = 0;
        m->taken = 0;
        if (p.at == park_in_step) run_stood_edges(st, m->edge_next);
        return;
    }
    if (p.at == park_in_step) {
        run_first_edges(st);
        p.fall_owed = 1;
        p.woke_count = st->cycle_count;
        // The tight loop ends its cycle through dev_cycle_pins only while
        // a pin may have moved; there the last edge is paid.
        st->pins_touched = 1;
    }
}

void core_pins_park_pay(dev_state *st) {
    dev_edge_park &p = st->edges;
    if (!p.fall_owed) return;
    p.fall_owed = 0;
    // The models stood at the step's cycle when it woke them; the cycles
    // the step added since follow the last edge.
    core_pins_owe_edges(st, st->cycle_count - p.woke_count);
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
        if (p.parked && !sim_runs_fast(st->sim)) {
            // Under the cycle model the tight loop runs only a steady loop's
            // stretch, whose cycles leave the bus as the last parked cycle
            // left it but for the core's hold and data words; the driver's
            // parked cycle asks the same.
            const core_model_park *m = core_model_park_of(st);
            const int words = core_pins_park_words(st);
            if (!m || !m->parked || !words || p.fall_owed || st->sim->reset_held == 1 || core_pins_trace_fn ||
                dev_pins_moved(st) || !plan_quiet(parked_plan(st), st))
                return false;
            const uint32_t *rest = m->points[m->cur & 1][7];
            return memcmp(st->bus_pins, rest, sizeof(uint32_t) * size_t(words)) == 0 ||
                   (core_pins_held_differs(st->bus_pins, rest, words) && core_pins_park_held_ok(st, rest, rest));
        }
        return p.parked && !p.fall_owed && st->sim->fast_mode == p.mode && mode_allows(st) &&
               !dev_pins_moved(st) && plan_quiet(parked_plan(st), st);
    }
    return st->sim->fast_mode == 2;
}
