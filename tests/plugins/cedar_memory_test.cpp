// Memory of the cedar core through the driver: reads, writes and fills of
// each space on the chip model, the registers an access borrows, and the
// arguments refused before anything is scanned.
#include "cedar_fixture.h"

namespace ct {
namespace {

class CedarMemoryTest : public CedarTest {
protected:
    void SetUp() override
    {
        CedarTest::SetUp();
        *cedar_chip_reg(chip, "r0") = 0x000055;
        *cedar_chip_reg(chip, "m0") = 0x000077;
        *cedar_chip_reg(chip, "x0") = 0x000011;
        *cedar_chip_reg(chip, "x1") = 0x000022;
        settle();
    }
    void expect_registers_back()
    {
        EXPECT_EQ(*cedar_chip_reg(chip, "r0"), 0x000055u);
        EXPECT_EQ(*cedar_chip_reg(chip, "m0"), 0x000077u);
        EXPECT_EQ(*cedar_chip_reg(chip, "x0"), 0x000011u);
        EXPECT_EQ(*cedar_chip_reg(chip, "x1"), 0x000022u);
        EXPECT_TRUE(chip.faults.empty()) << chip.faults[0];
    }
};

TEST_F(CedarMemoryTest, LReadOfSixBytesGivesXThenY)
{
    chip.mem[1][0x10] = 0x111111;
    chip.mem[2][0x10] = 0x222222;
    uint8_t b[6] = {};
    ASSERT_EQ(ops->cdrv_read_memory(0, 3, 3, 0x10, 6, b), relay_ok);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 6),
              (std::vector<uint8_t>{0x11, 0x11, 0x11, 0x22, 0x22, 0x22}));
    EXPECT_EQ(trace(), join({core_read(rd_r0, 0x55), core_read(rd_m0, 0x77),
                             exec_imm(wr_r0, 0x10), exec_imm(wr_m0, 0xFFFFFF),
                             exec(0x08E0BC), port_read(0x89, 0x111111),
                             exec(0x08D8FC), port_read(0x89, 0x222222),
                             exec_imm(wr_r0, 0x55), exec_imm(wr_m0, 0x77)}));
    expect_registers_back();
}

TEST_F(CedarMemoryTest, EachSpaceRoundTrips)
{
    struct row {
        uint32_t space;
        uint32_t store;   // the chip's store instruction
        uint32_t load;    // and its move of the word to X:$FFFFFC
    };
    for (row r : {row{0, 0x075884, 0x08D87C}, row{1, 0x445800, 0x08D8BC},
                  row{2, 0x4C5800, 0x08D8FC}}) {
        const uint8_t words[6] = {0xAB, 0xCD, 0xEF, 0x01, 0x02, 0x03};
        ASSERT_EQ(ops->cdrv_write_memory(0, r.space, 3, 0x000200, 6, words), relay_ok);
        EXPECT_EQ(trace(), join({core_read(rd_x0, 0x11), core_read(rd_r0, 0x55),
                                 core_read(rd_m0, 0x77), exec_imm(wr_r0, 0x200),
                                 exec_imm(wr_m0, 0xFFFFFF), exec_imm(wr_x0, 0xABCDEF),
                                 exec(r.store), exec_imm(wr_x0, 0x010203), exec(r.store),
                                 exec_imm(wr_x0, 0x11), exec_imm(wr_r0, 0x55),
                                 exec_imm(wr_m0, 0x77)}))
            << r.space;
        EXPECT_EQ(cedar_chip_mem(chip, r.space, 0x200), 0xABCDEFu);
        EXPECT_EQ(cedar_chip_mem(chip, r.space, 0x201), 0x010203u);
        uint8_t back[6] = {};
        ASSERT_EQ(ops->cdrv_read_memory(0, r.space, 3, 0x000200, 6, back), relay_ok);
        EXPECT_EQ(memcmp(back, words, 6), 0) << r.space;
        lines t = trace();
        EXPECT_EQ(t[21], "DR24 " + hex(r.load, 6)) << r.space;   // after r0 and m0 are set
        expect_registers_back();
    }
}

