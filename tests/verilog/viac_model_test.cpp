// The Viterbi accelerator model's frame: the schedule and its model time
// (over the whole 32-bit range), the signal layout that state files keep,
// the task call sites, the stand-alone create/finish/destroy, the quiet
// shortcut against full evaluation, and robustness on random state.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/core_pins.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "platform/headless.h"
#include "vrt_fixture.h"
#include "verilog/viac_model.h"
#include "verilog/viac_signals.h"

namespace {

// A model instance on its own blocks and bus record.
struct instance {
    std::vector<uint32_t> s = std::vector<uint32_t>(viac_state_words, 0);
    uint32_t bus[80] = {};
    uint32_t *A() { return s.data() + viac_state_a; }
    uint32_t *B() { return s.data() + viac_state_b; }
    uint32_t *D() { return s.data() + viac_state_d; }
    instance() {
        core_pins_reset_bus(bus, 80);
        viac_configure(B(), 1, 0x1c);
        viac_reset(A(), B(), bus, D());
    }
    void advance(uint32_t target) { viac_advance(target, A(), B(), bus, D()); }
    void edge(uint32_t step) { advance(B()[0] + step); }
};

// One cycle of traffic from a seeded generator: the core's words as the
// bench moves them, mostly quiet, now and then an access to a register or
// a held half cycle.
struct cycle_plan {
    uint32_t hold0, hold1, inhibit, vec, ack, data;
    uint32_t pa[2], psel_n[2];
};

struct traffic {
    std::mt19937 rng;
    explicit traffic(uint32_t seed) : rng(seed) {}
    uint32_t pick(uint32_t n) { return rng() % n; }
    cycle_plan draw(bool noisy) {
        cycle_plan p{};
        bool access = noisy || pick(16) == 0;
        p.hold0 = pick(access ? 8 : 32) == 0;
        p.hold1 = pick(access ? 8 : 32) == 0;
        p.inhibit = access && pick(4) == 0;
        p.vec = access && pick(4) == 0;
        p.ack = pick(2);
        p.data = access ? rng() & 0xffff : 0x5a5a;
        for (int h = 0; h < 2; h++) {
            p.pa[h] = access ? (0x10 | pick(16)) : 0;
            p.psel_n[h] = access && pick(2) ? 0 : 1;
        }
        return p;
    }
    // Edge e (0-3) of the cycle on an instance.
    static void edge(instance &m, const cycle_plan &p, int e) {
        uint32_t *bus = m.bus;
        if (e == 0) {
            bus[6] = p.hold0;
            bus[7] = p.hold1;
            bus[8] = p.inhibit;
            bus[20] = p.vec;
            bus[39] = p.ack;
            bus[5] = p.data;
            bus[26] = 0;
        }
        if (e == 2) bus[26] = 1;
        if (e == 1 || e == 3) {
            bus[33] = p.pa[e / 2];
            bus[34] = p.psel_n[e / 2];
        }
        m.edge(e % 2 ? 47 : 3);
        if (e == 1 || e == 3) bus[34] = 1;
    }
    void cycle(instance &m, bool noisy) {
        cycle_plan p = draw(noisy);
        for (int e = 0; e < 4; e++)
            edge(m, p, e);
    }
};

// Every word that belongs to the design: D, B (time by its slot) and the
// bus words the model drives; not the quiet record.
void expect_same_design(instance &a, instance &b, const char *what, bool time_exact = true) {
    for (int i = 0; i < viac_d_words; i++)
        ASSERT_EQ(a.D()[i], b.D()[i]) << what << " D" << i;
    for (int i = 1; i < viac_b_words; i++)
        ASSERT_EQ(a.B()[i], b.B()[i]) << what << " B" << i;
    if (time_exact)
        ASSERT_EQ(a.B()[0], b.B()[0]) << what;
    else
        ASSERT_EQ(a.B()[0] % 100, b.B()[0] % 100) << what;
    for (int w : {5, 22, 37})
        ASSERT_EQ(a.bus[w], b.bus[w]) << what << " bus word " << w;
}

TEST(ViacSchedule, SlotsFromNotStarted) {
    instance m;
    EXPECT_EQ(m.B()[0], viac_time_unstarted);
    m.advance(2);
    EXPECT_EQ(m.B()[0], 2u);
    EXPECT_EQ(m.B()[vs_t0_clk], 1u) << "slot 0 raised t0_clk";
    m.advance(49);
    EXPECT_EQ(m.B()[0], 49u);
    EXPECT_EQ(m.B()[vs_t0_clk], 0u) << "slot 48 dropped it";
    m.advance(49);
    EXPECT_EQ(m.B()[0], 49u) << "a target equal to the time runs nothing";
    m.advance(10);
    EXPECT_EQ(m.B()[0], 49u) << "nor one behind it";
    // from not started even the same target runs slot 0
    viac_reset(m.A(), m.B(), m.bus, m.D());
    m.advance(viac_time_unstarted);
    EXPECT_EQ(m.B()[0], 0u);
    // a long advance runs slot after slot
    m.advance(1000);
    EXPECT_EQ(m.B()[0], 1000u);
    EXPECT_EQ(m.B()[vs_por_count], 10u - 1) << "ten t1 rising edges, counted to 9";
}

TEST(ViacSchedule, ResetSetsTheInitialValuesOnly) {
    instance m;
    m.advance(99 + 100 * 20);
    m.D()[3] = 0x1234;
    uint32_t halt = m.B()[vs_halt_ff];
    viac_reset(m.A(), m.B(), m.bus, m.D());
    EXPECT_EQ(m.B()[0], viac_time_unstarted);
    EXPECT_EQ(m.B()[vs_por_count], 0u);
    EXPECT_EQ(m.B()[vs_por], 0u);
    EXPECT_EQ(m.B()[vs_t0_clk], 0u);
    EXPECT_EQ(m.B()[vs_t1_clk], 1u);
    EXPECT_EQ(m.B()[vs_halt_ff], halt);
    EXPECT_EQ(m.D()[3], 0x1234u);
}

// The time never meets the top of its range: far up (2^31 and just below
// 2^32, each at the same slot as r) the model runs exactly as at r.
TEST(ViacSchedule, TimeHoldsOverTheWholeRange) {
    for (uint32_t r : {99u, 1299u}) {
        for (uint32_t base : {2147483600u, 4294967000u}) {
            SCOPED_TRACE(testing::Message() << "base " << base << " r " << r);
            instance low, high;
            low.advance(r);
            high.s = low.s;
            high.B()[0] = base + r;
            memcpy(high.bus, low.bus, sizeof low.bus);
            traffic tl(r), th(r);
            for (int c = 0; c < 1000; c++) {
                tl.cycle(low, c % 97 < 10);
                th.cycle(high, c % 97 < 10);
            }
            expect_same_design(low, high, "after 1000 cycles", false);
            EXPECT_EQ(high.B()[0] % 100, 99u);
            EXPECT_LT(high.B()[0], 0x80000000u + 200) << "moved down by a multiple of 100";
        }
    }
}

TEST(ViacSchedule, TimeOffTheGridRestartsTheSchedule) {
    instance damaged, fresh;
    fresh.s = damaged.s;
    damaged.B()[0] = 1234567; // remainder 67: no slot
    viac_reset(fresh.A(), fresh.B(), fresh.bus, fresh.D());
    damaged.advance(damaged.B()[0] + 3);
    fresh.advance(fresh.B()[0] + 3);
    EXPECT_EQ(damaged.B()[0], 2u);
    expect_same_design(damaged, fresh, "restarted");
}

// The positions of the state file's words.
TEST(ViacLayout, SignalWordsAreAFileFormat) {
    struct pos {
        const char *name;
        int word;
    };
    const pos pins[] = {
        {"time", 0}, {"t0_clk", 1}, {"t1_clk", 2}, {"halt_ff", 8}, {"stopped", 9},
        {"por_count", 12}, {"por", 13}, {"cmd", 14}, {"wdata_n", 47}, {"ierr_ff", 82},
        {"vtcr_cap", 99}, {"step_done", 128}, {"vodr_read", 135},
    };
    for (const pos &p : pins) {
        const viac_signal_row *r = viac_signal_find(p.name);
        ASSERT_NE(r, nullptr) << p.name;
        EXPECT_EQ(r->word, p.word) << p.name;
    }
    EXPECT_EQ(viac_signal_find("no_such_signal"), nullptr);
    // the instance: D at 0, the time at 14, A at 904, 1759 words
    EXPECT_EQ(viac_state_b, 14);
    EXPECT_EQ(viac_state_a, 904);
    EXPECT_EQ(viac_state_words, 1759);
    for (int i = 0; i < viac_signal_count; i++)
        for (int j = i + 1; j < viac_signal_count; j++)
            EXPECT_STRNE(viac_signal_rows[i].name, viac_signal_rows[j].name);
}

// The call sites pass both arguments read-write and take both back.
class ViacCallSites : public VrtTest {};

TEST_F(ViacCallSites, ArgumentsGoBothWays) {
    instance m;
    m.B()[0] = 4848;
    m.B()[vs_dma_out_addr] = 0x100;
    m.B()[vs_dma_in_addr] = 0x1fff;
    m.D()[0] = 0x1111;
    m.D()[1] = 0x2222;
    m.D()[3] = 0x3333;
    // the sites reach the task table's routines; a read of Y memory with
    // no device current leaves the register as it is
    viac_call_rmem_a(vrt_reason_call, m.A(), m.B(), m.bus, m.D());
    EXPECT_EQ(m.D()[1], 0x2222u);
    EXPECT_EQ(vrt_time, 4848u);
    EXPECT_EQ(vrt_params[0].width, 13u);
    EXPECT_EQ(vrt_params[1].width, 16u);
    EXPECT_EQ(vrt_params[0].kind, uint32_t(vrt_readwrite));
    EXPECT_EQ(vrt_params[1].kind, uint32_t(vrt_readwrite));
    EXPECT_EQ(vrt_params[0].value_lo, 0x1fffu);
    EXPECT_EQ(vrt_params[1].value_lo, 0x2222u);
    // unknown reasons reach the routines and change nothing
    viac_call_all_tasks(vrt_reason_finish, m.A(), m.B(), m.bus, m.D());
    EXPECT_EQ(m.D()[0], 0x1111u);
    EXPECT_EQ(m.D()[3], 0x3333u);
    EXPECT_EQ(m.B()[vs_dma_out_addr], 0x100u);
}

TEST(ViacFrame, CreateFinishDestroyReturn) {
    uint32_t *A = nullptr, *B = nullptr, *C = nullptr, *D = nullptr;
    const char *argv[] = {"viac", nullptr};
    ASSERT_EQ(viac_create(1, argv, &A, &B, &C, &D), 0);
    ASSERT_NE(A, nullptr);
    for (int i = 0; i < viac_b_words; i++)
        ASSERT_EQ(B[i], 0u);
    viac_configure(B, 1, 0x1c);
    viac_reset(A, B, C, D);
    viac_advance(2, A, B, C, D);
    EXPECT_EQ(viac_finish("viac.v", 12, 1, A, B, C, D), 0);
    B[0] = viac_time_unstarted;
    EXPECT_EQ(viac_finish("viac.v", 12, 0, A, B, C, D), 0);
    EXPECT_EQ(B[0], 0u) << "a negative time is reported as 0";
    EXPECT_EQ(viac_destroy(A, B, C, D), 0); // frees: the sanitizers see leaks
    const char *bad[] = {"viac", "-init", nullptr};
    uint32_t *a2 = nullptr, *b2 = nullptr, *c2 = nullptr, *d2 = nullptr;
    EXPECT_EQ(viac_create(2, bad, &a2, &b2, &c2, &d2), 1);
    EXPECT_EQ(a2, nullptr);
    vrt_argc = 0;
    vrt_argv = nullptr;
}

// The quiet shortcut does what full evaluation does, edge by edge, under
// traffic with long quiet stretches, and really takes over in them.
TEST(ViacQuiet, ShortcutMatchesFullEvaluation) {
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        instance quick, full;
        traffic tq(seed);
        uint64_t replays = viac_quiet_replays;
        for (int c = 0; c < 3000; c++) {
            bool noisy = (c / 50) % 4 == 0; // bursts, then quiet
            // commands now and then: run, stop, reset, start
            if (c % 211 == 30) {
                for (instance *m : {&quick, &full}) {
                    m->B()[vs_wr_vcsr] = 1;
                    m->B()[vs_wdata_n] = ~(uint32_t(1 + c % 4) << 12) & 0xffff;
                    viac_quiet_forget(m->A());
                }
            }
            cycle_plan p = tq.draw(noisy);
            for (int e = 0; e < 4; e++) {
                viac_quiet_enabled = true;
                traffic::edge(quick, p, e);
                viac_quiet_enabled = false;
                traffic::edge(full, p, e);
                viac_quiet_enabled = true;
                expect_same_design(quick, full, "edge");
            }
            if (c % 500 == 250) {
                // the debugger writes a shared word between cycles
                quick.D()[5] = full.D()[5] = uint32_t(c) * 7919u & 0xffff;
            }
        }
        EXPECT_GT(viac_quiet_replays - replays, 1000u);
    }
}

