// Register and memory access through the target adapter against the fake
// Relay: debug-port runs, memory word widths, transfer limits, the
// refresh and its counters, the housekeeping requests.
#include <gtest/gtest.h>

#include "fake_relay.h"

namespace {

// One register transfer as the wire shows it: the first register number and how many registers
// follow. The defaulted comparison is what lets a whole vector of these be checked against the
// expected list in one EXPECT_EQ.
struct reg_request {
    uint32_t first, count;
    bool operator==(const reg_request &) const = default;
};

std::vector<reg_request> register_requests(fake_relay &f)
{
    // Word 10 of a register request holds the first register and word 8 the count. Log order is
    // kept, so a test also checks which request went first, and the requests of the refresh are
    // dropped here.
    std::vector<reg_request> out;
    for (const fake_request &r : f.log())
        if (r.opcode == relay_op_read_registers || r.opcode == relay_op_write_registers)
            out.push_back({r.word[10], r.word[8]});
    return out;
}

} // namespace

// Port index i stands for register 61 + i. A read that covers index 20 fetches register 81 by
// itself before the rest, while a write sends it within the run. Index 21 is never transferred, in
// either direction, and a run of only that index succeeds without a request.
TEST(HwAdapter, DebugPortRunsSkipOtlcrAndReadTheTwentiethAlone)
{
    struct run_case {
        bool read;
        int first, count;
        std::vector<reg_request> sent;
    };
    // Reading 15+7 covers indices 15 to 21: register 81 goes first, then 76 to 80 as {76, 5}, and
    // 21 is dropped. Writing 19+3 covers 19 to 21 and becomes {80, 2}. Keep the reads ahead of the
    // writes: the fake stores what is written, and the reads expect the registers as first loaded.
    const run_case cases[] = {
        {true, 0, 22, {{81, 1}, {61, 20}}},
        {true, 15, 7, {{81, 1}, {76, 5}}},
        {true, 20, 2, {{81, 1}}},
        {true, 0, 5, {{61, 5}}},
        {true, 21, 1, {}},
        {false, 21, 1, {}},
        {false, 0, 22, {{61, 21}}},
        {false, 19, 3, {{80, 2}}},
    };
    fake_relay f;
    // Register 82, index 21, gets a value too (0x1052), so a read that wrongly fetched it would
    // show up in the caller's array.
    for (uint32_t r = 61; r <= 82; r++)
        f.registers[r] = 0x1000 + r;
    for (const run_case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.read ? "read " : "write ") << c.first << "+" << c.count);
        f.clear_log();
        uint32_t values[22];
        // The filler differs from the register values, so a slot the adapter leaves alone can be
        // told from one it filled.
        for (int i = 0; i < 22; i++)
            values[i] = 0xEEEE00 + uint32_t(i);
        hw_target_status st;
        int result = c.read ? hw_read_emport_regs(0, c.first, c.count, values, &st)
                            : hw_write_emport_regs(0, c.first, c.count, values, &st);
        EXPECT_EQ(result, hw_result_ok);
        EXPECT_EQ(register_requests(f), c.sent);
        // A refresh follows when something was sent, and only then.
        std::vector<uint32_t> ops = f.opcodes();
        EXPECT_EQ(ops.size(), c.sent.size() + (c.sent.empty() ? 0 : 3));
        for (const fake_request &r : f.log()) {
            if (r.opcode != relay_op_read_registers) continue;
            EXPECT_EQ(r.handle, 1u);
        }
        // Only reads are compared. For the run 15+7, index 21 sits at i = 6 and must still hold
        // the filler 0xEEEE06.
        for (int i = 0; c.read && i < c.count; i++) {
            int index = c.first + i;
            uint32_t want = index == 21 ? 0xEEEE00 + uint32_t(i) : 0x1000 + 61 + uint32_t(index);
            EXPECT_EQ(values[i], want) << "index " << index;
        }
    }
}

