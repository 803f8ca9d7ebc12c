// Runs the real dspsim on a command file, as a user does, and reads one
// counter from the display it prints at the stop.  Used by the end-to-end
// benchmarks; the time is the child's CPU time.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

struct dspsim_run_result {
    bool ok;
    double cpu_seconds;
    double count; // the counter's value
};

// The value after the last "<name>=" of the session (highlight braces
// skipped), or -1.
inline double dspsim_read_counter(const std::string &session, const std::string &name) {
    size_t at = session.rfind(name + "=");
    if (at == std::string::npos) return -1;
    const char *p = session.c_str() + at + name.size() + 1;
    while (*p == ' ' || *p == '{')
        p++;
    return strtod(p, nullptr);
}

// Writes `cmd` to `dir`/`cmd_name`, runs dspsim on it there with its
// output in session.txt, and reads `counter` from the session.
inline dspsim_run_result dspsim_run_once(const std::filesystem::path &dir, const char *cmd_name,
                                         const std::string &cmd, const std::string &counter) {
    std::filesystem::path cmd_path = dir / cmd_name, out_path = dir / "session.txt";
    std::ofstream(cmd_path) << cmd;
    fflush(stdout); // the child must not write out what the parent has buffered
    pid_t pid = fork();
    if (pid < 0) return {false, 0, 0};
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        FILE *out = freopen(out_path.c_str(), "w", stdout);
        FILE *in = freopen("/dev/null", "r", stdin);
        if (!out || !in) _exit(126);
        execl(DSPSIM_PATH, DSPSIM_PATH, cmd_name, static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage use{};
    if (wait4(pid, &status, 0, &use) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {false, 0, 0};
    std::ifstream in(out_path);
    std::stringstream text;
    text << in.rdbuf();
    double cpu = double(use.ru_utime.tv_sec) + double(use.ru_utime.tv_usec) / 1e6 +
                 double(use.ru_stime.tv_sec) + double(use.ru_stime.tv_usec) / 1e6;
    double count = dspsim_read_counter(text.str(), counter);
    return {count > 0 && cpu > 0, cpu, count};
}

// The best of `runs` sessions of `cmd`: the cycles they ran (what
// `cycles_of` reads from the session file, or else the counter) over
// their CPU time.  Not ok when a run fails.
struct dspsim_best {
    bool ok;
    double rate, cycles;
};
inline dspsim_best dspsim_best_of(int runs, const std::filesystem::path &dir, const char *cmd_name,
                                  const std::string &cmd, const std::string &counter,
                                  double (*cycles_of)(const std::filesystem::path &session) = nullptr) {
    dspsim_best best{true, 0, 0};
    for (int r = 0; r < runs; r++) {
        dspsim_run_result res = dspsim_run_once(dir, cmd_name, cmd, counter);
        if (!res.ok) return {false, 0, 0};
        double cycles = cycles_of ? cycles_of(dir / "session.txt") : res.count;
        double rate = cycles / res.cpu_seconds;
        if (rate > best.rate) best.rate = rate, best.cycles = cycles;
    }
    return best;
}

// A figure line: the label (padded to `width`), M DSP cycles a second,
// the cycles and the number of runs.
inline void dspsim_print_best(const char *label, int width, const dspsim_best &b, int runs) {
    printf("%-*s %7.2f M DSP cycles/s  (%.0f cycles; best of %d runs)\n", width, label,
           b.rate / 1e6, b.cycles, runs);
}

// The benchmarks' arguments [runs] [rounds]: runs 3 by default, rounds
// `rounds_default`, each at least 1, rounds at most `rounds_max`.
inline void dspsim_bench_args(int argc, char **argv, int rounds_default, int rounds_max, int &runs,
                              int &rounds) {
    runs = argc > 1 ? atoi(argv[1]) : 3;
    if (runs < 1) runs = 1;
    rounds = argc > 2 ? atoi(argv[2]) : rounds_default;
    if (rounds < 1) rounds = 1;
    if (rounds > rounds_max) rounds = rounds_max;
}
