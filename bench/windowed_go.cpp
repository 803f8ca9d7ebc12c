// `go` on the FIR example in both front ends of dspsim: text mode and the
// windowed front end on the kit's headless back end (virtual clock, no
// user).  The run stops at a cycle breakpoint, so both simulate the same
// number of cycles; each front end runs in a child process of its own
// (session output discarded) and is timed from outside.  Prints simulated
// cycles per second of host time for both and the windowed/text ratio,
// which should stay at 90% or more.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>

#include "gui/gui_args.h"
#include "gui/sim_start.h"

namespace {

// The run's length; the first argument sets another.
long cycles = 20000000;

std::string work_dir;

// Writes the command file: the example program, instruction-level
// simulation and a run that ends at the cycle breakpoint (the count in
// hexadecimal, the debugger's default radix).
bool write_command_file()
{
    char dir[] = "/tmp/bench_windowed_XXXXXX";
    if (!mkdtemp(dir))
        return false;
    work_dir = dir;
    std::string lod = std::string(DSP_SOURCE_DIR) + "/examples/fir.lod";
    FILE *f = fopen((work_dir + "/bench.cmd").c_str(), "w");
    if (!f)
        return false;
    fprintf(f, "load %s\nchange fast_mode 1\nbreak #1 cyc>=$%lx\ngo $40\n", lod.c_str(), cycles);
    return fclose(f) == 0;
}

// Runs one front end in a child; the host seconds it took, < 0 on failure.
double run_child(bool windowed)
{
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (chdir(work_dir.c_str()) != 0)
            _exit(126);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        char prog[] = "dspsim", file[] = "bench.cmd", opt[] = "--windows=virtual";
        if (windowed) {
            char *argv[] = {prog, opt, file, nullptr};
            dspsim_args args;
            std::string error;
            if (!dspsim_parse_args(3, argv, &args, &error))
                _exit(125);
            int rc = dspsim_run_virtual(args);
            // Without a user the windowed run ends when nothing is due.
            _exit(rc == 3 ? 0 : rc);
        }
        char *argv[] = {prog, file, nullptr};
        _exit(sim_headless_main(2, argv));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && atol(argv[1]) > 0)
        cycles = atol(argv[1]);
    if (!write_command_file()) {
        fprintf(stderr, "bench_windowed_go: cannot write the command file\n");
        return 1;
    }
    double best_text = 1e9, best_windowed = 1e9;
    for (int round = 0; round < 3; round++) {
        double t = run_child(false), w = run_child(true);
        if (t < 0 || w < 0) {
            fprintf(stderr, "bench_windowed_go: a run failed\n");
            return 1;
        }
        best_text = std::min(best_text, t);
        best_windowed = std::min(best_windowed, w);
    }
    double text_rate = cycles / best_text, windowed_rate = cycles / best_windowed;
    printf("go on the FIR example, %ld cycles (best of 3):\n", cycles);
    printf("  text mode        %12.0f cycles/s\n", text_rate);
    printf("  windowed (kit)   %12.0f cycles/s\n", windowed_rate);
    printf("  windowed / text  %11.1f%%\n", 100.0 * windowed_rate / text_rate);
    std::error_code ec;
    std::filesystem::remove_all(work_dir, ec);
    return 0;
}
