// The instruction-level step (skips after a restart, pc report, patched
// fetch, history ring), the stall rule and the stall report.
#include <gtest/gtest.h>

#include "core/core_reg.h"
#include "core/core_regs.h"
#include "kernel/device.h"
#include "pipeline/pipe_step.h"
#include "platform/headless.h"

namespace {

// Each test starts with device 0 created and selected, its first register block's context in c,
// and fast mode on. The helpers go through the cur_dev_ globals, so they follow whichever device
// is selected at the time of the call.
struct PipeStep : ::testing::Test {
    void SetUp() override {
        headless_install(false);
        ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
        ASSERT_GE(dev_select(0), 0);
        c = cycle_ctx_of(cur_dev_state->reg_blocks[0]);
        cur_dev_state->sim->fast_mode = 1;
    }
    void TearDown() override { dev_delete_all(); }

    // One cycle of the core group in fast mode.
    void cycle() { core_execute_cycle(0); }
    // The index is a ring slot, not an age. In a slot, word 0 is the fetch address and words 1 and
    // 2 are the two fetched program words.
    const uint32_t *entry(int i) { return cur_dev_debug->hist[i]; }
    // A program word, and the address the pipeline reports and fetches.
    static void put(uint32_t at, uint32_t w) { ASSERT_EQ(core_mem_write(space_pi, at, &w), 1); }
    // Both latches get the same address because the step uses them for different things:
    // LockstepStepTakesThePipelinesAddresses shows pc coming from report_pc and the ring entry
    // from retire_addr.
    void fetch_at(uint32_t at) {
        c->lat.report_pc = at;
        c->lat.retire_addr = at;
    }

    // Belongs to the device made in SetUp, so it must not be used once the devices are deleted.
    cycle_ctx *c = nullptr;
};

} // namespace

TEST_F(PipeStep, ThreeCyclesAfterARestartExecuteNothing) {
    uint32_t start = cur_dev_state->pc;
    // The loop below relies on this count, so the test stops here if a fresh device has another
    // one.
    ASSERT_EQ(c->step_skip, 3u);
    for (int i = 0; i < 3; i++) {
        cycle();
        EXPECT_EQ(cur_dev_state->pc, start);
        EXPECT_EQ(cur_dev_debug->hist_count, 0);
        EXPECT_EQ(cur_dev_state->insn_count, 0u);
    }
    // The fourth cycle is the first to execute. The ring index moves on before the entry is
    // written, so the first entry lands in slot 1 and slot 0 is filled only by the 32nd.
    cycle();
    EXPECT_EQ(cur_dev_debug->hist_count, 1);
    EXPECT_EQ(cur_dev_state->insn_count, 1u);
    EXPECT_EQ(entry(1)[0], start) << "the executed instruction's own address";
    EXPECT_EQ(cur_dev_state->pc, start + 1) << "the device shows the next pc";
}

TEST_F(PipeStep, StepFetchesBothWordsThroughThePatchRegisters) {
    // A fresh device still has three cycles to skip. Clearing the count makes the very next step
    // execute.
    c->step_skip = 0;
    uint32_t w1 = 0x123456, w2 = 0x654321;
    put(0x10, w1);
    put(0x11, w2);
    fetch_at(0x10);
    // Only the second address matches the patch register, so the first word must still come from
    // memory while the second changes from 0x654321 to 0x0c0008.
    c->regs[reg_par1] = 0x11;
    c->patch_armed[1] = 1;
    pipe_step_instruction(c);
    EXPECT_EQ(c->last_fetch_word, 0x123456u);
    // Read after the step, because the step advances the index to the entry it has just written.
    int i = cur_dev_debug->hist_index;
    EXPECT_EQ(entry(i)[0], 0x10u);
    EXPECT_EQ(entry(i)[1], 0x123456u);
    EXPECT_EQ(entry(i)[2], 0x0c0008u) << "the second word is patched";
    EXPECT_EQ(cur_dev_state->run_flags & run_insn_done, uint32_t(run_insn_done));
}

