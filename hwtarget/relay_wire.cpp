// The Relay wire protocol: the opcode table, header byte order and the
// framing of a byte stream into messages.
#include "hwtarget/relay_wire.h"

#include <stdlib.h>
#include <string.h>

// Defines the bytes that travel between client and relay and cuts a received stream into messages.
// Headers are converted word by word, and the opcode table gives each number its name and scope.
// For receiving, a caller opens an inbox, asks relay_inbox_space where to read, reports the bytes
// with relay_inbox_added, then calls relay_inbox_next until it answers partial. A message is
// handed out in place and removed by the following call to relay_inbox_next or relay_inbox_space,
// so its pointer must not be kept beyond that.
#define OP(code, text, sc) {.opcode = relay_opcode(code), .name = text, .scope = relay_scope_##sc}

// clang-format off
constexpr relay_opcode_row relay_opcodes[relay_opcode_count] = {
    //  opcode name                        words 2-4 name
    OP( 0, "relay_op_text",                client),
    OP( 1, "relay_op_set_word",            client),
    OP( 2, "relay_op_query_pair",          connection),
    OP( 3, "relay_op_query_value",         connection),
    OP( 4, "relay_op_list_triples",        connection),
    OP( 5, "relay_op_set_chain",           connection),
    OP( 6, "relay_op_set_clock",           core),
    OP( 7, "relay_op_get_version",         core),
    OP( 8, "relay_op_put_word",            core),
    OP( 9, "relay_op_get_state",           core),
    OP(10, "relay_op_reset_debug",         connection),
    OP(11, "relay_op_reset_run",           connection),
    OP(12, nullptr,                        none),
    OP(13, "relay_op_read_memory",         core),
    OP(14, "relay_op_write_memory",        core),
    OP(15, "relay_op_fill_memory",         core),
    OP(16, "relay_op_read_registers",      core),
    OP(17, "relay_op_write_registers",     core),
    OP(18, "relay_op_go",                  core),
    OP(19, "relay_op_go_multi",            connection),
    OP(20, "relay_op_halt",                core),
    OP(21, nullptr,                        none),
    OP(22, "relay_op_step",                core),
    OP(23, nullptr,                        none),
    OP(24, "relay_op_read_list",           core),
    OP(25, "relay_op_write_list",          core),
    OP(26, "relay_op_query_two",           core),
    OP(27, "relay_op_set_27",              connection),
    OP(28, "relay_op_event",               server),
    OP(29, "relay_op_set_29",              connection),
    OP(30, "relay_op_scan_out",            core),
    OP(31, "relay_op_scan_in",             core),
    OP(32, "relay_op_scan_io",             core),
    OP(33, "relay_op_tap_move",            core),
    OP(34, "relay_op_get_chain",           connection),
    OP(35, "relay_op_notify",              core),
    OP(36, "relay_op_get_status",          core),
    OP(37, "relay_op_hello",               connection),
    OP(38, "relay_op_cc_execute",          core),
    OP(39, "relay_op_cc_wait",             core),
    OP(40, "relay_op_read_values",         core),
    OP(41, "relay_op_cc_stop",             core),
    OP(42, nullptr,                        none),
    OP(43, "relay_op_command_text",        core),
    OP(44, "relay_op_list_values",         connection),
};
// clang-format on
#undef OP

// Lets the table be indexed by opcode: row i must hold opcode i, and a row lacks a name exactly
// when its scope is none. A row left out at the end is caught too, since it would hold opcode 0.
constexpr bool relay_opcodes_in_order()
{
    for (uint32_t i = 0; i < relay_opcode_count; i++)
        if (relay_opcodes[i].opcode != i || (relay_opcodes[i].name == nullptr) !=
                                                (relay_opcodes[i].scope == relay_scope_none))
            return false;
    return true;
}
static_assert(relay_opcodes_in_order(), "relay_opcodes rows must follow the opcodes");

// Answers "?" both for numbers past the table and for unnamed rows such as 12, so the result can
// be printed without a null test.
const char *relay_opcode_name(uint32_t opcode)
{
    if (opcode < relay_opcode_count && relay_opcodes[opcode].name)
        return relay_opcodes[opcode].name;
    return "?";
}

void relay_encode_request(const relay_request_header &h, uint8_t *bytes)
{
    for (uint32_t i = 0; i < relay_request_words; i++)
        relay_put_be32(bytes + 4 * i, h.word[i]);
}

void relay_decode_request(const uint8_t *bytes, relay_request_header *h)
{
    for (uint32_t i = 0; i < relay_request_words; i++)
        h->word[i] = relay_get_be32(bytes + 4 * i);
}

