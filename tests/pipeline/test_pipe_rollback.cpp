// Roll-back machinery: where snapshots are taken, which one a roll-back
// chooses and what it restores, the replay of the event log, the edit
// slots and the per-cycle bookkeeping.  A scripted pipeline drives the
// signals the bookkeeping watches cycle by cycle through the real phase
// ring.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/core_reg.h"
#include "core/pipe_regs_services.h"
#include "kernel/device.h"
#include "kernel/mem_methods.h"
#include "kernel/mem_space.h"
#include "pipeline/phase_ring.h"
#include "pipeline/phase_services.h"
#include "pipeline/pipe_rollback.h"
#include "platform/headless.h"
#include "stage_doubles.h"

namespace {

// What the scripted pipeline shows in one cycle.
struct cycle_row {
    uint8_t start = 1; // insn_start
    uint8_t valid = 0; // insn_valid
    uint8_t ready = 1; // pipe_ready
    uint8_t held = 0;  // mcdis0 during the cycle
    uint8_t stall = 0; // mcdis1
};

struct Rollback : ::testing::Test {
    cycle_ctx *c = nullptr;

    void SetUp() override {
        headless_install(false);
        dev_delete_all();
        pipe_set_stage_evals(&stage_evals_none);
        ASSERT_EQ(dev_create(0, "dogwood-c"), 1);
        ASSERT_GE(dev_select(0), 0);
        c = bind(0);
        cur_dev_state->sim->fast_mode = 0;
        c->step_skip = 0;
        dev_pins_edit(cur_dev_state)[0].cur.levels |= 0x30; // reset and nmi high
    }
    void TearDown() override {
        pipe_set_stage_evals(nullptr);
        dev_delete_all();
    }

    static cycle_ctx *bind(int dev) {
        dev_select(dev);
        dev_state *st = cur_dev_state;
        cycle_ctx *ctx = cycle_ctx_of(st->reg_blocks[0]);
        cycle_ctx_bind_blocks(ctx, st->reg_blocks[0], st->reg_blocks[1]);
        return ctx;
    }
    pin_group &pin0() { return dev_pin_cur(cur_dev_state, 0); }
    const cycle_ctx &slot(uint32_t k) { return cycle_ctx_snaps(c)[k - 1]; }