TEST_F(PipeStep, StepFetchesBothWordsInsideAndAcrossBlocks) {
    c->step_skip = 0;
    // 0x3f and 0x40 lie in different 64-word blocks; 0x20 and 0x21 in one.
    for (uint32_t at : {0x20u, 0x3fu}) {
        SCOPED_TRACE(at);
        // The address is part of both words (0x0c0020 and 0x5a5a20, then 0x0c003f and 0x5a5a3f),
        // so words left from the first round cannot pass in the second.
        uint32_t w1 = 0x0c0000 | at, w2 = 0x5a5a00 | at; // jmp, then any word
        ASSERT_EQ(core_mem_write(space_pi, at, &w1), 1);
        ASSERT_EQ(core_mem_write(space_pi, at + 1, &w2), 1);
        c->lat.report_pc = at;
        c->lat.retire_addr = at;
        pipe_step_instruction(c);
        int i = cur_dev_debug->hist_index;
        EXPECT_EQ(entry(i)[0], at);
        EXPECT_EQ(entry(i)[1], w1);
        EXPECT_EQ(entry(i)[2], w2);
    }
}

// The step keeps the block of its last plain fetch; it must give way to
// armed patches, to rows that moved since, and to another device.
TEST_F(PipeStep, KeptFetchBlockGivesWayToPatchesRowsAndDevices) {
    c->step_skip = 0;
    uint32_t w1 = 0x0c0010, w2 = 0x5a5a11; // jmp $10, then any word
    ASSERT_EQ(core_mem_write(space_pi, 0x10, &w1), 1);
    ASSERT_EQ(core_mem_write(space_pi, 0x11, &w2), 1);
    // Sets the same address each time, so only patches, rows or the selected device can change the
    // outcome. The context is a parameter, and the ring is looked up inside, so the lambda also
    // works after a switch to device 1.
    auto step = [&](cycle_ctx *ctx, uint32_t want1, uint32_t want2, const char *what) {
        ctx->lat.report_pc = 0x10;
        ctx->lat.retire_addr = 0x10;
        pipe_step_instruction(ctx);
        const uint32_t *e = cur_dev_debug->hist[cur_dev_debug->hist_index];
        EXPECT_EQ(e[0], 0x10u) << what;
        EXPECT_EQ(e[1], want1) << what;
        EXPECT_EQ(e[2], want2) << what;
        EXPECT_EQ(ctx->last_fetch_word, want1) << what;
    };
    step(c, w1, w2, "first fetch");
    step(c, w1, w2, "from the kept block");

    c->regs[reg_par1] = 0x11;
    c->patch_armed[1] = 1;
    step(c, w1, 0x0c0008, "patched over the kept block");
    // Only the armed flag is dropped. The patch register still holds 0x11, so this shows that the
    // flag decides and that the patched word was not kept.
    c->patch_armed[1] = 0;
    step(c, w1, w2, "patch disarmed");

    // The pi row ends below the address: the fetch leaves the row's words.
    int pi = -1;
    // Finds the table index of the pi row; the assertion after the loop guards its use as an array
    // index.
    for (int i = 0; i < cur_dev_type->region_count; i++)
        if (cur_dev_type->regions[i].space == space_pi) pi = i;
    ASSERT_GE(pi, 0);
    uint32_t end = cur_dev_state->regions[pi].end;
    cur_dev_state->regions[pi].end = 0x0f;
    // The row is edited directly in the table, so the generation has to be raised by hand to mark
    // the kept block as out of date. The same goes for the restore below.
    dev_region_gen++;
    uint32_t outside[2][2] = {};
    // With the row cut short, the expected words are whatever space p holds at these addresses, so
    // they are read rather than written down, and compared on their low 24 bits.
    core_mem_read(space_p, 0x10, outside[0]);
    core_mem_read(space_p, 0x11, outside[1]);
    // If both places held the same word, a stale block would go unnoticed.
    ASSERT_NE(outside[0][0] & 0xffffff, w1) << "the test needs other words past the row";
    step(c, outside[0][0] & 0xffffff, outside[1][0] & 0xffffff, "row moved");
    cur_dev_state->regions[pi].end = end;
    dev_region_gen++;
    step(c, w1, w2, "row back");

    // Another device at the same address and generation.
    ASSERT_EQ(dev_create(1, "dogwood-a"), 1);
    ASSERT_GE(dev_select(0), 0);
    // Fetching on device 0 first leaves its block as the kept one, so the next step on device 1
    // meets a block of the wrong device.
    step(c, w1, w2, "device 0 again");
    ASSERT_GE(dev_select(1), 0);
    // SetUp prepared only device 0, so the second device needs its own context, fast mode and
    // cleared skip count.
    cycle_ctx *c1 = cycle_ctx_of(cur_dev_state->reg_blocks[0]);
    cur_dev_state->sim->fast_mode = 1;
    c1->step_skip = 0;
    uint32_t v1 = 0x0c0011, v2 = 0x3c3c3c;
    ASSERT_EQ(core_mem_write(space_pi, 0x10, &v1), 1);
    ASSERT_EQ(core_mem_write(space_pi, 0x11, &v2), 1);
    step(c1, v1, v2, "device 1");
    ASSERT_GE(dev_select(0), 0);
    step(c, w1, w2, "device 0 after device 1");
}

