// relaysim's checks of the requests it receives, with messages built by
// hand on a plain socket: each bad request is answered 6, 7 or 22 (or 1
// for an opcode it does not serve) and runs nothing; a length word out of
// limits ends the connection.
#include "relaysim_raw.h"

namespace {

// Sends good and bad messages over the raw socket and compares the status, the payload and the
// simulator's state afterwards. The tests that need service call hello() first, since the
// connection refuses other requests until then. The refused requests all go down one connection,
// so each refusal must also leave the stream in step for the next row. Chip memory is set and
// checked through the fixture's helpers and not through the raw requests under test.
TEST_F(RelaysimRawTest, HelloGatesTheConnection)
{
    // Before a hello nothing is served; a hello of an old client is refused.
    raw_reply r = exchange(request({{1, relay_op_get_state}, {2, 7}}));
    EXPECT_EQ(r.status(), relay_invalid_handle);
    EXPECT_EQ(r.h.word[relay_rp_opcode], uint32_t(relay_op_get_state));
    // request() increments sequence after using it, so the number just sent is one less: the first
    // request carries 100 and leaves 101.
    EXPECT_EQ(r.h.word[relay_rp_sequence], sequence - 1);
    // 3, 9 is refused while the 4, 3 of hello() is accepted: a larger second word does not make up
    // for a smaller first one.
    EXPECT_EQ(exchange(request({{1, relay_op_hello}, {2, 7}}, be({3, 9}))).status(),
              relay_api_below_minimum);
    // With the second word absent, the hello is refused as malformed and not as too old, although
    // its 4 would be accepted.
    EXPECT_EQ(exchange(request({{1, relay_op_hello}, {2, 7}}, be({4}))).status(),
              relay_invalid_parameter);
    // The refusals above left the connection open, so a proper hello still succeeds on the same
    // socket.
    hello();
    r = exchange(request({{1, relay_op_get_state}, {2, 7}}));
    EXPECT_EQ(r.status(), relay_ok);
    EXPECT_EQ(r.h.word[5], relay_mode_debug);
}

TEST_F(RelaysimRawTest, BadRequestsAreRefusedAndRunNothing)
{
    hello();
    // The write and fill rows aimed at address 0x10 would overwrite this word if one of them ran.
    poke('x', 0x10, {0x1111});
    // In the rows, word 1 is the opcode, 2 the connection, 3 the converter and 4 the core. For
    // memory requests 5 is the space, 6 the bytes per word, 7 the address and 8 the byte count;
    // for register requests 8 counts registers and 10 is the first number.
    struct row {
        const char *what;
        std::vector<uint8_t> bytes;
        uint32_t status;
    };
    const std::vector<uint8_t> nothing;
    // Several rows sit just past a limit. 65540 bytes in words of 4 are 16385 words, the same
    // count the register row has refused. 0x20002 bytes in words of 2 are 0x10001 words, one more
    // than addresses 0 to 0xFFFF hold. The converter fill has exactly 0x10000 words but starts at
    // 1, so its last word would fall on 0x10000. Two registers from 0xFFFFFFFF would wrap to 0.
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
        {"fill beyond a memory space",
         request({{1, relay_op_fill_memory}, {2, 7}, {5, 1}, {6, 2}, {7, 0}, {8, 0x20002}},
                 {0, 1}),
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
        {"converter words of 2 bytes",
         request({{1, relay_op_read_memory}, {2, 7}, {5, 17}, {6, 2}, {7, 0}, {8, 4}}),
         relay_invalid_parameter},
        {"converter read past $ffff",
         request({{1, relay_op_read_memory}, {2, 7}, {5, 18}, {6, 4}, {7, 0xFFFF}, {8, 8}}),
         relay_invalid_parameter},
        {"converter space 19",
         request({{1, relay_op_read_memory}, {2, 7}, {5, 19}, {6, 4}, {7, 0}, {8, 4}}),
         relay_invalid_parameter},
        {"converter fill past $ffff",
         request({{1, relay_op_fill_memory}, {2, 7}, {5, 17}, {6, 4}, {7, 1}, {8, 0x40000}},
                 be({5})),
         relay_invalid_parameter},
        {"converter write short of its count",
         request({{1, relay_op_write_memory}, {2, 7}, {5, 17}, {6, 4}, {7, 0x10}, {8, 8}}, be({5})),
         relay_invalid_parameter},
        {"a converter start on converter 1", request({{1, relay_op_cc_execute}, {2, 7}, {3, 1}}),
         relay_invalid_handle},
        {"a request not served", request({{1, relay_op_query_two}, {2, 7}}),
         relay_unimplemented},
        {"a text", request({{1, relay_op_text}}, {'l', 's'}), relay_unimplemented},
        {"a command text", request({{1, relay_op_command_text}, {2, 7}}, {'l', 's', 0}),
         relay_unimplemented},
    };
    // Drops what has been logged so far, the hello included, so that the count at the end covers
    // the rows alone.
    served();
    for (const row &r : rows) {
        raw_reply got = exchange(r.bytes);
        // A closed connection yields a zeroed header, so this is checked apart from the status;
        // the rows after it would fail too.
        EXPECT_FALSE(got.closed) << r.what;
        EXPECT_EQ(got.status(), r.status) << r.what;
        EXPECT_TRUE(got.payload.empty()) << r.what;
    }
    // Nothing ran: the x word is intact and the core still in debug mode.
    EXPECT_EQ(chip_mem('x', 0x10, 1), std::vector<uint32_t>{0x1111});
    EXPECT_NE(ctl("state").find("mode=0 running=0"), std::string::npos);
    // Refused requests are logged as well, one entry for each row, which shows that none was
    // skipped or handled twice.
    EXPECT_EQ(served().size(), std::size(rows));
}

TEST_F(RelaysimRawTest, GoodRequestsInOneWrite)
{
    hello();
    // Two requests in one write, each answered in turn.
    std::vector<uint8_t> two = request({{1, relay_op_get_version}, {2, 7}});
    // Eight bytes at four per word ask for two words, 0x10 and 0x11, which is why the payload is
    // compared with two encoded words.
    std::vector<uint8_t> second =
        request({{1, relay_op_read_memory}, {2, 7}, {5, 1}, {6, 4}, {7, 0x10}, {8, 8}});
    two.insert(two.end(), second.begin(), second.end());
    // Must come before the send, because the read can be served as soon as its bytes arrive.
    poke('x', 0x10, {0xABCD, 0x1234});
    send_bytes(two);
    // One socket read may bring both replies; receive() takes the first and keeps the rest in held
    // for the second call.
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
    // request() writes the true length, so the wrong one is patched into the encoded bytes, where
    // the length is the first word.
    relay_put_be32(bad.data(), 47);
    send_bytes(bad);
    raw_reply r = receive();
    // receive() also sets closed on a timeout, but records a failure then, so the test passes only
    // on a real close.
    EXPECT_TRUE(r.closed);
    // The server goes on serving others.
    uint32_t v = 0;
    EXPECT_EQ(hw_read_core_regs(0, 25, 1, &v, nullptr), hw_result_ok);
}

}  // namespace
