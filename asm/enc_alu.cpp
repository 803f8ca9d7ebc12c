// Encoders of the data-ALU instructions: accumulator operations, the
// two-operand operations with their immediate forms, multiplies, the
// bit-field and normalisation instructions, div, cmpu, vsl and the shifts.
//
// Data-ALU byte (bits 0-7, with the parallel move in bits 8-23):
//   0 JJJ d ooo        J source group, d destination (1 = b), o operation
//   1 QQQ d k oo       multiply: QQQ source pair, k negates, oo mpy/mpyr/mac/macr
// Immediate forms (no parallel move):
//   0000 0001 01ii iiii 1000 dTTT     six-bit immediate
//   0000 0001 0100 0000 1100 dTTT     long immediate in the second word
#include <cstring>

#include "asm/asm.h"
#include "kernel/dexp.h"

namespace {

// Turns the operand text at sv_optr into instruction words for accumulator, arithmetic, multiply,
// bit-field and shift instructions. The encoders start from the template in w->word0, parse the
// operands left to right and stop at the first refusal; then they merge register codes into the
// template or, for several immediate and shift forms, replace it. Parsing advances the shared
// sv_optr, so the calls must keep the written order of the operands. A return of 2 marks words
// that leave bits 8-23 to a parallel move, and 1 marks other finished words. 0 stands for a
// refusal but also for some finished forms, such as the ALU immediates.
uint32_t acc_d(const asm_operand &op) {
    return static_cast<uint32_t>(asm_acc_bit(op.reg));
}

// Source select of the two-operand operations (bits 4-6).
uint32_t source_select(int reg, uint32_t tmpl) {
    switch (reg) {
    case ar_x:
        return 0x20;
    case ar_y:
        return 0x30;
    case ar_x0:
        return 0x40;
    case ar_y0:
        return 0x50;
    case ar_x1:
        return 0x60;
    case ar_y1:
        return 0x70;
    case ar_a:
    case ar_b:
        // An accumulator source is coded by the operation: operation codes 0 and 4 need JJJ = 1,
        // the others JJJ = 0. The template's low three bits must therefore be final before this is
        // called.
        return ((tmpl & 7) == 0 || (tmpl & 7) == 4) ? 0x10 : 0;
    default:
        dexp_error("Register selection failure");
        return 0;
    }
}

// Destination accumulator after the source: the other one after a or b.
int dest_type_after(int src) {
    // 14 admits b alone and 13 a alone, so an accumulator can't be paired with itself; 1 admits
    // either.
    return src == ar_a ? 14 : src == ar_b ? 13 : 1;
}

// QQQ of a multiplier pair (mpy, mac ... with registers).
uint32_t mulreg(int s1, int s2) {
    // The range test and the table index both rely on x0, y0, x1, y1 being consecutive register
    // numbers in that order.
    auto is_xy = [](int r) { return r >= ar_x0 && r <= ar_y1; };
    if (!is_xy(s1) || !is_xy(s2)) {
        dexp_error("mulreg failure");
        return 0;
    }
    // There is no code for squaring x1 or y1, while x0 by x0 and y0 by y0 have codes 0 and 1.
    if (s1 == s2 && (s1 == ar_x1 || s1 == ar_y1)) {
        dexp_error("Invalid register combination");
        return 0;
    }
    // Index: x0 0, y0 1, x1 2, y1 3.
    static constexpr uint8_t pair[4][4] = {
        {0, 5, 2, 4}, // x0 with x0 y0 x1 y1
        {5, 1, 6, 3}, // y0
        {2, 6, 0, 7}, // x1 (x1,x1 refused above)
        {4, 3, 7, 0}, // y1 (y1,y1 refused above)
    };
    // The table is symmetric, so the order of the factors doesn't matter: x0,y1 and y1,x0 both
    // give 4.
    return pair[s1 - ar_x0][s2 - ar_x0];
}

// QQQQ of the signedness multiplies.
uint32_t su_uu_pair(int s1, int s2) {
    // Index: x0 0, y0 1, x1 2, y1 3.
    static constexpr uint8_t pair[4][4] = {
        {0, 13, 10, 4}, // x0 with x0 y0 x1 y1
        {5, 1, 14, 11}, // y0
        {2, 6, 8, 15},  // x1
        {12, 3, 7, 9},  // y1
    };
    if (s1 < ar_x0 || s1 > ar_y1 || s2 < ar_x0 || s2 > ar_y1) {
        dexp_error("enc_su_uu_class encoding failure");
        return 0;
    }
    // Unlike mulreg, order counts here, because the two factors may differ in signedness: x0,y0
    // gives 13 but y0,x0 gives 5. All sixteen pairs have a code of their own, squares included.
    return pair[s1 - ar_x0][s2 - ar_x0];
}

// An optional leading sign of a multiply: 1 for "-".
uint32_t scan_sign() {
    if (!sv_optr) return 0;
    if (*sv_optr == '-') {
        sv_optr++;
        return 1;
    }
    // A plus sign is consumed too, so that the operand parser starts at the register or the "#".
    if (*sv_optr == '+') sv_optr++;
    return 0;
}

// The immediate forms of add, sub, cmp and eor.
int alu_immediate(asm_words *w, const asm_operand &imm, const asm_operand &dst) {
    uint32_t d = acc_d(dst);
    // The immediate sets bits 6-16 and leaves the operation in bits 0-2 alone; the destination
    // then goes into bit 3.
    asm_put_alu_immediate(w, &imm);
    w->word0 = asm_insert_field(w->word0, d, 3, 1);
    return 0;
}

} // namespace

