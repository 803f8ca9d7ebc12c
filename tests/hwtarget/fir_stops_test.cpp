// The FIR example's breakpoints in the real programs: dspsim in fast mode
// and in mode 0, and tbdebugcon and tbdebug against relaysim on loopback.
// Each program runs one command file that stops at every visit of an
// address of the filter loop, by each of its kinds of breakpoint, and
// shows pc and lc there; every sequence must be what the program does
// pass by pass, and the filter's output must come out as in a run without
// stops.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/relay/relaysim_child.h"

namespace fs = std::filesystem;

namespace {

using stop = std::pair<uint32_t, uint32_t>; // pc, lc

// examples/fir.lod: "do #8" over p:$4a..$50, and in each pass "rep #3" at
// $4d runs the mac at $4e three times.  The stops at an address are its
// visits in program order, with lc as the visit finds it: the pass's
// count, or the repeat's count of runs left while the repeat runs.  The
// visits of the first `passes` passes.
std::vector<stop> visits_of(uint32_t address, uint32_t passes)
{
    std::vector<stop> v;
    for (uint32_t pass_lc = 8; pass_lc > 8 - passes; pass_lc--)
        for (uint32_t a = 0x4a; a <= 0x50; a++) {
            if (a != address)
                continue;
            if (a == 0x4e)
                for (uint32_t run_lc = 3; run_lc >= 1; run_lc--)
                    v.push_back({a, run_lc});
            else
                v.push_back({a, pass_lc});
        }
    return v;
}

// The program words of the filter loop, p:$4a..$50.
constexpr uint32_t loop_words[] = {0x44d900, 0x446000, 0xf09813, 0x0603a0,
                                   0xf098d2, 0x2050d3, 0x5e5d00};

// A breakpoint form: the line that sets it at the address ("@" stands for
// it), and whether it takes the program's word there.
struct form {
    const char *name;
    const char *set;
    bool replaces_word;
};
constexpr form sim_pc_break = {.name = "break", .set = "break p:@", .replaces_word = false};
// A debug word where the filter loop's sequencer acts after it: the
// repeated word and the word at la.
constexpr form sim_debug_word = {.name = "debug word", .set = "asm p:@ debug", .replaces_word = true};
constexpr form hw_planted = {.name = "break al", .set = "break al p:@", .replaces_word = false};
constexpr form hw_unit = {.name = "break (breakpoint unit)", .set = "break p:@", .replaces_word = false};

struct breakpoint_case {
    const form *kind;
    uint32_t address;
    uint32_t passes; // the passes whose stops are looked at, 8 for all
};

std::string hex4(uint32_t v)
{
    char text[8];
    snprintf(text, sizeof text, "$%x", v);
    return text;
}

// The command file: for each case, the stops, then the rest of the program
// from the last stop on without breakpoints (the program's word put back
// where a case took it), and its output.  `hw`: wait for each stop.
std::string command_file(const std::string &mode_line, const std::vector<breakpoint_case> &cases,
                         bool hw)
{
    std::ostringstream f;
    f << "display off\n";
    if (!mode_line.empty())
        f << mode_line << "\n";
    auto run_to_end = [&] {
        f << "break off\n" << (hw ? "break al p:$51\n" : "break p:$51\n") << "go\n";
        if (hw)
            f << "wait b\n";
        f << "break off\ndisplay y:$200..$207\n";
    };
    // The delay line x:0..3 is the program's own state: each run starts
    // it empty.
    const char *start = "load fir\nchange x:0..3 0\n";
    f << "; case reference\n" << start << "change pc $40\n";
    run_to_end();
    for (const breakpoint_case &c : cases) {
        std::string set = c.kind->set;
        set.replace(set.find('@'), 1, hex4(c.address));
        f << "; case " << c.kind->name << " " << hex4(c.address) << "\n"
          << start << set << "\nchange pc $40\n";
        for (size_t i = 0; i < visits_of(c.address, c.passes).size(); i++) {
            f << "go\n";
            if (hw)
                f << "wait b\n";
            f << "display pc lc\n";
        }
        if (c.kind->replaces_word)
            f << "change p:" << hex4(c.address) << " " << hex4(loop_words[c.address - 0x4a]) << "\n";
        run_to_end();
    }
    f << "quit\n";
    return f.str();
}

struct case_seen {
    std::vector<stop> stops;
    std::string output; // the filter's output words
};

// The transcript cut at the "; case" lines: the pc and lc each display
// showed, and the output words.
std::map<std::string, case_seen> read_transcript(const std::string &text)
{
    std::map<std::string, case_seen> seen;
    std::istringstream in(text);
    std::string line, name;
    const std::regex pc_lc(R"(lc=\s*\{?\$([0-9a-f]+)\}?\s+pc=\s*\{?\$([0-9a-f]+))");
    bool want_regs = false;
    int output_lines = 0;
    while (std::getline(in, line)) {
        if (line.rfind("; case ", 0) == 0) {
            name = line.substr(7);
            continue;
        }
        if (line == "display pc lc") {
            want_regs = true;
            continue;
        }
        if (line == "display y:$200..$207") {
            output_lines = 2;
            continue;
        }
        std::smatch m;
        if (want_regs && std::regex_search(line, m, pc_lc)) {
            seen[name].stops.push_back({uint32_t(std::stoul(m[2], nullptr, 16)),
                                        uint32_t(std::stoul(m[1], nullptr, 16))});
            want_regs = false;
        } else if (output_lines > 0 && line.rfind("y:$02", 0) == 0) {
            seen[name].output += line + "\n";
            output_lines--;
        }
    }
    return seen;
}

// Runs a program in `dir` with the arguments; its standard output.
std::string run_program(const std::string &program, const std::vector<std::string> &args,
                        const fs::path &dir)
{
    int out[2];
    if (pipe(out) != 0)
        return "";
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        int null_in = open("/dev/null", O_RDONLY);
        dup2(null_in, 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        std::vector<char *> av;
        av.push_back(const_cast<char *>(program.c_str()));
        for (const std::string &a : args)
            av.push_back(const_cast<char *>(a.c_str()));
        av.push_back(nullptr);
        execv(program.c_str(), av.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        text.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program << " ended badly:\n"
                                                                << text;
    return text;
}

class FirStopsTest : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override
    {
        char tmpl[] = "/tmp/fir_stops_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::copy_file(DSP_SOURCE_DIR "/examples/fir.lod", dir / "fir.lod");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the cases through a program and checks every sequence and
    // every output against the reference run's.
    void check(const std::string &label, const std::string &text,
               const std::vector<breakpoint_case> &cases)
    {
        std::map<std::string, case_seen> seen = read_transcript(text);
        const std::string reference = seen["reference"].output;
        ASSERT_FALSE(reference.empty()) << label << ": no output of the run without stops\n"
                                        << text;
        for (const breakpoint_case &c : cases) {
            const std::string name = std::string(c.kind->name) + " " + hex4(c.address);
            EXPECT_EQ(seen[name].stops, visits_of(c.address, c.passes)) << label << ": " << name;
            // (A debug word takes the place of a word of the filter in
            // every pass it stops.)
            if (!c.kind->replaces_word) {
                EXPECT_EQ(seen[name].output, reference) << label << ": " << name;
            }
        }
    }
    std::string write_cmd(const std::string &name, const std::string &content)
    {
        std::ofstream(dir / name) << content;
        return name;
    }
};

const uint32_t loop_addresses[] = {0x4d, 0x4e, 0x4f, 0x50};

TEST_F(FirStopsTest, DspsimInBothModes)
{
    std::vector<breakpoint_case> cases;
    for (uint32_t a : loop_addresses)
        cases.push_back({&sim_pc_break, a, 8});
    cases.push_back({&sim_debug_word, 0x4e, 8});
    cases.push_back({&sim_debug_word, 0x50, 8});
    for (const char *mode : {"change fast_mode 1", "change fast_mode 0"}) {
        const std::string cmd = write_cmd("stops.cmd", command_file(mode, cases, false));
        check(mode, run_program(DSP_BINARY_DIR "/dspsim", {"--headless", cmd}, dir), cases);
    }
}

TEST_F(FirStopsTest, HardwareDebuggersAgainstRelaysim)
{
    std::vector<breakpoint_case> cases;
    // Three passes: a pass skipped or counted twice, or a run of the
    // repeat, shows there already; each stop costs a few dozen requests.
    for (uint32_t a : loop_addresses) {
        cases.push_back({&hw_planted, a, 3});
        cases.push_back({&hw_unit, a, 3});
    }
    const std::string cmd = write_cmd("stops.cmd", command_file("", cases, true));
    struct program {
        const char *name;
        std::vector<std::string> options;
    };
    const program programs[] = {{"tbdebugcon", {}}, {"tbdebug", {"--windows=virtual"}}};
    for (const program &p : programs) {
        relaysim_child sim;
        std::string error;
        ASSERT_TRUE(relaysim_child_start(sim, DSP_BINARY_DIR "/relaysim", {}, &error,
                                         DSP_BINARY_DIR))
            << error;
        std::vector<std::string> args = p.options;
        args.insert(args.end(), {"-d", "server:127.0.0.1:" + std::to_string(sim.port), cmd});
        const std::string text =
            run_program(std::string(DSP_BINARY_DIR) + "/" + p.name, args, dir);
        EXPECT_EQ(relaysim_child_stop(sim), 0);
        check(p.name, text, cases);
    }
}

} // namespace
