// The terminal of the full-screen console (see term_screen.h).
#include "platform/term_screen.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

int in_fd = STDIN_FILENO;
int out_fd = STDOUT_FILENO;

// What term_start changed, for term_stop and the fatal-signal path.
struct term_saved {
    volatile sig_atomic_t active;
    struct termios settings;
};
term_saved saved;

int winch_pipe[2] = {-1, -1};

// Bytes read but not yet turned into keys (a sequence may arrive split).
unsigned char pending[64];
size_t pending_len;

const char enter_screen[] = "\x1b[22;0t\x1b[?1049h\x1b[H\x1b[2J";
const char leave_screen[] = "\x1b[0m\x1b[?25h\x1b[2J\x1b[?1049l\x1b[23;0t";

// Fatal signals put the terminal back before their default action.  SIGFPE
// is not among them: it is left as the system sets it.
constexpr int fatal_signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGABRT, SIGTERM, SIGHUP};
constexpr int fatal_count = sizeof fatal_signals / sizeof fatal_signals[0];
struct sigaction old_fatal[fatal_count];

// Async-signal-safe: only write and tcsetattr.
void restore_raw()
{
    if (!saved.active)
        return;
    saved.active = 0;
    ssize_t n = write(out_fd, leave_screen, sizeof leave_screen - 1);
    (void)n;
    tcsetattr(in_fd, TCSANOW, &saved.settings);
}

void on_fatal(int sig)
{
    restore_raw();
    for (int i = 0; i < fatal_count; i++) {
        if (fatal_signals[i] == sig) {
            sigaction(sig, &old_fatal[i], nullptr);
            break;
        }
    }
    // A fault repeats at the same instruction when the handler returns and
    // reaches the previous action with its own details; the others are
    // raised again.
    if (sig != SIGSEGV && sig != SIGBUS && sig != SIGILL)
        raise(sig);
}

void on_winch(int)
{
    int e = errno;
    char b = 1;
    ssize_t n = write(winch_pipe[1], &b, 1);
    (void)n;
    errno = e;
}

void at_exit() { term_stop(); }

int64_t now_ms()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool open_winch_pipe()
{
    if (winch_pipe[0] >= 0)
        return true;
    if (pipe(winch_pipe) != 0)
        return false;
    for (int fd : winch_pipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    return true;
}

void drain_winch_pipe()
{
    char buf[32];
    while (read(winch_pipe[0], buf, sizeof buf) > 0) {
    }
}

// The key code of a CSI or SS3 sequence's final byte (and first number).
int sequence_key(unsigned char final, int number)
{
    switch (final) {
    case 'A': return term_key_up;
    case 'B': return term_key_down;
    case 'C': return term_key_right;
    case 'D': return term_key_left;
    case 'E':
    case 'G': return term_key_clear;
    case '~':
        switch (number) {
        case 2: return term_key_insert;
        case 3: return term_key_delete;
        case 5: return term_key_page_up;
        case 6: return term_key_page_down;
        default: return term_key_none;
        }
    default: return term_key_none;
    }
}

} // namespace

void term_attach(int in, int out)
{
    in_fd = in;
    out_fd = out;
    pending_len = 0;
}

bool term_is_terminal() { return isatty(in_fd) && isatty(out_fd); }
bool term_active() { return saved.active != 0; }

bool term_start(const char *title, void (*on_break)(int))
{
    if (saved.active)
        return true;
    struct termios t;
    if (tcgetattr(in_fd, &t) != 0 || !open_winch_pipe())
        return false;
    saved.settings = t;
    t.c_lflag &= ~tcflag_t(ICANON | ECHO | IEXTEN);
    t.c_lflag |= ISIG;
    t.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR | IGNCR);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    // Ctrl-Z is a key of the line editor here, not a job-control stop.
    t.c_cc[VSUSP] = _POSIX_VDISABLE;
    if (tcsetattr(in_fd, TCSANOW, &t) != 0)
        return false;
    saved.active = 1;

    // The break and size handlers stay from the first start on: a break
    // while the screen is given back (a key awaited after a shell command)
    // is still a break, not the end of the program.
    static bool signals_installed;
    if (!signals_installed) {
        signals_installed = true;
        struct sigaction sa = {};
        sigemptyset(&sa.sa_mask);
        sa.sa_handler = on_break;
        sa.sa_flags = 0; // no SA_RESTART: a wait ends at the break
        sigaction(SIGINT, &sa, nullptr);
        sigaction(SIGQUIT, &sa, nullptr);
        sa.sa_handler = on_winch;
        sa.sa_flags = SA_RESTART;
        sigaction(SIGWINCH, &sa, nullptr);
        sa.sa_handler = on_fatal;
        sa.sa_flags = SA_RESETHAND;
        for (int i = 0; i < fatal_count; i++)
            sigaction(fatal_signals[i], &sa, &old_fatal[i]);
        atexit(at_exit);
    }
    drain_winch_pipe();

    char head[160];
    int n = snprintf(head, sizeof head, "%s\x1b]0;%.100s\x07", enter_screen, title ? title : "");
    term_write(head, size_t(n));
    return true;
}

