// Cycle-accurate simulation (mode 0, the default after reset) as a user
// waits for it: the real `dspsim` runs a command file to a cycle
// breakpoint and the figure is the simulated cycles over the program's
// CPU time (user and system), start-up and assembling included.  Cases:
// the FIR example (examples/fir.lod) to cycle $100000; a `do forever`
// loop of one-cycle instructions (`mac` with two parallel reads round two
// 256-word buffers, `add`, `nop`) to 16,777,216 cycles on `dogwood` and on
// `dogwood-a` with its peripherals present and idle; the same loop to
// cycle $100000 on `dogwood-a` with timer 0 (overflow interrupt every 32
// cycles) and rsi0 (internal clock, receive interrupt) running, and on
// `dogwood-g` with its coprocessors idle (two cases the model runs cycle
// by cycle).  A branching loop on `dogwood`: the same reading with a
// jump over one instruction that a 16-bit shift register in b decides
// every turn (two paths a turn may take, as in the Viterbi example's
// traceback).  The Viterbi example on `dogwood-g` is bench_dspsim_viterbi.
//
//   bench_dspsim_mode0 [runs] [case]
//   bench_dspsim_mode0 write CYCLES CASE     (the case's command file,
//                                            to cycle CYCLES (hexadecimal))
//
// Each case is run `runs` times (default 3) and the best is printed.
// bench/dspsim_mode0_callgrind.sh gives host instructions per cycle.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include "dspsim_run.h"

namespace {

namespace fs = std::filesystem;

struct mode0_case {
    const char *name;
    const char *type;    // nullptr: the FIR example
    const char *setup;   // lines before the loop (peripherals)
    unsigned cycles;     // the run, unless one is given
    const char *loop;    // the loop from p:$40 on (nullptr: the mac loop)
};

const char *const mac_loop = "asm p:$40 move #$100,r0\nasm p:$42 move #$200,r4\n"
                             "asm p:$44 movec #$ff,m0\nasm p:$45 movec #$ff,m4\n"
                             "asm p:$46 do forever,$4b\nasm p:$48 mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0\n"
                             "asm p:$49 add x0,b\nasm p:$4a nop\nasm p:$4b nop\n";

// The shift register: b1 shifted right, the taps $b400 added (eor) when
// the bit shifted out was set.
const char *const branching_loop = "asm p:$40 move #$100,r0\nasm p:$42 move #$200,r4\n"
                                   "asm p:$44 movec #$ff,m0\nasm p:$45 movec #$ff,m4\n"
                                   "asm p:$46 move #$b400,x1\nasm p:$48 move #$ace1,b1\n"
                                   "asm p:$4a do forever,$51\nasm p:$4c lsr b\nasm p:$4d jcc $4f\n"
                                   "asm p:$4e eor x1,b\nasm p:$4f mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0\n"
                                   "asm p:$50 add x0,a\nasm p:$51 nop\n";

const char *const timer_and_rsi =
    // Interrupt priorities of timer 0 and rsi0; interrupts on.
    "asm p:$60 movep #$30c,x:$fffe\n"
    "asm p:$62 andi #$fc,mr\n"
    // timer 0: TE and TOIE, reload $fff0 (an overflow every 32 cycles).
    "asm p:$63 movep #$fff0,x:$ff8e\n"
    "asm p:$65 movep #$3,x:$ff8f\n"
    // rsi0: synchronous on the internal clock, 16-bit words, receive
    // interrupt; started by the write of $bf to its port control.
    "asm p:$67 movep #$4000,x:$ffb6\n"
    "asm p:$69 movep #$1031,x:$ffb8\n"
    "asm p:$6b movep #$0a00,x:$ffb7\n"
    "asm p:$6d movep #$bf,x:$ffbf\n"
    "asm p:$6f jmp $40\n"
    // The fast interrupts: the timer counts in r2, rsi0 stores at y:(r5)+.
    "asm p:$26 move (r2)+\n"
    "asm p:$27 nop\n"
    "asm p:$30 movep x:$ffba,y:(r5)+\n"
    "asm p:$31 nop\n"
    "change m5 $ff\n";

const mode0_case cases[] = {
    {"FIR example, dogwood", nullptr, "", 0x100000, nullptr},
    {"loop, dogwood", "dogwood", "", 0x1000000, nullptr},
    {"loop, dogwood-a idle", "dogwood-a", "", 0x1000000, nullptr},
    {"loop, dogwood-a timer+rsi", "dogwood-a", timer_and_rsi, 0x100000, nullptr},
    {"loop, dogwood-g idle", "dogwood-g", "", 0x100000, nullptr},
    {"branching loop, dogwood", "dogwood", "", 0x1000000, branching_loop},
};

std::string command_file(const mode0_case &c, unsigned cycles) {
    std::ostringstream f;
    f << std::hex;
    if (!c.type) {
        f << "load fir\nchange fast_mode 0\nbreak #1 cyc>=$" << cycles << "\ngo $40\n";
    } else {
        f << "device dv0 " << c.type << "\nchange fast_mode 0\n" << (c.loop ? c.loop : mac_loop) << c.setup << "change pc $" << (*c.setup ? "60" : "40") << "\n"
          << "break #1 cyc>=$" << cycles << "\ngo\n";
    }
    f << "display off\ndisplay pc cyc ictr\nquit\n";
    return f.str();
}

const mode0_case *find_case(const char *name) {
    for (const mode0_case &c : cases)
        if (strncmp(c.name, name, strlen(name)) == 0) return &c;
    return nullptr;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 4 && strcmp(argv[1], "write") == 0) {
        const mode0_case *c = find_case(argv[3]);
        if (!c) {
            fprintf(stderr, "no case %s\n", argv[3]);
            return 1;
        }
        fputs(command_file(*c, unsigned(strtoul(argv[2], nullptr, 16))).c_str(), stdout);
        return 0;
    }
    int runs = argc > 1 ? atoi(argv[1]) : 3;
    if (runs < 1) runs = 1;
    const char *only = argc > 2 ? argv[2] : "";
    fs::path dir = fs::temp_directory_path() / ("bench_dspsim_mode0." + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::copy_file(fs::path(DSP_SOURCE_DIR) / "examples/fir.lod", dir / "fir.lod",
                  fs::copy_options::overwrite_existing);
    int failed = 0;
    for (const mode0_case &c : cases) {
        if (strncmp(c.name, only, strlen(only)) != 0) continue;
        dspsim_best b = dspsim_best_of(runs, dir, "mode0.cmd", command_file(c, c.cycles), "cyc");
        if (!b.ok) {
            printf("%-28s the run failed (see %s)\n", c.name, (dir / "session.txt").c_str());
            failed = 1;
            continue;
        }
        dspsim_print_best(c.name, 28, b, runs);
    }
    if (!failed) fs::remove_all(dir);
    return failed;
}
