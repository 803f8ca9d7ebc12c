// relaysim's checks of the requests it receives, with messages built by
// hand on a plain socket: each bad request is answered 6, 7 or 22 (or 1
// for an opcode it does not serve) and runs nothing; a length word out of
// limits ends the connection.
#include <arpa/inet.h>

#include "platform/tcp_link.h"
#include "relaysim_fixture.h"

namespace {

struct raw_reply {
    bool closed = false;
    relay_reply_header h = {};
    std::vector<uint8_t> payload;
    uint32_t status() const { return h.word[relay_rp_status]; }
};

class RelaysimRawTest : public RelaysimTest {
protected:
    int fd = -1;
    uint32_t sequence = 100;

    void SetUp() override
    {
        start();
        fd = tcp_socket();
        ASSERT_GE(fd, 0);
        ASSERT_EQ(tcp_connect(fd, htonl(0x7F000001), sim.port, tcp_now_ms() + 5000), tcp_ok);
    }
    void TearDown() override
    {
        if (fd >= 0)
            tcp_close(fd);
        RelaysimTest::TearDown();
    }

    void send_bytes(const std::vector<uint8_t> &bytes)
    {
        size_t sent = 0;
        ASSERT_EQ(tcp_send_all(fd, bytes.data(), bytes.size(), tcp_now_ms() + 5000, &sent), tcp_ok);
    }

    // Words 1-10 by index (the rest 0), the length from the payload.
    std::vector<uint8_t> request(std::initializer_list<std::pair<uint32_t, uint32_t>> words,
                                 const std::vector<uint8_t> &payload = {})
    {
        relay_request_header h = {};
        for (auto [i, v] : words)
            h.word[i] = v;
        h.word[relay_rq_length] = relay_request_header_bytes + uint32_t(payload.size());
        h.word[relay_rq_sequence] = sequence++;
        std::vector<uint8_t> bytes(relay_request_header_bytes);
        relay_encode_request(h, bytes.data());
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return bytes;
    }

    raw_reply receive()
    {
        raw_reply r;
        std::vector<uint8_t> in;
        int64_t deadline = tcp_now_ms() + 5000;
        while (in.size() < 4 || in.size() < relay_get_be32(in.data())) {
            if (tcp_wait(fd, false, deadline) != tcp_ok) {
                ADD_FAILURE() << "no reply";
                r.closed = true;
                return r;
            }
            uint8_t buffer[4096];
            size_t got = 0;
            tcp_result t = tcp_read_some(fd, buffer, sizeof buffer, &got);
            if (t == tcp_closed) {
                r.closed = true;
                return r;
            }
            in.insert(in.end(), buffer, buffer + got);
        }
        relay_decode_reply(in.data(), &r.h);
        r.payload.assign(in.begin() + relay_reply_header_bytes, in.end());
        return r;
    }

    raw_reply exchange(const std::vector<uint8_t> &bytes)
    {
        send_bytes(bytes);
        return receive();
    }

    void hello()
    {
        raw_reply r = exchange(request({{1, relay_op_hello}, {2, 7}}, be({4, 3})));
        ASSERT_EQ(r.status(), relay_ok);
        EXPECT_EQ(r.h.word[3], 4u);
        EXPECT_EQ(r.h.word[4], 3u);
    }

