// The subroutine sections of the report, after the call graph has been
// completed: the Basic Subroutine Profile with the call stack as the
// program left it, the Subroutine Call Graph report (each routine between
// its callers and its callees), the text dependency tree and the two
// PostScript drawings (prof_draw_tree.cpp, prof_draw_graph.cpp).
//
// The dependency tree lists every routine once, expanded, under the first
// routine that calls it; later mentions are in parentheses:
//
//   o main(M)
//   |
//   |-------o filter<-->
//   |       |
//   |       `-------o (leaf)
//   |
//   `-------o leaf
#include <cinttypes>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "profiler/prof_output.h"
#include "profiler/prof_report.h"
#include "profiler/prof_sub.h"
#include "profiler/prof_subreport.h"

namespace {

constexpr int name_column = 28;
// Below this level a routine that calls others is not expanded, which bounds the width of the
// tree.
constexpr int deepest_listed_level = 9;

// Gives an empty string for a missing routine or name, so callers can pass the result on to strlen
// and std::string.
const char *name_of(const prof_sub *s)
{
    return s && s->name ? s->name : "";
}

// "%s\203P %d\203": the name and the blanks that take it to the column.
std::string padded(const char *name, int column)
{
    // The blanks are worked out from the raw name's length: "main" with column 28 asks for 24.
    std::string s = prof_plain_text(name);
    s += "\203P ";
    s += std::to_string(column - int(strlen(name)));
    s += "\203";
    return s;
}

void basic_profile(prof_data *d)
{
    // Signed like own_cycles, which it is set against; a total of 0 makes the shares below 0
    // instead of dividing by it.
    int64_t total = int64_t(prof_counter(d, pc_total_cycles));
    prof_log_message("\f");
    prof_log_title("Basic Subroutine Profile");
    prof_ps_font(font_push_font, 4);
    prof_log_message("Routine                      Type    #calls   #call      #entry  Cycles  "
                     "%%Cycles  Cumulative\r\n");
    prof_log_message("                                              points     points           "
                     "        Cycles\r\n");
    prof_ps_font(font_pop);
    prof_log_message("\203P-92\203\r\n");
    int64_t sum = 0;
    // The Cumulative column is a running sum in this order, so its figures depend on the sort by
    // own cycles.
    for (prof_sub *s : prof_sub_sorted(d, order_sub_own)) {
        std::string name = name_of(s);
        // The "(i)" ending is cut off because the Type column already says inline: "clip(i)" is
        // shown as "clip". A name that is nothing but "(i)" is kept.
        if (name.size() > 3 && name.compare(name.size() - 3, 3, "(i)") == 0)
            name.resize(name.size() - 3);
        sum += s->own_cycles;
        double share = total ? double(s->own_cycles) * 100 / double(total) : 0;
        prof_log_message("%s %-9s%5d    %5d      %5d  %6" PRId64 "   %6.1f      %6" PRId64 "\r\n",
                         padded(name.c_str(), name_column).c_str(),
                         (s->flags & psf_inline) ? "inline" : "", int(s->calls),
                         int(prof_tree_count(s->call_points)), int(prof_tree_count(s->entries)),
                         s->own_cycles, share, sum);
    }
    prof_log_message("\203P-92\203\r\n");
    prof_log_title("Subroutine Stack at program termination:");
    // Lists the frames from the innermost down to frame 1; frame 0 is not printed. The depth is
    // held to the last frame so that the index stays inside the array.
    for (int i = d->depth < prof_frame_count ? d->depth : prof_frame_count - 1; i >= 1; i--) {
        const prof_frame &f = d->frames[i];
        prof_log_message("%spc=$%06lx\r\n", padded(name_of(prof_sub_current(f.sub)), name_column).c_str(),
                         (unsigned long)f.pc);
    }
    if (d->depth == 0)
        prof_log_message("*** EMPTY ***");
    prof_log_message("\r\n\r\n");
}

// One caller or callee line of the call graph report.
void edge_line(const prof_edge *e, uint64_t partner_calls)
{
    // Callers pass the total calls of the routine being called, whichever side the partner is on.
    // If filter ran 10 times, 4 of them from main, both filter's caller line and main's callee
    // line show 4/10.
    prof_log_message("\203P %d\203%s calls - %" PRIu64 "/%-" PRIu64 ", cycles - %" PRId64 "\r\n",
                     26, padded(name_of(e->partner), name_column).c_str(), e->calls, partner_calls,
                     e->cycles);
}

// Re-sorting the edge trees by name outlasts this report: the dependency tree and the drawings
// that follow meet the callees in that order unless they sort again.
void call_graph_report(prof_data *d)
{
    prof_log_message("\f");
    prof_log_title("Subroutine Call Graph report");
    prof_ps_font(font_push, 4, 11);
    prof_log_message("\203P-86\203\r\n");
    for (prof_sub *s : prof_sub_sorted(d, order_sub_name)) {
        prof_ps_font(font_push_size, 9);
        prof_tree_rekey(s->callees, order_edge_name, 1);
        // The callers in the same order, so the report does not depend on
        // where the records happen to lie.
        prof_tree_rekey(s->callers, order_edge_name, 1);
        // A routine's edge to itself is skipped here and among the callees, as recursion is shown
        // on the routine's own line.
        for (prof_edge *e : prof_tree_elements<prof_edge>(s->callers))
            if (e->partner != s)
                edge_line(e, s->calls);
        prof_ps_font(font_pop);
        const char *cycle = (s->flags & psf_cycle) ? "?" : "";
        std::string line = padded(name_of(s), name_column);
        char text[160];
        snprintf(text, sizeof text, " calls - %" PRIu64 ", cycles - %" PRId64 "/%" PRId64 "%s",
                 s->calls, s->own_cycles, s->callee_cycles, cycle);
        line += text;
        if (s->recursive_cycles) {
            // Recursive cycles can be present without a direct edge to itself, and the count is
            // then 0.
            const prof_edge *self = prof_edge_find_named(s->callees, s);
            snprintf(text, sizeof text, ", rec - %d/%" PRId64 "%s", self ? int(self->calls) : 0,
                     s->recursive_cycles, cycle);
            line += text;
        }
        prof_log_message("%s\r\n", line.c_str());
        prof_ps_font(font_push_size, 9);
        for (prof_edge *e : prof_tree_elements<prof_edge>(s->callees))
            if (e->partner != s)
                edge_line(e, e->partner->calls);
        prof_ps_font(font_pop);
        prof_log_message("\203P-86\203\r\n");
    }
    prof_ps_font(font_pop);
}

// Carries the state of one whole listing. The listed set is shared by all the roots, so a routine
// expanded under one root is only mentioned under the next.
struct tree_lister {
    std::set<const prof_sub *> listed;
    std::vector<bool> more; // per level: more siblings follow the node there

