// The call graph against an independent trace.  The oracle single-steps
// the same program on a second device and sees a call as the stack
// pointer rising with the pc at a routine's entry (known from the
// program's labels) and a return as the stack pointer falling below the
// level inside the routine; directives it is told about by label (a jump
// that calls, an instruction that is entered from anywhere, an
// instruction that returns).  From that alone, with a stack of its own, it
// counts each routine's calls and its own, recursive and callee cycles,
// and each caller-callee pair's calls and cycles.
#include <gtest/gtest.h>

#include <set>

#include "prof_load_fixture.h"
#include "profiler/prof_count.h"
#include "profiler/prof_sub.h"
#include "profiler/prof_trap.h"

namespace {

struct graph_program {
    const char *name;
    std::vector<std::string> lines;
    std::vector<std::string> routines;                            // entry labels; the first is the root
    std::vector<std::string> tail_calls;                          // labels of jumps that call
    std::vector<std::pair<std::string, std::string>> enter_any;   // label, routine name
    std::vector<std::string> returns;                             // labels of returning jumps
    int steps;                                                    // 0: up to the label "end"
};

struct sub_counts {
    uint64_t calls = 0;
    int64_t own = 0, recursive = 0, callee = 0;
    bool operator==(const sub_counts &) const = default;
};
struct edge_counts {
    uint64_t calls = 0;
    int64_t cycles = 0;
    bool operator==(const edge_counts &) const = default;
};
struct graph {
    std::map<std::string, sub_counts> subs;
    std::map<std::pair<std::string, std::string>, edge_counts> edges;
    uint64_t steps = 0;
};

std::ostream &operator<<(std::ostream &o, const sub_counts &s)
{
    return o << "{calls " << s.calls << " own " << s.own << " rec " << s.recursive << " callee "
             << s.callee << "}";
}
std::ostream &operator<<(std::ostream &o, const edge_counts &e)
{
    return o << "{calls " << e.calls << " cycles " << e.cycles << "}";
}

graph oracle(prof_test_device &t, const graph_program &p, const prof_labels &l, uint32_t origin)
{
    struct frame {
        std::string name;
        uint32_t level; // the stack pointer inside it: a return falls below
        uint64_t since;
    };
    std::map<uint32_t, std::string> entries, any;
    std::set<uint32_t> tails, returns;
    for (auto &r : p.routines)
        entries[l.at(r)] = r;
    for (auto &[label, name] : p.enter_any)
        any[l.at(label)] = name;
    for (auto &s : p.tail_calls)
        tails.insert(l.at(s));
    for (auto &s : p.returns)
        returns.insert(l.at(s));

    graph g;
    std::vector<frame> st;
    auto active_below = [&](const std::string &n, size_t below) {
        for (size_t i = 0; i < below; i++)
            if (st[i].name == n)
                return true;
        return false;
    };
    auto pop = [&](uint64_t now) {
        frame f = st.back();
        st.pop_back();
        if (st.empty())
            return;
        if (!active_below(f.name, st.size())) {
            g.subs[st.back().name].callee += int64_t(now - f.since);
            g.edges[{st.back().name, f.name}].cycles += int64_t(now - f.since);
        }
    };
    auto push = [&](const std::string &n, uint32_t level, uint64_t now) {
        g.subs[n].calls++;
        g.edges[{st.back().name, n}].calls++;
        st.push_back(frame{n, level, now});
    };

    t.start(origin);
    uint32_t end = l.count("end") ? l.at("end") : ~0u;
    uint32_t prev_sp = t.reg("sp"), prev_pc = ~0u;
    bool pending_return = false;
    st.push_back(frame{p.routines[0], prev_sp, 0});
    g.subs[p.routines[0]];
    for (int guard = 0; guard < 20000; guard++) {
        uint32_t pc = t.st()->pc, sp = t.reg("sp");
        if (p.steps ? g.steps == uint64_t(p.steps) : pc == end)
            break;
        uint64_t now = t.st()->cycle_count;
        if (pending_return && st.size() > 1)
            pop(now);
        pending_return = false;
        while (st.size() > 1 && sp < st.back().level)
            pop(now);
        if (sp > prev_sp && entries.count(pc))
            push(entries[pc], sp, now);
        else if (tails.count(prev_pc) && entries.count(pc))
            push(entries[pc], st.back().level, now);
        else if (any.count(pc))
            push(any[pc], sp, now);
        t.run_boundaries(1);
        int64_t cycles = int64_t(t.st()->cycle_count - now);
        sub_counts &in = g.subs[st.back().name];
        in.own += cycles;
        if (active_below(st.back().name, st.size() - 1))
            in.recursive += cycles;
        pending_return = returns.count(pc) != 0;
        prev_sp = sp;
        prev_pc = pc;
        g.steps++;
    }
    uint64_t total = t.st()->cycle_count;
    while (st.size() > 1)
        pop(total);
    return g;
}

// The profile's graph after the report's finishing step, by name (the
// root's mark removed).
graph profiled_graph(prof_test_device &t, uint64_t *calls)
{
    graph g;
    prof_data *d = t.data();
    prof_profile = d;
    prof_cur_block = &t.prof();
    prof_counter(d, pc_total_cycles) = t.prof().total_cycles;
    *calls = prof_callgraph_finish();
    auto plain = [](const prof_sub *s) {
        std::string n = s->name ? s->name : "?";
        if (n.size() > 3 && n.compare(n.size() - 3, 3, "(M)") == 0)
            n.resize(n.size() - 3);
        return n;
    };
    for (const prof_sub *s : prof_elements<prof_sub>(d->subroutines)) {
        EXPECT_TRUE(s->flags & psf_named);
        g.subs[plain(s)] = sub_counts{.calls = s->calls, .own = s->own_cycles,
                                      .recursive = s->recursive_cycles, .callee = s->callee_cycles};
        for (const prof_edge *e : prof_elements<prof_edge>(s->callees))
            g.edges[{plain(s), plain(e->partner)}] = edge_counts{.calls = e->calls, .cycles = e->cycles};
        // Both sides of a pair count the same.
        for (const prof_edge *e : prof_elements<prof_edge>(s->callers)) {
            const prof_edge *back = prof_edge_find(e->partner->callees, s);
            EXPECT_NE(back, nullptr);
            if (!back)
                continue;
            EXPECT_EQ(back->calls, e->calls);
            EXPECT_EQ(back->cycles, e->cycles);
        }
    }
    return g;
}

const graph_program programs[] = {
    {.name = "nested_four_deep",
     .lines = {"main:", "jsr @a", "jsr @a", "end:", "jmp @end", "a:", "nop", "jsr @b", "rts",
               "b:", "jsr @c", "nop", "rts", "c:", "nop", "nop", "rts"},
     .routines = {"main", "a", "b", "c"}},
    {.name = "direct_recursion",
     .lines = {"main:", "move #5,r1", "jsr @rec", "end:", "jmp @end", "rec:", "move (r1)-",
               "move r1,a", "tst a", "jsne @rec", "nop", "rts"},
     .routines = {"main", "rec"}},
    {.name = "mutual_recursion",
     .lines = {"main:", "move #6,r1", "jsr @ping", "end:", "jmp @end", "ping:", "move (r1)-",
               "move r1,a", "tst a", "jsne @pong", "rts", "pong:", "move (r1)-", "move r1,a",
               "tst a", "jsne @ping", "nop", "rts"},
     .routines = {"main", "ping", "pong"}},
    {.name = "conditional_and_loop_calls",
     .lines = {"main:", "jscs @never", "do #3,@loop_end", "jsr @work", "nop", "loop_end:",
               "end:", "jmp @end", "work:", "nop", "rts", "never:", "nop", "rts"},
     .routines = {"main", "work", "never"}},
    {.name = "directives",
     .lines = {"main:", "jsr @helper ;## ignore", "jsr @outer", "jmp @worker_in", "back:", "nop",
               "end:", "jmp @end", "helper:", "nop", "rts ;## ignore", "outer:", "nop",
               "tail_site:", "jmp @tail ;## call tail, joint_ret", "tail:", "nop", "rts",
               "worker_in:", "nop ;##enter worker, any", "nop", "wret:", "jmp @back ;## return"},
     .routines = {"main", "outer", "tail"},
     .tail_calls = {"tail_site"},
     .enter_any = {{"worker_in", "worker"}},
     .returns = {"wret"}},
    {.name = "never_returns",
     .lines = {"main:", "jsr @spin", "nop", "spin:", "nop", "jsr @leaf", "jmp @spin", "leaf:",
               "rts"},
     .routines = {"main", "spin", "leaf"},
     .steps = 40},
};

// Frames one inside the other: the root and routines entered from
// anywhere.
graph_program deep_program(int frames)
{
    graph_program p{.name = "deep", .routines = {"main"}};
    p.lines.push_back("main:");
    p.lines.push_back("nop");
    for (int i = 1; i < frames; i++) {
        std::string n = "r" + std::to_string(i);
        p.lines.push_back("e" + n + ":");
        p.lines.push_back("nop ;## enter " + n + ", any");
        p.enter_any.push_back({"e" + n, n});
    }
    p.lines.push_back("end:");
    p.lines.push_back("jmp @end");
    return p;
}

class CallGraph : public ::testing::Test {
  protected:
    prof_test_device profiled, traced;
    void SetUp() override
    {
        profiled.make(0, "dogwood", 1);
        traced.make(1, "dogwood", 1);
    }
    void TearDown() override
    {
        profiled.drop();
        traced.drop();
        prof_refresh_enabled();
    }