void asm_put_alu_immediate(asm_words *w, const asm_operand *imm) {
    if (imm->mode == am_imm6) {
        // Example: eor #5,b arrives with word0 = 3. Adding 0x80, 5 at bit 14 (0x14000) and the
        // value at bit 8 (0x500) gives 0x014583, and the caller's destination bit makes it
        // 0x01458b.
        w->word0 |= 0x80;
        w->word0 = asm_insert_field(w->word0, 5, 14, 3);
        w->word0 = asm_insert_field(w->word0, static_cast<uint32_t>(imm->value), 8, 6);
    } else {
        // 0x503 at bit 6 is 0x0140c0, the fixed part of the long form; the value itself goes to
        // the second word.
        w->word0 = asm_insert_field(w->word0, 0x503, 6, 11);
        asm_take_ext_word(w, imm, 0);
    }
}

// Classes 1, 2, 3, 39, 40, 64.
int asm_enc_acc(int cls, asm_words *w) {
    asm_operand s{.space = sp_none}, d{.space = sp_none};
    switch (cls) {
    case 1:
        if (!asm_parse_operand(apf_comma, &s, 1, 0, 0, 0)) return 0;
        // The source isn't stored: it is the accumulator that the destination is not, so the
        // destination bit alone describes the pair.
        if (!asm_parse_operand(apf_dest, &d, s.reg == ar_a ? 14 : 13, 0, 0, 0)) return 0;
        if (d.reg == ar_b) w->word0 |= 8;
        return 2;
    case 2:
        if (!asm_parse_operand(apf_dest, &d, 1, 0, 0, 0)) return 0;
        // This class keeps its destination in bit 0, not in bit 3 like the others here, and takes
        // no parallel move.
        if (d.reg == ar_b) w->word0 |= 1;
        return 1;
    case 64:
        // The operands can only be a and then b, so there is nothing to add to the template.
        if (!asm_parse_operand(apf_comma, &s, 13, 0, 0, 0)) return 0;
        if (!asm_parse_operand(apf_dest, &d, 14, 0, 0, 0)) return 0;
        return 2;
    default:
        if (!asm_parse_operand(cls == 39 ? 0 : apf_dest, &d, cls == 40 ? 24 : 1, 0, 0, 0)) return 0;
        if (d.reg == ar_b) w->word0 |= 8;
        return 2;
    }
}

