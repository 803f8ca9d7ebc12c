// Cost of an open profile: the FIR loop of fast_fir runs in fast mode
// without a profile and with one open ("log p"), on dogwood (or the types
// named on the command line).  Prints both speeds and their ratio; the
// profiles are written into a scratch folder.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/fir_bench.h"
#include "commands/log_cmd.h"
#include "platform/headless.h"
#include "profiler/prof.h"

namespace {

// Rounds with and without the profile alternate, so that a load that
// changes over time slows both alike; the fastest round of each counts.
// The profile is opened before each of its rounds and written after it.
void measure(const char *type, const std::filesystem::path &dir) {
    const int dev = 0;
    if (!bench_fir_setup(dev, type)) {
        printf("%s: cannot set up the device\n", type);
        return;
    }
    snprintf(dev_states[dev]->work_dir, sizeof dev_states[dev]->work_dir, "%s", dir.c_str());
    bench_warm_up(dev);
    const int rounds = 5, calls = bench_calls() / rounds;
    bench_rate plain{}, profiled{};
    for (int round = 0; round < rounds; round++) {
        bench_fir_round(dev, calls, plain);
        dev_select(dev);
        if (cmd_log_profile("profile_fir", 3) != 1 || !dev_debugs[dev]->prof.enabled) {
            printf("%s: cannot open the profile\n", type);
            dev_delete(dev);
            return;
        }
        dev_make_current(dev);
        bench_fir_round(dev, calls, profiled);
        dev_select(dev);
        cmd_log_profile_off();
    }
    printf("%-10s %6.1f M DSP cycles/s without a profile, %6.1f M with one open: ratio %.2f\n",
           type, plain.cycles_per_s / 1e6, profiled.cycles_per_s / 1e6,
           plain.cycles_per_s > 0 ? profiled.cycles_per_s / plain.cycles_per_s : 0.0);
    dev_delete(dev);
}

} // namespace

int main(int argc, char **argv) {
    headless_install(false);
    prof_available = 1;
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("profile_fir_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    if (argc > 1) {
        for (int i = 1; i < argc; i++)
            measure(argv[i], dir);
    } else {
        measure("dogwood", dir);
    }
    dev_delete_all();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
