// The core's clock phases and the pin-level edges of the peripherals that
// run on generated hardware models.
#include "core/core_pins.h"
#include "core/core_model_hooks.h"

#include "core/core_regs.h"
#include "core/core_regs_bind.h"
#include "core/core_regs_cycle.h"
#include "core/pipe_regs_services.h"
#include "pipeline/sim_mode.h"
#include "kernel/dev_step.h"
#include "kernel/device.h"
#include "kernel/display_state.h"
#include "kernel/group_ops.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr const char *edge_names[4] = {"t0_pos_edge", "t0_neg_edge", "t1_pos_edge", "t1_neg_edge"};

using edge_fn = void (*)(uint32_t *bus, int group);

edge_fn edge_slot(const edge_ops *e, core_edge edge) {
    switch (edge) {
    case edge_t0_rise:
        return e->t0_rise;
    case edge_t0_fall:
        return e->t0_fall;
    case edge_t1_rise:
        return e->t1_rise;
    default:
        return e->t1_fall;
    }
}

const edge_ops *edges_of(const reg_group &g) {
    return g.ops ? g.ops->edge_ops : nullptr;
}

// A field of (high - low + 1) bits within one word; fields never cross a
// word.  Rows naming a word outside the record or bits beyond 31 are
// ignored.
bool field_ok(uint32_t word, uint32_t low, uint32_t high, int words) {
    return word < uint32_t(words) && low <= high && high < 32;
}

uint32_t field_mask(uint32_t low, uint32_t high) {
    uint32_t width = high - low + 1;
    return (width == 32 ? 0xffffffffu : ((1u << width) - 1)) << low;
}

// A pin-map row checked once and reduced to a rotation and masks.  A copy
// and a constant are one form: bus[to] keeps its bits in `keep` and takes
//     (rotl(bus[from], rot) & take) | bits
// where the rotation brings the source field's low bit to the target
// field's, and `take` is the part of the target field the rotated source
// field covers (a narrower source leaves the rest of the field zero, a
// wider one is cut to the field).  A constant takes nothing from its
// source and has its value in place in `bits`.  A chip select is the
// active-low decode of address bits 3-6 while the strobe is low
// (`decoded`) or a constant low line.  Rows that fail the check are left
// out.
struct wire_step {
    uint32_t to, from;
    uint32_t keep, take;
    uint32_t bits;
    uint32_t rot;
};

struct wire_select {
    uint32_t to, to_mask;
    uint32_t select;
    uint8_t to_low, decoded;
};

// The wiring of one map: its copy-in rows and constants, its selects
// (which the pin maps list after them, and which read the words the
// copies wrote), and its copy-out rows.
struct wiring {
    std::vector<wire_step> in;
    std::vector<wire_select> selects;
    std::vector<wire_step> out;
};

void add_copy(std::vector<wire_step> &out, uint32_t to, uint32_t to_low, uint32_t to_high,
              uint32_t from, uint32_t from_low, uint32_t from_high, int words) {
    if (!field_ok(to, to_low, to_high, words) || !field_ok(from, from_low, from_high, words))
        return;
    const uint32_t rot = (to_low - from_low) & 31;
    const uint32_t to_mask = field_mask(to_low, to_high);
    out.push_back({.to = to, .from = from, .keep = ~to_mask,
                   .take = to_mask & std::rotl(field_mask(from_low, from_high), int(rot)),
                   .bits = 0, .rot = rot});
}

void add_wiring(wiring &w, const pin_map *map, int words) {
    if (!map) return;
    for (uint32_t i = 0; i < map->copy_in_count; i++) {
        const pin_copy_row &r = map->copy_in[i];
        add_copy(w.in, r.word_a, r.low_a, r.high_a, r.word_b, r.low_b, r.high_b, words);
    }
    for (uint32_t i = 0; i < map->const_count; i++) {
        const pin_const_row &r = map->consts[i];
        if (!field_ok(r.word, r.low, r.high, words)) continue;
        uint32_t m = field_mask(r.low, r.high);
        w.in.push_back({.to = r.word, .from = 0, .keep = ~m, .take = 0,
                        .bits = (r.value << r.low) & m, .rot = 0});
    }
    // The selects read the address and strobe words.
    if (words > 34) {
        for (uint32_t i = 0; i < map->select_count; i++) {
            const pin_select_row &r = map->selects[i];
            if (!field_ok(r.word, r.low, r.high, words)) continue;
            w.selects.push_back({.to = r.word, .to_mask = field_mask(r.low, r.high),
                                 .select = r.select, .to_low = uint8_t(r.low),
                                 .decoded = uint8_t(r.kind == 1)});
        }
    }
    for (uint32_t i = 0; i < map->copy_out_count; i++) {
        const pin_copy_row &r = map->copy_out[i];
        add_copy(w.out, r.word_b, r.low_b, r.high_b, r.word_a, r.low_a, r.high_a, words);
    }
}

