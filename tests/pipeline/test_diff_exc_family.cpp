// The cycle model's exception instructions: trap, trapcc and illegal,
// reset and wait.  The atlas over every word of their classes; the requests the stages
// raise from their control words and the interrupt the arbitration then
// takes, watched cycle by cycle in mode 0; and their timing rows (trap 9,
// illegal 5) on the device types of the harness.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/core_reg.h"
#include "core/core_regs.h"
#include "fe/fe_output.h"
#include "kernel/cmd_neighbours.h"
#include "kernel/dev_access.h"
#include "kernel/dev_step.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "kernel/mem_methods.h"
#include "kernel/mem_space.h"
#include "pipeline/cycle_ctx.h"
#include "pipeline/pipe_atlas_family.h"
#include "platform/headless.h"
#include "tests/pipeline/diff_family.h"

namespace {

// The fewest and the most cycles from request to handler (the vector's
// first word) seen over a case's runs, in both models.
struct irq_span {
    int model_min = INT_MAX, model_max = -1, fast_min = INT_MAX, fast_max = -1;
    void add(const diff_result &d) {
        for (size_t k = 0; k < d.irq_cycles_model.size(); k++) {
            const int m = d.irq_cycles_model[k], f = d.irq_cycles_fast[k];
            if (m < 0 || f < 0) continue;
            model_min = std::min(model_min, m);
            model_max = std::max(model_max, m);
            fast_min = std::min(fast_min, f);
            fast_max = std::max(fast_max, f);
        }
    }
};
using irq_spans = std::map<std::string, irq_span>;

// Each case's spans against its row of the harness's timing table.
void expect_irq_timings(const irq_spans &spans) {
    for (const auto &[name, s] : spans) {
        if (s.model_max < 0) continue; // nothing entered (masked throughout)
        const diff_irq_timing *row = diff_irq_timing_row(name.c_str());
        const std::string seen = name + ": mode 0 " + std::to_string(s.model_min) + "-" +
                                 std::to_string(s.model_max) + ", fast mode " + std::to_string(s.fast_min) + "-" +
                                 std::to_string(s.fast_max);
        if (!row) {
            ADD_FAILURE() << "no timing row for " << seen;
            continue;
        }
        EXPECT_EQ(s.model_min, row->model_min) << seen;
        EXPECT_EQ(s.model_max, row->model_max) << seen;
        EXPECT_EQ(s.fast_min, row->fast_min) << seen;
        EXPECT_EQ(s.fast_max, row->fast_max) << seen;
    }
}

// -- the atlas --

// Every word of trap, trapcc and illegal agrees with the instruction-level
// decoder: its request (trap or the illegal instruction), the condition
// of trapcc in bits 0-3, the pc leaving the word and the steps of the
// timing rows (trap and trapcc 9, illegal 5).
TEST(ExcFamilyAtlas, EveryWordAgreesWithTheInstructionDecoder) {
    const diff_family_atlas_result r = diff_family_atlas(diff_family_named("exc"));
    EXPECT_EQ(r.check.differing, 0u) << diff_family_atlas_text(r.check);
    EXPECT_EQ(r.check.unended, 0u);
    EXPECT_EQ(r.words, 30u); // trap, illegal, the four words of reset, wait and stop, trapcc's sixteen conditions
    std::set<uint32_t> kinds;
    for (uint32_t s : r.states)
        kinds.insert(s & 0x2f);
    // S0, S1, S2, S1 S2, S3, S1 S3, S2 S3, S1 S2 S3 and S5.
    for (uint32_t k : {0x01u, 0x02u, 0x04u, 0x06u, 0x08u, 0x0au, 0x0cu, 0x0eu, 0x20u})
        EXPECT_TRUE(kinds.count(k)) << std::hex << k;
}

// The request each form raises, read from its decode steps: a table of
// words and what the atlas must show.
TEST(ExcFamilyAtlas, RequestsAndStepsByForm) {
    struct row {
        uint32_t word;
        uint8_t request;
        int steps;
        int8_t cond_lsb;
    };
    const row rows[] = {
        {0x000006, 0x10, 9, -1}, // trap
        {0x000010, 0x10, 9, 0},  // trapcc (cc)
        {0x00001f, 0x10, 9, 0},  // trapcc (le)
        {0x000005, 0x04, 5, -1}, // illegal
        {0x000084, 0, 7, -1},    // reset
        {0x0000d4, 0, 7, -1},    // reset, bits 4 and 6 set
        {0x000086, 0, 9, -1},    // wait: no request of its own
        {0x0000d6, 0, 9, -1},    // wait, bits 4 and 6 set
        {0x000087, 0, 9, -1},    // stop: no request of its own
        {0x0000d7, 0, 9, -1},    // stop, bits 4 and 6 set
    };
    for (const row &w : rows) {
        atlas_start s;
        s.word = w.word;
        const atlas_run run = pipe_atlas_decode(s);
        EXPECT_TRUE(run.ended) << std::hex << w.word;
        EXPECT_EQ(run.summary.request, w.request) << std::hex << w.word;
        EXPECT_EQ(int(run.summary.steps), w.steps) << std::hex << w.word;
        EXPECT_EQ(run.summary.cond_lsb, w.cond_lsb) << std::hex << w.word;
        EXPECT_EQ(run.summary.sequential, 0) << std::hex << w.word;
        EXPECT_TRUE(run.summary == pipe_atlas_insn(w.word)) << std::hex << w.word;
    }
}

// -- the requests in mode 0 --

struct exc_watch {
    uint32_t requests = 0; // the core exception bits of irq_pend_a seen (0x2, 0x4, 0x10)
    uint32_t vector = 0;          // the arbitration's vector after the run
    uint32_t level = 0;
    int32_t source = -2;
    uint32_t iprc = 0; // after the run
    uint32_t mode = 0; // the simulation mode after the run
};

// Runs the lines at $40 on a device of the type in mode 0 (or in fast
// mode) for `cycles` cycles, after the register loads, and watches the
// core's requests.  A line "$hhhhhh" is that word as it stands.
exc_watch run_mode0(const char *type, const std::vector<std::string> &lines,
                    const std::vector<diff_reg> &regs, int cycles, uint32_t fast = 0) {
    exc_watch w;
    dev_delete_all();
    headless_install(false);
    gui_active = 0;
    quit_on_error = 0;
    EXPECT_EQ(dev_create(0, type), 1);
    dev_make_current(0);
    dev_states[0]->sim->fast_mode = fast;
    uint32_t at = 0x40;
    for (const std::string &line : lines) {
        if (line[0] == '$') {
            const uint32_t word = uint32_t(std::stoul(line.substr(1), nullptr, 16));
            core_mem_write(space_p, at++, &word);
            continue;
        }
        asm_assemble_line(line.c_str(), at);
        EXPECT_GT(asm_result.status, 0) << line;
        if (asm_result.status <= 0) return w;
        core_mem_write(space_p, at, &asm_result.word0);
        if (asm_result.status > 1) core_mem_write(space_p, at + 1, &asm_result.word1);
        at += uint32_t(asm_result.status);
    }
    for (const diff_reg &r : regs)
        dev_reg_write(0, 0, r.reg, r.value);
    uint32_t pc[3] = {0x40, 0, 0};
    dev_reg_write(0, 0, reg_pc, pc);
    const cycle_ctx *c = cycle_ctx_of(dev_states[0]->reg_blocks[0]);
    for (int k = 0; k < cycles; k++) {
        dev_step_cycle(0);
        w.requests |= c->irq_pend_a & 0x16;
    }
    w.vector = c->arb_vector;
    w.level = c->arb_level;
    w.source = int32_t(c->arb_source);
    uint32_t v[3] = {};
    dev_reg_read(0, 0, reg_iprc, v);
    w.iprc = v[0];
    w.mode = dev_states[0]->sim->fast_mode;
    dev_delete_all();
    return w;
}

// trap raises the trap request and the arbitration takes vector 8 at the
// top level, clamped to 3, from the core; illegal raises the illegal
// instruction request, vector 4, and so does an undefined word (the
// merge clears "valid" and the decoder walks its invalid sequence).
// trapcc raises its request only when the condition of bits 0-3 holds on
// the flags the instruction before left: the test right before it
// decides, not the flags at its own decode.  The sixteenth push fills the
// system stack: the stack error, which the instruction-level step enters
// itself (the model restarts at vector 2), so no request is pending.
TEST(ExcFamily, RequestsAndTheVectorTheArbitrationTakes) {
    struct row {
        const char *what;
        std::vector<std::string> lines;
        uint32_t requests; // irq_pend_a bits
        uint32_t vector;
    };
    const std::vector<row> rows = {
        {"trap", {"nop", "trap", "nop", "nop"}, 0x10, 8},
        {"illegal", {"nop", "illegal", "nop", "nop"}, 0x4, 4},
        {"an undefined word", {"nop", "$000123", "nop", "nop"}, 0x4, 4},
        {"trapeq after a zero test", {"tst a", "trapeq", "nop", "nop"}, 0x10, 8},
        {"trapne after a zero test", {"tst a", "trapne", "nop", "nop"}, 0, 0},
        {"trapne after a nonzero test", {"tst b", "trapne", "nop", "nop"}, 0x10, 8},
        {"trapeq after a nonzero test", {"tst b", "trapeq", "nop", "nop"}, 0, 0},
        {"sixteen pushes", std::vector<std::string>(16, "movec x1,ssh"), 0, 0},
        {"fifteen pushes", std::vector<std::string>(15, "movec x1,ssh"), 0, 0},
        {"no exception", {"nop", "inc a", "nop", "nop"}, 0, 0},
    };
    const std::vector<diff_reg> regs = {diff_reg{reg_a, {0, 0, 0}}, diff_reg{reg_b, {0, 0x000100, 0}}};
    for (const char *type : diff_types) {
        for (const row &r : rows) {
            const exc_watch w = run_mode0(type, r.lines, regs, 40);
            const std::string where = std::string(type) + ", " + r.what;
            EXPECT_EQ(w.requests, r.requests) << where;
            if (std::string(type) == "dogwood") continue; // the bare core's lines, not vectors
            EXPECT_EQ(w.vector, r.vector) << where;
            if (r.vector) {
                EXPECT_EQ(w.level, 3u) << where;
                EXPECT_EQ(w.source, 0) << where;
            }
        }
    }
}

// -- timing --

// trapcc not taken takes 9 cycles and reset 7 in the cycle model (without
// hazards: no stall report); the harness's timing rules hold on every
// device type.  (A taken trap's entry and illegal's, which always enters
// its vector, are timed with their vectors below.)
TEST(ExcFamily, TimingRows) {
    const std::vector<std::vector<std::string>> programs = {
        {"inc b", "trapcs", "inc a"},
        {"reset", "inc a", "nop"},
    };
    for (const char *type : diff_types) {
        for (const auto &lines : programs) {
            diff_program p;
            p.lines = lines;
            const diff_result r = diff_run(type, p);
            // The cycle model completed every instruction and the nops after them.
            EXPECT_EQ(r.timing.done_cycles.size(), lines.size() + diff_drain_nops) << type << " " << r.text();
            const std::vector<std::string> broken = diff_check_timing(r.timing);
            std::string text;
            for (const std::string &b : broken)
                text += b + "\n";
            EXPECT_TRUE(broken.empty()) << type << ", " << lines[0] << " ...:\n" << text;
            EXPECT_TRUE(r.timing.report_words.empty()) << type;
        }
    }
}

// The reset instruction resets the register groups (the core's interrupt
// priorities among them) in mode 0 and in fast mode, which stays in its
// simulation mode; a program without it leaves them.
TEST(ExcFamily, ResetInstructionResetsTheRegisterGroups) {
    const std::vector<diff_reg> regs = {diff_reg{reg_iprc, {0x3f, 0, 0}}};
    for (const char *type : {"dogwood-a", "dogwood-p", "dogwood-g"}) {
        for (uint32_t fast : {0u, 1u, 2u}) {
            const std::string where = std::string(type) + ", mode " + std::to_string(fast);
            const exc_watch reset = run_mode0(type, {"nop", "reset", "nop", "nop"}, regs, 30, fast);
            EXPECT_EQ(reset.iprc, 0u) << where;
            EXPECT_EQ(reset.mode, fast) << where;
            EXPECT_EQ(run_mode0(type, {"nop", "inc a", "nop", "nop"}, regs, 30, fast).iprc, 0x3fu) << where;
        }
    }
}

// The reset instruction resets the peripherals and leaves the core's
// registers, the flow and the data as fast mode does: compared in full.
TEST(ExcFamily, ResetInstructionInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "reset between two increments", .lines = {"inc a", "reset", "inc b"}},
        {.what = "reset after a store and a push",
         .lines = {"move a1,x:(r0)+", "movec x1,ssh", "reset", "movec ssh,r3", "move x:-(r0),b"}},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// The cycles from a taken trap's completion to the completion of the
// vector's first word: trap's 9 and the 2 of the refill behind its jump
// to the vector.
constexpr int trap_entry_cycles = 9 + 2;

// illegal stops the run at its boundary with the illegal-opcode message
// in both modes, and enters the illegal-instruction vector (vba + 4) at
// the top level as trap enters its own: the vector's two words run right
// behind it, then the instruction after it.  The entry takes illegal's 5
// cycles and the 2 of the refill.  Before mode 0 entered the vector, its
// sequencer waited for that fetch for good; before fast mode did, it ran
// straight on.
TEST(ExcFamily, IllegalRunsTheTwoWordsAtItsVector) {
    struct row {
        const char *what;
        std::vector<std::string> lines;
        uint32_t vba;
        int entries;
    };
    const std::vector<row> rows = {
        {"illegal", {"inc a", "illegal", "inc b"}, 0, 1},
        {"vba at $100", {"inc a", "illegal", "inc b"}, 0x100, 1},
        {"two in a row", {"inc a", "illegal", "illegal", "inc b"}, 0, 2},
        {"right after a trap's vector", {"inc a", "trap", "illegal", "inc b"}, 0, 2},
    };
    for (const char *type : {"dogwood-a", "dogwood-p", "dogwood-g", "dogwood"}) {
        for (const row &r : rows) {
            const std::string where = std::string(type) + ", " + r.what;
            diff_program p;
            p.lines = r.lines;
            p.code = {{r.vba + 0x04, {"inc b", "asl a"}}, {r.vba + 0x08, {"inc b", "asl a"}}};
            p.path = int(r.lines.size()) + 2 * r.entries + diff_drain_nops;
            p.regs = {diff_reg{reg_a, {0, 0, 0}}, diff_reg{reg_b, {0, 0, 0}}, diff_reg{reg_vba, {r.vba, 0, 0}}};
            const diff_result d = diff_run(type, p);
            EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
            EXPECT_EQ(d.instructions, p.path) << where;
            const diff_timing &t = d.timing;
            ASSERT_GE(t.done_cycles.size(), 4u) << where;
            // The last vector entered is illegal's; the word before it is illegal.
            size_t k = 0;
            for (size_t i = 1; i < t.retired.size(); i++)
                if (t.retired[i] == r.vba + 0x04) k = i;
            ASSERT_GT(k, 0u) << where;
            EXPECT_EQ(t.retired[k - 1], 0x40u + uint32_t(r.lines.size()) - 2) << where;
            EXPECT_EQ(t.done_cycles[k] - t.done_cycles[k - 1], 5 + 2) << where;
            EXPECT_EQ(t.retired[k + 2], 0x40u + uint32_t(r.lines.size()) - 1) << where; // then inc b
            EXPECT_TRUE(t.report_words.empty()) << where;
        }
    }
}

// The stack error enters its vector (vba + 2) in both modes right behind
// the instruction that set it in: the sixteenth push (by movec, jsr or
// do) and a pop from the empty stack (movec, enddo) without the
// extension, its underflow (a pop from the empty stack) and its overflow
// (a push at sz) with it.  A repeat is not interrupted: behind the 4th of
// 8 repeated pushes the vector waits for the last run.  The error sets in
// once: the pushes and pops after it, which keep it, raise nothing more.
// Each model enters the vector by itself (the cycle model restarts at it
// as the instruction completes, the words fetched behind dropped); the
// runs compare in full, the vector's two words included, then the
// instruction the vector returns to.  Before, mode 0 took the request a
// few instructions later, behind whatever its fetch had run ahead to.
// A stack-error case: the lines, eight words of `inc a` behind them, the
// vector's two words at vba+2 (`inc b`, `asl b`) and the case's own code.
diff_program stack_error_program(const std::vector<std::string> &lines, uint32_t vba,
                                 const std::vector<std::pair<uint32_t, std::vector<std::string>>> &code) {
    diff_program p;
    p.lines = lines;
    for (int k = 0; k < 8; k++)
        p.lines.push_back("inc a");
    p.code = {{vba + 0x02, {"inc b", "asl b"}}};
    p.code.insert(p.code.end(), code.begin(), code.end());
    return p;
}

TEST(ExcFamily, StackErrorRunsTheTwoWordsAtItsVector) {
    struct row {
        const char *what;
        std::vector<std::string> lines; // then eight increments
        int error_at;                   // the boundary the vector comes behind
        std::vector<diff_reg> regs;
        uint32_t vba = 0;
        int more = 0;      // boundaries beyond the lines (runs of a repeat, a routine's words)
        uint32_t back = 0; // where the vector returns (0: the word after error_at's)
        std::vector<std::pair<uint32_t, std::vector<std::string>>> code = {};
    };
    const std::vector<std::string> sixteen(16, "movec x1,ssh");
    std::vector<std::string> eighteen = sixteen;
    eighteen.insert(eighteen.end(), {"movec y1,ssh", "movec ssh,x0"});
    const std::vector<diff_reg> extension = {diff_reg{reg_omr, {0x1000, 0, 0}}, diff_reg{reg_sz, {0x3, 0, 0}},
                                             diff_reg{reg_ep, {0x80, 0, 0}}};
    const auto sp = [](uint32_t v) { return std::vector<diff_reg>{diff_reg{reg_sp, {v, 0, 0}}}; };
    const std::vector<row> rows = {
        {"sixteen pushes", sixteen, 15, {}},
        {"sixteen pushes, vba at $100", sixteen, 15, {}, 0x100},
        {"a push and a pop after the sixteenth", eighteen, 15, {}},
        {"a pop from the empty stack", {"inc a", "movec ssh,x0"}, 1, {}},
        {"the extension's underflow", {"inc a", "movec ssh,x0"}, 1, extension},
        {"the extension's overflow", {"movec x1,ssh", "movec y1,ssh", "movec x1,ssh", "movec y1,ssh"}, 3,
         extension},
        // (the vector comes before the routine's first word)
        {"jsr past the top", {"jsr $60", "inc a"}, 0, sp(0xf), 0, 2, 0x60, {{0x60, {"asl a", "rts"}}}},
        // (before the loop's first pass; both passes run after it)
        {"do past the top", {"do #2,$44", "inc a", "asl a"}, 0, sp(0xf), 0, 2, 0x42},
        {"the 4th of 8 repeated pushes", {"rep #8", "movec x1,ssh"}, 8, sp(0xc), 0, 7},
        {"enddo on the empty stack", {"nop", "enddo"}, 1, {}},
    };
    for (const char *type : {"dogwood", "dogwood-a", "dogwood-c", "dogwood-q", "dogwood-p", "dogwood-g"}) {
        for (const row &r : rows) {
            const std::string where = std::string(type) + ", " + r.what;
            diff_program p = stack_error_program(r.lines, r.vba, r.code);
            p.regs = {diff_reg{reg_a, {0, 0, 0}}, diff_reg{reg_b, {0, 0, 0}}, diff_reg{reg_vba, {r.vba, 0, 0}}};
            p.regs.insert(p.regs.end(), r.regs.begin(), r.regs.end());
            const int path = int(p.lines.size()) + r.more + diff_drain_nops;
            if (r.more) p.path = path;
            const diff_result d = diff_run(type, p);
            EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
            EXPECT_EQ(d.instructions, path) << where;
            ASSERT_EQ(d.stack_error_entries.size(), 1u) << where;
            const int at = d.stack_error_entries[0];
            EXPECT_EQ(at, r.error_at) << where;
            const diff_timing &t = d.timing;
            ASSERT_GT(t.retired.size(), size_t(at) + 3) << where;
            EXPECT_EQ(t.retired[size_t(at) + 1], r.vba + 0x02) << where;
            EXPECT_EQ(t.retired[size_t(at) + 2], r.vba + 0x03) << where;
            EXPECT_EQ(t.retired[size_t(at) + 3], r.back ? r.back : t.retired[size_t(at)] + 1) << where;
            // The vector's first word completes four cycles after the
            // instruction it came behind (the restart's refill), and the
            // run keeps the timing rules.
            EXPECT_EQ(t.done_cycles[size_t(at) + 1] - t.done_cycles[size_t(at)], 4) << where;
            std::string broken;
            for (const std::string &b : diff_check_timing(t))
                broken += b + "\n";
            EXPECT_TRUE(broken.empty()) << where << ":\n" << broken;
        }
    }
}

// The pushes that reach the top in other shapes, compared in full in both
// models: a repeat of pushes at every count from the top and from three
// below it (the vector waits for the last run, or never comes), two nested
// do loops whose pushes reach the top in the outer or the inner do (the
// vector returns to that loop's first pass; the inner loop is entered again
// with the error standing, which raises nothing more), and the call at
// trap's vector, the interrupt's own push, past the top (the vector comes
// behind the call and returns to its target).  The pc each model shows
// after every boundary is compared too.
TEST(ExcFamily, StackErrorBehindRepeatsNestedLoopsAndALongInterruptsCall) {
    struct row {
        std::string what;
        std::vector<std::string> lines; // then eight increments
        uint32_t sp;
        int error_at;   // the boundary the vector comes behind, -1: no error
        int more;       // boundaries beyond the lines
        uint32_t back;  // where the vector returns
        std::vector<std::pair<uint32_t, std::vector<std::string>>> code = {};
    };
    std::vector<row> rows;
    for (const uint32_t sp : {0xcu, 0xfu}) {
        for (int n = 1; n <= 8; n++) {
            const bool error = int(sp) + n > 15;
            rows.push_back({"rep #" + std::to_string(n) + " of pushes, sp $" + (sp == 0xc ? "c" : "f"),
                            {"rep #" + std::to_string(n), "movec x1,ssh"}, sp, error ? n : -1, n - 1, 0x42});
        }
    }
    // $40 do (two words), $42 do (two words), $44 inc a, $45 asl a (the
    // inner loop's end), $46 inc b (the outer loop's end): 13 boundaries.
    const std::vector<std::string> nested = {"do #2,$46", "do #2,$45", "inc a", "asl a", "inc b"};
    rows.push_back({"nested do loops, sp $b", nested, 0xb, -1, 8, 0});
    // (each do pushes two entries)
    for (const uint32_t sp : {0xcu, 0xdu})
        rows.push_back({"nested do loops, the inner do past the top, sp $" + std::string(1, char('a' + sp - 10)),
                        nested, sp, 1, 8, 0x44});
    for (const uint32_t sp : {0xeu, 0xfu})
        rows.push_back({"nested do loops, the outer do past the top, sp $" + std::string(1, char('a' + sp - 10)),
                        nested, sp, 0, 8, 0x42});
    const std::vector<std::pair<uint32_t, std::vector<std::string>>> long_vector = {{0x08, {"jsr $60"}},
                                                                                    {0x60, {"asl a", "rti"}}};
    rows.push_back({"trap's call at its vector, sp $e", {"inc a", "trap", "inc b"}, 0xe, -1, 3, 0, long_vector});
    rows.push_back({"trap's call at its vector past the top", {"inc a", "trap", "inc b"}, 0xf, 2, 3, 0x60,
                    long_vector});
    for (const char *type : {"dogwood", "dogwood-a", "dogwood-c", "dogwood-q"}) {
        for (const row &r : rows) {
            const std::string where = std::string(type) + ", " + r.what;
            diff_program p = stack_error_program(r.lines, 0, r.code);
            p.regs = {diff_reg{reg_a, {0, 0, 0}}, diff_reg{reg_b, {0, 0, 0}}, diff_reg{reg_x1, {0x123, 0, 0}},
                      diff_reg{reg_sp, {r.sp, 0, 0}}};
            p.path = int(p.lines.size()) + r.more + diff_drain_nops;
            p.shown_pc = true;
            const diff_result d = diff_run(type, p);
            EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
            EXPECT_EQ(d.instructions, p.path) << where;
            if (r.error_at < 0) {
                EXPECT_TRUE(d.stack_error_entries.empty()) << where;
                continue;
            }
            ASSERT_EQ(d.stack_error_entries.size(), 1u) << where;
            const int at = d.stack_error_entries[0];
            EXPECT_EQ(at, r.error_at) << where;
            const diff_timing &t = d.timing;
            ASSERT_GT(t.retired.size(), size_t(at) + 3) << where;
            EXPECT_EQ(t.retired[size_t(at) + 1], 0x02u) << where;
            EXPECT_EQ(t.retired[size_t(at) + 2], 0x03u) << where;
            EXPECT_EQ(t.retired[size_t(at) + 3], r.back) << where;
            EXPECT_EQ(t.done_cycles[size_t(at) + 1] - t.done_cycles[size_t(at)], 4) << where;
            // (trap's own entry cycles lie outside the timing rules)
            if (!r.code.empty()) continue;
            std::string broken;
            for (const std::string &b : diff_check_timing(t))
                broken += b + "\n";
            EXPECT_TRUE(broken.empty()) << where << ":\n" << broken;
        }
    }
}

// A pop right behind a move into sp that clears it: the pop from the
// empty stack sets the stack error in once more, and vector 2 is entered
// again.  The move lands in the cycle the pop is made (no first half sees
// the error bit clear between them), and the pop steps the moved sp.  With
// one instruction between the two, the bit is seen clear.
TEST(ExcFamily, PopRightBehindAMoveClearingSpRaisesTheErrorAgain) {
    for (const bool gap : {true, false}) {
        diff_program p;
        p.lines = {"movec ssh,x0"};
        for (int k = 0; k < 7; k++)
            p.lines.push_back("inc a");
        p.lines.push_back("movec #0,sp");
        if (gap) p.lines.push_back("nop");
        p.lines.push_back("movec ssh,y0");
        for (int k = 0; k < 8; k++)
            p.lines.push_back("inc a");
        p.code = {{0x02, {"inc b", "asl b"}}};
        const diff_result d = diff_run("dogwood-a", p);
        EXPECT_TRUE(d.ok()) << d.text();
        EXPECT_EQ(d.stack_error_entries.size(), 2u) << (gap ? "with a nop between" : "right behind");
    }
}

// trap enters the vector in mode 0 as fast mode does: the two words at
// vba + 8 run right after it (a fast interrupt), then the instruction
// after the trap; compared in full, with the entry's cycles.  The bare
// core too: its arbitration takes the core's own exceptions before the
// request lines of its pins (whose vector comes from outside).
TEST(ExcFamily, TrapRunsTheTwoWordsAtItsVector) {
    struct row {
        const char *what;
        std::vector<std::string> lines, vector;
        int path;
        uint32_t vba = 0;
    };
    const std::vector<row> rows = {
        {"a two-word instruction at the vector", {"inc a", "trap", "inc b"}, {"move #>$123456,x0"},
         3 + 1 + diff_drain_nops},
        {"vba at $100", {"inc a", "trap", "inc b"}, {"inc b", "asl a"}, 3 + 2 + diff_drain_nops, 0x100},
        // The second trap's request comes while the sequence of the first
        // runs out: its "trap" steps clear the sequencer, and it is taken.
        {"two traps in a row", {"inc a", "trap", "trap", "inc b"}, {"inc b", "asl a"},
         4 + 2 * 2 + diff_drain_nops},
        {"a trap right after the vector's return", {"inc a", "trap", "inc a", "trap", "inc b"},
         {"inc b", "asl a"}, 5 + 2 * 2 + diff_drain_nops},
        {"trap", {"inc a", "trap", "inc b"}, {"inc b", "inc a"}, 3 + 2 + diff_drain_nops},
        {"trapeq taken", {"tst a", "trapeq", "inc b"}, {"inc b", "asl a"}, 3 + 2 + diff_drain_nops},
        {"trapne not taken", {"tst a", "trapne", "inc b"}, {"inc b", "asl a"}, 3 + diff_drain_nops},
    };
    for (const char *type : {"dogwood-a", "dogwood-p", "dogwood-g", "dogwood"}) {
        for (const row &r : rows) {
            diff_program p;
            p.lines = r.lines;
            p.code = {{r.vba + 0x08, r.vector}};
            p.path = r.path;
            p.regs = {diff_reg{reg_a, {0, 0, 0}}, diff_reg{reg_vba, {r.vba, 0, 0}}};
            const diff_result d = diff_run(type, p);
            EXPECT_TRUE(d.ok()) << type << ", " << r.what << ":\n" << d.text();
            EXPECT_EQ(d.instructions, r.path) << type << ", " << r.what;
            const diff_timing &t = d.timing;
            ASSERT_GE(t.done_cycles.size(), 3u);
            const bool taken = r.path > 3 + diff_drain_nops;
            EXPECT_EQ(t.retired[2], taken ? r.vba + 0x08 : 0x42u) << type << ", " << r.what;
            if (taken) {
                EXPECT_EQ(t.done_cycles[2] - t.done_cycles[1], trap_entry_cycles) << type << ", " << r.what;
            }
            EXPECT_TRUE(t.report_words.empty()) << type << ", " << r.what;
        }
    }
}

} // namespace

