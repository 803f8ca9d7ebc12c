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

#include "kernel/core_support.h"  // dis_ea_info, dis_text_max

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
