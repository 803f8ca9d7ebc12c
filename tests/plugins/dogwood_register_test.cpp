// The dogwood driver's registers on the simulated chip: core registers
// against the simulator's own view, the numbering with its refusals and
// accepted no-ops, the stack top, omr, the pending pc, the debug-port block
// and the identification register, with the scans of the scheme.
#include "dogwood_fixture.h"

namespace dt {
namespace {

// One core register with two different values, so that a leftover of the first cannot pass for the
// second. Registers with behaviour of their own, such as omr, the stack top and the pc, have
// separate tests.
struct reg_case {
    uint32_t number;
    const char *name;
    uint32_t value, other;   // two values within the register's width
};

// clang-format off
const reg_case core_cases[] = {
    {0, "a0", 0x1234, 0xFEDC},  {1, "a1", 0x8765, 0x0102},  {2, "a2", 0x5A, 0xA5},
    {3, "b0", 0xABCD, 0x4242},  {4, "b1", 0x4321, 0xC0DE},  {5, "b2", 0xA5, 0x3C},
    {6, "la", 0x2345, 0x0FF0},  {7, "lc", 0x0042, 0x1000},
    {8, "m0", 0x0007, 0xFFFF},  {9, "m1", 0x0101, 0x7FFF},  {10, "m2", 0x8000, 0x0003},
    {11, "m3", 0x00FF, 0x1111}, {12, "m4", 0x2222, 0x3333}, {13, "m5", 0x4444, 0x5555},
    {14, "m6", 0x6666, 0x7777}, {15, "m7", 0x0F0F, 0xF0F0},
    {16, "n0", 0x0001, 0x8001}, {17, "n1", 0x0002, 0x8002}, {18, "n2", 0x0003, 0x8003},
    {19, "n3", 0x0004, 0x8004}, {20, "n4", 0x0005, 0x8005}, {21, "n5", 0x0006, 0x8006},
    {22, "n6", 0x0007, 0x8007}, {23, "n7", 0x0008, 0x8008},
    {25, "r0", 0x1000, 0xFFFE}, {26, "r1", 0x1001, 0x0100}, {27, "r2", 0x1002, 0x0200},
    {28, "r3", 0x1003, 0x0300}, {29, "r4", 0x1004, 0x0400}, {30, "r5", 0x1005, 0x0500},
    {31, "r6", 0x1006, 0x0600}, {32, "r7", 0x1007, 0x0700},
    {34, "sr", 0x0301, 0x0A08},
    {37, "x0", 0x7FFF, 0x8000}, {38, "x1", 0x1357, 0x2468}, {39, "y0", 0x9ABC, 0x0001},
    {40, "y1", 0xDEF0, 0x0FED},
    {41, "ep", 0x0123, 0x0456}, {42, "sz", 0x0010, 0x0020}, {43, "sc", 0x0011, 0x001F},
    {44, "vba", 0x1200, 0xAB00},
};
// clang-format on

TEST_F(DogwoodTest, CoreRegistersAgreeWithTheSimulatorBothWays)
{
    // The simulator changes the register behind the driver's back between the write and the read.
    // A driver that answered from a remembered write would return 1234 for a0 instead of FEDC, so
    // core registers have to be fetched from the chip.
    for (const reg_case &c : core_cases) {
        write_reg(c.number, c.value);
        EXPECT_EQ(sim_reg(c.name), c.value) << c.name;
        set_sim_reg(c.name, c.other);
        EXPECT_EQ(read_reg(c.number), c.other) << c.name;
    }
    EXPECT_TRUE(chip.faults.empty()) << chip.faults[0];
}

TEST_F(DogwoodTest, ACoreRegisterReadIsAnExecutedMoveAndAnOgdbrRead)
{
    set_sim_reg("r1", 0x0ABC);
    EXPECT_EQ(read_reg(26), 0x0ABCu);
    // Every access starts with the select and the status read that checks the mode. The read then
    // executes one word and fetches the result from the port, while the write below executes a
    // two-word immediate load and fetches nothing.
    EXPECT_EQ(trace(), join({{"select 1", status()}, core_read(0x08D13B, 0x0ABC)}));
    write_reg(26, 0x0123);
    EXPECT_EQ(trace(), join({{"select 1", status()}, exec_imm(0x61F400, 0x0123)}));
    // a2 and b2 keep their low 8 bits (the move sign-extends them).
    set_sim_reg("a2", 0x80);
    EXPECT_EQ(read_reg(2), 0x80u);
    // The port delivers FF80 for a2 = 80, since bit 7 is copied into the upper byte; the driver's
    // mask turns it back into 80.
    EXPECT_EQ(trace(), join({{"select 1", status()}, core_read(0x08CA3B, 0xFF80)}));
}

TEST_F(DogwoodTest, NumbersWithoutARegisterReadZeroAndRefusalsScanNothing)
{
    // These numbers lie in the gap between the pc at 45 and the port block from 61. They are
    // accepted and read as 0, but still cost the mode check.
    for (uint32_t n : {46u, 50u, 60u}) {
        EXPECT_EQ(read_reg(n), 0u) << n;
        EXPECT_EQ(trace(), (lines{"select 1", status()})) << n;
    }
    for (uint32_t n : {82u, 83u, 1000u}) {
        uint32_t v = 0xDEAD;
        EXPECT_EQ(ops->cdrv_read_register(0, n, &v), relay_invalid_parameter) << n;
        // A refused read still clears the caller's variable, here from DEAD to 0. It is refused
        // before the status read, so the trace holds the select alone.
        EXPECT_EQ(v, 0u) << n;
        EXPECT_EQ(trace(), lines{"select 1"}) << n;
    }
    EXPECT_EQ(ops->cdrv_read_register(0, 0, nullptr), relay_invalid_parameter);
    EXPECT_EQ(trace(), lines{"select 1"});
}

TEST_F(DogwoodTest, WritesOfReadOnlyNumbersAreAcceptedWithoutEffect)
{
    // A copy of the whole simulated chip, to show afterwards that neither opabfr nor the count of
    // executed words has moved.
    dogwood_chip before = chip;
    for (uint32_t n : {46u, 60u, 62u, 63u, 68u, 69u, 70u, 72u, 80u, 81u}) {
        EXPECT_EQ(ops->cdrv_write_register(0, n, 0x1234), relay_ok) << n;
        EXPECT_EQ(trace(), (lines{"select 1", status()})) << n;
    }
    EXPECT_EQ(read_reg(70), before.opabfr);
    EXPECT_EQ(chip.opabfr, before.opabfr);
    EXPECT_EQ(chip.executed, before.executed);
    trace();
    // 82 and above are refused, after the mode check.
    EXPECT_EQ(ops->cdrv_write_register(0, 82, 1), relay_invalid_parameter);
    EXPECT_EQ(trace(), (lines{"select 1", status()}));
}

TEST_F(DogwoodTest, TheStackTopWithAnEmptyStackIsFFFFAndAWriteChangesNothing)
{
    // With sp at 0 there is no top entry. The driver reads sp, finds 0 and stops there: FFFF is
    // its own answer, and a write is accepted but dropped. The traces prove it, as the move of sp
    // is the only word executed.
    ASSERT_EQ(sim_reg("sp"), 0u);
    EXPECT_EQ(read_reg(35), 0xFFFFu);
    EXPECT_EQ(trace(), join({{"select 1", status()}, core_read(0x08FB3B, 0)}));
    EXPECT_EQ(read_reg(36), 0xFFFFu);
    EXPECT_EQ(trace(), join({{"select 1", status()}, core_read(0x08FB3B, 0)}));
    write_reg(35, 0x1111);
    EXPECT_EQ(trace(), join({{"select 1", status()}, core_read(0x08FB3B, 0)}));
    write_reg(36, 0x2222);
    EXPECT_EQ(trace(), join({{"select 1", status()}, core_read(0x08FB3B, 0)}));
    EXPECT_EQ(sim_reg("sp"), 0u);
}

TEST_F(DogwoodTest, TheStackTopIsReadAndReplacedWithoutMovingTheStack)
{
    // Two entries pushed by the program: jsr, then jsr again.
    assemble(0x40, {"jsr $50"});
    assemble(0x50, {"jsr $60"});
    assemble(0x60, {"debug"});
    // The pc is only noted here and takes effect with cdrv_go. The program calls $50 and then $60,
    // pushing the return addresses $41 and $51, and the debug instruction at $60 stops it with two
    // entries on the stack.
    write_reg(45, 0x40);
    ASSERT_EQ(ops->cdrv_go(0), relay_ok);
    dogwood_chip_run(chip, 10);
    // Confirms that the core is back in debug mode and drops the trace, so the counts below cover
    // the stack read alone.
    settle();
    ASSERT_EQ(sim_reg("sp"), 2u);
    // Accessing the top disturbs sc, sp and ep, so their values are kept to check that the driver
    // puts them back.
    uint32_t sc = sim_reg("sc"), ep = sim_reg("ep");

    EXPECT_EQ(read_reg(35), 0x51u);   // the return address of the second jsr
    lines t = trace();
    EXPECT_EQ(count(t, "DR24 05F431"), 1);   // sc, sp and ep written back
    EXPECT_EQ(count(t, "DR24 05F43B"), 1);
    EXPECT_EQ(count(t, "DR24 05F42A"), 1);
    EXPECT_EQ(sim_reg("sp"), 2u);
    EXPECT_EQ(sim_reg("sc"), sc);
    EXPECT_EQ(sim_reg("ep"), ep);
    EXPECT_EQ(read_reg(35), 0x51u);   // still there
    uint32_t ssl = sim_reg("ssl");
    EXPECT_EQ(read_reg(36), ssl);

    write_reg(35, 0x0777);
    EXPECT_EQ(sim_reg("sp"), 2u);
    EXPECT_EQ(sim_reg("sc"), sc);   // the push's count is put back
    EXPECT_EQ(sim_reg("ep"), ep);
    EXPECT_EQ(read_reg(35), 0x0777u);
    write_reg(36, 0x0333);
    EXPECT_EQ(read_reg(36), 0x0333u);
    EXPECT_EQ(sim_reg("sp"), 2u);
    // The entry below is untouched.
    write_reg(33, 1);
    // With sp lowered to 1 the entry of the first jsr is the top: $41, the address after the
    // instruction at $40. The writes of 0777 and 0333 must have changed the second entry only.
    EXPECT_EQ(read_reg(35), 0x41u);
}

TEST_F(DogwoodTest, OmrIsWrittenTwiceUnlessBit11IsSet)
{
    // The value being written decides, not the one in the register: 0801 has bit 11 set and is
    // loaded once, while 0001 is loaded twice although omr still holds 0801 at that point.
    write_reg(24, 0x0801);
    EXPECT_EQ(count(trace(), "DR24 05F43A"), 1);
    EXPECT_EQ(sim_reg("omr"), 0x0801u);
    write_reg(24, 0x0001);
    EXPECT_EQ(count(trace(), "DR24 05F43A"), 2);
    EXPECT_EQ(sim_reg("omr"), 0x0001u);
}

TEST_F(DogwoodTest, AWrittenPcIsPendingAndReadBackWithoutTheCore)
{
    // Writing the pc costs the mode check and nothing else. The driver answers the next read from
    // the pending value, while the chip's own pc stays where it was until the core is started.
    write_reg(45, 0x1234);
    EXPECT_EQ(trace(), (lines{"select 1", status()}));
    EXPECT_EQ(read_reg(45), 0x1234u);
    EXPECT_EQ(trace(), (lines{"select 1", status()}));
    EXPECT_NE(dogwood_chip_pc(chip), 0x1234u);
}

TEST_F(DogwoodTest, TheDebugPortBlockIsCachedAndItsControlRegistersWrittenThrough)
{
    // Cached: a read costs the mode check alone.
    EXPECT_EQ(read_reg(72), dogwood_chip_pc(chip));
    EXPECT_EQ(trace(), (lines{"select 1", status()}));

    write_reg(61, 0x0000FF);   // bit 0 (trace mode) never stays set
    // FF goes out as FE, and the cache takes the masked value too, as the read that follows shows.
    EXPECT_EQ(trace(), join({{"select 1", status()}, port_write(0x00, 24, 0xFE)}));
    EXPECT_EQ(read_reg(61), 0xFEu);
    trace();
    // Pairs each register number with its select code and the simulator's field, given as a member
    // pointer so that one loop can check all four.
    const struct {
        uint32_t number;
        uint8_t select;
        uint32_t dogwood_chip::*field;
    } control[] = {{64, 1, &dogwood_chip::ombc},
                   {65, 2, &dogwood_chip::obcr},
                   {66, 5, &dogwood_chip::omlr0},
                   {67, 6, &dogwood_chip::omlr1}};
    for (const auto &c : control) {
        // The value contains the register number, so a write that reached the wrong register would
        // show: number 64 sends 0140 with command 01, and 65 sends 0141 with command 02.
        write_reg(c.number, 0x0100 + c.number);
        EXPECT_EQ(trace(), join({{"select 1", status()}, port_write(c.select, 16, 0x0100 + c.number)}));
        EXPECT_EQ(chip.*c.field, 0x0100 + c.number);
        EXPECT_EQ(read_reg(c.number), 0x0100 + c.number);
        trace();
    }
    // The module outlives this test, so obcr is set back to zero instead of being left at 0141.
    write_reg(65, 0);
}

TEST_F(DogwoodTest, TheIdentificationIsReadInAnyMode)
{
    // This register has a scan of its own, instruction 2 with 32 data bits. No status read comes
    // first, which is why it also works while the core runs.
    EXPECT_EQ(read_reg(81), 0x1D00A1E3u);
    EXPECT_EQ(trace(), (lines{"select 1", "IR4 2", "DR32 -> 1D00A1E3"}));

    // An endless loop, so the core is still executing when the register is read.
    assemble(0x40, {"nop", "jmp $40"});
    write_reg(45, 0x40);
    ASSERT_EQ(ops->cdrv_go(0), relay_ok);
    trace();
    EXPECT_EQ(read_reg(81), 0x1D00A1E3u);
    EXPECT_EQ(trace(), (lines{"select 1", "IR4 2", "DR32 -> 1D00A1E3"}));
    EXPECT_EQ(chip.mode, dogwood_mode_execute);
    // Every other register needs debug mode.
    uint32_t v = 0;
    EXPECT_EQ(ops->cdrv_read_register(0, 0, &v), relay_core_not_responding);
    EXPECT_EQ(trace(), (lines{"select 1", status(1)}));
    EXPECT_EQ(ops->cdrv_write_register(0, 0, 1), relay_core_not_responding);
    // Number 82 does not exist, yet the answer is not relay_invalid_parameter: a write checks the
    // mode before the number.
    EXPECT_EQ(ops->cdrv_write_register(0, 82, 1), relay_core_not_responding);
}

TEST_F(DogwoodTest, AnInvalidStatusCaptureIsACableWithoutAChip)
{
    uint32_t v = 0;
    // Forces the next status capture. A JTAG instruction register captures 01 in its two lowest
    // bits; 3 and F end in 11, so no chip can have answered. Captures such as 1, 5 and 9 do end in
    // 01 and mean a core that is not in debug mode.
    chip.captures = {3};
    EXPECT_EQ(ops->cdrv_read_register(0, 0, &v), relay_cable_disconnected);
    chip.captures = {0xF};
    EXPECT_EQ(ops->cdrv_write_register(0, 45, 1), relay_cable_disconnected);
    // The forced captures are used up, so this read succeeds. It returns the chip's pc and not 1,
    // because the refused write was not kept.
    EXPECT_EQ(read_reg(45), dogwood_chip_pc(chip));   // nothing pending
}

}  // namespace
}  // namespace dt
