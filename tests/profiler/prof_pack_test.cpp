// The packing of the dynamic call graph: rectangles never overlap, all lie
// in the bounding box that starts at (0, 0), the largest goes first, a
// fixed small set gives a fixed layout, and a box beyond the limit is
// reported.
#include <gtest/gtest.h>

#include <random>

#include "profiler/prof_pack.h"

namespace {

std::vector<prof_rect> sizes_of(std::initializer_list<std::pair<int64_t, int64_t>> l)
{
    std::vector<prof_rect> v;
    for (auto [w, h] : l)
        v.push_back(prof_rect{.x = 0, .y = 0, .w = w, .h = h});
    return v;
}

void expect_sound(const std::vector<prof_rect> &sizes, const prof_packing &p)
{
    ASSERT_EQ(p.placed.size(), sizes.size());
    int64_t area = 0, right = 0, top = 0;
    for (size_t i = 0; i < sizes.size(); i++) {
        const prof_rect &r = p.placed[i];
        EXPECT_EQ(r.w, sizes[i].w);
        EXPECT_EQ(r.h, sizes[i].h);
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.w, p.width);
        EXPECT_LE(r.y + r.h, p.height);
        right = std::max(right, r.x + r.w);
        top = std::max(top, r.y + r.h);
        area += r.w * r.h;
        for (size_t j = 0; j < i; j++) {
            const prof_rect &o = p.placed[j];
            bool apart = r.x + r.w <= o.x || o.x + o.w <= r.x || r.y + r.h <= o.y || o.y + o.h <= r.y;
            EXPECT_TRUE(apart) << "rectangles " << j << " and " << i << " overlap";
        }
    }
    // The box is the rectangles' own: no empty row or column at its edges.
    EXPECT_EQ(right, p.width);
    EXPECT_EQ(top, p.height);
    EXPECT_LE(area, p.width * p.height);
}

TEST(CallGraphPacking, FixedSetsGiveFixedLayouts)
{
    struct layout_case {
        const char *name;
        std::vector<prof_rect> sizes;
        int64_t width, height;
        std::vector<std::pair<int64_t, int64_t>> at;
    };
    const layout_case cases[] = {
        {"one", sizes_of({{3, 2}}), 3, 2, {{0, 0}}},
        // The first corner tried is the lower left one: the second leaf
        // goes to the left of the first.
        {"two leaves side by side", sizes_of({{1, 1}, {1, 1}}), 2, 1, {{1, 0}, {0, 0}}},
        {"four leaves make a square", sizes_of({{1, 1}, {1, 1}, {1, 1}, {1, 1}}), 2, 2,
         {{1, 1}, {0, 1}, {0, 0}, {1, 0}}},
        // The tall one is the largest and goes first; the small ones fill
        // beside it rather than widen the box.
        {"largest first", sizes_of({{1, 1}, {1, 3}, {1, 1}}), 2, 3, {{0, 0}, {1, 0}, {0, 1}}},
    };
    for (const layout_case &c : cases) {
        SCOPED_TRACE(c.name);
        prof_packing p = prof_pack(c.sizes, 100);
        expect_sound(c.sizes, p);
        EXPECT_FALSE(p.too_big);
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
        for (size_t i = 0; i < c.at.size(); i++) {
            EXPECT_EQ(p.placed[i].x, c.at[i].first) << i;
            EXPECT_EQ(p.placed[i].y, c.at[i].second) << i;
        }
    }
}

TEST(CallGraphPacking, RandomSetsPackSoundly)
{
    std::mt19937 rng(87);
    for (int round = 0; round < 300; round++) {
        std::vector<prof_rect> sizes;
        int n = 1 + int(rng() % 12);
        for (int i = 0; i < n; i++)
            sizes.push_back(prof_rect{.x = 0, .y = 0, .w = 1 + int64_t(rng() % 6),
                                      .h = 1 + int64_t(rng() % 6)});
        SCOPED_TRACE(round);
        prof_packing p = prof_pack(sizes, 1000);
        expect_sound(sizes, p);
        // Packed side by side the box never exceeds a row or a column of them.
        int64_t row = 0, column = 0;
        for (const prof_rect &r : sizes) {
            row += r.w;
            column += r.h;
        }
        EXPECT_LE(p.width, row);
        EXPECT_LE(p.height, column);
    }
}

TEST(CallGraphPacking, ABoxBeyondTheLimitIsReported)
{
    EXPECT_TRUE(prof_pack(sizes_of({{101, 1}}), 100).too_big);
    EXPECT_TRUE(prof_pack(sizes_of({{60, 60}, {60, 60}, {60, 60}}), 100).too_big);
    EXPECT_FALSE(prof_pack(sizes_of({{100, 100}}), 100).too_big);
    // Many equal leaves stay square and small.
    std::vector<prof_rect> leaves(400, prof_rect{.x = 0, .y = 0, .w = 1, .h = 1});
    prof_packing p = prof_pack(leaves, 100);
    expect_sound(leaves, p);
    EXPECT_EQ(p.width * p.height, 400);
}

} // namespace
