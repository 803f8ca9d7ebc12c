// The subroutine sections of the report against the trace oracle's call
// graph (prof_graph_oracle.h): the Basic Subroutine Profile's calls,
// cycles and percentages, the call graph report's edges and the
// dependency tree's parent-child pairs.  The notes that replace the tables
// when the graph stopped, and the drawings read back by Ghostscript: a
// routine that calls itself, a tree over several pages, a graph too big.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "prof_graph_oracle.h"
#include "prof_ps_check.h"

using namespace graph_oracle;

namespace {

// The report's lines without page headers and line ends.
std::vector<std::string> report_lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        // A line may end in both a carriage return and a form feed, in either order, so characters
        // are taken off until neither is left.
        while (!l.empty() && (l.back() == '\r' || l.back() == '\f'))
            l.pop_back();
        // A form feed at the front has to go before the header test below, or a header that opens
        // a new page would not match at position 0 and would stay among the lines.
        if (!l.empty() && l[0] == '\f')
            l.erase(0, 1);
        if (l.rfind("Quillon Profiler", 0) == 0)
            continue;
        lines.push_back(l);
    }
    return lines;
}

// The lines from the title up to the next line starting with `until`.
std::vector<std::string> section(const std::vector<std::string> &lines, const std::string &title,
                                 const std::string &until)
{
    // The title must equal the whole line and is not part of the result. A title that does not
    // occur gives an empty vector, so callers see a missing section as one without rows.
    std::vector<std::string> out;
    bool in = false;
    for (const std::string &l : lines) {
        if (!in) {
            in = l == title;
            continue;
        }
        // The end prefix is looked for only after the title, so an earlier line that starts with
        // it does no harm. An empty `until` takes everything to the end of the report.
        if (!until.empty() && l.rfind(until, 0) == 0)
            break;
        out.push_back(l);
    }
    return out;
}

// Splits at runs of white space, so column widths in the report do not matter; a blank line gives
// an empty vector.
std::vector<std::string> words(const std::string &l)
{
    std::istringstream in(l);
    std::vector<std::string> w;
    for (std::string s; in >> s;)
        w.push_back(s);
    return w;
}

// The page comments of a PostScript text (before `end`).
int ps_pages(const std::string &ps, size_t end = std::string::npos)
{
    int pages = 0;
    // The colon keeps the "%%Pages:" comment out of the count. With `end` left at npos every page
    // comment counts; otherwise only those that begin before it.
    for (size_t at = ps.find("%%Page:"); at != std::string::npos && at < end; at = ps.find("%%Page:", at + 1))
        pages++;
    return pages;
}

// Takes the "(M)" mark off a printed name, so that "main(M)" becomes "main" and can be looked up
// under the oracle's name. The size test leaves a name that is nothing but the mark as it is.
std::string plain(std::string n)
{
    if (n.size() > 3 && n.compare(n.size() - 3, 3, "(M)") == 0)
        n.resize(n.size() - 3);
    return n;
}

// One row of the profile table. The share stays text, so that the test compares the printed
// rounding and not a number parsed back from it.
struct basic_row {
    uint64_t calls;
    int64_t cycles;
    std::string share;
    int64_t cumulative;
};

// The map sorts by name and loses the printed sequence, so the names are also appended to `order`,
// which the caller needs to check the sorting and the running sum.
std::map<std::string, basic_row> basic_rows(const std::vector<std::string> &lines,
                                            std::vector<std::string> *order)
{
    std::map<std::string, basic_row> rows;
    for (const std::string &l : section(lines, "Basic Subroutine Profile", "Subroutine Stack")) {
        std::vector<std::string> w = words(l);
        // Blank lines, the column heading and the rulers fall out here; what is left has at least
        // seven words, which the indexing below relies on.
        if (w.size() < 7 || w[0] == "Routine" || l.find("---") != std::string::npos)
            continue;
        // `k` is the index of the calls column. A row of seven words has calls, cycles, share and
        // cumulative at 1, 4, 5 and 6; the extra word of an eight-word row moves them to 2, 5, 6
        // and 7.
        size_t k = w.size() == 8 ? 2 : 1; // "inline"
        rows[plain(w[0])] = basic_row{.calls = std::stoull(w[k]), .cycles = std::stoll(w[k + 3]),
                                      .share = w[k + 4], .cumulative = std::stoll(w[k + 5])};
        order->push_back(plain(w[0]));
    }
    return rows;
}

