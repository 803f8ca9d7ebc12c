// The table of control-bit names: every position of the three control
// words named or listed as free exactly once, names unique per word, and
// the positions the decoders can set that no stage reads.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "pipeline/cw_bits.h"

namespace {

TEST(CwBits, EveryPositionIsNamedOrFreeExactlyOnce) {
    for (int word = 1; word <= 3; word++) {
        std::vector<int> seen(size_t(cw_word_bits[word]), 0);
        std::set<std::string> names;
        for (const cw_name_row &r : cw_names) {
            if (r.word != word) continue;
            ASSERT_GE(r.count, 1) << r.name;
            for (int k = 0; k < r.count; k++) {
                ASSERT_LT(r.bit + k, cw_word_bits[word]) << "word " << word << " " << r.name;
                seen[size_t(r.bit + k)]++;
            }
            std::string n = r.name;
            if (n == "free") continue;
            EXPECT_EQ(r.count, 1) << n << ": a named row covers one bit";
            EXPECT_TRUE(names.insert(n).second) << "word " << word << " names " << n << " twice";
            EXPECT_STRNE(r.what, "") << n;
            EXPECT_STRNE(r.readers, "") << n << ": a named bit has readers";
        }
        for (int b = 0; b < cw_word_bits[word]; b++)
            EXPECT_EQ(seen[size_t(b)], 1) << "word " << word << " bit " << b;
    }
}

TEST(CwBits, BitsNoStageReadsAreFree) {
    // Merged by the extension and common blocks, read by no stage (40 and
    // 41, which no fixed row sets, carry the status immediates of andi
    // and ori; 51, which no fixed row sets either, sends movem's request
    // to program memory; 49 and 50, likewise, start and end do's loop; 52
    // puts a bit instruction's tested bit into the carry; 42 holds wait's
    // wait state; 56 has the bit unit test a bit for a bit-test jump; 53
    // marks a bit-test jump's address step; 68 is brkcc's break step; 43
    // is illegal's last step, where its own request is taken).
    static_assert(cw3("stat_and").bit == 40 && cw3("stat_or").bit == 41 && cw3("wait").bit == 42);
    static_assert(cw3("p_space").bit == 51 && cw3("bit_carry").bit == 52 && cw3("bit_probe").bit == 56);
    static_assert(cw3("do_load").bit == 49 && cw3("loop_exit").bit == 50 && cw3("addr_step").bit == 53);
    static_assert(cw3("loop_break").bit == 68 && cw3("own_req_end").bit == 43);
    for (int b : {65, 69, 73, 74, 78}) {
        const cw_name_row *named = nullptr;
        for (const cw_name_row &r : cw_names)
            if (r.word == 3 && b >= r.bit && b < r.bit + r.count) named = &r;
        ASSERT_NE(named, nullptr);
        EXPECT_STREQ(named->name, "free") << "M3 bit " << b;
    }
}

TEST(CwBits, NamesLookUpTheirPositions) {
    static_assert(cw1("x_read").bit == 39 && cw1("y_write").bit == 45);
    static_assert(cw2("unit1_x").bit == 36 && cw2("agu_ea").bit == 24);
    static_assert(cw3("valid").bit == 66 && cw3("end").bit == 7 && cw3("a_tail").bit == 57);
    EXPECT_EQ(cw_row_index(1, "free"), -1) << "free is not a name";
    EXPECT_EQ(cw_row_index(2, "x_read"), -1) << "names belong to their word";

    uint32_t w[3] = {0, 0, 0};
    cw_put(w, cw3("valid"), true);
    EXPECT_EQ(w[2], 1u << 2);
    EXPECT_TRUE(cw_on(w, cw3("valid")));
    cw_put(w, cw3("valid"), false);
    EXPECT_EQ(w[2], 0u);
}

} // namespace
