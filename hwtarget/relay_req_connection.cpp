// Request functions of the Relay client on a whole connection: texts and
// words without a connection of their own, queries, chains, resets, the
// multi-core go and the hello.
#include "hwtarget/relay_req_build.h"

// Turns calls on a whole connection into requests and checks what comes back. The functions test
// their arguments before sending, fill the numbered header words and hand over to relay_run_plain,
// relay_run_pair or relay_transact, depending on what the reply carries. List replies are measured
// against their own count before being copied out. Payloads that need converting are built in
// relay_scratch, one buffer shared with the core requests, so a second request must not start
// while one is being built or sent.
uint8_t relay_scratch[relay_max_payload];

// Shared by the list requests here and by relay_req_read_list. The outputs are written after all
// checks have passed, so on an error *count and values keep their old contents.
relay_status relay_take_counted(relay_status st, const relay_reply &r, uint32_t words_each,
                                uint32_t capacity, uint32_t *count, uint32_t *values)
{
    if (st != relay_ok) return st;
    uint32_t n = r.header.word[6];
    // The product is formed in 64 bits so that a huge count in the reply cannot wrap round to a
    // matching size. Five triples must come with 5 * 3 * 4 = 60 bytes.
    if (r.payload_length != uint64_t(n) * words_each * 4) return relay_cc_fault;
    // Tested after the size, so relay_data_overflow means a well-formed list that is too long for
    // the caller, while a malformed one reads as relay_cc_fault.
    if (n > capacity) return relay_data_overflow;
    *count = n;
    if (values) relay_be_to_words(r.payload, n * words_each, values);
    return relay_ok;
}

relay_status relay_req_text(uint32_t connection, const char *text)
{
    if (relay_check_handle(connection) != relay_ok) return relay_invalid_handle;
    if (!text) return relay_invalid_parameter;
    size_t length = strlen(text);
    // The length excludes the terminating zero, which is not sent; the payload length alone marks
    // the end of the text.
    if (length > relay_max_payload) return relay_data_overflow;
    relay_request_header h = relay_connection_request(relay_op_text, connection);
    return relay_run_plain(h, reinterpret_cast<const uint8_t *>(text), uint32_t(length));
}

relay_status relay_req_set_word(uint32_t connection, uint32_t value)
{
    if (relay_check_handle(connection) != relay_ok) return relay_invalid_handle;
    relay_request_header h = relay_connection_request(relay_op_set_word, connection);
    // The value travels in word 10 here, whereas connection_value puts its value in word 3.
    h.word[10] = value;
    return relay_run_plain(h, nullptr, 0);
}

namespace {

relay_status connection_value(relay_opcode opcode, uint32_t connection, uint32_t value)
{
    if (relay_check_handle(connection) != relay_ok) return relay_invalid_handle;
    relay_request_header h = relay_connection_request(opcode, connection);
    h.word[3] = value;
    return relay_run_plain(h, nullptr, 0);
}

// Fetches a list of count entries, each words_each words long. The capacity is counted in entries,
// so for triples the caller's array needs 3 * capacity words.
relay_status connection_list(relay_opcode opcode, uint32_t connection, uint32_t words_each,
                             uint32_t capacity, uint32_t *count, uint32_t *values)
{
    if (relay_check_handle(connection) != relay_ok) return relay_invalid_handle;
    // A null values is accepted with capacity 0 alone; a reply that lists anything then ends in
    // relay_data_overflow without giving the count.
    if (!count || (capacity && !values)) return relay_invalid_parameter;
    relay_request_header h = relay_connection_request(opcode, connection);
    // The connection is sent twice, in its usual header word and again as the argument in word 3.
    h.word[3] = connection;
    relay_reply r;
    relay_status st = relay_transact(&h, nullptr, 0, &r);
    return relay_take_counted(st, r, words_each, capacity, count, values);
}

} // namespace

