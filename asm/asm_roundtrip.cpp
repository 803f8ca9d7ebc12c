// Round trip of one word through the disassembler and the assembler.
#include "asm/asm_roundtrip.h"

#include "asm/asm.h"
#include "asm/dis.h"

asm_roundtrip_result asm_roundtrip_word(uint32_t word, uint32_t next, uint32_t location) {
    asm_roundtrip_result r{};
    uint32_t ws[2] = {word, next};
    char text[dis_text_max + 1];
    int n = dis_disassemble(ws, text, 0, 0, nullptr);
    r.text = text;
    if (n == 0) {
        r.ok = true;
        return r;
    }
    r.shown = true;
    asm_assemble_line(text, location);
    if (asm_result.status <= 0) {
        r.again = asm_result.message ? asm_result.message : "(no words)";
        return r;
    }
    uint32_t again[2] = {asm_result.word0, asm_result.status == 2 ? asm_result.word1 : next};
    char text2[dis_text_max + 1];
    int n2 = dis_disassemble(again, text2, 0, 0, nullptr);
    r.again = text2;
    // The text decides: a displacement such as (r0+$0) shows no size, so the
    // assembler may choose the one-word form of a two-word original.
    r.ok = n2 != 0 && r.again == r.text;
    return r;
}