// "name calls - a/b, cycles - c" lines and the routine lines between them.
struct graph_report {
    // Keyed by (caller, callee). An edge printed both in its caller's block and in its callee's is
    // stored twice under the same key, and the later one stays.
    std::map<std::pair<std::string, std::string>, edge_counts> edges;
    std::map<std::string, sub_counts> subs;
};

// Reads the report as blocks between rulers. In each block the line that is not indented names the
// routine, the indented lines above it are its callers and those below it its callees.
graph_report call_graph_rows(const std::vector<std::string> &lines)
{
    graph_report g;
    // Callers come before the line that names their callee, so they wait here until that name is
    // known.
    std::vector<std::pair<std::string, edge_counts>> before;
    std::string current;
    for (const std::string &l :
         section(lines, "Subroutine Call Graph report", "Subroutine Dependency Graph")) {
        if (l.find(" calls - ") == std::string::npos) {
            if (l.find("---") != std::string::npos) {
                // A ruler ends the block. Without the reset, the callers of the next routine would
                // be taken for callees of the last one.
                current.clear();
                before.clear();
            }
            continue;
        }
        std::vector<std::string> w = words(l);
        std::string name = plain(w[0]);
        // The search above found " calls - " in the line, so it is not empty and its first
        // character may be read.
        if (l[0] != ' ') {
            current = name;
            sub_counts &s = g.subs[name];
            s.calls = std::stoull(w[3]);
            // Split at spaces, "name calls - a, cycles - b/c" has the calls at index 3 and the
            // cycles at 6. The number parsers stop at the comma; the two halves of the last word
            // are own and callee cycles.
            sscanf(w[6].c_str(), "%ld/%ld", &s.own, &s.callee);
            for (auto &[caller, e] : before)
                g.edges[{caller, name}] = e;
            continue;
        }
        unsigned long calls = 0, partner = 0;
        // On an edge line only the number before the slash belongs to the edge: "3/7," gives 3
        // calls.
        sscanf(w[3].c_str(), "%lu/%lu", &calls, &partner);
        edge_counts e{.calls = calls, .cycles = std::stoll(w[6])};
        // No routine line seen yet in this block means that the name is a caller; after it, a
        // callee.
        if (current.empty())
            before.emplace_back(name, e);
        else
            g.edges[{current, name}] = e;
    }
    return g;
}

// What the dependency tree shows: parent and child names, routines marked as calling themselves,
// and the names at level 0.
struct tree_rows {
    std::set<std::pair<std::string, std::string>> pairs;
    std::set<std::string> self_callers;
    std::set<std::string> roots;
};

// Rebuilds parent and child from indentation alone. Each level is eight columns wide: a node whose
// "o " stands at column 16 is at level 2, and its parent is the last node seen at level 1.
tree_rows dependency_rows(const std::vector<std::string> &lines)
{
    tree_rows t;
    std::vector<std::string> path; // the expanded node at each level
    for (const std::string &l : section(lines, "Subroutine Dependency Graph", "Code Coverage")) {
        // A line without the node mark, or with it off the eight-column grid, is no node and is
        // passed over.
        size_t at = l.find("o ");
        if (at == std::string::npos || at % 8 != 0)
            continue;
        size_t level = at / 8;
        std::string name = l.substr(at + 2);
        // Parentheses mark a node that is listed here but not expanded. They come off first,
        // because the self-call mark and "(M)" are looked for at the end of the name.
        bool expanded = name[0] != '(';
        if (!expanded)
            name = name.substr(1, name.size() - 2);
        // The self-call mark follows any "(M)", so it has to be removed before plain() can find
        // that suffix: "main(M)<-->" becomes "main(M)" and then "main".
        if (name.size() > 4 && name.compare(name.size() - 4, 4, "<-->") == 0) {
            name.resize(name.size() - 4);
            t.self_callers.insert(plain(name));
        }
        name = plain(name);
        // Cutting the path to `level` entries forgets deeper nodes and the previous sibling. After
        // that, path[level - 1] is the parent, and the push below puts this node at path[level].
        path.resize(level);
        if (level == 0)
            t.roots.insert(name);
        else
            t.pairs.insert({path[level - 1], name});
        // A node that is not expanded should have no children. The empty name makes a child
        // printed under it appear as a pair with an empty parent, which the comparison with the
        // oracle then reports.
        path.push_back(expanded ? name : "");
    }
    return t;
}

