// Ctrl-C in the headless program, sent to the real dspsim: a running
// device stops at its next instruction boundary and the session goes on;
// two Ctrl-C while nothing runs end the program as the signal does.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct child {
    pid_t pid = -1;
    int in = -1, out = -1, err = -1; // our ends of its standard streams
    std::string out_text, err_text;

    void start(const fs::path &dir, const std::string &arg) {
        int pin[2], pout[2], perr[2];
        ASSERT_EQ(pipe(pin), 0);
        ASSERT_EQ(pipe(pout), 0);
        ASSERT_EQ(pipe(perr), 0);
        std::string exe = std::string(DSP_BINARY_DIR) + "/dspsim";
        pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(127);
            dup2(pin[0], 0);
            dup2(pout[1], 1);
            dup2(perr[1], 2);
            for (int fd : {pin[0], pin[1], pout[0], pout[1], perr[0], perr[1]})
                close(fd);
            if (arg.empty())
                execl(exe.c_str(), "dspsim", static_cast<char *>(nullptr));
            else
                execl(exe.c_str(), "dspsim", arg.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        close(pin[0]);
        close(pout[1]);
        close(perr[1]);
        in = pin[1];
        out = pout[0];
        err = perr[0];
    }
    // Reads both outputs until `text` appears in the chosen one (or the
    // time is up); true when it did.
    bool wait_for(const std::string &text, bool on_err = false) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until) {
            const std::string &s = on_err ? err_text : out_text;
            if (s.find(text) != std::string::npos) return true;
            pollfd fds[2] = {{.fd = out, .events = POLLIN, .revents = 0},
                             {.fd = err, .events = POLLIN, .revents = 0}};
            if (poll(fds, 2, 100) <= 0) continue;
            char buf[4096];
            for (int i = 0; i < 2; i++) {
                if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
                ssize_t n = read(fds[i].fd, buf, sizeof buf);
                if (n > 0) (i ? err_text : out_text).append(buf, size_t(n));
                if (n == 0) return (on_err ? err_text : out_text).find(text) != std::string::npos;
            }
        }
        return false;
    }
    // Closes its input, reads what is left and returns its wait status.
    int finish() {
        if (in >= 0) close(in);
        in = -1;
        wait_for("\x01never");
        int status = 0;
        waitpid(pid, &status, 0);
        close(out);
        close(err);
        return status;
    }
};

fs::path scratch(const std::string &name) {
    fs::path d = fs::path(DSP_BINARY_DIR) / "tests" / "interrupt_scratch" / name;
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// A session that reads standard input, waiting for its first line.
void start_idle(child &c, const std::string &name) {
    c.start(scratch(name), "");
    ASSERT_TRUE(c.wait_for("SIMULATOR"));
}

// A Ctrl-C while nothing runs; true once the program has noted it (the
// note is on standard error, `notes` times so far).
bool break_idle(child &c, const std::string &notes) {
    kill(c.pid, SIGINT);
    return c.wait_for(notes, true);
}

TEST(Interrupt, CtrlCStopsTheRunningDeviceAndTheCommandFileGoesOn) {
    fs::path dir = scratch("run");
    std::ofstream(dir / "loop.cmd") << "asm p:$40 move (r0)+\n"
                                       "asm p:$41 jmp $40\n"
                                       "change pc $40\n"
                                       "go\n"
                                       "evaluate h `7\n"
                                       "quit\n";
    child c;
    c.start(dir, "loop.cmd");
    ASSERT_TRUE(c.wait_for("\ngo\n"));
    kill(c.pid, SIGINT);
    ASSERT_TRUE(c.wait_for("{SIMULATION ABORTED}")) << c.out_text;
    int status = c.finish();
    ASSERT_TRUE(WIFEXITED(status)) << c.out_text;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    size_t stop = c.out_text.find("{SIMULATION ABORTED}");
    size_t next = c.out_text.find("evaluate h `7");
    EXPECT_NE(next, std::string::npos) << c.out_text;
    EXPECT_LT(stop, next);
    // Stopped at an instruction boundary of the loop.
    EXPECT_TRUE(c.out_text.find("p:$0040 ") != std::string::npos ||
                c.out_text.find("p:$0041 ") != std::string::npos)
        << c.out_text;
}

// A device held in reset by an input file completes no instruction: the
// break is still taken, after a bounded wait, and the session goes on.
TEST(Interrupt, CtrlCStopsADeviceThatCompletesNoInstruction) {
    fs::path dir = scratch("reset_low");
    std::ofstream(dir / "low.io") << "0\n";
    std::ofstream(dir / "low.cmd") << "asm p:$0 jmp $0\n"
                                      "input reset low\n"
                                      "go\n"
                                      "evaluate h `7\n"
                                      "quit\n";
    child c;
    c.start(dir, "low.cmd");
    ASSERT_TRUE(c.wait_for("\ngo\n"));
    kill(c.pid, SIGINT);
    const bool stopped = c.wait_for("{SIMULATION ABORTED}");
    if (!stopped) kill(c.pid, SIGKILL);
    int status = c.finish();
    ASSERT_TRUE(stopped) << c.out_text;
    ASSERT_TRUE(WIFEXITED(status)) << c.out_text;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(c.out_text.find("evaluate h `7"), std::string::npos) << c.out_text;
}

TEST(Interrupt, TwoCtrlCWhileNothingRunsEndTheProgram) {
    child c;
    start_idle(c, "idle");
    ASSERT_TRUE(break_idle(c, "Ctrl-C again")) << c.err_text;
    kill(c.pid, SIGINT);
    int status = 0;
    waitpid(c.pid, &status, 0);
    close(c.in);
    close(c.out);
    close(c.err);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGINT);
}

TEST(Interrupt, ACommandBetweenTwoCtrlCKeepsTheProgram) {
    child c;
    start_idle(c, "between");
    ASSERT_TRUE(break_idle(c, "Ctrl-C again"));
    ASSERT_EQ(write(c.in, "evaluate h `5\n", 14), 14);
    // The line clears the pending break before it is echoed.
    ASSERT_TRUE(c.wait_for("evaluate h `5\n"));
    ASSERT_TRUE(break_idle(c, "dspsim)\n(Ctrl-C again")) << c.err_text;
    ASSERT_EQ(write(c.in, "quit\n", 5), 5);
    int status = c.finish();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Interrupt, CtrlCStopsAWriteOverAHugeBlock) {
    // Four billion words to write: the walk polls the break between chunks,
    // so the session goes on at once.
    child c;
    start_idle(c, "huge");
    ASSERT_EQ(write(c.in, "change em:0..$ffffffff 1\n", 25), 25);
    ASSERT_TRUE(c.wait_for("change em:0..$ffffffff 1\n"));
    kill(c.pid, SIGINT);
    ASSERT_EQ(write(c.in, "evaluate h `7\nquit\n", 19), 19);
    bool went_on = c.wait_for("evaluate h `7");
    if (!went_on) kill(c.pid, SIGKILL);
    int status = c.finish();
    ASSERT_TRUE(went_on) << c.out_text;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
