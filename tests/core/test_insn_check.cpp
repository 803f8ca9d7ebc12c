// Legality rules: a legal and an illegal word for every rule, the edge words,
// and the verdicts on the match word of every class-table row.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/insn_check.h"
#include "core/insn_class_table.h"

namespace {

// Pins the verdicts of core_insn_check on single instruction words. The hand-picked table runs
// first with derivative 0 and then with several other derivatives, and must give the same
// verdicts. Another test checks that insn_rule_name answers for the whole class range and rejects
// numbers outside it. The last test takes a word for each class-table row, builds the expected
// verdict from lists of row numbers, and asks for it with PCD clear and with PCD set.
struct check_case {
    // Many cases come in pairs that differ in one field. $8c8018 and $8c8010 differ in bit 3
    // alone: with it set the add writes b, which the move also loads, so the word is illegal; with
    // it clear the add writes a and the word is legal.
    uint32_t word;
    // Nonzero in P cases only. $20 is the PCD bit, and $ffdf is the low 16 bits without it, so
    // that case shows that none of the others brings on the PCD verdict.
    uint32_t omr;
    // Compared exactly: a word refused as undefined where illegal is expected fails the test,
    // although both are refusals.
    insn_check expected;
    // Printed on failure and not compared. The tag before the colon follows the names that
    // insn_rule_name gives, such as D0, L or U.
    const char *why;
};

// clang-format off
const check_case rule_cases[] = {
    {0x000000, 0, insn_check_legal,     "L: nop"},
    {0x0c0000, 0, insn_check_legal,     "L: jmp short"},
    {0x0dc020, 0, insn_check_undefined, "U: class 110"},
    {0x01d815, 0, insn_check_undefined, "U: norm (class 91)"},
    {0x000007, 0, insn_check_undefined, "U: no row but the last"},
    {0x000202, 0, insn_check_undefined, "U: dor forever (class 202)"},
    {0x0d1800, 0,      insn_check_legal,        "P: PCD clear"},
    {0x0d1800, 0x20,   insn_check_pcd, "P: PCD set"},
    {0x0d1800, 0xffdf, insn_check_legal,        "P: every omr bit but PCD"},
    {0x050c00, 0x20,   insn_check_pcd, "P: short bra"},
    {0x044040, 0x20,   insn_check_pcd, "P: lra long"},
    {0x70000c, 0, insn_check_illegal,   "V: reserved ALU byte $0c"},
    {0x70008c, 0, insn_check_legal,     "V: multiply byte $8c"},
    {0x700000, 0, insn_check_legal,     "V: no ALU operation"},
    {0xcf8000, 0, insn_check_illegal,   "D0: m & $cf80 = $cf80"},
    {0xca8000, 0, insn_check_illegal,   "D0: m & $cf80 = $ca80"},
    {0x8c8018, 0, insn_check_illegal,   "D0: X move loads b while add writes b"},
    {0x8c8010, 0, insn_check_legal,     "D0: same move, add writes a"},
    {0x8c8000, 0, insn_check_legal,     "D0: same move, no operation"},
    {0x80000c, 0, insn_check_illegal,   "D0: reserved ALU byte"},
    {0x707400, 0, insn_check_illegal,   "C1: immediate as target"},
    {0x70f400, 0, insn_check_legal,     "C1: immediate as source"},
    {0x70400c, 0, insn_check_illegal,   "C1: reserved ALU byte"},
    {0x51c019, 0, insn_check_illegal,   "C3: loads b0 while rnd b writes b"},
    {0x51c011, 0, insn_check_legal,     "C3: same move, rnd a"},
    {0x51c015, 0, insn_check_illegal,   "C3: maxm writes b whatever bit 3 says"},
    {0x55c01f, 0, insn_check_illegal,   "C3: logical not b with b1 loaded"},
    {0x55c017, 0, insn_check_legal,     "C3: logical not a"},
    {0x507400, 0, insn_check_illegal,   "C3: immediate as target"},
    {0x4b8010, 0, insn_check_illegal,   "C4: $4b80 with a writing operation"},
    {0x4b8000, 0, insn_check_legal,     "C4: $4b80 without an operation"},
    {0x418018, 0, insn_check_illegal,   "C4: $4180 with d = 1"},
    {0x418010, 0, insn_check_legal,     "C4: $4180 with d = 0"},
    {0x40f400, 0, insn_check_illegal,   "C4: bit 14 with immediate field"},
    {0x290018, 0, insn_check_illegal,   "C5: $2900 with d = 1"},
    {0x290010, 0, insn_check_legal,     "C5: $2900 with d = 0"},
    {0x280010, 0, insn_check_illegal,   "C5: $2800 with d = 0"},
    {0x2d001f, 0, insn_check_illegal,   "C5: logical, $2d00 with d = 1"},
    {0x208918, 0, insn_check_illegal,   "C6: x0 to b0 while add writes b"},
    {0x208910, 0, insn_check_legal,     "C6: x0 to b0 while add writes a"},
    {0x208900, 0, insn_check_legal,     "C6: x0 to b0, no operation"},
    {0x208300, 0, insn_check_illegal,   "C6: destination code below 4"},
    {0x200000, 0, insn_check_illegal,   "C7: no operation"},
    {0x200015, 0, insn_check_legal,     "C7: maxm a,b"},
    {0x200013, 0, insn_check_legal,     "C7: clr a"},
    {0x20000c, 0, insn_check_illegal,   "C7: reserved ALU byte"},
    {0x200113, 0, insn_check_illegal,   "C7: m is not $2000"},
    {0x13c018, 0, insn_check_illegal,   "C8: $13c0 with d = 1"},
    {0x13c010, 0, insn_check_legal,     "C8: $13c0 with d = 0"},
    {0x12c010, 0, insn_check_illegal,   "C8: $12c0 with d = 0"},
    {0x107400, 0, insn_check_illegal,   "C8: immediate as target"},
    {0x1c8018, 0, insn_check_illegal,   "C9: $1c80 with d = 1"},
    {0x1c8010, 0, insn_check_legal,     "C9: $1c80 with d = 0"},
    {0x188010, 0, insn_check_illegal,   "C9: $1880 with d = 0"},
    {0x103400, 0, insn_check_illegal,   "C9: immediate as target"},
    {0x08b400, 0, insn_check_illegal,   "M: immediate address field"},
    {0x080010, 0, insn_check_illegal,   "M: class 68 writes a"},
    {0x080018, 0, insn_check_legal,     "M: class 68 writes b"},
    {0x090018, 0, insn_check_illegal,   "M: class 63 writes b"},
    {0x090010, 0, insn_check_legal,     "M: class 63 writes a"},
    {0x098018, 0, insn_check_illegal,   "M: class 62 writes b"},
    {0x0bf4a0, 0, insn_check_illegal,   "E34: immediate jump target"},
    {0x0bf0a0, 0, insn_check_legal,     "E34: absolute jump target"},
    {0x067020, 0, insn_check_illegal,   "E30: rep from absolute field"},
    {0x067420, 0, insn_check_illegal,   "E30: rep from immediate field"},
    {0x066020, 0, insn_check_legal,     "E30: rep x:(r0)"},
    {0x067820, 0, insn_check_legal,     "E30: rep x:-(r0)"},
    {0x087480, 0, insn_check_illegal,   "W34: peripheral to immediate"},
    {0x08f480, 0, insn_check_legal,     "W34: immediate to peripheral"},
    {0x0b8037, 0, insn_check_legal,     "B: bit 23"},
    {0x0b8038, 0, insn_check_illegal,   "B: bit 24"},
    {0x0b70a0, 0, insn_check_legal,     "B30: absolute field, claimed first by class 152"},
    {0x0b60a0, 0, insn_check_legal,     "B30: (r0)"},
    {0x0b60b8, 0, insn_check_illegal,   "B30: bit 24"},
    {0x0b7020, 0, insn_check_legal,     "B34: absolute field"},
    {0x0b7420, 0, insn_check_illegal,   "B34: immediate field"},
    {0x0bc460, 0, insn_check_legal,     "BR: x0"},
    {0x0bea60, 0, insn_check_legal,     "BR: ep"},
    {0x0beb60, 0, insn_check_illegal,   "BR: code $2b"},
    {0x0bf060, 0, insn_check_legal,     "BR: vba"},
    {0x0bf260, 0, insn_check_illegal,   "BR: code $32"},
    {0x0bc060, 0, insn_check_illegal,   "BR: code 0"},
    {0x0bc478, 0, insn_check_illegal,   "BR: bit 24"},
    {0x06c420, 0, insn_check_legal,     "R8: rep x0"},
    {0x06c020, 0, insn_check_illegal,   "R8: rep of code 0"},
    {0x070004, 0, insn_check_legal,     "R0: x0"},
    {0x070003, 0, insn_check_illegal,   "R0: code 3"},
    {0x074084, 0, insn_check_legal,     "R0E: x0"},
    {0x07f484, 0, insn_check_illegal,   "R0E: immediate field"},
    {0x06fc00, 0, insn_check_illegal,   "R8C: do ssh"},
    {0x06fd00, 0, insn_check_legal,     "R8C: do ssl"},
    {0x04fcbc, 0, insn_check_illegal,   "R8C4: ssh to code $3c"},
    {0x04fcbd, 0, insn_check_legal,     "R8C4: ssh to code $3d"},
    {0x0440bc, 0, insn_check_illegal,   "R8C4: code 0"},
    {0x030000, 0, insn_check_legal,     "T: source the other accumulator"},
    {0x030010, 0, insn_check_illegal,   "T: source code 1"},
    {0x030008, 0, insn_check_legal,     "T: $08"},
    {0x030018, 0, insn_check_illegal,   "T: source code 1"},
    {0x030038, 0, insn_check_illegal,   "T: source code 3"},
    {0x030040, 0, insn_check_legal,     "T: source x0"},
    {0x0101c0, 0, insn_check_legal,     "N: 1"},
    {0x0117c0, 0, insn_check_legal,     "N: 23"},
    {0x0118c0, 0, insn_check_illegal,   "N: 24"},
    {0x0440b1, 0, insn_check_legal,     "S01: 1"},
    {0x0440b2, 0, insn_check_illegal,   "S01: 2"},
    {0x0440aa, 0, insn_check_legal,     "S2: 2"},
    {0x0440a9, 0, insn_check_illegal,   "S2: 1"},
};
// clang-format on

TEST(InsnCheck, RuleCases) {
    // EXPECT keeps the loop going after a mismatch, so one run lists all the words that a rule
    // change affects. Limits are tried from both sides: $0b8037 has 23 in its low five bits and is
    // legal, $0b8038 has 24 there and is illegal.
    for (const check_case &c : rule_cases)
        EXPECT_EQ(core_insn_check(c.word, 0, c.omr, 0), c.expected)
            << std::hex << "$" << c.word << ": " << c.why;
}

// Reruns the same table, so a case whose verdict changes with one of these derivatives cannot go
// into rule_cases; it needs a table of its own.
TEST(InsnCheck, SameOnEveryDerivative) {
    // std::hex stays in force for the rest of the message, so the derivative prints in hex too:
    // 8192 appears as 2000.
    for (const check_case &c : rule_cases)
        for (uint32_t derivative : {1u, 2u, 4u, 16u, 256u, 8192u})
            EXPECT_EQ(core_insn_check(c.word, derivative, c.omr, 0), c.expected)
                << std::hex << "$" << c.word << " derivative " << derivative;
}

TEST(InsnCheck, EveryClassHasARule) {
    // The decoder tests build a std::string from this name for the same class range, and doing
    // that with a null pointer is undefined behaviour.
    for (int c = 0; c < insn_class_count; c++)
        EXPECT_NE(insn_rule_name(c), nullptr) << "class " << c;
    // One step outside either end of 0 to insn_class_count - 1 must give null rather than a
    // neighbouring entry.
    EXPECT_EQ(insn_rule_name(-1), nullptr);
    EXPECT_EQ(insn_rule_name(insn_class_count), nullptr);
    // Compares the texts, not the pointers. The decoder tests rely on U as the mark of a class
    // that needs no decode case.
    EXPECT_STREQ(insn_rule_name(165), "U");
    EXPECT_STREQ(insn_rule_name(99), "L");
    EXPECT_STREQ(insn_rule_name(0), "D0");
}

// The match word of a row has every free bit clear: no address field, no
// register code, no ALU operation.  Rows not listed give legal; the listed
// rows are the undefined classes, the PC-relative ones (legal until PCD is
// set) and the rules that reject a zero field.
TEST(InsnCheck, MatchWordOfEveryRow) {
    // Keys are row numbers, not class numbers, and the two differ: row 110 is illegal here, while
    // the word of class 110 in rule_cases is undefined. A row inserted into the class table shifts
    // the rows after it, so this map and the two lists below must be renumbered with it.
    std::map<int, insn_check> not_legal = {
        {15, insn_check_illegal},  {16, insn_check_illegal},  {17, insn_check_illegal},  {20, insn_check_illegal},
        {67, insn_check_illegal},  {68, insn_check_illegal},  {69, insn_check_illegal},  {70, insn_check_illegal},
        {88, insn_check_illegal},  {89, insn_check_illegal},  {90, insn_check_illegal},  {91, insn_check_illegal},
        {110, insn_check_illegal}, {112, insn_check_illegal}, {115, insn_check_illegal}, {116, insn_check_illegal},
        {118, insn_check_illegal}, {130, insn_check_illegal}, {138, insn_check_illegal}, {142, insn_check_illegal},
        {149, insn_check_illegal}, {150, insn_check_illegal}, {152, insn_check_illegal}, {178, insn_check_illegal},
    };
    // Goes into the same map so that the loop below needs one lookup. The assignment would
    // overwrite an illegal entry for the same row, but the two lists share no row.
    for (int row : {25, 26, 27,  28,  29,  30,  31,  32,  42,  43,  44,  45,  46, 47,
                    48, 49, 117, 120, 123, 126, 145, 146, 147, 148, 164, 186, 206})
        not_legal[row] = insn_check_undefined;
    // None of these rows is in not_legal, so they must be legal with PCD clear and change verdict
    // through omr alone.
    const std::set<int> pc_relative = {33, 34,  35,  36,  37,  38,  39,
                                       40, 132, 133, 134, 135, 144, 154};

    for (int i = 0; i < insn_class_row_count; i++) {
        // The last row is the catch-all, so it is tried with $000007, a word that no earlier row
        // claims.
        uint32_t w = i == insn_class_row_count - 1 ? 0x000007 : insn_class_rows[i].match;
        // find leaves the map unchanged; indexing with an unlisted row would insert a zero entry
        // and bypass the default of legal.
        auto it = not_legal.find(i);
        insn_check expected = it == not_legal.end() ? insn_check_legal : it->second;
        EXPECT_EQ(core_insn_check(w, 0, 0, 0), expected) << "row " << i;
        // PCD replaces the verdict of the listed rows and must leave the others as they were, the
        // illegal and undefined ones included.
        insn_check with_pcd = pc_relative.count(i) ? insn_check_pcd : expected;
        EXPECT_EQ(core_insn_check(w, 0, omr_pcd, 0), with_pcd) << "row " << i << " PCD set";
    }
}

} // namespace
