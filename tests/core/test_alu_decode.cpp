// Data ALU decoding: one row per encoding family (every branch of the
// decoder), the whole parallel operation table, and a sweep of all 2^24
// opcodes that checks the records are well formed and reach every operation.
#include "core/alu.h"
#include "core/alu_decode.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Code 0 means no register, which is why the rows below simply omit the operands an operation does
// not have.
constexpr uint32_t A = alu_reg_a, B = alu_reg_b, A0 = alu_reg_a0, A1 = alu_reg_a1, B1 = alu_reg_b1;
constexpr uint32_t X0 = alu_reg_x0, X1 = alu_reg_x1, Y0 = alu_reg_y0, Y1 = alu_reg_y1;
// X and Y are the register pairs, each supplying a middle and a low word; their codes are distinct
// from those of the single words X0 to Y1.
constexpr uint32_t X = alu_reg_x, Y = alu_reg_y;

// Fields a row does not name are zero-initialised, so each row states the complete record. A
// compare without d_out, for example, asserts that nothing is written, and a missing sign_ext
// asserts that the source is not sign-extended.
struct decode_row {
    uint32_t opcode;
    alu_decoded want;
};

// clang-format off
const decode_row decode_rows[] = {
    // no operation
    {0x000000, {.op = alu_none}},
    {0x000001, {.op = alu_none}},
    {0x200000, {.op = alu_move}},
    // inc and dec
    {0x000008, {.op = alu_inc, .d_in = A, .d_out = A}},
    {0x000009, {.op = alu_inc, .d_in = B, .d_out = B}},
    {0x00000A, {.op = alu_dec, .d_in = A, .d_out = A}},
    {0x00000B, {.op = alu_dec, .d_in = B, .d_out = B}},
    // conditional transfers become the parallel tfr of their JJJ and d
    {0x02F058, {.op = alu_tfr, .s1 = Y0, .d_out = B, .sign_ext = 1, .clear_low = 1}},
    {0x033008, {.op = alu_tfr, .s1 = A, .d_out = B}},
    // ... with the bits their classes leave free set: bits 8-10 and 0-2 of
    // the data-ALU form, bit 11 of the form with both transfers
    {0x02F758, {.op = alu_tfr, .s1 = Y0, .d_out = B, .sign_ext = 1, .clear_low = 1}},
    {0x02F05F, {.op = alu_tfr, .s1 = Y0, .d_out = B, .sign_ext = 1, .clear_low = 1}},
    {0x030B0D, {.op = alu_tfr, .s1 = A, .d_out = B}},
    // maxm and max always compare a with b
    {0x200015, {.op = alu_maxm, .s1 = A, .d_in = B, .d_out = B}},
    {0x20001D, {.op = alu_max, .s1 = A, .d_in = B, .d_out = B}},
    // parallel multiplies
    {0x2000F6, {.op = alu_mac, .s1 = Y1, .s2 = X1, .d_in = A, .d_out = A, .plus = 0}},
    {0x200089, {.op = alu_mpyr, .s1 = X0, .s2 = X0, .d_out = B, .plus = 1}},
    {0x2000A3, {.op = alu_macr, .s1 = X1, .s2 = X0, .d_in = A, .d_out = A, .plus = 1}},
    {0x2000D4, {.op = alu_mpy, .s1 = Y0, .s2 = X0, .d_out = A, .plus = 0}},
    // bit fields and shifts
    {0x0C1811, {.op = alu_extract_imm, .d_in = B, .d_out = B}},
    {0x0C1880, {.op = alu_extractu_imm, .d_in = A, .d_out = A}},
    {0x0C1950, {.op = alu_insert_imm, .s2 = Y0, .d_in = A, .d_out = A}},
    {0x0C1980, {.op = alu_none}},
    {0x0C1A1D, {.op = alu_extract, .s1 = X1, .d_in = B, .d_out = B}},
    {0x0C1A82, {.op = alu_extractu, .s1 = B1, .d_in = A, .d_out = A}},
    {0x0C1B29, {.op = alu_insert, .s1 = X0, .s2 = A0, .d_in = B, .d_out = B}},
    {0x0C1B01, {.op = alu_insert, .s1 = A1, .s2 = A1, .d_in = B, .d_out = B}},
    {0x0C1B8A, {.op = alu_merge, .s1 = Y0, .d_in = A, .d_out = A}},
    {0x0C1FF1, {.op = alu_cmpu, .s1 = A, .d_in = B, .clear_ext = 1}},
    {0x0C1FF2, {.op = alu_cmpu, .d_in = A, .clear_low = 1, .clear_ext = 1}},
    {0x0C1FF7, {.op = alu_cmpu, .s1 = A, .d_in = B, .clear_ext = 1}},
    {0x0C1FFC, {.op = alu_cmpu, .s1 = X1, .d_in = A, .clear_low = 1, .clear_ext = 1}},
    {0x0C1D8B, {.op = alu_asl_imm, .d_in = B, .d_out = B}},
    {0x0C1C06, {.op = alu_asr_imm, .d_in = A, .d_out = A}},
    {0x0C1D06, {.op = alu_asl_imm, .d_in = A, .d_out = A}},
    {0x0C1EA8, {.op = alu_lsl_imm, .d_in = A, .d_out = A}},
    {0x0C1EC1, {.op = alu_lsr_imm, .d_in = B, .d_out = B}},
    {0x0C1E7F, {.op = alu_asr_reg, .s1 = Y1, .d_in = B, .d_out = B}},
    {0x0C1E40, {.op = alu_asl_reg, .s1 = A1, .d_in = A, .d_out = A}},
    {0x0C1E51, {.op = alu_asl_reg, .s1 = A1, .d_in = B, .d_out = B}},
    {0x0C1E38, {.op = alu_lsr_reg, .s1 = X0, .d_in = A, .d_out = A}},
    {0x0C1E13, {.op = alu_lsl_reg, .s1 = B1, .d_in = B, .d_out = B}},
    {0x0C1E03, {.op = alu_clb, .d_in = B, .d_out = B, .sign_ext = 1, .clear_low = 1}},
    {0x0C1E01, {.op = alu_clb, .d_in = A, .d_out = B, .sign_ext = 1, .clear_low = 1}},
    {0x0C1E2A, {.op = alu_normf, .s1 = Y0, .d_in = A, .d_out = A}},
    // immediates
    {0x0140C4, {.op = alu_sub_imm16, .d_in = A, .d_out = A, .sign_ext = 1, .clear_low = 1}},
    {0x0140CD, {.op = alu_cmp_imm16, .d_in = B, .sign_ext = 1, .clear_low = 1}},
    {0x0140C6, {.op = alu_and_imm16, .d_in = A, .d_out = A}},
    {0x0140C2, {.op = alu_or_imm16, .d_in = A, .d_out = A}},
    {0x0140CB, {.op = alu_eor_imm16, .d_in = B, .d_out = B}},
    {0x0140C1, {.op = alu_add_imm16, .d_in = A, .d_out = A, .sign_ext = 1, .clear_low = 1}},
    {0x0140C7, {.op = alu_add_imm16, .d_in = A, .d_out = A, .sign_ext = 1, .clear_low = 1}},
    {0x017F8D, {.op = alu_cmp_imm6, .d_in = B, .clear_low = 1, .clear_ext = 1}},
    {0x014084, {.op = alu_sub_imm6, .d_in = A, .d_out = A, .clear_low = 1, .clear_ext = 1}},
    {0x014580, {.op = alu_add_imm6, .d_in = A, .d_out = A, .clear_low = 1, .clear_ext = 1}},
    {0x01408E, {.op = alu_and_imm6, .d_in = B, .d_out = B}},
    {0x01408A, {.op = alu_or_imm6, .d_in = B, .d_out = B}},
    {0x014083, {.op = alu_eor_imm6, .d_in = A, .d_out = A}},
    {0x0141C0, {.op = alu_mpyi, .s2 = X0, .d_out = A, .plus = 1}},
    {0x0141D5, {.op = alu_mpyri, .s2 = Y0, .d_out = A, .plus = 0}},
    {0x0141EA, {.op = alu_maci, .s2 = X1, .d_in = B, .d_out = B, .plus = 1}},
    {0x0141FF, {.op = alu_macri, .s2 = Y1, .d_in = B, .d_out = B, .plus = 0}},
    // mixed-sign and double-precision multiplies
    {0x012480, {.op = alu_dmacss, .s1 = X0, .s2 = X0, .d_in = A, .d_out = A, .plus = 1}},
    {0x0124C0, {.op = alu_illegal}},
    {0x0125A5, {.op = alu_dmacsu, .s1 = Y0, .s2 = X0, .d_in = B, .d_out = B, .plus = 1}},
    {0x0125D8, {.op = alu_dmacuu, .s1 = X1, .s2 = X1, .d_in = A, .d_out = A, .plus = 0}},
    {0x01268F, {.op = alu_macsu, .s1 = X1, .s2 = Y1, .d_in = A, .d_out = A, .plus = 1}},
    {0x0126C3, {.op = alu_macuu, .s1 = Y1, .s2 = Y0, .d_in = A, .d_out = A, .plus = 1}},
    {0x0127BC, {.op = alu_mpysu, .s1 = Y1, .s2 = X0, .d_out = B, .plus = 0}},
    {0x0127CE, {.op = alu_mpyuu, .s1 = Y0, .s2 = X1, .d_out = A, .plus = 1}},
    {0x0127CA, {.op = alu_mpyuu, .s1 = X0, .s2 = X1, .d_out = A, .plus = 1}},
    // power-of-two multiplies: S from the S2 column of QQQ 4..7
    {0x0105C0, {.op = alu_mpy_pow2, .s2 = Y1, .d_out = A, .plus = 1}},
    {0x0101D1, {.op = alu_mpyr_pow2, .s2 = X0, .d_out = A, .plus = 1}},
    {0x0100EE, {.op = alu_mac_pow2, .s2 = Y0, .d_in = B, .d_out = B, .plus = 0}},
    {0x010FFF, {.op = alu_macr_pow2, .s2 = X1, .d_in = B, .d_out = B, .plus = 0}},
    // the overrides
    {0x018078, {.op = alu_div, .s1 = Y1, .d_in = B, .d_out = B, .sign_ext = 1, .clear_low = 1}},
    {0x018040, {.op = alu_div, .s1 = X0, .d_in = A, .d_out = A, .sign_ext = 1, .clear_low = 1}},
    {0x0BC0D0, {.op = alu_vsl, .s1 = B, .plus = 1}},
    {0x0AC4C0, {.op = alu_vsl, .s1 = A, .plus = 0}},
    {0x01DD1D, {.op = alu_norm, .d_in = B, .d_out = B}},
    {0x01D815, {.op = alu_norm, .d_in = A, .d_out = A}},
};
// clang-format on

