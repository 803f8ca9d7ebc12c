// The core's clock phases and the pin-level edges: the order in which the
// groups with edge operations are called and wired, the bus words the core
// drives, and the illegal-program report of the phase steps.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/core_pins.h"
#include "core/core_regs.h"
#include "core/pipe_regs.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/group_ops.h"
#include "kernel/pin_wired.h"
#include "pipeline/pipe_irq.h"
#include "platform/headless.h"

namespace {

struct call {
    std::string what;
    int group;
    uint32_t seen; // bus word 50 when called
};
std::vector<call> calls;

void rec(const char *what, uint32_t *bus, int g) {
    calls.push_back({what, g, bus ? bus[50] : 0});
    if (bus) bus[51] = 0x40 + uint32_t(g); // the model drives an output
}
void e_init(uint32_t *bus, int g) {
    rec("init", bus, g);
}
void e_t0r(uint32_t *bus, int g) {
    rec("t0_rise", bus, g);
}
void e_t0f(uint32_t *bus, int g) {
    rec("t0_fall", bus, g);
}
void e_t1r(uint32_t *bus, int g) {
    rec("t1_rise", bus, g);
}
void e_t1f(uint32_t *bus, int g) {
    rec("t1_fall", bus, g);
}
void e_free(int g) {
    rec("free", nullptr, g);
}
int e_claims(int g, uint32_t addr, int space) {
    return g == 2 && addr == 0xffa8 && space == 0;
}

constexpr edge_ops rec_edges = {
    .init = e_init,
    .t0_rise = e_t0r,
    .t0_fall = e_t0f,
    .t1_rise = e_t1r,
    .t1_fall = e_t1f,
    .free = e_free,
    .reset = nullptr,
    .claims_address = e_claims,
};
constexpr periph_ops rec_ops = {.edge_ops = &rec_edges};
constexpr periph_ops plain_ops = {};

// word 50 bits 0-3 <- word 33 bits 3-6; word 51 bits 0-7 -> word 60 bits 8-15;
// word 52 bits 4-7 := 9; word 53 bit 0 := chip select of value 5
constexpr pin_copy_row copy_in[] = {
    {.word_a = 50, .low_a = 0, .high_a = 3, .word_b = 33, .low_b = 3, .high_b = 6}};
constexpr pin_copy_row copy_out[] = {
    {.word_a = 51, .low_a = 0, .high_a = 7, .word_b = 60, .low_b = 8, .high_b = 15}};
constexpr pin_const_row consts[] = {{.word = 52, .low = 4, .high = 7, .value = 9}};
constexpr pin_select_row selects[] = {{.kind = 1, .word = 53, .low = 0, .high = 0, .select = 5},
                                      {.kind = 2, .word = 53, .low = 1, .high = 1, .select = 5}};
constexpr pin_map rec_map = {.copy_in = copy_in,
                             .copy_in_count = 1,
                             .copy_out = copy_out,
                             .copy_out_count = 1,
                             .consts = consts,
                             .const_count = 1,
                             .selects = selects,
                             .select_count = 2};

constexpr reg_group rec_groups[] = {
    {.name = "core", .ops = &plain_ops},
    {.name = "first", .ops = &rec_ops, .pin_map = &rec_map},
    {.name = "second", .ops = &rec_ops, .pin_map = &rec_map},
    {.name = "plain", .ops = &plain_ops},
};
constexpr pin_iface_config rec_iface = {.enabled = 1, .prescaler_group = -1, .bus_words = 80};

struct CorePins : ::testing::Test {
    dev_type type{};
    dev_state st{};
    uint32_t bus[80] = {};

