// The condition-code test over every code and every combination of the
// seven flags, against the truth rules written out independently.
#include <gtest/gtest.h>

#include "pipeline/pipe_cond.h"

namespace {

bool rule(int code, uint32_t f) {
    bool c = f & 1, v = f & 2, z = f & 4, n = f & 8, u = f & 0x10, e = f & 0x20, l = f & 0x40;
    bool lt = n != v;
    bool base[8] = {!c, !lt, !z, !n, !z && (u || e), !e, !l, !z && !lt};
    return code < 8 ? base[code] : !base[code - 8];
}

} // namespace

TEST(PipeCond, EveryCodeOnEveryFlagCombination) {
    for (int code = 0; code < 16; code++)
        for (uint32_t f = 0; f < 128; f++) {
            SCOPED_TRACE(testing::Message() << "code " << code << " flags " << f);
            EXPECT_EQ(pipe_cond_true(code, f) != 0, rule(code, f));
            // bits above the condition-code byte are ignored
            EXPECT_EQ(pipe_cond_true(code, f | 0xffff80) != 0, rule(code, f));
        }
}

TEST(PipeCond, SingleFlagCodesAnswerWithTheFlag) {
    EXPECT_EQ(pipe_cond_true(10, 0x04), 0x04u); // eq
    EXPECT_EQ(pipe_cond_true(8, 0x01), 0x01u);  // cs
    EXPECT_EQ(pipe_cond_true(11, 0x0f), 0x08u); // mi
    EXPECT_EQ(pipe_cond_true(13, 0x20), 0x20u); // es
    EXPECT_EQ(pipe_cond_true(14, 0x40), 0x40u); // ls
}

TEST(PipeCond, NamedEdgeCases) {
    // flags 0: cc ge ne pl ec lc gt nr hold, their complements do not
    for (int code : {0, 1, 2, 3, 5, 6, 7, 12})
        EXPECT_NE(pipe_cond_true(code, 0), 0u) << code;
    for (int code : {4, 8, 9, 10, 11, 13, 14, 15})
        EXPECT_EQ(pipe_cond_true(code, 0), 0u) << code;
    EXPECT_NE(pipe_cond_true(1, 0x0a), 0u);  // N and V: ge
    EXPECT_EQ(pipe_cond_true(9, 0x0a), 0u);  // not lt
    EXPECT_EQ(pipe_cond_true(7, 0x0e), 0u);  // with Z: not gt
    EXPECT_NE(pipe_cond_true(15, 0x0e), 0u); // le
    EXPECT_EQ(pipe_cond_true(4, 0x00), 0u);  // nn needs U or E
    EXPECT_NE(pipe_cond_true(4, 0x10), 0u);
}

TEST(PipeCond, CodesOutsideTheFieldNeverHold) {
    for (int32_t code : {16, 17, 255, -1})
        for (uint32_t f : {0u, 0x7fu, 0x15u})
            EXPECT_EQ(pipe_cond_true(code, f), 0u) << code;
}
