// The `viac` register group: the DSP-side interface of the Viterbi
// accelerator.  The registers have no storage of their own: each is a view
// of the model's shared words D0-D13 (the first words of the group's state
// block), several of them kept inverted, computed on every read and write.
//
//   words     0..13     D, shared with the model
//   words    14..903    model block B (word 14 the model time)
//   words   904..1743   model block A
//   words  1744..1751   the program's accesses in flight on the bus record
//                       and the model's own request word (periph/coproc.h)
//
// The model takes its blocks as (A, B, the bus record, D).  The views:
//
//   register  word  field        inverted  register bits
//   vidr      D0    0-15                   0-15
//   vbmr      D1    0-15                   0-15
//   vptr      D2    0-14         yes       0-14
//   vodr      D3    0-15                   0-15
//   vcsr      D4    0-7                    1-8     (read only)
//   vmr       D5    0-15         yes       0-15
//   vtcr      D6    0-10         yes       0-10
//   vwedr     D7    0-15                   0-15
//   vwadrr    D8    0-5          yes       0-5
//   vpmara    D9    6-21         yes       0-15
//   vpmarb    D9    0-5          yes       10-15
//   vdiba     D10   0-12                   0-12
//   vdica     D11   0-12                   0-12    (read only)
//   vdoba     D12   0-12                   0-12
//   vdoca     D13   0-12                   0-12    (read only)
//
// A write of the two path-metric registers keeps the other field of D9;
// any other write replaces its whole word.  The read-only ones belong to
// the model and take writes without effect.
//
// The update step after a write runs without the cut to the writable mask:
// that cut works on the state word of the register's index, which is not
// where these registers live (for vdoca it is the model time).
//
// A program's reads and writes in cycle-accurate simulation reach the
// model only as bus cycles (coproc_bus_read/write): a command, a FIFO
// value or a path metric is taken by the accelerator's own bus interface,
// and a read gets the register in the form the accelerator drives it onto
// the data bus (`vmr` shows bits 0, 1 and 4-10 only, `vdica` and `vdoca`
// their latched copies), while the debugger sees the views.  With
// fast_mode 1 or 2 the program's moves reach the views only: the
// accelerator takes no command.
//
// The edges clock the model 3 units on the rising and 47 on the falling
// edges, in every simulation mode but fast_mode 2, where they do nothing;
// init gives the model its device type's straps and resets it.
#include <algorithm>

#include "kernel/pin_wired.h"
#include "periph/coproc.h"
#include "periph/per_models.h"
#include "verilog/viac_model.h"

