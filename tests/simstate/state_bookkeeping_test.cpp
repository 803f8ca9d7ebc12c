// A state file whose core context holds a damaged roll-back word (one that
// indexes the snapshot ring, the event log or an access list, or a
// roll-back caught mid-way) is refused, and every device stays as it was;
// so is a file whose register block has another size than this build's
// (a file of a build with another core context).
#include "sim_state_fixture.h"

#include <cstring>

#include "commands/sim_state.h"
#include "fe/fe_output.h"
#include "pipeline/cycle_ctx.h"

namespace {

using StateBookkeeping = SimStateSession;

// bad.sim is refused with `message`: both devices stay, device 1's r0
// holds 0x333 as the session left it.
void expect_refused(const char *message) {
    dev_state *before[2] = {dev_states[0], dev_states[1]};
    gui_last_error[0] = '\0';
    EXPECT_EQ(sim_state_read("bad.sim"), 1);
    EXPECT_STREQ(gui_last_error, message);
    EXPECT_EQ(dev_states[0], before[0]);
    EXPECT_EQ(dev_states[1], before[1]);
    EXPECT_EQ(cycle_ctx_of(dev_states[1]->reg_blocks[0])->regs[reg_r0], 0x333u);
}

TEST_F(StateBookkeeping, DamagedRollbackWordsAreRefused) {
    const struct {
        const char *what;
        void (*damage)(cycle_ctx *c);
        const char *message;
    } cases[] = {
        {"snapshot index 0", [](cycle_ctx *c) { c->snap_index = 0; },
         "Invalid snapshot index in state file"},
        {"snapshot index 16", [](cycle_ctx *c) { c->snap_index = 16; },
         "Invalid snapshot index in state file"},
        {"log index 3000", [](cycle_ctx *c) { c->log_next = 3000; },
         "Invalid event-log index in state file"},
        {"roll state 1", [](cycle_ctx *c) { c->roll_state = 1; },
         "Register edit under way in state file"},
        {"refill under way", [](cycle_ctx *c) { c->refill_state = 3; },
         "Register edit under way in state file"},
        {"current access list 21", [](cycle_ctx *c) { c->pending_writes.count = 21; },
         "Invalid access list in state file"},
        {"previous access list in a snapshot",
         [](cycle_ctx *c) { reinterpret_cast<core_state_block *>(c)->snap[14].write_log.count = 99; },
         "Invalid access list in state file"},
    };
    ASSERT_EQ(dev_create(0, "dogwood-d"), 1);
    ASSERT_EQ(dev_create(1, "dogwood-c"), 1);
    dev_select(1);
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        cycle_ctx *c = cycle_ctx_of(dev_states[1]->reg_blocks[0]);
        cycle_ctx good = *c;
        cycle_ctx_of(dev_states[0]->reg_blocks[0])->regs[reg_r0] = 0x111;
        c->regs[reg_r0] = 0x222;
        k.damage(c);
        ASSERT_EQ(sim_state_write("bad.sim", 0, 1), 0);
        *c = good;
        reinterpret_cast<core_state_block *>(c)->snap[14].write_log.count = 0;
        c->regs[reg_r0] = 0x333;
        expect_refused(k.message);
    }
    // The sound file reads.
    ASSERT_EQ(sim_state_write("good.sim", 0, 1), 0);
    gui_last_error[0] = '\0';
    EXPECT_EQ(sim_state_read("good.sim"), 0) << gui_last_error;
    EXPECT_EQ(cycle_ctx_of(dev_states[1]->reg_blocks[0])->regs[reg_r0], 0x333u);
}

// The first register block of device 1 (its core's context) and the
// second (a peripheral group's) one word short or one word long: the file
// is refused with a message naming the block, and every device stays.
TEST_F(StateBookkeeping, RegisterBlocksOfAnotherSizeAreRefused) {
    ASSERT_EQ(dev_create(0, "dogwood-d"), 1);
    ASSERT_EQ(dev_create(1, "dogwood-c"), 1);
    dev_select(1);
    cycle_ctx *c = cycle_ctx_of(dev_states[1]->reg_blocks[0]);
    c->regs[reg_r0] = 0x222;
    ASSERT_EQ(sim_state_write("good.sim", 0, 1), 0);
    const std::string good = slurp("good.sim");
    c->regs[reg_r0] = 0x333;
    // The n-th "[regval]" section of device 1 (the file's second device).
    auto block = [&](int n, size_t *from, size_t *to) {
        size_t at = good.find("[devindex devtype]\n1 ");
        for (int i = 0; i <= n && at != std::string::npos; i++) at = good.find("[regval]\n", at + 1);
        ASSERT_NE(at, std::string::npos);
        *from = at + 9;
        *to = good.find("\n[", *from);
        ASSERT_NE(*to, std::string::npos);
    };
    const struct {
        const char *what;
        int block;
        bool longer;
        const char *message;
    } cases[] = {
        {"core block one word short", 0, false, "Core register block of another size in state file"},
        {"core block one word long", 0, true, "Core register block of another size in state file"},
        {"peripheral block one word short", 1, false, "Register block of another size in state file"},
        {"peripheral block one word long", 1, true, "Register block of another size in state file"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        size_t from = 0, to = 0;
        block(k.block, &from, &to);
        std::string bad = good;
        if (k.longer) {
            bad.insert(to, " 0");
        } else {
            const size_t end = bad.find_last_not_of(" \n", to);
            const size_t last = bad.find_last_of(" \n", end);
            ASSERT_GT(last, from);
            bad.erase(last, end + 1 - last);
        }
        spill("bad.sim", bad);
        expect_refused(k.message);
    }
    gui_last_error[0] = '\0';
    EXPECT_EQ(sim_state_read("good.sim"), 0) << gui_last_error;
    EXPECT_EQ(cycle_ctx_of(dev_states[1]->reg_blocks[0])->regs[reg_r0], 0x222u);
}

} // namespace