TEST_F(CedarMemoryTest, LWriteStoresXFromX1AndYFromX0)
{
    const uint8_t words[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_EQ(ops->cdrv_write_memory(0, 3, 6, 0x000300, 12, words), relay_ok);
    EXPECT_EQ(cedar_chip_mem(chip, 1, 0x300), 0x010203u);
    EXPECT_EQ(cedar_chip_mem(chip, 2, 0x300), 0x040506u);
    EXPECT_EQ(cedar_chip_mem(chip, 1, 0x301), 0x070809u);
    EXPECT_EQ(cedar_chip_mem(chip, 2, 0x301), 0x0A0B0Cu);
    lines t = trace();
    lines want_tail = join({exec_imm(wr_x1, 0x070809), exec_imm(wr_x0, 0x0A0B0C),
                            exec(0x425800), exec_imm(wr_x1, 0x22), exec_imm(wr_x0, 0x11),
                            exec_imm(wr_r0, 0x55), exec_imm(wr_m0, 0x77)});
    EXPECT_EQ(lines(t.end() - want_tail.size(), t.end()), want_tail);
    uint8_t back[12] = {};
    ASSERT_EQ(ops->cdrv_read_memory(0, 3, 0, 0x000300, 12, back), relay_ok);
    EXPECT_EQ(memcmp(back, words, 12), 0);
    expect_registers_back();
}

TEST_F(CedarMemoryTest, FillStoresOneWordPerThreeBytes)
{
    const uint8_t value[3] = {0x12, 0x34, 0x56};
    ASSERT_EQ(ops->cdrv_fill_memory(0, 1, 3, 0x000040, 9, value), relay_ok);
    for (uint32_t a = 0x40; a < 0x43; a++)
        EXPECT_EQ(cedar_chip_mem(chip, 1, a), 0x123456u) << a;
    EXPECT_EQ(chip.mem[1].count(0x43), 0u);
    expect_registers_back();
}

// The program's sr bit 17 is off while the core stores, and back after.
TEST_F(CedarMemoryTest, WritesRunWithSrBit17Clear)
{
    *cedar_chip_reg(chip, "sr") = 0x020000;
    ASSERT_EQ(ops->cdrv_enter_debug(0, 1), relay_ok);
    trace();
    const uint8_t word[3] = {0, 0, 1};
    ASSERT_EQ(ops->cdrv_write_memory(0, 1, 3, 0, 3, word), relay_ok);
    lines t = trace();
    lines head = exec_imm(wr_sr, 0x000000), tail = exec_imm(wr_sr, 0x020000);
    EXPECT_EQ(lines(t.begin(), t.begin() + head.size()), head);
    EXPECT_EQ(lines(t.end() - tail.size(), t.end()), tail);
    EXPECT_EQ(*cedar_chip_reg(chip, "sr"), 0x020000u);
}

TEST_F(CedarMemoryTest, BadArgumentsAreRefusedBeforeAnyScan)
{
    uint8_t b[12] = {};
    struct row {
        const char *what;
        uint32_t device, space, count;
        uint8_t *buffer;
    };
    const row rows[] = {
        {"partial p word", 0, 0, 4, b},   {"partial x word", 0, 1, 2, b},
        {"half an l word", 0, 3, 3, b},   {"l count of 9", 0, 3, 9, b},
        {"space 4", 0, 4, 3, b},          {"no buffer", 0, 1, 3, nullptr},
        {"device not attached", 1, 1, 3, b},
    };
    for (const row &r : rows) {
        EXPECT_EQ(ops->cdrv_read_memory(r.device, r.space, 3, 0, r.count, r.buffer),
                  relay_invalid_parameter) << r.what;
        EXPECT_EQ(ops->cdrv_write_memory(r.device, r.space, 3, 0, r.count, r.buffer),
                  relay_invalid_parameter) << r.what;
        EXPECT_EQ(ops->cdrv_fill_memory(r.device, r.space, 3, 0, r.count, r.buffer),
                  relay_invalid_parameter) << r.what;
    }
    // An l fill would store whatever x1 holds beside the word.
    EXPECT_EQ(ops->cdrv_fill_memory(0, 3, 6, 0, 6, b), relay_invalid_parameter);
    EXPECT_EQ(ops->cdrv_fill_memory(0, 1, 3, 0, 0, nullptr), relay_invalid_parameter);
    EXPECT_TRUE(trace().empty());
    EXPECT_EQ(ops->cdrv_read_memory(0, 1, 3, 0, 0, nullptr), relay_ok);
}

// A store whose core stops answering ends the write with 5; the borrowed
// registers are put back once the core answers again, and the cache is
// read afresh at the next stop.
TEST_F(CedarMemoryTest, AFailureOnTheWayPutsTheRegistersBack)
{
    // Executed words of the write: 3 saves, r0 and m0 set, then x0 and a
    // store per word; the second store stalls for longer than the polls.
    chip.stall_at = int(chip.executed.size()) + 9;
    chip.stall_captures = 25;
    const uint8_t words[9] = {0, 0, 1, 0, 0, 2, 0, 0, 3};
    EXPECT_EQ(ops->cdrv_write_memory(0, 1, 3, 0x000600, 9, words), relay_core_not_responding);
    EXPECT_EQ(cedar_chip_mem(chip, 1, 0x600), 1u);
    EXPECT_EQ(chip.mem[1].count(0x602), 0u);   // nothing after the failing word
    expect_registers_back();
    trace();
    relay_core_mode mode;
    ASSERT_EQ(ops->cdrv_get_state(0, &mode), relay_ok);
    EXPECT_GT(trace().size(), 1u);
}

TEST_F(CedarMemoryTest, ACoreThatNeverAnswersFailsTheFirstWord)
{
    chip.stall_at = int(chip.executed.size()) + 1;
    chip.stall_captures = ~0u;
    uint8_t b[3];
    EXPECT_EQ(ops->cdrv_read_memory(0, 1, 3, 0, 3, b), relay_core_not_responding);
    lines t = trace();
    // The first executed word (the save of r0) and its twenty polls; the
    // save failed, so nothing is put back.
    EXPECT_EQ(t, join({port_write(0x4A, rd_r0), lines(20, status(1))}));
}

}  // namespace
}  // namespace ct
