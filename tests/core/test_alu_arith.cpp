// Data ALU: additions, subtractions, compares, selections and the one-operand
// arithmetic against the reference model, over boundary and random 40-bit
// operands in every scaling, saturation, rounding and carry mode.
#include "core/alu.h"
#include "test_alu_harness.h"

namespace {

using namespace alu_ref;
using alu_test::checker;

// L is sticky: an operation may raise it but not clear it. Bit 7 lies outside every ccr_mask of
// the operations table. Neither is therefore a flag computed afresh by these operations.
constexpr uint32_t keep_l = ccr_l | 0x80;
// Adds C for the operations that produce no carry of their own: abs, neg, clr, tst, rnd and the
// norm steps.
constexpr uint32_t keep_cl = ccr_c | ccr_l | 0x80;

struct binary_case {
    // Serves as the index into core_alu_ops, so it must equal the position of the operation's row
    // there.
    uint32_t op;
    uint32_t keep; // flags left alone
    bool writes;   // compares write nothing: only the flags are checked
    outcome (*ref)(i64 d, i64 s, const mode &m, uint32_t in);
};

// The doubling can overflow before the addition does, so its overflow is handed to add as a
// starting V. With d = 2^38 the doubled value 2^39 is one past the largest 40-bit number and wraps
// to -2^39; V is handed on even if s = -1 would bring the true sum back into range.
outcome ref_addl(i64 d, i64 s, const mode &m, uint32_t) {
    return add(wrap(i128(d) * 2), s, 0, m, fits(i128(d) * 2) ? 0u : uint32_t(ccr_v));
}
outcome ref_subl(i64 d, i64 s, const mode &m, uint32_t) {
    return sub(wrap(i128(d) * 2), s, 0, m, fits(i128(d) * 2) ? 0u : uint32_t(ccr_v));
}
outcome ref_cmpm(i64 d, i64 s, const mode &m, uint32_t) {
    i64 md = magnitude(d), ms = magnitude(s);
    uint32_t ccr = md < ms ? uint32_t(ccr_c) : 0u;
    // Magnitudes run from 0 to 2^39, so the difference leaves the 40-bit range only for d = -2^39
    // with s = 0, where 2^39 is one too large.
    if (!fits(i128(md) - ms)) ccr |= ccr_v;
    return finish(wrap(i128(md) - ms), ccr, m);
}
outcome ref_cmpu(i64 d, i64 s, const mode &, uint32_t) {
    uint64_t d32 = pattern(d) & 0xFFFFFFFF, s32 = pattern(s) & 0xFFFFFFFF;
    // N repeats C here instead of giving the sign of a difference: low parts 1 against 2 give C
    // and N, 0xFFFFFFFF against 0 gives neither. V stays zero and is not in the row's keep mask,
    // so it has to come out clear.
    uint32_t ccr = (d32 < s32 ? uint32_t(ccr_c | ccr_n) : 0u) | (d32 == s32 ? uint32_t(ccr_z) : 0u);
    return {0, ccr};
}
// b := a when b <= a; C when b stays.
outcome ref_select(i64 d, i64 s, bool by_magnitude) {
    // A tie counts as a take, even between opposite signs: by magnitude, d = -5 and s = 5 give 5
    // with C clear.
    bool take = by_magnitude ? magnitude(d) <= magnitude(s) : d <= s;
    return {take ? s : d, take ? 0u : uint32_t(ccr_c)};
}

// The addr and subr rows halve d with floor_div because an arithmetic right shift rounds down: -3
// becomes -2, not -1. Halving cannot overflow, so they need no starting V as addl and subl do. For
// max and maxm the mask 0xFE leaves C as the one flag to check.
const binary_case binary_cases[] = {
    {.op = alu_add,
     .keep = keep_l,
     .writes = true,
     .ref = [](i64 d, i64 s, const mode &m, uint32_t) { return add(d, s, 0, m); }},
    {.op = alu_adc,
     .keep = keep_l,
     .writes = true,
     .ref = [](i64 d, i64 s, const mode &m, uint32_t) { return add(d, s, m.carry, m); }},
    {.op = alu_addl, .keep = keep_l, .writes = true, .ref = ref_addl},
    {.op = alu_addr,
     .keep = keep_l,
     .writes = true,
     .ref = [](i64 d, i64 s, const mode &m, uint32_t) { return add(floor_div(d, 2), s, 0, m); }},
    {.op = alu_sub,
     .keep = keep_l,
     .writes = true,
     .ref = [](i64 d, i64 s, const mode &m, uint32_t) { return sub(d, s, 0, m); }},
    {.op = alu_sbc,
     .keep = keep_l,
     .writes = true,
     .ref = [](i64 d, i64 s, const mode &m, uint32_t) { return sub(d, s, m.carry, m); }},
    {.op = alu_subl, .keep = keep_l, .writes = true, .ref = ref_subl},
    {.op = alu_subr,
     .keep = keep_l,
     .writes = true,
     .ref = [](i64 d, i64 s, const mode &m, uint32_t) { return sub(floor_div(d, 2), s, 0, m); }},
    {.op = alu_cmp,
     .keep = keep_l,
     .writes = false,
     .ref = [](i64 d, i64 s, const mode &m, uint32_t) { return sub(d, s, 0, m); }},
    {.op = alu_cmpm, .keep = keep_l, .writes = false, .ref = ref_cmpm},
    {.op = alu_cmpu, .keep = ccr_u | ccr_e | keep_l, .writes = false, .ref = ref_cmpu},
    {.op = alu_max,
     .keep = 0xFE,
     .writes = true,
     .ref = [](i64 d, i64 s, const mode &, uint32_t) { return ref_select(d, s, false); }},
    {.op = alu_maxm,
     .keep = 0xFE,
     .writes = true,
     .ref = [](i64 d, i64 s, const mode &, uint32_t) { return ref_select(d, s, true); }},
    {.op = alu_tfr,
     .keep = 0xFF,
     .writes = true,
     .ref =
         [](i64, i64 s, const mode &, uint32_t) {
             // The row's keep mask 0xFF leaves all eight flags alone, so this zero makes no claim
             // about them.
             return outcome{s, 0};
         }},
};

TEST(AluArith, TwoOperandsAgainstReference) {
    const auto values = values40();
    const auto modes = all_modes();
    for (const binary_case &bc : binary_cases) {
        checker chk{core_alu_ops[bc.op].name};
        long n = 0;
        for (i64 d : values)
            for (i64 s : values)
                for (const mode &m : modes) {
                    // The count restarts for each operation, so the input flags of a row do not
                    // depend on the rows before it.
                    uint32_t in = alu_test::input_ccr(m, n++);
                    alu_ctx c = alu_test::ctx_of(d, s);
                    // run updates img in place; before preserves the state against which the kept
                    // flags are judged.
                    uint32_t before = m.image() | in, img = before;
                    core_alu_ops[bc.op].run(c, img);
                    outcome want = bc.ref(d, s, m, in);
                    chk.compare("D " + alu_test::hex40(d) + " S " + alu_test::hex40(s), m, in,
                                before, img, alu_test::result_value(c), bc.keep, want, bc.writes);
                }
        EXPECT_EQ(chk.failures, 0) << chk.what << ": " << chk.failures << " of " << chk.cases;
    }
}

struct unary_case {
    uint32_t op;
    uint32_t keep;
    outcome (*ref)(i64 d, const mode &m);
};

outcome ref_rnd(i64 d, const mode &m) {
    uint32_t ccr = 0;
    i64 r = round(d, m, ccr);
    // Rounding can overflow only at the top of the range. Unscaled, 0x7FFFFFFFFF plus the half
    // 0x8000 passes 2^39 - 1 and wraps to a negative number, which is the sign change tested here.
    if (d >= 0 && r < 0) ccr |= ccr_v;
    return finish(r, ccr, m, false);
}
outcome ref_asl(i64 d, const mode &m) {
    uint32_t ccr = 0;
    i64 r = shift_left(d, 1, ccr);
    return finish(r, ccr, m);
}
outcome ref_asr(i64 d, const mode &m) {
    uint32_t ccr = 0;
    i64 r = shift_right(d, 1, ccr);
    return finish(r, ccr, m);
}

const unary_case unary_cases[] = {
    {.op = alu_abs,
     .keep = keep_cl,
     .ref =
         [](i64 d, const mode &m) {
             // Only -2^39 has a magnitude that does not fit: 2^39 wraps back to -2^39 and V is
             // expected.
             return finish(wrap(magnitude(d)), fits(magnitude(d)) ? 0u : uint32_t(ccr_v), m);
         }},
    {.op = alu_neg,
     .keep = keep_cl,
     .ref =
         [](i64 d, const mode &m) {
             return finish(wrap(-i128(d)), fits(-i128(d)) ? 0u : uint32_t(ccr_v), m);
         }},
    {.op = alu_clr, .keep = keep_cl, .ref = [](i64, const mode &m) { return finish(0, 0, m); }},
    {.op = alu_tst, .keep = keep_cl, .ref = [](i64 d, const mode &m) { return finish(d, 0, m); }},
    {.op = alu_inc, .keep = keep_l, .ref = [](i64 d, const mode &m) { return add(d, 1, 0, m); }},
    {.op = alu_dec, .keep = keep_l, .ref = [](i64 d, const mode &m) { return sub(d, 1, 0, m); }},
    {.op = alu_rnd, .keep = keep_cl, .ref = ref_rnd},
    {.op = alu_asl, .keep = keep_l, .ref = ref_asl},
    {.op = alu_asr, .keep = keep_l, .ref = ref_asr},
};

TEST(AluArith, OneOperandAgainstReference) {
    const auto values = values40();
    const auto modes = all_modes();
    for (const unary_case &uc : unary_cases) {
        checker chk{core_alu_ops[uc.op].name};
        long n = 0;
        for (i64 d : values)
            for (const mode &m : modes)
                for (int seed = 0; seed < 2; ++seed) {
                    // The count also advances on the repeat, so both runs of one operand and mode
                    // get different counts for choosing their input flags.
                    uint32_t in = alu_test::input_ccr(m, n++);
                    alu_ctx c = alu_test::ctx_of(d, 0);
                    uint32_t before = m.image() | in, img = before;
                    core_alu_ops[uc.op].run(c, img);
                    chk.compare("D " + alu_test::hex40(d), m, in, before, img,
                                alu_test::result_value(c), uc.keep, uc.ref(d, m));
                }
        EXPECT_EQ(chk.failures, 0) << chk.what << ": " << chk.failures << " of " << chk.cases;
    }
}

// The three normalisation choices: left as asl, right as asr, neither as
// tst, all keeping C.
TEST(AluArith, NormStepsKeepCarry) {
    const auto values = values40();
    const auto modes = all_modes();
    checker chk{"norm"};
    long n = 0;
    for (i64 d : values)
        for (const mode &m : modes)
            for (int dir = 0; dir < 3; ++dir) {
                uint32_t in = alu_test::input_ccr(m, n++);
                alu_ctx c = alu_test::ctx_of(d, 0);
                c.norm_left = dir == 1;
                c.norm_right = dir == 2;
                uint32_t before = m.image() | in, img = before;
                core_alu_ops[alu_norm].run(c, img);
                outcome want = dir == 1   ? ref_asl(d, m)
                               : dir == 2 ? ref_asr(d, m)
                                          : finish(d, 0, m);
                // The shift references compute a C, but norm keeps the old one. It has to be
                // dropped from the expectation because keep_cl treats C as left alone.
                want.ccr &= ~uint32_t(ccr_c);
                chk.compare("D " + alu_test::hex40(d) + " dir " + std::to_string(dir), m, in,
                            before, img, alu_test::result_value(c), keep_cl, want);
            }
    EXPECT_EQ(chk.failures, 0) << chk.failures << " of " << chk.cases;
}

// Operations without an arithmetic effect change nothing at all.
TEST(AluArith, InertOperationsChangeNothing) {
    for (uint32_t op : {alu_none, alu_illegal, alu_move, alu_vsl}) {
        alu_ctx c = alu_test::ctx_of(0x123456789, 0x55);
        alu_ctx before = c;
        // Starting from set bits makes a flag that is wrongly cleared visible.
        uint32_t img = 0x3FFFFF;
        core_alu_ops[op].run(c, img);
        EXPECT_EQ(img, 0x3FFFFFu) << op;
        EXPECT_EQ(memcmp(&c, &before, sizeof c), 0) << op;
    }
}

} // namespace
