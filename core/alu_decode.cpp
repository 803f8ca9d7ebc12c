// Decoding of the data ALU part of an opcode.
//
// Parallel operations occupy the low byte of the opcode:
//
//   7 6 5 4 3 2 1 0
//   0 J J J d k k k      JJJ, kkk: operation and source; d: destination b
//   1 Q Q Q d k k k      multiply: QQQ sources, bit 2 "-", bits 1..0 kind
//
// The stand-alone data instructions (bit fields and shifts 0x0C18xx, the
// immediate forms 0x014xxx, the mixed-sign multiplies 0x0124xx, the
// power-of-two multiplies, div, norm and vsl) are recognised by their masks.
// The decoder first finds the operation, the source h, the second operand a
// and the destination c, then gives them their roles by operation.
#include "core/alu_decode.h"

namespace {

constexpr uint32_t A = alu_reg_a, B = alu_reg_b;
constexpr uint32_t A1 = alu_reg_a1, B1 = alu_reg_b1, A0 = alu_reg_a0, B0 = alu_reg_b0;
constexpr uint32_t X0 = alu_reg_x0, X1 = alu_reg_x1, Y0 = alu_reg_y0, Y1 = alu_reg_y1;

// The first register becomes the source h and the second the operand a; the power-of-two
// multiplies take only the second.
struct reg_pair {
    uint32_t s1, s2;
};

// QQQ source pairs of the multiplies, opcode bits 6..4.
constexpr reg_pair qqq_pairs[8] = {
    {.s1 = X0, .s2 = X0}, {.s1 = Y0, .s2 = Y0}, {.s1 = X1, .s2 = X0}, {.s1 = Y1, .s2 = Y0},
    {.s1 = X0, .s2 = Y1}, {.s1 = Y0, .s2 = X0}, {.s1 = X1, .s2 = Y0}, {.s1 = Y1, .s2 = X1},
};

// Source pairs of the mixed-sign multiplies, opcode bits 3..0.
constexpr reg_pair su_uu_pairs[16] = {
    {.s1 = X0, .s2 = X0}, {.s1 = Y0, .s2 = Y0}, {.s1 = X1, .s2 = X0}, {.s1 = Y1, .s2 = Y0},
    {.s1 = X0, .s2 = Y1}, {.s1 = Y0, .s2 = X0}, {.s1 = X1, .s2 = Y0}, {.s1 = Y1, .s2 = X1},
    {.s1 = X1, .s2 = X1}, {.s1 = Y1, .s2 = Y1}, {.s1 = X0, .s2 = X1}, {.s1 = Y0, .s2 = Y1},
    {.s1 = Y1, .s2 = X0}, {.s1 = X0, .s2 = Y0}, {.s1 = Y0, .s2 = X1}, {.s1 = X1, .s2 = Y1},
};

constexpr uint32_t qq_regs[4] = {X0, Y0, X1, Y1};                  // bits 5..4
// The accumulator words fill indices 0 to 3 twice over, so bit 2 of the index alone tells an
// accumulator word from a data register.
constexpr uint32_t sss_regs[8] = {A1, B1, A1, B1, X0, Y0, X1, Y1}; // bits 3..1
constexpr uint32_t qqq_regs[8] = {A1, B1, A0, B0, X0, Y0, X1, Y1}; // bits 6..4

// Parallel operations by JJJ (row) and kkk (column).
constexpr uint8_t parallel_ops[8][8] = {
    {alu_move, alu_tfr, alu_addr, alu_tst, alu_illegal, alu_cmp, alu_subr, alu_cmpm},
    {alu_add, alu_rnd, alu_addl, alu_clr, alu_sub, alu_max, alu_subl, alu_not},
    {alu_add, alu_adc, alu_asr, alu_lsr, alu_sub, alu_sbc, alu_abs, alu_ror},
    {alu_add, alu_adc, alu_asl, alu_lsl, alu_sub, alu_sbc, alu_neg, alu_rol},
    {alu_add, alu_tfr, alu_or, alu_eor, alu_sub, alu_cmp, alu_and, alu_cmpm},
    {alu_add, alu_tfr, alu_or, alu_eor, alu_sub, alu_cmp, alu_and, alu_cmpm},
    {alu_add, alu_tfr, alu_or, alu_eor, alu_sub, alu_cmp, alu_and, alu_cmpm},
    {alu_add, alu_tfr, alu_or, alu_eor, alu_sub, alu_cmp, alu_and, alu_cmpm},
};

// Indexed by opcode bits 2..0. Indices 1 and 7 repeat the add, so each of the eight values gives
// an operation. The short table below keeps the same order.
constexpr uint8_t long_imm_ops[8] = {alu_add_imm16, alu_add_imm16, alu_or_imm16,  alu_eor_imm16,
                                     alu_sub_imm16, alu_cmp_imm16, alu_and_imm16, alu_add_imm16};
constexpr uint8_t short_imm_ops[8] = {alu_add_imm6, alu_add_imm6, alu_or_imm6,  alu_eor_imm6,
                                      alu_sub_imm6, alu_cmp_imm6, alu_and_imm6, alu_add_imm6};
// Bit 0 of the index selects rounding and bit 1 accumulation; the two tables below share this
// order.
constexpr uint8_t imm_mul_ops[4] = {alu_mpyi, alu_mpyri, alu_maci, alu_macri};
constexpr uint8_t pow2_mul_ops[4] = {alu_mpy_pow2, alu_mpyr_pow2, alu_mac_pow2, alu_macr_pow2};
constexpr uint8_t parallel_mul_ops[4] = {alu_mpy, alu_mpyr, alu_mac, alu_macr};
// By bits 9..8 (row) and bit 6 (column).
constexpr uint8_t su_uu_ops[4][2] = {{alu_dmacss, alu_illegal},
                                     {alu_dmacsu, alu_dmacuu},
                                     {alu_macsu, alu_macuu},
                                     {alu_mpysu, alu_mpyuu}};

// What the decoding found, before the roles are given.
struct found {
    // Fields that a decoder does not name are zero, which reads as no register. For the operations
    // that update an accumulator, c is both the old value and the destination.
    uint32_t op, h, a, c, plus;
};

inline uint32_t bit(uint32_t v, unsigned n) {
    return (v >> n) & 1;
}
inline uint32_t acc(uint32_t b_selected) {
    return b_selected ? B : A;
}
inline uint32_t other(uint32_t d) {
    return d == A ? B : A;
}

// Bit 10 splits the group: clear for the bit fields, chosen by bits 9..7, set for cmpu, the
// shifts, clb and normf. The second half is a chain of tests whose order matters, since a bit that
// tells two operations apart in one branch selects a register in another.
found decode_fields_group(uint32_t opc) {
    found f = {.c = acc(bit(opc, 0))};
    uint32_t sss = sss_regs[(opc >> 1) & 7];
    if (!bit(opc, 10)) {
        switch ((opc >> 7) & 7) {
        case 0:
        case 1:
            f.op = bit(opc, 7) ? alu_extractu_imm : alu_extract_imm;
            f.a = acc(bit(opc, 4));
            break;
        case 2:
            f.op = alu_insert_imm;
            f.a = qqq_regs[(opc >> 4) & 7];
            break;
        case 3:
            f.op = alu_none;
            break;
        case 4:
        case 5:
            f.op = bit(opc, 7) ? alu_extractu : alu_extract;
            f.h = sss;
            f.a = acc(bit(opc, 4));
            break;
        case 6:
            f.op = alu_insert;
            f.h = sss;
            f.a = qqq_regs[(opc >> 4) & 7];
            break;
        default:
            f.op = alu_merge;
            f.h = sss;
            break;
        }
    } else if ((opc & 0xFF0) == 0xFF0) {
        // Tested ahead of the shifts because these words also have bits 9, 7 and 6 set and would
        // otherwise come out as lsr by an immediate. Selector 0 means the accumulator that is not
        // the destination: 0x0C1FF1 has c = b and h = a.
        static constexpr uint32_t cmpu_regs[8] = {0, 0, A, A, X0, Y0, X1, Y1};
        uint32_t sel = (opc >> 1) & 7;
        f.op = alu_cmpu;
        f.h = sel == 0 ? other(f.c) : cmpu_regs[sel];
    } else if (!bit(opc, 9)) {
        // Source and destination are selected apart, so a shift can read one accumulator and write
        // the other: 0x0C1D80 is asl from b (bit 7) into a (bit 0).
        f.op = bit(opc, 8) ? alu_asl_imm : alu_asr_imm;
        f.a = acc(bit(opc, 7));
    } else if (bit(opc, 7)) {
        f.op = bit(opc, 6) ? alu_lsr_imm : alu_lsl_imm;
    } else if (bit(opc, 6)) {
        // Bit 6 has to be tested before bit 4, which here selects the source accumulator and only
        // in the next branch marks a logical shift.
        f.op = bit(opc, 5) ? alu_asr_reg : alu_asl_reg;
        f.h = sss;
        f.a = acc(bit(opc, 4));
    } else if (bit(opc, 4)) {
        f.op = bit(opc, 5) ? alu_lsr_reg : alu_lsl_reg;
        f.h = sss;
    } else if (!bit(opc, 5)) {
        f.op = alu_clb;
        f.h = acc(bit(opc, 1));
    } else {
        f.op = alu_normf;
        f.h = sss;
    }
    return f;
}

// The table gives the operation; the rest finds its source. Rows 4 to 7 name one data register,
// rows 0 to 3 imply the source by row, and one-operand operations leave h at zero.
found decode_parallel(uint32_t opc) {
    uint32_t jjj = (opc >> 4) & 7, kkk = opc & 7, d = acc(bit(opc, 3));
    found f = {.op = parallel_ops[jjj][kkk], .c = d};
    switch (f.op) {
    case alu_max:
        // The d bit does not choose a destination here, it tells maxm (0x15) from max (0x1D). Both
        // compare a with b and write b, hence the early return.
        if ((opc & 0xFF) == 0x15) f.op = alu_maxm;
        f.h = A;
        f.c = B;
        return f;
    case alu_and:
    case alu_or:
    case alu_eor:
    case alu_not:
    case alu_lsl:
    case alu_lsr:
    case alu_rol:
    case alu_ror:
        // Logical operations work on the middle word alone. Naming a1 or b1 makes the operand
        // loading read, and the write-back store, just that word, so the low and extension words
        // keep their values.
        f.c = d == A ? A1 : B1;
        break;
    case alu_move:
        f.c = 0;
        return f;
    default:
        break;
    }
    if (jjj >= 4) {
        static constexpr uint32_t jjj_regs[4] = {X0, Y0, X1, Y1};
        // For example 0x6D has JJJ = 6, d = 1 and kkk = 5, which is cmp with source x1 and
        // destination b.
        f.h = jjj_regs[jjj - 4];
        return f;
    }
    switch (f.op) {
    case alu_tfr:
    case alu_addr:
    case alu_cmp:
    case alu_subr:
    case alu_cmpm:
        if (jjj == 0) f.h = other(d);
        break;
    case alu_add:
    case alu_sub:
    case alu_adc:
    case alu_sbc:
    case alu_addl:
    case alu_subl:
        // Row 1 takes the other accumulator, row 2 the whole of X and row 3 the whole of Y. So
        // 0x10 adds b to a, 0x21 is adc of X to a, and 0x38 adds Y to b.
        if (jjj == 1 && f.op != alu_adc && f.op != alu_sbc) f.h = other(d);
        if (jjj == 2 && f.op != alu_addl && f.op != alu_subl) f.h = alu_reg_x;
        if (jjj == 3 && f.op != alu_addl && f.op != alu_subl) f.h = alu_reg_y;
        break;
    default:
        break;
    }
    return f;
}

// Tries the masks from the most specific to the least. The low bytes of the stand-alone forms look
// like parallel operations, so the parallel decoding must come last.
found decode_other(uint32_t opc) {
    uint32_t d3 = acc(bit(opc, 3));
    if ((opc & 0xFFC1C0) == 0x0140C0) return {.op = long_imm_ops[opc & 7], .c = d3};
    if ((opc & 0xFFC0C0) == 0x014080) return {.op = short_imm_ops[opc & 7], .c = d3};
    // Bit 8 is what separates these from the long immediates above, which need it clear.
    if ((opc & 0xFFC1C0) == 0x0141C0)
        return {.op = imm_mul_ops[opc & 3],
                .a = qq_regs[(opc >> 4) & 3],
                .c = d3,
                .plus = !bit(opc, 2)};
    // This must precede the power-of-two test, whose wider mask also matches 0x0124C0. Bits 3..0
    // select the pair, so the destination moves to bit 5 and the sign to bit 4: 0x012794 is mpysu
    // of x0 and y1 into a, with plus 0.
    if (bit(opc, 7) && (opc & 0xFFFC00) == 0x012400) {
        const reg_pair &p = su_uu_pairs[opc & 15];
        return {.op = su_uu_ops[(opc >> 8) & 3][bit(opc, 6)],
                .h = p.s1,
                .a = p.s2,
                .c = acc(bit(opc, 5)),
                .plus = !bit(opc, 4)};
    }
    if (bit(opc, 7) && (opc & 0xFF00C0) == 0x0100C0)
        return {.op = pow2_mul_ops[opc & 3],
                .a = qqq_pairs[(opc >> 4) & 7].s2,
                .c = d3,
                .plus = !bit(opc, 2)};
    // The bits above the low byte are not looked at. Low byte 0xD6 has QQQ = 5, d = 0, bit 2 set
    // and kind 2: a mac of y0 and x0 into a, with plus 0.
    if (bit(opc, 7)) {
        const reg_pair &p = qqq_pairs[(opc >> 4) & 7];
        return {
            .op = parallel_mul_ops[opc & 3], .h = p.s1, .a = p.s2, .c = d3, .plus = !bit(opc, 2)};
    }
    // These two words have no data ALU operation. Left to the parallel table, word 1 would become
    // a tfr from b to a.
    if (opc == 0 || opc == 1) return {};
    // Words 8 to 11 are also taken out before the parallel table, where 10 would read as addr and
    // 11 as tst. Here bit 0, not bit 3, selects the accumulator.
    if ((opc & 0xFFFFFE) == 8) return {.op = alu_inc, .c = acc(bit(opc, 0))};
    if ((opc & 0xFFFFFE) == 10) return {.op = alu_dec, .c = acc(bit(opc, 0))};
    return decode_parallel(opc);
}

// True for a whole accumulator only. a1, b1 and the data registers fail, and are shaped as sources
// that fill just the middle word.
inline bool is_acc(uint32_t r) {
    return r == A || r == B;
}

// Gives h, a and c their roles and sets the source shaping.
void assign_roles(const found &f, alu_decoded &out) {
    // Expects `out` zeroed by the caller: each case sets only the fields its operation uses, and a
    // register field left at zero means nothing is read or written.
    out.op = f.op;
    out.plus = f.plus;
    switch (f.op) {
    case alu_adc:
    case alu_sbc:
        out.s1 = f.h, out.d_in = f.c, out.d_out = f.c;
        out.sign_ext = 1;
        break;
    case alu_add:
    case alu_sub:
        out.s1 = f.h, out.d_in = f.c, out.d_out = f.c;
        // X and Y supply a low word, so only the extension is made from the sign. A single
        // register lands in the middle word and needs its low word cleared too: 0x800000 in x0
        // acts as FF:800000:000000. An accumulator brings all three words and is left as it is.
        if (f.h == alu_reg_x || f.h == alu_reg_y) {
            out.sign_ext = 1;
        } else if (!is_acc(f.h)) {
            out.clear_low = 1, out.sign_ext = 1;
        }
        break;
    case alu_addl:
    case alu_addr:
    case alu_and:
    case alu_eor:
    case alu_or:
    case alu_max:
    case alu_maxm:
    case alu_lsl_reg:
    case alu_lsr_reg:
    case alu_merge:
    case alu_normf:
    case alu_subl:
    case alu_subr:
        out.s1 = f.h, out.d_in = f.c, out.d_out = f.c;
        break;
    case alu_mpy_pow2:
    case alu_mpyr_pow2:
    case alu_mpyi:
    case alu_mpyri:
        // s1 stays empty because operand loading puts the immediate field in the middle source
        // word, which a register read for s1 would overwrite. d_in stays empty as the product
        // replaces the destination.
        out.s2 = f.a, out.d_out = f.c;
        break;
    case alu_mpy:
    case alu_mpyr:
    case alu_mpysu:
    case alu_mpyuu:
        out.s1 = f.h, out.s2 = f.a, out.d_out = f.c;
        break;
    case alu_mac:
    case alu_macr:
    case alu_macsu:
    case alu_macuu:
    case alu_dmacss:
    case alu_dmacsu:
    case alu_dmacuu:
    case alu_insert:
        // For insert, s1 is the control word and s2 the data; loading puts them in the middle and
        // low source words, where its handler looks for them.
        out.s1 = f.h, out.s2 = f.a, out.d_in = f.c, out.d_out = f.c;
        break;
    case alu_mac_pow2:
    case alu_macr_pow2:
    case alu_maci:
    case alu_macri:
    case alu_insert_imm:
        out.s2 = f.a, out.d_in = f.c, out.d_out = f.c;
        break;
    case alu_extract:
    case alu_extractu:
    case alu_asl_reg:
    case alu_asr_reg:
        // Here d_in is the accumulator operated on, not the destination's old value, and the two
        // may differ.
        out.s1 = f.h, out.d_in = f.a, out.d_out = f.c;
        break;
    case alu_extract_imm:
    case alu_extractu_imm:
    case alu_asl_imm:
    case alu_asr_imm:
        out.d_in = f.a, out.d_out = f.c;
        break;
    case alu_clb:
        // The clb handler takes its operand from the destination fields of the context, so the
        // source goes to d_in.
        out.d_in = f.h, out.d_out = f.c;
        out.clear_low = 1, out.sign_ext = 1;
        break;
    case alu_cmp:
    case alu_cmpm:
    case alu_tfr:
        out.s1 = f.h;
        // tfr does not need the old destination and so leaves d_in empty; the compares write no
        // register and so leave d_out empty.
        if (f.op == alu_tfr)
            out.d_out = f.c;
        else
            out.d_in = f.c;
        if (!is_acc(f.h)) out.clear_low = 1, out.sign_ext = 1;
        break;
    case alu_cmp_imm6:
        // The short immediate counts as unsigned, so its extension is cleared; the long one below
        // is sign-extended.
        out.d_in = f.c, out.clear_low = 1, out.clear_ext = 1;
        break;
    case alu_cmp_imm16:
        out.d_in = f.c, out.clear_low = 1, out.sign_ext = 1;
        break;
    case alu_cmpu:
        out.s1 = f.h, out.d_in = f.c;
        // The extension is dropped even when the source is a whole accumulator.
        out.clear_ext = 1;
        if (!is_acc(f.h)) out.clear_low = 1;
        break;
    case alu_div:
        out.s1 = f.h, out.d_in = f.c, out.d_out = f.c;
        out.clear_low = 1, out.sign_ext = 1;
        break;
    case alu_add_imm6:
    case alu_sub_imm6:
        out.d_in = f.c, out.d_out = f.c;
        out.clear_low = 1, out.clear_ext = 1;
        break;
    case alu_add_imm16:
    case alu_sub_imm16:
        out.d_in = f.c, out.d_out = f.c;
        out.clear_low = 1, out.sign_ext = 1;
        break;
    case alu_tst:
        out.d_in = f.c;
        break;
    case alu_vsl:
        out.s1 = f.h;
        break;
    case alu_clr:
        // With no register to read, core_alu_execute_decoded can take its short path for clr,
        // which requires d_in, s1 and s2 to be empty.
        out.d_out = f.c;
        break;
    case alu_none:
    case alu_illegal:
    case alu_move:
        // An illegal mixed-sign word can arrive with plus set, as 0x0124C0 does, so it is reset
        // here.
        out.plus = 0;
        break;
    default:
        // One-operand operations, immediate logic and shifts, and norm: the accumulator or its
        // middle word is updated in place.
        out.d_in = f.c, out.d_out = f.c;
        break;
    }
}

} // namespace

