// The instruction decoder: one representative word of every class, written
// out as text so that a case reads like the instruction it decodes; the
// rejected classes; the PCD rule; and the decoder's class table.
//
// A decoded record is shown as
//     kind[.cond] [if|ifu] A:<alu operands> M:<move operands> f=<flags> s=<sign>
// with empty operand slots as "-" (trailing ones dropped), registers by name,
// "#$v" immediates, "x:$v" absolute addresses, "x:(r1)+n1" address modes and
// "!" after an operand whose register is not updated.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "core/core_reg.h"
#include "core/insn_check.h"
#include "core/insn_class_table.h"
#include "core/insn_decode.h"

namespace {

// Turns words into decoded records and records into one line of text, so that a test compares
// whole instructions as strings. The decode helper fills a record through core_decode_insn;
// decoded_text renders it, handing both operand lists to operands_text, which calls operand_text
// slot by slot, and that uses the register and number helpers. Values outside the known ranges
// come out as visible marks. Some tests run accepted, rejected and PCD-blocked words along this
// path, while others call the extractors of the decoder table directly, after clearing the record
// and setting its kind.
std::string reg_name(int32_t reg) {
    // Indexed by register number, so the order must follow the numbering of the register
    // constants: 0 is none, 1 is a, 33 is r0 and 53 is y1. A register inserted in the middle of
    // that numbering must be inserted here at the same place.
    static const char *const names[] = {
        "none", "a",    "a0", "a1",  "a2", "b",  "b0", "b1", "b2", "bcr", "ep",
        "iprc", "iprp", "la", "lc",  "m0", "m1", "m2", "m3", "m4", "m5",  "m6",
        "m7",   "n0",   "n1", "n2",  "n3", "n4", "n5", "n6", "n7", "omr", "pc",
        "r0",   "r1",   "r2", "r3",  "r4", "r5", "r6", "r7", "sc", "sp",  "sr",
        "ssh",  "ssl",  "sz", "vba", "x",  "x0", "x1", "y",  "y0", "y1"};
    // The table size is cast to a signed type to match reg. Negative numbers and numbers past the
    // end go on to the switch instead of indexing the table.
    if (reg >= 0 && reg < int32_t(sizeof names / sizeof names[0])) return names[reg];
    // Names for partial registers, such as the low byte of omr or one half of an accumulator.
    // Their constants must lie outside the table's range, or the lookup above would return first
    // with another name.
    switch (reg) {
    case reg_ccr:
        return "ccr";
    case reg_mr:
        return "mr";
    case reg_omr_low:
        return "omr.lo";
    case reg_eom:
        return "eom";
    // The halves appear where one accumulator feeds two memory operands: $480700 stores a.hi to
    // x:$7 and a.lo to y:$7.
    case reg_a_lim_hi:
        return "a.hi";
    case reg_b_lim_hi:
        return "b.hi";
    case reg_a_lim_lo:
        return "a.lo";
    case reg_b_lim_lo:
        return "b.lo";
    // An unexpected number becomes part of the text, so the failing comparison shows which
    // register code came out.
    default:
        return "reg" + std::to_string(reg);
    }
}

// Writes a negative value as a minus sign and its magnitude, so a branch offset of -1 reads -$1
// and not $ffffffff.
std::string hex(int32_t v) {
    // The longest result is a minus, a dollar sign and eight digits, which with the terminator
    // takes 11 bytes.
    char buf[16];
    std::snprintf(buf, sizeof buf, v < 0 ? "-$%x" : "$%x", unsigned(v < 0 ? -v : v));
    return buf;
}

std::string operand_text(const insn_operand &o) {
    // The index is the operand's space number; 0 means no memory space and adds no prefix, as for
    // registers and immediates.
    static const char *const spaces[] = {"", "x:", "y:", "p:"};
    std::string s = (o.space >= 0 && o.space <= 3) ? spaces[o.space] : "?:";
    // The offset register has the same digit as the address register, so r1 gives n1. This is
    // computed before the mode is known, also for names like a, where substr(1) yields an empty
    // string. An empty name in the table would make substr throw.
    std::string r = reg_name(o.reg), n = "n" + r.substr(1);
    switch (o.mode) {
    case opm_none:
        // An empty slot must have no space and no value. A question mark exposes one that does, as
        // in the $70f100 case, where the address field selects no mode but the slot is still
        // marked as a memory operand.
        return o.space || o.value ? "?" : "-";
    case opm_post_dec_n:
        s += "(" + r + ")-" + n;
        break;
    case opm_post_inc_n:
        s += "(" + r + ")+" + n;
        break;
    case opm_post_dec:
        s += "(" + r + ")-";
        break;
    case opm_post_inc:
        s += "(" + r + ")+";
        break;
    case opm_indirect:
        s += "(" + r + ")";
        break;
    case opm_indexed_n:
        s += "(" + r + "+" + n + ")";
        break;
    case opm_pre_dec:
        s += "-(" + r + ")";
        break;
    case opm_absolute:
        s += hex(o.value);
        break;
    case opm_immediate:
        s += "#" + hex(o.value);
        break;
    case opm_register:
        // A nonzero value is an offset to the register and prints in decimal: the second vsl case
        // has a in one slot and a+1 in another.
        s += r + (o.value ? "+" + std::to_string(o.value) : "");
        break;
    case opm_displaced:
        // The sign is taken out of the number so that it stands between register and offset: r7
        // with -$1a reads (r7-$1a), not (r7+-$1a).
        s += "(" + r + (o.value < 0 ? "-" : "+") + hex(o.value < 0 ? -o.value : o.value) + ")";
        break;
    default:
        // An unknown mode still gives a text, with its number, so it cannot pass for one of the
        // modes above.
        s += "mode" + std::to_string(o.mode);
        break;
    }
    // Marks an address that is computed without changing its register. In lua (r1)+!,n1 the result
    // goes to n1 and r1 keeps its value.
    return s + (o.no_update ? "!" : "");
}

// Taking the array by reference keeps its length in the type, so a list of another size does not
// compile and the start index of 3 stays right.
std::string operands_text(const insn_operand (&ops)[4]) {
    int last = 3;
    // Only trailing empty slots are dropped; earlier ones stay as dashes because the position
    // counts. A jump has its target in slot 2 and reads -,-,$123. A slot without a mode but with a
    // space is kept, so that operand_text can flag it. If all four are empty, last ends at -1 and
    // the text is empty.
    while (last >= 0 && ops[last].mode == opm_none && ops[last].space == 0)
        last--;
    std::string s;
    for (int i = 0; i <= last; i++)
        s += (i ? "," : "") + operand_text(ops[i]);
    return s;
}

std::string decoded_text(const decoded_insn &d) {
    // Tests the range before indexing, because a test may plant a kind such as 99 and a decoder
    // that left it in place must show up as kind? in the text.
    std::string s =
        d.kind >= 0 && d.kind < insn_kind_decoded_count ? insn_kind_names[d.kind] : "kind?";
    // Condition code 0 is a real condition, cc, so an unconditional instruction needs cc_always
    // here. A record that was merely zeroed would print .cc.
    if (d.cond != cc_always)
        s += std::string(".") + (d.cond >= 0 && d.cond < 16 ? cond_codes[d.cond].name : "?");
    // The form is separate from the kind: add.eq ifu has the kind of a plain add, with the
    // condition and the form beside it.
    if (d.form) s += d.form == insn_if ? " if" : d.form == insn_ifu ? " ifu" : " form?";
    // An empty list prints no label, which is why nop and rts are bare names in the table.
    std::string a = operands_text(d.alu_operand), m = operands_text(d.move_operand);
    if (!a.empty()) s += " A:" + a;
    if (!m.empty()) s += " M:" + m;
    // Printed in hex so that single bits can be read off. In the cases below bit $40 goes with
    // instructions that take the extension word, so f=c0 is $80 and $40 together.
    if (d.flags) {
        char buf[16];
        std::snprintf(buf, sizeof buf, " f=%x", unsigned(d.flags));
        s += buf;
    }
    // Mostly the sign of a product, 1 or -1, but the field can hold other numbers: one vsl case
    // expects 16. Zero is left out.
    if (d.sign) s += " s=" + std::to_string(d.sign);
    return s;
}

// Decodes one word with derivative 0. The caller must set *illegal beforehand, since the decoder
// adds bits to it and does not reset it.
decoded_insn decode(uint32_t word, uint32_t omr, int *result, uint32_t *illegal) {
    decoded_insn d{};
    d.opcode = int32_t(word);
    // A fixed extension word, so $1234 in an expected text shows where the second word ends up as
    // address, immediate or displacement.
    d.ext_word = 0x1234;
    *result = core_decode_insn(d, 0, omr, illegal);
    return d;
}

struct decode_case {
    // Checked on its own before decoding, because a word that drifts into another class could
    // still happen to give the same text.
    int cls;
    uint32_t word;
    // The whole text must match, so an operand, flag or sign that appears unexpectedly fails the
    // case just as a missing one does.
    const char *text;
};

// clang-format off
const decode_case decode_cases[] = {
    // parallel moves
    {0,   0xb4c940, "add A:x0,a M:x:(r1)+n1,x1,y0,y:(r6)+ f=a0"},
    {0,   0x806500, "none M:x0,x:(r5),y0,y:(r3) f=80"},
    {1,   0x7d5a00, "none M:n5,y:(r2)+ f=80"},
    {1,   0x70f100, "none M:?,n0 f=c0"},   // MMM 6, RRR 1: no mode, extension word taken
    {2,   0x7d1513, "clr A:a M:n5,y:$15 f=a0"},
    {3,   0x67f000, "none M:x:$1234,r7 f=c0"},
    {4,   0x68bf8c, "mpy A:x0,x0,b M:y:$3f,r0 f=a0 s=-1"},
    {5,   0x566300, "none M:a,x:(r3) f=80"},
    {6,   0x598511, "rnd A:a M:y:$5,b0 f=a0"},
    {7,   0x47fd51, "tfr A:y0,a M:x:-(r5),y1 f=a0"},
    {7,   0x44f400, "none M:#$1234,x0 f=c0"},
    {8,   0x442000, "none M:x0,x:$20 f=80"},
    {9,   0x4ae800, "none M:x:(r0+n0),a,y:(r0+n0),b f=80"},
    {10,  0x480700, "none M:a.hi,x:$7,a.lo,y:$7 f=80"},
    {11,  0x3b1203, "tst A:a M:#$12,n3 f=a0"},
    {12,  0x36ff00, "none M:#$ff,r6 f=80"},
    {12,  0x301200, "none M:#$12,r0 f=80"},
    {13,  0x2e1200, "none M:#$1200,a f=80"},
    {14,  0x241200, "none M:#$1200,x0 f=80"},
    {15,  0x234418, "add A:a,b M:n2,x0 f=a0"},
    {16,  0x218f00, "none M:a1,b f=80"},
    {17,  0x20f500, "none M:y1,r5 f=80"},
    {18,  0x204700, "none M:(r7)-n7 f=80"},
    {19,  0x200013, "clr A:a f=a0"},
    {19,  0x200015, "max A:a,b f=a0"},
    {19,  0x20001d, "max A:a,b f=a0"},
    {20,  0x19e600, "none M:b,x0,y:(r6),y1 f=80"},
    {21,  0x191100, "none M:a,x:(r1)-,a,y1 f=80"},
    {62,  0x09a110, "add A:b,a M:y0,b,b,y:(r1) f=a0"},
    {63,  0x091a00, "none M:b,x:(r2)+,x0,b f=80"},
    {64,  0x08b018, "add A:a,b M:y0,a,a,y:$1234 f=e0"},
    {68,  0x08008b, "macr A:x0,x0,b M:a,x:(r0)-n0,x0,a f=a0 s=1"},
    {157, 0x203a40, "add.eq ifu A:x0,a f=a0"},
    {157, 0x202300, "none.pl if f=80"},
    // jumps, branches, conditional transfers
    {22,  0x0fa123, "jsr.eq M:-,-,$123"},
    {23,  0x0e2456, "jmp.ne M:-,-,$456"},
    {24,  0x0d0789, "jsr M:-,-,$789"},
    {25,  0x0c0fff, "jmp M:-,-,$fff"},
    {26,  0x0be2a3, "jsr.pl M:-,-,(r2)"},
    {27,  0x0bf080, "jsr M:-,-,$1234 f=40"},
    {44,  0x0ad8a5, "jmp.ec M:-,-,(r0)+"},
    {45,  0x0af880, "jmp M:-,-,-(r0)"},
    {126, 0x0d1d09, "bsr.lt M:-,-,r5"},
    {127, 0x0d1842, "bra.ne M:-,-,r0"},
    {128, 0x0d1f80, "bsr M:-,-,r7"},
    {129, 0x0d19c0, "bra M:-,-,r1"},
    {130, 0x0d1000, "bsr.cc M:-,-,$1234 f=40"},
    {131, 0x0d104a, "bra.eq M:-,-,$1234 f=40"},
    {132, 0x0d1080, "bsr M:-,-,$1234 f=40"},
    {133, 0x0d10c0, "bra M:-,-,$1234 f=40"},
    {134, 0x053045, "bsr.pl M:-,-,$25"},
    {135, 0x05b7df, "bra.mi M:-,-,-$1"},
    {136, 0x050800, "bsr M:-,-,$0"},
    {137, 0x055ec4, "bra M:-,-,-$9c"},
    {137, 0x05cd57, "bra M:-,-,$b7"},
    {150, 0x000013, "trap.pl"},
    {200, 0x00021e, "brkcc.ls"},
    {93,  0x000304, "debug.nn"},
    {94,  0x000200, "debug"},
    {89,  0x03714a, "tcc.gt A:x0,b M:r1,r2 f=a0"},
    {90,  0x02f000, "tcc.le A:b,a f=a0"},
    {156, 0x027801, "tcc.gt M:r0,r1"},
    // bit instructions
    {28,  0x0bc565, "btst M:#$5,x1"},
    {29,  0x0bdd41, "bchg M:#$1,n5"},
    {30,  0x0be727, "jsset M:#$7,m7,$1234 f=40"},
    {31,  0x0bde07, "jsclr M:#$7,n6,$1234 f=40"},
    {32,  0x0bbfe3, "jsset M:#$3,y:$ffff,$1234 f=40"},
    {33,  0x0b8180, "jsclr M:#$0,x:$ffc1,$1234 f=40"},
    {34,  0x0b822f, "btst M:#$f,x:$ffc2"},
    {35,  0x0b8050, "bchg M:#$10,y:$ffc0"},
    {36,  0x0b4ba2, "jsset M:#$2,x:(r3)+n3,$1234 f=40"},
    {37,  0x0b67c1, "jsclr M:#$1,y:(r7),$1234 f=40"},
    {38,  0x0b7020, "btst M:#$0,x:$1234 f=40"},
    {39,  0x0b6904, "bchg M:#$4,x:(r1+n1)"},
    {40,  0x0b12a9, "jsset M:#$9,x:$12,$1234 f=40"},
    {41,  0x0b3fc0, "jsclr M:#$0,y:$3f,$1234 f=40"},
    {42,  0x0b0120, "btst M:#$0,x:$1"},
    {43,  0x0b024d, "bchg M:#$d,y:$2"},
    {46,  0x0ace61, "bset M:#$1,a"},
    {47,  0x0ad243, "bclr M:#$3,r2"},
    {48,  0x0acf29, "jset M:#$9,b,$1234 f=40"},
    {49,  0x0add06, "jclr M:#$6,n5,$1234 f=40"},
    {50,  0x0a85a1, "jset M:#$1,x:$ffc5,$1234 f=40"},
    {51,  0x0a80c0, "jclr M:#$0,y:$ffc0,$1234 f=40"},
    {52,  0x0ab037, "bset M:#$17,x:$fff0"},
    {53,  0x0a8a42, "bclr M:#$2,y:$ffca"},
    {54,  0x0a60a4, "jset M:#$4,x:(r0),$1234 f=40"},
    {55,  0x0a5fc0, "jclr M:#$0,y:(r7)+,$1234 f=40"},
    {56,  0x0a4c27, "bset M:#$7,x:(r4)+n4"},
    {57,  0x0a7800, "bclr M:#$0,x:-(r0)"},
    {58,  0x0a2aa0, "jset M:#$0,x:$2a,$1234 f=40"},
    {59,  0x0a00d5, "jclr M:#$15,y:$0,$1234 f=40"},
    {60,  0x0a0320, "bset M:#$0,x:$3"},
    {61,  0x0a3f4f, "bclr M:#$f,y:$3f"},
    {181, 0x01c5a3, "jsset M:#$3,x:$ff85,$1234 f=40"},
    {182, 0x01c0c0, "jsclr M:#$0,y:$ff80,$1234 f=40"},
    {183, 0x01bfa0, "jset M:#$0,x:$ffbf,$1234 f=40"},
    {184, 0x018181, "jclr M:#$1,x:$ff81,$1234 f=40"},
    {185, 0x014077, "btst M:#$17,y:$ff80"},
    {186, 0x014200, "bchg M:#$0,x:$ff82"},
    {187, 0x011020, "bset M:#$0,x:$ff90"},
    {188, 0x010042, "bclr M:#$2,y:$ff80"},
    // other moves
    {65,  0x09ec85, "none M:x:(r4+n4),y:$ffc5 f=80"},
    {66,  0x08607f, "none M:x:$ffff,p:(r0) f=80"},
    {67,  0x095b1b, "none M:y:$ffdb,n3 f=80"},
    {176, 0x075b50, "none M:x:$ff90,y:(r3)+ f=80"},
    {177, 0x078080, "none M:x:(r0)-n0,y:$ff80 f=80"},
    {178, 0x045b85, "none M:x:$ff85,n3 f=80"},
    {179, 0x047078, "none M:y:$ffb8,vba f=80"},
    {180, 0x00e201, "none M:p:(r2),x:$ff81 f=80"},
    {69,  0x07e18a, "none M:p:(r1),a2 f=80"},
    {70,  0x07041d, "none M:n5,p:$4 f=80"},
    {79,  0x05dd7f, "none M:y:(r5)+,lc f=80"},
    {80,  0x056023, "none M:m3,x:(r0) f=80"},
    {194, 0x055831, "none M:sc,x:(r0)+ f=80"},
    {195, 0x057e2a, "none M:ep,x:-(r6) f=80"},
    {83,  0x05913b, "none M:x:$11,sp f=80"},
    {84,  0x053f60, "none M:m0,y:$3f f=80"},
    {198, 0x050030, "none M:vba,x:$0 f=80"},
    {199, 0x05a56a, "none M:y:$25,ep f=80"},
    {81,  0x0555be, "none M:#$55,la f=80"},
    {82,  0x05ffa5, "none M:#$ff,m5 f=80"},
    {196, 0x0500b0, "none M:#$0,vba f=80"},
    {197, 0x057faa, "none M:#$7f,ep f=80"},
    {85,  0x04fcbd, "none M:ssh,ssl f=80"},
    {86,  0x04e6a2, "none M:m6,m2 f=80"},
    {172, 0x04c5b0, "none M:x1,vba f=80"},
    {193, 0x04d7aa, "none M:r7,ep f=80"},
    {151, 0x039fba, "none M:y:(r7-$1a),a2 f=80"},
    {152, 0x0b7197, "none M:r7,y:(r1+$1234) f=c0"},
    {152, 0x0a71d7, "none M:x:(r1+$1234),r7 f=c0"},
    {87,  0x045919, "lua M:(r1)+!,n1"},
    {88,  0x044215, "lua M:(r2)-n2!,r5"},
    {142, 0x043efc, "lua M:(r6-$1),n4"},
    {143, 0x040235, "lua M:(r2+$3),r5"},
    {144, 0x04c304, "lra M:r3,x0"},
    {145, 0x04405a, "lra M:#$1234,n2 f=40"},
    {95,  0x0003fa, "ori M:#$3,omr.lo"},
    {96,  0x00feb9, "andi M:#$fe,ccr"},
    {205, 0x0bc0c0, "vsl M:b,x:(r0)-n0,b,y:(r0)-n0"},
    {205, 0x0ae0d0, "vsl M:a,x:(r0),a+1,y:(r0) s=16"},
    // loops
    {75,  0x0634aa, "rep M:#$a34"},
    {71,  0x06da20, "rep M:n2"},
    {73,  0x065920, "rep M:x:(r1)+"},
    {77,  0x063a60, "rep M:y:$3a"},
    {76,  0x061280, "do M:#$12,$1234 f=40"},
    {72,  0x06c500, "do M:x1,$1234 f=40"},
    {74,  0x064040, "do M:y:(r0)-n0,$1234 f=40"},
    {78,  0x060100, "do M:x:$1,$1234 f=40"},
    {201, 0x000203, "doforever M:$1234 f=40"},
    // stand-alone data-ALU instructions
    {92,  0x018068, "div A:x1,b f=a0"},
    {102, 0x00000b, "dec A:b f=a0"},
    {103, 0x000008, "inc A:a f=a0"},
    {158, 0x0c1d8a, "asl A:#$5,b,a f=a0"},
    {159, 0x0c1e79, "asr A:x0,b,b f=a0"},
    {160, 0x0c1890, "extractu A:#$1234,b,a f=e0"},
    {161, 0x0c1edf, "lsr A:#$f,b f=a0"},
    {162, 0x0c1a1f, "extract A:y1,b,b f=a0"},
    {162, 0x0c1a00, "extract A:none,a,a f=a0"},   // a none entry gives code 0
    {163, 0x0c1920, "insert A:#$1234,a0,a f=e0"},
    {164, 0x0c1b66, "insert A:b1,x1,a f=a0"},
    {166, 0x0c1b8e, "merge A:y1,a f=a0"},
    {167, 0x0c1e02, "clb A:b,a f=a0"},
    {168, 0x0c1e26, "normf A:b1,a f=a0"},
    {169, 0x0c1e38, "lsr A:x0,a f=a0"},
    {170, 0x01618d, "cmp A:#$21,b f=a0"},
    {171, 0x0140c6, "and A:#$1234,a f=e0"},
    {203, 0x0c1ff0, "cmpu A:b,a f=a0"},
    {109, 0x010fd6, "mac A:x0,#$f,a f=a0 s=-1"},
    {155, 0x0141f3, "macri A:#$1234,y1,a f=e0 s=1"},
    {173, 0x0125f8, "dmac A:x1,x1,b f=ac s=-1"},
    {174, 0x01268d, "mac A:x0,y0,a f=a8 s=1"},
    {175, 0x0127e2, "mpy A:x1,x0,b f=ac s=1"},
    // no operands; cache control
    {97,  0x00008c, "enddo"},
    {98,  0x000087, "stop"},
    {99,  0x000086, "wait"},
    {100, 0x000084, "reset"},
    {101, 0x00000c, "rts"},
    {104, 0x000006, "trap"},
    {105, 0x000005, "illegal"},
    {106, 0x000004, "rti"},
    {107, 0x000000, "nop"},
    {146, 0x000002, "pfree f=100"},
    {147, 0x000003, "pflush f=100"},
    {204, 0x000001, "pflushun f=100"},
    {148, 0x00000f, "plockr M:$1234 f=140"},
    {149, 0x00000e, "punlockr M:$1234 f=140"},
    {153, 0x0ae081, "punlock M:(r0) f=100"},
    {154, 0x0bf081, "plock M:$1234 f=140"},
};
// clang-format on

TEST(InsnDecode, RepresentativeWords) {
    for (const decode_case &c : decode_cases) {
        // ASSERT ends the test here, as the text of a word in the wrong class would come from
        // another extractor and only mislead.
        ASSERT_EQ(core_insn_class(c.word), c.cls) << std::hex << "$" << c.word;
        // Neither 0 nor 1, so a result that was not stored cannot pass as an answer.
        int result = -1;
        uint32_t illegal = 0;
        decoded_insn d = decode(c.word, 0, &result, &illegal);
        // Also pins how split fields are joined: $0634aa must read rep #$a34, with the low digit a
        // placed above the middle byte $34.
        EXPECT_EQ(decoded_text(d), c.text) << std::hex << "$" << c.word;
        EXPECT_EQ(result, 1) << std::hex << "$" << c.word;
        EXPECT_EQ(illegal, 0u);
        // Decoding clears the rest of the record but must hand back both words unchanged.
        EXPECT_EQ(d.opcode, int32_t(c.word));
        EXPECT_EQ(d.ext_word, 0x1234);
    }
}

// Every class that the legality rules admit has a representative above.
TEST(InsnDecode, EveryLegalClassHasACase) {
    // Ties this table to the rule table: when a class gets a rule other than U, this test fails
    // until decode_cases has a word for it.
    std::set<int> covered;
    for (const decode_case &c : decode_cases)
        covered.insert(c.cls);
    for (int c = 0; c < insn_class_count; c++)
        if (std::string(insn_rule_name(c)) != "U") {
            // EXPECT lets the loop run on and report all the classes without a case in one go.
            EXPECT_TRUE(covered.count(c)) << "class " << c << " has no decode case";
        }
}

// Classes that do not exist on this core decode as a nop and report 0.
TEST(InsnDecode, UndefinedClassesBecomeNop) {
    // Two of these words, $06c410 and $000202, have extractors that would take an extension word.
    for (uint32_t word : {0x000007u, 0x0dc020u, 0x01db1du, 0x06c410u, 0x0480a0u, 0x000202u}) {
        int result = -1;
        uint32_t illegal = 0;
        decoded_insn d{};
        d.opcode = int32_t(word);
        d.ext_word = 0x1234;
        // Stale contents are planted in the kind and in an operand. The decode helper starts from
        // a zeroed record and could not show that the decoder removes them.
        d.kind = 99;
        d.move_operand[0].mode = 9;
        result = core_decode_insn(d, 0, 0, &illegal);
        EXPECT_EQ(result, 0) << std::hex << word;
        // A bare nop also means that no flags remain, so the two-word bit is not set even for the
        // words whose extractors would set it.
        EXPECT_EQ(decoded_text(d), "nop") << std::hex << word;
        // This refusal is told by the return value alone; the bit mask stays as it was.
        EXPECT_EQ(illegal, 0u);
    }
}

TEST(InsnDecode, IllegalFieldsBecomeNop) {
    int result = -1;
    uint32_t illegal = 0;
    // The class itself has a rule other than U, so the refusal comes from a field value and not
    // from the class.
    decoded_insn d = decode(0x70000c, 0, &result, &illegal); // reserved ALU byte
    EXPECT_EQ(result, 0);
    EXPECT_EQ(decoded_text(d), "nop");
}

// The extractors of the undefined classes still decode their fields, for a
// device type whose check would admit them.
TEST(InsnDecode, UndefinedClassExtractors) {
    // Five of these classes also appear in the test of undefined words, where the full decoder
    // turns them into nop; here the extractor runs without the legality check.
    const decode_case cases[] = {
        {91, 0x01db1d, "norm A:r3,b f=20"},
        {141, 0x06c410, "dor M:x0,$1234 f=40"},
        {122, 0x0dcca2, "bsset M:#$2,a1,$1234 f=40"},
        {110, 0x0dc02b, "bsset M:#$b,x:$ffc0,$1234 f=40"},
        {202, 0x000202, "dorforever M:$1234 f=40"},
        {108, 0x000007, "none"},
    };
    for (const decode_case &c : cases) {
        ASSERT_EQ(core_insn_class(c.word), c.cls) << std::hex << c.word;
        decoded_insn d{};
        d.opcode = int32_t(c.word);
        d.ext_word = 0x1234;
        // The order matters: clearing resets the kind to none and the condition to cc_always but
        // keeps both words. The kind comes next from the class table, and the extractor runs last
        // because the fields can select a different kind.
        core_decoded_insn_clear(d);
        d.kind = core_insn_decoders[c.cls].kind;
        core_insn_decoders[c.cls].extract(c.word, d);
        EXPECT_EQ(decoded_text(d), c.text) << std::hex << c.word;
    }
}

TEST(InsnDecode, PcRelativeUnderPcd) {
    // Covers a branch with an extension word, a short one, one through a register, and lra.
    for (uint32_t word : {0x0d10c0u, 0x055ec4u, 0x0d19c0u, 0x04405au}) {
        int result = -1;
        // Starts with a foreign bit set. Ending at $5 shows that the PCD bit, $4, is added and
        // that bits already there survive.
        uint32_t illegal = 0x1;
        decoded_insn d = decode(word, omr_pcd, &result, &illegal);
        EXPECT_EQ(result, 0) << std::hex << word;
        EXPECT_EQ(illegal, 0x5u) << std::hex << word;
        // The same word decoded with PCD clear must give the same text. Unlike an illegal field,
        // PCD makes the result 0 but leaves the record fully decoded, not a nop.
        int plain_result = -1;
        uint32_t plain_illegal = 0;
        decoded_insn plain = decode(word, 0, &plain_result, &plain_illegal);
        EXPECT_EQ(plain_result, 1);
        EXPECT_EQ(decoded_text(d), decoded_text(plain)) << std::hex << word;
    }
}

// A decode is kept by word: the answer must still follow the extension
// word of a two-word instruction, keep the caller's words, and raise the
// PCD flag each time.
TEST(InsnDecode, RepeatedDecodesGiveTheSameAnswers) {
    // The second pass meets words that were decoded before, so answers taken from kept decodes are
    // checked as well as fresh ones.
    for (int pass = 0; pass < 2; pass++) {
        // Two extension words for the same opcode: an operand value kept from the first decode
        // would show $100 where $abcd is due.
        for (uint32_t ext : {0x000100u, 0x00abcdu}) {
            decoded_insn d{};
            d.opcode = 0x60f400; // move #ext,r0
            d.ext_word = int32_t(ext);
            uint32_t illegal = 0;
            EXPECT_EQ(core_decode_insn(d, 0, 0, &illegal), 1);
            EXPECT_NE(d.flags & insn_flag_two_word, 0);
            EXPECT_EQ(uint32_t(d.move_operand[0].value), ext) << "pass " << pass;
            EXPECT_EQ(uint32_t(d.ext_word), ext);
        }
        // The extension word must survive even where the instruction does not use it; a kept
        // record must not bring back the one from an earlier call.
        for (uint32_t ext : {0x1u, 0x2u}) {
            decoded_insn d{};
            d.opcode = 0x000000; // nop takes no extension word
            d.ext_word = int32_t(ext);
            uint32_t illegal = 0;
            core_decode_insn(d, 0, 0, &illegal);
            EXPECT_EQ(uint32_t(d.ext_word), ext);
            EXPECT_EQ(d.opcode, 0);
        }
        int result = -1;
        uint32_t illegal = 0;
        // The same word is decoded with PCD set and then clear. The verdict has to follow omr in
        // each call and cannot be kept with the word.
        decode(0x0d10c0, omr_pcd, &result, &illegal);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(illegal, illegal_pc_relative_pcd) << "pass " << pass;
        // Reset by hand because the decoder only adds bits; the PCD bit from the call above would
        // otherwise still be there.
        illegal = 0;
        decode(0x0d10c0, 0, &result, &illegal);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(illegal, 0u);
    }
}

TEST(InsnDecode, ClearKeepsTheWords) {
    decoded_insn d{};
    d.opcode = 0x123456;
    d.ext_word = 0x654321;
    d.kind = 7;
    d.form = 13;
    d.cond = 3;
    d.flags = 0x1ff;
    d.sign = -1;
    d.alu_operand[3].reg = 5;
    d.move_operand[2].value = 9;
    core_decoded_insn_clear(d);
    // One comparison covers several fields, since a leftover kind, form, condition, flag or sign
    // would each add to or change the text.
    EXPECT_EQ(decoded_text(d), "none");
    EXPECT_EQ(d.cond, cc_always);
    EXPECT_EQ(d.opcode, 0x123456);
    EXPECT_EQ(d.ext_word, 0x654321);
}

TEST(InsnKind, NameTable) {
    EXPECT_STREQ(insn_kind_names[insn_none], "none");
    EXPECT_STREQ(insn_kind_names[insn_illegal], "illegal");
    EXPECT_STREQ(insn_kind_names[insn_tst], "tst");
    // This entry sits directly behind the names of the decoded kinds and takes up a place of its
    // own, which is why the kinds after it are read at their number plus one.
    EXPECT_STREQ(insn_kind_names[insn_kind_decoded_count], "ERROR");
    // The statistics kinds read one entry further on.
    EXPECT_STREQ(insn_kind_names[insn_jcc + 1], "jcc");
    EXPECT_STREQ(insn_kind_names[insn_movep + 1], "movep");
    // The bound is inclusive because the extra ERROR entry makes the table one longer than the
    // number of kinds.
    for (int k = 0; k <= insn_kind_count; k++)
        EXPECT_NE(insn_kind_names[k], nullptr) << k;
}

TEST(InsnDecoders, OneRowPerClassInOrder) {
    for (int c = 0; c < insn_class_count; c++) {
        // The decoder indexes this table by class, so a row out of place would run the extractor
        // of another class.
        EXPECT_EQ(core_insn_decoders[c].cls, c);
        EXPECT_NE(core_insn_decoders[c].extract, nullptr) << "class " << c;
        EXPECT_GE(core_insn_decoders[c].kind, 0);
        // The table may name decoded kinds only; the statistics kinds lie at or above this bound
        // and must not come out of a decode.
        EXPECT_LT(core_insn_decoders[c].kind, insn_kind_decoded_count);
    }
}

// Every execution kind 0-94 but the two forms comes out of some decode.
TEST(InsnDecoders, EveryKindReachable) {
    std::set<int> kinds;
    // Skips the legality check, so kinds that belong to undefined classes or to illegal field
    // values count as reachable too.
    auto add = [&](uint32_t word) {
        decoded_insn d{};
        d.opcode = int32_t(word);
        d.ext_word = 0x1234;
        core_decoded_insn_clear(d);
        // Classified afresh, because a word built from one row can be claimed by an earlier, more
        // specific row.
        insn_class c = core_insn_class(word);
        d.kind = core_insn_decoders[c].kind;
        core_insn_decoders[c].extract(word, d);
        // Read after the extractor has run, as the table's kind is just a starting value that the
        // fields may replace.
        kinds.insert(d.kind);
    };
    // Tries 256 * 4 * 6 = 6144 combinations per row. Masking with the free bits keeps the row's
    // fixed bits intact, so many combinations repeat; the set absorbs the duplicates.
    for (const insn_class_row &row : insn_class_rows) {
        // Every row's match word with each value of the low byte and of bits
        // 8-9 and 16-19 reaches the kinds the fields select.
        for (uint32_t low = 0; low < 256; low++)
            for (uint32_t mid : {0x0u, 0x100u, 0x200u, 0x300u})
                for (uint32_t high : {0x0u, 0x10000u, 0x20000u, 0x30000u, 0x40000u, 0x80000u})
                    add(row.match | ((low | mid | high) & ~row.mask & 0xffffff));
    }
    for (int k = 0; k < insn_kind_decoded_count; k++) {
        // These two are stored in the form field, next to the kind of the operation they apply to,
        // so no decode yields them as a kind.
        if (k == insn_if || k == insn_ifu) continue;
        EXPECT_TRUE(kinds.count(k)) << "kind " << k << " (" << insn_kind_names[k] << ")";
    }
}

} // namespace
