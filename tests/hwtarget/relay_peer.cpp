// The scripted Relay peer of the client's tests.
#include "relay_peer.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "platform/tcp_link.h"

// Builds reply bytes and runs the loopback server that sends them. One thread, in serve(), polls
// the listener and the connections; read_from() cuts the input into requests, logs each one and
// calls the handler, which answers through send() on the connection in current_. That thread alone
// uses conns_ and current_ until the destructor has joined it. The log, the handler and the
// accepted count are shared with the test's thread and guarded by mutex_.
std::vector<uint8_t> peer_reply_bytes(uint32_t opcode, uint32_t sequence, uint32_t status,
                                      std::vector<uint32_t> results,
                                      const std::vector<uint8_t> &payload, uint32_t extra)
{
    relay_reply_header h{};
    h.word[relay_rp_length] = relay_reply_header_bytes + uint32_t(payload.size());
    h.word[relay_rp_opcode] = opcode;
    h.word[relay_rp_status] = status;
    // Stops after five results, words 3 to 7, so a longer list cannot spill into the extra and
    // sequence words behind them.
    for (size_t i = 0; i < results.size() && i < 5; i++)
        h.word[3 + i] = results[i];
    h.word[relay_rp_extra] = extra;
    h.word[relay_rp_sequence] = sequence;
    std::vector<uint8_t> b(relay_reply_header_bytes);
    relay_encode_reply(h, b.data());
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

std::vector<uint8_t> peer_event_bytes(const std::vector<uint8_t> &payload)
{
    // The sequence number and results are fixed values, not taken from any request.
    return peer_reply_bytes(relay_op_event, 0x5eed, 0, {7, 7}, payload);
}

std::vector<uint8_t> peer_be_words(const std::vector<uint32_t> &words)
{
    std::vector<uint8_t> b(4 * words.size());
    for (size_t i = 0; i < words.size(); i++)
        relay_put_be32(&b[4 * i], words[i]);
    return b;
}

std::vector<uint8_t> peer_be_words(std::initializer_list<uint32_t> words)
{
    // The explicit vector selects the other overload; passing the list on as it is would call this
    // function again.
    return peer_be_words(std::vector<uint32_t>(words));
}

std::vector<uint8_t> peer_hex(const std::string &text)
{
    std::vector<uint8_t> b;
    std::string digits;
    for (char c : text)
        if (c != ' ' && c != '\n') digits += c;
    // Takes two digits per byte; an odd digit at the end is dropped, so "38 0" gives the single
    // byte 0x38.
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        b.push_back(uint8_t(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return b;
}

relay_peer::relay_peer()
{
    listener_ = tcp_listen_loopback(0, &port_);
    if (listener_ < 0) throw std::runtime_error("relay_peer: no loopback port");
    handler_ = [](relay_peer &p, const peer_request &rq) { p.answer_standard(rq); };
    // Started last, because serve() uses the listener and the handler at once. If the listener
    // fails, the constructor throws before there is a thread to join.
    thread_ = std::thread([this] { serve(); });
}

relay_peer::~relay_peer()
{
    // serve() looks at this flag between polls of at most 10 ms. Only after the join may the
    // connections be closed here without a lock.
    stop_ = true;
    thread_.join();
    for (conn &c : conns_) {
        tcp_close(c.fd);
        relay_inbox_close(&c.inbox);
    }
    tcp_close(listener_);
}

void relay_peer::on_request(handler h)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Applies from the next request on; one already being handled finishes with its own copy of
    // the old handler.
    handler_ = std::move(h);
}

bool relay_peer::send(const std::vector<uint8_t> &bytes)
{
    // Outside a handler there is no current connection, and after close_current() its fd is -1;
    // both answer false.
    if (!current_ || current_->fd < 0) return false;
    size_t sent;
    return bytes.empty() ||
           tcp_send_all(current_->fd, bytes.data(), bytes.size(), tcp_now_ms() + 5000, &sent) == tcp_ok;
}

void relay_peer::answer(const peer_request &rq, uint32_t status, std::vector<uint32_t> results,
                        const std::vector<uint8_t> &payload)
{
    send(peer_reply_bytes(rq.opcode(), rq.word(relay_rq_sequence), status, std::move(results),
                          payload));
}

void relay_peer::answer_standard(const peer_request &rq)
{
    if (rq.opcode() == relay_op_hello)
        answer(rq, 0, {relay_client_major, relay_client_minor});
    else
        answer(rq);
}

void relay_peer::close_current()
{
    if (current_ && current_->fd >= 0) {
        tcp_close(current_->fd);
        // Marks the connection as ended: later sends fail, read_from() stops, and serve() removes
        // the entry.
        current_->fd = -1;
    }
}

std::vector<peer_request> relay_peer::requests()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

std::vector<uint32_t> relay_peer::opcodes()
{
    std::vector<uint32_t> ops;
    // Works on a copy, so mutex_ is held only while requests() makes it.
    for (const peer_request &rq : requests())
        if (rq.opcode() != relay_op_hello) ops.push_back(rq.opcode());
    return ops;
}

void relay_peer::clear_log()
{
    std::lock_guard<std::mutex> lock(mutex_);
    log_.clear();
}

int relay_peer::connections_accepted()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return accepted_;
}

// Reads what the connection has and handles its whole requests; false
// when the connection ended.
bool relay_peer::read_from(conn &c)
{
    size_t room, got;
    uint8_t *at = relay_inbox_space(&c.inbox, &room);
    tcp_result r = tcp_read_some(c.fd, at, room, &got);
    // Nothing to read at the moment is not an end, so the connection stays.
    if (r == tcp_would_block) return true;
    if (r != tcp_ok) return false;
    relay_inbox_added(&c.inbox, got);
    const uint8_t *message;
    uint32_t length;
    for (;;) {
        relay_frame_state f = relay_inbox_next(&c.inbox, relay_request_limits, &message, &length);
        // After a bad length there is no telling where the next message starts, so the connection
        // is given up. A partial message stays in the inbox until more bytes arrive.
        if (f == relay_frame_bad) return false;
        if (f == relay_frame_partial) return true;
        peer_request rq;
        relay_decode_request(message, &rq.header);
        rq.bytes.assign(message, message + length);
        rq.payload.assign(message + relay_request_header_bytes, message + length);
        rq.connection = c.number;
        handler h;
        {
            // The request is logged before it is answered, so a test that has its reply also finds
            // the request in the log. The handler is copied and then called without the lock,
            // which lets it call requests() or on_request() without blocking on mutex_.
            std::lock_guard<std::mutex> lock(mutex_);
            log_.push_back(rq);
            h = handler_;
        }
        current_ = &c;
        h(*this, rq);
        current_ = nullptr;
        // The handler closed the connection, so any requests still in the inbox are dropped.
        if (c.fd < 0) return false;
    }
}

void relay_peer::serve()
{
    while (!stop_) {
        std::vector<pollfd> fds;
        // The listener is entry 0, which puts conns_[i - 1] at fds[i] in the loop below.
        fds.push_back({.fd = listener_, .events = POLLIN, .revents = 0});
        for (conn &c : conns_)
            fds.push_back({.fd = c.fd, .events = POLLIN, .revents = 0});
        if (poll(fds.data(), fds.size(), 10) <= 0) continue;
        if (fds[0].revents) {
            int fd;
            while ((fd = tcp_accept(listener_)) >= 0) {
                conn c{.fd = fd, .inbox = {}, .number = 0};
                relay_inbox_open(&c.inbox, relay_request_limits);
                std::lock_guard<std::mutex> lock(mutex_);
                c.number = accepted_++;
                // Goes to the end, so the indices of the polled connections still match; the new
                // one is first polled in the next round.
                conns_.push_back(c);
            }
        }
        // conns_ does not change while its members are served.
        for (size_t i = 1; i < fds.size(); i++) {
            conn &c = conns_[i - 1];
            if (fds[i].revents && c.fd >= 0 && !read_from(c)) {
                tcp_close(c.fd);
                c.fd = -1;
            }
        }
        // Runs from the back, so that erasing an entry does not shift those still to be looked at.
        for (size_t i = conns_.size(); i-- > 0;)
            if (conns_[i].fd < 0) {
                relay_inbox_close(&conns_[i].inbox);
                conns_.erase(conns_.begin() + long(i));
            }
    }
}
