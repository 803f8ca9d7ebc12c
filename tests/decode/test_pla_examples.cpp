// Worked values of the six decoders: each case through the generated
// decoder and through the flat reference evaluation of its table.
#include <gtest/gtest.h>

#include "pla_fixture.h"
#include "pla_reference.h"

namespace {

// The result holds the expected words as hex text joined by colons, two or three of them depending
// on the decoder, and is compared as a string. The why text takes no part in the check and only
// labels a failure.
struct example {
    const char *decoder;
    uint32_t insn, state; // packed inputs
    const char *result;
    const char *why;
};

// First-stage inputs are packed from the instruction word: a1 and a2 take
// word bits 8-23 >> 8, a3 bits 10-23 >> 10.
constexpr uint32_t a12(uint32_t word) { return (word >> 8) & 0xffff; }
// The mask drops whatever lies above word bit 23. The word 0x0fffff becomes 0x3ff here and 0x0fff
// through a12, so one instruction word yields different packed inputs for a1 or a2 and for a3.
constexpr uint32_t a3(uint32_t word) { return (word >> 10) & 0x3fff; }

// The b decoders take their instruction input as it stands, without packing. Several rows set bits
// above a decoder's inputs and repeat the result of the row without them, so a decoder that let
// such bits through would fail here.
constexpr example examples[] = {
    {"a1", a12(0x900000), 0x1, "24112000:00002201", "dual memory move, S0 set (L4)"},
    {"a2", a12(0x900000), 0x1, "01000000:00000030", "dual memory move, S0 set (L2)"},
    {"a1", a12(0x900000), 0x0, "00000000:00000000", "dual memory move, S0 clear"},
    {"a1", a12(0x0fffff), 0x7, "00000000:00000000", "no parallel move"},
    {"a2", a12(0x0fffff), 0x7, "00000000:00000000", "no parallel move"},
    {"a3", a3(0x0fffff), 0x2, "00000000:02000000:00000000", "no parallel move, S1 set (L39)"},
    {"a3", a3(0x0fffff), 0x5, "00000000:00000000:00000000", "no parallel move, S1 clear (L40)"},
    {"b1", 0x30000, 0x001, "001c3100:00000000", "030000 with S0 set and S4 clear (L99)"},
    {"b1", 0x30000, 0x3ef, "001c3100:00000000", "the same with every other state bit set"},
    {"b1", 0x07fff, 0x3ef, "00000000:00000000", "bits 19-15 clear and S4 clear (L116)"},
    {"b1", 0x00000, 0x000, "00000000:00000000", "bits 19-15 clear and S4 clear (L116)"},
    {"b2", 0x00000, 0x0000, "00000000:00000000", "all clear"},
    {"b2", 0xe0000, 0x0000, "00000000:00000000", "group 111 with state 0000"},
    {"b2", 0xfffff, 0x0000, "00000000:00000000", "group 111 with state 0000"},
    {"b2", 0xe0000, 0x00c1, "42a00a00:00000000", "S7, S6 and S0"},
    {"b2", 0xe0000, 0x0038, "00200004:00000014", "S5, S4 and S3"},
    {"b2", 0xe0000, 0x1038, "00200004:00000044", "S12 added"},
    {"b2", 0xe0000, 0x0428, "002000c0:00000014", "S10, S5 and S3"},
    {"b2", 0xc0000, 0x0001, "42200800:00000000", "jmp with a 12-bit address"},
    {"b2", 0x94080, 0x0101, "08102010:00000020", "movep with S8 and S0"},
    {"b2", 0x94080, 0x0001, "00000000:00000000", "movep with S0 alone"},
    {"b2", 0x94080, 0x0100, "00000000:00000000", "movep with S8 alone"},
    {"b2", 0x84480, 0x0101, "08202010:00000010", "movep, I10 set"},
    {"b2", 0xfffff, 0xffff, "42a00a04:00000044", "everything set"},
    {"b2", 0xff0e0000, 0x00c1, "42a00a00:00000000", "bits 20-31 of the instruction ignored"},
    {"b2", 0xe0000, 0xffff00c1, "42a00a00:00000000", "bits 16-31 of the state ignored"},
    {"b2", 0xfffff, 0xfff8, "42a00204:00000044", "S0-S2 clear: the instruction-free rows only"},
    {"b2", 0x00000, 0xfff8, "42a00204:00000044", "S0-S2 clear: the instruction-free rows only"},
    {"b3", 0xe0000, 0x700, "00000000:00000000:00000004", "leaf 0, I16 clear"},
    {"b3", 0xf0000, 0x700, "00000000:00000000:00000004", "leaf 0, I16 set"},
    {"b3", 0xf0000, 0x7e1, "00fe1800:10021001:00000005", "leaf 0, terms 4, 12 and 13"},
    {"b3", 0xe0000, 0x7e1, "00fe1800:10021001:00000005", "leaf 0, terms 4, 14 and 15"},
    {"b3", 0xfffff, 0x3ffff, "00e60000:90021001:00000045", "leaf 0, terms 11, 12 and 13"},
    {"b3", 0xffffffff, 0xffffffff, "00e60000:90021001:00000045", "the same with all 32 bits set"},
    {"b3", 0xe0000, 0x500, "00101840:40000000:00000004", "leaf 2, terms 0 and 4"},
    {"b3", 0xe0000, 0x502, "00000000:80001020:00000044", "leaf 2, terms 1 and 4"},
    {"b3", 0xf0000, 0x503, "00e60000:90021021:00000045", "leaf 2, terms 1, 2 and 3"},
    {"b3", 0x30000, 0x20601, "02601880:80001005:00000044", "leaf 36, rows 1, 20, 21 and 22"},
    {"b3", 0x30080, 0x20601, "00621840:40000000:00000004", "leaf 36, rows 1, 23 and 24"},
    {"b3", 0x30000, 0x600, "00601800:00000000:00000004", "leaf 36, rows 1 and 20"},
    {"b3", 0xfff30000, 0xfffe0601, "02601880:80001005:00000044", "leaf 36 with the bits above the inputs set"},
    {"b3", 0x80, 0x400, "00000000:00000000:00000000", "leaf 54: no row holds"},
};

// Both evaluations are held to the written text and not merely to each other, so a mistake they
// share, such as a wrong row in the table, still shows.
TEST(PlaExamples, GeneratedAndReferenceGiveTheWorkedValues) {
    for (const example &ex : examples) {
        // All rows run through the same two assertions, so the trace is what tells which example
        // failed.
        SCOPED_TRACE(std::string(ex.decoder) + ": " + ex.why);
        const pla_table &t = pla_fixture_table(ex.decoder);
        pla_effect got = pla_fixture_run(ex.decoder, ex.insn, ex.state);
        EXPECT_EQ(pla_fixture_text(got, t.words), ex.result);
        // The reference is built from the same table that supplies the word count, and it gets the
        // same packed inputs as the generated decoder.
        pla_effect ref = pla_ref_eval(pla_ref_build(t), ex.insn, ex.state);
        EXPECT_EQ(pla_fixture_text(ref, t.words), ex.result);
    }
}

// The leaf an input reaches, walking the table's tree.
std::string leaf_of(const pla_table &t, uint32_t insn, uint32_t state) {
    // Node 0 is the root. A negative leaf field marks an inner node, and any other value is an
    // index into t.leaves, which ends the walk.
    int n = 0;
    while (t.tree[n].leaf < 0) {
        const pla_node &nd = t.tree[n];
        // The tested bit itself is the child index: clear goes to child 0, set to child 1. For a
        // node that tests instruction bit 19, input 0xe0000 gives 1 and input 0x30000 gives 0.
        n = nd.child[((nd.test.state ? state : insn) >> nd.test.bit) & 1];
    }
    return t.leaves[t.tree[n].leaf].name;
}

// This checks the route through the tree apart from the rows at its end. Two leaves can give equal
// results, so a wrong turn could pass the value test and still fail here.
TEST(PlaExamples, InputsReachTheirLeaves) {
    struct reach {
        const char *decoder;
        uint32_t insn, state;
        const char *leaf;
    } cases[] = {
        {"a1", a12(0x900000), 0x1, "L4"},   {"a2", a12(0x900000), 0x1, "L2"},
        {"b1", 0x30000, 0x001, "L99"},      {"b1", 0x07fff, 0x3ef, "L116"},
        {"b3", 0xe0000, 0x700, "0"},        {"b3", 0xf0000, 0x503, "2"},
        {"b3", 0x30000, 0x20601, "36"},     {"b3", 0x0, 0x0, "63"},
        {"b3", 0x70000, 0x600, "32"},       {"b3", 0x80, 0x400, "54"},
    };
    // The inputs are printed in hex as instruction/state, the form in which the cases are written,
    // so a failing case can be found by searching for it.
    for (const reach &c : cases)
        EXPECT_EQ(leaf_of(pla_fixture_table(c.decoder), c.insn, c.state), c.leaf)
            << c.decoder << " " << std::hex << c.insn << "/" << c.state;
}

} // namespace