inline void run_steps(uint32_t *bus, const wire_step *s, const wire_step *end) {
    for (; s != end; s++) {
        const uint32_t v = std::rotl(bus[s->from], int(s->rot)) & s->take;
        bus[s->to] = (bus[s->to] & s->keep) | v | s->bits;
    }
}

inline void run_selects(uint32_t *bus, const wire_select *s, const wire_select *end) {
    for (; s != end; s++) {
        uint32_t line = 0;
        if (s->decoded) line = ((bus[33] >> 3) & 0xf) == s->select && (bus[34] & 1) == 0 ? 0 : 1;
        bus[s->to] = (bus[s->to] & ~s->to_mask) | ((line << s->to_low) & s->to_mask);
    }
}

void run_wiring_in(uint32_t *bus, const wiring &w) {
    run_steps(bus, w.in.data(), w.in.data() + w.in.size());
    run_selects(bus, w.selects.data(), w.selects.data() + w.selects.size());
}

void run_wiring_out(uint32_t *bus, const wiring &w) {
    run_steps(bus, w.out.data(), w.out.data() + w.out.size());
}

// What the four edges of a type do, made once from its constant tables:
// the groups with edge operations, in group order, each with its wiring
// before and after its edge.  A type without such groups, or with a bus
// record too short for the core's words, has an empty plan and its edges
// cost a test.
struct edge_group {
    int group;
    edge_fn fn[4]; // per core_edge; null: the slot is empty
    wiring wires;
    // the map's straight-line form of the same wiring, when it has one
    // for records of this size
    void (*wired_in)(uint32_t *bus);
    void (*wired_out)(uint32_t *bus);
    // the map's wiring and this group's edge in one call, when the map has
    // that form and the group's edges are the ones it was made for
    edge_fn whole[4];
};

// A type whose every edged group has its whole form (the common case: one
// or two groups) also has the calls of each edge as a flat list, which the
// edge entries run without the wiring tests.
struct edge_call {
    edge_fn fn;
    int group;
};
constexpr int edge_calls_max = 4;

// A plan takes a power-of-two size, so that the entries find a slot's
// plan by a shift.
struct alignas(512) edge_plan {
    const dev_type *type; // null until made
    int call_count;       // 0: the groups run through `groups`
    edge_call calls[4][edge_calls_max];
    std::vector<edge_group> groups;
};

void make_edge_plan(edge_plan &p, const dev_type *type) {
    p.groups.clear();
    p.call_count = 0;
    p.type = type;
    int words = type->pin_iface ? type->pin_iface->bus_words : 0;
    if (words <= 34) return;
    for (int g = 0; g < type->group_count; g++) {
        const reg_group &grp = type->groups[g];
        const edge_ops *e = edges_of(grp);
        if (!e) continue;
        edge_group &eg = p.groups.emplace_back();
        eg.group = g;
        for (int k = 0; k < 4; k++)
            eg.fn[k] = edge_slot(e, core_edge(k));
        add_wiring(eg.wires, grp.pin_map, words);
        const pin_map *map = grp.pin_map;
        if (map && map->wired_in && map->wired_out && uint32_t(words) >= map->wired_words) {
            eg.wired_in = map->wired_in;
            eg.wired_out = map->wired_out;
            if (map->wired_edge[0] && map->wired_edge[1] && map->wired_edge[2] &&
                map->wired_edge[3] && map->wired_for == e)
                for (int k = 0; k < 4; k++)
                    eg.whole[k] = map->wired_edge[k];
        }
    }
    const int n = int(p.groups.size());
    if (n > edge_calls_max) return;
    for (const edge_group &eg : p.groups)
        if (!eg.whole[0] || !eg.whole[1] || !eg.whole[2] || !eg.whole[3]) return;
    for (int k = 0; k < 4; k++)
        for (int i = 0; i < n; i++)
            p.calls[k][i] = {p.groups[size_t(i)].whole[k], p.groups[size_t(i)].group};
    p.call_count = n;
}

edge_plan edge_plans[dev_type_slots];

// The cycles that an instruction-level step adds to the count beyond the
// cycle it runs in (a multi-cycle instruction, wait states): the models
// are clocked in every cycle of the device, so each of them is owed a full
// run of the four edges after the last edge of the step's cycle.
dev_state *owed_dev = nullptr;
uint32_t owed_cycles = 0;
// While those are paid: how many of the counted cycles lie after the one
// whose edges run.
uint32_t owed_behind = 0;

// The device cycle whose edges run: the count less the cycles the step
// has counted but whose edges are still owed.
inline uint32_t edge_cycle(const dev_state *st) {
    const uint32_t later = (owed_dev == st ? owed_cycles : 0) + owed_behind;
    return st->cycle_count > later ? st->cycle_count - later : 0;
}