namespace {

// -- interrupts from the pins and device lines --

// iprc: irqa edge-triggered at level 1, irqb edge-triggered at level 2.
constexpr uint32_t iprc_a1_b2 = 0x5 | 0x30;
constexpr uint32_t pend_irqa = 0x100, pend_irqb = 0x200;

struct pin_case {
    const char *what;
    std::vector<std::string> lines;
    std::vector<diff_irq> irqs;
    int extra = 2;      // the instructions the handlers add to the path
    uint32_t sr = 0;    // mask 0 unless the case says otherwise
    std::vector<std::pair<uint32_t, std::vector<std::string>>> code = {
        {0x10, {"inc b", "asl a"}},       // irqa
        {0x12, {"move #>$11,x1", "nop"}}, // irqb: a two-word instruction first
    };
};

diff_result run_pin_case(const char *type, const pin_case &c) {
    diff_program p;
    p.lines = c.lines;
    p.code = c.code;
    p.path = int(c.lines.size()) + c.extra + diff_drain_nops;
    p.regs = {diff_reg{reg_a, {0, 0, 0}}, diff_reg{reg_b, {0, 0, 0}},
              diff_reg{reg_r0, {0x20, 0, 0}}, diff_reg{reg_iprc, {iprc_a1_b2, 0, 0}},
              diff_reg{reg_sr, {c.sr, 0, 0}}};
    p.irqs = c.irqs;
    return diff_run(type, p);
}

const std::vector<std::string> ten_incs(10, "inc a");

// Ten increments with a fast handler (inc b, asl a) at `vector`, a, b and
// sr cleared: the program a single request is entered in.
diff_program ten_incs_to_fast_handler(uint32_t vector) {
    diff_program p;
    p.lines = ten_incs;
    p.code = {{vector, {"inc b", "asl a"}}};
    p.path = int(ten_incs.size()) + 2 + diff_drain_nops;
    p.regs = {diff_reg{reg_a, {0, 0, 0}}, diff_reg{reg_b, {0, 0, 0}}, diff_reg{reg_sr, {0, 0, 0}}};
    return p;
}

// A run with one request agrees in full and enters the request's vector.
void expect_one_entry(const diff_result &d, const std::string &where) {
    EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
    ASSERT_EQ(d.irq_entries.size(), 1u);
    EXPECT_GE(d.irq_entries[0], 0) << where;
}

// The cycles from the completion of the instruction an interrupt came
// behind to the completion of the vector's first word.
constexpr int pin_entry_cycles = 3;

// A fast interrupt: the request of a pin comes at a cycle of the cycle
// model's run; the cycle model ends the instruction it is at, flushes the
// words behind it, runs the two words at the vector and goes back to the
// next instruction; fast mode, given the request at that instruction,
// does the same; compared in full.  The request at each cycle of a stretch
// lands at every instruction of it, plain, two-word, stalled and repeated.
TEST(ExcFamily, PinInterruptsRunTheTwoWordsAtTheVector) {
    std::vector<pin_case> cases;
    for (int cycle = 3; cycle < 9; cycle++) {
        cases.push_back({"irqa in a row of increments", ten_incs, {diff_irq{pend_irqa, cycle, 0x10}}});
        cases.push_back({"irqb among two-word moves",
                         {"inc a", "move #>$123456,x0", "inc a", "move #>$654321,y0", "move #>$5,y1",
                          "inc a", "inc a", "inc a"},
                         {diff_irq{pend_irqb, cycle, 0x12}}});
        cases.push_back({"irqa among stalls",
                         {"move #$30,r0", "move x:(r0)+,a", "move a,x:(r0)+", "move x:(r0),b",
                          "add a,b", "move b,x:(r0)", "inc a", "inc a"},
                         {diff_irq{pend_irqa, cycle, 0x10}}});
    }
    std::set<int> latencies;
    irq_spans spans;
    for (const char *type : {"dogwood-a", "dogwood-p", "dogwood-g"}) {
        for (const pin_case &c : cases) {
            const diff_result d = run_pin_case(type, c);
            spans[c.what].add(d);
            const std::string where = std::string(type) + ", " + c.what + ", cycle " +
                                      std::to_string(c.irqs[0].cycle);
            EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
            ASSERT_EQ(d.irq_entries.size(), 1u);
            const int at = d.irq_entries[0];
            ASSERT_GE(at, 0) << where;
            // The entry: the vector's first word completes three cycles
            // after the instruction it came behind (the refill of the two
            // flushed words), or one more behind a stall.
            const diff_timing &t = d.timing;
            const bool stalls = std::string(c.what).find("stall") != std::string::npos;
            const int entry = t.done_cycles[size_t(at) + 1] - t.done_cycles[size_t(at)];
            if (stalls) {
                EXPECT_TRUE(entry == pin_entry_cycles || entry == pin_entry_cycles + 1) << where;
            } else {
                EXPECT_EQ(entry, pin_entry_cycles) << where;
                EXPECT_TRUE(t.report_words.empty()) << where;
            }
            latencies.insert(t.done_cycles[size_t(at) + 1] - t.start_cycle - c.irqs[0].cycle);
        }
    }
    // From the request to the vector's first word: the arbitration, the
    // take, the wait for an instruction's last step and the entry: 7 to 11
    // cycles over these programs.
    EXPECT_EQ(*latencies.begin(), 7) << "fewest cycles from request to handler";
    EXPECT_EQ(*latencies.rbegin(), 11) << "most cycles from request to handler";
    expect_irq_timings(spans);
}

// A device line of dogwood-g (pin group 22 line 3, vector $20, its level
// from iprp) enters its vector as irqa does.
TEST(ExcFamily, DeviceLineInterruptOnDogwoodG) {
    irq_spans spans;
    for (int cycle = 3; cycle < 9; cycle++) {
        pin_case c{"line 3", ten_incs, {diff_irq{0x1000, cycle, 0x20}}};
        c.code = {{0x20, {"inc b", "asl a"}}};
        diff_program p;
        p.lines = c.lines;
        p.code = c.code;
        p.path = int(c.lines.size()) + 2 + diff_drain_nops;
        p.regs = {diff_reg{reg_a, {0, 0, 0}}, diff_reg{reg_b, {0, 0, 0}},
                  diff_reg{reg_iprp, {0x40, 0, 0}}, diff_reg{reg_sr, {0, 0, 0}}};
        p.irqs = c.irqs;
        const diff_result d = diff_run("dogwood-g", p);
        expect_one_entry(d, std::to_string(cycle));
        spans["a device line of dogwood-g"].add(d);
    }
    expect_irq_timings(spans);
}

// The further sources of dogwood-q (the pending bits 12-15 that its core
// pins 26-29 set when they fall, level 1) and the device lines of
// dogwood-j (latched edges of word B, levels from iprp) enter their
// vectors as irqa does, and the acknowledge clears them: each is entered
// once.
TEST(ExcFamily, FurtherSourcesOfDogwoodQAndJ) {
    struct row {
        const char *type;
        uint32_t pend_a, pend_b, vector;
    };
    const row rows[] = {
        {"dogwood-q", 0x1000, 0, 0x24}, {"dogwood-q", 0x2000, 0, 0x64}, {"dogwood-q", 0x4000, 0, 0x62},
        {"dogwood-q", 0x8000, 0, 0x60}, {"dogwood-j", 0, 0x1, 0x60},     {"dogwood-j", 0, 0x10, 0x68},
        {"dogwood-j", 0, 0x20, 0x70},   {"dogwood-j", 0, 0x400000, 0x92},
    };
    irq_spans spans;
    for (const row &r : rows) {
        for (int cycle = 3; cycle < 9; cycle += 2) {
            diff_program p = ten_incs_to_fast_handler(r.vector);
            p.regs.push_back(diff_reg{reg_iprp, {0x41, 0, 0}});
            diff_irq q{r.pend_a, cycle, r.vector};
            q.pend_b = r.pend_b;
            p.irqs = {q};
            char where[80];
            snprintf(where, sizeof where, "%s, vector $%02x, cycle %d", r.type, unsigned(r.vector), cycle);
            const diff_result d = diff_run(r.type, p);
            expect_one_entry(d, where);
            spans["further sources of dogwood-q and dogwood-j"].add(d);
        }
    }
    expect_irq_timings(spans);
}

// A register group's request (the type's first requesting group,
// scripted by the harness at iprp bits 0-1): entered at its vector in
// both models and acknowledged to the group once per interrupt, fast
// and long; at level 0, or under an sr mask at its level, it is not
// taken and the group hears no acknowledge; against irqa at once, the
// higher level goes first and the other follows.
TEST(ExcFamily, RegisterGroupRequests) {
    using code_list = std::vector<std::pair<uint32_t, std::vector<std::string>>>;
    struct row {
        const char *what;
        uint32_t iprp, sr, iprc;
        bool is_long, with_irqa;
        int acks; // acknowledges the group gets in each model
    };
    const row rows[] = {
        {"fast, level 1", 0x1, 0, 0, false, false, 1},
        {"long, level 3", 0x3, 0, 0, true, false, 1},
        {"level 0", 0x0, 0, 0, false, false, 0},
        {"masked by sr", 0x1, 0x100, 0, false, false, 0},
        {"above irqa", 0x2, 0, 0x5, false, true, 1},
        {"below irqa", 0x1, 0, 0x6, false, true, 1},
    };
    // Long enough for the second of two requests: the interrupt sequence
    // runs out before the cycle model arbitrates again.
    const std::vector<std::string> incs(20, "inc a");
    irq_spans spans;
    for (const char *type : {"dogwood-a", "dogwood-g", "dogwood-q"}) {
        for (const row &r : rows) {
            for (int cycle = 3; cycle < 12; cycle += 2) {
                diff_program p;
                p.lines = incs;
                p.code = r.is_long ? code_list{{0x30, {"jsr $60", "nop"}}, {0x60, {"inc b", "asl b", "rti"}}}
                                   : code_list{{0x30, {"inc b", "asl a"}}};
                p.code.push_back({0x10, {"asl b", "inc a"}});
                p.path = int(incs.size()) + (r.acks ? (r.is_long ? 4 : 2) : 0) + (r.with_irqa ? 2 : 0) +
                         diff_drain_nops;
                p.regs = {diff_reg{reg_a, {0, 0, 0}}, diff_reg{reg_b, {0, 0, 0}},
                          diff_reg{reg_iprc, {r.iprc, 0, 0}}, diff_reg{reg_iprp, {r.iprp, 0, 0}},
                          diff_reg{reg_sr, {r.sr, 0, 0}}};
                diff_irq q{0, cycle, 0x30};
                q.group_vector = 0x30;
                p.irqs = {q};
                if (r.with_irqa) p.irqs.push_back(diff_irq{pend_irqa, cycle, 0x10});
                const diff_result d = diff_run(type, p);
                const std::string where = std::string(type) + ", " + r.what + ", cycle " + std::to_string(cycle);
                EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
                ASSERT_EQ(d.irq_entries.size(), p.irqs.size()) << where;
                EXPECT_EQ(d.irq_entries[0] >= 0, r.acks == 1) << where;
                if (r.with_irqa) {
                    EXPECT_GE(d.irq_entries[1], 0) << where;
                    EXPECT_EQ(d.irq_entries[0] < d.irq_entries[1], r.iprp > (r.iprc & 3)) << where;
                }
                EXPECT_EQ(d.group_acks_model, r.acks) << where;
                EXPECT_EQ(d.group_acks_fast, r.acks) << where;
                if (!r.with_irqa) spans[r.is_long ? "a register group, long" : "a register group, fast"].add(d);
            }
        }
    }
    expect_irq_timings(spans);
}

// The bare core's request lines: a line held at level 1 with the vector
// on vab (as an interrupt controller drives them, until the vector's
// first word has run) enters that vector in both models, at the line's
// iprp level (lines 8-11, which iprp has no field for, at level 1); fast
// and long handlers, lines 0, 5 and 11; at level 0 the line is not taken.
TEST(ExcFamily, BareCoreRequestLines) {
    using code_list = std::vector<std::pair<uint32_t, std::vector<std::string>>>;
    struct row {
        const char *what;
        int line;
        uint32_t level, vector;
        bool is_long;
    };
    const row rows[] = {
        {"line 0, fast", 0, 1, 0x20, false},
        {"line 5, long", 5, 3, 0x2c, true},
        {"line 11, fast", 11, 1, 0x3e, false},
        {"line 5 at level 0", 5, 0, 0x2c, false},
    };
    const std::vector<std::string> incs(14, "inc a");
    irq_spans spans;
    for (const row &r : rows) {
        for (int cycle = 3; cycle < 12; cycle += 2) {
            diff_program p;
            p.lines = incs;
            p.code = r.is_long ? code_list{{r.vector, {"jsr $60", "nop"}}, {0x60, {"inc b", "asl b", "rti"}}}
                               : code_list{{r.vector, {"inc b", "asl a"}}};
            p.path = int(incs.size()) + (r.level ? (r.is_long ? 4 : 2) : 0) + diff_drain_nops;
            p.regs = {diff_reg{reg_a, {0, 0, 0}}, diff_reg{reg_b, {0, 0, 0}},
                      diff_reg{reg_iprp, {(r.level << (2 * r.line)) & 0xffff, 0, 0}},
                      diff_reg{reg_sr, {0, 0, 0}}};
            diff_irq q{0, cycle, r.vector};
            q.bare_lines = 1u << r.line;
            p.irqs = {q};
            const diff_result d = diff_run("dogwood", p);
            const std::string where = std::string(r.what) + ", cycle " + std::to_string(cycle);
            EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
            ASSERT_EQ(d.irq_entries.size(), 1u) << where;
            EXPECT_EQ(d.irq_entries[0] >= 0, r.level != 0) << where;
            spans[r.is_long ? "a bare core line, long" : "a bare core line, fast"].add(d);
        }
    }
    expect_irq_timings(spans);
}

// The coprocessor lines 0-2 of the types with a pin-level bus, driven
// through whole runs: in the cycle model the line's bit of the request
// word goes low with the vector number on the vector word, and the
// arbitration answers on the acknowledge words; in fast mode the device
// line rises.  Each line enters its type's vector in both models, at its
// level (the request word's iprp field in the cycle model, the device
// line's in fast mode, set alike here), fast and long handlers; at level
// 0 the line is not taken.
TEST(ExcFamily, PinBusLinesInWholeRuns) {
    using code_list = std::vector<std::pair<uint32_t, std::vector<std::string>>>;
    struct row {
        const char *type;
        uint32_t line, vector;
        uint32_t iprp; // the line's field of the request word and of the device line
    };
    const row rows[] = {
        {"dogwood-q", 0, 0x70, 0x001 | 0x100}, {"dogwood-q", 1, 0x72, 0x004 | 0x100},
        {"dogwood-q", 2, 0x28, 0x010 | 0x400}, {"dogwood-g", 0, 0x1c, 0x001 | 0x1000},
        {"dogwood-g", 1, 0x1e, 0x004 | 0x1000}, {"dogwood-g", 2, 0x4e, 0x010 | 0x4000},
    };
    const std::vector<std::string> incs(14, "inc a");
    irq_spans spans;
    for (const row &r : rows) {
        for (int is_long = 0; is_long < 2; is_long++) {
            for (int level = 0; level < 2; level++) {
                for (int cycle = 3; cycle < 12; cycle += 4) {
                    diff_program p;
                    p.lines = incs;
                    p.origin = 0x80; // above the vectors (0x4e is in a program at 0x40)
                    p.code = is_long ? code_list{{r.vector, {"jsr $60", "nop"}}, {0x60, {"inc b", "asl b", "rti"}}}
                                     : code_list{{r.vector, {"inc b", "asl a"}}};
                    p.path = int(incs.size()) + (level ? (is_long ? 4 : 2) : 0) + diff_drain_nops;
                    p.regs = {diff_reg{reg_a, {0, 0, 0}}, diff_reg{reg_b, {0, 0, 0}},
                              diff_reg{reg_iprp, {level ? r.iprp : 0, 0, 0}}, diff_reg{reg_sr, {0, 0, 0}}};
                    diff_irq q{0, cycle, r.vector};
                    q.bus_line = r.line + 1;
                    p.irqs = {q};
                    const diff_result d = diff_run(r.type, p);
                    const std::string where = std::string(r.type) + ", line " + std::to_string(r.line) +
                                              (is_long ? ", long" : ", fast") + ", level " + std::to_string(level) +
                                              ", cycle " + std::to_string(cycle);
                    EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
                    ASSERT_EQ(d.irq_entries.size(), 1u) << where;
                    EXPECT_EQ(d.irq_entries[0] >= 0, level != 0) << where;
                    // The cycle model's acknowledge words name the line taken.
                    EXPECT_EQ(d.bus_ack_model, level ? 1u << r.line : 0u) << where;
                    EXPECT_EQ(d.bus_nmi_ack_model, 0u) << where;
                    EXPECT_EQ(d.bus_lines_model & 0xfff, level ? 0xfffu : 0xfffu & ~(1u << r.line)) << where;
                    spans[is_long ? "a pin-level bus line, long" : "a pin-level bus line, fast"].add(d);
                }
            }
        }
    }
    expect_irq_timings(spans);
}

// Two coprocessor lines at once, of different levels.
TEST(ExcFamily, TwoPinBusLinesAtOnce) {
    using code_list = std::vector<std::pair<uint32_t, std::vector<std::string>>>;
    const std::vector<std::string> incs(24, "inc a");
    for (int cycle = 3; cycle < 12; cycle += 4) {
        diff_program p;
        p.lines = incs;
        p.origin = 0x80;
        p.code = code_list{{0x70, {"inc b", "asl a"}}, {0x28, {"asl b", "inc a"}}};
        p.path = int(incs.size()) + 4 + diff_drain_nops;
        // line 0 at level 1, line 2 at level 2 (request word and device line)
        p.regs = {diff_reg{reg_a, {0, 0, 0}}, diff_reg{reg_b, {0, 0, 0}},
                  diff_reg{reg_iprp, {0x001 | 0x020 | 0x100 | 0x800, 0, 0}}, diff_reg{reg_sr, {0, 0, 0}}};
        diff_irq low{0, cycle, 0x70}, high{0, cycle, 0x28};
        low.bus_line = 1;
        high.bus_line = 3;
        p.irqs = {low, high};
        const diff_result d = diff_run("dogwood-q", p);
        const std::string where = "cycle " + std::to_string(cycle);
        EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
        ASSERT_EQ(d.irq_entries.size(), 2u) << where;
        EXPECT_GE(d.irq_entries[0], 0) << where;
        EXPECT_GE(d.irq_entries[1], 0) << where;
        EXPECT_LT(d.irq_entries[1], d.irq_entries[0]) << where << ": the higher level first";
    }
}

// The pin-level bus's non-maskable request (word 19 low) through whole
// runs: the cycle model enters the vector the requester drives on word 22
// at level 3, whatever the sr mask (fast mode, which has no such line,
// gets a register group's request of top priority in its place), and
// answers on the non-maskable acknowledge (word 24) with no line named in
// word 23; fast and long handlers.  Beside line 0 at level 2 it goes
// first, and the line follows once the handler is done.  The core's own
// nmi pin low (pending bit 0x20) enters nothing in either model.
TEST(ExcFamily, PinBusNonMaskableRequestInWholeRuns) {
    using code_list = std::vector<std::pair<uint32_t, std::vector<std::string>>>;
    struct row {
        const char *type;
        uint32_t vector, line0_vector;
    };
    const row rows[] = {{"dogwood-q", 0x30, 0x70}, {"dogwood-g", 0x50, 0x1c}};
    const std::vector<std::string> incs(20, "inc a");
    irq_spans spans;
    for (const row &r : rows) {
        for (int is_long = 0; is_long < 2; is_long++) {
            for (uint32_t mask : {0u, 3u}) {
                for (int with_line = 0; with_line < 2; with_line++) {
                    for (int cycle = 3; cycle < 12; cycle += 4) {
                        diff_program p;
                        p.lines = incs;
                        p.origin = 0x80;
                        p.code = is_long ? code_list{{r.vector, {"jsr $60", "nop"}},
                                                     {0x60, {"inc b", "asl b", "rti"}}}
                                         : code_list{{r.vector, {"inc b", "asl a"}}};
                        p.code.push_back({r.line0_vector, {"asl b", "inc a"}});
                        const bool line_taken = with_line && mask < 2;
                        p.path = int(incs.size()) + (is_long ? 4 : 2) + (line_taken ? 2 : 0) + diff_drain_nops;
                        // line 0 at level 2 (request word and device line)
                        const uint32_t iprp = r.type == std::string("dogwood-q") ? 0x002 | 0x200 : 0x002 | 0x2000;
                        p.regs = {diff_reg{reg_a, {0, 0, 0}}, diff_reg{reg_b, {0, 0, 0}},
                                  diff_reg{reg_iprp, {iprp, 0, 0}}, diff_reg{reg_sr, {mask << 8, 0, 0}}};
                        diff_irq nmi{0, cycle, r.vector};
                        nmi.bus_nmi = true;
                        p.irqs = {nmi};
                        if (with_line) {
                            diff_irq line{0, cycle, r.line0_vector};
                            line.bus_line = 1;
                            p.irqs.push_back(line);
                        }
                        const diff_result d = diff_run(r.type, p);
                        const std::string where = std::string(r.type) + (is_long ? ", long" : ", fast") +
                                                  ", mask " + std::to_string(mask) +
                                                  (with_line ? ", with line 0" : "") + ", cycle " +
                                                  std::to_string(cycle);
                        EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
                        ASSERT_EQ(d.irq_entries.size(), with_line ? 2u : 1u) << where;
                        EXPECT_GE(d.irq_entries[0], 0) << where;
                        EXPECT_EQ(d.group_acks_fast, 1) << where;
                        EXPECT_EQ(d.group_acks_model, 0) << where;
                        if (with_line) {
                            EXPECT_EQ(d.irq_entries[1] >= 0, line_taken) << where;
                            if (line_taken) {
                                EXPECT_GT(d.irq_entries[1], d.irq_entries[0]) << where;
                            }
                            // The line, taken or still asking under the
                            // mask, is the last the acknowledge words name.
                            EXPECT_EQ(d.bus_ack_model, 1u) << where;
                            EXPECT_EQ(d.bus_nmi_ack_model, 0u) << where;
                            EXPECT_EQ(d.bus_lines_model & 0xfff, line_taken ? 0xfffu : 0xffeu) << where;
                        } else {
                            EXPECT_EQ(d.bus_ack_model, 0u) << where;
                            EXPECT_EQ(d.bus_nmi_ack_model, 1u) << where;
                            EXPECT_EQ(d.bus_lines_model & 0xfff, 0xfffu) << where;
                        }
                        if (!with_line) spans[is_long ? "a bus nmi, long" : "a bus nmi, fast"].add(d);
                    }
                }
            }
        }
    }
    expect_irq_timings(spans);
    // The core's nmi pin low: nothing entered.
    for (const char *type : {"dogwood-a", "dogwood-q"}) {
        diff_program p = ten_incs_to_fast_handler(0x1e);
        p.path = int(ten_incs.size()) + diff_drain_nops;
        p.irqs = {diff_irq{0x20, 5, 0x1e}};
        const diff_result d = diff_run(type, p);
        EXPECT_TRUE(d.ok()) << type << ":\n" << d.text();
        ASSERT_EQ(d.irq_entries.size(), 1u);
        EXPECT_EQ(d.irq_entries[0], -1) << type;
    }
}

// dogwood-q's int_ pins (group 0 bits 26-29) idle high: the first time
// one is driven low after power-up is a falling edge, which enters the
// pin's vector in both models.  (They start undriven, and an undriven
// line read as low took no edge from that first drive.)
TEST(ExcFamily, DogwoodQIntPinsRequestOnTheirFirstFall) {
    struct row {
        uint32_t pin, vector;
    };
    const row rows[] = {{1u << 26, 0x24}, {1u << 27, 0x60}, {1u << 28, 0x64}, {1u << 29, 0x62}};
    irq_spans spans;
    for (const row &r : rows) {
        for (int cycle = 3; cycle < 9; cycle += 2) {
            diff_program p = ten_incs_to_fast_handler(r.vector);
            p.irqs = {diff_irq{0, cycle, r.vector, r.pin}};
            char where[64];
            snprintf(where, sizeof where, "vector $%02x, cycle %d", unsigned(r.vector), cycle);
            const diff_result d = diff_run("dogwood-q", p);
            expect_one_entry(d, where);
            spans["the int_ pins of dogwood-q"].add(d);
        }
    }
    expect_irq_timings(spans);
}

} // namespace
namespace {

// A long interrupt: a call at the vector pushes the address the interrupt
// came in at (not the word after the call) and sr, takes the interrupt's
// level as the mask; the handler's rti goes back.  Then requests that
// meet: two at once go by level (irqb, level 2, before irqa); a request
// masked by sr waits until andi lowers the mask; a request of the level
// of the mask of a long handler waits for its rti, while a higher one
// nests in it.  Compared in full on three types.
TEST(ExcFamily, LongInterruptsAndRequestsThatMeet) {
    const std::vector<std::pair<uint32_t, std::vector<std::string>>> long_code = {
        {0x10, {"jsr $60", "nop"}},      // irqa, level 1
        {0x12, {"jsr >$70", "nop"}},     // irqb, level 2: a two-word call
        {0x60, {"inc b", "nop", "nop", "nop", "rti"}},
        {0x70, {"asl a", "rti"}},
    };
    struct row {
        pin_case c;
        std::vector<int> order; // the requests by entry, first entered first
    };
    std::vector<row> rows;
    for (int cycle = 3; cycle < 8; cycle++) {
        rows.push_back({{"long irqa", ten_incs, {diff_irq{pend_irqa, cycle, 0x10}}, 6, 0, long_code}, {0}});
        rows.push_back({{"long irqb", ten_incs, {diff_irq{pend_irqb, cycle, 0x12}}, 3, 0, long_code}, {0}});
        rows.push_back({{"irqa and irqb at once", ten_incs,
                         {diff_irq{pend_irqa, cycle, 0x10}, diff_irq{pend_irqb, cycle, 0x12}}, 9, 0, long_code},
                        {1, 0}});
        rows.push_back({{"irqb nested in the irqa handler", ten_incs,
                         {diff_irq{pend_irqa, cycle, 0x10}, diff_irq{pend_irqb, cycle + 8, 0x12}}, 9, 0,
                         long_code},
                        {0, 1}});
        rows.push_back({{"masked by sr until andi",
                         {"inc a", "inc a", "andi #$fc,mr", "inc a", "inc a", "inc a", "inc a", "inc a"},
                         {diff_irq{pend_irqa, cycle, 0x10}}, 6, 0x300, long_code},
                        {0}});
    }
    irq_spans spans;
    for (const char *type : {"dogwood-a", "dogwood-p", "dogwood-g"}) {
        for (const row &r : rows) {
            const diff_result d = run_pin_case(type, r.c);
            spans[r.c.what].add(d);
            const std::string where = std::string(type) + ", " + r.c.what + ", cycle " +
                                      std::to_string(r.c.irqs[0].cycle);
            EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
            ASSERT_EQ(d.irq_entries.size(), r.order.size()) << where;
            for (size_t k = 0; k < r.order.size(); k++)
                EXPECT_GE(d.irq_entries[size_t(r.order[k])], 0) << where;
            for (size_t k = 1; k < r.order.size(); k++)
                EXPECT_LT(d.irq_entries[size_t(r.order[k - 1])], d.irq_entries[size_t(r.order[k])])
                    << where;
            if (std::string(r.c.what).rfind("masked", 0) == 0) {
                EXPECT_GE(d.irq_entries[0], 2) << where; // after andi
            }
        }
    }
    expect_irq_timings(spans);
}

} // namespace

