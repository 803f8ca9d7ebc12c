// Replies taken apart: results and payloads as each opcode gives them, and
// payloads unlike what the opcode expects, which never report success nor
// pass the caller's storage.
#include <string.h>

#include "relay_fixture.h"

namespace {

// What the peer answers to the next request that is not a hello.
struct canned {
    uint32_t status = 0;
    std::vector<uint32_t> results;
    std::vector<uint8_t> payload;
    // Only the command text cases set this, and there it counts the ending zero: 3 stands for 'o',
    // 'k' and 0.
    uint32_t extra = 0;
};

// Installs a new handler on the peer, so the latest call decides what the following requests get.
// A test can go through many replies on one connection this way.
void answer_with(relay_peer &peer, const canned &c)
{
    // The reply is captured by copy because callers pass a temporary that is gone once this
    // function returns, while the handler runs later, when a request comes in.
    peer.on_request([c](relay_peer &p, const peer_request &rq) {
        // A hello must still get its normal answer, or no connection could be set up while a
        // canned reply is in place.
        if (rq.opcode() == relay_op_hello) return p.answer_standard(rq);
        // The opcode and sequence number are echoed from the request. The client refuses a reply
        // that differs in either, and such a refusal would hide the result that a case is meant to
        // show.
        p.send(peer_reply_bytes(rq.opcode(), rq.word(relay_rq_sequence), c.status, c.results,
                                c.payload, c.extra));
    });
}

std::vector<uint8_t> cat(std::vector<uint8_t> a, const std::vector<uint8_t> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST_F(RelayTest, ResultsAreTakenFromTheirWords)
{
    connect();
    uint32_t a = 0, b = 0;
    answer_with(peer, {.results = {4, 12}});
    EXPECT_EQ(relay_req_get_version(core(), &a, &b), relay_ok);
    EXPECT_EQ(a, 4u);
    EXPECT_EQ(b, 12u);
    // The two values sit in the fourth and fifth result words here, not in the first two as for
    // the version. The zeros ahead of them would show up in a and b if the wrong words were taken.
    answer_with(peer, {.results = {0, 0, 0, 0x11, 0x22}});
    EXPECT_EQ(relay_req_query_two(core(), &a, &b), relay_ok);
    EXPECT_EQ(a, 0x11u);
    EXPECT_EQ(b, 0x22u);
    answer_with(peer, {.results = {0x33, 0x44}});
    EXPECT_EQ(relay_req_query_value(slot, 9, &a, &b), relay_ok);
    EXPECT_EQ(a, 0x33u);
    EXPECT_EQ(b, 0x44u);

    // A chain: a dogwood core and a non-core member with its triple, whose
    // third word travels little-endian.
    answer_with(peer, {.results = {0, 0, 0, 2},
                       .payload = cat(peer_be_words({2, 0, 7, 8}), {0x44, 0x33, 0x22, 0x11})});
    // There is room for four types and one triple. The payload reads as type 2 with nothing after
    // it, then type 0 followed by 7, 8 and the bytes 44 33 22 11, which make 0x11223344 with the
    // lowest byte first.
    uint32_t n = 0, types[4] = {}, triples[3] = {};
    EXPECT_EQ(relay_req_get_chain(slot, 0, &n, 4, types, 1, triples), relay_ok);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(types[0], 2u);
    EXPECT_EQ(types[1], 0u);
    EXPECT_EQ(triples[0], 7u);
    EXPECT_EQ(triples[1], 8u);
    EXPECT_EQ(triples[2], 0x11223344u);
    // The count alone when no place is given for the lists.
    n = 0;
    EXPECT_EQ(relay_req_get_chain(slot, 0, &n, 0, nullptr, 0, nullptr), relay_ok);
    EXPECT_EQ(n, 2u);

    // Two triples make six words, sent big-endian throughout. The last word of the second triple
    // therefore arrives as a plain 6, unlike the third word of a chain's triple above.
    answer_with(peer, {.results = {0, 0, 0, 2}, .payload = peer_be_words({1, 2, 3, 4, 5, 6})});
    uint32_t t[6] = {};
    EXPECT_EQ(relay_req_list_triples(slot, 2, &n, t), relay_ok);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(t[5], 6u);

    // The command text's size is the little-endian extra word.
    answer_with(peer, {.payload = {'o', 'k', 0, 'x'}, .extra = 3});
    char text[8];
    // The filling leaves no stray zero in the buffer, so the comparison below holds only if the
    // call stores the ending zero itself. The 'x' lies beyond the stated size of 3 and must not
    // show up.
    memset(text, '#', sizeof text);
    EXPECT_EQ(relay_req_command_text(core(), "version", text, sizeof text), relay_ok);
    EXPECT_STREQ(text, "ok");

    answer_with(peer, {.payload = {0x5A, 0x01}});
    uint8_t in[2] = {};
    EXPECT_EQ(relay_req_scan_in(core(), 0, 0, 9, in), relay_ok);
    EXPECT_EQ(in[0], 0x5A);
    EXPECT_EQ(in[1], 0x01);
}

TEST_F(RelayTest, PayloadsUnlikeTheOpcodeNeverReportSuccess)
{
    connect();
    struct payload_case {
        const char *name;
        canned reply;
        // A plain function pointer, so the lambdas in the table can capture nothing.
        relay_status (*call)(relay_core_handle);
        relay_status expected;
    };
    // Static storage lets the captureless lambdas name these buffers. They are shared by the
    // cases, which is harmless because only the returned status is checked.
    static uint32_t words[8];
    static uint8_t bytes[32];
    // The expected status tells two kinds of mismatch apart. A payload that contradicts its own
    // count or the request is a fault: a chain count of 3 with two words, or five list words where
    // four were asked for. A consistent reply too big for the caller is an overflow: three types
    // for a list of two. A command text too long for its buffer gives relay_invalid_parameter
    // instead, and a failure status from the peer wins over a payload of the wrong size.
    const payload_case cases[] = {
        {"a short memory read", {.payload = std::vector<uint8_t>(8)},
         [](relay_core_handle h) { return relay_req_read_memory(h, 1, 4, 0, 12, bytes); }, relay_cc_fault},
        {"a long memory read", {.payload = std::vector<uint8_t>(16)},
         [](relay_core_handle h) { return relay_req_read_memory(h, 1, 4, 0, 12, bytes); }, relay_cc_fault},
        {"registers short of the count", {.payload = std::vector<uint8_t>(4)},
         [](relay_core_handle h) { return relay_req_read_registers(h, 0, 2, words); }, relay_cc_fault},
        {"fifteen status bytes", {.payload = std::vector<uint8_t>(15)},
         [](relay_core_handle h) { return relay_req_get_status(h, bytes); }, relay_cc_fault},
        {"seventeen status bytes", {.payload = std::vector<uint8_t>(17)},
         [](relay_core_handle h) { return relay_req_get_status(h, bytes); }, relay_cc_fault},
        {"a chain count beyond its payload", {.results = {0, 0, 0, 3}, .payload = peer_be_words({2, 2})},
         [](relay_core_handle h) { uint32_t n; return relay_req_get_chain(h.connection, 0, &n, 8, words, 2, words); },
         relay_cc_fault},
        {"a non-core member without its triple", {.results = {0, 0, 0, 2}, .payload = peer_be_words({2, 0})},
         [](relay_core_handle h) { uint32_t n; return relay_req_get_chain(h.connection, 0, &n, 8, words, 2, words); },
         relay_cc_fault},
        {"a chain beyond the caller's list", {.results = {0, 0, 0, 3}, .payload = peer_be_words({2, 2, 2})},
         [](relay_core_handle h) { uint32_t n; return relay_req_get_chain(h.connection, 0, &n, 2, words, 0, words); },
         relay_data_overflow},
        {"values beyond the caller's room", {.results = {0, 0, 0, 5}, .payload = peer_be_words({1, 2, 3, 4, 5})},
         [](relay_core_handle h) { uint32_t n; return relay_req_list_values(h.connection, 4, &n, words); },
         relay_data_overflow},
        {"a value count beyond its payload", {.results = {0, 0, 0, 3}, .payload = peer_be_words({1, 2})},
         [](relay_core_handle h) { uint32_t n; return relay_req_list_values(h.connection, 4, &n, words); },
         relay_cc_fault},
        {"more list words than asked for", {.results = {0, 0, 0, 5}, .payload = peer_be_words({1, 2, 3, 4, 5})},
         [](relay_core_handle h) { uint32_t n; return relay_req_read_list(h, 4, &n, words); }, relay_cc_fault},
        {"a command text longer than its payload", {.payload = {'a', 0}, .extra = 10},
         [](relay_core_handle h) { char t[16]; return relay_req_command_text(h, "x", t, sizeof t); }, relay_cc_fault},
        {"a command text longer than the buffer", {.payload = {'a', 'b', 0}, .extra = 3},
         [](relay_core_handle h) { char t[2]; return relay_req_command_text(h, "x", t, sizeof t); },
         relay_invalid_parameter},
        {"a payload on a state reply", {.results = {0, 0, 0}, .payload = {0, 0, 0, 0}},
         [](relay_core_handle h) { relay_core_mode m; return relay_req_get_state(h, &m); }, relay_cc_fault},
        {"a payload on a go", {.payload = {1}},
         [](relay_core_handle h) { return relay_req_go(h); }, relay_cc_fault},
        {"a failure with a payload", {.status = relay_core_not_responding, .payload = std::vector<uint8_t>(3)},
         [](relay_core_handle h) { return relay_req_read_memory(h, 1, 4, 0, 12, bytes); },
         relay_core_not_responding},
    };
    // The cases share one connection. A faulty payload must leave it usable, since otherwise the
    // later cases would end in a network fault instead of their own status.
    for (const payload_case &c : cases) {
        answer_with(peer, c.reply);
        EXPECT_EQ(c.call(core()), c.expected) << c.name;
    }
}