// Every point the drawings name lies on the letter-size page.
void expect_drawings_on_page(const std::string &ps)
{
    // Checking starts at the call tree, so the prologue and the pages before it are left out.
    size_t from = ps.find("%% Subroutine call tree start");
    ASSERT_NE(from, std::string::npos);
    std::istringstream in(ps.substr(from));
    // Operands collected since the last operator, in the order written. at(1) is the last of them,
    // at(2) the one before it.
    std::vector<long> numbers;
    int operators = 0;
    auto on_page = [&](long x, long y, const std::string &op) {
        EXPECT_TRUE(x >= 0 && x <= 612 && y >= 0 && y <= 792) << op << " at " << x << " " << y;
    };
    for (std::string w; in >> w;) {
        char *end = nullptr;
        long v = strtol(w.c_str(), &end, 10);
        // Only a token that is an integer to its last character counts as an operand. Anything
        // else, such as "12.5" or "(text)", is handled as a word and empties the list.
        if (!w.empty() && *end == '\0') {
            numbers.push_back(v);
            continue;
        }
        size_t n = numbers.size();
        auto at = [&](size_t back) { return numbers[n - back]; };
        // The minimum operand count in each branch keeps at() from reaching before the start of
        // the vector.
        if ((w == "rc" || w == "cp" || w == "rv" || w == "ra") && n >= 2) {
            on_page(at(2), at(1), w);
        } else if (w == "ia" && n >= 4) {
            on_page(at(2), at(1), w);
            // The second point is given relative to the first. For "10 20 300 400 ia" the points
            // checked are (300, 400) and (280, 410).
            on_page(at(2) - at(3), at(1) + at(4), w);
        } else if (w == "li" && n >= 4) {
            on_page(at(4), at(3), w);
            on_page(at(2), at(1), w);
        } else if (w == "ar" && n >= 6) {
            on_page(at(4), at(3), w);
            on_page(at(2), at(1), w);
            // The first two operands repeat the difference between the two points and must agree
            // with them: in "40 -30 100 200 130 160 ar", 100 - 130 is -30 and 200 - 160 is 40.
            EXPECT_EQ(at(4) - at(2), at(5)) << "ar's horizontal offset";
            EXPECT_EQ(at(3) - at(1), at(6)) << "ar's vertical offset";
        } else {
            numbers.clear();
            continue;
        }
        operators++;
        numbers.clear();
    }
    // Without this, a file whose drawings hold none of the operators above would pass with nothing
    // checked.
    EXPECT_GT(operators, 0);
}

// Runs the same program on two devices, one with the profiler and one for the oracle's trace. The
// log and the drawings are read from the profiled device's directory.
class SubroutineReport : public ::testing::Test {
  protected:
    prof_test_device profiled, traced;
    void SetUp() override
    {
        profiled.make(0, "dogwood", 1);
        traced.make(1, "dogwood", 1);
        prof_fix_clock();
    }
    void TearDown() override
    {
        profiled.drop();
        traced.drop();
        prof_refresh_enabled();
    }
    std::string log_path() const { return (profiled.dir / "prof.log").string(); }
    std::string ps_path() const { return (profiled.dir / "prof.ps").string(); }

    // The graph returned is the one the tests take as expected. `file` may be null when the caller
    // has no use for the loaded program.
    graph profile(const graph_program &p, prof_load_file *file = nullptr)
    {
        return profile_against_oracle(profiled, traced, p, file);
    }
    std::string report()
    {
        // Profiling is switched off before the log is read. Tests that look at prof.ps call
        // report() first for the same reason.
        profiled.profile_off();
        return prof_read_all(log_path());
    }
};