namespace {

// A restart (the pc written, as a debugger or the harness does after the
// registers) keeps iprc and so the pins' priorities: the arbitration's
// levels follow iprc, in either mode.
TEST(ExcFamily, RestartKeepsThePinPriorities) {
    const uint32_t iprcs[] = {0x5, 0x35, 0xfff, 0x924};
    for (int fast : {0, 1}) {
        for (uint32_t iprc : iprcs) {
            dev_delete_all();
            headless_install(false);
            gui_active = 0;
            quit_on_error = 0;
            ASSERT_EQ(dev_create(0, "dogwood-p"), 1);
            dev_make_current(0);
            dev_states[0]->sim->fast_mode = uint32_t(fast);
            const uint32_t v[3] = {iprc, 0, 0}, pc[3] = {0x40, 0, 0};
            dev_reg_write(0, 0, reg_iprc, v);
            dev_reg_write(0, 0, reg_pc, pc);
            const cycle_ctx *c = cycle_ctx_of(dev_states[0]->reg_blocks[0]);
            const uint32_t kept = c->regs[reg_iprc]; // the type's writable bits
            EXPECT_EQ(kept & 0x3f, iprc & 0x3f);
            for (int k = 0; k < 4; k++)
                EXPECT_EQ(c->irq_levels[k], (kept >> (3 * k)) & 3) << std::hex << iprc << " line " << k;
        }
    }
    dev_delete_all();
}

} // namespace

