// relaysim against hostile peers on loopback: a client that floods it with
// requests, one that never reads its replies, more connections than it
// serves, requests left half sent, and a process out of descriptors.  In
// each case the other clients must be answered at once and the server must
// neither stall nor spin.  Every loop here is bounded.
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/tcp_link.h"
#include "relaysim_fixture.h"

namespace {

// A client on a plain socket that builds its requests by hand.
struct raw_client {
    int fd = -1;
    uint32_t sequence = 1;
    std::vector<uint8_t> held;

    bool open(uint16_t port)
    {
        fd = tcp_socket();
        return fd >= 0 && tcp_connect(fd, htonl(0x7F000001), port, tcp_now_ms() + 5000) == tcp_ok;
    }
    ~raw_client()
    {
        if (fd >= 0)
            tcp_close(fd);
    }

    std::vector<uint8_t> request(uint32_t opcode, std::initializer_list<std::pair<int, uint32_t>> words = {},
                                 const std::vector<uint8_t> &payload = {})
    {
        relay_request_header h = {};
        h.word[relay_rq_opcode] = opcode;
        h.word[relay_rq_connection] = 7;
        for (auto [i, v] : words)
            h.word[i] = v;
        h.word[relay_rq_length] = relay_request_header_bytes + uint32_t(payload.size());
        h.word[relay_rq_sequence] = sequence++;
        std::vector<uint8_t> bytes(relay_request_header_bytes);
        relay_encode_request(h, bytes.data());
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return bytes;
    }

    bool send(const std::vector<uint8_t> &bytes, int64_t limit_ms = 5000)
    {
        size_t sent = 0;
        return tcp_send_all(fd, bytes.data(), bytes.size(), tcp_now_ms() + limit_ms, &sent) ==
               tcp_ok;
    }

    // The next reply that is no event, within `limit_ms`; false when none
    // came or the server closed the connection.
    bool receive(relay_reply_header *h, int64_t limit_ms = 5000)
    {
        int64_t deadline = tcp_now_ms() + limit_ms;
        for (;;) {
            while (held.size() >= relay_reply_header_bytes &&
                   held.size() >= relay_get_be32(held.data())) {
                uint32_t length = relay_get_be32(held.data());
                relay_decode_reply(held.data(), h);
                held.erase(held.begin(), held.begin() + length);
                if (h->word[relay_rp_opcode] != relay_op_event)
                    return true;
            }
            if (tcp_wait(fd, false, deadline) != tcp_ok)
                return false;
            uint8_t buffer[65536];
            size_t got = 0;
            tcp_result r = tcp_read_some(fd, buffer, sizeof buffer, &got);
            if (r == tcp_would_block)
                continue;
            if (r != tcp_ok)
                return false;
            held.insert(held.end(), buffer, buffer + got);
        }
    }

    bool hello()
    {
        relay_reply_header h;
        return send(request(relay_op_hello, {}, {0, 0, 0, 4, 0, 0, 0, 3})) && receive(&h) &&
               h.word[relay_rp_status] == relay_ok;
    }

    // A version request answered within `limit_ms`.
    bool answers(int64_t limit_ms)
    {
        relay_reply_header h;
        return send(request(relay_op_get_version), limit_ms) && receive(&h, limit_ms) &&
               h.word[relay_rp_opcode] == relay_op_get_version;
    }

    // Whether the server closed the connection within `limit_ms` (bytes it
    // sent before are read and dropped).
    bool closed_within(int64_t limit_ms)
    {
        int64_t deadline = tcp_now_ms() + limit_ms;
        while (tcp_wait(fd, false, deadline) == tcp_ok) {
            uint8_t buffer[65536];
            size_t got = 0;
            tcp_result r = tcp_read_some(fd, buffer, sizeof buffer, &got);
            if (r == tcp_closed || r == tcp_failed)
                return true;
        }
        return false;
    }
};

// CPU seconds a process has used (user and system).
double cpu_seconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    unsigned long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; i++) {
        if (i == 14)
            utime = std::stoul(f);
        if (i == 15)
            stime = std::stoul(f);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

class RelaysimHostileTest : public RelaysimTest {
protected:
    std::string clients() { return field("clients"); }
    std::string field(const std::string &name)
    {
        std::istringstream in(ctl("state"));
        std::string item;
        while (in >> item)
            if (item.rfind(name + "=", 0) == 0)
                return item.substr(name.size() + 1);
        return "?";
    }
};

TEST_F(RelaysimHostileTest, FloodingClientLeavesRoomForOthers)
{
    start();
    raw_client flood, other;
    ASSERT_TRUE(flood.open(sim.port));
    ASSERT_TRUE(flood.hello());
    ASSERT_TRUE(tcp_set_nonblocking(flood.fd));
    // Bursts of chip memory reads, seconds of work each; the flood reads
    // its replies, so that nothing but its turn limits it.
    std::vector<uint8_t> burst;
    for (int i = 0; i < 200; i++) {
        std::vector<uint8_t> r =
            flood.request(relay_op_read_memory, {{5, 1}, {6, 4}, {7, 0}, {8, 256 * 4}});
        burst.insert(burst.end(), r.begin(), r.end());
    }
    auto keep_flooding = [&] {
        uint8_t sink[65536];
        while (recv(flood.fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
        }
        send(flood.fd, burst.data(), burst.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    };
    keep_flooding();
    // A new connection is taken and answered while the flood goes on.
    ASSERT_TRUE(other.open(sim.port));
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(other.hello());
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1000));
    for (int i = 0; i < 5; i++) {
        keep_flooding();
        t0 = std::chrono::steady_clock::now();
        ASSERT_TRUE(other.answers(2000)) << i;
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1000)) << i;
    }
}

