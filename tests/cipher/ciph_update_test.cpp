// The cipher model's update phase: pending pairs stored in ascending order
// with the store rule (whole words for low-bit registers, fields alone for
// status and op_pending bits), pair 57's two registers, the access selects
// registered on rising access clocks, and pair 0 served at slot 23 alone.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "ciph_instance_fixture.h"

namespace {

struct want_word {
    char block; // 'B' or 'D'
    int word;
    uint32_t value;
};

struct pair_case {
    const char *name;
    std::initializer_list<std::pair<int, uint32_t>> flagged; // (pair, value)
    std::initializer_list<want_word> preset;
    std::initializer_list<want_word> want;
};

// clang-format off
const pair_case pair_cases[] = {
    {"busy count wraps at 10 bits", {{165, 1024}}, {{'B', 107, 1023}}, {{'B', 107, 0}}},
    {"done_n: pair 161 after 155", {{155, 1}, {161, 0}}, {}, {{'B', 85, 0}}},
    {"op_done: pair 249 after 159", {{159, 0}, {249, 1}}, {}, {{'B', 111, 1}}},
    {"op_done: pair 331 after 159", {{159, 0}, {331, 1}}, {}, {{'B', 111, 1}}},
    {"op_pending bit 2 set then cleared, bit 0 set",
     {{239, 1}, {243, 1}, {247, 0}}, {{'B', 109, 0x8}}, {{'B', 109, 0x9}}},
    {"op_pending all bits", {{145, 0x35}}, {{'B', 109, 0xffff0000}}, {{'B', 109, 0x5}}},
    {"status written over its done bit", {{157, 1}, {173, 0x1234}}, {}, {{'B', 147, 0x1234}}},
    {"status write, then the decoder field", {{157, 1}, {173, 0x1230}, {255, 1}}, {},
     {{'B', 147, 0x1232}}},
    {"status done bit alone", {{157, 1}}, {{'B', 147, 0xfff0}}, {{'B', 147, 0xfff1}}},
    {"decoder field alone", {{253, 2}}, {{'B', 147, 0xffff}}, {{'B', 147, 0xfffd}}},
    {"result word written and cleared", {{203, 0xbeef}, {263, 0}}, {}, {{'B', 129, 0}}},
    {"result word 15 written and cleared", {{233, 0xbeef}, {329, 0}}, {}, {{'B', 136, 0}}},
    {"file word 12 lies at B[117]", {{195, 0x1ab}}, {}, {{'B', 117, 0x1ab}}},
    {"encwsr takes bits 0-3", {{65, 0x1d}}, {{'D', 5, 0xfff0}}, {{'D', 5, 0xd}}},
    {"encdtr takes bits 0-15", {{61, 0x12345}}, {{'D', 6, 0xffff0000}}, {{'D', 6, 0x2345}}},
    {"encen", {{71, 0xff}}, {}, {{'D', 4, 1}}},
    {"address and read-ahead from pair 57", {{57, 0x85}}, {}, {{'B', 94, 5}, {'B', 95, 1}}},
    {"pair 57 after 51 and 53", {{51, 0}, {53, 0}, {57, 0x7f}}, {}, {{'B', 94, 0x7f}, {'B', 95, 0}}},
    {"bus state: the last of the twelve", {{27, 0}, {35, 3}, {49, 2}}, {}, {{'B', 92, 2}}},
    {"a clear flag is not served", {{9, 1}}, {{'B', 25, 0}}, {{'B', 25, 1}}},
};
// clang-format on

TEST(CiphUpdate, PairsStoredInOrderWithTheStoreRule) {
    for (const pair_case &c : pair_cases)
        for (bool slot23 : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (slot23 ? " (slot 23)" : " (slot 0)"));
            ciph_instance m;
            for (const want_word &w : c.preset)
                (w.block == 'B' ? m.b : m.d)[w.word] = w.value;
            for (auto [pair, value] : c.flagged) {
                m.a[pair] = value;
                m.a[pair + 1] = 1;
            }
            (slot23 ? ciph_eval_23c : ciph_eval_00c)(m.A(), m.B(), m.C(), m.D());
            for (const want_word &w : c.want)
                EXPECT_EQ((w.block == 'B' ? m.b : m.d)[w.word], w.value)
                    << w.block << "[" << w.word << "]";
            for (auto [pair, value] : c.flagged) {
                EXPECT_EQ(m.a[pair + 1], 0u) << "flag of pair " << pair;
                EXPECT_EQ(m.a[pair], value) << "value of pair " << pair;
            }
        }
}