void term_stop()
{
    if (!saved.active)
        return;
    restore_raw();
}

void term_size(int *cols, int *rows)
{
    struct winsize ws = {};
    if (ioctl(out_fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) {
        *cols = 80;
        *rows = 24;
        return;
    }
    *cols = ws.ws_col;
    *rows = ws.ws_row;
}

bool term_write(const char *text, size_t len)
{
    while (len > 0) {
        ssize_t n = write(out_fd, text, len);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        text += n;
        len -= size_t(n);
    }
    return true;
}

int term_decode_key(const unsigned char *buf, size_t len, bool more_may_come, size_t *used)
{
    *used = 0;
    if (len == 0)
        return -1;
    if (buf[0] != 0x1b) {
        *used = 1;
        return buf[0] == 0x7f ? int(term_key_back) : int(buf[0]);
    }
    auto lone_escape = [&]() {
        if (more_may_come)
            return -1;
        *used = 1;
        return int(term_key_escape);
    };
    if (len < 2)
        return lone_escape();
    if (buf[1] == 'O') {
        if (len < 3)
            return lone_escape();
        *used = 3;
        return sequence_key(buf[2], 0);
    }
    if (buf[1] != '[') {
        *used = 1;
        return term_key_escape;
    }
    // CSI: parameter bytes, intermediate bytes, one final byte.
    int number = 0;
    bool first = true;
    for (size_t i = 2; i < len; i++) {
        unsigned char b = buf[i];
        if (b >= 0x40 && b <= 0x7e) {
            *used = i + 1;
            return sequence_key(b, number);
        }
        if (b < 0x20 || b > 0x3f) {
            // Not a sequence after all: the Escape alone.
            *used = 1;
            return term_key_escape;
        }
        if (first && b >= '0' && b <= '9' && number < 1000)
            number = number * 10 + (b - '0');
        else if (b == ';')
            first = false;
    }
    return lone_escape();
}

term_wait_result term_read_key(int timeout_ms, int *key)
{
    *key = term_key_none;
    int64_t deadline = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
    bool escape_waited = false;
    for (;;) {
        if (pending_len > 0) {
            size_t used;
            int k = term_decode_key(pending, pending_len, !escape_waited, &used);
            if (k >= 0) {
                memmove(pending, pending + used, pending_len - used);
                pending_len -= used;
                escape_waited = false;
                if (k == term_key_none)
                    continue; // a key without code or character
                *key = k;
                return term_wait_key;
            }
        }
        // An unfinished sequence waits 50 ms for its rest.
        bool partial = pending_len > 0;
        int wait = -1;
        if (partial) {
            wait = 50;
        } else if (deadline >= 0) {
            int64_t left = deadline - now_ms();
            wait = left < 0 ? 0 : int(left);
        }
        struct pollfd fds[2] = {{in_fd, POLLIN, 0}, {winch_pipe[0], POLLIN, 0}};
        int nfds = winch_pipe[0] >= 0 ? 2 : 1;
        int r = poll(fds, nfds, wait);
        if (r < 0) {
            if (errno == EINTR)
                return term_wait_signal;
            return term_wait_closed;
        }
        if (nfds == 2 && (fds[1].revents & POLLIN)) {
            drain_winch_pipe();
            return term_wait_resized;
        }
        if (r == 0) {
            if (partial) {
                escape_waited = true;
                continue;
            }
            return term_wait_timeout;
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            if (pending_len == sizeof pending)
                pending_len = 0; // a run of garbage: start again
            ssize_t n = read(in_fd, pending + pending_len, sizeof pending - pending_len);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                return errno == EINTR ? term_wait_signal : term_wait_timeout;
            if (n <= 0)
                return term_wait_closed;
            pending_len += size_t(n);
        }
    }
}

void term_wait_byte()
{
    struct termios t, keep;
    bool have = tcgetattr(in_fd, &keep) == 0;
    if (have) {
        t = keep;
        t.c_lflag &= ~tcflag_t(ICANON | ECHO);
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        tcsetattr(in_fd, TCSANOW, &t);
    }
    unsigned char b;
    ssize_t n = read(in_fd, &b, 1);
    (void)n;
    if (have)
        tcsetattr(in_fd, TCSANOW, &keep);
}
