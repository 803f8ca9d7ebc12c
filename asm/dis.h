// Disassembler of the dogwood core: one program word (with the word after
// it) becomes one line of lower-case assembler text, plus the number of
// words the instruction occupies and the memory addresses its operands
// reach.
//
// Table-driven: the instruction class (core_insn_class) selects a token
// generator; the generator writes small numbers (tokens), each a piece of
// text; the tokens are joined into the line.  A word that no form expresses,
// or that the core does not accept as a legal instruction, is printed as
// "dc $<word>".
#pragma once

#include <cstdint>

constexpr int dis_text_max = 100;  // the caller's buffer holds at least this many

// Effective-address record.  The caller fills pc and the r, n, m snapshot;
// the disassembler fills words, ea_flags and the addresses.
struct dis_ea_info {
    uint32_t pc;
    uint32_t r[8];
    uint32_t n[8];
    uint32_t m[8];
    uint32_t words;     // 0 (undecodable), 1 or 2
    uint32_t ea_flags;  // dis_ea_flag bits
    uint32_t p_addr;
    uint32_t x_addr;
    uint32_t y_addr;
};

// Which addresses of dis_ea_info are valid and where they point.
enum dis_ea_flag : uint32_t {
    dis_ea_p = 0x1,      // p_addr: program address (branch, jump, loop end, p: operand)
    dis_ea_x = 0x2,      // x_addr in X memory
    dis_ea_y = 0x4,      // y_addr in Y memory
    dis_ea_l = 0x8,      // x_addr in L memory (long moves)
    dis_ea_x2_y = 0x10,  // x_addr in Y memory (movep operand written y:)
    dis_ea_y2_x = 0x20,  // y_addr in X memory (movep operand written x:)
};

// Disassembles words[0] (words[1] is the following word, used by two-word
// forms).  Returns 0 for an undecodable word, else the instruction's length
// in words (1 or 2).  sr and omr are accepted for the core_support slot and
// not used.  ea may be null.
int dis_disassemble(const uint32_t words[2], char *text, uint32_t sr, uint32_t omr,
                    dis_ea_info *ea);

// Lower-case hexadecimal without leading zeros: dis_hex without "$",
// dis_short_text with "$" before it.  Return the length written.
int dis_hex(uint32_t value, char *out);
int dis_short_text(uint32_t value, char *out);

// Address of one effective-address slot (see dis_ea.cpp for the modes).
uint32_t dis_ea_address(uint32_t mode, uint32_t addr, uint32_t next_word, const dis_ea_info *ea);