    // One cycle of the scripted pipeline through the eight phases.  The
    // start-stamp chain moves one latch per half-cycle; the hold of the
    // next cycle is requested at the end of this one.
    void run_cycle(const cycle_row &r, const cycle_row *next) {
        cycle_signals &s = c->sig;
        uint32_t *stamp = c->lat.start_stamp;
        s.mcdis0 = r.held;
        s.insn_start = r.start;
        s.insn_valid = r.valid;
        s.pipe_ready = r.ready;
        c->model_frozen = 0;
        pipe_restart_phase(c);
        pipe_run_phase(c); // 0x500
        stamp[4] = stamp[3];
        stamp[2] = stamp[1];
        if (s.insn_start) stamp[0] = c->cycle_counter;
        pipe_run_phase(c); // 0x900
        pipe_run_phase(c); // 0x1100
        s.mcdis1 = r.stall;
        pipe_run_phase(c); // 0x2100
        pipe_run_phase(c); // 0x4200
        stamp[3] = stamp[2];
        stamp[1] = stamp[0];
        pipe_run_phase(c); // 0x8200
        pipe_run_phase(c); // 0x10200
        s.hold_req_a = next && next->held;
        s.hold_req_b = s.hold_req_dalu = 0;
        pipe_run_phase(c); // 0x120200
        ASSERT_EQ(c->phase, uint32_t(phase_0500));
    }
    // Runs the script; returns the cycle counter of its last cycle.
    uint32_t run(const std::vector<cycle_row> &script) {
        for (size_t i = 0; i < script.size(); i++) {
            pin0().mode_a = 0x1000 + c->cycle_counter + 1; // output levels of this cycle
            run_cycle(script[i], i + 1 < script.size() ? &script[i + 1] : nullptr);
        }
        return c->cycle_counter;
    }
};

std::vector<cycle_row> plain(int n) {
    return std::vector<cycle_row>(size_t(n));
}

TEST_F(Rollback, SnapshotsAreTakenWhereTheRulesSay) {
    const struct {
        const char *what;
        cycle_row row;
        uint32_t roll_state;
        std::vector<uint32_t> halves; // half_mask of each copy taken, oldest first
    } cases[] = {
        {"instruction starts", {}, 0, {3, 12}},
        {"no instruction starts", {.start = 0}, 0, {12}},
        {"stalled", {.stall = 1}, 0, {3}},
        {"first half held", {.held = 1}, 0, {12}},
        {"re-running to the boundary", {}, 1, {}},
        {"writing the edits", {}, 2, {}},
        {"re-running after the edits", {}, 4, {3, 12}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        c->roll_state = k.roll_state;
        const uint32_t before = c->snap_index;
        pin0().mode_a = 0x5a5a;
        cycle_ctx_side(c)->regs[reg_r1] = 0x4321;
        run_cycle(k.row, nullptr);
        c->roll_state = 0;
        const uint32_t taken = (c->snap_index + 15 - before) % 15;
        ASSERT_EQ(taken, k.halves.size());
        for (size_t i = 0; i < k.halves.size(); i++) {
            const uint32_t idx = (before + uint32_t(i)) % 15 + 1;
            EXPECT_EQ(slot(idx).half_mask, k.halves[i]);
            EXPECT_EQ(slot(idx).snap_pin_word, 0x5a5au);
            // Only the second-half copies, which a roll-back restores,
            // carry the side block; a first-half slot is a mark.
            if (k.halves[i] == 12) {
                EXPECT_EQ(cycle_side_snaps(c)[idx - 1].regs[reg_r1], 0x4321u);
            }
        }
    }
}

TEST_F(Rollback, HeldNextCycleSuppressesTheSecondHalfCopy) {
    cycle_row held{.held = 1};
    const uint32_t before = c->snap_index;
    run_cycle(cycle_row{}, &held); // its end sees the next cycle held
    EXPECT_EQ(c->snap_index, before % 15 + 1);
    EXPECT_EQ(slot(c->snap_index).half_mask, 3u);
}

TEST_F(Rollback, SlotChoiceFindsTheSecondSecondHalfCopyBeforeTheStart) {
    constexpr uint32_t chain = 0xffffffff; // the stamp the chain itself holds
    auto with = [](int n, int at_end, cycle_row r) {
        std::vector<cycle_row> s = plain(n);
        s[size_t(n - 1 - at_end)] = r;
        return s;
    };
    std::vector<cycle_row> one_start(12, cycle_row{.start = 0});
    one_start[12 - 1 - 3].start = 1;
    const struct {
        const char *what;
        std::vector<cycle_row> script;
        int started;  // cycles before the last at which the instruction started
        int expected; // cycles before the last of the chosen copy; -1 none
    } cases[] = {
        {"the instruction at the end of the chain", plain(12), int(chain), 4},
        {"started in the last cycle", plain(12), 0, 2},
        {"the oldest instruction the ring still reaches", plain(12), 5, 7},
        {"its copies overwritten", plain(12), 6, -1},
        {"never started", plain(12), -5, -1},
        {"a stalled cycle took no second-half copy", with(12, 1, {.stall = 1}), 0, 3},
        {"a held cycle suppresses the copy before it", with(12, 1, {.held = 1}), 0, 3},
        {"only one instruction started", one_start, 3, 5},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        const uint32_t last = run(k.script);
        if (k.started != int(chain)) c->lat.start_stamp[4] = last - uint32_t(k.started);
        const uint32_t s = pipe_find_snapshot(c);
        if (k.expected < 0) {
            EXPECT_EQ(s, 0u);
        } else {
            ASSERT_NE(s, 0u);
            EXPECT_EQ(slot(s).half_mask, 12u);
            EXPECT_EQ(slot(s).cycle_counter, last - uint32_t(k.expected));
        }
    }
}

TEST_F(Rollback, RollbackKeepsLiveWordsAndRestoresTheRest) {
    const uint32_t last = run(plain(10));
    c->lat.start_stamp[4] = last; // copy of cycle last - 2
    const uint32_t k = pipe_find_snapshot(c);
    ASSERT_NE(k, 0u);
    const cycle_ctx snap = slot(k);
    const cycle_side side_snap = cycle_side_snaps(c)[k - 1];

    // The live state moves on from the copy.
    c->regs[reg_r0] = 0x123456;
    c->regs[67] = 0x777;
    c->ssh_stack[3] = 0xabc;
    c->ssl_stack[15] = 0xdef;
    c->roll_state = 1;
    c->step_skip = 2;
    c->pending_writes.count = 7;
    c->log_next = 2999;
    c->max_stamp = 999;
    c->max_insn_count = 55;
    c->lat.bus_addr = 0x4444;
    c->insn_count = 77;
    c->refill_state = 3;
    cycle_ctx_side(c)->regs[reg_r0] = 0x999;
    cycle_ctx_side(c)->ssh_stack[0] = 0x888;
    pin0().mode_a = 0xeeee;
    const uint32_t newest = c->snap_index;

    pipe_rollback(c);

    EXPECT_EQ(c->regs[reg_r0], 0x123456u);
    EXPECT_EQ(c->ssh_stack[3], 0xabcu);
    EXPECT_EQ(c->ssl_stack[15], 0xdefu);
    EXPECT_EQ(c->roll_state, 1u);
    EXPECT_EQ(c->step_skip, 2u);
    EXPECT_EQ(c->pending_writes.count, 7u);
    EXPECT_EQ(c->log_next, 2999u);
    EXPECT_EQ(c->max_stamp, 999u);
    EXPECT_EQ(c->max_insn_count, 55u);
    EXPECT_EQ(c->snap_index, newest);

    EXPECT_EQ(c->regs[67], snap.regs[67]);
    EXPECT_EQ(c->lat.bus_addr, snap.lat.bus_addr);
    EXPECT_EQ(c->insn_count, snap.insn_count);
    EXPECT_EQ(c->refill_state, snap.refill_state);
    EXPECT_EQ(c->cycle_counter, last - 2);
    EXPECT_EQ(c->half_mask, 12u);
    EXPECT_EQ(memcmp(cycle_ctx_side(c), &side_snap, sizeof side_snap), 0);
    EXPECT_EQ(pin0().mode_a, 0x1000 + last - 2); // output levels of that cycle
}

// A copy holds less than the whole context: the roll-back must still come
// back to exactly the context of that cycle's end, less the words it keeps
// live.  Words that change every cycle in each part of the context (the
// pipeline's own internal registers, the pipeline state, the words after
// the access lists) show a part the copy missed.
TEST_F(Rollback, RollbackRestoresWhatAWholeCopyHeld) {
    std::vector<cycle_ctx> ends;
    std::vector<cycle_side> side_ends;
    const std::vector<cycle_row> script = plain(10);
    for (size_t i = 0; i < script.size(); i++) {
        const uint32_t n = uint32_t(i) + 1;
        for (uint32_t r = 67; r <= 70; r++)
            c->regs[r] = 0x100 * n + r;
        c->regs[71] = 0x200 * n; // a debugger word: kept live
        c->lat.bus_addr = 0x300 + n;
        c->alu_words2[0] = 0x400 + n;
        c->patch_armed[3] = uint8_t(n);
        c->write_log.count = n % 3;
        cycle_ctx_side(c)->regs[reg_r2] = 0x500 + n;
        pin0().mode_a = 0x1000 + c->cycle_counter + 1;
        run_cycle(script[i], i + 1 < script.size() ? &script[i + 1] : nullptr);
        ends.push_back(*c);
        side_ends.push_back(*cycle_ctx_side(c));
    }
    const uint32_t last = c->cycle_counter;
    c->lat.start_stamp[4] = last; // restores the copy of cycle last - 2
    c->roll_state = 1;
    c->regs[67] = 0xdead;
    c->lat.bus_addr = 0xbeef;
    const cycle_ctx live = *c;
    ASSERT_NE(pipe_find_snapshot(c), 0u);
    pipe_rollback(c);

    cycle_ctx want = ends[ends.size() - 3];
    ASSERT_EQ(want.cycle_counter, last - 2);
    // What the roll-back keeps of the live run.
    memcpy(static_cast<void *>(&want), &live, sizeof(cycle_side));
    for (uint32_t r = 67; r <= 70; r++)
        want.regs[r] = ends[ends.size() - 3].regs[r];
    want.roll_state = live.roll_state;
    want.snap_index = live.snap_index;
    want.step_skip = live.step_skip;
    want.log_next = live.log_next;
    want.max_stamp = live.max_stamp;
    want.max_insn_count = live.max_insn_count;
    want.pin_levels = live.pin_levels;
    want.pin_levels_prev = live.pin_levels_prev;
    want.irq_entered = live.irq_entered;
    want.last_fetch_word = live.last_fetch_word;
    want.store_ahead_x = live.store_ahead_x;
    want.store_ahead_y = live.store_ahead_y;
    want.store_ahead_p = live.store_ahead_p;
    want.store_left_x = live.store_left_x;
    want.store_left_y = live.store_left_y;
    want.store_left_p = live.store_left_p;
    want.saved_lc = live.saved_lc;
    want.rep_active = live.rep_active;
    want.insn_pc = live.insn_pc;
    want.next_pc = live.next_pc;
    want.write_log = live.write_log;
    want.pending_writes = live.pending_writes;
    // The copy was taken in the cycle's last phase, with the pins' word.
    want.phase = phase_120200;
    want.snap_pin_word = 0x1000 + last - 2;

    const auto *got_w = reinterpret_cast<const uint32_t *>(c);
    const auto *want_w = reinterpret_cast<const uint32_t *>(&want);
    std::string differ;
    for (size_t i = 0; i < sizeof(cycle_ctx) / 4; i++)
        if (got_w[i] != want_w[i]) differ += " " + std::to_string(i);
    EXPECT_EQ(differ, "") << "context words (by index) that differ from the cycle's end";
    EXPECT_EQ(memcmp(cycle_ctx_side(c), &side_ends[side_ends.size() - 3], sizeof(cycle_side)), 0);
}

TEST_F(Rollback, RollbackWithoutASlotKeepsTheStateAndTheLivePinWord) {
    run(plain(4));
    c->lat.start_stamp[4] = 0x7fffffff;
    c->snap_pin_word = 0x2468;
    c->lat.bus_addr = 0x55;
    const uint32_t counter = c->cycle_counter;
    pipe_rollback(c);
    EXPECT_EQ(c->lat.bus_addr, 0x55u);
    EXPECT_EQ(c->cycle_counter, counter);
    EXPECT_EQ(pin0().mode_a, 0x2468u);
}

// -- event log --

TEST_F(Rollback, LoggedReadsReplayByStampThenInOrder) {
    c->roll_state = 0;
    c->cycle_stamp = 10;
    pipe_event_post(c, 0x10, 0xa1, space_xe);
    pipe_event_post(c, 0x20, 0xa2, space_ye);
    c->cycle_stamp = 11;
    pipe_event_post(c, 0x30, 0xa3, space_xe);
    pipe_event_post(c, 0x40, 0xb4, space_pe); // program read after data reads
    pipe_event_post(c, 0x50, 0xa5, space_xe);

    c->roll_state = 1;
    c->cycle_stamp = 11;
    EXPECT_EQ(pipe_event_take(c, 0x50, space_xe), 0xa5u); // 1: this cycle's read
    EXPECT_EQ(pipe_event_take(c, 0x50, space_xe), 0u);    // taken once
    c->cycle_stamp = 9;
    EXPECT_EQ(pipe_event_take(c, 0x10, space_xe), 0xa1u); // 2: the oldest pending
    EXPECT_EQ(pipe_event_take(c, 0x30, space_xe), 0u);    // not the oldest: no entry
    EXPECT_EQ(pipe_event_take(c, 0x40, space_pe), 0xb4u); // 4: past the data reads
    EXPECT_EQ(pipe_event_take(c, 0x40, space_pe), 0u);
    EXPECT_EQ(pipe_event_take(c, 0x20, space_xe), 0u); // same address, other space
    EXPECT_EQ(pipe_event_take(c, 0x20, space_ye), 0xa2u);
    EXPECT_EQ(pipe_event_take(c, 0x30, space_xe), 0xa3u);
}

TEST_F(Rollback, ReadsOfPeripheralMappedXMayComeOutOfOrder) {
    uint32_t mapped = 0x10000;
    for (uint32_t a = 0xffff; a >= 0xff00 && mapped > 0xffff; a--)
        if (core_mem_is_mapped_x(space_x, a)) mapped = a;
    ASSERT_LE(mapped, 0xffffu) << "the type maps no peripheral into X";
    c->cycle_stamp = 5;
    pipe_event_post(c, mapped, 0x11, space_xi);
    pipe_event_post(c, 0x200, 0x22, space_xe);
    c->roll_state = 1;
    c->cycle_stamp = 1;
    EXPECT_EQ(pipe_event_take(c, 0x200, space_xe), 0x22u); // 3
    EXPECT_EQ(pipe_event_take(c, mapped, space_xi), 0x11u);
}

TEST_F(Rollback, LogIsARingAndDropFirstFreesTheLowestRead) {
    cycle_event *log = cycle_ctx_log(c);
    c->log_next = 1;
    for (uint32_t i = 0; i < 3000; i++)
        pipe_event_post(c, i, i, space_xe);
    EXPECT_EQ(c->log_next, 1u);
    EXPECT_EQ(log[0].address, 2999u);
    EXPECT_EQ(log[1].address, 0u);
    pipe_event_drop_first(c);
    EXPECT_EQ(log[0].kind, uint32_t(event_free));
    EXPECT_EQ(log[1].kind, uint32_t(event_bus_read));
    pipe_event_drop_first(c);
    EXPECT_EQ(log[1].kind, uint32_t(event_free));
}

TEST_F(Rollback, PinsAndInterruptsReplayAtEqualInstructionStamps) {
    c->insn_count = 5;
    c->insn_cycle = 2;
    pin0().levels = 0x3a;
    pin0().known = 0xff;
    c->irq_pend_a = 0x20;
    pipe_advance_stamp(c);
    pipe_end_cycle(c);

    pin0().levels = 0x30;
    pin0().known = 0x0f;
    c->irq_pend_a = 0;
    c->roll_state = 1;
    c->insn_cycle = 3; // no entry: the live values stay
    pipe_advance_stamp(c);
    pipe_end_cycle(c);
    EXPECT_EQ(pin0().levels, 0x30u);
    EXPECT_EQ(c->irq_pend_a, 0u);
    c->insn_cycle = 2;
    pipe_advance_stamp(c);
    pipe_end_cycle(c);
    EXPECT_EQ(pin0().levels, 0x3au);
    EXPECT_EQ(pin0().known, 0xffu);
    EXPECT_EQ(c->irq_pend_a, 0x20u);
}

TEST_F(Rollback, RefillReplaysAndCycleStampStopsAtItsMaximum) {
    const struct {
        uint32_t roll_state, refill_state, stamp, max, stamp_after, max_after;
        bool posts;
    } cases[] = {
        {0, 0, 4, 0, 5, 5, true},   {4, 0, 4, 0, 5, 5, false},  {1, 0, 4, 6, 5, 6, false},
        {2, 0, 6, 6, 6, 6, false},  {0, 3, 4, 9, 5, 5, false},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << "roll " << k.roll_state << " refill " << k.refill_state);
        c->roll_state = k.roll_state;
        c->refill_state = k.refill_state;
        c->cycle_stamp = k.stamp;
        c->max_stamp = k.max;
        const uint32_t next = c->log_next, counter = c->cycle_counter;
        pipe_advance_stamp(c);
        EXPECT_EQ(c->cycle_stamp, k.stamp_after);
        EXPECT_EQ(c->max_stamp, k.max_after);
        EXPECT_EQ(c->cycle_counter, counter + 1);
        EXPECT_EQ(c->log_next != next, k.posts);
    }
}

// -- per-cycle bookkeeping --

TEST_F(Rollback, InstructionCountDrivesTheRefill) {
    const struct {
        uint8_t valid, ready;
        uint32_t count, max, refill;
        uint32_t count_after, cycle_after, max_after, refill_after;
    } cases[] = {
        {1, 0, 4, 4, 0, 5, 1, 5, 0}, // a new instruction raises the maximum
        {1, 0, 4, 9, 3, 5, 1, 9, 3}, // still behind the maximum
        {1, 0, 8, 9, 3, 9, 1, 9, 2}, // caught up: refill complete
        {1, 0, 8, 9, 1, 9, 1, 9, 2},
        {1, 1, 4, 4, 1, 4, 3, 4, 3}, // no new instruction: refill under way
        {0, 0, 4, 4, 3, 4, 3, 4, 3},
        {0, 0, 4, 4, 2, 4, 3, 4, 2},
    };
    for (const auto &k : cases) {
        c->sig.insn_valid = k.valid;
        c->sig.pipe_ready = k.ready;
        c->sig.insn_start = 0;
        c->insn_count = k.count;
        c->insn_cycle = 2;
        c->max_insn_count = k.max;
        c->refill_state = k.refill;
        pipe_count_instruction(c);
        EXPECT_EQ(c->insn_count, k.count_after);
        EXPECT_EQ(c->insn_cycle, k.cycle_after);
        EXPECT_EQ(c->max_insn_count, k.max_after);
        EXPECT_EQ(c->refill_state, k.refill_after);
    }
    c->refill_state = 2;
    c->roll_state = 1;
    pipe_end_cycle(c);
    EXPECT_EQ(c->refill_state, 0u);
}

TEST_F(Rollback, RequestsClearOnlyWhenThePipelineMoved) {
    const struct {
        uint8_t mcdis0, mcdis1, ack;
        bool cleared;
    } cases[] = {{0, 0, 0, true}, {1, 0, 0, false}, {0, 1, 0, false}, {1, 1, 1, true}};
    for (const auto &k : cases) {
        cycle_signals &s = c->sig;
        s.mcdis0 = k.mcdis0;
        s.mcdis1 = k.mcdis1;
        s.req_ack = k.ack;
        s.rb_req_rerun = s.inject_req = s.inject_req_b = s.rb_req_finish = 1;
        pipe_clear_requests(c);
        const int left = s.rb_req_rerun + s.inject_req + s.inject_req_b + s.rb_req_finish;
        EXPECT_EQ(left, k.cleared ? 0 : 4);
    }
}

// -- edit slots --

TEST_F(Rollback, WholeRegistersEditTheirParts) {
    const uint32_t parts[3] = {0x1111111, 0x222222, 0x33};
    pipe_edit_register(c, reg_a, parts);
    const reg_edit *slots = cycle_ctx_edits(c);
    EXPECT_EQ(slots[reg_a].pending, 0u);
    EXPECT_EQ(slots[reg_a0].pending, 1u);
    EXPECT_EQ(slots[reg_a0].value, 0x111111u); // 24 bits
    EXPECT_EQ(slots[reg_a1].value, 0x222222u);
    EXPECT_EQ(slots[reg_a2].value, 0x33u);
    EXPECT_EQ(c->edits_pending, 1u);

    pipe_edit_register(c, reg_x, parts);
    EXPECT_EQ(slots[reg_x].pending, 0u);
    EXPECT_EQ(slots[reg_x0].pending + slots[reg_x1].pending, 2u);
    EXPECT_EQ(slots[reg_y].pending + slots[reg_y0].pending, 0u);

    pipe_edit_register(c, reg_r3, parts);
    EXPECT_EQ(slots[reg_r3].pending, 1u);
    EXPECT_EQ(pipe_reg_write_opcode(reg_r3), 0x63F400u);

    pipe_clear_edits(c);
    EXPECT_EQ(c->edits_pending, 0u);
    for (int i = 0; i < cycle_edit_count; i++)
        EXPECT_EQ(slots[i].pending, 0u) << i;
}

// Each device has its own log, snapshots and edit slots.
TEST_F(Rollback, DevicesNeverSeeEachOthersEntries) {
    ASSERT_EQ(dev_create(1, "dogwood-d"), 1);
    cycle_ctx *other = bind(1);
    const uint32_t other_index = other->snap_index;
    c = bind(0);
    c->cycle_stamp = 3;
    pipe_event_post(c, 0x77, 0x99, space_xe);
    const uint32_t part = 5;
    pipe_edit_register(c, reg_r0, &part);
    pipe_take_snapshot(c);

    other = bind(1);
    other->roll_state = 1;
    other->cycle_stamp = 3;
    EXPECT_EQ(pipe_event_take(other, 0x77, space_xe), 0u);
    EXPECT_EQ(cycle_ctx_edits(other)[reg_r0].pending, 0u);
    EXPECT_EQ(other->snap_index, other_index);

    c = bind(0);
    c->roll_state = 1;
    EXPECT_EQ(pipe_event_take(c, 0x77, space_xe), 0x99u);
}

} // namespace
