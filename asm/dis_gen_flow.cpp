// Disassembler generators of the program-flow instructions: bit test and
// manipulation, jumps, branches, lra, loops, tcc, the operand-less and
// condition-only instructions and the cache-control instructions.
#include "asm/dis_gen.h"

namespace {

bool is_stem(uint32_t mnem)
{
    return mnem == tk_j || mnem == tk_js || mnem == tk_b || mnem == tk_bs || mnem == tk_t ||
           mnem == tk_brk || mnem == tk_debug || mnem == tk_trap;
}

// Mnemonic, the condition of a stem, and the blank before the operands.
void put_mnemonic(dis_build *b, uint32_t mnem, uint32_t cond)
{
    dis_put(b, mnem);
    if (is_stem(mnem))
        dis_put(b, tk_cond + cond);
    dis_put(b, tk_blank);
}

// Sign-extends the low n bits.
int32_t sext(uint32_t v, int n)
{
    uint32_t m = 1u << (n - 1);
    return static_cast<int32_t>((v ^ m) - m);
}

} // namespace

// Bit instructions: #n (bits 0-4; 0-23 are the bits of a 24-bit word),
// then a register, an address field, a short or an I/O short address
// (space bit 6); the jump forms add the target word.
void dis_gen_bit(uint32_t w, const dis_class_row &row, dis_build *b)
{
    uint32_t bitno = bits(w, 0, 5);
    uint32_t ybit = bits(w, 6, 1), field = bits(w, 8, 6);
    dis_put(b, row.mnem);
    dis_put(b, tk_blank);
    dis_put(b, tk_imm);
    if (bitno > 23)
        dis_put(b, tk_undef);
    else
        dis_put_short(b, 0, bitno);
    dis_put(b, tk_comma);
    switch (row.form) {
    case bt_reg:
        dis_put(b, tk_reg6 + field);
        break;
    case bt_ea:
        dis_put_ea(b, field, space_tok(ybit));
        if (field != 0x34)
            dis_set_slot(b, space_slot(ybit), space_flag(ybit), sm_field | field, 0);
        break;
    default: {
        uint32_t addr = field;
        if (row.form == bt_pp)
            addr += 0xffc0;
        else if (row.form == bt_qq)
            addr += 0xff80;
        dis_put(b, space_tok(ybit));
        dis_put(b, row.form == bt_aa ? tk_short : tk_io);
        dis_put_short(b, 1, addr);
        dis_set_slot(b, space_slot(ybit), space_flag(ybit), sm_addr, addr);
        break;
    }
    }
    uint32_t m = row.mnem;
    if (m == tk_jclr || m == tk_jset || m == tk_jsclr || m == tk_jsset) {
        dis_put(b, tk_comma);
        dis_put(b, tk_word);
        dis_set_slot(b, slot_p, 0x1, sm_word, 0);
    }
}

// Jumps: a twelve-bit short address (condition bits 12-15) or an address
// field without memory space (condition bits 0-3).
void dis_gen_jump(uint32_t w, const dis_class_row &row, dis_build *b)
{
    if (row.form == jf_short) {
        put_mnemonic(b, row.mnem, bits(w, 12, 4));
        dis_put(b, tk_short);
        dis_put_short(b, 0, bits(w, 0, 12));
        dis_set_slot(b, slot_p, 0x1, sm_addr, bits(w, 0, 12));
    } else {
        uint32_t field = bits(w, 8, 6);
        put_mnemonic(b, row.mnem, bits(w, 0, 4));
        dis_put_ea(b, field, tk_none);
        dis_set_slot(b, slot_p, 0x1, sm_field | field, 0);
    }
}

// Branches: by register r(bits 8-10), by the following word, or by a nine-bit
// displacement (bits 6-9 high, 0-4 low; condition bits 12-15).
void dis_gen_branch(uint32_t w, const dis_class_row &row, dis_build *b)
{
    switch (row.form) {
    case br_reg:
        put_mnemonic(b, row.mnem, bits(w, 0, 4));
        dis_put(b, tk_reg6 + reg6_r0 + bits(w, 8, 3));
        dis_set_slot(b, slot_p, 0x1, sm_rel_reg | bits(w, 8, 3), 0);
        break;
    case br_long:
        put_mnemonic(b, row.mnem, bits(w, 0, 4));
        dis_put(b, tk_rel_word);
        dis_set_slot(b, slot_p, 0x1, sm_rel_word, 0);
        break;
    default: {
        int32_t d = sext((bits(w, 6, 4) << 5) | bits(w, 0, 5), 9);
        put_mnemonic(b, row.mnem, bits(w, 12, 4));
        dis_put_rel_short(b, 0, d);
        dis_set_slot(b, slot_p, 0x1, sm_rel_short, static_cast<uint32_t>(d));
        break;
    }
    }
}

