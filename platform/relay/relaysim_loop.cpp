// relaysim's network side: the loopback listener, the clients with their
// framing and reply queues, the event messages, and the loop that serves
// them and the control channel while letting running cores run.
//
// A turn of the loop polls every descriptor once, then gives each client
// one read, at most relaysim_round_requests of its requests and one send
// of what it is owed, accepts the waiting connections, and drops the
// clients that have timed out.  Nothing waits on a single client.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/relay/relaysim.h"
#include "platform/tcp_link.h"

namespace {

// How often the drivers of running cores are asked for the state.
constexpr int64_t run_poll_ms = 2;
constexpr int idle_wait_ms = 200;
// How long the listener rests when no descriptor is left to accept with.
constexpr int64_t accept_pause_ms = 200;
// Connections accepted in one turn.
constexpr int accepts_per_turn = 16;

void drop_client(relaysim_client &c)
{
    if (c.fd >= 0)
        tcp_close(c.fd);
    c.fd = -1;
    relay_inbox_close(&c.in);
    c.out.clear();
    c.out.shrink_to_fit();
    c.out_sent = 0;
}

size_t owed(const relaysim_client &c)
{
    return c.out.size() - c.out_sent;
}

// Sends what the socket takes of the bytes owed, without waiting.
void flush_client(relaysim_client &c)
{
    while (c.fd >= 0 && owed(c)) {
        size_t n = 0;
        tcp_result r = tcp_write_some(c.fd, c.out.data() + c.out_sent, owed(c), &n);
        if (r == tcp_would_block)
            return;
        if (r != tcp_ok) {
            drop_client(c);
            return;
        }
        c.out_sent += n;
        c.taken_ms = tcp_now_ms();
    }
    if (c.fd >= 0) {
        c.out.clear();
        c.out_sent = 0;
    }
}

// Queues a message for the client and sends what the socket takes now.
void queue_message(relaysim_client &c, const uint8_t *bytes, size_t length)
{
    if (c.fd < 0)
        return;
    if (owed(c) + length > relaysim_queue_limit) {
        drop_client(c);
        return;
    }
    if (!owed(c))
        c.taken_ms = tcp_now_ms(); // the wait for it to read starts now
    c.out.insert(c.out.end(), bytes, bytes + length);
    flush_client(c);
}

bool queue_full(const relaysim_client &c)
{
    return owed(c) >= relaysim_queue_high;
}

void accept_clients(relaysim_server &s)
{
    for (int i = 0; i < accepts_per_turn; i++) {
        int fd = tcp_accept(s.listener);
        if (fd < 0) {
            if (errno != EMFILE && errno != ENFILE)
                return;
            // No descriptor for the waiting connection: give up the one
            // held in reserve to accept and close it, so that the
            // listener does not stay readable for ever.
            if (s.spare_fd >= 0) {
                close(s.spare_fd);
                s.spare_fd = -1;
                int refused = accept4(s.listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (refused >= 0)
                    close(refused);
                s.spare_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
            }
            s.accept_paused_until = tcp_now_ms() + accept_pause_ms;
            return;
        }
        size_t live = 0;
        for (const auto &c : s.clients)
            live += c->fd >= 0;
        auto c = std::make_unique<relaysim_client>();
        if (live >= s.options.max_clients || !relay_inbox_open(&c->in, relay_request_limits)) {
            tcp_close(fd);
            continue;
        }
        c->fd = fd;
        c->heard_ms = c->taken_ms = tcp_now_ms();
        s.clients.push_back(std::move(c));
    }
}

// One read of what the client sent.
void read_client(relaysim_client &c)
{
    size_t room = 0, got = 0;
    uint8_t *at = relay_inbox_space(&c.in, &room);
    if (room == 0)
        return; // its requests wait to be served
    tcp_result r = tcp_read_some(c.fd, at, room, &got);
    if (r == tcp_would_block)
        return;
    if (r == tcp_closed) {
        // What it sent before is still answered.
        c.ended = true;
        return;
    }
    if (r != tcp_ok) {
        drop_client(c);
        return;
    }
    relay_inbox_added(&c.in, got);
    c.heard_ms = tcp_now_ms();
}

// Answers up to a turn's worth of the whole requests held; `backlog` tells
// whether one is left for the next turn (none is served while the client
// owes too much).
void serve_client(relaysim_server &s, relaysim_client &c)
{
    std::vector<uint8_t> reply;
    c.backlog = false;
    const int64_t turn_ends = tcp_now_ms() + relaysim_round_ms;
    for (int served = 0; c.fd >= 0 && !queue_full(c); served++) {
        const uint8_t *message = nullptr;
        uint32_t length = 0;
        relay_frame_state f = relay_inbox_next(&c.in, relay_request_limits, &message, &length);
        if (f == relay_frame_partial)
            return;
        // A length word out of limits: where the next message starts is lost.
        if (f == relay_frame_bad) {
            drop_client(c);
            return;
        }
        if (served == relaysim_round_requests || (served && tcp_now_ms() >= turn_ends)) {
            // Taken again first at its next turn.
            relay_inbox_unget(&c.in);
            c.backlog = true;
            return;
        }
        if (relaysim_serve(s, c, message, length, &reply))
            queue_message(c, reply.data(), reply.size());
    }
}

// A client that ended its side is closed once it has all it is owed; one
// that holds a request half sent, or does not take what it is owed, for
// the time-out is dropped.
void expire_client(const relaysim_server &s, relaysim_client &c, int64_t now)
{
    if (c.fd < 0)
        return;
    const int64_t limit = int64_t(s.options.client_timeout_s) * 1000;
    bool waiting = c.backlog || queue_full(c); // its requests wait for it, not it for them
    if (c.ended && !owed(c) && !waiting) {
        drop_client(c);
        return;
    }
    bool half_sent = !waiting && relay_inbox_held(&c.in) > 0 && now - c.heard_ms >= limit;
    bool not_reading = owed(c) && now - c.taken_ms >= limit;
    if (half_sent || not_reading)
        drop_client(c);
}

void forget_dropped(relaysim_server &s)
{
    std::erase_if(s.clients, [](const std::unique_ptr<relaysim_client> &c) { return c->fd < 0; });
    std::erase_if(s.controls, [](const relaysim_control_conn &c) { return c.fd < 0; });
}

bool write_port_file(const std::string &path, uint16_t port, std::string *error)
{
    std::string temporary = path + ".tmp";
    FILE *f = fopen(temporary.c_str(), "w");
    if (!f || fprintf(f, "%u\n", unsigned(port)) < 0 || fclose(f) != 0 ||
        rename(temporary.c_str(), path.c_str()) != 0) {
        *error = "cannot write the port file " + path;
        return false;
    }
    return true;
}

bool any_running(const relaysim_server &s)
{
    for (const auto &c : s.cores)
        if (c->running)
            return true;
    return false;
}

}  // namespace

bool relaysim_open(relaysim_server &s, const relaysim_options &o, std::string *error)
{
    s.options = o;
    if (!relaysim_open_chain(s, error))
        return false;
    relaysim_cc_open(s);
    s.listener = tcp_listen_loopback(o.port, &s.port);
    if (s.listener < 0) {
        *error = "cannot listen on 127.0.0.1 port " + std::to_string(o.port);
        return false;
    }
    s.spare_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (!o.control.empty() && !relaysim_control_open(s, error))
        return false;
    return o.port_file.empty() || write_port_file(o.port_file, s.port, error);
}

void relaysim_drop_clients(relaysim_server &s)
{
    for (auto &c : s.clients)
        drop_client(*c);
}

void relaysim_close(relaysim_server &s)
{
    relaysim_drop_clients(s);
    s.clients.clear();
    relaysim_control_close(s);
    if (s.listener >= 0)
        tcp_close(s.listener);
    s.listener = -1;
    if (s.spare_fd >= 0)
        close(s.spare_fd);
    s.spare_fd = -1;
    relaysim_close_chain(s);
}

void relaysim_send_event(relaysim_server &s, uint32_t core, uint32_t mode)
{
    relay_reply_header h = {};
    h.word[relay_rp_length] = relay_reply_header_bytes;
    h.word[relay_rp_opcode] = relay_op_event;
    h.word[3] = core;
    h.word[4] = mode;
    uint8_t bytes[relay_reply_header_bytes];
    relay_encode_reply(h, bytes);
    for (auto &c : s.clients)
        if (c->fd >= 0 && c->greeted)
            queue_message(*c, bytes, sizeof bytes);
}

void relaysim_run(relaysim_server &s, volatile int *stop)
{
    int64_t last_run_poll = 0;
    std::vector<pollfd> fds;
    while (!s.quit && !(stop && *stop)) {
        int64_t now = tcp_now_ms();
        bool more_held = false; // a client has whole requests waiting for its turn
        fds.clear();
        bool listening = now >= s.accept_paused_until;
        fds.push_back({.fd = listening ? s.listener : -1, .events = POLLIN, .revents = 0});
        fds.push_back({.fd = listening ? s.control_listener : -1, .events = POLLIN, .revents = 0});
        for (const auto &c : s.controls)
            fds.push_back({.fd = c.fd, .events = POLLIN, .revents = 0});
        for (const auto &c : s.clients) {
            // A client whose requests wait (for their turn, or for it to
            // read its replies) is not read from meanwhile.
            short events = c->ended || c->backlog || queue_full(*c) ? 0 : POLLIN;
            if (owed(*c))
                events |= POLLOUT;
            fds.push_back({.fd = c->fd, .events = events, .revents = 0});
            more_held = more_held || (c->backlog && !queue_full(*c));
        }
        // In lock-step mode only the clients' requests let a core run.
        bool running = !s.options.lockstep && any_running(s);
        int wait = more_held ? 0 : running ? int(run_poll_ms) : idle_wait_ms;
        int n = poll(fds.data(), fds.size(), wait);
        if (n < 0 && errno != EINTR)
            break;
        // The lists do not change before each entry has been looked at.
        size_t controls = s.controls.size(), clients = s.clients.size();
        if (n > 0)
            for (size_t i = 0; i < controls; i++)
                if (fds[2 + i].revents)
                    relaysim_control_read(s, i);
        for (size_t i = 0; i < clients; i++) {
            relaysim_client &c = *s.clients[i];
            short ready = n > 0 ? fds[2 + controls + i].revents : 0;
            if (c.fd >= 0 && (ready & POLLOUT))
                flush_client(c);
            if (c.fd >= 0 && (ready & (POLLIN | POLLHUP | POLLERR)) && !c.ended)
                read_client(c);
            if (c.fd >= 0)
                serve_client(s, c);
        }
        if (n > 0 && (fds[0].revents & POLLIN))
            accept_clients(s);
        if (n > 0 && fds[1].revents)
            relaysim_control_accept(s);
        now = tcp_now_ms();
        for (size_t i = 0; i < clients; i++)
            expire_client(s, *s.clients[i], now);
        forget_dropped(s);
        if (running && tcp_now_ms() - last_run_poll >= run_poll_ms) {
            relaysim_poll_running(s);
            forget_dropped(s);
            last_run_poll = tcp_now_ms();
        }
    }
}
