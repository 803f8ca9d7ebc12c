// End-to-end runner: runs a program on a command file in a fresh work
// directory and compares what it prints with the expected session text.
//
//   e2e_run <program> <dir>/<name>.cmd <workdir>
//   e2e_run <program> <dir>/<name>.in <workdir>
//
// Files beside the command file whose names start with <name> followed by
// "." or "_" are copied into the work directory first, so a case can bring
// its macro files, load files and input files along.  Optional files:
//   <name>.out   expected standard output (required for the case to exist)
//   <name>.rc    expected exit status (default 0)
//   <name>.args  arguments in place of "<name>.cmd", separated by blanks
//   <name>.in    standard input: lines typed at the prompt (/dev/null
//                without one); a case of only typed lines has no .cmd and
//                runs the program without arguments
//   <name>.env   NAME=VALUE lines set in the program's environment
//                (DISPLAY and WAYLAND_DISPLAY are unset unless given here)
//   <name>.copy  names of further files of the case directory copied into
//                the work directory (fixtures that belong to another case)
//   <name>.files pairs "LEFT EXPECTED" of files in the work directory
//                compared line by line after the run (EXPECTED may
//                hold "<<*>>"); a program that leaves children behind
//                is waited for through its standard output
//   <name>.relay relaysim's options: relaysim (beside the program) is
//                started on a free port for the run, "@PORT@" in the
//                arguments becomes its port, and the program finds in
//                $RELAYCTL a command that sends relaysim's control
//                channel one line ("$RELAYCTL reset user"); relaysim is
//                ended by its pid afterwards
//   <name>.fault relayfault's options (--fault RULE ..., see
//                tests/relay_fault.cpp; needs a .relay): relayfault is
//                started between the program and relaysim, "@PORT@"
//                becomes relayfault's port, and $RELAYFAULT sends its
//                control channel one line ("$RELAYFAULT fault 13:dup")
//
//   e2e_run --control <socket> <word>...
// sends the words as one control line and fails unless relaysim answers
// "ok" (what $RELAYCTL runs); for "trace" it prints the recorded requests,
// one a line.
// In <name>.out the marker "<<*>>" matches any run of characters within a
// line, for text that legitimately varies (times, paths).
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/relay/relaysim_child.h"

namespace fs = std::filesystem;

static int control_main(int argc, char **argv)
{
    relaysim_child c;
    if (!relaysim_child_attach(c, argv[2])) {
        std::cerr << "e2e_run: no relaysim control channel at " << argv[2] << "\n";
        return 2;
    }
    std::string line;
    for (int i = 3; i < argc; i++)
        line += std::string(i > 3 ? " " : "") + argv[i];
    std::string answer = relaysim_child_command(c, line);
    close(c.control);
    if (answer.compare(0, 2, "ok") == 0) {
        // The recorded requests are what "trace" asks for: one a line.
        if (line == "trace") {
            size_t at = 3;
            while (at < answer.size()) {
                size_t end = answer.find("; ", at);
                std::cout << answer.substr(at, end == std::string::npos ? end : end - at) << "\n";
                at = end == std::string::npos ? answer.size() : end + 2;
            }
        }
        return 0;
    }
    std::cerr << "e2e_run: " << line << ": " << answer << "\n";
    return 1;
}

