// The command lines of dspsim and tbdebug: which front end a line asks
// for (text mode, real windows, the virtual back end), with and without a
// display to default to, tbdebug's Relay option, the lines that cannot be
// run, and the programs' answers to --help, --version and options they do
// not know.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gui/gui_args.h"

namespace {

enum mode { text, real, virt, refused, help, version };

struct args_case {
    std::vector<const char *> argv;
    bool display;                     // windows by default
    mode expected;
    std::vector<std::string> rest;    // after the program name
};

TEST(DspsimArgs, ModesAndTheirLines)
{
    const args_case cases[] = {
        {{"fir.cmd"}, false, text, {"fir.cmd"}},
        {{"fir.cmd"}, true, real, {"fir.cmd"}},
        {{"--headless", "fir.cmd"}, true, text, {"fir.cmd"}},
        {{"fir.cmd", "--headless"}, true, text, {"fir.cmd"}},
        {{"--headless", "--", "--headless"}, true, text, {"--headless"}},
        {{}, true, real, {}},
        {{}, false, text, {}},
        {{"--windows", "--prefs", "p.json", "wlist a.asm"}, false, real, {"wlist a.asm"}},
        {{"--windows=virtual", "--ui-script=s.ui", "go"}, true, virt, {"go"}},
        {{"--single-document"}, true, real, {}},
        {{"--headless", "--windows"}, true, refused, {}},
        {{"--windows", "--windows=virtual"}, false, refused, {}},
        {{"--windows", "--ui-script", "s.ui"}, false, refused, {}},
        {{"--prefs", "p.json"}, false, refused, {}},
        {{"--windows", "one", "two"}, false, refused, {}},
        // Options the program does not know are refused, in every mode.
        {{"--help-me"}, false, refused, {}},
        {{"-x", "fir.cmd"}, false, refused, {}},
        {{"fir.cmd", "-x"}, true, refused, {}},
        {{"--windows=virtual", "--bogus", "go"}, false, refused, {}},
        {{"a.cmd", "b.cmd"}, false, refused, {}},
        // After "--" a word is a word; a lone "-" is one too.
        {{"--", "-x"}, false, text, {"-x"}},
        {{"-"}, false, text, {"-"}},
        // --help and --version end the parse, whatever else is there.
        {{"--help"}, true, help, {}},
        {{"--bogus", "--help"}, false, help, {}},
        {{"--version", "--headless", "--windows"}, false, version, {}},
        {{"--", "--help"}, false, text, {"--help"}},
    };
    for (const args_case &c : cases) {
        std::vector<char *> argv = {const_cast<char *>("dspsim")};
        std::string line;
        for (const char *a : c.argv) {
            argv.push_back(const_cast<char *>(a));
            line += std::string(" ") + a;
        }
        dspsim_args args;
        std::string error;
        bool ok = dspsim_parse_args(int(argv.size()), argv.data(), &args, &error, c.display);
        if (c.expected == refused) {
            EXPECT_FALSE(ok) << line;
            EXPECT_FALSE(error.empty()) << line;
            continue;
        }
        ASSERT_TRUE(ok) << line << ": " << error;
        if (c.expected == help || c.expected == version) {
            EXPECT_EQ(args.help, c.expected == help) << line;
            EXPECT_EQ(args.version, c.expected == version) << line;
            continue;
        }
        EXPECT_FALSE(args.help || args.version) << line;
        mode got = !args.windows ? text : args.real_windows ? real : virt;
        EXPECT_EQ(got, c.expected) << line;
        EXPECT_EQ(std::vector<std::string>(args.rest.begin() + 1, args.rest.end()), c.rest) << line;
    }
}

// tbdebug's "-d ADDRESS" goes first, wherever it was given; its address
// is never taken for an option.
TEST(DspsimArgs, TheRelayOptionOfTbdebug)
{
    struct relay_case {
        std::vector<const char *> argv;
        bool ok;
        std::vector<std::string> rest;
    };
    const relay_case cases[] = {
        {{"-d", "SERVER:host", "a.cmd"}, true, {"-d", "SERVER:host", "a.cmd"}},
        {{"a.cmd", "-d", "LOCAL:"}, true, {"-d", "LOCAL:", "a.cmd"}},
        {{"--headless", "-d", "-odd"}, true, {"-d", "-odd"}},
        {{"-d"}, false, {}},
        {{"-d", "A", "-d", "B"}, false, {}},
        {{"-x"}, false, {}},
        {{"a.cmd", "b.cmd"}, false, {}},
    };
    for (const relay_case &c : cases) {
        std::vector<char *> argv = {const_cast<char *>("tbdebug")};
        std::string line;
        for (const char *a : c.argv) {
            argv.push_back(const_cast<char *>(a));
            line += std::string(" ") + a;
        }
        dspsim_args args;
        std::string error;
        bool ok = dspsim_parse_args(int(argv.size()), argv.data(), &args, &error, false, 1, true);
        EXPECT_EQ(ok, c.ok) << line << ": " << error;
        if (ok && c.ok) {
            EXPECT_EQ(std::vector<std::string>(args.rest.begin() + 1, args.rest.end()), c.rest) << line;
        }
    }
}

struct program_run {
    int status;
    std::string out, err;
};

// Runs a program of the build with these words and no display.
program_run run_program(const char *name, const std::vector<std::string> &words)
{
    std::string prog = std::string(DSP_BINARY_DIR) + "/" + name;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        return {-1, "", ""};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        std::vector<char *> av = {prog.data()};
        for (const std::string &w : words)
            av.push_back(const_cast<char *>(w.c_str()));
        av.push_back(nullptr);
        execv(prog.c_str(), av.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    auto drain = [](int fd) {
        std::string text;
        char buf[4096];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0)
            text.append(buf, size_t(n));
        close(fd);
        return text;
    };
    std::string o = drain(out[0]), e = drain(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, o, e};
}

// --help prints the usage and --version the banner, both on standard
// output with status 0; an unknown option is refused with the usage on
// standard error and status 2, before anything runs.
TEST(ProgramOptions, HelpVersionAndUnknownOptions)
{
    struct prog_case {
        const char *name, *banner;
    };
    const prog_case progs[] = {
        {"dspsim", "QUILLON DOGCORE SIMULATOR:  VERSION 6.3.9 11-15-2001\n"},
        {"tbdebug", "QUILLON DOGCOREF Testbed: VERSION 6.4.0 02-26-2002\n"},
    };
    for (const prog_case &p : progs) {
        std::string usage = std::string("Usage: ") + p.name + " [options]";
        program_run help = run_program(p.name, {"--help"});
        EXPECT_EQ(help.status, 0) << p.name;
        EXPECT_EQ(help.out.compare(0, usage.size(), usage), 0) << help.out;
        EXPECT_NE(help.out.find("  --version "), std::string::npos) << help.out;
        EXPECT_EQ(help.err, "");
        program_run version = run_program(p.name, {"--version"});
        EXPECT_EQ(version.status, 0) << p.name;
        EXPECT_EQ(version.out, p.banner);
        for (const char *bad : {"--bogus", "-q"}) {
            program_run refused = run_program(p.name, {bad});
            EXPECT_EQ(refused.status, 2) << p.name << " " << bad;
            EXPECT_EQ(refused.out, "") << p.name << " " << bad;
            EXPECT_EQ(refused.err.find(std::string(p.name) + ": unknown option " + bad + "\n"), 0u) << refused.err;
            EXPECT_NE(refused.err.find(usage), std::string::npos) << refused.err;
        }
    }
}

} // namespace
