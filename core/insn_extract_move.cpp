// Extractors of the parallel moves and of the other move instructions.
//
// A parallel move is bits 8-23 of the word, the data-ALU operation bits 0-7.
// "W" below is the direction bit of a memory-register transfer: 1 memory to
// register, 0 register to memory.
#include "core/insn_extractors.h"
#include "core/insn_fields.h"

// --- parallel moves -------------------------------------------------------

// x:ea,X y:ea,Y.  The Y move's address register is in the other bank than
// the X move's: op[14:13] selects r4-r7 when the X register is r0-r3.
void x_dual_move(uint32_t op, decoded_insn &d) {
    core_decode_alu_field(op, d);
    insn_operand xmem = opnd_ea_short(op_bits(op, 12, 8), ops_x);
    insn_put_transfer(d, 0, xmem, opnd_reg(insn_dual_x_regs[op_bits(op, 19, 18)]), op_bit(op, 15));
    uint32_t yreg = op_bits(op, 14, 13) + (op_bit(op, 10) ? 0 : 4);
    insn_operand ymem = opnd_ea_short((op_bits(op, 21, 20) << 3) | yreg, ops_y);
    insn_put_transfer(d, 2, ymem, opnd_reg(insn_dual_y_regs[op_bits(op, 17, 16)]), op_bit(op, 22));
}

// The register of classes 1-8: op[21:20] and op[18:16] form a 6-bit code.
static insn_operand xy_move_reg(uint32_t op) {
    return opnd_reg(insn_reg6[(op_bits(op, 21, 20) << 3) | op_bits(op, 18, 16)]);
}

void x_xy_move_ea(uint32_t op, decoded_insn &d) {
    core_decode_alu_field(op, d);
    insn_operand mem = opnd_ea(d, op_bits(op, 13, 8), insn_xy(op_bit(op, 19)));
    insn_put_transfer(d, 0, mem, xy_move_reg(op), op_bit(op, 15));
}

void x_xy_move_abs(uint32_t op, decoded_insn &d) {
    core_decode_alu_field(op, d);
    insn_operand mem = opnd_abs(int32_t(op_bits(op, 13, 8)), insn_xy(op_bit(op, 19)));
    insn_put_transfer(d, 0, mem, xy_move_reg(op), op_bit(op, 15));
}

// l:ea: the X word and the Y word of one address, registers by LLL.
static void long_move(uint32_t op, decoded_insn &d, const insn_operand &xmem,
                      const insn_operand &ymem) {
    insn_reg_pair regs = insn_long_pairs[(op_bit(op, 19) << 2) | op_bits(op, 17, 16)];
    insn_put_transfer(d, 0, xmem, opnd_reg(regs.first), op_bit(op, 15));
    insn_put_transfer(d, 2, ymem, opnd_reg(regs.second), op_bit(op, 15));
}

void x_long_move_ea(uint32_t op, decoded_insn &d) {
    core_decode_alu_field(op, d);
    insn_operand xmem = opnd_ea(d, op_bits(op, 13, 8), ops_x);
    insn_operand ymem = opnd_ea(d, op_bits(op, 13, 8), ops_y);
    long_move(op, d, xmem, ymem);
}

void x_long_move_abs(uint32_t op, decoded_insn &d) {
    core_decode_alu_field(op, d);
    int32_t addr = int32_t(op_bits(op, 13, 8));
    long_move(op, d, opnd_abs(addr, ops_x), opnd_abs(addr, ops_y));
}

// #xx,D.  A data register takes the byte in its upper bits.
void x_imm_move_short(uint32_t op, decoded_insn &d) {
    core_decode_alu_field(op, d);
    uint32_t code = op_bits(op, 20, 16);
    int32_t value = int32_t(op_bits(op, 15, 8));
    if (code <= 7 || code == 14 || code == 15) value <<= 8;
    insn_put_move(d, 0, opnd_imm(value), opnd_reg(insn_reg6[code]));
}

void x_reg_move(uint32_t op, decoded_insn &d) {
    core_decode_alu_field(op, d);
    insn_put_move(d, 0, opnd_reg(insn_reg6[op_bits(op, 17, 13)]),
                  opnd_reg(insn_reg6[op_bits(op, 12, 8)]));
}

void x_ea_update(uint32_t op, decoded_insn &d) {
    core_decode_alu_field(op, d);
    d.move_operand[0] = opnd_ea(d, op_bits(op, 13, 8));
}

void x_alu_only(uint32_t op, decoded_insn &d) {
    core_decode_alu_field(op, d);
}

// S,x0/x1 Y:ea,Y
void x_acc_x0_y_move(uint32_t op, decoded_insn &d) {
    core_decode_alu_field(op, d);
    insn_put_move(d, 0, opnd_reg(insn_acc(op_bit(op, 19))),
                  opnd_reg(op_bit(op, 18) ? reg_x1 : reg_x0));
    insn_operand ymem = opnd_ea(d, op_bits(op, 13, 8), ops_y);
    insn_put_transfer(d, 2, ymem, opnd_reg(insn_dual_y_regs[op_bits(op, 17, 16)]), op_bit(op, 15));
}