static std::string read_file(const fs::path &p, bool *ok = nullptr)
{
    std::ifstream in(p, std::ios::binary);
    if (ok)
        *ok = static_cast<bool>(in);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

static std::vector<std::string> split_lines(const std::string &s)
{
    std::vector<std::string> lines;
    std::string cur;
    for (char c : s) {
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        lines.push_back(cur);
    return lines;
}

// Matches a line against a pattern in which "<<*>>" stands for any text.
static bool line_matches(const std::string &pat, const std::string &line)
{
    static const std::string star = "<<*>>";
    size_t p = pat.find(star);
    if (p == std::string::npos)
        return pat == line;
    if (line.compare(0, p, pat, 0, p) != 0)
        return false;
    std::string rest = pat.substr(p + star.size());
    for (size_t i = p; i <= line.size(); i++)
        if (line_matches(rest, line.substr(i)))
            return true;
    return false;
}

int main(int argc, char **argv)
{
    if (argc >= 3 && std::string(argv[1]) == "--control")
        return control_main(argc, argv);
    if (argc != 4) {
        std::cerr << "usage: e2e_run <program> <case.cmd> <workdir>\n";
        return 2;
    }
    fs::path program = fs::absolute(argv[1]);
    fs::path cmd = fs::absolute(argv[2]);
    fs::path work = argv[3];
    std::string name = cmd.stem().string();
    fs::path dir = cmd.parent_path();

    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(work);
    for (auto &ent : fs::directory_iterator(dir)) {
        std::string fn = ent.path().filename().string();
        if (fn.compare(0, name.size(), name) != 0)
            continue;
        if (fn.size() > name.size() && fn[name.size()] != '.' && fn[name.size()] != '_')
            continue;
        fs::copy(ent.path(), work / fn, fs::copy_options::recursive, ec);
    }
    {
        std::istringstream is(read_file(dir / (name + ".copy")));
        std::string fn;
        while (is >> fn)
            if (fn.find('/') == std::string::npos)
                fs::copy(dir / fn, work / fn, fs::copy_options::overwrite_existing, ec);
    }

    // A Relay for the hardware debuggers.
    relaysim_child relay;
    bool have_relay = false;
    std::string relay_text = read_file(dir / (name + ".relay"), &have_relay);
    if (have_relay) {
        std::vector<std::string> opts;
        std::istringstream is(relay_text);
        std::string o;
        while (is >> o)
            opts.push_back(o);
        fs::path build = program.parent_path();
        std::string error;
        if (!relaysim_child_start(relay, (build / "relaysim").string(), opts, &error,
                                  build.string())) {
            std::cerr << "e2e_run: " << error << "\n";
            return 2;
        }
    }

    // A Relay that spoils replies, in front of relaysim.
    relaysim_child fault;
    bool have_fault = false;
    std::string fault_text = read_file(dir / (name + ".fault"), &have_fault);
    if (have_fault && have_relay) {
        std::vector<std::string> opts = {"--upstream", std::to_string(relay.port)};
        std::istringstream is(fault_text);
        std::string o;
        while (is >> o)
            opts.push_back(o);
        std::string error;
        if (!relaysim_child_start(fault, (program.parent_path() / "relayfault").string(), opts,
                                  &error)) {
            std::cerr << "e2e_run: " << error << "\n";
            relaysim_child_stop(relay);
            return 2;
        }
    }
    const uint16_t program_port = have_fault && have_relay ? fault.port : relay.port;

    std::vector<std::string> args;
    bool have_args = false;
    std::string argtext = read_file(dir / (name + ".args"), &have_args);
    if (have_args) {
        std::istringstream is(argtext);
        std::string a;
        while (is >> a) {
            size_t at = a.find("@PORT@");
            if (at != std::string::npos)
                a.replace(at, 6, std::to_string(program_port));
            args.push_back(a);
        }
    } else if (fs::exists(dir / (name + ".cmd"))) {
        args.push_back(name + ".cmd");
    }
    std::vector<std::string> env;
    if (have_relay)
        env.push_back("RELAYCTL=" + fs::read_symlink("/proc/self/exe").string() + " --control " + relay.dir +
                      "/control");
    if (have_fault && have_relay)
        env.push_back("RELAYFAULT=" + fs::read_symlink("/proc/self/exe").string() + " --control " +
                      fault.dir + "/control");
    {
        std::istringstream is(read_file(dir / (name + ".env")));
        std::string l;
        while (std::getline(is, l))
            if (l.find('=') != std::string::npos)
                env.push_back(l);
    }
    fs::path typed = dir / (name + ".in");
    std::string input = fs::exists(typed) ? typed.string() : "/dev/null";

    int out_pipe[2];
    if (pipe(out_pipe) != 0)
        return 2;
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(work.c_str()) != 0)
            _exit(127);
        dup2(out_pipe[1], 1);
        close(out_pipe[0]);
        close(out_pipe[1]);
        FILE *in = fopen(input.c_str(), "r");
        if (in)
            dup2(fileno(in), 0);
        std::vector<char *> av;
        std::string prog = program.string();
        av.push_back(prog.data());
        for (auto &a : args)
            av.push_back(a.data());
        av.push_back(nullptr);
        // Sessions are text: no program opens windows on the tester's
        // display unless its case names one.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        for (auto &e : env)
            putenv(e.data());
        execv(prog.c_str(), av.data());
        _exit(127);
    }
    close(out_pipe[1]);
    std::string actual;
    char buf[4096];
    ssize_t n;
    while ((n = read(out_pipe[0], buf, sizeof buf)) > 0)
        actual.append(buf, static_cast<size_t>(n));
    close(out_pipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    int rc = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (have_fault && have_relay)
        relaysim_child_stop(fault);
    if (have_relay)
        relaysim_child_stop(relay);

    std::ofstream(work / "actual.out", std::ios::binary) << actual;

    int want_rc = 0;
    bool have_rc = false;
    std::string rctext = read_file(dir / (name + ".rc"), &have_rc);
    if (have_rc)
        want_rc = std::atoi(rctext.c_str());

    bool ok = true;
    auto want = split_lines(read_file(dir / (name + ".out")));
    auto got = split_lines(actual);
    size_t i = 0;
    for (; i < want.size() && i < got.size(); i++)
        if (!line_matches(want[i], got[i]))
            break;
    if (i < want.size() || i < got.size()) {
        ok = false;
        std::cerr << "session differs at line " << i + 1 << "\n";
        std::cerr << "  expected: " << (i < want.size() ? want[i] : "<end of session>") << "\n";
        std::cerr << "  actual:   " << (i < got.size() ? got[i] : "<end of session>") << "\n";
        std::cerr << "whole session in " << (work / "actual.out").string() << ":\n" << actual;
    }
    {
        std::istringstream is(read_file(dir / (name + ".files")));
        std::string left, right;
        while (is >> left >> right) {
            bool have = false;
            auto want_lines = split_lines(read_file(work / right));
            auto got_lines = split_lines(read_file(work / left, &have));
            size_t k = 0;
            for (; k < want_lines.size() && k < got_lines.size(); k++)
                if (!line_matches(want_lines[k], got_lines[k]))
                    break;
            if (!have || k < want_lines.size() || k < got_lines.size()) {
                ok = false;
                std::cerr << left << " differs from " << right << " at line " << k + 1 << "\n";
            }
        }
    }
    if (rc != want_rc) {
        ok = false;
        std::cerr << "exit status " << rc << ", expected " << want_rc << "\n";
    }
    return ok ? 0 : 1;
}
