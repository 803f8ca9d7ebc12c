// Fast-mode throughput: a 16-tap FIR filter with parallel moves (clr and a
// repeated mac reading both data memories through modulo address
// registers) runs through the per-cycle driver, on dogwood, on dogwood-a
// with all its peripherals clocked and on dogwood-g and dogwood-q with
// their coprocessor models idle.  Prints simulated DSP cycles and
// instructions per second of host time.
#include <cstdio>

#include "bench/fir_bench.h"
#include "platform/headless.h"

namespace {

void measure(const char *type) {
    const int dev = 0;
    if (!bench_fir_setup(dev, type)) {
        printf("%s: cannot set up the device\n", type);
        return;
    }
    bench_rate r = bench_fir_rounds(dev);
    printf("%-10s %6.1f M DSP cycles/s  %6.1f M instructions/s  (best of %d rounds; "
           "%.0f cycles in %.2f s in all)\n",
           type, r.cycles_per_s / 1e6, r.insns_per_s / 1e6, 5, r.all_cycles, r.all_time);
    dev_delete(dev);
}

} // namespace

int main(int argc, char **argv) {
    headless_install(false);
    if (argc > 1) {
        for (int i = 1; i < argc; i++)
            measure(argv[i]);
    } else {
        for (const char *type : {"dogwood", "dogwood-a", "dogwood-g", "dogwood-q"})
            measure(type);
    }
    dev_delete_all();
    return 0;
}