namespace {

constexpr const char *help_viac_vidr[] = {"VIAC input data register (VIDR).", nullptr};
constexpr const char *help_viac_vbmr[] = {"VIAC branch metric register/FIFO (VBMR).", nullptr};
constexpr const char *help_viac_vptr[] = {
    "VIAC polynomial tap register (VPTR)",
    "{R G G G G G G G G G G G G G G G}",
    "{S 2 2 2 2 2 1 1 1 1 1 0 0 0 0 0}",
    "{T 4 3 2 1 0 4 3 2 1 0 4 3 2 1 0}",
    nullptr};
constexpr const char *help_viac_vodr[] = {"VIAC output data register (VODR).", nullptr};
constexpr const char *help_viac_vcsr[] = {
    "VIAC command and status register (VCSR)",
    "{C C C C                        }",
    "{M M M M                        }",
    "{D D D D                        }",
    "{3 2 1 0                        }",
    nullptr};
constexpr const char *help_viac_vmr[] = {"VIAC mode register (VMR)", nullptr};
constexpr const char *help_viac_vtcr[] = {"VIAC counter register (VTCR)", nullptr};
constexpr const char *help_viac_vwedr[] = {"VIAC Window error detection data register (VWEDR)",
                                           nullptr};
constexpr const char *help_viac_vwadrr[] = {"VIAC Window error detection address register (VWADRR)",
                                            nullptr};
constexpr const char *help_viac_vpmara[] = {"VIAC path metric access register/FIFO A (VPMAR A)",
                                            nullptr};
constexpr const char *help_viac_vpmarb[] = {"VIAC path metric access register/FIFO B (VPMAR B)",
                                            nullptr};
constexpr const char *help_viac_vdiba[] = {"VIAC DMA input channel base address (VDIBA)", nullptr};
constexpr const char *help_viac_vdica[] = {"VIAC DMA input channel current address (VDICA)",
                                           nullptr};
constexpr const char *help_viac_vdoba[] = {"VIAC DMA output channel base address (VDOBA)", nullptr};
constexpr const char *help_viac_vdoca[] = {"VIAC DMA output channel current address (VDOCA)",
                                           nullptr};

constexpr periph_layout viac_layout[] = {
    {.reg = 0},  {.reg = 1},  {.reg = 2},  {.reg = 3},  {.reg = per_layout_column_end},
    {.reg = 4},  {.reg = 5},  {.reg = 6},  {.reg = 7},  {.reg = per_layout_column_end},
    {.reg = 8},  {.reg = 9},  {.reg = 10}, {.reg = 11}, {.reg = per_layout_column_end},
    {.reg = 12}, {.reg = 13}, {.reg = 14}, {.reg = per_layout_column_end},
};

constexpr const char *viac_help[] = {
    "Viterbi Accelerator (VIAC) ",
    "===========================",
    "The VIAC is designed to accelerate performing the Viterbi",
    "Algorithms for GSM:",
    "    1. MLSE (Maximum Likelihood Sequential Estimation) ",
    "       for channel equalization",
    "    2. Convolutional decoding",
    nullptr,
};
constexpr periph_title viac_topics[] = {
    {.name = "viac", .lines = viac_help, .description = "Viterbi Accelerator"},
};

// clang-format off
constexpr reg_desc viac_regs[] = {
    {.name = "vidr",    .writable = 0xffff,     .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_viac_vidr},
    {.name = "vbmr",    .writable = 0xffff,     .offset = 1,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_viac_vbmr},
    {.name = "vptr",    .writable = 0xffff,     .offset = 2,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_viac_vptr},
    {.name = "vodr",    .writable = 0xffff,     .offset = 3,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_viac_vodr},
    {.name = "vcsr",    .writable = 0xffff,     .offset = 4,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_viac_vcsr},
    {.name = "vmr",     .writable = 0xffff,     .offset = 5,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_viac_vmr},
    {.name = "vtcr",    .writable = 0xffff,     .offset = 6,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_viac_vtcr},
    {.name = "vwedr",   .writable = 0xffff,     .offset = 7,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_viac_vwedr},
    {.name = "vwadrr",  .writable = 0xffff,     .offset = 8,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_viac_vwadrr},
    {.name = "vpmara",  .writable = 0xffffff,   .offset = 9,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_viac_vpmara},
    {.name = "vpmarb",  .writable = 0xffff,     .offset = 10, .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_viac_vpmarb},
    {.name = "vdiba",   .writable = 0x1fff,     .offset = 11, .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_viac_vdiba},
    {.name = "vdica",   .writable = 0x1fff,     .offset = 12, .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_viac_vdica},
    {.name = "vdoba",   .writable = 0x1fff,     .offset = 13, .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_viac_vdoba},
    {.name = "vdoca",   .writable = 0x1fff,     .offset = 14, .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_viac_vdoca},
};

// One view per register: the field of shared word `word` at bit `pos`,
// `bits` wide as a mask, shown at register bit `shift`; `invert` keeps the
// field inverted; a write (when `writes`) keeps the bits `keep` of the
// word and replaces the rest with the field.
struct viac_view {
    uint8_t word;
    uint8_t pos;
    uint8_t shift;
    bool invert;
    bool writes;
    uint32_t bits;
    uint32_t keep;
};
//  reg           word       pos       shift       invert          writes          bits             keep
constexpr viac_view viac_views[] = {
    /* vidr   */ {.word = 0,  .pos = 0, .shift = 0,  .invert = false, .writes = true,  .bits = 0xffff, .keep = 0},
    /* vbmr   */ {.word = 1,  .pos = 0, .shift = 0,  .invert = false, .writes = true,  .bits = 0xffff, .keep = 0},
    /* vptr   */ {.word = 2,  .pos = 0, .shift = 0,  .invert = true,  .writes = true,  .bits = 0x7fff, .keep = 0},
    /* vodr   */ {.word = 3,  .pos = 0, .shift = 0,  .invert = false, .writes = true,  .bits = 0xffff, .keep = 0},
    /* vcsr   */ {.word = 4,  .pos = 0, .shift = 1,  .invert = false, .writes = false, .bits = 0xff,   .keep = 0},
    /* vmr    */ {.word = 5,  .pos = 0, .shift = 0,  .invert = true,  .writes = true,  .bits = 0xffff, .keep = 0},
    /* vtcr   */ {.word = 6,  .pos = 0, .shift = 0,  .invert = true,  .writes = true,  .bits = 0x7ff,  .keep = 0},
    /* vwedr  */ {.word = 7,  .pos = 0, .shift = 0,  .invert = false, .writes = true,  .bits = 0xffff, .keep = 0},
    /* vwadrr */ {.word = 8,  .pos = 0, .shift = 0,  .invert = true,  .writes = true,  .bits = 0x3f,   .keep = 0},
    /* vpmara */ {.word = 9,  .pos = 6, .shift = 0,  .invert = true,  .writes = true,  .bits = 0xffff, .keep = ~(0xffffu << 6)},
    /* vpmarb */ {.word = 9,  .pos = 0, .shift = 10, .invert = true,  .writes = true,  .bits = 0x3f,   .keep = ~0x3fu},
    /* vdiba  */ {.word = 10, .pos = 0, .shift = 0,  .invert = false, .writes = true,  .bits = 0x1fff, .keep = 0},
    /* vdica  */ {.word = 11, .pos = 0, .shift = 0,  .invert = false, .writes = false, .bits = 0x1fff, .keep = 0},
    /* vdoba  */ {.word = 12, .pos = 0, .shift = 0,  .invert = false, .writes = true,  .bits = 0x1fff, .keep = 0},
    /* vdoca  */ {.word = 13, .pos = 0, .shift = 0,  .invert = false, .writes = false, .bits = 0x1fff, .keep = 0},
};
// clang-format on
constexpr int viac_reg_count = sizeof viac_regs / sizeof viac_regs[0];
static_assert(sizeof viac_views / sizeof viac_views[0] == viac_reg_count);

constexpr bool views_fit() {
    for (const viac_view &v : viac_views)
        if (v.word >= viac_d_words || (uint64_t{v.bits} << v.pos) > 0xffffffffu ||
            (uint64_t{v.bits} << v.shift) > 0xffff)
            return false;
    return true;
}
static_assert(views_fit(), "a view outside its shared word or the 16-bit register");

uint32_t view(const uint32_t *d, int r) {
    const viac_view &v = viac_views[r];
    uint32_t w = v.invert ? ~d[v.word] : d[v.word];
    return ((w >> v.pos) & v.bits) << v.shift;
}

void store(int group, int r, uint32_t value) {
    const viac_view &v = viac_views[r];
    if (v.writes) {
        uint32_t *d = per_state(group) + viac_state_d;
        uint32_t field = (value & 0xffff) >> v.shift;
        if (v.invert) field = ~field;
        d[v.word] = (d[v.word] & v.keep) | ((field & v.bits) << v.pos);
    }
    coproc_updated(group, r, ~0u);
}

// What a program's bus read of register r finds: the accelerator's read
// form of its offset (the register index is the offset).
uint32_t bus_view(const uint32_t *s, int r) {
    return viac_bus_read_value(s + viac_state_b, s + viac_state_d, uint32_t(r));
}

constexpr int viac_bus_record = viac_state_a + viac_a_words;
static_assert(viac_bus_record + coproc_bus_words <= viac_state_words);

static_assert(viac_state_d == 0, "the views read the head of the state block");
constexpr coproc_regs viac_model = {.count = viac_reg_count,
                                    .view = view,
                                    .store = store,
                                    .bus_record = viac_bus_record,
                                    .bus_view = bus_view};
using viac_paths = coproc_paths<viac_model>;

// ---------------------------------------------------------------- edges

// The accelerator knows its block by address bits 6-4 of the instance's
// base; dogwood-q moved its vectors from $1C/$1E to $70/$72.
uint32_t viac_vector_base() {
    return cur_dev_state && cur_dev_state->type_index == type_dogwood_q ? 0x70 : 0x1c;
}

void viac_init(uint32_t *bus, int group) {
    uint32_t *s = per_state(group);
    // The power-on state: the whole block cleared first (a device reset
    // comes here too).
    std::fill_n(s, viac_state_words, 0u);
    viac_configure(s + viac_state_b, per_row(group).base >> 4, viac_vector_base());
    viac_reset(s + viac_state_a, s + viac_state_b, bus, s + viac_state_d);
    coproc_bus_clear(s + viac_bus_record, bus);
}

// The model's part of an edge, then the core's bus words of the program's
// accesses for the next edge.
template <core_edge edge, uint32_t step>
[[gnu::always_inline]] inline void viac_edge(uint32_t *bus, int group) {
    const dev_state *st = cur_dev_state;
    if (st->sim->fast_mode == 2) return;
    uint32_t *s = st->reg_blocks[group];
    coproc_pin_enter(s + viac_bus_record, bus);
    static_assert(step == (edge % 2 ? 47u : 3u), "the edge's step in model time");
    viac_clock_edge<int(edge)>(s + viac_state_a, s + viac_state_b, bus, s + viac_state_d);
    coproc_pin_leave(s + viac_bus_record, bus);
    coproc_bus_edge(s + viac_bus_record, bus, edge);
}

void viac_edge_reset(uint32_t *bus, int group);

// Quiet while the model's record holds a steady cycle and no program
// access is in flight, in every mode in which the edges clock it.
int viac_quiet(const uint32_t *, int group) {
    const uint32_t *s = per_state(group);
    if (!coproc_bus_idle(s + viac_bus_record)) return 0;
    return viac_quiet_steady(s + viac_state_a, s + viac_state_b) ? 1 : 0;
}

void viac_skip(uint32_t *, int group, uint32_t cycles) {
    viac_skip_cycles(per_state(group) + viac_state_b, cycles);
}

// A parked cycle with the core's hold (or another data word, which the
// idle accelerator does not take) on the bus.
int viac_held_ok(const uint32_t *, int) {
    return 1;
}

int viac_held(const uint32_t *bus, int group) {
    uint32_t *s = per_state(group);
    return viac_held_cycle(s + viac_state_a, s + viac_state_b, bus);
}

constexpr edge_ops viac_edges = {
    .init = viac_init,
    .t0_rise = viac_edge<edge_t0_rise, 3>,
    .t0_fall = viac_edge<edge_t0_fall, 47>,
    .t1_rise = viac_edge<edge_t1_rise, 3>,
    .t1_fall = viac_edge<edge_t1_fall, 47>,
    .free = coproc_edge_free,
    .reset = viac_edge_reset,
    .claims_address = viac_paths::claims,
    .quiet = viac_quiet,
    .skip = viac_skip,
    .held_ok = viac_held_ok,
    .held = viac_held,
};

// A reset ends the program's accesses in flight and releases the select.
void viac_edge_reset(uint32_t *bus, int group) {
    coproc_bus_clear(per_state(group) + viac_bus_record, bus);
    coproc_edge_reset(viac_edges, bus, group);
}

template <uint32_t ack> struct viac_pins {
    using rows = coproc_wiring<ack>;
    using wired = pin_wired<rows::in, rows::in_count, rows::out, rows::out_count>;
    // The wiring and the edge in one call.
    template <core_edge edge, uint32_t step> static void edge_fn(uint32_t *bus, int group) {
        wired::in_fn(bus);
        viac_edge<edge, step>(bus, group);
        wired::out_fn(bus);
    }
    static constexpr pin_map map = {
        .copy_in = rows::in,
        .copy_in_count = rows::in_count,
        .copy_out = rows::out,
        .copy_out_count = rows::out_count,
        .wired_in = wired::in_fn,
        .wired_out = wired::out_fn,
        .wired_words = wired::words,
        .wired_edge = {edge_fn<edge_t0_rise, 3>, edge_fn<edge_t0_fall, 47>,
                       edge_fn<edge_t1_rise, 3>, edge_fn<edge_t1_fall, 47>},
        .wired_for = &viac_edges,
    };
};

} // namespace

