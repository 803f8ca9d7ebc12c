// The interrupt path of the framework, with the fixture model: requests
// kept by the model, the register-group stage of the arbitration (levels
// from IPR-P, strict priority, ties to the earlier group, groups without
// a priority field never asked), the interrupt mask, the non-maskable
// flag and the acknowledge.
#include <gtest/gtest.h>

#include "fake_device.h"
#include "fixture_model.h"

namespace {

// Three fixture instances: two with priority fields, one without.
constexpr reg_group groups[] = {
    {.name = "core", .ops = &fixture_empty_ops},
    {.name = "csim", .ops = &fixture_empty_ops},
    {.name = "fa",
     .base = 0xffa0,
     .vector = 0x20,
     .prio_mask = 0x30,
     .ops = &fixture_ops,
     .prio_shift = 4},
    {.name = "fb",
     .base = 0xffb0,
     .vector = 0x40,
     .prio_mask = 0x0c,
     .ops = &fixture_ops,
     .prio_shift = 2},
    {.name = "fq", .base = 0xffc0, .vector = 0x60, .prio_mask = 0, .ops = &fixture_ops},
};
constexpr int fa = 2, fb = 3, fq = 4;

class IrqTest : public ::testing::Test {
  protected:
    void raise(int g, uint32_t bits) { per_state(g)[fix_pending] |= bits; }
    uint32_t pending(int g) { return per_state(g)[fix_pending]; }
    // IPR-P with the given levels for fa (bits 4-5) and fb (bits 2-3).
    static uint32_t iprp(uint32_t la, uint32_t lb) { return (la << 4) | (lb << 2); }

    fake_device dev{groups, 5};
};

TEST_F(IrqTest, ModelGivesItsFirstRequestAndClearsTheAcknowledged) {
    EXPECT_EQ(fixture_ops.irq_pending(fa), -1);
    raise(fa, 2);
    EXPECT_EQ(fixture_ops.irq_pending(fa), 0x22);
    raise(fa, 1);
    EXPECT_EQ(fixture_ops.irq_pending(fa), 0x20); // table order
    fixture_ops.irq_ack(fa, 0x22);
    EXPECT_EQ(pending(fa), 1u);
    fixture_ops.irq_ack(fa, 0x30); // not one of its vectors
    EXPECT_EQ(pending(fa), 1u);
    fixture_ops.irq_ack(fa, 0x21); // bit 0 is ignored
    EXPECT_EQ(pending(fa), 0u);
}

TEST_F(IrqTest, HigherLevelWinsAndTiesGoToTheEarlierGroup) {
    struct item {
        uint32_t la, lb;
        int group;
        int32_t vector;
        int level;
    };
    const item cases[] = {
        {0, 0, -1, 0, 0},    // both fields 0: nothing
        {1, 0, fa, 0x20, 1}, // only fa enabled
        {0, 2, fb, 0x40, 2}, // only fb enabled
        {1, 2, fb, 0x40, 2}, // fb higher
        {3, 2, fa, 0x20, 3}, // fa higher
        {2, 2, fa, 0x20, 2}, // tie: the earlier group
    };
    for (const item &c : cases) {
        SCOPED_TRACE(testing::Message() << c.la << "/" << c.lb);
        per_state(fa)[fix_pending] = 1;
        per_state(fb)[fix_pending] = 1;
        per_irq_choice best = {.group = -1, .vector = 0, .level = 0};
        per_irq_poll_groups(groups, 5, iprp(c.la, c.lb), best);
        EXPECT_EQ(best.group, c.group);
        EXPECT_EQ(best.level, c.level);
        if (c.group >= 0) {
            EXPECT_EQ(best.vector, c.vector);
        }
    }
}

TEST_F(IrqTest, AnEarlierSourceOfEqualLevelIsKept) {
    raise(fa, 1);
    per_irq_choice best = {.group = 0, .vector = 0x10, .level = 3}; // the core's own
    per_irq_poll_groups(groups, 5, iprp(3, 0), best);
    EXPECT_EQ(best.group, 0);
}

TEST_F(IrqTest, GroupWithoutPriorityFieldIsNeverAsked) {
    raise(fq, 1);
    per_irq_choice out{};
    EXPECT_EQ(per_irq_take(0xffffff, 0, &out), 0);
    EXPECT_EQ(per_state(fq)[fix_polls], 0u);
    EXPECT_EQ(pending(fq), 1u);
    EXPECT_EQ(per_state(fa)[fix_polls], 1u);
}

TEST_F(IrqTest, InterruptMaskHoldsRequestsAtOrBelowIt) {
    raise(fb, 2);
    per_irq_choice out{};
    EXPECT_EQ(per_irq_take(iprp(0, 2), 2, &out), 0);
    EXPECT_EQ(pending(fb), 2u); // still pending
    EXPECT_EQ(per_irq_take(iprp(0, 2), 1, &out), 1);
    EXPECT_EQ(out.group, fb);
    EXPECT_EQ(out.vector, 0x42);
    EXPECT_EQ(out.level, 2);
    EXPECT_EQ(pending(fb), 0u); // acknowledged
    EXPECT_EQ(per_irq_take(iprp(0, 2), 1, &out), 0);
}

TEST_F(IrqTest, TakenRequestsInPriorityOrder) {
    raise(fa, 3);
    raise(fb, 1);
    std::vector<int32_t> order;
    per_irq_choice out{};
    while (per_irq_take(iprp(1, 3), 0, &out))
        order.push_back(out.vector);
    EXPECT_EQ(order, (std::vector<int32_t>{0x40, 0x20, 0x22}));
}

TEST_F(IrqTest, NonMaskableRequestBeatsEveryLevelAndEveryMask) {
    raise(fb, 1);
    per_state(fa)[fix_fctl] = 0x8000;
    raise(fa, 1);
    per_irq_choice out{};
    ASSERT_EQ(per_irq_take(iprp(0, 3), 3, &out), 1);
    EXPECT_EQ(out.group, fa);
    EXPECT_EQ(out.vector, 0x20); // the flag is not part of the vector
    EXPECT_EQ(out.level, 3);     // clamped for the status register
    EXPECT_EQ(pending(fa), 0u);
}

TEST_F(IrqTest, ProgramWriteRaisesThroughTheBus) {
    fixture_ops.write_x(fb, 0xffb0, 0x2, 0);
    per_irq_choice out{};
    ASSERT_EQ(per_irq_take(iprp(0, 1), 0, &out), 1);
    EXPECT_EQ(out.vector, 0x42);
}

} // namespace