namespace {

// Requests meeting other flow: one during a rep waits until the repeated
// instruction is done; a trap inside a long handler runs its own vector
// and the handler goes on.
TEST(ExcFamily, InterruptsMeetingRepAndTrap) {
    const std::vector<std::pair<uint32_t, std::vector<std::string>>> code = {
        {0x08, {"inc a", "nop"}},          // trap
        {0x10, {"jsr $60", "nop"}},        // irqa
        {0x60, {"inc b", "trap", "asl b", "rti"}},
    };
    // The path: the handler's seven instructions (jsr, inc b, trap, the
    // trap vector's two, asl b, rti); the rep's repetitions complete one by
    // one.
    std::vector<pin_case> cases;
    for (int cycle = 3; cycle < 12; cycle++) {
        cases.push_back({"a request during a rep", {"inc a", "rep #5", "asl b", "inc a", "inc a", "inc a"},
                         {diff_irq{pend_irqa, cycle, 0x10}}, 4 + 7, 0, code});
        cases.push_back({"a trap inside a long handler", ten_incs, {diff_irq{pend_irqa, cycle, 0x10}}, 7, 0,
                         code});
    }
    irq_spans spans;
    for (const char *type : {"dogwood-a", "dogwood-p", "dogwood-g"}) {
        for (const pin_case &c : cases) {
            const diff_result d = run_pin_case(type, c);
            expect_one_entry(d, std::string(type) + ", " + c.what + ", cycle " + std::to_string(c.irqs[0].cycle));
            spans[c.what].add(d);
        }
    }
    expect_irq_timings(spans);
}

} // namespace

