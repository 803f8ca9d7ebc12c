// The coprocessor interfaces built on generated hardware models: the
// register views of `enc` and `viac` over their shared words, the read
// marks and register output files of the program paths, the clock edges
// that drive the models (steps, simulation modes, the pin latch, the
// reset), the pin maps and the claimed addresses of every type, and the
// DSP-memory user tasks of the Viterbi model.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cipher/ciph_instance.h"
#include "cipher/ciph_signals.h"
#include "core/core_pins.h"
#include "kernel/dev_access.h"
#include "kernel/dev_step.h"
#include "kernel/device.h"
#include "kernel/group_ops.h"
#include "kernel/interp_link.h"
#include "kernel/mem_space.h"
#include "periph/coproc.h"
#include "periph/viac_tasks.h"
#include "platform/headless.h"
#include "verilog/viac_model.h"
#include "verilog/viac_signals.h"
#include "verilog/vrt_task.h"

namespace {

std::vector<std::pair<int, int>> watched;
void record_watch(int group, int reg) {
    watched.emplace_back(group, reg);
}

class CoprocTest : public ::testing::Test {
  protected:
    void SetUp() override {
        headless_install(false);
        watched.clear();
        saved_watch_ = per_watch_output;
        per_watch_output = record_watch;
    }
    void TearDown() override {
        per_watch_output = saved_watch_;
        coproc_install(nullptr);
        dev_delete_all();
    }

    // A device of the type, current, and the group of the named register.
    int make(int dev, const char *type, const char *reg, int *index = nullptr) {
        EXPECT_EQ(dev_create(dev, type), 1);
        return find(dev, reg, index);
    }
    // The group of a register of an existing device, which becomes current.
    int find(int dev, const char *reg, int *index = nullptr) {
        int g = -1, r = -1;
        EXPECT_EQ(dev_reg_find(dev, reg, &g, &r), 1) << reg;
        dev_make_current(dev);
        if (index) *index = r;
        return g;
    }
    static uint32_t *state(int g) { return cur_dev_state->reg_blocks[g]; }
    static uint32_t time_word(const char *model, int g) {
        return state(g)[std::string(model) == "enc" ? ciph_state_b : viac_state_b];
    }