    // The columns of levels 2 to `upto`.
    std::string columns(int upto) const
    {
        // Level 1 is the root and has no column, hence the start at 2. With more[2] true and
        // more[3] false, columns(3) is a bar with seven blanks and then eight blanks.
        std::string s;
        for (int l = 2; l <= upto; l++)
            s += more[size_t(l)] ? "|       " : "        ";
        return s;
    }

    void list(prof_sub *s, int level)
    {
        // Makes room for level + 1 before the loop below writes that entry for the children.
        if (more.size() <= size_t(level) + 1)
            more.resize(size_t(level) + 2);
        std::string line = columns(level - 1);
        if (level > 1)
            line += more[size_t(level)] ? "|-------" : "`-------";
        // A routine cut off by the depth limit is not put in the listed set, so it can still be
        // expanded at a shallower place or as a root of its own. A routine without other callees
        // is expanded at whatever depth it first appears.
        bool expand = !listed.count(s) &&
                      !(level > deepest_listed_level && prof_sub_calls_others(s));
        std::string name = prof_plain_text(name_of(s));
        line += "o ";
        line += expand ? name : "(" + name + ")";
        if (expand && prof_edge_find_named(s->callees, s))
            line += "<-->";
        prof_log_message("\200%s\r\n", line.c_str());
        if (!expand)
            return;
        // Entered before the children are visited, which is what ends the recursion on cycles:
        // with a calling b and b calling a, the inner a is printed as "(a)".
        listed.insert(s);
        std::vector<prof_sub *> children = prof_sub_callees(s);
        for (size_t i = 0; i < children.size(); i++) {
            prof_log_message("\200%s|       \r\n", columns(level).c_str());
            // Set before the call because the child reads it for its own branch and for the
            // columns of its subtree. The last child gets false, and so the closing corner and
            // blanks below it.
            more[size_t(level) + 1] = i + 1 < children.size();
            list(children[i], level + 1);
        }
    }
};

void dependency_tree(prof_data *d)
{
    prof_log_message("\200\fSubroutine Dependency Graph\r\n");
    tree_lister t;
    // Starts from the routines with the largest totals. One already expanded under an earlier root
    // is passed over, and one out of reach of the earlier roots starts a tree itself.
    for (prof_sub *s : prof_sub_sorted(d, order_sub_total)) {
        if (t.listed.count(s))
            continue;
        t.list(s, 1);
        prof_log_message("\200\r\n\r\n");
    }
}

} // namespace

