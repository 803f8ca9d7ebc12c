// The interrupt corpus on the sources the pin tests do not use: the bare
// core's request lines, and the extra lines of dogwood-q (a further
// source), dogwood-g (a device line) and dogwood-j (a latched device line
// of pending word B), each against irqb at a higher level where a case
// takes two; and wait woken by a timer-like register-group request.  Every
// run is compared in full; the cycles from request to handler go to the
// harness's timing table.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <string>
#include <vector>

#include "core/core_reg.h"
#include "tests/pipeline/diff_family.h"

namespace {

using code_list = std::vector<std::pair<uint32_t, std::vector<std::string>>>;

// A request source of a type: how the harness raises it and its vector.
struct source {
    uint32_t pend_a = 0, pend_b = 0, bare_lines = 0;
    uint32_t vector = 0;
};

diff_irq raise(const source &s, int cycle) {
    diff_irq q{s.pend_a, cycle, s.vector};
    q.pend_b = s.pend_b;
    q.bare_lines = s.bare_lines;
    return q;
}

// A type with its low source (level 1) and its high one (level 2), and
// the priority registers that give them those levels.
struct typed_sources {
    const char *type;
    source low, high;
    uint32_t iprc, iprp;
    bool two = true;        // the cases of two requests run on the type
    bool low_first = false; // two at once: the low source goes first
};

constexpr uint32_t pend_irqb = 0x200;
constexpr uint32_t iprc_b2 = 0x30; // irqb edge-triggered at level 2

const typed_sources typed[] = {
    // Bare core: line 0 at level 1, line 5 at level 2 (iprp's fields).
    // (Its cases of two requests are BareCoreLines below: its interrupt
    // sequence is longer, so they need a longer handler.)
    {"dogwood", {.bare_lines = 1u << 0, .vector = 0x20}, {.bare_lines = 1u << 5, .vector = 0x2c}, 0, 0x1 | 0x800,
     false},
    // dogwood-q: pending bit 12 (its core pin 26), level 1.
    {"dogwood-q", {.pend_a = 0x1000, .vector = 0x24}, {.pend_a = pend_irqb, .vector = 0x12}, iprc_b2, 0x41},
    // dogwood-g: device line 3, level 1 from iprp.
    {"dogwood-g", {.pend_a = 0x1000, .vector = 0x20}, {.pend_a = pend_irqb, .vector = 0x12}, iprc_b2, 0x40},
    // dogwood-j: the latched device line of word B bit 0, level 1; the
    // arbitration takes the lines of word B before irqa-irqd and the
    // further sources, whatever their levels.
    {"dogwood-j", {.pend_b = 0x1, .vector = 0x60}, {.pend_a = pend_irqb, .vector = 0x12}, iprc_b2, 0x41, true,
     true},
};

struct scenario {
    const char *what; // its row in the timing table
    std::vector<std::string> lines;
    int path;          // the boundaries of the program itself
    bool low_long;     // the low source's handler: a call to $80 and rti
    std::vector<std::string> body = {"inc b", "nop", "nop", "nop", "rti"}; // at $80
    int high_after = -1; // the high source's request, cycles after the low one's (-1: none)
    uint32_t sr = 0;
    int first_entry = -1; // the low request's entry must come at or after this boundary
};

const std::vector<std::string> ten_incs(10, "inc a");

const scenario scenarios[] = {
    {"other lines: nested, rising priority", ten_incs, 10, true, {"inc b", "nop", "nop", "nop", "rti"}, 8},
    {"other lines: two at once", std::vector<std::string>(16, "inc a"), 16, true,
     {"inc b", "nop", "nop", "nop", "rti"}, 0},
    {"other lines: masked by sr until andi",
     {"inc a", "inc a", "andi #$fc,mr", "inc a", "inc a", "inc a", "inc a", "inc a"}, 8, false, {}, -1, 0x300, 2},
    {"other lines: during a rep", {"inc a", "rep #5", "asl b", "inc a", "inc a", "inc a"}, 6 + 4, false},
    {"other lines: during a do loop", {"do #3,$46", "inc a", "asl b", "inc b", "dec a", "nop"}, 1 + 3 * 4 + 1,
     false},
    {"other lines: among two-word moves",
     {"inc a", "move #>$123456,x0", "inc a", "move #>$654321,y0", "move #>$5,y1", "inc a", "inc a", "inc a"}, 8,
     false},
    {"other lines: among stalls",
     {"move #$30,r0", "move x:(r0)+,a", "move a,x:(r0)+", "move x:(r0),b", "add a,b", "move b,x:(r0)", "inc a",
      "inc a"},
     8, false},
    {"other lines: a trap inside a long handler", ten_incs, 10, true, {"inc b", "trap", "asl b", "rti"}},
    {"other lines: wait", {"inc a", "inc a", "wait", "asl a", "inc b", "inc a"}, 6, false, {}, -1, 0, 2},
};

// The fewest and the most cycles from request to handler of a case, in
// both models, checked against its row of the timing table.
struct span {
    int model_min = INT_MAX, model_max = -1, fast_min = INT_MAX, fast_max = -1;
};

void add_span(span &s, const diff_result &d) {
    for (size_t k = 0; k < d.irq_cycles_model.size(); k++) {
        const int m = d.irq_cycles_model[k], f = d.irq_cycles_fast[k];
        if (m < 0 || f < 0) continue;
        s.model_min = std::min(s.model_min, m);
        s.model_max = std::max(s.model_max, m);
        s.fast_min = std::min(s.fast_min, f);
        s.fast_max = std::max(s.fast_max, f);
    }
}

void expect_spans(const std::map<std::string, span> &spans) {
    for (const auto &[name, s] : spans) {
        const std::string seen = name + ": mode 0 " + std::to_string(s.model_min) + "-" +
                                 std::to_string(s.model_max) + ", fast mode " + std::to_string(s.fast_min) + "-" +
                                 std::to_string(s.fast_max);
        const diff_irq_timing *row = diff_irq_timing_row(name.c_str());
        if (!row) {
            ADD_FAILURE() << "no timing row for " << seen;
            continue;
        }
        EXPECT_TRUE(s.model_min == row->model_min && s.model_max == row->model_max && s.fast_min == row->fast_min &&
                    s.fast_max == row->fast_max)
            << seen;
    }
}

// Each case of the corpus with the bare core's lines and with the extra
// lines of dogwood-q, -g and -j: nested requests of rising priority (the
// higher one entered inside the lower one's handler), two at once (the
// higher first, the lower behind its handler; on dogwood-j the line of
// word B first), a request masked by sr and
// taken after andi lowers the mask, requests during a rep, a do loop,
// two-word moves and stalls, a trap inside a long handler, and wait woken
// by the request (entered behind the wait).  The request comes at each of
// several cycles; every run agrees in full.
TEST(ExcCorpus, OtherLinesInFull) {
    std::map<std::string, span> spans;
    for (const typed_sources &t : typed) {
        for (const scenario &s : scenarios) {
            if (s.high_after >= 0 && !t.two) continue;
            for (int cycle = 3; cycle < 9; cycle++) {
                diff_program p;
                p.lines = s.lines;
                p.code = {{0x08, {"inc a", "nop"}}}; // trap: a fast vector
                if (s.low_long) {
                    p.code.push_back({t.low.vector, {"jsr $80", "nop"}});
                    p.code.push_back({0x80, s.body});
                } else {
                    p.code.push_back({t.low.vector, {"inc b", "asl a"}});
                }
                const bool trap_inside = std::find(s.body.begin(), s.body.end(), "trap") != s.body.end();
                int extra = s.low_long ? 1 + int(s.body.size()) + (trap_inside ? 2 : 0) : 2;
                p.irqs = {raise(t.low, cycle)};
                if (s.high_after >= 0) {
                    p.code.push_back({t.high.vector, {"asl b", "inc a"}});
                    p.irqs.push_back(raise(t.high, cycle + s.high_after));
                    extra += 2;
                }
                p.path = s.path + extra + diff_drain_nops;
                p.regs = {diff_reg{reg_a, {0, 0, 0}}, diff_reg{reg_b, {0, 0, 0}}, diff_reg{reg_r0, {0x20, 0, 0}},
                          diff_reg{reg_iprc, {t.iprc, 0, 0}}, diff_reg{reg_iprp, {t.iprp, 0, 0}},
                          diff_reg{reg_sr, {s.sr, 0, 0}}};
                const diff_result d = diff_run(t.type, p);
                const std::string where = std::string(t.type) + ", " + s.what + ", cycle " + std::to_string(cycle);
                EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
                ASSERT_EQ(d.irq_entries.size(), p.irqs.size()) << where;
                for (int e : d.irq_entries)
                    EXPECT_GE(e, 0) << where;
                if (s.first_entry >= 0) {
                    EXPECT_GE(d.irq_entries[0], s.first_entry) << where;
                }
                if (std::string(s.what).find("wait") != std::string::npos) {
                    EXPECT_EQ(d.irq_entries[0], 2) << where;
                }
                if (s.high_after > 0) {
                    // Inside the low handler: after its call, before its rti.
                    EXPECT_GT(d.irq_entries[1], d.irq_entries[0]) << where;
                    EXPECT_LT(d.irq_entries[1], d.irq_entries[0] + 1 + int(s.body.size())) << where;
                } else if (s.high_after == 0) {
                    // The higher level first (word B's line first on dogwood-j).
                    EXPECT_EQ(d.irq_entries[1] < d.irq_entries[0], !t.low_first) << where;
                }
                add_span(spans[s.what], d);
            }
        }
    }
    expect_spans(spans);
}

// wait woken by a timer-like request: the type's first requesting
// register group (scripted: it asks for its vector until acknowledged, as
// a timer's overflow does) wakes the core, which enters the group's
// vector behind the wait and acknowledges the group once, in both models;
// the request before the wait is reached or while the core waits.
TEST(ExcCorpus, WaitWokenByARegisterGroupRequest) {
    const std::vector<std::string> lines = {"inc a", "inc a", "wait", "asl a", "inc b", "inc a"};
    std::map<std::string, span> spans;
    for (const char *type : {"dogwood-a", "dogwood-g", "dogwood-q"}) {
        for (bool is_long : {false, true}) {
            for (int cycle = 2; cycle < 30; cycle += 3) {
                diff_program p;
                p.lines = lines;
                p.code = is_long ? code_list{{0x30, {"jsr $60", "nop"}}, {0x60, {"inc b", "asl b", "rti"}}}
                                 : code_list{{0x30, {"inc b", "asl a"}}};
                p.path = int(lines.size()) + (is_long ? 4 : 2) + diff_drain_nops;
                p.regs = {diff_reg{reg_a, {0, 0, 0}}, diff_reg{reg_b, {0, 0, 0}}, diff_reg{reg_iprp, {0x1, 0, 0}},
                          diff_reg{reg_sr, {0, 0, 0}}};
                diff_irq q{0, cycle, 0x30};
                q.group_vector = 0x30;
                p.irqs = {q};
                const diff_result d = diff_run(type, p);
                const std::string where = std::string(type) + (is_long ? ", long" : ", fast") + ", cycle " +
                                          std::to_string(cycle);
                EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
                ASSERT_EQ(d.irq_entries.size(), 1u) << where;
                EXPECT_EQ(d.irq_entries[0], 2) << where;
                EXPECT_EQ(d.group_acks_model, 1) << where;
                EXPECT_EQ(d.group_acks_fast, 1) << where;
                add_span(spans[is_long ? "wait, a register group, long" : "wait, a register group, fast"], d);
            }
        }
    }
    expect_spans(spans);
}

// Two requests on the bare core and on dogwood-d (irqa and irqb in edge
// mode there, mirqn0 and mirqn5 or mnmirq on the bare core): request A at
// `cycle`, request B `delay` cycles later.  Both models take them in the
// same order and at the same instruction:
//   - at once, the higher level first; on equal levels the lower line
//     (irqa before irqb, mirqn0 before mirqn5); mnmirq before every line;
//   - B during A's long handler: a higher level nests inside the handler;
//     an equal or lower one waits for its rti on dogwood-d (sr's mask,
//     raised to A's level by the call at the vector), but nests on the
//     bare core, whose arbitration does not consult sr (its interrupt
//     controller masks).
// mnmirq's long handler runs with sr's mask at 3.
enum class order { b_first, a_first, b_inside, b_after_rti, skip };

struct two_case {
    const char *what;
    int level_a, level_b; // 4: mnmirq (bare core only)
    int delay;
    bool a_long;
    order bare, full;
};

const two_case two_cases[] = {
    {"at once, B higher", 1, 2, 0, false, order::b_first, order::b_first},
    {"at once, A higher", 3, 1, 0, false, order::a_first, order::a_first},
    {"at once, equal levels", 2, 2, 0, false, order::a_first, order::a_first},
    {"at once, B non-maskable", 3, 4, 0, false, order::b_first, order::skip},
    {"B higher inside A's handler", 1, 2, 14, true, order::b_inside, order::b_inside},
    {"B lower inside A's handler", 2, 1, 14, true, order::b_inside, order::b_after_rti},
    {"B equal inside A's handler", 2, 2, 14, true, order::b_inside, order::b_after_rti},
    {"B non-maskable inside A's handler", 3, 4, 14, true, order::b_inside, order::skip},
    {"B inside the non-maskable A's handler", 4, 3, 14, true, order::b_inside, order::skip},
};

TEST(ExcCorpus, BareCoreLinesTwoAtATimeInFull) {
    const std::vector<std::string> body = {"inc b", "nop", "nop", "nop", "nop", "nop",
                                           "nop", "nop", "nop", "nop", "asl b", "rti"};
    std::map<std::string, span> spans;
    for (const char *type : {"dogwood", "dogwood-d"}) {
        const bool bare = std::string(type) == "dogwood";
        for (const two_case &c : two_cases) {
            const order want = bare ? c.bare : c.full;
            if (want == order::skip) continue;
            for (int cycle = 3; cycle < 9; cycle++) {
                diff_program p;
                p.lines = std::vector<std::string>(24, "inc a");
                uint32_t iprc = 0, iprp = 0;
                auto source_of = [&](int level, int line, uint32_t pend, uint32_t vector) {
                    diff_irq q{0, 0, vector};
                    if (!bare) {
                        q.pend_a = pend;
                        iprc |= (line == 0 ? 0x4u : 0x20u) | uint32_t(level) << (3 * line);
                    } else if (level == 4) {
                        q.bare_nmi = true;
                        q.vector = 0x30 + 4 * uint32_t(line);
                    } else {
                        const int k = line == 0 ? 0 : 5;
                        q.bare_lines = 1u << k;
                        iprp |= uint32_t(level) << (2 * k);
                    }
                    return q;
                };
                diff_irq a = source_of(c.level_a, 0, 0x100, bare ? 0x20 : 0x10);
                diff_irq b = source_of(c.level_b, 1, 0x200, bare ? 0x2c : 0x12);
                a.cycle = cycle;
                b.cycle = cycle + c.delay;
                p.irqs = {a, b};
                int extra = 2 + 2;
                if (c.a_long) {
                    p.code = {{a.vector, {"jsr $80", "nop"}}, {0x80, body}};
                    extra = 1 + int(body.size()) + 2;
                } else {
                    p.code = {{a.vector, {"inc b", "asl a"}}};
                }
                p.code.push_back({b.vector, {"asl b", "inc a"}});
                p.path = int(p.lines.size()) + extra + diff_drain_nops;
                p.regs = {diff_reg{reg_a, {0, 0, 0}},     diff_reg{reg_b, {0, 0, 0}},
                          diff_reg{reg_iprc, {iprc, 0, 0}}, diff_reg{reg_iprp, {iprp, 0, 0}},
                          diff_reg{reg_sr, {0, 0, 0}}};
                const diff_result d = diff_run(type, p);
                const std::string where = std::string(type) + ", " + c.what + ", cycle " + std::to_string(cycle);
                EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
                ASSERT_EQ(d.irq_entries.size(), 2u) << where;
                const int ea = d.irq_entries[0], eb = d.irq_entries[1];
                ASSERT_GE(ea, 0) << where;
                ASSERT_GE(eb, 0) << where;
                // The boundary of A's rti: the call, then the body.
                const int rti_done = ea + 1 + int(body.size());
                switch (want) {
                case order::b_first: EXPECT_LT(eb, ea) << where; break;
                case order::a_first: EXPECT_LT(ea, eb) << where; break;
                case order::b_inside:
                    EXPECT_GT(eb, ea) << where;
                    EXPECT_LT(eb, rti_done) << where;
                    break;
                case order::b_after_rti: EXPECT_GE(eb, rti_done) << where; break;
                case order::skip: break;
                }
                const char *kind = want == order::b_inside      ? "two requests: the second inside a long handler"
                                   : want == order::b_after_rti ? "two requests: the second behind the handler's rti"
                                                                : "two requests: at once";
                add_span(spans[std::string(kind) + (bare ? ", bare core" : ", dogwood-d")], d);
            }
        }
    }
    expect_spans(spans);
}

} // namespace
