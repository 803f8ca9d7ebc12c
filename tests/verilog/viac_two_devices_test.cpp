// Two dogwood-g devices whose accelerators decode different blocks side
// by side, bus cycle by bus cycle, give the words and cycle counts each
// gives alone: the instances share only the run-time (its task argument
// table and published time), and each one's memory tasks reach its own
// device's Y memory, at the same addresses.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/headless.h"
#include "viac_decode_ref.h"
#include "verilog/viac_signals.h"
#include "verilog/vrt_task.h"
#include "viac_dma_job.h"

namespace {

struct block {
    viac_code code;
    std::vector<std::array<int, 3>> ys;
};

block random_block(const viac_code &c, int steps, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> soft(-4000, 4000);
    block b{c, std::vector<std::array<int, 3>>(size_t(steps))};
    for (auto &y : b.ys)
        y = {soft(rng), soft(rng), c.rate == 3 ? soft(rng) : 0};
    return b;
}

size_t word_count(const block &b) {
    return b.ys.size() * size_t(1 << (b.code.k - 5));
}

constexpr uint32_t in_base = 0x0800, out_base = 0x0400;

void queue_block(viac_dma_job &j, const block &b) {
    viac_job_block(j, {b.code.k, b.code.rate, ref_vptr(b.code)}, int(b.ys.size()), in_base, out_base,
                   viac_job_inputs(b.code.rate, b.ys));
}

class ViacTwoDevices : public testing::Test {
  protected:
    void SetUp() override {
        headless_install(false);
        dev_delete_all();
    }
    void TearDown() override { dev_delete_all(); }

    // The words of one block decoded on a fresh device 0, and its cycles.
    std::vector<uint32_t> alone(const block &b, uint64_t *cycles) {
        dev_delete_all();
        EXPECT_EQ(dev_create(0, "dogwood-g"), 1);
        viac_dma_job j;
        EXPECT_EQ(viac_job_open(j, 0), 1);
        queue_block(j, b);
        for (int i = 0; i < 40000 && viac_job_cycle(j); i++) {
        }
        EXPECT_TRUE(j.done);
        *cycles = j.cycles;
        return viac_job_words(j, out_base, word_count(b));
    }
};

TEST_F(ViacTwoDevices, SideBySideAsAlone) {
    const block blocks[2] = {
        random_block({"K=5 23/33", 5, 2, {0b11001, 0b11011, 0}}, 40, 1),
        random_block({"K=7 133/165/171", 7, 3, {0b1101101, 0b1010111, 0b1001111}}, 14, 2),
    };
    std::vector<uint32_t> want[2];
    uint64_t cycles[2];
    for (int d = 0; d < 2; d++) {
        want[d] = alone(blocks[d], &cycles[d]);
        ref_decoder ref(blocks[d].code);
        std::vector<uint32_t> expect;
        for (const auto &y : blocks[d].ys)
            for (uint32_t w : ref.step(y))
                expect.push_back(w);
        EXPECT_EQ(want[d], expect) << "block " << d << " alone";
    }

    // Together, in both orders of the devices' cycles.
    for (int first : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "device " << first << " first in each cycle");
        dev_delete_all();
        viac_dma_job jobs[2];
        for (int d = 0; d < 2; d++) {
            ASSERT_EQ(dev_create(d, "dogwood-g"), 1);
            ASSERT_EQ(viac_job_open(jobs[d], d), 1);
        }
        for (int d = 0; d < 2; d++)
            queue_block(jobs[d], blocks[d]);
        for (int i = 0; i < 40000; i++) {
            bool a = viac_job_cycle(jobs[first]);
            bool b = viac_job_cycle(jobs[1 - first]);
            if (!a && !b) break;
        }
        for (int d = 0; d < 2; d++) {
            ASSERT_TRUE(jobs[d].done) << "device " << d;
            EXPECT_EQ(viac_job_words(jobs[d], out_base, word_count(blocks[d])), want[d]) << "device " << d;
            EXPECT_EQ(jobs[d].cycles, cycles[d]) << "device " << d;
        }
    }
}