    void (*saved_watch_)(int, int) = nullptr;
};

// ---------------------------------------------------------------- views

struct view_case {
    const char *type, *reg;
    int word;          // the shared word the register lives in
    uint32_t before;   // that word before the write
    uint32_t write;    // the value written
    uint32_t after;    // the word after it
    uint32_t reads;    // the register after it
};

// clang-format off
const view_case view_cases[] = {
    {"dogwood-g", "vptr",   2,  0,          0x0005,  0x7ffa,     0x0005},
    {"dogwood-g", "vidr",   0,  0xffff0000, 0x1234,  0x1234,     0x1234},
    {"dogwood-g", "vbmr",   1,  0,          0x18765, 0x8765,     0x8765},
    {"dogwood-g", "vmr",    5,  0,          0x00ff,  0xff00,     0x00ff},
    {"dogwood-g", "vtcr",   6,  0,          0xffff,  0,          0x07ff},
    {"dogwood-g", "vwadrr", 8,  0,          0x0001,  0x3e,       0x0001},
    // the two path-metric views share D9 and keep each other's field
    {"dogwood-g", "vpmara", 9,  0x3f,       0x1234,  0x3b72ff,   0x1234},
    {"dogwood-g", "vpmarb", 9,  0x3b72ff,   0xfc00,  0x3b72c0,   0xfc00},
    {"dogwood-g", "vpmara", 9,  0x3b72c0,   0x0000,  0x3fffc0,   0x0000},
    {"dogwood-g", "vpmarb", 9,  0,          0x07ff,  0x3e,       0x0400},
    // the model's own registers take writes without effect
    {"dogwood-g", "vcsr",   4,  0x81,       0xffff,  0x81,       0x0102},
    {"dogwood-g", "vdica",  11, 0x123,      0x1fff,  0x123,      0x0123},
    {"dogwood-g", "vdoca",  13, 0x55,       0x1fff,  0x55,       0x0055},
    {"dogwood-q", "vdiba",  10, 0,          0xffff,  0x1fff,     0x1fff},
    {"dogwood-j", "vdoba",  12, 0,          0xe001,  0x0001,     0x0001},
    // enc: its own bits only, the rest of the word kept, encr4-1 always 0
    {"dogwood-q", "encwsr", 5,  0,          0xfff5,  0x5,        0x5},
    {"dogwood-q", "encen",  4,  0x8,        0x2,     0x8,        0},
    {"dogwood-g", "encen",  4,  0x0,        0xffff,  0x1,        1},
    {"dogwood-g", "encr1",  3,  0x1234,     0xffff,  0,          0},
    {"dogwood-h", "encdtr", 6,  0xabcd0000, 0x12345, 0x2345,     0x2345},
    {"dogwood-h", "encadr", 7,  0x0,        0x8001,  0x8001,     0x8001},
};
// clang-format on

TEST_F(CoprocTest, RegisterViewsOverTheSharedWords) {
    for (const view_case &c : view_cases) {
        for (int program = 0; program < 2; program++) {
            SCOPED_TRACE(testing::Message() << c.type << " " << c.reg << " write " << std::hex
                                            << c.write << (program ? " by program" : " by debugger"));
            int r = -1;
            int g = make(0, c.type, c.reg, &r);
            const periph_ops *ops = cur_dev_type->groups[g].ops;
            uint32_t *s = state(g);
            uint32_t copy[24];
            s[c.word] = c.before;
            // model time and the words around the views
            s[14] = 0x1357;
            for (int i = 0; i < 24; i++)
                copy[i] = s[i];
            uint32_t addr = cur_dev_type->groups[g].base + uint32_t(r);
            if (program) {
                ops->write_x(g, addr, c.write, 1);
            } else {
                const uint32_t v[3] = {c.write, 0, 0};
                ops->set_reg(g, r, v);
            }
            EXPECT_EQ(s[c.word], c.after);
            for (int i = 0; i < 24; i++)
                if (i != c.word) {
                    EXPECT_EQ(s[i], copy[i]) << "word " << i;
                }
            uint32_t got[3] = {0xdead, 0, 0};
            ops->get_reg(g, r, got);
            EXPECT_EQ(got[0], c.reads);
            got[0] = 0;
            ops->read_x(g, addr, got, 1);
            EXPECT_EQ(got[0], c.reads);
        }
    }
}

// Program reads set the read marks and write the register output files
// that watch the register, as writes do; the hardware debuggers' tables
// write no files.
TEST_F(CoprocTest, ProgramAccessesMarkAndWriteRegisterOutputFiles) {
    for (const char *reg : {"vptr", "encwsr"}) {
        SCOPED_TRACE(reg);
        int r = -1;
        int g = make(0, "dogwood-g", reg, &r);
        const periph_ops *ops = cur_dev_type->groups[g].ops;
        uint32_t addr = cur_dev_type->groups[g].base + uint32_t(r);
        uint32_t &flags = cur_dev_debug->reg_flags[g].flags[r];
        uint32_t out[3] = {};
        ops->read_x(g, addr, out, 1);
        EXPECT_EQ(flags & per_flag_read, per_flag_read);
        EXPECT_TRUE(watched.empty()) << "no file watches it yet";

        flags |= per_flag_watch;
        watched.clear();
        ops->read_x(g, addr, out, 1);
        ops->read_x(g, addr, out, 1);
        ops->write_x(g, addr, 3, 1);
        EXPECT_EQ(watched, (std::vector<std::pair<int, int>>{{g, r}, {g, r}, {g, r}}));
        EXPECT_EQ(flags & per_flag_changed, per_flag_changed);

        coproc_install(&coproc_hw_tables);
        watched.clear();
        ops->read_x(g, addr, out, 1);
        ops->write_x(g, addr, 3, 1);
        EXPECT_TRUE(watched.empty());
        coproc_install(nullptr);
    }
}

// An instance answers only in its own space and only at its addresses.
TEST_F(CoprocTest, ProgramPathsAnswerOnlyTheirAddresses) {
    int g = make(0, "dogwood-g", "vptr");
    const periph_ops *ops = cur_dev_type->groups[g].ops;
    uint32_t out[3] = {0x77, 0, 0};
    ops->read_x(g, 0xff90 + 15, out, 1);
    ops->read_y(g, 0xff92, out, 1);
    EXPECT_EQ(out[0], 0x77u);
    ops->write_y(g, 0xff92, 5, 1);
    EXPECT_EQ(state(g)[2], 0u);
}

// ---------------------------------------------------------------- edges

TEST_F(CoprocTest, EachCycleClocksBothModelsThreePlusFortySevenTwice) {
    for (const char *type : {"dogwood-g", "dogwood-q"}) {
        SCOPED_TRACE(type);
        int ge = make(0, type, "encen");
        int gv = find(0, "vptr");
        // init resets the cipher model, whose first edges then start its
        // time at -1; the device reset clocks both models two cycles
        EXPECT_EQ(time_word("enc", ge), 223u);
        EXPECT_EQ(time_word("viac", gv), 199u);

        uint32_t enc_start = time_word("enc", ge), viac_start = time_word("viac", gv);
        std::vector<uint32_t> got;
        const int cycles = 5;
        for (int i = 0; i < cycles; i++)
            for (core_edge e : {edge_t0_rise, edge_t0_fall, edge_t1_rise, edge_t1_fall}) {
                uint32_t before = time_word("enc", ge);
                core_pins_edge(cur_dev_state, cur_dev_type, e);
                got.push_back(time_word("enc", ge) - before);
            }
        std::vector<uint32_t> want;
        for (int i = 0; i < cycles; i++)
            want.insert(want.end(), {3, 47, 3, 47});
        EXPECT_EQ(got, want);
        EXPECT_EQ(time_word("enc", ge), enc_start + 100 * cycles);
        EXPECT_EQ(time_word("viac", gv), viac_start + 100 * cycles);
        dev_step_cycle(0);
        EXPECT_EQ(time_word("enc", ge), enc_start + 100 * (cycles + 1));
    }
}

// fast_mode 1: the pin latch runs and the Viterbi model advances, the
// cipher model stands still; fast_mode 2: the edges do nothing.
TEST_F(CoprocTest, SimulationModesGateTheEdges) {
    int ge = make(0, "dogwood-g", "encen");
    int gv = find(0, "vptr");
    pin_group &fclk = dev_pin_cur(cur_dev_state, 19);
    struct mode_case {
        uint32_t mode;
        uint32_t level;
        bool cipher_moves, viterbi_moves, latches;
    };
    const mode_case cases[] = {
        {0, 0x80000, true, true, true},
        {1, 0x80000, false, true, true},
        {1, 0x7ffff, false, true, true},
        {2, 0x80000, false, false, false},
    };
    for (const mode_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "fast_mode " << c.mode << std::hex << " levels " << c.level);
        cur_dev_state->sim->fast_mode = c.mode;
        fclk.known = 0x80000;
        fclk.levels = c.level;
        state(ge)[8] = 7;
        uint32_t te = time_word("enc", ge), tv = time_word("viac", gv);
        dev_step_cycle(0);
        EXPECT_EQ(time_word("enc", ge) - te, c.cipher_moves ? 100u : 0u);
        EXPECT_EQ(time_word("viac", gv) - tv, c.viterbi_moves ? 100u : 0u);
        EXPECT_EQ(state(ge)[8], c.latches ? (c.level & 0x80000 ? 1u : 0u) : 7u);
    }
    // an unknown pin group leaves the latch alone
    cur_dev_state->sim->fast_mode = 0;
    fclk.known = 0;
    fclk.levels = 0x80000;
    state(ge)[8] = 0;
    dev_step_cycle(0);
    EXPECT_EQ(state(ge)[8], 0u);
}

