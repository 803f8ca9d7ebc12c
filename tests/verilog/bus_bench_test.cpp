// The bench's idle cycle (a core doing nothing on the bus) against its
// general cycle with an empty plan: from the same bench and bus record
// they show the edges the same words, call the probe alike and leave the
// same bench behind -- on the idle cycle's own short way and in each case
// that sends it the general way (the reset pulse, a write's data or a
// read's data due in this cycle, a probe).
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "bus_bench.h"

namespace {

using words = std::array<uint32_t, bench_bus_words>;

// An edge that records the record and moves words the bench reads back
// (the vector word, the data word), so that a word written at the wrong
// place shows.
struct recorder {
    uint32_t *bus = nullptr;
    std::vector<words> seen;
    uint32_t count = 0;
    void operator()(core_edge e) {
        words w;
        std::copy(bus, bus + bench_bus_words, w.begin());
        seen.push_back(w);
        bus[22] = 0x100 + count++;
        if (e == edge_t1_rise) bus[5] = 0xbeef + count;
    }
};

struct start {
    const char *name;
    uint64_t cycle;
    bool data_pending;
    bool read_pending;
    bool probe;
};

void probe_count(void *ctx, core_edge) {
    ++*static_cast<int *>(ctx);
}

struct side {
    words bus{};
    bus_bench b{};
    recorder rec;
    int probed = 0;
    void set(const start &s) {
        for (int i = 0; i < bench_bus_words; i++)
            bus[size_t(i)] = 0x5a5a0000u + uint32_t(i);
        b = bus_bench{};
        b.bus = bus.data();
        b.cycle = s.cycle;
        b.data_pending = s.data_pending;
        b.pending_data = 0x1234;
        b.read_pending = s.read_pending;
        b.read_data = 7;
        if (s.probe) {
            b.probe = probe_count;
            b.probe_ctx = &probed;
        }
        rec.bus = bus.data();
    }
};

TEST(BusBench, IdleCycleWritesWhatAnEmptyPlanWrites) {
    const start starts[] = {
        {"past the pulse", 20, false, false, false},
        {"last pulse cycle", 7, false, false, false},
        {"first pulse cycle", 0, false, false, false},
        {"a write's data due", 20, true, false, false},
        {"a read's data due", 20, false, true, false},
        {"a probe", 20, false, false, true},
    };
    for (const start &s : starts) {
        SCOPED_TRACE(s.name);
        side idle, full;
        idle.set(s);
        full.set(s);
        // Two cycles: the second starts from what the first left.
        for (int c = 0; c < 2; c++) {
            bench_idle_cycle_by(idle.b, [&](core_edge e) { idle.rec(e); });
            bench_cycle_by(full.b, bench_plan{}, [&](core_edge e) { full.rec(e); });
        }
        EXPECT_EQ(idle.rec.seen, full.rec.seen);
        EXPECT_EQ(idle.bus, full.bus);
        EXPECT_EQ(idle.probed, full.probed);
        EXPECT_EQ(idle.b.cycle, full.b.cycle);
        EXPECT_EQ(idle.b.data_pending, full.b.data_pending);
        EXPECT_EQ(idle.b.pending_data, full.b.pending_data);
        EXPECT_EQ(idle.b.read_pending, full.b.read_pending);
        EXPECT_EQ(idle.b.read_data, full.b.read_data);
        EXPECT_EQ(idle.b.read_done, full.b.read_done);
        EXPECT_EQ(idle.b.vector, full.b.vector);
    }
}

} // namespace
