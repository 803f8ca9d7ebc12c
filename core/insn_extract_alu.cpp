// Extractors of the stand-alone data-ALU instructions (shifts, bit fields,
// immediate arithmetic, the multiplies with immediate or double-precision
// operands).  Every one marks the record as carrying a data-ALU operation;
// operands are sources first, destination last.
#include "core/insn_extractors.h"
#include "core/insn_fields.h"

// Turns the bit fields of one opcode word into a decoded_insn: register codes go through the
// tables of insn_fields.h, immediates come from the word or its extension word. This helper stores
// the operands for the extractors below, writing all three slots, so an omitted one is reset to a
// default operand. It ORs its flag in, which keeps flags already set. Extractors covering several
// instructions also choose d.kind; the others leave it as they found it.
static void alu_operands(decoded_insn &d, const insn_operand &a0, const insn_operand &a1,
                         const insn_operand &a2 = {}) {
    d.flags |= insn_flag_alu;
    d.alu_operand[0] = a0;
    d.alu_operand[1] = a1;
    d.alu_operand[2] = a2;
}

static insn_operand acc_at(uint32_t op, int bit) {
    return opnd_reg(insn_acc(op_bit(op, bit)));
}
// Codes 0 and 1 of this 3-bit field map to reg_none; nothing here rejects them.
static insn_operand shift_src(uint32_t op) {
    return opnd_reg(insn_shift_src[op_bits(op, 3, 1)]);
}

void x_norm(uint32_t op, decoded_insn &d) {
    alu_operands(d, opnd_reg(insn_rn(op_bits(op, 10, 8))), acc_at(op, 3));
}

void x_div(uint32_t op, decoded_insn &d) {
    alu_operands(d, opnd_reg(insn_div_src[op_bits(op, 5, 4)]), acc_at(op, 3));
}

void x_inc_dec(uint32_t op, decoded_insn &d) {
    d.kind = op_bit(op, 1) ? insn_dec : insn_inc;
    // The one accumulator is both source and destination, so it sits in slot 0 and the other slots
    // stay empty.
    alu_operands(d, acc_at(op, 0), {});
}

void x_ashift_imm(uint32_t op, decoded_insn &d) {
    // The direction bit has the opposite sense to the register form below: set means left here,
    // right there.
    d.kind = op_bit(op, 8) ? insn_asl : insn_asr;
    alu_operands(d, opnd_imm(int32_t(op_bits(op, 6, 1))), acc_at(op, 7), acc_at(op, 0));
}

void x_ashift_reg(uint32_t op, decoded_insn &d) {
    d.kind = op_bit(op, 5) ? insn_asr : insn_asl;
    alu_operands(d, shift_src(op), acc_at(op, 4), acc_at(op, 0));
}

void x_lshift_imm(uint32_t op, decoded_insn &d) {
    d.kind = op_bit(op, 6) ? insn_lsr : insn_lsl;
    alu_operands(d, opnd_imm(int32_t(op_bits(op, 5, 1))), acc_at(op, 0));
}

void x_lshift_reg(uint32_t op, decoded_insn &d) {
    d.kind = op_bit(op, 5) ? insn_lsr : insn_lsl;
    alu_operands(d, shift_src(op), acc_at(op, 0));
}

void x_extract_reg(uint32_t op, decoded_insn &d) {
    d.kind = op_bit(op, 7) ? insn_extractu : insn_extract;
    alu_operands(d, shift_src(op), acc_at(op, 4), acc_at(op, 0));
}

void x_extract_imm(uint32_t op, decoded_insn &d) {
    d.kind = op_bit(op, 7) ? insn_extractu : insn_extract;
    // insn_take_ext consumes the extension word, so it must run just once per instruction.
    alu_operands(d, opnd_imm(insn_take_ext(d)), acc_at(op, 4), acc_at(op, 0));
}

void x_insert_reg(uint32_t op, decoded_insn &d) {
    alu_operands(d, shift_src(op), opnd_reg(insn_insert_src[op_bits(op, 6, 4)]), acc_at(op, 0));
}