// The extra word is little-endian, unlike the rest of the header, and relay_decode_reply has to
// make the same exception.
void relay_encode_reply(const relay_reply_header &h, uint8_t *bytes)
{
    for (uint32_t i = 0; i < relay_reply_words; i++) {
        if (i == relay_rp_extra)
            relay_put_le32(bytes + 4 * i, h.word[i]);
        else
            relay_put_be32(bytes + 4 * i, h.word[i]);
    }
}

void relay_decode_reply(const uint8_t *bytes, relay_reply_header *h)
{
    for (uint32_t i = 0; i < relay_reply_words; i++)
        h->word[i] = i == relay_rp_extra ? relay_get_le32(bytes + 4 * i)
                                         : relay_get_be32(bytes + 4 * i);
}

namespace {

constexpr size_t inbox_start = 8192;  // bytes an inbox starts with
constexpr size_t inbox_min_room = 4096; // room below which it grows

} // namespace

// Closes the inbox first, so it must already be initialised: its bytes pointer is passed to free.
// Returns false if no memory could be had, leaving a capacity of 0.
bool relay_inbox_open(relay_inbox *in, relay_frame_limits limits)
{
    relay_inbox_close(in);
    // At most the message being gathered and whatever one read brings
    // beyond it.
    in->limit = 2 * size_t(limits.max_length);
    in->capacity = inbox_start < in->limit ? inbox_start : in->limit;
    in->bytes = static_cast<uint8_t *>(malloc(in->capacity));
    if (!in->bytes) in->capacity = 0;
    return in->bytes != nullptr;
}

// Resetting the structure drops the pointer to the freed block, so closing again or reopening does
// not free it twice.
void relay_inbox_close(relay_inbox *in)
{
    free(in->bytes);
    *in = relay_inbox{};
}

// Forgets the buffered bytes but keeps the memory, so the inbox can be used again without another
// open.
void relay_inbox_clear(relay_inbox *in)
{
    in->have = 0;
    in->taken = 0;
}

relay_frame_state relay_inbox_next(relay_inbox *in, relay_frame_limits limits,
                                   const uint8_t **message, uint32_t *length)
{
    // Drops the message handed out last: with 50 bytes held and 20 taken, 30 move to the front.
    // The ranges may overlap, hence memmove.
    if (in->taken) {
        memmove(in->bytes, in->bytes + in->taken, in->have - in->taken);
        in->have -= in->taken;
        in->taken = 0;
    }
    if (in->have < 4) return relay_frame_partial;
    // The length counts the whole message including these four bytes, so n = 40 is complete once
    // 40 bytes are held.
    uint32_t n = relay_get_be32(in->bytes);
    // Nothing is consumed, so the same bytes are judged bad again on each call until the inbox is
    // cleared or closed.
    if (n < limits.min_length || n > limits.max_length) return relay_frame_bad;
    if (in->have < n) return relay_frame_partial;
    in->taken = n;
    *message = in->bytes;
    *length = n;
    return relay_frame_complete;
}

uint8_t *relay_inbox_space(relay_inbox *in, size_t *room)
{
    if (in->taken) { // the message taken last is done with
        memmove(in->bytes, in->bytes + in->taken, in->have - in->taken);
        in->have -= in->taken;
        in->taken = 0;
    }
    // Doubles the buffer up to the limit: 5000 bytes held in 8192 leave 3192, under the minimum,
    // so it grows to 16384 if the limit allows.
    if (in->bytes && in->capacity - in->have < inbox_min_room && in->capacity < in->limit) {
        size_t grown = 2 * in->capacity < in->limit ? 2 * in->capacity : in->limit;
        // A failed realloc leaves the old block valid, so the fields change after success alone.
        // The caller then gets whatever room is left, possibly none.
        if (void *p = realloc(in->bytes, grown)) {
            in->bytes = static_cast<uint8_t *>(p);
            in->capacity = grown;
        }
    }
    *room = in->capacity - in->have;
    return in->bytes + in->have;
}

// Makes the next relay_inbox_next return the same message again. It has to be called before
// anything else moves the buffer on.
void relay_inbox_unget(relay_inbox *in)
{
    in->taken = 0;
}

// Bytes held beyond the message currently handed out; after relay_inbox_unget that message counts
// again.
size_t relay_inbox_held(const relay_inbox *in)
{
    return in->have - in->taken;
}

// The count must not exceed the room reported by the preceding relay_inbox_space, as it is not
// checked here.
void relay_inbox_added(relay_inbox *in, size_t count)
{
    in->have += count;
}
