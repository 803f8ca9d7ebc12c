// The `enc` register group: the DSP-side interface of the cipher
// coprocessor.  Its eight registers are the first words of the cipher
// model's instance, which lives in the group's state block:
//
//   words   0..7    encr4 encr3 encr2 encr1 encen encwsr encdtr encadr
//   word    8       the latched `fclk` input pin (0 or 1)
//   words   9..212  model block B (word 9 the model time)
//   words 213..603  model block A
//   words 604..611  the program's accesses in flight on the bus record
//                   and the model's own request word (periph/coproc.h)
//
// The model takes its blocks as (A, B, the bus record, words 0..8).  The
// first four registers read 0; the others show and take only their own
// bits (encen bit 0, encwsr bits 0-3, encdtr and encadr bits 0-15), the
// other bits of their words staying as the model left them.
//
// The rising edges latch the pin while its group is known and clock the
// model 3 units, the falling edges 47; in fast_mode 2 the edges do nothing
// and with fast_mode 1 the model itself stands still (ciph_advance).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "cipher/ciph_model.h"
#include "kernel/pin_wired.h"
#include "periph/coproc.h"
#include "periph/per_models.h"

bool enc_idle_edges = true;

namespace {

constexpr const char *help_enc_encr4[] = {"Reserved", nullptr};
constexpr const char *help_enc_encr3[] = {"Reserved", nullptr};
constexpr const char *help_enc_encr2[] = {"Reserved", nullptr};
constexpr const char *help_enc_encr1[] = {"Reserved", nullptr};
constexpr const char *help_enc_encen[] = {"Reserved", nullptr};
constexpr const char *help_enc_encwsr[] = {" ENCWSR (Encryption Waitstates)", nullptr};
constexpr const char *help_enc_encdtr[] = {"ENCDTR (Encryption Data Register)", nullptr};
constexpr const char *help_enc_encadr[] = {"ENCADR (Encryption Address Register)", nullptr};

constexpr periph_layout enc_layout[] = {
    {.reg = 0}, {.reg = 1}, {.reg = 2}, {.reg = 3}, {.reg = per_layout_column_end},
    {.reg = 4}, {.reg = 5}, {.reg = 6}, {.reg = 7}, {.reg = per_layout_column_end},
};

constexpr const char *enc_help[] = {"A5/Fire Coprocessor Interface", "=============================",
                                    nullptr};
constexpr periph_title enc_topics[] = {
    {.name = "enc", .lines = enc_help, .description = "A5/Fire Coprocessor Interface"},
};

// clang-format off
constexpr reg_desc enc_regs[] = {
    {.name = "encr4",   .writable = 0x0,        .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_enc_encr4},
    {.name = "encr3",   .writable = 0x0,        .offset = 1,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_enc_encr3},
    {.name = "encr2",   .writable = 0x0,        .offset = 2,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_enc_encr2},
    {.name = "encr1",   .writable = 0x0,        .offset = 3,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_enc_encr1},
    {.name = "encen",   .writable = 0xffff,     .offset = 4,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_enc_encen},
    {.name = "encwsr",  .writable = 0xffff,     .offset = 5,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_enc_encwsr},
    {.name = "encdtr",  .writable = 0xffff,     .offset = 6,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_enc_encdtr},
    {.name = "encadr",  .writable = 0xffff,     .offset = 7,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_enc_encadr},
};
// clang-format on
constexpr int enc_reg_count = sizeof enc_regs / sizeof enc_regs[0];

// The bits of each register's word that the register shows and a write
// replaces.
struct enc_view {
    uint32_t bits;
};
constexpr enc_view enc_views[] = {
    {.bits = 0}, {.bits = 0}, {.bits = 0}, {.bits = 0},
    {.bits = 0x1}, {.bits = 0xf}, {.bits = 0xffff}, {.bits = 0xffff},
};
static_assert(sizeof enc_views / sizeof enc_views[0] == enc_reg_count);

constexpr int enc_pin_word = 8;
constexpr int enc_state_words = 612;
static_assert(ciph_state_words <= enc_state_words && enc_pin_word == ciph_d_words - 1);

uint32_t view(const uint32_t *s, int r) {
    return s[r] & enc_views[r].bits;
}

void store(int group, int r, uint32_t value) {
    uint32_t *s = per_state(group);
    uint32_t bits = enc_views[r].bits;
    s[r] = (s[r] & ~bits) | (value & 0xffff & bits);
    coproc_updated(group, r, enc_regs[r].writable);
}

constexpr int enc_bus_record = ciph_state_words;
static_assert(enc_bus_record + coproc_bus_words <= enc_state_words);

constexpr coproc_regs enc_model = {
    .count = enc_reg_count, .view = view, .store = store, .bus_record = enc_bus_record};
using enc_paths = coproc_paths<enc_model>;

// ---------------------------------------------------------------- edges

void advance(uint32_t *s, uint32_t *bus, uint32_t step) {
    ciph_advance(s[ciph_state_b + ciph_b_time] + step, s + ciph_state_a, s + ciph_state_b, bus,
                 s + ciph_state_d);
}

// The power-on state: the whole block cleared, then the model's initial
// signals (at a device's creation and at every device reset).
void enc_init(uint32_t *bus, int group) {
    uint32_t *s = per_state(group);
    std::fill_n(s, enc_state_words, 0u);
    ciph_reset(s + ciph_state_a, s + ciph_state_b, bus, s + ciph_state_d);
    coproc_bus_clear(s + enc_bus_record, bus);
}

// The rising edges latch the pin while its group is known.
[[gnu::always_inline]] inline void latch_pin(const dev_state *st, uint32_t *s, int group) {
    const reg_group &row = per_row(group);
    if (row.pin_group >= 0 && row.pin_group < cur_dev_type->pin_group_count) {
        const pin_group &pins = dev_pins(st)[row.pin_group].cur;
        if (pins.known) s[enc_pin_word] = (pins.levels & row.pin_mask) ? 1 : 0;
    }
}

// Under the cycle model the model runs every edge: a cycle that left the
// whole instance (its bus record included) as it found it, the time aside,
// does the same again from the same bus words, so it is quiet.  Each
// device keeps the instance as its cycle began (made on first use; without
// room the model is never quiet).
struct enc_cycle_start {
    const uint32_t *block; // the instance it was taken from
    bool taken, quiet;
    uint32_t words[enc_state_words];
};
enc_cycle_start *enc_starts[dev_max];

enc_cycle_start *enc_start_of(const dev_state *st) {
    const int d = st->dev_num;
    if (d < 0 || d >= dev_max) return nullptr;
    if (!enc_starts[d]) enc_starts[d] = static_cast<enc_cycle_start *>(calloc(1, sizeof(enc_cycle_start)));
    return enc_starts[d];
}

constexpr int enc_time_word = ciph_state_b + ciph_b_time;

[[gnu::noinline]] void enc_cycle_begins(const dev_state *st, const uint32_t *s) {
    enc_cycle_start *c = enc_start_of(st);
    if (!c) return;
    memcpy(c->words, s, sizeof c->words);
    c->block = s;
    c->taken = true;
    c->quiet = false;
}

[[gnu::noinline]] void enc_cycle_ends(const dev_state *st, const uint32_t *s) {
    enc_cycle_start *c = enc_start_of(st);
    if (!c) return;
    const bool whole = c->taken && c->block == s;
    c->taken = false;
    c->quiet = whole && memcmp(c->words, s, sizeof(uint32_t) * enc_time_word) == 0 &&
               memcmp(c->words + enc_time_word + 1, s + enc_time_word + 1,
                      sizeof(uint32_t) * size_t(enc_state_words - enc_time_word - 1)) == 0;
}

// The model's part of an edge, then the core's bus words of the program's
// accesses for the next edge.
template <core_edge edge> [[gnu::always_inline]] inline void enc_edge(uint32_t *bus, int group) {
    const dev_state *st = cur_dev_state;
    if (st->sim->fast_mode == 2) return;
    uint32_t *s = st->reg_blocks[group];
    if (edge == edge_t0_rise && st->sim->fast_mode == 0) enc_cycle_begins(st, s);
    // Its own request word while the model runs; a model that stands
    // still holds the one it last drove.
    const bool runs = st->sim->fast_mode == 0;
    if (runs)
        coproc_pin_enter(s + enc_bus_record, bus);
    else
        coproc_pin_still(s + enc_bus_record, bus);
    if (edge == edge_t0_rise || edge == edge_t1_rise) latch_pin(st, s, group);
    // A model that stands still is not called: it would return at once.
    if (runs) advance(s, bus, edge == edge_t0_rise || edge == edge_t1_rise ? 3 : 47);
    if (runs) coproc_pin_leave(s + enc_bus_record, bus);
    coproc_bus_edge(s + enc_bus_record, bus, edge);
    if (edge == edge_t1_fall && runs) enc_cycle_ends(st, s);
}

void enc_reset(uint32_t *bus, int group);

// Outside fast_mode 0 the cipher model stands still and the edges only
// latch the pin, which holds its level while the pins stay as they are:
// every such cycle leaves the instance as it found it.
int enc_quiet(const uint32_t *, int group) {
    const dev_state *st = cur_dev_state;
    if (!st || !st->sim) return 0;
    if (st->sim->fast_mode != 0) return 1;
    // Under the cycle model: the last cycle repeated itself, with no
    // program access in flight.
    const uint32_t *s = st->reg_blocks[group];
    const enc_cycle_start *c = st->dev_num >= 0 && st->dev_num < dev_max ? enc_starts[st->dev_num] : nullptr;
    return c && c->quiet && c->block == s && coproc_bus_idle(s + enc_bus_record) ? 1 : 0;
}

// The cycles parked edges stood for, in the simulation mode they parked
// in (dev_edge_park::mode): in mode 0 -- the cycle model's phases or the
// instruction-level step, whichever drove the core -- the model's time
// goes on as its edges would have moved it; in fast mode it stands still.
void enc_skip(uint32_t *, int group, uint32_t cycles) {
    const dev_state *st = cur_dev_state;
    if (!st || st->edges.mode != 0) return;
    ciph_skip_cycles(st->reg_blocks[group] + ciph_state_b, cycles);
}

// A parked cycle with the core's hold or another data word on the bus:
// in mode 0 the model takes them as its own rule says; in the other modes
// it stands still.
int enc_held_ok(const uint32_t *bus, int group) {
    const dev_state *st = cur_dev_state;
    if (!st || st->edges.mode != 0) return 1;
    return ciph_held_ok(st->reg_blocks[group] + ciph_state_b, bus) ? 1 : 0;
}

int enc_held(const uint32_t *bus, int group) {
    const dev_state *st = cur_dev_state;
    if (!st || st->edges.mode != 0) return 0;
    uint32_t *s = st->reg_blocks[group];
    return ciph_held_cycle(s + ciph_state_a, s + ciph_state_b, bus);
}

constexpr edge_ops enc_edges = {
    .init = enc_init,
    .t0_rise = enc_edge<edge_t0_rise>,
    .t0_fall = enc_edge<edge_t0_fall>,
    .t1_rise = enc_edge<edge_t1_rise>,
    .t1_fall = enc_edge<edge_t1_fall>,
    .free = coproc_edge_free,
    .reset = enc_reset,
    .claims_address = enc_paths::claims,
    .quiet = enc_quiet,
    .skip = enc_skip,
    .held_ok = enc_held_ok,
    .held = enc_held,
};

// A reset ends the program's accesses in flight and releases the select.
void enc_reset(uint32_t *bus, int group) {
    coproc_bus_clear(per_state(group) + enc_bus_record, bus);
    coproc_edge_reset(enc_edges, bus, group);
}

// ---------------------------------------------------------------- pins

// Besides the wiring that `viac` shares (periph/coproc.h), the constant
// is the vector divided by 2 and the select is low while the strobe is low
// on the instance's eight addresses (address bits 3-6 equal to the select
// value).
template <uint32_t ack, uint32_t half_vector, uint32_t select> struct enc_pins {
    static constexpr pin_const_row consts[] = {
        {.word = 38, .low = 0, .high = 7, .value = half_vector},
    };
    static constexpr pin_select_row selects[] = {
        {.kind = 1, .word = 40, .low = 0, .high = 31, .select = select},
    };
    using rows = coproc_wiring<ack>;
    using wired = pin_wired<rows::in, rows::in_count, rows::out, rows::out_count, consts, 1,
                            selects, 1>;
    // The wiring and the edge in one call.  A model that stands still
    // (fast_mode 1) with no program access in flight on its record and its
    // request line already showing the request word it holds only latches
    // the pin: the other words its wiring and edge write are read by no
    // one but the models, each of which writes them again before it runs
    // (its select, vector and acknowledge words, the shared request word),
    // or take the values the accelerator's wiring gave them (address and
    // strobe).
    // The full edge is a function of its own, so that the short path
    // saves no registers.
    template <core_edge edge> [[gnu::noinline]] static void full_edge_fn(uint32_t *bus, int group) {
        wired::in_fn(bus);
        enc_edge<edge>(bus, group);
        wired::out_fn(bus);
    }
    template <core_edge edge> static void edge_fn(uint32_t *bus, int group) {
        const dev_state *st = cur_dev_state;
        if (enc_idle_edges && st->sim->fast_mode == 1) {
            uint32_t *s = st->reg_blocks[group];
            const uint32_t *rec = s + enc_bus_record;
            if (coproc_bus_quiet(rec) && (bus[18] >> ack & 1) == coproc_pin_held(rec)) {
                if (edge == edge_t0_rise || edge == edge_t1_rise) latch_pin(st, s, group);
                return;
            }
        }
        full_edge_fn<edge>(bus, group);
    }
    static constexpr pin_map map = {
        .copy_in = rows::in,
        .copy_in_count = rows::in_count,
        .copy_out = rows::out,
        .copy_out_count = rows::out_count,
        .consts = consts,
        .const_count = 1,
        .selects = selects,
        .select_count = 1,
        .wired_in = wired::in_fn,
        .wired_out = wired::out_fn,
        .wired_words = wired::words,
        .wired_edge = {edge_fn<edge_t0_rise>, edge_fn<edge_t0_fall>, edge_fn<edge_t1_rise>,
                       edge_fn<edge_t1_fall>},
        .wired_for = &enc_edges,
    };
};

} // namespace