    void SetUp() override {
        calls.clear();
        type.name = "recording";
        type.group_count = 4;
        type.groups = rec_groups;
        type.pin_iface = &rec_iface;
        st.bus_pins = bus;
        st.cycle_count = 100;
    }
};

TEST_F(CorePins, EachEdgeWiresAndCallsTheGroupsInOrder) {
    const core_edge edges[] = {edge_t0_rise, edge_t0_fall, edge_t1_rise, edge_t1_fall};
    const char *names[] = {"t0_rise", "t0_fall", "t1_rise", "t1_fall"};
    bus[33] = 0x28; // address bits 3-6 = 5
    for (core_edge e : edges)
        core_pins_edge(&st, &type, e);
    ASSERT_EQ(calls.size(), 8u);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(calls[i].what, names[i / 2]);
        EXPECT_EQ(calls[i].group, 1 + i % 2) << "groups in group order";
        EXPECT_EQ(calls[i].seen, 5u) << "copy-in rows run before the edge";
    }
    EXPECT_EQ((bus[60] >> 8) & 0xff, 0x42u) << "copy-out after the edge, last group wins";
    EXPECT_EQ((bus[52] >> 4) & 0xf, 9u);
}

TEST_F(CorePins, ClockPhaseWordFollowsTheRisingEdges) {
    bus[26] = 7;
    core_pins_edge(&st, &type, edge_t0_rise);
    EXPECT_EQ(bus[26], 0u);
    core_pins_edge(&st, &type, edge_t0_fall);
    EXPECT_EQ(bus[26], 0u);
    core_pins_edge(&st, &type, edge_t1_rise);
    EXPECT_EQ(bus[26], 1u);
    core_pins_edge(&st, &type, edge_t1_fall);
    EXPECT_EQ(bus[26], 1u);
}

TEST_F(CorePins, ResetIsAssertedDuringTheFirstEightCycles) {
    for (uint32_t cycle : {0u, 7u}) {
        st.cycle_count = cycle;
        bus[30] = 0;
        core_pins_edge(&st, &type, edge_t1_fall);
        EXPECT_EQ(bus[30], 1u) << "cycle " << cycle;
    }
    st.cycle_count = 8;
    bus[30] = 0;
    core_pins_edge(&st, &type, edge_t0_rise);
    EXPECT_EQ(bus[30], 0u);
}

TEST_F(CorePins, ChipSelectIsActiveLow) {
    struct {
        uint32_t addr, strobe, line;
    } cases[] = {{0x28, 0, 0}, {0x28, 1, 1}, {0x30, 0, 1}, {0x2f, 0, 0}};
    for (auto c : cases) {
        bus[33] = c.addr;
        bus[34] = c.strobe;
        bus[53] = 0xfe;
        core_pins_wire_in(bus, 80, &rec_map);
        EXPECT_EQ(bus[53] & 1, c.line) << std::hex << c.addr << " strobe " << c.strobe;
        EXPECT_EQ(bus[53] & 2, 0u) << "other kinds write 0";
        EXPECT_EQ(bus[53] & 0xfc, 0xfcu) << "the rest of the word stays";
    }
}

// Fast mode 2: the models stand still, so the edges call nothing and move
// no word; only the reset word of the first eight cycles is still asserted.
TEST_F(CorePins, FastMode2EdgesDoNothingButTheResetWord) {
    sim_control sim{};
    sim.fast_mode = 2;
    st.sim = &sim;
    const core_edge edges[] = {edge_t0_rise, edge_t0_fall, edge_t1_rise, edge_t1_fall};
    for (uint32_t cycle : {100u, 3u}) {
        SCOPED_TRACE(cycle);
        st.cycle_count = cycle;
        for (uint32_t i = 0; i < 80; i++)
            bus[i] = 0x1000 + i;
        uint32_t before[80];
        memcpy(before, bus, sizeof bus);
        for (core_edge e : edges)
            core_pins_edge(&st, &type, e);
        EXPECT_TRUE(calls.empty());
        if (cycle < 8) before[30] = 1;
        EXPECT_EQ(memcmp(before, bus, sizeof bus), 0);
    }
    sim.fast_mode = 1;
    core_pins_edge(&st, &type, edge_t0_rise);
    EXPECT_EQ(calls.size(), 2u) << "fast mode 1 runs the edges";
}

