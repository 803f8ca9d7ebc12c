// The profile against an independent trace: the oracle single-steps the
// same program on a second device through the halt check, and from the pc,
// the cycle count, the instruction words (and sr's loop flag) before each
// step computes passes, cycles and in-loop passes per instruction, dynamic
// instruction and word counts, total cycles and the cycles of each rep's
// repetitions.  Data reads and writes come from each program's known data.
// Shares nothing with the profiler but the disassembler's length of an
// instruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "asm/dis.h"
#include "prof_fixture.h"
#include "prof_ps_check.h"

namespace {

// Passes, cycles and loop_passes belong to the instruction that ran. The repeat_cycles of a
// repetition are booked on the rep before it, so those cycles appear twice: in the repeated
// instruction's cycles and in the rep's repeat_cycles.
struct oracle_count {
    uint64_t passes = 0, cycles = 0, loop_passes = 0, repeat_cycles = 0;
};
using insn_key = std::tuple<uint32_t, uint32_t, uint32_t>; // address, word1, word2 (two-word)

// Keyed by address and words together, because one address can hold different instructions in one
// run: the patch program leaves two entries at its patched address, with one pass each. The totals
// are summed step by step beside the map, not derived from it.
struct oracle_trace {
    std::map<insn_key, oracle_count> insns;
    uint64_t count = 0, words = 0, cycles = 0;
};

// Steps the device from `start` until the pc reaches `end`.
oracle_trace trace(prof_test_device &t, uint32_t start, uint32_t end)
{
    // Starting clears the device's cycle count, and each step below is one instruction boundary.
    // State needed to describe an instruction is read before its step, since the step can change
    // the pc, sr and even program memory.
    oracle_trace o;
    t.start(start);
    insn_key pending_rep{};
    bool after_rep = false;
    uint32_t rep_target = 0;
    // The guard limits a program that never gets to its end label. The check after the loop then
    // reports it, and the partial trace is still returned. The instruction at the end label is not
    // run or counted.
    for (int guard = 0; t.st()->pc != end && guard < 100000; guard++) {
        uint32_t pc = t.st()->pc, c0 = t.st()->cycle_count;
        // Both words are read before the step so that the key holds what was there when the
        // instruction ran. The second is read in any case, because the length is known only after
        // disassembly.
        uint32_t words[2] = {t.mem(space_p, pc), t.mem(space_p, pc + 1)};
        char text[dis_text_max + 1] = "";
        int len = dis_disassemble(words, text, 0, 0, nullptr);
        // A length of 0 counts as one word, so the word total still grows.
        if (len == 0)
            len = 1;
        // Bit 15 of sr is the loop flag. Sampled before the step, it leaves an outermost do out of
        // the loop passes, while a do nested in another loop is counted.
        bool in_loop = (t.reg("sr") >> 15) & 1;
        t.run_boundaries(1);
        uint32_t cycles = t.st()->cycle_count - c0;
        // For a one-word instruction the second part is 0, not the following word. Otherwise a
        // change to its neighbour would split one instruction into two entries.
        insn_key key{pc, words[0], len == 2 ? words[1] : 0};
        oracle_count &c = o.insns[key];
        c.passes++;
        c.cycles += cycles;
        c.loop_passes += in_loop;
        o.count++;
        o.words += uint64_t(len);
        o.cycles += cycles;
        // The repetitions of a rep's instruction: its executions at one pc
        // right after the rep.
        if (after_rep && pc == rep_target) {
            o.insns[pending_rep].repeat_cycles += cycles;
        } else {
            after_rep = false;
        }
        // The instruction after the rep starts at its address plus its length, and that is the
        // only pc whose steps count as repetitions.
        if (strncmp(text, "rep", 3) == 0) {
            pending_rep = key;
            after_rep = true;
            rep_target = pc + uint32_t(len);
        }
    }
    EXPECT_EQ(t.st()->pc, end) << "the program did not reach its end";
    return o;
}

struct expected_access {
    int32_t space_class;
    uint32_t address;
    uint64_t reads, writes;
};

// One program with its expectations. The data function fills memory before the run; accesses takes
// the labels because an expected address may be a label, known only after assembly. Only do loops
// count in max_nesting: fir has a rep inside a do and still expects 1.
struct oracle_program {
    const char *name;
    std::vector<std::string> lines;
    void (*data)(prof_test_device &t);
    std::vector<expected_access> (*accesses)(const prof_labels &labels);
    int32_t max_nesting;
};

// Filter taps and samples in modulo buffers, a repeated multiply-add (the
// assembler reads numbers as hexadecimal).
const oracle_program fir_program = {
    .name = "fir",
    .lines =
        {
            "move #$100,r0",
            "move #$200,r4",
            "move #$f,m0",
            "move #$f,m4",
            "do #3,@body_end",
            "clr a x:(r0)+,x0 y:(r4)+,y0",
            "rep #$f",
            "mac y0,x0,a x:(r0)+,x0 y:(r4)+,y0",
            "macr y0,x0,a",
            "move a1,x:<$30",
            "body_end:",
            "nop",
            "end:",
            "jmp @end",
        },
    .data =
        [](prof_test_device &t) {
            // The x mask clears bit 15 and first matters at i = 14, where 0x80ae becomes 0x00ae.
            // The y values halve from 0x4000 to 0x0080 and start again at i = 8. No branch depends
            // on these values, so they don't affect the access counts.
            for (uint32_t i = 0; i < 16; i++) {
                t.put(space_x, 0x100 + i, (i * 0x0931) & 0x7fff);
                t.put(space_y, 0x200 + i, (0x4000 >> (i & 7)) & 0xffff);
            }
        },
    .accesses =
        [](const prof_labels &) {
            // Each pass reads 16 words from either buffer: one with the clr and 15 with the
            // repeated mac. The modifier $f makes the pointers wrap after 16 words, so the next
            // pass starts at the same address, and three passes give three reads of each word.
            std::vector<expected_access> v;
            for (uint32_t i = 0; i < 16; i++)
                v.push_back({.space_class = 1, .address = 0x100 + i, .reads = 3, .writes = 0});
            v.push_back({.space_class = 1, .address = 0x30, .reads = 0, .writes = 3});
            for (uint32_t i = 0; i < 16; i++)
                v.push_back({.space_class = 2, .address = 0x200 + i, .reads = 3, .writes = 0});
            return v;
        },
    .max_nesting = 1,
};

// Nested do-loops summing a table; a conditional jump skips the store
// while the sum is zero (the first outer pass).
const oracle_program nested_program = {
    .name = "nested",
    .lines =
        {
            "move #$300,r1",
            "clr a",
            "do #3,@outer_end",
            "do #4,@inner_end",
            "move x:(r1)+,x0",
            "add x0,a",
            "inner_end:",
            "tst a",
            "jeq @skip",
            "move a1,y:$10",
            "skip:",
            "nop",
            "outer_end:",
            "nop",
            "end:",
            "jmp @end",
        },
    .data =
        [](prof_test_device &t) {
            // Three outer passes of four words each use up the 12 entries. The first four are 0,
            // so the sum is still zero at the first test; the next pass adds 4, 5, 6 and 7, and
            // the sum stays above zero from then on.
            for (uint32_t i = 0; i < 12; i++)
                t.put(space_x, 0x300 + i, i < 4 ? 0 : i);
        },
    .accesses =
        [](const prof_labels &) {
            // The pointer is never reset, so each table word is read once. The store is skipped in
            // the first outer pass and runs in the other two, hence two writes.
            std::vector<expected_access> v;
            for (uint32_t i = 0; i < 12; i++)
                v.push_back({.space_class = 1, .address = 0x300 + i, .reads = 1, .writes = 0});
            v.push_back({.space_class = 2, .address = 0x10, .reads = 0, .writes = 2});
            return v;
        },
    .max_nesting = 2,
};

// A store into program memory replaces the instruction at `patch` between
// two passes; a bit test on a data word branches one way, then the other.
const oracle_program patch_program = {
    .name = "patch",
    .lines =
        {
            "move #@patch,r2",
            "move #$410,r5",
            "move x:$400,x0",
            "clr a",
            "do #2,@loop_end",
            "patch:",
            "nop",
            "move x0,p:(r2)",
            "jset #0,x:(r5)+,@odd",
            "nop",
            "odd:",
            "nop",
            "loop_end:",
            "end:",
            "jmp @end",
        },
    .data =
        [](prof_test_device &t) {
            t.put(space_x, 0x400, 0x000008); // inc a
            // With bit 0 set, the first pass jumps over the nop after the jset; with it clear, the
            // second pass falls through. That nop therefore has one pass where the rest of the
            // loop's fixed instructions have two.
            t.put(space_x, 0x410, 1);
            t.put(space_x, 0x411, 0);
        },
    .accesses =
        [](const prof_labels &l) {
            // The store runs in both passes, though the second writes the word already there.
            // Fetching instructions from program memory is not expected to count as a read, so the
            // patched address has writes only.
            return std::vector<expected_access>{
                {.space_class = 1, .address = 0x400, .reads = 1, .writes = 0},
                {.space_class = 1, .address = 0x410, .reads = 1, .writes = 0},
                {.space_class = 1, .address = 0x411, .reads = 1, .writes = 0},
                {.space_class = 3, .address = l.at("patch"), .reads = 0, .writes = 2},
            };
        },
    .max_nesting = 1,
};

struct oracle_case {
    const oracle_program *program;
    int fast_mode;
};

// The numbers of the written report: totals, the dynamic occurrences, the
// data reads and writes, and each coverage line's address, cycles and
// passes.
struct report_numbers {
    uint64_t cycles = 0, insns = 0, occurrences = 0, reads = 0, writes = 0;
    std::vector<std::tuple<uint32_t, uint64_t, uint64_t>> lines; // address, cycles, passes
};

// Picks the numbers out by fixed text and column positions, so a change in the report's layout
// shows up here as missing or wrong numbers. Only lines ended by a carriage return and line feed
// are looked at.
report_numbers read_report(const std::string &text)
{
    report_numbers n;
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    // Each flag marks a section reached so far. The occurrence section is closed again by its
    // TOTAL line, which would otherwise fit the entry pattern and be added to the sum.
    bool dynamic = false, occurrences = false, coverage = false;
    for (const std::string &l : lines) {
        unsigned long long a = 0, b = 0;
        char name[32] = "";
        if (l == "Dynamic")
            dynamic = true;
        if (dynamic && sscanf(l.c_str(), "Total cycle count : %llu", &a) == 1)
            n.cycles = a;
        if (dynamic && sscanf(l.c_str(), "Instructions : %llu", &a) == 1 && !n.insns)
            n.insns = a;
        // The name is padded to 15 characters, so it must match in full: "Internal" doesn't also
        // match an "Internal ROM" line. The numbers follow at column 25, after the 10 spaces of
        // indent. A line with "--" adds nothing to the writes.
        for (const char *kind : {"Internal", "External", "Internal ROM", "External ROM"})
            if (l.rfind(std::string(10, ' ') + kind + std::string(15 - strlen(kind), ' '), 0) == 0)
                if (sscanf(l.c_str() + 25, "%llu %llu", &a, &b) >= 1) {
                    n.reads += a;
                    n.writes += l.find("--") == std::string::npos ? b : 0;
                }
        if (l.rfind("Instruction Occurrence Breakdown (sorted alphabetically)", 0) == 0)
            occurrences = true;
        else if (l.rfind("  TOTAL", 0) == 0)
            occurrences = false;
        else if (occurrences && l.size() > 2 && (l[0] == '+' || l[0] == ' ') && l[1] == ' ' &&
                 sscanf(l.c_str() + 2, "%31s %llu %*f %llu", name, &a, &b) == 3)
            n.occurrences += b;
        if (l.rfind("Note : new instructions", 0) == 0)
            coverage = true;
        else if (coverage && l.size() > 45) {
            // The length check above keeps these fixed columns inside the line. The address is
            // hexadecimal; cycles and passes are decimal fields of four characters.
            uint32_t address = uint32_t(strtoul(l.substr(8, 6).c_str(), nullptr, 16));
            n.lines.emplace_back(address, strtoull(l.substr(22, 4).c_str(), nullptr, 10),
                                 strtoull(l.substr(34, 4).c_str(), nullptr, 10));
        }
    }
    // Sorted by address, then cycles, then passes, so that two instructions recorded at one
    // address compare equal to the trace in whatever order the report lists them.
    std::sort(n.lines.begin(), n.lines.end());
    return n;
}

class ProfileOracle : public ::testing::TestWithParam<oracle_case> {
  protected:
    prof_test_device profiled, traced;
    // This also runs when a failed ASSERT leaves the test early with the profile still open. The
    // devices are dropped before the profiler's enabled state is refreshed.
    void TearDown() override
    {
        profiled.drop();
        traced.drop();
        prof_refresh_enabled();
    }
};

// The trace runs first because its step count decides how far the profiled device runs. Both
// devices get the same program, origin, data and mode, so cycles can be compared without a table
// of expected values.
TEST_P(ProfileOracle, RecordsAndCountersEqualTheTrace)
{
    const oracle_program &p = *GetParam().program;
    constexpr uint32_t origin = 0x40;
    traced.make(1, "dogwood", GetParam().fast_mode);
    prof_labels labels = traced.assemble(origin, p.lines);
    p.data(traced);
    oracle_trace o = trace(traced, origin, labels.at("end"));
    ASSERT_GT(o.count, 0u);

    profiled.make(0, "dogwood", GetParam().fast_mode);
    profiled.assemble(origin, p.lines);
    p.data(profiled);
    profiled.start(origin);
    profiled.profile_on();
    // One run of all the boundaries, where the trace took them one at a time. The same count must
    // stop at the same pc, or the comparisons below would mean nothing.
    profiled.run_continuous(int(o.count));
    ASSERT_EQ(profiled.st()->pc, labels.at("end"));

    prof_data *d = profiled.data();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->state, ps_dynamic);
    std::map<insn_key, oracle_count> got;
    for (const prof_insn_rec *r : prof_records(d)) {
        // Builds the key by the same rule as the trace, with 0 for the second word of a one-word
        // instruction.
        bool two = r->insn.flags & pi_two_words;
        insn_key key{r->insn.address, r->insn.opcode, two ? r->insn.ext_word : 0};
        EXPECT_EQ(got.count(key), 0u) << "two records for one instruction at " << r->insn.address;
        got[key] = oracle_count{.passes = r->passes,
                                .cycles = r->cycles,
                                .loop_passes = r->loop_passes,
                                .repeat_cycles = r->repeat_cycles};
        EXPECT_TRUE(r->insn.flags & pi_created_in_run);
    }
    // Equal sizes, together with the lookup of every traced key below, rule out extra records as
    // well as missing ones.
    ASSERT_EQ(got.size(), o.insns.size());
    for (auto &[key, want] : o.insns) {
        SCOPED_TRACE(::testing::Message() << std::hex << "p:$" << std::get<0>(key) << " "
                                          << std::get<1>(key));
        ASSERT_EQ(got.count(key), 1u);
        const oracle_count &g = got[key];
        EXPECT_EQ(g.passes, want.passes);
        EXPECT_EQ(g.cycles, want.cycles);
        EXPECT_EQ(g.loop_passes, want.loop_passes);
        EXPECT_EQ(g.repeat_cycles, want.repeat_cycles);
    }
    EXPECT_EQ(prof_counter(d, pc_dynamic_insns), o.count);
    EXPECT_EQ(prof_counter(d, pc_dynamic_words), o.words);
    EXPECT_EQ(profiled.prof().total_cycles, o.cycles);
    EXPECT_EQ(profiled.prof().total_cycles, profiled.st()->cycle_count);
    // The counters per kind must add up to the instruction count, so an instruction counted under
    // no kind or under two would show.
    uint64_t by_kind = 0;
    for (int k = 0; k < stats_kind_count; k++)
        by_kind += prof_counter(d, pc_dynamic_kind + k);
    EXPECT_EQ(by_kind, o.count);