// Algorithm complete: the vector the instance's wiring drives in the vector
// cycle (the constant of its pin map holds it divided by 2).
int enc_irq_vectors(int group, int32_t *out) {
    const pin_map *map = per_row(group).pin_map;
    if (!map || map->const_count < 1) return 0;
    out[0] = static_cast<int32_t>(map->consts[0].value * 2);
    return 1;
}

// dogwood-g and -h ($FFC8, vector $4E, line 7) and dogwood-q ($FFA8,
// vector $28, line 5).
constexpr pin_map per_enc_pin_map_gh = enc_pins<7, 0x4e / 2, 9>::map;
constexpr pin_map per_enc_pin_map_q = enc_pins<5, 0x28 / 2, 5>::map;

constexpr periph_ops per_enc_ops = {
    .get_reg = enc_paths::get_reg,
    .set_reg = enc_paths::set_reg,
    .read_x = enc_paths::read_x,
    .write_x = enc_paths::write_x,
    .io_flags = 0x24,
    .state_words = enc_state_words,
    .reg_count = enc_reg_count,
    .reg_table = enc_regs,
    .read_y = enc_paths::read_y,
    .write_y = enc_paths::write_y,
    .edge_ops = &enc_edges,
};

extern const periph_desc per_enc_desc;
constexpr periph_module per_enc_module = {
    .layout_count = sizeof enc_layout / sizeof enc_layout[0],
    .layout = enc_layout,
    .desc = &per_enc_desc,
};
constexpr periph_desc per_enc_desc = {
    .topic_count = 1,
    .topics = enc_topics,
    .module = per_enc_module,
};