// Results come from reply words 3 and 4; either pointer may be null if that result is not wanted.
relay_status relay_req_query_pair(uint32_t connection, uint32_t *first, uint32_t *second)
{
    if (relay_check_handle(connection) != relay_ok) return relay_invalid_handle;
    relay_request_header h = relay_connection_request(relay_op_query_pair, connection);
    return relay_run_pair(h, nullptr, 0, 3, first, second);
}

relay_status relay_req_query_value(uint32_t connection, uint32_t value, uint32_t *first,
                                   uint32_t *second)
{
    if (relay_check_handle(connection) != relay_ok) return relay_invalid_handle;
    relay_request_header h = relay_connection_request(relay_op_query_value, connection);
    h.word[3] = value;
    return relay_run_pair(h, nullptr, 0, 3, first, second);
}

// Sends the client's major and minor numbers as eight big-endian bytes and returns the pair from
// the reply. Nothing is compared here, so judging whether the two sides match is left to the
// caller.
relay_status relay_req_hello(uint32_t connection, uint32_t *major, uint32_t *minor)
{
    if (relay_check_handle(connection) != relay_ok) return relay_invalid_handle;
    relay_request_header h = relay_connection_request(relay_op_hello, connection);
    uint8_t version[8];
    relay_put_be32(version, relay_client_major);
    relay_put_be32(version + 4, relay_client_minor);
    return relay_run_pair(h, version, 8, 3, major, minor);
}

relay_status relay_req_list_triples(uint32_t connection, uint32_t capacity, uint32_t *count,
                                    uint32_t *triples)
{
    return connection_list(relay_op_list_triples, connection, 3, capacity, count, triples);
}

relay_status relay_req_list_values(uint32_t connection, uint32_t capacity, uint32_t *count,
                                   uint32_t *values)
{
    return connection_list(relay_op_list_values, connection, 1, capacity, count, values);
}

relay_status relay_req_reset_debug(uint32_t connection, uint32_t argument)
{
    return connection_value(relay_op_reset_debug, connection, argument);
}

relay_status relay_req_reset_run(uint32_t connection, uint32_t argument)
{
    return connection_value(relay_op_reset_run, connection, argument);
}

relay_status relay_req_set_27(uint32_t connection, uint32_t value)
{
    return connection_value(relay_op_set_27, connection, value);
}

relay_status relay_req_set_29(uint32_t connection, uint32_t value)
{
    return connection_value(relay_op_set_29, connection, value);
}

relay_status relay_req_go_multi(uint32_t count, const relay_core_handle *handles)
{
    if (count == 0 || !handles) return relay_invalid_parameter;
    // Widened before multiplying: 357913942 * 12 would wrap to 8 in 32 bits and pass the test, and
    // the loop below would then run far past relay_scratch.
    if (uint64_t(count) * 12 > relay_max_payload) return relay_data_overflow;
    for (uint32_t i = 0; i < count; i++)
        if (relay_check_handle(handles[i].connection) != relay_ok) return relay_invalid_handle;
    // The header names the first handle's connection; the other connections appear in the payload
    // alone.
    relay_request_header h = relay_connection_request(relay_op_go_multi, handles[0].connection);
    h.word[8] = count;
    for (uint32_t i = 0; i < count; i++) {
        // Each handle takes 12 bytes, so handle 1 has its connection at byte 12, converter at 16
        // and core at 20.
        relay_put_be32(relay_scratch + 12 * i, handles[i].connection);
        relay_put_be32(relay_scratch + 12 * i + 4, handles[i].converter);
        relay_put_be32(relay_scratch + 12 * i + 8, handles[i].core);
    }
    return relay_run_plain(h, relay_scratch, count * 12);
}

