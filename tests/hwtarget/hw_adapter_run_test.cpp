// Run control through the target adapter against the fake Relay: the
// request sequences of go, go-at, delayed go, halt, step and reset, the
// running flag and the stop poll, and the mapping of results.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fake_relay.h"

namespace {

constexpr uint32_t notify = relay_op_notify;

// The value and handle of each notification in the log.
std::vector<std::pair<uint32_t, uint32_t>> notifications(fake_relay &f)
{
    std::vector<std::pair<uint32_t, uint32_t>> out;
    // Word 10 carries the notification's value. The order of the log is kept, so the pairs can be
    // compared as a sequence.
    for (const fake_request &r : f.log())
        if (r.opcode == relay_op_notify) out.push_back({r.word[10], r.handle});
    return out;
}

} // namespace

// A go is framed by two refreshes, and a notice follows only when they disagree on the device
// status. Here the fake moves from debug to execute on the go, so value 1 goes to handle 0.
TEST(HwAdapterRun, GoRefreshesAroundItAndNotifiesAChange)
{
    fake_relay f;
    hw_target_status st;
    EXPECT_EQ(hw_relay_go(0, 0, 0, &st), hw_result_ok);
    EXPECT_EQ(f.opcodes(), fake_seq({fake_refresh, {relay_op_go}, fake_refresh, {notify}}));
    EXPECT_EQ(notifications(f), (std::vector<std::pair<uint32_t, uint32_t>>{{1, 0}}));
    EXPECT_EQ(st.device_status, hw_status_executing);
    EXPECT_TRUE(hw_adapter_running());

    // No change of the device status: no notification.
    f.clear_log();
    // The core is already executing, so both refreshes read the same status.
    EXPECT_EQ(hw_relay_go(0, 0, 0, nullptr), hw_result_ok);
    EXPECT_EQ(f.opcodes(), fake_seq({fake_refresh, {relay_op_go}, fake_refresh}));

    // Go at an address writes register 45 first.
    f.mode = relay_mode_debug;
    f.clear_log();
    EXPECT_EQ(hw_relay_go_at(0, 0x1234, nullptr), hw_result_ok);
    EXPECT_EQ(f.opcodes(),
              fake_seq({{relay_op_write_registers}, fake_refresh, {relay_op_go}, fake_refresh, {notify}}));
    EXPECT_EQ(f.registers[45], 0x1234u);
    EXPECT_EQ(f.log()[0].word[8], 1u);

    // A failing write goes no further.
    f.fail_opcode = relay_op_write_registers;
    f.clear_log();
    // The core must not be started from an old address, so a failed register write ends the call
    // before the first refresh and the go.
    EXPECT_EQ(hw_relay_go_at(0, 0x10, nullptr), hw_result_failed);
    EXPECT_EQ(f.opcodes(), std::vector<uint32_t>{relay_op_write_registers});
}

// The refresh after the go runs even when the go failed. The mode hasn't moved, so there is no
// change to notify.
TEST(HwAdapterRun, AFailedGoLeavesTheFlagAndSendsNoNotice)
{
    fake_relay f;
    f.fail_opcode = relay_op_go;
    EXPECT_EQ(hw_relay_go(0, 0, 0, nullptr), hw_result_failed);
    EXPECT_FALSE(hw_adapter_running());
    EXPECT_EQ(f.opcodes(), fake_seq({fake_refresh, {relay_op_go}, fake_refresh}));
}

// Unlike a go, a step has no refresh in front of it and sends its notice unconditionally, before
// the refresh. It sets the running flag as well.
TEST(HwAdapterRun, StepSendsTheLowSixteenBitsAndNotifies)
{
    fake_relay f;
    EXPECT_EQ(hw_relay_step(0, 70000, nullptr), hw_result_ok);
    EXPECT_EQ(f.opcodes(), fake_seq({{relay_op_step, notify}, fake_refresh}));
    std::vector<fake_request> log = f.log();
    // 70000 - 65536 = 4464; the count is cut to 16 bits, not refused.
    EXPECT_EQ(log[0].word[9], 4464u);
    EXPECT_EQ(log[0].handle, 1u);
    EXPECT_EQ(log[1].word[10], 1u);
    EXPECT_EQ(log[1].handle, 0u);
    EXPECT_TRUE(hw_adapter_running());
}

TEST(HwAdapterRun, HaltGoesToTheSelectedHandleAndNotifiesChanges)
{
    struct halt_case {
        int selector;
        uint32_t handle;
    };
    // A selector other than 0 or 1 goes to handle 2, as 7 shows.
    for (halt_case c : {halt_case{0, 0}, halt_case{1, 1}, halt_case{2, 2}, halt_case{7, 2}}) {
        SCOPED_TRACE(c.selector);
        fake_relay f;
        f.mode = relay_mode_execute;
        f.second_mode = relay_mode_debug;
        EXPECT_EQ(hw_relay_halt(0, c.selector, nullptr), hw_result_ok);
        std::vector<fake_request> log = f.log();
        // Three requests of the refresh, the halt, three more of the refresh and one notice; this
        // puts the halt at index 3.
        ASSERT_EQ(log.size(), 8u);
        EXPECT_EQ(log[3].opcode, relay_op_halt);
        EXPECT_EQ(log[3].handle, c.handle);
        // The device status changed (executing to debug), the second did not.
        EXPECT_EQ(notifications(f), (std::vector<std::pair<uint32_t, uint32_t>>{{1, 0}}));
    }
    fake_relay f;
    f.mode = relay_mode_debug;
    f.second_mode = relay_mode_execute;
    f.fail_opcode = 99;
    hw_target_status st;
    // The fake's halt leaves handle 0's mode; change it on the way.
    f.peer.on_request([&](relay_peer &p, const peer_request &rq) {
        if (rq.opcode() == relay_op_halt) f.second_mode = relay_mode_debug;
        if (rq.opcode() == relay_op_hello) return p.answer_standard(rq);
        if (rq.opcode() == relay_op_get_state)
            return p.answer(rq, 0, {0, 0, rq.word(relay_rq_core) == 10 ? f.second_mode : f.mode});
        if (rq.opcode() == relay_op_get_status)
            return p.answer(rq, 0, {}, std::vector<uint8_t>(16));
        if (rq.opcode() == relay_op_notify) f.registers[1000 + rq.word(10)]++;
        p.answer(rq);
    });
    EXPECT_EQ(hw_relay_halt(0, 1, &st), hw_result_ok);
    EXPECT_EQ(st.second_status, 2u);
    EXPECT_EQ(f.registers[1000], 1u); // value 0: the second status changed
    // Handle 1 was in debug before and after the halt, so no notice of value 1 is due.
    EXPECT_EQ(f.registers[1001], 0u);
}

