// TCP stream sockets with deadlines over POSIX sockets and poll().
#include "platform/tcp_link.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

// Wraps POSIX calls on IPv4 stream sockets and turns their errno values into tcp_result codes.
// Deadlines are absolute readings of this monotonic clock, so one value can bound a connect and
// several sends without stretching. tcp_connect and tcp_send_all wait through tcp_wait, while
// tcp_read_some and tcp_write_some leave waiting to the caller. A socket from tcp_socket starts
// out blocking and needs tcp_set_nonblocking before tcp_connect, or connect itself could outlast
// the deadline.
int64_t tcp_now_ms()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Dotted text is tried first and needs no lookup. For a name, only the first address found is
// used, and getaddrinfo takes no deadline, so the call can block.
bool tcp_resolve_ipv4(const char *host, uint32_t *address)
{
    if (!host || !*host) return false;
    in_addr dotted;
    if (inet_pton(AF_INET, host, &dotted) == 1) {
        *address = dotted.s_addr;
        return true;
    }
    addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return false;
    *address = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return true;
}

int tcp_socket()
{
    return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

bool tcp_set_nonblocking(int fd)
{
    // F_SETFL replaces the status flags as a whole, so the present ones are read and kept.
    int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool tcp_set_nodelay(int fd)
{
    int on = 1;
    return setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0;
}

void tcp_close(int fd)
{
    if (fd >= 0) close(fd);
}

tcp_result tcp_wait(int fd, bool writable, int64_t deadline)
{
    for (;;) {
        int64_t left = deadline - tcp_now_ms();
        // A negative time-out would make poll wait without limit. With 0 it still looks once, so a
        // ready socket gives tcp_ok even after the deadline.
        if (left < 0) left = 0;
        pollfd p = {.fd = fd, .events = short(writable ? POLLOUT : POLLIN), .revents = 0};
        int n = poll(&p, 1, left > 0x7fffffff ? 0x7fffffff : int(left));
        if (n > 0) return tcp_ok; // errors and hang-ups show in the following call
        if (n == 0) {
            if (left == 0) return tcp_timeout;
            continue; // woken early by the clock's rounding
        }
        // After a signal the loop works out the remaining time afresh, so interruptions don't
        // extend the wait.
        if (errno != EINTR) return tcp_failed;
    }
}

tcp_result tcp_connect(int fd, uint32_t address, uint16_t port, int64_t deadline)
{
    sockaddr_in to;
    memset(&to, 0, sizeof to);
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = address;
    if (connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0) return tcp_ok;
    if (errno == ECONNREFUSED) return tcp_refused;
    // An interrupted connect carries on in the background like one in progress, so both are waited
    // for rather than started again.
    if (errno != EINPROGRESS && errno != EINTR) return tcp_failed;
    tcp_result w = tcp_wait(fd, true, deadline);
    if (w != tcp_ok) return w;
    int err = 0;
    socklen_t len = sizeof err;
    // Writability only says that the attempt has ended; SO_ERROR tells how.
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return tcp_failed;
    if (err == ECONNREFUSED) return tcp_refused;
    return err == 0 ? tcp_ok : tcp_failed;
}

tcp_result tcp_send_all(int fd, const uint8_t *bytes, size_t count, int64_t deadline,
                        size_t *sent)
{
    *sent = 0;
    while (count > 0) {
        // If 600 of 1000 bytes go out and the next wait times out, the result is tcp_timeout with
        // *sent at 600: the stream is cut mid-message.
        tcp_result w = tcp_wait(fd, true, deadline);
        if (w != tcp_ok) return w;
        ssize_t n = send(fd, bytes, count, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            return errno == EPIPE || errno == ECONNRESET ? tcp_closed : tcp_failed;
        }
        if (n == 0) return tcp_failed;
        bytes += n;
        count -= size_t(n);
        *sent += size_t(n);
    }
    return tcp_ok;
}

tcp_result tcp_read_some(int fd, uint8_t *buffer, size_t room, size_t *got)
{
    *got = 0;
    for (;;) {
        ssize_t n = recv(fd, buffer, room, 0);
        if (n > 0) {
            *got = size_t(n);
            return tcp_ok;
        }
        // A `room` of 0 would also make recv return 0 and look like a closed stream, so it must be
        // at least 1.
        if (n == 0) return tcp_closed;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return tcp_would_block;
        return errno == ECONNRESET ? tcp_closed : tcp_failed;
    }
}

tcp_result tcp_write_some(int fd, const uint8_t *bytes, size_t count, size_t *sent)
{
    *sent = 0;
    for (;;) {
        // MSG_DONTWAIT keeps this call from blocking whatever the descriptor's mode; tcp_read_some
        // depends on O_NONBLOCK.
        ssize_t n = send(fd, bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            *sent = size_t(n);
            return tcp_ok;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return tcp_would_block;
        return n < 0 && (errno == EPIPE || errno == ECONNRESET) ? tcp_closed : tcp_failed;
    }
}

int tcp_listen_loopback(uint16_t port, uint16_t *bound)
{
    int fd = tcp_socket();
    if (fd < 0) return -1;
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at;
    memset(&at, 0, sizeof at);
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname overwrites `at` with the bound address, which is how a port of 0 becomes the
    // real one.
    socklen_t len = sizeof at;
    if (bind(fd, reinterpret_cast<const sockaddr *>(&at), sizeof at) != 0 || listen(fd, 32) != 0 ||
        !tcp_set_nonblocking(fd) ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&at), &len) != 0) {
        close(fd);
        return -1;
    }
    if (bound) *bound = ntohs(at.sin_port);
    return fd;
}

int tcp_accept(int listener)
{
    // The flags are given here because on Linux an accepted socket doesn't inherit O_NONBLOCK from
    // its listener. With no connection pending, the result is -1 too.
    int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) tcp_set_nodelay(fd);
    return fd;
}
