// Connections of the Relay client: the slot table, connecting with the
// handshake, the sender, the receiver and the transaction.
//
// A slot owns its socket, its receive store (the message being gathered
// and any bytes of the following ones) and its send buffer.  A connection
// whose byte stream is lost (a length word out of range, the peer gone, a
// request sent in part) is broken: every later request on it answers
// relay_network_fault until it is disconnected.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <random>

#include "hwtarget/relay_client.h"
#include "platform/tcp_link.h"

namespace {

struct relay_conn_slot {
    bool in_use = false;
    bool broken = false;
    int socket = -1;
    uint32_t address = 0; // IPv4, network order
    uint16_t port = 0;
    uint32_t timeout_seconds = 0;
    relay_inbox inbox;
    uint8_t *send_buffer = nullptr; // one request of the largest size
    // Requests whose replies did not come in time: replies to them that
    // come later are dropped instead of taken for the reply of a later
    // request.
    uint32_t late_first = 0;
    uint32_t late_count = 0;
};

relay_conn_slot slots[relay_slot_count];
uint32_t sequence;

void free_slot(relay_conn_slot &s)
{
    tcp_close(s.socket);
    relay_inbox_close(&s.inbox);
    free(s.send_buffer);
    s = relay_conn_slot{};
}

int64_t deadline_after(uint32_t seconds)
{
    return tcp_now_ms() + int64_t(seconds) * 1000;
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

relay_status relay_send(uint32_t slot, uint32_t length, const uint8_t *bytes, int64_t deadline)
{
    if (relay_check_handle(slot) != relay_ok) return relay_invalid_handle;
    relay_conn_slot &s = slots[slot];
    if (s.socket < 0 || !bytes || length == 0) return relay_invalid_parameter;
    if (!s.in_use) return relay_invalid_handle;
    if (s.broken) return relay_network_fault;
    size_t sent = 0;
    switch (tcp_send_all(s.socket, bytes, length, deadline, &sent)) {
    case tcp_ok: return relay_ok;
    case tcp_timeout:
        // A request sent in part leaves the server's framing lost.
        if (sent) s.broken = true;
        return relay_network_timeout;
    default: s.broken = true; return relay_network_fault;
    }
}

relay_status relay_receive(uint32_t slot, int64_t deadline, const uint8_t **message,
                           uint32_t *length)
{
    if (relay_check_handle(slot) != relay_ok) return relay_invalid_handle;
    relay_conn_slot &s = slots[slot];
    if (s.socket < 0 || !message || !length) return relay_invalid_parameter;
    if (!s.in_use) return relay_invalid_handle;
    if (s.broken) return relay_network_fault;
    for (;;) {
        switch (relay_inbox_next(&s.inbox, relay_reply_limits, message, length)) {
        case relay_frame_complete: return relay_ok;
        case relay_frame_bad: s.broken = true; return relay_network_fault;
        case relay_frame_partial: break;
        }
        if (tcp_wait(s.socket, false, deadline) != tcp_ok) return relay_network_timeout;
        size_t room, got;
        uint8_t *at = relay_inbox_space(&s.inbox, &room);
        switch (tcp_read_some(s.socket, at, room, &got)) {
        case tcp_ok: relay_inbox_added(&s.inbox, got); break;
        case tcp_would_block: break;
        default: s.broken = true; return relay_network_fault;
        }
    }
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

    int64_t deadline = deadline_after(s.timeout_seconds);
    st = relay_send(slot, relay_request_header_bytes + payload_length, s.send_buffer, deadline);
    const uint8_t *message = nullptr;
    uint32_t length = 0;
    while (st == relay_ok) {
        st = relay_receive(slot, deadline, &message, &length);
        if (st != relay_ok) break;
        relay_decode_reply(message, &reply->header);
        uint32_t answered = reply->header.word[relay_rp_sequence];
        bool event = reply->header.word[relay_rp_opcode] == relay_op_event && opcode != relay_op_event;
        bool late = answered != seq && answered - s.late_first < s.late_count;
        if (!event && !late) break;
        if (tcp_now_ms() >= deadline) st = relay_network_timeout; // a flood of events
    }
    if (st != relay_ok) {
        if (st == relay_network_timeout) {
            if (s.late_count == 0) s.late_first = seq;
            s.late_count = seq - s.late_first + 1;
        }
        reply->header = relay_reply_header{};
        reply->header.word[relay_rp_status] = st;
        return st;
    }
    s.late_count = 0; // replies come in order: none older than this one is left
    reply->payload = message + relay_reply_header_bytes;
    reply->payload_length = length - relay_reply_header_bytes;
    if (reply->header.word[relay_rp_sequence] != seq) return relay_invalid_sequence;
    if (reply->header.word[relay_rp_opcode] != opcode)
        reply->header.word[relay_rp_status] = relay_cc_fault;
    return reply->header.word[relay_rp_status];
}
