// A program on a pseudo-terminal, as a person at a terminal runs it: the
// test types bytes and reads what the terminal shows (escape sequences and
// carriage returns taken out).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

class pty_session {
public:
    ~pty_session() { stop(); }

    // Starts `argv` in `dir` with the environment's TERM set to `term`.
    bool start(const std::vector<std::string> &argv, const std::string &dir,
               const char *term = "xterm")
    {
        struct winsize ws = {};
        ws.ws_row = 24;
        ws.ws_col = 100;
        pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
        if (pid_ < 0)
            return false;
        if (pid_ == 0) {
            if (chdir(dir.c_str()) != 0)
                _exit(127);
            setenv("TERM", term, 1);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            std::vector<char *> av;
            for (const auto &a : argv)
                av.push_back(const_cast<char *>(a.c_str()));
            av.push_back(nullptr);
            execv(av[0], av.data());
            _exit(127);
        }
        return true;
    }

    // Types once the program reads keys one by one (a line editor has the
    // terminal out of its line mode): keys typed while a command runs are
    // echoed by the terminal and then again by the editor, as in any shell.
    void type(const std::string &bytes)
    {
        wait_key_mode();
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                return;
            done += static_cast<size_t>(n);
        }
    }

    // Reads until the shown text holds `text` `count` times in all, or the
    // time runs out; true when it does.
    bool wait_for(const std::string &text, int count = 1, int timeout_ms = 20000)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (occurrences(text) < count) {
            int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            until - std::chrono::steady_clock::now())
                                            .count());
            if (left <= 0 || !read_some(left))
                return false;
        }
        return true;
    }

    int occurrences(const std::string &text) const
    {
        int n = 0;
        for (size_t at = shown_.find(text); at != std::string::npos; at = shown_.find(text, at + 1))
            n++;
        return n;
    }

    // What the terminal showed: printable characters and line ends.
    const std::string &shown() const { return shown_; }

    // Waits for the program to end; its exit status, -1 on a time-out.
    int wait_exit(int timeout_ms = 20000)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            int status = 0;
            pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() > until)
                return -1;
            read_some(50);
        }
    }

    void stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (fd_ >= 0) {
            close(fd_);
            fd_ = -1;
        }
    }

private:
    void wait_key_mode(int timeout_ms = 20000)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        struct termios t;
        while (tcgetattr(fd_, &t) == 0 && (t.c_lflag & ICANON) &&
               std::chrono::steady_clock::now() < until)
            read_some(10);
    }

    bool read_some(int timeout_ms)
    {
        struct pollfd p = {.fd = fd_, .events = POLLIN, .revents = 0};
        if (poll(&p, 1, timeout_ms) <= 0)
            return false;
        char buf[4096];
        ssize_t n = read(fd_, buf, sizeof buf);
        if (n <= 0)
            return false;
        take(std::string(buf, static_cast<size_t>(n)));
        return true;
    }

    // Escape sequences (CSI and the two-byte ones) and carriage returns are
    // how the terminal draws; what is left is the text it shows.
    void take(const std::string &raw)
    {
        for (char c : raw) {
            if (esc_ == 1) {
                esc_ = c == '[' ? 2 : 0;
                continue;
            }
            if (esc_ == 2) {
                if (c >= 0x40 && c <= 0x7e)
                    esc_ = 0;
                continue;
            }
            if (c == 0x1b) {
                esc_ = 1;
                continue;
            }
            if (c == '\n' || (c >= ' ' && c < 0x7f))
                shown_ += c;
        }
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    int esc_ = 0;
    std::string shown_;
};