// A record too short for the address and strobe words gets no chip
// selects (they would read beyond it); its other rows still apply.
TEST_F(CorePins, ShortRecordTakesNoSelects) {
    static constexpr pin_const_row one[] = {{.word = 2, .low = 0, .high = 3, .value = 5}};
    static constexpr pin_select_row sel[] = {{.kind = 1, .word = 3, .low = 0, .high = 0, .select = 0}};
    static constexpr pin_map m = {.consts = one, .const_count = 1, .selects = sel, .select_count = 1};
    uint32_t small[8] = {0, 0, 0, 0xfe, 0, 0, 0, 0};
    core_pins_wire_in(small, 8, &m);
    EXPECT_EQ(small[2], 5u);
    EXPECT_EQ(small[3], 0xfeu);
    bus[3] = 0xff;
    core_pins_wire_in(bus, 80, &m);
    EXPECT_EQ(bus[3], 0xfeu) << "selected: address bits 3-6 and the strobe low";
}

TEST_F(CorePins, RowsOutsideTheRecordAreIgnored) {
    static constexpr pin_const_row bad[] = {{.word = 80, .low = 0, .high = 3, .value = 1},
                                            {.word = 2, .low = 5, .high = 40, .value = 1},
                                            {.word = 3, .low = 0, .high = 31, .value = 0xabcdef01}};
    static constexpr pin_map m = {.consts = bad, .const_count = 3};
    core_pins_wire_in(bus, 80, &m);
    EXPECT_EQ(bus[2], 0u);
    EXPECT_EQ(bus[3], 0xabcdef01u) << "a full-word field";
}

// A copy moves its source field to the target field's place and keeps the
// target word's other bits: a narrower source fills the rest of the field
// with zeros, a wider one is cut to the field, and no bit moves across
// either end of the word.
TEST_F(CorePins, CopyRowsMoveFieldsWithinTheWord) {
    struct row_case {
        uint32_t to_low, to_high, from_low, from_high;
        uint32_t expect; // target word, which was 0x5a5a5a5a
    };
    // Source word 0xf0e1d2c3.
    const row_case cases[] = {
        {0, 31, 0, 31, 0xf0e1d2c3},  // whole word
        {0, 7, 24, 31, 0x5a5a5af0},  // down by 24
        {24, 31, 0, 7, 0xc35a5a5a},  // up by 24
        {28, 31, 0, 7, 0x3a5a5a5a},  // wider source cut at the top of the word
        {0, 7, 28, 31, 0x5a5a5a0f},  // narrower source, field's top bits zero
        {4, 11, 16, 19, 0x5a5a501a}, // narrower, shifted down
        {8, 11, 4, 15, 0x5a5a5c5a},  // wider, shifted up
        {31, 31, 0, 0, 0xda5a5a5a},  // one bit to the top
        {0, 0, 31, 31, 0x5a5a5a5b},  // one bit to the bottom
        {5, 5, 6, 6, 0x5a5a5a7a},    // one bit down by one
    };
    for (const row_case &c : cases) {
        const pin_copy_row in[] = {{.word_a = 4, .low_a = c.to_low, .high_a = c.to_high,
                                    .word_b = 5, .low_b = c.from_low, .high_b = c.from_high}};
        const pin_copy_row out[] = {{.word_a = 5, .low_a = c.from_low, .high_a = c.from_high,
                                     .word_b = 6, .low_b = c.to_low, .high_b = c.to_high}};
        const pin_map m = {.copy_in = in, .copy_in_count = 1, .copy_out = out, .copy_out_count = 1};
        bus[4] = bus[6] = 0x5a5a5a5a;
        bus[5] = 0xf0e1d2c3;
        core_pins_wire_in(bus, 80, &m);
        core_pins_wire_out(bus, 80, &m);
        EXPECT_EQ(bus[4], c.expect) << "copy in to bits " << c.to_low << "-" << c.to_high
                                    << " from " << c.from_low << "-" << c.from_high;
        EXPECT_EQ(bus[6], c.expect) << "the same row copied out";
        EXPECT_EQ(bus[5], 0xf0e1d2c3u);
    }
}

