// Consistency of the core and csim register tables and the class table.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/core_regs.h"

namespace {

// The tables are indexed by register number, so each row's ordinal must equal its position.
// Variants count from 1, and the name and address sets start empty for each one.
TEST(CoreRegTables, RowsAreNumberedUniqueAndFitTheirWords) {
    for (int v = 1; v <= 7; v++) {
        SCOPED_TRACE(testing::Message() << "variant " << v);
        std::set<std::string> names;
        std::set<uint32_t> addrs;
        for (int r = 0; r < core_table_rows; r++) {
            const reg_desc &row = core_reg_tables[v][r];
            EXPECT_EQ(row.ordinal, r);
            // Write masks must fit in 24 bits: 0xffffff passes, 0x1000000 would fail.
            EXPECT_EQ(row.writable & ~0xffffffu, 0u) << row.name;
            // Names that start with a blank may repeat, so they stay out of the set.
            if (row.name[0] != ' ') {
                EXPECT_TRUE(names.insert(row.name).second) << "duplicate " << row.name;
            }
            // Either bit of 0x60 obliges the row to have an address of at least 0xff80, unique
            // within the variant.
            if (row.attrs & 0x60) {
                EXPECT_GE(row.offset, 0xff80u) << row.name;
                EXPECT_TRUE(addrs.insert(row.offset).second) << "address of " << row.name;
            }
            EXPECT_EQ(row.help == nullptr, row.name[0] == ' ' || r == reg_misc) << row.name;
        }
        for (int r = 0; r < csim_table_rows; r++) {
            const reg_desc &row = csim_reg_tables[v][r];
            EXPECT_EQ(row.ordinal, r);
            EXPECT_EQ(row.attrs & 0x10u, 0x10u) << "csim rows are hidden";
            // no bus, mapped or file bits: the rows are the pipeline's own view
            EXPECT_EQ(row.attrs & 0x18e0u, 0u) << row.name;
            // An underscore ties the row to the core row at the same index: the rest of the name
            // and the low three attribute bits must agree.
            if (row.name[0] == '_') {
                EXPECT_EQ(std::string(row.name + 1), core_reg_tables[v][r].name);
                EXPECT_EQ(row.attrs & 0x7u, core_reg_tables[v][r].attrs & 0x7u) << "word count of " << row.name;
            } else {
                EXPECT_EQ(row.attrs, 0x10u) << "placeholder " << row.name;
            }
        }
    }
}

TEST(CoreRegTables, VariantsDifferOnlyInIprcIprpAndOmr) {
    // Variant 1 is the reference, so the loop starts at 2.
    for (int v = 2; v <= 7; v++)
        for (int r = 0; r < core_table_rows; r++) {
            if (r == reg_iprc || r == reg_iprp || r == reg_omr) continue;
            EXPECT_EQ(core_reg_tables[v][r].writable, core_reg_tables[1][r].writable);
            // This compares pointers, so the variants must share one help object; equal text at
            // another address would fail.
            EXPECT_EQ(core_reg_tables[v][r].help, core_reg_tables[1][r].help);
        }
    EXPECT_EQ(core_reg_tables[7][reg_omr].writable, 0x9f73u);
    EXPECT_EQ(csim_reg_tables[4][reg_iprp].writable, 0x3fffu);
    EXPECT_EQ(csim_reg_tables[2][reg_iprc].writable, 0xfffu);
    EXPECT_EQ(csim_reg_tables[1][reg_omr].writable, 0xffffffu);
    EXPECT_EQ(csim_reg_tables[1][reg_vba].writable, 0xffff00u);
}

TEST(CoreRegTables, ShadowRegistersAreTheFortyFiveDatapathWords) {
    int count = 0;
    // a, b, x and y stay out of the 45 whatever the predicate says of them.
    for (int r = 0; r < core_table_rows; r++)
        if (core_reg_is_shadow(r) && r != reg_a && r != reg_b && r != reg_x && r != reg_y) count++;
    EXPECT_EQ(count, 45);
    EXPECT_FALSE(core_reg_is_shadow(reg_pc));
    EXPECT_FALSE(core_reg_is_shadow(reg_bcr));
    EXPECT_TRUE(core_reg_is_shadow(67));
    EXPECT_EQ(core_reg_class[67] & 5, 5u) << "address unit 2";
    EXPECT_EQ(core_reg_class[68] & 3, 3u) << "address unit 1";
    EXPECT_FALSE(core_reg_is_shadow(104));
    EXPECT_FALSE(core_reg_is_shadow(105)) << "beyond the block";
}

} // namespace
