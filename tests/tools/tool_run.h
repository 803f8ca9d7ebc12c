// Runs one of the utility programs in a scratch directory and collects its
// exit status, standard output and standard error.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "objfile/fixture_gen.h"

namespace tt {

namespace fs = std::filesystem;

struct result {
    int rc;
    std::string out, err;
};

inline std::string slurp(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void write_file(const fs::path &p, const std::string &text)
{
    std::ofstream(p, std::ios::binary) << text;
}

inline void write_file(const fs::path &p, const fx::bytes &b)
{
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char *>(b.data()),
                                             static_cast<std::streamsize>(b.size()));
}

// A fresh directory per test.
inline fs::path scratch(const std::string &name)
{
    fs::path d = fs::path(DSP_BINARY_DIR) / "tools_scratch" / name;
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

inline result run(const std::string &prog, const std::vector<std::string> &args, const fs::path &dir,
                  const std::string &stdin_file = "")
{
    // A program of this build by its name, any other by its full path.
    std::string exe = prog[0] == '/' ? prog : std::string(DSP_BINARY_DIR) + "/" + prog;
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        FILE *o = freopen("stdout.txt", "w", stdout);
        FILE *e = freopen("stderr.txt", "w", stderr);
        FILE *i = freopen(stdin_file.empty() ? "/dev/null" : stdin_file.c_str(), "r", stdin);
        (void)o, (void)e, (void)i;
        std::vector<char *> av;
        av.push_back(const_cast<char *>(prog.c_str()));
        for (auto &a : args)
            av.push_back(const_cast<char *>(a.c_str()));
        av.push_back(nullptr);
        execv(exe.c_str(), av.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result r;
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = slurp(dir / "stdout.txt");
    r.err = slurp(dir / "stderr.txt");
    fs::remove(dir / "stdout.txt");
    fs::remove(dir / "stderr.txt");
    return r;
}

// A section of a COFF fixture (flags 0: the caller's default kind).
inline fx::coff_section section(uint32_t space, uint32_t address, std::vector<uint32_t> words,
                                uint32_t flags, uint32_t repeat = 0)
{
    fx::coff_section s;
    s.space = space;
    s.address = address;
    s.words = std::move(words);
    s.flags = flags;
    s.repeat = repeat;
    return s;
}

}  // namespace tt