[[gnu::always_inline]] inline void run_edge(dev_state *st, const edge_plan &p, core_edge edge) {
    uint32_t *bus = st->bus_pins;
    if (p.groups.empty() || !bus) return;
    // The power-on reset pulse of the models: the edges of its first eight
    // cycles, also where a step counts an instruction's cycles before their
    // edges run.
    const bool pulse = st->cycle_count < 8 || ((owed_dev == st || owed_behind) && edge_cycle(st) < 8);
    if (pulse) bus[30] = 1;
    // Nothing more in fast mode 2: the models stand still, and nothing but
    // their edges reads or moves the words wired to them.
    if (st->sim && st->sim->fast_mode == 2) return;
    // The cycle model drives the reset pin itself, from its first half-cycle
    // on; the edges end the pulse for the instruction-level step, or the
    // models would stay in reset, and at the first edge after it for both.
    if (!pulse && bus[30] && (sim_runs_fast(st->sim) || (edge == edge_t0_rise && edge_cycle(st) == 8)))
        bus[30] = 0;
    if (edge == edge_t0_rise)
        bus[26] = 0;
    else if (edge == edge_t1_rise)
        bus[26] = 1;
    for (const edge_group &eg : p.groups) {
        if (edge_fn whole = eg.whole[edge]) {
            whole(bus, eg.group);
            continue;
        }
        if (eg.wired_in)
            eg.wired_in(bus);
        else
            run_wiring_in(bus, eg.wires);
        if (edge_fn fn = eg.fn[edge]) fn(bus, eg.group);
        if (eg.wired_out)
            eg.wired_out(bus);
        else
            run_wiring_out(bus, eg.wires);
    }
    if (core_pins_trace_fn) core_pins_trace(bus, edge_names[edge]);
}

void run_owed(dev_state *st, const edge_plan &p) {
    uint32_t n = owed_cycles;
    owed_dev = nullptr;
    owed_cycles = 0;
    if (p.groups.empty() || (st->sim && st->sim->fast_mode == 2)) return;
    for (uint32_t i = 0; i < n; i++) {
        owed_behind = n - 1 - i;
        run_edge(st, p, edge_t0_rise);
        run_edge(st, p, edge_t0_fall);
        run_edge(st, p, edge_t1_rise);
        run_edge(st, p, edge_t1_fall);
    }
    owed_behind = 0;
}

// The plan of a device's type, made on its first edge (again when the
// slot's type changed), and the edge the long way: the reset pulse, the
// owed cycles, the trace, the groups' wiring.
template <core_edge edge> [[gnu::noinline]] void run_edge_full(dev_state *st) {
    if (st->type_index < 0 || st->type_index >= dev_type_slots || !dev_types[st->type_index])
        return;
    edge_plan &p = edge_plans[st->type_index];
    if (p.type != dev_types[st->type_index]) make_edge_plan(p, dev_types[st->type_index]);
    run_edge(st, p, edge);
    if (edge == edge_t1_fall && owed_dev == st) run_owed(st, p);
}

// Each entry point below has its own copy, with the edge a constant.  The
// usual edge -- its plan made, past the reset pulse, nothing owed, no
// trace, a flat call list -- takes run_edge's few checks that can matter
// there and runs the calls, the last one as a tail call; anything else
// goes the long way.
template <core_edge edge> [[gnu::always_inline]] inline void run_planned_edge(dev_state *st) {
    if (!st) return;
    const uint32_t ti = uint32_t(st->type_index);
    if (ti >= uint32_t(dev_type_slots)) return;
    const edge_plan &p = edge_plans[ti];
    uint32_t *bus = st->bus_pins;
    const int n = p.call_count;
    // Cycles owed on any device (owed_cycles is nonzero exactly while
    // owed_dev is set) send the edge the long way: one test for both words.
    if (p.type != dev_types[ti] || !n || !bus || st->cycle_count < 8 ||
        (owed_cycles | owed_behind) || core_pins_trace_fn) [[unlikely]]
        return run_edge_full<edge>(st);
    const sim_control *sim = st->sim;
    if (sim && sim->fast_mode == 2) return;
    if (bus[30] && (sim_runs_fast(sim) || (edge == edge_t0_rise && st->cycle_count == 8)))
        bus[30] = 0;
    if (edge == edge_t0_rise)
        bus[26] = 0;
    else if (edge == edge_t1_rise)
        bus[26] = 1;
    const edge_call *c = p.calls[edge];
    if (n == 2) { // the usual count: no loop
        c[0].fn(bus, c[0].group);
        return c[1].fn(bus, c[1].group);
    }
    const edge_call *last = c + (n - 1);
    for (; c != last; c++)
        c->fn(bus, c->group);
    last->fn(bus, last->group);
}

dev_state *state_of(int dev) {
    return dev >= 0 && dev < dev_max ? dev_states[dev] : nullptr;
}

const dev_type *type_of(const dev_state *st) {
    if (!st || st->type_index < 0 || st->type_index >= dev_type_slots) return nullptr;
    return dev_types[st->type_index];
}

} // namespace