std::string describe(const alu_decoded &d) {
    char buf[160];
    // The longest text still fits: nine numbers of up to ten digits and 42 characters of labels
    // and spaces make 132, plus the terminator.
    snprintf(buf, sizeof buf, "op %u s1 %u s2 %u d_in %u d_out %u plus %u sx %u cl %u ce %u", d.op,
             d.s1, d.s2, d.d_in, d.d_out, d.plus, d.sign_ext, d.clear_low, d.clear_ext);
    return buf;
}

bool operator==(const alu_decoded &a, const alu_decoded &b) {
    // Compares the raw bytes, so a field added to the record is covered without a change here. It
    // also means that any padding would have to match; keep the record free of it.
    return !memcmp(&a, &b, sizeof a);
}

TEST(AluDecode, EncodingFamilies) {
    for (const decode_row &r : decode_rows) {
        alu_decoded got;
        // A non-zero filler exposes any field the decoder forgets to write, since most expected
        // fields are zero and a stale zero would pass unnoticed.
        memset(&got, 0x5A, sizeof got); // the record is cleared first
        core_alu_decode(r.opcode, got);
        EXPECT_TRUE(got == r.want) << std::hex << "opcode 0x" << r.opcode << ": got "
                                   << describe(got) << ", want " << describe(r.want);
    }
}

