// Legality of opcodes on the dogwood core.
//
// Every instruction class has one legality rule.  A rule looks at the fields
// of the opcode (and, for the PC-relative classes, at the PCD bit of omr) and
// tells whether the word is a legal instruction, an illegal field combination,
// a class that does not exist on this core, or a PC-relative instruction that
// omr forbids (it still executes, but raises the illegal-program flag).
#pragma once

#include <cstdint>

#include "core/insn_class.h"

enum insn_check : int32_t {
    insn_check_legal = 0,
    insn_check_illegal = 1,     // a forbidden field combination
    insn_check_undefined = 2,   // the class does not exist on this core
    insn_check_pcd = 7 // PC-relative while omr PCD (bit 5) is set
};

constexpr uint32_t omr_pcd = 0x20;

// Legality of `opcode` (low 24 bits).  `derivative` is the device type's
// derivative bit and `mode` the check mode; every caller passes mode 0, and
// no rule of mode 0 depends on the derivative, so the result is the same on
// every device type.  `omr` is in the core's 16-bit layout.
insn_check core_insn_check(uint32_t opcode, uint32_t derivative, uint32_t omr, int mode);

// The legality rule of a class, by its name in the rule table ("L", "U", "P",
// "D0", "C1", ...); nullptr outside 0-205.
const char *insn_rule_name(insn_class c);

// ALU byte (bits 0-7 of a parallel-family opcode) predicates, shared with the
// disassembler and the instruction statistics.
// The operation writes its destination accumulator (every multiply does).
bool insn_alu_writes(uint32_t alu_byte);
// The operation writes only the middle word of the accumulator (logical and
// shift-logical group; never a multiply).
bool insn_alu_logical(uint32_t alu_byte);