TEST(ViacRobust, RandomStateAndTraffic) {
    std::mt19937 rng(99);
    for (int round = 0; round < 40; round++) {
        instance m;
        for (uint32_t &w : m.s)
            w = rng();
        if (round % 3 == 0) m.A()[va_quiet_state] = 1; // a record it never wrote
        for (uint32_t &w : m.bus)
            w = rng();
        for (int e = 0; e < 400; e++) {
            for (int w : {0, 1, 5, 6, 7, 8, 20, 23, 26, 33, 34, 39})
                m.bus[w] = rng() % 3 == 0 ? rng() : rng() & 1;
            uint32_t steps[] = {3, 47, 1, 100, 0, 250};
            m.advance(m.B()[0] + steps[rng() % 6]);
            if (rng() % 50 == 0) m.B()[0] = rng();
        }
        m.advance(m.B()[0] + 3);
        EXPECT_TRUE(m.B()[0] == viac_time_unstarted || m.B()[0] < 0x80000000u + 300);
    }
}

// The whole model on a dogwood-g device: random state (the DMA channels'
// addresses and requests included, so the memory tasks reach the device's
// Y memory wherever the state points) and random bus words at the device's
// edges.
TEST(ViacRobust, RandomStateOnADevice) {
    headless_install(false);
    dev_delete_all();
    ASSERT_EQ(dev_create(0, "dogwood-g"), 1);
    ASSERT_EQ(dev_make_current(0), 1);
    int group = -1, reg = -1;
    ASSERT_EQ(dev_reg_find(0, "vptr", &group, &reg), 1);
    dev_state *st = cur_dev_state;
    const dev_type *type = cur_dev_type;
    st->sim->fast_mode = 1;
    uint32_t *s = st->reg_blocks[group], *bus = st->bus_pins;
    std::mt19937 rng(1234);
    for (int round = 0; round < 30; round++) {
        for (int i = 0; i < viac_state_words; i++)
            s[i] = rng();
        if (round % 3 == 0) s[viac_state_b] = viac_time_unstarted;
        for (int c = 0; c < 300; c++)
            for (int e = 0; e < 4; e++) {
                for (int w : {0, 1, 5, 6, 7, 8, 20, 23, 26, 30})
                    bus[w] = rng() % 3 == 0 ? rng() : rng() & 1;
                core_pins_edge(st, type, core_edge(e));
            }
        const uint32_t t = s[viac_state_b];
        EXPECT_TRUE(t == viac_time_unstarted || t < 0x80000000u + 300) << "round " << round;
    }
    dev_delete_all();
}

} // namespace
