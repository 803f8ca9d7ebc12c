// Range lists, access rings, watch lists and name compares of the display state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fe/fe_output.h"
#include "kernel/display_state.h"
#include "kernel/display_state_watch.h"

namespace {

// A copy of one list node without its link, so a test can compare a whole list with a literal in
// one EXPECT_EQ.
struct node_t {
    uint32_t value, start, end;
    bool operator==(const node_t &) const = default;
};

// Walks from the head to the null link, so a null list gives an empty vector.
std::vector<node_t> nodes(const dbg_range *l)
{
    std::vector<node_t> v;
    for (; l; l = l->next)
        v.push_back({l->value, l->start, l->end});
    return v;
}

// Sorted, gap-free from 0 to the limit, neighbours of different values.
void expect_well_formed(const dbg_range *l, uint32_t limit)
{
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->start, 0u);
    // Stops on the last node rather than past it, so l->next can be read in the body and l->end
    // can be checked against the limit afterwards.
    for (; l->next; l = l->next) {
        EXPECT_LE(l->start, l->end);
        EXPECT_EQ(l->next->start, l->end + 1);
        EXPECT_NE(l->next->value, l->value);
    }
    EXPECT_EQ(l->end, limit);
}

// The list starts as a null pointer. The first dbg_range_set builds nodes for the whole span
// 0..limit, with value 0 outside the range being set.
struct RangeList : ::testing::Test {
    dbg_range *list = nullptr;
    void TearDown() override { dbg_range_free(&list); }
};

TEST_F(RangeList, SplitMergeAndSplitAgain)
{
    dbg_range_set(&list, 0x10, 0x1f, 0xffff, 1);
    EXPECT_EQ(nodes(list), (std::vector<node_t>{{0, 0, 0xf}, {1, 0x10, 0x1f}, {0, 0x20, 0xffff}}));
    // 0x20 directly follows 0x1f and carries the same value, so the two ranges must join into one
    // node 0x10..0x2f.
    dbg_range_set(&list, 0x20, 0x2f, 0xffff, 1);
    EXPECT_EQ(nodes(list), (std::vector<node_t>{{0, 0, 0xf}, {1, 0x10, 0x2f}, {0, 0x30, 0xffff}}));
    // Setting one address inside a node cuts it in three: 0x10..0x17, 0x18 and 0x19..0x2f.
    dbg_range_set(&list, 0x18, 0x18, 0xffff, 0);
    EXPECT_EQ(nodes(list), (std::vector<node_t>{{0, 0, 0xf},
                                                {1, 0x10, 0x17},
                                                {0, 0x18, 0x18},
                                                {1, 0x19, 0x2f},
                                                {0, 0x30, 0xffff}}));
    EXPECT_EQ(dbg_range_get(list, 0x17), 1u);
    EXPECT_EQ(dbg_range_get(list, 0x18), 0u);
    EXPECT_EQ(dbg_range_get(list, 0xffff), 0u);
}

TEST_F(RangeList, WrappingRangeMarksBothEnds)
{
    // A start above the end means the range wraps at the limit: 0xfff0..0xffff and then 0..0xf.
    dbg_range_set(&list, 0xfff0, 0x000f, 0xffff, 3);
    EXPECT_EQ(nodes(list), (std::vector<node_t>{{3, 0, 0xf}, {0, 0x10, 0xffef}, {3, 0xfff0, 0xffff}}));
}

TEST_F(RangeList, ClearingGivesOneZeroNode)
{
    dbg_range_set(&list, 5, 9, 0xffff, 2);
    dbg_range_set(&list, 100, 200, 0xffff, 4);
    // The limit passed here is larger than the one the list was built with, yet the single
    // remaining node still ends at 0xffff: an existing list keeps its own end.
    dbg_range_set(&list, 0, 0xffffffff, 0xffffffff, 0);
    EXPECT_EQ(nodes(list), (std::vector<node_t>{{0, 0, 0xffff}}));
}

TEST_F(RangeList, EmptyListReadsZero) { EXPECT_EQ(dbg_range_get(list, 1234), 0u); }

