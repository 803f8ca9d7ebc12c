// Instruction classes of the dogwood core.
//
// `core_insn_class` maps an opcode word to its class through the table of
// core/insn_class_table.h.  The class selects the legality rule
// (core/insn_check.h), the decoder's field extractor (core/insn_decode.h) and
// the disassembler's generator.
#pragma once

#include <cstdint>

using insn_class = int32_t;

constexpr int insn_class_count = 206;            // classes 0-205
constexpr insn_class insn_class_undefined = 108; // no other row matched
constexpr insn_class insn_class_unused = 165;    // has no row at all

// Classes 0-21, 62, 63, 64 and 68 carry a data-ALU operation in bits 0-7
// (the parallel-move family).
constexpr bool insn_class_has_alu_byte(insn_class c) {
    return (c >= 0 && c <= 21) || c == 62 || c == 63 || c == 64 || c == 68;
}

// The class of the low 24 bits of `opcode`.  Remembers the last word, so the
// repeated words of a loop cost one comparison.
insn_class core_insn_class(uint32_t opcode);

// Index of the table row that classifies `opcode` (for tools and tests).
int core_insn_class_row(uint32_t opcode);