    // Profiles the program and returns the oracle's graph; the profile
    // stays open.
    graph run(const graph_program &p, prof_load_file *file = nullptr)
    {
        constexpr uint32_t origin = 0x40;
        prof_load_file f = prof_program_file(profiled, origin, p.lines);
        prof_program_file(traced, origin, p.lines);
        graph want = oracle(traced, p, f.labels, origin);
        prof_write_program(profiled, f);
        profiled.start(origin);
        profiled.profile_on();
        profiled.run_continuous(int(want.steps));
        if (file)
            *file = f;
        return want;
    }
};

TEST_F(CallGraph, GraphsEqualTheTrace)
{
    for (const graph_program &p : programs) {
        SCOPED_TRACE(p.name);
        graph want = run(p);
        uint64_t calls = 0;
        graph got = profiled_graph(profiled, &calls);
        EXPECT_EQ(got.subs, want.subs);
        EXPECT_EQ(got.edges, want.edges);
        uint64_t want_calls = 0;
        for (auto &[n, s] : want.subs)
            want_calls += s.calls;
        EXPECT_EQ(calls, want_calls);
        for (const prof_sub *s : prof_elements<prof_sub>(profiled.data()->subroutines)) {
            std::string n = s->name;
            if (n.size() > 3 && n.compare(n.size() - 3, 3, "(M)") == 0)
                n.resize(n.size() - 3);
            bool recursive = want.edges.count({n, n}) != 0;
            EXPECT_EQ((s->flags & psf_recursive) != 0, recursive) << n;
        }
        profiled.profile_off();
    }
}

TEST_F(CallGraph, RecursionAddsNothingToOuterCalleeCycles)
{
    graph want = run(programs[1]);
    uint64_t calls = 0;
    graph got = profiled_graph(profiled, &calls);
    const sub_counts &rec = got.subs["rec"];
    EXPECT_EQ(rec.calls, 5u);
    EXPECT_GT(rec.recursive, 0);
    // main's callee cycles are rec's inclusive time once, not five times.
    EXPECT_EQ(got.subs["main"].callee, rec.own + rec.callee);
    EXPECT_EQ(got.edges[std::make_pair(std::string("rec"), std::string("rec"))].cycles, 0);
    EXPECT_EQ(got.edges[std::make_pair(std::string("rec"), std::string("rec"))].calls, 4u);
    const prof_sub *r = nullptr;
    for (const prof_sub *s : prof_elements<prof_sub>(profiled.data()->subroutines))
        if (std::string(s->name) == "rec")
            r = s;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->flags & (psf_recursive | psf_named), psf_recursive | psf_named);
    EXPECT_EQ(got.subs, want.subs);
}

