// The assembler's mnemonic table (asm_table.cpp).
#pragma once

#include <cstdint>

struct asm_mnemonic {
    const char *name;   // lower case
    int8_t enc_class;   // encoder class 1-80
    uint32_t pmove_mode; // 0 none, 1 move instructions, 2 data-ALU moves, 3 by the encoder
    uint32_t opcode;    // template: the first word with all operand fields zero
};

// The row of a lower-case mnemonic, or nullptr when it is unknown or refused.
const asm_mnemonic *asm_find_mnemonic(const char *key);
int asm_mnemonic_count();
const asm_mnemonic *asm_mnemonic_row(int i);
