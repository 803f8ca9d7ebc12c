// Data ALU: shifts, normalisation, operations on the middle word, bit fields
// and clb against the reference model.
#include "core/alu.h"
#include "test_alu_harness.h"

namespace {

using namespace alu_ref;
using alu_test::checker;

// Passed as the keep argument of compare, alone or joined with the flags that a given operation
// leaves as they were, so these bits are not predicted by the reference.
constexpr uint32_t keep_l = ccr_l | 0x80;

// Count words: the count in the low bits, junk above them that must be
// ignored on every other case.
uint32_t count_word(unsigned n, long i) {
    // Odd i sets bits 6 to 15 and leaves the low six bits alone, so n must stay below 64: n = 5
    // becomes 0xFFC5 and must still shift by 5.
    return (i & 1) ? (n | 0xFFC0) : n;
}

// The handler shifts the context's operand in place while shift_left or shift_right computes the
// same shift on the signed number. Both are compared as result plus condition codes.
TEST(AluShift, MultiBitArithmeticShifts) {
    const auto values = values40();
    for (uint32_t op : {alu_asl_reg, alu_asr_reg}) {
        checker chk{core_alu_ops[op].name};
        long i = 0;
        for (i64 d : values)
            for (unsigned n = 0; n < 64; ++n)
                for (const mode &m : all_modes()) {
                    if ((i++ % 4) != 0 && m.sm) continue; // saturation plays no part
                    uint32_t in = alu_test::input_ccr(m, i >> 2);
                    alu_ctx c = alu_test::ctx_of(d, 0);
                    // A 16-bit word sits in bits 8 to 23 of src_mid, hence the shift by 8. The
                    // junk toggles every eight counter steps, so with 32 modes each value and
                    // count meets both a clean and a junk-laden word.
                    c.src_mid = count_word(n, i >> 3) << 8;
                    uint32_t before = m.image() | in, img = before;
                    core_alu_ops[op].run(c, img);
                    uint32_t ccr = 0;
                    // The cap does not change what is expected. From 41 places on, a left shift
                    // gives 0 with C clear, and a right shift gives 0 or -1 with C equal to the
                    // sign.
                    unsigned steps = n > 56 ? 56 : n;
                    i64 r =
                        op == alu_asl_reg ? shift_left(d, steps, ccr) : shift_right(d, steps, ccr);
                    // The false argument makes finish skip saturation, so SM may not alter the
                    // result. A V from the left shift still raises L inside finish.
                    chk.compare("D " + alu_test::hex40(d) + " by " + std::to_string(n), m, in,
                                before, img, alu_test::result_value(c), keep_l,
                                finish(r, ccr, m, false));
                }
        EXPECT_EQ(chk.failures, 0) << chk.what << ": " << chk.failures << " of " << chk.cases;
    }
}

// One signed word selects the direction: positive counts shift right, negative ones left. The
// result has to match the plain shifts, but without their carry.
TEST(AluShift, NormfShiftsBySignedWord) {
    const auto values = values40();
    // The counts sit on both sides of each limit: 39, 40 and 41 around the register width, 56 and
    // 57 around the cap, and the negative ones 0xFFD8 (-40), 0xFFC8 (-56) and 0xFFC7 (-57).
    const std::vector<uint32_t> counts = {0,      1,      2,      15,     39,     40,
                                          41,     56,     57,     0x7FFF, 0xFFFF, 0xFFFE,
                                          0xFFF1, 0xFFD8, 0xFFC8, 0xFFC7, 0x8000, 0x8001};
    checker chk{"normf"};
    long i = 0;
    for (i64 d : values)
        for (uint32_t w : counts)
            for (const mode &m : all_modes()) {
                uint32_t in = alu_test::input_ccr(m, i++);
                alu_ctx c = alu_test::ctx_of(d, 0);
                c.src_mid = w << 8;
                uint32_t before = m.image() | in, img = before;
                core_alu_ops[alu_normf].run(c, img);
                // The word is sign-extended into 32 bits before it is negated, so 0x8000 becomes
                // -32768 and its magnitude 32768 still fits.
                int32_t s = int16_t(uint16_t(w));
                unsigned steps = unsigned(s < 0 ? -s : s);
                if (steps > 56) steps = 56;
                uint32_t ccr = 0;
                i64 r = s < 0 ? shift_left(d, steps, ccr) : shift_right(d, steps, ccr);
                // The shift helpers compute a carry, but normf must leave C as it was. The bit is
                // therefore removed here and ccr_c joins the keep mask below.
                outcome want = finish(r, ccr & ~uint32_t(ccr_c), m, false);
                chk.compare("D " + alu_test::hex40(d) + " S " + std::to_string(s), m, in, before,
                            img, alu_test::result_value(c), ccr_c | keep_l, want);
            }
    EXPECT_EQ(chk.failures, 0) << chk.failures << " of " << chk.cases;
}

// Middle-word operations: the reference gives the new middle word and C.
struct middle_case {
    uint32_t op;
    // Decides where the expected C comes from: true takes it from c_out, false puts ccr_c in the
    // keep mask.
    bool sets_c;
    // Returns the new middle word, which must fit in 16 bits because check_middle places it
    // without masking. Entries that set no carry leave c_out untouched.
    uint32_t (*ref)(uint32_t m, uint32_t s, bool carry, bool &c_out);
};

// Shifts and merge are written with multiplication, division and remainder to stay independent of
// the handlers' bit operations. Merge puts the low byte of s above the low byte of m: s 0x1234 and
// m 0xABCD give 0x34CD.
const middle_case middle_cases[] = {
    {.op = alu_and,
     .sets_c = false,
     .ref = [](uint32_t m, uint32_t s, bool, bool &) { return m & s; }},
    {.op = alu_and_imm6,
     .sets_c = false,
     .ref = [](uint32_t m, uint32_t s, bool, bool &) { return m & s; }},
    {.op = alu_or,
     .sets_c = false,
     .ref = [](uint32_t m, uint32_t s, bool, bool &) { return m | s; }},
    {.op = alu_or_imm16,
     .sets_c = false,
     .ref = [](uint32_t m, uint32_t s, bool, bool &) { return m | s; }},
    {.op = alu_eor,
     .sets_c = false,
     .ref = [](uint32_t m, uint32_t s, bool, bool &) { return m ^ s; }},
    {.op = alu_eor_imm6,
     .sets_c = false,
     .ref = [](uint32_t m, uint32_t s, bool, bool &) { return m ^ s; }},
    {.op = alu_not,
     .sets_c = false,
     .ref = [](uint32_t m, uint32_t, bool, bool &) { return ~m & 0xFFFF; }},
    {.op = alu_merge,
     .sets_c = false,
     .ref = [](uint32_t m, uint32_t s, bool, bool &) { return (s & 0xFF) * 256 + m % 256; }},
    {.op = alu_lsl,
     .sets_c = true,
     .ref =
         [](uint32_t m, uint32_t, bool, bool &c) {
             c = m >= 0x8000;
             return (m * 2) % 0x10000;
         }},
    {.op = alu_lsr,
     .sets_c = true,
     .ref =
         [](uint32_t m, uint32_t, bool, bool &c) {
             c = m % 2;
             return m / 2;
         }},
    {.op = alu_rol,
     .sets_c = true,
     .ref =
         [](uint32_t m, uint32_t, bool cin, bool &c) {
             // The bit leaving at the top goes to C while the old carry enters at the bottom:
             // 0x8001 with carry set gives 0x0003 and C set.
             c = m >= 0x8000;
             return (m * 2 + cin) % 0x10000;
         }},
    {.op = alu_ror,
     .sets_c = true,
     .ref =
         [](uint32_t m, uint32_t, bool cin, bool &c) {
             // The mirror case: 0x0001 with carry set gives 0x8000 and C set.
             c = m % 2;
             return m / 2 + (cin ? 0x8000 : 0);
         }},
};

alu_ctx middle_ctx(i64 d, uint32_t s) {
    alu_ctx c = alu_test::ctx_of(d, 0);
    c.src_mid = s << 8;
    return c;
}

// Shared by the table of single-word operations and the multi-bit logical shifts. The caller
// supplies the expected middle word and carry, and this function builds the full 40-bit result and
// flags around them.
void check_middle(checker &chk, uint32_t op, i64 d, uint32_t s, const mode &m, uint32_t in,
                  uint32_t new_mid, bool sets_c, bool c_out) {
    alu_ctx c = middle_ctx(d, s);
    uint32_t before = m.image() | in, img = before;
    core_alu_ops[op].run(c, img);
    uint64_t p = pattern(d);
    // Only bits 16 to 31 are replaced, so the low word and the extension byte must survive:
    // 0xFF12345678 with new word 0xABCD gives 0xFFABCD5678. The wrap then turns the pattern into
    // the signed number that compare takes.
    i64 want_r = wrap(i64((p & ~0xFFFF0000ull) | (uint64_t(new_mid) << 16)));
    // Z and N judge the 16-bit word alone, so an accumulator with a non-zero extension can still
    // give Z. V is in neither this value nor the keep mask.
    uint32_t ccr = (new_mid == 0 ? ccr_z : 0u) | (new_mid & 0x8000 ? ccr_n : 0u) |
                   (sets_c && c_out ? ccr_c : 0u);
    uint32_t keep = ccr_u | ccr_e | keep_l | (sets_c ? 0u : uint32_t(ccr_c));
    char ops[48];
    snprintf(ops, sizeof ops, " S %04x", s);
    chk.compare("D " + alu_test::hex40(d) + ops, m, in, before, img, alu_test::result_value(c),
                keep, {want_r, ccr});
    // The handler has to switch the destination code to the middle part. This failure is reported
    // directly, apart from the count in chk.failures.
    if (c.dest_code != alu_reg_a1) ADD_FAILURE() << chk.what << ": destination not narrowed";
}

TEST(AluShift, MiddleWordOperations) {
    const auto values = values40();
    const auto words = words16();
    for (const middle_case &mc : middle_cases) {
        checker chk{core_alu_ops[mc.op].name};
        long i = 0;
        for (i64 d : values)
            for (uint32_t s : words)
                for (const mode &m : all_modes()) {
                    // What remains is four scalings times two carries, and the carry matters
                    // because rol and ror shift it in.
                    if (m.sm || m.rm) continue; // no part in logic
                    uint32_t in = alu_test::input_ccr(m, i++);
                    // Must start false, since the entries without a carry never write it.
                    bool c_out = false;
                    uint32_t mid = mc.ref(uint32_t(pattern(d) >> 16) & 0xFFFF, s, m.carry, c_out);
                    check_middle(chk, mc.op, d, s, m, in, mid, mc.sets_c, c_out);
                }
        EXPECT_EQ(chk.failures, 0) << chk.what << ": " << chk.failures << " of " << chk.cases;
    }
}

TEST(AluShift, MultiBitLogicalShifts) {
    const auto values = values40();
    for (uint32_t op : {alu_lsl_reg, alu_lsr_reg, alu_lsl_imm, alu_lsr_imm}) {
        checker chk{core_alu_ops[op].name};
        bool left = op == alu_lsl_reg || op == alu_lsl_imm;
        long i = 0;
        for (i64 d : values)
            for (unsigned n = 0; n < 32; ++n) {
                // Scaling repeats every 4 cases and carry every 3, so twelve consecutive cases
                // cover all their combinations. The fields left out, sm and rm, are false.
                mode m = {.scale = unsigned(i % 4), .carry = (i % 3) == 0};
                uint32_t in = alu_test::input_ccr(m, i++);
                uint32_t mid = uint32_t(pattern(d) >> 16) & 0xFFFF;
                // Again a cap without effect on the expectation: beyond 16 steps both the word and
                // the carry are 0.
                unsigned steps = n > 25 ? 25 : n;
                bool c_out = false;
                // C is the last bit shifted out. For 0x1234, left by 4 takes bit 12 and gives
                // 0x2340 with C set; right by 3 takes bit 2 and gives 0x0246 with C set. A count
                // of 0 expects C clear.
                if (steps > 0 && steps <= 16)
                    c_out = left ? (mid >> (16 - steps)) & 1 : (mid >> (steps - 1)) & 1;
                uint32_t result = steps >= 16 ? 0 : left ? (mid << steps) & 0xFFFF : mid >> steps;
                // Only the low five bits count here, so the junk starts at bit 5.
                uint32_t s = (i & 1) ? (n | 0xFFE0) : n;
                check_middle(chk, op, d, s, m, in, result, true, c_out);
            }
        EXPECT_EQ(chk.failures, 0) << chk.what << ": " << chk.failures << " of " << chk.cases;
    }
}

// Division by 2^offset brings the field down and a remainder cuts it to width. With 0x12348000,
// offset 15 and width 4 the quotient is 0x2469 and the field 9, which sign extension turns into
// -7.
i64 ref_extract(i64 d, unsigned offset, unsigned width, bool sign) {
    // An offset past bit 39 gives 0 whatever the width, and the early return also keeps the shift
    // below in range.
    if (offset > 39) return 0;
    if (width > 41) width = 41;
    i64 v = floor_div(d, i64(1) << offset);
    if (width == 0) return 0;
    // Widths of 41 and more give the low 32 bits of the shifted value, zero-extended even when
    // sign is set.
    if (width == 41) return floor_mod(v, i64(1) << 32);
    i64 f = floor_mod(v, i64(1) << width);
    if (sign && f >= (i64(1) << (width - 1))) f -= i64(1) << width;
    return wrap(f);
}

TEST(AluShift, ExtractFields) {
    const auto values = values40();
    for (uint32_t op : {alu_extract, alu_extractu, alu_extract_imm, alu_extractu_imm}) {
        bool sign = op == alu_extract || op == alu_extract_imm;
        checker chk{core_alu_ops[op].name};
        long i = 0;
        for (i64 d : values)
            for (unsigned offset = 0; offset < 64; offset += (offset < 42 ? 1 : 7))
                for (unsigned width = 0; width < 64; width += (width < 42 ? 1 : 5)) {
                    mode m = {.scale = unsigned(i % 4), .sm = (i % 5) == 0, .carry = (i % 3) == 0};
                    uint32_t in = alu_test::input_ccr(m, i++);
                    alu_ctx c = alu_test::ctx_of(d, 0);
                    // The offset is in bits 0 to 5 and the width in bits 8 to 13. The junk 0xC0C0
                    // fills the two bits above each field and must be ignored.
                    uint32_t ctl = (width << 8) | offset | ((i & 2) ? 0xC0C0 : 0);
                    c.src_mid = ctl << 8;
                    uint32_t before = m.image() | in, img = before;
                    core_alu_ops[op].run(c, img);
                    i64 r = ref_extract(d, offset, width, sign);
                    chk.compare("D " + alu_test::hex40(d) + " o " + std::to_string(offset) + " w " +
                                    std::to_string(width),
                                m, in, before, img, alu_test::result_value(c), keep_l,
                                finish(r, 0, m, false));
                }
        EXPECT_EQ(chk.failures, 0) << chk.what << ": " << chk.failures << " of " << chk.cases;
    }
}

TEST(AluShift, InsertFields) {
    const auto values = values40();
    const auto words = words16();
    for (uint32_t op : {alu_insert, alu_insert_imm}) {
        checker chk{core_alu_ops[op].name};
        long i = 0;
        for (i64 d : values)
            for (uint32_t data : words)
                for (unsigned offset = 0; offset < 64; offset += 3)
                    for (unsigned width = 0; width < 32; width += 3) {
                        mode m = {.scale = unsigned(i % 4), .carry = (i % 3) == 0};
                        uint32_t in = alu_test::input_ccr(m, i++);
                        alu_ctx c = alu_test::ctx_of(d, 0);
                        // The width field is one bit narrower than for extract, bits 8 to 12, so
                        // the junk covers bits 13 to 15 as well as 6 and 7.
                        c.src_mid = ((width << 8) | offset | ((i & 2) ? 0xE0C0 : 0)) << 8;
                        c.src_low = data << 8;
                        uint32_t before = m.image() | in, img = before;
                        core_alu_ops[op].run(c, img);
                        unsigned w = width > 16 ? 16 : width;
                        uint64_t p = pattern(d);
                        // An offset past bit 39 or a width of 0 leaves D as it was; the flags are
                        // still computed from it.
                        if (offset <= 39 && w > 0) {
                            // The old field is subtracted and the masked data added. For 0xFFFF
                            // with offset 3, width 6 and data 0x1234, 0x1F8 comes off, leaving
                            // 0xFE07, and 0x34 shifted to 0x1A0 gives 0xFFA7. The later remainder
                            // drops data bits above bit 39.
                            i128 field = (i128(1) << w) - 1;
                            i128 cleared =
                                i128(p) - ((i128(p) >> offset) & field) * (i128(1) << offset);
                            p = uint64_t(floor_mod(cleared + i128(data & uint32_t(field)) *
                                                                 (i128(1) << offset),
                                                   two40));
                        }
                        char ops[64];
                        snprintf(ops, sizeof ops, " data %04x o %u w %u", data, offset, width);
                        chk.compare("D " + alu_test::hex40(d) + ops, m, in, before, img,
                                    alu_test::result_value(c), keep_l,
                                    finish(wrap(i64(p)), 0, m, false));
                    }
        EXPECT_EQ(chk.failures, 0) << chk.what << ": " << chk.failures << " of " << chk.cases;
    }
}

TEST(AluShift, ClbAgainstBitLength) {
    checker chk{"clb"};
    long i = 0;
    auto values = values40();
    // Adds the values where the bit length changes, on both signs. At k = 39 the wrap is needed,
    // because 2^39 and -2^39 - 1 lie just outside the signed 40-bit range.
    for (unsigned k = 0; k < 40; ++k) {
        values.push_back(wrap(i64(1) << k));
        values.push_back(-(i64(1) << k));
        values.push_back(wrap(-(i64(1) << k) - 1));
    }
    for (i64 d : values) {
        mode m = {.scale = unsigned(i % 4), .carry = (i % 3) == 0};
        uint32_t in = alu_test::input_ccr(m, i++);
        alu_ctx c = alu_test::ctx_of(d, 0);
        uint32_t before = m.image() | in, img = before;
        core_alu_ops[alu_clb].run(c, img);
        // leading sign bits = 40 minus the length of the value without its sign
        i64 mag = d < 0 ? -(d + 1) : d;
        // Counts the significant bits of d, or of its complement when d is negative, so -1 has
        // length 0.
        int length = 0;
        while (length < 40 && (mag >> length) != 0)
            ++length;
        // Nine minus the number of leading sign bits: 2^30 has length 31 and gives 0, 1 gives -30
        // and -1 gives -31. Zero is a case of its own, since the formula would give -31 for it
        // too.
        int r = d == 0 ? 0 : 9 - (40 - length);
        uint32_t ccr = (r == 0 ? ccr_z : 0u) | (r < 0 ? ccr_n : 0u);
        // The count is expected in the middle word, with its sign in the extension and a zero low
        // word, hence the factor 65536.
        chk.compare("S " + alu_test::hex40(d), m, in, before, img, alu_test::result_value(c),
                    ccr_c | ccr_u | ccr_e | keep_l, {i64(r) * 65536, ccr});
    }
    EXPECT_EQ(chk.failures, 0) << chk.failures << " of " << chk.cases;
}

} // namespace