TEST_F(RangeList, RangeFromTheStartReusesTheHead)
{
    // A range starting at 0 leaves no room for a zero node before it, so the head itself must take
    // the value.
    dbg_range_set(&list, 0, 3, 0xff, 1);
    EXPECT_EQ(nodes(list), (std::vector<node_t>{{1, 0, 3}, {0, 4, 0xff}}));
    dbg_range_set(&list, 0, 0xff, 0xff, 1);
    EXPECT_EQ(nodes(list), (std::vector<node_t>{{1, 0, 0xff}}));
}

TEST_F(RangeList, RangeBeyondTheLimitIsCut)
{
    dbg_range_set(&list, 0, 0xf, 0xff, 1);
    // The end 0x1000 is cut to 0xff, which also keeps it from being taken as a second node past
    // the limit.
    dbg_range_set(&list, 0x80, 0x1000, 0xff, 2);
    EXPECT_EQ(nodes(list), (std::vector<node_t>{{1, 0, 0xf}, {0, 0x10, 0x7f}, {2, 0x80, 0xff}}));
    dbg_range_set(&list, 0x200, 0x300, 0xff, 3);  // wholly beyond: ignored
    expect_well_formed(list, 0xff);
}

// Many overlapping sets against a plain array model: the list must always
// agree with the model and stay sorted, gap-free and merged.
TEST_F(RangeList, AgreesWithAnArrayModel)
{
    constexpr uint32_t limit = 255;
    std::vector<uint32_t> model(limit + 1, 0);
    uint32_t seed = 12345;
    auto next = [&] {
        // The fixed seed and 32-bit unsigned wraparound give the same sequence on each run, so a
        // reported step can be reproduced. The shift drops the low bits, which repeat with short
        // periods in this kind of generator.
        seed = seed * 1103515245 + 12345;
        return (seed >> 8) & 0xffff;
    };
    for (int i = 0; i < 2000; i++) {
        // Masking works as a modulo because limit is 255, all ones. a and b are not ordered, so
        // wrapping ranges occur as well as plain ones.
        uint32_t a = next() & limit, b = next() & limit, v = next() % 4;
        dbg_range_set(&list, a, b, limit, v);
        if (b < a) {
            for (uint32_t x = a; x <= limit; x++)
                model[x] = v;
            for (uint32_t x = 0; x <= b; x++)
                model[x] = v;
        } else {
            for (uint32_t x = a; x <= b; x++)
                model[x] = v;
        }
        expect_well_formed(list, limit);
        for (uint32_t x = 0; x <= limit; x++)
            ASSERT_EQ(dbg_range_get(list, x), model[x]) << "step " << i << " address " << x;
    }
}

TEST(AccessRing, KeepsTheLastSixteen)
{
    dbg_access_ring ring{};
    // Seventeen records into sixteen slots: 0x110 overwrites 0x10, while total and count go on to
    // 17. A count can therefore exceed the number of addresses still held.
    for (uint32_t a = 1; a <= 17; a++)
        dbg_ring_record(&ring, a * 0x10, 0, 5);
    EXPECT_EQ(ring.total, 17u);
    EXPECT_EQ(dbg_ring_count(ring, 5), 17u);
    EXPECT_EQ(dbg_ring_count(ring, 6), 0u) << "a later epoch (a boundary since) counts 0";
    dbg_ring_record(&ring, 0x200, 0, 6);
    EXPECT_EQ(dbg_ring_count(ring, 6), 1u) << "the first access of an epoch counts from 0";
    EXPECT_EQ(ring.total, 18u);
    EXPECT_EQ(dbg_ring_address(&ring, 0), 0x200u);
    // After 0x200 the ring holds 0x30..0x110 and 0x200, so age 15 is the oldest entry, 0x30. Age
    // 16 wraps round to the newest slot.
    EXPECT_EQ(dbg_ring_address(&ring, 15), 0x30u);
    EXPECT_EQ(dbg_ring_address(&ring, 16), 0x200u); // the oldest were overwritten
}

