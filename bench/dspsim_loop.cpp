// Fast-mode throughput as a user sees it: the real `dspsim` runs a command
// file that assembles a nested loop (a multiply-accumulate with two
// parallel reads and an increment, $fff x $fff times, about 33.5 million
// instructions), switches to fast mode and runs it with `go` to a
// breakpoint.  The figure is the instructions run (the device's
// instruction counter, times the devices that ran it) over the program's
// CPU time (user and system, from the operating system), so the run
// polling, the halt checks and everything else a user waits for are in
// it.  Cases: `dogwood`; `dogwood` beside two devices that are switched
// off; two, eight and 32 devices running the loop side by side (not
// linked, `dogwood` and `dogwood-a` in turn, the loop shortened so that
// all of them together run as many instructions as one); `dogwood-a` with
// all its peripherals; `dogwood-g` and `dogwood-q`, whose coprocessor
// models idle (their clock edges parked once the models stand in a steady
// cycle), in fast modes 1 and 2, on a quarter of the loop; the loop in
// external program memory without and with one wait state; and a loop
// body of 16 mixed words against one of 24,000 (in external memory).
//
//   bench_dspsim_loop [runs] [outer count] [case]
//   bench_dspsim_loop write OUTER CASE      (the case's command file)
//
// Each case is run `runs` times (default 3) and the best is printed: other
// work on the machine only ever slows a run down.  Two figures a case: the
// whole program's rate (start-up, assembling and the first pass that
// fills the decode cache counted in), and the run's rate as a long run
// sees it: the case run again with an eighth of the outer count, the
// difference of the instructions over the difference of the CPU times
// (best of `runs` each), so that everything done once drops out; given
// only where the two differ by a quarter of a second of CPU time or more.  A
// smaller outer count (hexadecimal, default fff, for every case; "-" keeps
// each case's own) shortens the runs, for instruction-count profilers; a
// case name (or the start of one) runs that case alone.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

struct loop_case;
using program_fn = std::string (*)(const loop_case &c, unsigned outer);

struct loop_case {
    const char *name;
    const char *type;
    const char *devices = ""; // lines that make further devices, before the program
    int fast_mode = 1;
    unsigned outer = 0xfff; // the outer count unless one is given
    program_fn program = nullptr; // the command file, when not the nested loop
    int running = 1;              // devices that run the loop side by side
    unsigned bcr = 0;             // bus control: wait states of external memory
    unsigned at = 0x40;           // where the loop is
};

// The loops' data pointers go round buffers of 256 words in internal RAM
// (modulo addressing), as a filter's do: a pointer left to count through
// all of x or y memory would read external memory and the peripherals'
// registers, which wakes the models the idle cases must leave alone.
constexpr const char *data_buffers = "change m0 $ff\nchange m1 $ff\nchange m4 $ff\nchange m5 $ff\n"
                                     "change r0 $0\nchange r1 $0\nchange r4 $0\nchange r5 $0\n";

// The nested loop at c.at on the current device, with its breakpoint.
std::string nested_loop(const loop_case &c, unsigned outer) {
    std::ostringstream f;
    f << std::hex << "change fast_mode " << c.fast_mode << "\n"
      << "change bcr $" << c.bcr << "\n"
      << data_buffers
      << "asm p:$" << c.at << " do #$" << outer << ",$" << c.at + 7 << "\n"
      << "asm p:$" << c.at + 2 << " do #$fff,$" << c.at + 6 << "\n"
      << "asm p:$" << c.at + 4 << " mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0\n"
      << "asm p:$" << c.at + 5 << " inc b\n"
      << "asm p:$" << c.at + 6 << " nop\n"
      << "asm p:$" << c.at + 7 << " jmp $" << c.at + 7 << "\n"
      << "change pc $" << c.at << "\n"
      << "break p:$" << c.at + 7 << "\n";
    return f.str();
}

std::string one_device(const loop_case &c, unsigned outer) {
    std::ostringstream f;
    f << "device dv0 " << c.type << "\n" << c.devices << nested_loop(c, outer);
    return f.str();
}

