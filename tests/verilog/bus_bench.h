// A pin-level bench that plays the DSP core on a device's 80-word bus
// record, for the peripherals built on generated hardware models.  Each
// bench cycle runs the four clock edges in order (t0 rising, t0 falling,
// t1 rising, t1 falling) through a driver, and moves the core's words
// between them as the core's bus cycles do:
//
//   word  0, 1   address and select (low active) of a peripheral access:
//                a write's at the end of the t0 half of its address cycle
//                (before t0 falling), a read's at the end of the t1 half
//                (before t1 falling); the select is high again after it
//   word  5      data: a write's during the t0 half of the next cycle
//                (from before t0 rising); a read's is taken in the t1 half
//                of the next cycle (after t1 rising)
//   word  6, 7   t0 and t1 hold, for a whole cycle
//   word  8      read inhibit, for a whole cycle
//   word 20, 23  vector cycle and acknowledge, for a whole cycle; word 22
//                is read after the cycle
//   word 26      clock phase: 0 from t0 rising, 1 from t1 rising
//   word 30      reset, high for the first 8 cycles
//
// A driver runs one edge on the record: either a model instance wired by a
// pin map as the device would wire it (bench_model_driver), or a real
// device through core_pins_edge (bench_device_driver).
#pragma once

#include <cstdint>
#include <vector>

#include "core/core_pins.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"

constexpr int bench_bus_words = 80;

struct bench_driver {
    // Runs one edge of the device on the bus record.
    void (*edge)(void *ctx, uint32_t *bus, core_edge edge);
    void *ctx;
};

// What the core does in one cycle.
struct bench_plan {
    int64_t write_addr = -1; // a write's address (its data goes with the next cycle)
    uint32_t write_data = 0;
    int64_t read_addr = -1;  // a read's address (its data comes in the next cycle)
    uint32_t t0_hold = 0, t1_hold = 0, rd_inhibit = 0;
    uint32_t vec_cycle = 0, ack = 0; // word 20; word 23
};

// Called after every edge with the edge, for tests that look between edges.
using bench_probe = void (*)(void *ctx, core_edge edge);

struct bus_bench {
    uint32_t *bus = nullptr;
    bench_driver driver{};
    uint64_t cycle = 0;            // cycles run
    bool data_pending = false;     // a write's data goes on the bus this cycle
    uint32_t pending_data = 0;
    bool read_pending = false;     // a read's data is taken this cycle
    uint32_t read_data = 0;        // the last read's data
    bool read_done = false;
    uint32_t vector = 0;           // word 22 after the last cycle
    bench_probe probe = nullptr;
    void *probe_ctx = nullptr;
};

// The start values of the bus record that the core's pin init gives.
inline void bench_init(bus_bench &b, uint32_t *bus, bench_driver driver) {
    b = bus_bench{};
    b.bus = bus;
    b.driver = driver;
    core_pins_reset_bus(bus, bench_bus_words);
}

inline void bench_edge(bus_bench &b, core_edge e) {
    uint32_t *bus = b.bus;
    if (b.cycle < 8) bus[30] = 1;
    if (e == edge_t0_rise) bus[26] = 0;
    if (e == edge_t1_rise) bus[26] = 1;
    b.driver.edge(b.driver.ctx, bus, e);
    if (b.probe) b.probe(b.probe_ctx, e);
}

