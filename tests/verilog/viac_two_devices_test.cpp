// Two dogwood-g devices whose accelerators decode different blocks side
// by side, bus cycle by bus cycle, give the words and cycle counts each
// gives alone: the instances share only the run-time (its task argument
// table and published time), and each one's memory tasks reach its own
// device's Y memory, at the same addresses.
#include <gtest/gtest.h>

#include <random>

#include "platform/headless.h"
#include "viac_decode_ref.h"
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

} // namespace