// X:ea,X S,y0/y1
void x_x_move_acc_y0(uint32_t op, decoded_insn &d) {
    core_decode_alu_field(op, d);
    insn_operand xmem = opnd_ea(d, op_bits(op, 13, 8), ops_x);
    insn_put_transfer(d, 0, xmem, opnd_reg(insn_dual_x_regs[op_bits(op, 19, 18)]), op_bit(op, 15));
    insn_put_move(d, 2, opnd_reg(insn_acc(op_bit(op, 17))),
                  opnd_reg(op_bit(op, 16) ? reg_y1 : reg_y0));
}

// y0,D D,y:ea
void x_y0_acc_y_move(uint32_t op, decoded_insn &d) {
    core_decode_alu_field(op, d);
    int32_t acc = insn_acc(op_bit(op, 16));
    insn_put_move(d, 0, opnd_reg(reg_y0), opnd_reg(acc));
    insn_put_move(d, 2, opnd_reg(acc), opnd_ea(d, op_bits(op, 13, 8), ops_y));
}

// D,x:ea x0,D
void x_acc_x_move_x0(uint32_t op, decoded_insn &d) {
    core_decode_alu_field(op, d);
    int32_t acc = insn_acc(op_bit(op, 16));
    insn_put_move(d, 0, opnd_reg(acc), opnd_ea(d, op_bits(op, 13, 8), ops_x));
    insn_put_move(d, 2, opnd_reg(reg_x0), opnd_reg(acc));
}

// The data-ALU operation under a condition: ifcc, ifcc.u.
void x_if(uint32_t op, decoded_insn &d) {
    core_decode_alu_field(op, d);
    d.cond = int32_t(op_bits(op, 11, 8));
    d.form = op_bit(op, 12) ? insn_ifu : insn_if;
}

// --- peripheral moves (movep) ----------------------------------------------

// m0 is the peripheral, m1 the other operand; bit `swap` set makes m1 the source.
static void movep(decoded_insn &d, const insn_operand &io, const insn_operand &other,
                  uint32_t swap) {
    if (swap)
        insn_put_move(d, 0, other, io);
    else
        insn_put_move(d, 0, io, other);
}

static insn_operand io_ffc0(uint32_t op) {
    return opnd_abs(int32_t(0xffc0 + op_bits(op, 5, 0)), insn_xy(op_bit(op, 16)));
}

void x_movep_ea(uint32_t op, decoded_insn &d) {
    movep(d, io_ffc0(op), opnd_ea(d, op_bits(op, 13, 8), insn_xy(op_bit(op, 6))), op_bit(op, 15));
}

void x_movep2_ea(uint32_t op, decoded_insn &d) {
    insn_operand io = opnd_abs(int32_t(0xff80 + op_bits(op, 5, 0)), insn_xy(op_bit(op, 7)));
    movep(d, io, opnd_ea(d, op_bits(op, 13, 8), insn_xy(op_bit(op, 6))), op_bit(op, 15));
}

void x_movep_p(uint32_t op, decoded_insn &d) {
    movep(d, io_ffc0(op), opnd_ea(d, op_bits(op, 13, 8), ops_p), op_bit(op, 15));
}

void x_movep2_p(uint32_t op, decoded_insn &d) {
    insn_operand io = opnd_abs(int32_t(0xff80 + op_bits(op, 5, 0)), insn_xy(op_bit(op, 6)));
    movep(d, io, opnd_ea(d, op_bits(op, 13, 8), ops_p), op_bit(op, 14));
}

void x_movep_reg(uint32_t op, decoded_insn &d) {
    movep(d, io_ffc0(op), opnd_reg(insn_reg6[op_bits(op, 13, 8)]), op_bit(op, 15));
}

void x_movep2_reg(uint32_t op, decoded_insn &d) {
    uint32_t addr = 0xff80 + (op_bit(op, 6) << 5) + op_bits(op, 4, 0);
    insn_operand io = opnd_abs(int32_t(addr), insn_xy(op_bit(op, 5)));
    movep(d, io, opnd_reg(insn_reg6[op_bits(op, 13, 8)]), op_bit(op, 15));
}

// --- program-memory and control-register moves ------------------------------

static insn_operand low_reg(uint32_t op) {
    return opnd_reg(insn_reg6[op_bits(op, 5, 0)]);
}

void x_move_p_ea(uint32_t op, decoded_insn &d) {
    insn_operand mem = opnd_ea(d, op_bits(op, 13, 8), ops_p);
    insn_put_transfer(d, 0, mem, low_reg(op), op_bit(op, 15));
}

