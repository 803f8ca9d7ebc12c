// Disassembler: one sample line per instruction class, the edge words,
// the words the assembler produces for its own examples, and the
// effective addresses.
#include <gtest/gtest.h>

#include <string>

#include "asm/dis.h"
#include "asm/dis_gen.h"
#include "core/insn_class.h"
#include "core/insn_decode.h"

namespace {

// Checks the disassembler by feeding it one instruction word and the word after it, then comparing
// the printed line, the count of words used and the reported addresses. Table tests hold rows of
// input and expected output and pass each row through the shared helpers, while two sweeps step
// through the 24-bit range and test general rules instead of fixed text. The address tests share a
// fixture whose register snapshot is set before each test and goes in through the same structure
// that brings the results back. A word count of 0 marks a line of data throughout.
struct dis_case {
    uint32_t word;
    uint32_t next;
    const char *text;
    int words;
};

// Runs one disassembly and hands back the text by value. The word count goes out only when the
// caller passes a pointer for it. The ea argument works both ways: the caller fills in the pc and
// the registers, and the call leaves the addresses, flags and word count in the same structure.
std::string dis(uint32_t w, uint32_t next, int *words = nullptr, dis_ea_info *ea = nullptr)
{
    // Both words are supplied even for a one-word instruction, because only the decoding tells
    // whether the second one is used.
    uint32_t ws[2] = {w, next};
    // The extra byte holds the terminating zero, so a line may use all dis_text_max characters.
    char text[dis_text_max + 1];
    int n = dis_disassemble(ws, text, 0, 0, ea);
    if (words)
        *words = n;
    // The conversion to std::string copies the characters up to the terminator before the local
    // buffer goes out of scope.
    return text;
}

// Compares one table row. The expectations do not stop the test, so one run reports every row that
// differs. Each message carries the word in hex, since all rows fail at the same source line and
// could not be told apart otherwise.
void check(const dis_case &c)
{
    int n = -1;
    // This call also fills n, so it has to come before the check of the count below.
    EXPECT_EQ(dis(c.word, c.next, &n), c.text) << std::hex << "word $" << c.word;
    EXPECT_EQ(n, c.words) << std::hex << "word $" << c.word;
}

// One line per class, each word followed by $1234.
constexpr dis_case class_samples[] = {
    {0x800000, 0x1234, "move x0,x:(r0) y0,y:(r4)", 1},   // 0
    {0x704000, 0x1234, "move n0,x:(r0)-n0", 1},          // 1
    {0x700000, 0x1234, "move n0,x:<$0", 1},              // 2
    {0x604000, 0x1234, "move r0,x:(r0)-n0", 1},          // 3
    {0x600000, 0x1234, "move r0,x:<$0", 1},              // 4
    {0x504000, 0x1234, "move a0,x:(r0)-n0", 1},          // 5
    {0x500000, 0x1234, "move a0,x:<$0", 1},              // 6
    {0x444000, 0x1234, "move x0,x:(r0)-n0", 1},          // 7
    {0x440000, 0x1234, "move x0,x:<$0", 1},              // 8
    {0x404000, 0x1234, "move a10,l:(r0)-n0", 1},         // 9
    {0x400000, 0x1234, "move a10,l:<$0", 1},             // 10
    {0x380000, 0x1234, "move #$0,n0", 1},                // 11
    {0x300000, 0x1234, "move #$0,r0", 1},                // 12
    {0x280000, 0x1234, "move #$0,a0", 1},                // 13
    {0x240000, 0x1234, "move #$0,x0", 1},                // 14
    {0x23b2fa, 0x1234, "mac y1,x1,b n5,r2", 1},          // 15
    {0x219f4e, 0x1234, "and x0,b a1,n7", 1},             // 16
    {0x20fafe, 0x1234, "mac -y1,x1,b y1,n2", 1},         // 17
    {0x204000, 0x1234, "move (r0)-n0", 1},               // 18
    {0x20000e, 0x1234, "subr a,b ", 1},                  // 19
    {0x104000, 0x1234, "move a,x0 y0,y:(r0)-n0", 1},     // 20
    {0x100000, 0x1234, "move x0,x:(r0)-n0 a,y0", 1},     // 21
    {0x0f0000, 0x1234, "jscc <$0", 1},                   // 22
    {0x0e0000, 0x1234, "jcc <$0", 1},                    // 23
    {0x0d0000, 0x1234, "jsr <$0", 1},                    // 24
    {0x0c0000, 0x1234, "jmp <$0", 1},                    // 25
    {0x0bc0a0, 0x1234, "jscc (r0)-n0", 1},               // 26
    {0x0bc080, 0x1234, "jsr (r0)-n0", 1},                // 27
    {0x0be465, 0x1234, "btst #$5,m4", 1},                // 28
    {0x0bdd41, 0x1234, "bchg #$1,n5", 1},                // 29
    {0x0be727, 0x1234, "jsset #$7,m7,$1234", 2},         // 30
    {0x0bde07, 0x1234, "jsclr #$7,n6,$1234", 2},         // 31
    {0x0b80a0, 0x1234, "jsset #$0,x:<<$ffc0,$1234", 2},  // 32
    {0x0b8080, 0x1234, "jsclr #$0,x:<<$ffc0,$1234", 2},  // 33
    {0x0b8020, 0x1234, "btst #$0,x:<<$ffc0", 1},         // 34
    {0x0b8000, 0x1234, "bchg #$0,x:<<$ffc0", 1},         // 35
    {0x0b40a0, 0x1234, "jsset #$0,x:(r0)-n0,$1234", 2},  // 36
    {0x0b4080, 0x1234, "jsclr #$0,x:(r0)-n0,$1234", 2},  // 37
    {0x0b4020, 0x1234, "btst #$0,x:(r0)-n0", 1},         // 38
    {0x0b4000, 0x1234, "bchg #$0,x:(r0)-n0", 1},         // 39
    {0x0b00a0, 0x1234, "jsset #$0,x:<$0,$1234", 2},      // 40
    {0x0b0080, 0x1234, "jsclr #$0,x:<$0,$1234", 2},      // 41
    {0x0b0020, 0x1234, "btst #$0,x:<$0", 1},             // 42
    {0x0b0000, 0x1234, "bchg #$0,x:<$0", 1},             // 43
    {0x0ac0a0, 0x1234, "jcc (r0)-n0", 1},                // 44
    {0x0ac080, 0x1234, "jmp (r0)-n0", 1},                // 45
    {0x0ace61, 0x1234, "bset #$1,a", 1},                 // 46
    {0x0ad243, 0x1234, "bclr #$3,r2", 1},                // 47
    {0x0acf29, 0x1234, "jset #$9,b,$1234", 2},           // 48
    {0x0add06, 0x1234, "jclr #$6,n5,$1234", 2},          // 49
    {0x0a80a0, 0x1234, "jset #$0,x:<<$ffc0,$1234", 2},   // 50
    {0x0a8080, 0x1234, "jclr #$0,x:<<$ffc0,$1234", 2},   // 51
    {0x0a8020, 0x1234, "bset #$0,x:<<$ffc0", 1},         // 52
    {0x0a8000, 0x1234, "bclr #$0,x:<<$ffc0", 1},         // 53
    {0x0a40a0, 0x1234, "jset #$0,x:(r0)-n0,$1234", 2},   // 54
    {0x0a4080, 0x1234, "jclr #$0,x:(r0)-n0,$1234", 2},   // 55
    {0x0a4020, 0x1234, "bset #$0,x:(r0)-n0", 1},         // 56
    {0x0a4000, 0x1234, "bclr #$0,x:(r0)-n0", 1},         // 57
    {0x0a00a0, 0x1234, "jset #$0,x:<$0,$1234", 2},       // 58
    {0x0a0080, 0x1234, "jclr #$0,x:<$0,$1234", 2},       // 59
    {0x0a0020, 0x1234, "bset #$0,x:<$0", 1},             // 60
    {0x0a0000, 0x1234, "bclr #$0,x:<$0", 1},             // 61
    {0x098000, 0x1234, "move y0,b b,y:(r0)-n0", 1},      // 62
    {0x090000, 0x1234, "move b,x:(r0)-n0 x0,b", 1},      // 63
    {0x088000, 0x1234, "move y0,a a,y:(r0)-n0", 1},      // 64
    {0x084080, 0x1234, "movep x:<<$ffc0,x:(r0)-n0", 1},  // 65
    {0x084040, 0x1234, "movep x:<<$ffc0,p:(r0)-n0", 1},  // 66
    {0x09db1b, 0x1234, "movep n3,y:<<$ffdb", 1},         // 67
    {0x080000, 0x1234, "move a,x:(r0)-n0 x0,a", 1},      // 68
    {0x07e18a, 0x1234, "move p:(r1),a2", 1},             // 69
    {0x07041d, 0x1234, "move n5,p:<$4", 1},              // 70
    {0x06da20, 0x1234, "rep n2", 1},                     // 71
    {0x06c500, 0x1234, "do x1,$1235", 2},                // 72
    {0x064020, 0x1234, "rep x:(r0)-n0", 1},              // 73
    {0x064000, 0x1234, "do x:(r0)-n0,$1235", 2},         // 74
    {0x0600a0, 0x1234, "rep #<$0", 1},                   // 75
    {0x060080, 0x1234, "do #<$0,$1235", 2},              // 76
    {0x060020, 0x1234, "rep x:<$0", 1},                  // 77
    {0x060000, 0x1234, "do x:<$0,$1235", 2},             // 78
    {0x054038, 0x1234, "move sz,x:(r0)-n0", 1},          // 79
    {0x054020, 0x1234, "move m0,x:(r0)-n0", 1},          // 80
    {0x0500b8, 0x1234, "move #$0,sz", 1},                // 81
    {0x0500a0, 0x1234, "move #$0,m0", 1},                // 82
    {0x050038, 0x1234, "move sz,x:<$0", 1},              // 83
    {0x050020, 0x1234, "move m0,x:<$0", 1},              // 84
    {0x04fcbd, 0x1234, "move ssh,ssl", 1},               // 85
    {0x04e6a2, 0x1234, "move m6,m2", 1},                 // 86
    {0x044008, 0x1234, "lua (r0)-n0,a0", 1},             // 87
    {0x044000, 0x1234, "lua (r0)-n0,x0", 1},             // 88
    {0x030000, 0x1234, "tcc b,a r0,r0", 1},              // 89
    {0x020000, 0x1234, "tcc b,a", 1},                    // 90
    {0x018040, 0x1234, "div x0,a", 1},                   // 92
    {0x000300, 0x1234, "debugcc", 1},                    // 93
    {0x000200, 0x1234, "debug", 1},                      // 94
    {0x0000f8, 0x1234, "ori #$0,mr", 1},                 // 95
    {0x0000b8, 0x1234, "andi #$0,mr", 1},                // 96
    {0x00008c, 0x1234, "enddo", 1},                      // 97
    {0x000087, 0x1234, "stop", 1},                       // 98
    {0x000086, 0x1234, "wait", 1},                       // 99
    {0x000084, 0x1234, "reset", 1},                      // 100
    {0x00000c, 0x1234, "rts", 1},                        // 101
    {0x00000a, 0x1234, "dec a", 1},                      // 102
    {0x000008, 0x1234, "inc a", 1},                      // 103
    {0x000006, 0x1234, "swi", 1},                        // 104
    {0x000005, 0x1234, "illegal", 1},                    // 105
    {0x000004, 0x1234, "rti", 1},                        // 106
    {0x000000, 0x1234, "nop", 1},                        // 107
    {0x0101c0, 0x1234, "mpy y1,#$1,a", 1},               // 109 (shift counts 1-23)
    {0x0d1800, 0x1234, "bscc r0", 1},                    // 126
    {0x0d1840, 0x1234, "bcc r0", 1},                     // 127
    {0x0d1880, 0x1234, "bsr r0", 1},                     // 128
    {0x0d18c0, 0x1234, "bra r0", 1},                     // 129
    {0x0d1000, 0x1234, "bscc >*+$1234", 2},              // 130
    {0x0d1040, 0x1234, "bcc >*+$1234", 2},               // 131
    {0x0d1080, 0x1234, "bsr >*+$1234", 2},               // 132
    {0x0d10c0, 0x1234, "bra >*+$1234", 2},               // 133
    {0x050000, 0x1234, "bscc <*", 1},                    // 134
    {0x050400, 0x1234, "bcc <*", 1},                     // 135
    {0x050800, 0x1234, "bsr <*", 1},                     // 136
    {0x050c00, 0x1234, "bra <*", 1},                     // 137
    {0x040008, 0x1234, "lua (r0+$0),n0", 1},             // 142
    {0x040000, 0x1234, "lua (r0+$0),r0", 1},             // 143
    {0x04c000, 0x1234, "lra r0,x0", 1},                  // 144
    {0x044040, 0x1234, "lra >*+$1234,x0", 2},            // 145
    {0x000010, 0x1234, "trapcc", 1},                     // 150
    {0x039fba, 0x1234, "move y:(r7-$1a),a2", 1},         // 151
    {0x0b7197, 0x1234, "move r7,y:(r1+$1234)", 2},       // 152
    {0x0141c0, 0x1234, "mpyi #>$1234,x0,a", 2},          // 155
    {0x020800, 0x1234, "tcc r0,r0", 1},                  // 156
    {0x202000, 0x1234, "move ifcc", 1},                  // 157
    {0x0c1c00, 0x1234, "asr #$0,a,a", 1},                // 158
    {0x0c1e56, 0x1234, "asl b1,b,a", 1},                 // 159
    {0x0c1800, 0x1234, "extract #$1234,a,a", 2},         // 160
    {0x0c1e80, 0x1234, "lsl #$0,a", 1},                  // 161
    {0x0c1a1f, 0x1234, "extract y1,b,b", 1},             // 162
    {0x0c1920, 0x1234, "insert #$1234,a0,a", 2},         // 163
    {0x0c1b66, 0x1234, "insert b1,x1,a", 1},             // 164
    {0x0c1b8e, 0x1234, "merge y1,a", 1},                 // 166
    {0x0c1e00, 0x1234, "clb a,a", 1},                    // 167
    {0x0c1e26, 0x1234, "normf b1,a", 1},                 // 168
    {0x0c1e38, 0x1234, "lsr x0,a", 1},                   // 169
    {0x014080, 0x1234, "add #<$0,a", 1},                 // 170
    {0x0140c0, 0x1234, "add #>$1234,a", 2},              // 171
    {0x04c5b0, 0x1234, "move x1,vba", 1},                // 172
    {0x012480, 0x1234, "dmacss x0,x0,a", 1},             // 173
    {0x012680, 0x1234, "macsu x0,x0,a", 1},              // 174
    {0x012780, 0x1234, "mpysu x0,x0,a", 1},              // 175
    {0x074000, 0x1234, "movep x:<<$ff80,x:(r0)-n0", 1},  // 176
    {0x070080, 0x1234, "movep y:<<$ff80,x:(r0)-n0", 1},  // 177
    {0x04db85, 0x1234, "movep n3,x:<<$ff85", 1},         // 178
    {0x04f078, 0x1234, "movep vba,y:<<$ffb8", 1},        // 179
    {0x008000, 0x1234, "movep x:<<$ff80,p:(r0)-n0", 1},  // 180
    {0x04d7aa, 0x1234, "move r7,ep", 1},                 // 193
    {0x054030, 0x1234, "move vba,x:(r0)-n0", 1},         // 194
    {0x057e2a, 0x1234, "move ep,x:-(r6)", 1},            // 195
    {0x0500b0, 0x1234, "move #$0,vba", 1},               // 196
    {0x057faa, 0x1234, "move #$7f,ep", 1},               // 197
    {0x050030, 0x1234, "move vba,x:<$0", 1},             // 198
    {0x05a56a, 0x1234, "move y:<$25,ep", 1},             // 199
    {0x000210, 0x1234, "brkcc", 1},                      // 200
    {0x000203, 0x1234, "do forever,$1235", 2},           // 201
    {0x0c1ff0, 0x1234, "cmpu b,a", 1},                   // 203
    {0x0bc0c0, 0x1234, "vsl b,0,l:(r0)-n0", 1},          // 205
    // The cache-control instructions execute on this core, so they are
    // shown as instructions.
    {0x000001, 0x1234, "pflushun", 1},                   // 204
    {0x000002, 0x1234, "pfree", 1},                      // 146
    {0x000003, 0x1234, "pflush", 1},                     // 147
    {0x00000f, 0x1234, "plockr >*+$1234", 2},            // 148
    {0x00000e, 0x1234, "punlockr >*+$1234", 2},          // 149
    {0x0ac081, 0x1234, "punlock (r0)-n0", 1},            // 153
    {0x0bc081, 0x1234, "plock (r0)-n0", 1},              // 154
};

TEST(Disassembler, SampleLineOfEveryClass)
{
    // With $1234 as the following word, a row shows at once whether that word was used: two-word
    // rows print it and expect a count of 2. The do rows print $1235, because the loop end is
    // shown as the extension word plus one. A new row needs the same following word to stay
    // comparable with the others.
    for (const dis_case &c : class_samples)
        check(c);
}

// Classes the core does not define are data: norm, brclr and its family,
// dor, dor forever and the undefined opcode.
TEST(Disassembler, UndefinedClassesAreData)
{
    // The second word is $1234 for these too, yet the expected count is 0 and the text holds the
    // first word alone, so nothing of the following word may leak into a data line.
    for (uint32_t w : {0x01d815u, 0x0dc0a0u, 0x0d8000u, 0x0cc0a0u, 0x06c010u, 0x064010u, 0x060090u,
                       0x060010u, 0x0480a0u, 0x048000u, 0x000202u, 0x0000ffu}) {
        // Sixteen bytes are ample: "dc $" takes 4, a 24-bit word at most 6 digits, and the
        // terminator 1.
        char want[16];
        // The %x format writes no leading zeros, which is the form the disassembler uses: $01d815
        // is expected as "dc $1d815" and $0000ff as "dc $ff".
        snprintf(want, sizeof want, "dc $%x", w);
        int n = -1;
        EXPECT_EQ(dis(w, 0x1234, &n), want) << std::hex << w;
        // The count is 0 although the data line stands for one word of memory. A caller that walks
        // through memory must therefore treat 0 as data and still step forward by itself.
        EXPECT_EQ(n, 0);
    }
}

// Covers limits where a small change in the word or its extension changes the outcome: signed
// displacements, wrapping at 24 bits, field ranges, and pairs of words of which one is an
// instruction and the other data.
TEST(Disassembler, EdgeWords)
{
    // A short branch keeps nine signed bits in bits 9-6 and 4-0. In $055ec4 these are 1011 and
    // 00100, joined $164, and less $200 that is -$9c. A long displacement is signed over 24 bits,
    // so $fffffe prints as -$2, and zero prints no offset. The loop end of do forever wraps, so
    // $ffffff gives $0. The words $56c040 and $56c048 differ in the destination of the add: the
    // second adds to b while the move loads a, but the first would write a twice and is data.
    static constexpr dis_case cases[] = {
        {0x200013, 0, "clr a ", 1},
        {0x0af080, 0x1234, "jmp >$1234", 2},
        {0x44f400, 0x1234, "move #>$1234,x0", 2},
        {0x0d1000, 0x1234, "bscc >*+$1234", 2},
        {0x0d1000, 0xfffffe, "bscc >*-$2", 2},
        {0x0d1000, 0, "bscc >*", 2},
        {0x050c00, 0, "bra <*", 1},
        {0x055ec4, 0, "bra <*-$9c", 1},
        {0x05cd57, 0, "bra <*+$b7", 1},
        {0x000203, 0x1234, "do forever,$1235", 2},
        {0x000203, 0xffffff, "do forever,$0", 2},
        {0x0000ff, 0, "dc $ff", 0},
        {0x200015, 0, "maxm a,b ", 1},
        {0x20001d, 0, "max a,b ", 1},
        {0x56c040, 0, "dc $56c040", 0},
        {0x56c048, 0, "add x0,b x:(r0)-n0,a", 1},
        // Bit numbers 16-23 address the upper bits of 24-bit operands.
        {0x0be470, 0, "btst #$10,m4", 1},
        {0x0be477, 0, "btst #$17,m4", 1},
        {0x0be478, 0, "dc $be478", 0},
        // A shift count of 0 is refused by the core.
        {0x0100c0, 0, "dc $100c0", 0},
        // maxm writes b; a dc line keeps the word as read, the $15 byte included.
        {0x57c015, 0, "dc $57c015", 0},
        // Undefined register codes and undefined operations.
        {0x200004, 0, "dc $200004", 0},
        {0x0c1e50, 0, "dc $c1e50", 0},
        // Writing an immediate is not a transfer.
        {0x447400, 0x1234, "dc $447400", 0},
        // asl/asr's immediate class with bit 9 set runs as the word with
        // bit 8 clear, and is shown as it (data where that one is refused).
        {0x0c1fa4, 0, "lsl #$12,a", 1},
        {0x0c1fe5, 0, "lsr #$12,b", 1},
        {0x0c1f56, 0, "asl b1,b,a", 1},
        {0x0c1f77, 0, "asr b1,b,b", 1},
        {0x0c1f38, 0, "lsr x0,a", 1},
        {0x0c1f02, 0, "clb b,a", 1},
        {0x0c1f2d, 0, "normf x1,b", 1},
        {0x0c1f50, 0, "dc $c1f50", 0},
        {0x0c1ff8, 0, "cmpu x0,a", 1},
    };
    for (const dis_case &c : cases)
        check(c);
}

// Words that the assembler produces for its own examples: the
// disassembly must read back as the same instruction.
TEST(Disassembler, AssemblerExamples)
{
    // The lua rows show a seven-bit signed displacement split over bits 13-11 and 7-4. In $040235
    // the parts are 000 and 0011, giving 3. In $043ad5 they are 111 and 1101, joined $7d, which is
    // -3. The immediate asr keeps its count in bits 6-1 and the destination in bit 0, so the low
    // byte $07 means a count of 3 into b. The do rows store $ff and print $100. One-word rows pass
    // 0 as the following word, except where the second word matters.
    static constexpr dis_case cases[] = {
        {0x045919, 0, "lua (r1)+,n1", 1},
        {0x040235, 0, "lua (r2+$3),r5", 1},
        {0x043ad5, 0, "lua (r2-$3),r5", 1},
        {0x022040, 0, "tne x0,a", 1},
        {0x030009, 0, "tcc a,b r0,r1", 1},
        {0x065800, 0xff, "do x:(r0)+,$100", 2},
        {0x062040, 0xff, "do y:<$20,$100", 2},
        {0x06cc00, 0xff, "do a1,$100", 2},
        {0x06ffaf, 0, "rep #<$fff", 1},
        {0x066160, 0, "rep y:(r1)", 1},
        {0x014580, 0, "add #<$5,a", 1},
        {0x200080, 0, "mpy x0,x0,a ", 1},
        {0x2000fc, 0, "mpy -y1,x1,b ", 1},
        {0x0103d0, 0, "mpy x0,#$3,a", 1},
        {0x0141e0, 0x123456, "mpyi #>$123456,x1,a", 2},
        {0x01278e, 0, "mpysu y0,x1,a", 1},
        {0x0c1b78, 0, "insert x0,y1,a", 1},
        {0x0c1921, 0x505, "insert #$505,a0,b", 2},
        {0x0c1a1c, 0, "extract x1,b,a", 1},
        {0x0c1881, 0x1234, "extractu #$1234,a,b", 2},
        {0x0c1b85, 0, "merge a1,b", 1},
        {0x0c1e02, 0, "clb b,a", 1},
        {0x0c1e2d, 0, "normf x1,b", 1},
        {0x0c1ff8, 0, "cmpu x0,a", 1},
        {0x018068, 0, "div x1,b", 1},
        {0x0c1c07, 0, "asr #$3,a,b", 1},
        {0x0c1e49, 0, "asl x0,a,b", 1},
        {0x0c1eca, 0, "lsr #$5,a", 1},
        {0x0c1e1d, 0, "lsl x1,b", 1},
        {0x0bd8d0, 0, "vsl b,1,l:(r0)+", 1},
    };
    for (const dis_case &c : cases)
        check(c);
}

// Checks the table itself instead of any output, so it also reaches classes for which the sample
// table has no row, such as 91 and 108. Adding a class without giving its row a gen fails here
// with the class number.
TEST(Disassembler, EveryClassHasAGenerator)
{
    for (int c = 0; c < dis_class_count; c++)
        EXPECT_NE(dis_class_rows[c].gen, nullptr) << "class " << c;
}

// Every 24-bit word gives a line that fits the buffer, is lower case, and
// is either an instruction of 1 or 2 words or a dc line of 0.
TEST(Disassembler, EveryWordGivesAWellFormedLine)
{
    // The step of 23 keeps the sweep to about 730,000 words. Because it is odd, the low byte runs
    // through all 256 values in every 256 steps, so the operation and register fields there keep
    // changing along with the upper bits.
    for (uint32_t w = 0; w < 0x1000000; w += 0x17) {
        int n = -1;
        // The following word $abcdef is made of letter digits only, so an extension word printed
        // in upper case would be caught by the character check below.
        std::string t = dis(w, 0xabcdef, &n);
        // The assertions in this loop end the test at the first bad word, which keeps a general
        // error from printing a message for every word of the sweep.
        ASSERT_LE(t.size(), static_cast<size_t>(dis_text_max)) << std::hex << w;
        ASSERT_GE(n, 0);
        ASSERT_LE(n, 2);
        // Compares two truth values, so it fails both for a data line with a nonzero count and for
        // an instruction with a count of 0. Searching with rfind from position 0 can match only at
        // the very start of the line.
        ASSERT_EQ(n == 0, t.rfind("dc $", 0) == 0) << std::hex << w << " " << t;
        for (char ch : t)
            ASSERT_FALSE(ch >= 'A' && ch <= 'Z') << std::hex << w << " " << t;
    }
}

// The disassembler shows only what the core accepts: every word printed as
// an instruction decodes as a legal instruction.
TEST(Disassembler, ShownWordsAreLegalToTheCore)
{
    // The step of 19 differs from the one in the sweep above, so the two tests mostly visit
    // different words.
    for (uint32_t w = 0; w < 0x1000000; w += 0x13) {
        uint32_t ws[2] = {w, 0x1234};
        char text[dis_text_max + 1];
        // Data lines are skipped, so the check runs one way: whatever is shown must be legal, but
        // a legal word that is shown as data passes unnoticed.
        if (dis_disassemble(ws, text, 0, 0, nullptr) == 0)
            continue;
        // Value initialisation clears the fields that are not set here, so nothing from an earlier
        // word can affect the decoding.
        decoded_insn d{};
        d.opcode = static_cast<int32_t>(w);
        // The same extension word as in ws, so that the decoder and the disassembler judge the
        // same pair of words.
        d.ext_word = 0x1234;
        uint32_t ill = 0;
        // The verdict is the return value, which must be 1. The value left in ill is not examined.
        ASSERT_EQ(core_decode_insn_on(d, 0, 0, 0, &ill), 1) << std::hex << w << " " << text;
    }
}

// Pins down the two number formatters: zero still yields one digit, dis_hex returns the length of
// the text, and dis_short_text puts a dollar sign in front. The value is not cut to 24 bits, so
// $ffffffff keeps all eight digits and needs ten bytes with sign and terminator. The buffer is
// reused, so each result is compared before the next call.
TEST(Disassembler, HexFormatters)
{
    char buf[16];
    EXPECT_EQ(dis_hex(0, buf), 1);
    EXPECT_STREQ(buf, "0");
    dis_short_text(0xabcdef, buf);
    EXPECT_STREQ(buf, "$abcdef");
    dis_short_text(0xffffffff, buf);
    EXPECT_STREQ(buf, "$ffffffff");
}

// Supplies the machine state that address calculation depends on. The framework builds a new
// fixture for each test, so a test may change registers without affecting another one. Within a
// test the same structure passes through several calls, and its result fields must be checked
// before the next call replaces them.
struct EffectiveAddress : ::testing::Test {
    dis_ea_info ea{};
    void SetUp() override
    {
        ea.pc = 0x40;
        for (int i = 0; i < 8; i++) {
            // Each register gets its own value, r0 = $100 up to r7 = $800, far enough apart that a
            // wrong address shows which register was used.
            ea.r[i] = 0x100 * (i + 1);
            ea.n[i] = 2;
            // A modifier of $ffffff selects linear addressing, so offsets are plainly added until
            // a test sets another modifier.
            ea.m[i] = 0xffffff;
        }
    }
};

// The address reported is the one the move would access. A post-update form gives the register as
// it stands, $100, while the indexed form gives $100 + 2 and the pre-decrement form $100 - 1. The
// snapshot is only read: after the first line, with its +n0 update, the second still starts from
// r0 = $100 and not $102.
TEST_F(EffectiveAddress, MovesUseTheRegisterSnapshot)
{
    dis(0x444800, 0, nullptr, &ea);  // move x0,x:(r0)+n0
    EXPECT_EQ(ea.x_addr, 0x100u);
    // Flag value 2 marks an address in x memory, held in x_addr.
    EXPECT_EQ(ea.ea_flags, 2u);
    EXPECT_EQ(ea.words, 1u);
    dis(0x44e800, 0, nullptr, &ea);  // move x:(r0+n0),x0
    EXPECT_EQ(ea.x_addr, 0x102u);
    dis(0x44f800, 0, nullptr, &ea);  // move x:-(r0),x0
    EXPECT_EQ(ea.x_addr, 0xffu);
}

// With the modifier at 7 the address stays within the block 0 to 7. Adding 1 to 7 wraps to 0, and
// stepping down from 0 wraps to 7, where linear addressing would give 8 and $ffffff.
TEST_F(EffectiveAddress, IndexedFormsFollowTheModifier)
{
    ea.r[0] = 7;
    ea.n[0] = 1;
    ea.m[0] = 7;                     // modulo 8
    dis(0x44e800, 0, nullptr, &ea);  // move x:(r0+n0),x0
    EXPECT_EQ(ea.x_addr, 0u);
    ea.r[0] = 0;
    dis(0x44f800, 0, nullptr, &ea);  // move x:-(r0),x0
    EXPECT_EQ(ea.x_addr, 7u);
}

// Branch displacements count from the address of the instruction itself, here $40, while jmp and
// the loop end do not depend on the pc. Flag value 1 marks a program address in p_addr.
TEST_F(EffectiveAddress, ProgramTargets)
{
    dis(0x0d1000, 0x1234, nullptr, &ea);  // bscc >*+$1234
    // $40 + $1234 = $1274, without adding the length of the two-word instruction.
    EXPECT_EQ(ea.p_addr, 0x1274u);
    EXPECT_EQ(ea.ea_flags, 1u);
    EXPECT_EQ(ea.words, 2u);
    dis(0x055ec4, 0, nullptr, &ea);  // bra <*-$9c
    // $40 - $9c is -$5c, which is kept to 24 bits as $ffffa4.
    EXPECT_EQ(ea.p_addr, 0xffffa4u);
    dis(0x0af080, 0x1234, nullptr, &ea);  // jmp >$1234
    EXPECT_EQ(ea.p_addr, 0x1234u);
    dis(0x000203, 0x1234, nullptr, &ea);  // do forever
    EXPECT_EQ(ea.p_addr, 0x1235u);
    // The bits $300 put 3 in the register field. The register holds a displacement, so r3 = $400
    // plus the pc $40 gives $440.
    dis(0x0d18c0 | 0x300, 0, nullptr, &ea);  // bra r3
    EXPECT_EQ(ea.p_addr, 0x440u);
}

// The flags combine, 2 for x and 4 for y, giving 6. The two addresses come from different
// registers, r0 = $100 and r4 = $500, so a mix-up of the two halves would show.
TEST_F(EffectiveAddress, TwoMovesFillBothSpaces)
{
    dis(0x800000, 0, nullptr, &ea);  // move x0,x:(r0) y0,y:(r4)
    EXPECT_EQ(ea.ea_flags, 6u);
    EXPECT_EQ(ea.x_addr, 0x100u);
    EXPECT_EQ(ea.y_addr, 0x500u);
}

// A long move touches x and y memory at one address, so it has its own flag value 8 and reports
// the address in x_addr alone.
TEST_F(EffectiveAddress, LongMovesAndDisplacements)
{
    dis(0x404000 | (0x20 << 8), 0, nullptr, &ea);  // move a10,l:(r0)
    EXPECT_EQ(ea.ea_flags, 8u);
    EXPECT_EQ(ea.x_addr, 0x100u);
    dis(0x039fba, 0, nullptr, &ea);  // move y:(r7-$1a),a2
    EXPECT_EQ(ea.ea_flags, 4u);
    // r7 is $800, so the negative displacement leads to $7e6.
    EXPECT_EQ(ea.y_addr, 0x800u - 0x1a);
    dis(0x0b7197, 0x10, nullptr, &ea);  // move r7,y:(r1+$10)
    // r1 is $200, and the displacement $10 comes from the second word.
    EXPECT_EQ(ea.y_addr, 0x210u);
    dis(0x045919, 0, nullptr, &ea);  // lua (r1)+,n1
    EXPECT_EQ(ea.ea_flags, 1u);
    // lua accesses no memory, so what is reported is the value it computes: r1 after the
    // increment, $201, placed in p_addr with flag 1. A move with the same (r1)+ form would report
    // $200.
    EXPECT_EQ(ea.p_addr, 0x201u);
}

// Both operands of this movep lie in x memory, but there is only one x_addr. The second address
// goes into y_addr, and dis_ea_y2_x tells the reader to take it as an x address. Code that uses
// y_addr must look at that flag first.
TEST_F(EffectiveAddress, MovepKeepsBothAddressesInOneSpace)
{
    dis(0x084080 | (0x20 << 8) | 5, 0, nullptr, &ea);  // movep x:<<$ffc5,x:(r0)
    EXPECT_EQ(ea.ea_flags, dis_ea_x | dis_ea_y2_x);
    // The low six bits of the word hold 5, counted from the start of the peripheral range at
    // $ffc0.
    EXPECT_EQ(ea.x_addr, 0xffc5u);
    EXPECT_EQ(ea.y_addr, 0x100u);
}

// For a data word the structure agrees with the returned count of 0, and with no flag set none of
// the address fields is to be read.
TEST_F(EffectiveAddress, UndecodableWordsReachNothing)
{
    dis(0x0000ff, 0, nullptr, &ea);
    EXPECT_EQ(ea.words, 0u);
    EXPECT_EQ(ea.ea_flags, 0u);
}

} // namespace