// Fast mode runs the instruction at the context's next pc.  When the
// pipeline reports another pc, the instruction still finds its own in the
// pc register: wait stays where it is.
TEST_F(PipeStep, FastStepAtAnotherPcFindsItsOwnPc) {
    c->step_skip = 0;
    put(0x10, 0x000000); // nop
    put(0x20, 0x000086); // wait
    fetch_at(0x10);
    // The reported fetch and the next pc now differ. Running the wait at 0x20 with its own pc
    // leaves 0x20; taking the reported pc instead would leave an address near 0x10.
    c->next_pc = 0x20;
    pipe_step_instruction(c);
    EXPECT_EQ(cur_dev_state->pc, 0x20u);
    EXPECT_EQ(c->regs[reg_pc], 0x20u);
    EXPECT_EQ(c->next_pc, 0x20u);
    EXPECT_EQ(cur_dev_state->insn_count, 1u);
    EXPECT_EQ(entry(cur_dev_debug->hist_index)[0], 0x10u) << "the ring keeps the reported fetch";
}

TEST_F(PipeStep, HistoryRingWraps) {
    c->step_skip = 0;
    // The ring has 32 slots: step 32 writes slot 0 and step 33 overwrites slot 1. The index wraps
    // to 1 while the count goes on to 33.
    for (int i = 0; i < 33; i++)
        pipe_step_instruction(c);
    EXPECT_EQ(cur_dev_debug->hist_count, 33);
    EXPECT_EQ(cur_dev_debug->hist_index, 1);
    // This is the newest address, from step 33. Slots 0 and 31 hold steps 32 and 31, hence one and
    // two less, masked to 16 bits in case the address wraps.
    uint32_t start = entry(1)[0];
    EXPECT_EQ(entry(0)[0], (start - 1) & 0xffff) << "entry 0 follows entry 31";
    EXPECT_EQ(entry(31)[0], (start - 2) & 0xffff);
}

TEST_F(PipeStep, LockstepStepTakesThePipelinesAddresses) {
    cur_dev_state->sim->fast_mode = 0;
    c->step_skip = 0;
    // Two different addresses show which latch feeds which result: pc and the pc register take
    // 0x1234, the ring takes 0x40.
    c->lat.report_pc = 0x1234;
    c->lat.retire_addr = 0x40;
    pipe_step_instruction(c);
    EXPECT_EQ(cur_dev_state->pc, 0x1234u);
    EXPECT_EQ(c->regs[reg_pc], 0x1234u);
    EXPECT_EQ(entry(cur_dev_debug->hist_index)[0], 0x40u);
}

// One row of the stall table: the signals to set, then the expected report, where nullptr means no
// report. cont_ok stalls when it is 0, the other stall signals when they are 1.
struct stall_case {
    const char *name;
    uint8_t cont_ok, burst, ws, dalu, aux, agu, agu_q;
    const char *report;
};