// The parallel table, written out by name; the source of each row and the
// middle-word destinations as the instruction set defines them.
TEST(AluDecode, ParallelOperationTable) {
    // Indexed by bits 6-4 and then bits 2-0 of the low opcode byte. Byte 0x36 has jjj = 3 and kkk
    // = 6 and so names neg. Bytes with bit 7 set are the parallel multiplies, which the row table
    // above samples instead.
    static const char *const names[8][8] = {
        {"move", "tfr", "addr", "tst", "illegal", "cmp", "subr", "cmpm"},
        {"add", "rnd", "addl", "clr", "sub", "max", "subl", "not"},
        {"add", "adc", "asr", "lsr", "sub", "sbc", "abs", "ror"},
        {"add", "adc", "asl", "lsl", "sub", "sbc", "neg", "rol"},
        {"add", "tfr", "or", "eor", "sub", "cmp", "and", "cmpm"},
        {"add", "tfr", "or", "eor", "sub", "cmp", "and", "cmpm"},
        {"add", "tfr", "or", "eor", "sub", "cmp", "and", "cmpm"},
        {"add", "tfr", "or", "eor", "sub", "cmp", "and", "cmpm"},
    };
    // Rows 0 and 1 have no register of their own: their source is the other accumulator or none,
    // as worked out below.
    const uint32_t jjj_source[8] = {0, 0, X, Y, X0, Y0, X1, Y1};
    for (uint32_t jjj = 0; jjj < 8; ++jjj)
        for (uint32_t d = 0; d < 2; ++d)
            for (uint32_t kkk = 0; kkk < 8; ++kkk) {
                // Bit 3 picks the accumulator: 0x13 is clr of a, and 0x1B is clr of b.
                uint32_t byte = (jjj << 4) | (d << 3) | kkk;
                alu_decoded got;
                core_alu_decode(0x200000 | byte, got);
                std::string name = names[jjj][kkk];
                // This one cell depends on d: 0x15 is maxm while 0x1D is max, so a name table
                // without a d index needs the exception.
                if (byte == 0x15) name = "maxm";
                SCOPED_TRACE(testing::Message()
                             << "low byte 0x" << std::hex << byte << " " << name);
                // Has to be fatal, because the next line uses the code as an index into the
                // operations table.
                ASSERT_LT(got.op, alu_op_count);
                EXPECT_EQ(name, core_alu_ops[got.op].name);
                // Both encodings fix the roles: a is the source and b the destination whatever bit
                // 3 says. The general rule below would expect a as the destination of 0x15, hence
                // the early continue.
                if (name == "max" || name == "maxm") {
                    EXPECT_EQ(got.s1, A);
                    EXPECT_EQ(got.d_out, B);
                    continue;
                }
                uint32_t dest = d ? B : A, other = d ? A : B;
                // These eight work on the middle word alone, so their destination is a1 or b1 and
                // not the whole accumulator: byte 0x76, and y1,a, must give A1.
                bool middle = name == "and" || name == "or" || name == "eor" || name == "not" ||
                              name == "lsl" || name == "lsr" || name == "rol" || name == "ror";
                // Compares and tst read the accumulator as d_in but have no destination; a
                // non-zero d_out would make them overwrite it.
                bool compare = name == "cmp" || name == "cmpm" || name == "tst";
                if (name == "move" || name == "illegal") {
                    EXPECT_EQ(got.d_out, 0u);
                } else if (compare) {
                    EXPECT_EQ(got.d_in, dest);
                    EXPECT_EQ(got.d_out, 0u);
                } else {
                    EXPECT_EQ(got.d_out, middle ? (d ? B1 : A1) : dest);
                }
                // the source
                uint32_t want_s = 0;
                // Rows 4 to 7 take the register of their column. In rows 0 and 1 the two-operand
                // operations use the other accumulator, so 0x10 is add b,a with source B. Rows 2
                // and 3 use X or Y for add, adc, sub and sbc only: 0x20 reads X, but 0x26, abs a,
                // has no source and keeps the zero.
                if (jjj >= 4 && name != "not")
                    want_s = jjj_source[jjj];
                else if (jjj == 0 && (name == "tfr" || name == "addr" || name == "cmp" ||
                                      name == "subr" || name == "cmpm"))
                    want_s = other;
                else if (jjj == 1 &&
                         (name == "add" || name == "addl" || name == "sub" || name == "subl"))
                    want_s = other;
                else if (jjj >= 2 &&
                         (name == "add" || name == "adc" || name == "sub" || name == "sbc"))
                    want_s = jjj_source[jjj];
                EXPECT_EQ(got.s1, want_s);
                // the shaping of a register-word source
                bool word_src = want_s >= X0 && want_s <= Y1;
                // A single word fills only the middle of a 40-bit operand, so the low word must be
                // cleared and the extension filled with the sign. Operations on the middle word
                // alone need neither.
                bool shaped = word_src && !middle && name != "addr" && name != "subr";
                EXPECT_EQ(got.clear_low, shaped ? 1u : 0u);
                // The pairs bring their own low word and need just the sign. Thus add x0,a (0x40)
                // expects clear_low and sign_ext, add x,a (0x20) only sign_ext, and add b,a (0x10)
                // neither, since b has its own extension.
                EXPECT_EQ(got.sign_ext, (shaped || want_s == X || want_s == Y) ? 1u : 0u);
            }
}

