// Reading decoder tables: faults refused with their line, nested group
// notation, and where within rows land.
#include <gtest/gtest.h>

#include "decode/gen/pla_table.h"

namespace {

constexpr const char *header = "decoder t\nresult 64\ninsn 20\nstate 4\n";

// The fault is a part of the message, beginning with the table name and line, so the rest of the
// wording may change freely.
struct bad_table {
    const char *body; // after the header (line 5 on)
    const char *fault;
};

constexpr bad_table bad_tables[] = {
    {"leaf A I0=1\nleaf B I0=0\n  fixed I 2/4 -> w0 1", "t:7: match bits outside the mask"},
    {"leaf A I0=1\nleaf B I0=0\n  fixed I 0/0 -> w0 1", "t:7: empty mask"},
    {"leaf A I0=1\nleaf B I0=0\n  fixed S 10/10 -> w0 1", "t:7: \"S 10/10\" tests a bit beyond"},
    {"leaf A I0=1\nleaf B I0=0\n  fixed S 1/1 -> w2 1", "t:7: no word w2 in a 64-bit result"},
    {"leaf A I0=1\nleaf B I0=0\n  fixed S 1/1 -> 1:2:3", "t:7: a constant of this decoder has 2 words"},
    {"leaf A I0=1\nleaf B I0=0\n  fixed S 1/1 -> w0 0", "t:7: the effect sets no bit"},
    {"leaf A I0=1\nleaf B I0=0\n  fixed S 1/1 w0 1", "t:7: expected \"->\""},
    {"leaf A I0=1\nleaf B I0=0\n  fixed S 1/1 or I 1/1 -> w0 1", "t:7: expected a condition"},
    {"leaf A I0=1\nleaf B I0=0\n  fixed I 1/1 -> w0 1", "t:7: the row tests a bit that the path of leaf B fixes"},
    {"  fixed always -> w0 1\nleaf A I0=1\nleaf B I0=0", "t:5: a row must follow a leaf or within line"},
    {"leaf A I0=1\nleaf B I0=0\nfixed S 1/1 -> w0 1\nbogus", "t:8: unknown line \"bogus\""},
    {"leaf A I0=1 I0=0", "t:5: the path tests I0 twice"},
    {"leaf A I20=1", "t:5: \"I20=1\" tests a bit beyond"},
    {"leaf A I0=2", "t:5: expected a test such as I15=1"},
    {"leaf A-1 I0=1", "t:5: a leaf name is letters"},
    {"leaf A I0=1\nleaf A I0=0", "t:6: leaf A named twice"},
    {"leaf A I0=1", "t:5: no leaf where I0 is clear"},
    {"leaf A I0=0\nleaf B I0=1", "t:6: leaf B is out of tree order"},
    {"leaf A I0=1\nleaf B I1=0", "t:6: leaf B must test I0 here, as leaf A does"},
    {"leaf A I0=1\nleaf B I0=1 S0=1\nleaf C I0=0", "t:6: leaf B lies in the region of leaf A"},
    {"leaf A I0=1\ngroup 111 S0", "t:6: leaf lines and group lines do not mix"},
    {"within S 1/1\n  fixed S 1/0 -> w0 1\nleaf A I0=1\nleaf B I0=0", "t:6: the row tests a bit that its within"},
    {"leaf A I0=1\nleaf B I0=0\nresult 96", "t:7: \"result\" belongs before"},
};

TEST(PlaParse, FaultsAreRefusedWithTheirLine) {
    for (const bad_table &b : bad_tables) {
        // A new table and message for each case keep anything left by one refusal from reaching
        // the next.
        pla_table t;
        std::string err;
        EXPECT_FALSE(pla_parse(std::string(header) + b.body, "t", t, err)) << b.body;
        EXPECT_NE(err.find(b.fault), std::string::npos) << "got: " << err << "\nexpected: " << b.fault;
    }
    pla_table t;
    std::string err;
    // This text has no decoder line, so the first leaf line, its second, is where the fault is
    // noticed.
    EXPECT_FALSE(pla_parse("result 64\nleaf A I0=1\nleaf B I0=0\n", "t", t, err));
    EXPECT_EQ(err, "t:2: decoder, result, insn and state come first");
    // A file that cannot be opened has no line to blame, so the message carries the path alone.
    EXPECT_FALSE(pla_load("/nonexistent/t.pla", t, err));
    EXPECT_EQ(err, "/nonexistent/t.pla: cannot open");
}

// One line per leaf puts names, order, paths and closed marks into a single string comparison.
std::string paths(const pla_table &t) {
    std::string s;
    for (const pla_leaf &l : t.leaves)
        s += l.name + ": " + pla_format_path(l.path) + (l.closed ? " closed" : "") + "\n";
    return s;
}

TEST(PlaParse, GroupNotationExpandsInTreeOrder) {
    std::string text = std::string(header);
    // The groups below use S4, which lies beyond the header's four state bits.
    text.replace(text.find("state 4"), 7, "state 8");
    // Groups in any order; the comma sequence, a branch, and a branch
    // followed by more tests.
    text += "group 000 S0, S1\n";
    // Together with 000 and 111 these cover all eight values of I19-I17; a value left out would
    // leave part of the tree without a leaf.
    for (const char *g : {"001", "010", "011", "100", "101", "110"})
        text += std::string("group ") + g + " S0\n";
    text += "group 111 I5 (0: S2; 1: S3, S4) closed\n";
    pla_table t;
    std::string err;
    ASSERT_TRUE(pla_parse(text, "t", t, err)) << err;
    // Group 111 gives 4 leaves for I5 set and 2 for I5 clear, the six groups with one test give 2
    // each, and group 000 gives 4.
    ASSERT_EQ(t.leaves.size(), 6u + 12u + 4u);
    // The set side of each test comes before the clear side, so 111 is numbered first although it
    // is written last, and 000 ends the list although it is written first.
    const std::string first = "L1: I19=1 I18=1 I17=1 I5=1 S3=1 S4=1 closed\n"
                              "L2: I19=1 I18=1 I17=1 I5=1 S3=1 S4=0 closed\n"
                              "L3: I19=1 I18=1 I17=1 I5=1 S3=0 S4=1 closed\n"
                              "L4: I19=1 I18=1 I17=1 I5=1 S3=0 S4=0 closed\n"
                              "L5: I19=1 I18=1 I17=1 I5=0 S2=1 closed\n"
                              "L6: I19=1 I18=1 I17=1 I5=0 S2=0 closed\n";
    EXPECT_EQ(paths(t).substr(0, first.size()), first);
    EXPECT_EQ(pla_format_path(t.leaves.back().path), "I19=0 I18=0 I17=0 S0=0 S1=0");

    // In turn: a second branch without its label, a missing parenthesis, a missing comma, an
    // unknown letter, and a bit that the group number has already fixed.
    for (const char *bad : {"I5 (0: S2; S3)", "I5 (0: S2; 1: S3", "I5 S2", "Q5", "I19"}) {
        std::string b = std::string(header) + "group 111 " + bad + "\n";
        EXPECT_FALSE(pla_parse(b, "t", t, err)) << bad;
        EXPECT_EQ(err.rfind("t:5: ", 0), 0u) << err;
    }
}

// A within row lands, restricted to the open bits, in every leaf whose path
// it does not contradict; where another row of the leaf already covers it,
// it is left out.
TEST(PlaParse, WithinRowsArePlacedWhereTheyFit) {
    std::string text = std::string(header) +
                       "leaf A I0=1 S0=1\n"
                       "  fixed S 2/2 -> 00000001:00000003\n"
                       "leaf B I0=1 S0=0\n"
                       "leaf C I0=0\n"
                       "within I 1/1\n"
                       "  designed S 2/2 -> w0 00000001\n" // covered in A by A's own row
                       "  designed S 3/1 -> w1 00000004\n" // A: S1 clear; B: contradicted
                       "within always\n"
                       "  designed I 3/3 -> w1 00000008\n"  // A and B: I1 set; C: contradicted
                       "  designed I 2/2 -> w1 00000008\n"; // covers the row above everywhere
    pla_table t;
    std::string err;
    ASSERT_TRUE(pla_parse(text, "t", t, err)) << err;
    // This shows the rows as placed, after restriction and removal, with the leaf's own rows
    // before those from the within blocks.
    auto rows = [&](int n) {
        std::string s;
        for (const pla_row &r : t.leaves[n].placed)
            s += pla_format_cond(r.cond) + " -> " + pla_format_effect(r.effect, 2) + "; ";
        return s;
    };
    // A fixes I0 and S0, so S 3/1 shrinks to S 2/0 and I 3/3 to I 2/2, which the last row covers.
    // Its own S 2/2 row already sets w0 bit 0, so the within row for it is dropped.
    EXPECT_EQ(rows(0), "S 2/2 -> 00000001:00000003; S 2/0 -> w1 00000004; I 2/2 -> w1 00000008; ");
    // Here S0 is clear, which contradicts S 3/1. B has no row of its own to cover S 2/2, so that
    // within row stays.
    EXPECT_EQ(rows(1), "S 2/2 -> w0 00000001; I 2/2 -> w1 00000008; ");
    // With I0 clear the whole first within block is out, and so is I 3/3.
    EXPECT_EQ(rows(2), "I 2/2 -> w1 00000008; ");
    // Scopes count from 0 here, and the row keeps its origin and its designed mark after being
    // restricted.
    EXPECT_EQ(t.leaves[0].placed[1].scope, 0);
    EXPECT_FALSE(t.leaves[0].placed[1].fixed);
}

} // namespace