// Re-sorts the profile's own tree in place, so the new order stays after the call. The vector
// returned is a separate list that a later sort does not disturb.
std::vector<prof_sub *> prof_sub_sorted(prof_data *d, int32_t order)
{
    prof_tree_rekey(d->subroutines, order, 1);
    return prof_tree_elements<prof_sub>(d->subroutines);
}

// Walks the tree and compares partners by pointer, so it works in whichever order the tree has
// been left.
const prof_edge *prof_edge_find_named(const prof_tree *tree, const prof_sub *partner)
{
    for (const prof_edge *e : prof_tree_elements<prof_edge>(tree))
        if (e->partner == partner)
            return e;
    return nullptr;
}

// Direct recursion does not count as calling others, in line with prof_sub_callees, which leaves
// the same edge out.
bool prof_sub_calls_others(const prof_sub *s)
{
    for (const prof_edge *e : prof_tree_elements<prof_edge>(s->callees))
        if (e->partner != s)
            return true;
    return false;
}

std::vector<prof_sub *> prof_sub_callees(const prof_sub *s)
{
    std::vector<prof_sub *> v;
    for (prof_edge *e : prof_tree_elements<prof_edge>(s->callees))
        if (e->partner != s)
            v.push_back(e->partner);
    return v;
}

void prof_report_subroutines(prof_data *d)
{
    if (d->state != ps_dynamic) {
        prof_log_message("\r\nNo instructions executed - No Subroutine report\r\n");
        return;
    }
    uint64_t flags = prof_counter(d, pc_flags) & (pf_stack_overflow | pf_stack_underflow);
    if (flags) {
        const char *file = d->error_file ? d->error_file : "";
        // Compared for equality, so with both flags set neither note is printed, only the error
        // line after them.
        if (flags == pf_stack_overflow)
            prof_log_message("Note : Subroutine stack overflow occured during simulation (File %s, "
                             "line %d, stack size is %d)\r\n\r\n",
                             prof_plain_text(file).c_str(), d->error_line, 20);
        else if (flags == pf_stack_underflow)
            prof_log_message("Note : Subroutine stack underflow occured during simulation (File %s, "
                             "line %d)\r\n\r\n",
                             prof_plain_text(file).c_str(), d->error_line);
        prof_log_message("\r\nSubroutine Coverage Error(s) - No Subroutine report\r\n");
        return;
    }
    // The call graph report has to come before the tree, which takes its sibling order from the
    // sort done there.
    basic_profile(d);
    call_graph_report(d);
    dependency_tree(d);
    prof_draw_call_tree(d);
    prof_draw_call_graph(d);
}
