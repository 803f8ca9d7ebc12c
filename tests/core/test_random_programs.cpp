// The program a device runs is outside input too: random instruction words
// (with random data, stack pointer, modifiers and control registers) run in
// fast mode on every device type.  Whatever the words do - illegal
// opcodes, stack overflows, loops at odd addresses, accesses to peripheral
// and unmapped space, interrupts - the simulator must not crash, overflow
// or leave the pc outside the address space.  A stop (illegal opcode,
// debug, stack error) or a run into empty memory starts again at a new
// address among the random words.
#include <gtest/gtest.h>

#include "fuzz_mutate.h"
#include "test_fast_sim_fixture.h"

namespace {

struct RandomPrograms : ::testing::Test {
    void TearDown() override { dev_delete_all(); }
};

} // namespace

TEST_F(RandomPrograms, NeverCrashOnAnyType) {
    const int per_type = fuzz_iterations(6);
    uint64_t executed = 0;
    for (int t = 0; t < dev_type_count; t++) {
        SCOPED_TRACE(dev_types[t]->name);
        for (int k = 0; k < per_type; k++) {
            fuzz_rng rng(fuzz_seed(0) ^ (uint64_t(t) << 32 | uint64_t(k)));
            fsim_device d;
            d.make(dev_types[t]->name);
            for (uint32_t a = 0; a < 0x200; a++) {
                d.program(a, {uint32_t(rng.next()) & 0xffffff});
                d.data(space_x, a, {uint32_t(rng.next()) & 0xffffff});
                d.data(space_y, a, {uint32_t(rng.next()) & 0xffffff});
            }
            for (int reg : {reg_r0, reg_r1, reg_r4, reg_m0, reg_m4, reg_n0, reg_sp, reg_sr,
                            reg_omr, reg_lc, reg_la, reg_vba})
                d.set(reg, uint32_t(rng.next()) & 0xffffff);
            for (int round = 0; round < 60; round++) {
                // a new start in the random words, whether the device
                // stopped or ran off into empty memory
                d.start(uint32_t(rng.below(0x200)));
                d.run(100);
                ASSERT_NE(dev_states[d.dev], nullptr);
                EXPECT_LE(d.st()->pc, 0xffffu);
                executed += d.st()->insn_count;
            }
            dev_delete(d.dev);
        }
    }
    EXPECT_GT(executed, uint64_t(dev_type_count) * uint64_t(per_type) * 60 * 10)
        << "the random words ran";
}
