// The decoder's driver and the two field rules shared by many classes: the
// address field (MMMRRR) and the data-ALU byte of the parallel moves.
//
// The data-ALU byte, bit 7 clear:          bit 7 set (multiply):
//     7   6 5 4   3   2 1 0                    7   6 5 4   3   2   1 0
//     0     J     d     k                      1    QQQ    d   -   op
// J selects the source group, k the operation, d the destination accumulator.
#include "core/insn_decode.h"

#include <cstddef>
#include <cstring>
#include <type_traits>


#include "core/insn_check.h"
#include "core/insn_fields.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"

namespace {

// Kinds by J (rows; J 4-7 share the last row) and k.
// clang-format off
constexpr insn_kind alu_kinds[5][8] = {
    {insn_none, insn_tfr, insn_addr, insn_tst, insn_none, insn_cmp, insn_subr, insn_cmpm},
    {insn_add,  insn_rnd, insn_addl, insn_clr, insn_sub,  insn_max, insn_subl, insn_not},
    {insn_add,  insn_adc, insn_asr,  insn_lsr, insn_sub,  insn_sbc, insn_abs,  insn_ror},
    {insn_add,  insn_adc, insn_asl,  insn_lsl, insn_sub,  insn_sbc, insn_neg,  insn_rol},
    {insn_add,  insn_tfr, insn_or,   insn_eor, insn_sub,  insn_cmp, insn_and,  insn_cmpm},
};
// clang-format on

// The source of a non-multiply operation, or reg_none.
int32_t alu_source(uint32_t j, uint32_t d, uint32_t k) {
    int32_t other = d ? reg_a : reg_b;
    switch (j) {
    case 0:
        return (k == 1 || k == 2 || k == 5 || k == 6 || k == 7) ? other : reg_none;
    case 1:
        return (k == 0 || k == 2 || k == 4 || k == 5 || k == 6) ? other : reg_none;
    case 2:
        return (k == 0 || k == 1 || k == 4 || k == 5) ? reg_x : reg_none;
    case 3:
        return (k == 0 || k == 1 || k == 4 || k == 5) ? reg_y : reg_none;
    default: {
        constexpr int32_t sources[4] = {reg_x0, reg_y0, reg_x1, reg_y1};
        return sources[j - 4];
    }
    }
}

} // namespace

int32_t insn_take_ext(decoded_insn &d) {
    d.flags |= insn_flag_two_word;
    return d.ext_word;
}

insn_operand opnd_ea(decoded_insn &d, uint32_t field, int32_t space) {
    uint32_t mmm = (field >> 3) & 7, rrr = field & 7;
    insn_operand o{.space = space};
    if (mmm == 6) {
        o.value = insn_take_ext(d);
        if (rrr == 0)
            o.mode = opm_absolute;
        else if (rrr == 4) {
            o.mode = opm_immediate;
            o.space = ops_none;
        }
        return o;
    }
    o.mode = int32_t(mmm) + 1;
    o.reg = insn_rn(rrr);
    return o;
}

insn_operand opnd_ea_short(uint32_t field, int32_t space) {
    uint32_t mm = (field >> 3) & 3;
    insn_operand o{.space = space};
    o.mode = mm == 0 ? opm_indirect : int32_t(mm) + 1;
    o.reg = insn_rn(field & 7);
    return o;
}

void insn_put_transfer(decoded_insn &d, int first, const insn_operand &mem, const insn_operand &reg,
                       uint32_t to_reg) {
    d.move_operand[first] = to_reg ? mem : reg;
    d.move_operand[first + 1] = to_reg ? reg : mem;
}

void insn_put_move(decoded_insn &d, int first, const insn_operand &src, const insn_operand &dst) {
    d.move_operand[first] = src;
    d.move_operand[first + 1] = dst;
}

void core_decode_alu_field(uint32_t op, decoded_insn &d) {
    uint32_t alu = op & 0xff;
    if (alu == 0) return;
    d.flags |= insn_flag_alu;
    // $15 is maxm a,b: like max it always compares a with b and writes b.
    if (alu == 0x15) alu = 0x1d;
    uint32_t dbit = op_bit(alu, 3);
    int32_t dest = insn_acc(dbit);
    if (alu & 0x80) {
        insn_reg_pair pair = insn_mpy_pairs[op_bits(alu, 6, 4)];
        d.alu_operand[0] = opnd_reg(pair.first);
        d.alu_operand[1] = opnd_reg(pair.second);
        d.alu_operand[2] = opnd_reg(dest);
        d.sign = op_bit(alu, 2) ? -1 : 1;
        d.kind = insn_mpy_kinds[alu & 3];
        return;
    }
    uint32_t j = op_bits(alu, 6, 4), k = alu & 7;
    d.kind = alu_kinds[j < 4 ? j : 4][k];
    int32_t src = alu_source(j, dbit, k);
    if (src == reg_none) {
        d.alu_operand[0] = opnd_reg(dest);
    } else {
        d.alu_operand[0] = opnd_reg(src);
        d.alu_operand[1] = opnd_reg(dest);
    }
}