namespace {

// Random programs of data-ALU work, moves, two-word forms and address
// register arithmetic with an irqa request (a fast or a long interrupt)
// at a random cycle: compared in full on three types.
TEST(ExcFamily, RandomProgramsWithAPinRequestInFull) {
    const std::vector<std::string> words = {
        "inc a", "asl b", "add x0,a x:(r0)+,y0", "mac x0,y0,b", "move x:(r0)+,a",
        "move a1,x:(r0)+", "move #>$123456,x1", "tfr a,b y:(r0)+,x0", "move #$7,n0",
        "lua (r0)+n0,r1", "move r1,x:(r0)", "sub y0,a", "move #$24,r0", "mpy x1,y1,a",
        "move y:(r0)-,b", "tst a", "move b,y:(r0)+", "nop", "rnd a", "abs b",
    };
    const std::vector<std::pair<uint32_t, std::vector<std::string>>> fast_code = {
        {0x10, {"inc b", "move a1,x:$20"}}}; // a one-word move: the vector holds two words
    const std::vector<std::pair<uint32_t, std::vector<std::string>>> long_code = {
        {0x10, {"jsr $60", "nop"}}, {0x60, {"move x:(r0)+,x0", "add x0,b", "rti"}}};
    uint32_t rng = 12345;
    auto next = [&rng](uint32_t n) {
        rng = rng * 1103515245u + 12345u;
        return (rng >> 8) % n;
    };
    std::string failures;
    int failed = 0, plain_failures = 0;
    const int programs = 80;
    for (int k = 0; k < programs; k++) {
        pin_case c{"random", {}, {}};
        const int n = 6 + int(next(6));
        for (int i = 0; i < n; i++)
            c.lines.push_back(words[next(uint32_t(words.size()))]);
        const bool is_long = next(2) != 0;
        c.code = is_long ? long_code : fast_code;
        c.extra = is_long ? 4 : 2;
        c.irqs = {diff_irq{pend_irqa, 3 + int(next(uint32_t(n))), 0x10}};
        for (const char *type : {"dogwood-a", "dogwood-p", "dogwood-g"}) {
            // A program that differs without the request shows a fault of
            // its own family, not of the interrupt: counted apart.
            pin_case plain = c;
            plain.irqs.clear();
            plain.extra = 0;
            if (!run_pin_case(type, plain).ok()) {
                plain_failures++;
                continue;
            }
            const diff_result d = run_pin_case(type, c);
            const bool entered = d.irq_entries.size() == 1 && d.irq_entries[0] >= 0;
            if (d.ok() && entered) continue;
            if (failed++ < 3) {
                diff_program p;
                p.lines = c.lines;
                failures += std::string(type) + (is_long ? ", long" : ", fast") + ", request at cycle " +
                            std::to_string(c.irqs[0].cycle) + (entered ? "" : ", never entered") + ":\n" +
                            diff_program_text(p) + d.text();
            }
        }
    }
    EXPECT_EQ(failed, 0) << failures;
    EXPECT_EQ(plain_failures, 0) << "programs that differ without the request";
}

} // namespace
namespace {

// A data-ALU instruction without a parallel move raises the late
// condition-code term, which the bit unit must not take for a bit
// instruction's read-modify-write: it cleared the bit named by the ALU
// word's low bits in the word of the next move into an address register
// (inc a, then move #$7,n0 left $6 in the pipeline's own n0).  Each row is
// compared in full, the pipeline's register file included.
TEST(ExcFamily, AluInstructionThenAMoveIntoAnAddressRegister) {
    const std::vector<std::vector<std::string>> rows = {
        {"inc a", "move #$7,n0"},       {"dec b", "move #$17,n1"},      {"inc a", "move #>$7,r5"},
        {"add #$5,a", "move #$ff,m0"},  {"asl #3,a,a", "move #$7,n4"},  {"clb a,b", "move #$3,r0"},
        {"merge x0,a", "move #$7,n0"},  {"inc a", "move x:(r0),n0"},    {"inc a", "move #$7,n0", "move #$9,n1"},
    };
    for (const auto &lines : rows) {
        diff_program p;
        p.lines = lines;
        for (const char *type : {"dogwood-a", "dogwood-g"}) {
            const diff_result d = diff_run(type, p);
            EXPECT_TRUE(d.ok()) << type << "\n" << diff_program_text(p) << d.text();
        }
    }
}

} // namespace
namespace {

// A two-word instruction as the vector's second word would run past the
// two words an interrupt fetches: both models refuse it with the
// restricted-instruction message at that instruction, which ran whole
// (its extension word the one after the vector's two), and leave the pc
// at the address the interrupt returns to.  A one-word instruction there
// (the first row) raises nothing.  irqa comes at several points of a row
// of increments; the pc is then the word after the last increment done.
TEST(ExcFamily, TwoWordInstructionAsTheVectorsSecondWordIsRefused) {
    struct row {
        std::vector<std::string> vector;
        bool refused;
        bool same_x1; // mode 0 too loads x1 as fast mode does
    };
    // The memory read of the refused move is the pipeline's, at the
    // address its fetch took as the extension word: x1 is not compared.
    const row rows[] = {
        {{"inc b", "inc b"}, false, true},
        {{"inc b", "move #>$11,x1"}, true, true},
        {{"inc b", "move x:$1234,x1"}, true, false},
    };
    for (const char *type : {"dogwood-a", "dogwood-g", "dogwood-q"}) {
        for (const row &r : rows) {
            for (int fast = 0; fast < 2; fast++) {
                for (int at : {4, 7}) {
                    const std::string where = std::string(type) + (fast ? ", fast mode" : ", mode 0") + ", " +
                                              r.vector[1] + ", request at " + std::to_string(at);
                    dev_delete_all();
                    headless_install(false);
                    gui_active = 0;
                    quit_on_error = 0;
                    ASSERT_EQ(dev_create(0, type), 1);
                    dev_make_current(0);
                    dev_states[0]->sim->fast_mode = uint8_t(fast);
                    uint32_t pc_at = 0x10;
                    for (const std::string &line : r.vector) {
                        asm_assemble_line(line.c_str(), pc_at);
                        ASSERT_GT(asm_result.status, 0) << line;
                        core_mem_write(space_p, pc_at, &asm_result.word0);
                        if (asm_result.status > 1) core_mem_write(space_p, pc_at + 1, &asm_result.word1);
                        pc_at += uint32_t(asm_result.status);
                    }
                    asm_assemble_line("inc a", 0x40);
                    for (uint32_t k = 0; k < 40; k++)
                        core_mem_write(space_p, 0x40 + k, &asm_result.word0);
                    const uint32_t x = 0x11;
                    core_mem_write(space_x, 0x1234 & 0xffff, &x);
                    for (const diff_reg &g :
                         {diff_reg{reg_a, {0, 0, 0}}, diff_reg{reg_b, {0, 0, 0}}, diff_reg{reg_x1, {0, 0, 0}},
                          diff_reg{reg_iprc, {iprc_a1_b2, 0, 0}}, diff_reg{reg_sr, {0, 0, 0}}})
                        dev_reg_write(0, 0, g.reg, g.value);
                    uint32_t pc[3] = {0x40, 0, 0};
                    dev_reg_write(0, 0, reg_pc, pc);
                    cycle_ctx *c = cycle_ctx_of(dev_states[0]->reg_blocks[0]);
                    int refused_at = -1;
                    for (int k = 0; k < 30 && refused_at < 0; k++) {
                        if (k == at) c->irq_pend_a |= pend_irqa;
                        dev_step_cycle(0);
                        if (c->illegal_program_flags & 0x2) refused_at = k;
                    }
                    uint32_t a0[3] = {}, b0[3] = {}, x1[3] = {}, now[3] = {};
                    dev_reg_read(0, 0, reg_a0, a0);
                    dev_reg_read(0, 0, reg_b0, b0);
                    dev_reg_read(0, 0, reg_x1, x1);
                    dev_reg_read(0, 0, reg_pc, now);
                    if (r.refused) {
                        EXPECT_GE(refused_at, 0) << where;
                        EXPECT_STREQ(core_pending_error(),
                                     "{ILLEGAL PROGRAM: Restricted instruction executed from interrupt vector}")
                            << where;
                        EXPECT_EQ(b0[0], 1u) << where;
                        if (fast || r.same_x1) {
                            EXPECT_EQ(x1[0], 0x11u) << where;
                        }
                        EXPECT_EQ(now[0] & 0xffff, 0x40 + a0[0]) << where;
                    } else {
                        EXPECT_EQ(refused_at, -1) << where;
                        EXPECT_EQ(b0[0], 2u) << where;
                    }
                    dev_delete_all();
                }
            }
        }
    }
}

} // namespace
namespace {

// The program `lines` with irqa raised at `cycle`: a fast handler (two
// words at its vector) or a long one (a call that reads memory through r0
// and returns by rti); `path` counts the program's own boundaries.
diff_result irqa_run(const char *type, const std::vector<std::string> &lines, int path, int cycle, bool is_long,
                     uint32_t r1 = 0) {
    using code_list = std::vector<std::pair<uint32_t, std::vector<std::string>>>;
    const code_list fast = {{0x10, {"inc b", "asl a"}}};
    const code_list slow = {{0x10, {"jsr $60", "nop"}}, {0x60, {"move x:(r0)+,x0", "add x0,b", "rti"}}};
    diff_program p;
    p.lines = lines;
    p.code = is_long ? slow : fast;
    p.path = path + (is_long ? 4 : 2) + diff_drain_nops;
    p.regs = {diff_reg{reg_a, {0, 0, 0}}, diff_reg{reg_b, {0, 0, 0}}, diff_reg{reg_r0, {0x20, 0, 0}},
              diff_reg{reg_iprc, {iprc_a1_b2, 0, 0}}, diff_reg{reg_sr, {0, 0, 0}}, diff_reg{reg_r1, {r1, 0, 0}}};
    p.irqs = {diff_irq{pend_irqa, cycle, 0x10}};
    return diff_run(type, p);
}

// A request inside a do loop: taken behind an instruction of the body
// while the fetch has not yet asked for the loop's last word (so no turn
// was counted on the words the vector flushes), else behind a later one;
// fast and long interrupts, a two-word instruction in the body and a loop
// inside a loop, compared in full.  Some request of each program is taken
// inside the loop.
TEST(ExcFamily, InterruptsInsideDoLoopsInFull) {
    struct loop_case {
        const char *what;
        std::vector<std::string> lines;
        int path;       // the instructions the program completes
        int loop_end;   // the boundary index after the loop's last turn
    };
    const std::vector<loop_case> cases = {
        {"four words, three turns", {"do #3,$46", "inc a", "asl b", "inc b", "dec a", "nop"}, 1 + 3 * 4 + 1, 13},
        {"a two-word move in the body",
         {"do #3,$47", "inc a", "move #>$123,x1", "add x1,b", "dec a", "nop"}, 1 + 3 * 4 + 1, 13},
        {"inside an inner loop",
         {"do #2,$49", "do #2,$48", "inc a", "asl b", "inc b", "dec a", "nop"}, 1 + 2 * (1 + 2 * 4) + 1, 19},
        // la at the first word of the last instruction, a two-word move:
        // the first turn fetches it again, the last goes on after it.
        {"la at the first word of a two-word move", {"do #3,$44", "inc a", "move #>$123,x1", "nop"},
         1 + 3 * 2 + 1, 7},
        {"la at the first word of the only instruction", {"do #3,$43", "move #>$123,x1", "nop"}, 1 + 3 + 1, 4},
        {"la at the first word, in an inner loop",
         {"do #2,$48", "do #2,$46", "inc a", "move #>$123,x1", "asl b", "nop"}, 1 + 2 * (1 + 2 * 2 + 1) + 1, 13},
    };
    irq_spans spans;
    for (const char *type : {"dogwood-a", "dogwood-g"}) {
        for (const loop_case &c : cases) {
            for (int is_long = 0; is_long < 2; is_long++) {
                bool inside = false;
                for (int cycle = 3; cycle < c.path + 4; cycle++) {
                    const diff_result d = irqa_run(type, c.lines, c.path, cycle, is_long);
                    const std::string where = std::string(type) + ", " + c.what + (is_long ? ", long" : ", fast") +
                                              ", cycle " + std::to_string(cycle);
                    ASSERT_EQ(d.irq_entries.size(), 1u) << where;
                    if (d.irq_entries[0] < 0 || d.irq_entries[0] > c.loop_end) continue; // past the program
                    EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
                    if (d.irq_entries[0] < c.loop_end) inside = true;
                    spans[is_long ? "do loops, long" : "do loops, fast"].add(d);
                }
                EXPECT_TRUE(inside) << type << ", " << c.what;
            }
        }
    }
    expect_irq_timings(spans);
}

} // namespace

