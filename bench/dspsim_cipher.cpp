// The cipher coprocessor as a user waits for it: the real `dspsim` runs a
// command file that assembles a program for dogwood-g in cycle-accurate
// simulation (fast_mode 0, the only mode in which the model runs) and
// runs it with `go` to a breakpoint.  The figure is the device's cycle
// counter over the program's CPU time (user and system).
//
// Cases:
//   register loop  encen and encwsr, then over and over: 12 operand words
//                  through encadr/encdtr, an encode command, a wait loop
//                  of 600 cycles, 14 reads of encdtr after a read-ahead
//                  address (the program's moves reach the model as bus
//                  cycles)
//   idle           encen set, the program a loop of nops
//   no cipher      the same loop on dogwood, which has no coprocessor
//
//   bench_dspsim_cipher [runs] [rounds]
//
// Each case is run `runs` times (default 3) and the best is printed.
// `rounds` (decimal, 1 to 4095, default 300) sets the length of every
// case: operations and their loop, or loops of 1000 nops.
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

enum class program { operations, idle };

struct cipher_case {
    const char *name;
    const char *type;
    program prog;
};

constexpr cipher_case cases[] = {
    {.name = "dogwood-g register loop", .type = "dogwood-g", .prog = program::operations},
    {.name = "dogwood-g idle", .type = "dogwood-g", .prog = program::idle},
    {.name = "dogwood no cipher", .type = "dogwood", .prog = program::idle},
};

std::string hex(int v) {
    char text[16];
    snprintf(text, sizeof text, "$%x", v);
    return text;
}

// The program, assembled line by line from p:$40 (numbers in hexadecimal);
// the sizes of the instructions used are known (movep and do two words,
// rep and nop one).
struct program_text {
    std::ostringstream f;
    int pc = 0x40;
    void line(const std::string &text, int words) {
        f << "asm p:" << hex(pc) << " " << text << "\n";
        pc += words;
    }
    // A bus access, then the cycles its wait states (encwsr 2) need.
    void access(const std::string &move) {
        line(move, 2);
        line("rep #4", 1);
        line("nop", 1);
    }
};

std::string command_file(const cipher_case &c, int rounds) {
    program_text p;
    p.f << "device dv0 " << c.type << "\n"
        << "change fast_mode 0\n"
        << "change pc $40\n";
    if (c.prog == program::operations) {
        p.line("movep #1,x:$ffcc", 2);
        p.line("movep #2,x:$ffcd", 2);
        // the loop's body: 12 operand writes, the command, 3 address
        // writes and 14 reads of 4 words each, the wait and the last nop
        int body = (12 + 1 + 3 + 14) * 4 + 2 + 1;
        int last = p.pc + 2 + body - 1;
        p.line("do #" + hex(rounds) + "," + hex(last), 2);
        p.access("movep #2,x:$ffcf");
        for (int i = 0; i < 12; i++)
            p.access("movep #" + hex(0x1111 * (i + 1) & 0xffff) + ",x:$ffce");
        p.access("movep #0,x:$ffcf");
        p.access("movep #$1a,x:$ffce");
        p.line("rep #" + hex(600), 1);
        p.line("nop", 1);
        p.access("movep #$8010,x:$ffcf");
        for (int i = 0; i < 14; i++)
            p.access("movep x:$ffce,x:" + hex(0x10 + i));
        p.line("nop", 1);
        if (p.pc != last + 1) return ""; // the layout above is wrong
    } else {
        if (!strcmp(c.type, "dogwood-g"))
            p.line("movep #1,x:$ffcc", 2);
        else
            p.line("nop", 1), p.line("nop", 1);
        p.line("do #" + hex(rounds) + "," + hex(p.pc + 2 + 2), 2);
        p.line("rep #" + hex(1000), 1);
        p.line("nop", 1);
        p.line("nop", 1);
    }
    int stop = p.pc;
    p.line("jmp " + hex(stop), 2);
    p.f << "break p:" << hex(stop) << "\n"
        << "display off\n"
        << "display on cyc\n"
        << "go\n"
        << "quit\n";
    return p.f.str();
}

} // namespace

int main(int argc, char **argv) {
    int runs = 0, rounds = 0;
    dspsim_bench_args(argc, argv, 300, 4095, runs, rounds);
    fs::path dir = fs::temp_directory_path() / ("bench_dspsim_cipher_" + std::to_string(getpid()));
    fs::create_directories(dir);
    int failed = 0;
    for (const cipher_case &c : cases) {
        std::string cmd = command_file(c, rounds);
        if (cmd.empty()) {
            printf("%-22s no program\n", c.name);
            failed = 1;
            continue;
        }
        dspsim_best best = dspsim_best_of(runs, dir, "cipher.cmd", cmd, "cyc");
        if (!best.ok) {
            printf("%-22s the run failed (see %s)\n", c.name, (dir / "session.txt").c_str());
            failed = 1;
            continue;
        }
        dspsim_print_best(c.name, 22, best, runs);
    }
    if (!failed) fs::remove_all(dir);
    return failed;
}
