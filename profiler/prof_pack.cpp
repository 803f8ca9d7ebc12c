// The rectangle packing of the dynamic call graph (see prof_pack.h).
#include "profiler/prof_pack.h"

#include <algorithm>
#include <utility>

namespace {

struct box {
    int64_t x0, y0, x1, y1;
};

bool overlaps(const prof_rect &a, const prof_rect &b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool packed_cell(const std::vector<prof_rect> &placed, int64_t x, int64_t y)
{
    for (const prof_rect &r : placed)
        if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h)
            return true;
    return false;
}

box join(box b, const prof_rect &r)
{
    return box{std::min(b.x0, r.x), std::min(b.y0, r.y), std::max(b.x1, r.x + r.w),
               std::max(b.y1, r.y + r.h)};
}

int64_t score(const box &b)
{
    int64_t w = b.x1 - b.x0, h = b.y1 - b.y0;
    int64_t sign = w > h ? 1 : w < h ? -1 : 0;
    return -(w * h) - (w - h) * (w - h) + sign;
}

// The cells around a grid point, counter-clockwise from the upper right:
// the offset of the cell and of a w x h rectangle with its corner there.
struct quadrant {
    int dx, dy;   // cell: (x + dx, y + dy)
    int rx, ry;   // rectangle at (x - rx * w, y - ry * h)
};
constexpr quadrant quadrants[4] = {
    {.dx = 0, .dy = 0, .rx = 0, .ry = 0},   // upper right
    {.dx = -1, .dy = 0, .rx = 1, .ry = 0},  // upper left
    {.dx = -1, .dy = -1, .rx = 1, .ry = 1}, // lower left
    {.dx = 0, .dy = -1, .rx = 0, .ry = 1},  // lower right
};

// The positions a w x h rectangle may take at the corners of the packing.
std::vector<prof_rect> positions(const std::vector<prof_rect> &placed,
                                 const std::vector<std::pair<int64_t, int64_t>> &corners, int64_t w,
                                 int64_t h)
{
    std::vector<prof_rect> v;
    for (auto [y, x] : corners) {
        bool cell[4];
        int count = 0;
        for (int q = 0; q < 4; q++)
            count += cell[q] = packed_cell(placed, x + quadrants[q].dx, y + quadrants[q].dy);
        // Along a straight edge (two neighbouring cells packed) there is
        // no corner.
        if (count == 0 || count == 4 || (count == 2 && cell[0] != cell[2]))
            continue;
        for (int q = 0; q < 4; q++) {
            if (cell[q] || !(cell[(q + 1) % 4] || cell[(q + 3) % 4]))
                continue;
            prof_rect r{.x = x - quadrants[q].rx * w, .y = y - quadrants[q].ry * h, .w = w, .h = h};
            if (std::none_of(placed.begin(), placed.end(),
                             [&](const prof_rect &p) { return overlaps(p, r); }))
                v.push_back(r);
        }
    }
    return v;
}

std::vector<std::pair<int64_t, int64_t>> corner_points(const std::vector<prof_rect> &placed)
{
    std::vector<std::pair<int64_t, int64_t>> c; // (y, x): bottom row first
    for (const prof_rect &r : placed)
        for (int64_t dx : {int64_t(0), r.w})
            for (int64_t dy : {int64_t(0), r.h})
                c.emplace_back(r.y + dy, r.x + dx);
    std::sort(c.begin(), c.end());
    c.erase(std::unique(c.begin(), c.end()), c.end());
    return c;
}

} // namespace

prof_packing prof_pack(const std::vector<prof_rect> &sizes, int64_t limit)
{
    prof_packing out;
    size_t n = sizes.size();
    if (n == 0)
        return out;
    out.placed.assign(n, prof_rect{});
    std::vector<bool> done(n, false);
    size_t first = 0;
    for (size_t i = 1; i < n; i++)
        if (sizes[i].w * sizes[i].h > sizes[first].w * sizes[first].h)
            first = i;
    std::vector<prof_rect> placed{prof_rect{.x = 0, .y = 0, .w = sizes[first].w, .h = sizes[first].h}};
    out.placed[first] = placed[0];
    done[first] = true;
    box bounds{0, 0, sizes[first].w, sizes[first].h};
    auto too_big = [&](const box &b) { return b.x1 - b.x0 > limit || b.y1 - b.y0 > limit; };
    out.too_big = too_big(bounds);
    for (size_t left = n - 1; left > 0 && !out.too_big; left--) {
        std::vector<std::pair<int64_t, int64_t>> corners = corner_points(placed);
        bool have = false;
        int64_t best = 0;
        size_t best_child = 0;
        prof_rect best_rect{};
        std::vector<std::pair<int64_t, int64_t>> tried; // sizes tried: an equal one scores the same
        for (size_t i = 0; i < n; i++) {
            if (done[i])
                continue;
            std::pair<int64_t, int64_t> size{sizes[i].w, sizes[i].h};
            if (std::find(tried.begin(), tried.end(), size) != tried.end())
                continue;
            tried.push_back(size);
            for (const prof_rect &r : positions(placed, corners, size.first, size.second)) {
                int64_t s = score(join(bounds, r));
                if (!have || s > best) {
                    have = true;
                    best = s;
                    best_child = i;
                    best_rect = r;
                }
            }
        }
        if (!have) // cannot happen: the outer corners of the box are always free
            break;
        placed.push_back(best_rect);
        out.placed[best_child] = best_rect;
        done[best_child] = true;
        bounds = join(bounds, best_rect);
        out.too_big = too_big(bounds);
    }
    for (prof_rect &r : out.placed) {
        r.x -= bounds.x0;
        r.y -= bounds.y0;
    }
    out.width = bounds.x1 - bounds.x0;
    out.height = bounds.y1 - bounds.y0;
    return out;
}