// The cipher model standing still in fast_mode 1 takes a short edge that
// only latches its pin (enc_idle_edges); with the full edges, the same run
// leaves both models' blocks, the pin latch and the request lines alike.
// The run starts from a model that last drove its request low, so the
// short edges may begin only once the line shows it, and a device reset
// in fast_mode 1 (its request word back to "none") must raise the line;
// the accelerator, reset first, must not take the cipher's low request
// word left on the bus for its own.
TEST_F(CoprocTest, StandingCipherShortEdgesLeaveWhatFullEdgesLeave) {
    struct outcome {
        std::vector<uint32_t> enc, viac, lines;
    };
    auto run = [&](bool idle_edges) {
        const bool saved = enc_idle_edges;
        enc_idle_edges = idle_edges;
        int ge = make(0, "dogwood-g", "encen");
        int gv = find(0, "vptr");
        const int enc_words = per_ops(ge)->state_words, viac_words = per_ops(gv)->state_words;
        pin_group &fclk = dev_pin_cur(cur_dev_state, 19);
        fclk.known = 0x80000;
        outcome o;
        for (int i = 0; i < 12; i++)
            dev_step_cycle(0);
        cur_dev_state->sim->fast_mode = 1;
        state(ge)[ciph_state_words + 7] = 0x80000000u; // its request word known, low
        for (int i = 0; i < 40; i++) {
            if (i == 20) dev_reset_groups(0, 0);
            fclk.levels = (i / 3) & 1 ? 0x80000 : 0;
            dev_step_cycle(0);
            o.lines.push_back(cur_dev_state->bus_pins[18] >> 6 & 3);
            o.lines.push_back(state(ge)[8]);
        }
        cur_dev_state->sim->fast_mode = 0;
        for (int i = 0; i < 12; i++)
            dev_step_cycle(0);
        o.enc.assign(state(ge), state(ge) + enc_words);
        o.viac.assign(state(gv), state(gv) + viac_words);
        dev_delete_all();
        enc_idle_edges = saved;
        return o;
    };
    const outcome full = run(false), shortened = run(true);
    EXPECT_EQ(shortened.lines, full.lines);
    EXPECT_EQ(shortened.enc, full.enc);
    EXPECT_EQ(shortened.viac, full.viac);
    // the forced request reached the cipher's line, the reset took it
    // away, and the accelerator's line never showed it
    EXPECT_EQ(full.lines[0], 1u);
    EXPECT_EQ(full.lines[full.lines.size() - 2], 3u);
}

