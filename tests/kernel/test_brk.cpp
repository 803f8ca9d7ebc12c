// Breakpoints: the break command's forms and listing, numbering, every
// kind hitting during a fast-mode run, every action, run counts, and an
// action command that deletes its own device.
#include "tests/core/test_fast_sim_fixture.h"

#include <string>

#include "kernel/brk_point.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/interp_link.h"

namespace {

constexpr uint32_t op_nop = 0x000000, op_inc_a = 0x000008, op_debug = 0x000200;
constexpr uint32_t op_move_imm_r0 = 0x60f400, op_move_imm_r4 = 0x64f400;
constexpr uint32_t op_clr_a_xy = 0xf09813; // clr a x:(r0)+,x0 y:(r4)+,y0
constexpr uint32_t op_jmp_short = 0x0c0000;

struct Brk : ::testing::Test {
    fsim_device d;
    void SetUp() override { d.make("dogwood-a"); }
    void TearDown() override { dev_delete_all(); }

    void cmd(const char *line) { cmd_run_line(d.dev, line); }
    int count() const {
        int n = 0;
        for (const brk_point *p = d.dbg()->brk_list; p; p = p->next)
            n++;
        return n;
    }
    const brk_point *find(int number) const {
        for (const brk_point *p = d.dbg()->brk_list; p; p = p->next)
            if (p->number == number) return p;
        return nullptr;
    }
    // A loop reading x:$10.. through r0: 40 r0=$10, 42 r4=$20,
    // 44 clr a with two reads, 45 inc a, 46 nop, 47 jmp 44.
    void loop_program() {
        d.program(0x40, {op_move_imm_r0, 0x10, op_move_imm_r4, 0x20, op_clr_a_xy, op_inc_a, op_nop,
                         op_jmp_short | 0x44});
    }
};

TEST_F(Brk, CommandFormsCreateListModifyAndRemove) {
    cmd("break p:$44");
    cmd("break r0>=$12 n");
    cmd("break r x:$10..$11 i2");
    cmd("break w r4 s");
    cmd("break dr x:$10");
    cmd("break #9 p:$46 x device");
    ASSERT_EQ(count(), 6);
    EXPECT_EQ(find(1)->kind, brk_address);
    EXPECT_EQ(find(2)->kind, brk_compare);
    EXPECT_EQ(find(2)->action, brk_note);
    EXPECT_EQ(find(3)->kind, brk_mem_read);
    EXPECT_EQ(find(3)->value.first, 0x10u);
    EXPECT_EQ(find(3)->value.second, 0x11u);
    EXPECT_EQ(find(4)->kind, brk_reg_write);
    EXPECT_EQ(find(5)->kind, brk_dma_read);
    EXPECT_EQ(find(5)->value.second, find(5)->value.first) << "one address is a range of one";
    EXPECT_STREQ(find(9)->command, "device");
    EXPECT_EQ(find(2)->mentions, 0u);

    headless_install(false);
    cmd("break");
    EXPECT_TRUE(transcript_has("Break #1 p:$44 h"));
    EXPECT_TRUE(transcript_has("Break #3 r x:$10..$11 i2"));
    EXPECT_TRUE(transcript_has("Break #5 dr x:$10 h"));
    EXPECT_TRUE(transcript_has("Break #9 p:$46 x device"));
    cmd("break #3");
    EXPECT_TRUE(transcript_has("3. r x:$10..$11 i2"));

    cmd("break #1..5 d");
    EXPECT_FALSE(find(1)->enabled);
    EXPECT_FALSE(find(5)->enabled);
    EXPECT_TRUE(find(9)->enabled);
    headless_install(false);
    cmd("break");
    EXPECT_TRUE(transcript_has("Break #2 r0>=$12 n disabled"));
    cmd("break #2 e");
    EXPECT_TRUE(find(2)->enabled);
    cmd("break #1,3,4 off");
    EXPECT_EQ(count(), 3);
    cmd("break #2 pc>=$50 h");
    EXPECT_EQ(find(2)->action, brk_halt);
    EXPECT_EQ(find(2)->mentions, brk_mentions_pc);
    cmd("break #7 s"); // an action alone for a missing number: nothing
    EXPECT_EQ(find(7), nullptr);
    cmd("break #7 p:$41"); // a condition for a missing number creates it
    ASSERT_NE(find(7), nullptr);
    cmd("break e");
    cmd("break off");
    EXPECT_EQ(count(), 0);
}

TEST_F(Brk, NumbersFillTheLowestGap) {
    cmd("break p:$41");
    cmd("break p:$42");
    cmd("break #4 p:$44");
    cmd("break p:$43");
    EXPECT_NE(find(3), nullptr);
    cmd("break off");
    for (int i = 1; i <= 99; i++) {
        char line[32]; // numbers are read in the default radix
        snprintf(line, sizeof line, "break #`%d p:$41", i);
        cmd(line);
    }
    cmd("break p:$42");
    EXPECT_NE(find(100), nullptr);
    EXPECT_EQ(count(), 100);
}

TEST_F(Brk, SyntaxErrorsCreateNothing) {
    for (const char *line : {"break #0 p:$41", "break #100", "break r", "break dr r0",
                             "break p:$41 q", "break #1 zz off"}) {
        cmd(line);
        EXPECT_EQ(count(), 0) << line;
    }
}

// A number out of range says so, whatever follows it; a list of numbers
// still reaches the switch form.
TEST_F(Brk, ARefusedNumberKeepsTheRangeMessage) {
    dev_select(d.dev);
    for (const char *line : {"break #0 p:$41", "break #`100 w r0 n", "break #`100", "break #`150 r0==1"}) {
        EXPECT_EQ(cmd_dispatch(line), nullptr) << line;
        EXPECT_STREQ(cmd_error_msg, "Range of Break Number is 1-99") << line;
    }
    EXPECT_NE(cmd_dispatch("break #1,3 off"), nullptr);
    EXPECT_NE(cmd_dispatch("break #1..5 d"), nullptr);
}

TEST_F(Brk, AddressBreakpointStopsBeforeTheInstruction) {
    loop_program();
    cmd("break p:$45");
    d.start(0x40);
    d.run(1000);
    EXPECT_FALSE(d.dbg()->running);
    EXPECT_EQ(d.st()->pc, 0x45u);
    EXPECT_EQ(d.st()->insn_count, 3u);
    EXPECT_TRUE(transcript_has("Break #1 p:$45 h ;dev:0 pc:0045 cyc:3"));
}

TEST_F(Brk, RegisterComparisonAndExpression) {
    loop_program();
    cmd("break r0>=$13");
    d.start(0x40);
    d.run(1000);
    EXPECT_EQ(d.get(reg_r0), 0x13u);
    EXPECT_EQ(d.st()->pc, 0x45u) << "the third clr moved r0 to $13";

    cmd("break off");
    cmd("break (r4+1)==$23");
    d.start(0x40);
    d.run(1000);
    EXPECT_EQ(d.get(reg_r4), 0x22u);
}

TEST_F(Brk, MemoryReadHitsOncePerAccessAndDmaKindsNever) {
    loop_program();
    cmd("break r x:$10..$11 i1");
    cmd("break dr x:$10..$11");
    cmd("break p:$47");
    d.start(0x40);
    d.run(1000);
    // One clr: one read of x:$10 (the y read is in another region).
    EXPECT_EQ(d.dbg()->cnt[0], 1);
    EXPECT_EQ(d.st()->pc, 0x47u);
    cmd("break #3 d");
    cmd("break #4 p:$47");
    cmd("break #4 d");
    d.start(0x44); // r0 now $11: this clr reads it, the next one $12
    d.dbg()->run_count = 1;
    cmd("break #5 p:$46");
    d.run(1000);
    EXPECT_EQ(d.dbg()->cnt[0], 2);
}

TEST_F(Brk, RegisterWriteAndReadKinds) {
    loop_program();
    cmd("break w r4 i3");
    cmd("break r r0 i4");
    cmd("break p:$47");
    d.start(0x40);
    d.run(1000);
    // r4 is written by the move and by the clr's update; r0 read by the clr.
    EXPECT_EQ(d.dbg()->cnt[2], 2);
    EXPECT_GE(d.dbg()->cnt[3], 1);
}

TEST_F(Brk, NoteAndShowPrintWithoutStopping) {
    loop_program();
    cmd("break p:$45 n");
    cmd("break p:$46 s");
    d.start(0x40);
    d.dbg()->halt_at_breaks = 1;
    for (int i = 0; i < 40; i++)
        dev_step_cycle(d.dev);
    EXPECT_TRUE(d.dbg()->running);
    EXPECT_TRUE(transcript_has("Break #1 p:$45 n ;dev:0 pc:0045"));
    EXPECT_TRUE(transcript_has("Break #2 p:$46 s ;dev:0 pc:0046"));
}

TEST_F(Brk, RunCountStopsAtTheThirdHaltingHit) {
    loop_program();
    cmd("break p:$45");
    d.start(0x40);
    d.dbg()->run_count = 3;
    d.dbg()->halt_at_breaks = 0;
    d.run(1000);
    EXPECT_EQ(d.st()->pc, 0x45u);
    EXPECT_EQ(d.get(reg_r0), 0x13u) << "third pass";
}

TEST_F(Brk, CountersAtTheirExtremesDoNotOverflow) {
    // Values a state file may hold.  A run count at the smallest value has
    // run out: the run stops after one instruction and the count stays.
    loop_program();
    cmd("break p:$45 i1");
    d.start(0x40);
    d.dbg()->run_count = INT32_MIN;
    d.dbg()->run_stop_mode = 3; // counts instructions down to 0
    d.run(100);
    EXPECT_EQ(d.st()->insn_count, 1u);
    EXPECT_EQ(d.dbg()->run_count, INT32_MIN);
    // A breakpoint counter at the largest value wraps; the history count
    // stays at the largest value, so the ring is still shown whole.
    d.start(0x40);
    d.dbg()->cnt[0] = INT32_MAX;
    d.dbg()->hist_count = INT32_MAX - 1;
    d.dbg()->halt_at_breaks = 0;
    for (int i = 0; i < 40; i++)
        dev_step_cycle(d.dev);
    EXPECT_TRUE(d.dbg()->running);
    EXPECT_LT(d.dbg()->cnt[0], 0) << "wrapped past the largest value";
    EXPECT_EQ(d.dbg()->hist_count, INT32_MAX);
}

TEST_F(Brk, RunCountOfOneBreakpointCountsOnlyIt) {
    loop_program();
    cmd("break p:$45 i1");
    cmd("break p:$46 n");
    d.start(0x40);
    d.dbg()->run_count = 2;
    d.dbg()->run_break_number = 1;
    d.dbg()->halt_at_breaks = 0;
    d.run(1000);
    EXPECT_EQ(d.st()->pc, 0x45u);
    EXPECT_EQ(d.dbg()->cnt[0], 2);
    EXPECT_EQ(d.get(reg_r0), 0x12u);
}

TEST_F(Brk, CycleExpressionIsTestedInsideAnInstruction) {
    d.program(0x40, {0x0603a0 /* rep #3 */, op_inc_a, op_nop, op_nop, op_debug});
    cmd("break cyc>=3");
    d.start(0x40);
    d.run(1000);
    // rep takes 5 cycles: the stop waits for its end.
    EXPECT_EQ(d.st()->insn_count, 1u);
    EXPECT_EQ(d.st()->cycle_count, 5u);
}

// A breakpoint that compares the cycle count with a number lets the tight
// loop run up to the cycle before the first count that can make it true:
// the device stops where the per-cycle driver stops it, in every form of
// the comparison, and the loop took the cycles before.
TEST_F(Brk, CycleCountComparisonsStopWhereTheDriverStops) {
    struct row {
        const char *expr;
        uint32_t start;   // the cycle count the run starts at
        bool tight;       // the tight loop may take the cycles before the hit
    };
    static constexpr row rows[] = {
        {.expr = "cyc>=$1234", .start = 0, .tight = true},
        {.expr = "cyc>$1234", .start = 0, .tight = true},
        {.expr = "cyc==$1234", .start = 0, .tight = true},
        {.expr = "$1234<=cyc", .start = 0, .tight = true},
        {.expr = "$1234==cyc", .start = 0, .tight = true},
        {.expr = "cyc!=$10", .start = 0x10, .tight = false},
        {.expr = "cyc<$10", .start = 0xfffff000u, .tight = true}, // false until the count wraps
        {.expr = "cyc==5", .start = 0xfffff000u, .tight = true}, // across the wrap
        {.expr = "cyc>=$1000+$234", .start = 0, .tight = false}, // not one comparison
        {.expr = "r0>=$400", .start = 0, .tight = false},
    };
    fsim_device e;
    e.dev = 1;
    e.make("dogwood-a");
    auto loop = [](fsim_device &x) {
        x.program(0x40, {op_move_imm_r0, 0x10, op_move_imm_r4, 0x20, op_clr_a_xy, op_inc_a, op_nop,
                         op_jmp_short | 0x44});
    };
    loop(d);
    loop(e);
    for (const row &r : rows) {
        SCOPED_TRACE(r.expr);
        cmd_run_line(d.dev, "break off");
        cmd_run_line(e.dev, "break off");
        const std::string line = std::string("break ") + r.expr;
        cmd_run_line(d.dev, line.c_str());
        cmd_run_line(e.dev, line.c_str());
        d.start(0x40);
        e.start(0x40);
        d.st()->cycle_count = e.st()->cycle_count = r.start;
        d.run(0x10000);
        const uint64_t tight = dev_fast_run_cycles;
        for (int n = 0; n < 40 && dev_debugs[e.dev]->running; n++)
            dev_run_cycles(e.dev, 4096);
        EXPECT_FALSE(d.dbg()->running);
        EXPECT_FALSE(e.dbg()->running);
        EXPECT_EQ(e.st()->cycle_count, d.st()->cycle_count);
        EXPECT_EQ(e.st()->pc, d.st()->pc);
        EXPECT_EQ(e.st()->insn_count, d.st()->insn_count);
        EXPECT_EQ(e.get(reg_a, 0), d.get(reg_a, 0));
        if (r.tight) {
            EXPECT_GT(dev_fast_run_cycles - tight, (d.st()->cycle_count - r.start) / 2);
        }
    }
}

// What the tight loop is told of a comparison of the cycle count: the
// cycles whose counts leave it false, once it has been tested (its steps
// kept); nothing for other expressions.
TEST_F(Brk, QuietCyclesOfACycleComparison) {
    struct row {
        const char *expr;
        bool expression; // an expression (known once tested), not a register comparison
        bool quiet;
        uint32_t n;
    };
    static constexpr row rows[] = {
        {.expr = "cyc>=$200", .expression = true, .quiet = true, .n = 0xff},
        {.expr = "cyc>$200", .expression = true, .quiet = true, .n = 0x100},
        {.expr = "cyc==$180", .expression = true, .quiet = true, .n = 0x7f},
        {.expr = "cyc==$101", .expression = true, .quiet = false, .n = 0}, // true at the next count
        {.expr = "cyc==$100", .expression = true, .quiet = true, .n = 0xfffffeffu}, // false until the wrap
        {.expr = "cyc!=$101", .expression = true, .quiet = true, .n = 0x1},
        {.expr = "cyc<$100", .expression = true, .quiet = true, .n = 0xfffffeffu},
        {.expr = "$200<=cyc", .expression = true, .quiet = true, .n = 0xff},
        {.expr = "$180==cyc", .expression = true, .quiet = true, .n = 0x7f},
        {.expr = "$100>cyc", .expression = true, .quiet = true, .n = 0xfffffeffu},
        {.expr = "$101!=cyc", .expression = true, .quiet = true, .n = 0x1},
        {.expr = "$101==cyc", .expression = true, .quiet = false, .n = 0},
        {.expr = "cyc>=$180&&cyc<$190", .expression = true, .quiet = false, .n = 0},
        {.expr = "r0==$200", .expression = false, .quiet = false, .n = 0},
    };
    loop_program();
    for (const row &r : rows) {
        SCOPED_TRACE(r.expr);
        cmd("break off");
        cmd((std::string("break ") + r.expr + " n").c_str());
        const brk_point *bp = find(1);
        ASSERT_NE(bp, nullptr);
        EXPECT_EQ(bp->kind, r.expression ? brk_expr : brk_compare);
        d.start(0x40);
        dev_make_current(d.dev);
        uint32_t n = 0;
        if (r.expression) {
            EXPECT_FALSE(brk_cycle_quiet(bp, &n)) << "not tested yet";
        }
        dev_step_cycle(d.dev); // the first test keeps its steps
        d.st()->cycle_count = 0x100;
        dev_make_current(d.dev);
        EXPECT_EQ(brk_cycle_quiet(bp, &n), r.quiet);
        if (r.quiet) {
            EXPECT_EQ(n, r.n);
        }
        EXPECT_EQ(d.st()->cycle_count, 0x100u) << "the search leaves the count as it was";
    }
}

TEST_F(Brk, ExecuteActionRunsItsCommandAndStops) {
    loop_program();
    cmd("break p:$45 x break #7 p:$40");
    d.start(0x40);
    d.run(1000);
    EXPECT_EQ(d.st()->pc, 0x45u);
    EXPECT_NE(find(7), nullptr);
    EXPECT_TRUE(transcript_has("Break #1 p:$45 x  break #7 p:$40;dev:0"));
}

TEST_F(Brk, ActionCommandThatStepsIntoAnotherActionRunsBoth) {
    // The first action steps the device onto the second breakpoint, whose
    // action runs inside the first one's.
    loop_program();
    cmd("break p:$45 x step");
    cmd("break p:$46 x break #7 p:$40");
    d.start(0x40);
    d.run(1000);
    EXPECT_EQ(d.st()->pc, 0x46u);
    EXPECT_EQ(d.st()->insn_count, 4u);
    ASSERT_NE(find(7), nullptr);
    EXPECT_STREQ(find(1)->command, "step");
    EXPECT_STREQ(find(2)->command, "break #7 p:$40");
}

TEST_F(Brk, ActionThatDeletesItsBreakpointEndsTheCheckSafely) {
    loop_program();
    cmd("break p:$45 x break off");
    cmd("break p:$45 i1");
    d.start(0x40);
    d.run(1000);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(d.st()->pc, 0x45u);
}

TEST_F(Brk, LaterBreakpointsOfTheBoundaryRunAfterAnActionDeletesOne) {
    // Breakpoints 1 to 3 all hit at $45; 1's action removes a breakpoint.
    // Those left after it are still tested at that boundary.
    struct {
        const char *action;
        int cnt1, cnt2;
    } cases[] = {
        {.action = "break #1 off", .cnt1 = 1, .cnt2 = 1},
        {.action = "break #2 off", .cnt1 = 0, .cnt2 = 1},
        {.action = "break #1,2 off", .cnt1 = 0, .cnt2 = 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        cmd("break off");
        loop_program();
        cmd((std::string("break #1 p:$45 x ") + c.action).c_str());
        cmd("break #2 p:$45 i1");
        cmd("break #3 p:$45 i2");
        d.dbg()->cnt[0] = d.dbg()->cnt[1] = 0;
        d.start(0x40);
        d.run(1000);
        EXPECT_EQ(d.st()->pc, 0x45u);
        EXPECT_EQ(d.dbg()->cnt[0], c.cnt1);
        EXPECT_EQ(d.dbg()->cnt[1], c.cnt2);
    }
}

TEST_F(Brk, ActionThatDeletesItsDeviceEndsTheCycle) {
    fsim_device d1;
    d1.dev = 1;
    d1.make("dogwood-a");
    d1.program(0x40, {op_inc_a, op_inc_a, op_inc_a, op_debug});
    cmd_run_line(1, "break p:$42 x device dv1 x");
    d1.start(0x40);
    int n = 0;
    while (dev_debugs[1] && dev_debugs[1]->running && n++ < 100)
        dev_step_cycle(1);
    EXPECT_EQ(dev_states[1], nullptr);
    EXPECT_EQ(n, 2);
    EXPECT_NE(dev_states[0], nullptr);
}

} // namespace
