// Disassembler generators of the data-ALU instructions: the operation byte
// of the parallel family, and the stand-alone arithmetic, shift, bit-field,
// multiply and immediate forms.
//
// Operation byte of the parallel family:
//   7   6-4  3  2-0
//   0    J   d  op     J: source group, d: destination a/b
//   1   QQQ  d  k op   multiply: QQQ source pair, k negates, op mpy/mpyr/mac/macr
#include "asm/dis_gen.h"

namespace {

// Multiply source pairs by QQQQ (the first eight are the QQQ pairs),
// as six-bit register codes: x0 4, x1 5, y0 6, y1 7.
struct mul_pair {
    uint8_t s1, s2;
};
constexpr mul_pair mul_pairs[16] = {
    {.s1 = 4, .s2 = 4}, {.s1 = 6, .s2 = 6}, {.s1 = 5, .s2 = 4}, {.s1 = 7, .s2 = 6},
    {.s1 = 4, .s2 = 7}, {.s1 = 6, .s2 = 4}, {.s1 = 5, .s2 = 6}, {.s1 = 7, .s2 = 5},
    {.s1 = 5, .s2 = 5}, {.s1 = 7, .s2 = 7}, {.s1 = 4, .s2 = 5}, {.s1 = 6, .s2 = 7},
    {.s1 = 7, .s2 = 4}, {.s1 = 4, .s2 = 6}, {.s1 = 6, .s2 = 5}, {.s1 = 5, .s2 = 7},
};

constexpr uint16_t mul_mnems[4] = {tk_mpy, tk_mpyr, tk_mac, tk_macr};

// Shift and bit-field source (sss), insert source (qqq): six-bit codes, 0 none.
constexpr uint8_t shift_src[8] = {0, 0, 12, 13, 4, 6, 5, 7};
constexpr uint8_t insert_src[8] = {0, 0, 8, 9, 4, 6, 5, 7};
// Two-bit sources: div and the mpyi group; mpy/mac with an immediate.
constexpr uint8_t src_x0y0x1y1[4] = {4, 6, 5, 7};
constexpr uint8_t src_y1x0y0x1[4] = {7, 4, 6, 5};

// The operation and its operand shape, for bit 7 clear: [J][op].
enum alu_shape : uint8_t { as_undef, as_pair, as_dest, as_src, as_maxm };
struct alu_row {
    uint16_t mnem;
    uint8_t shape;
};
constexpr alu_row alu_rows[4][8] = {
    {{tk_none, as_undef}, {tk_tfr, as_pair}, {tk_addr, as_pair}, {tk_tst, as_dest},
     {tk_none, as_undef}, {tk_cmp, as_pair}, {tk_subr, as_pair}, {tk_cmpm, as_pair}},
    {{tk_add, as_pair}, {tk_rnd, as_dest}, {tk_addl, as_pair}, {tk_clr, as_dest},
     {tk_sub, as_pair}, {tk_max, as_maxm}, {tk_subl, as_pair}, {tk_not, as_dest}},
    {{tk_add, as_src}, {tk_adc, as_src}, {tk_asr, as_dest}, {tk_lsr, as_dest},
     {tk_sub, as_src}, {tk_sbc, as_src}, {tk_abs, as_dest}, {tk_ror, as_dest}},
    {{tk_add, as_src}, {tk_adc, as_src}, {tk_asl, as_dest}, {tk_lsl, as_dest},
     {tk_sub, as_src}, {tk_sbc, as_src}, {tk_neg, as_dest}, {tk_rol, as_dest}},
};
constexpr uint16_t alu_j4_mnems[8] = {tk_add, tk_tfr, tk_or, tk_eor, tk_sub, tk_cmp, tk_and, tk_cmpm};

void put_reg(dis_build *b, uint32_t code6)
{
    dis_put(b, code6 ? tk_reg6 + code6 : uint32_t{tk_undef});
}

void put_comma_acc(dis_build *b, uint32_t bit)
{
    dis_put(b, tk_comma);
    dis_put(b, acc_tok(bit));
}

} // namespace