TEST_F(CoprocTest, EdgeResetClocksTwiceUnderTheResetWord) {
    int encen = -1;
    int ge = make(0, "dogwood-q", "encen", &encen);
    int gv = find(0, "vptr");
    const uint32_t created_e = time_word("enc", ge), created_v = time_word("viac", gv);
    dev_step_cycle(0);
    uint32_t *bus = cur_dev_state->bus_pins;
    {
        SCOPED_TRACE("enc");
        uint32_t t0 = time_word("enc", ge);
        uint32_t *B = state(ge) + ciph_state_b;
        bus[30] = 0;
        B[cb_rst_pin] = 0;
        cur_dev_type->groups[ge].ops->edge_ops->reset(bus, ge);
        EXPECT_EQ(bus[30], 0u);
        EXPECT_EQ(time_word("enc", ge), t0 + 200);
        EXPECT_EQ(B[cb_rst_pin], 1u) << "the model ran under the reset word";
    }
    {
        SCOPED_TRACE("viac");
        uint32_t t0 = time_word("viac", gv);
        cur_dev_type->groups[gv].ops->edge_ops->reset(bus, gv);
        EXPECT_EQ(bus[30], 0u);
        EXPECT_EQ(time_word("viac", gv), t0 + 200);
    }
    // A device reset puts both models in their power-on state, then runs
    // the same pulse: they stand as the device's creation left them, an
    // enabled coprocessor disabled again.
    const uint32_t one[3] = {1, 0, 0};
    cur_dev_type->groups[ge].ops->set_reg(ge, encen, one);
    for (int i = 0; i < 20; i++)
        dev_step_cycle(0);
    dev_reset(0, 0);
    EXPECT_EQ(time_word("enc", ge), created_e);
    EXPECT_EQ(time_word("viac", gv), created_v);
    uint32_t got[3] = {};
    cur_dev_type->groups[ge].ops->get_reg(ge, encen, got);
    EXPECT_EQ(got[0], 0u);
}

// ---------------------------------------------------------------- pins

struct pin_case {
    const char *type;
    const pin_map *viac, *enc;
    uint32_t viac_line, enc_line, half_vector, select;
};

