// Connecting: the slot table, the address forms, the hello version gate,
// refusals before anything is sent, and the library-directory settings.
#include <stdlib.h>
#include <unistd.h>

#include <thread>

#include "hwtarget/hw_adapter.h"
#include "hwtarget/hw_dispatch.h"
#include "platform/tcp_link.h"
#include "relay_fixture.h"

// Drives the client's connect and request calls and checks their status codes, mostly against the
// scripted peer that RelayTest owns. Most refusals are proved twice: by the status returned, and
// by the peer's count of accepted connections or its log of opcodes, which shows that nothing
// reached it. The peer works in its own thread, so a count that should stay low is read only after
// a short sleep. Slots left open by a test are freed in the fixture's TearDown. The two tests on
// list sizes and library folders need no peer.
TEST_F(RelayTest, TheTwentyFirstConnectionFindsNoSlot)
{
    for (uint32_t i = 0; i < relay_slot_count; i++) {
        // 99 lies outside the table, so the check below passes only if the call wrote a slot
        // number.
        uint32_t s = 99;
        ASSERT_EQ(relay_connect("127.0.0.1", peer.port(), 5, &s), relay_ok);
        EXPECT_EQ(s, i);
    }
    uint32_t s = 99;
    EXPECT_EQ(relay_connect("127.0.0.1", peer.port(), 5, &s), relay_invalid_handle);
    // Gives the peer's thread, which waits up to 10 ms in each poll, time to accept and count a
    // stray 21st connection before the count is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(peer.connections_accepted(), 20);
    // A freed slot is taken again.
    relay_disconnect(7);
    // Slot 7 is now the one gap in a full table, so the search for a free slot has to find it in
    // the middle rather than append.
    EXPECT_EQ(relay_connect("127.0.0.1", peer.port(), 5, &s), relay_ok);
    EXPECT_EQ(s, 7u);
}