// Rows made into straight-line code (kernel/pin_wired.h) do what the rows
// do: fields moved up and down, narrower and wider sources, whole words,
// constants, a decoded and a constant select, and rows with bad bit fields
// that both leave out; on random records and on ones that hit the select.
namespace wired_rows {
constexpr pin_copy_row in[] = {
    {.word_a = 40, .low_a = 4, .high_a = 11, .word_b = 2, .low_b = 0, .high_b = 3},
    {.word_a = 41, .low_a = 0, .high_a = 3, .word_b = 3, .low_b = 8, .high_b = 31},
    {.word_a = 42, .low_a = 0, .high_a = 31, .word_b = 4, .low_b = 0, .high_b = 31},
    {.word_a = 43, .low_a = 31, .high_a = 31, .word_b = 40, .low_b = 4, .high_b = 4},
    {.word_a = 44, .low_a = 5, .high_a = 3, .word_b = 6, .low_b = 0, .high_b = 0},
    {.word_a = 45, .low_a = 0, .high_a = 32, .word_b = 6, .low_b = 0, .high_b = 0},
};
constexpr pin_copy_row out[] = {
    {.word_a = 51, .low_a = 0, .high_a = 0, .word_b = 18, .low_b = 6, .high_b = 6},
    {.word_a = 52, .low_a = 16, .high_a = 31, .word_b = 19, .low_b = 0, .high_b = 15},
};
constexpr pin_const_row consts[] = {
    {.word = 46, .low = 4, .high = 11, .value = 0x1ff},
    {.word = 47, .low = 9, .high = 8, .value = 1},
};
constexpr pin_select_row selects[] = {
    {.kind = 1, .word = 48, .low = 2, .high = 2, .select = 5},
    {.kind = 0, .word = 49, .low = 0, .high = 31, .select = 0},
    {.kind = 1, .word = 50, .low = 0, .high = 31, .select = 9},
};
using wired = pin_wired<in, 6, out, 2, consts, 2, selects, 3>;
constexpr pin_map map = {.copy_in = in, .copy_in_count = 6, .copy_out = out, .copy_out_count = 2,
                         .consts = consts, .const_count = 2, .selects = selects, .select_count = 3};
} // namespace wired_rows

TEST(CorePinsWired, StraightLineRowsMatchTheRows) {
    EXPECT_EQ(wired_rows::wired::words, 53u);
    std::mt19937 rng(44);
    for (int trial = 0; trial < 400; trial++) {
        uint32_t rows[80], code[80];
        for (uint32_t &w : rows)
            w = trial % 2 ? rng() : rng() & 1;
        if (trial % 4 < 2) {
            rows[33] = (trial % 8 < 4 ? 5u : 9u) << 3 | (rng() & 7);
            rows[34] = rng() & ~1u;
        }
        memcpy(code, rows, sizeof rows);
        core_pins_wire_in(rows, 80, &wired_rows::map);
        wired_rows::wired::in_fn(code);
        for (int i = 0; i < 80; i++)
            ASSERT_EQ(code[i], rows[i]) << "in, trial " << trial << ", word " << i;
        core_pins_wire_out(rows, 80, &wired_rows::map);
        wired_rows::wired::out_fn(code);
        for (int i = 0; i < 80; i++)
            ASSERT_EQ(code[i], rows[i]) << "out, trial " << trial << ", word " << i;
    }
}

TEST_F(CorePins, InitResetsTheBusAndInitsTheGroups) {
    memset(bus, 0xff, sizeof bus);
    st.pin_read_pending = 1;
    core_pins_init_on(&st, &type);
    EXPECT_EQ(st.pin_read_pending, 0);
    const uint32_t ones[] = {1, 2, 3, 4, 19, 34, 37, 40, 41, 42, 43};
    for (uint32_t w : ones)
        EXPECT_EQ(bus[w], 1u) << "word " << w;
    EXPECT_EQ(bus[18], 0xffffffffu);
    for (uint32_t w : {0u, 5u, 26u, 30u, 33u, 50u, 79u})
        EXPECT_EQ(bus[w], 0u) << "word " << w;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].what, "init");
    EXPECT_EQ(calls[1].group, 2);
    calls.clear();
    core_pins_free_on(&type);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].what, "free");
    EXPECT_EQ(core_pins_claims_on(&type, 0xffa8, 0), 1);
    EXPECT_EQ(core_pins_claims_on(&type, 0xffa8, 1), 0);
}

// -- the phase steps on real device types --