// clang-format off
const pin_case pin_cases[] = {
    {"dogwood-g", &per_viac_pin_map_gh,  &per_enc_pin_map_gh, 6, 7, 0x27, 9},
    {"dogwood-h", &per_viac_pin_map_gh,  &per_enc_pin_map_gh, 6, 7, 0x27, 9},
    {"dogwood-f", &per_viac_pin_map_fik, nullptr,             7, 0, 0,    0},
    {"dogwood-i", &per_viac_pin_map_fik, nullptr,             7, 0, 0,    0},
    {"dogwood-k", &per_viac_pin_map_fik, nullptr,             7, 0, 0,    0},
    {"dogwood-j", &per_viac_pin_map_jq,  nullptr,             4, 0, 0,    0},
    {"dogwood-q", &per_viac_pin_map_jq,  &per_enc_pin_map_q,  4, 5, 0x14, 5},
};
// clang-format on

// The words the maps copy before and after each edge.
void check_wiring(const pin_map *map, uint32_t line) {
    uint32_t bus[80] = {};
    bus[0] = 0xfffff5a;  // address: bits 0-6 reach word 33
    bus[1] = 0x12340;    // strobe word, copied whole
    bus[23] = 1u << line;
    bus[33] = 0xff00;
    core_pins_wire_in(bus, 80, map);
    EXPECT_EQ(bus[33], 0xff5au);
    EXPECT_EQ(bus[34], 0x12340u);
    EXPECT_EQ(bus[39], 1u);
    bus[23] = ~(1u << line);
    core_pins_wire_in(bus, 80, map);
    EXPECT_EQ(bus[39], 0u);

    bus[18] = 0xffffffff;
    bus[37] = 0;
    core_pins_wire_out(bus, 80, map);
    EXPECT_EQ(bus[18], ~(1u << line));
    bus[37] = 1;
    core_pins_wire_out(bus, 80, map);
    EXPECT_EQ(bus[18], 0xffffffffu);
}

TEST_F(CoprocTest, PinMapsOfEveryType) {
    for (const pin_case &c : pin_cases) {
        SCOPED_TRACE(c.type);
        make(0, c.type, "vptr");
        for (int g = 0; g < cur_dev_type->group_count; g++) {
            const reg_group &row = cur_dev_type->groups[g];
            if (std::string(row.name) == "viac") {
                EXPECT_EQ(row.pin_map, c.viac);
            }
            if (std::string(row.name) == "enc") {
                EXPECT_EQ(row.pin_map, c.enc);
            }
        }
        {
            SCOPED_TRACE("viac");
            check_wiring(c.viac, c.viac_line);
            EXPECT_EQ(c.viac->const_count + c.viac->select_count, 0u);
        }
        if (!c.enc) continue;
        SCOPED_TRACE("enc");
        check_wiring(c.enc, c.enc_line);
        // the constant and the select of the instance's eight addresses
        uint32_t bus[80] = {};
        uint32_t base = std::string(c.type) == "dogwood-q" ? 0xffa8 : 0xffc8;
        for (uint32_t addr : {base, base + 7, base + 8, base - 1}) {
            for (uint32_t strobe : {0u, 1u}) {
                bus[0] = addr;
                bus[1] = strobe;
                core_pins_wire_in(bus, 80, c.enc);
                EXPECT_EQ(bus[38] & 0xff, c.half_vector);
                bool selected = addr >= base && addr <= base + 7 && strobe == 0;
                EXPECT_EQ(bus[40], selected ? 0u : 1u) << std::hex << addr << " strobe " << strobe;
            }
        }
    }
}