void (*core_pins_trace_fn)(void *ctx, const uint32_t *bus, const char *edge_name) = nullptr;
void *core_pins_trace_ctx = nullptr;

void core_pins_trace(const uint32_t *bus, const char *edge_name) {
    if (core_pins_trace_fn) core_pins_trace_fn(core_pins_trace_ctx, bus, edge_name);
}

void core_pins_owe_edges(dev_state *st, uint32_t cycles) {
    if (!cycles) return;
    owed_dev = st;
    owed_cycles = cycles;
}

void core_pins_reset_bus(uint32_t *bus, int words) {
    for (int i = 0; i < words; i++)
        bus[i] = 0;
    if (words < 44) return;
    for (int i = 1; i <= 4; i++)
        bus[i] = 1;
    bus[18] = 0xffffffff;
    bus[19] = 1;
    bus[34] = 1;
    bus[37] = 1;
    for (int i = 40; i <= 43; i++)
        bus[i] = 1;
}

void core_pins_wire_in(uint32_t *bus, int words, const pin_map *map) {
    wiring w;
    add_wiring(w, map, words);
    run_wiring_in(bus, w);
}

void core_pins_wire_out(uint32_t *bus, int words, const pin_map *map) {
    wiring w;
    add_wiring(w, map, words);
    run_wiring_out(bus, w);
}

void core_pins_edge(dev_state *st, const dev_type *type, core_edge edge) {
    if (st && st->edges.parked) {
        st->edges.at = park_between;
        core_pins_park_wake(st);
    }
    edge_plan p{};
    make_edge_plan(p, type);
    run_edge(st, p, edge);
}

void core_pins_init_on(dev_state *st, const dev_type *type) {
    int words = type->pin_iface ? type->pin_iface->bus_words : 0;
    if (st->bus_pins) core_pins_reset_bus(st->bus_pins, words);
    st->pin_read_pending = 0;
    for (int g = 0; g < type->group_count; g++)
        if (const edge_ops *e = edges_of(type->groups[g]))
            if (e->init) e->init(st->bus_pins, g);
}

void core_pins_free_on(const dev_type *type) {
    for (int g = 0; g < type->group_count; g++)
        if (const edge_ops *e = edges_of(type->groups[g]))
            if (e->free) e->free(g);
}

int core_pins_claims_on(const dev_type *type, uint32_t addr, int space) {
    for (int g = 0; g < type->group_count; g++)
        if (const edge_ops *e = edges_of(type->groups[g]))
            if (e->claims_address && e->claims_address(g, addr, space) == 1) return 1;
    return 0;
}

namespace {

// A cycle under the cycle model that runs its edges keeps the bus before
// and after each of them for the parking test (dev_edge_park::points).
template <core_edge edge> [[gnu::noinline]] void model_edge(dev_state *st) {
    core_model_park *m = core_model_park_of(st);
    const int words = m ? core_pins_park_words(st) : 0;
    if (!words) return run_planned_edge<edge>(st);
    uint32_t(*rows)[dev_edge_park::bus_max] = m->points[m->cur & 1];
    memcpy(rows[2 * edge], st->bus_pins, sizeof(uint32_t) * size_t(words));
    run_planned_edge<edge>(st);
    memcpy(rows[2 * edge + 1], st->bus_pins, sizeof(uint32_t) * size_t(words));
    m->taken |= uint8_t(3u << (2 * edge));
}

template <core_edge edge> [[gnu::always_inline]] inline void edge_entry(dev_state *st) {
    if (st && st->sim && !sim_runs_fast(st->sim)) [[unlikely]]
        return model_edge<edge>(st);
    run_planned_edge<edge>(st);
}

void run_model_edge(dev_state *st, int edge) {
    switch (edge) {
    case 0:
        return model_edge<edge_t0_rise>(st);
    case 1:
        return model_edge<edge_t0_fall>(st);
    case 2:
        return model_edge<edge_t1_rise>(st);
    default:
        return model_edge<edge_t1_fall>(st);
    }
}

} // namespace

void core_pins_run_edge(dev_state *st, int edge) {
    switch (edge) {
    case 0:
        return run_planned_edge<edge_t0_rise>(st);
    case 1:
        return run_planned_edge<edge_t0_fall>(st);
    case 2:
        return run_planned_edge<edge_t1_rise>(st);
    default:
        return run_planned_edge<edge_t1_fall>(st);
    }
}

uint32_t core_pins_words_driven;
uint32_t core_pins_data_driven;

bool core_pins_edges_stand(const dev_state *st) {
    return st->edges.parked || core_pins_edges_live(st);
}

uint32_t *core_pins_held_bus(const dev_state *st) {
    const core_model_park *m = st->edges.parked ? core_model_park_of(st) : nullptr;
    return m && m->parked && core_pins_park_words(st) > core_pins_hold_word ? st->bus_pins : nullptr;
}