namespace {

// A request during a do loop of one word is taken between its turns, as
// in a loop of more words: the return goes back to the word for the turns
// left, fast and long handlers compared in full.  (The pipeline runs such
// a loop as a repeat; it held the request until the loop's last turn, so
// a timer's overflow behind `do #$fff` entered some 4,000 cycles late.)
TEST(ExcFamily, InterruptBetweenTurnsOfAOneWordLoop) {
    const std::vector<std::string> lines = {"do #$10,$43", "inc a", "nop"};
    const int path = 1 + 16 + 1, loop_end = 17;
    for (const char *type : {"dogwood-a", "dogwood-g"}) {
        for (int is_long = 0; is_long < 2; is_long++) {
            for (int cycle = 6; cycle < 12; cycle += 2) {
                const diff_result d = irqa_run(type, lines, path, cycle, is_long);
                const std::string where = std::string(type) + (is_long ? ", long" : ", fast") + ", cycle " +
                                          std::to_string(cycle);
                ASSERT_EQ(d.irq_entries.size(), 1u) << where;
                EXPECT_GE(d.irq_entries[0], 1) << where;
                EXPECT_LT(d.irq_entries[0], loop_end) << where;
                EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
            }
        }
    }
}

} // namespace

// A forever do loop of one word turns for good (it ran once and fell
// through in the cycle model: the fetch had passed its word), lc counting
// down each turn; a request is taken between its turns and returns to the
// word.  The loop never ends, so only the boundaries are compared (the
// drained pipeline is still turning).
TEST(ExcFamily, OneWordForeverLoopTurnsAndIsInterrupted) {
    const std::vector<std::string> lines = {"do forever,$43", "inc a", "nop"};
    for (const char *type : {"dogwood-a", "dogwood-g"}) {
        for (int is_long = 0; is_long < 2; is_long++) {
            for (int cycle : {6, 9, 12, 16}) {
                const diff_result d = irqa_run(type, lines, 20, cycle, is_long);
                const std::string where = std::string(type) + (is_long ? ", long" : ", fast") + ", cycle " +
                                          std::to_string(cycle);
                EXPECT_TRUE(d.differences.empty()) << where << ":\n" << d.text();
                ASSERT_EQ(d.irq_entries.size(), 1u) << where;
                EXPECT_GE(d.irq_entries[0], 1) << where;
            }
        }
    }
}

