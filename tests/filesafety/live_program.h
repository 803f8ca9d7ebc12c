// A program of this build run as a user runs it, for the tests of what
// happens to files around it: standard input and output through pipes or
// a pseudo-terminal, lines typed while it runs, signals sent to it, and
// its limits and environment set before it starts.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace live {

namespace fs = std::filesystem;

struct options {
    bool terminal = false;         // a pseudo-terminal in place of the pipes
    rlim_t file_size_limit = 0;    // RLIMIT_FSIZE when not 0 (SIGXFSZ ignored)
    std::vector<std::string> env;  // NAME=VALUE added to the environment
};

struct program {
    pid_t pid = -1;
    int to = -1;   // its standard input (or the terminal)
    int from = -1; // its standard output and error (or the terminal)
    std::string seen;

    ~program() { stop(); }

    bool start(const std::string &name, const std::vector<std::string> &args, const fs::path &dir,
               const options &o = {}) {
        const std::string exe = std::string(DSP_BINARY_DIR) + "/" + name;
        int in[2] = {-1, -1}, out[2] = {-1, -1}, master = -1;
        if (o.terminal) {
            pid = forkpty(&master, nullptr, nullptr, nullptr);
        } else {
            if (pipe(in) != 0 || pipe(out) != 0) return false;
            pid = fork();
        }
        if (pid < 0) return false;
        if (pid == 0) {
            if (!o.terminal) {
                dup2(in[0], 0);
                dup2(out[1], 1);
                dup2(out[1], 2);
                close(in[0]), close(in[1]), close(out[0]), close(out[1]);
            }
            if (chdir(dir.c_str()) != 0) _exit(127);
            for (const std::string &e : o.env) putenv(strdup(e.c_str()));
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            if (o.file_size_limit) {
                // An ignored signal stays ignored in the program: a write
                // beyond the limit fails with EFBIG, as on a full disk.
                signal(SIGXFSZ, SIG_IGN);
                struct rlimit lim = {o.file_size_limit, o.file_size_limit};
                setrlimit(RLIMIT_FSIZE, &lim);
            }
            std::vector<char *> av{const_cast<char *>(name.c_str())};
            for (const std::string &a : args) av.push_back(const_cast<char *>(a.c_str()));
            av.push_back(nullptr);
            execv(exe.c_str(), av.data());
            _exit(127);
        }
        if (o.terminal) {
            to = from = master;
        } else {
            close(in[0]);
            close(out[1]);
            to = in[1];
            from = out[0];
        }
        return true;
    }

    void type(const std::string &line) {
        std::string l = line + "\n";
        ssize_t n = write(to, l.data(), l.size());
        (void)n;
    }

    // Reads what it prints until `text` has appeared (true) or the time is
    // up or its output ends (false).
    bool wait_for(const std::string &text, int ms = 20000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (seen.find(text) == std::string::npos) {
            int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                               end - std::chrono::steady_clock::now())
                               .count());
            if (left <= 0 || !read_some(left)) return false;
        }
        return true;
    }

    void send(int sig) { kill(pid, sig); }

    // Its end: the exit status, or 128 + the signal that ended it; -1 when
    // it did not end in time (it is then killed).
    int finish(int ms = 30000) {
        if (to >= 0 && to != from) close(to);
        if (to != from) to = -1;
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                pid = -1;
                return -1;
            }
            read_some(20);
        }
        while (read_some(0)) {
        }
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    void stop() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
        if (to >= 0 && to != from) close(to);
        if (from >= 0) close(from);
        to = from = -1;
    }

  private:
    bool read_some(int ms) {
        if (from < 0) return false;
        struct pollfd p = {from, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return false;
        char buf[4096];
        ssize_t n = read(from, buf, sizeof buf);
        if (n <= 0) return false;
        seen.append(buf, size_t(n));
        return true;
    }
};

// A fresh directory per test.
inline fs::path scratch(const std::string &name) {
    fs::path d = fs::path(DSP_BINARY_DIR) / "filesafety_scratch" / name;
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

inline std::string slurp(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The names in a directory, sorted, blank-separated.
inline std::string listing(const fs::path &dir) {
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string s;
    for (const std::string &n : names) s += n + " ";
    return s;
}

} // namespace live
