// The dual-core chip's MCU record against the MCU model: the scans of an
// executed instruction, the copies and the pc offset, parameters, run
// control, registers and memory in both byte orders.
#include <algorithm>
#include <cstring>
#include <memory>

#include "dualcore_fixture.h"
#include "plugins/dualcore/dualcore.h"

namespace dct {
namespace {

const lines idle(5, "move 1");
const std::string poll_debug = "DR16 -> 0002";

TEST_F(DualTest, RegisterReadExecutesAMoveThroughTheChain)
{
    mcu.r[5] = 0x89ABCDEF;
    settle_mcu();
    EXPECT_EQ(mcu_reg(5), 0x89ABCDEFu);
    // Poll, bracket, the move of r5 onto itself, a 127-bit capture (the
    // chain's top bit is not read), and general register 0's copy is not
    // touched.
    EXPECT_EQ(trace(), join({{"IR8 8E", poll_debug},
                             mcu_write(0x0D, 32, 0),
                             mcu_exec(0, 0x80000000, 0x1255, 0xFEDB),
                             {"IR8 8B", "DR127 -> " + chain_text(0x89ABCDEF, 0x80000000, 0,
                                                                  0x1255, 0x7EDB)}}));

    // The alternate file: status bit 1.
    mcu.alt[3] = 0x5A5A;
    EXPECT_EQ(mcu_reg(19), 0x5A5Au);
    // A control register: moved to r0, then r0 read.
    mcu.ctl[4] = 0xC0FFEE;
    EXPECT_EQ(mcu_reg(36), 0xC0FFEEu);
}

TEST_F(DualTest, RegisterWritesLoadTheValueThroughTheDataField)
{
    settle_mcu();
    ASSERT_EQ(mops->cdrv_write_register(0, 7, 0x1234), relay_ok);
    EXPECT_EQ(mcu.r[7], 0x1234u);
    lines t = trace();
    lines loading = mcu_exec(0x1234, 0x80000000, 0x1277, 0xFFDB);
    EXPECT_NE(std::search(t.begin(), t.end(), loading.begin(), loading.end()), t.end());

    // The alternate file, and a control register by way of r0 (whose copy
    // the core gets back at go).
    ASSERT_EQ(mops->cdrv_write_register(0, 16 + 9, 0xBEEF), relay_ok);
    EXPECT_EQ(mcu.alt[9], 0xBEEFu);
    EXPECT_EQ(mcu.r[9], 0u);
    ASSERT_EQ(mops->cdrv_write_register(0, 44, 0x600D), relay_ok);
    EXPECT_EQ(mcu.ctl[12], 0x600Du);
    t = trace();
    loading = mcu_exec(0x600D, 0x80000000, 0x18C0, 0xFFDB);
    EXPECT_NE(std::search(t.begin(), t.end(), loading.begin(), loading.end()), t.end());
}

TEST_F(DualTest, AuxRegistersAndSelectTwo)
{
    settle_mcu();
    mcu.aux[1] = 0xA7;
    mcu.aux[9] = 0x01020304;
    EXPECT_EQ(mcu_reg(70), 0xA7u);
    EXPECT_EQ(mcu_reg(75), 0x01020304u);
    ASSERT_EQ(mops->cdrv_write_register(0, 81, 0xCAFEF00D), relay_ok);
    EXPECT_EQ(mcu.aux[19], 0xCAFEF00Du);
    lines t = trace();
    // Each access loads command $18 after the bracket's own command.
    EXPECT_EQ(count(t, "IR8 18"), 3);
    lines write = {"IR8 18", "DR8 27", "DR32 CAFEF00D"};
    EXPECT_NE(std::search(t.begin(), t.end(), write.begin(), write.end()), t.end());
    lines read = {"IR8 18", "DR8 02", "DR8 -> A7"};
    EXPECT_NE(std::search(t.begin(), t.end(), read.begin(), read.end()), t.end());

    mcu.port[2] = 0x55AA55AA;
    EXPECT_EQ(mcu_reg(82), 0x55AA55AAu);
    EXPECT_EQ(trace(), (lines{"IR8 8E", poll_debug, "IR8 82", "DR32 -> 55AA55AA"}));
    ASSERT_EQ(mops->cdrv_write_register(0, 82, 1), relay_ok);
    EXPECT_EQ(mcu.port[2], 0x55AA55AAu);
}

TEST_F(DualTest, ProgramCounterOffsetByGenerationAndControlBits)
{
    struct row {
        bool later;
        uint32_t phase, offset;
    };
    const row rows[] = {
        {.later = true, .phase = 0, .offset = 2}, {.later = true, .phase = 1, .offset = 8},
        {.later = true, .phase = 2, .offset = 4}, {.later = true, .phase = 3, .offset = 6},
        {.later = false, .phase = 1, .offset = 2}, {.later = false, .phase = 3, .offset = 2},
    };
    for (const row &c : rows) {
        mcu.later = c.later;
        mcu.pc_phase = c.phase;
        mcu.pc = 0x100;
        mcu_chip_stop(mcu);
        mcu.chain_pc = 0x100 + 8;   // the same captured pc for every case
        ASSERT_EQ(mops->cdrv_set_param(0, 0, c.later ? dual::mcu_gen_later
                                                      : dual::mcu_gen_earlier),
                  relay_unimplemented);
        mops->cdrv_set_param(0, 6, 128);
        settle_mcu();
        EXPECT_EQ(mcu_reg(50), 0x108 - c.offset) << c.later << " phase " << c.phase;
    }
}

TEST_F(DualTest, CopiesAnsweredAndWrittenWithoutScans)
{
    mcu.chain_control = 0x1234;
    mcu.pc = 0x40;
    mcu_chip_stop(mcu);
    settle_mcu();
    uint32_t control = mcu_reg(52);
    ASSERT_EQ(mops->cdrv_write_register(0, 52, 0xFFFF), relay_ok);
    EXPECT_EQ(mcu_reg(52), control | 0x80);
    ASSERT_EQ(mops->cdrv_write_register(0, 52, 0), relay_ok);
    EXPECT_EQ(mcu_reg(52), control & ~0x80u);

    ASSERT_EQ(mops->cdrv_write_register(0, 53, 0xFFFFFFFF), relay_ok);
    EXPECT_EQ(mcu_reg(53), 0xFFFF1FFFu);
    ASSERT_EQ(mops->cdrv_write_register(0, 51, 0x12345678), relay_ok);
    EXPECT_EQ(mcu_reg(51), 0x5678u);

    // Beyond the numbering: reads answer 0, writes are refused.
    uint32_t v = 7;
    EXPECT_EQ(mops->cdrv_read_register(0, 90, &v), relay_ok);
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(mops->cdrv_write_register(0, 90, 1), relay_invalid_parameter);
    EXPECT_EQ(mops->cdrv_read_register(0, 5, nullptr), relay_invalid_parameter);
    // Every one of these took the mode poll only.
    lines t = trace();
    EXPECT_EQ(count(t, "IR8 8E"), int(t.size() / 2));
}

TEST_F(DualTest, ProgramCounterWriteOnlyWhenItChanges)
{
    mcu.pc = 0x300;
    mcu_chip_stop(mcu);
    settle_mcu();
    // Writing the copy's own value leaves a step at one instruction;
    // another value makes the step count the jump as one more.
    struct row {
        uint32_t value;
        const char *counter;
    };
    const row rows[] = {{.value = 0x302, .counter = "DR16 0000"},
                        {.value = 0x200, .counter = "DR16 0001"}};
    for (const row &c : rows) {
        ASSERT_EQ(mops->cdrv_write_register(0, 50, c.value), relay_ok);
        trace();
        ASSERT_EQ(mops->cdrv_step(0, 1), relay_ok);
        lines t = trace();
        auto at = std::find(t.begin(), t.end(), "IR8 03");
        ASSERT_NE(at, t.end());
        EXPECT_EQ(*(at + 1), c.counter) << std::hex << c.value;
    }
}

TEST_F(DualTest, StepRunsInstructionsAndTakesTheCopiesAgain)
{
    mcu.pc = 0x100;
    mcu_chip_stop(mcu);
    settle_mcu();
    EXPECT_EQ(mops->cdrv_step(0, 0), relay_ok);
    EXPECT_TRUE(trace().empty());
    ASSERT_EQ(mops->cdrv_step(0, 3), relay_ok);
    EXPECT_EQ(mcu.pc, 0x106u);
    EXPECT_EQ(mcu.mode, mcu_chip_debug);
    EXPECT_EQ(mcu_reg(50), 0x106u);
}

TEST_F(DualTest, GoHaltAndState)
{
    mcu.pc = 0x80;
    mcu.r[0] = 0x11;
    mcu_chip_stop(mcu);
    settle_mcu();
    // The scratch registers are the copies' again when the core runs.
    ASSERT_EQ(mops->cdrv_write_register(0, 0, 0x55), relay_ok);
    ASSERT_EQ(mops->cdrv_go(0), relay_ok);
    EXPECT_EQ(mcu.mode, mcu_chip_execute);
    EXPECT_EQ(mcu.pc, 0x80u);
    EXPECT_EQ(mcu.r[0], 0x55u);
    relay_core_mode mode = 99;
    ASSERT_EQ(mops->cdrv_get_state(0, &mode), relay_ok);
    EXPECT_EQ(mode, relay_mode_execute);
    uint32_t v = 0;
    EXPECT_EQ(mops->cdrv_read_register(0, 5, &v), relay_core_not_responding);
    trace();

    ASSERT_EQ(mops->cdrv_halt(0), relay_ok);
    EXPECT_EQ(mcu.mode, mcu_chip_debug);
    EXPECT_EQ(mcu.requests, 1u);
    lines t = trace();
    EXPECT_EQ(count(t, "DR32 00008000"), 1);
    EXPECT_EQ(mcu_reg(50), mcu.pc);
    EXPECT_EQ(mcu.dcr & 0x8000, 0u);
}

TEST_F(DualTest, ParametersAndTracedExecution)
{
    struct row {
        uint32_t index;
        relay_status result;
    };
    const row rows[] = {{.index = 0, .result = 1},  {.index = 6, .result = 1},
                        {.index = 7, .result = 0},  {.index = 8, .result = 1},
                        {.index = 11, .result = 1}, {.index = 12, .result = 0},
                        {.index = 13, .result = 6}};
    for (const row &c : rows)
        EXPECT_EQ(mops->cdrv_set_param(0, c.index, c.index == 6 ? 127 : 0), c.result)
            << c.index;

    settle_mcu();
    mcu.r[2] = 0x77;
    mcu.trace_counter = 0x1234;
    ASSERT_EQ(mops->cdrv_set_param(0, 8, 1), relay_unimplemented);
    EXPECT_EQ(mcu_reg(2), 0x77u);
    lines t = trace();
    // The bracket keeps the trace counter; the instruction runs by $6C.
    lines executed = join({idle, {"IR8 0B", "DR128 " + chain_text(0, 0x80000000, 0, 0x1222,
                                                                   0xFEDB)},
                           mcu_write(0x0D, 32, 0x2000), {"IR8 6C", "DR1 0"}, idle,
                           mcu_write(0x0D, 32, 0)});
    EXPECT_NE(std::search(t.begin(), t.end(), executed.begin(), executed.end()), t.end());
    EXPECT_EQ(mcu.trace_counter, 0x1234u);
    EXPECT_EQ(mcu.executed, 3u);   // the copies of r0 and r1, then r2
}

TEST_F(DualTest, ChainCaptureNeverExceedsTheChain)
{
    // A chain width beyond 128 bits would overrun the chain buffer.
    mops->cdrv_set_param(0, 6, 4096);
    settle_mcu();
    mcu.r[3] = 0x31;
    EXPECT_EQ(mcu_reg(3), 0x31u);
    lines t = trace();
    auto at = std::find(t.begin(), t.end(), "IR8 8B");
    ASSERT_NE(at, t.end());
    EXPECT_EQ((at + 1)->substr(0, 6), "DR128 ");
}

TEST_F(DualTest, MemoryRoundTripsOfEveryUnit)
{
    settle_mcu();
    for (uint32_t order : {0u, 1u}) {
        mops->cdrv_set_param(0, 7, order);
        for (uint32_t unit : {1u, 2u, 4u}) {
            const uint8_t data[8] = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87};
            uint32_t at = 0x400 + 0x10 * unit + 0x100 * order;
            ASSERT_EQ(mops->cdrv_write_memory(0, 0, unit, at, 8, data), relay_ok);
            // The model's memory is little-endian: big-endian units arrive
            // reversed.
            for (uint32_t i = 0; i < 8; i++) {
                uint32_t from = order || unit == 1 ? i : i / unit * unit + unit - 1 - i % unit;
                EXPECT_EQ(mcu.memory[at + i], data[from]) << unit << " " << order << " " << i;
            }
            uint8_t back[8] = {};
            ASSERT_EQ(mops->cdrv_read_memory(0, 0, unit, at, 8, back), relay_ok);
            EXPECT_EQ(0, memcmp(back, data, 8)) << unit << " " << order;
        }
    }
}

TEST_F(DualTest, WordReadsInBothByteOrders)
{
    settle_mcu();
    mcu_chip_store(mcu, 0x200, 4, 0x44332211);
    uint8_t b[4] = {};
    mops->cdrv_set_param(0, 7, 0);
    ASSERT_EQ(mops->cdrv_read_memory(0, 0, 4, 0x200, 4, b), relay_ok);
    EXPECT_EQ(b[0], 0x44);
    EXPECT_EQ(b[3], 0x11);
    mops->cdrv_set_param(0, 7, 1);
    ASSERT_EQ(mops->cdrv_read_memory(0, 0, 4, 0x200, 4, b), relay_ok);
    EXPECT_EQ(b[0], 0x11);
    EXPECT_EQ(b[3], 0x44);
}

TEST_F(DualTest, FillTakesOneUnitOfTheBuffer)
{
    settle_mcu();
    // A unit-1 fill reads the one byte it needs.
    auto one = std::make_unique<uint8_t[]>(1);
    one[0] = 0xA5;
    ASSERT_EQ(mops->cdrv_fill_memory(0, 0, 1, 0x500, 3, one.get()), relay_ok);
    EXPECT_EQ(mcu_chip_load(mcu, 0x500, 4), 0x00A5A5A5u);
    const uint8_t half[2] = {0x12, 0x34};
    ASSERT_EQ(mops->cdrv_fill_memory(0, 0, 2, 0x600, 4, half), relay_ok);
    EXPECT_EQ(mcu_chip_load(mcu, 0x600, 4), 0x12341234u);
}

TEST_F(DualTest, MemoryRefusals)
{
    settle_mcu();
    uint8_t b[8] = {};
    EXPECT_EQ(mops->cdrv_read_memory(0, 0, 3, 0, 6, b), relay_invalid_parameter);
    EXPECT_EQ(mops->cdrv_read_memory(0, 0, 4, 0, 6, b), relay_invalid_parameter);
    EXPECT_EQ(mops->cdrv_write_memory(0, 0, 2, 0, 3, b), relay_invalid_parameter);
    EXPECT_EQ(mops->cdrv_read_memory(0, 0, 4, 0, 0, b), relay_ok);
    EXPECT_EQ(trace(), (lines{"IR8 8E", poll_debug}));

    // A running core is not touched.
    mcu.mode = mcu_chip_execute;
    EXPECT_EQ(mops->cdrv_read_memory(0, 0, 4, 0, 4, b), relay_core_not_in_debug);
    EXPECT_EQ(mops->cdrv_write_memory(0, 0, 4, 0, 4, b), relay_core_not_in_debug);
    EXPECT_EQ(mops->cdrv_fill_memory(0, 0, 4, 0, 4, b), relay_core_not_in_debug);
    EXPECT_EQ(mcu.executed, 0u + 2u);   // only settle's moves
    mcu.mode = mcu_chip_debug;
    trace();

    // A status read that fails shows the DSP core to the host, then this
    // one again.
    mcu.status_script = {3};
    EXPECT_EQ(mops->cdrv_write_memory(0, 0, 4, 0, 4, b), relay_cable_disconnected);
    lines t = trace();
    EXPECT_EQ(t, join({{"IR8 8E", "DR16 -> 0003", "select 1", "select 1", drv_trace::status(13)},
                       {"IR4 3", "select 2"}}));
}

TEST_F(DualTest, RegisterReadReportsAFailureInsideIt)
{
    settle_mcu();
    mops->cdrv_set_param(0, 9, 1);
    mcu.status_script = {2, 3};   // the mode poll, then the wait after the move
    uint32_t v = 0;
    EXPECT_EQ(mops->cdrv_read_register(0, 5, &v), relay_cable_disconnected);
}

}  // namespace
}  // namespace dct
