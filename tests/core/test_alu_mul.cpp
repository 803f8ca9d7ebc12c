// Data ALU: the eleven multiplier kinds and the division step against the
// reference model: exact products, accumulation, rounding and saturation in
// every mode.
#include "core/alu.h"
#include "test_alu_harness.h"

namespace {

using namespace alu_ref;
using alu_test::checker;

// One row per handler: how the model must read the two 16-bit operands and which steps follow the
// product. ref_multiply turns these flags into the expected outcome, so a wrong flag here shows up
// as mismatches for that op alone.
struct mul_case {
    uint32_t op;
    bool s1_signed, s2_signed;
    // dmac has an effect only together with accumulate, since ref_multiply looks at it after that
    // test. rounds also selects the way V is derived, and saturates is only passed on to finish().
    bool accumulate, dmac, rounds, saturates;
};

// clang-format off
const mul_case mul_cases[] = {
    {.op = alu_mac,    .s1_signed = true,  .s2_signed = true,  .accumulate = true,  .dmac = false, .rounds = false, .saturates = true},
    {.op = alu_macr,   .s1_signed = true,  .s2_signed = true,  .accumulate = true,  .dmac = false, .rounds = true,  .saturates = false},
    {.op = alu_mpy,    .s1_signed = true,  .s2_signed = true,  .accumulate = false, .dmac = false, .rounds = false, .saturates = true},
    {.op = alu_mpyr,   .s1_signed = true,  .s2_signed = true,  .accumulate = false, .dmac = false, .rounds = true,  .saturates = false},
    {.op = alu_dmacss, .s1_signed = true,  .s2_signed = true,  .accumulate = true,  .dmac = true,  .rounds = false, .saturates = true},
    {.op = alu_dmacsu, .s1_signed = true,  .s2_signed = false, .accumulate = true,  .dmac = true,  .rounds = false, .saturates = false},
    {.op = alu_dmacuu, .s1_signed = false, .s2_signed = false, .accumulate = true,  .dmac = true,  .rounds = false, .saturates = false},
    {.op = alu_mpysu,  .s1_signed = true,  .s2_signed = false, .accumulate = false, .dmac = false, .rounds = false, .saturates = false},
    {.op = alu_mpyuu,  .s1_signed = false, .s2_signed = false, .accumulate = false, .dmac = false, .rounds = false, .saturates = false},
    {.op = alu_macsu,  .s1_signed = true,  .s2_signed = false, .accumulate = true,  .dmac = false, .rounds = false, .saturates = false},
    {.op = alu_macuu,  .s1_signed = false, .s2_signed = false, .accumulate = true,  .dmac = false, .rounds = false, .saturates = false},
    // the immediate and power-of-two forms share their kind's handler
    {.op = alu_maci,      .s1_signed = true, .s2_signed = true, .accumulate = true,  .dmac = false, .rounds = false, .saturates = true},
    {.op = alu_macri,     .s1_signed = true, .s2_signed = true, .accumulate = true,  .dmac = false, .rounds = true,  .saturates = false},
    {.op = alu_mpyi,      .s1_signed = true, .s2_signed = true, .accumulate = false, .dmac = false, .rounds = false, .saturates = true},
    {.op = alu_mpyri,     .s1_signed = true, .s2_signed = true, .accumulate = false, .dmac = false, .rounds = true,  .saturates = false},
    {.op = alu_mpy_pow2,  .s1_signed = true, .s2_signed = true, .accumulate = false, .dmac = false, .rounds = false, .saturates = true},
    {.op = alu_mpyr_pow2, .s1_signed = true, .s2_signed = true, .accumulate = false, .dmac = false, .rounds = true,  .saturates = false},
    {.op = alu_mac_pow2,  .s1_signed = true, .s2_signed = true, .accumulate = true,  .dmac = false, .rounds = false, .saturates = true},
    {.op = alu_macr_pow2, .s1_signed = true, .s2_signed = true, .accumulate = true,  .dmac = false, .rounds = true,  .saturates = false},
};
// clang-format on

outcome ref_multiply(const mul_case &k, uint32_t w1, uint32_t w2, bool plus, i64 d, const mode &m) {
    i64 p = product(w1, k.s1_signed, w2, k.s2_signed, plus);
    // The dmac kinds add the accumulator shifted right by 16 bits, rounding toward minus infinity:
    // 0x12348000 contributes 0x1234, and -1 stays -1 where a plain C++ division would give 0.
    i64 acc = !k.accumulate ? 0 : k.dmac ? floor_div(d, 1 << 16) : d;
    // The sum is taken in 128 bits so that fits() still sees an overflow that wrap() then
    // discards. With d = 2^39 - 1 and p = 2 the exact sum is 2^39 + 1, which wraps to a negative
    // value and sets V.
    i128 exact = i128(p) + acc;
    i64 r = wrap(exact);
    uint32_t ccr = 0;
    if (k.accumulate && !k.rounds && !fits(exact)) ccr |= ccr_v;
    if (k.rounds) {
        r = round(r, m, ccr);
        // Rounding kinds get V from signs instead of from the exact sum: two addends of equal sign
        // whose rounded result has the other sign. Zero counts as non-negative here.
        if (k.accumulate && (p < 0) == (acc < 0) && (r < 0) != (p < 0)) ccr |= ccr_v;
        // A small negative sum may round up to zero, which the sign test takes for an overflow.
        // For example p = -2 and acc = -1 give -3, which rounds to 0, so V has to be dropped
        // again.
        if (k.accumulate && r == 0) ccr &= ~uint32_t(ccr_v);
    }
    return finish(r, ccr, m, k.saturates);
}

TEST(AluMul, EveryKindAgainstReference) {
    const auto words = words16();
    // The list covers both ends of the 40-bit range, the values around 2^31 where the extension
    // byte comes into use, and low words of exactly 0x8000, half a unit of the middle word. The LL
    // on -0x80000000LL is needed: without it the literal is a 32-bit unsigned and negating it
    // gives +0x80000000.
    const std::vector<i64> accs = {0,          1,          -1,         0x7FFFFFFF, -0x80000000LL,
                                   two39 - 1,  -two39,     0x12348000, 0x7FFF8000, 0x3FFF0000,
                                   0x80000000, -0x7FFF8000};
    const auto modes = all_modes();
    for (const mul_case &k : mul_cases) {
        // A fresh checker for each kind gives every kind its own quota of detailed reports; the
        // final EXPECT_EQ states the full count.
        checker chk{core_alu_ops[k.op].name};
        long n = 0;
        for (uint32_t w1 : words)
            for (uint32_t w2 : words)
                for (i64 d : accs)
                    for (const mode &m : modes) {
                        // One case in three negates the product. plus must be computed before n++
                        // on the next line so that both choices come from the same case number.
                        bool plus = n % 3 != 0;
                        uint32_t in = alu_test::input_ccr(m, n++);
                        alu_ctx c = alu_test::ctx_of(d, 0, plus);
                        // These overwrite the zero S from ctx_of: the first factor goes in src_mid
                        // and the second in src_low, each in bits 8 to 23 with the low byte clear.
                        c.src_mid = w1 << 8;
                        c.src_low = w2 << 8;
                        uint32_t before = m.image() | in, img = before;
                        core_alu_ops[k.op].run(c, img);
                        char ops[64];
                        snprintf(ops, sizeof ops, "%c%04x x %04x D ", plus ? '+' : '-', w1, w2);
                        // C, L and bit 7 must survive from the input, though the model may still
                        // raise L. Every other flag has to be recomputed, which the odd cases
                        // check by starting with those flags set.
                        chk.compare(ops + alu_test::hex40(d), m, in, before, img,
                                    alu_test::result_value(c), ccr_c | ccr_l | 0x80,
                                    ref_multiply(k, w1, w2, plus, d, m));
                    }
        EXPECT_EQ(chk.failures, 0) << chk.what << ": " << chk.failures << " of " << chk.cases;
    }
}

// Fixed expected values that don't depend on the reference model. Products are doubled, so -32768
// times -32768 gives 2^31, and the largest unsigned one is 0x1FFFC0002. Both need the extension
// byte yet fit in 40 bits, hence V must stay clear.
TEST(AluMul, ProductExtremes) {
    struct row {
        uint32_t op, w1, w2, plus;
        i64 want;
    };
    const row rows[] = {
        {.op = alu_mpy, .w1 = 0x8000, .w2 = 0x8000, .plus = 1, .want = 0x80000000},
        {.op = alu_mpy, .w1 = 0x8000, .w2 = 0x8000, .plus = 0, .want = -0x80000000LL},
        {.op = alu_mpyuu, .w1 = 0xFFFF, .w2 = 0xFFFF, .plus = 1, .want = 2LL * 0xFFFF * 0xFFFF},
        {.op = alu_mpyuu, .w1 = 0xFFFF, .w2 = 0xFFFF, .plus = 0, .want = -2LL * 0xFFFF * 0xFFFF},
        {.op = alu_mpysu, .w1 = 0x8000, .w2 = 0xFFFF, .plus = 1, .want = -2LL * 0x8000 * 0xFFFF},
        {.op = alu_mpysu, .w1 = 0x7FFF, .w2 = 0x8000, .plus = 1, .want = 2LL * 0x7FFF * 0x8000},
    };
    for (const row &r : rows) {
        alu_ctx c = alu_test::ctx_of(0, 0, r.plus);
        c.src_mid = r.w1 << 8, c.src_low = r.w2 << 8;
        uint32_t img = 0x22000;
        core_alu_ops[r.op].run(c, img);
        EXPECT_EQ(alu_test::result_value(c), r.want) << core_alu_ops[r.op].name << " " << r.w1;
        EXPECT_FALSE(img & ccr_v);
    }
}

// The multiplier 2^-n of the power-of-two forms is the field 1 << (23 - n).
TEST(AluMul, PowerOfTwoMultiplier) {
    for (unsigned n = 0; n < 32; ++n) {
        alu_ctx c = alu_test::ctx_of(0, 0);
        // n = 0 sets bit 23, the word 0x8000, which is -1.0 and makes the expected product
        // negative. From 16 to 23 the bit falls in the low byte and is masked off. From 24 on, the
        // & 31 wraps the shift to bits 31 down to 24, above the operand field, and the expected 0
        // requires the handler to ignore them.
        c.src_mid = (uint32_t(1) << ((23 - n) & 31)) & ~0xFFu;
        c.src_low = 0x4000 << 8; // 0.5
        uint32_t img = 0x22000;
        core_alu_ops[alu_mpy_pow2].run(c, img);
        i64 want = n == 0 ? -(i64(1) << 30) : n < 16 ? (i64(1) << 30) >> n : 0;
        EXPECT_EQ(alu_test::result_value(c), want) << "n " << n;
    }
}

// Models one step: double D, bring in C at bit 0, then add the divisor if the signs of D and
// divisor differ, or subtract it if they agree. The flags don't go through finish(), as only C, V
// and L can change.
outcome ref_div(i64 d, uint32_t divisor, const mode &m, uint32_t in) {
    uint32_t ccr = 0;
    i128 twice = i128(d) * 2 + ((in & ccr_c) ? 1 : 0);
    // The incoming C can be left out of this test: 2d is even, so adding 1 never pushes a fitting
    // value out of range.
    if (!fits(i128(d) * 2)) ccr |= ccr_v | ccr_l;
    // Multiplying by 65536 lines the signed divisor up with the middle word of D.
    i64 s = i64(int16_t(uint16_t(divisor))) * 65536;
    i64 r = wrap((d < 0) != (s < 0) ? twice + s : twice - s);
    // The quotient bit is the sign of the wrapped result, so it has to be taken before saturation
    // can replace r.
    if (r >= 0) ccr |= ccr_c;
    if (m.sm) r = saturate(r, ccr, false);
    return {r, ccr};
}

TEST(AluMul, DivisionStepAgainstReference) {
    const auto values = values40();
    const auto words = words16();
    checker chk{"div"};
    long n = 0;
    for (i64 d : values)
        for (uint32_t w : words)
            for (const mode &m : all_modes()) {
                uint32_t in = alu_test::input_ccr(m, n++);
                alu_ctx c = alu_test::ctx_of(d, 0);
                c.src_mid = w << 8;
                uint32_t before = m.image() | in, img = before;
                core_alu_ops[alu_div].run(c, img);
                char ops[48];
                snprintf(ops, sizeof ops, " / %04x", w);
                // The keep mask 0xFC leaves out only the two lowest flags, which each step
                // rewrites; the rest must come through unchanged, except that L may be raised.
                chk.compare("D " + alu_test::hex40(d) + ops, m, in, before, img,
                            alu_test::result_value(c), 0xFC, ref_div(d, w, m, in));
            }
    EXPECT_EQ(chk.failures, 0) << chk.failures << " of " << chk.cases;
}

// Sixteen steps divide a positive fraction by a larger positive divisor: the
// quotient bits collect in the low word, each step's C entering bit 0 of the
// next.
TEST(AluMul, SixteenStepsGiveTheQuotient) {
    struct row {
        uint32_t dividend, divisor;
    };
    // Each dividend is below its divisor, which keeps the quotient under 1.0 and so within the 15
    // bits below the sign.
    const row rows[] = {{0x1000, 0x4000}, {0x0001, 0x7FFF}, {0x3FFF, 0x4000},
                        {0x1234, 0x5678}, {0x0000, 0x1000}, {0x2000, 0x6000}};
    for (const row &r : rows) {
        alu_ctx c = alu_test::ctx_of(i64(r.dividend) << 16, 0);
        uint32_t img = 0x22000; // C clear
        for (int step = 0; step < 16; ++step) {
            c.src_mid = r.divisor << 8;
            core_alu_ops[alu_div].run(c, img);
            // The handler leaves its result in res_*, so it must be copied to dst_* for the next
            // step. img is deliberately not reset in the loop, since it carries C from step to
            // step.
            c.dst_low = c.res_low, c.dst_mid = c.res_mid, c.dst_ext = c.res_ext;
        }
        // The low word is the quotient as a 1.15 fraction; C holds one more bit.
        uint32_t low = c.res_low >> 8;
        // For 0x1000 / 0x4000 the second step is the first to set C, and 14 more shifts are left,
        // 13 of them after that bit has entered at bit 0. It ends at bit 13, giving 0x2000.
        EXPECT_EQ(low, (r.dividend << 15) / r.divisor)
            << std::hex << r.dividend << "/" << r.divisor;
        // The sixteenth quotient bit has not been shifted in yet and is still in C. Appending it
        // doubles the precision: 0x2000 with C clear becomes 0x4000, which is 0x10000000 / 0x4000.
        uint32_t q16 = ((low << 1) | (img & ccr_c)) & 0xFFFF;
        EXPECT_EQ(q16, (r.dividend << 16) / r.divisor)
            << std::hex << r.dividend << "/" << r.divisor;
    }
}

} // namespace