// Classes 4, 7, 32, 34, 35, 36.
int asm_enc_alu2(int cls, asm_words *w) {
    if (cls == 4 && sv_optr && *sv_optr == '#') return asm_encode_logic_imm(cls, w);
    // Operation code 7 within class 7 has no immediate form, so its immediate type stays 0 and a
    // "#" operand isn't requested from the parser.
    bool cmpm = cls == 7 && (w->word0 & 7) == 7;
    int reg_type = 0, imm_type = 0;
    switch (cls) {
    case 34:
        reg_type = 21, imm_type = 9;
        break;
    case 7:
        reg_type = 15, imm_type = cmpm ? 0 : 9;
        break;
    case 35:
        reg_type = 15;
        break;
    case 32:
        reg_type = 11, imm_type = 9;
        break;
    case 36:
        reg_type = 10;
        break;
    default:
        reg_type = 11;
        break;
    }
    asm_operand s{.space = sp_none}, d{.space = sp_none};
    if (!asm_parse_operand(apf_comma, &s, reg_type, 0, 0, imm_type)) return 0;
    bool imm = s.mode != am_reg;
    // The destination type depends on the source just parsed, so the source must come first.
    int dtype = 1;
    if (cls == 34 || cls == 7 || cls == 35) dtype = dest_type_after(s.reg);
    if (cls == 32) dtype = imm ? 1 : 24;
    if (cls == 4) dtype = 24;
    if (!asm_parse_operand(cls == 7 ? 0 : apf_dest, &d, dtype, 0, 0, 0)) return 0;
    if (imm) {
        // The class 32 template is laid out for the register form; the immediate form needs the
        // bare operation code 3 in the low bits.
        if (cls == 32) w->word0 = 3;
        return alu_immediate(w, s, d);
    }
    // Bit 6 of the template tells the two operations apart and is then replaced by the real low
    // bits, 2 or 6. This has to precede source_select, which reads those bits.
    if (cls == 4) w->word0 = (w->word0 & 0x40) ? 0x42 : 0x46;
    w->word0 |= source_select(s.reg, w->word0);
    w->word0 |= acc_d(d) << 3;
    return 2;
}

// Classes 21, 26, 42, 43 (mac, mpy, macr, mpyr) and 57, 58 (signedness forms).
int asm_enc_mul(int cls, asm_words *w) {
    // The sign has to be read to see whether "#" follows. The immediate encoder scans it again, so
    // the pointer goes back to the start; otherwise a "-" would be lost.
    char *start = sv_optr;
    uint32_t k = scan_sign();
    if (sv_optr && *sv_optr == '#') {
        sv_optr = start;
        return asm_enc_mul_imm(cls, w);
    }
    bool sign_forms = cls == 57 || cls == 58;
    asm_operand s1{.space = sp_none}, s2{.space = sp_none}, d{.space = sp_none};
    if (!asm_parse_operand(apf_comma, &s1, 11, 0, 0, 0)) return 0;
    // The second operand may be a shift count instead of a register, except in the signedness
    // forms.
    if (!asm_parse_operand(apf_comma, &s2, 11, 0, 0, sign_forms ? 0 : 5)) return 0;
    if (!asm_parse_operand(apf_dest, &d, 1, 0, 0, 0)) return 0;
    uint32_t db = acc_d(d);
    if (sign_forms) {
        // Example: -x0,y0,b adds 0x10 for the sign, 0x20 for b and 13 for the pair, 0x3d in all.
        w->word0 |= (k << 4) | (db << 5) | su_uu_pair(s1.reg, s2.reg);
        return 1;
    }
    if (s2.mode == am_reg) {
        // Example: -x0,y1,b adds 4 for the sign, 8 for b and 4 << 4 for the pair, 0x4c in all.
        w->word0 |= (k << 2) | (db << 3) | (mulreg(s1.reg, s2.reg) << 4);
        return 2;
    }
    if (s2.value == 0) {
        dexp_error("Invalid shift amount");
        return 0;
    }
    // The shift form is another opcode, so just the two operation bits of the template survive.
    // With operation 2, destination b and a count of 3 the word is 0x0103ca before the sign and
    // source bits.
    w->word0 = 0x0100c0 | (w->word0 & 3);
    w->word0 |= (k << 2) | (db << 3) | (asm_field_QQ(s1.reg) << 4);
    w->word0 = asm_insert_field(w->word0, static_cast<uint32_t>(s2.value), 8, 5);
    return 0;
}