void dis_put_alu(dis_build *b, uint32_t alu)
{
    if (alu == 0) {
        dis_put(b, tk_move);
        dis_put(b, tk_blank);
        return;
    }
    uint32_t d = bits(alu, 3, 1), op = bits(alu, 0, 3), j = bits(alu, 4, 3);
    if (alu & 0x80) {
        const mul_pair &p = mul_pairs[j];
        dis_put(b, mul_mnems[bits(alu, 0, 2)]);
        dis_put(b, tk_blank);
        if (bits(alu, 2, 1))
            dis_put(b, tk_minus);
        put_reg(b, p.s1);
        dis_put(b, tk_comma);
        put_reg(b, p.s2);
        put_comma_acc(b, d);
    } else if (j >= 4) {
        dis_put(b, alu_j4_mnems[op]);
        dis_put(b, tk_blank);
        put_reg(b, src_x0y0x1y1[j - 4]);
        put_comma_acc(b, d);
    } else {
        const alu_row &r = alu_rows[j][op];
        switch (r.shape) {
        case as_undef:
            dis_put(b, tk_undef);
            break;
        case as_pair:
            dis_put(b, r.mnem);
            dis_put(b, tk_blank);
            dis_put(b, acc_tok(!d));
            put_comma_acc(b, d);
            break;
        case as_dest:
            dis_put(b, r.mnem);
            dis_put(b, tk_blank);
            dis_put(b, acc_tok(d));
            break;
        case as_src:
            dis_put(b, r.mnem);
            dis_put(b, tk_blank);
            dis_put(b, j == 2 ? tk_x : tk_y);
            put_comma_acc(b, d);
            break;
        default:  // max a,b whatever the destination bit says
            dis_put(b, b->maxm ? tk_maxm : tk_max);
            dis_put(b, tk_blank);
            dis_put(b, acc_tok(0));
            put_comma_acc(b, 1);
            break;
        }
    }
    dis_put(b, tk_blank);
}

// ori, andi: #$xx (bits 8-15) and mr, ccr, omr, eom (bits 0-1).
void dis_gen_andi(uint32_t w, const dis_class_row &row, dis_build *b)
{
    dis_put(b, row.mnem);
    dis_put(b, tk_blank);
    dis_put(b, tk_imm);
    dis_put_short(b, 0, bits(w, 8, 8));
    dis_put(b, tk_comma);
    dis_put(b, tk_ctlreg + bits(w, 0, 2));
}

// inc, dec: the accumulator of bit 0.
void dis_gen_incdec(uint32_t w, const dis_class_row &row, dis_build *b)
{
    dis_put(b, row.mnem);
    dis_put(b, tk_blank);
    dis_put(b, acc_tok(bits(w, 0, 1)));
}

// div: source x0, y0, x1, y1 (bits 4-5), destination bit 3.
void dis_gen_div(uint32_t w, const dis_class_row &, dis_build *b)
{
    dis_put(b, tk_div);
    dis_put(b, tk_blank);
    put_reg(b, src_x0y0x1y1[bits(w, 4, 2)]);
    put_comma_acc(b, bits(w, 3, 1));
}

// cmpu: source bits 1-3 (0 the other accumulator, 4-7 x0, y0, x1, y1),
// destination bit 0.
void dis_gen_cmpu(uint32_t w, const dis_class_row &, dis_build *b)
{
    uint32_t src = bits(w, 1, 3), d = bits(w, 0, 1);
    dis_put(b, tk_cmpu);
    dis_put(b, tk_blank);
    if (src == 0)
        dis_put(b, acc_tok(!d));
    else
        put_reg(b, src < 4 ? 0 : src_x0y0x1y1[src - 4]);
    put_comma_acc(b, d);
}

// vsl S,i,l:ea: accumulator bit 16, "0" or "1" from bit 4.
void dis_gen_vsl(uint32_t w, const dis_class_row &, dis_build *b)
{
    uint32_t field = bits(w, 8, 6);
    dis_put(b, tk_vsl);
    dis_put(b, tk_blank);
    dis_put(b, acc_tok(bits(w, 16, 1)));
    dis_put(b, tk_comma);
    dis_put(b, bits(w, 4, 1) ? tk_one : tk_zero);
    dis_put(b, tk_comma);
    dis_put_ea(b, field, tk_lmem);
    if (field != 0x34)
        dis_set_slot(b, slot_x, 0x8, sm_field | field, 0);
}

// Multi-bit shifts: asl/asr #n,S,D and S1,S2,D; lsl/lsr #n,D and S,D.
void dis_gen_shift(uint32_t w, const dis_class_row &row, dis_build *b)
{
    switch (row.form) {
    case sh_imm6:
        dis_put(b, bits(w, 8, 1) ? tk_asl : tk_asr);
        dis_put(b, tk_blank);
        dis_put(b, tk_imm);
        dis_put_short(b, 0, bits(w, 1, 6));
        put_comma_acc(b, bits(w, 7, 1));
        break;
    case sh_reg3:
        dis_put(b, bits(w, 5, 1) ? tk_asr : tk_asl);
        dis_put(b, tk_blank);
        put_reg(b, shift_src[bits(w, 1, 3)]);
        put_comma_acc(b, bits(w, 4, 1));
        break;
    case sh_imm5:
        dis_put(b, bits(w, 6, 1) ? tk_lsr : tk_lsl);
        dis_put(b, tk_blank);
        dis_put(b, tk_imm);
        dis_put_short(b, 0, bits(w, 1, 5));
        break;
    default:  // sh_reg2
        dis_put(b, bits(w, 5, 1) ? tk_lsr : tk_lsl);
        dis_put(b, tk_blank);
        put_reg(b, shift_src[bits(w, 1, 3)]);
        break;
    }
    put_comma_acc(b, bits(w, 0, 1));
}