struct PhaseSteps : ::testing::Test {
    void SetUp() override { headless_install(false); }
    void TearDown() override { dev_delete_all(); }
};

TEST_F(PhaseSteps, TypesRunTheCoreByPhasesExceptDogwoodP) {
    for (int t = 0; t < dev_type_count; t++) {
        const dev_type *type = dev_types[t];
        SCOPED_TRACE(type->name);
        if (t == type_dogwood_p) {
            EXPECT_EQ(type->core_pin_ops, nullptr);
            EXPECT_EQ(type->groups[0].ops->clock, core_execute_cycle);
        } else {
            EXPECT_EQ(type->core_pin_ops, &core_pins_ops);
        }
    }
    ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
    EXPECT_EQ(dev_states[0]->bus_pins, nullptr);
    ASSERT_EQ(dev_create(1, "dogwood-f"), 1);
    ASSERT_NE(dev_states[1]->bus_pins, nullptr);
    EXPECT_EQ(dev_states[1]->bus_pins[34], 1u) << "the bus starts from its reset values";
}

TEST_F(PhaseSteps, IllegalProgramIsReportedInTheFourthPhase) {
    ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
    ASSERT_GE(dev_select(0), 0);
    for (uint32_t fast : {0u, 1u}) {
        cur_dev_state->sim->fast_mode = fast;
        cycle_ctx *c = cycle_ctx_of(cur_dev_state->reg_blocks[0]);
        c->illegal_program_flags = 0x4;
        core_pins_phase_step(0, 0);
        EXPECT_EQ(c->illegal_program_flags, 0u) << "phase 0 clears the flags";
        c->illegal_program_flags = 0x6;
        cur_dev_state->run_flags = 0;
        core_pins_phase_step(0, 1);
        core_pins_phase_step(0, 2);
        EXPECT_EQ(cur_dev_state->run_flags & run_illegal_program, 0u);
        core_pins_phase_step(0, 3);
        EXPECT_NE(cur_dev_state->run_flags & run_illegal_program, 0u);
        EXPECT_STREQ(core_pending_error(),
                     "{ILLEGAL PROGRAM: Restricted instruction executed from interrupt vector}");
    }
}

// Two devices of a type run the same cycles, device 0 through the four
// phase steps and device 1 through the one call of a cycle without pin
// edges; a held reset pin comes and goes between them.  After every cycle
// both have the same context, pc and run flags.
TEST_F(PhaseSteps, OneCallDoesWhatTheFourPhaseStepsDo) {
    for (const char *type : {"dogwood-a", "dogwood"}) {
        SCOPED_TRACE(type);
        for (int d = 0; d < 2; d++) {
            ASSERT_EQ(dev_create(d, type), 1);
            dev_states[d]->sim->fast_mode = 1;
        }
        std::vector<uint8_t> image[2];
        bool held = false;
        for (int cycle = 0; cycle < 12; cycle++) {
            SCOPED_TRACE(cycle);
            for (int d = 0; d < 2; d++) {
                ASSERT_EQ(dev_make_current(d), 1);
                uint32_t &levels = dev_pins_edit(cur_dev_state)[0].cur.levels;
                if (cycle == 3) levels &= ~0x10u; // reset pin low
                if (cycle == 6) levels |= 0x10u;
                cur_dev_state->run_flags = 0;
                if (d == 0) {
                    for (int phase = 0; phase < 4; phase++)
                        core_pins_phase_step(0, phase);
                } else {
                    core_pins_cycle();
                }
                image[d].assign(cycle_ctx_image_size(), 0);
                cycle_ctx_save(cycle_ctx_of(cur_dev_state->reg_blocks[0]), image[d].data());
            }
            EXPECT_EQ(dev_states[0]->pc, dev_states[1]->pc);
            EXPECT_EQ(dev_states[0]->run_flags, dev_states[1]->run_flags);
            EXPECT_EQ(dev_states[0]->sim->reset_held, dev_states[1]->sim->reset_held);
            EXPECT_EQ(image[0], image[1]);
            held = held || dev_states[1]->sim->reset_held == 1;
        }
        EXPECT_TRUE(held) << "the reset pin was seen";
        EXPECT_EQ(dev_states[1]->sim->reset_held, 0u) << "the reset was let go";
        dev_delete_all();
    }
}