TEST_F(SubroutineReport, TablesAndTreeEqualTheTrace)
{
    for (const graph_program &p : programs) {
        SCOPED_TRACE(p.name);
        graph want = profile(p);
        std::vector<std::string> lines = report_lines(report());

        std::vector<std::string> order;
        std::map<std::string, basic_row> basic = basic_rows(lines, &order);
        // The own cycles of all routines together are the base of the percentages and the value
        // the cumulative column must reach in its last row.
        int64_t total = 0;
        for (auto &[n, s] : want.subs)
            total += s.own;
        // Stops here on a different number of rows, since the row checks below would then only
        // repeat the same failure.
        ASSERT_EQ(basic.size(), want.subs.size());
        // The largest value lets the first row pass the order check. Equal neighbours pass too, as
        // the check is "less or equal".
        int64_t cumulative = 0, last = INT64_MAX;
        for (const std::string &n : order) {
            const basic_row &r = basic[n];
            const sub_counts &s = want.subs[n];
            EXPECT_EQ(r.calls, s.calls) << n;
            EXPECT_EQ(r.cycles, s.own) << n;
            char share[32];
            // Formatted to one decimal like the report: 125 of 1000 cycles gives "12.5", and the
            // texts must match.
            snprintf(share, sizeof share, "%.1f", double(s.own) * 100 / double(total));
            EXPECT_EQ(r.share, share) << n;
            cumulative += s.own;
            EXPECT_EQ(r.cumulative, cumulative) << n;
            EXPECT_LE(r.cycles, last) << "most own cycles first";
            last = r.cycles;
        }
        EXPECT_EQ(cumulative, total);

        graph_report g = call_graph_rows(lines);
        // Edges from a routine to itself are left out of this comparison; the dependency tree's
        // self-call marks are checked for them further down.
        std::map<std::pair<std::string, std::string>, edge_counts> want_edges;
        for (auto &[pair, e] : want.edges)
            if (pair.first != pair.second)
                want_edges[pair] = e;
        EXPECT_EQ(g.edges, want_edges);
        for (auto &[n, s] : want.subs) {
            EXPECT_EQ(g.subs[n].calls, s.calls) << n;
            EXPECT_EQ(g.subs[n].own, s.own) << n;
            EXPECT_EQ(g.subs[n].callee, s.callee) << n;
        }

        tree_rows t = dependency_rows(lines);
        // The oracle's edges fall into two sets, because the tree shows a self call as a mark on
        // the node and not as a child.
        std::set<std::pair<std::string, std::string>> want_pairs;
        std::set<std::string> want_self;
        for (auto &[pair, e] : want.edges) {
            if (pair.first == pair.second)
                want_self.insert(pair.first);
            else
                want_pairs.insert(pair);
        }
        EXPECT_EQ(t.pairs, want_pairs);
        EXPECT_EQ(t.self_callers, want_self);
        EXPECT_TRUE(t.roots.count("main"));

        std::string ps = prof_read_all(ps_path());
        // Checked in both directions: the two operators must occur when some routine calls itself
        // and must be absent when none does.
        EXPECT_EQ(ps.find(" rv ") != std::string::npos, !want_self.empty());
        EXPECT_EQ(ps.find(" ra\r\n") != std::string::npos, !want_self.empty());
        expect_drawings_on_page(ps);
        // The page count expected by the PostScript check comes from the file's own page comments.
        prof_expect_valid_ps(ps_path(), ps_pages(ps));
        std::string shown = prof_ps_text(ps_path());
        for (auto &[n, s] : want.subs)
            EXPECT_NE(shown.find(n), std::string::npos) << n;
    }
}

