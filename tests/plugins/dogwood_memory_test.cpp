// The dogwood driver's memory access on the simulated chip: every space
// and word size against the simulator's memory, the buffer layouts, fills,
// the registers and window words an access borrows, the refusals, and an
// access that fails part-way.
#include <cstring>

#include "dogwood_fixture.h"
#include "kernel/mem_space.h"

namespace dt {
namespace {

struct layout_case {
    uint32_t space, u;   // u 0: the natural size
    uint32_t bytes;      // bytes of the buffer per address
};

// clang-format off
const layout_case layouts[] = {
    {cdrv_space_p, 3, 3}, {cdrv_space_p, 4, 4}, {cdrv_space_p, 0, 3},
    {cdrv_space_x, 2, 2}, {cdrv_space_x, 4, 4}, {cdrv_space_x, 0, 2},
    {cdrv_space_y, 2, 2}, {cdrv_space_y, 4, 4}, {cdrv_space_y, 0, 2},
    {cdrv_space_l, 4, 4}, {cdrv_space_l, 0, 4},
};
// clang-format on

// The word (p, x, y) or {y, x} pair at address i of a test pattern.
uint32_t pattern_word(uint32_t space, uint32_t i, uint32_t salt)
{
    uint32_t w = (0x3A5C71 * (i + 1) + salt * 0x1F2E3) & 0xFFFFFF;
    return space == cdrv_space_p ? w : w & 0xFFFF;
}

// A buffer unit as the driver lays it out.
void put_unit(uint8_t *b, uint32_t space, uint32_t bytes, uint32_t word, uint32_t second)
{
    memset(b, 0, bytes);
    if (space == cdrv_space_l) {
        b[0] = uint8_t(word >> 8), b[1] = uint8_t(word), b[2] = uint8_t(second >> 8),
        b[3] = uint8_t(second);
        return;
    }
    uint32_t n = space == cdrv_space_p ? 3 : 2;
    for (uint32_t k = 0; k < n; k++)
        b[bytes - 1 - k] = uint8_t(word >> 8 * k);
}

TEST_F(DogwoodTest, EverySpaceAndWordSizeAgreesWithTheSimulator)
{
    const uint32_t base = 0x0100, words = 3;
    for (const layout_case &c : layouts) {
        SCOPED_TRACE("space " + std::to_string(c.space) + " u " + std::to_string(c.u));
        // Written through the driver, read by the simulator.
        std::vector<uint8_t> out(words * c.bytes), in(words * c.bytes + 1, 0xEE);
        for (uint32_t i = 0; i < words; i++)
            put_unit(&out[i * c.bytes], c.space, c.bytes, pattern_word(c.space, i, 1),
                     pattern_word(c.space, i, 2));
        ASSERT_EQ(ops->cdrv_write_memory(0, c.space, c.u, base, uint32_t(out.size()), out.data()),
                  relay_ok);
        for (uint32_t i = 0; i < words; i++) {
            if (c.space == cdrv_space_l) {
                EXPECT_EQ(sim_mem(space_y, base + i), pattern_word(c.space, i, 1)) << i;
                EXPECT_EQ(sim_mem(space_x, base + i), pattern_word(c.space, i, 2)) << i;
            } else {
                EXPECT_EQ(sim_mem(int32_t(c.space), base + i), pattern_word(c.space, i, 1)) << i;
            }
        }
        // Written by the simulator, read through the driver.
        for (uint32_t i = 0; i < words; i++) {
            if (c.space == cdrv_space_l) {
                set_sim_mem(space_y, base + i, pattern_word(c.space, i, 3));
                set_sim_mem(space_x, base + i, pattern_word(c.space, i, 4));
            } else {
                set_sim_mem(int32_t(c.space), base + i, pattern_word(c.space, i, 3));
            }
            put_unit(&out[i * c.bytes], c.space, c.bytes, pattern_word(c.space, i, 3),
                     pattern_word(c.space, i, 4));
        }
        ASSERT_EQ(ops->cdrv_read_memory(0, c.space, c.u, base, uint32_t(out.size()), in.data()),
                  relay_ok);
        EXPECT_EQ(std::vector<uint8_t>(in.begin(), in.end() - 1), out);
        EXPECT_EQ(in.back(), 0xEE);   // nothing past the count
    }
    EXPECT_TRUE(chip.faults.empty()) << chip.faults[0];
}

TEST_F(DogwoodTest, ProgramWordsAreCountedByTheCallersWordSize)
{
    set_sim_mem(space_p, 0x100, 0x123456);
    set_sim_mem(space_p, 0x101, 0xABCDEF);
    uint8_t b[8];
    memset(b, 0xEE, sizeof b);
    ASSERT_EQ(ops->cdrv_read_memory(0, cdrv_space_p, 3, 0x100, 6, b), relay_ok);
    EXPECT_EQ(count(trace(), "DR24 08D874"), 2);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 8),
              (std::vector<uint8_t>{0x12, 0x34, 0x56, 0xAB, 0xCD, 0xEF, 0xEE, 0xEE}));
    ASSERT_EQ(ops->cdrv_read_memory(0, cdrv_space_p, 4, 0x100, 8, b), relay_ok);
    EXPECT_EQ(count(trace(), "DR24 08D874"), 2);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 8),
              (std::vector<uint8_t>{0, 0x12, 0x34, 0x56, 0, 0xAB, 0xCD, 0xEF}));
    // A count short of a whole word transfers nothing.
    ASSERT_EQ(ops->cdrv_read_memory(0, cdrv_space_p, 4, 0x100, 3, b), relay_ok);
    EXPECT_EQ(trace(), (lines{"select 1", status()}));
}

