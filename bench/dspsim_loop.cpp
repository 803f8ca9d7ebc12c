// Fast-mode throughput as a user sees it: the real `dspsim` runs a command
// file that assembles a nested loop (a multiply-accumulate with two
// parallel reads and an increment, $fff x $fff times, about 33.5 million
// instructions), switches to fast mode and runs it with `go` to a
// breakpoint.  The figure is the device's instruction counter over the
// program's CPU time (user and system, from the operating system), so the
// run polling, the halt checks and everything else a user waits for are
// in it.  Cases: `dogwood`; `dogwood` beside two devices that are switched
// off; `dogwood-a` with all its peripherals; `dogwood-g` and `dogwood-q`,
// whose coprocessor models idle (their clock edges parked once the models
// stand in a steady cycle), in fast modes 1 and 2, on a quarter of the
// loop.
//
//   bench_dspsim_loop [runs] [outer count]
//
// Each case is run `runs` times (default 3) and the best is printed: other
// work on the machine only ever slows a run down.  A smaller outer count
// (hexadecimal, default fff, for every case) shortens the runs, for
// instruction-count profilers.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dspsim_run.h"

namespace {

namespace fs = std::filesystem;

struct loop_case {
    const char *name;
    const char *type;
    const char *devices; // lines that make further devices, before the program
    int fast_mode = 1;
    const char *outer = "fff"; // the outer count unless one is given
};

constexpr loop_case cases[] = {
    {.name = "dogwood", .type = "dogwood", .devices = ""},
    {.name = "dogwood, two devices off",
     .type = "dogwood",
     .devices = "device dv1 dogwood\ndevice dv1 off\ndevice dv2 dogwood-a\ndevice dv2 off\n"},
    {.name = "dogwood-a", .type = "dogwood-a", .devices = ""},
    {.name = "dogwood-g", .type = "dogwood-g", .devices = "", .outer = "3ff"},
    {.name = "dogwood-g, fast_mode 2", .type = "dogwood-g", .devices = "", .fast_mode = 2,
     .outer = "3ff"},
    {.name = "dogwood-q", .type = "dogwood-q", .devices = "", .outer = "3ff"},
    {.name = "dogwood-q, fast_mode 2", .type = "dogwood-q", .devices = "", .fast_mode = 2,
     .outer = "3ff"},
};

std::string command_file(const loop_case &c, const char *outer) {
    std::ostringstream f;
    f << "device dv0 " << c.type << "\n"
      << c.devices << "change fast_mode " << c.fast_mode << "\n"
      << "asm p:$40 do #$" << outer << ",$47\n"
      << "asm p:$42 do #$fff,$46\n"
      << "asm p:$44 mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0\n"
      << "asm p:$45 inc b\n"
      << "asm p:$46 nop\n"
      << "asm p:$47 jmp $47\n"
      << "change pc $40\n"
      << "break p:$47\n"
      << "display off\n"
      << "display on ictr\n"
      << "go\n"
      << "quit\n";
    return f.str();
}

} // namespace

int main(int argc, char **argv) {
    int runs = argc > 1 ? atoi(argv[1]) : 3;
    if (runs < 1) runs = 1;
    const char *outer = argc > 2 ? argv[2] : nullptr;
    fs::path dir = fs::temp_directory_path() / ("bench_dspsim_loop_" + std::to_string(getpid()));
    fs::create_directories(dir);
    int failed = 0;
    for (const loop_case &c : cases) {
        std::string cmd = command_file(c, outer ? outer : c.outer);
        double best = 0, insns = 0, cpu = 0;
        for (int r = 0; r < runs; r++) {
            dspsim_run_result res = dspsim_run_once(dir, "loop.cmd", cmd, "ictr");
            if (!res.ok) {
                printf("%-26s the run failed (see %s)\n", c.name, (dir / "session.txt").c_str());
                failed = 1;
                break;
            }
            double rate = res.count / res.cpu_seconds;
            if (rate > best) best = rate, insns = res.count, cpu = res.cpu_seconds;
        }
        if (best > 0)
            printf("%-26s %7.1f M instructions/s  (%.0f instructions in %.2f s of CPU time; "
                   "best of %d runs)\n",
                   c.name, best / 1e6, insns, cpu, runs);
    }
    if (!failed) fs::remove_all(dir);
    return failed;
}