void x_move_p_abs(uint32_t op, decoded_insn &d) {
    insn_put_transfer(d, 0, opnd_abs(int32_t(op_bits(op, 13, 8)), ops_p), low_reg(op),
                      op_bit(op, 15));
}

void x_movec_ea(uint32_t op, decoded_insn &d) {
    insn_operand mem = opnd_ea(d, op_bits(op, 13, 8), insn_xy(op_bit(op, 6)));
    insn_put_transfer(d, 0, mem, low_reg(op), op_bit(op, 15));
}

void x_movec_abs(uint32_t op, decoded_insn &d) {
    insn_operand mem = opnd_abs(int32_t(op_bits(op, 13, 8)), insn_xy(op_bit(op, 6)));
    insn_put_transfer(d, 0, mem, low_reg(op), op_bit(op, 15));
}

void x_movec_imm(uint32_t op, decoded_insn &d) {
    insn_put_move(d, 0, opnd_imm(int32_t(op_bits(op, 15, 8))), low_reg(op));
}

// Register to register; bit 15 clear moves the low field's register.
void x_movec_reg(uint32_t op, decoded_insn &d) {
    insn_operand high = opnd_reg(insn_reg6[op_bits(op, 13, 8)]);
    if (op_bit(op, 15))
        insn_put_move(d, 0, high, low_reg(op));
    else
        insn_put_move(d, 0, low_reg(op), high);
}

// --- moves with a displacement ---------------------------------------------

static int32_t sign_extend(uint32_t v, int bits) {
    uint32_t sign = 1u << (bits - 1);
    return int32_t((v ^ sign)) - int32_t(sign);
}

// x:(Rn+d) with a 7-bit signed displacement op[16:11]:op[6].
void x_move_disp_short(uint32_t op, decoded_insn &d) {
    uint32_t disp = (op_bits(op, 16, 11) << 1) | op_bit(op, 6);
    insn_operand mem{.mode = opm_displaced,
                     .reg = insn_rn(op_bits(op, 10, 8)),
                     .value = sign_extend(disp, 7),
                     .space = insn_xy(op_bit(op, 5))};
    insn_put_transfer(d, 0, mem, opnd_reg(insn_reg6[op_bits(op, 3, 0)]), op_bit(op, 4));
}

// x:(Rn+xxxx) with the displacement in the extension word.
void x_move_disp_long(uint32_t op, decoded_insn &d) {
    insn_operand mem{.mode = opm_displaced,
                     .reg = insn_rn(op_bits(op, 10, 8)),
                     .value = insn_take_ext(d),
                     .space = insn_xy(op_bit(op, 16))};
    insn_put_transfer(d, 0, mem, low_reg(op), op_bit(op, 6));
}

// --- address computations ----------------------------------------------------

void x_lua_ea(uint32_t op, decoded_insn &d) {
    insn_operand ea = opnd_ea(d, op_bits(op, 13, 8));
    ea.no_update = 1;
    insn_put_move(d, 0, ea, low_reg(op));
}

// lua (Rn+d),D with a 7-bit signed displacement op[13:11]:op[7:4]; D r0-r7
// or n0-n7.
void x_lua_disp(uint32_t op, decoded_insn &d) {
    uint32_t disp = (op_bits(op, 13, 11) << 4) | op_bits(op, 7, 4);
    insn_operand ea{
        .mode = opm_displaced, .reg = insn_rn(op_bits(op, 10, 8)), .value = sign_extend(disp, 7)};
    insn_put_move(d, 0, ea, opnd_reg(insn_reg6[16 + op_bits(op, 3, 0)]));
}

void x_lra_reg(uint32_t op, decoded_insn &d) {
    insn_put_move(d, 0, opnd_reg(insn_rn(op_bits(op, 10, 8))), low_reg(op));
}

void x_lra_long(uint32_t op, decoded_insn &d) {
    insn_put_move(d, 0, opnd_imm(insn_take_ext(d)), low_reg(op));
}

void x_andi_ori(uint32_t op, decoded_insn &d) {
    insn_put_move(d, 0, opnd_imm(int32_t(op_bits(op, 15, 8))),
                  opnd_reg(insn_ctrl_regs[op_bits(op, 1, 0)]));
}

// vsl S,i,l:ea: S to x:ea, and S with bit i added to y:ea.
void x_vsl(uint32_t op, decoded_insn &d) {
    int32_t acc = insn_acc(op_bit(op, 16));
    insn_put_move(d, 0, opnd_reg(acc), opnd_ea(d, op_bits(op, 13, 8), ops_x));
    insn_operand with_bit = opnd_reg(acc);
    with_bit.value = int32_t(op_bit(op, 4));
    insn_put_move(d, 2, with_bit, opnd_ea(d, op_bits(op, 13, 8), ops_y));
    d.sign = op_bit(op, 4) ? 0x10 : 0;
}
