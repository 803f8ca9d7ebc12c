// Round trip of the disassembler and the assembler: a word the
// disassembler shows as an instruction, assembled from its text, gives
// words that disassemble to the same text.  Shared by the test and the
// exhaustive check program.
#pragma once

#include <cstdint>
#include <string>

struct asm_roundtrip_result {
    bool shown;        // the disassembler shows the word as an instruction
    bool ok;           // the round trip holds (or the word is not shown)
    std::string text;  // the disassembled text
    std::string again; // the text of the assembled words, or the message
};

// Checks one word with its following word, assembled at `location`.
asm_roundtrip_result asm_roundtrip_word(uint32_t word, uint32_t next, uint32_t location);