// c.running devices of c.type and dogwood-a in turn, each with the loop
// of outer / c.running turns, made last to first so that dv0 is current.
std::string side_by_side(const loop_case &c, unsigned outer) {
    std::ostringstream f;
    unsigned share = std::max(1u, outer / unsigned(c.running));
    for (int d = c.running - 1; d >= 0; d--)
        f << "device dv" << d << " " << (d % 2 ? "dogwood-a" : c.type) << "\n"
          << "device dv" << d << "\n"
          << "display off\n"
          << nested_loop(c, share);
    return f.str();
}

// A body of `words` words of mixed instructions (moves, data ALU
// operations with and without parallel moves; r2 and r6 within 256
// words), run turn after turn: 16 words $fff turns in each of `outer`
// outer turns, longer bodies as many turns in all.
std::string mixed_body(const loop_case &c, unsigned outer, unsigned words) {
    static const char *const forms[] = {
        "mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0",
        "inc b",
        "add x0,a x:(r1)+,y1",
        "tfr a,b y:(r5)+,x1",
        "asl a",
        "move a,x:(r2)+",
        "sub y0,b",
        "move x:(r0)+,a1",
        "mpy x1,y1,b x:(r1)+,x0",
        "move b,y:(r6)+",
        "abs a",
        "move #$1234,x0",
        "eor x0,b",
        "nop",
        "move r0,n1",
        "cmp y0,a",
    };
    unsigned per_outer = 0xfff * 16;
    unsigned inner = std::max(1u, per_outer / words);
    std::ostringstream f;
    f << std::hex << "device dv0 " << c.type << "\n"
      << "change fast_mode " << c.fast_mode << "\n"
      << "change bcr $" << c.bcr << "\n"
      << "change m2 $ff\nchange m6 $ff\nchange r2 $100\nchange r6 $100\n"
      << data_buffers;
    unsigned at = c.at, body = at + 4, end = body + words;
    f << "asm p:$" << at << " do #$" << outer << ",$" << end + 1 << "\n"
      << "asm p:$" << at + 2 << " do #$" << inner << ",$" << end << "\n";
    unsigned a = body;
    for (unsigned i = 0; a < end; i++) {
        const char *form = forms[i % (sizeof forms / sizeof *forms)];
        if (a + 2 > end && strstr(form, "#$")) form = "nop"; // two words: not at the end
        f << "asm p:$" << a << " " << form << "\n";
        a += strstr(form, "#$") ? 2 : 1;
    }
    f << "asm p:$" << end << " nop\n"
      << "asm p:$" << end + 1 << " jmp $" << end + 1 << "\n"
      << "change pc $" << at << "\n"
      << "break p:$" << end + 1 << "\n";
    return f.str();
}

std::string body_16(const loop_case &c, unsigned outer) {
    return mixed_body(c, outer, 16);
}

std::string body_24000(const loop_case &c, unsigned outer) {
    return mixed_body(c, outer, 24000);
}

constexpr loop_case cases[] = {
    {.name = "dogwood", .type = "dogwood"},
    {.name = "dogwood, two devices off",
     .type = "dogwood",
     .devices = "device dv1 dogwood\ndevice dv1 off\ndevice dv2 dogwood-a\ndevice dv2 off\n"},
    {.name = "2 devices running", .type = "dogwood", .program = side_by_side, .running = 2},
    {.name = "8 devices running", .type = "dogwood", .program = side_by_side, .running = 8},
    {.name = "32 devices running", .type = "dogwood", .program = side_by_side, .running = 32},
    {.name = "dogwood-a", .type = "dogwood-a"},
    {.name = "dogwood-g", .type = "dogwood-g", .outer = 0x3ff},
    {.name = "dogwood-g, fast_mode 2", .type = "dogwood-g", .fast_mode = 2, .outer = 0x3ff},
    {.name = "dogwood-q", .type = "dogwood-q", .outer = 0x3ff},
    {.name = "dogwood-q, fast_mode 2", .type = "dogwood-q", .fast_mode = 2, .outer = 0x3ff},
    {.name = "external p, no wait", .type = "dogwood", .outer = 0x3ff, .at = 0x8040},
    {.name = "external p, 1 wait state", .type = "dogwood", .outer = 0x3ff, .bcr = 1, .at = 0x8040},
    {.name = "body of 16 words", .type = "dogwood", .outer = 0x130, .program = body_16},
    {.name = "body of 24000 words", .type = "dogwood", .outer = 0x130, .program = body_24000,
     .at = 0x8000},
};