// The two parts of a read fail differently: a failure of the lone read of register 81 ends the
// call at once, while a failure of the main run is still followed by a refresh.
TEST(HwAdapter, DebugPortFailuresAndBadRuns)
{
    fake_relay f;
    uint32_t values[22] = {};
    f.fail_opcode = relay_op_read_registers;
    // Indices 18 to 20 would need register 81 and then 79 and 80. The first request fails, so the
    // second must not appear in the log.
    EXPECT_EQ(hw_read_emport_regs(0, 18, 3, values, nullptr), hw_result_failed);
    EXPECT_EQ(f.opcodes(), std::vector<uint32_t>{relay_op_read_registers}); // no refresh
    f.clear_log();
    EXPECT_EQ(hw_read_emport_regs(0, 0, 3, values, nullptr), hw_result_failed);
    EXPECT_EQ(f.opcodes(), fake_seq({{relay_op_read_registers}, fake_refresh}));
    f.clear_log();
    // 20 + 3 runs past the last index, 21. Such a run is refused whole rather than cut short, as
    // are a negative start and a negative count, and nothing is sent.
    EXPECT_EQ(hw_read_emport_regs(0, 20, 3, values, nullptr), hw_result_failed);
    EXPECT_EQ(hw_write_emport_regs(0, -1, 2, values, nullptr), hw_result_failed);
    EXPECT_EQ(hw_write_emport_regs(0, 0, -1, values, nullptr), hw_result_failed);
    EXPECT_TRUE(f.opcodes().empty());
}

// In a memory request, word 5 is the space, word 6 the bytes per word, word 7 the address and word
// 8 the length in bytes. Space 0 takes four bytes a word in a write but three in a fill; spaces 1
// and 2 take two.
TEST(HwAdapter, MemoryWordsTakeTheirWidthsOnTheWire)
{
    fake_relay f;
    const uint32_t values[3] = {0x123456, 0xABCDEF, 0x00FFFF};
    EXPECT_EQ(hw_write_target_words(0, 1, 0x20, 3, values, nullptr), hw_result_ok);
    EXPECT_EQ(hw_write_target_words(0, 0, 0x40, 3, values, nullptr), hw_result_ok);
    EXPECT_EQ(hw_fill_target_words(0, 0, 0x100, 10, 0xA1B2C3, nullptr), hw_result_ok);
    EXPECT_EQ(hw_fill_target_words(0, 2, 0x200, 4, 0xA1B2C3, nullptr), hw_result_ok);
    std::vector<fake_request> log = f.log();
    std::vector<fake_request> mem;
    // Each of the four calls also refreshes, so the status and state requests are filtered out to
    // leave one memory request per call.
    for (const fake_request &r : log)
        if (r.opcode != relay_op_get_status && r.opcode != relay_op_get_state) mem.push_back(r);
    ASSERT_EQ(mem.size(), 4u);
    EXPECT_EQ(mem[0].opcode, relay_op_write_memory);
    EXPECT_EQ(mem[0].word[6], 2u);
    EXPECT_EQ(mem[0].word[8], 6u);
    // Only the low 16 bits travel, high byte first: 0x123456 becomes 34 56.
    EXPECT_EQ(mem[0].payload, (std::vector<uint8_t>{0x34, 0x56, 0xCD, 0xEF, 0xFF, 0xFF}));
    EXPECT_EQ(mem[1].word[6], 4u);
    EXPECT_EQ(mem[1].word[8], 12u);
    EXPECT_EQ(mem[1].payload.size(), 12u);
    EXPECT_EQ(mem[2].opcode, relay_op_fill_memory);
    EXPECT_EQ(mem[2].word[5], 0u);
    EXPECT_EQ(mem[2].word[6], 3u);
    EXPECT_EQ(mem[2].word[7], 0x100u);
    // The length covers the whole area, 10 words of 3 bytes, while the payload carries the pattern
    // just once.
    EXPECT_EQ(mem[2].word[8], 30u);
    EXPECT_EQ(mem[2].payload, (std::vector<uint8_t>{0xA1, 0xB2, 0xC3}));
    EXPECT_EQ(mem[3].word[6], 2u);
    EXPECT_EQ(mem[3].word[8], 8u);
    EXPECT_EQ(mem[3].payload, (std::vector<uint8_t>{0xB2, 0xC3}));
    for (const fake_request &r : mem)
        EXPECT_EQ(r.handle, 1u);

    // Reads take four bytes a word in every space.
    f.clear_log();
    uint32_t back[10] = {};
    EXPECT_EQ(hw_read_target_words(0, 0, 0x100, 10, back, nullptr), hw_result_ok);
    for (uint32_t v : back)
        EXPECT_EQ(v, 0xA1B2C3u);
    EXPECT_EQ(hw_read_target_words(0, 1, 0x20, 3, back, nullptr), hw_result_ok);
    // The write to space 1 kept only the low half of 0x123456, so that half is all that can come
    // back.
    EXPECT_EQ(back[0], 0x3456u);
    EXPECT_EQ(back[2], 0xFFFFu);
    for (const fake_request &r : f.log()) {
        if (r.opcode != relay_op_read_memory) continue;
        EXPECT_EQ(r.word[6], 4u);
        // Space 0 was read for 10 words, 40 bytes, and space 1 for 3 words, 12 bytes.
        EXPECT_EQ(r.word[8], 4 * (r.word[5] == 0 ? 10u : 3u));
    }
}

