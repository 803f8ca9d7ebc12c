// The structural checker: the six tables keep every rule, and each rule
// catches a table that breaks it (small edits of the real tables).
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "pla_check.h"
#include "pla_fixture.h"

namespace {

// A file that cannot be opened yields an empty text, which then shows up as a failed search in
// edited() or as a parse error.
std::string table_text(const std::string &name) {
    std::ifstream in(std::string(DSP_SOURCE_DIR) + "/decode/tables/" + name + ".pla");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The table with `line` inserted after the first line starting with `after`
// (or with `after` replaced by `line` when `replace` is set).
std::string edited(const std::string &name, const std::string &after, const std::string &line, bool replace) {
    std::string text = table_text(name);
    // The leading newline ties the match to a line start, and at + 1 skips it again. The first
    // match wins, so `after` has to be specific: the trailing space in "leaf L1 " keeps L10 and
    // L11 out.
    size_t at = text.find("\n" + after);
    EXPECT_NE(at, std::string::npos) << after;
    // Only the matched characters are replaced; whatever follows them on the line stays. That is
    // enough to drop the word "closed" from a heading.
    if (replace)
        return text.replace(at + 1, after.size(), line);
    // Insertion goes behind the end of the matched line, so a row added after a leaf heading
    // becomes the first row of that leaf.
    size_t eol = text.find('\n', at + 1);
    return text.insert(eol + 1, line + "\n");
}

// Each violation becomes a failure of its own, so one run lists the faults of all six tables.
TEST(PlaCheck, TheTablesKeepEveryRule) {
    for (const char *name : pla_names) {
        std::vector<std::string> faults = pla_check(pla_fixture_table(name));
        for (const std::string &f : faults)
            ADD_FAILURE() << f;
    }
}

// One small edit and the message it must provoke. The edited text still has to parse, because the
// rule under test belongs to the checker and not to the reader.
struct breach {
    const char *decoder;
    const char *after; // a line start in the table
    // May hold several rows separated by newlines, as in the "twice" case, or be empty together
    // with `replace`, which removes a row.
    const char *line;  // inserted after it, or replacing it
    bool replace;
    // Matched as a substring, so a reworded message in the checker needs the same change here.
    const char *fault; // part of the expected message
};

// Conditions read mask/match in hex: S 8/8 wants S3 set, S 800/000 wants S11 clear. The first b1
// row sets w1 00000080, but the or_mask of b1 has 00003f77 there, without bit 7. The second tests
// bit 8, which its insn_bits ffcf0 lack. For leaf 5 of b3, I 1/1 is legal for the decoder as a
// whole but outside the leaf's own f8c0.
constexpr breach breaches[] = {
    // every decoder
    {"b1", "leaf L1 ", "  designed S 8/8 -> w1 00000080", false, "outside the decoder's bits"},
    {"b1", "leaf L1 ", "  designed I 100/100 -> w0 00000004", false, "never tests"},
    {"b1", "leaf L2 ", "  designed S 8/8 -> w0 00000004\n  designed S 8/8 -> w0 00000004", false, "twice"},
    {"b1", "leaf L21 ", "  designed S 8/8 -> w0 00000004", false, "designed row in a closed leaf"},
    // first stage
    {"a1", "leaf L5 I15=1 S0=0 closed", "leaf L5 I15=1 S0=0", true, "every leaf of a first-stage decoder is closed"},
    {"a2", "  fixed always -> w0 01000000", "  designed always -> w0 01000000", true, "every row of a first-stage"},
    // b1
    {"b1", "leaf L17 I19=1 I18=1 S4=0 I17=1 closed", "leaf L17 I19=1 I18=1 S4=0 I17=1\n  designed S 1/1 -> w0 4",
     true, "an empty leaf holds rows"},
    {"b1", "leaf L99 I19=0 I18=0 I17=1 S4=0 I7=0 S0=1 I16=1 closed",
     "leaf L99 I19=0 I18=0 I17=1 S4=0 I7=0 S0=1 I16=1", true, "must be closed"},
    // b2
    {"b2", "within always", "  designed I 10000/10000 and S 8/8 -> w0 00000004", false, "S0, S1 or S2"},
    {"b2", "within always", "  designed S 8/8 -> w0 00000004", false, "S0, S1 or S2"},
    {"b2", "within always", "  designed I 10000/10000 and S 1/1 -> w0 08000000", false, "w0 bit 27"},
    {"b2", "within always", "  designed I 10000/10000 and S 3/3 -> w0 00000004", false, "only the fixed rows test S1"},
    {"b2", "within always", "  designed I 70000/70000 and S 1/1 -> w0 00000004", false, "designed row in a closed leaf"},
    {"b2", "group 001 S12, I10, S5 (0: I7; 1: S4) closed", "group 001 S12, I10, S5 (0: I7; 1: S4)", true,
     "must be closed"},
    // b3, both halves
    {"b3", "leaf 5 ", "  designed I 4000/4000 -> w1 00000010", false, "no single-word effect goes into w1"},
    {"b3", "leaf 5 ", "  designed I 1/1 -> w0 00000100", false, "this leaf's rows never test"},
    {"b3", "leaf 40 ", "  designed S 10000/10000 -> w0 00000100", false, "S16 is only required clear"},
    {"b3", "leaf 40 ", "  designed S 20000/00000 -> w0 00000100", false, "only requires set"},
    {"b3", "leaf 40 ", "  designed S 1/1 -> w2 00000008", false, "single-word w2 effect of this value"},
    {"b3", "leaf 40 ", "  designed S 1/1 -> w0 00000001", false, "this half never sets"},
    // b3, leaves 0-31
    {"b3", "leaf 4 ", "  designed S 1/1 -> 00000004:00000000:00000080", false, "this half never sets"},
    {"b3", "leaf 4 ", "  designed S 1/1 -> w2 00000004", false, "w2 bit 2 alone"},
    {"b3", "leaf 4 ", "  designed I 4000/4000 and S 2/2 -> w2 00000004", false, "w2 bit 2 alone"},
    {"b3", "leaf 4 ", "  designed I 4000/4000 -> 00000100:00000000:00000004", false, "w2 bit 2 goes with"},
    {"b3", "leaf 4 ", "  designed I 4000/4000 and S 1/1 -> w0 00000080", false, "w0 bit 7"},
    {"b3", "leaf 4 ", "  designed I 4000/4000 and S 800/000 -> w0 00000100", false, "only requires set"},
    // b3, the state-only rows of leaves 32-63
    {"b3", "leaf 37 ", "  designed S 1/1 -> w0 00000100", false, "differ from those of leaf 36"},
    {"b3", "leaf 35 ", "  designed S 1/1 -> w0 00000100", false, "differ from those of leaf 34"},
    {"b3", "leaf 54 ", "  designed S 1/1 -> w0 00000100", false, "with S9 added"},
    {"b3", "  fixed S 4800/4800 -> 017c3000:40000000:00000004", "", true, "lacks one of the two rows"},
};

TEST(PlaCheck, EachRuleCatchesItsBreach) {
    for (const breach &b : breaches) {
        // All breaches share one test body, so the trace is what tells which entry failed.
        SCOPED_TRACE(std::string(b.decoder) + ": " + b.line);
        pla_table t;
        std::string err;
        if (!pla_parse(edited(b.decoder, b.after, b.line, b.replace), b.decoder, t, err)) {
            ADD_FAILURE() << err;
            // Without a parsed table there is nothing to check; going on to the next entry keeps
            // the remaining breaches covered.
            continue;
        }
        std::vector<std::string> faults = pla_check(t);
        // One edit can break several rules at once, so the expected message may stand anywhere in
        // the list and further faults are accepted.
        bool found = false;
        for (const std::string &f : faults)
            found = found || f.find(b.fault) != std::string::npos;
        EXPECT_TRUE(found) << "expected \"" << b.fault << "\"; got " << faults.size() << " faults"
                           << (faults.empty() ? "" : ", first: " + faults[0]);
    }
}

// Two leaves whose paths overlap cannot be read as a tree at all; the
// checker's own partition test catches tables put together by other means.
TEST(PlaCheck, OverlappingLeavesAreCaught) {
    pla_table t;
    std::string err;
    ASSERT_TRUE(pla_parse(table_text("a2"), "a2", t, err)) << err;
    // The second leaf gets the path of the first, so both claim the same inputs and the inputs of
    // the old path have no leaf.
    t.leaves[1].path = t.leaves[0].path;
    std::vector<std::string> faults = pla_check(t);
    // Must be fatal, since the next line reads faults[0].
    ASSERT_FALSE(faults.empty());
    // Other rules may complain about this table too; the test requires the overlap to be reported
    // first.
    EXPECT_NE(faults[0].find("overlaps the path of leaf L2"), std::string::npos) << faults[0];
}

} // namespace
