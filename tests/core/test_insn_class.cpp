// The instruction classifier: edge words, every row reached by its match word,
// agreement with a plain first-match scan, and the last-word cache.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "core/insn_class.h"
#include "core/insn_class_table.h"

namespace {

// The classification by definition: the first row whose fixed bits match.
int reference_row(uint32_t w) {
    for (int i = 0; i < insn_class_row_count; i++)
        if ((w & insn_class_rows[i].mask) == insn_class_rows[i].match) return i;
    return -1;
}

struct class_case {
    uint32_t word;
    insn_class cls;
};

TEST(InsnClass, EdgeWords) {
    const class_case cases[] = {
        {0x000000, 107}, {0x000001, 204}, {0x000007, 108}, {0x0dc020, 110},
        {0x0d1800, 126}, {0x200000, 19},  {0xffffff, 0},   {0x0440b8, 85},
        {0x0440a8, 193}, {0x0440af, 193}, {0x0440bf, 85},  {0x000008, 103},
    };
    for (const class_case &c : cases)
        EXPECT_EQ(core_insn_class(c.word), c.cls) << std::hex << "word $" << c.word;
}

TEST(InsnClass, OnlyLow24BitsCount) {
    EXPECT_EQ(core_insn_class(0xff000000u), 107);
    EXPECT_EQ(core_insn_class(0x7f0dc020u), 110);
}

TEST(InsnClass, EveryRowReachedByItsMatchWord) {
    for (int i = 0; i < insn_class_row_count - 1; i++) {
        const insn_class_row &row = insn_class_rows[i];
        EXPECT_EQ(core_insn_class_row(row.match), i) << "row " << i;
        EXPECT_EQ(core_insn_class(row.match), row.cls) << "row " << i;
    }
    // The catch-all row takes the words that no other row claims.
    EXPECT_EQ(core_insn_class_row(0x000007), insn_class_row_count - 1);
}

TEST(InsnClass, EveryClassButUnusedHasARow) {
    std::set<int> seen;
    for (const insn_class_row &row : insn_class_rows)
        seen.insert(row.cls);
    for (int c = 0; c < insn_class_count; c++)
        EXPECT_EQ(seen.count(c), c == insn_class_unused ? 0u : 1u) << "class " << c;
}

TEST(InsnClass, AgreesWithFirstMatchScan) {
    // Every word of the two crowded top bytes, the extremes of every row and
    // a pseudo-random sample of the rest.
    for (uint32_t w = 0; w < 0x10000; w++) {
        ASSERT_EQ(core_insn_class_row(w), reference_row(w)) << std::hex << w;
        ASSERT_EQ(core_insn_class_row(0x0c0000 | w), reference_row(0x0c0000 | w)) << std::hex << w;
    }
    for (const insn_class_row &row : insn_class_rows) {
        uint32_t all_free = row.match | (~row.mask & 0xffffff);
        EXPECT_EQ(core_insn_class_row(all_free), reference_row(all_free)) << std::hex << all_free;
    }
    uint32_t x = 0x12345678;
    for (int i = 0; i < 200000; i++) {
        x = x * 1664525u + 1013904223u;
        uint32_t w = x >> 8;
        ASSERT_EQ(core_insn_class(w), insn_class_rows[reference_row(w)].cls) << std::hex << w;
    }
}

TEST(InsnClass, CacheFollowsTheWord) {
    // Alternating words must never return the other word's class.
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(core_insn_class(0x0d1800), 126);
        EXPECT_EQ(core_insn_class(0x0d1800), 126);
        EXPECT_EQ(core_insn_class(0x000000), 107);
        EXPECT_EQ(core_insn_class(0x000007), 108);
        EXPECT_EQ(core_insn_class(0x000000), 107);
    }
}

TEST(InsnClass, AluByteFamily) {
    std::set<int> family;
    for (int c = 0; c < insn_class_count; c++)
        if (insn_class_has_alu_byte(c)) family.insert(c);
    std::set<int> expected = {62, 63, 64, 68};
    for (int c = 0; c <= 21; c++)
        expected.insert(c);
    EXPECT_EQ(family, expected);
}

} // namespace