TEST_F(DogwoodTest, WideUnitsCarryTheWordInTheirLastBytes)
{
    // x and y: bytes 2 and 3; p: bytes 1 to 3.  The leading bytes are
    // ignored, so a buffer read with the same size writes back unchanged.
    const uint8_t x[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    ASSERT_EQ(ops->cdrv_write_memory(0, cdrv_space_y, 4, 0x180, 8, x), relay_ok);
    EXPECT_EQ(sim_mem(space_y, 0x180), 0x3344u);
    EXPECT_EQ(sim_mem(space_y, 0x181), 0x7788u);
    ASSERT_EQ(ops->cdrv_write_memory(0, cdrv_space_p, 4, 0x180, 8, x), relay_ok);
    EXPECT_EQ(sim_mem(space_p, 0x180), 0x223344u);
    EXPECT_EQ(sim_mem(space_p, 0x181), 0x667788u);
}

TEST_F(DogwoodTest, FillsStoreOneWordCountedByTheCallersWordSize)
{
    for (uint32_t a = 0x1C0; a < 0x1C8; a++) {
        set_sim_mem(space_p, a, 0);
        set_sim_mem(space_x, a, 0);
        set_sim_mem(space_y, a, 0);
    }
    const uint8_t value[4] = {0x9A, 0xBC, 0xDE, 0xF1};
    // p with 4 bytes per word: 12 bytes are three words of bytes 1 to 3.
    ASSERT_EQ(ops->cdrv_fill_memory(0, cdrv_space_p, 4, 0x1C0, 12, value), relay_ok);
    lines t = trace();
    EXPECT_EQ(count(t, "DR24 085874"), 3);
    EXPECT_EQ(count(t, "DR24 08F4B3"), 2);   // the window loaded once, restored once
    for (uint32_t a = 0x1C0; a < 0x1C3; a++)
        EXPECT_EQ(sim_mem(space_p, a), 0xBCDEF1u) << a;
    EXPECT_EQ(sim_mem(space_p, 0x1C3), 0u);
    // x with 4 bytes per word: bytes 2 and 3.
    ASSERT_EQ(ops->cdrv_fill_memory(0, cdrv_space_x, 4, 0x1C0, 8, value), relay_ok);
    EXPECT_EQ(sim_mem(space_x, 0x1C0), 0xDEF1u);
    EXPECT_EQ(sim_mem(space_x, 0x1C1), 0xDEF1u);
    EXPECT_EQ(sim_mem(space_x, 0x1C2), 0u);
    // y, natural size.
    ASSERT_EQ(ops->cdrv_fill_memory(0, cdrv_space_y, 0, 0x1C4, 6, value), relay_ok);
    for (uint32_t a = 0x1C4; a < 0x1C7; a++)
        EXPECT_EQ(sim_mem(space_y, a), 0x9ABCu) << a;
    EXPECT_EQ(sim_mem(space_y, 0x1C7), 0u);
    // l: y from bytes 0 and 1, x from bytes 2 and 3.
    ASSERT_EQ(ops->cdrv_fill_memory(0, cdrv_space_l, 4, 0x1C5, 8, value), relay_ok);
    for (uint32_t a = 0x1C5; a < 0x1C7; a++) {
        EXPECT_EQ(sim_mem(space_y, a), 0x9ABCu) << a;
        EXPECT_EQ(sim_mem(space_x, a), 0xDEF1u) << a;
    }
    EXPECT_EQ(sim_mem(space_x, 0x1C7), 0u);
}

TEST_F(DogwoodTest, AnAccessGivesBackTheRegistersAndWindowWordsItBorrows)
{
    set_sim_reg("x0", 0x1111);
    set_sim_reg("x1", 0x2222);
    set_sim_reg("r0", 0x3333);
    set_sim_reg("m0", 0x0007);
    set_sim_reg("bpmrl", 0x4444);
    set_sim_reg("bpmrh", 0x55);
    const uint8_t words[4] = {1, 2, 3, 4};
    uint8_t back[4] = {};
    for (uint32_t space = 0; space < 4; space++) {
        ASSERT_EQ(ops->cdrv_write_memory(0, space, 4, 0x1A0, 4, words), relay_ok) << space;
        ASSERT_EQ(ops->cdrv_read_memory(0, space, 4, 0x1A0, 4, back), relay_ok) << space;
        ASSERT_EQ(ops->cdrv_fill_memory(0, space, 4, 0x1A1, 4, words), relay_ok) << space;
        EXPECT_EQ(sim_reg("x0"), 0x1111u) << space;
        EXPECT_EQ(sim_reg("x1"), 0x2222u) << space;
        EXPECT_EQ(sim_reg("r0"), 0x3333u) << space;
        EXPECT_EQ(sim_reg("m0"), 0x0007u) << space;
        EXPECT_EQ(sim_reg("bpmrl"), 0x4444u) << space;
        EXPECT_EQ(sim_reg("bpmrh"), 0x55u) << space;
    }
}

TEST_F(DogwoodTest, AnXWordReadIsTheSchemesScans)
{
    set_sim_reg("x0", 0x0A0A);
    set_sim_reg("r0", 0x0B0B);
    set_sim_reg("m0", 0x0C0C);
    set_sim_mem(space_x, 0x0010, 0xBEEF);
    uint8_t b[2] = {};
    ASSERT_EQ(ops->cdrv_read_memory(0, cdrv_space_x, 2, 0x0010, 2, b), relay_ok);
    EXPECT_EQ(trace(), join({{"select 1", status()}, core_read(rd_x0, 0x0A0A),
                             core_read(rd_r0, 0x0B0B), core_read(rd_m0, 0x0C0C),
                             exec_imm(wr_m0, 0xFFFF), exec_imm(wr_r0, 0x0010),
                             core_read(0x08D8BB, 0xBEEF), exec_imm(wr_x0, 0x0A0A),
                             exec_imm(wr_r0, 0x0B0B), exec_imm(wr_m0, 0x0C0C)}));
    EXPECT_EQ(b[0], 0xBE);
    EXPECT_EQ(b[1], 0xEF);
}

TEST_F(DogwoodTest, RefusedAccessesTouchNothing)
{
    uint8_t b[16] = {};
    struct refusal {
        uint32_t space, u;
        const char *why;
    };
    const refusal refusals[] = {{4, 0, "space"},       {cdrv_space_p, 2, "p by 2"},
                                {cdrv_space_x, 3, "x by 3"}, {cdrv_space_y, 1, "y by 1"},
                                {cdrv_space_l, 2, "l by 2"},  {cdrv_space_p, 5, "p by 5"}};
    for (const refusal &r : refusals) {
        EXPECT_EQ(ops->cdrv_read_memory(0, r.space, r.u, 0, 8, b), relay_invalid_parameter)
            << r.why;
        EXPECT_EQ(ops->cdrv_write_memory(0, r.space, r.u, 0, 8, b), relay_invalid_parameter)
            << r.why;
        EXPECT_EQ(ops->cdrv_fill_memory(0, r.space, r.u, 0, 8, b), relay_invalid_parameter)
            << r.why;
        EXPECT_EQ(count(trace(), status()), 3) << r.why;   // the mode check alone
    }
    EXPECT_EQ(ops->cdrv_read_memory(0, cdrv_space_x, 2, 0, 2, nullptr), relay_invalid_parameter);
    EXPECT_EQ(ops->cdrv_write_memory(0, cdrv_space_x, 2, 0, 2, nullptr), relay_invalid_parameter);
    EXPECT_EQ(ops->cdrv_fill_memory(0, cdrv_space_x, 2, 0, 2, nullptr), relay_invalid_parameter);
    EXPECT_EQ(trace(), (lines{"select 1", "select 1", "select 1"}));
    // Not in debug mode: the status read alone.
    chip.captures = {1, 5, 9};
    EXPECT_EQ(ops->cdrv_read_memory(0, cdrv_space_x, 2, 0, 2, b), relay_core_not_responding);
    EXPECT_EQ(ops->cdrv_write_memory(0, cdrv_space_x, 2, 0, 2, b), relay_core_not_responding);
    EXPECT_EQ(ops->cdrv_fill_memory(0, cdrv_space_x, 2, 0, 2, b), relay_core_not_responding);
    EXPECT_EQ(trace(), (lines{"select 1", status(1), "select 1", status(5), "select 1", status(9)}));
    EXPECT_EQ(chip.executed, 0u);
}

TEST_F(DogwoodTest, AnAccessThatFailsPartWayRestoresWhatItCanAndDropsTheCache)
{
    set_sim_reg("x0", 0x1111);
    set_sim_reg("r0", 0x3333);
    set_sim_reg("m0", 0x0007);
    set_sim_reg("bpmrl", 0x4444);
    set_sim_reg("bpmrh", 0x55);
    // Saving executes 6 words (two window words, x0, r0, m0, m0 := $FFFF),
    // r0 := the address one, each program word three: the load of the
    // second word's low half stalls past the ten polls of its wait.
    set_sim_mem(space_p, 0x1B1, 0);
    const uint8_t words[6] = {1, 2, 3, 4, 5, 6};
    chip.stall_at = int64_t(chip.executed) + 6 + 1 + 3 + 1;
    chip.stall_captures = 10;
    EXPECT_EQ(ops->cdrv_write_memory(0, cdrv_space_p, 3, 0x1B0, 6, words),
              relay_core_not_responding);
    lines t = trace();
    EXPECT_EQ(count(t, "yield"), 1);
    EXPECT_EQ(sim_mem(space_p, 0x1B0), 0x010203u);   // the first word went in
    EXPECT_EQ(sim_mem(space_p, 0x1B1), 0u);          // the second did not
    EXPECT_EQ(sim_reg("x0"), 0x1111u);
    EXPECT_EQ(sim_reg("r0"), 0x3333u);
    EXPECT_EQ(sim_reg("m0"), 0x0007u);
    EXPECT_EQ(sim_reg("bpmrl"), 0x4444u);
    EXPECT_EQ(sim_reg("bpmrh"), 0x55u);
    // The cache is read again at the next mode check.
    relay_core_mode mode = 9;
    ASSERT_EQ(ops->cdrv_get_state(0, &mode), relay_ok);
    EXPECT_EQ(count(trace(), "DR8 92"), 8);
}

}  // namespace
}  // namespace dt