// The stack at termination: a program that never returns to its root.
TEST_F(SubroutineReport, StackAtTerminationListsTheOpenFrames)
{
    const graph_program &p = programs[5]; // never_returns
    // The program is picked by position, so the name is checked to stop the test if the table is
    // ever reordered.
    ASSERT_STREQ(p.name, "never_returns");
    prof_load_file f;
    profile(p, &f);
    std::vector<std::string> lines = report_lines(report());
    std::vector<std::vector<std::string>> stack;
    for (const std::string &l :
         section(lines, "Subroutine Stack at program termination:", "Subroutine Call Graph"))
        if (!words(l).empty())
            stack.push_back(words(l));
    // Deepest first, down to the root; each with the pc that entered it.
    ASSERT_GE(stack.size(), 2u);
    EXPECT_EQ(stack.back()[0], "main(M)");
    // Either of two routines may be the innermost one when the run stops.
    EXPECT_TRUE(stack[0][0] == "spin" || stack[0][0] == "leaf") << stack[0][0];
    for (const auto &w : stack) {
        ASSERT_EQ(w.size(), 2u);
        EXPECT_EQ(w[1].rfind("pc=$", 0), 0u);
        // "pc=$" takes four of the ten characters, which leaves six for the address.
        EXPECT_EQ(w[1].size(), 10u);
    }
}

TEST_F(SubroutineReport, AStoppedGraphGivesItsNoteInsteadOfTheTables)
{
    // A program that stops the graph, with the text that must then appear. A null `note` means
    // that the report must hold no note at all.
    struct stopped_case {
        const char *name;
        graph_program program;
        const char *note; // with the file and line of the label "here"
    };
    // Nothing here is entered by a call. Both jumps are marked as returns, and the second one
    // leads to "here", the label whose line the note has to name.
    graph_program underflow{.name = "underflow",
                            .lines = {"main:", "nop", "jmp @a ;## return", "a:", "nop",
                                      "jmp @here ;## return", "here:", "nop", "end:", "jmp @end"},
                            .routines = {"main"},
                            .steps = 6};
    graph_program bad_directive{.name = "bad_directive",
                                .lines = {"main:", "nop ;## enter x, all", "end:", "jmp @end"},
                                .routines = {"main"},
                                .steps = 3};
    // 22 is above the stack size of 20 that the note reports; the note is expected at the line of
    // label "er21".
    graph_program overflow = deep_program(22);
    const stopped_case cases[] = {
        {"overflow", overflow,
         "Note : Subroutine stack overflow occured during simulation (File %s, line %d, stack size is 20)"},
        {"underflow", underflow,
         "Note : Subroutine stack underflow occured during simulation (File %s, line %d)"},
        {"directive error", bad_directive, nullptr},
    };
    for (const stopped_case &c : cases) {
        SCOPED_TRACE(c.name);
        // The program is loaded and run by hand instead of through profile(), since a stopped
        // graph has no tables to compare with the oracle.
        prof_load_file f = prof_program_file(profiled, 0x40, c.program.lines);
        prof_write_program(profiled, f);
        profiled.start(0x40);
        profiled.profile_on();
        // A program that gives no step count of its own runs for 40 steps.
        profiled.run_continuous(c.program.steps ? c.program.steps : 40);
        std::string text = report();
        if (c.note) {
            std::string label = std::string(c.name) == "overflow" ? "er21" : "here";
            char note[512];
            // The note serves as the format string, so each non-null one must take a string and
            // then an integer: the source path and the line.
            snprintf(note, sizeof note, c.note, f.source_path.c_str(),
                     f.line_of.at(f.labels.at(label)));
            EXPECT_NE(text.find(note), std::string::npos) << note << "\n" << text;
        } else {
            EXPECT_EQ(text.find("Note :"), std::string::npos);
        }
        // Only the subroutine sections give way to this message. The code coverage section must
        // still follow and the drawings must still be valid.
        EXPECT_NE(text.find("Subroutine Coverage Error(s) - No Subroutine report"), std::string::npos);
        EXPECT_EQ(text.find("Basic Subroutine Profile"), std::string::npos);
        EXPECT_EQ(text.find("Subroutine Call Graph"), std::string::npos);
        EXPECT_NE(text.find("Code Coverage"), std::string::npos);
        prof_expect_valid_ps(ps_path(), ps_pages(prof_read_all(ps_path())));
    }
}