// The two mode arguments are accepted here as the pairs 0, 0 (reset and run) and 2, 3 (reset into
// debug); the mixed pairs are refused unsent. Both resets notify with value 2 after a single
// refresh.
TEST(HwAdapterRun, ResetsAndTheRunningFlag)
{
    fake_relay f;
    f.clear_log();
    EXPECT_EQ(hw_set_reset_mode(0, 0, 1, nullptr), hw_result_failed);
    EXPECT_EQ(hw_set_reset_mode(0, 1, 0, nullptr), hw_result_failed);
    EXPECT_TRUE(f.opcodes().empty());

    EXPECT_EQ(hw_set_reset_mode(0, 0, 0, nullptr), hw_result_ok);
    EXPECT_EQ(f.opcodes(), fake_seq({{relay_op_reset_run}, fake_refresh, {notify}}));
    std::vector<fake_request> log = f.log();
    // A reset names the connection slot, with word 3 zero.
    EXPECT_EQ(log[0].word[relay_rq_connection], f.slot);
    EXPECT_EQ(log[0].word[3], 0u);
    EXPECT_EQ(log.back().word[10], 2u);
    EXPECT_TRUE(hw_adapter_running());

    f.clear_log();
    EXPECT_EQ(hw_set_reset_mode(0, 2, 3, nullptr), hw_result_ok);
    EXPECT_EQ(f.opcodes(), fake_seq({{relay_op_reset_debug}, fake_refresh, {notify}}));
    // The run reset above left the flag set, so this shows that the debug reset clears it.
    EXPECT_FALSE(hw_adapter_running());
}

// The running flag decides whether a poll sends anything. A stop is reported once: the poll that
// sees debug clears the flag, and later polls answer 0 without a request.
TEST(HwAdapterRun, PollAsksOnlyWhileRunning)
{
    fake_relay f;
    // Starts as 7 to show that an idle poll still writes its result.
    int stopped = 7;
    EXPECT_EQ(hw_relay_poll_stop(0, &stopped), hw_result_ok);
    EXPECT_EQ(stopped, 0);
    EXPECT_TRUE(f.opcodes().empty());

    hw_relay_go(0, 0, 0, nullptr);
    f.clear_log();
    EXPECT_EQ(hw_relay_poll_stop(0, &stopped), hw_result_ok);
    EXPECT_EQ(stopped, 0);
    EXPECT_EQ(f.opcodes(), std::vector<uint32_t>{relay_op_get_state});
    EXPECT_EQ(f.log()[0].handle, 1u);

    f.mode = relay_mode_debug;
    EXPECT_EQ(hw_relay_poll_stop(0, &stopped), hw_result_ok);
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(hw_adapter_running());
    f.clear_log();
    EXPECT_EQ(hw_relay_poll_stop(0, &stopped), hw_result_ok);
    EXPECT_EQ(stopped, 0);
    EXPECT_TRUE(f.opcodes().empty());

    hw_relay_go(0, 0, 0, nullptr);
    f.fail_opcode = relay_op_get_state;
    EXPECT_EQ(hw_relay_poll_stop(0, &stopped), hw_result_failed);
    // A failed request says nothing about the core, so the flag stays set and the next poll asks
    // again.
    EXPECT_TRUE(hw_adapter_running());
}

// The delayed go only announces itself, with value 5 to handle 0. Since no go is sent, the running
// flag stays clear.
TEST(HwAdapterRun, DelayedGoNotifiesFiveAndSendsNoGo)
{
    fake_relay f;
    EXPECT_EQ(hw_relay_resume(0, 0, 0, nullptr), hw_result_ok);
    EXPECT_EQ(f.opcodes(), fake_seq({{notify}, fake_refresh}));
    EXPECT_EQ(notifications(f), (std::vector<std::pair<uint32_t, uint32_t>>{{5, 0}}));
    EXPECT_FALSE(hw_adapter_running());
    f.fail_opcode = relay_op_notify;
    EXPECT_EQ(hw_relay_resume(0, 0, 0, nullptr), hw_result_failed);
}

TEST(HwAdapterRun, ATimeOutIsResultOne)
{
    fake_relay f;
    ASSERT_EQ(relay_set_timeout(f.slot, 1), relay_ok);
    // Only the go is left without an answer; the refreshes around it are answered, so the time-out
    // comes from the go alone.
    f.peer.on_request([&](relay_peer &p, const peer_request &rq) {
        if (rq.opcode() == relay_op_go) return; // silent
        p.answer_standard(rq);
    });
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(hw_relay_go(0, 0, 0, nullptr), hw_result_timeout);
    // The limit shows that the time-out set on the slot above is the one in force for the go.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 2.5);
    EXPECT_FALSE(hw_adapter_running());
}
