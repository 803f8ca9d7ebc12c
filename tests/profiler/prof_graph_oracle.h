// The call graph of a program by an independent trace.  The oracle
// single-steps the program on a device of its own and sees a call as the
// stack pointer rising with the pc at a routine's entry (known from the
// program's labels) and a return as the stack pointer falling below the
// level inside the routine; directives it is told about by label (a jump
// that calls, an instruction that is entered from anywhere, an
// instruction that returns).  From that alone, with a stack of its own, it
// counts each routine's calls and its own, recursive and callee cycles,
// and each caller-callee pair's calls and cycles.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "prof_load_fixture.h"
#include "profiler/prof_count.h"
#include "profiler/prof_sub.h"
#include "profiler/prof_trap.h"

namespace graph_oracle {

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

inline std::ostream &operator<<(std::ostream &o, const sub_counts &s)
{
    return o << "{calls " << s.calls << " own " << s.own << " rec " << s.recursive << " callee "
             << s.callee << "}";
}
inline std::ostream &operator<<(std::ostream &o, const edge_counts &e)
{
    return o << "{calls " << e.calls << " cycles " << e.cycles << "}";
}

inline graph oracle(prof_test_device &t, const graph_program &p, const prof_labels &l, uint32_t origin)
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
inline graph profiled_graph(prof_test_device &t, uint64_t *calls)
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

inline const graph_program programs[] = {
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
inline graph_program deep_program(int frames)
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

// Profiles the program on one device and traces it on the other: the
// oracle's graph.  The profile stays open.
inline graph profile_against_oracle(prof_test_device &profiled, prof_test_device &traced,
                                    const graph_program &p, prof_load_file *file = nullptr)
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

} // namespace graph_oracle
