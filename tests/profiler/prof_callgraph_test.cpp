// The call graph against an independent trace (prof_graph_oracle.h).
#include <gtest/gtest.h>

#include "prof_graph_oracle.h"

using namespace graph_oracle;

namespace {

// Two devices of the same type are used: one runs under the profiler, the other supplies the trace
// that the expected graph is built from.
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
        return profile_against_oracle(profiled, traced, p, file);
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
        // The returned total must equal the sum of the calls over the oracle's subroutines, which
        // catches a call counted in one place and not the other.
        EXPECT_EQ(calls, want_calls);
        for (const prof_sub *s : prof_elements<prof_sub>(profiled.data()->subroutines)) {
            // The profile marks a main routine with a suffix that the oracle's names lack:
            // "main(M)" has 7 characters and is cut to "main" before the edge lookup.
            std::string n = s->name;
            if (n.size() > 3 && n.compare(n.size() - 3, 3, "(M)") == 0)
                n.resize(n.size() - 3);
            // A subroutine is expected to be flagged recursive exactly when the trace has an edge
            // from it to itself.
            bool recursive = want.edges.count({n, n}) != 0;
            EXPECT_EQ((s->flags & psf_recursive) != 0, recursive) << n;
        }
        // run leaves the profile open, so it is closed here before the next program uses the same
        // device.
        profiled.profile_off();
    }
}

TEST_F(CallGraph, RecursionAddsNothingToOuterCalleeCycles)
{
    // Depends on the order of programs: the second entry must be the one in which main calls rec
    // and rec goes five deep.
    graph want = run(programs[1]);
    uint64_t calls = 0;
    graph got = profiled_graph(profiled, &calls);
    const sub_counts &rec = got.subs["rec"];
    EXPECT_EQ(rec.calls, 5u);
    EXPECT_GT(rec.recursive, 0);
    // main's callee cycles are rec's inclusive time once, not five times.
    EXPECT_EQ(got.subs["main"].callee, rec.own + rec.callee);
    // The self edge keeps its calls but no cycles. Of rec's 5 calls, 4 come from rec itself and 1
    // from main. Indexing creates a zero entry for an absent edge, so it is the count of 4 that
    // proves the edge exists.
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
    // main occupies the first frame, so 21 frames mean 20 calls, the total expected below.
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
    // The error must be placed at the source line of label er21: labels gives its address and
    // line_of turns that into a line.
    EXPECT_EQ(d->error_line, f.line_of.at(f.labels.at("er21")));
    // prof_callgraph_finish takes no argument and works on the profile in this global, so it must
    // be set first. After an overflow it returns 0 calls.
    prof_profile = d;
    EXPECT_EQ(prof_callgraph_finish(), 0u);
}

// Returns the first exact match, or null. The suffixes count as part of the name, so main is found
// only as "main(M)"; records without a name are skipped.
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
    // These symbols must be in the list before prof_write_program writes the file out.
    f.coff.symbols.push_back(fx::coff_sym(".tx", 0, 0, 2, 0, 0, 0));
    f.coff.symbols.push_back(fx::coff_sym(".em", 0, 0, 2, 0, 0, 0));
    prof_write_program(profiled, f);
    profiled.start(0x40);
    profiled.profile_on();
    profiled.run_continuous(12);
    prof_data *d = profiled.data();
    prof_profile = d;
    // The graph is finished by a direct call here, so the running cycle total is first put into
    // the profile's counters.
    prof_counter(d, pc_total_cycles) = profiled.prof().total_cycles;
    prof_callgraph_finish();
    char anon[32];
    snprintf(anon, sizeof anon, "_???_p:$%x", f.labels.at("_anon"));
    // The long name has 26 characters; it is expected as its first 22 followed by three dots, 25
    // in all. The inline routine goes by the name in its enter directive, nop, with "(i)" added,
    // and not by the label inl.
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
    // The single jsr (r0) in call_it reaches a on the first pass and b on the second, which is
    // what merges the two.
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
    // a calls b, so once both are one subroutine that call leads from it to itself.
    EXPECT_EQ(b->flags & (psf_cycle | psf_recursive), psf_cycle | psf_recursive);
    // The three calls are call_it to a, a to b, and call_it to b. With main's two calls of call_it
    // the total is 5.
    EXPECT_EQ(b->calls, 3u);
    EXPECT_EQ(calls, 5u);
    // Both entry points, a and b, stay listed under the merged subroutine.
    EXPECT_EQ(prof_tree_count(b->entries), 2);
}

TEST_F(CallGraph, DirectiveErrorsStopTheGraph)
{
    struct bad {
        const char *line;
        const char *message;
    };
    // Each case breaks a different rule: joint given to call, all given to enter, and a call
    // directive on a do instruction.
    const bad cases[] = {
        {"jsr @sub ;## call sub, joint", "Invalid directive"},
        {"nop ;## enter sub, all", "Invalid directive"},
        {"do #2,@sub ;## call sub", "Directive 'call' not allowed here"},
    };
    for (const bad &c : cases) {
        SCOPED_TRACE(c.line);
        prof_load_file f = prof_program_file(profiled, 0x40, {"main:", "nop", c.line, "sub:", "nop", "end:", "jmp @end"});
        prof_write_program(profiled, f);
        // The warning is expected as soon as profiling is switched on, so the transcript is
        // emptied before that and searched before the program runs.
        headless_clear();
        profiled.start(0x40);
        profiled.profile_on();
        char want[512];
        // The faulty line is the third entry of the program, after "main:" and "nop", and lines
        // count from 1.
        snprintf(want, sizeof want, "Warning: File %s, line %d: %s", f.source_path.c_str(), 3,
                 c.message);
        const auto &s = headless_transcript();
        EXPECT_NE(std::find(s.begin(), s.end(), std::string(want)), s.end()) << want;
        prof_data *d = profiled.data();
        // Both bits of the mask must be set. Unlike a stack overflow, a directive error leaves
        // error_file null.
        EXPECT_EQ(prof_counter(d, pc_flags) & 0x6, 0x6u);
        EXPECT_EQ(d->error_file, nullptr);
        // The program can still run after the error; only the graph is refused, with 0 calls
        // returned.
        profiled.run_continuous(3);
        prof_profile = d;
        EXPECT_EQ(prof_callgraph_finish(), 0u);
        profiled.profile_off();
    }
}

} // namespace
