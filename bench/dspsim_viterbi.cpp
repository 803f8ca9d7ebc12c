// The Viterbi accelerator as a user waits for it: the real `dspsim` runs
// the program of examples/make_viterbi_g.cmd on dogwood-g in cycle-accurate
// simulation (fast_mode 0, the only mode in which a program reaches the
// accelerator) over the K = 5 block of the end-to-end case viterbi_irq_g:
// run, set-up, start, path metrics, DMA input, the interrupt of processing
// complete and the traceback in DSP code, `rounds` times in one session
// (from p:$a0 to the breakpoint at the end).  The figure is the cycles
// of the runs over the program's CPU time (user and system).
//
// Beside it, the model alone on the same block: the accelerator of a
// dogwood-g device clocked with no core model running, the bench playing
// a core that only sets it up and polls PCF (the jobs of bench_viac).
//
//   bench_dspsim_viterbi [runs] [rounds]
//
// Each case is run `runs` times (default 3) and the best is printed;
// `rounds` defaults to 20.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dspsim_run.h"
#include "kernel/interp_link.h"
#include "kernel/mem_space.h"
#include "platform/headless.h"
#include "verilog/viac_dma_job.h"

namespace {

namespace fs = std::filesystem;

const std::string program_lod = std::string(DSP_SOURCE_DIR) + "/examples/viterbi_g.lod";
const std::string block_lod = std::string(DSP_SOURCE_DIR) + "/tests/e2e/viterbi_irq_g_k5.lod";
constexpr uint32_t stop_pc = 0xfb;

std::string command_file(int rounds) {
    std::ostringstream f;
    f << "device dv0 dogwood-g\n"
      << "change fast_mode 0\n"
      << "load viterbi_g\n"
      << "load block\n"
      << "display off\n"
      << "display on cyc\n"
      << "break p:$" << std::hex << stop_pc << std::dec << "\n";
    for (int i = 0; i < rounds; i++)
        f << "change pc $a0\n"
          << "go\n";
    f << "quit\n";
    return f.str();
}

// The cycles of all the session's runs: each stop's "cyc:" (the counter
// starts again with every run of the program).
double session_cycles(const fs::path &session) {
    std::ifstream in(session);
    std::string line;
    double sum = 0;
    while (std::getline(in, line)) {
        size_t at = line.rfind(" cyc:");
        if (line.rfind("Break", 0) == 0 && at != std::string::npos) sum += strtod(line.c_str() + at + 5, nullptr);
    }
    return sum;
}

double cpu_now() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The model alone on the block's parameters and inputs (read from the
// block's load file through a device): DSP cycles a second, or 0.
double model_alone(int rounds) {
    headless_install(false);
    if (dev_create(0, "dogwood-g") != 1) return 0;
    dev_select(0);
    cmd_run_line(0, "display off");
    cmd_run_line(0, ("load " + block_lod).c_str());
    uint32_t p[10] = {};
    for (uint32_t i = 0; i < 10; i++) {
        uint32_t w[2] = {0, 0};
        dev_mem_read(0, space_x, i, w);
        p[i] = w[0];
    }
    const int steps = int(p[2]), k = p[6] == 4 ? 7 : 5;
    std::vector<uint32_t> inputs;
    for (int i = 0; i < 2 * steps; i++) {
        uint32_t w[2] = {0, 0};
        dev_mem_read(0, space_y, p[3] + uint32_t(i), w);
        inputs.push_back(w[0]);
    }
    dev_delete_all();
    double cycles = 0, seconds = 0;
    for (int r = 0; r < rounds; r++) {
        if (dev_create(0, "dogwood-g") != 1) return 0;
        viac_dma_job j;
        if (!viac_job_open(j, 0)) return 0;
        viac_job_block(j, {k, 2, p[0]}, steps, p[3], p[4], inputs, true);
        double t0 = cpu_now();
        for (int i = 0; i < 100000 && viac_job_cycle(j); i++) {
        }
        seconds += cpu_now() - t0;
        cycles += double(j.cycles);
        bool done = j.done;
        dev_delete_all();
        if (!done) return 0;
    }
    return seconds > 0 ? cycles / seconds : 0;
}

} // namespace

int main(int argc, char **argv) {
    int runs = 0, rounds = 0;
    dspsim_bench_args(argc, argv, 20, 100000, runs, rounds);
    fs::path dir = fs::temp_directory_path() / ("bench_dspsim_viterbi_" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::copy_file(program_lod, dir / "viterbi_g.lod");
    fs::copy_file(block_lod, dir / "block.lod");
    dspsim_best best = dspsim_best_of(runs, dir, "viterbi.cmd", command_file(rounds), "cyc", session_cycles);
    if (!best.ok) {
        printf("dspsim viterbi: the run failed (see %s)\n", (dir / "session.txt").c_str());
        return 1;
    }
    fs::remove_all(dir);
    double model = 0;
    for (int r = 0; r < runs; r++) {
        double m = model_alone(rounds);
        if (m > model) model = m;
    }
    printf("viac K=5 block, 193 steps, %d blocks\n", rounds);
    dspsim_print_best("  dspsim, program in cycle-accurate mode:", 41, best, runs);
    if (model > 0)
        printf("  model alone (bench_viac's jobs):          %7.2f M DSP cycles/s  (best of %d runs)\n",
               model / 1e6, runs);
    else
        printf("  model alone: the job did not end\n");
    return model > 0 ? 0 : 1;
}
