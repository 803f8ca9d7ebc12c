// Helpers of the request functions: request headers, payload conversion
// and the checks of a reply's payload.
#pragma once

#include <string.h>

#include "hwtarget/relay_client.h"

inline relay_request_header relay_connection_request(relay_opcode opcode, uint32_t connection)
{
    relay_request_header h{};
    h.word[relay_rq_opcode] = opcode;
    h.word[relay_rq_connection] = connection;
    return h;
}

inline relay_request_header relay_core_request(relay_opcode opcode, relay_core_handle core)
{
    relay_request_header h{};
    h.word[relay_rq_opcode] = opcode;
    h.word[relay_rq_connection] = core.connection;
    h.word[relay_rq_converter] = core.converter;
    h.word[relay_rq_core] = core.core;
    return h;
}

// Payload bytes built before sending (one request at a time).
extern uint8_t relay_scratch[relay_max_payload];

inline void relay_words_to_be(const uint32_t *words, uint32_t count, uint8_t *bytes)
{
    for (uint32_t i = 0; i < count; i++)
        relay_put_be32(bytes + 4 * i, words[i]);
}

inline void relay_be_to_words(const uint8_t *bytes, uint32_t count, uint32_t *words)
{
    for (uint32_t i = 0; i < count; i++)
        words[i] = relay_get_be32(bytes + 4 * i);
}

// A successful reply must carry exactly `bytes` bytes of payload; any
// other size answers relay_cc_fault.
inline relay_status relay_expect_payload(relay_status st, const relay_reply &r, uint64_t bytes)
{
    if (st != relay_ok) return st;
    return r.payload_length == bytes ? relay_ok : relay_cc_fault;
}

// A request whose reply carries the status alone.
inline relay_status relay_run_plain(relay_request_header &h, const uint8_t *payload,
                                    uint32_t length)
{
    relay_reply r;
    return relay_expect_payload(relay_transact(&h, payload, length, &r), r, 0);
}

// A request whose reply brings two results, in words `at` and `at` + 1.
inline relay_status relay_run_pair(relay_request_header &h, const uint8_t *payload,
                                   uint32_t length, uint32_t at, uint32_t *first,
                                   uint32_t *second)
{
    relay_reply r;
    relay_status st = relay_expect_payload(relay_transact(&h, payload, length, &r), r, 0);
    if (st != relay_ok) return st;
    if (first) *first = r.header.word[at];
    if (second) *second = r.header.word[at + 1];
    return relay_ok;
}

// A reply listing `count` (word 6) words of `words_each` words: the count
// must fit `capacity` and the payload hold exactly the list.
relay_status relay_take_counted(relay_status st, const relay_reply &r, uint32_t words_each,
                                uint32_t capacity, uint32_t *count, uint32_t *values);