// One request carries at most 65536 bytes, which is 16384 words at four bytes or 32768 at two. A
// longer transfer is refused, not split into several requests.
TEST(HwAdapter, TransfersBeyondOneRequestAreRefusedUnsent)
{
    fake_relay f;
    // Sized for the longest count passed below, one word over the two-byte limit; static storage
    // keeps the 131076 bytes off the stack.
    static uint32_t words[32769];
    EXPECT_EQ(hw_read_target_words(0, 1, 0, 16385, words, nullptr), hw_result_failed);
    EXPECT_EQ(hw_write_target_words(0, 0, 0, 16385, words, nullptr), hw_result_failed);
    EXPECT_EQ(hw_write_target_words(0, 1, 0, 32769, words, nullptr), hw_result_failed);
    // An unknown space and a negative count are refused in the same way as an excessive length.
    EXPECT_EQ(hw_read_target_words(0, 3, 0, 1, words, nullptr), hw_result_failed);
    EXPECT_EQ(hw_fill_target_words(0, 0, 0, -1, 0, nullptr), hw_result_failed);
    EXPECT_EQ(hw_read_core_regs(0, 0, 16385, words, nullptr), hw_result_failed);
    EXPECT_TRUE(f.opcodes().empty());
    // The largest transfers still go.
    EXPECT_EQ(hw_read_target_words(0, 1, 0, 16384, words, nullptr), hw_result_ok);
    EXPECT_EQ(hw_write_target_words(0, 2, 0, 32768, words, nullptr), hw_result_ok);
}

TEST(HwAdapter, RefreshMapsModesAndCollectsStatusBytesOfHandleOne)
{
    struct mode_case {
        relay_core_mode mode;
        uint32_t device_status, second_status;
    };
    // The second status has its own coding: 2 for debug, 0 for executing and 1 for everything
    // else. A mode the adapter doesn't know, such as 77, reads as stopped.
    const mode_case cases[] = {
        {relay_mode_debug, hw_status_debug, 2},
        {relay_mode_execute, hw_status_executing, 0},
        {relay_mode_wait, hw_status_wait, 1},
        {relay_mode_sleep, hw_status_stop, 1},
        {relay_mode_undefined, hw_status_stop, 1},
        {77, hw_status_stop, 1},
    };
    fake_relay f;
    for (const mode_case &c : cases) {
        f.mode = f.second_mode = c.mode;
        hw_target_status st;
        EXPECT_EQ(hw_refresh_core_status(&st), hw_result_ok);
        EXPECT_EQ(st.device_status, c.device_status) << c.mode;
        EXPECT_EQ(st.second_status, c.second_status) << c.mode;
    }
    // The log starts with the first case's refresh: status of handle 1, state of handle 1, then
    // state of handle 0.
    std::vector<fake_request> log = f.log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0].handle, 1u);
    EXPECT_EQ(log[1].handle, 1u);
    EXPECT_EQ(log[2].handle, 0u);

    // Status bytes: into the record by number, and bytes 0-4 of handle 1
    // ORed into the counters by the refresh and by hw_relay_status(1), not
    // by hw_relay_status(0).
    uint32_t counters[5] = {0x10, 0, 0, 0, 0};
    // The adapter ORs into this array directly. The starting 0x10 must survive, which shows that
    // bits are added and not overwritten.
    hw_set_status_counters(counters);
    const uint8_t first[16] = {1, 2, 0, 0, 8, 6};
    memcpy(f.status, first, 16);
    hw_target_status st;
    hw_refresh_core_status(&st);
    EXPECT_EQ(st.status_byte[0], 1u);
    EXPECT_EQ(st.status_byte[1], 2u);
    EXPECT_EQ(st.status_byte[5], 6u);
    const uint8_t second[16] = {0, 1, 4, 3, 0, 0};
    memcpy(f.status, second, 16);
    uint32_t six[6];
    EXPECT_EQ(hw_relay_status(1, six), hw_result_ok);
    EXPECT_EQ(six[3], 3u);
    // These bytes are reported to the caller but must not reach the counters; otherwise
    // counters[0] would end as 0x91 instead of 0x11.
    const uint8_t third[16] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
    memcpy(f.status, third, 16);
    EXPECT_EQ(hw_relay_status(0, six), hw_result_ok);
    EXPECT_EQ(hw_relay_status(2, six), hw_result_failed);
    EXPECT_EQ(counters[0], 0x11u);
    // Bits gather over both readings: 2 from the refresh and 1 from hw_relay_status(1) make 3.
    EXPECT_EQ(counters[1], 3u);
    EXPECT_EQ(counters[2], 4u);
    EXPECT_EQ(counters[3], 3u);
    EXPECT_EQ(counters[4], 8u);
}

