// The re-run of the edit path on the real pipeline: rolled back to the
// snapshot that the edit chooses and run forward with the logged inputs,
// the pipeline comes back to the very state it left at the boundary, with
// every replayed read found in the log.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/cmd_neighbours.h"
#include "core/core_reg.h"
#include "kernel/dev_access.h"
#include "kernel/dev_step.h"
#include "kernel/device.h"
#include "kernel/mem_methods.h"
#include "kernel/mem_space.h"
#include "pipeline/cycle_ctx.h"
#include "pipeline/phase_ring.h"
#include "pipeline/pipe_rollback.h"
#include "platform/headless.h"

namespace {

const char *const lines[] = {
    "move x:(r0)+,x0 y:(r4)+,y0", "mac x0,y0,a x:(r0)+,x1", "add x1,b y:(r4)+,y1",
    "move x:(r0)+n0,x0",          "move a1,x:(r1)+",        "move b,y:(r5)+",
    "move r0,a1",                 "move r4,b1",             "move x:(r0)+,y1",
    "nop",                        "nop",                    "nop",
    "nop",
};

// The side block is reached through cycle_ctx_side and not held inside cycle_ctx, so a full copy
// of the pipeline needs both members.
struct live_copy {
    cycle_ctx ctx;
    cycle_side side;
};

// The names of the context's words that differ, by walking both contexts
// word by word as state files do.
struct word_walk {
    std::vector<uint32_t> w;
};
void take_words(uint32_t *p, size_t n, void *user) {
    auto *ww = static_cast<word_walk *>(user);
    ww->w.insert(ww->w.end(), p, p + n);
}
// Each byte becomes a word of its own, so one index in the vector stands for one visited word or
// one visited byte.
void take_bytes(uint8_t *p, size_t n, void *user) {
    auto *ww = static_cast<word_walk *>(user);
    for (size_t i = 0; i < n; i++)
        ww->w.push_back(p[i]);
}
// Both callbacks append to one vector in visiting order, so the same index in two walks means the
// same place in the context.
std::vector<uint32_t> walk(cycle_ctx *c) {
    word_walk ww;
    cycle_ctx_visit(c, take_words, take_bytes, &ww);
    return ww.w;
}

TEST(Rerun, ComesBackToTheBoundaryWithEveryReadReplayed) {
    // Each pass builds the device anew, so no log entry or snapshot of a shorter run can serve a
    // longer one.
    for (int after = 2; after <= 8; after++) {
        SCOPED_TRACE("boundary after " + std::to_string(after) + " instructions");
        headless_install(false);
        dev_delete_all();
        ASSERT_EQ(dev_create(0, "dogwood-c"), 1);
        dev_make_current(0);
        dev_states[0]->sim->fast_mode = 0;
        uint32_t at = 0x40;
        for (const char *line : lines) {
            asm_assemble_line(line, at);
            ASSERT_GT(asm_result.status, 0) << line;
            core_mem_write(space_p, at, &asm_result.word0);
            // A positive status is the number of words assembled: 2 means word1 follows at the
            // next address, and the address moves on by 2.
            if (asm_result.status > 1) core_mem_write(space_p, at + 1, &asm_result.word1);
            at += uint32_t(asm_result.status);
        }
        // Every address gets a different value (0 holds 7, 1 holds 0x1020b), so data read from a
        // wrong address within a space shows up.
        for (uint32_t a = 0; a < 0x40; a++) {
            uint32_t v = (a * 0x10204 + 7) & 0xffffff;
            core_mem_write(space_x, a, &v);
            core_mem_write(space_y, a, &v);
        }
        const uint32_t r1[3] = {0x20, 0, 0}, r5[3] = {0x28, 0, 0}, n0[3] = {2, 0, 0};
        dev_reg_write(0, 0, reg_r1, r1);
        dev_reg_write(0, 0, reg_r5, r5);
        dev_reg_write(0, 0, reg_n0, n0);
        const uint32_t pc[3] = {0x40, 0, 0};
        dev_reg_write(0, 0, reg_pc, pc);

        const dev_debug *dbg = dev_debugs[0];
        const uint32_t seen = dbg->hist_count;
        // The cap of 200 cycles turns a pipeline that stops completing instructions into a failed
        // assertion instead of an endless loop.
        for (int cycle = 0; cycle < 200 && dbg->hist_count - seen < uint32_t(after); cycle++)
            dev_step_cycle(0);
        ASSERT_EQ(dbg->hist_count - seen, uint32_t(after));

        cycle_ctx *c = cycle_ctx_of(dev_states[0]->reg_blocks[0]);
        cycle_ctx_bind_blocks(c, dev_states[0]->reg_blocks[0], dev_states[0]->reg_blocks[1]);
        auto live = std::make_unique<live_copy>();
        memcpy(static_cast<void *>(&live->ctx), c, sizeof *c);
        memcpy(&live->side, cycle_ctx_side(c), sizeof live->side);

        // Slots count from 1 and 0 means that no copy fits, hence the slot - 1 when the array is
        // indexed below.
        const uint32_t slot = pipe_find_snapshot(c);
        ASSERT_NE(slot, 0u);
        const uint32_t misses = pipe_event_misses();
        // State 1 makes reads come from the log and stops the stamp at max_stamp. It is set first
        // because the roll-back keeps the live roll_state.
        c->roll_state = 1;
        pipe_rollback(c);
        // If the roll-back had not gone back in time, the loop below would run no cycle and the
        // comparisons would prove nothing.
        EXPECT_LT(c->cycle_stamp, c->max_stamp);
        for (int n = 0; n < 20 && c->cycle_stamp < c->max_stamp; n++)
            pipe_run_cycle(c);
        EXPECT_EQ(c->cycle_stamp, c->max_stamp);
        EXPECT_EQ(pipe_event_misses(), misses);
        // The live copy was taken before roll_state became 1, so it goes back to 0 before the
        // contexts are compared.
        c->roll_state = 0;
        // The output-level word the roll-back put on the pins comes with it.
        EXPECT_EQ(c->snap_pin_word, cycle_ctx_snaps(c)[slot - 1].snap_pin_word);
        c->snap_pin_word = live->ctx.snap_pin_word;

        EXPECT_EQ(memcmp(cycle_ctx_side(c), &live->side, sizeof live->side), 0) << "the pipeline's registers";
        const std::vector<uint32_t> now = walk(c), then = walk(&live->ctx);
        ASSERT_EQ(now.size(), then.size());
        // Gathers every differing index instead of stopping at the first, so one failure shows the
        // whole extent of the difference.
        std::string differ;
        for (size_t i = 0; i < now.size(); i++)
            if (now[i] != then[i]) differ += " " + std::to_string(i);
        EXPECT_EQ(differ, "") << "context words that differ";
        dev_delete_all();
    }
}

} // namespace
