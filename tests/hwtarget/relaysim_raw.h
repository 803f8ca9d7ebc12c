// relaysim reached on a plain socket, with request messages built by hand.
#pragma once

#include <arpa/inet.h>

#include "platform/tcp_link.h"
#include "relaysim_fixture.h"

// Lets a test speak to relaysim byte by byte over loopback TCP and look at the undecorated reply.
// SetUp() leaves a connected socket in fd; request() encodes a message, send_bytes() writes it and
// receive() cuts one reply out of the stream. Surplus bytes stay in held for the next receive(),
// and sequence advances with each request built. hello() has to succeed before relaysim will serve
// other requests on the connection.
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
    void reconnect()
    {
        // Bytes left from the old connection would otherwise be taken for the start of the first
        // reply on the new one.
        held.clear();
        if (fd >= 0)
            tcp_close(fd);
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
        // Set after the caller's pairs, so a pair cannot override the length or the sequence.
        h.word[relay_rq_length] = relay_request_header_bytes + uint32_t(payload.size());
        h.word[relay_rq_sequence] = sequence++;
        std::vector<uint8_t> bytes(relay_request_header_bytes);
        relay_encode_request(h, bytes.data());
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return bytes;
    }

    // Bytes read beyond the last reply taken.
    std::vector<uint8_t> held;

    raw_reply receive()
    {
        raw_reply r;
        std::vector<uint8_t> &in = held;
        int64_t deadline = tcp_now_ms() + 5000;
        // A reply starts with its total length, header included. The size test comes first so that
        // the length is not read from fewer than four bytes. A complete reply already in held is
        // returned without waiting on the socket.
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
        uint32_t length = relay_get_be32(in.data());
        relay_decode_reply(in.data(), &r.h);
        r.payload.assign(in.begin() + relay_reply_header_bytes, in.begin() + length);
        in.erase(in.begin(), in.begin() + length);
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
            // Grows by one word, then fills it: {4, 3} becomes 00 00 00 04 00 00 00 03.
            b.resize(b.size() + 4);
            relay_put_be32(&b[b.size() - 4], w);
        }
        return b;
    }
};
