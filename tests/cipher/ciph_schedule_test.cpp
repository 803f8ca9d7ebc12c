// The cipher model's frame on its own blocks: the reset step, the slot
// timeline of the schedule, the frozen simulation modes, the time kept
// away from the top of its range and a damaged time.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cipher/ciph_model.h"
#include "cipher/ciph_signals.h"
#include "kernel/device.h"
#include "platform/headless.h"
#include "verilog/vrt_services.h"

#include "ciph_instance_fixture.h"

namespace {

class CiphSchedule : public testing::Test {
  protected:
    void SetUp() override {
        headless_install(false);
        dev_delete_all();
    }
    void TearDown() override { dev_delete_all(); }
};

// Every evaluator rewrites D[7]; the slot-0 bus evaluator stores the
// previous value of clk1 in A[339], the slot-23 one in A[341].
constexpr uint32_t untouched = 0xdead0000;

TEST_F(CiphSchedule, TimelineOfTheSlots) {
    struct timeline_case {
        uint32_t start, target, end;
        bool runs, slot0, slot23;
    };
    const timeline_case cases[] = {
        // not started: slot 0 runs whatever the target
        {ciph_time_unstarted, 0, 0, true, true, false},
        {ciph_time_unstarted, 2, 23, true, true, true},
        // the second edge after a reset: slot 0 at 50
        {23, 70, 73, true, true, true},
        // the steady state
        {223, 226, 226, true, false, false},
        {226, 273, 273, true, true, true},
        // a target at or behind the time runs nothing
        {223, 223, 223, false, false, false},
        {223, 100, 223, false, false, false},
        {223, 0, 223, false, false, false},
        // a stand-alone instance never reset starts at slot 1
        {0, 1, 1, true, false, false},
    };
    for (const timeline_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.start << " to " << c.target);
        ciph_instance m;
        m.b[ciph_b_time] = c.start;
        m.d[7] = untouched;
        m.a[339] = m.a[341] = untouched;
        m.advance(c.target);
        EXPECT_EQ(m.time(), c.end);
        EXPECT_EQ(m.d[7] != untouched, c.runs);
        EXPECT_EQ(m.a[339] != untouched, c.slot0);
        EXPECT_EQ(m.a[341] != untouched, c.slot23);
    }
}

TEST_F(CiphSchedule, EdgeResetStartsTheFirstCycleAt223) {
    ciph_instance m;
    m.reset();
    for (int i = 0; i < 2; i++)
        m.cycle();
    EXPECT_EQ(m.time(), 223u);
    for (int i = 1; i <= 3; i++) {
        m.cycle();
        EXPECT_EQ(m.time(), 223u + 100u * uint32_t(i));
    }
}

TEST_F(CiphSchedule, ResetSetsTimeAndConstantNetsOnly) {
    ciph_instance m;
    for (int i = 0; i < ciph_b_words; i++)
        m.b[i] = 0x5a5a0000u + uint32_t(i);
    for (int i = 0; i < ciph_a_words; i++)
        m.a[i] = 0x3c3c0000u + uint32_t(i);
    m.d = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<uint32_t> a = m.a, b = m.b, d = m.d;
    vrt_channels[0] = nullptr;
    m.reset();
    EXPECT_EQ(vrt_channels[0], stdout);
    EXPECT_EQ(m.a, a);
    EXPECT_EQ(m.d, d);
    struct net {
        int word;
        uint32_t value;
    };
    const net nets[] = {
        {0, ciph_time_unstarted}, {75, 0},          {154, 0},          {22, 0},          {101, 0},
        {74, 0xffffffff},         {76, 0xffffffff}, {104, 0xffffffff}, {185, 0xffffffff}};
    for (const net &n : nets) {
        EXPECT_EQ(m.b[n.word], n.value) << "B[" << n.word << "]";
        b[n.word] = n.value;
    }
    EXPECT_EQ(m.b, b) << "no other word of B changes";
}

TEST_F(CiphSchedule, InstructionLevelModesFreezeTheModel) {
    ASSERT_EQ(dev_create(0, "dogwood-g"), 1);
    dev_make_current(0);
    for (uint32_t mode : {1u, 2u}) {
        SCOPED_TRACE(mode);
        cur_dev_state->sim->fast_mode = mode;
        ciph_instance m;
        m.reset();
        m.d[7] = untouched;
        m.advance(2);
        EXPECT_EQ(m.time(), ciph_time_unstarted);
        EXPECT_EQ(m.d[7], untouched);
    }
    cur_dev_state->sim->fast_mode = 0;
    ciph_instance m;
    m.reset();
    m.advance(2);
    EXPECT_EQ(m.time(), 23u);
}