// mpyi, mpyri, maci, macri and the multiplies written with "#".
int asm_enc_mul_imm(int cls, asm_words *w) {
    uint32_t k = scan_sign();
    asm_operand imm{.space = sp_none}, s{.space = sp_none}, d{.space = sp_none};
    if (!asm_parse_operand(apf_comma, &imm, 0, 0, 0, 1)) return 0;
    if (!asm_parse_operand(apf_comma, &s, 11, 0, 0, 0)) return 0;
    if (!asm_parse_operand(apf_dest, &d, 1, 0, 0, 0)) return 0;
    // Each operation is reached under two class numbers, its own immediate mnemonic and the plain
    // multiply written with "#". The whole word is replaced, so the template of either class is
    // irrelevant.
    switch (cls) {
    case 26:
    case 75:
        w->word0 = 0x0141c0;
        break;
    case 43:
    case 76:
        w->word0 = 0x0141c1;
        break;
    case 21:
    case 77:
        w->word0 = 0x0141c2;
        break;
    case 42:
    case 78:
        w->word0 = 0x0141c3;
        break;
    default:
        dexp_error("Invalid instruction class");
        return 0;
    }
    w->word0 |= (k << 2) | (acc_d(d) << 3) | (asm_field_qq(s.reg) << 4);
    asm_take_ext_word(w, &imm, 0);
    return 0;
}

// Classes 8 (div), 54 (insert), 56 (normf), 60 (clb), 61 (extract,
// extractu), 62 (merge), 63 (cmpu), 80 (vsl).
int asm_enc_field_op(int cls, asm_words *w) {
    asm_operand s1{.space = sp_none}, s2{.space = sp_none}, d{.space = sp_none};
    switch (cls) {
    case 8:
        if (!asm_parse_operand(apf_comma, &s1, 11, 0, 0, 0)) return 0;
        if (!asm_parse_operand(0, &d, 1, 0, 0, 0)) return 0;
        w->word0 |= ((asm_field_dxy(s1.reg) & 3) << 4) | (acc_d(d) << 3);
        return 1;
    case 63:
        if (!asm_parse_operand(apf_comma, &s1, 15, 0, 0, 0)) return 0;
        if (!asm_parse_operand(apf_dest, &d, 1, 0, 0, 0)) return 0;
        // cmpu has no code for comparing an accumulator with itself.
        if (s1.reg == d.reg) {
            dexp_error("Invalid register combination");
            return 0;
        }
        w->word0 |= (asm_field_ggg(s1.reg) << 1) | acc_d(d);
        return 1;
    case 60:
        if (!asm_parse_operand(apf_comma, &s1, 1, 0, 0, 0)) return 0;
        if (!asm_parse_operand(apf_dest, &d, 1, 0, 0, 0)) return 0;
        w->word0 |= (acc_d(s1) << 1) | acc_d(d);
        return 1;
    case 56:
    case 62:
        if (!asm_parse_operand(apf_comma, &s1, 26, 0, 0, 0)) return 0;
        if (!asm_parse_operand(apf_dest, &d, 1, 0, 0, 0)) return 0;
        w->word0 |= (asm_field_sss(s1.reg) << 1) | acc_d(d);
        // Both instructions share one operand layout and differ just in the result passed to the
        // dispatcher.
        return cls == 56 ? 0 : 1;
    case 54:
    case 61: {
        if (!asm_parse_operand(apf_comma, &s1, 26, 0, 0, 1)) return 0;
        if (!asm_parse_operand(apf_comma, &s2, cls == 54 ? 27 : 1, 0, 0, 0)) return 0;
        if (!asm_parse_operand(apf_dest, &d, 1, 0, 0, 0)) return 0;
        // insert takes its second operand from a wider register set with a code of several bits;
        // the extract forms take an accumulator, coded in one bit.
        uint32_t second = cls == 54 ? asm_field_qqq(s2.reg) : acc_d(s2);
        w->word0 |= (second << 4) | acc_d(d);
        if (s1.mode == am_reg) {
            // Bit 9 separates the two forms: set when the control operand is a register, clear
            // when it is an immediate in the second word.
            w->word0 |= 0x200 | (asm_field_sss(s1.reg) << 1);
        } else {
            w->word0 &= ~0x200u;
            asm_take_ext_word(w, &s1, 0);
        }
        return 1;
    }
    default: { // 80 vsl
        asm_operand i{.space = sp_none}, mem{};
        if (!asm_parse_operand(apf_comma, &s1, 1, 0, 0, 0)) return 0;
        if (!asm_parse_operand(apf_comma, &i, 0, 0, 0, 10)) return 0;
        if (!asm_parse_space(&mem, 3)) return 0;
        if (!asm_parse_operand(0, &mem, 20, 1, 8, 0)) return 0;
        uint32_t ea;
        // An address recognised as I/O is written as a full absolute address too, because this
        // word has no short address field. 0x30 is the absolute mode in MMMRRR.
        if (mem.mode == am_abs_long || mem.mode == am_io) {
            ea = 0x30;
            w->word1 = static_cast<uint32_t>(mem.value) & 0xffffff;
            w->count = 2;
        } else {
            ea = (asm_field_mmm(&mem, true) << 3) | asm_field_rrr(&mem);
        }
        // Accumulator in bit 16, address mode from bit 8 and the immediate's low bit in bit 4: b,
        // 1 and an absolute address add 0x013010 to the template.
        w->word0 |= (acc_d(s1) << 16) | (ea << 8) | ((static_cast<uint32_t>(i.value) & 1) << 4);
        return 1;
    }
    }
}

