// dspsim loads its Qt back end (libdspsim_qt.so beside it) only when it
// opens real windows: a text-mode session runs without Qt in the process,
// and real windows still open through the module.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct run_result {
    int status;
    std::string out;
};

// Runs dspsim with `args` in a fresh folder holding `cmd` as run.cmd, with
// the extra environment `env`; standard input is empty.
run_result run_dspsim(const std::string &cmd, const std::vector<std::string> &args,
                      const std::vector<std::string> &env) {
    fs::path dir = fs::temp_directory_path() / ("qt_module_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "run.cmd") << cmd;
    int out_pipe[2];
    if (pipe(out_pipe) != 0) return {-1, ""};
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        dup2(out_pipe[1], 1);
        close(out_pipe[0]);
        close(out_pipe[1]);
        FILE *in = fopen("/dev/null", "r");
        if (in) dup2(fileno(in), 0);
        std::vector<std::string> env_copy = env;
        for (std::string &e : env_copy)
            putenv(e.data());
        std::string prog = DSP_BINARY_DIR "/dspsim";
        std::vector<std::string> words = args;
        std::vector<char *> av{prog.data()};
        for (std::string &w : words)
            av.push_back(w.data());
        av.push_back(nullptr);
        execv(prog.c_str(), av.data());
        _exit(127);
    }
    close(out_pipe[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(out_pipe[0], buf, sizeof buf)) > 0)
        out.append(buf, size_t(n));
    close(out_pipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    fs::remove_all(dir);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), out};
}

// Qt's own leaks at exit are not the program's (as for the widget tests).
const std::string leak_rules =
    "LSAN_OPTIONS=suppressions=" DSP_SOURCE_DIR "/tests/qt/lsan.supp";

TEST(QtModule, TextModeRunsWithoutQtAndWindowsStillOpen) {
    // The session's shell counts the Qt libraries mapped into dspsim (its
    // parent): none in text mode.
    run_result text = run_dspsim("system grep -c libQt6 /proc/$PPID/maps || true\nquit\n",
                                 {"--headless", "run.cmd"}, {leak_rules});
    EXPECT_EQ(text.status, 0) << text.out;
    EXPECT_NE(text.out.find("\n0\n"), std::string::npos) << text.out;

    // Real windows load the module, open on Qt's offscreen platform and
    // close with the session.  The leak checker's thread stop fails on the
    // threads Qt's platform leaves at exit (as for the screenshot test), so
    // it is off for this run; the module's loading is what is checked.
    run_result windows = run_dspsim("quit\n", {"--windows", "run.cmd"},
                                    {"QT_QPA_PLATFORM=offscreen", "ASAN_OPTIONS=detect_leaks=0"});
    EXPECT_EQ(windows.status, 0) << windows.out;
}

} // namespace
