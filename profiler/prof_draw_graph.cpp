// The dynamic call graph of the PostScript copy: every routine reached from
// the root is a dot with its name, placed by packing (prof_pack.h): a
// routine's rectangle is its own row on top of the packed rectangles of the
// routines it was the first to call.  Calls are arrows ending short of the
// callee's dot, a call of a routine to itself a loop beside it.  Dots are
// moved by a small random amount so that lines between routines in one
// row or column do not run through the dots between them.
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "profiler/prof_output.h"
#include "profiler/prof_pack.h"
#include "profiler/prof_sub.h"
#include "profiler/prof_subreport.h"

namespace {

constexpr int64_t largest_graph = 100; // cells across or down
constexpr int page_width = 550;
constexpr int page_height = 650;
constexpr int margin = 50;
constexpr double arrow_radius_squared = 12;

struct graph_node {
    prof_sub *parent = nullptr;
    prof_rect rect{}; // offset from the parent's, and size
    bool drawn = false;
    int x = 0, y = 0;
};

struct graph_layout {
    std::map<const prof_sub *, graph_node> nodes;
    bool too_big = false;

    // Lays out the routine and, first, every callee not placed yet.
    void place(prof_sub *s)
    {
        std::vector<prof_sub *> children;
        for (prof_sub *c : prof_sub_callees(s)) {
            if (nodes.count(c))
                continue;
            nodes[c].parent = s;
            children.push_back(c);
            place(c);
        }
        graph_node &n = nodes[s];
        if (children.empty()) {
            n.rect.w = n.rect.h = 1;
            return;
        }
        std::vector<prof_rect> sizes;
        for (prof_sub *c : children)
            sizes.push_back(nodes[c].rect);
        prof_packing p = prof_pack(sizes, largest_graph);
        too_big = too_big || p.too_big;
        for (size_t i = 0; i < children.size(); i++) {
            nodes[children[i]].rect.x = p.placed[i].x;
            nodes[children[i]].rect.y = p.placed[i].y;
        }
        n.rect.w = p.width;
        n.rect.h = p.height + 1;
    }
};

// A whole number from -range to -1 (-1 when the range is empty).
int jitter(int unit)
{
    int range = unit / 3;
    return range > 0 ? -1 - rand() % range : -1;
}

struct graph_drawer {
    graph_layout &layout;
    int unit_x, unit_y;

    // Where the arrow to the callee at c from s ends: on the small circle
    // around c, on the side of s.
    static void arrow_end(int sx, int sy, int cx, int cy, int *ex, int *ey)
    {
        double dx = sx - cx, dy = sy - cy;
        if (dx == 0) {
            *ex = cx;
            *ey = cy + (dy > 0 ? 2 : dy < 0 ? -2 : 0);
            return;
        }
        double f = std::sqrt(arrow_radius_squared / (dx * dx + dy * dy));
        *ex = cx + int(std::lround(dx * f));
        *ey = cy + int(std::lround(dy * f));
    }

    void draw(prof_sub *s, int64_t a, int64_t b)
    {
        graph_node &n = layout.nodes[s];
        n.drawn = true;
        n.x = int(double(a) * unit_x + double(n.rect.w) * unit_x / 2) + jitter(unit_x) + margin;
        n.y = int((double(b + n.rect.h) - 0.5) * unit_y) + jitter(unit_y) + margin;
        bool drew_child = false;
        for (prof_edge *e : prof_tree_elements<prof_edge>(s->callees)) {
            prof_sub *c = e->partner;
            if (c == s) {
                prof_log_message("\202%d %d ra\r\n", n.x, n.y);
                continue;
            }
            auto it = layout.nodes.find(c);
            if (it == layout.nodes.end())
                continue;
            graph_node &m = it->second;
            if (!m.drawn) {
                // A callee is drawn from where it was placed: under its
                // first caller.
                int64_t ca = a, cb = b;
                if (m.parent != s)
                    locate(m.parent, &ca, &cb);
                draw(c, ca + m.rect.x, cb + m.rect.y);
                drew_child = true;
            }
            int ex, ey;
            arrow_end(n.x, n.y, m.x, m.y, &ex, &ey);
            if (ex != n.x || ey != n.y)
                prof_log_message("\202%d %d %d %d %d %d ar ", ey - n.y, ex - n.x, ex, ey, n.x, n.y);
        }
        prof_log_message("\202%s %d %d %d cp\r\n", prof_ps_string(s->name).c_str(),
                         drew_child ? 7 : -12, n.x, n.y);
    }

    // The absolute offset of a placed routine.
    void locate(const prof_sub *s, int64_t *a, int64_t *b)
    {
        *a = *b = 0;
        for (const prof_sub *p = s; p;) {
            const graph_node &n = layout.nodes[p];
            if (!n.parent)
                break;
            *a += n.rect.x;
            *b += n.rect.y;
            p = n.parent;
        }
    }
};

} // namespace

void prof_draw_call_graph(prof_data *d)
{
    prof_ps_new_page();
    prof_log_message("\202\r\n%%%% Subroutine call graph\r\n");
    prof_ps_font(font_push, 2, 10);
    prof_log_message("\202(Subroutine Dynamic Call Graph) sh \r\n0 setlinewidth\r\n");
    prof_ps_font(font_pop);
    prof_sub *root = prof_sub_current(d->root);
    if (root) {
        graph_layout layout;
        layout.nodes[root];
        layout.place(root);
        const prof_rect &r = layout.nodes[root].rect;
        if (layout.too_big || r.w > largest_graph || r.h > largest_graph) {
            prof_log_message("\202( : Sorry - Graph too Big) sh \r\n");
        } else {
            prof_ps_font(font_push, 4, 7);
            graph_drawer g{.layout = layout, .unit_x = int(page_width / r.w),
                           .unit_y = int(page_height / r.h)};
            g.draw(root, 0, 0);
            prof_ps_font(font_pop);
        }
    }
    prof_log_message("\f");
}