    static std::vector<uint8_t> be(std::initializer_list<uint32_t> words)
    {
        std::vector<uint8_t> b;
        for (uint32_t w : words) {
            b.resize(b.size() + 4);
            relay_put_be32(&b[b.size() - 4], w);
        }
        return b;
    }
};

TEST_F(RelaysimRawTest, HelloGatesTheConnection)
{
    // Before a hello nothing is served; a hello of an old client is refused.
    raw_reply r = exchange(request({{1, relay_op_get_state}, {2, 7}}));
    EXPECT_EQ(r.status(), relay_invalid_handle);
    EXPECT_EQ(r.h.word[relay_rp_opcode], uint32_t(relay_op_get_state));
    EXPECT_EQ(r.h.word[relay_rp_sequence], sequence - 1);
    EXPECT_EQ(exchange(request({{1, relay_op_hello}, {2, 7}}, be({3, 9}))).status(),
              relay_api_below_minimum);
    EXPECT_EQ(exchange(request({{1, relay_op_hello}, {2, 7}}, be({4}))).status(),
              relay_invalid_parameter);
    hello();
    r = exchange(request({{1, relay_op_get_state}, {2, 7}}));
    EXPECT_EQ(r.status(), relay_ok);
    EXPECT_EQ(r.h.word[5], relay_mode_debug);
}

TEST_F(RelaysimRawTest, BadRequestsAreRefusedAndRunNothing)
{
    hello();
    poke('x', 0x10, {0x1111});
    struct row {
        const char *what;
        std::vector<uint8_t> bytes;
        uint32_t status;
    };
    const std::vector<uint8_t> nothing;
    const row rows[] = {
        {"opcode without a request", request({{1, 12}, {2, 7}}), relay_invalid_parameter},
        {"opcode beyond the table", request({{1, 45}, {2, 7}}), relay_invalid_parameter},
        {"an event as a request", request({{1, relay_op_event}, {2, 7}}), relay_invalid_parameter},
        {"another connection", request({{1, relay_op_get_state}, {2, 8}}), relay_invalid_handle},
        {"converter 1", request({{1, relay_op_get_state}, {2, 7}, {3, 1}}), relay_invalid_handle},
        {"core 1", request({{1, relay_op_get_state}, {2, 7}, {4, 1}}), relay_invalid_handle},
        {"chain of converter 1", request({{1, relay_op_get_chain}, {2, 7}, {3, 1}}),
         relay_invalid_handle},
        {"a payload on a state request", request({{1, relay_op_get_state}, {2, 7}}, be({1})),
         relay_invalid_parameter},
        {"read beyond one reply",
         request({{1, relay_op_read_memory}, {2, 7}, {5, 1}, {6, 4}, {7, 0}, {8, 65540}}),
         relay_data_overflow},
        {"byte count not whole words",
         request({{1, relay_op_read_memory}, {2, 7}, {5, 1}, {6, 4}, {7, 0}, {8, 6}}),
         relay_invalid_parameter},
        {"no bytes per word",
         request({{1, relay_op_read_memory}, {2, 7}, {5, 1}, {6, 0}, {7, 0}, {8, 4}}),
         relay_invalid_parameter},
        {"write payload short of its count",
         request({{1, relay_op_write_memory}, {2, 7}, {5, 1}, {6, 2}, {7, 0x10}, {8, 4}},
                 {0, 1}),
         relay_invalid_parameter},
        {"fill payload not one word",
         request({{1, relay_op_fill_memory}, {2, 7}, {5, 1}, {6, 2}, {7, 0x10}, {8, 4}},
                 {0, 1, 2, 3}),
         relay_invalid_parameter},
        {"16385 registers", request({{1, relay_op_read_registers}, {2, 7}, {8, 16385}}),
         relay_data_overflow},
        {"register numbers that wrap",
         request({{1, relay_op_read_registers}, {2, 7}, {8, 2}, {10, 0xFFFFFFFF}}),
         relay_invalid_parameter},
        {"register values short of the count",
         request({{1, relay_op_write_registers}, {2, 7}, {8, 2}, {10, 37}}, be({5})),
         relay_invalid_parameter},
        {"chain count beyond its payload",
         request({{1, relay_op_set_chain}, {2, 7}, {8, 3}}, be({2})), relay_invalid_parameter},
        {"chain member without its triple",
         request({{1, relay_op_set_chain}, {2, 7}, {8, 1}}, be({0})), relay_invalid_parameter},
        {"clock of 0", request({{1, relay_op_set_clock}, {2, 7}}), relay_invalid_parameter},
        {"notify 4", request({{1, relay_op_notify}, {2, 7}, {10, 4}}), relay_invalid_parameter},
        {"reset with an argument", request({{1, relay_op_reset_run}, {2, 7}, {3, 1}}),
         relay_invalid_parameter},
        {"a request not served", request({{1, relay_op_query_two}, {2, 7}}),
         relay_unimplemented},
        {"a text", request({{1, relay_op_text}}, {'l', 's'}), relay_unimplemented},
        {"a command text", request({{1, relay_op_command_text}, {2, 7}}, {'l', 's', 0}),
         relay_unimplemented},
    };
    served();
    for (const row &r : rows) {
        raw_reply got = exchange(r.bytes);
        EXPECT_FALSE(got.closed) << r.what;
        EXPECT_EQ(got.status(), r.status) << r.what;
        EXPECT_TRUE(got.payload.empty()) << r.what;
    }
    // Nothing ran: the x word is intact and the core still in debug mode.
    EXPECT_EQ(chip_mem('x', 0x10, 1), std::vector<uint32_t>{0x1111});
    EXPECT_NE(ctl("state").find("mode=0 running=0"), std::string::npos);
    EXPECT_EQ(served().size(), std::size(rows));
}

TEST_F(RelaysimRawTest, GoodRequestsInOneWrite)
{
    hello();
    // Two requests in one write, each answered in turn.
    std::vector<uint8_t> two = request({{1, relay_op_get_version}, {2, 7}});
    std::vector<uint8_t> second =
        request({{1, relay_op_read_memory}, {2, 7}, {5, 1}, {6, 4}, {7, 0x10}, {8, 8}});
    two.insert(two.end(), second.begin(), second.end());
    poke('x', 0x10, {0xABCD, 0x1234});
    send_bytes(two);
    raw_reply r = receive();
    EXPECT_EQ(r.h.word[relay_rp_opcode], uint32_t(relay_op_get_version));
    EXPECT_EQ(r.h.word[3], 4u);
    r = receive();
    EXPECT_EQ(r.status(), relay_ok);
    EXPECT_EQ(r.payload, be({0xABCD, 0x1234}));
}

TEST_F(RelaysimRawTest, LengthOutOfLimitsEndsTheConnection)
{
    hello();
    std::vector<uint8_t> bad = request({{1, relay_op_get_state}, {2, 7}});
    relay_put_be32(bad.data(), 47);
    send_bytes(bad);
    raw_reply r = receive();
    EXPECT_TRUE(r.closed);
    // The server goes on serving others.
    uint32_t v = 0;
    EXPECT_EQ(hw_read_core_regs(0, 25, 1, &v, nullptr), hw_result_ok);
}

}  // namespace
