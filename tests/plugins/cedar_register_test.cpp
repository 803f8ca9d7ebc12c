// Register reads and writes of the cedar driver on the chip model: the
// core registers through executed moves, sr and pc as the debugger's view,
// the hardware stack, the debug-port positions and the numbers that name
// no register.
#include "cedar_fixture.h"

namespace ct {
namespace {

// Register numbers 0-44 by the names the chip model knows them.
const char *const core_names[45] = {
    "a0", "a1", "a2", "b0", "b1", "b2", "la", "lc",
    "m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7",
    "n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7",
    "omr", "r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7",
    "sp", "sr", "ssh", "ssl", "x0", "x1", "y0", "y1", "ep", "sz", "sc", "vba",
};

// A read executes a move of the register to X:$FFFFFC and then fetches the word with port command
// 0x89; a write executes a load of an immediate, with no port read after it.
TEST_F(CedarTest, CoreRegisterReadIsAMoveThroughOgdb)
{
    // Fills the driver's cache first; otherwise the scans of a refresh would stand in the traces
    // compared below.
    settle();
    *cedar_chip_reg(chip, "a0") = 0x123456;
    EXPECT_EQ(read_reg(0), 0x123456u);
    EXPECT_EQ(trace(), join({{status()}, core_read(0x08C83C, 0x123456)}));
    ASSERT_EQ(ops->cdrv_write_register(0, 16, 0x00ABCD), relay_ok);   // n0
    EXPECT_EQ(trace(), join({{status()}, exec_imm(0x70F400, 0x00ABCD)}));
}

TEST_F(CedarTest, EveryCoreRegisterRoundTrips)
{
    settle();
    for (uint32_t n = 0; n < 45; n++) {
        if (n == 34 || n == 35 || n == 36)
            continue;   // sr and the stack have rules of their own
        // a2 and b2 take a byte. 0x82 and 0x85 have bit 7 set, so a sign extension left in the
        // result would show: the read has to give 0x82, not 0xFFFF82.
        bool byte = n == 2 || n == 5;
        uint32_t v = byte ? 0x80 + n : 0x800000 | n << 12 | n;
        ASSERT_EQ(ops->cdrv_write_register(0, n, v), relay_ok) << core_names[n];
        EXPECT_EQ(*cedar_chip_reg(chip, core_names[n]), v) << core_names[n];
        EXPECT_EQ(read_reg(n), v) << core_names[n];   // a2 and b2 come sign-extended
    }
    EXPECT_TRUE(chip.faults.empty()) << chip.faults[0];
}

// The driver holds a written sr back and hands it to the core when the program next runs or steps;
// until then reads answer with the held value. The entries of chip.exits show the sr the core left
// debug mode with.
TEST_F(CedarTest, WrittenSrReachesTheCoreOnlyAtGoOrStep)
{
    *cedar_chip_reg(chip, "sr") = 0x000300;
    settle();
    ASSERT_EQ(ops->cdrv_write_register(0, 34, 0x0000C0), relay_ok);
    EXPECT_EQ(trace(), lines{status()});
    EXPECT_EQ(read_reg(34), 0x0000C0u);
    EXPECT_EQ(*cedar_chip_reg(chip, "sr"), 0x000300u);
    ASSERT_EQ(ops->cdrv_go(0), relay_ok);
    ASSERT_EQ(chip.exits.size(), 1u);
    EXPECT_EQ(chip.exits[0].sr, 0x0000C0u);

    ASSERT_EQ(ops->cdrv_halt(0), relay_ok);
    ASSERT_EQ(ops->cdrv_write_register(0, 34, 0x000055), relay_ok);
    EXPECT_EQ(*cedar_chip_reg(chip, "sr"), 0x0000C0u);
    ASSERT_EQ(ops->cdrv_step(0, 1), relay_ok);
    ASSERT_EQ(chip.exits.size(), 2u);
    EXPECT_EQ(chip.exits[1].sr, 0x000055u);
}

// The debugger's accesses run with sr bits 13 and 17 clear; the program
// gets them back when it runs.
TEST_F(CedarTest, SrModeBitsAreClearedWhileStoppedAndRestored)
{
    *cedar_chip_reg(chip, "sr") = 0x022300;
    relay_core_mode mode;
    ASSERT_EQ(ops->cdrv_get_state(0, &mode), relay_ok);
    lines t = trace();
    // The stop saves sr, then clears one bit at a time: 0x022300 without bit 13 is 0x020300, and
    // without bit 17 as well 0x000300. The port reads of the refresh come earlier, so only the end
    // is compared.
    lines tail = join({core_read(0x08F93C, 0x022300), exec(0x0AC44D),
                       core_read(0x08F93C, 0x020300), exec(0x0AC451)});
    ASSERT_GE(t.size(), tail.size());
    EXPECT_EQ(lines(t.end() - tail.size(), t.end()), tail);
    EXPECT_EQ(*cedar_chip_reg(chip, "sr"), 0x000300u);
    EXPECT_EQ(read_reg(34), 0x022300u);
    ASSERT_EQ(ops->cdrv_go(0), relay_ok);
    EXPECT_EQ(chip.exits.back().sr, 0x022300u);
}

// A written sr is kept also when the cache was not filled yet: the write
// fills it first, so no later refresh replaces the value.
TEST_F(CedarTest, SrWrittenBeforeTheFirstRefreshIsKept)
{
    *cedar_chip_reg(chip, "sr") = 0x000300;
    ASSERT_EQ(ops->cdrv_write_register(0, 34, 0x000011), relay_ok);
    EXPECT_EQ(read_reg(34), 0x000011u);
    // Entering debug mode again drops the held 0x000011. The core never got it, so the next read
    // finds the chip's old sr.
    ASSERT_EQ(ops->cdrv_enter_debug(0, 0), relay_ok);
    EXPECT_EQ(read_reg(34), 0x000300u);   // the refresh the read makes first
}

// A written pc stays in the driver: the write and the read cost one status read each, no word is
// executed and the chip's own pc does not move.
TEST_F(CedarTest, PcWrittenThenReadTouchesNothing)
{
    settle();
    size_t executed = chip.executed.size();
    ASSERT_EQ(ops->cdrv_write_register(0, 80, 0x001234), relay_ok);
    EXPECT_EQ(read_reg(80), 0x001234u);
    EXPECT_EQ(trace(), (lines{status(), status()}));
    EXPECT_EQ(chip.executed.size(), executed);
    EXPECT_EQ(chip.pc, 0u);
}

TEST_F(CedarTest, StackRegisters)
{
    settle();
    for (const char *n : {"sp", "sc", "ep"})
        *cedar_chip_reg(chip, n) = 0;
    // With sp at 0 the stack is empty: the driver reads sp, goes no further and answers all ones
    // for ssh and ssl.
    EXPECT_EQ(read_reg(35), 0xFFFFFFu);
    EXPECT_EQ(read_reg(36), 0xFFFFFFu);
    EXPECT_EQ(*cedar_chip_reg(chip, "sp"), 0u);
    EXPECT_EQ(*cedar_chip_reg(chip, "sc"), 0u);
    EXPECT_EQ(*cedar_chip_reg(chip, "ep"), 0u);
    EXPECT_EQ(trace(), join({{status()}, core_read(0x08FB3C, 0), {status()},
                             core_read(0x08FB3C, 0)}));

    *cedar_chip_reg(chip, "sp") = 2;
    *cedar_chip_reg(chip, "sc") = 5;
    *cedar_chip_reg(chip, "ep") = 9;
    chip.ssh[2] = 0x00AAAA;
    chip.ssl[2] = 0x00BBBB;
    EXPECT_EQ(read_reg(35), 0x00AAAAu);
    // Moving a word out of ssh pops the stack, so the driver reads sp, sc and ep beforehand and
    // writes them back afterwards: sc = 5, sp = 2, ep = 9.
    EXPECT_EQ(trace(), join({{status()}, core_read(0x08FB3C, 2), core_read(0x08F13C, 5),
                             core_read(0x08EA3C, 9), core_read(0x08FC3C, 0x00AAAA),
                             exec_imm(0x05F431, 5), exec_imm(0x05F43B, 2),
                             exec_imm(0x05F42A, 9)}));
    EXPECT_EQ(*cedar_chip_reg(chip, "sp"), 2u);
    EXPECT_EQ(*cedar_chip_reg(chip, "sc"), 5u);
    EXPECT_EQ(*cedar_chip_reg(chip, "ep"), 9u);
    EXPECT_EQ(read_reg(36), 0x00BBBBu);

    // A write of ssh pushes, as a move to ssh does.
    ASSERT_EQ(ops->cdrv_write_register(0, 35, 0x00CCCC), relay_ok);
    EXPECT_EQ(*cedar_chip_reg(chip, "sp"), 3u);
    EXPECT_EQ(chip.ssh[3], 0x00CCCCu);
}

// Register 79 needs no stopped core: its read is one instruction scan and one 32-bit data scan,
// with no status read before them. The numbers tried above 80 read as 0 and accept writes without
// a scan.
TEST_F(CedarTest, IdentificationReadsInAnyModeAndHighNumbersAreNoRegister)
{
    chip.mode = cedar_mode_execute;
    EXPECT_EQ(read_reg(79), cedar_chip_idcode);
    EXPECT_EQ(trace(), (lines{"IR4 2", "DR32 -> 1CEDA00F"}));
    for (uint32_t n : {81u, 82u, 1000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(read_reg(n), 0u) << n;
        EXPECT_EQ(ops->cdrv_write_register(0, n, 5), relay_ok) << n;
    }
    EXPECT_TRUE(trace().empty());
}

TEST_F(CedarTest, RegisterOperationsOnARunningCoreStopAtTheStatusRead)
{
    chip.mode = cedar_mode_execute;
    uint32_t v = 7;
    // One of each kind: a core register, the held sr, a debug-port position and the pc. Even the
    // values kept in the driver need a stopped core.
    for (uint32_t n : {0u, 34u, 45u, 80u}) {
        EXPECT_EQ(ops->cdrv_read_register(0, n, &v), relay_core_not_responding) << n;
        EXPECT_EQ(ops->cdrv_write_register(0, n, 1), relay_core_not_responding) << n;
        EXPECT_EQ(trace(), (lines{status(1), status(1)})) << n;
    }
    EXPECT_EQ(v, 7u);
    // A null result pointer and a device that is not attached are refused before even the status
    // read.
    EXPECT_EQ(ops->cdrv_read_register(0, 0, nullptr), relay_invalid_parameter);
    EXPECT_EQ(ops->cdrv_read_register(3, 0, &v), relay_invalid_parameter);
    EXPECT_EQ(ops->cdrv_write_register(3, 0, 0), relay_invalid_parameter);
    EXPECT_TRUE(trace().empty());
}

TEST_F(CedarTest, DebugPortRegisterWrites)
{
    settle();
    struct row {
        uint32_t number;
        int select;   // -1: accepted without effect
    };
    // Numbers from 45 follow the order of refresh_commands, and a select is the low five bits of
    // the command: 48 is the fourth entry, 0x85, so 0x05. 52 to 60 share 0x0E, and the two ends
    // are tried.
    const row rows[] = {
        {45, 0x00}, {46, 0x01}, {47, 0x02}, {48, 0x05}, {49, 0x06}, {50, -1}, {51, 0x0D},
        {52, 0x0E}, {60, 0x0E}, {61, -1}, {62, -1}, {65, -1}, {66, -1}, {77, -1}, {78, -1},
        {79, -1},
    };
    for (const row &r : rows) {
        uint32_t v = 0x0F0000 | r.number;
        uint32_t before[32];
        memcpy(before, chip.port, sizeof before);
        ASSERT_EQ(ops->cdrv_write_register(0, r.number, v), relay_ok) << r.number;
        if (r.select < 0) {
            EXPECT_EQ(trace(), lines{status()}) << r.number;
            EXPECT_EQ(memcmp(before, chip.port, sizeof before), 0) << r.number;
            continue;
        }
        EXPECT_EQ(trace(), join({{status()}, port_write(uint8_t(r.select), v)})) << r.number;
        EXPECT_EQ(chip.port[r.select], v) << r.number;
        EXPECT_EQ(read_reg(r.number), v) << r.number;
        trace();
    }
}

}  // namespace
}  // namespace ct