TEST_F(RelaysimHostileTest, ClientThatNeverReadsIsDroppedWithoutStallingOthers)
{
    start({"--client-timeout", "1"});
    raw_client deaf, other;
    ASSERT_TRUE(deaf.open(sim.port));
    ASSERT_TRUE(deaf.hello());
    ASSERT_TRUE(other.open(sim.port));
    ASSERT_TRUE(other.hello());
    // Requests for 64 KB replies (of the converter's own memory, which
    // costs no scans), far more than the socket holds, never read.
    ASSERT_TRUE(tcp_set_nonblocking(deaf.fd));
    std::vector<uint8_t> big = deaf.request(
        relay_op_read_memory, {{5, relay_cc_space + 1}, {6, 4}, {7, 0}, {8, relay_max_payload}});
    for (int i = 0; i < 200; i++)
        if (send(deaf.fd, big.data(), big.size(), MSG_NOSIGNAL | MSG_DONTWAIT) <= 0)
            break;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; i++)
        ASSERT_TRUE(other.answers(1000)) << "request " << i;
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(2000));
    // Dropped after the time-out, although it keeps its socket open (the
    // adapter's connection and the reading client stay).
    bool dropped = false;
    for (int i = 0; i < 50 && !dropped; i++) {
        usleep(100 * 1000);
        dropped = clients() == "2";
    }
    EXPECT_TRUE(dropped) << "the client that does not read stays";
    EXPECT_TRUE(other.answers(1000));
}

TEST_F(RelaysimHostileTest, ConnectionCapAndHalfSentRequests)
{
    start({"--max-clients", "3", "--client-timeout", "1"});
    // The fixture's own connection is the first of three.
    raw_client a, b, extra;
    ASSERT_TRUE(a.open(sim.port));
    ASSERT_TRUE(a.hello());
    ASSERT_TRUE(b.open(sim.port));
    ASSERT_TRUE(b.hello());
    ASSERT_TRUE(extra.open(sim.port));
    EXPECT_TRUE(extra.closed_within(2000)) << "a connection beyond the cap is served";
    // Half a request holds no place for long.
    std::vector<uint8_t> half = b.request(relay_op_get_version);
    half.resize(20);
    ASSERT_TRUE(b.send(half));
    EXPECT_TRUE(b.closed_within(4000));
    EXPECT_TRUE(a.answers(1000));
    raw_client again;
    ASSERT_TRUE(again.open(sim.port));
    EXPECT_TRUE(again.hello()) << "the place of the dropped client is free again";
    // An idle client without a request under way stays.
    EXPECT_TRUE(a.answers(1000));
}

TEST_F(RelaysimHostileTest, OutOfDescriptorsNeitherSpinsNorStopsServing)
{
    std::string error;
    ASSERT_TRUE(relaysim_child_start(sim, DSP_BINARY_DIR "/relaysim", {}, &error, DSP_BINARY_DIR,
                                     32))
        << error;
    raw_client served;
    ASSERT_TRUE(served.open(sim.port));
    ASSERT_TRUE(served.hello());
    std::vector<raw_client> crowd(48);
    for (raw_client &c : crowd)
        ASSERT_TRUE(c.open(sim.port));
    double before = cpu_seconds(sim.pid);
    usleep(1500 * 1000);
    double used = cpu_seconds(sim.pid) - before;
    EXPECT_LT(used, 0.5) << "relaysim spins at its descriptor limit";
    EXPECT_TRUE(served.answers(1000));
    // The connections it had no room for were closed; with room again it
    // accepts new ones.
    crowd.clear();
    usleep(300 * 1000);
    raw_client late;
    ASSERT_TRUE(late.open(sim.port));
    EXPECT_TRUE(late.hello());
}

TEST_F(RelaysimHostileTest, NotificationsKeepTheLastFew)
{
    start();
    raw_client c;
    ASSERT_TRUE(c.open(sim.port));
    ASSERT_TRUE(c.hello());
    std::vector<uint8_t> many;
    for (int i = 0; i < 2000; i++) {
        std::vector<uint8_t> r = c.request(relay_op_notify, {{10, uint32_t(i % 3)}});
        many.insert(many.end(), r.begin(), r.end());
    }
    ASSERT_TRUE(c.send(many));
    relay_reply_header h;
    for (int i = 0; i < 2000; i++)
        ASSERT_TRUE(c.receive(&h)) << i;
    std::string notes = field("notes");
    EXPECT_EQ(std::count(notes.begin(), notes.end(), ','), 15) << notes;
}

}  // namespace
