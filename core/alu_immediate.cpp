// Immediate operands of the data ALU taken from the instruction words: the
// 16-bit immediate or control word of the extension word, the short
// immediates and shift counts of the opcode, and the power-of-two multiplier
// 2^-n (n = 0 gives -1.0, n of 16 or more gives 0 once the field is read as
// a 16-bit word).
#include "core/alu.h"
#include "core/alu_exec.h"

uint32_t alu_immediate_field(uint32_t op, uint32_t opcode, uint32_t ext_word) {
    uint32_t flags = core_alu_ops[op].flags;
    if (flags & alu_f_long) return (ext_word & 0xFFFF) << 8;
    if (flags & alu_f_short) {
        uint32_t count;
        switch (op) {
        case alu_asl_imm:
        case alu_asr_imm:
            count = (opcode >> 1) & 0x3F;
            break;
        case alu_lsl_imm:
        case alu_lsr_imm:
            count = (opcode >> 1) & 0x1F;
            break;
        default:
            count = (opcode >> 8) & 0x3F;
            break;
        }
        return count << 8;
    }
    if (flags & alu_f_pow2) {
        uint32_t n = (opcode >> 8) & 0x1F;
        return uint32_t(1) << ((23 - n) & 31);
    }
    return 0;
}