bool core_pins_replay_parked(dev_state *st, cycle_ctx *c, bool *matched) {
    const core_model_park *m = core_pins_edges_stand(st) ? core_model_park_of(st) : nullptr;
    const int words = m && m->parked ? core_pins_park_words(st) : 0;
    if (!words) return false;
    const size_t bytes = sizeof(uint32_t) * size_t(words);
    const uint32_t(*rows)[dev_edge_park::bus_max] = m->points[m->cur & 1];
    for (int e = 0; e < 4; e++) {
        pipe_run_edge(c, e);
        // The edge stands as in the parked cycle it replays: the bus takes
        // the words it left.  A bus it did not see is one the run never
        // had while the edges stood.
        uint32_t *bus = st->bus_pins;
        if (memcmp(bus, rows[2 * e], bytes) == 0) {
            memcpy(bus, rows[2 * e + 1], bytes);
        } else if (core_pins_held_differs(bus, rows[2 * e], words) &&
                   core_pins_park_held_ok(st, rows[2 * e], rows[2 * e + 1])) {
            // The core's hold or data word alone: the edge stood, the bus
            // keeping the two words, as in the run.
            const uint32_t data = bus[core_pins_data_word], hold = bus[core_pins_hold_word];
            memcpy(bus, rows[2 * e + 1], bytes);
            bus[core_pins_data_word] = data;
            bus[core_pins_hold_word] = hold;
        } else {
            *matched = false;
        }
    }
    return true;
}

int core_pins_replay_bus(dev_state *st, uint32_t *saved) {
    const core_model_park *m = core_pins_edges_stand(st) ? core_model_park_of(st) : nullptr;
    const int words = m && m->parked ? core_pins_park_words(st) : 0;
    if (!words) return 0;
    const size_t bytes = sizeof(uint32_t) * size_t(words);
    memcpy(saved, st->bus_pins, bytes);
    memcpy(st->bus_pins, m->points[m->cur & 1][7], bytes);
    return words;
}

namespace {
core_model_park *parks[dev_max];

void set_live(core_model_park *m, bool live) {
    if (m->live != live) core_pins_live_devices += live ? 1 : -1;
    m->live = live;
}
} // namespace

int core_pins_live_devices;

bool core_pins_edges_live_of(const dev_state *st) {
    const int d = st ? st->dev_num : -1;
    const core_model_park *m = d >= 0 && d < dev_max ? parks[d] : nullptr;
    return m && m->live && m->st == st;
}

core_model_park *core_model_park_of(const dev_state *st) {
    const int d = st ? st->dev_num : -1;
    if (d < 0 || d >= dev_max) return nullptr;
    core_model_park *&m = parks[d];
    if (!m) m = static_cast<core_model_park *>(calloc(1, sizeof(core_model_park)));
    if (m && m->st != st) {
        // A new device in the slot: nothing of the old one counts.
        set_live(m, false);
        memset(static_cast<void *>(m), 0, sizeof *m);
        m->st = st;
    }
    return m;
}

int core_pins_park_words(const dev_state *st) {
    const dev_type *type = type_of(st);
    if (!type || !st->bus_pins || !type->pin_iface || !type->pin_iface->enabled) return 0;
    const int words = type->pin_iface->bus_words;
    return words > 0 && words <= dev_edge_park::bus_max ? words : 0;
}

bool core_pins_model_cycle_parked(dev_state *st, cycle_ctx *c) {
    dev_edge_park &p = st->edges;
    core_model_park *m = core_model_park_of(st);
    const int words = core_pins_park_words(st);
    const size_t bytes = sizeof(uint32_t) * size_t(words);
    uint32_t(*rows)[dev_edge_park::bus_max] = m->points[m->cur & 1];
    p.at = park_in_step;
    m->held = 0;
    m->stood_own = 0;
    // The hold and data words every edge of the cycle saw, while the same.
    uint32_t data = 0, hold = 0;
    bool constant = true;
    for (int e = 0; e < 4; e++) {
        m->edge_next = uint8_t(e);
        if (e == 0)
            pipe_run_edge(c, 0);
        else
            core_pins_phase_step(0, e);
        if (p.parked) {
            uint32_t *bus = st->bus_pins;
            if (e == 0) {
                data = bus[core_pins_data_word];
                hold = bus[core_pins_hold_word];
            } else if (bus[core_pins_data_word] != data || bus[core_pins_hold_word] != hold) {
                constant = false;
            }
            if (memcmp(bus, rows[2 * e], bytes) == 0) {
                // The edge would run as it ran when the edges parked.
                memcpy(bus, rows[2 * e + 1], bytes);
                continue;
            }
            if (core_pins_held_differs(bus, rows[2 * e], words) &&
                core_pins_park_held_ok(st, rows[2 * e], rows[2 * e + 1])) {
                // The core's hold or data word alone differs: the edge
                // stands, the bus keeps the two words, and the models take
                // them at the cycle's end.
                memcpy(m->stood[e], bus, bytes);
                m->stood_own |= uint8_t(1u << e);
                m->held = 1;
                data = bus[core_pins_data_word];
                hold = bus[core_pins_hold_word];
                memcpy(bus, rows[2 * e + 1], bytes);
                bus[core_pins_data_word] = data;
                bus[core_pins_hold_word] = hold;
                continue;
            }
            // The core drove other words: the edges before run now, this
            // one and the rest in their places.
            core_pins_park_wake(st);
        }
        run_model_edge(st, e);
    }
    p.at = park_after_core;
    if (!p.parked) return false;
    const uint32_t *bus = st->bus_pins;
    constant = constant && bus[core_pins_data_word] == data && bus[core_pins_hold_word] == hold;
    if (core_pins_park_held(st)) {
        m->held = 1;
    } else if (m->held && constant) {
        // The models already were as a cycle with these words leaves them:
        // the cycle repeats with them from now on.
        for (int r = 0; r < 8; r++) {
            rows[r][core_pins_data_word] = data;
            rows[r][core_pins_hold_word] = hold;
        }
    }
    m->stood_own = 0;
    return true;
}