TEST_F(CallGraph, TwentyOneFramesAreCountedTheTwentySecondOverflows)
{
    graph want = run(deep_program(21));
    uint64_t calls = 0;
    graph got = profiled_graph(profiled, &calls);
    EXPECT_EQ(prof_counter(profiled.data(), pc_flags) & pf_stack_overflow, 0u);
    EXPECT_EQ(got.subs, want.subs);
    EXPECT_EQ(calls, 20u);
    profiled.profile_off();

    prof_load_file f;
    run(deep_program(22), &f);
    prof_data *d = profiled.data();
    EXPECT_EQ(prof_counter(d, pc_flags) & pf_stack_overflow, pf_stack_overflow);
    EXPECT_STREQ(d->error_file, f.source_path.c_str());
    EXPECT_EQ(d->error_line, f.line_of.at(f.labels.at("er21")));
    prof_profile = d;
    EXPECT_EQ(prof_callgraph_finish(), 0u);
}

const prof_sub *sub_named(const prof_data *d, const std::string &name)
{
    for (const prof_sub *s : prof_elements<prof_sub>(d->subroutines))
        if (s->name && name == s->name)
            return s;
    return nullptr;
}

TEST_F(CallGraph, NamesFollowTheRules)
{
    const graph_program p = {
        .name = "names",
        .lines = {"main:", "jsr @_anon", "jsr @a_routine_with_a_long_name", "jsr @inl", "end:",
                  "jmp @end", "_anon:", "rts", "a_routine_with_a_long_name:", "rts", "inl:",
                  "nop ;## enter nop", "rts"},
        .routines = {"main"}};
    prof_load_file f = prof_program_file(profiled, 0x40, p.lines);
    // The section is marked: the first token of each line is its label.
    f.coff.symbols.push_back(fx::coff_sym(".bm", 0, 0, 2, 0, 0, 0));
    f.coff.symbols.push_back(fx::coff_sym(".tx", 0, 0, 2, 0, 0, 0));
    f.coff.symbols.push_back(fx::coff_sym(".em", 0, 0, 2, 0, 0, 0));
    prof_write_program(profiled, f);
    profiled.start(0x40);
    profiled.profile_on();
    profiled.run_continuous(12);
    prof_data *d = profiled.data();
    prof_profile = d;
    prof_counter(d, pc_total_cycles) = profiled.prof().total_cycles;
    prof_callgraph_finish();
    char anon[32];
    snprintf(anon, sizeof anon, "_???_p:$%x", f.labels.at("_anon"));
    for (const char *want : {"main(M)", "a_routine_with_a_long_...", "nop(i)", "jsr", "rts"})
        EXPECT_NE(sub_named(d, want), nullptr) << want;
    EXPECT_NE(sub_named(d, anon), nullptr) << anon;
    const prof_sub *inl = sub_named(d, "nop(i)");
    ASSERT_NE(inl, nullptr);
    EXPECT_EQ(inl->flags & (psf_inline | psf_named), psf_inline | psf_named);
    EXPECT_EQ(sub_named(d, "__MOTHER__"), nullptr);
}

