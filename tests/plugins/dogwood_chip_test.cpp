// The simulated dogwood chip on its own: its test logic through a bare
// JTAG host (IDCODE, the status capture, a debug-port read), the debug
// request, the trace-buffer scan, and the memory breakpoint unit's buses,
// accesses, relations, combinations and counter, set through the driver.
#include "dogwood_fixture.h"
#include "jtag_bare_host.h"

namespace dt {
namespace {

struct ChipAlone : ::testing::Test {
    dogwood_chip chip;
    jtag_chain chain;
    bare_host h{chain};
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(dogwood_chip_open(chip, &error)) << error;
        ASSERT_EQ(dogwood_chip_attach(chain, chip), 0);
        h.reset_to_idle();
    }
    void TearDown() override { dogwood_chip_close(chip); }
};

TEST_F(ChipAlone, IdcodeAndStatusCaptureThroughABareHost)
{
    // After a reset the IDCODE is the data register.
    EXPECT_EQ(value_of(h.shift(false, bits_of(0, 32)), 0, 32), 0x1D00A1E3u);
    // The status: debug mode, then execute once running.
    EXPECT_EQ(value_of(h.shift(true, bits_of(6, 4)), 0, 4), 13u);
    dogwood_chip_reset(chip, false);
    EXPECT_EQ(value_of(h.shift(true, bits_of(6, 4)), 0, 4), 1u);
    // Instruction 7 stops it.
    h.shift(true, bits_of(7, 4));
    EXPECT_EQ(chip.mode, dogwood_mode_debug);
    EXPECT_EQ(value_of(h.shift(true, bits_of(6, 4)), 0, 4), 13u);
}

TEST_F(ChipAlone, AnInstructionScanOf6AndTwoDataScansReadOgdbr)
{
    ASSERT_TRUE(dogwood_chip_set_reg(chip, "ogdb", 0xC0DE));
    h.shift(true, bits_of(6, 4));
    h.shift(false, bits_of(0x80 | 9, 8));
    EXPECT_EQ(value_of(h.shift(false, bits_of(0, 16)), 0, 16), 0xC0DEu);
    // A write the other way lands in the core's ogdb.
    h.shift(false, bits_of(9, 8));
    h.shift(false, bits_of(0x1234, 16));
    uint32_t v = 0;
    ASSERT_TRUE(dogwood_chip_reg(chip, "ogdb", &v));
    EXPECT_EQ(v, 0x1234u);
    EXPECT_TRUE(chip.faults.empty()) << chip.faults[0];
}

TEST_F(ChipAlone, TraceEntriesAreScannedRotatedLeftOldestFirst)
{
    for (uint32_t i = 0; i < dogwood_trace_entries; i++)
        chip.trace[i] = 0x100 + i;
    chip.trace[dogwood_trace_entries - 1] = 0x10ABC;   // flagged
    std::vector<uint32_t> seen;
    for (int i = 0; i < 2 * dogwood_trace_entries; i++) {
        if (i == dogwood_trace_entries) {
            h.shift(true, bits_of(6, 4));   // another command starts again at the oldest
            h.shift(false, bits_of(0x80, 8));
            h.shift(false, bits_of(0, 24));
        }
        h.shift(true, bits_of(6, 4));
        h.shift(false, bits_of(0x80 | 18, 8));
        seen.push_back(uint32_t(value_of(h.shift(false, bits_of(0, 17)), 0, 17)));
    }
    for (int i = 0; i < 2 * dogwood_trace_entries; i++) {
        uint32_t e = chip.trace[i % dogwood_trace_entries];
        EXPECT_EQ(seen[size_t(i)], (e << 1 | e >> 16) & 0x1FFFF) << i;
    }
}

TEST_F(ChipAlone, AResetClearsTheBreakpointUnitAndARequestStopsWithoutAnOccurrence)
{
    chip.obcr = 0x405;
    dogwood_chip_reset(chip, false);
    EXPECT_EQ(chip.obcr, 0u);
    h.shift(true, bits_of(7, 4));
    EXPECT_EQ(chip.requests, 1u);
    EXPECT_EQ(chip.oscr & dogwood_oscr_stops, 0u);
    chip.ignore_requests = true;
    dogwood_chip_reset(chip, false);
    h.shift(true, bits_of(7, 4));
    EXPECT_EQ(chip.mode, dogwood_mode_execute);
}

// The unit through the driver, on the program
//   40 move #$1234,x0     42 move x0,x:$10     43 move x:$20,x1
//   44 move x0,y:$30      45 nop               46 jmp $45
struct breakpoint_case {
    const char *what;
    uint32_t obcr, omlr0, omlr1, ombc;
    uint32_t stop_pc;        // 0: no stop within the budget
    uint64_t instructions;   // run before the stop (when it stops)
};

constexpr uint32_t bus_pa = 1, bus_xa = 2, bus_ya = 3;
constexpr uint32_t acc_w = 1, acc_r = 2, acc_rw = 3;
constexpr uint32_t rel_ne = 0, rel_eq = 1, rel_lt = 2, rel_gt = 3;
constexpr uint32_t comb_and = 0, comb_or = 1, comb_then = 2;

constexpr uint32_t obcr(uint32_t bus, uint32_t acc1, uint32_t rel1, uint32_t acc2,
                        uint32_t rel2, uint32_t comb)
{
    return bus | acc1 << 2 | rel1 << 4 | acc2 << 6 | rel2 << 8 | comb << 10;
}

// clang-format off
const breakpoint_case breakpoint_cases[] = {
    {"x write at $10",          obcr(bus_xa, acc_w, rel_eq, 0, 0, comb_or),  0x10, 0x10, 0, 0x43, 2},
    {"x read at $20",           obcr(bus_xa, acc_r, rel_eq, 0, 0, comb_or),  0x20, 0x20, 0, 0x44, 3},
    {"x either at $20",         obcr(bus_xa, acc_rw, rel_eq, 0, 0, comb_or), 0x20, 0x20, 0, 0x44, 3},
    {"x read at $10: none",     obcr(bus_xa, acc_r, rel_eq, 0, 0, comb_or),  0x10, 0x10, 0, 0, 0},
    {"y write at $30",          obcr(bus_ya, acc_w, rel_eq, 0, 0, comb_or),  0x30, 0x30, 0, 0x45, 4},
    {"fetch of $45",            obcr(bus_pa, acc_r, rel_eq, 0, 0, comb_or),  0x45, 0x45, 0, 0x45, 4},
    {"fetch of $45, third",     obcr(bus_pa, acc_r, rel_eq, 0, 0, comb_or),  0x45, 0x45, 2, 0x45, 8},
    {"x write above $0F",       obcr(bus_xa, acc_w, rel_gt, 0, 0, comb_or),  0x0F, 0x0F, 0, 0x43, 2},
    {"x read below $21",        obcr(bus_xa, acc_r, rel_lt, 0, 0, comb_or),  0x21, 0x21, 0, 0x44, 3},
    {"x access not at $10",     obcr(bus_xa, acc_rw, rel_ne, 0, 0, comb_or), 0x10, 0x10, 0, 0x44, 3},
    {"either comparator",       obcr(bus_xa, acc_w, rel_eq, acc_r, rel_eq, comb_or), 0x30, 0x20, 0, 0x44, 3},
    {"both on one access",      obcr(bus_xa, acc_r, rel_gt, acc_r, rel_lt, comb_and), 0x1F, 0x21, 0, 0x44, 3},
    {"both, never together",    obcr(bus_xa, acc_w, rel_eq, acc_r, rel_eq, comb_and), 0x10, 0x20, 0, 0, 0},
    {"write, then read",        obcr(bus_xa, acc_w, rel_eq, acc_r, rel_eq, comb_then), 0x10, 0x20, 0, 0x44, 3},
    {"read, then write: none",  obcr(bus_xa, acc_r, rel_eq, acc_w, rel_eq, comb_then), 0x20, 0x10, 0, 0, 0},
    {"unit off",                obcr(0, acc_rw, rel_ne, 0, 0, comb_or),      0x10, 0x10, 0, 0, 0},
};
// clang-format on

// A data access stops the core after the instruction that made it, a
// fetch before the instruction fetched.
TEST_F(DogwoodTest, TheMemoryBreakpointUnitStopsAtTheInstructionThatMeetsItsCondition)
{
    assemble(0x40, {"move #$1234,x0", "move x0,x:$10", "move x:$20,x1", "move x0,y:$30", "nop",
                    "jmp $45"});
    for (const breakpoint_case &c : breakpoint_cases) {
        SCOPED_TRACE(c.what);
        write_reg(66, c.omlr0);
        write_reg(67, c.omlr1);
        write_reg(64, c.ombc);
        write_reg(65, c.obcr);
        write_reg(45, 0x40);
        uint64_t before = chip.instructions;
        ASSERT_EQ(ops->cdrv_go(0), relay_ok);
        dogwood_chip_run(chip, 30);
        relay_core_mode mode = 99;
        ASSERT_EQ(ops->cdrv_get_state(0, &mode), relay_ok);
        if (!c.stop_pc) {
            EXPECT_EQ(mode, relay_mode_execute);
            ASSERT_EQ(ops->cdrv_halt(0), relay_ok);
            EXPECT_EQ(read_reg(61) & dogwood_oscr_memory_stop, 0u);
            continue;
        }
        ASSERT_EQ(mode, relay_mode_debug);
        EXPECT_EQ(read_reg(61) & dogwood_oscr_stops, dogwood_oscr_memory_stop);
        EXPECT_EQ(read_reg(45), c.stop_pc);
        EXPECT_EQ(dogwood_chip_pc(chip), c.stop_pc);
        // The jump pair counts as the first instruction.
        EXPECT_EQ(chip.instructions - before, c.instructions + 1);
        EXPECT_EQ(read_reg(64), 0u);
    }
}

}  // namespace
}  // namespace dt