// Every map of the two coprocessors carries its rows as straight-line code
// too, which the edges run in place of the rows: on random records, and on
// ones whose address and strobe hit a select, it does what the rows do.
TEST_F(CoprocTest, PinMapsRunAsStraightLineCodeAsTheirRowsDo) {
    std::mt19937 rng(17);
    for (const pin_case &c : pin_cases) {
        for (const pin_map *map : {c.viac, c.enc}) {
            if (!map) continue;
            SCOPED_TRACE(testing::Message() << c.type << (map == c.viac ? " viac" : " enc"));
            ASSERT_NE(map->wired_in, nullptr);
            ASSERT_NE(map->wired_out, nullptr);
            EXPECT_LE(map->wired_words, 80u);
            // and the edges with their wiring in one call each, for the
            // operations of the group that carries the map
            for (auto *fn : map->wired_edge)
                EXPECT_NE(fn, nullptr);
            EXPECT_EQ(map->wired_for, (map == c.viac ? per_viac_ops : per_enc_ops).edge_ops);
            for (int trial = 0; trial < 200; trial++) {
                uint32_t rows[80], code[80];
                for (uint32_t &w : rows)
                    w = trial % 2 ? rng() : rng() & 1;
                if (trial % 4 < 2) {
                    rows[0] = c.select << 3 | (rng() & 7);
                    rows[1] = rng() & ~1u;
                }
                memcpy(code, rows, sizeof rows);
                core_pins_wire_in(rows, 80, map);
                map->wired_in(code);
                for (int i = 0; i < 80; i++)
                    ASSERT_EQ(code[i], rows[i]) << "in, word " << i;
                core_pins_wire_out(rows, 80, map);
                map->wired_out(code);
                for (int i = 0; i < 80; i++)
                    ASSERT_EQ(code[i], rows[i]) << "out, word " << i;
            }
        }
    }
}

TEST_F(CoprocTest, ClaimedAddressesPerType) {
    struct claim_case {
        const char *type, *reg;
        uint32_t base, count;
    };
    const claim_case cases[] = {
        {"dogwood-g", "vptr", 0xff90, 15}, {"dogwood-h", "encen", 0xffc8, 8},
        {"dogwood-f", "vptr", 0xffb0, 15}, {"dogwood-j", "vptr", 0xffb0, 15},
        {"dogwood-q", "vptr", 0xffb0, 15}, {"dogwood-q", "encen", 0xffa8, 8},
    };
    for (const claim_case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.reg);
        int g = make(0, c.type, c.reg);
        const edge_ops *e = cur_dev_type->groups[g].ops->edge_ops;
        EXPECT_EQ(e->claims_address(g, c.base - 1, 0), 0);
        EXPECT_EQ(e->claims_address(g, c.base, 0), 1);
        EXPECT_EQ(e->claims_address(g, c.base + c.count - 1, 0), 1);
        EXPECT_EQ(e->claims_address(g, c.base + c.count, 0), 0);
        EXPECT_EQ(e->claims_address(g, c.base, 1), 0) << "Y space";
        EXPECT_EQ(core_pins_claims_address(0, c.base, 0), 1);
    }
}

// ---------------------------------------------------------------- user tasks

// The model's task call sites run on the blocks of a device's `viac`
// instance while that device is the current one, as inside its edges.
struct site_call {
    void (*site)(int32_t, uint32_t *, uint32_t *, uint32_t *, uint32_t *);
    uint32_t addr, data;
    uint32_t data_after = 0;
};

class CoprocTaskTest : public CoprocTest {
  protected:
    void SetUp() override {
        CoprocTest::SetUp();
        make(0, "dogwood-g", "vptr");
        make(1, "dogwood-q", "vptr");
    }
    static uint32_t y(int dev, uint32_t addr) {
        uint32_t w[3] = {};
        dev_mem_read(dev, space_y, addr, w);
        return w[0];
    }
    static void set_y(int dev, uint32_t addr, uint32_t v) {
        const uint32_t w[3] = {v, 0, 0};
        dev_mem_write(dev, space_y, addr, w);
    }
    // The site's address and register words of the instance.
    static void run(int dev, site_call &c) {
        int g = -1, r = -1;
        ASSERT_EQ(dev_reg_find(dev, "vptr", &g, &r), 1);
        dev_make_current(dev);
        uint32_t *s = state(g);
        uint32_t *A = s + viac_state_a, *B = s + viac_state_b, *D = s + viac_state_d;
        bool out = c.site == viac_call_wmem;
        uint32_t &addr = B[out ? vs_dma_out_addr : vs_dma_in_addr];
        uint32_t &data = D[out ? 3 : c.site == viac_call_rmem_a ? 1 : 0];
        addr = c.addr;
        data = c.data;
        c.site(vrt_reason_call, A, B, cur_dev_state->bus_pins, D);
        c.data_after = data;
    }
};