// lra: r(bits 8-10) or the following word as a displacement; the
// destination code of bits 0-4, codes 0-3 taken as 4-7.
void dis_gen_lra(uint32_t w, const dis_class_row &row, dis_build *b)
{
    put_mnemonic(b, tk_lra, 0);
    if (row.form == br_reg)
        dis_put(b, tk_reg6 + reg6_r0 + bits(w, 8, 3));
    else
        dis_put(b, tk_rel_word);
    dis_put(b, tk_comma);
    uint32_t code = bits(w, 0, 5);
    dis_put(b, tk_reg6 + (code < 4 ? code + 4 : code));
}

// do and rep: a register, an address field or a short address (space bit 6),
// or a twelve-bit immediate (bits 0-3 high, 8-15 low); do adds the loop end.
void dis_gen_loop(uint32_t w, const dis_class_row &row, dis_build *b)
{
    uint32_t ybit = bits(w, 6, 1), field = bits(w, 8, 6);
    put_mnemonic(b, row.mnem, 0);
    switch (row.form) {
    case lp_reg:
        dis_put(b, tk_reg6 + field);
        break;
    case lp_ea:
        dis_put_ea(b, field, space_tok(ybit));
        if (field != 0x34)
            dis_set_slot(b, space_slot(ybit), space_flag(ybit), sm_field | field, 0);
        break;
    case lp_imm:
        dis_put(b, tk_imm_short);
        dis_put_short(b, 0, (bits(w, 0, 4) << 8) | bits(w, 8, 8));
        break;
    case lp_short:
        dis_put(b, space_tok(ybit));
        dis_put(b, tk_short);
        dis_put_short(b, 0, field);
        dis_set_slot(b, space_slot(ybit), space_flag(ybit), sm_addr, field);
        break;
    default:
        dis_put(b, tk_forever);
        break;
    }
    if (row.mnem == tk_do) {
        dis_put(b, tk_comma);
        dis_put(b, tk_word_plus1);
        dis_set_slot(b, slot_p, 0x1, sm_word_plus1, 0);
    }
}

void dis_gen_plain(uint32_t, const dis_class_row &row, dis_build *b) { dis_put(b, row.mnem); }

// debugcc, trapcc, brkcc: a stem and the condition of bits 0-3.
void dis_gen_cond(uint32_t w, const dis_class_row &row, dis_build *b)
{
    dis_put(b, row.mnem);
    dis_put(b, tk_cond + bits(w, 0, 4));
}

// plock, punlock: an address field that names the address itself.
void dis_gen_plock(uint32_t w, const dis_class_row &row, dis_build *b)
{
    uint32_t field = bits(w, 8, 6);
    put_mnemonic(b, row.mnem, 0);
    dis_put_ea(b, field, tk_none);
    dis_set_slot(b, slot_p, 0x1, sm_field | field, 0);
}

// plockr, punlockr: the following word as a pc-relative displacement.
void dis_gen_plockr(uint32_t, const dis_class_row &row, dis_build *b)
{
    put_mnemonic(b, row.mnem, 0);
    dis_put(b, tk_rel_word);
    dis_set_slot(b, slot_p, 0x1, sm_rel_word, 0);
}

// tcc: condition bits 12-15; the data-ALU pair (source bits 4-6: 0 the other
// accumulator, 4-7 x0, y0, x1, y1; destination bit 3) and/or the
// address-register pair (source bits 8-10, destination bits 0-2).
void dis_gen_tcc(uint32_t w, const dis_class_row &row, dis_build *b)
{
    put_mnemonic(b, tk_t, bits(w, 12, 4));
    if (row.form != tc_reg) {
        uint32_t src = bits(w, 4, 3), d = bits(w, 3, 1);
        static constexpr uint8_t pair_src[8] = {0, 0, 0, 0, 4, 6, 5, 7};
        if (src == 0)
            dis_put(b, acc_tok(!d));
        else if (src < 4)
            dis_put(b, tk_undef);
        else
            dis_put(b, tk_reg6 + pair_src[src]);
        dis_put(b, tk_comma);
        dis_put(b, acc_tok(d));
        if (row.form == tc_alu)
            return;
        dis_put(b, tk_blank);
    }
    dis_put(b, tk_reg6 + reg6_r0 + bits(w, 8, 3));
    dis_put(b, tk_comma);
    dis_put(b, tk_reg6 + reg6_r0 + bits(w, 0, 3));
}
