// Decoding of the data ALU part of a 24-bit opcode into an `alu_decoded`
// record: the operation, the register codes of its operands and destination,
// and the shaping of the source operand.
#pragma once

#include "core/alu.h"

#include <cstdint>

// Nine 32-bit words, in this order; the cycle model latches the record as it
// stands, stage by stage.
struct alu_decoded {
    uint32_t op;        // alu_op (0 when the opcode has no data ALU operation)
    uint32_t s1;        // alu_reg_code of S or S1 (0 none)
    uint32_t s2;        // alu_reg_code of S2 (0 none)
    uint32_t d_in;      // accumulator read as D's old value, or the S2 accumulator
    uint32_t d_out;     // register(s) written (0 none)
    uint32_t plus;      // 1: "+" form of a multiply (vsl: its bit-4 form)
    uint32_t sign_ext;  // source extension := sign of the source middle word
    uint32_t clear_low; // source low word := 0
    uint32_t clear_ext; // source extension := 0
};

// Fills `out` from the opcode; never fails (no operation gives op 0).
void core_alu_decode(uint32_t opcode, alu_decoded &out);
