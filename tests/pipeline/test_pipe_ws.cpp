// Wait states of the instruction-level model: attribute areas, the kinds of
// access, the page-mode test, the timing table and the per-device totals.
#include <gtest/gtest.h>

#include "core/core_reg.h"
#include "core/insn_decode.h"
#include "kernel/device.h"
#include "kernel/mem_methods.h"
#include "pipeline/pipe_ws.h"
#include "platform/headless.h"

namespace {

// Gives each test a fresh device 0 and charges single accesses through count(). Tests set bcr, the
// attribute registers and page control directly in the context, then compare the wait states that
// one access adds.
struct PipeWs : ::testing::Test {
    void SetUp() override {
        headless_install(false);
        ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
        // ctx() goes through cur_dev_state, so the device has to be selected before any helper
        // runs.
        ASSERT_GE(dev_select(0), 0);
    }
    void TearDown() override { dev_delete_all(); }

    static cycle_ctx *ctx() { return cycle_ctx_of(cur_dev_state->reg_blocks[0]); }

    // The first address of the logical space that classifies as `region`.
    static uint32_t find(int32_t space, int32_t region) {
        // Only multiples of 0x100 are probed, so a region without such an address below 0x10000
        // ends in the failure, which lets the test go on with address 0.
        for (uint32_t a = 0; a < 0x10000; a += 0x100)
            if (core_mem_classify(space, a) == region) return a;
        ADD_FAILURE() << "no address of space " << space << " in region " << region;
        return 0;
    }
    static uint32_t count(int32_t space, uint32_t addr, int *counted = nullptr) {
        // The reset makes the returned total that of this access alone. It leaves the open page
        // standing, which the page-mode test relies on between its calls.
        pipe_ws_reset(ctx());
        int r = pipe_external_wait_states(ctx(), space, addr);
        if (counted) *counted = r;
        return ctx()->lat.ws_total;
    }
};

} // namespace

TEST_F(PipeWs, ResetValuesChargeExternalFetchesAsStaticRam) {
    // bcr 0x1f and attr_reg0 9 (static RAM, P, every address)
    EXPECT_EQ(ctx()->regs[reg_bcr], 0x1fu);
    EXPECT_EQ(ctx()->regs[core_reg_attr0], 9u);
    int counted = 0;
    // The low five bits of bcr give 31 wait states, and static RAM charges two more from 8 up: 31
    // + 2 = 33.
    EXPECT_EQ(count(space_p, find(space_p, space_pe), &counted), 33u);
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(count(space_pe, 0x1234), 33u) << "region spaces are taken as given";
    // external X: no area, bcr bits 16-20 = 0
    EXPECT_EQ(count(space_xe, 0x100, &counted), 0u);
    EXPECT_EQ(counted, 1);
}

TEST_F(PipeWs, InternalAccessesAddNothing) {
    for (int32_t space : {space_pi, space_xi, space_yi, space_pr, space_xr}) {
        // Starting from 1 keeps the check for 0 from passing on the initial value.
        int counted = 1;
        EXPECT_EQ(count(space, 0x10, &counted), 0u) << space;
        EXPECT_EQ(counted, 0) << space;
    }
}

struct static_case {
    uint32_t w, charged;
};

TEST_F(PipeWs, StaticRamWaitStates) {
    // The charge is w for 1 to 3, w + 1 for 4 to 7 and w + 2 from 8 on; the cases sit on both
    // sides of each step.
    const static_case cases[] = {{1, 1}, {3, 3}, {4, 5}, {7, 8}, {8, 10}, {15, 17}, {31, 33}};
    for (const static_case &c : cases) {
        ctx()->regs[reg_bcr] = c.w;
        EXPECT_EQ(count(space_pe, 0x100), c.charged) << c.w;
    }
    ctx()->regs[reg_bcr] = 0;
    int counted = 1;
    EXPECT_EQ(count(space_pe, 0x100, &counted), 0u);
    EXPECT_EQ(counted, 0) << "static RAM without wait states adds nothing";
}

