// Extractors of the bit instructions, jumps, branches, conditional transfers,
// loops and the instructions without operands.
#include "core/insn_extractors.h"
#include "core/insn_fields.h"

// --- bit instructions --------------------------------------------------------
//
// m0 is the bit number (bits 0-4), m1 the tested operand; the jumping kinds
// add m2, the target (j kinds) or displacement (b kinds) in the extension word.

static bool bit_kind_jumps(int32_t kind) {
    switch (kind) {
    case insn_jsset:
    case insn_jsclr:
    case insn_jset:
    case insn_jclr:
    case insn_bsset:
    case insn_bsclr:
    case insn_brset:
    case insn_brclr:
        return true;
    default:
        return false;
    }
}

static void bit_insn(uint32_t op, decoded_insn &d, const insn_operand &tested) {
    d.move_operand[0] = opnd_imm(int32_t(op_bits(op, 4, 0)));
    d.move_operand[1] = tested;
    if (bit_kind_jumps(d.kind)) d.move_operand[2] = opnd_abs(insn_take_ext(d));
}

void x_bit_ea(uint32_t op, decoded_insn &d) {
    bit_insn(op, d, opnd_ea(d, op_bits(op, 13, 8), insn_xy(op_bit(op, 6))));
}

void x_bit_abs(uint32_t op, decoded_insn &d) {
    bit_insn(op, d, opnd_abs(int32_t(op_bits(op, 13, 8)), insn_xy(op_bit(op, 6))));
}

void x_bit_io(uint32_t op, decoded_insn &d) {
    bit_insn(op, d, opnd_abs(int32_t(0xffc0 + op_bits(op, 13, 8)), insn_xy(op_bit(op, 6))));
}

void x_bit_io2(uint32_t op, decoded_insn &d) {
    bit_insn(op, d, opnd_abs(int32_t(0xff80 + op_bits(op, 13, 8)), insn_xy(op_bit(op, 6))));
}

void x_bit_reg(uint32_t op, decoded_insn &d) {
    bit_insn(op, d, opnd_reg(insn_reg6[op_bits(op, 13, 8)]));
}

// --- jumps and branches ----------------------------------------------------

// jmp/jsr/jcc/jscc to a 12-bit address; condition in op[15:12].
void x_jump_short(uint32_t op, decoded_insn &d) {
    d.kind = op_bit(op, 16) ? insn_jsr : insn_jmp;
    if (op_bit(op, 17)) d.cond = int32_t(op_bits(op, 15, 12));
    d.move_operand[2] = opnd_abs(int32_t(op_bits(op, 11, 0)));
}

// jmp/jsr/jcc/jscc to an effective address; condition in op[3:0].
void x_jump_ea(uint32_t op, decoded_insn &d) {
    d.kind = op_bit(op, 16) ? insn_jsr : insn_jmp;
    if (op_bit(op, 5)) d.cond = int32_t(op_bits(op, 3, 0));
    d.move_operand[2] = opnd_ea(d, op_bits(op, 13, 8));
}

static void branch_kind_cond(uint32_t op, decoded_insn &d) {
    d.kind = op_bit(op, 6) ? insn_bra : insn_bsr;
    if (!op_bit(op, 7)) d.cond = int32_t(op_bits(op, 3, 0));
}

void x_branch_reg(uint32_t op, decoded_insn &d) {
    branch_kind_cond(op, d);
    d.move_operand[2] = opnd_reg(insn_rn(op_bits(op, 10, 8)));
}

void x_branch_long(uint32_t op, decoded_insn &d) {
    branch_kind_cond(op, d);
    d.move_operand[2] = opnd_abs(insn_take_ext(d));
}

// Short branch: 9-bit signed displacement op[9:6]:op[4:0].
void x_branch_short(uint32_t op, decoded_insn &d) {
    d.kind = op_bit(op, 10) ? insn_bra : insn_bsr;
    if (!op_bit(op, 11)) d.cond = int32_t(op_bits(op, 15, 12));
    int32_t disp = int32_t((op_bits(op, 9, 6) << 5) | op_bits(op, 4, 0));
    if (disp & 0x100) disp -= 0x200;
    d.move_operand[2] = opnd_abs(disp);
}