// The one call takes the sampled lines and the pin group count from the
// binding: a cycle of another device, or of a new device of another type
// in the place of a deleted one, binds again first.
TEST_F(PhaseSteps, OneCallSamplesWithTheFactsOfTheTypeItRuns) {
    ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
    ASSERT_EQ(dev_create(1, "dogwood-g"), 1);
    auto run = [](int dev) {
        EXPECT_EQ(dev_make_current(dev), 1);
        cur_dev_state->sim->fast_mode = 1;
        dev_pins_edit(cur_dev_state)[0].cur.levels = 0xffffffff;
        core_pins_cycle();
        return cycle_ctx_of(cur_dev_state->reg_blocks[0]);
    };
    struct step {
        int dev;
        uint32_t sampled;
    };
    for (step s : {step{1, 0x3c00000f}, step{0, 7}, step{1, 0x3c00000f}, step{0, 7}})
        EXPECT_EQ(run(s.dev)->pin_levels, s.sampled) << "device " << s.dev;

    // A device line of dogwood-g falls right after a cycle of dogwood-a,
    // which has no device lines.
    pin_group_pair &lines = dev_pins_edit(dev_states[1])[pin_group_dev_lines];
    lines.prev.levels = 0xffffffff;
    lines.cur.levels = ~0x8u;
    cycle_ctx_of(dev_states[1]->reg_blocks[0])->irq_pend_a = 0;
    EXPECT_NE(run(1)->irq_pend_a & (1u << 12), 0u) << "line 3 is pending";

    dev_delete(0);
    ASSERT_EQ(dev_create(0, "dogwood"), 1);
    EXPECT_EQ(run(0)->pin_levels, 15u);
}

// The one call hands its step the binding's arbitration facts.  A request
// that only the facts of the type being run let through (word B of
// dogwood-f, the request lines of the bare core) is taken right after a
// cycle of dogwood-a, whose facts would skip it; the hand-over ends with
// the step.
TEST_F(PhaseSteps, OneCallArbitratesWithTheFactsOfTheTypeItRuns) {
    ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
    ASSERT_EQ(dev_create(1, "dogwood-f"), 1);
    ASSERT_EQ(dev_create(2, "dogwood"), 1);
    auto run = [](int dev) {
        EXPECT_EQ(dev_make_current(dev), 1);
        core_pins_cycle();
        EXPECT_EQ(core_cur.step_ctx, nullptr);
        return cycle_ctx_of(cur_dev_state->reg_blocks[0]);
    };
    for (int d = 0; d < 3; d++)
        dev_states[d]->sim->fast_mode = 1;
    for (int cycle = 0; cycle < 6; cycle++) // past the steps a reset skips
        for (int d = 0; d < 3; d++)
            EXPECT_EQ(run(d)->sig.irq_take, 0) << "device " << d << " is quiet";

    cycle_ctx *f = cycle_ctx_of(dev_states[1]->reg_blocks[0]);
    f->regs[reg_iprp] = 3;
    f->regs[reg_sr] &= ~0x300u;
    f->irq_pend_b = 0x1;
    run(0);
    run(1);
    EXPECT_EQ(f->irq_saved_vector, 0x60u) << "line 0 of word B is taken";
    EXPECT_EQ(f->irq_pend_b & 0x1, 0u);

    cycle_ctx *bare = cycle_ctx_of(dev_states[2]->reg_blocks[0]);
    bare->regs[reg_iprp] = 0x3 << 4; // mirqn2 at level 3
    bare->regs[reg_sr] &= ~0x300u;
    dev_pins_edit(dev_states[2])[pin_group_mirqn].cur.levels = 0x4;
    run(0);
    run(2);
    EXPECT_EQ(dev_pins_edit(dev_states[2])[pin_group_pivsse].cur.mode_a, 0x4u)
        << "mirqn2 is acknowledged";
}