    std::vector<expected_access> want = p.accesses(labels);
    // The locations are compared by index and come ordered by space class, then address. The
    // programs list theirs freely: fir names x:$30 after x:$100 and up.
    std::sort(want.begin(), want.end(), [](const expected_access &a, const expected_access &b) {
        return std::tie(a.space_class, a.address) < std::tie(b.space_class, b.address);
    });
    std::vector<const prof_loc *> locs = prof_locations(d);
    ASSERT_EQ(locs.size(), want.size());
    uint64_t reads = 0, writes = 0;
    for (size_t i = 0; i < want.size(); i++) {
        SCOPED_TRACE(::testing::Message() << std::hex << want[i].space_class << ":$"
                                          << want[i].address);
        EXPECT_EQ(locs[i]->space_class, want[i].space_class);
        EXPECT_EQ(locs[i]->address, want[i].address);
        EXPECT_EQ(locs[i]->reads, want[i].reads);
        EXPECT_EQ(locs[i]->writes, want[i].writes);
        reads += want[i].reads;
        writes += want[i].writes;
    }
    uint64_t counted_reads = 0, counted_writes = 0;
    for (int kind = 0; kind < 4; kind++) {
        // Four read counters are followed by four write counters. How accesses divide among the
        // kinds is not checked, only their sums.
        counted_reads += prof_counter(d, pc_accesses + kind);
        counted_writes += prof_counter(d, pc_accesses + 4 + kind);
    }
    EXPECT_EQ(counted_reads, reads);
    EXPECT_EQ(counted_writes, writes);

