// relayfault: a Relay that misbehaves on purpose, for the tests of the
// hardware debuggers.  It stands between a client and a real Relay
// (relaysim), passes every message on, and spoils the replies to the
// requests its rules name:
//
//   relayfault --upstream PORT [--port N] [--port-file F] [--control S]
//              [--fault RULE]...
//
// A rule is OPCODE:ACTION[:VALUE][*COUNT]: OPCODE a request opcode or
// "any"; COUNT how many matching requests it spoils (default 1, 0 for
// every one).  Actions on the reply of a matching request:
//
//   status:N   the status word becomes N and the payload goes
//   drop       the reply is not sent (the client times out)
//   dup        the reply is sent twice
//   slip:N     the length word is N bytes off (the bytes are not)
//   payload    the payload is cut to half its length
//   seq        the reply names the next request's sequence number
//   delay:MS   the reply is held back MS milliseconds
//   close      the request is not passed on; the connection is closed
//   stall      the request and every later one of the connection go
//              unanswered
//
// The control socket takes one line at a time and answers "ok" or
// "error ...": "fault RULE" adds a rule, "clear" drops them all, "quit"
// ends the program.  Event messages pass unchanged.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "hwtarget/relay_wire.h"
#include "platform/tcp_link.h"

namespace {

enum fault_kind { f_status, f_drop, f_dup, f_slip, f_payload, f_seq, f_delay, f_close, f_stall };

struct fault_rule {
    int64_t opcode; // -1: any
    fault_kind kind;
    int64_t value;
    int64_t left;   // matches still to spoil; 0 for every one
};

struct fault_row {
    const char *name;
    fault_kind kind;
    bool takes_value;
};
constexpr fault_row fault_rows[] = {
    {.name = "status", .kind = f_status, .takes_value = true},
    {.name = "drop", .kind = f_drop, .takes_value = false},
    {.name = "dup", .kind = f_dup, .takes_value = false},
    {.name = "slip", .kind = f_slip, .takes_value = true},
    {.name = "payload", .kind = f_payload, .takes_value = false},
    {.name = "seq", .kind = f_seq, .takes_value = false},
    {.name = "delay", .kind = f_delay, .takes_value = true},
    {.name = "close", .kind = f_close, .takes_value = false},
    {.name = "stall", .kind = f_stall, .takes_value = false},
};

std::vector<fault_rule> rules;

bool parse_rule(const std::string &text, fault_rule *r)
{
    std::string t = text;
    r->left = 1;
    size_t star = t.find('*');
    if (star != std::string::npos) {
        r->left = strtoll(t.c_str() + star + 1, nullptr, 10);
        t.resize(star);
    }
    std::vector<std::string> parts;
    size_t at = 0;
    for (;;) {
        size_t colon = t.find(':', at);
        parts.push_back(t.substr(at, colon == std::string::npos ? colon : colon - at));
        if (colon == std::string::npos)
            break;
        at = colon + 1;
    }
    if (parts.size() < 2)
        return false;
    r->opcode = parts[0] == "any" ? -1 : strtoll(parts[0].c_str(), nullptr, 10);
    for (const fault_row &row : fault_rows) {
        if (parts[1] != row.name)
            continue;
        if (row.takes_value != (parts.size() == 3))
            return false;
        r->kind = row.kind;
        r->value = row.takes_value ? strtoll(parts[2].c_str(), nullptr, 10) : 0;
        return true;
    }
    return false;
}

// The rule a request of this opcode meets, used up by one match.
bool take_rule(uint32_t opcode, fault_rule *out)
{
    for (size_t i = 0; i < rules.size(); i++) {
        fault_rule &r = rules[i];
        if (r.opcode >= 0 && uint32_t(r.opcode) != opcode)
            continue;
        *out = r;
        if (r.left > 0 && --r.left == 0)
            rules.erase(rules.begin() + long(i));
        return true;
    }
    return false;
}

struct held_reply {
    int64_t due;
    std::vector<uint8_t> bytes;
};

// One client and its connection to the Relay behind.
struct pair_conn {
    int client = -1, upstream = -1;
    relay_inbox from_client, from_upstream;
    std::deque<fault_rule> pending; // per request passed on, in order; f_status etc.
    std::vector<held_reply> held;
    bool stalled = false;
};

constexpr fault_rule no_fault = {.opcode = -1, .kind = f_delay, .value = 0, .left = 0};

void close_pair(pair_conn &p)
{
    if (p.client >= 0)
        tcp_close(p.client);
    if (p.upstream >= 0)
        tcp_close(p.upstream);
    p.client = p.upstream = -1;
    relay_inbox_close(&p.from_client);
    relay_inbox_close(&p.from_upstream);
}

bool send_all(int fd, const std::vector<uint8_t> &bytes)
{
    size_t sent = 0;
    return tcp_send_all(fd, bytes.data(), bytes.size(), tcp_now_ms() + 5000, &sent) == tcp_ok;
}

// A reply as the rule spoils it: the messages to send (none, one or two).
std::vector<std::vector<uint8_t>> spoil(const fault_rule &r, std::vector<uint8_t> m)
{
    switch (r.kind) {
    case f_status:
        relay_put_be32(&m[8], uint32_t(r.value));
        m.resize(relay_reply_header_bytes);
        relay_put_be32(&m[0], relay_reply_header_bytes);
        return {m};
    case f_drop: return {};
    case f_dup: return {m, m};
    case f_slip: relay_put_be32(&m[0], uint32_t(int64_t(relay_get_be32(&m[0])) + r.value)); return {m};
    case f_payload: {
        size_t payload = m.size() - relay_reply_header_bytes;
        m.resize(relay_reply_header_bytes + payload / 2);
        relay_put_be32(&m[0], uint32_t(m.size()));
        return {m};
    }
    case f_seq: relay_put_be32(&m[36], relay_get_be32(&m[36]) + 1); return {m};
    default: return {m};
    }
}

// Whole messages of one side, handed to `on`; false when the side closed
// or its stream is lost.
template <typename F> bool pump(int fd, relay_inbox &in, relay_frame_limits limits, F on)
{
    size_t room = 0, got = 0;
    uint8_t *at = relay_inbox_space(&in, &room);
    tcp_result r = tcp_read_some(fd, at, room, &got);
    if (r == tcp_would_block)
        return true;
    if (r != tcp_ok)
        return false;
    relay_inbox_added(&in, got);
    for (;;) {
        const uint8_t *message = nullptr;
        uint32_t length = 0;
        relay_frame_state f = relay_inbox_next(&in, limits, &message, &length);
        if (f == relay_frame_partial)
            return true;
        if (f == relay_frame_bad)
            return false;
        if (!on(std::vector<uint8_t>(message, message + length)))
            return false;
    }
}

bool from_client(pair_conn &p, const std::vector<uint8_t> &m)
{
    if (p.stalled)
        return true;
    fault_rule r = no_fault;
    take_rule(relay_get_be32(&m[4]), &r);
    if (r.kind == f_close)
        return false;
    if (r.kind == f_stall) {
        p.stalled = true;
        return true;
    }
    p.pending.push_back(r);
    return send_all(p.upstream, m);
}

bool from_upstream(pair_conn &p, const std::vector<uint8_t> &m)
{
    if (relay_get_be32(&m[4]) == relay_op_event)
        return p.stalled || send_all(p.client, m);
    fault_rule r = no_fault;
    if (!p.pending.empty()) {
        r = p.pending.front();
        p.pending.pop_front();
    }
    if (p.stalled)
        return true;
    int64_t due = tcp_now_ms() + (r.kind == f_delay ? r.value : 0);
    for (std::vector<uint8_t> &out : spoil(r, m))
        p.held.push_back({.due = due, .bytes = std::move(out)});
    return true;
}

bool flush_held(pair_conn &p)
{
    int64_t now = tcp_now_ms();
    // In order: a reply held back holds back those behind it.
    while (!p.held.empty() && p.held.front().due <= now) {
        if (!send_all(p.client, p.held.front().bytes))
            return false;
        p.held.erase(p.held.begin());
    }
    return true;
}

int open_control(const std::string &path)
{
    sockaddr_un at = {};
    at.sun_family = AF_UNIX;
    if (path.size() >= sizeof at.sun_path)
        return -1;
    memcpy(at.sun_path, path.c_str(), path.size() + 1);
    unlink(path.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr *>(&at), sizeof at) != 0 ||
        listen(fd, 4) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    return fd;
}

std::string control_line(const std::string &line, bool *quit)
{
    if (line == "clear") {
        rules.clear();
        return "ok";
    }
    if (line == "quit") {
        *quit = true;
        return "ok";
    }
    if (line.rfind("fault ", 0) == 0) {
        fault_rule r;
        if (!parse_rule(line.substr(6), &r))
            return "error bad rule " + line.substr(6);
        rules.push_back(r);
        return "ok";
    }
    return "error unknown command: " + line;
}

volatile int stop;
void on_signal(int)
{
    stop = 1;
}

}  // namespace