void x_insert_imm(uint32_t op, decoded_insn &d) {
    alu_operands(d, opnd_imm(insn_take_ext(d)), opnd_reg(insn_insert_src[op_bits(op, 6, 4)]),
                 acc_at(op, 0));
}

void x_merge_normf(uint32_t op, decoded_insn &d) {
    d.kind = op_bit(op, 7) ? insn_merge : insn_normf;
    alu_operands(d, shift_src(op), acc_at(op, 0));
}

void x_clb(uint32_t op, decoded_insn &d) {
    alu_operands(d, acc_at(op, 1), acc_at(op, 0));
}

void x_alu_imm_short(uint32_t op, decoded_insn &d) {
    // Codes 1 and 7 yield insn_none, yet the operands are still filled in.
    d.kind = insn_imm_alu_kinds[op_bits(op, 2, 0)];
    alu_operands(d, opnd_imm(int32_t(op_bits(op, 13, 8))), acc_at(op, 3));
}

void x_alu_imm_long(uint32_t op, decoded_insn &d) {
    d.kind = insn_imm_alu_kinds[op_bits(op, 2, 0)];
    alu_operands(d, opnd_imm(insn_take_ext(d)), acc_at(op, 3));
}

void x_cmpu(uint32_t op, decoded_insn &d) {
    // The destination is needed first because source code 0 means the other accumulator: b when
    // dest is a, a when dest is b.
    int32_t dest = insn_acc(op_bit(op, 0));
    alu_operands(d, opnd_reg(insn_cmp_src(op_bits(op, 3, 1), dest)), opnd_reg(dest));
}

// mpy/mpyr/mac/macr S,#n,D: multiply by a power of two.
void x_mpy_imm5(uint32_t op, decoded_insn &d) {
    d.kind = insn_mpy_kinds[op_bits(op, 1, 0)];
    alu_operands(d, opnd_reg(insn_mpy_shift_src[op_bits(op, 5, 4)]),
                 opnd_imm(int32_t(op_bits(op, 12, 8))), acc_at(op, 3));
    // The sign is kept apart from the kind: bit 2 set negates the product.
    d.sign = op_bit(op, 2) ? -1 : 1;
}

// mpyi/mpyri/maci/macri #xxxx,S,D.
void x_mpyi(uint32_t op, decoded_insn &d) {
    d.kind = insn_mpyi_kinds[op_bits(op, 1, 0)];
    alu_operands(d, opnd_imm(insn_take_ext(d)), opnd_reg(insn_div_src[op_bits(op, 5, 4)]),
                 acc_at(op, 3));
    d.sign = op_bit(op, 2) ? -1 : 1;
}

// dmac, mac and mpy with signed/unsigned sources (ss, su, uu).
void x_dmac(uint32_t op, decoded_insn &d) {
    // Bit 8 picks the kind only when bit 9 is set; for dmac it feeds the signedness index below.
    if (!op_bit(op, 9))
        d.kind = insn_dmac;
    else
        d.kind = op_bit(op, 8) ? insn_mpy : insn_mac;
    insn_reg_pair pair = insn_mpy_pairs[op_bits(op, 3, 0)];
    alu_operands(d, opnd_reg(pair.first), opnd_reg(pair.second), acc_at(op, 5));
    d.sign = op_bit(op, 4) ? -1 : 1;
    constexpr int32_t signedness[4] = {0, 0, insn_flag_su, insn_flag_su | insn_flag_uu};
    // Bit 8 or 9 selects the upper half of the table, bit 6 the entry within it. With bit 9 set,
    // bit 8 clear and bit 6 set the index is 1 + 2 * 1 = 3, a mac carrying both flags. With bits 8
    // and 9 clear, bit 6 has no effect.
    d.flags |= signedness[op_bit(op, 6) + 2 * (op_bit(op, 8) | op_bit(op, 9))];
}