// The device's edge entries take a short way for the usual edge (past the
// reset pulse, nothing owed, every group with its whole form); the long
// way is the same work with every test and the groups' wiring spelled
// out.  Two devices decoding the same block, one through the entries and
// one through core_pins_edge (the long way on a plan made afresh), show
// the same bus record after every bus cycle and the same state blocks at
// the end -- with the cipher idle (fast mode 1) and with its model running
// beside the accelerator (fast mode 0).
TEST_F(ViacTwoDevices, EdgeEntriesMatchTheLongWayCycleByCycle) {
    const block b = random_block({"K=5 23/33", 5, 2, {0b11001, 0b11011, 0}}, 24, 3);
    for (int mode : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "fast_mode " << mode);
        dev_delete_all();
        viac_dma_job jobs[2];
        bench_device long_way;
        for (int d = 0; d < 2; d++) {
            ASSERT_EQ(dev_create(d, "dogwood-g"), 1);
            ASSERT_EQ(viac_job_open(jobs[d], d), 1);
            dev_states[d]->sim->fast_mode = mode;
        }
        long_way = {dev_states[1], dev_types[dev_states[1]->type_index]};
        jobs[1].bench.driver = bench_device_driver(long_way);
        jobs[1].by_driver = true;
        const int words = long_way.type->pin_iface->bus_words;
        for (int d = 0; d < 2; d++)
            queue_block(jobs[d], b);
        int differ_at = -1;
        for (int i = 0; i < 20000 && differ_at < 0; i++) {
            bool a = viac_job_cycle(jobs[0]);
            bool c = viac_job_cycle(jobs[1]);
            if (!std::equal(dev_states[0]->bus_pins, dev_states[0]->bus_pins + words,
                            dev_states[1]->bus_pins))
                differ_at = i;
            if (!a && !c) break;
        }
        EXPECT_EQ(differ_at, -1) << "first bus cycle whose bus records differ";
        ASSERT_TRUE(jobs[0].done && jobs[1].done);
        EXPECT_EQ(jobs[0].cycles, jobs[1].cycles);
        const dev_type *type = long_way.type;
        int edged = 0;
        for (int g = 0; g < type->group_count; g++) {
            const periph_ops *ops = type->groups[g].ops;
            if (!ops || !ops->edge_ops) continue;
            edged++;
            const uint32_t *s0 = dev_states[0]->reg_blocks[g], *s1 = dev_states[1]->reg_blocks[g];
            EXPECT_TRUE(std::equal(s0, s0 + ops->state_words, s1)) << "group " << type->groups[g].name;
        }
        EXPECT_EQ(edged, 2) << "the accelerator and the cipher";
        EXPECT_EQ(viac_job_words(jobs[0], out_base, word_count(b)),
                  viac_job_words(jobs[1], out_base, word_count(b)));
    }
}

// The DMA channels' memory tasks see the model time of the slot that calls
// them: the output channel's write at slot 48 of its cycle, the input
// channel's reads at slot 98 (a cycle starts from slot 99 of the one
// before).
TEST_F(ViacTwoDevices, MemoryTasksSeeTheTimeOfTheirSlot) {
    const block b = random_block({"K=5 23/33", 5, 2, {0b11001, 0b11011, 0}}, 12, 4);
    ASSERT_EQ(dev_create(0, "dogwood-g"), 1);
    viac_dma_job j;
    ASSERT_EQ(viac_job_open(j, 0), 1);
    queue_block(j, b);
    constexpr uint32_t no_call = 0x5a5a5a5a;
    int writes = 0, reads = 0, elsewhere = 0;
    for (int i = 0; i < 20000; i++) {
        const uint32_t t = dev_states[0]->reg_blocks[j.group][viac_state_b + vs_time];
        vrt_time = no_call;
        const bool more = viac_job_cycle(j);
        if (vrt_time == t + 49)
            writes++;
        else if (vrt_time == t + 99)
            reads++; // the last call of the cycle, after any write
        else if (vrt_time != no_call)
            elsewhere++;
        if (!more) break;
    }
    ASSERT_TRUE(j.done);
    EXPECT_GT(writes, 0);
    EXPECT_GT(reads, 0);
    EXPECT_EQ(elsewhere, 0);
}

} // namespace
