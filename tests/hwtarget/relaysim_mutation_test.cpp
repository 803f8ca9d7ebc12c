// Seeded mutation of requests: valid requests of every opcode relaysim
// serves are damaged and sent after a hello on a fresh connection, whose
// sending side is then closed.  relaysim must answer each whole request
// with a well-formed reply that echoes its opcode and sequence number (or
// drop the connection when the length word is out of limits), and go on
// serving: the control channel and the adapter's connection still work.
#include <sys/socket.h>

#include "fuzz_mutate.h"
#include "relaysim_raw.h"

namespace {

class RelaysimMutationTest : public RelaysimRawTest {
protected:
    // Everything the server sends until it closes the connection.
    std::vector<uint8_t> drain()
    {
        std::vector<uint8_t> in;
        int64_t deadline = tcp_now_ms() + 10000;
        while (tcp_wait(fd, false, deadline) == tcp_ok) {
            uint8_t buffer[4096];
            size_t got = 0;
            tcp_result r = tcp_read_some(fd, buffer, sizeof buffer, &got);
            if (r == tcp_would_block)
                continue;
            if (r != tcp_ok)
                return in;
            in.insert(in.end(), buffer, buffer + got);
        }
        ADD_FAILURE() << "relaysim kept the connection open";
        return in;
    }
};

// The whole requests in `b` as the protocol frames them, up to the first
// length word out of limits or the first incomplete message.
std::vector<relay_request_header> whole_requests(const std::vector<uint8_t> &b, bool *bad)
{
    std::vector<relay_request_header> out;
    *bad = false;
    size_t at = 0;
    while (at + 4 <= b.size()) {
        uint32_t len = relay_get_be32(&b[at]);
        if (len < relay_request_header_bytes || len > relay_max_request) {
            *bad = true;
            break;
        }
        if (at + len > b.size())
            break;
        relay_request_header h;
        relay_decode_request(&b[at], &h);
        out.push_back(h);
        at += len;
    }
    return out;
}

TEST_F(RelaysimMutationTest, DamagedRequestsAreAnsweredOrDropped)
{
    using w = std::pair<uint32_t, uint32_t>;
    const std::vector<std::vector<uint8_t>> samples = {
        request({w{1, relay_op_get_state}, w{2, 7}}),
        request({w{1, relay_op_read_memory}, w{2, 7}, w{5, 1}, w{6, 4}, w{7, 0x100}, w{8, 16}}),
        request({w{1, relay_op_write_memory}, w{2, 7}, w{5, 1}, w{6, 2}, w{7, 0x100}, w{8, 4}},
                {1, 2, 3, 4}),
        request({w{1, relay_op_fill_memory}, w{2, 7}, w{5, 0}, w{6, 3}, w{7, 0x100}, w{8, 9}},
                {1, 2, 3}),
        request({w{1, relay_op_read_registers}, w{2, 7}, w{8, 3}, w{10, 37}}),
        request({w{1, relay_op_write_registers}, w{2, 7}, w{8, 1}, w{10, 37}}, be({0x55})),
        request({w{1, relay_op_set_chain}, w{2, 7}, w{8, 1}}, be({2})),
        request({w{1, relay_op_get_chain}, w{2, 7}}),
        request({w{1, relay_op_notify}, w{2, 7}, w{10, 1}}),
        request({w{1, relay_op_get_status}, w{2, 7}}),
        request({w{1, relay_op_set_clock}, w{2, 7}, w{8, 4650}}),
        request({w{1, relay_op_step}, w{2, 7}, w{9, 1}}),
        request({w{1, relay_op_halt}, w{2, 7}}),
        request({w{1, relay_op_reset_debug}, w{2, 7}}),
    };
    // Values the server gives a meaning to: opcodes, counts at the limits,
    // handles, widths.
    const std::vector<uint32_t> picks = {0, 1, 2, 3, 4, 7, 8, 28, 37, 44, 45, 47, 48, 49,
                                         16384, 16385, 65536, 65537, 65584, 65585,
                                         0x7FFFFFFF, 0xFFFFFFFF};
    fuzz_rng rng(fuzz_seed(0x9e1a));
    const int n = fuzz_iterations(1000);
    for (int i = 0; i < n; i++) {
        SCOPED_TRACE("case " + std::to_string(i));
        std::vector<uint8_t> bytes = samples[rng.below(samples.size())];
        if (rng.below(2))
            fuzz_mutate_records(bytes, rng, 0, relay_request_header_bytes, picks);
        else
            bytes = fuzz_mutate(bytes, rng, false);
        reconnect();
        std::vector<uint8_t> all = request({w{1, relay_op_hello}, w{2, 7}}, be({4, 3}));
        all.insert(all.end(), bytes.begin(), bytes.end());
        send_bytes(all);
        shutdown(fd, SHUT_WR);
        std::vector<uint8_t> got = drain();

        bool bad = false;
        std::vector<relay_request_header> sent = whole_requests(all, &bad);
        size_t at = 0, k = 0;
        while (at + relay_reply_header_bytes <= got.size()) {
            relay_reply_header h;
            relay_decode_reply(&got[at], &h);
            ASSERT_GE(h.word[relay_rp_length], relay_reply_header_bytes);
            ASSERT_LE(at + h.word[relay_rp_length], got.size());
            // A core that an earlier case let run may stop meanwhile (the
            // answer to a request with the event's opcode is no event).
            if (h.word[relay_rp_opcode] == relay_op_event &&
                !(k < sent.size() && sent[k].word[relay_rq_opcode] == relay_op_event)) {
                at += h.word[relay_rp_length];
                continue;
            }
            ASSERT_LT(k, sent.size()) << "a reply without a request";
            EXPECT_EQ(h.word[relay_rp_opcode], sent[k].word[relay_rq_opcode]);
            EXPECT_EQ(h.word[relay_rp_sequence], sent[k].word[relay_rq_sequence]);
            EXPECT_LT(h.word[relay_rp_status], uint32_t(relay_status_count));
            if (h.word[relay_rp_status] != relay_ok) {
                EXPECT_EQ(h.word[relay_rp_length], relay_reply_header_bytes);
            }
            at += h.word[relay_rp_length];
            k++;
        }
        EXPECT_EQ(k, sent.size()) << "a whole request went unanswered";
        EXPECT_EQ(at, got.size()) << "bytes beyond the replies";
        if (HasFailure())
            break;
    }
    // Still serving.
    EXPECT_EQ(relaysim_child_command(sim, "state").substr(0, 2), "ok");
    ctl("reset debug");
    uint32_t v = 0;
    EXPECT_EQ(hw_read_core_regs(0, 25, 1, &v, nullptr), hw_result_ok);
}

}  // namespace