// A chain of routines added to a running profile: 120 deep, so the
// dynamic graph is too big, the call tree runs over several pages and the
// dependency tree stops expanding below level 9.
TEST_F(SubroutineReport, LargeGraphsDrawOverPagesOrAreRefused)
{
    graph_program p = programs[0];
    profile(p);
    prof_data *d = profiled.data();
    // The chain is built outside a run, so the test itself sets the current profile and block
    // before it calls the functions that extend the graph.
    prof_profile = d;
    prof_cur_block = &profiled.prof();
    std::vector<std::string> names;
    prof_sub *prev = prof_sub_current(d->root);
    ASSERT_NE(prev, nullptr);
    for (int i = 0; i < 120; i++) {
        // Counting from 1000 keeps all names equally long. With plain numbers, a search for
        // "chain_1" would also succeed on "chain_10".
        std::string n = "chain_" + std::to_string(1000 + i);
        prof_sub *s = prof_sub_create(nullptr, n.c_str(), psk_sub);
        s->calls = 1;
        // Each call is entered twice, among the caller's callees and among the callee's callers,
        // with the same count.
        prof_edge_get(prev->callees, s)->calls = 1;
        prof_edge_get(s->callers, prev)->calls = 1;
        names.push_back(n);
        prev = s;
    }
    std::string text = report();
    std::string ps = prof_read_all(ps_path());
    EXPECT_NE(ps.find("( : Sorry - Graph too Big) sh"), std::string::npos);
    EXPECT_EQ(ps.find(" cp\r\n"), std::string::npos);
    expect_drawings_on_page(ps);
    size_t tree = ps.find("Subroutine call tree start"), tree_end = ps.find("Subroutine call tree end");
    ASSERT_NE(tree, std::string::npos);
    ASSERT_NE(tree_end, std::string::npos);
    // The difference is the number of page comments between the two markers, so the tree must
    // start at least two further pages after the one it begins on.
    EXPECT_GE(ps_pages(ps, tree_end) - ps_pages(ps, tree), 2) << "the tree goes on over pages";
    prof_expect_valid_ps(ps_path(), ps_pages(ps));
    std::string shown = prof_ps_text(ps_path());
    for (const std::string &n : names)
        EXPECT_NE(shown.find(n), std::string::npos) << n;
    // Listed below level 9 the chain is not expanded there but as a root
    // of its own.
    tree_rows t = dependency_rows(report_lines(text));
    // With chain_1000 at level 1, level 9 falls on chain_1008; if the chain hangs one level
    // deeper, it falls on chain_1007. Either is accepted.
    EXPECT_TRUE(t.roots.count("chain_1007") || t.roots.count("chain_1008")) << "a chain link starts again";
    // The last link of the 120: if it is present as a pair, the chain was followed down to its
    // end.
    EXPECT_TRUE(t.pairs.count({"chain_1118", "chain_1119"}));
}

// The drawings of a sample program as pictures for a person to look at.
TEST_F(SubroutineReport, DrawingsAreRenderedForInspection)
{
    profile(programs[2]); // mutual recursion
    report();
    std::filesystem::path out = std::filesystem::current_path() / "prof_drawings";
    std::filesystem::create_directories(out);
    std::string ps = prof_read_all(ps_path());
    // The page comments before the marker give the number of the page the tree starts on: with
    // three of them it is page 3.
    int tree_page = ps_pages(ps, ps.find("Subroutine call tree start"));
    ASSERT_GT(tree_page, 0);
    // Renders that page and the next one. The output files are numbered from 1 whatever the first
    // page is, hence the two names checked below. The pictures stay in the working directory.
    int rc = prof_shell(std::string(DSP_GS) + " -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=png16m -r60 " +
                        "-dFirstPage=" + std::to_string(tree_page) +
                        " -dLastPage=" + std::to_string(tree_page + 1) + " -sOutputFile=" +
                        prof_quote((out / "mutual_recursion_%d.png").string()) + " " +
                        prof_quote(ps_path()) + " 2>/dev/null");
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(std::filesystem::exists(out / "mutual_recursion_1.png"));
    EXPECT_TRUE(std::filesystem::exists(out / "mutual_recursion_2.png"));
}

} // namespace