// The same cycles from a time near the top of the range and from a small
// one leave the same state; the large time comes down by whole cycles.
TEST_F(CiphSchedule, TimeNearTheLimitRunsAsFromASmallTime) {
    ciph_instance near_limit, small;
    near_limit.reset();
    small.reset();
    for (int i = 0; i < 2; i++) {
        near_limit.cycle();
        small.cycle();
    }
    near_limit.b[ciph_b_time] = 4294967223u; // 2^32 - 73: 23 modulo 100
    ASSERT_EQ(near_limit.time() % 100, small.time() % 100);
    uint32_t start = small.time();
    for (int i = 0; i < 5; i++) {
        near_limit.cycle();
        small.cycle();
        // an access of the DSP now and then
        for (ciph_instance *m : {&near_limit, &small}) {
            m->c[cc_select_n] = i & 1;
            m->c[cc_offset] = uint32_t(4 + i % 4);
            m->d[4] = 1;
        }
    }
    EXPECT_EQ(small.time(), start + 500);
    EXPECT_LT(near_limit.time(), ciph_rebase_at);
    EXPECT_EQ(near_limit.time() % 100, small.time() % 100);
    near_limit.b[ciph_b_time] = small.time();
    EXPECT_EQ(near_limit.a, small.a);
    EXPECT_EQ(near_limit.b, small.b);
    EXPECT_EQ(near_limit.c, small.c);
    EXPECT_EQ(near_limit.d, small.d);
}

// Whatever time a damaged state holds, an edge ends; off the slot grid the
// schedule restarts as after a reset.
TEST_F(CiphSchedule, AnyStoredTimeEnds) {
    ciph_instance m;
    m.reset();
    m.b[ciph_b_time] = 5; // off the grid
    m.b[75] = 1;          // a damaged constant net
    m.advance(5 + 3);
    EXPECT_EQ(m.time(), 23u) << "as the first edge after a reset";
    EXPECT_EQ(m.b[75], 0u);

    uint32_t x = 0x12345678;
    for (int i = 0; i < 2000; i++) {
        x = x * 1664525u + 1013904223u;
        m.b[ciph_b_time] = x;
        m.advance(x + (i & 1 ? 47 : 3));
        uint32_t t = m.time();
        EXPECT_TRUE(t < ciph_rebase_at + 200) << t;
        uint32_t r = t % 50;
        EXPECT_TRUE(r == 0 || r == 1 || r == 23 || r == 24 || r == 25 || r == 26 || r == 48 ||
                    r == 49)
            << t;
    }
    for (uint32_t t : {0xffffffceu, 0xfffffff0u, 0xfffffffeu, 0x7fffffffu}) {
        m.b[ciph_b_time] = t;
        m.advance(t + 47);
        EXPECT_LT(m.time(), ciph_rebase_at + 200) << t;
    }
}

} // namespace

namespace {

// A damaged state (every word of the instance random) under random bus
// traffic: every cycle ends and the time stays on its grid.
TEST(CiphDamagedState, RandomWordsAndRandomBusTraffic) {
    uint64_t x = 0x9e3779b97f4a7c15ull;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return uint32_t(x);
    };
    for (int run = 0; run < 4; run++) {
        ciph_instance m;
        for (uint32_t &w : m.a)
            w = next();
        for (uint32_t &w : m.b)
            w = next();
        for (uint32_t &w : m.d)
            w = next();
        for (int cycle = 0; cycle < 1000; cycle++) {
            for (int w : {5, 6, 7, 8, 20, 21, 25, 30, 33, 38, 39, 40})
                m.c[size_t(w)] = next() & (w == 5 ? 0xffff : w == 33 || w == 38 ? 0x7f : 1);
            m.cycle();
            uint32_t r = m.time() % 50;
            ASSERT_TRUE(r == 0 || r == 1 || r == 23 || r == 24 || r == 25 || r == 26 || r == 48 ||
                        r == 49)
                << m.time();
        }
    }
}

} // namespace
