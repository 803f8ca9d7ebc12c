// Fast mode beside a well-known instruction-level simulator: the real
// `dspsim` runs the nested loop of bench_dspsim_loop on `dogwood` (a
// multiply-accumulate with two parallel reads and an increment, $fff x
// $fff turns, the loop control in hardware), and SimH's PDP-11 simulator
// (`pdp11`, Debian package simh) runs a loop of the same turns on this
// machine: an add and an increment, the inner and outer counts kept by
// SOB.  Each figure is instructions over the program's CPU time (user and
// system), best of `runs`; the ratio is dspsim's rate per instruction over
// SimH's.
//
//   bench_simh_side_by_side [runs] [outer count]
//
// Without /usr/bin/pdp11 it says so and measures nothing.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dspsim_run.h"

namespace {

namespace fs = std::filesystem;

constexpr const char *pdp11_path = "/usr/bin/pdp11";

// The PDP-11 program at 1000 (octal), the counts in R1 and R2:
//   1000 mov #outer,r1      1004 mov #7777,r2
//   1010 add r3,r4          1012 inc r5
//   1014 sob r2,1010        1016 sob r1,1004       1020 halt
std::string pdp11_script(unsigned outer) {
    char count[16];
    snprintf(count, sizeof count, "%06o", outer);
    std::ostringstream f;
    f << "d 1000 012701\nd 1002 " << count << "\n"
      << "d 1004 012702\nd 1006 007777\n"
      << "d 1010 060304\nd 1012 005205\n"
      << "d 1014 077203\nd 1016 077106\nd 1020 000000\n"
      << "run 1000\nquit\n";
    return f.str();
}

// The instructions the PDP-11 program runs: the first mov, per outer turn
// a mov, three per inner turn and a sob, and the halt.
double pdp11_instructions(unsigned outer) {
    double inner = 0xfff;
    return 1 + double(outer) * (1 + 3 * inner + 1) + 1;
}

// CPU seconds of one pdp11 run of the script, or -1.
double pdp11_cpu(const fs::path &dir, const std::string &script) {
    fs::path ini = dir / "loop.ini", out = dir / "pdp11.txt";
    std::ofstream(ini) << script;
    fflush(stdout);
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        if (!freopen(out.c_str(), "w", stdout) || !freopen("/dev/null", "r", stdin)) _exit(126);
        execl(pdp11_path, pdp11_path, "loop.ini", static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage use{};
    if (wait4(pid, &status, 0, &use) != pid || !WIFEXITED(status)) return -1;
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    if (text.str().find("HALT instruction") == std::string::npos) return -1;
    return double(use.ru_utime.tv_sec) + double(use.ru_utime.tv_usec) / 1e6 +
           double(use.ru_stime.tv_sec) + double(use.ru_stime.tv_usec) / 1e6;
}

std::string dspsim_commands(unsigned outer) {
    std::ostringstream f;
    // The data pointers go round 256-word buffers in internal RAM, as a
    // filter's do.
    f << std::hex << "device dv0 dogwood\nchange fast_mode 1\n"
      << "change m0 $ff\nchange m4 $ff\nchange r0 $0\nchange r4 $0\n"
      << "asm p:$40 do #$" << outer << ",$47\n"
      << "asm p:$42 do #$fff,$46\n"
      << "asm p:$44 mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0\n"
      << "asm p:$45 inc b\n"
      << "asm p:$46 nop\n"
      << "asm p:$47 jmp $47\n"
      << "change pc $40\nbreak p:$47\ndisplay off\ndisplay on ictr\ngo\nquit\n";
    return f.str();
}

} // namespace

int main(int argc, char **argv) {
    int runs = argc > 1 ? atoi(argv[1]) : 3;
    if (runs < 1) runs = 1;
    unsigned outer = argc > 2 ? unsigned(strtoul(argv[2], nullptr, 16)) : 0xfff;
    if (outer < 1 || outer > 0xffff) outer = 0xfff;
    if (access(pdp11_path, X_OK) != 0) {
        printf("SimH's pdp11 is not installed (Debian package simh): nothing measured\n");
        return 0;
    }
    fs::path dir = fs::temp_directory_path() / ("bench_simh_" + std::to_string(getpid()));
    fs::create_directories(dir);
    double simh_best = 0, dsp_best = 0, dsp_insns = 0;
    const double simh_insns = pdp11_instructions(outer);
    const std::string script = pdp11_script(outer), cmd = dspsim_commands(outer);
    for (int r = 0; r < runs; r++) {
        double cpu = pdp11_cpu(dir, script);
        if (cpu <= 0) {
            printf("the pdp11 run failed (see %s)\n", (dir / "pdp11.txt").c_str());
            return 1;
        }
        simh_best = std::max(simh_best, simh_insns / cpu);
        dspsim_run_result res = dspsim_run_once(dir, "loop.cmd", cmd, "ictr");
        if (!res.ok) {
            printf("the dspsim run failed (see %s)\n", (dir / "session.txt").c_str());
            return 1;
        }
        if (res.count / res.cpu_seconds > dsp_best) dsp_best = res.count / res.cpu_seconds, dsp_insns = res.count;
    }
    printf("SimH pdp11  %7.1f M instructions/s  (%.0f instructions; best of %d runs)\n",
           simh_best / 1e6, simh_insns, runs);
    printf("dspsim      %7.1f M instructions/s  (%.0f instructions; best of %d runs)\n",
           dsp_best / 1e6, dsp_insns, runs);
    printf("dspsim / SimH per instruction: %.2f\n", dsp_best / simh_best);
    fs::remove_all(dir);
    return 0;
}
