// Replayed edges against evaluated ones: two copies of an instance get the
// same bus traffic edge by edge, one with replays, one running every slot,
// and must agree in every word after every edge -- idle, with the timer
// counting through its operations, under random traffic and reset pulses,
// with words written from outside between edges, from random states.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>

#include "cipher/ciph_replay.h"
#include "ciph_instance_fixture.h"

namespace {

struct xorshift {
    uint64_t x = 0x2545f4914f6cdd1dull;
    uint32_t next() {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return uint32_t(x);
    }
};

// Runs both copies on the same edges and compares them after each.
class CiphReplay : public testing::Test {
  protected:
    ciph_instance fast, slow;
    uint64_t edges = 0;

    void TearDown() override { ciph_replay_enabled = 1; }

    // Both copies start alike: the reset step and encen, encwsr 2.
    void begin() {
        for (ciph_instance *m : {&fast, &slow}) {
            m->reset();
            m->d[4] = 1;
            m->d[5] = 2;
        }
    }
    // `poke` changes both copies alike before each edge (traffic).
    void run(int cycles, const std::function<void(ciph_instance &, int)> &poke = {}) {
        for (int c = 0; c < cycles; c++)
            for (int e = 0; e < 4; e++) {
                for (ciph_instance *m : {&fast, &slow}) {
                    m->c[cc_phase] = e < 2 ? 0 : 1;
                    if (poke) poke(*m, c * 4 + e);
                }
                uint32_t step = e % 2 ? 47 : 3;
                ciph_replay_enabled = 1;
                fast.advance(fast.time() + step);
                ciph_replay_enabled = 0;
                slow.advance(slow.time() + step);
                edges++;
                ASSERT_EQ(fast.a, slow.a) << "block A after edge " << edges;
                ASSERT_EQ(fast.b, slow.b) << "block B after edge " << edges;
                ASSERT_EQ(fast.c, slow.c) << "bus record after edge " << edges;
                ASSERT_EQ(fast.d, slow.d) << "block D after edge " << edges;
            }
    }
};

// Idle, then operations one after another (encode and decode due
// together): the timer's counts are replayed at an offset.
TEST_F(CiphReplay, IdleAndCountingTimerAgreeWithEvaluation) {
    begin();
    uint64_t before = ciph_replay_count;
    run(50);
    EXPECT_GT(ciph_replay_count - before, 150u) << "idle edges replayed";
    for (ciph_instance *m : {&fast, &slow})
        for (int i = 0; i < 14; i++)
            m->b[ciph_reg_file[ciph_file_opnd + i]] = 0x1234u * uint32_t(i + 1) & 0xffff;
    before = ciph_replay_count;
    run(1800, [](ciph_instance &m, int) {
        if (!(m.b[146] & 1)) {
            m.b[146] = 1;     // busy
            m.b[107] = 0;     // count
            m.b[109] = 0xc;   // encode and decode
            m.b[110] = 0x100; // interrupt enable
        }
    });
    EXPECT_GT(ciph_replay_count - before, 6000u) << "counting edges replayed";
}

// Random bus traffic in bursts between idle stretches, reset pulses, and
// the timer's words set from outside near the counts where it acts and
// near its wrap.
TEST_F(CiphReplay, TrafficResetsAndOutsideWritesAgreeWithEvaluation) {
    begin();
    xorshift rng;
    const int at[12] = {0, 1, 5, 6, 7, 8, 20, 21, 23, 33, 39, 40};
    for (int round = 0; round < 60; round++) {
        // a burst of traffic: the same words for both copies
        int burst = int(rng.next() % 20);
        for (int c = 0; c < burst; c++) {
            uint32_t words[12];
            for (uint32_t &w : words)
                w = rng.next();
            run(1, [&](ciph_instance &m, int) {
                for (int i = 0; i < 12; i++)
                    m.c[size_t(at[i])] = words[i] & (at[i] == 5 ? 0xffff : at[i] == 33 ? 7 : 1);
            });
        }
        uint32_t what = rng.next() % 6, v = rng.next();
        run(1, [&](ciph_instance &m, int e) {
            for (int i = 0; i < 12; i++)
                m.c[size_t(at[i])] = 0;
            if (e) return;
            switch (what) {
            case 0: // reset pulse
                m.c[cc_reset] = 1;
                break;
            case 1:
                m.c[cc_reset] = 0;
                break;
            case 2: // the timer running near where it acts
                m.b[146] = 1;
                m.b[107] = 550 + v % 10;
                m.a[165] = m.b[107];
                m.b[109] = v >> 8 & 0xf;
                break;
            case 3: // near the wrap
                m.b[146] = 1;
                m.b[107] = 1019 + v % 5;
                m.a[165] = v & 1 ? m.b[107] : v;
                break;
            case 4: // registers written from outside
                m.d[5] = v & 0xf;
                m.d[4] = v >> 4 & 1;
                break;
            case 5: // the count off its pending value
                m.b[107] = v % 1024;
                break;
            }
        });
        run(int(rng.next() % 40));
        uint32_t wsr = 1 + rng.next() % 4;
        for (ciph_instance *m : {&fast, &slow}) {
            m->c[cc_reset] = 0;
            m->d[4] = 1;
            m->d[5] = wsr;
        }
        run(int(rng.next() % 40));
    }
}

// From random instance words (a damaged state), idle and with traffic.
TEST_F(CiphReplay, RandomStatesAgreeWithEvaluation) {
    xorshift rng;
    for (int run_no = 0; run_no < 6; run_no++) {
        for (size_t i = 0; i < fast.a.size(); i++)
            fast.a[i] = slow.a[i] = rng.next();
        for (size_t i = 0; i < fast.b.size(); i++)
            fast.b[i] = slow.b[i] = rng.next();
        for (size_t i = 0; i < fast.d.size(); i++)
            fast.d[i] = slow.d[i] = rng.next();
        // on the slot grid, so that the edges may be replayed
        fast.b[ciph_b_time] = slow.b[ciph_b_time] = (rng.next() % 1000) * 100 + 49;
        run(300);
        uint32_t traffic = rng.next();
        run(100, [traffic](ciph_instance &m, int e) {
            m.c[40] = (traffic >> (e % 32)) & 1;
            m.c[33] = 4 + e % 4;
        });
        run(300);
    }
}

// The instance in one array as the `enc` state holds it (D, B, A), which
// is compared at once, against separate blocks evaluated: idle, counting,
// and with the count and the time set from outside.
TEST(CiphReplayOneArray, AgreesWithEvaluation) {
    std::vector<uint32_t> s(ciph_state_words), bus(80);
    uint32_t *A = s.data() + ciph_state_a, *B = s.data() + ciph_state_b, *D = s.data();
    ciph_instance slow;
    ciph_reset(A, B, bus.data(), D);
    slow.reset();
    D[4] = slow.d[4] = 1;
    D[5] = slow.d[5] = 2;
    uint64_t before = ciph_replay_count;
    for (int c = 0; c < 1500; c++) {
        if (c == 100 || c == 900) {
            B[146] = slow.b[146] = 1;
            B[107] = slow.b[107] = c == 100 ? 0 : 700;
            B[109] = slow.b[109] = 0x4;
        }
        for (int e = 0; e < 4; e++) {
            bus[cc_phase] = slow.c[cc_phase] = e < 2 ? 0 : 1;
            uint32_t step = e % 2 ? 47 : 3;
            ciph_replay_enabled = 1;
            ciph_advance(B[ciph_b_time] + step, A, B, bus.data(), D);
            ciph_replay_enabled = 0;
            slow.advance(slow.time() + step);
            ASSERT_TRUE(std::equal(slow.a.begin(), slow.a.end(), A)) << "cycle " << c;
            ASSERT_TRUE(std::equal(slow.b.begin(), slow.b.end(), B)) << "cycle " << c;
            ASSERT_TRUE(std::equal(slow.d.begin(), slow.d.end(), D)) << "cycle " << c;
            ASSERT_EQ(bus, slow.c) << "cycle " << c;
        }
    }
    ciph_replay_enabled = 1;
    EXPECT_GT(ciph_replay_count - before, 4000u);
}

} // namespace
