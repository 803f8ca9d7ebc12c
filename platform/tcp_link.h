// TCP stream sockets with deadlines, over POSIX sockets and poll(): what the
// Relay client and a Relay server need of the network.  Sockets are
// non-blocking throughout; every wait is bounded by an absolute deadline
// on a monotonic clock, and no call raises SIGPIPE.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Milliseconds on a monotonic clock.
int64_t tcp_now_ms();

enum tcp_result : uint8_t {
    tcp_ok,
    tcp_timeout,     // the deadline passed
    tcp_failed,      // the system refused the operation
    tcp_refused,     // the peer refused the connection
    tcp_closed,      // the peer ended the stream
    tcp_would_block, // nothing to read now (tcp_read_some only)
};

// The IPv4 address of `host`, dotted text or a name to look up, in network
// order.  False when it has none.
bool tcp_resolve_ipv4(const char *host, uint32_t *address);

// A stream socket, or -1.
int tcp_socket();
bool tcp_set_nonblocking(int fd);
bool tcp_set_nodelay(int fd);
// Connects a non-blocking socket, waiting at most until the deadline.
tcp_result tcp_connect(int fd, uint32_t address, uint16_t port, int64_t deadline);
void tcp_close(int fd);

// Waits until the socket is readable (or writable) or the deadline passes.
tcp_result tcp_wait(int fd, bool writable, int64_t deadline);
// Sends every byte, waiting for room until the deadline; *sent gives how
// many went.
tcp_result tcp_send_all(int fd, const uint8_t *bytes, size_t count, int64_t deadline,
                        size_t *sent);
// One read of at most `room` bytes without waiting.
tcp_result tcp_read_some(int fd, uint8_t *buffer, size_t room, size_t *got);
// One write of at most `count` bytes without waiting (tcp_would_block when
// the socket takes none now).
tcp_result tcp_write_some(int fd, const uint8_t *bytes, size_t count, size_t *sent);

// A listening socket on 127.0.0.1 (port 0: an ephemeral one), non-blocking;
// *bound gives the port taken.  -1 on failure.
int tcp_listen_loopback(uint16_t port, uint16_t *bound);
// An accepted connection, non-blocking and without Nagle delay, or -1.
int tcp_accept(int listener);
