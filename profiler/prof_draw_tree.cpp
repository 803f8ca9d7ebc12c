// The call tree of the PostScript copy: the dependency tree drawn with a
// circle per routine (filled where it is expanded), an arrow from the
// parent's column into each child, a loop beside a routine that calls
// itself, and vertical lines joining the siblings.  Rows are 30 points
// apart from y 700 down; a tree that reaches the foot of the page goes on
// on the next, and the sibling lines still open are drawn to the foot
// first.
#include <set>
#include <vector>

#include "profiler/prof_output.h"
#include "profiler/prof_subreport.h"

namespace {

constexpr int top_y = 700;
constexpr int bottom_y = 20;
constexpr int row = 30;
constexpr int indent = 75;
constexpr int root_x = 40;
constexpr int last_expanded_x = 449;

struct tree_level {
    int x = 0;      // column of the nodes of this level
    int last_y = 0; // row of the latest node drawn there
    bool more = false;
};

struct tree_drawer {
    std::set<const prof_sub *> drawn;
    std::vector<tree_level> levels;
    int y = top_y;

    tree_level &at(int level)
    {
        if (levels.size() <= size_t(level))
            levels.resize(size_t(level) + 1);
        return levels[size_t(level)];
    }

    // To the next row; at the foot of the page, the open sibling lines of
    // levels 2 to `level` are finished and a new page begins.
    void next_row(int level)
    {
        y -= row;
        if (y >= bottom_y)
            return;
        for (int l = 2; l <= level; l++) {
            tree_level &t = at(l);
            if (!t.more)
                continue;
            prof_log_message("\202%d %d %d %d li ", t.x - indent, t.last_y + row, t.x - indent, y);
            t.last_y = top_y;
        }
        prof_ps_new_page();
        y = top_y;
    }

    void draw(prof_sub *s, int x, int level)
    {
        bool expand = !drawn.count(s) && !(x > last_expanded_x && prof_sub_calls_others(s));
        if (level > 1)
            prof_log_message("\202%d %d %d %d ia ", row, indent, x, y);
        prof_log_message("\202%s %d %d %d rc ", prof_ps_string(s->name).c_str(), expand ? 1 : 0, x, y);
        if (expand) {
            drawn.insert(s);
            if (prof_edge_find_named(s->callees, s))
                prof_log_message("\202%d %d rv ", x - 10, y - 10);
        }
        at(level).last_y = y;
        next_row(level);
        if (!expand)
            return;
        std::vector<prof_sub *> children = prof_sub_callees(s);
        for (size_t i = 0; i < children.size(); i++) {
            tree_level &c = at(level + 1);
            c.x = x + indent;
            c.more = i + 1 < children.size();
            draw(children[i], x + indent, level + 1);
            const tree_level &after = at(level + 1);
            if (after.more)
                prof_log_message("\202%d %d %d %d li ", x, after.last_y + row, x, y);
        }
    }
};

} // namespace

void prof_draw_call_tree(prof_data *d)
{
    prof_ps_new_page();
    prof_log_message("\202\r\n%%%% Subroutine call tree start\r\n");
    prof_ps_font(font_push, 2, 10);
    prof_log_message("\202\r\n220 720 moveto \r\n(Subroutine Dependency Graph) sh \r\n");
    prof_ps_font(font_pop);
    prof_ps_font(font_push, 0, 9);
    tree_drawer t;
    for (prof_sub *s : prof_sub_sorted(d, order_sub_total))
        if (!t.drawn.count(s))
            t.draw(s, root_x, 1);
    prof_ps_font(font_pop);
    prof_log_message("\202\r\n%%%% Subroutine call tree end\r\n");
}
