// Whole decoder runs of the Viterbi accelerator of a real device with both
// DMA channels, the bench playing a core that only sets the accelerator
// up: vptr, vmr (EDM, DMA), vtcr, vdiba and vdoba, then commands 4 and 7,
// and nothing more until PCF shows in vcsr (polled in the shared status
// word, as a program's vcsr reads would see it, without bus traffic).  A
// job runs one bus cycle at a time, so that several devices can run side
// by side, each made current for its cycles as the simulator's driver
// does.  Shared by the tests and bench_viac.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "bus_bench.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "verilog/viac_model.h"

struct viac_job_code {
    int k;        // 5 or 7
    int rate;     // 2 or 3
    uint32_t vptr;
};

struct viac_dma_job {
    int dev = -1;
    int group = -1;
    uint32_t base = 0xff90; // the register block of dogwood-g
    bus_bench bench{};
    std::deque<bench_plan> script; // the core's cycles, then idle ones
    bool started = false;          // the script is through: the run is on
    bool done = false;             // PCF seen
    uint64_t cycles = 0;           // bus cycles run
    // The bench's driver runs the edges (bench_cycle) in place of the
    // device's edge entries: a test sets a driver of its own.
    bool by_driver = false;
};

// The words of one block in Y memory: the FIFO values of its steps from
// the soft values (y0 + y1, y0 - y1 at rate 1/2; the four sums at 1/3).
inline std::vector<uint32_t> viac_job_inputs(int rate, const std::vector<std::array<int, 3>> &ys) {
    std::vector<uint32_t> out;
    for (const auto &y : ys) {
        if (rate == 2) {
            out.push_back(uint32_t(y[0] + y[1]) & 0xffff);
            out.push_back(uint32_t(y[0] - y[1]) & 0xffff);
        } else {
            out.push_back(uint32_t(y[0] + y[1] + y[2]) & 0xffff);
            out.push_back(uint32_t(y[0] + y[1] - y[2]) & 0xffff);
            out.push_back(uint32_t(y[0] - y[1] + y[2]) & 0xffff);
            out.push_back(uint32_t(y[0] - y[1] - y[2]) & 0xffff);
        }
    }
    return out;
}

// The device's edges as the simulator's driver runs them: its type's
// plan, made once.  The job's `dev` is the context, so a job stays where
// it was opened.
[[gnu::always_inline]] inline void viac_job_run_edge(int dev, core_edge e) {
    switch (e) {
    case edge_t0_rise:
        core_pins_t0_rise(dev);
        break;
    case edge_t0_fall:
        core_pins_t0_fall(dev);
        break;
    case edge_t1_rise:
        core_pins_t1_rise(dev);
        break;
    default:
        core_pins_t1_fall(dev);
        break;
    }
}

inline void viac_job_edge(void *ctx, uint32_t *, core_edge e) {
    viac_job_run_edge(*static_cast<const int *>(ctx), e);
}

inline void viac_job_write(viac_dma_job &j, uint32_t offset, uint32_t v) {
    bench_plan p;
    p.write_addr = j.base + offset;
    p.write_data = v;
    j.script.push_back(p);
    j.script.push_back(bench_plan{});
}

// A fresh job on device `dev` (already created, of type dogwood-g): bus
// record reset, the edges' init, the power-on pulse and command 3.
// 1, or 0 when the device has no `viac` group.
inline int viac_job_open(viac_dma_job &j, int dev) {
    j = viac_dma_job{};
    j.dev = dev;
    if (!dev_make_current(dev)) return 0;
    int r = -1;
    if (dev_reg_find(dev, "vptr", &j.group, &r) != 1) return 0;
    cur_dev_state->sim->fast_mode = 1;
    bench_init(j.bench, cur_dev_state->bus_pins, {.edge = viac_job_edge, .ctx = &j.dev});
    core_pins_init_on(cur_dev_state, cur_dev_type);
    for (int i = 0; i < 10; i++)
        j.script.push_back(bench_plan{});
    viac_job_write(j, 4, 0x3000);
    j.script.push_back(bench_plan{});
    j.script.push_back(bench_plan{});
    return 1;
}

// Queues one block: its inputs go to Y memory at `in_base` now, the
// decision words come to `out_base` on.  A vtcr write clears PCF.  With
// `from_state0` the run starts from loaded metrics (VMR PMI): 0 for state
// 0, -2^18 for the others, as a decoder that knows its start state, the
// 22-bit metrics written as vpmara/vpmarb pairs after command 4.
inline void viac_job_block(viac_dma_job &j, const viac_job_code &c, int steps, uint32_t in_base,
                           uint32_t out_base, const std::vector<uint32_t> &inputs,
                           bool from_state0 = false) {
    dev_make_current(j.dev);
    for (size_t i = 0; i < inputs.size(); i++) {
        uint32_t v = inputs[i];
        dev_mem_write(j.dev, space_y, in_base + uint32_t(i), &v);
    }
    const uint32_t vmr = 1u << 0 | 1u << 6 | (c.k == 7 ? 1u << 1 : 0) | (c.rate == 3 ? 1u << 4 : 0) |
                         (from_state0 ? 1u << 5 : 0);
    viac_job_write(j, 2, c.vptr);
    viac_job_write(j, 5, vmr);
    viac_job_write(j, 6, uint32_t(steps));
    viac_job_write(j, 11, in_base);
    viac_job_write(j, 13, out_base);
    viac_job_write(j, 4, 4u << 12);
    if (from_state0) {
        for (int i = 0; i < 4; i++)
            j.script.push_back(bench_plan{});
        for (int s = 0; s < 1 << (c.k - 1); s++) {
            uint32_t v = s ? 0x3c0000 : 0;
            viac_job_write(j, 9, v >> 6);
            viac_job_write(j, 10, (v & 0x3f) << 10);
        }
        for (int i = 0; i < 4; i++)
            j.script.push_back(bench_plan{});
    }
    viac_job_write(j, 4, 7u << 12);
    j.started = false;
    j.done = false;
}

// One bus cycle of the job's device.  Returns whether the job still runs.
// Inlined into the caller's loop, which then keeps its registers once for
// the whole run in place of a frame every cycle.
[[gnu::always_inline]] inline bool viac_job_cycle(viac_dma_job &j) {
    if (j.done) return false;
    dev_make_current(j.dev);
    // The bench's driver's edges, called directly.
    const int dev = j.dev;
    auto edge = [dev](core_edge e) { viac_job_run_edge(dev, e); };
    if (j.script.empty() && !j.by_driver) [[likely]] {
        bench_idle_cycle_by(j.bench, edge);
    } else if (!j.script.empty()) {
        if (j.by_driver)
            bench_cycle(j.bench, j.script.front());
        else
            bench_cycle_by(j.bench, j.script.front(), edge);
        j.script.pop_front();
        j.started = j.script.empty();
    } else {
        bench_cycle(j.bench, bench_plan{});
    }
    // The device's cycle count moves as the core's cycles move it.
    cur_dev_state->cycle_count++;
    j.cycles++;
    // PCF: vcsr bit 3, bit 2 of the shared status word.
    if (j.started && (cur_dev_state->reg_blocks[j.group][4] & 4)) j.done = true;
    return !j.done;
}

// The job's words from Y memory.
inline std::vector<uint32_t> viac_job_words(const viac_dma_job &j, uint32_t out_base, size_t n) {
    std::vector<uint32_t> out(n);
    for (size_t i = 0; i < n; i++)
        dev_mem_read(j.dev, space_y, out_base + uint32_t(i), &out[i]);
    return out;
}
