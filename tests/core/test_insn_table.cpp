// Consistency of the instruction-class table: widths, duplicates, rows that
// an earlier row hides completely, and overlaps between rows of different
// classes.  The table is scanned in order, so an earlier, more specific row
// carving words out of a later, wider one is normal; a partial overlap (each
// row fixes a bit that the other leaves free) depends on the order and is
// allowed only where listed here.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "core/insn_class.h"
#include "core/insn_class_table.h"

namespace {

bool rows_overlap(const insn_class_row &a, const insn_class_row &b) {
    return ((a.match ^ b.match) & a.mask & b.mask) == 0;
}

TEST(InsnClassTable, FieldsFitTheirWidths) {
    for (int i = 0; i < insn_class_row_count; i++) {
        const insn_class_row &row = insn_class_rows[i];
        EXPECT_EQ(row.mask & ~0xffffffu, 0u) << "row " << i << " mask wider than 24 bits";
        EXPECT_EQ(row.match & ~row.mask, 0u) << "row " << i << " match has bits outside its mask";
        EXPECT_GE(row.cls, 0) << "row " << i;
        EXPECT_LT(row.cls, insn_class_count) << "row " << i;
    }
}

TEST(InsnClassTable, NoDuplicateRows) {
    for (int i = 0; i < insn_class_row_count; i++)
        for (int j = i + 1; j < insn_class_row_count; j++)
            EXPECT_FALSE(insn_class_rows[i].mask == insn_class_rows[j].mask &&
                         insn_class_rows[i].match == insn_class_rows[j].match)
                << "rows " << i << " and " << j << " are the same pattern";
}

TEST(InsnClassTable, NoRowHiddenByAnEarlierOne) {
    for (int j = 0; j < insn_class_row_count; j++)
        for (int i = 0; i < j; i++) {
            const insn_class_row &a = insn_class_rows[i], &b = insn_class_rows[j];
            bool covers = (a.mask & b.mask) == a.mask && (b.match & a.mask) == a.match;
            EXPECT_FALSE(covers) << "row " << j << " (class " << b.cls << ") can never match: row "
                                 << i << " claims all its words";
        }
}

TEST(InsnClassTable, PartialOverlapsAreTheKnownOnes) {
    const std::set<std::pair<int, int>> known = {
        {15, 16}, {15, 17}, {16, 17}, {66, 84},   {75, 76},   {75, 77},   {76, 96},
        {77, 96}, {96, 97}, {96, 98}, {144, 156}, {144, 157}, {154, 156}, {154, 157},
    };
    std::set<std::pair<int, int>> found;
    for (int i = 0; i < insn_class_row_count - 1; i++)
        for (int j = i + 1; j < insn_class_row_count - 1; j++) {
            const insn_class_row &a = insn_class_rows[i], &b = insn_class_rows[j];
            if (a.cls == b.cls || !rows_overlap(a, b)) continue;
            bool carve_out = (a.mask & b.mask) == b.mask; // a fixes every bit b fixes
            if (!carve_out) found.insert({i, j});
        }
    EXPECT_EQ(found, known);
}

TEST(InsnClassTable, TwoRowClassesAreTheListedOnes) {
    int rows_of[insn_class_count] = {};
    for (int i = 0; i < insn_class_row_count - 1; i++)
        rows_of[insn_class_rows[i].cls]++;
    for (int c = 0; c < insn_class_count; c++) {
        int expected = (c == 152 || c == 205) ? 2 : c == insn_class_unused || c == 108 ? 0 : 1;
        EXPECT_EQ(rows_of[c], expected) << "class " << c;
    }
}

} // namespace
