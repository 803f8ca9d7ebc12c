// Speed of the cycle model (mode 0) on `dogwood` running the 16-tap FIR
// filter of the fast-mode benchmark (movec, clr, rep of a mac with its
// parallel moves, macr, a store and a jump back), through the per-cycle
// driver.  Prints simulated DSP cycles and instructions per second of host
// time, and checks first that the filter's output word agrees with fast
// mode after the same number of instructions.
#include <cstdio>

#include "bench/fir_bench.h"
#include "pipeline/sim_mode.h"
#include "platform/headless.h"

namespace {

// The device in mode 0 (or fast mode), with the program and its data.
bool setup(int dev, int fast) {
    if (!bench_fir_setup(dev, "dogwood")) return false;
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

} // namespace

int main() {
    headless_install(false);
    pipe_cycle_model_present = 1;
    // Both models through the same instructions: the same output word.
    if (!setup(0, 0) || !setup(1, 1)) {
        fprintf(stderr, "bench_cycle_fir: cannot set up the devices\n");
        return 1;
    }
    const uint32_t in_model = output_after(0, 2000), in_fast = output_after(1, 2000);
    dev_delete(1);
    if (in_model != in_fast) {
        fprintf(stderr, "bench_cycle_fir: the cycle model wrote $%06x, fast mode $%06x\n", in_model,
                in_fast);
        return 1;
    }
    dev_delete(0);
    if (!setup(0, 0)) return 1;
    const bench_rate r = bench_fir_rounds(0);
    printf("dogwood mode 0 FIR: %6.3f M DSP cycles/s  %6.3f M instructions/s  (best of 5 rounds; "
           "%.0f cycles in %.2f s in all)\n",
           r.cycles_per_s / 1e6, r.insns_per_s / 1e6, r.all_cycles, r.all_time);
    dev_delete_all();
    return 0;
}