void x_trap_brk(uint32_t op, decoded_insn &d) {
    d.kind = op_bit(op, 9) ? insn_brkcc : insn_trap;
    d.cond = int32_t(op_bits(op, 3, 0));
}

void x_debug(uint32_t op, decoded_insn &d) {
    if (op_bit(op, 8)) d.cond = int32_t(op_bits(op, 3, 0));
}

// tcc S,D [Rs,Rd]: the data-ALU pair in op[6:3], the address pair when bit 16.
void x_tcc_alu(uint32_t op, decoded_insn &d) {
    d.cond = int32_t(op_bits(op, 15, 12));
    d.flags |= insn_flag_alu;
    int32_t dest = insn_acc(op_bit(op, 3));
    d.alu_operand[0] = opnd_reg(insn_cmp_src(op_bits(op, 6, 4), dest));
    d.alu_operand[1] = opnd_reg(dest);
    if (op_bit(op, 16))
        insn_put_move(d, 0, opnd_reg(insn_rn(op_bits(op, 10, 8))),
                      opnd_reg(insn_rn(op_bits(op, 2, 0))));
}

void x_tcc_regs(uint32_t op, decoded_insn &d) {
    d.cond = int32_t(op_bits(op, 15, 12));
    insn_put_move(d, 0, opnd_reg(insn_rn(op_bits(op, 10, 8))),
                  opnd_reg(insn_rn(op_bits(op, 2, 0))));
}

// --- loops -----------------------------------------------------------------
//
// m0 is the count; do and dor add m1, the loop end (do) or its displacement
// from the pc (dor), from the extension word.

static void loop_insn(decoded_insn &d, const insn_operand &count) {
    d.move_operand[0] = count;
    if (d.kind != insn_rep) d.move_operand[1] = opnd_abs(insn_take_ext(d));
}

// 12-bit immediate count op[3:0]:op[15:8].
void x_loop_imm(uint32_t op, decoded_insn &d) {
    loop_insn(d, opnd_imm(int32_t(op_bits(op, 15, 8) | (op_bits(op, 3, 0) << 8))));
}

void x_loop_reg(uint32_t op, decoded_insn &d) {
    loop_insn(d, opnd_reg(insn_reg6[op_bits(op, 13, 8)]));
}

void x_loop_ea(uint32_t op, decoded_insn &d) {
    loop_insn(d, opnd_ea(d, op_bits(op, 13, 8), insn_xy(op_bit(op, 6))));
}

void x_loop_abs(uint32_t op, decoded_insn &d) {
    loop_insn(d, opnd_abs(int32_t(op_bits(op, 13, 8)), insn_xy(op_bit(op, 6))));
}

void x_do_forever(uint32_t op, decoded_insn &d) {
    d.kind = op_bit(op, 0) ? insn_doforever : insn_dorforever;
    d.move_operand[0] = opnd_abs(insn_take_ext(d));
}

// --- no operands; cache control --------------------------------------------

void x_none(uint32_t, decoded_insn &) {}

void x_cache(uint32_t op, decoded_insn &d) {
    constexpr insn_kind kinds[4] = {insn_none, insn_pflushun, insn_pfree, insn_pflush};
    d.kind = kinds[op_bits(op, 1, 0)];
    d.flags |= insn_flag_cache;
}

void x_plockr(uint32_t op, decoded_insn &d) {
    d.kind = op_bit(op, 0) ? insn_plockr : insn_punlockr;
    d.move_operand[0] = opnd_abs(insn_take_ext(d));
    d.flags |= insn_flag_cache;
}

void x_plock(uint32_t op, decoded_insn &d) {
    d.kind = op_bit(op, 16) ? insn_plock : insn_punlock;
    d.move_operand[0] = opnd_ea(d, op_bits(op, 13, 8));
    d.flags |= insn_flag_cache;
}