// Lists the codes a record may hold, with 0 for an absent operand; the extension words are not
// accepted on their own. Two registers sharing a code would be duplicate case labels and fail to
// compile.
bool valid_code(uint32_t r) {
    switch (r) {
    case 0:
    case alu_reg_a0:
    case alu_reg_a1:
    case alu_reg_b0:
    case alu_reg_b1:
    case X0:
    case X1:
    case Y0:
    case Y1:
    case A:
    case B:
    case X:
    case Y:
        return true;
    default:
        return false;
    }
}

// Every opcode decodes into a well-formed record, and every operation but
// the shared immediate rows is reached by some opcode.
TEST(AluDecode, SweepOfAllOpcodes) {
    bool seen[alu_op_count] = {};
    long bad = 0;
    for (uint32_t opc = 0; opc < (1u << 24); ++opc) {
        // Left uninitialised on purpose of the sweep: the decoder has to fill the whole record for
        // every opcode, including those it rejects.
        alu_decoded d;
        core_alu_decode(opc, d);
        // sign_ext and clear_ext exclude each other because both decide the same eight extension
        // bits, one with the sign and the other with zero. The remaining limits keep register
        // codes within the known set and the switches at 0 or 1.
        bool ok = d.op < alu_op_count && valid_code(d.s1) && valid_code(d.s2) &&
                  valid_code(d.d_in) && valid_code(d.d_out) && d.plus <= 1 && d.sign_ext <= 1 &&
                  d.clear_low <= 1 && d.clear_ext <= 1 && !(d.sign_ext && d.clear_ext);
        // Every malformed record is counted, but only the first five are printed; a broken decoder
        // could otherwise produce millions of messages.
        if (!ok && ++bad <= 5)
            ADD_FAILURE() << std::hex << "opcode 0x" << opc << ": " << describe(d);
        // The bound is tested again because a record that has just failed the check still gets
        // here, and its op could lie outside the array.
        if (d.op < alu_op_count) seen[d.op] = true;
    }
    EXPECT_EQ(bad, 0);
    // No operation is exempt, not even none and illegal: adding a code that no opcode decodes to
    // fails here.
    for (uint32_t op = 0; op < alu_op_count; ++op)
        EXPECT_TRUE(seen[op]) << "op " << op << " never decoded";
}

