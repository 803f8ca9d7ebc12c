// Connections of the Relay client: the slot table, connecting with the
// handshake, the sender, the receiver and the transaction.
//
// A slot owns its socket, its receive store (the message being gathered
// and any bytes of the following ones) and its send buffer.  A connection
// whose byte stream is lost (a length word out of range, the peer gone, a
// request sent in part, a reply still incomplete when the wait ended) is
// broken: every later request on it answers relay_network_fault until it
// is disconnected, and the slot keeps the reason.  A transaction that
// timed out or was cut short by the user stalls the slot: later ones
// answer at once, without sending, until relay_clear_stall, so that one
// silent Relay costs one time-out a command rather than one a request.
#include <ctype.h>
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <random>

#include "hwtarget/relay_client.h"
#include "platform/tcp_link.h"

namespace {

// Replies to requests this much older than the current one are late
// replies (a duplicate, or the reply to a request that timed out) and are
// dropped; a reply naming any other request is no reply to this one.
constexpr uint32_t late_window = 1u << 20;
// The longest slice of a wait between two looks at the break flag.
constexpr int64_t break_slice_ms = 50;

struct relay_conn_slot {
    bool in_use = false;
    bool broken = false;
    int socket = -1;
    uint32_t address = 0; // IPv4, network order
    uint16_t port = 0;
    uint32_t timeout_seconds = 0;
    relay_inbox inbox;
    uint8_t *send_buffer = nullptr; // one request of the largest size
    relay_trouble stall = relay_trouble_none; // a time-out or interruption in force
    relay_trouble noted = relay_trouble_none; // not yet taken by relay_take_trouble
    char reason[160] = "";                    // why the connection broke
};

relay_conn_slot slots[relay_slot_count];
uint32_t sequence;
volatile int *break_flag;

void free_slot(relay_conn_slot &s)
{
    tcp_close(s.socket);
    relay_inbox_close(&s.inbox);
    free(s.send_buffer);
    s = relay_conn_slot{};
}

void set_broken(relay_conn_slot &s, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void set_broken(relay_conn_slot &s, const char *fmt, ...)
{
    if (s.broken) return;
    s.broken = true;
    s.noted = relay_trouble_lost;
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(s.reason, sizeof s.reason, fmt, ap);
    va_end(ap);
}

void broken_by(relay_conn_slot &s, tcp_result r)
{
    if (r == tcp_closed)
        set_broken(s, "the Relay closed the connection");
    else
        set_broken(s, "%s", errno ? strerror(errno) : "the network failed");
}

int64_t deadline_after(uint32_t seconds)
{
    return tcp_now_ms() + int64_t(seconds) * 1000;
}

// Waits for the socket until the deadline in slices, so that a user break
// that comes meanwhile ends the wait once it has lasted the grace time.
// tcp_ok, tcp_timeout, or tcp_failed with *interrupted set.
tcp_result wait_socket(int fd, bool writable, int64_t started, int64_t deadline,
                       bool *interrupted)
{
    for (;;) {
        int64_t now = tcp_now_ms();
        if (break_flag && *break_flag && now - started >= relay_break_grace_ms) {
            *interrupted = true;
            return tcp_failed;
        }
        int64_t until = deadline;
        if (break_flag && until - now > break_slice_ms) until = now + break_slice_ms;
        tcp_result r = tcp_wait(fd, writable, until);
        if (r != tcp_timeout || until >= deadline) return r;
    }
}

// The host of an address text: the text itself, or the word after a first
// word starting with "ser" ("SERVER:host").  Empty when there is none.
void address_host(const char *address, char *host, size_t size)
{
    host[0] = 0;
    const char *first = address;
    while (*first == ':')
        first++;
    if (!*first) { // no token: the whole text
        snprintf(host, size, "%s", address);
        return;
    }
    size_t first_len = strcspn(first, ":");
    const char *pick = first;
    size_t pick_len = first_len;
    if (first_len >= 3 && tolower(uint8_t(first[0])) == 's' && tolower(uint8_t(first[1])) == 'e' &&
        tolower(uint8_t(first[2])) == 'r') {
        pick = first + first_len;
        while (*pick == ':')
            pick++;
        pick_len = strcspn(pick, ":");
    }
    if (pick_len >= size) return; // no host has so long a name
    memcpy(host, pick, pick_len);
    host[pick_len] = 0;
}

} // namespace

relay_status relay_check_handle(uint32_t slot)
{
    return slot < relay_slot_count ? relay_ok : relay_invalid_handle;
}

relay_status relay_connect(const char *address, uint32_t port, uint32_t seconds,
                           uint32_t *slot)
{
    uint32_t index = 0;
    while (index < relay_slot_count && slots[index].in_use)
        index++;
    if (index == relay_slot_count) return relay_invalid_handle;
    if (!slot || !address || port == 0 || port > 0xffff) return relay_invalid_parameter;
    *slot = index;

    char host[256];
    address_host(address, host, sizeof host);
    if (!host[0]) return relay_invalid_parameter;
    relay_conn_slot &s = slots[index];
    s = relay_conn_slot{};
    s.port = uint16_t(port);
    if (!tcp_resolve_ipv4(host, &s.address)) {
        printf("Hostname %s not found or DNS not configured \n", host);
        fflush(stdout);
        return relay_invalid_parameter;
    }
    s.socket = tcp_socket();
    if (s.socket < 0) {
        fputs("Socket not available\n!", stdout);
        fflush(stdout);
        return relay_network_fault;
    }
    s.timeout_seconds = seconds;
    // Non-blocking from the start, so that the connect itself is bounded
    // by the time-out.
    if (!tcp_set_nonblocking(s.socket)) {
        fputs("ioctl to set non blocking failed\n", stdout);
        fflush(stdout);
        free_slot(s);
        return relay_network_fault;
    }
    switch (tcp_connect(s.socket, s.address, s.port, deadline_after(seconds))) {
    case tcp_ok: break;
    case tcp_refused: free_slot(s); return relay_connection_refused;
    case tcp_timeout: free_slot(s); return relay_network_timeout;
    default: free_slot(s); return relay_network_fault;
    }
    if (!tcp_set_nodelay(s.socket)) {
        fputs("Unable to disable Nagel Algorithm\n", stdout);
        fflush(stdout);
        free_slot(s);
        return relay_network_fault;
    }
    s.send_buffer = static_cast<uint8_t *>(malloc(relay_max_request));
    if (!s.send_buffer || !relay_inbox_open(&s.inbox, relay_reply_limits)) {
        free_slot(s);
        return relay_internal_failure;
    }
    std::mt19937 seeded(uint32_t(time(nullptr)));
    sequence = uint32_t(seeded());

    s.in_use = true;
    uint32_t major = 0, minor = 0;
    relay_status st = relay_req_hello(index, &major, &minor);
    if (st == relay_ok && major < relay_min_server_major) st = relay_relay_below_minimum;
    if (st != relay_ok) free_slot(s);
    return st;
}

relay_status relay_disconnect(uint32_t slot)
{
    if (relay_check_handle(slot) != relay_ok) return relay_invalid_handle;
    free_slot(slots[slot]);
    return relay_ok;
}

relay_status relay_set_timeout(uint32_t slot, uint32_t seconds)
{
    if (relay_check_handle(slot) != relay_ok) return relay_invalid_handle;
    slots[slot].timeout_seconds = seconds;
    return relay_ok;
}

namespace {

// The send and receive steps of a transaction, with the time it started
// (for the break's grace time).
relay_status send_bytes(relay_conn_slot &s, uint32_t length, const uint8_t *bytes,
                        int64_t started, int64_t deadline, bool *interrupted)
{
    size_t sent = 0;
    while (sent < length) {
        tcp_result w = wait_socket(s.socket, true, started, deadline, interrupted);
        if (w != tcp_ok) {
            // A request sent in part leaves the server's framing lost.
            if (sent) set_broken(s, "a request was sent in part (%zu of %u bytes)", sent, length);
            return w == tcp_timeout || *interrupted ? relay_network_timeout : relay_network_fault;
        }
        size_t k = 0;
        tcp_result r = tcp_write_some(s.socket, bytes + sent, length - sent, &k);
        sent += k;
        if (r == tcp_ok || r == tcp_would_block) continue;
        broken_by(s, r);
        return relay_network_fault;
    }
    return relay_ok;
}

relay_status receive_message(relay_conn_slot &s, int64_t started, int64_t deadline,
                             bool *interrupted, const uint8_t **message, uint32_t *length)
{
    for (;;) {
        switch (relay_inbox_next(&s.inbox, relay_reply_limits, message, length)) {
        case relay_frame_complete: return relay_ok;
        case relay_frame_bad:
            set_broken(s, "a reply's length word was out of range (%u)",
                       relay_get_be32(s.inbox.bytes));
            return relay_network_fault;
        case relay_frame_partial: break;
        }
        if (wait_socket(s.socket, false, started, deadline, interrupted) != tcp_ok) {
            // Part of a reply and no more: where the next one starts is
            // no longer known.
            size_t held = relay_inbox_held(&s.inbox);
            if (held)
                set_broken(s, "a reply stopped after %zu bytes%s", held,
                           *interrupted ? "" : " and the wait for the rest timed out");
            return relay_network_timeout;
        }
        size_t room, got;
        uint8_t *at = relay_inbox_space(&s.inbox, &room);
        tcp_result r = tcp_read_some(s.socket, at, room, &got);
        if (r == tcp_ok)
            relay_inbox_added(&s.inbox, got);
        else if (r != tcp_would_block) {
            broken_by(s, r);
            return relay_network_fault;
        }
    }
}

} // namespace

relay_status relay_send(uint32_t slot, uint32_t length, const uint8_t *bytes, int64_t deadline)
{
    if (relay_check_handle(slot) != relay_ok) return relay_invalid_handle;
    relay_conn_slot &s = slots[slot];
    if (s.socket < 0 || !bytes || length == 0) return relay_invalid_parameter;
    if (!s.in_use) return relay_invalid_handle;
    if (s.broken) return relay_network_fault;
    bool interrupted = false;
    return send_bytes(s, length, bytes, tcp_now_ms(), deadline, &interrupted);
}

relay_status relay_receive(uint32_t slot, int64_t deadline, const uint8_t **message,
                           uint32_t *length)
{
    if (relay_check_handle(slot) != relay_ok) return relay_invalid_handle;
    relay_conn_slot &s = slots[slot];
    if (s.socket < 0 || !message || !length) return relay_invalid_parameter;
    if (!s.in_use) return relay_invalid_handle;
    if (s.broken) return relay_network_fault;
    bool interrupted = false;
    return receive_message(s, tcp_now_ms(), deadline, &interrupted, message, length);
}

relay_status relay_transact(relay_request_header *request, const uint8_t *payload,
                            uint32_t payload_length, relay_reply *reply)
{
    *reply = relay_reply{};
    uint32_t slot = request->word[relay_rq_connection];
    relay_status st = relay_check_handle(slot);
    if (st == relay_ok && payload_length > relay_max_payload) st = relay_data_overflow;
    if (st == relay_ok && payload_length && !payload) st = relay_invalid_parameter;
    if (st == relay_ok && !slots[slot].in_use) st = relay_invalid_handle;
    if (st == relay_ok && slots[slot].broken) st = relay_network_fault;
    // A time-out or interruption earlier in this command: no new wait.
    if (st == relay_ok && slots[slot].stall != relay_trouble_none) st = relay_network_timeout;
    if (st != relay_ok) {
        reply->header.word[relay_rp_status] = st;
        return st;
    }
    relay_conn_slot &s = slots[slot];
    uint32_t opcode = request->word[relay_rq_opcode];
    uint32_t seq = sequence++;
    request->word[relay_rq_length] = relay_request_header_bytes + payload_length;
    request->word[relay_rq_sequence] = seq;
    relay_encode_request(*request, s.send_buffer);
    if (payload_length) memcpy(s.send_buffer + relay_request_header_bytes, payload, payload_length);

    int64_t started = tcp_now_ms();
    int64_t deadline = started + int64_t(s.timeout_seconds) * 1000;
    bool interrupted = false;
    st = send_bytes(s, relay_request_header_bytes + payload_length, s.send_buffer, started,
                    deadline, &interrupted);
    const uint8_t *message = nullptr;
    uint32_t length = 0;
    while (st == relay_ok) {
        st = receive_message(s, started, deadline, &interrupted, &message, &length);
        if (st != relay_ok) break;
        relay_decode_reply(message, &reply->header);
        uint32_t answered = reply->header.word[relay_rp_sequence];
        bool event = reply->header.word[relay_rp_opcode] == relay_op_event && opcode != relay_op_event;
        // A reply to an earlier request (a duplicate, or one whose request
        // timed out) is not this request's reply.
        bool late = answered != seq && seq - answered <= late_window;
        if (!event && !late) break;
        if (tcp_now_ms() >= deadline) st = relay_network_timeout; // a flood of events
    }
    if (st != relay_ok) {
        if (st == relay_network_timeout) {
            s.stall = interrupted ? relay_trouble_interrupted : relay_trouble_timeout;
            if (s.noted != relay_trouble_lost) s.noted = s.stall;
        }
        reply->header = relay_reply_header{};
        reply->header.word[relay_rp_status] = st;
        return st;
    }
    reply->payload = message + relay_reply_header_bytes;
    reply->payload_length = length - relay_reply_header_bytes;
    if (reply->header.word[relay_rp_sequence] != seq) return relay_invalid_sequence;
    if (reply->header.word[relay_rp_opcode] != opcode)
        reply->header.word[relay_rp_status] = relay_cc_fault;
    return reply->header.word[relay_rp_status];
}

void relay_set_break_flag(volatile int *flag)
{
    break_flag = flag;
}

void relay_clear_stall(uint32_t slot)
{
    if (relay_check_handle(slot) != relay_ok) return;
    slots[slot].stall = relay_trouble_none;
    if (slots[slot].noted != relay_trouble_lost) slots[slot].noted = relay_trouble_none;
}

bool relay_connection_lost(uint32_t slot, char *why, size_t size)
{
    if (relay_check_handle(slot) != relay_ok || !slots[slot].in_use || !slots[slot].broken)
        return false;
    if (why && size) snprintf(why, size, "%s", slots[slot].reason);
    return true;
}

relay_trouble relay_take_trouble(uint32_t slot, char *text, size_t size)
{
    if (text && size) text[0] = 0;
    if (relay_check_handle(slot) != relay_ok || !slots[slot].in_use) return relay_trouble_none;
    relay_conn_slot &s = slots[slot];
    relay_trouble t = s.noted;
    s.noted = relay_trouble_none;
    if (!text || !size) return t;
    switch (t) {
    case relay_trouble_timeout:
        snprintf(text, size, "The Relay did not answer within %u s", s.timeout_seconds);
        break;
    case relay_trouble_interrupted: snprintf(text, size, "Wait for the Relay interrupted"); break;
    case relay_trouble_lost: snprintf(text, size, "Relay connection lost: %s", s.reason); break;
    default: break;
    }
    return t;
}