TEST_F(RelayTest, AddressFormsReachTheSameHost)
{
    // The prefix is accepted in upper, lower and mixed case. The ":1234" of the last form does not
    // replace the port argument: the count of 6 below is reached only if that connection arrives
    // at peer.port() too.
    for (const char *address : {"127.0.0.1", "SERVER:127.0.0.1", "server:127.0.0.1",
                                "Ser:localhost", "localhost", "127.0.0.1:1234"}) {
        SCOPED_TRACE(address);
        uint32_t s = 99;
        EXPECT_EQ(relay_connect(address, peer.port(), 5, &s), relay_ok);
        relay_disconnect(s);
    }
    for (const char *address : {"SERVER", "SERVER:", "server::", ""}) {
        SCOPED_TRACE(address);
        uint32_t s = 99;
        // Keeps messages printed for a bad address out of the test's output. Googletest allows one
        // capture of stdout at a time, so each round must end its capture before the next begins.
        testing::internal::CaptureStdout();
        EXPECT_EQ(relay_connect(address, peer.port(), 5, &s), relay_invalid_parameter);
        testing::internal::GetCapturedStdout();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // One connection for each of the six good addresses; the malformed ones must fail without
    // opening any.
    EXPECT_EQ(peer.connections_accepted(), 6);
}

TEST_F(RelayTest, AnUnknownHostIsReportedOnStandardOutput)
{
    testing::internal::CaptureStdout();
    uint32_t s = 99;
    // Not a dotted address, and resolved without any name service.
    EXPECT_EQ(relay_connect("1.2.3.4.5", peer.port(), 5, &s), relay_invalid_parameter);
    // Ends the capture and returns its text, which must match to the last character, including the
    // blank before the newline.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Hostname 1.2.3.4.5 not found or DNS not configured \n");
}

TEST_F(RelayTest, ARefusedConnectionAnswersConnectionRefused)
{
    uint16_t port;
    // Port 0 lets the system choose a free port, which comes back through the second argument.
    int fd = tcp_listen_loopback(0, &port);
    ASSERT_GE(fd, 0);
    tcp_close(fd); // the port is free now: nobody listens
    uint32_t s = 99;
    EXPECT_EQ(relay_connect("127.0.0.1", port, 5, &s), relay_connection_refused);
    EXPECT_EQ(relay_connect("127.0.0.1", 0, 5, &s), relay_invalid_parameter);
    // 70000 does not fit 16 bits. Cut down to a uint16_t it would become 4464 and the call would
    // try a real port, so the range has to be checked on the full value.
    EXPECT_EQ(relay_connect("127.0.0.1", 70000, 5, &s), relay_invalid_parameter);
}

TEST_F(RelayTest, HelloGatesTheServerVersion)
{
    struct hello_case {
        // What the peer puts in its hello reply: the status word and the two version words that
        // follow it.
        uint32_t status, major, minor;
        relay_status expected;
    };
    // 3.99 shows that a high minor number does not make up for a low major one, and 7.1 that a
    // newer server is accepted. In the last case the version would pass, but the status in the
    // reply is an error and is handed to the caller unchanged.
    const hello_case cases[] = {
        {.status = 0, .major = 3, .minor = 99, .expected = relay_relay_below_minimum},
        {.status = 0, .major = 4, .minor = 0, .expected = relay_ok},
        {.status = 0, .major = 7, .minor = 1, .expected = relay_ok},
        {.status = relay_api_below_minimum, .major = 4, .minor = 3,
         .expected = relay_api_below_minimum},
    };
    for (const hello_case &c : cases) {
        SCOPED_TRACE(c.major * 100 + c.minor);
        // Each case has its own peer, and its handler is set before connecting, since the default
        // one would answer hello with the client's own version.
        relay_peer local;
        local.on_request([&](relay_peer &p, const peer_request &rq) {
            if (rq.opcode() == relay_op_hello) return p.answer(rq, c.status, {c.major, c.minor});
            p.answer_standard(rq);
        });
        uint32_t s = 99;
        EXPECT_EQ(relay_connect("127.0.0.1", local.port(), 5, &s), c.expected);
        // Expected for the refused cases as well: the slot number is written even when the connect
        // fails. It is 0 each time because the previous round freed its slot.
        EXPECT_EQ(s, 0u);
        if (c.expected != relay_ok) { // the slot is free and its socket closed
            EXPECT_EQ(relay_req_go({.connection = 0, .converter = 0, .core = 0}),
                      relay_invalid_handle);
        }
        relay_disconnect(s);
    }
}

TEST_F(RelayTest, RequestsRefusedBeforeAnythingIsSent)
{
    connect();
    relay_core_handle h = core();
    // Slots run from 0 to relay_slot_count - 1, so this is the first number beyond the table.
    relay_core_handle far{.connection = relay_slot_count, .converter = 0, .core = 0};
    // Static, so that the captureless lambdas below can use both arrays and still convert to plain
    // function pointers. Several cases pass counts larger than these arrays, which works only
    // because the count is checked before the storage is touched.
    static uint32_t words[6000];
    static uint8_t bytes[65540];
    struct refusal {
        const char *name;
        // Receives the connected core first and the handle beyond the table second; most cases use
        // just one of them.
        relay_status (*call)(relay_core_handle, relay_core_handle);
        relay_status expected;
    };
    // The counts sit just above a 65536-byte payload: 16385 words are 65540 bytes, 65536 * 8 + 1
    // bits round up to 65537 bytes, and 5462 cores of 12 bytes are 65544. The scan of 0xFFFFFFFF
    // bits guards the rounding itself: (n + 7) / 8 in 32 bits would wrap to 6 / 8 = 0 and pass as
    // an empty scan. In the member list {2, 0} the type 0 needs a triple, so a null triple pointer
    // is refused.
    const refusal cases[] = {
        {"16385 registers read",
         [](relay_core_handle c, relay_core_handle) { return relay_req_read_registers(c, 0, 16385, nullptr); },
         relay_data_overflow},
        {"16385 registers written",
         [](relay_core_handle c, relay_core_handle) { return relay_req_write_registers(c, 0, 16385, words); },
         relay_data_overflow},
        {"16385 list words read",
         [](relay_core_handle c, relay_core_handle) { uint32_t n; return relay_req_read_list(c, 16385, &n, words); },
         relay_data_overflow},
        {"16385 list words written",
         [](relay_core_handle c, relay_core_handle) { return relay_req_write_list(c, 16385, words); },
         relay_data_overflow},
        {"16385 values read",
         [](relay_core_handle c, relay_core_handle) { return relay_req_read_values(c, 0, 16385, words); },
         relay_data_overflow},
        {"a scan of 65537 bytes",
         [](relay_core_handle c, relay_core_handle) { return relay_req_scan_out(c, 0, 0, 65536 * 8 + 1, bytes); },
         relay_data_overflow},
        {"a scan of every bit count",
         [](relay_core_handle c, relay_core_handle) { return relay_req_scan_in(c, 0, 0, 0xFFFFFFFF, bytes); },
         relay_data_overflow},
        {"a memory read beyond one reply",
         [](relay_core_handle c, relay_core_handle) { return relay_req_read_memory(c, 0, 4, 0, 65540, bytes); },
         relay_data_overflow},
        {"a chain of 16385 members",
         [](relay_core_handle c, relay_core_handle) { return relay_req_set_chain(c.connection, 0, 16385, words, words); },
         relay_data_overflow},
        {"a chain whose triples overflow",
         [](relay_core_handle c, relay_core_handle) { return relay_req_set_chain(c.connection, 0, 6000, words, words); },
         relay_data_overflow},
        {"a chain without its list",
         [](relay_core_handle c, relay_core_handle) { return relay_req_set_chain(c.connection, 0, 1, nullptr, nullptr); },
         relay_invalid_parameter},
        {"a non-core member without triples",
         [](relay_core_handle c, relay_core_handle) { static const uint32_t t[] = {2, 0}; return relay_req_set_chain(c.connection, 0, 2, t, nullptr); },
         relay_invalid_parameter},
        {"go on 5462 cores",
         [](relay_core_handle, relay_core_handle) { static relay_core_handle many[5462]; return relay_req_go_multi(5462, many); },
         relay_data_overflow},
        {"go on a core of no connection",
         [](relay_core_handle c, relay_core_handle f) { relay_core_handle two[2] = {c, f}; return relay_req_go_multi(2, two); },
         relay_invalid_handle},
        {"a chain query without place for the count",
         [](relay_core_handle c, relay_core_handle) { return relay_req_get_chain(c.connection, 0, nullptr, 0, nullptr, 0, nullptr); },
         relay_invalid_parameter},
        {"no text", [](relay_core_handle c, relay_core_handle) { return relay_req_text(c.connection, nullptr); },
         relay_invalid_parameter},
        {"no command text", [](relay_core_handle c, relay_core_handle) { return relay_req_command_text(c, nullptr, nullptr, 0); },
         relay_invalid_parameter},
        {"a connection beyond the table", [](relay_core_handle, relay_core_handle f) { return relay_req_go(f); },
         relay_invalid_handle},
        {"a free connection", [](relay_core_handle, relay_core_handle) { return relay_req_halt({.connection = 5, .converter = 0, .core = 0}); },
         relay_invalid_handle},
    };
    // Each member takes a 4-byte type and a 12-byte triple, 96000 bytes in all. The types alone
    // are 24000 bytes and would fit, so the triples must be counted too.
    for (uint32_t i = 0; i < 6000; i++)
        words[i] = 0; // all non-core members: 6000 * 16 bytes
    peer.clear_log();
    for (const refusal &c : cases)
        EXPECT_EQ(c.call(h, far), c.expected) << c.name;
    // A valid request closes the sequence. The peer logs requests of one connection in order and
    // before answering them, so once this one is answered, anything a refused call had sent would
    // already stand before it in the log.
    EXPECT_EQ(relay_req_go(h), relay_ok);
    EXPECT_EQ(peer.opcodes(), std::vector<uint32_t>{relay_op_go});
}

TEST(RelayFits, ListsOfSixteenAndTwelveByteRecords)
{
    // A list that fits answers 1. The limits are those of a 65536-byte payload: 4096 * 16 is
    // exactly 65536, 5461 * 12 is 65532, and one more record goes over in both.
    EXPECT_EQ(relay_list_fits16(4096), 1u);
    EXPECT_EQ(relay_list_fits16(4097), relay_data_overflow);
    EXPECT_EQ(relay_list_fits12(5461), 1u);
    EXPECT_EQ(relay_list_fits12(5462), relay_data_overflow);
    EXPECT_EQ(relay_list_fits16(0xFFFFFFFF), relay_data_overflow);
}

TEST(RelayLibDir, KeptWhenItExistsAndPassedThroughTheEnvironment)
{
    EXPECT_EQ(relay_set_lib_dir(DSP_SOURCE_DIR), relay_ok);
    EXPECT_STREQ(relay_lib_dir(), DSP_SOURCE_DIR);
    // A folder that is not found also clears the one kept before, as the empty string read back
    // next shows.
    EXPECT_EQ(relay_set_lib_dir(DSP_SOURCE_DIR "/no/such/folder"), relay_library_not_found);
    EXPECT_STREQ(relay_lib_dir(), "");
    // The path exists but is a file, which does not count as a library folder.
    EXPECT_EQ(relay_set_lib_dir(DSP_SOURCE_DIR "/CMakeLists.txt"), relay_library_not_found);
    // One character over the maximum, so the length is refused as a bad parameter before the
    // question of existence arises.
    std::string long_path(relay_lib_dir_max + 1, 'a');
    EXPECT_EQ(relay_set_lib_dir(long_path.c_str()), relay_invalid_parameter);
    EXPECT_EQ(relay_set_lib_dir(nullptr), relay_invalid_parameter);

    EXPECT_EQ(relay_set_lib_path_env("/opt/relay/lib"), relay_ok);
    EXPECT_STREQ(getenv("RELAY_LIB_PATH"), "/opt/relay/lib");
    EXPECT_EQ(relay_set_lib_path_env(nullptr), relay_invalid_parameter);
}

// What opening the connection keeps of converter 0's chain, and what it
// says when the Relay gives it no chain to work on.
TEST_F(RelayTest, OpeningKeepsUsableChainsAndSaysWhatWasRefused)
{
    struct chain_case {
        const char *what;
        std::vector<uint32_t> chain;
        // The statuses the peer gives to get_chain and set_chain; a nonzero one makes that step
        // fail.
        uint32_t get_status, set_status;
        int result;
        size_t sets; // set_chain requests sent
        const char *error;
    };
    // The chains of type 2 and the pair {11, 12} are kept, while a lone 1 or a lone 12 costs one
    // set_chain. When reading the chain fails, no replacement is tried, hence 0 sets in the last
    // case. The error texts end in the wording for the status sent, 6 and 21.
    const chain_case cases[] = {
        {"one dogwood core", {2}, 0, 0, 0, 0, ""},
        {"dogwood cores daisy-chained", {2, 2, 2}, 0, 0, 0, 0, ""},
        {"the dual-core chip", {11, 12}, 0, 0, 0, 0, ""},
        {"a cedar core, replaced", {1}, 0, 0, 0, 1, ""},
        {"an MCU core alone, replaced", {12}, 0, 0, 0, 1, ""},
        {"a replacement refused", {1, 1}, 0, 6, 2, 1,
         "The Relay refused to make converter 0's chain one dogwood core: Invalid parameter"},
        {"no chain reported", {2}, 21, 0, 2, 0,
         "The Relay did not report converter 0's chain: Internal failure"},
    };
    // The handler reads the current case through this pointer, so it is set before each open,
    // while no connection is left to send requests.
    const chain_case *now = nullptr;
    peer.on_request([&now](relay_peer &p, const peer_request &rq) {
        // The fourth result is header word 6, the member count, and the types follow as big-endian
        // payload: {2, 2, 2} gives a count of 3 and 12 bytes.
        if (rq.opcode() == relay_op_get_chain)
            p.answer(rq, now->get_status, {0, 0, 0, uint32_t(now->chain.size())},
                     peer_be_words(now->chain));
        else if (rq.opcode() == relay_op_set_chain)
            p.answer(rq, now->set_status);
        else
            p.answer_standard(rq);
    });
    const std::string address = "SERVER:127.0.0.1:" + std::to_string(peer.port());
    for (const chain_case &c : cases) {
        now = &c;
        peer.clear_log();
        EXPECT_EQ(hw_open_relay(address.c_str()), c.result) << c.what;
        EXPECT_STREQ(hw_relay_open_error(), c.error) << c.what;
        size_t sets = 0;
        for (uint32_t op : peer.opcodes())
            sets += op == relay_op_set_chain;
        EXPECT_EQ(sets, c.sets) << c.what;
        // Only a chain that was kept can be compared with the scripted one. For {11, 12} the
        // length is 2 and the core type at index 1 is 12.
        if (c.result == 0 && c.sets == 0) {
            EXPECT_EQ(hw_adapter_chain_length(), uint32_t(c.chain.size())) << c.what;
            EXPECT_EQ(hw_adapter_core_type(uint32_t(c.chain.size() - 1)), c.chain.back()) << c.what;
        }
        // hw_open_relay does not tell which slot it took, so all are freed before the next case.
        for (uint32_t i = 0; i < relay_slot_count; i++)
            relay_disconnect(i);
    }
}
