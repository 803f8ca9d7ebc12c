// Seeded mutation through the real program, in both simulation modes: the
// I/O files a running device reads, the macro files a command file calls,
// and the command lines themselves, each fed to `dspsim --headless` in a
// sandbox folder.  Every case must end by itself or at a user break: the
// program gets two Ctrl-Cs when a case outlives its budget and must then
// end at once.  It must never die of a signal or report a sanitizer error.
// DSP_FUZZ_ITERATIONS and DSP_FUZZ_SEED lengthen and vary the runs by hand.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz_mutate.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

// How a case ended.
struct program_end {
    bool exited = false;     // by itself (not by a signal)
    int status = -1;         // its exit status
    bool needed_break = false;
    bool hung = false;       // still running after the two breaks
    std::string output;
};

// Runs dspsim on the command file in `dir`; after `budget` it sends the
// user's two Ctrl-Cs, a second apart, and after five more seconds kills it.
program_end run_dspsim(const fs::path &dir, const std::string &file, std::chrono::seconds budget) {
    program_end end;
    fs::path out = dir / "program.out";
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        int null = open("/dev/null", O_RDONLY);
        int log = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (null < 0 || log < 0) _exit(126);
        dup2(null, 0);
        dup2(log, 1);
        dup2(log, 2);
        std::string program = std::string(DSP_BINARY_DIR) + "/dspsim";
        execl(program.c_str(), program.c_str(), "--headless", file.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    if (pid < 0) return end;
    auto start = clock_type::now();
    int breaks = 0;
    int status = 0;
    for (;;) {
        pid_t w = waitpid(pid, &status, WNOHANG);
        if (w == pid) break;
        auto now = clock_type::now();
        if (breaks < 2 && now - start > budget + std::chrono::seconds(breaks)) {
            kill(pid, SIGINT);
            breaks++;
            end.needed_break = true;
        } else if (now - start > budget + std::chrono::seconds(6)) {
            end.hung = true;
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    end.exited = WIFEXITED(status);
    end.status = end.exited ? WEXITSTATUS(status) : -1;
    std::vector<uint8_t> text = fuzz_read_file(out.string());
    end.output.assign(text.begin(), text.end());
    return end;
}

// What every case must hold: the program ended by itself, or at the breaks
// it was sent, and never by a signal or a sanitizer's report.
void expect_sound_end(const program_end &e, const std::string &what) {
    EXPECT_NE(e.output.find("load fir"), std::string::npos) << what << ": the program did not run\n" << e.output;
    EXPECT_FALSE(e.hung) << what << ": still running after two Ctrl-Cs";
    EXPECT_TRUE(e.exited) << what << ": ended by a signal\n" << e.output;
    EXPECT_EQ(e.output.find("AddressSanitizer"), std::string::npos) << what << "\n" << e.output;
    EXPECT_EQ(e.output.find("runtime error"), std::string::npos) << what << "\n" << e.output;
}

std::vector<uint8_t> bytes_of(const std::string &s) {
    return {s.begin(), s.end()};
}

// A line of a generated command file: printable, one line.
std::string one_line(const std::vector<uint8_t> &b) {
    std::string line;
    for (uint8_t c : b)
        if (c != '\n' && c != '\r' && c != 0) line += char(c);
    return line;
}

// Whether a line would leave the sandbox (a path, a shell command) or
// choose a run of unbounded length; such lines are left out.
bool leaves_sandbox(const std::string &line) {
    if (line.find('/') != std::string::npos || line.find('\\') != std::string::npos ||
        line.find('~') != std::string::npos)
        return true;
    if (!cmd_tokenize_checked(line.c_str()) || !cmd_lookup(1)) return false;
    const cmd_row *row = cmd_table[cmd_tok->values[1].first];
    static const cmd_row *const rows[] = {&cmd_row_system, &cmd_row_path, &cmd_row_redirect,
                                          &cmd_row_wait, &cmd_row_more, &cmd_row_log};
    return std::find(std::begin(rows), std::end(rows), row) != std::end(rows);
}

class ProgramMutation : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/dsp_progmut_XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        dir = pattern;
        fs::copy_file(fs::path(DSP_SOURCE_DIR) / "examples/fir.lod", dir / "fir.lod");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The start of every command file: the FIR program on a device in the
    // mode under test, its pc at the filter.
    std::string prologue() const {
        return "load fir\nchange fast_mode " + std::to_string(GetParam()) + "\nchange pc $40\n";
    }
    void write(const std::string &name, const std::string &text) {
        ASSERT_TRUE(fuzz_write_file((dir / name).string(), bytes_of(text)));
    }
    void write(const std::string &name, const std::vector<uint8_t> &text) {
        ASSERT_TRUE(fuzz_write_file((dir / name).string(), text));
    }
    fs::path dir;
};

// clang-format off
const char *const io_seeds[] = {
    "1 2 #3 ( 4 5 ) #2 6",
    "((1 2)#2 3)#2 9 ; tail\n( 7 ))",
    "`12 %101 $1f -1 $-10 zz 65535",
    "0.5 -0.5 1e3 -2.25 $1.5 0.125",
    "10 5 +3 6 ; done\n20 7",
    "(+2 1 +2 0)#3 40 1",
    "0 0 1",
};
// Where the files are bound: memory the filter reads, a pin (the reset
// pin among them), a port, the instruction trace and memory it writes.
const char *const io_commands[] = {
    "input x:$100..$107 fz",
    "input t x:$100 fzt -rd",
    "input reset fz",
    "input t irqa fzt",
    "input pb0..pb3 fz -rb",
    "output y:$200..$207 fo",
    "output t history fot",
};
// clang-format on

TEST_P(ProgramMutation, InputFilesOfARunningDevice) {
    fuzz_rng rng(fuzz_seed(0x5e11 + uint64_t(GetParam())));
    int n = fuzz_iterations(6);
    for (int i = 0; i < n; i++) {
        write("fz.io", fuzz_mutate(bytes_of(io_seeds[rng.below(std::size(io_seeds))]), rng, true));
        write("fzt.tio", fuzz_mutate(bytes_of(io_seeds[rng.below(std::size(io_seeds))]), rng, true));
        // The outputs of the case before, so that no question is asked.
        for (const char *old : {"fo.io", "fot.tio", "fo.tio", "fot.io"})
            fs::remove(dir / old);
        std::string cmd = prologue();
        for (int k = 0; k < 3; k++)
            cmd += std::string(io_commands[rng.below(std::size(io_commands))]) + "\n";
        cmd += "step 40\nstep 200\ndisplay pc\ninput off\noutput off\nquit\n";
        write("case.cmd", cmd);
        program_end e = run_dspsim(dir, "case.cmd", std::chrono::seconds(20));
        expect_sound_end(e, "case " + std::to_string(i) + ":\n" + cmd);
    }
}

TEST_P(ProgramMutation, MacroFilesCalledFromACommandFile) {
    // The callers' names cannot be made from each other by a few changes,
    // so no damaged file calls itself.
    const std::string outer = "evaluate h `1\n; a note\nqinnerfile\nasm p:$10\nchange x:$5 3\n"
                              "step 5\nevaluate\th `5\r\nqinnerfile\nbreak #1 pc==$51\ngo\nevaluate h `7\n";
    const std::string inner = "\n\n   evaluate h `3\nevaluate h 1+2\nstep 2\n; " + std::string(250, 'x') +
                              "\nevaluate d $ffffff*$ffffff\ndisplay r0 x:$0..$3\n";
    fuzz_rng rng(fuzz_seed(0x3ac1 + uint64_t(GetParam())));
    int n = fuzz_iterations(6);
    for (int i = 0; i < n; i++) {
        int which = int(rng.below(3));
        auto o = which != 1 ? fuzz_mutate(bytes_of(outer), rng, true) : bytes_of(outer);
        auto in = which != 0 ? fuzz_mutate(bytes_of(inner), rng, true) : bytes_of(inner);
        std::string os(o.begin(), o.end()), is(in.begin(), in.end());
        bool sandboxed = true;
        for (const std::string *text : {&os, &is}) {
            size_t start = 0;
            while (start <= text->size()) {
                size_t nl = text->find('\n', start);
                std::string line = text->substr(start, nl == std::string::npos ? std::string::npos : nl - start);
                sandboxed = sandboxed && !leaves_sandbox(line);
                if (nl == std::string::npos) break;
                start = nl + 1;
            }
        }
        if (!sandboxed) continue;
        write("mzouterfile.cmd", o);
        write("qinnerfile.cmd", in);
        write("case.cmd", prologue() + "mzouterfile\nquit\n");
        program_end e = run_dspsim(dir, "case.cmd", std::chrono::seconds(20));
        expect_sound_end(e, "case " + std::to_string(i) + ":\n" + os + "\n--- inner\n" + is);
    }
}

// Lines of the shipped examples and the end-to-end cases, damaged.
std::vector<std::string> sample_lines() {
    std::vector<std::string> lines;
    for (const char *folder : {DSP_SOURCE_DIR "/tests/e2e", DSP_SOURCE_DIR "/examples"}) {
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(folder))
            if (e.path().extension() == ".cmd") names.push_back(e.path().string());
        std::sort(names.begin(), names.end()); // the same order on every machine
        for (const auto &name : names) {
            std::vector<uint8_t> b = fuzz_read_file(name);
            std::string line;
            for (uint8_t c : b) {
                if (c == '\n' || c == '\r') {
                    if (!line.empty() && line[0] != ';') lines.push_back(line);
                    line.clear();
                } else {
                    line += char(c);
                }
            }
        }
    }
    return lines;
}

TEST_P(ProgramMutation, DamagedCommandLines) {
    std::vector<std::string> lines = sample_lines();
    ASSERT_GT(lines.size(), 50u);
    fuzz_rng rng(fuzz_seed(0xc0de + uint64_t(GetParam())));
    int n = fuzz_iterations(6);
    for (int i = 0; i < n; i++) {
        std::string cmd = prologue();
        int taken = 0;
        while (taken < 24) {
            std::string line = one_line(fuzz_mutate(bytes_of(lines[rng.below(lines.size())]), rng, true));
            if (line.empty() || leaves_sandbox(line)) continue;
            cmd += line + "\n";
            taken++;
        }
        cmd += "quit\n";
        write("case.cmd", cmd);
        program_end e = run_dspsim(dir, "case.cmd", std::chrono::seconds(15));
        expect_sound_end(e, "case " + std::to_string(i) + ":\n" + cmd);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ProgramMutation, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &p) {
                             return p.param ? std::string("FastMode") : std::string("Mode0");
                         });

} // namespace