TEST_F(CoprocTaskTest, WriteReachesYMemoryOfTheClockedDeviceOnly) {
    site_call t{viac_call_wmem, 0x100, 0x1234};
    run(1, t);
    EXPECT_EQ(y(1, 0x100), 0x1234u);
    EXPECT_EQ(y(0, 0x100), 0u);
    t = {viac_call_wmem, 0x101, 0x5678};
    run(0, t);
    EXPECT_EQ(y(0, 0x101), 0x5678u);
    EXPECT_EQ(y(1, 0x101), 0u);
}

// Inside a running accelerator's edge: the output channel's transfer
// (forced here until its unit is built) writes vodr at slot 48.
TEST_F(CoprocTaskTest, TransferFromInsideAnEdge) {
    int g = find(1, "vptr");
    for (int i = 0; i < 10; i++)
        dev_step_cycle(1); // past the power-on pulse
    uint32_t *s = state(g);
    uint32_t *B = s + viac_state_b;
    B[vs_halt_ff] = 0;
    B[vs_stopped] = 0;
    // a word waiting in vodr in DMA mode: the output channel's request
    B[vs_nodma] = 0;
    B[vs_vodr_read] = 0;
    s[viac_state_d + 13] = 0x140; // vdoca
    s[viac_state_d + 3] = 0x0abc;
    viac_quiet_forget(s + viac_state_a);
    dev_step_cycle(1);
    EXPECT_EQ(y(1, 0x140), 0u) << "the t1 half latches the request first";
    dev_step_cycle(1);
    EXPECT_EQ(y(1, 0x140), 0x0abcu);
    EXPECT_EQ(y(0, 0x140), 0u);
}

TEST_F(CoprocTaskTest, AddressZeroMovesNothing) {
    set_y(1, 0, 0x4444);
    site_call w{viac_call_wmem, 0, 0x1234};
    run(1, w);
    EXPECT_EQ(y(1, 0), 0x4444u);
    site_call r{viac_call_rmem_a, 0, 0x9999};
    run(1, r);
    EXPECT_EQ(r.data_after, 0x9999u);
}

TEST_F(CoprocTaskTest, ReadReturnsTheWordInHalves) {
    set_y(1, 0x120, 0xbeef);
    set_y(0, 0x120, 0x1111);
    // both read sites take the word back: vbmr and vidr
    for (auto site : {viac_call_rmem_a, viac_call_rmem_b}) {
        site_call t{site, 0x120, 0};
        run(1, t);
        EXPECT_EQ(t.data_after, 0xbeefu);
    }
    // the routine itself changes a read-only data argument not at all
    dev_make_current(1);
    vrt_params[0] = {.width = 13, .kind = vrt_readwrite, .value_lo = 0x120, .value_hi = 0};
    vrt_params[1] = {.width = 16, .kind = vrt_readonly, .value_lo = 0, .value_hi = 0};
    vrt_param_count = 2;
    per_viac_pli_rmem(0, vrt_reason_call);
    EXPECT_EQ(vrt_params[1].value_lo, 0u);
    vrt_param_count = 0;
}

TEST_F(CoprocTaskTest, OnlyTheCallReasonActs) {
    dev_make_current(1);
    vrt_params[0] = {.width = 16, .kind = vrt_readonly, .value_lo = 0x100, .value_hi = 0};
    vrt_params[1] = {.width = 16, .kind = vrt_readwrite, .value_lo = 0x77, .value_hi = 0};
    vrt_param_count = 2;
    for (int32_t reason : {vrt_reason_finish, vrt_reason_end_of_compile}) {
        per_viac_pli_wmem(0, reason);
        per_viac_pli_rmem(0, reason);
    }
    EXPECT_EQ(y(1, 0x100), 0u);
    EXPECT_EQ(vrt_params[1].value_lo, 0x77u);
    vrt_param_count = 0;
}

// The stores are the chip's own data moves: a memory output file on the
// address records them.
TEST_F(CoprocTaskTest, StoresReachMemoryOutputFiles) {
    std::string path = testing::TempDir() + "coproc_task_out";
    std::remove((path + ".io").c_str());
    cmd_run_line(1, ("output y:$100 " + path).c_str());
    site_call t{viac_call_wmem, 0x100, 0x2a};
    run(1, t);
    cmd_run_line(1, "output off");
    std::ifstream in(path + ".io");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("002a"), std::string::npos) << text.str();
    std::remove((path + ".io").c_str());
}

} // namespace
