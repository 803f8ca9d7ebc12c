// The Relay wire protocol: the request and reply headers, the opcodes, and
// the framing of the byte stream into messages.  The client and a Relay
// server share this file.
//
// A message is a header and an optional payload.  Header words are 32-bit
// big-endian; word 0 is the length of the whole message in bytes, and
// nothing else delimits messages on the stream.
//
//   request: 48 bytes + payload            reply: 40 bytes + payload
//    0 length                               0 length
//    1 opcode                               1 opcode answered (28: event)
//    2 connection (slot index)              2 status (relay_status)
//    3 converter, or an argument            3-7 results
//    4 core                                 8 extra: stored little-endian,
//    5-10 arguments                           passed on without conversion
//   11 sequence                             9 sequence of the request answered
//
// Words 2-4 of a request on a core are its handle {connection, converter,
// core}.  Argument words a request does not use are 0.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "hwtarget/relay_codes.h"

constexpr uint32_t relay_request_words = 12;
constexpr uint32_t relay_request_header_bytes = 48;
constexpr uint32_t relay_reply_words = 10;
constexpr uint32_t relay_reply_header_bytes = 40;
constexpr uint32_t relay_max_payload = 65536;
constexpr uint32_t relay_max_request = relay_request_header_bytes + relay_max_payload;
constexpr uint32_t relay_max_reply = relay_reply_header_bytes + relay_max_payload;
constexpr uint16_t relay_default_port = 41475;
// The protocol version the client announces, and the least server version
// it accepts.
constexpr uint32_t relay_client_major = 4;
constexpr uint32_t relay_client_minor = 3;
constexpr uint32_t relay_min_server_major = 4;
// Register, list and value requests move at most this many words.
constexpr uint32_t relay_max_words = relay_max_payload / 4;

// The command converter's own memories and Emport sequence.  Its three
// memories of 64K words (0 p, 1 x, 2 y) are reached by the memory
// requests (13-15) with the space word relay_cc_space + memory and 4 bytes
// a word (24-bit words, big-endian) on reads, writes and fills.  Opcode 38
// starts the sequence at the entry YPTR names, 39 waits until it stops
// (status 0: it reached an end entry, reply word 3 the YPTR it stopped at;
// 18: still running; 6: an entry of a kind the converter does not run) and
// 41 stops it.  A Relay without converter support answers 1.
constexpr uint32_t relay_cc_space = 16;
constexpr uint32_t relay_cc_words = 0x10000;

enum relay_opcode : uint32_t {
    relay_op_text = 0,
    relay_op_set_word = 1,
    relay_op_query_pair = 2,
    relay_op_query_value = 3,
    relay_op_list_triples = 4,
    relay_op_set_chain = 5,
    relay_op_set_clock = 6,
    relay_op_get_version = 7,
    relay_op_put_word = 8,
    relay_op_get_state = 9,
    relay_op_reset_debug = 10,
    relay_op_reset_run = 11,
    relay_op_read_memory = 13,
    relay_op_write_memory = 14,
    relay_op_fill_memory = 15,
    relay_op_read_registers = 16,
    relay_op_write_registers = 17,
    relay_op_go = 18,
    relay_op_go_multi = 19,
    relay_op_halt = 20,
    relay_op_step = 22,
    relay_op_read_list = 24,
    relay_op_write_list = 25,
    relay_op_query_two = 26,
    relay_op_set_27 = 27,
    relay_op_event = 28,
    relay_op_set_29 = 29,
    relay_op_scan_out = 30,
    relay_op_scan_in = 31,
    relay_op_scan_io = 32,
    relay_op_tap_move = 33,
    relay_op_get_chain = 34,
    relay_op_notify = 35,
    relay_op_get_status = 36,
    relay_op_hello = 37,
    relay_op_cc_execute = 38,
    relay_op_cc_wait = 39,
    relay_op_read_values = 40,
    relay_op_cc_stop = 41,
    relay_op_command_text = 43,
    relay_op_list_values = 44,
    relay_opcode_count = 45,
};