// Chain lists: core-type words, then a triple for each 0 among them whose
// first two words are big-endian and whose third travels as its sender
// stores it (little-endian here).
relay_status relay_req_set_chain(uint32_t connection, uint32_t converter, uint32_t count,
                                 const uint32_t *types, const uint32_t *triples)
{
    if (relay_check_handle(connection) != relay_ok) return relay_invalid_handle;
    if (count > 0 && !types) return relay_invalid_parameter;
    if (uint64_t(count) * 4 > relay_max_payload) return relay_data_overflow;
    uint32_t zeros = 0;
    for (uint32_t i = 0; i < count; i++)
        zeros += types[i] == 0;
    // Cannot wrap, since the test above limits count: even if all types are 0 the sum is 16 *
    // count, at most four times relay_max_payload. Types 1, 0, 0 give 12 + 24 = 36 bytes.
    uint32_t length = count * 4 + zeros * 12;
    if (length > relay_max_payload) return relay_data_overflow;
    if (zeros && !triples) return relay_invalid_parameter;
    relay_words_to_be(types, count, relay_scratch);
    for (uint32_t i = 0; i < zeros; i++) {
        uint8_t *at = relay_scratch + count * 4 + 12 * i;
        relay_put_be32(at, triples[3 * i]);
        relay_put_be32(at + 4, triples[3 * i + 1]);
        relay_put_le32(at + 8, triples[3 * i + 2]);
    }
    relay_request_header h = relay_connection_request(relay_op_set_chain, connection);
    h.word[3] = converter;
    h.word[8] = count;
    return relay_run_plain(h, relay_scratch, length);
}

// Reads a chain in the layout relay_req_set_chain sends. The number of triples is not in the reply
// header; it follows from counting the zeros among the types.
relay_status relay_req_get_chain(uint32_t connection, uint32_t converter, uint32_t *count,
                                 uint32_t type_capacity, uint32_t *types,
                                 uint32_t triple_capacity, uint32_t *triples)
{
    if (relay_check_handle(connection) != relay_ok) return relay_invalid_handle;
    if (!count) return relay_invalid_parameter;
    relay_request_header h = relay_connection_request(relay_op_get_chain, connection);
    h.word[3] = converter;
    relay_reply r;
    relay_status st = relay_transact(&h, nullptr, 0, &r);
    if (st != relay_ok) return st;
    uint32_t n = r.header.word[6];
    // Must come before the zeros are counted, because that loop reads n words from the payload.
    if (uint64_t(n) * 4 > r.payload_length) return relay_cc_fault;
    uint32_t zeros = 0;
    for (uint32_t i = 0; i < n; i++)
        zeros += relay_get_be32(r.payload + 4 * i) == 0;
    if (r.payload_length != uint64_t(n) * 4 + uint64_t(zeros) * 12) return relay_cc_fault;
    *count = n;
    // *count is already set, so a caller whose type array is too small learns the size to retry
    // with. Passing null for both arrays asks for the count alone.
    if ((types && n > type_capacity) || (triples && zeros > triple_capacity))
        return relay_data_overflow;
    if (types) relay_be_to_words(r.payload, n, types);
    if (triples)
        for (uint32_t i = 0; i < zeros; i++) {
            // Triples start right after the n type words: with n = 3 the second one is at byte 12
            // + 12 = 24.
            const uint8_t *at = r.payload + 4 * n + 12 * i;
            triples[3 * i] = relay_get_be32(at);
            triples[3 * i + 1] = relay_get_be32(at + 4);
            triples[3 * i + 2] = relay_get_le32(at + 8);
        }
    return relay_ok;
}

// The largest n that fits is 4096 (65536 bytes); 4097 gives 65552 and is refused. A fit answers
// the number 1, so treat the result as a flag and not as a status for relay_error_text, where 1
// reads "Unimplemented".
relay_status relay_list_fits16(uint32_t n)
{
    return uint64_t(n) * 16 < 65552 ? relay_status(1) : relay_status(relay_data_overflow);
}

// Same answer convention as relay_list_fits16. The largest n that fits is 5461 (65532 bytes), as
// 5462 gives 65544.
relay_status relay_list_fits12(uint32_t n)
{
    return uint64_t(n) * 12 < 65540 ? relay_status(1) : relay_status(relay_data_overflow);
}