// The table: rows in code order, mask and flag columns as the instruction
// set defines them for a few representative rows.
TEST(AluDecode, OperationsTableIsConsistent) {
    for (uint32_t op = 0; op < alu_op_count; ++op) {
        // Callers index the table directly by code, so a row inserted out of order would run the
        // wrong handler.
        EXPECT_EQ(core_alu_ops[op].op, op);
        EXPECT_NE(core_alu_ops[op].run, nullptr) << op;
        // Bit 7 of the condition codes belongs to no operation, so a mask may use only the low
        // seven bits.
        EXPECT_EQ(core_alu_ops[op].ccr_mask & ~0x7Fu, 0u) << op;
        EXPECT_EQ(core_alu_ops[op].flags & ~0x7Fu, 0u) << op;
    }
    EXPECT_EQ(core_alu_ops[alu_and_imm6].ccr_mask, 0x7Fu);
    // 0x43 is L, V and C: a division step reports no sign, zero, U or E. The mask 0x40 of tfr
    // below is L alone.
    EXPECT_EQ(core_alu_ops[alu_div].ccr_mask, 0x43u);
    EXPECT_EQ(core_alu_ops[alu_tfr].ccr_mask, 0x40u);
    EXPECT_EQ(core_alu_ops[alu_extract_imm].flags, 0x2Au);
    EXPECT_EQ(core_alu_ops[alu_asl_imm].flags, 0x26u);
}

} // namespace