std::string command_file(const loop_case &c, unsigned outer) {
    std::string program = c.program ? c.program(c, outer) : one_device(c, outer);
    return program + "display off\ndisplay on ictr cyc\ngo\nquit\n";
}

} // namespace

int main(int argc, char **argv) {
    // bench_dspsim_loop write OUTER CASE: the command file of the case on
    // the standard output (bench/dspsim_loop_callgrind.sh counts with it).
    if (argc == 4 && strcmp(argv[1], "write") == 0) {
        for (const loop_case &c : cases)
            if (strcmp(c.name, argv[3]) == 0) {
                fputs(command_file(c, unsigned(strtoul(argv[2], nullptr, 16))).c_str(), stdout);
                return 0;
            }
        fprintf(stderr, "no case %s\n", argv[3]);
        return 1;
    }
    int runs = argc > 1 ? atoi(argv[1]) : 3;
    if (runs < 1) runs = 1;
    const char *outer = argc > 2 && strcmp(argv[2], "-") != 0 ? argv[2] : nullptr;
    const char *only = argc > 3 ? argv[3] : nullptr;
    fs::path dir = fs::temp_directory_path() / ("bench_dspsim_loop_" + std::to_string(getpid()));
    fs::create_directories(dir);
    int failed = 0;
    // The best of `runs` runs of a case at one outer count (instructions,
    // the CPU time of the fastest); cpu 0 when a run failed.
    struct timed {
        double insns = 0, cpu = 0;
    };
    auto best_of = [&](const loop_case &c, unsigned outer_count) {
        std::string cmd = command_file(c, outer_count);
        timed best;
        for (int r = 0; r < runs; r++) {
            dspsim_run_result res = dspsim_run_once(dir, "loop.cmd", cmd, "ictr");
            if (!res.ok) {
                printf("%-26s the run failed (see %s)\n", c.name, (dir / "session.txt").c_str());
                failed = 1;
                return timed{};
            }
            if (best.cpu == 0 || res.cpu_seconds < best.cpu)
                best = {res.count * c.running, res.cpu_seconds};
        }
        return best;
    };
    for (const loop_case &c : cases) {
        if (only && strncmp(c.name, only, strlen(only)) != 0) continue;
        unsigned long_outer = outer ? unsigned(strtoul(outer, nullptr, 16)) : c.outer;
        timed whole = best_of(c, long_outer);
        if (whole.cpu == 0) continue;
        printf("%-26s %7.1f M instructions/s  (%.0f instructions in %.2f s of CPU time; "
               "best of %d runs)\n",
               c.name, whole.insns / whole.cpu / 1e6, whole.insns, whole.cpu, runs);
        unsigned short_outer = long_outer / 8;
        if (short_outer == 0) continue;
        timed part = best_of(c, short_outer);
        if (part.cpu == 0) continue;
        // A difference of a few hundredths of a second is the machine's
        // noise: the cases of a quarter of the loop run too short for it.
        if (whole.insns > part.insns && whole.cpu - part.cpu >= 0.25)
            printf("%-26s %7.1f M instructions/s of the run  (outer $%x less $%x: %.0f "
                   "instructions in %.2f s)\n",
                   "", (whole.insns - part.insns) / (whole.cpu - part.cpu) / 1e6, long_outer,
                   short_outer, whole.insns - part.insns, whole.cpu - part.cpu);
        else
            printf("%-26s no rate of the run: less than 0.25 s between the two lengths\n", "");
    }
    if (!failed) fs::remove_all(dir);
    return failed;
}