// One call site reaching two routines that call each other makes them one
// subroutine, part of a call cycle.
TEST_F(CallGraph, ACallSiteReachingTwoRoutinesMergesThem)
{
    const graph_program p = {
        .name = "merge",
        .lines = {"main:", "move #@a,r0", "jsr @call_it", "move #@b,r0", "jsr @call_it", "end:",
                  "jmp @end", "call_it:", "jsr (r0)", "rts", "a:", "jsr @b", "rts", "b:", "nop",
                  "rts"},
        .routines = {"main"}};
    run(p);
    prof_data *d = profiled.data();
    prof_profile = d;
    prof_counter(d, pc_total_cycles) = profiled.prof().total_cycles;
    uint64_t calls = prof_callgraph_finish();
    std::vector<std::string> names;
    for (const prof_sub *s : prof_elements<prof_sub>(d->subroutines))
        names.push_back(s->name);
    EXPECT_EQ(names, (std::vector<std::string>{"main(M)", "call_it", "b"}));
    const prof_sub *b = sub_named(d, "b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->flags & (psf_cycle | psf_recursive), psf_cycle | psf_recursive);
    EXPECT_EQ(b->calls, 3u);
    EXPECT_EQ(calls, 5u);
    EXPECT_EQ(prof_tree_count(b->entries), 2);
}

TEST_F(CallGraph, DirectiveErrorsStopTheGraph)
{
    struct bad {
        const char *line;
        const char *message;
    };
    const bad cases[] = {
        {"jsr @sub ;## call sub, joint", "Invalid directive"},
        {"nop ;## enter sub, all", "Invalid directive"},
        {"do #2,@sub ;## call sub", "Directive 'call' not allowed here"},
    };
    for (const bad &c : cases) {
        SCOPED_TRACE(c.line);
        prof_load_file f = prof_program_file(profiled, 0x40, {"main:", "nop", c.line, "sub:", "nop", "end:", "jmp @end"});
        prof_write_program(profiled, f);
        headless_clear();
        profiled.start(0x40);
        profiled.profile_on();
        char want[512];
        snprintf(want, sizeof want, "Warning: File %s, line %d: %s", f.source_path.c_str(), 3,
                 c.message);
        const auto &s = headless_transcript();
        EXPECT_NE(std::find(s.begin(), s.end(), std::string(want)), s.end()) << want;
        prof_data *d = profiled.data();
        EXPECT_EQ(prof_counter(d, pc_flags) & 0x6, 0x6u);
        EXPECT_EQ(d->error_file, nullptr);
        profiled.run_continuous(3);
        prof_profile = d;
        EXPECT_EQ(prof_callgraph_finish(), 0u);
        profiled.profile_off();
    }
}

} // namespace