// The one call's step keeps the register file bound to the core binding's
// parts from one step to the next.  Anything bound in between, a notify of
// its own with the same parts, another device's step or a new core binding
// (here for replaced change flags) makes the next step bind again.
void ignore_notify(int, int) {}
void one_call_of(int dev) {
    EXPECT_EQ(dev_make_current(dev), 1);
    core_pins_cycle();
}

TEST_F(PhaseSteps, OneCallBindsTheRegisterFileAgainAfterAnythingElseWasBound) {
    ASSERT_EQ(dev_create(0, "dogwood"), 1);
    ASSERT_EQ(dev_create(1, "dogwood-a"), 1);
    for (int d = 0; d < 2; d++)
        dev_states[d]->sim->fast_mode = 1;
    for (int cycle = 0; cycle < 6; cycle++) // past the steps a reset skips
        one_call_of(0);
    const pipe_reg_binding bound = pipe_binding;
    ASSERT_EQ(bound.ctx, cycle_ctx_of(dev_states[0]->reg_blocks[0]));
    ASSERT_EQ(bound.flags, dev_debugs[0]->reg_flags[0].flags);

    static uint32_t spare_flags[core_table_rows];
    uint32_t *own_flags = dev_debugs[0]->reg_flags[0].flags;
    struct between_case {
        const char *what;
        void (*bind)();
        uint32_t *flags; // what the step binds after it
    };
    const between_case cases[] = {
        {"other flags",
         [] {
             pipe_bind_core(pipe_binding.ctx, spare_flags, core_table_rows, pipe_binding.masks,
                            pipe_binding.remap);
         },
         own_flags},
        {"a notify of its own",
         [] {
             pipe_reg_binding b = pipe_binding;
             b.memory = {};
             b.notify = ignore_notify;
             pipe_bind_parts(b);
         },
         own_flags},
        {"another device's step", [] { one_call_of(1); }, own_flags},
        {"new change flags",
         [] {
             dev_debugs[0]->reg_flags[0].flags = spare_flags;
             dev_region_gen++;
         },
         spare_flags},
    };
    for (const between_case &c : cases) {
        SCOPED_TRACE(c.what);
        c.bind();
        one_call_of(0);
        EXPECT_EQ(pipe_binding.ctx, bound.ctx);
        EXPECT_EQ(pipe_binding.flags, c.flags);
        EXPECT_EQ(pipe_binding.masks, bound.masks);
        EXPECT_EQ(pipe_binding.remap, bound.remap);
        EXPECT_EQ(pipe_binding.notify, bound.notify);
        EXPECT_EQ(pipe_binding.memory.read, bound.memory.read);
        EXPECT_EQ(pipe_binding.memory.write, bound.memory.write);
    }
    dev_debugs[0]->reg_flags[0].flags = own_flags;
    dev_region_gen++;
}

TEST_F(PhaseSteps, TheClockOperationStartsWithTheFlagsCleared) {
    ASSERT_EQ(dev_create(0, "dogwood-p"), 1);
    ASSERT_GE(dev_select(0), 0);
    core_bind_current();
    core_cur.ctx->illegal_program_flags = 5;
    cur_dev_state->run_flags = 0;
    core_execute_cycle(0);
    EXPECT_EQ(cur_dev_state->run_flags & run_illegal_program, 0u)
        << "the cycle starts with the flags cleared";
    EXPECT_STREQ(core_pending_error(), "");
}

} // namespace

namespace {

TEST_F(PhaseSteps, TheClockOperationHandlesAHeldReset) {
    ASSERT_EQ(dev_create(0, "dogwood-p"), 1);
    ASSERT_GE(dev_select(0), 0);
    uint32_t v[3] = {0x300, 0, 0};
    dev_reg_write(0, 0, reg_pc, v);
    cur_dev_state->sim->reset_held = 1;
    dev_pins_edit(cur_dev_state)[0].cur.levels |= 0x10; // already released
    cur_dev_state->run_flags = 0;
    core_execute_cycle(0);
    EXPECT_EQ(cur_dev_state->pc, 0x8000u);
    EXPECT_EQ(cur_dev_state->sim->reset_held, 0u);
    EXPECT_NE(cur_dev_state->run_flags & run_insn_done, 0u);
}

} // namespace
