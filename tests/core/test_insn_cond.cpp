// Condition codes: the edge cases, each code's flag, and the pairing of every
// code c with its negation c + 8 over all flag combinations.
#include <gtest/gtest.h>

#include <cstring>

#include "core/insn_cond.h"

namespace {

TEST(InsnCond, EdgeCases) {
    EXPECT_EQ(core_cc_true(0x0a, cc_ge), 1); // N = 1, V = 1
    EXPECT_EQ(core_cc_true(0x08, cc_lt), 1);
    EXPECT_EQ(core_cc_true(0x04, cc_le), 1);
    EXPECT_EQ(core_cc_true(0x00, cc_gt), 1);
    EXPECT_EQ(core_cc_true(0x02, cc_gt), 0);
    EXPECT_EQ(core_cc_true(0x10, cc_nn), 1); // Z = 0, U = 1
    EXPECT_EQ(core_cc_true(0x14, cc_nn), 0); // Z = 1
    EXPECT_EQ(core_cc_true(0x00, cc_nr), 1); // U = 0, E = 0
    EXPECT_EQ(core_cc_true(0x20, cc_nr), 0);
}

TEST(InsnCond, SingleFlagConditions) {
    struct flag_case {
        int code;
        uint32_t flag;
    };
    // The "set" member of each pair holds exactly when its flag is set.
    const flag_case set_cases[] = {
        {cc_cs, ccr_c}, {cc_eq, ccr_z}, {cc_mi, ccr_n}, {cc_es, ccr_e}, {cc_ls, ccr_l}};
    for (const flag_case &c : set_cases)
        for (uint32_t sr = 0; sr < 0x80; sr++)
            EXPECT_EQ(core_cc_true(sr, c.code), (sr & c.flag) ? 1 : 0)
                << "code " << c.code << " sr " << sr;
}

TEST(InsnCond, UpperCodesNegateLowerCodes) {
    for (uint32_t sr = 0; sr < 0x80; sr++)
        for (int code = 0; code < 8; code++)
            EXPECT_NE(core_cc_true(sr, code), core_cc_true(sr, code + 8))
                << "code " << code << " sr " << sr;
}

TEST(InsnCond, OnlyTheLowByteCounts) {
    for (int code = 0; code < 16; code++)
        EXPECT_EQ(core_cc_true(0xff0f, code), core_cc_true(0x0f, code)) << code;
    EXPECT_EQ(core_cc_true(0x7f, cc_always), 1);
}

TEST(InsnCond, NamesInCodeOrder) {
    const char *names[16] = {"cc", "ge", "ne", "pl", "nn", "ec", "lc", "gt",
                             "cs", "lt", "eq", "mi", "nr", "es", "ls", "le"};
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(cond_codes[i].code, i);
        EXPECT_STREQ(cond_codes[i].name, names[i]);
    }
    EXPECT_STREQ(cond_codes[cc_cc].alias, "hs");
    EXPECT_STREQ(cond_codes[cc_cs].alias, "lo");
    EXPECT_STREQ(cond_codes[cc_ne].alias, "neq");
}

} // namespace