namespace {

// wait: the core waits at it, frozen, until a request comes; the
// interrupt (fast: two words at the vector, or long: a call there and
// rti) returns to the word after the wait.  The request comes before the
// wait is reached or while the core waits; either way the vector is
// entered behind the wait (instruction 2), in both models.
TEST(ExcFamily, WaitWokenByARequest) {
    const std::vector<std::string> lines = {"inc a", "inc a", "wait", "asl a", "inc b", "inc a"};
    struct row {
        const char *what;
        std::vector<std::pair<uint32_t, std::vector<std::string>>> code;
        int extra;
    };
    const row rows[] = {
        {"fast", {{0x10, {"inc b", "asl a"}}}, 2},
        {"long", {{0x10, {"jsr $60", "nop"}}, {0x60, {"inc b", "asl b", "rti"}}}, 4},
    };
    irq_spans spans;
    for (const char *type : {"dogwood-a", "dogwood-p", "dogwood-g", "dogwood-q"}) {
        for (const row &r : rows) {
            for (int cycle = 2; cycle < 30; cycle += 3) {
                pin_case c{"wait", lines, {diff_irq{pend_irqa, cycle, 0x10}}, r.extra, 0, r.code};
                const diff_result d = run_pin_case(type, c);
                spans[std::string("wait, ") + r.what].add(d);
                const std::string where = std::string(type) + ", " + r.what + ", cycle " + std::to_string(cycle);
                EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
                ASSERT_EQ(d.irq_entries.size(), 1u) << where;
                EXPECT_EQ(d.irq_entries[0], 2) << where;
            }
        }
    }
    expect_irq_timings(spans);
}


// A request around jumps: a jmp, a taken jcc, one not taken, a bra and a
// call with its return, the request at each cycle of the run, fast and
// long interrupts, compared in full wherever it is taken: behind the jump
// itself (the vector fetched in place of the target, the return address
// the target, or the word after a conditional jump that is not taken) or
// a later word.  Some request of each program is taken behind its first
// jump, and some between it and its last instruction.
TEST(ExcFamily, InterruptsAroundJumpsInFull) {
    struct jump_case {
        const char *what;
        std::vector<std::string> lines;
        int path;  // the instructions the program completes before its last jump
        int first; // the boundary index of its first jump
    };
    const std::vector<std::string> tail = {"inc b", "inc b", "asl a", "inc a", "asl b", "inc a", "jmp $48"};
    auto with = [&](std::vector<std::string> head) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const std::vector<jump_case> cases = {
        {"jmp", with({"inc a", "jmp $44"}), 6, 1},
        {"jcc taken", with({"inc a", "jcc $44"}), 6, 1},
        {"jcs not taken", with({"inc a", "jcs $44"}), 8, 1},
        {"jclr taken",
         {"bclr #0,x:$30", "jclr #0,x:$30,$45", "inc b", "inc b", "asl a", "inc a", "asl b", "inc a", "jmp $49"}, 6, 1},
        {"jset not taken",
         {"bclr #0,x:$30", "jset #0,x:$30,$45", "inc b", "inc b", "asl a", "inc a", "asl b", "inc a", "jmp $49"}, 8, 1},
        {"bra", with({"inc a", "bra $44"}), 6, 1},
        {"jsr and rts", {"inc a", "jsr $45", "asl a", "inc b", "jmp $44", "inc a", "asl b", "rts"}, 7, 1},
    };
    irq_spans spans;
    for (const char *type : {"dogwood-a", "dogwood-g"}) {
        for (const jump_case &c : cases) {
            for (int is_long = 0; is_long < 2; is_long++) {
                bool behind = false, at_jump = false;
                for (int cycle = 0; cycle < c.path + 6; cycle++) {
                    const diff_result d = irqa_run(type, c.lines, c.path, cycle, is_long);
                    const std::string where = std::string(type) + ", " + c.what + (is_long ? ", long" : ", fast") +
                                              ", cycle " + std::to_string(cycle);
                    ASSERT_EQ(d.irq_entries.size(), 1u) << where;
                    EXPECT_GE(d.irq_entries[0], 0) << where; // the last jump to itself takes it
                    if (d.irq_entries[0] < 0 || d.irq_entries[0] >= c.path) continue; // past the program
                    EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
                    if (d.irq_entries[0] > c.first) behind = true;
                    spans[is_long ? "around jumps, long" : "around jumps, fast"].add(d);
                    if (d.irq_entries[0] == c.first) at_jump = true;
                }
                EXPECT_TRUE(behind) << type << ", " << c.what;
                if (std::string(c.what) != "jsr and rts") {
                    EXPECT_TRUE(at_jump) << type << ", " << c.what;
                }
            }
        }
    }
    expect_irq_timings(spans);
}

// A request around calls and returns.  A return is interrupted as a jump
// is: behind its last step, the vector fetched in place of the popped
// address, which the interrupt returns to (an rti's status is back before
// a long handler's call pushes it again).  A call (bsr, jsr and jscc in
// every form, jsclr, jsset) is interrupted behind its jump step too, the
// step that pushes (for the one-word jsr and jscc not their last, whose
// last step opens no vector gate): its push goes first with the status
// of the instruction before, the handler's call pushes the same status,
// and a failed condition takes the push back although the vector was
// fetched.  Every request is taken, compared in full; some behind each
// boundary named, the call's own among them.
TEST(ExcFamily, InterruptsAroundCallsAndReturnsInFull) {
    struct call_case {
        const char *what;
        std::vector<std::string> lines;
        int path;             // the instructions the program completes before its last jump
        std::vector<int> at;  // boundaries some request must be taken behind
        bool call_takes;      // the call's own boundary (1) takes a request
    };
    const std::vector<std::string> tail = {"inc b", "inc b", "asl a", "inc a", "asl b", "inc a", "jmp $48"};
    auto with = [&](std::vector<std::string> head) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const std::vector<std::string> long_tail = {"inc b", "inc b", "asl a", "inc a", "asl b", "inc a", "jmp $49"};
    auto long_with = [&](const char *call) {
        std::vector<std::string> lines = {"inc a", call};
        lines.insert(lines.end(), long_tail.begin(), long_tail.end());
        return lines;
    };
    auto bit_with = [&](const char *call) {
        std::vector<std::string> lines = {"bclr #0,x:$30", call};
        lines.insert(lines.end(), long_tail.begin(), long_tail.end());
        return lines;
    };
    const std::vector<call_case> cases = {
        {"jsr", with({"inc a", "jsr $44"}), 6, {1, 2}, true},
        {"jscc taken", with({"inc a", "jscc $44"}), 6, {1, 2}, true},
        {"jscs not taken", with({"inc a", "jscs $44"}), 8, {1, 2}, true},
        {"jsr to a register", with({"inc a", "jsr (r1)"}), 6, {1, 2}, true},
        {"jscc to a register", with({"inc a", "jscc (r1)"}), 6, {1, 2}, true},
        {"jscs to a register, not taken", with({"inc a", "jscs (r1)"}), 8, {1, 2}, true},
        {"bsr", with({"inc a", "bsr $44"}), 6, {1, 2}, true},
        {"bscc taken", with({"inc a", "bscc $44"}), 6, {1, 2}, true},
        {"bscs not taken", with({"inc a", "bscs $44"}), 8, {1, 2}, true},
        {"two-word bsr", long_with("bsr >$45"), 6, {1, 2}, true},
        {"two-word jsr", long_with("jsr >$45"), 6, {1, 2}, true},
        {"two-word jscc taken", long_with("jscc >$45"), 6, {1, 2}, true},
        {"two-word jscs not taken", long_with("jscs >$45"), 8, {1, 2}, true},
        {"jsclr taken", bit_with("jsclr #0,x:$30,$45"), 6, {1, 2}, true},
        {"jsset not taken", bit_with("jsset #0,x:$30,$45"), 8, {1, 2}, true},
        {"jsr and rts", {"inc a", "jsr $45", "asl a", "inc b", "jmp $44", "inc a", "asl b", "rts"}, 7, {1, 2, 4}, true},
        {"jsr and rti", {"inc a", "jsr $45", "asl a", "inc b", "jmp $44", "inc a", "asl b", "rti"}, 7, {1, 2, 4}, true},
    };
    irq_spans spans;
    for (const char *type : {"dogwood-a", "dogwood-g"}) {
        for (const call_case &c : cases) {
            for (int is_long = 0; is_long < 2; is_long++) {
                std::set<int> taken;
                for (int cycle = 0; cycle < c.path + 6; cycle++) {
                    const diff_result d = irqa_run(type, c.lines, c.path, cycle, is_long, 0x44);
                    const std::string where = std::string(type) + ", " + c.what + (is_long ? ", long" : ", fast") +
                                              ", cycle " + std::to_string(cycle);
                    ASSERT_EQ(d.irq_entries.size(), 1u) << where;
                    EXPECT_GE(d.irq_entries[0], 0) << where; // the last jump to itself takes it
                    if (d.irq_entries[0] < 0 || d.irq_entries[0] >= c.path) continue; // past the program
                    EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
                    taken.insert(d.irq_entries[0]);
                    spans[is_long ? "around calls and returns, long" : "around calls and returns, fast"].add(d);
                }
                const std::string what = std::string(type) + ", " + c.what + (is_long ? ", long" : ", fast");
                for (int at : c.at) EXPECT_TRUE(taken.count(at)) << what << ": none taken behind boundary " << at;
                EXPECT_EQ(taken.count(1) != 0, c.call_takes) << what << ": the call's own boundary";
            }
        }
    }
    expect_irq_timings(spans);
}

// A program that waits for its interrupt in a one-instruction loop: a
// bit-test jump to itself on a memory bit that the handler (fast, or long
// through a call) flips, or a jump to itself that the interrupt leaves and
// returns to.  Every request, wherever it comes, is taken behind a turn of
// the loop in both models, and the bit-test loops end.
TEST(ExcFamily, InterruptsBehindOneInstructionLoops) {
    struct loop_case {
        const char *what;
        std::vector<std::string> lines; // the loop at $41
        const char *flip;               // the handler's flip of the bit
    };
    const std::vector<loop_case> cases = {
        {"jclr", {"bclr #0,x:$30", "jclr #0,x:$30,$41", "inc a", "asl a", "jmp $45"}, "bset #0,x:$30"},
        {"jset", {"bset #0,x:$30", "jset #0,x:$30,$41", "inc a", "asl a", "jmp $45"}, "bclr #0,x:$30"},
        {"jmp *", {"inc a", "jmp $41"}, "inc b"},
        {"bra *", {"inc a", "bra $41"}, "inc b"},
    };
    for (const char *type : {"dogwood-a", "dogwood-g"}) {
        for (const loop_case &c : cases) {
            for (int is_long = 0; is_long < 2; is_long++) {
                using code_list = std::vector<std::pair<uint32_t, std::vector<std::string>>>;
                diff_program p;
                p.lines = c.lines;
                p.code = is_long ? code_list{{0x10, {"jsr $60", "nop"}}, {0x60, {c.flip, "inc b", "rti"}}}
                                 : code_list{{0x10, {c.flip, "inc b"}}};
                p.path = 30;
                p.regs = {diff_reg{reg_a, {0, 0, 0}}, diff_reg{reg_b, {0, 0, 0}},
                          diff_reg{reg_iprc, {iprc_a1_b2, 0, 0}}, diff_reg{reg_sr, {0, 0, 0}}};
                for (int cycle = 2; cycle < 24; cycle++) {
                    p.irqs = {diff_irq{pend_irqa, cycle, 0x10}};
                    const diff_result d = diff_run(type, p);
                    const std::string where = std::string(type) + ", " + c.what + (is_long ? ", long" : ", fast") +
                                              ", cycle " + std::to_string(cycle);
                    EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
                    ASSERT_EQ(d.irq_entries.size(), 1u) << where;
                    EXPECT_GE(d.irq_entries[0], 1) << where;
                }
            }
        }
    }
}

// A request masked by sr does not end a wait (the arbitration finds
// nothing to take): the core goes on waiting until a request above the
// mask comes, whose interrupt returns past the wait; the masked one stays
// pending.  irqa (iprc level field 1) under mask 1, then irqb (field 2).
TEST(ExcFamily, MaskedRequestLeavesTheCoreWaiting) {
    const std::vector<std::string> lines = {"inc a", "inc a", "wait", "asl a", "inc b", "inc a"};
    irq_spans spans;
    for (const char *type : {"dogwood-a", "dogwood-p", "dogwood-g", "dogwood-q"}) {
        for (int cycle = 2; cycle < 20; cycle += 4) {
            for (int later : {12, 30}) {
                pin_case c{"masked wait", lines,
                            {diff_irq{pend_irqa, cycle, 0x10}, diff_irq{pend_irqb, cycle + later, 0x12}}, 2, 0x100};
                const diff_result d = run_pin_case(type, c);
                spans["wait, irqa masked, irqb later"].add(d);
                const std::string where = std::string(type) + ", cycle " + std::to_string(cycle) + ", irqb " +
                                          std::to_string(later) + " later";
                EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
                ASSERT_EQ(d.irq_entries.size(), 2u) << where;
                EXPECT_EQ(d.irq_entries[0], -1) << where;
                EXPECT_EQ(d.irq_entries[1], 2) << where;
            }
        }
    }
    expect_irq_timings(spans);
}

// stop: the core stops (the register groups reset once, the pending
// requests with them) and stays stopped while irqa is high.  irqa going low
// wakes it: with irqa enabled the interrupt is entered behind the stop and
// returns past it; masked by sr, the core goes on past the stop with no
// interrupt.  irqa low before the stop completes leaves it at once; low
// in the very cycle it completes (cycle 6), its request outlives the
// stop's reset of the groups and is entered.  Every cycle 2-29.
TEST(ExcFamily, StopLeftByIrqa) {
    const std::vector<std::string> lines = {"inc a", "inc a", "stop", "asl a", "inc b", "inc a"};
    irq_spans spans;
    struct row {
        const char *what;
        std::vector<std::pair<uint32_t, std::vector<std::string>>> code;
        int extra;
        uint32_t sr;
    };
    const row rows[] = {
        {"fast", {{0x10, {"inc b", "asl a"}}}, 2, 0},
        {"long", {{0x10, {"jsr $60", "nop"}}, {0x60, {"inc b", "asl b", "rti"}}}, 4, 0},
        {"masked", {{0x10, {"inc b", "asl a"}}}, 0, 0x300},
    };
    for (const char *type : {"dogwood-a", "dogwood-p", "dogwood-g", "dogwood-q"}) {
        for (const row &r : rows) {
            for (int cycle = 2; cycle < 30; cycle++) {
                pin_case c{"stop", lines, {diff_irq{0, cycle, 0x10, 1}}, r.extra, r.sr, r.code};
                const diff_result d = run_pin_case(type, c);
                spans[std::string("stop, ") + r.what].add(d);
                const std::string where = std::string(type) + ", " + r.what + ", cycle " + std::to_string(cycle);
                EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
                ASSERT_EQ(d.irq_entries.size(), 1u) << where;
                EXPECT_EQ(d.irq_entries[0], r.sr ? -1 : 2) << where;
            }
        }
    }
    expect_irq_timings(spans);
}

} // namespace