// extract, extractu, insert, merge, normf, clb.
void dis_gen_field(uint32_t w, const dis_class_row &row, dis_build *b)
{
    switch (row.form) {
    case fd_extract_imm:
    case fd_extract_reg:
        dis_put(b, bits(w, 7, 1) ? tk_extractu : tk_extract);
        dis_put(b, tk_blank);
        if (row.form == fd_extract_imm) {
            dis_put(b, tk_imm);
            dis_put(b, tk_word);
        } else {
            put_reg(b, shift_src[bits(w, 1, 3)]);
        }
        put_comma_acc(b, bits(w, 4, 1));
        break;
    case fd_insert_imm:
    case fd_insert_reg:
        dis_put(b, tk_insert);
        dis_put(b, tk_blank);
        if (row.form == fd_insert_imm) {
            dis_put(b, tk_imm);
            dis_put(b, tk_word);
        } else {
            put_reg(b, shift_src[bits(w, 1, 3)]);
        }
        dis_put(b, tk_comma);
        put_reg(b, insert_src[bits(w, 4, 3)]);
        break;
    case fd_merge:
        dis_put(b, bits(w, 7, 1) ? tk_merge : tk_normf);
        dis_put(b, tk_blank);
        put_reg(b, shift_src[bits(w, 1, 3)]);
        break;
    default:  // fd_clb
        dis_put(b, tk_clb);
        dis_put(b, tk_blank);
        dis_put(b, acc_tok(bits(w, 1, 1)));
        break;
    }
    put_comma_acc(b, bits(w, 0, 1));
}

// mpy, mpyr, mac, macr [-]S,#n,D: S from y1, x0, y0, x1 (bits 4-5), the
// shift n in bits 8-12 (1-23, the range the core accepts).
void dis_gen_mpy_imm(uint32_t w, const dis_class_row &, dis_build *b)
{
    uint32_t n = bits(w, 8, 5);
    dis_put(b, mul_mnems[bits(w, 0, 2)]);
    dis_put(b, tk_blank);
    if (bits(w, 2, 1))
        dis_put(b, tk_minus);
    put_reg(b, src_y1x0y0x1[bits(w, 4, 2)]);
    dis_put(b, tk_comma);
    dis_put(b, tk_imm);
    if (n < 1 || n > 23)
        dis_put(b, tk_undef);
    else
        dis_put_short(b, 0, n);
    put_comma_acc(b, bits(w, 3, 1));
}

// mpyi, mpyri, maci, macri [-]#>$w,S,D.
void dis_gen_mpyi(uint32_t w, const dis_class_row &, dis_build *b)
{
    dis_put(b, mul_mnems[bits(w, 0, 2)]);
    dis_put(b, tk_i);
    dis_put(b, tk_blank);
    if (bits(w, 2, 1))
        dis_put(b, tk_minus);
    dis_put(b, tk_imm_long);
    dis_put(b, tk_word);
    dis_put(b, tk_comma);
    put_reg(b, src_x0y0x1y1[bits(w, 4, 2)]);
    put_comma_acc(b, bits(w, 3, 1));
}

// dmac, mac, mpy with signedness: dmac when bit 9 is clear, else mpy (bit 8)
// or mac; ss/su/uu from bit 6 and bits 8-9; [-]S1,S2,D by QQQQ (bits 0-3),
// sign bit 4, destination bit 5.
void dis_gen_dmac(uint32_t w, const dis_class_row &, dis_build *b)
{
    static constexpr uint16_t sign_toks[4] = {tk_ss, tk_ss, tk_su, tk_uu};
    uint32_t hi = bits(w, 8, 1) | bits(w, 9, 1);
    const mul_pair &p = mul_pairs[bits(w, 0, 4)];
    dis_put(b, !bits(w, 9, 1) ? tk_dmac : bits(w, 8, 1) ? tk_mpy : tk_mac);
    dis_put(b, sign_toks[bits(w, 6, 1) + 2 * hi]);
    dis_put(b, tk_blank);
    if (bits(w, 4, 1))
        dis_put(b, tk_minus);
    put_reg(b, p.s1);
    dis_put(b, tk_comma);
    put_reg(b, p.s2);
    put_comma_acc(b, bits(w, 5, 1));
}

// add, sub, cmp, and, or, eor with #<$xx (bits 8-13) or #>$w.
void dis_gen_alu_imm(uint32_t w, const dis_class_row &row, dis_build *b)
{
    static constexpr uint16_t kinds[8] = {tk_add, tk_none, tk_or, tk_eor,
                                          tk_sub, tk_cmp, tk_and, tk_none};
    uint32_t k = kinds[bits(w, 0, 3)];
    dis_put(b, k ? k : uint32_t{tk_undef});
    dis_put(b, tk_blank);
    if (row.form == ai_short) {
        dis_put(b, tk_imm_short);
        dis_put_short(b, 0, bits(w, 8, 6));
    } else {
        dis_put(b, tk_imm_long);
        dis_put(b, tk_word);
    }
    put_comma_acc(b, bits(w, 3, 1));
}
