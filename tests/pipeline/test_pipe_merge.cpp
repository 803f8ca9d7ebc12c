// The control-word merge: every flag combination changes only the bits of
// its groups, and the cases of the selects as the merge's blocks say.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <random>

#include "pipeline/cw_bits.h"
#include "pipeline/pipe_decode.h"

namespace {

// Installed by the fixture for each test: with 0 as the answer the merge leaves the valid bit of
// M3 to the flags.
int answer_defined(uint32_t) {
    return 0;
}
// With 2 as the answer the merge clears M3's valid bit, whatever the flags did to it.
int answer_undefined(uint32_t) {
    return 2;
}

// The merge flags in a fixed order.
uint8_t cycle_decode_signals::*const flags[12] = {
    &cycle_decode_signals::msel_b,        &cycle_decode_signals::msel_a,
    &cycle_decode_signals::msel_b_main,   &cycle_decode_signals::msel_a_main,
    &cycle_decode_signals::msel_b_ext,    &cycle_decode_signals::msel_flush,
    &cycle_decode_signals::msel_a_hold,   &cycle_decode_signals::msel_b_tail,
    &cycle_decode_signals::msel_a_tail,   &cycle_decode_signals::msel_tail_set,
    &cycle_decode_signals::msel_tail_clear, &cycle_decode_signals::msel_valid_set,
};

// The bits some group of the merge holds, written out from the merge's
// block lists.
struct groups {
    // Bit b lives in word b >> 5 at position b & 31, so M3 bit 70 is m3[2], position 6. M3 needs
    // three words because its groups reach bit 84.
    uint32_t m1[2] = {}, m2[2] = {}, m3[3] = {};
    // A braced pair picks this overload and names two single bits, while two plain ints pick the
    // range below with both ends included. Swapping the forms silently changes the mask: {7, 11}
    // would drop bits 8 to 10.
    void add(uint32_t *w, std::initializer_list<int> bits) {
        for (int b : bits)
            w[b >> 5] |= 1u << (b & 31);
    }
    void add(uint32_t *w, int lo, int hi) {
        for (int b = lo; b <= hi; b++)
            w[b >> 5] |= 1u << (b & 31);
    }
    // A bit left out here must survive every merge. M3 bits 33 and 57 are absent, for example,
    // although the same positions of A3 serve as sources for other M3 bits.
    groups() {
        add(m1, {0, 1, 2, 3, 4, 5, 6, 12, 18, 25, 30, 33, 34, 35, 36, 37, 39, 41, 44, 45});
        add(m1, 7, 11);
        add(m1, 13, 17);
        add(m1, 19, 24);
        add(m1, 26, 29);
        add(m1, {31, 32});
        add(m2, {0, 1, 2, 10, 17, 18, 19, 22, 23, 25, 28, 33, 34, 35, 36, 37, 38});
        add(m2, 3, 9);
        add(m2, 11, 16);
        add(m2, 29, 32);
        add(m3, {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 34});
        add(m3, 11, 21);
        add(m3, {35, 36, 37, 38, 39, 44, 45, 46, 47, 53, 54, 55, 56, 58, 59, 60, 61, 62, 63, 64});
        add(m3, 40, 43);
        add(m3, 48, 52);
        add(m3, {65, 66, 67, 68, 69, 70, 73, 74, 75, 76, 77, 78, 80, 81, 82, 83, 84});
    }
};

struct Merge : ::testing::Test {
    // The check is installed through a free function, outside the context, so TearDown has to
    // remove it or a test's answer would outlive the test.
    void SetUp() override { pipe_set_insn_check(answer_defined); }
    void TearDown() override { pipe_set_insn_check(nullptr); }
    // Sources and merged words get different random values, so a bit copied where it does not
    // belong shows up as a change in about half of the rounds.
    void fill(std::mt19937 &rng) {
        for (uint32_t *w : {ctx->ctl_b1, ctx->ctl_a1, ctx->ctl_m1, ctx->ctl_b2, ctx->ctl_a2, ctx->ctl_m2})
            w[0] = rng(), w[1] = rng();
        for (uint32_t *w : {ctx->ctl_b3, ctx->ctl_a3, ctx->ctl_m3})
            w[0] = rng(), w[1] = rng(), w[2] = rng();
    }
    // Clears all twelve flags first, so a second call within a test replaces the earlier selection
    // instead of adding to it. Other decode signals, such as merge_a3_33, keep their values.
    void select(std::initializer_list<uint8_t cycle_decode_signals::*> on) {
        for (auto f : flags)
            s.*f = 0;
        for (auto f : on)
            s.*f = 1;
    }
    bool m1(cw1_bit b) { return cw_m(ctx.get(), b); }
    bool m3(cw3_bit b) { return cw_m(ctx.get(), b); }
    std::unique_ptr<cycle_ctx> ctx = std::make_unique<cycle_ctx>();
    // Refers into *ctx, so it must stay declared after ctx: members are initialised in declaration
    // order.
    cycle_decode_signals &s = ctx->sig.dec;
};

// Only an upper bound on the writes: bits inside the groups may take any value here, and the later
// tests check them. Flag k is bit k of combo, so a failure printed with "flags 32" means
// msel_flush alone.
TEST_F(Merge, NoFlagCombinationWritesOutsideItsGroups) {
    const groups g;
    std::mt19937 rng(4711);
    for (int round = 0; round < 6; round++) {
        for (uint32_t combo = 0; combo < 1u << 12; combo++) {
            fill(rng);
            for (int k = 0; k < 12; k++)
                s.*flags[k] = (combo >> k) & 1;
            // Snapshot layout: words 0-1 are M1, 2-3 are M2 and 4-6 are M3, which gives the
            // offsets used in the comparisons.
            uint32_t before[7];
            memcpy(before, ctx->ctl_m1, 8);
            memcpy(before + 2, ctx->ctl_m2, 8);
            memcpy(before + 4, ctx->ctl_m3, 12);
            pipe_merge_control_words(ctx.get());
            for (int i = 0; i < 2; i++) {
                // The exclusive-or leaves the changed bits, and masking out the groups leaves
                // those that had no right to change.
                ASSERT_EQ((ctx->ctl_m1[i] ^ before[i]) & ~g.m1[i], 0u) << "M1 w" << i << " flags " << combo;
                ASSERT_EQ((ctx->ctl_m2[i] ^ before[2 + i]) & ~g.m2[i], 0u) << "M2 w" << i << " flags " << combo;
            }
            for (int i = 0; i < 3; i++)
                ASSERT_EQ((ctx->ctl_m3[i] ^ before[4 + i]) & ~g.m3[i], 0u) << "M3 w" << i << " flags " << combo;
        }
    }
}

TEST_F(Merge, NoFlagLeavesTheWordsButTheLegalityCheck) {
    std::mt19937 rng(1);
    fill(rng);
    // The random fill may leave valid clear, and then the clearing expected below could not be
    // seen.
    cw_put(ctx->ctl_m3, cw3("valid"), true);
    select({});
    uint32_t w1[2], w2[2], w3[3];
    memcpy(w1, ctx->ctl_m1, sizeof w1);
    memcpy(w2, ctx->ctl_m2, sizeof w2);
    memcpy(w3, ctx->ctl_m3, sizeof w3);
    pipe_merge_control_words(ctx.get());
    EXPECT_EQ(memcmp(w1, ctx->ctl_m1, sizeof w1), 0);
    EXPECT_EQ(memcmp(w2, ctx->ctl_m2, sizeof w2), 0);
    EXPECT_EQ(memcmp(w3, ctx->ctl_m3, sizeof w3), 0);

    pipe_set_insn_check(answer_undefined);
    pipe_merge_control_words(ctx.get());
    EXPECT_FALSE(m3(cw3("valid")));
    // The first merge changed nothing, so w3 is still the right baseline; with valid patched in
    // it, comparing whole words proves no other bit moved.
    cw_put(w3, cw3("valid"), false);
    EXPECT_EQ(memcmp(w3, ctx->ctl_m3, sizeof w3), 0) << "only the valid bit";
}

TEST_F(Merge, AFlushClearsTheGroupsAndSetsTheIdleBits) {
    const groups g;
    // Starting from all ones makes each bit the flush clears visible, and also each one it must
    // leave alone.
    memset(ctx->ctl_m1, 0xff, 8);
    memset(ctx->ctl_m2, 0xff, 8);
    memset(ctx->ctl_m3, 0xff, 12);
    select({&cycle_decode_signals::msel_flush});
    pipe_merge_control_words(ctx.get());
    groups blocks1to7 = g;
    // These four belong to the tail flags, none of which is selected, so they are taken out of the
    // mask and checked separately at the end.
    for (int b : {44, 63, 70, 66}) // the tail groups
        blocks1to7.m3[b >> 5] &= ~(1u << (b & 31));
    for (int i = 0; i < 2; i++) {
        uint32_t idle = i == 0 ? 4u : 0u;
        EXPECT_EQ(ctx->ctl_m1[i] & blocks1to7.m1[i], idle) << i;
        EXPECT_EQ(ctx->ctl_m2[i] & blocks1to7.m2[i], idle) << i;
    }
    EXPECT_EQ(ctx->ctl_m3[0] & blocks1to7.m3[0], 1u << 10);
    EXPECT_EQ(ctx->ctl_m3[1] & blocks1to7.m3[1], 0u);
    EXPECT_EQ(ctx->ctl_m3[2] & blocks1to7.m3[2], 0u);
    for (cw3_bit b : {cw3("seq_pc"), cw3("vector_go"), cw3("pc_base"), cw3("valid")})
        EXPECT_TRUE(m3(b)) << "tail bit " << int(b.bit) << " untouched";
}

TEST_F(Merge, DecodeAKeepsTheBGroupsUnlessHeld) {
    memset(ctx->ctl_m1, 0xff, 8);
    memset(ctx->ctl_m2, 0xff, 8);
    memset(ctx->ctl_m3, 0xff, 12);
    memset(ctx->ctl_a3, 0, 12);
    // Opposite values in the two neighbouring bits show which of them the merge reads.
    cw_put(ctx->ctl_a3, cw3("cc_a_low"), true); // A3 bit 33
    cw_put(ctx->ctl_a3, cw3("alu_k3"), false);  // A3 bit 34 clear
    select({&cycle_decode_signals::msel_a, &cycle_decode_signals::msel_a_main});
    pipe_merge_control_words(ctx.get());
    EXPECT_TRUE(m1(cw1("b_seq0")) && m1(cw1("p_xfer")) && m1(cw1("imm_12"))) << "B-only kept";
    EXPECT_TRUE(cw_m(ctx.get(), cw2("abs_12")) && cw_m(ctx.get(), cw2("addr_next"))) << "blocks 5, 6 kept";
    EXPECT_TRUE(m3(cw3("bit_test"))) << "block 7 kept";
    EXPECT_TRUE(m3(cw3("alu_k3"))) << "M3 bit 34 takes A3 bit 33";
    EXPECT_EQ(s.merge_a3_33, 1);
    EXPECT_FALSE(m1(cw1("idle")) || cw_m(ctx.get(), cw2("idle")) || m3(cw3("idle"))) << "decode A clears the idle bits";

    // The words are not refilled: what the first merge kept is still set, so a bit found clear now
    // was cleared because of msel_a_hold.
    select({&cycle_decode_signals::msel_a, &cycle_decode_signals::msel_a_main,
            &cycle_decode_signals::msel_a_hold});
    pipe_merge_control_words(ctx.get());
    EXPECT_FALSE(m1(cw1("p_xfer")) || m1(cw1("imm_12"))) << "the second set of block 1";
    EXPECT_TRUE(m1(cw1("b_seq0"))) << "the sequence state of block 1 stays";
    EXPECT_FALSE(cw_m(ctx.get(), cw2("abs_12")) || cw_m(ctx.get(), cw2("addr_next")));
    EXPECT_FALSE(m3(cw3("bit_test")));
}

TEST_F(Merge, DecodeBNeverCarriesM1Bit35) {
    memset(ctx->ctl_b1, 0xff, 8);
    memset(ctx->ctl_b3, 0xff, 12);
    select({&cycle_decode_signals::msel_b, &cycle_decode_signals::msel_b_main,
            &cycle_decode_signals::msel_b_ext});
    // Preset so that the final check proves a B merge resets it.
    s.merge_a3_33 = 1;
    pipe_merge_control_words(ctx.get());
    EXPECT_FALSE(m1(cw1("imm_hi")));
    EXPECT_TRUE(m1(cw1("imm_8")) && m1(cw1("x_read")) && m1(cw1("idle")));
    EXPECT_TRUE(m3(cw3("alu_k3"))) << "M3 bit 34 from B3 bit 34";
    EXPECT_EQ(s.merge_a3_33, 0);
}

TEST_F(Merge, TailGroups) {
    struct row {
        std::initializer_list<uint8_t cycle_decode_signals::*> on;
        bool a57, b_tail_bits;
        bool tail, valid;
    };
    using S = cycle_decode_signals;
    const row rows[] = {
        {{&S::msel_a_tail}, true, false, true, false},   // all three take A3 bit 57
        {{&S::msel_a_tail}, false, true, false, false},
        {{&S::msel_b_tail}, false, true, true, true},    // from B3
        {{&S::msel_tail_set}, false, false, true, true}, // valid untouched (left set)
        {{&S::msel_tail_clear}, false, false, false, true},
        {{&S::msel_tail_set, &S::msel_valid_set}, false, false, true, true},
    };
    for (const row &r : rows) {
        memset(ctx->ctl_a3, 0, 12);
        memset(ctx->ctl_b3, 0, 12);
        memset(ctx->ctl_m3, 0, 12);
        // seq_pc and pc_base start set and vector_go starts clear, so both setting and clearing
        // the group changes at least one bit in each direction.
        cw_put(ctx->ctl_m3, cw3("valid"), true);
        cw_put(ctx->ctl_m3, cw3("seq_pc"), true);
        cw_put(ctx->ctl_m3, cw3("pc_base"), true);
        cw_put(ctx->ctl_a3, cw3("a_tail"), r.a57);
        cw_put(ctx->ctl_a3, cw3("seq_pc"), true); // A3's own bits do not count
        for (cw3_bit b : {cw3("seq_pc"), cw3("vector_go"), cw3("pc_base"), cw3("valid")})
            cw_put(ctx->ctl_b3, b, r.b_tail_bits);
        select(r.on);
        pipe_merge_control_words(ctx.get());
        for (cw3_bit b : {cw3("seq_pc"), cw3("vector_go"), cw3("pc_base")})
            EXPECT_EQ(m3(b), r.tail) << &r - rows << " bit " << int(b.bit);
        EXPECT_EQ(m3(cw3("valid")), r.valid) << &r - rows;
    }
}

TEST_F(Merge, AnUndefinedWordClearsValidEvenWhenJustSet) {
    memset(ctx->ctl_m3, 0, 12);
    select({&cycle_decode_signals::msel_valid_set});
    pipe_set_insn_check(answer_undefined);
    pipe_merge_control_words(ctx.get());
    EXPECT_FALSE(m3(cw3("valid")));
    pipe_set_insn_check(answer_defined);
    // Same flags with the other answer: valid comes back, so the clear result above was the check
    // overriding msel_valid_set, not the flag failing to act.
    pipe_merge_control_words(ctx.get());
    EXPECT_TRUE(m3(cw3("valid")));
}

} // namespace
