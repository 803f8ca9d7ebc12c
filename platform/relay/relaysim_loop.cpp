// relaysim's network side: the loopback listener, the clients with their
// framing, the event messages, and the loop that serves them and the
// control channel while letting running cores run.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/relay/relaysim.h"
#include "platform/tcp_link.h"

namespace {

// A client that does not take a reply within this time is dropped.
constexpr int64_t send_limit_ms = 5000;
// How often the drivers of running cores are asked for the state.
constexpr int64_t run_poll_ms = 2;
constexpr int idle_wait_ms = 200;

bool send_message(relaysim_client &c, const uint8_t *bytes, size_t length)
{
    size_t sent = 0;
    return tcp_send_all(c.fd, bytes, length, tcp_now_ms() + send_limit_ms, &sent) == tcp_ok;
}

void drop_client(relaysim_client &c)
{
    if (c.fd >= 0)
        tcp_close(c.fd);
    c.fd = -1;
    relay_inbox_close(&c.in);
}

void accept_clients(relaysim_server &s)
{
    for (;;) {
        int fd = tcp_accept(s.listener);
        if (fd < 0)
            return;
        auto c = std::make_unique<relaysim_client>();
        c->fd = fd;
        if (!relay_inbox_open(&c->in, relay_request_limits)) {
            tcp_close(fd);
            continue;
        }
        s.clients.push_back(std::move(c));
    }
}

// Reads what the client sent and answers every whole request in it.
void read_client(relaysim_server &s, relaysim_client &c)
{
    std::vector<uint8_t> reply;
    for (;;) {
        size_t room = 0, got = 0;
        uint8_t *at = relay_inbox_space(&c.in, &room);
        tcp_result r = tcp_read_some(c.fd, at, room, &got);
        if (r == tcp_would_block)
            return;
        if (r != tcp_ok) {
            drop_client(c);
            return;
        }
        relay_inbox_added(&c.in, got);
        const uint8_t *message = nullptr;
        uint32_t length = 0;
        for (;;) {
            relay_frame_state f = relay_inbox_next(&c.in, relay_request_limits, &message, &length);
            if (f == relay_frame_partial)
                break;
            // A length word out of limits: where the next message starts is lost.
            if (f == relay_frame_bad) {
                drop_client(c);
                return;
            }
            if (relaysim_serve(s, c, message, length, &reply) &&
                !send_message(c, reply.data(), reply.size())) {
                drop_client(c);
                return;
            }
            if (c.fd < 0)
                return;
        }
    }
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
        if (c->fd >= 0 && c->greeted && !send_message(*c, bytes, sizeof bytes))
            drop_client(*c);
}

void relaysim_run(relaysim_server &s, volatile int *stop)
{
    int64_t last_run_poll = 0;
    std::vector<pollfd> fds;
    while (!s.quit && !(stop && *stop)) {
        fds.clear();
        fds.push_back({.fd = s.listener, .events = POLLIN, .revents = 0});
        fds.push_back({.fd = s.control_listener, .events = POLLIN, .revents = 0});
        for (const auto &c : s.controls)
            fds.push_back({.fd = c.fd, .events = POLLIN, .revents = 0});
        for (const auto &c : s.clients)
            fds.push_back({.fd = c->fd, .events = POLLIN, .revents = 0});
        // In lock-step mode only the clients' requests let a core run.
        bool running = !s.options.lockstep && any_running(s);
        int wait = running ? int(run_poll_ms) : idle_wait_ms;
        int n = poll(fds.data(), fds.size(), wait);
        if (n < 0 && errno != EINTR)
            break;
        if (n > 0) {
            // The lists do not change before each entry has been looked at.
            size_t controls = s.controls.size(), clients = s.clients.size();
            for (size_t i = 0; i < controls; i++)
                if (fds[2 + i].revents)
                    relaysim_control_read(s, i);
            for (size_t i = 0; i < clients; i++)
                if (fds[2 + controls + i].revents && s.clients[i]->fd >= 0)
                    read_client(s, *s.clients[i]);
            if (fds[0].revents)
                accept_clients(s);
            if (fds[1].revents)
                relaysim_control_accept(s);
            forget_dropped(s);
        }
        if (running && tcp_now_ms() - last_run_poll >= run_poll_ms) {
            relaysim_poll_running(s);
            forget_dropped(s);
            last_run_poll = tcp_now_ms();
        }
    }
}