TEST_F(PipeStep, StallRuleAndReport) {
    // The rows leave lower causes set to fix the order of the reports: agu, cont, burst, ws, dalu.
    // A stall by aux alone gets the general name, and agu needs both hold signals.
    const stall_case cases[] = {
        {"nothing", 1, 0, 0, 0, 0, 0, 0, nullptr},
        {"cont", 0, 1, 1, 1, 0, 0, 0, "cont"},
        {"burst", 1, 1, 1, 1, 0, 0, 0, "burst"},
        {"ws", 1, 0, 1, 1, 0, 0, 0, "ws"},
        {"dalu", 1, 0, 0, 1, 0, 0, 0, "dalu"},
        {"aux only", 1, 0, 0, 0, 1, 0, 0, "stall"},
        {"agu without stall", 1, 0, 0, 0, 0, 1, 1, "agu"},
        {"agu over a stall", 0, 0, 0, 0, 0, 1, 1, "agu"},
        {"agu half held", 1, 0, 0, 0, 0, 1, 0, nullptr},
    };
    for (const stall_case &k : cases) {
        SCOPED_TRACE(k.name);
        // The context is shared by all rows, so every input is written each time and nothing
        // carries over.
        cycle_signals &s = c->sig;
        s.cont_ok = k.cont_ok;
        s.burst_stall = k.burst;
        s.ws_stall = k.ws;
        s.dalu_stall = k.dalu;
        s.aux_stall = k.aux;
        s.agu_hold = k.agu;
        s.agu_hold_q = k.agu_q;
        pipe_compute_stall(c);
        // The agu holds are left out on purpose: they change the report but do not raise mcdis1.
        bool stalled = !k.cont_ok || k.burst || k.ws || k.dalu || k.aux;
        EXPECT_EQ(s.mcdis1, stalled);
        const char *r = pipe_report_stall(c);
        if (k.report)
            EXPECT_STREQ(r, k.report);
        else
            EXPECT_EQ(r, nullptr);
    }
}

TEST_F(PipeStep, StallRuleSideLatches) {
    cycle_signals &s = c->sig;
    s.cont_ok = 1;
    s.req_bit = 1;
    // slot_wr picks the slot that receives req_bit: 1 for slot 1, 0 for slot 0.
    s.slot_wr = 1;
    s.dalu_free = 1;
    pipe_compute_stall(c);
    EXPECT_EQ(s.req_bit_slot1, 1);
    EXPECT_EQ(s.req_bit_slot0, 0);
    EXPECT_EQ(s.port_step, 0) << "no pass, no stall";
    s.slot_wr = 0;
    pipe_compute_stall(c);
    EXPECT_EQ(s.req_bit_slot0, 1);
    // With req_bit now 0, a write to slot 0 during the stall would show up as a cleared slot.
    s.req_bit = 0;
    s.ws_stall = 1; // stalled: the slots keep their values
    pipe_compute_stall(c);
    EXPECT_EQ(s.req_bit_slot0, 1);
    EXPECT_EQ(s.port_step, 1);
    // In these cases port_step follows a stall unless aux stalls too; port_pass raises it even
    // then, and dalu_free at 0 holds it down regardless.
    s.aux_stall = 1;
    pipe_compute_stall(c);
    EXPECT_EQ(s.port_step, 0);
    s.port_pass = 1;
    pipe_compute_stall(c);
    EXPECT_EQ(s.port_step, 1);
    s.dalu_free = 0;
    pipe_compute_stall(c);
    EXPECT_EQ(s.port_step, 0);
}

TEST_F(PipeStep, ReportCountsTheEditHoldoffDown) {
    c->edit_holdoff = 2;
    pipe_report_stall(c);
    pipe_report_stall(c);
    // One report more than the count: 2, 1, 0, and then it must stay at 0 instead of wrapping
    // round, as the value is unsigned.
    pipe_report_stall(c);
    EXPECT_EQ(c->edit_holdoff, 0u);
}
