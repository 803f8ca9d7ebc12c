// The Viterbi accelerator's state travels in `.sim` files: bus traffic
// continued after a mid-run save and load leaves the same blocks as the
// run that went on without them.
#include <random>
#include <string>
#include <vector>

#include "kernel/interp_link.h"
#include "viac_bench_fixture.h"

namespace {

class ViacStateFile : public ViacBench {};

// Seeded bus traffic: writes and reads of every offset, commands, holds.
void traffic(bus_bench &b, uint32_t base, uint32_t seed, int cycles) {
    std::mt19937 rng(seed);
    for (int c = 0; c < cycles; c++) {
        bench_plan p;
        uint32_t kind = rng() % 8;
        if (kind == 0) {
            p.write_addr = base + rng() % 16;
            p.write_data = rng() & 0xffff;
        } else if (kind == 1) {
            p.write_addr = base + 4;
            p.write_data = (1 + rng() % 8) << 12;
        } else if (kind == 2) {
            p.read_addr = base + rng() % 16;
        }
        p.t0_hold = rng() % 16 == 0;
        p.t1_hold = rng() % 16 == 0;
        p.vec_cycle = rng() % 8 == 0;
        p.ack = p.vec_cycle ? 1u << 6 : 0;
        bench_cycle(b, p);
    }
}

std::vector<uint32_t> design_words(const uint32_t *state) {
    std::vector<uint32_t> out(state, state + viac_state_a);
    // the quiet record is a cache of the run, not state of the design
    out.insert(out.end(), state + viac_state_a + va_quiet_end, state + viac_state_words);
    return out;
}

TEST_P(ViacStateFile, TrafficAfterLoadMatchesTheRunWithoutIt) {
    if (GetParam() == bench_setup::model) GTEST_SKIP() << "state files hold devices";
    std::string path = testing::TempDir() + "viac_state_mid";
    traffic(bench_, base_, 1, 300);
    ASSERT_EQ(cmd_run_line(0, ("save s " + path).c_str()), 1);
    bus_bench saved = bench_;
    traffic(bench_, base_, 2, 300);
    std::vector<uint32_t> straight = design_words(state_);

    ASSERT_EQ(cmd_run_line(0, ("load s " + path).c_str()), 1);
    dev_make_current(0);
    device_.st = cur_dev_state;
    device_.type = cur_dev_type;
    state_ = cur_dev_state->reg_blocks[group_];
    uint32_t *bus = cur_dev_state->bus_pins;
    bench_ = saved;
    bench_.bus = bus;
    traffic(bench_, base_, 2, 300);
    EXPECT_EQ(design_words(state_), straight);
    std::remove((path + ".sim").c_str());
}

INSTANTIATE_TEST_SUITE_P(Setups, ViacStateFile, testing::Values(bench_setup::device), setup_name);

} // namespace