// What words 2-4 of a request name.
enum relay_scope : uint8_t {
    relay_scope_none,       // no opcode, or one the protocol leaves unused
    relay_scope_client,     // opcodes 0 and 1: no connection word of their own
    relay_scope_connection, // word 2 a connection, word 3 an argument
    relay_scope_core,       // words 2-4 a core handle
    relay_scope_server,     // opcode 28: sent by the server on its own
};

struct relay_opcode_row {
    relay_opcode opcode;
    const char *name; // nullptr: no request has this opcode
    relay_scope scope;
};
extern const relay_opcode_row relay_opcodes[relay_opcode_count];
const char *relay_opcode_name(uint32_t opcode); // "?" for unknown opcodes

struct relay_core_handle {
    uint32_t connection;
    uint32_t converter;
    uint32_t core;
};

// Header words in host order, indexed as drawn above.
struct relay_request_header {
    uint32_t word[relay_request_words];
};
struct relay_reply_header {
    uint32_t word[relay_reply_words];
};

enum : uint32_t {
    relay_rq_length = 0,
    relay_rq_opcode = 1,
    relay_rq_connection = 2,
    relay_rq_converter = 3,
    relay_rq_core = 4,
    relay_rq_sequence = 11,
};
enum : uint32_t {
    relay_rp_length = 0,
    relay_rp_opcode = 1,
    relay_rp_status = 2,
    relay_rp_extra = 8,
    relay_rp_sequence = 9,
};

inline uint32_t relay_get_be32(const uint8_t *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline void relay_put_be32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
inline uint32_t relay_get_le32(const uint8_t *p)
{
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}
inline void relay_put_le32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Headers to and from their bytes.  Reply word 8 is stored little-endian,
// as the Relay's platform keeps it; every other word big-endian.
void relay_encode_request(const relay_request_header &h, uint8_t *bytes);
void relay_decode_request(const uint8_t *bytes, relay_request_header *h);
void relay_encode_reply(const relay_reply_header &h, uint8_t *bytes);
void relay_decode_reply(const uint8_t *bytes, relay_reply_header *h);

// Byte store of one end of a connection: what has been read and not yet
// taken as a message.  A message is taken in place and stays valid until
// the next relay_inbox_next or relay_inbox_space; the bytes that followed
// it in the same read are held for the next message.  The store starts
// small and grows as the messages need, up to room for two messages of the
// largest size, so that an idle connection holds a few kilobytes only.
struct relay_inbox {
    uint8_t *bytes = nullptr;
    size_t capacity = 0; // bytes allocated
    size_t limit = 0;    // the most it grows to
    size_t have = 0;     // bytes read
    size_t taken = 0;    // bytes of the message last taken
};

// The least and greatest length word a message to this end may carry:
// replies 40..65576 at a client, requests 48..65584 at a server.
struct relay_frame_limits {
    uint32_t min_length;
    uint32_t max_length;
};
constexpr relay_frame_limits relay_reply_limits = {relay_reply_header_bytes, relay_max_reply};
constexpr relay_frame_limits relay_request_limits = {relay_request_header_bytes,
                                                     relay_max_request};

bool relay_inbox_open(relay_inbox *in, relay_frame_limits limits); // false: out of memory
void relay_inbox_close(relay_inbox *in);
void relay_inbox_clear(relay_inbox *in);

enum relay_frame_state : uint8_t {
    relay_frame_partial,  // more bytes are needed
    relay_frame_complete, // *message and *length give the message
    relay_frame_bad,      // the length word is out of limits: the stream is lost
};
// Drops the message taken last, then looks for the next whole message in
// the held bytes.
relay_frame_state relay_inbox_next(relay_inbox *in, relay_frame_limits limits,
                                   const uint8_t **message, uint32_t *length);
// Puts the message taken last back: the next relay_inbox_next takes it
// again.
void relay_inbox_unget(relay_inbox *in);
// Where the next read may put its bytes, and how many (the store grows
// first when little room is left; 0 only at its limit or when growing
// failed).
uint8_t *relay_inbox_space(relay_inbox *in, size_t *room);
void relay_inbox_added(relay_inbox *in, size_t count);
// Bytes held beyond the message taken last: after relay_inbox_next answered
// relay_frame_partial, the start of a message that has not come whole.
size_t relay_inbox_held(const relay_inbox *in);
