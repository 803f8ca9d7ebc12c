// A scripted Relay peer for the client's tests: a loopback server in a
// thread of the test that frames requests, logs them and hands each to the
// test's handler, which answers with replies, events, bytes in pieces,
// silence or a closed connection.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hwtarget/relay_wire.h"

struct peer_request {
    relay_request_header header;
    std::vector<uint8_t> payload;
    std::vector<uint8_t> bytes; // the whole message as received
    int connection;             // in the order the peer accepted them

    uint32_t opcode() const { return header.word[relay_rq_opcode]; }
    uint32_t word(int i) const { return header.word[i]; }
};

// Reply bytes: header words 3-7 as given (index 0 = word 3), the extra
// word little-endian, the payload after the header.
std::vector<uint8_t> peer_reply_bytes(uint32_t opcode, uint32_t sequence, uint32_t status,
                                      std::vector<uint32_t> results = {},
                                      const std::vector<uint8_t> &payload = {},
                                      uint32_t extra = 0);
std::vector<uint8_t> peer_event_bytes(const std::vector<uint8_t> &payload = {});
std::vector<uint8_t> peer_be_words(std::initializer_list<uint32_t> words);
std::vector<uint8_t> peer_be_words(const std::vector<uint32_t> &words);
// "00000038 00000025 ..." to bytes (blanks ignored).
std::vector<uint8_t> peer_hex(const std::string &text);

class relay_peer {
public:
    using handler = std::function<void(relay_peer &, const peer_request &)>;

    // Answers hello with version 4.3 and every other request with status 0
    // and no payload until a handler is set.
    relay_peer();
    ~relay_peer();
    relay_peer(const relay_peer &) = delete;
    relay_peer &operator=(const relay_peer &) = delete;

    uint16_t port() const { return port_; }
    void on_request(handler h);

    // From a handler: to the connection of the request being handled;
    // false once the client has gone.
    bool send(const std::vector<uint8_t> &bytes);
    // The reply to `rq` (its opcode and sequence number).
    void answer(const peer_request &rq, uint32_t status = 0, std::vector<uint32_t> results = {},
                const std::vector<uint8_t> &payload = {});
    // The standard answers of the default handler.
    void answer_standard(const peer_request &rq);
    void close_current();

    std::vector<peer_request> requests();
    std::vector<uint32_t> opcodes(); // of the requests after each hello
    void clear_log();
    int connections_accepted();

private:
    struct conn {
        int fd;
        relay_inbox inbox;
        int number;
    };
    void serve();
    bool read_from(conn &c);

    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    handler handler_;
    std::vector<peer_request> log_;
    std::vector<conn> conns_;
    conn *current_ = nullptr;
    int accepted_ = 0;
};
