// The Viterbi accelerator model's steady cycles: the model reports a
// steady cycle only once it repeats itself, and the time after skipped
// cycles is the time that many real cycles of four edges leave, also
// where the schedule moves the time down from the top of its range.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/core_pins.h"
#include "verilog/viac_model.h"
#include "verilog/viac_signals.h"

namespace {

struct idle_instance {
    std::vector<uint32_t> s = std::vector<uint32_t>(viac_state_words, 0);
    uint32_t bus[80] = {};
    uint32_t *A() { return s.data() + viac_state_a; }
    uint32_t *B() { return s.data() + viac_state_b; }
    uint32_t *D() { return s.data() + viac_state_d; }
    idle_instance() {
        core_pins_reset_bus(bus, 80);
        viac_configure(B(), 1, 0x1c);
        viac_reset(A(), B(), bus, D());
    }
    // One edge, through the general advance or the pin map's entry.
    void edge(int e, bool known) {
        if (e % 2 == 0) bus[26] = uint32_t(e / 2);
        if (!known) {
            viac_advance(B()[0] + (e % 2 ? 47 : 3), A(), B(), bus, D());
            return;
        }
        switch (e) {
        case 0: viac_clock_edge<0>(A(), B(), bus, D()); break;
        case 1: viac_clock_edge<1>(A(), B(), bus, D()); break;
        case 2: viac_clock_edge<2>(A(), B(), bus, D()); break;
        default: viac_clock_edge<3>(A(), B(), bus, D()); break;
        }
    }
    void cycle() {
        for (int e = 0; e < 4; e++)
            edge(e, false);
    }
    // Runs until the model reports a steady cycle (after the power-on pulse).
    bool settle() {
        for (int c = 0; c < 50; c++) {
            cycle();
            if (viac_quiet_steady(A(), B())) return true;
        }
        return false;
    }
};

TEST(ViacSteady, OnlyAfterACycleThatRepeatsItself) {
    idle_instance m;
    EXPECT_FALSE(viac_quiet_steady(m.A(), m.B())) << "not started";
    ASSERT_TRUE(m.settle());
    // a shared word written from outside: the next cycle runs in full and
    // the one after it is steady again
    m.D()[5] ^= 0x40;
    m.cycle();
    EXPECT_TRUE(m.settle());
    viac_quiet_enabled = false;
    m.cycle();
    EXPECT_FALSE(viac_quiet_steady(m.A(), m.B())) << "replay switched off";
    viac_quiet_enabled = true;
}

// The pin map's edge entry leaves what the general advance leaves, edge
// by edge: from power-on, under random register traffic and outside
// writes to the shared words (busy edges, recorded and replayed ones), an
// edge out of turn, a time off the slot grid (a damaged state) and times
// about the top of the range.
TEST(ViacSteady, KnownEdgesLeaveWhatTheGeneralAdvanceLeaves) {
    idle_instance general, known;
    std::mt19937 rng(11);
    const auto same = [&](const char *what) {
        ASSERT_EQ(general.s, known.s) << what;
        for (int i = 0; i < 80; i++)
            ASSERT_EQ(general.bus[i], known.bus[i]) << what << ", bus word " << i;
    };
    const auto both = [&](auto f) {
        f(general);
        f(known);
    };
    int e = 0;
    for (int n = 0; n < 6000; n++) {
        SCOPED_TRACE(testing::Message() << "edge " << n);
        const uint32_t r = rng();
        if (n % 1500 < 600 && r % 5 == 0) {
            // a register access: block 1 (address bits 6-4), select low
            const uint32_t pa = 0x10 | (rng() % 16), data = rng() & 0xffff;
            both([&](idle_instance &m) {
                m.bus[33] = pa;
                m.bus[34] = 0;
                m.bus[5] = data;
            });
        } else if (r % 7 == 0) {
            both([&](idle_instance &m) { m.bus[34] = 1; });
        }
        if (r % 97 == 1) {
            const uint32_t w = rng() % viac_d_words, v = rng();
            both([&](idle_instance &m) { m.D()[w] = v; });
        }
        if (n == 3000 || n == 3001) both([&](idle_instance &m) { m.B()[0] += 1; }); // off the grid
        if (n == 4000) both([&](idle_instance &m) { m.B()[0] = 2147483599u; });
        if (n == 4500) e = (e + 2) % 4; // out of turn
        general.edge(e, false);
        known.edge(e, true);
        same("after the edge");
        e = (e + 1) % 4;
    }
    EXPECT_GT(viac_quiet_replays, 0u);
}

// Starting times (at the end of a cycle, slot 99) from low up to the top
// of the range; each skip of n cycles must leave the time n real cycles
// leave.
TEST(ViacSteady, SkippedCyclesLeaveTheTimeRealCyclesLeave) {
    idle_instance base;
    ASSERT_TRUE(base.settle());
    const uint32_t starts[] = {199u, 2147483699u - 100 * 7, 2147483699u - 100, 2147483699u,
                               2147483699u + 100 * 5, 4294967099u};
    for (uint32_t start : starts) {
        for (uint32_t n : {1u, 2u, 6u, 9u, 40u}) {
            SCOPED_TRACE(testing::Message() << "start " << start << " cycles " << n);
            idle_instance real = base;
            real.B()[0] = start;
            viac_quiet_forget(real.A());
            for (uint32_t c = 0; c < n; c++)
                real.cycle();
            uint32_t skipped[1] = {start};
            viac_skip_cycles(skipped, n);
            EXPECT_EQ(skipped[0], real.B()[0]);
        }
    }
}

// Skips add up: n cycles at once as in random pieces, over millions of
// cycles and several moves down from the top.
TEST(ViacSteady, SkipsAddUp) {
    std::mt19937 rng(7);
    for (uint32_t start : {99u, 2147483599u, 4294967099u}) {
        uint32_t whole[1] = {start}, pieces[1] = {start};
        uint64_t total = 0;
        while (total < 200000000) {
            uint32_t n = rng() % 30000000 + (rng() % 2 ? 0 : 1);
            viac_skip_cycles(pieces, n);
            total += n;
        }
        // the same count at once, in the largest pieces a skip takes
        for (uint64_t left = total; left;) {
            uint32_t n = uint32_t(left > 0xffffffffu ? 0xffffffffu : left);
            viac_skip_cycles(whole, n);
            left -= n;
        }
        EXPECT_EQ(whole[0], pieces[0]) << start;
        EXPECT_EQ(whole[0] % 100, 99u);
        EXPECT_LT(whole[0], 0x80000000u + 200);
    }
}

} // namespace