// Off unless DSP_LIVE_EDGES=1 is in the environment (or a test sets it):
// going live drops the loops learnt beside parked edges (the traceback's),
// and learning those again every block costs more than the poll's stretch
// saves.
int core_pins_live_enabled = [] {
    const char *v = getenv("DSP_LIVE_EDGES");
    return v && v[0] == '1' ? 1 : 0;
}();
uint64_t core_pins_live_stretch_cycles;
uint64_t core_pins_live_faults;

namespace {

// The totals of the access rings before live edges run, and what the edges
// added to them after.
int ring_rows_now() {
    const dev_debug *db = cur_dev_debug;
    if (!db || !db->region_display || !cur_dev_type) return 0;
    return std::min(cur_dev_type->region_count, core_model_park::ring_rows_max);
}

void rings_before(uint32_t (*t)[2], int rows) {
    const dbg_region_display *r = cur_dev_debug->region_display;
    for (int i = 0; i < rows; i++) {
        t[i][0] = r[i].writes.total;
        t[i][1] = r[i].reads.total;
    }
}

void rings_after(core_model_park *m, const uint32_t (*t)[2], int rows) {
    const dbg_region_display *r = cur_dev_debug->region_display;
    for (int i = 0; i < rows; i++) {
        m->ring_adds[i][0] += r[i].writes.total - t[i][0];
        m->ring_adds[i][1] += r[i].reads.total - t[i][1];
    }
}

// One edge of a live cycle, its ring entries counted.
void live_edge(dev_state *st, core_model_park *m, int e) {
    uint32_t t[core_model_park::ring_rows_max][2];
    const int rows = ring_rows_now();
    if (rows) rings_before(t, rows);
    core_pins_run_edge(st, e);
    if (rows) rings_after(m, t, rows);
}

// Leaves live edges: a stretch is caught up while the rows still stand for
// the run's edges, and what the steady loops were learning beside them is
// dropped.  A loop learnt beside them stays kept: its key holds the rows,
// and it begins again only beside live edges on the same ones (the next
// block's poll of the same accelerator).
void live_end(dev_state *st, core_model_park *m) {
    core_model_unwatched(st);
    core_model_forget(st);
    st->edges.candidate = 0;
    if (m) {
        set_live(m, false);
        m->parked = 0;
        m->taken = 0;
        m->ran = 0;
        m->rows_prev = 0;
    }
}

// The model's cycle beside live edges, the first `stood` of which ran
// already in this cycle on the learnt bus (a stretch's cycle that ended at
// them): each of those stands, the bus taking the words it left; the rest
// run in their places.  The edges stay live while every phase showed and
// every edge left the learnt bus.
void live_model_cycle(dev_state *st, cycle_ctx *c) {
    core_model_park *m = core_model_park_of(st);
    const dev_group_lists &lists = dev_group_lists_of(cur_dev_type);
    const bool loops = lists.requesting.empty() || lists.requests_marked;
    m->ran = 0;
    if (loops && core_model_take_cycle(c)) return;
    const int stood = m->ran;
    m->ran = 0;
    const size_t bytes = sizeof(uint32_t) * size_t(core_pins_park_words(st));
    const uint32_t(*rows)[dev_edge_park::bus_max] = m->points[m->cur & 1];
    const uint32_t driven = core_pins_words_driven;
    bool same = stood == 0;
    for (int e = 0; e < 4; e++) {
        if (e == 0)
            pipe_run_edge(c, 0);
        else
            core_pins_phase_step(0, e);
        const bool saw = memcmp(st->bus_pins, rows[2 * e], bytes) == 0;
        if (e < stood) {
            if (!saw) core_pins_live_faults++;
            memcpy(st->bus_pins, e + 1 == stood ? m->out : rows[2 * e + 1], bytes);
            continue;
        }
        live_edge(st, m, e);
        same = same && saw && memcmp(st->bus_pins, rows[2 * e + 1], bytes) == 0;
    }
    // Models gone quiet leave the state, so that the edges may park.
    if (same && loops && driven == core_pins_words_driven && !core_pins_models_quiet(st))
        core_model_after_cycle(c);
    else
        live_end(st, m);
}

} // namespace

