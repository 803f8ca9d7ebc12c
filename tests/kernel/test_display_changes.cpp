// The change display of a dogwood-a device: registers by their flags,
// memory by the display lists rebuilt from the modes and the access rings,
// the instruction at the pc; the access log, tags and formats over covered
// regions, and the register cursor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/dev_access.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/display_state.h"
#include "platform/headless.h"

namespace {

struct ChangeDisplay : ::testing::Test {
    void SetUp() override
    {
        headless_install(false);
        ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
        ASSERT_GE(dev_select(0), 0);
        // Start from nothing enabled and nothing marked.
        for (int g = 0; g < cur_dev_type->group_count; g++)
            for (uint32_t r = 0; r < cur_dev_type->groups[g].ops->reg_count; r++)
                cur_dev_debug->reg_flags[g].flags[r] &= ~0xf0070u;
        headless_clear();
    }
    void TearDown() override { dev_delete(0); }

    int region(const char *name, uint32_t addr)
    {
        for (int i = 0; i < cur_dev_type->region_count; i++) {
            const mem_region &r = cur_dev_type->regions[i];
            if (std::string(r.name) == name && addr >= r.start && addr <= r.end)
                return i;
        }
        return -1;
    }
    uint32_t &flags(const char *reg)
    {
        int g, r;
        EXPECT_TRUE(dev_reg_find(0, reg, &g, &r));
        return cur_dev_debug->reg_flags[g].flags[r];
    }
    void write_reg(const char *reg, uint32_t v0)
    {
        int g, r;
        ASSERT_TRUE(dev_reg_find(0, reg, &g, &r));
        uint32_t v[3] = {v0, 0, 0};
        ASSERT_TRUE(dev_reg_write(0, g, r, v));
    }
    std::vector<std::string> lines()
    {
        std::vector<std::string> out;
        for (const std::string &l : headless_transcript())
            out.push_back(l);
        return out;
    }
    bool has_line_with(const std::string &text)
    {
        for (const std::string &l : headless_transcript())
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(ChangeDisplay, RegistersByTheirDisplayFlags)
{
    write_reg("x0", 0x1234);
    write_reg("y0", 0x42);
    flags("x0") &= ~uint32_t{dbg_reg_was_written};
    flags("x0") |= dbg_reg_on | dbg_reg_radix_hex;
    flags("y0") |= dbg_reg_on_write | dbg_reg_radix_hex | dbg_reg_was_written;
    flags("x1") |= dbg_reg_on_read | dbg_reg_was_written;  // only written: not shown
    dbg_mark_changes(0);
    EXPECT_TRUE(flags("x0") & dbg_reg_shown);
    EXPECT_TRUE(flags("y0") & dbg_reg_shown);
    EXPECT_FALSE(flags("x1") & dbg_reg_shown);
    ASSERT_EQ(lines().size(), 2u) << ::testing::PrintToString(lines());
    // Name right-aligned in the group's name width, value right-aligned in
    // the piece, braces around a written value not counted.
    EXPECT_EQ(lines()[0], "     x0=       $1234     y0=       {$0042}");
    EXPECT_FALSE(has_line_with("x1="));
    // The last line is the instruction at the pc.
    ASSERT_FALSE(lines().empty());
    EXPECT_NE(lines().back().find("= nop"), std::string::npos) << lines().back();
}

TEST_F(ChangeDisplay, MemoryLinesOfFourOneWordValues)
{
    int xi = region("xi", 0);
    ASSERT_GE(xi, 0);
    for (uint32_t a = 0; a < 6; a++) {
        uint32_t v = 0x100 + a;
        ASSERT_TRUE(dev_mem_write(0, space_xi, a, &v));
    }
    dbg_mem_mode_range(xi, 0, 5, dbg_mode_on);
    dbg_mark_changes(0);
    std::vector<std::string> l = lines();
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[0], "xi:$0000=          $0100          $0101          $0102          $0103");
    EXPECT_EQ(l[1], "xi:$0004=          $0104          $0105");
}

TEST_F(ChangeDisplay, WrittenAddressesAreHighlightedByTheRing)
{
    int xi = region("xi", 0x10);
    dbg_mem_mode_range(xi, 0x10, 0x10, dbg_mode_write);
    dbg_mem_mode_range(xi, 0x20, 0x20, dbg_mode_read);
    dbg_mem_access_log(space_xi, 0x10, 0, 0);  // write
    dbg_mem_access_log(space_xi, 0x20, 0, 0);  // a write where reads are watched
    dbg_mem_tags_rebuild();
    const dbg_region_display &rd = cur_dev_debug->region_display[xi];
    EXPECT_EQ(dbg_range_get(rd.shown, 0x10), uint32_t{dbg_shown_marked});
    EXPECT_EQ(dbg_range_get(rd.shown, 0x20), uint32_t{dbg_not_shown});
    dbg_mem_access_log(space_xi, 0x20, 1, 0);  // read
    dbg_mem_tags_rebuild();
    EXPECT_EQ(dbg_range_get(rd.shown, 0x20), uint32_t{dbg_shown_plain});
    dbg_print_changes(0);
    EXPECT_TRUE(has_line_with("xi:$0010=          {$0000}")) << ::testing::PrintToString(lines());
}

TEST_F(ChangeDisplay, AccessesAreLoggedInEveryCoveringRegion)
{
    int x = region("x", 0x10), xi = region("xi", 0x10);
    ASSERT_GE(x, 0);
    dbg_mem_access_log(space_xi, 0x10, 1, 0);
    EXPECT_EQ(cur_dev_debug->region_display[xi].reads.total, 1u);
    EXPECT_EQ(cur_dev_debug->region_display[x].reads.total, 1u);
    EXPECT_EQ(cur_dev_debug->region_display[xi].writes.total, 0u);
    dbg_mem_touch_periph(0xffc5);
    int periph = region("xi", 0xffc5);
    EXPECT_EQ(cur_dev_debug->region_display[periph].writes.total, 1u);
    EXPECT_EQ(dbg_ring_address(&cur_dev_debug->region_display[periph].writes, 0), 0xffc5u);
}

// The log masks are kept per row over address intervals: every answer,
// asked in an order that reuses kept intervals across rows, matches the
// covering rows' ranges, also after a row end moved (which bumps the
// region generation, as a remap does).
TEST_F(ChangeDisplay, LogMasksFollowTheRowRanges) {
    const dev_type *type = cur_dev_type;
    const int n = type->region_count;
    ASSERT_LE(n, 64);
    const uint32_t cut = (dev_type_flags_of(type) & type_flag_addr16) ? 0xffff : ~0u;
    auto expected = [&](int row, uint32_t a) {
        uint64_t rows = 0;
        uint32_t inner = type->regions[row].class_bits;
        for (int i = 0; i < n; i++) {
            uint32_t outer = type->regions[i].class_bits;
            // A row over the whole of X or Y covers that space's
            // external rows.
            if ((outer & (class_internal | class_rom)) == (class_internal | class_rom))
                outer |= (outer & class_x ? uint32_t(class_ext_x) : 0u) | (outer & class_y ? uint32_t(class_ext_y) : 0u);
            bool covers = (inner & ~outer) == 0 && (inner & 0xff) == (outer & 0xff);
            uint32_t lo = type->regions[i].start & cut;
            uint32_t hi = cur_dev_state->regions[i].end & cut;
            if (covers && a >= lo && a <= hi) rows |= uint64_t(1) << i;
        }
        return rows;
    };
    std::vector<uint32_t> addrs;
    for (int i = 0; i < n; i++) {
        for (uint32_t e : {type->regions[i].start, cur_dev_state->regions[i].end}) {
            for (uint32_t d : {0u, 1u, 2u}) {
                addrs.push_back((e + d) & 0xffff);
                addrs.push_back((e - d) & 0xffff);
            }
        }
    }
    auto sweep = [&](const char *what) {
        for (int pass = 0; pass < 2; pass++) {
            for (size_t k = 0; k < addrs.size(); k++) {
                uint32_t a = addrs[pass ? addrs.size() - 1 - k : k];
                for (int row = 0; row < n; row++) {
                    uint64_t rows = ~uint64_t(0);
                    ASSERT_EQ(dbg_mem_log_mask(row, a, &rows), 1);
                    ASSERT_EQ(rows, expected(row, a))
                        << what << ": row " << row << " address " << a;
                }
            }
        }
    };
    sweep("table ends");
    int xi = region("xi", 0x10);
    ASSERT_GE(xi, 0);
    auto ask_all = [&](uint32_t a, const char *what) {
        for (int row = 0; row < n; row++) {
            uint64_t rows = 0;
            dbg_mem_log_mask(row, a, &rows);
            EXPECT_EQ(rows, expected(row, a)) << what << ": row " << row << " address " << a;
        }
    };
    ask_all(0x10, "before the move"); // keeps intervals holding 0x10..0x80
    uint32_t end = cur_dev_state->regions[xi].end;
    cur_dev_state->regions[xi].end = 0x7f;
    dev_region_gen++;
    ask_all(0x80, "past the moved end");
    ask_all(0x10, "before the moved end");
    addrs.push_back(0x7f);
    addrs.push_back(0x80);
    sweep("moved end");
    cur_dev_state->regions[xi].end = end;
    dev_region_gen++;
    sweep("end back");
}

TEST_F(ChangeDisplay, RingCountsClearAtEachInstructionAndTotalsBeforeARun)
{
    int x = region("x", 0x10), xi = region("xi", 0x10);
    const dbg_region_display &rx = cur_dev_debug->region_display[x];
    const dbg_region_display &rxi = cur_dev_debug->region_display[xi];
    auto count = [](const dbg_access_ring &ring) {
        return dbg_ring_count(ring, cur_dev_debug->ring_epoch);
    };
    dbg_mem_rings_clear(1); // what setting up the fixture logged
    EXPECT_EQ(count(rx.writes) + rx.writes.total, 0u);
    for (int round = 0; round < 2; round++) {
        dbg_mem_access_log(space_xi, 0x10, 1, 0);
        dbg_mem_access_log(space_xi, 0x11, 0, 0);
        EXPECT_EQ(count(rxi.reads), 1u);
        EXPECT_EQ(count(rx.writes), 1u);
        dbg_mem_rings_clear(0); // instruction boundary: counts only
        EXPECT_EQ(count(rxi.reads), 0u);
        EXPECT_EQ(count(rx.writes), 0u);
        EXPECT_EQ(rxi.reads.total, 1u);
        EXPECT_EQ(rx.writes.total, 1u);
        dbg_mem_rings_clear(0);
        EXPECT_EQ(rx.writes.total, 1u) << "a clean boundary keeps the totals";
        dbg_mem_rings_clear(1); // before a run: totals too
        EXPECT_EQ(rxi.reads.total, 0u);
        EXPECT_EQ(rx.writes.total, 0u);
    }
}

TEST_F(ChangeDisplay, TagsAndFormatsReachCoveredRegions)
{
    int x = region("x", 0x10), xi = region("xi", 0x10);
    dbg_mem_fmt_range(x, 0x10, 0x1f, 1);
    dbg_mem_tag_range(1, x, 0x10, 0x10, 7);
    EXPECT_EQ(dbg_range_get(cur_dev_debug->region_display[xi].formats, 0x18), 1u);
    EXPECT_EQ(dbg_range_get(cur_dev_debug->region_display[xi].in_tags, 0x10), 7u);
    EXPECT_EQ(dbg_range_get(cur_dev_debug->region_display[xi].out_tags, 0x10), 0u);
    EXPECT_EQ(dbg_mem_fmt_get(x, 0x18), 1u);
    EXPECT_EQ(dbg_mem_fmt_get(x, 0x20), 0u);
    // A narrower region does not reach the wider one.
    dbg_mem_fmt_range(xi, 0x30, 0x30, 3);
    EXPECT_EQ(dbg_range_get(cur_dev_debug->region_display[x].formats, 0x30), 0u);
}

// On a type with external X and Y memory the rows over the whole of X
// and Y reach the external rows as they reach the internal ones: a
// format set on x:$1100 is the format of that external address, an
// access to external Y is logged in the y row's ring, and a narrower row
// (internal X) still does not reach external X.
TEST_F(ChangeDisplay, WholeSpaceRowsReachTheExternalRows)
{
    dev_delete(0);
    ASSERT_EQ(dev_create(0, "dogwood-c"), 1);
    ASSERT_GE(dev_select(0), 0);
    int x = region("x", 0x1100), xe = region("xe", 0x1100), xi = region("xi", 0x10);
    int y = region("y", 0x1100), ye = region("ye", 0x1100);
    ASSERT_TRUE(x >= 0 && xe >= 0 && xi >= 0 && y >= 0 && ye >= 0);
    dbg_mem_fmt_range(x, 0x1100, 0x110f, 2);
    EXPECT_EQ(dbg_range_get(cur_dev_debug->region_display[xe].formats, 0x1108), 2u);
    EXPECT_EQ(dbg_mem_fmt_get(x, 0x1108), 2u);
    EXPECT_EQ(dbg_mem_fmt_get(x, 0x1110), 0u);
    dbg_mem_fmt_range(xi, 0x1200, 0x1200, 3);
    EXPECT_EQ(dbg_range_get(cur_dev_debug->region_display[xe].formats, 0x1200), 0u);

    dbg_mem_rings_clear(1);
    dbg_mem_access_log(space_ye, 0x1100, 0, 0);
    EXPECT_EQ(cur_dev_debug->region_display[ye].writes.total, 1u);
    EXPECT_EQ(cur_dev_debug->region_display[y].writes.total, 1u);
    EXPECT_EQ(cur_dev_debug->region_display[x].writes.total, 0u) << "X rows do not see Y";
    dbg_mem_access_log(space_xe, 0x1101, 1, 0);
    EXPECT_EQ(cur_dev_debug->region_display[x].reads.total, 1u);
    EXPECT_EQ(cur_dev_debug->region_display[xi].reads.total, 0u);
}

TEST_F(ChangeDisplay, RegisterCursorWrapsOverAllGroups)
{
    int groups = cur_dev_type->group_count;
    int last = groups - 1;
    while (cur_dev_type->groups[last].ops->reg_count == 0)
        last--;
    int reg = static_cast<int>(cur_dev_type->groups[last].ops->reg_count) - 1, group = last;
    dev_reg_next(&reg, &group);
    EXPECT_EQ(group, 0);
    EXPECT_EQ(reg, 0);
    dev_reg_prev(&reg, &group);
    EXPECT_EQ(group, last);
    EXPECT_EQ(reg, static_cast<int>(cur_dev_type->groups[last].ops->reg_count) - 1);
}

} // namespace
