// One-line assembler: the documented example lines with their words, and
// the error lines with the message shown (the last one reported).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "asm/asm.h"
#include "asm/asm_table.h"
#include "kernel/dexp.h"
#include "asm/dis.h"

namespace {

// One row of a table: a source line, the address it is assembled at, and the result expected for
// it. Both tables use this shape, and the status decides which of the other expectations are
// looked at: the words for a positive status, the message for a negative one, and neither for 0.
struct asm_case {
    // Handed to the assembler unchanged, and also used as the trace label, so a failure names the
    // row by its text.
    const char *line;
    // Address of the instruction's first word. It matters for operands encoded as a distance: "bra
    // $200" at 0x100 gives 0x200 - 0x100 = 0x100 in the second word. Where no distance is involved
    // the result must not depend on it, which is why "bne r1" appears at 0x100 and again at 0x4321
    // with the same word.
    uint32_t location;
    // The word count is an expectation of its own, because one value can have a short and a long
    // form: "add #5,a" takes one word, while "add #>5,a" takes two.
    int32_t status; // words, 0 nothing, -1 error
    // Compared only when the status is positive; in rows for errors and empty lines the zero just
    // fills the column.
    uint32_t word0;
    // Compared only when the status is 2. It holds what the encoding needs, not always the operand
    // as written: "do #$a,$50" stores the end address less one, 0x4f, whereas an end address of $0
    // stays 0 and does not wrap to 0xffffff.
    uint32_t word1;
    // Compared by content, so wording, case and punctuation must all match. When a line has
    // several things wrong with it, the row holds the one message that is left at the end.
    const char *message; // for status -1
};

// Keeps the status column of both tables one character wide, so that error rows stand out from the
// word counts. It must stay equal to the status the assembler sets on an error, since the rows are
// compared with that directly.
constexpr int32_t E = -1;

// clang-format off
constexpr asm_case cases[] = {
    // the line front: empty lines, comments, fields, mnemonics
    {"",                                   0, 0, 0, 0, nullptr},
    {"   \t ",                             0, 0, 0, 0, nullptr},
    {"  ; a comment",                      0, 0, 0, 0, nullptr},
    {"nop",                                0, 1, 0x000000, 0, nullptr},
    {"nop x0,a",                           0, E, 0, 0, "Possible invalid white space between operands or arguments"},
    {"abcdefghijklmnopq",                  0, E, 0, 0, "Unrecognized mnemonic"},
    {"dor",                                0, E, 0, 0, "Unrecognized mnemonic"},
    {"norm",                               0, E, 0, 0, "Unrecognized mnemonic"},
    {"brset",                              0, E, 0, 0, "Unrecognized mnemonic"},
    {"bogus r0",                           0, E, 0, 0, "Unrecognized mnemonic"},
    {"MOVE x0,a",                          0, 1, 0x208e00, 0, nullptr},
    {"andi #$12,ccr",                      0, 1, 0x0012b9, 0, nullptr},
    {"andi #5,a",                          0, 1, 0x014586, 0, nullptr},
    {"ori #$100,b",                        0, 2, 0x0140ca, 0x000100, nullptr},
    {"add #<$1234,a",                      0, 2, 0x0140c0, 0x001234, nullptr},
    {"rep #<$1234",                        0, E, 0, 0, "Immediate value too large"},
    {"move x:(r2+n3),x0",                  0, E, 0, 0, "Offset register number must be the same as address register number"},
    {"move x:(r2)+N,x0",                   0, 1, 0x44ca00, 0, nullptr},
    {"add x0,a x:(r0)+,a",                 0, E, 0, 0, "Duplicate destination register not allowed"},
    {"bra $1ff",                       0x100, 1, 0x050ddf, 0, nullptr},
    {"bra $200",                       0x100, 2, 0x0d10c0, 0x000100, nullptr},
    {"bra $0",                         0x100, 1, 0x050e00, 0, nullptr},
    {"bra <$200",                      0x100, 2, 0x0d10c0, 0x000100, nullptr},
    {"clr a x:(r0)+,x0 y:(r4)+,y0",        0, 1, 0xf09813, 0, nullptr},
    {"clr a y:(r4)+,y0 x:(r0)+,x0",        0, 1, 0xf09813, 0, nullptr},
    {"clr a",                              0, 1, 0x200013, 0, nullptr},
    {"clr a x:(r0)+,x0 y:(r4)+,y0 x;",     0, E, 0, 0, "Possible invalid white space between operands or arguments"},
    {"clr a x:(r0)+,x0 y:(r4)+,y0 ;c",     0, 1, 0xf09813, 0, nullptr},
    // instruction encoders
    {"add x0,a",                           0, 1, 0x200040, 0, nullptr},
    {"add b,a",                            0, 1, 0x200010, 0, nullptr},
    {"sub y,b",                            0, 1, 0x20003c, 0, nullptr},
    {"cmp x0,a",                           0, 1, 0x200045, 0, nullptr},
    {"tfr y1,a",                           0, 1, 0x200071, 0, nullptr},
    {"and x1,b",                           0, 1, 0x20006e, 0, nullptr},
    {"adc y,a",                            0, 1, 0x200031, 0, nullptr},
    {"addl a,b",                           0, 1, 0x20001a, 0, nullptr},
    {"dec b",                              0, 1, 0x00000b, 0, nullptr},
    {"abs b",                              0, 1, 0x20002e, 0, nullptr},
    {"max a,b",                            0, 1, 0x20001d, 0, nullptr},
    {"max b,a",                            0, E, 0, 0, "Invalid register specified"},
    {"add #5,a",                           0, 1, 0x014580, 0, nullptr},
    {"add #$40,a",                         0, 2, 0x0140c0, 0x000040, nullptr},
    {"add #>5,a",                          0, 2, 0x0140c0, 0x000005, nullptr},
    {"add #5,a x0,b",                      0, E, 0, 0, "Possible invalid white space between operands or arguments"},
    {"mpy x0,x0,a",                        0, 1, 0x200080, 0, nullptr},
    {"mpy -y1,x1,b",                       0, 1, 0x2000fc, 0, nullptr},
    {"mpy x1,x1,a",                        0, E, 0, 0, "Invalid register combination"},
    {"mpy x0,#3,a",                        0, 1, 0x0103d0, 0, nullptr},
    {"mpy x0,#0,a",                        0, E, 0, 0, "Invalid shift amount"},
    {"mpy #$123456,x1,a",                  0, 2, 0x0141e0, 0x123456, nullptr},
    {"mpysu y0,x1,a",                      0, 1, 0x01278e, 0, nullptr},
    {"bclr #3,x:(r0)+",                    0, 1, 0x0a5803, 0, nullptr},
    {"bset #0,y:$10",                      0, 1, 0x0a1060, 0, nullptr},
    {"bclr #5,x:$ffe0",                    0, 1, 0x0aa005, 0, nullptr},
    {"bclr #5,x:$ff90",                    0, 1, 0x011005, 0, nullptr},
    {"btst #$17,sr",                       0, 1, 0x0bf977, 0, nullptr},
    {"jclr #0,x:$ffc5,$100",               0, 2, 0x0a8580, 0x000100, nullptr},
    {"jset #1,a,$20",                      0, 2, 0x0ace21, 0x000020, nullptr},
    {"jmp $123",                           0, 1, 0x0c0123, 0, nullptr},
    {"jmp (r2)",                           0, 1, 0x0ae280, 0, nullptr},
    {"jmp $2000",                          0, 2, 0x0af080, 0x002000, nullptr},
    {"jne (r3)+",                          0, 1, 0x0adba2, 0, nullptr},
    {"jeq $10",                            0, 1, 0x0ea010, 0, nullptr},
    {"bra $120",                       0x100, 1, 0x050c40, 0, nullptr},
    {"bsr $400",                       0x100, 2, 0x0d1080, 0x000300, nullptr},
    {"bne r1",                         0x100, 1, 0x0d1942, 0, nullptr},
    {"bne r1",                        0x4321, 1, 0x0d1942, 0, nullptr},
    {"do #$a,$50",                         0, 2, 0x060a80, 0x00004f, nullptr},
    {"do forever,$0",                      0, 2, 0x000203, 0x000000, nullptr},
    {"do ssh,$40",                         0, E, 0, 0, "Illegal use of SSH as loop count operand"},
    {"rep #$123",                          0, 1, 0x0623a1, 0, nullptr},
    {"rep x0",                             0, 1, 0x06c420, 0, nullptr},
    {"lua (r1)+,n1",                       0, 1, 0x045919, 0, nullptr},
    {"lua (r2+3),r5",                      0, 1, 0x040235, 0, nullptr},
    {"lua (r2-3),r5",                      0, 1, 0x043ad5, 0, nullptr},
    {"lua (r2+3),a",                       0, E, 0, 0, "Invalid destination register"},
    {"lua (r2+$64),r5",                    0, E, 0, 0, "Address mode syntax error"},
    {"tne x0,a",                           0, 1, 0x022040, 0, nullptr},
    {"tcc a,b r0,r1",                      0, 1, 0x030009, 0, nullptr},
    {"tcc r0,r1 x0,a",                     0, E, 0, 0, "Possible invalid white space between operands or arguments"},
    {"movep x:$ffc3,x0",                   0, 1, 0x084403, 0, nullptr},
    {"movep x0,x:$ffc3",                   0, 1, 0x08c403, 0, nullptr},
    {"movep y:$ff85,a",                    0, 1, 0x044e25, 0, nullptr},
    {"movep #$12,x:$ffc0",                 0, 2, 0x08f480, 0x000012, nullptr},
    {"movep x:$1234,x:$5678",              0, E, 0, 0, "I/O short addressing must be used for either source or destination"},
    {"insert x0,y1,a",                     0, 1, 0x0c1b78, 0, nullptr},
    {"insert #$505,a0,b",                  0, 2, 0x0c1921, 0x000505, nullptr},
    {"extract x1,b,a",                     0, 1, 0x0c1a1c, 0, nullptr},
    {"extractu #$1234,a,b",                0, 2, 0x0c1881, 0x001234, nullptr},
    {"merge a1,b",                         0, 1, 0x0c1b85, 0, nullptr},
    {"clb b,a",                            0, 1, 0x0c1e02, 0, nullptr},
    {"normf x1,b",                         0, 1, 0x0c1e2d, 0, nullptr},
    {"cmpu x0,a",                          0, 1, 0x0c1ff8, 0, nullptr},
    {"div x1,b",                           0, 1, 0x018068, 0, nullptr},
    {"asr #3,a,b",                         0, 1, 0x0c1c07, 0, nullptr},
    {"asl x0,a,b",                         0, 1, 0x0c1e49, 0, nullptr},
    {"lsr #5,a",                           0, 1, 0x0c1eca, 0, nullptr},
    {"lsl x1,b",                           0, 1, 0x0c1e1d, 0, nullptr},
    {"vsl b,1,l:(r0)+",                    0, 1, 0x0bd8d0, 0, nullptr},
    {"do x:(r0)+,$100",                    0, 2, 0x065800, 0x0000ff, nullptr},
    {"do y:$20,$100",                      0, 2, 0x062040, 0x0000ff, nullptr},
    {"do a1,$100",                         0, 2, 0x06cc00, 0x0000ff, nullptr},
    {"do #5,$0",                           0, 2, 0x060580, 0x000000, nullptr},
    {"do FOREVER,$100",                    0, 2, 0x000203, 0x0000ff, nullptr},
    {"do #$1000,$100",                     0, E, 0, 0, "Immediate value too large"},
    {"rep #$fff",                          0, 1, 0x06ffaf, 0, nullptr},
    {"rep y:(r1)",                         0, 1, 0x066160, 0, nullptr},
    {"jclr #2,y:(r1)+,$40",                0, 2, 0x0a59c2, 0x000040, nullptr},
    {"jsset #4,x:$ff90,$10",               0, 2, 0x01d0a4, 0x000010, nullptr},
    {"jset #3,x:$12,$40",                  0, 2, 0x0a12a3, 0x000040, nullptr},
    {"bchg #7,b",                          0, 1, 0x0bcf47, 0, nullptr},
    {"btst #1,y:$ff85",                    0, 1, 0x014561, 0, nullptr},
    {"tcc x0,b r1,r2",                     0, 1, 0x03014a, 0, nullptr},
    {"tgt r0,r1",                          0, 1, 0x027801, 0, nullptr},
    {"lra r3,x0",                          0, 1, 0x04c304, 0, nullptr},
    {"lra $200,n2",                    0x100, 2, 0x04405a, 0x000100, nullptr},
    {"mac -x1,y0,b",                       0, 1, 0x2000ee, 0, nullptr},
    {"macri #$10,y1,a",                    0, 2, 0x0141f3, 0x000010, nullptr},
    {"dmacuu -x1,x1,b",                    0, 1, 0x0125f8, 0, nullptr},
    {"movep x:$ffc3,y:$ffc5",              0, 2, 0x0870c3, 0x00ffc5, nullptr},
    {"movep x:$ffc3,y:<<$ffc5",            0, 2, 0x09f085, 0x00ffc3, nullptr},
    {"movep x:$80,x0",                     0, 1, 0x044480, 0, nullptr},
    {"movep x:$c5,a",                      0, 1, 0x084e05, 0, nullptr},
    {"movep p:$1234,x:$c5",                0, 2, 0x08f045, 0x001234, nullptr},
    {"movep x:>$ffc3,y:>$ffc5",            0, E, 0, 0, "I/O short addressing must be used for either source or destination"},
    {"movep a,p:$1234",                    0, E, 0, 0, "Illegal memory space specified - P:"},
    {"movep x:$1234,x0",                   0, E, 0, 0, "I/O short addressing must be used for source operand"},
    {"movep x0,x:$1234",                   0, E, 0, 0, "I/O short addressing must be used for destination operand"},
    {"movep p:$10,x:$1234",                0, E, 0, 0, "I/O short addressing must be used for destination operand"},
    {"movep x0,y0",                        0, E, 0, 0, "Missing or illegal memory space specifier"},
    {"movep p:(r0)+,x:$ffc3",              0, 1, 0x08d843, 0, nullptr},
    {"movep x:$ff83,p:(r1)",               0, 1, 0x00a103, 0, nullptr},
    {"movep a,y:$ff90",                    0, 1, 0x04ce30, 0, nullptr},
    {"movep x:(r2)-,x:$ff88",              0, 1, 0x07d208, 0, nullptr},
    {"movep y:$ffc0,y:(r3)",               0, 1, 0x0963c0, 0, nullptr},
    {"move",                               0, E, 0, 0, "Not enough fields specified for instruction"},
    // parallel moves
    {"move x0,a",                          0, 1, 0x208e00, 0, nullptr},
    {"move #$12,x0",                       0, 1, 0x241200, 0, nullptr},
    {"move #$123456,a",                    0, 2, 0x56f400, 0x123456, nullptr},
    {"move (r0)+",                         0, 1, 0x205800, 0, nullptr},
    {"move (r0),x0",                       0, E, 0, 0, "Missing memory space specifier"},
    {"add x0,a #$12,b0",                   0, 1, 0x291240, 0, nullptr},
    {"add x0,a #$12,a0",                   0, E, 0, 0, "Duplicate destination register not allowed"},
    {"add x0,a #$12,x0 a,y0",              0, 2, 0x10b440, 0x000012, nullptr},
    {"move #$123456,x0 b,y1",              0, 2, 0x13b400, 0x123456, nullptr},
    {"move #$12,x",                        0, E, 0, 0, "Illegal X field destination register specified"},
    {"move #$12,m0",                       0, 1, 0x0512a0, 0, nullptr},
    {"move #$123456,sr",                   0, 2, 0x05f439, 0x123456, nullptr},
    {"add x0,a #$12,m0",                   0, E, 0, 0, "Instruction does not allow data movement specified"},
    {"move (r3)-n3",                       0, 1, 0x204300, 0, nullptr},
    {"move a,b",                           0, 1, 0x21cf00, 0, nullptr},
    {"move x:(r1)+n1,a",                   0, 1, 0x56c900, 0, nullptr},
    {"move y:$12,b",                       0, 1, 0x5f9200, 0, nullptr},
    {"move l:$12,ab",                      0, 1, 0x4a9200, 0, nullptr},
    {"move x,l:-(r2)",                     0, 1, 0x427a00, 0, nullptr},
    {"move p:(r0)+,x0",                    0, 1, 0x07d884, 0, nullptr},
    {"move y0,p:$12",                      0, 1, 0x071206, 0, nullptr},
    {"move x:(r0)+,a a,y0",                0, 1, 0x189800, 0, nullptr},
    {"add x0,a x:(r0)+,x0 y:(r4)+,y0",     0, 1, 0xf09840, 0, nullptr},
    {"move x:(r5),b y:(r1)+,y1",           0, 1, 0xfda500, 0, nullptr},
    {"add x0,a ifne.u",                    0, 1, 0x203240, 0, nullptr},
    {"add x0,a x:(r0)+,x1",                0, 1, 0x45d840, 0, nullptr},
    {"add x0,a ifeq",                      0, 1, 0x202a40, 0, nullptr},
    {"add x0,a ifeq.u",                    0, 1, 0x203a40, 0, nullptr},
    {"add x0,a ifeq x0,b",                 0, E, 0, 0, "Possible invalid white space between operands or arguments"},
    {"move x:(r0)+,x0 y:(r4)+,y0",         0, 1, 0xf09800, 0, nullptr},
    {"move x:(r0)+,x0 y:(r1)+,y0",         0, E, 0, 0, "Invalid XY address register specification"},
    {"move a,x:(r0)+ b,y1",                0, 1, 0x1b1800, 0, nullptr},
    {"move a,x:(r0)+ x0,a",                0, 1, 0x081800, 0, nullptr},
    {"move y0,a a,y:(r4)+",                0, 1, 0x089c00, 0, nullptr},
    {"move a,x0 b,y:(r4)+",                0, 1, 0x135c00, 0, nullptr},
    {"move b,x:$10",                       0, 1, 0x571000, 0, nullptr},
    {"move a,l:(r0)",                      0, 1, 0x486000, 0, nullptr},
    {"move x:(r0+5),x0",                   0, 1, 0x0210d4, 0, nullptr},
    {"move x0,m0",                         0, 1, 0x04c4a0, 0, nullptr},
    {"add x0,a x0,m0",                     0, E, 0, 0, "Instruction does not allow data movement specified"},
    {"move ssh,ssh",                       0, E, 0, 0, "SSH cannot be both source and destination register"},
    {"move x:(r0+5),m0",                   0, 2, 0x0a70e0, 0x000005, nullptr},
    {"move a,l:(r0+5)",                    0, E, 0, 0, "Displacement address mode not allowed with memory space L:"},
    {"move x,l:(r0+5)",                    0, E, 0, 0, "Displacement addressing mode not allowed"},
    {"move p:(r0+5),x0",                   0, E, 0, 0, "Address mode syntax error"},
    {"move x0,p:(r0+5)",                   0, E, 0, 0, "Address mode syntax error"},
    {"move l:(r0+5),a",                    0, E, 0, 0, "Address mode syntax error"},
    {"move y1,a a,y:(r4)+",                0, E, 0, 0, "Invalid addressing mode"},
    {"move x0,x:(r0)+ x0,a",               0, E, 0, 0, "Invalid addressing mode"},
    {"move b,x:(r0)+ x0,b",                0, 1, 0x091800, 0, nullptr},
    {"move a,x:(r0)+ y0,y:(r4)+",          0, 1, 0xb81800, 0, nullptr},
    {"move x:(r0)+,a y:(r4)+,b",           0, 1, 0xfb9800, 0, nullptr},
    {"andi #$12,ccr x0,a",                 0, E, 0, 0, "Possible invalid white space between operands or arguments"},
    {"move x0,a x0,b y0,a",                0, E, 0, 0, "Too many fields specified for instruction"},
};
// clang-format on

TEST(AsmExamples, LinesGiveTheirWordsOrMessages) {
    // A failed expectation does not stop the loop, so one run reports every row that differs. The
    // exception is an error row without a message, which ends the whole test.
    for (const asm_case &c : cases) {
        SCOPED_TRACE(c.line);
        // The outcome is left in asm_result and not returned, so all checks of a row have to come
        // before the next line is assembled.
        asm_assemble_line(c.line, c.location);
        EXPECT_EQ(asm_result.status, c.status);
        // The test is on the expected status, not the actual one. A row that should give words
        // therefore still has them compared when the assembler refuses it, and the failure output
        // then shows the wrong status and the wrong word together.
        if (c.status > 0) {
            // The expectation macro prints integers in decimal, where 0x200040 would read 2097216;
            // the streamed part adds the actual word in hexadecimal, the form used in the table.
            EXPECT_EQ(asm_result.word0, c.word0) << std::hex << asm_result.word0;
            // One-word rows leave word1 unchecked. The two branches around the limit show the
            // difference: from 0x100, "bra $1ff" is a distance of 0xff and fits in one word, while
            // "bra $200" is 0x100 and puts the distance in the second word.
            if (c.status == 2) {
                EXPECT_EQ(asm_result.word1, c.word1) << std::hex << asm_result.word1;
            }
        }
        if (c.status < 0) {
            // A fatal check: a missing message leaves the test body here, and the rows after it
            // are not run.
            ASSERT_NE(asm_result.message, nullptr);
            EXPECT_STREQ(asm_result.message, c.message);
        }
        // Checked for every row, whatever its status. It pins down that no line in this table
        // produces anything beyond word0 and word1, and that errors and empty lines leave these
        // two fields at zero as well.
        EXPECT_EQ(asm_result.word2, 0u);
        EXPECT_EQ(asm_result.extra_count, 0u);
    }
}

// The operand parser's and the encoders' messages.
// clang-format off
constexpr asm_case errors[] = {
    {"tst",                                0, E, 0, 0, "Possible invalid white space between operands or arguments"},
    {"add x0",                             0, E, 0, 0, "Address mode syntax error - expected comma"},
    {"tst a,b",                            0, E, 0, 0, "Address mode syntax error - extra characters"},
    {"tst #1",                             0, E, 0, 0, "Only register direct addressing allowed"},
    {"add (r0),a",                         0, E, 0, 0, "Only immediate and register direct addressing allowed"},
    {"lua x0,r0",                          0, E, 0, 0, "Only register indirect addressing allowed"},
    {"tst x0",                             0, E, 0, 0, "Invalid register specified"},
    {"lua -(r0),r1",                       0, E, 0, 0, "Pre-decrement addressing mode not allowed"},
    {"lua (r0),r1",                        0, E, 0, 0, "No-update mode not allowed"},
    {"lua (r0+n0),r1",                     0, E, 0, 0, "Indexed address mode not allowed"},
    {"move x:(r0,x0",                      0, E, 0, 0, "Address mode syntax error - expected ')'"},
    {"move x:(r0)*,x0",                    0, E, 0, 0, "Address mode syntax error - expected '+' or '-'"},
    {"move x:(r0)+,x0 y:(r4)-n4,y0",       0, E, 0, 0, "Post-decrement by offset addressing mode not allowed"},
    {"move x:(r0)+x,x0",                   0, E, 0, 0, "Address mode syntax error - probably missing ')'"},
    {"move x:(r0+n0)x,x0",                 0, E, 0, 0, "Address mode syntax error - expected comma or end of field"},
    {"rep #-1",                            0, E, 0, 0, "Negative immediate value not allowed"},
    {"rep #0.5",                           0, E, 0, 0, "Floating point value not allowed"},
    {"vsl a,2,l:(r0)",                     0, E, 0, 0, "Immediate value must be 0 or 1"},
    {"do x:$40,$100",                      0, E, 0, 0, "Short absolute address too large"},
    {"jclr #0,x:>$1234,$100",              0, E, 0, 0, "Long absolute address cannot be used"},
    {"jclr #0,x:<<$1234,$100",             0, E, 0, 0, "Absolute address too small to use I/O short"},
    {"jclr #0,x:<$40,$100",                0, E, 0, 0, "Absolute address too large to use short"},
    {"jclr #0,x:$1234,$100",               0, E, 0, 0, "Absolute address must be either short or I/O short"},
    {"move q:(r0),x0",                     0, E, 0, 0, "Illegal memory space specified"},
    {"vsl a,1,x:(r0)",                     0, E, 0, 0, "Illegal memory space specified - X:"},
    {"vsl a,1,y:(r0)",                     0, E, 0, 0, "Illegal memory space specified - Y:"},
    {"bset #1,l:(r0)",                     0, E, 0, 0, "Illegal memory space specified - L:"},
    {"vsl a,1,l:r0",                       0, E, 0, 0, "MMM encoding failure"},
    {"dmacss #1,x0,a",                     0, E, 0, 0, "Invalid instruction class"},
    {"andi x0,a",                          0, E, 0, 0, "Immediate operand required"},
    {"move #$1000000,x0",                  0, E, 0, 0, "Expression result too large"},
    {"cmpu a,a",                           0, E, 0, 0, "Invalid register combination"},
    {"cmpm #5,a",                          0, E, 0, 0, "Only register direct addressing allowed"},
    // ranges as the disassembler shows them: bit numbers 0-23, mpy #n 1-23,
    // asl/asr counts 0-63, lsl/lsr counts 0-31
    {"bset #$18,x:$10",                    0, E, 0, 0, "Immediate value too large"},
    {"mpy x0,#$18,a",                      0, E, 0, 0, "Immediate value too large"},
    {"asl #$40,a,b",                       0, E, 0, 0, "Immediate value outside 0..63 range"},
    {"lsl #$20,a",                         0, E, 0, 0, "Immediate value too large"},
    {"asl #$3f,a,b",                       0, 1, 0x0c1d7f, 0, nullptr},
    {"lsl #$1f,a",                         0, 1, 0x0c1ebe, 0, nullptr},
    {"bset #$17,x:$10",                    0, 1, 0x0a1037, 0, nullptr},
    // a bit number without a prefix is hexadecimal (#18 is 24); 0-23 in
    // decimal on every memory form
    {"bchg #18,x:(r0)",                    0, E, 0, 0, "Immediate value too large"},
    {"bset #`24,y:(r0)",                   0, E, 0, 0, "Immediate value too large"},
    {"bchg #`23,x:(r0)",                   0, 1, 0x0b6017, 0, nullptr},
    {"bset #`18,y:(r4)+",                  0, 1, 0x0a5c72, 0, nullptr},
    {"bclr #`23,x:<<$ffe0",                0, 1, 0x0aa017, 0, nullptr},
    {"pflush",                             0, 1, 0x000003, 0, nullptr},
    {"pflushun",                           0, 1, 0x000001, 0, nullptr},
    {"pfree",                              0, 1, 0x000002, 0, nullptr},
    {"plock (r0)+",                        0, 1, 0x0bd881, 0, nullptr},
    {"punlock $1234",                      0, 2, 0x0af081, 0x001234, nullptr},
    {"plockr $1234",                   0x100, 2, 0x00000f, 0x001134, nullptr},
    {"punlockr $fe",                   0x100, 2, 0x00000e, 0xfffffe, nullptr},
};
// clang-format on

void check_cases(const asm_case *list, size_t n) {
    // The count has to come from the caller, since the table arrives as a plain pointer and
    // carries no length. Rows are judged as in the loop over the first table, except that word2
    // and extra_count are not looked at here.
    for (size_t i = 0; i < n; i++) {
        const asm_case &c = list[i];
        SCOPED_TRACE(c.line);
        // The row's own location is needed for the relative forms at the end of the table. At
        // 0x100, "plockr $1234" gives 0x1234 - 0x100 = 0x1134, and "punlockr $fe" gives -2, which
        // is 0xfffffe in a 24-bit word.
        asm_assemble_line(c.line, c.location);
        EXPECT_EQ(asm_result.status, c.status);
        // Rows that assemble are mixed in with the errors to mark the edge of a range from both
        // sides: "asl #$40,a,b" is refused with a message, while "asl #$3f,a,b" must give its
        // word.
        if (c.status > 0) {
            EXPECT_EQ(asm_result.word0, c.word0) << std::hex << asm_result.word0;
            // Only a few rows here reach this, such as "punlock $1234", whose second word is the
            // absolute address itself, in contrast to the distance stored by "plockr".
            if (c.status == 2) {
                EXPECT_EQ(asm_result.word1, c.word1) << std::hex << asm_result.word1;
            }
        }
        if (c.status < 0) {
            // A fatal check returns from the function it stands in, so here it ends this helper
            // and skips the remaining rows, but does not by itself end the calling test. It also
            // requires the helper to return void; with another return type the macro does not
            // compile.
            ASSERT_NE(asm_result.message, nullptr);
            EXPECT_STREQ(asm_result.message, c.message);
        }
    }
}

// Goes through the second table, which is aimed at operand parsing, address modes and value
// ranges. A new range limit is best added as a pair of rows, the last accepted value and the first
// refused one, as with bit numbers $17 and $18.
TEST(AsmExamples, OperandAndEncoderMessages) {
    // The division gives the number of rows only because errors is still an array at this point;
    // inside check_cases the same expression would measure a pointer.
    check_cases(errors, sizeof errors / sizeof errors[0]);
}

// Lines as the disassembler writes them assemble to words it writes the same way.
TEST(AsmExamples, DisassemblerTextsOfTheCacheAndRangeRulings) {
    // Each text must be spelled exactly as the disassembler prints it, because the comparison at
    // the end is on the whole string. The assembler accepts looser spellings that would not
    // survive the round trip: the table above has "bset #$17,x:$10", but here the short address
    // needs its "<". Numbers are in hexadecimal with "$", and long addresses carry ">" where the
    // disassembler writes it.
    static constexpr const char *lines[] = {
        "pflush",          "pflushun",         "pfree",         "plock (r0)+",  "punlock >$1234",
        "plockr >*+$1234", "punlockr >*-$2",   "asl #$3f,a,b",  "asr #$38,b,a", "lsr #$1f,a",
        "lsl #$18,b",      "bset #$17,x:<$10", "mpy y1,#$17,a", "debugcc",      "trapne",
        "brkgt",           "do forever,$1235",
    };
    // Each line goes from text to words and back to text. No expected words are listed, so an
    // encoding error that the disassembler mirrors would go unnoticed here; the tables with fixed
    // words cover that side.
    for (const char *line : lines) {
        SCOPED_TRACE(line);
        // All lines are assembled at location 0, so with "*" standing for the current location the
        // distance and the target are the same number: "*+$1234" is 0x1234, and "*-$2" is -2, or
        // 0xfffffe in 24 bits.
        asm_assemble_line(line, 0);
        // Fatal, because the words of a refused line would mean nothing to the disassembler. The
        // first refused line therefore ends the test, with the assembler's message in the output;
        // the message may be null, hence the test before it is streamed.
        ASSERT_GT(asm_result.status, 0) << (asm_result.message ? asm_result.message : "");
        // Copies the result into consecutive words, the form the disassembler reads. Two are
        // enough, since no line in the list needs more. For a one-word instruction the second is
        // passed along too, and the returned count shows that it was not taken as part of the
        // instruction.
        uint32_t ws[2] = {asm_result.word0, asm_result.word1};
        // The additional character leaves room for the terminating null, which the string
        // comparison below depends on.
        char text[dis_text_max + 1];
        // This call also fills text, so it has to come before the comparison. The returned word
        // count must agree with the assembler's: 1 for "pflush", 2 for "do forever,$1235".
        EXPECT_EQ(dis_disassemble(ws, text, 0, 0, nullptr), asm_result.status);
        // Adjustments made while encoding must be undone exactly. For "do forever,$1235" the
        // stored word is the end address less one, 0x1234, and the disassembler has to add the one
        // back to print $1235.
        EXPECT_STREQ(text, line);
    }
}

// Brackets the limit on line length without stating it: 311 characters are refused and 254 are
// accepted. A change of the limit within that gap does not show up here.
TEST(AsmExamples, OverlongLineIsRefused) {
    // The statement itself is short and valid; 11 characters and 300 of comment make 311. So
    // comment text counts towards the length, and the line is refused although everything before
    // the semicolon would assemble.
    std::string line = "move x0,a ;" + std::string(300, 'c');
    asm_assemble_line(line.c_str(), 0);
    EXPECT_EQ(asm_result.status, -1);
    // The string comparison copes with a null message and reports it as a difference, so no
    // separate null check is needed before it.
    EXPECT_STREQ(asm_result.message, "Line too long");
    // Three characters, 250 blanks and a semicolon make 254, still within the limit. The long run
    // of blanks between the mnemonic and an empty comment must not be taken for an operand field.
    std::string blanks = "nop" + std::string(250, ' ') + ";";
    asm_assemble_line(blanks.c_str(), 0);
    // Coming straight after a refused line, this also shows that the error status does not carry
    // over into the next call.
    EXPECT_EQ(asm_result.status, 1);
}

// Guards the rules that the mnemonic table has to keep when rows are added or changed: strict
// order by name, each row reachable by lookup except for a few refused names, and opcodes within
// one instruction word.
TEST(AsmExamples, MnemonicTableIsSortedAndEveryRowIsFound) {
    int n = asm_mnemonic_count();
    // Adding or removing a mnemonic means changing this number as well. The check is fatal, so
    // with an unexpected count none of the rows are examined.
    ASSERT_EQ(n, 255);
    for (int i = 0; i < n; i++) {
        const asm_mnemonic *row = asm_mnemonic_row(i);
        SCOPED_TRACE(row->name);
        // The first row has no predecessor to compare with.
        if (i > 0) {
            // Strictly less, so two rows with the same name fail here just as two in the wrong
            // order do. The order is that of strcmp, by character code, which a new row has to
            // follow.
            EXPECT_LT(strcmp(asm_mnemonic_row(i - 1)->name, row->name), 0);
        }
        // These names must not be found even if the table has a row for them. That agrees with the
        // first table of lines, where "dor", "norm" and "brset" give "Unrecognized mnemonic". A
        // name that is to become usable has to leave this list, and its error row there has to
        // change too.
        bool refused = false;
        for (const char *name : {"brclr", "brset", "bsclr", "bsset", "dor", "norm"})
            refused |= strcmp(name, row->name) == 0;
        // Compares addresses, not names: the lookup has to return this very row, or null for a
        // refused name. A copy of the row or a neighbour with similar contents would fail.
        EXPECT_EQ(asm_find_mnemonic(row->name), refused ? nullptr : row);
        // An instruction word has 24 bits, so the top 8 bits of the 32-bit value must be clear:
        // 0xffffff would pass and 0x1000000 would fail.
        EXPECT_EQ(row->opcode & ~0xffffffu, 0u);
    }
    // Synonyms share class and template.
    EXPECT_EQ(asm_find_mnemonic("bhs")->opcode, asm_find_mnemonic("bcc")->opcode);
    // The lookup results are dereferenced at once, so both spellings must be in the table and must
    // not be among the refused names. Changing the opcode of one spelling means changing the other
    // with it.
    EXPECT_EQ(asm_find_mnemonic("jlo")->opcode, asm_find_mnemonic("jcs")->opcode);
    // The condition has more than one spelling here too, and both must lead to the same opcode, so
    // that "tneq x0,a" starts from the same base as the "tne x0,a" of the first table.
    EXPECT_EQ(asm_find_mnemonic("tneq")->opcode, asm_find_mnemonic("tne")->opcode);
}

} // namespace