bool core_pins_live_cycle(dev_state *st) {
    core_model_park *m = core_model_park_of(st);
    if (!m || !m->live || !m->parked || !core_pins_live_enabled || st->edges.parked || !st->sim ||
        sim_runs_fast(st->sim) || st->sim->reset_held == 1 || st->cycle_count < 8 || core_pins_trace_fn ||
        (owed_cycles | owed_behind) || dev_pins_moved(st) || !core_pins_park_words(st)) {
        live_end(st, m);
        return false;
    }
    core_pins_cycle();
    return true;
}

bool core_pins_live_stretch_edges(dev_state *st) {
    if (!core_pins_edges_live(st)) return true;
    core_model_park *m = core_model_park_of(st);
    const int words = core_pins_park_words(st);
    if (!m || !m->live || !words) return false;
    const size_t bytes = sizeof(uint32_t) * size_t(words);
    const uint32_t(*rows)[dev_edge_park::bus_max] = m->points[m->cur & 1];
    for (int e = 0; e < 4; e++) {
        // The bus the core's phase would have left: the learnt one, as the
        // stretch's cycle is the learnt cycle.
        memcpy(st->bus_pins, rows[2 * e], bytes);
        live_edge(st, m, e);
        m->ran = uint8_t(e + 1);
        if (memcmp(st->bus_pins, rows[2 * e + 1], bytes) != 0) {
            memcpy(m->out, st->bus_pins, bytes);
            memcpy(st->bus_pins, rows[7], bytes);
            return false;
        }
    }
    core_pins_live_stretch_cycles++;
    return true;
}

const uint32_t (*core_pins_live_rows(const dev_state *st, int *words))[dev_edge_park::bus_max] {
    *words = 0;
    if (!core_pins_edges_live(st)) return nullptr;
    const core_model_park *m = core_model_park_of(st);
    const int n = core_pins_park_words(st);
    if (!m || !m->live || !m->parked || !n) return nullptr;
    *words = n;
    return m->points[m->cur & 1];
}

uint32_t core_pins_live_ring_adds(const dev_state *st, int row, int k) {
    const core_model_park *m = core_model_park_of(st);
    return m && row >= 0 && row < core_model_park::ring_rows_max ? m->ring_adds[row][k & 1] : 0;
}

void core_pins_live_consider(dev_state *st, core_model_park *m) {
    const int words = core_pins_park_words(st);
    const int cur = m->cur & 1;
    const bool prev = m->rows_prev;
    m->rows_prev = 1;
    bool same = prev && words && core_pins_live_enabled;
    const size_t bytes = sizeof(uint32_t) * size_t(words);
    for (int r = 0; same && r < 8; r++)
        same = memcmp(m->points[cur][r], m->points[cur ^ 1][r], bytes) == 0;
    if (!same) {
        m->cur = uint8_t(cur ^ 1);
        return;
    }
    // The rows of `cur` are the bus of both cycles.  What was being learnt
    // was learnt beside another bus; a kept loop begins again only where
    // its key's rows are these.
    core_model_forget(st);
    m->parked = 1;
    set_live(m, true);
    m->ran = 0;
    st->edges.candidate = 0;
}

void core_pins_init(int dev) {
    dev_state *st = state_of(dev);
    if (const dev_type *type = type_of(st)) core_pins_init_on(st, type);
}

void core_pins_t0_rise(int dev) {
    edge_entry<edge_t0_rise>(state_of(dev));
}

void core_pins_t0_fall(int dev) {
    edge_entry<edge_t0_fall>(state_of(dev));
}

void core_pins_t1_rise(int dev) {
    edge_entry<edge_t1_rise>(state_of(dev));
}

void core_pins_t1_fall(int dev) {
    edge_entry<edge_t1_fall>(state_of(dev));
}

void core_pins_free(int dev) {
    if (const dev_type *type = type_of(state_of(dev))) core_pins_free_on(type);
}

int core_pins_claims_address(int dev, uint32_t addr, int space) {
    const dev_type *type = type_of(state_of(dev));
    if (!type) type = cur_dev_type;
    return type ? core_pins_claims_on(type, addr, space) : 0;
}

