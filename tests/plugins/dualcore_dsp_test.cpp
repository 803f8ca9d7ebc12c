// The dual-core chip's DSP record: the dogwood driver on a state of its
// own, retrying blank status captures and failed debug requests after
// host_recover, and entering debug mode without a pending pc and on the
// MCU core's position.
#include <algorithm>
#include <cstring>

#include "dualcore_fixture.h"

namespace dct {
namespace {

using drv_trace::status;

TEST_F(DualTest, BlankStatusCaptureIsTakenAgainAfterOneRecover)
{
    for (uint32_t blank : {0x00u, 0xFFu}) {
        chip.captures = {blank};
        uint64_t recovers = host.recovers;
        relay_core_mode mode = 99;
        ASSERT_EQ(dops->cdrv_get_state(0, &mode), relay_ok) << blank;
        EXPECT_EQ(mode, relay_mode_debug);
        EXPECT_EQ(host.recovers, recovers + 1);
        // The four bits of the capture: $FF arrives as $F.
        EXPECT_EQ(trace(), (lines{"select 1", status(blank & 0xF), "recover 1 1", status(13)}));
    }
}

TEST_F(DualTest, InvalidStatusOtherThanBlankIsReportedWithoutRecover)
{
    chip.captures = {0x03};
    relay_core_mode mode = 99;
    EXPECT_EQ(dops->cdrv_get_state(0, &mode), relay_cable_disconnected);
    EXPECT_EQ(host.recovers, 0u);
    EXPECT_EQ(trace(), (lines{"select 1", status(3)}));

    // Two blank captures in a row: the retry's capture is the status.
    chip.captures = {0xFF, 0x00};
    EXPECT_EQ(dops->cdrv_get_state(0, &mode), relay_cable_disconnected);
    EXPECT_EQ(host.recovers, 1u);
}

void stop_ignoring(void *ctx)
{
    static_cast<dogwood_chip *>(ctx)->ignore_requests = false;
}

TEST_F(DualTest, HaltWhoseFirstRequestTimesOutRecoversOnceAndRepeats)
{
    ASSERT_EQ(dops->cdrv_go(0), relay_ok);
    chip.ignore_requests = true;
    host.on_recover = stop_ignoring;
    host.hook_ctx = &chip;
    trace();
    ASSERT_EQ(dops->cdrv_halt(0), relay_ok);
    EXPECT_EQ(chip.mode, dogwood_mode_debug);
    EXPECT_EQ(host.recovers, 1u);
    lines t = trace();
    EXPECT_EQ(count(t, "IR4 7"), 40);
    EXPECT_EQ(count(t, "IR4 6"), 2 + 20);   // the requests' first scans, 20 cache reads
    // The recover comes right after the first request's 101 polls.
    auto at = std::find(t.begin(), t.end(), "recover 1 1");
    ASSERT_NE(at, t.end());
    EXPECT_EQ(std::count(t.begin(), at, status(1)), 1 + 101);

    // A request that fails twice is reported.
    ASSERT_EQ(dops->cdrv_go(0), relay_ok);
    chip.ignore_requests = true;
    host.on_recover = nullptr;
    EXPECT_EQ(dops->cdrv_halt(0), relay_core_not_responding);
    EXPECT_EQ(host.recovers, 2u);
    chip.ignore_requests = false;
    dogwood_chip_stop(chip);
}

TEST_F(DualTest, EnterDebugWithReloadEndsOnTheMcuPositionWithoutPendingPc)
{
    ASSERT_EQ(dops->cdrv_enter_debug(0, 1), relay_ok);
    lines t = trace();
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(t.front(), "select 1");
    EXPECT_EQ(t.back(), "select 2");
    EXPECT_EQ(count(t, "select 1"), 1);

    // The pc is the derived one, and go resumes the pipeline's pair rather
    // than jumping.
    uint32_t pc = 0;
    ASSERT_EQ(dops->cdrv_read_register(0, 45, &pc), relay_ok);
    EXPECT_EQ(pc, dogwood_chip_pc(chip));
    t = trace();
    EXPECT_EQ(t.front(), "select 1");
    ASSERT_EQ(dops->cdrv_go(0), relay_ok);
    t = trace();
    EXPECT_EQ(count(t, "DR24 0AF080"), 0);
    dogwood_chip_stop(chip);

    // Without the flag: two selects of position 1 and nothing else.
    ASSERT_EQ(dops->cdrv_enter_debug(0, 0), relay_ok);
    EXPECT_EQ(trace(), (lines{"select 1", "select 1"}));
}

TEST_F(DualTest, DspSlotsThatDifferFromTheDogwoodRecord)
{
    EXPECT_EQ(dops->cdrv_open(), relay_ok);
    EXPECT_EQ(trace(), (lines{"select 1"}));
    EXPECT_EQ(dops->cdrv_reset_system(), relay_ok);
    EXPECT_TRUE(trace().empty());
}

TEST_F(DualTest, DspRegistersAndMemoryAgreeWithTheSimulator)
{
    ASSERT_TRUE(dogwood_chip_set_reg(chip, "x0", 0x1234));
    uint32_t v = 0;
    ASSERT_EQ(dops->cdrv_read_register(0, 37, &v), relay_ok);
    EXPECT_EQ(v, 0x1234u);
    ASSERT_EQ(dops->cdrv_write_register(0, 26, 0x0042), relay_ok);
    uint32_t r1 = 0;
    ASSERT_TRUE(dogwood_chip_reg(chip, "r1", &r1));
    EXPECT_EQ(r1, 0x42u);

    const uint8_t words[4] = {0x12, 0x34, 0xAB, 0xCD};
    ASSERT_EQ(dops->cdrv_write_memory(0, cdrv_space_x, 2, 0x20, 4, words), relay_ok);
    uint8_t back[4] = {};
    ASSERT_EQ(dops->cdrv_read_memory(0, cdrv_space_x, 2, 0x20, 4, back), relay_ok);
    EXPECT_EQ(0, memcmp(words, back, 4));
}

}  // namespace
}  // namespace dct
