// Seeded mutation of replies: a valid reply (sometimes behind an event) is
// damaged, sent, and the connection closed.  The client must never crash
// or write past the caller's storage, and must answer success exactly when
// an independent reading of the damaged bytes finds a whole, matching,
// well-formed reply, with the outputs that reply carries.
#include <string.h>

#include <mutex>

#include "fuzz_mutate.h"
#include "relay_fixture.h"

namespace {

// Checks the client's reply parsing against a second, simpler parser. Each row of kinds holds a
// valid reply, the client call that asks for it, and the rules for judging the result. For each
// case the peer's handler builds that reply, damages it, sends it and closes, while the test's
// thread makes the call. first_reply then reads the same damaged bytes, and its verdict must agree
// with the client's status. The two threads share the current row, the seed, the bytes sent and
// the sequence number, all under one mutex.
struct outputs {
    uint32_t words[8];
    uint8_t bytes[16];
    uint32_t n;
    char text[16];
};

// The first message that is not an event, as the protocol reads it.
struct parsed {
    // Stays false when the bytes end, or a length is out of range, before a complete message other
    // than an event.
    bool whole = false;
    relay_reply_header h{};
    std::vector<uint8_t> payload;
};

parsed first_reply(const std::vector<uint8_t> &b)
{
    parsed p;
    size_t at = 0;
    for (;;) {
        if (at + 4 > b.size()) return p;
        uint32_t len = relay_get_be32(&b[at]);
        // A message is 40 header bytes and at most 65536 of payload, so 65576 is the largest
        // length. Passing this test also guarantees that the ten header words read below lie
        // inside b, and that skipping an event moves on by at least 40, so the loop ends.
        if (len < 40 || len > 65576 || at + len > b.size()) return p;
        if (relay_get_be32(&b[at + 4]) == 28) {
            at += len;
            continue;
        }
        p.whole = true;
        // Word 8 is the one little-endian word of the header.
        for (int i = 0; i < 10; i++)
            p.h.word[i] = i == 8 ? relay_get_le32(&b[at + 4 * i]) : relay_get_be32(&b[at + 4 * i]);
        // Takes only this message's payload; bytes behind it are ignored.
        p.payload.assign(b.begin() + long(at) + 40, b.begin() + long(at + len));
        return p;
    }
}

uint32_t be(const std::vector<uint8_t> &p, size_t i)
{
    // Does not check the range: callers must know that the payload holds word i.
    return relay_get_be32(&p[4 * i]);
}

struct mutation_kind {
    const char *name;
    uint32_t opcode;
    // Index 0 goes to header word 3, so {0, 0, 1} puts the state in word 5 and {0, 0, 0, n} puts a
    // count in word 6.
    std::vector<uint32_t> results; // of the valid reply
    std::vector<uint8_t> payload;
    // Goes to header word 8. The command text reply uses it as the text's length, 6 for "ready"
    // and its terminating zero.
    uint32_t extra;
    relay_status (*call)(relay_core_handle, outputs &);
    // Whether the reply's payload is what the request expects, and then
    // whether the outputs are the reply's.
    bool (*acceptable)(const parsed &);
    // Called only after acceptable has returned true, which is what keeps its reads inside the
    // payload.
    bool (*matches)(const parsed &, const outputs &);
};

std::vector<uint8_t> bytes_of(std::initializer_list<uint8_t> b)
{
    return b;
}

const mutation_kind kinds[] = {
    {"state", relay_op_get_state, {0, 0, 1}, {}, 0,
     [](relay_core_handle h, outputs &o) { return relay_req_get_state(h, &o.n); },
     [](const parsed &p) { return p.payload.empty(); },
     [](const parsed &p, const outputs &o) { return o.n == p.h.word[5]; }},
    {"version", relay_op_get_version, {4, 3}, {}, 0,
     [](relay_core_handle h, outputs &o) { return relay_req_get_version(h, &o.words[0], &o.words[1]); },
     [](const parsed &p) { return p.payload.empty(); },
     [](const parsed &p, const outputs &o) { return o.words[0] == p.h.word[3] && o.words[1] == p.h.word[4]; }},
    {"registers", relay_op_read_registers, {}, peer_be_words({0x111, 0x222, 0x333}), 0,
     [](relay_core_handle h, outputs &o) { return relay_req_read_registers(h, 61, 3, o.words); },
     [](const parsed &p) { return p.payload.size() == 12; },
     [](const parsed &p, const outputs &o) {
         return o.words[0] == be(p.payload, 0) && o.words[1] == be(p.payload, 1) && o.words[2] == be(p.payload, 2);
     }},
    {"memory", relay_op_read_memory, {}, peer_be_words({0x00123456, 0x00ABCDEF, 0x00000001}), 0,
     [](relay_core_handle h, outputs &o) { return relay_req_read_memory(h, 0, 4, 0x40, 12, o.bytes); },
     [](const parsed &p) { return p.payload.size() == 12; },
     [](const parsed &p, const outputs &o) { return memcmp(o.bytes, p.payload.data(), 12) == 0; }},
    {"status", relay_op_get_status, {}, std::vector<uint8_t>(16, 0x01), 0,
     [](relay_core_handle h, outputs &o) { return relay_req_get_status(h, o.bytes); },
     [](const parsed &p) { return p.payload.size() == 16; },
     [](const parsed &p, const outputs &o) { return memcmp(o.bytes, p.payload.data(), 16) == 0; }},
    {"chain", relay_op_get_chain, {0, 0, 0, 3},
     [] { auto b = peer_be_words({2, 0, 1, 5, 6}); b.insert(b.end(), {1, 0, 0, 0}); return b; }(), 0,
     [](relay_core_handle h, outputs &o) {
         // Offers room for four types in words 0 to 3 and for one triple from word 4 on;
         // acceptable has to apply the same two limits.
         return relay_req_get_chain(h.connection, 0, &o.n, 4, o.words, 1, o.words + 4);
     },
     [](const parsed &p) {
         uint64_t n = p.h.word[6];
         // Comes before the loop, since a damaged count could otherwise send be() past the end of
         // the payload.
         if (n * 4 > p.payload.size() || n > 4) return false;
         uint64_t zeros = 0;
         for (size_t i = 0; i < n; i++)
             zeros += be(p.payload, i) == 0;
         // Each member of type 0 adds a 12-byte triple after the types, and the caller has room
         // for one. The valid reply {2, 0, 1} has one zero: 3 * 4 + 12 = 24 bytes, which are the
         // five big-endian words and the four bytes added to them.
         return zeros <= 1 && p.payload.size() == n * 4 + zeros * 12;
     },
     [](const parsed &p, const outputs &o) {
         if (o.n != p.h.word[6]) return false;
         for (size_t i = 0; i < o.n; i++)
             if (o.words[i] != be(p.payload, i)) return false;
         return true;
     }},
    {"values", relay_op_list_values, {0, 0, 0, 2}, peer_be_words({9, 10}), 0,
     [](relay_core_handle h, outputs &o) { return relay_req_list_values(h.connection, 4, &o.n, o.words); },
     [](const parsed &p) { return p.h.word[6] <= 4 && p.payload.size() == 4ull * p.h.word[6]; },
     [](const parsed &p, const outputs &o) {
         if (o.n != p.h.word[6]) return false;
         for (size_t i = 0; i < o.n; i++)
             if (o.words[i] != be(p.payload, i)) return false;
         return true;
     }},
    {"list", relay_op_read_list, {0, 0, 0, 4}, peer_be_words({1, 2, 3, 4}), 0,
     [](relay_core_handle h, outputs &o) { return relay_req_read_list(h, 4, &o.n, o.words); },
     [](const parsed &p) { return p.h.word[6] <= 4 && p.payload.size() == 4ull * p.h.word[6]; },
     [](const parsed &p, const outputs &o) { return o.n == p.h.word[6]; }},
    {"command text", relay_op_command_text, {}, bytes_of({'r', 'e', 'a', 'd', 'y', 0}), 6,
     [](relay_core_handle h, outputs &o) { return relay_req_command_text(h, "status", o.text, sizeof o.text); },
     [](const parsed &p) { return p.h.word[8] <= p.payload.size() && p.h.word[8] <= 16; },
     [](const parsed &p, const outputs &o) { return memcmp(o.text, p.payload.data(), p.h.word[8]) == 0; }},
    {"scan", relay_op_scan_in, {}, bytes_of({0xDE, 0xAD, 0x0F}), 0,
     [](relay_core_handle h, outputs &o) { return relay_req_scan_in(h, 0, 0, 20, o.bytes); },
     [](const parsed &p) { return p.payload.size() == 3; },
     [](const parsed &p, const outputs &o) { return memcmp(o.bytes, p.payload.data(), 3) == 0; }},
};

} // namespace