// Class 55: asl, asr, lsl, lsr.
int asm_enc_shift(int, asm_words *w) {
    // Direction and kind are read from the template first, since the forms with a count overwrite
    // the whole word.
    bool left = (w->word0 & 0x10) != 0;
    bool logical = (w->word0 & 1) != 0;
    asm_operand s1{.space = sp_none}, s2{.space = sp_none}, d{.space = sp_none};
    // Without a comma there is a single accumulator to shift in place; this is the one form here
    // that keeps the template and allows a parallel move.
    if (!sv_optr || !strchr(sv_optr, ',')) {
        if (!asm_parse_operand(apf_dest, &d, 24, 0, 0, 0)) return 0;
        if (d.reg == ar_b) w->word0 |= 8;
        return 2;
    }
    if (!logical) {
        if (!asm_parse_operand(apf_comma, &s1, 26, 0, 0, 8)) return 0;
        if (!asm_parse_operand(apf_comma, &s2, 1, 0, 0, 0)) return 0;
        if (!asm_parse_operand(apf_dest, &d, 1, 0, 0, 0)) return 0;
        // Example: asl #3,a,b is 0x0c1d00 with 3 << 1 for the count and 1 for b, giving 0x0c1d07.
        // The source sits in bit 4 of the register form but in bit 7 of the immediate one, above
        // the six-bit count.
        if (s1.mode == am_reg)
            w->word0 = (left ? 0x0c1e40 : 0x0c1e60) | (asm_field_sss(s1.reg) << 1) |
                       (acc_d(s2) << 4) | acc_d(d);
        else
            w->word0 = (left ? 0x0c1d00 : 0x0c1c00) |
                       ((static_cast<uint32_t>(s1.value) & 0x3f) << 1) | (acc_d(s2) << 7) |
                       acc_d(d);
        return 0;
    }
    // Logical shifts work in place, so they take no separate source. Their count has five bits:
    // lsr #4,b is 0x0c1ec0 + 8 + 1 = 0x0c1ec9.
    if (!asm_parse_operand(apf_comma, &s1, 26, 0, 0, 11)) return 0;
    if (!asm_parse_operand(apf_dest, &d, 24, 0, 0, 0)) return 0;
    if (s1.mode == am_reg)
        w->word0 = (left ? 0x0c1e10 : 0x0c1e30) | (asm_field_sss(s1.reg) << 1) | acc_d(d);
    else
        w->word0 = (left ? 0x0c1e80 : 0x0c1ec0) | ((static_cast<uint32_t>(s1.value) & 0x1f) << 1) |
                   acc_d(d);
    return 0;
}