int main(int argc, char **argv)
{
    uint16_t port = 0, upstream = 0;
    std::string port_file, control;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string o = argv[i], v = argv[i + 1];
        if (o == "--port")
            port = uint16_t(atoi(v.c_str()));
        else if (o == "--port-file")
            port_file = v;
        else if (o == "--control")
            control = v;
        else if (o == "--upstream")
            upstream = uint16_t(atoi(v.c_str()));
        else if (o == "--fault") {
            fault_rule r;
            if (!parse_rule(v, &r)) {
                fprintf(stderr, "relayfault: bad rule %s\n", v.c_str());
                return 2;
            }
            rules.push_back(r);
        } else {
            fprintf(stderr, "relayfault: unknown option %s\n", o.c_str());
            return 2;
        }
    }
    if (!upstream) {
        fprintf(stderr, "relayfault: --upstream PORT is needed\n");
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    struct sigaction sa = {};
    sa.sa_handler = on_signal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    uint16_t bound = 0;
    int listener = tcp_listen_loopback(port, &bound);
    int control_fd = control.empty() ? -1 : open_control(control);
    if (listener < 0 || (!control.empty() && control_fd < 0)) {
        fprintf(stderr, "relayfault: cannot listen\n");
        return 1;
    }
    if (!port_file.empty()) {
        std::string tmp = port_file + ".tmp";
        FILE *f = fopen(tmp.c_str(), "w");
        if (!f || fprintf(f, "%u\n", unsigned(bound)) < 0 || fclose(f) != 0 ||
            rename(tmp.c_str(), port_file.c_str()) != 0)
            return 1;
    }
    std::vector<std::unique_ptr<pair_conn>> pairs;
    std::vector<int> controls;
    std::vector<std::string> control_text;
    bool quit = false;
    std::vector<pollfd> fds;
    while (!quit && !stop) {
        fds.clear();
        fds.push_back({.fd = listener, .events = POLLIN, .revents = 0});
        fds.push_back({.fd = control_fd, .events = POLLIN, .revents = 0});
        for (int c : controls)
            fds.push_back({.fd = c, .events = POLLIN, .revents = 0});
        for (auto &p : pairs) {
            fds.push_back({.fd = p->client, .events = POLLIN, .revents = 0});
            fds.push_back({.fd = p->upstream, .events = POLLIN, .revents = 0});
        }
        if (poll(fds.data(), fds.size(), 10) < 0)
            continue;
        size_t nc = controls.size(), np = pairs.size();
        for (size_t i = 0; i < nc; i++) {
            if (!fds[2 + i].revents)
                continue;
            char buf[512];
            ssize_t n = read(controls[i], buf, sizeof buf);
            if (n <= 0) {
                close(controls[i]);
                controls[i] = -1;
                continue;
            }
            control_text[i].append(buf, size_t(n));
            size_t end;
            while ((end = control_text[i].find('\n')) != std::string::npos) {
                std::string answer = control_line(control_text[i].substr(0, end), &quit) + "\n";
                control_text[i].erase(0, end + 1);
                send_all(controls[i], std::vector<uint8_t>(answer.begin(), answer.end()));
            }
        }
        for (size_t i = 0; i < np; i++) {
            pair_conn &p = *pairs[i];
            bool ok = true;
            if (fds[2 + nc + 2 * i].revents)
                ok = pump(p.client, p.from_client, relay_request_limits,
                          [&p](const std::vector<uint8_t> &m) { return from_client(p, m); });
            if (ok && fds[3 + nc + 2 * i].revents)
                ok = pump(p.upstream, p.from_upstream, relay_reply_limits,
                          [&p](const std::vector<uint8_t> &m) { return from_upstream(p, m); });
            if (ok)
                ok = flush_held(p);
            if (!ok)
                close_pair(p);
        }
        std::erase_if(pairs, [](const std::unique_ptr<pair_conn> &p) { return p->client < 0; });
        for (size_t i = 0; i < controls.size(); i++)
            if (controls[i] < 0) {
                controls.erase(controls.begin() + long(i));
                control_text.erase(control_text.begin() + long(i));
                i--;
            }
        if (fds[0].revents) {
            int fd = tcp_accept(listener);
            if (fd >= 0) {
                auto p = std::make_unique<pair_conn>();
                p->client = fd;
                p->upstream = tcp_socket();
                if (p->upstream < 0 ||
                    tcp_connect(p->upstream, htonl(0x7F000001), upstream, tcp_now_ms() + 5000) !=
                        tcp_ok ||
                    !relay_inbox_open(&p->from_client, relay_request_limits) ||
                    !relay_inbox_open(&p->from_upstream, relay_reply_limits)) {
                    close_pair(*p);
                } else {
                    pairs.push_back(std::move(p));
                }
            }
        }
        if (control_fd >= 0 && fds[1].revents) {
            int fd = accept4(control_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd >= 0) {
                controls.push_back(fd);
                control_text.emplace_back();
            }
        }
    }
    for (auto &p : pairs)
        close_pair(*p);
    if (control_fd >= 0) {
        close(control_fd);
        unlink(control.c_str());
    }
    return 0;
}