// A failed state request reads as stopped, never as the last known mode, and a failed status
// request clears the status bytes.
TEST(HwAdapter, FailedRefreshRequestsLeaveNothingKnown)
{
    fake_relay f;
    f.status[0] = 9;
    f.fail_opcode = relay_op_get_state;
    hw_target_status st;
    EXPECT_EQ(hw_refresh_core_status(&st), hw_result_failed);
    EXPECT_EQ(st.device_status, hw_status_stop);
    EXPECT_EQ(st.second_status, 1u);
    // The status request comes before the state requests and succeeded, so its bytes are kept
    // although the refresh as a whole fails.
    EXPECT_EQ(st.status_byte[0], 9u);
    uint32_t device_status = 99;
    EXPECT_EQ(hw_relay_get_state(0, &device_status, nullptr), hw_result_failed);
    EXPECT_EQ(device_status, hw_status_stop);
    f.fail_opcode = relay_op_get_status;
    EXPECT_EQ(hw_refresh_core_status(&st), hw_result_failed);
    // The record still held 9 from the refresh before, so a zero here means it was cleared and not
    // merely left alone.
    EXPECT_EQ(st.status_byte[0], 0u);
}

TEST(HwAdapter, HousekeepingRequests)
{
    fake_relay f;
    EXPECT_EQ(hw_set_clock(1, 18600), hw_result_ok);
    EXPECT_EQ(hw_set_clock(2, 7), hw_result_ok);
    EXPECT_EQ(hw_set_clock(3, 18600), hw_result_failed);
    EXPECT_EQ(hw_notify_state(0, 1), hw_result_ok);
    EXPECT_EQ(hw_notify_state(2, 4), hw_result_ok);
    EXPECT_EQ(hw_notify_state(3, 4), hw_result_ok); // does nothing
    EXPECT_EQ(hw_relay_notify(2, 4), hw_result_failed);
    std::vector<fake_request> log = f.log();
    ASSERT_EQ(log.size(), 5u);
    // The clock value is divided by four and truncated: 18600 gives 4650, and 7 gives 1. The
    // selector, 1 or 2, is also the handle, and 3 is refused.
    EXPECT_EQ(log[0].word[8], 4650u);
    EXPECT_EQ(log[0].handle, 1u);
    EXPECT_EQ(log[1].word[8], 1u);
    EXPECT_EQ(log[1].handle, 2u);
    EXPECT_EQ(log[2].handle, 0u);
    EXPECT_EQ(log[3].handle, 1u);
    EXPECT_EQ(log[4].handle, 1u);
    EXPECT_EQ(log[4].word[10], 4u);

    char text[64];
    EXPECT_EQ(hw_relay_version(text, sizeof text), hw_result_ok);
    EXPECT_STREQ(text, "Brantel Tansy software version {5.07}\n");
    EXPECT_EQ(hw_set_relay_timeout(7), hw_result_ok);
    // Closing must come last, since the other requests here need the open slot.
    EXPECT_EQ(hw_close_relay(), hw_result_ok);
    EXPECT_EQ(relay_req_go(hw_core_handle(1)), relay_invalid_handle); // the slot is free
}