void core_decoded_insn_clear(decoded_insn &d) {
    d.kind = insn_none;
    d.form = 0;
    for (insn_operand &o : d.alu_operand)
        o = {};
    for (insn_operand &o : d.move_operand)
        o = {};
    d.cond = cc_always;
    d.flags = 0;
    d.sign = 0;
}

namespace {

// Decoded words kept by instruction word: a decode depends on the word, on
// the following word when the instruction takes it, and on omr PCD only.
struct decode_memo {
    uint32_t key; // word | pcd << 24, plus 1 (0: empty)
    uint32_t derivative;
    int32_t ext_word;
    int32_t result;
    int32_t pcd_flag;
    decoded_insn d;
};
constexpr int decode_memo_bits = 10;
decode_memo decode_memos[1 << decode_memo_bits];

decode_memo &memo_slot(uint32_t op) {
    uint32_t h = (op ^ (op >> decode_memo_bits) ^ (op >> 20)) & ((1u << decode_memo_bits) - 1);
    return decode_memos[h];
}

int decode_uncached(decoded_insn &d, uint32_t omr, uint32_t derivative, uint32_t *illegal_flags);

} // namespace

int core_decode_insn_on(decoded_insn &d, uint32_t sr, uint32_t omr, uint32_t derivative,
                        uint32_t *illegal_flags) {
    (void)sr; // no class reads it; the check needs only omr
    uint32_t op = uint32_t(d.opcode) & 0xffffff;
    uint32_t key = (op | ((omr & omr_pcd) ? 0x1000000u : 0)) + 1;
    decode_memo &m = memo_slot(op);
    if (m.key == key && m.derivative == derivative &&
        (!(m.d.flags & insn_flag_two_word) || m.ext_word == d.ext_word)) {
        // The decoded fields only: the two words, last in the record, stay
        // as the caller has just stored them (reading them back as one wide
        // word to restore them would wait for those two stores).
        static_assert(std::is_trivially_copyable_v<decoded_insn>);
        static_assert(offsetof(decoded_insn, ext_word) + sizeof(int32_t) == sizeof(decoded_insn));
        memcpy(&d, &m.d, offsetof(decoded_insn, opcode));
        if (m.pcd_flag && illegal_flags) *illegal_flags |= illegal_pc_relative_pcd;
        return m.result;
    }
    uint32_t flags = 0;
    int result = decode_uncached(d, omr, derivative, &flags);
    if (illegal_flags) *illegal_flags |= flags;
    m.key = key;
    m.derivative = derivative;
    m.ext_word = d.ext_word;
    m.result = result;
    m.pcd_flag = flags != 0;
    m.d = d;
    return result;
}

namespace {

int decode_uncached(decoded_insn &d, uint32_t omr, uint32_t derivative, uint32_t *illegal_flags) {
    uint32_t op = uint32_t(d.opcode) & 0xffffff;
    insn_class c = core_insn_class(op);
    core_decoded_insn_clear(d);
    insn_check check = core_insn_check(op, derivative, omr, 0);
    if (check != insn_check_legal && check != insn_check_pcd) {
        d.kind = insn_nop;
        return 0;
    }
    if (check == insn_check_pcd && illegal_flags) *illegal_flags |= illegal_pc_relative_pcd;

    const insn_decoder_row &row = core_insn_decoders[c];
    d.kind = row.kind;
    row.extract(op, d);
    if ((d.flags & insn_flag_alu) || d.kind == insn_none) d.flags |= insn_flag_parallel;
    return check == insn_check_legal ? 1 : 0;
}

} // namespace

int core_decode_insn(decoded_insn &d, uint32_t sr, uint32_t omr, uint32_t *illegal_flags) {
    uint32_t derivative = cur_dev_type ? cur_dev_type->deriv_bit : 0;
    return core_decode_insn_on(d, sr, omr, derivative, illegal_flags);
}