TEST_F(PipeWs, AreasAreTriedFromTheLastAndCompareTheTopBits) {
    cycle_ctx *c = ctx();
    // The fields start at bits 0, 5, 10, 13 and 16 and hold different values, so the charge shows
    // which one was used: 2 for area 0, 3 for the default.
    c->regs[reg_bcr] = (3u << 16) | (7u << 13) | (5u << 10) | (9u << 5) | 2u;
    c->regs[core_reg_attr0] = 0x10;                                // X, plain, every address
    c->regs[core_reg_attr0 + 2] = 0x10 | (4u << 8) | (0x4u << 20); // X, top 4 bits = 0100
    int area = 0, kind = 0;
    ASSERT_EQ(pipe_match_attr_area(c, 1, 0x4123, &area, &kind), 1);
    EXPECT_EQ(area, 0) << "0x4123 has top bits 0000 in 24 bits";
    // Area 0 compares no bits and would match too; area 2 wins because the higher area is tried
    // first.
    ASSERT_EQ(pipe_match_attr_area(c, 1, 0x412345, &area, &kind), 1);
    EXPECT_EQ(area, 2);
    EXPECT_EQ(kind, ws_kind_plain);
    ASSERT_EQ(pipe_match_attr_area(c, 2, 0x100, &area, &kind), 1);
    EXPECT_EQ(area, -1) << "no Y area";
    EXPECT_EQ(kind, ws_kind_default);
    // Only 1 (X), 2 (Y) and 3 (P) are taken as spaces here. Others return 0, whereas a valid space
    // without an area returns 1 with area -1.
    EXPECT_EQ(pipe_match_attr_area(c, 0, 0x100, &area, &kind), 0);
    EXPECT_EQ(pipe_match_attr_area(c, 4, 0x100, &area, &kind), 0);

    EXPECT_EQ(count(space_xe, 0x100), 2u); // area 0
    EXPECT_EQ(count(space_ye, 0x100), 3u); // default field
    c->regs[core_reg_attr0 + 3] = 0x20 | 3;     // Y, kind none
    int counted = 1;
    EXPECT_EQ(count(space_ye, 0x100, &counted), 0u);
    EXPECT_EQ(counted, 0);
    // n above 12 counts as 12: bits 23-12 compared
    c->regs[core_reg_attr0 + 1] = 0x8 | (15u << 8) | 0x001000;
    // Shifted right by 12, 0x1fff gives 1 like the compare value 0x001000, while 0x2000 gives 2.
    ASSERT_EQ(pipe_match_attr_area(c, 3, 0x1fff, &area, &kind), 1);
    EXPECT_EQ(area, 1);
    ASSERT_EQ(pipe_match_attr_area(c, 3, 0x2000, &area, &kind), 1);
    EXPECT_EQ(area, -1) << "bits 23-12 differ";
}

TEST_F(PipeWs, PageModeOpenPageAndOffPage) {
    cycle_ctx *c = ctx();
    c->regs[core_reg_attr0] = 0x10 | 2;                 // X, page mode, every address
    c->regs[core_reg_page_ctl] = 0x800 | (2u << 3) | 1; // pages on, off-page 11, in-page 2
    EXPECT_EQ(count(space_xe, 0x1200), 11u);
    // 0x1200 and 0x13ff both give page 9 when divided by 512; 0x1400 gives 10 and so pays the
    // off-page count again.
    EXPECT_EQ(count(space_xe, 0x13ff), 2u) << "same 512-word page";
    EXPECT_EQ(count(space_xe, 0x1400), 11u);
    c->regs[core_reg_page_ctl] = (3u << 3) | 1; // page logic off
    // The same address was accessed just before, yet with the page logic off it still pays the
    // off-page count.
    EXPECT_EQ(count(space_xe, 0x1400), 15u);
    c->regs[core_reg_page_ctl] = 0x800 | (1u << 8); // 1024 words, off-page 4, in-page 1
    // With 1024 words, 0x1000 and 0x13ff are both in page 4; with 512 they would be in pages 8 and
    // 9.
    EXPECT_EQ(count(space_xe, 0x1000), 4u);
    EXPECT_EQ(count(space_xe, 0x13ff), 1u);
}

