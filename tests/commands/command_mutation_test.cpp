// Damaged command lines: the lines of the shipped and end-to-end command
// files, mutated (characters flipped, runs cut or repeated, numbers made
// extreme), run through the interpreter on a fresh device.  Each
// must be refused or carried out without a crash, an overflow or a hang.
// Commands that write files, run the shell, end the session or start a run
// are left out; the lines run in an empty working directory.  A line that
// asks for a huge but legal amount of work (a display of four billion
// words) is stopped after a while as a user would stop it, by a break.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_mutate.h"
#include "fe/fe_output.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "platform/headless.h"

namespace {

std::vector<std::string> sample_lines() {
    std::vector<std::string> lines;
    for (const char *dir : {DSP_SOURCE_DIR "/tests/e2e", DSP_SOURCE_DIR "/examples"}) {
        DIR *d = opendir(dir);
        if (!d) continue;
        std::vector<std::string> names;
        while (dirent *e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".cmd") == 0) names.push_back(n);
        }
        closedir(d);
        std::sort(names.begin(), names.end()); // the same order on every machine
        for (const auto &n : names) {
            std::vector<uint8_t> b = fuzz_read_file(std::string(dir) + "/" + n);
            std::string line;
            for (uint8_t c : b) {
                if (c == '\n' || c == '\r') {
                    if (!line.empty()) lines.push_back(line);
                    line.clear();
                } else {
                    line += char(c);
                }
            }
            if (!line.empty()) lines.push_back(line);
        }
    }
    return lines;
}

// Whether the line names a command that leaves the test's sandbox or
// starts a run whose length the line chooses.
bool left_out(const std::string &line) {
    static const cmd_row *const rows[] = {
        &cmd_row_system, &cmd_row_quit,   &cmd_row_log,    &cmd_row_save,  &cmd_row_output,
        &cmd_row_redirect, &cmd_row_path, &cmd_row_go,     &cmd_row_step,  &cmd_row_next,
        &cmd_row_trace,  &cmd_row_until,  &cmd_row_finish, &cmd_row_wait,  &cmd_row_more,
        &cmd_row_reset};
    if (!cmd_tokenize_checked(line.c_str())) return false;
    if (!cmd_lookup(1)) return false;
    const cmd_row *row = cmd_table[cmd_tok->values[1].first];
    return std::find(std::begin(rows), std::end(rows), row) != std::end(rows);
}

void on_alarm(int) {
    user_break_flag = 1;
}

// A break a quarter of a second from now, as a user's Ctrl-C; 0 cancels.
void arm_break(bool on) {
    itimerval t{};
    t.it_value.tv_usec = on ? 250000 : 0;
    setitimer(ITIMER_REAL, &t, nullptr);
}

struct CommandMutation : ::testing::Test {
    void SetUp() override {
        ASSERT_NE(getcwd(home, sizeof home), nullptr);
        std::string t = testing::TempDir() + "cmdfuzzXXXXXX";
        work = mkdtemp(t.data());
        ASSERT_EQ(chdir(work.c_str()), 0);
        headless_install(false);
        struct sigaction sa = {};
        sa.sa_handler = on_alarm;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGALRM, &sa, &old_alarm);
    }
    void TearDown() override {
        arm_break(false);
        sigaction(SIGALRM, &old_alarm, nullptr);
        user_break_flag = 0;
        dev_delete_all();
        EXPECT_EQ(chdir(home), 0);
        // whatever a refused or accepted line left behind
        if (DIR *d = opendir(work.c_str())) {
            while (dirent *e = readdir(d))
                if (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))
                    unlink((work + "/" + e->d_name).c_str());
            closedir(d);
        }
        rmdir(work.c_str());
    }
    char home[4096] = {};
    std::string work;
    struct sigaction old_alarm = {};
};

} // namespace

TEST_F(CommandMutation, DamagedLinesAreRefusedOrCarriedOut) {
    std::vector<std::string> lines = sample_lines();
    ASSERT_GT(lines.size(), 50u);
    fuzz_rng rng(fuzz_seed(11));
    int ran = 0;
    const int n = fuzz_iterations(3000);
    for (int i = 0; i < n; i++) {
        if (i % 200 == 0) { // a fresh session now and then
            dev_delete_all();
            headless_clear();
            ASSERT_EQ(dev_create(0, i % 400 ? "dogwood-a" : "dogwood"), 1);
            dev_select(0);
        }
        const std::string &seed = lines[rng.below(lines.size())];
        std::vector<uint8_t> b(seed.begin(), seed.end());
        b = fuzz_mutate(b, rng, true);
        std::string line;
        for (uint8_t c : b)
            if (c != '\n' && c != '\r' && c != 0) line += char(c);
        if (left_out(line)) continue;
        arm_break(true);
        cmd_run_line(cur_dev_num < 0 ? 0 : cur_dev_num, line.c_str());
        arm_break(false);
        user_break_flag = 0;
        headless_clear();
        ran++;
        if (std::none_of(dev_states, dev_states + dev_max, [](dev_state *d) { return d; })) {
            ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
            dev_select(0);
        }
    }
    EXPECT_GT(ran, n / 2);
}
