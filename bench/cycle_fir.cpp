// Speed of the cycle model (mode 0) running the 16-tap FIR filter of the
// fast-mode benchmark (movec, clr, rep of a mac with its parallel moves,
// macr, a store and a jump back) through the per-cycle driver, on
// `dogwood`, on `dogwood-a` with all its peripherals clocked and on
// `dogwood-p` (or on the types named as arguments).  Prints simulated DSP
// cycles and instructions per second of host time, after checking that the
// filter's output word agrees with fast mode after the same number of
// instructions.
//
// Under valgrind's callgrind with --collect-atstart=no (as
// bench/cycle_fir_callgrind.sh runs it), only the measured rounds are
// counted, so the count divided by the cycles printed is the host
// instructions per simulated cycle: a figure the machine's load does not
// change.
#include <cstdio>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT // without valgrind's headers: no counting
#endif

#include "bench/fir_bench.h"
#include "pipeline/sim_mode.h"
#include "platform/headless.h"

namespace {

// The device in mode 0 (or fast mode), with the program and its data.
bool setup(int dev, const char *type, int fast) {
    if (!bench_fir_setup(dev, type)) return false;
    dev_states[dev]->sim->fast_mode = uint32_t(fast);
    dev_make_current(dev);
    return true;
}

// The filter's output word after `insns` instructions.
uint32_t output_after(int dev, uint32_t insns) {
    const dev_state *st = dev_states[dev];
    const uint32_t start = st->insn_count;
    for (int i = 0; i < 10000000 && st->insn_count - start < insns && dev_debugs[dev]->running; i++)
        dev_step_cycle(dev);
    uint32_t v[2] = {0, 0};
    dev_mem_read(dev, space_x, 0x30, v);
    return v[0];
}

bool measure(const char *type) {
    // Both models through the same instructions: the same output word.
    if (!setup(0, type, 0) || !setup(1, type, 1)) {
        fprintf(stderr, "bench_cycle_fir: cannot set up %s\n", type);
        dev_delete_all();
        return false;
    }
    const uint32_t in_model = output_after(0, 2000), in_fast = output_after(1, 2000);
    dev_delete_all();
    if (in_model != in_fast) {
        fprintf(stderr, "bench_cycle_fir: on %s the cycle model wrote $%06x, fast mode $%06x\n",
                type, in_model, in_fast);
        return false;
    }
    if (!setup(0, type, 0)) return false;
    bench_warm_up(0);
    bench_rate r{};
    CALLGRIND_TOGGLE_COLLECT;
    for (int round = 0; round < 5; round++)
        bench_fir_round(0, bench_calls() / 5, r);
    CALLGRIND_TOGGLE_COLLECT;
    printf("%-10s mode 0 FIR: %6.3f M DSP cycles/s  %6.3f M instructions/s  (best of 5 rounds; "
           "%.0f cycles in %.2f s in all)\n",
           type, r.cycles_per_s / 1e6, r.insns_per_s / 1e6, r.all_cycles, r.all_time);
    dev_delete_all();
    return true;
}

} // namespace

int main(int argc, char **argv) {
    headless_install(false);
    pipe_cycle_model_present = 1;
    bool ok = true;
    if (argc > 1) {
        for (int i = 1; i < argc; i++)
            ok = measure(argv[i]) && ok;
    } else {
        for (const char *type : {"dogwood", "dogwood-a", "dogwood-p"})
            ok = measure(type) && ok;
    }
    return ok ? 0 : 1;
}