namespace {

void decode_uncached(uint32_t opc, alu_decoded &out);

// Decoded operations kept by instruction word (a decode depends on the
// word alone).
struct alu_memo {
    uint32_t key; // word + 1 (0: empty)
    alu_decoded dec;
};
// Static storage starts zeroed, so every slot begins empty. A word has exactly one slot, and
// another word with the same index replaces it.
alu_memo alu_memos[512];

} // namespace

void core_alu_decode(uint32_t opcode, alu_decoded &out) {
    // Bits above 23 are dropped first, so they affect neither the slot nor the key.
    uint32_t opc = opcode & 0xFFFFFF;
    // Folds the 24 bits into a 9-bit index. For 0x0140C5 the parts are 0xC5, 0xA0 and 0, giving
    // slot 0x65.
    alu_memo &m = alu_memos[(opc ^ (opc >> 9) ^ (opc >> 18)) & 511];
    // Adding 1 keeps word 0 distinct from an empty slot; a 24-bit word cannot overflow the key.
    if (m.key != opc + 1) {
        decode_uncached(opc, m.dec);
        m.key = opc + 1;
    }
    out = m.dec;
}

namespace {

void decode_uncached(uint32_t opc, alu_decoded &out) {
    out = {};
    // Conditional transfers decode as the parallel tfr with their JJJ and d:
    // every word of their classes (bits 8-10 and 0-2 of the data-ALU form
    // and bit 11 of the form with both transfers are free).
    if ((opc & 0xFF0880) == 0x020000 || (opc & 0xFF0080) == 0x030000) opc = (opc & 0x0300F8) | 1;

    found f = (opc & 0xFFF800) == 0x0C1800 ? decode_fields_group(opc) : decode_other(opc);

    // These forms replace whatever was found above, since their low bytes also match the parallel
    // patterns: 0x01D815 would otherwise stay a maxm.
    if ((opc & 0xFFC0C0) == 0x018040) {
        f = {.op = alu_div, .h = qq_regs[(opc >> 4) & 3], .c = acc(bit(opc, 3))};
    } else if ((opc & 0xFEC0EF) == 0x0AC0C0) {
        // The mask leaves bits 16 and 4 free; the first selects the accumulator and the second
        // travels in plus.
        f = {.op = alu_vsl, .h = acc(bit(opc, 16)), .plus = bit(opc, 4)};
    } else if ((opc & 0xFFF8F7) == 0x01D815) {
        // The shift direction is not decoded here; it reaches the operand loading through the
        // entry flags.
        f = {.op = alu_norm, .c = acc(bit(opc, 3))};
    }
    assign_roles(f, out);
}

} // namespace
