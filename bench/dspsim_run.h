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