    EXPECT_EQ(profiled.prof().max_nesting, p.max_nesting);
    // Every loop has been left by the end label, so the current depth must be back at 0 while the
    // maximum remains.
    EXPECT_EQ(profiled.prof().nesting, 0);
    profiled.profile_off();
    EXPECT_EQ(profiled.data(), nullptr);
    EXPECT_FALSE(prof_enabled);

    // The log is read only after profiling is switched off, and the trace's numbers are checked
    // again on the written text.
    report_numbers shown = read_report(prof_read_all((profiled.dir / "prof.log").string()));
    EXPECT_EQ(shown.cycles, o.cycles);
    EXPECT_EQ(shown.insns, o.count);
    EXPECT_EQ(shown.occurrences, o.count);
    EXPECT_EQ(shown.reads, reads);
    EXPECT_EQ(shown.writes, writes);
    std::vector<std::tuple<uint32_t, uint64_t, uint64_t>> traced_lines;
    // One line per key, so the patched address is expected twice, with one pass in each line.
    for (auto &[key, c] : o.insns)
        traced_lines.emplace_back(std::get<0>(key), c.cycles, c.passes);
    std::sort(traced_lines.begin(), traced_lines.end());
    EXPECT_EQ(shown.lines, traced_lines);
}

// Each program runs in both modes. Cycles may differ between them, as the expected ones are traced
// anew in the same mode.
const oracle_case oracle_cases[] = {
    {.program = &fir_program, .fast_mode = 1},    {.program = &nested_program, .fast_mode = 1},
    {.program = &patch_program, .fast_mode = 1},  {.program = &fir_program, .fast_mode = 0},
    {.program = &nested_program, .fast_mode = 0}, {.program = &patch_program, .fast_mode = 0},
};

INSTANTIATE_TEST_SUITE_P(Programs, ProfileOracle, ::testing::ValuesIn(oracle_cases),
                         [](const ::testing::TestParamInfo<oracle_case> &i) {
                             // Gives names such as fir_mode1; the program name and mode together
                             // keep them unique, which the test framework requires.
                             return std::string(i.param.program->name) + "_mode" +
                                    std::to_string(i.param.fast_mode);
                         });

} // namespace
