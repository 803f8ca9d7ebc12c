// The client's side of the byte stream against a scripted peer: events
// before a reply, messages split across reads and joined in one, a peer
// that closes, stays silent, trickles or floods, and replies that answer
// something else.
#include <chrono>
#include <thread>

#include "relay_fixture.h"

namespace {

using std::chrono::milliseconds;

// The steady clock does not jump when the system time is set, so the bounds checked with it stay
// meaningful.
double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::vector<uint8_t> join(std::vector<uint8_t> a, const std::vector<uint8_t> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The mode is the third result word; the two before it are left zero.
std::vector<uint8_t> state_reply(const peer_request &rq, uint32_t mode)
{
    return peer_reply_bytes(rq.opcode(), rq.word(relay_rq_sequence), 0, {0, 0, mode});
}

} // namespace

TEST_F(RelayTest, EventsBeforeTheReplyAreSkipped)
{
    // An event in a read of its own, then events sharing the reply's read.
    int round = 0;
    peer.on_request([&](relay_peer &p, const peer_request &rq) {
        if (rq.opcode() != relay_op_get_state) return p.answer_standard(rq);
        // Other opcodes have returned by now, so this counts state requests only: the first gets
        // the split sends, the second the joined one.
        if (round++ == 0) {
            p.send(peer_event_bytes(peer_be_words({1, 2, 3})));
            // The pause gives the client time to read the event by itself before the reply is
            // sent.
            std::this_thread::sleep_for(milliseconds(30));
            p.send(state_reply(rq, relay_mode_wait));
        } else {
            // One event has no payload and the other has a single byte, so the client finds the
            // reply only if it steps over each event by that event's own length.
            p.send(join(join(peer_event_bytes(), peer_event_bytes({9})), state_reply(rq, 2)));
        }
    });
    connect();
    // A value that neither reply carries, so a call that returned success without storing the mode
    // would be noticed.
    relay_core_mode mode = 99;
    EXPECT_EQ(relay_req_get_state(core(), &mode), relay_ok);
    EXPECT_EQ(mode, relay_mode_wait);
    EXPECT_EQ(relay_req_get_state(core(), &mode), relay_ok);
    EXPECT_EQ(mode, relay_mode_sleep);
}

TEST_F(RelayTest, PiecesOfMessagesAreJoinedAndHeldAcrossReads)
{
    // The first reply comes in three pieces (four bytes, part of the rest,
    // the remainder) followed in its last read by the head of an event; the
    // event's tail comes with the second reply.
    std::vector<uint8_t> event = peer_event_bytes(peer_be_words({5, 6}));
    int round = 0;
    peer.on_request([&](relay_peer &p, const peer_request &rq) {
        if (rq.opcode() != relay_op_read_registers) return p.answer_standard(rq);
        // The round goes into the first register before it is counted up, giving 0xAA0000 and then
        // 0xAA0001. A first reply handed out twice would fail the last check.
        std::vector<uint8_t> reply = peer_reply_bytes(rq.opcode(), rq.word(relay_rq_sequence), 0,
                                                      {}, peer_be_words({0xAA0000 + uint32_t(round), 0x123}));
        if (round++ == 0) {
            // The first four bytes are just the length word, so the client knows how much is to
            // come but has nothing of it yet.
            p.send({reply.begin(), reply.begin() + 4});
            std::this_thread::sleep_for(milliseconds(30));
            // Byte 23 is not a multiple of four, so this cut falls inside a word and the client
            // cannot count on reads ending at word boundaries.
            p.send({reply.begin() + 4, reply.begin() + 23});
            std::this_thread::sleep_for(milliseconds(30));
            std::vector<uint8_t> last(reply.begin() + 23, reply.end());
            // Ten bytes of the event arrive behind a complete reply. The client must keep them
            // after the first call returns, or the second read would begin in the middle of a
            // message.
            last.insert(last.end(), event.begin(), event.begin() + 10);
            p.send(last);
        } else {
            p.send(join({event.begin() + 10, event.end()}, reply));
        }
    });
    connect();
    uint32_t v[2] = {};
    EXPECT_EQ(relay_req_read_registers(core(), 0, 2, v), relay_ok);
    EXPECT_EQ(v[0], 0xAA0000u);
    EXPECT_EQ(v[1], 0x123u);
    EXPECT_EQ(relay_req_read_registers(core(), 0, 2, v), relay_ok);
    EXPECT_EQ(v[0], 0xAA0001u);
}

TEST_F(RelayTest, TwoRepliesInOneReadAreTakenOneByOne)
{
    // The peer answers a go with its reply and, in the same send, the reply
    // to the halt that will follow (its sequence number is the next one).
    peer.on_request([&](relay_peer &p, const peer_request &rq) {
        if (rq.opcode() == relay_op_go) {
            // The halt's reply is made before the halt is sent, which works only because the
            // client numbers its requests one after the other.
            uint32_t seq = rq.word(relay_rq_sequence);
            p.send(join(peer_reply_bytes(relay_op_go, seq, 0),
                        peer_reply_bytes(relay_op_halt, seq + 1, relay_core_not_responding)));
        } else if (rq.opcode() != relay_op_halt) {
            p.answer_standard(rq);
        }
    });
    // The one-second time-out matters here: the peer never answers the halt itself, so a client
    // that had dropped the held reply would wait a full second, well past the 0.5 s checked below.
    connect(1);
    EXPECT_EQ(relay_req_go(core()), relay_ok);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(relay_req_halt(core()), relay_core_not_responding);
    EXPECT_LT(seconds_since(t0), 0.5); // taken from what was held, not waited for
}

TEST_F(RelayTest, PeerClosingMidReplyIsANetworkFault)
{
    peer.on_request([&](relay_peer &p, const peer_request &rq) {
        if (rq.opcode() != relay_op_get_status) return p.answer_standard(rq);
        std::vector<uint8_t> reply = peer_reply_bytes(rq.opcode(), rq.word(relay_rq_sequence), 0,
                                                      {}, std::vector<uint8_t>(16, 1));
        // The status reply is longer than 30 bytes, so the client is left waiting for the rest
        // when the connection closes. It must report the loss at once as a network fault, not as a
        // time-out.
        p.send({reply.begin(), reply.begin() + 30});
        p.close_current();
    });
    connect();
    uint8_t bytes[16];
    EXPECT_EQ(relay_req_get_status(core(), bytes), relay_network_fault);
    peer.clear_log();
    // The connection stays broken after the fault: the go fails without reaching the peer, as the
    // log cleared just before shows.
    EXPECT_EQ(relay_req_go(core()), relay_network_fault);
    EXPECT_TRUE(peer.requests().empty());
}

TEST_F(RelayTest, SilentPeerTimesOutAndItsLateReplyIsDropped)
{
    std::vector<uint8_t> late;
    peer.on_request([&](relay_peer &p, const peer_request &rq) {
        if (rq.opcode() == relay_op_halt) { // no answer in time
            // The reply is kept with the halt's own sequence number, so by the time it is sent it
            // belongs to an earlier request than the one being waited for.
            late = peer_reply_bytes(rq.opcode(), rq.word(relay_rq_sequence), 0);
            return;
        }
        // The old reply goes out ahead of the right one. The client must pass over it and read on;
        // compare the reply numbered ahead of its request in RepliesToOtherRequestsAreRefused,
        // which ends the call with an error.
        if (rq.opcode() == relay_op_get_state) p.send(late); // the halt's reply, late
        p.answer_standard(rq);
    });
    connect(1);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(relay_req_halt(core()), relay_network_timeout);
    double waited = seconds_since(t0);
    // The lower bound sits a little under the 1 s time-out to allow for timer rounding, and the
    // upper one leaves room for a busy machine.
    EXPECT_GE(waited, 0.9);
    EXPECT_LT(waited, 2.5);
    // Until the command level clears the stall, further requests answer at
    // once without being sent: one silent Relay costs one time-out.
    relay_core_mode mode = 99;
    size_t sent = peer.requests().size();
    t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(relay_req_get_state(core(), &mode), relay_network_timeout);
    EXPECT_LT(seconds_since(t0), 0.1);
    EXPECT_EQ(peer.requests().size(), sent);
    char text[96];
    // Taking the trouble also clears it, so the second call finds none. It does not lift the
    // stall, which needs the separate call below.
    EXPECT_EQ(relay_take_trouble(slot, text, sizeof text), relay_trouble_timeout);
    EXPECT_STREQ(text, "The Relay did not answer within 1 s");
    EXPECT_EQ(relay_take_trouble(slot, text, sizeof text), relay_trouble_none);
    // Without this the next request would again return a time-out at once, and the late reply
    // would never be put to the test.
    relay_clear_stall(slot);
    EXPECT_EQ(relay_req_get_state(core(), &mode), relay_ok);
    EXPECT_EQ(mode, 0u);
}

TEST_F(RelayTest, TheTimeOutBoundsTheWholeTransaction)
{
    struct peer_case {
        const char *name;
        void (*act)(relay_peer &, const peer_request &);
    };
    const peer_case cases[] = {
        {"a reply trickled a byte at a time",
         [](relay_peer &p, const peer_request &rq) {
             std::vector<uint8_t> reply = peer_reply_bytes(rq.opcode(), rq.word(relay_rq_sequence), 0);
             // A send that fails ends the loop, so the peer stops once the client has gone. The
             // same holds for the flood of events below.
             for (size_t i = 0; i < reply.size() && p.send({reply[i]}); i++)
                 std::this_thread::sleep_for(milliseconds(100));
         }},
        {"a flood of events",
         [](relay_peer &p, const peer_request &) {
             // 500 events 10 ms apart last about 5 s. A time-out that began anew with each message
             // or byte would never run out while they keep coming, so the client has to measure
             // from the start of the request.
             for (int i = 0; i < 500 && p.send(peer_event_bytes()); i++)
                 std::this_thread::sleep_for(milliseconds(10));
         }},
    };
    for (const peer_case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own peer and connection, so bytes still being sent by one case cannot
        // turn up in the next.
        relay_peer local;
        local.on_request([&](relay_peer &p, const peer_request &rq) {
            if (rq.opcode() == relay_op_go) return c.act(p, rq);
            p.answer_standard(rq);
        });
        uint32_t s;
        ASSERT_EQ(relay_connect("127.0.0.1", local.port(), 1, &s), relay_ok);
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(relay_req_go({.connection = s, .converter = 0, .core = 0}), relay_network_timeout);
        EXPECT_LT(seconds_since(t0), 2.5); // the peer keeps on for 4 s and more
        relay_disconnect(s);
    }
}

TEST_F(RelayTest, RepliesToOtherRequestsAreRefused)
{
    peer.on_request([&](relay_peer &p, const peer_request &rq) {
        uint32_t seq = rq.word(relay_rq_sequence);
        switch (rq.opcode()) {
        // The opcode is right but the number is seven ahead of the request, which gives
        // relay_invalid_sequence. The halt below has the right number and a step's opcode, which
        // gives relay_cc_fault.
        case relay_op_go: p.send(peer_reply_bytes(relay_op_go, seq + 7, 0)); break;
        case relay_op_halt: p.send(peer_reply_bytes(relay_op_step, seq, 0)); break;
        default: p.answer_standard(rq);
        }
    });
    connect();
    EXPECT_EQ(relay_req_go(core()), relay_invalid_sequence);
    // The halt still gets an answer of its own, so the refused reply to the go has not broken the
    // connection.
    EXPECT_EQ(relay_req_halt(core()), relay_cc_fault);
}

TEST_F(RelayTest, LengthWordsOutOfRangeBreakTheConnection)
{
    // The values lie below and above what the client accepts. The last would be -1 if it were read
    // as a signed number, and must still count as too long.
    for (uint32_t length : {39u, 0u, 65577u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(length);
        relay_peer local;
        local.on_request([&](relay_peer &p, const peer_request &rq) {
            if (rq.opcode() != relay_op_go) return p.answer_standard(rq);
            std::vector<uint8_t> reply = peer_reply_bytes(rq.opcode(), rq.word(relay_rq_sequence), 0);
            // Only the length word is overwritten; the rest is a valid reply, so the refusal can
            // come from nothing else.
            relay_put_be32(reply.data(), length);
            p.send(reply);
        });
        uint32_t s;
        ASSERT_EQ(relay_connect("127.0.0.1", local.port(), 1, &s), relay_ok);
        relay_core_handle h{.connection = s, .converter = 0, .core = 0};
        EXPECT_EQ(relay_req_go(h), relay_network_fault);
        local.clear_log();
        // With a false length there is no telling where the next message starts, so the connection
        // cannot be used again and this request is not even sent.
        EXPECT_EQ(relay_req_go(h), relay_network_fault);
        EXPECT_TRUE(local.requests().empty());
        relay_disconnect(s);
    }
}

TEST_F(RelayTest, ARequestAnsweredWithAnEventOpcodeKeepsItsEvent)
{
    // A request of opcode 28 takes the first message, whatever it is.
    peer.on_request([&](relay_peer &p, const peer_request &rq) {
        if (rq.opcode() != relay_op_event) return p.answer_standard(rq);
        p.send(peer_reply_bytes(relay_op_event, rq.word(relay_rq_sequence), 0));
    });
    connect();
    // The header is built by hand and sent through relay_transact directly, with the words not set
    // here left zero.
    relay_request_header h{};
    h.word[relay_rq_opcode] = relay_op_event;
    h.word[relay_rq_connection] = slot;
    relay_reply r;
    EXPECT_EQ(relay_transact(&h, nullptr, 0, &r), relay_ok);
    // For other requests a message with this opcode would be skipped as an event. Here it must be
    // handed back, or the call would wait until its time-out.
    EXPECT_EQ(r.header.word[relay_rp_opcode], relay_op_event);
}
