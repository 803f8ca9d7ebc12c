// The FIR loop the fast-mode benchmarks run: a 16-tap filter with
// parallel moves (clr and a repeated mac reading both data memories
// through modulo address registers), set up on a device ready to run
// through the per-cycle driver, and its timed rounds.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "kernel/dev_step.h"

#include "core/core_reg.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/mem_space.h"
#include "pipeline/cycle_ctx.h"

// 40 r0=$100  42 r4=$200  44 m0=15  46 m4=15
// 48 clr a x:(r0)+,x0 y:(r4)+,y0     49 rep #15
// 4a mac y0,x0,a x:(r0)+,x0 y:(r4)+,y0
// 4b macr y0,x0,a   4c move a1,x:<$30   4d jmp <$48
inline constexpr uint32_t bench_fir[] = {0x60f400, 0x100,    0x64f400, 0x200,    0x05f420,
                                         15,       0x05f424, 15,       0xf09813, 0x060fa0,
                                         0xf098d2, 0x2000d3, 0x543000, 0x0c0048};

inline void bench_put(int dev, int32_t space, uint32_t addr, uint32_t w)
{
    uint32_t v[2] = {w, 0};
    dev_mem_write(dev, space, addr, v);
}

// Creates the device in fast mode with the program and its data, running
// from $40 without end.
inline bool bench_fir_setup(int dev, const char *type)
{
    if (dev_create(dev, type) != 1)
        return false;
    int g = 0, r = 0;
    if (!dev_reg_find(dev, "fast_mode", &g, &r))
        return false;
    uint32_t one[3] = {1, 0, 0};
    dev_reg_write(dev, g, r, one);
    for (uint32_t i = 0; i < sizeof bench_fir / sizeof bench_fir[0]; i++)
        bench_put(dev, space_p, 0x40 + i, bench_fir[i]);
    for (uint32_t i = 0; i < 16; i++) {
        bench_put(dev, space_x, 0x100 + i, (i * 0x0931) & 0x7fff);
        bench_put(dev, space_y, 0x200 + i, (0x4000 >> (i & 7)) & 0xffff);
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

struct bench_rate {
    double cycles_per_s; // of the fastest round
    double insns_per_s;
    double all_cycles;
    double all_time;
};

// Driver calls of a run: DSP_BENCH_CALLS (default 5 million; a shorter run
// suits instruction-count profilers).
inline int bench_calls()
{
    const char *env = getenv("DSP_BENCH_CALLS");
    return env ? atoi(env) : 5000000;
}

inline void bench_warm_up(int dev)
{
    for (int i = 0; i < 100000; i++)
        dev_step_cycle(dev);
}

// One timed round of `calls` driver calls, added to the rate.
inline void bench_fir_round(int dev, int calls, bench_rate &r)
{
    const dev_state *st = dev_states[dev];
    uint32_t c0 = st->cycle_count, i0 = st->insn_count;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < calls && dev_debugs[dev]->running; i++)
        dev_step_cycle(dev);
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    double cycles = double(st->cycle_count - c0), insns = double(st->insn_count - i0);
    r.all_cycles += cycles;
    r.all_time += t;
    if (t > 0 && cycles / t > r.cycles_per_s) {
        r.cycles_per_s = cycles / t;
        r.insns_per_s = insns / t;
    }
}

// The run in five timed rounds; the fastest is reported: the machine may
// be shared, and other work only ever slows a round down.
inline bench_rate bench_fir_rounds(int dev)
{
    bench_warm_up(dev);
    bench_rate r{};
    for (int round = 0; round < 5; round++)
        bench_fir_round(dev, bench_calls() / 5, r);
    return r;
}