void core_pins_phase_step(int group, int phase) {
    if (group != 0 || phase < 0 || phase > 3) return;
    // The instruction-level step does all its work in the last phase.
    if ((phase == 1 || phase == 2) && cur_dev_state && sim_runs_fast(cur_dev_state->sim)) return;
    if (!core_bind_current()) return;
    cycle_ctx *c = core_cur.ctx;
    if (phase == 0) {
        if (core_cycle_reset_held()) return;
        c->illegal_program_flags = 0;
    }
    if (!sim_runs_fast(core_cur.sim)) {
        // A cycle of the model with its edges between the phases: a steady
        // loop neither sees nor runs it.
        if (phase == 0) {
            if (dev_state *st = cur_dev_state; st && core_pins_edges_live(st)) live_end(st, core_model_park_of(st));
            core_model_unwatched(cur_dev_state);
        }
        pipe_run_edge(c, phase);
        if (phase == 3 && (c->stack_step & stack_step_restart)) core_stack_error_restart();
    } else if (phase == 3) {
        pipe_sample_mode_pins(c, core_cur.sim);
        dev_state *st = cur_dev_state;
        const uint32_t before = st ? st->cycle_count : 0;
        pipe_step_instruction(c);
        if (st) core_pins_owe_edges(st, st->cycle_count - before);
    }
    if (phase == 3) {
        core_bind_current();
        core_cycle_report_illegal();
    }
}

void core_pins_cycle() {
    // Phase 0.
    // Bound already in the common cycle: asked here without a call.
    if (!core_bound_still() && !core_bind_current()) return; // and so would every later phase
    cycle_ctx *c = core_cur.ctx;
    bool fast = false;
    // The held reset's own test, asked here first: it is rarely held.
    bool held = core_cur.sim && core_cur.sim->reset_held == 1;
    if (!held || !core_cycle_reset_held()) {
        c->illegal_program_flags = 0;
        if (sim_runs_fast(core_cur.sim)) {
            fast = true;
        } else {
            dev_state *st = cur_dev_state;
            if (const core_model_park *m = st->edges.parked ? core_model_park_of(st) : nullptr; m && m->parked) {
                // Parked under the cycle model (the driver's parked path):
                // the core is clocked cycle by cycle as on a type without
                // edges, so a steady loop may take the cycle.  Otherwise the
                // core's phases run with the edges standing where the bus is
                // the one they saw, or differs from it in the core's hold
                // and data words alone; a cycle that woke them, or that put
                // an address word on the bus record (which a later pass of
                // the loop could change), is not one a loop learns from.
                // The hold and data words a stretch puts back as the cycle
                // left them and gives the models their effect (the loop's
                // record, steady_bus_word), wherever the cycle began.
                // (The model's phases ask the register groups for requests
                // themselves here: only groups that mark their requests
                // let a replay see the requests the run saw.)
                const dev_group_lists &lists = dev_group_lists_of(cur_dev_type);
                const bool loops = lists.requesting.empty() || lists.requests_marked;
                if (loops && core_model_take_cycle(c)) return;
                // Of the words a value of the program's may take, only the
                // data word, which the stretch puts back.
                const uint32_t driven = core_pins_words_driven, data = core_pins_data_driven;
                if (core_pins_model_cycle_parked(st, c) && loops &&
                    core_pins_words_driven - driven == core_pins_data_driven - data)
                    core_model_after_cycle(c);
                else
                    core_model_unwatched(st);
                return;
            }
            if (core_pins_edges_live(st)) return live_model_cycle(st, c);
            // A steady loop takes the cycle without the model.
            if (core_model_take_cycle(c)) return;
            pipe_run_edge(c, 0);
            for (int phase = 1; phase <= 3; phase++)
                core_pins_phase_step(0, phase);
            core_model_after_cycle(core_cur.ctx);
            return;
        }
    }
    if (!fast || !sim_runs_fast(cur_dev_state->sim)) {
        for (int phase = 1; phase <= 3; phase++)
            core_pins_phase_step(0, phase);
        return;
    }
    // Nothing ran since the binding: phases 1 and 2 have nothing to do and
    // phase 3 would find the binding as it is (so the sampling may take the
    // type's facts from it).
    core_sample_bound_pins(c);
    // The step may take the binding's facts while nothing binds again.
    core_cur.step_ctx = c;
    pipe_step_instruction(c);
    core_cur.step_ctx = nullptr;
    // Only these conditions make a report.  The step runs on this device's
    // own blocks and leaves the binding's records as they were (a remap only
    // moves the region generation, and binding again gives the same blocks),
    // so the report alone binds again first; every later user of the
    // binding outside a cycle binds for itself.
    constexpr uint32_t reported =
        illegal_sram_zero_ws | illegal_vector_insn | illegal_pc_relative_pcd;
    if (c->illegal_program_flags & reported) {
        core_bind_current();
        core_cycle_report_illegal();
    }
}

const core_pin_ops core_pins_ops = {
    .init = core_pins_init,
    .t0_rise = core_pins_t0_rise,
    .t0_fall = core_pins_t0_fall,
    .t1_rise = core_pins_t1_rise,
    .t1_fall = core_pins_t1_fall,
    .free = core_pins_free,
    .phase_step = core_pins_phase_step,
    .claims_address = core_pins_claims_address,
};
