// Fast-mode throughput: a 16-tap FIR filter with parallel moves (clr and a
// repeated mac reading both data memories through modulo address
// registers) runs through the per-cycle driver, on dogwood and on
// dogwood-a with all its peripherals clocked.  Prints simulated DSP cycles
// and instructions per second of host time.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "core/core_reg.h"
#include "kernel/dev_access.h"
#include "kernel/dev_step.h"
#include "kernel/device.h"
#include "kernel/mem_space.h"
#include "pipeline/cycle_ctx.h"
#include "platform/headless.h"

namespace {

// 40 r0=$100  42 r4=$200  44 m0=15  46 m4=15
// 48 clr a x:(r0)+,x0 y:(r4)+,y0     49 rep #15
// 4a mac y0,x0,a x:(r0)+,x0 y:(r4)+,y0
// 4b macr y0,x0,a   4c move a1,x:<$30   4d jmp <$48
constexpr uint32_t fir[] = {0x60f400, 0x100,    0x64f400, 0x200,    0x05f420, 15,
                            0x05f424, 15,       0xf09813, 0x060fa0, 0xf098d2, 0x2000d3,
                            0x543000, 0x0c0048};

void put(int dev, int32_t space, uint32_t addr, uint32_t w) {
    uint32_t v[2] = {w, 0};
    dev_mem_write(dev, space, addr, v);
}

bool setup(int dev, const char *type) {
    if (dev_create(dev, type) != 1) return false;
    int g = 0, r = 0;
    if (!dev_reg_find(dev, "fast_mode", &g, &r)) return false;
    uint32_t one[3] = {1, 0, 0};
    dev_reg_write(dev, g, r, one);
    for (uint32_t i = 0; i < sizeof fir / sizeof fir[0]; i++)
        put(dev, space_p, 0x40 + i, fir[i]);
    for (uint32_t i = 0; i < 16; i++) {
        put(dev, space_x, 0x100 + i, (i * 0x0931) & 0x7fff);
        put(dev, space_y, 0x200 + i, (0x4000 >> (i & 7)) & 0xffff);
    }
    uint32_t pc[3] = {0x40, 0, 0};
    dev_reg_write(dev, 0, reg_pc, pc);
    dev_make_current(dev);
    dev_clear_run_state();
    cycle_ctx_of(dev_states[dev]->reg_blocks[0])->step_skip = 0;
    dev_debug *d = dev_debugs[dev];
    d->run_count = 1;
    d->run_stop_mode = 0;
    d->halt_at_breaks = 1;
    d->running = 1;
    return true;
}

void measure(const char *type) {
    const int dev = 0;
    if (!setup(dev, type)) {
        printf("%s: cannot set up the device\n", type);
        return;
    }
    for (int i = 0; i < 100000; i++) // warm up
        dev_step_cycle(dev);
    const dev_state *st = dev_states[dev];
    // DSP_BENCH_CALLS shortens the run (for instruction-count profilers).
    // The run is timed in five rounds and the fastest is reported: the
    // machine may be shared, and other work only ever slows a round down.
    const char *env = getenv("DSP_BENCH_CALLS");
    const int calls = env ? atoi(env) : 5000000;
    const int rounds = 5;
    double best = 0, best_insns = 0, all_cycles = 0, all_time = 0;
    for (int r = 0; r < rounds; r++) {
        uint32_t c0 = st->cycle_count, i0 = st->insn_count;
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < calls / rounds && dev_debugs[dev]->running; i++)
            dev_step_cycle(dev);
        double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        double cycles = double(st->cycle_count - c0), insns = double(st->insn_count - i0);
        all_cycles += cycles;
        all_time += t;
        if (t > 0 && cycles / t > best) {
            best = cycles / t;
            best_insns = insns / t;
        }
    }
    printf("%-10s %6.1f M DSP cycles/s  %6.1f M instructions/s  (best of %d rounds; "
           "%.0f cycles in %.2f s in all)\n",
           type, best / 1e6, best_insns / 1e6, rounds, all_cycles, all_time);
    dev_delete(dev);
}

} // namespace

int main(int argc, char **argv) {
    headless_install(false);
    if (argc > 1) {
        for (int i = 1; i < argc; i++)
            measure(argv[i]);
    } else {
        measure("dogwood");
        measure("dogwood-a");
    }
    dev_delete_all();
    return 0;
}