TEST(CiphUpdate, Pair0ServedAtSlot23Only) {
    ciph_instance m;
    m.a[0] = 1;
    m.a[1] = 1;
    ciph_eval_00c(m.A(), m.B(), m.C(), m.D());
    EXPECT_EQ(m.a[1], 1u);
    EXPECT_EQ(m.b[cb_phase], 0u);
    ciph_eval_23c(m.A(), m.B(), m.C(), m.D());
    EXPECT_EQ(m.a[1], 0u);
    EXPECT_EQ(m.b[cb_phase], 1u);
}

// The scratch words among the pairs (A[2], A[55], A[56], A[73] to A[76])
// and the words past pair 336 are no flags: with bit 0 set they serve
// nothing and stay as they are.
TEST(CiphUpdate, ScratchWordsAreNoFlags) {
    for (bool slot23 : {false, true}) {
        SCOPED_TRACE(slot23 ? "23c" : "00c");
        ciph_instance m;
        for (int w : {2, 55, 56, 73, 74, 75, 76, 338, 339, 340})
            m.a[size_t(w)] = 0xffffffff;
        std::vector<uint32_t> a = m.a, b = m.b, d = m.d;
        (slot23 ? ciph_eval_23c : ciph_eval_00c)(m.A(), m.B(), m.C(), m.D());
        EXPECT_EQ(m.a, a);
        EXPECT_EQ(m.b, b);
        EXPECT_EQ(m.d, d);
    }
}

// wsel_q takes wsel on a rising clk1, rsel_q takes rsel on a rising clk0;
// each evaluator looks at its own previous values.
TEST(CiphUpdate, SelectsRegisteredOnRisingAccessClocks) {
    struct select_case {
        bool slot23;
        uint32_t prev_clk1, clk1, prev_clk0, clk0;
        uint32_t wsel_q, rsel_q;
    };
    const select_case cases[] = {
        {false, 0, 1, 1, 0, 1, 0}, {false, 1, 0, 0, 1, 0, 1}, {false, 1, 1, 0, 0, 0, 0},
        {true, 0, 1, 1, 0, 1, 0},  {true, 1, 0, 0, 1, 0, 1},  {true, 0, 0, 1, 1, 0, 0},
    };
    for (const select_case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.slot23 ? "23c" : "00c") << " clk1 " << c.prev_clk1 << "->" << c.clk1
                     << " clk0 " << c.prev_clk0 << "->" << c.clk0);
        ciph_instance m;
        m.a[c.slot23 ? 386 : 385] = c.prev_clk1;
        m.a[c.slot23 ? 388 : 387] = c.prev_clk0;
        // the other evaluator's words say the opposite
        m.a[c.slot23 ? 385 : 386] = c.prev_clk1 ^ 1;
        m.a[c.slot23 ? 387 : 388] = c.prev_clk0 ^ 1;
        m.b[cb_clk1] = c.clk1;
        m.b[cb_clk0] = c.clk0;
        m.b[cb_wsel] = 1;
        m.b[cb_rsel] = 1;
        (c.slot23 ? ciph_eval_23c : ciph_eval_00c)(m.A(), m.B(), m.C(), m.D());
        EXPECT_EQ(m.b[cb_wsel_q], c.wsel_q);
        EXPECT_EQ(m.b[cb_rsel_q], c.rsel_q);
    }
}

} // namespace