TEST_F(PipeWs, AccumulateAddsTheBaseCountBeyondTheFirstCycle) {
    struct acc_case {
        int32_t kind, cond;
        uint32_t total;
    };
    const acc_case cases[] = {
        {insn_jmp, cc_always, 2},   {insn_jmp, cc_eq, 3},      {insn_jsr, cc_always, 2},
        {insn_debug, cc_always, 0}, {insn_debug, cc_ne, 4},    {insn_nop, cc_always, 0},
        {insn_andi, cc_always, 2},  {insn_rep, cc_always, 4},  {insn_bra, cc_always, 3},
        {insn_reset, cc_always, 6}, {insn_stop, cc_always, 9}, {insn_trap, cc_always, 8},
        {insn_tst, cc_always, 0},   {insn_jcc, cc_eq, 0},      {insn_movep, cc_always, 0},
    };
    for (const acc_case &c : cases) {
        decoded_insn d{};
        d.kind = c.kind;
        d.cond = c.cond;
        pipe_ws_reset(ctx());
        // The call must overwrite this 99, not add to it.
        uint32_t total = 99;
        pipe_ws_accumulate(ctx(), &d, &total);
        EXPECT_EQ(total, c.total) << "kind " << c.kind << " cond " << c.cond;
    }
    // wait states and base count add up
    decoded_insn d{};
    d.kind = insn_jmp;
    d.cond = cc_always;
    pipe_ws_reset(ctx());
    pipe_external_wait_states(ctx(), space_pe, 0x100);
    uint32_t total = 0;
    pipe_ws_accumulate(ctx(), &d, &total);
    // 33 for the external fetch plus 2 for the unconditional jmp.
    EXPECT_EQ(total, 35u);
}

TEST_F(PipeWs, TimingRows) {
    pipe_timing row{};
    ASSERT_EQ(pipe_timing_row(insn_jmp, &row), 1);
    EXPECT_EQ(row.cycles, 304u);
    EXPECT_EQ(pipe_timing_row(insn_tst, &row), 1);
    EXPECT_EQ(pipe_timing_row(95, &row), 0);
    EXPECT_EQ(pipe_timing_row(-1, &row), 0);
}

TEST_F(PipeWs, TotalsBelongToEachDevice) {
    ASSERT_EQ(dev_create(1, "dogwood-a"), 1);
    cycle_ctx *c0 = cycle_ctx_of(dev_states[0]->reg_blocks[0]);
    cycle_ctx *c1 = cycle_ctx_of(dev_states[1]->reg_blocks[0]);
    for (cycle_ctx *c : {c0, c1}) {
        c->regs[core_reg_attr0] = 0x10 | 2;
        c->regs[core_reg_page_ctl] = 0x800;
        // count() is not used below, so both totals are cleared once here and then add up over the
        // accesses.
        pipe_ws_reset(c);
    }
    dev_select(0);
    pipe_external_wait_states(c0, space_xe, 0x1200); // opens a page on device 0
    dev_select(1);
    pipe_external_wait_states(c1, space_xe, 0x5000); // and another on device 1
    dev_select(0);
    // 0x1201 lies in the page opened at 0x1200, so it adds 1. An open page shared between devices
    // would have moved to 0x5000, and this access would add 4.
    pipe_external_wait_states(c0, space_xe, 0x1201);
    EXPECT_EQ(c0->lat.ws_total, 4u + 1u) << "device 1's access did not close device 0's page";
    EXPECT_EQ(c1->lat.ws_total, 4u);
}