// One bench cycle with the edges run by `edge(e)`: the driver's call, or
// a caller's own direct one (bench_viac runs a device's edge entries).
template <class Edge> [[gnu::always_inline]] inline void bench_cycle_by(bus_bench &b, const bench_plan &p, Edge &&edge) {
    uint32_t *bus = b.bus;
    const bool pulse = b.cycle < 8;
    auto run = [&](core_edge e) {
        if (pulse) bus[30] = 1;
        if (e == edge_t0_rise) bus[26] = 0;
        if (e == edge_t1_rise) bus[26] = 1;
        edge(e);
        if (b.probe) b.probe(b.probe_ctx, e);
    };
    bus[6] = p.t0_hold;
    bus[7] = p.t1_hold;
    bus[8] = p.rd_inhibit;
    bus[20] = p.vec_cycle;
    bus[23] = p.ack;
    if (b.data_pending) bus[5] = b.pending_data & 0xffff;
    run(edge_t0_rise);
    if (p.write_addr >= 0) {
        bus[0] = uint32_t(p.write_addr);
        bus[1] = 0;
    }
    run(edge_t0_fall);
    bus[1] = 1;
    run(edge_t1_rise);
    if (b.read_pending) {
        b.read_data = bus[5] & 0xffff;
        b.read_done = true;
    }
    if (p.read_addr >= 0) {
        bus[0] = uint32_t(p.read_addr);
        bus[1] = 0;
    }
    run(edge_t1_fall);
    bus[1] = 1;
    b.vector = bus[22];
    // A held cycle repeats the same bus cycle: its data stays pending.
    if (!p.t0_hold && !p.t1_hold) {
        b.data_pending = p.write_addr >= 0;
        b.pending_data = p.write_data;
        b.read_pending = p.read_addr >= 0;
    }
    b.cycle++;
    if (b.cycle >= 8) bus[30] = 0;
}

// A cycle of a core that does nothing on the bus (bench_cycle_by with an
// empty plan).  Past the reset pulse, with no probe and nothing pending
// from the cycle before, it writes the same words around the same edges
// without the per-edge tests.
template <class Edge> [[gnu::always_inline]] inline void bench_idle_cycle_by(bus_bench &b, Edge &&edge) {
    if (b.cycle < 8 || b.probe || b.data_pending || b.read_pending) [[unlikely]]
        return bench_cycle_by(b, bench_plan{}, edge);
    uint32_t *bus = b.bus;
    bus[6] = 0;
    bus[7] = 0;
    bus[8] = 0;
    bus[20] = 0;
    bus[23] = 0;
    bus[26] = 0;
    edge(edge_t0_rise);
    edge(edge_t0_fall);
    bus[1] = 1;
    bus[26] = 1;
    edge(edge_t1_rise);
    edge(edge_t1_fall);
    bus[1] = 1;
    b.vector = bus[22];
    b.pending_data = 0;
    b.cycle++;
    bus[30] = 0;
}

inline void bench_cycle(bus_bench &b, const bench_plan &p) {
    bench_cycle_by(b, p, [&b](core_edge e) { b.driver.edge(b.driver.ctx, b.bus, e); });
}

inline void bench_idle(bus_bench &b, int cycles) {
    for (int i = 0; i < cycles; i++)
        bench_cycle(b, bench_plan{});
}

// A write: address in one cycle, data in the next.
inline void bench_write(bus_bench &b, uint32_t addr, uint32_t data) {
    bench_plan p;
    p.write_addr = addr;
    p.write_data = data;
    bench_cycle(b, p);
    bench_cycle(b, bench_plan{});
}

// A read: address in one cycle, its data from the next.
inline uint32_t bench_read(bus_bench &b, uint32_t addr) {
    bench_plan p;
    p.read_addr = addr;
    bench_cycle(b, p);
    b.read_done = false;
    bench_cycle(b, bench_plan{});
    return b.read_data;
}

// A driver over a model instance with its own blocks: the pin map's
// copies around each edge, as the device's edge interface makes them.
struct bench_model {
    std::vector<uint32_t> state; // the peripheral's state block layout
    const pin_map *map = nullptr;
    void (*edge_fn[4])(uint32_t *state, uint32_t *bus) = {};
};

inline void bench_model_edge(void *ctx, uint32_t *bus, core_edge e) {
    auto *m = static_cast<bench_model *>(ctx);
    if (m->map) core_pins_wire_in(bus, bench_bus_words, m->map);
    m->edge_fn[e](m->state.data(), bus);
    if (m->map) core_pins_wire_out(bus, bench_bus_words, m->map);
}

inline bench_driver bench_model_driver(bench_model &m) {
    return {.edge = bench_model_edge, .ctx = &m};
}

// A driver over a real device: its type's edge plan, pin maps and models.
struct bench_device {
    dev_state *st = nullptr;
    const dev_type *type = nullptr;
};

inline void bench_device_edge(void *ctx, uint32_t *, core_edge e) {
    auto *d = static_cast<bench_device *>(ctx);
    core_pins_edge(d->st, d->type, e);
}

inline bench_driver bench_device_driver(bench_device &d) {
    return {.edge = bench_device_edge, .ctx = &d};
}