// Processing complete and error, over the bus's request line.
int viac_irq_vectors(int, int32_t *out) {
    out[0] = static_cast<int32_t>(viac_vector_base());
    out[1] = out[0] + 2;
    return 2;
}

// The request and acknowledge line: bit 6 on dogwood-g and -h, 7 on -f,
// -i and -k, 4 on -j and -q.
constexpr pin_map per_viac_pin_map_gh = viac_pins<6>::map;
constexpr pin_map per_viac_pin_map_fik = viac_pins<7>::map;
constexpr pin_map per_viac_pin_map_jq = viac_pins<4>::map;

constexpr periph_ops per_viac_ops = {
    .get_reg = viac_paths::get_reg,
    .set_reg = viac_paths::set_reg,
    .read_x = viac_paths::read_x,
    .write_x = viac_paths::write_x,
    .io_flags = 0x24,
    .state_words = viac_state_words,
    .reg_count = viac_reg_count,
    .reg_table = viac_regs,
    .read_y = viac_paths::read_y,
    .write_y = viac_paths::write_y,
    .edge_ops = &viac_edges,
};

extern const periph_desc per_viac_desc;
constexpr periph_module per_viac_module = {
    .layout_count = sizeof viac_layout / sizeof viac_layout[0],
    .layout = viac_layout,
    .desc = &per_viac_desc,
};
constexpr periph_desc per_viac_desc = {
    .topic_count = 1,
    .topics = viac_topics,
    .module = per_viac_module,
};