namespace {

// A request during a do loop whose body is one to five words (data-ALU
// words, nops, two-word instructions with a long immediate), raised at
// each cycle of the loop's run: it enters inside the loop as soon as it
// would in a row of instructions, never held to the loop's end (a body
// shorter than the fetch's lead had it asking for la behind every
// instruction, and the request waited out every turn; a body of one
// long-immediate move alone had no step that ended it), fast and long
// handlers, compared in full.
TEST(ExcFamily, InterruptsInShortDoLoopBodies) {
    struct body_kind {
        const char *what;
        std::vector<const char *> words; // the body's first n instructions
        unsigned two_words;              // the two-word instructions' indices, as a mask
    };
    const body_kind kinds[] = {
        {"data-ALU words", {"inc a", "asl b", "inc b", "dec a", "add a,b"}, 0},
        {"nops", {"nop", "nop", "nop", "nop", "nop"}, 0},
        {"a two-word move first", {"move #>$123,x1", "add x1,b", "inc a", "dec b"}, 1},
        {"a two-word move last", {"inc a", "move #>$123,x1", "add x1,b"}, 2},
        {"long immediates", {"add #>$123,a", "move #>$45,y0"}, 3},
    };
    const int turns = 8;
    irq_spans spans;
    for (const body_kind &k : kinds) {
        for (int n = 1; n <= int(k.words.size()); n++) {
            int words = 0;
            for (int i = 0; i < n; i++) words += k.two_words >> i & 1 ? 2 : 1;
            if (words > 5) continue;
            char head[32];
            snprintf(head, sizeof head, "do #$%x,$%x", turns, 0x42 + words);
            std::vector<std::string> lines = {head};
            for (int i = 0; i < n; i++) lines.push_back(k.words[size_t(i)]);
            lines.push_back("nop");
            const int path = 1 + turns * n + 1, loop_end = 1 + (turns - 1) * n;
            for (const char *type : {"dogwood-a", "dogwood-g"}) {
                for (int is_long = 0; is_long < 2; is_long++) {
                    // The request comes at every cycle of the first three
                    // turns (the later ones repeat them).
                    for (int cycle = 3; cycle < 7 + 3 * words; cycle++) {
                        const diff_result d = irqa_run(type, lines, path, cycle, is_long);
                        const std::string where = std::string(type) + ", " + k.what + ", " + std::to_string(n) +
                                                  (is_long ? ", long" : ", fast") + ", cycle " +
                                                  std::to_string(cycle);
                        ASSERT_EQ(d.irq_entries.size(), 1u) << where;
                        EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
                        ASSERT_GE(d.irq_entries[0], 1) << where;
                        EXPECT_LT(d.irq_entries[0], loop_end) << where;
                        spans[is_long ? "short do loops, long" : "short do loops, fast"].add(d);
                    }
                }
            }
        }
    }
    expect_irq_timings(spans);
}

// Requests one after another during loops of one and two words (two
// instructions, or one long-immediate move), the second raised after the
// first handler has returned into the loop: each is taken inside the loop
// (the first interrupt leaves a one-word loop turning through the fetch,
// where only the word at la ends a turn).
TEST(ExcFamily, RequestsOneAfterAnotherInShortDoLoops) {
    const std::vector<std::vector<std::string>> programs = {
        {"do #$20,$43", "inc a", "nop"},
        {"do #$10,$44", "inc a", "asl b", "nop"},
        {"do #$20,$44", "move #>$123,x1", "nop"},
    };
    for (const char *type : {"dogwood-a", "dogwood-g"}) {
        for (const auto &lines : programs) {
            for (int first = 4; first < 8; first++) {
                for (int gap : {12, 17}) {
                    diff_program p;
                    p.lines = lines;
                    p.code = {{0x10, {"inc b", "asl a"}}};
                    p.path = 1 + 32 + 1 + 3 * 2 + diff_drain_nops;
                    p.regs = {diff_reg{reg_a, {0, 0, 0}}, diff_reg{reg_b, {0, 0, 0}},
                              diff_reg{reg_iprc, {iprc_a1_b2, 0, 0}}, diff_reg{reg_sr, {0, 0, 0}}};
                    p.irqs = {diff_irq{pend_irqa, first, 0x10}, diff_irq{pend_irqa, first + gap, 0x10},
                              diff_irq{pend_irqa, first + 2 * gap, 0x10}};
                    const diff_result d = diff_run(type, p);
                    const std::string where = std::string(type) + ", " + lines[0] + ", first " +
                                              std::to_string(first) + ", gap " + std::to_string(gap);
                    EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
                    ASSERT_EQ(d.irq_entries.size(), 3u) << where;
                    // The loop's last turn ends 32 instructions after the
                    // do, and each handler before adds its two.
                    for (int k = 0; k < 3; k++) {
                        EXPECT_GE(d.irq_entries[size_t(k)], 1) << where;
                        EXPECT_LT(d.irq_entries[size_t(k)], 33 + 2 * k) << where;
                    }
                }
            }
        }
    }
}

} // namespace


// The loop flag set with no loop running (a move into sr sets it, or a
// loop's end turned to an entry outside the loop): the stack error of a
// pop from the empty stack enters vector 2 as fast mode does, and so does
// irqa.  The pipeline keeps no loop there, so its fetch turns at no la
// the vector could cut short.
TEST(ExcFamily, StackErrorEntersWithTheLoopFlagAndNoLoop) {
    diff_program p;
    p.lines = {"movec #>$8300,sr", "nop", "movec ssh,x0"};
    for (int k = 0; k < 10; k++)
        p.lines.push_back("inc a");
    p.code = {{0x02, {"inc b", "asl b"}}};
    for (const char *type : {"dogwood-a", "dogwood", "dogwood-p", "dogwood-g"}) {
        const diff_result d = diff_run(type, p);
        EXPECT_TRUE(d.ok()) << type << ":\n" << d.text();
        EXPECT_EQ(d.stack_error_entries.size(), 1u) << type;
    }
    diff_program q;
    q.lines = {"movec #>$8000,sr"};
    for (int k = 0; k < 12; k++)
        q.lines.push_back("inc a");
    q.code = {{0x10, {"asl b", "inc b"}}};
    q.regs = {diff_reg{reg_iprc, {0x5, 0, 0}}};
    q.irqs = {diff_irq{pend_irqa, 8, 0x10}};
    for (const char *type : {"dogwood-a", "dogwood-g"}) {
        const diff_result d = diff_run(type, q);
        EXPECT_TRUE(d.ok()) << type << ":\n" << d.text();
        ASSERT_EQ(d.irq_entries.size(), 1u) << type;
        EXPECT_GE(d.irq_entries[0], 0) << type << ", irqa";
    }
}