TEST_F(RelayTest, MutatedRepliesAnswerSuccessOnlyWhenWellFormed)
{
    const uint64_t seed = fuzz_seed(0x91);
    const int iterations = fuzz_iterations(1500);
    std::mutex m;
    const mutation_kind *kind = nullptr;
    uint64_t case_seed = 0;
    std::vector<uint8_t> sent;
    uint32_t sequence = 0;
    peer.on_request([&](relay_peer &p, const peer_request &rq) {
        // Hello is answered undamaged, so that each case gets past connecting and the damage meets
        // the request under test.
        if (rq.opcode() == relay_op_hello) return p.answer_standard(rq);
        std::lock_guard<std::mutex> lock(m);
        // Seeded from the case alone, so the damage does not depend on the cases that ran before.
        fuzz_rng rng(case_seed);
        std::vector<uint8_t> valid = peer_reply_bytes(kind->opcode, rq.word(relay_rq_sequence), 0,
                                                      kind->results, kind->payload, kind->extra);
        // Sometimes an event goes first, which the client has to skip to find its reply. The
        // mutation below then covers both messages.
        if (rng.below(3) == 0) {
            std::vector<uint8_t> ev = peer_event_bytes(peer_be_words({3}));
            valid.insert(valid.begin(), ev.begin(), ev.end());
        }
        sent = fuzz_mutate(valid, rng);
        // Offers values at the edges of the framing: the event opcode 28, the smallest length 40,
        // the largest 65576 and one above it.
        if (rng.below(4) == 0) fuzz_mutate_records(sent, rng, 0, 4, {0, 28, 40, kind->opcode, 65576, 65577});
        sequence = rq.word(relay_rq_sequence);
        p.send(sent);
        // Without the close, a client that was promised more bytes by a damaged length would wait
        // for its timeout instead of seeing the stream end.
        p.close_current();
    });
    int successes = 0;
    for (int i = 0; i < iterations; i++) {
        {
            // Held only while the case is set up. The handler needs the same mutex, so keeping it
            // during the call below would block the reply.
            std::lock_guard<std::mutex> lock(m);
            // Takes the ten kinds in turn: case 12 uses index 2, the registers.
            kind = &kinds[size_t(i) % (sizeof kinds / sizeof kinds[0])];
            case_seed = seed * 1000003u + uint64_t(i);
        }
        SCOPED_TRACE(testing::Message() << kind->name << " case " << i << " seed " << seed);
        // A new connection for each case, because the handler closed the last one.
        connect(2);
        outputs out;
        // Clears the outputs so that values left from an earlier case cannot pass for this
        // reply's.
        memset(&out, 0, sizeof out);
        relay_status st = kind->call(core(), out);
        relay_disconnect(slot);
        // The handler holds the mutex until it has sent and closed, so this also waits for it to
        // finish before sent and sequence are read.
        std::lock_guard<std::mutex> lock(m);
        parsed p = first_reply(sent);
        bool good = p.whole && p.h.word[relay_rp_sequence] == sequence &&
                    p.h.word[relay_rp_opcode] == kind->opcode && p.h.word[relay_rp_status] == 0 &&
                    kind->acceptable(p);
        // Checks both directions: success on a malformed reply fails the test, and so does an
        // error on a reply that is well formed.
        ASSERT_EQ(st == relay_ok, good) << "status " << st;
        if (good) {
            successes++;
            EXPECT_TRUE(kind->matches(p, out));
        }
    }
    EXPECT_GT(successes, 0); // the mutations leave some replies intact
}