// A mark for the memory display alone (a debugger's write) goes in behind
// the accesses counted since the boundary: a memory breakpoint's walk over
// the newest `count` entries finds the same accesses, the display (which
// walks the totals) finds the mark too.  With none counted it is the newest.
TEST(AccessRing, MarkStaysBehindTheCountedAccesses)
{
    // 15 counted accesses just fit beside the mark; with 16 the ring is already full and the
    // oldest counted one has to give way.
    for (uint32_t counted : {0u, 1u, 3u, 15u, 16u}) {
        SCOPED_TRACE(counted);
        dbg_access_ring ring{};
        for (uint32_t a = 1; a <= 5; a++)
            dbg_ring_record(&ring, a * 0x10, 0, 1); // an earlier epoch
        for (uint32_t a = 1; a <= counted; a++)
            dbg_ring_record(&ring, 0x100 + a, 0, 2);
        dbg_ring_mark(&ring, 0xff92, 0, 2);
        EXPECT_EQ(ring.total, 5 + counted + 1);
        EXPECT_EQ(dbg_ring_count(ring, 2), counted);
        const uint32_t kept = counted < 15 ? counted : 15; // the mark takes one of the sixteen
        // With counted = 3, ages 0 to 2 give 0x103, 0x102 and 0x101, and the mark follows at age
        // 3. With 16, ages 0 to 14 give 0x110 down to 0x102, 0x101 is lost and the mark is at age
        // 15.
        for (uint32_t age = 0; age < kept; age++)
            EXPECT_EQ(dbg_ring_address(&ring, int(age)), 0x100 + counted - age) << "age " << age;
        EXPECT_EQ(dbg_ring_address(&ring, int(kept)), 0xff92u);
    }
}

TEST(NameCompare, IgnoresCaseAndOrdersUnsigned)
{
    EXPECT_EQ(dbg_strcasecmp("Dogwood-A", "dogwood-a"), 0);
    // The first letters are equal once case is ignored, so r against s decides.
    EXPECT_EQ(dbg_strcasecmp("sr", "SSH"), -1);
    EXPECT_EQ(dbg_strcasecmp("x1", "x"), 1);
    // 0xe9 must compare as 233. Read as a signed char it would be negative and sort before the
    // letter a.
    EXPECT_EQ(dbg_strcasecmp("a", "\xe9"), -1);
    EXPECT_EQ(dbg_strncasecmp("OMRx", "omry", 3), 0);
    // The shorter name ends within the three characters compared, and its terminator sorts below
    // r.
    EXPECT_EQ(dbg_strncasecmp("om", "omr", 3), -1);
}

struct WatchList : ::testing::Test {
    watch_list list{};
    // Links a new entry into the list and keeps no other pointer to it, so TearDown releases it
    // through the list.
    void add(int number)
    {
        auto *e = static_cast<watch_entry *>(gui_dsp_alloc(sizeof(watch_entry), 1));
        e->number = number;
        dbg_watch_insert(&list, e);
    }
    std::vector<int> numbers() const
    {
        std::vector<int> v;
        // The list head is not an entry itself; the first one hangs off list.next.
        for (const watch_entry *e = list.next; e; e = e->next)
            v.push_back(e->number);
        return v;
    }
    void TearDown() override { dbg_watch_clear(&list); }
};

TEST_F(WatchList, FreeNumberIsTheLowestGap)
{
    EXPECT_EQ(dbg_watch_free_number(&list), 1);
    add(4);
    add(1);
    add(2);
    // Added as 4, 1, 2 but read back in ascending order: the insert places an entry by its number.
    EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(dbg_watch_free_number(&list), 3);
    add(3);
    // With 3 filled the numbers 1 to 4 leave no gap, so the next free one follows the highest.
    EXPECT_EQ(dbg_watch_free_number(&list), 5);
}

TEST_F(WatchList, DeleteAndFind)
{
    add(2);
    add(7);
    add(5);
    EXPECT_NE(dbg_watch_find(&list, 5), nullptr);
    // Null means the entry was deleted; a non-null result, as in the second attempt below, means
    // no entry has that number.
    EXPECT_EQ(dbg_watch_delete(&list, 5), nullptr);
    EXPECT_EQ(dbg_watch_find(&list, 5), nullptr);
    EXPECT_NE(dbg_watch_delete(&list, 5), nullptr);
    EXPECT_EQ(numbers(), (std::vector<int>{2, 7}));
}

} // namespace
