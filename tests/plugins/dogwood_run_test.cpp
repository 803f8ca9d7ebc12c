// The dogwood driver's run control on the simulated chip: the mode, go to a
// DEBUG, to a hardware breakpoint and through a step with the pc the
// driver derives checked against the simulator's, the pending pc's jump,
// halts, the host's notice of debug mode, and the pc derivation's rules.
#include "dogwood_fixture.h"

namespace dt {
namespace {

// Polls the mode as a host does until the core is in debug mode; false
// when it is not within `polls`.
bool wait_for_stop(const cdrv_ops *ops, int polls = 200)
{
    for (int i = 0; i < polls; i++) {
        relay_core_mode mode = 99;
        if (ops->cdrv_get_state(0, &mode) != relay_ok)
            return false;
        if (mode == relay_mode_debug)
            return true;
    }
    return false;
}

TEST_F(DogwoodTest, TheModeIsTheStatusCapture)
{
    struct row {
        uint32_t capture;
        relay_status result;
        relay_core_mode mode;
    };
    const row rows[] = {{1, relay_ok, relay_mode_execute},
                        {5, relay_ok, relay_mode_sleep},
                        {9, relay_ok, relay_mode_wait},
                        {13, relay_ok, relay_mode_debug},
                        {3, relay_cable_disconnected, 77},
                        {0, relay_cable_disconnected, 77},
                        {15, relay_cable_disconnected, 77}};
    for (const row &r : rows) {
        relay_core_mode mode = 77;
        chip.captures = {r.capture};
        EXPECT_EQ(ops->cdrv_get_state(0, &mode), r.result) << r.capture;
        EXPECT_EQ(mode, r.mode) << r.capture;
        // In debug mode with a valid cache: nothing but the status.
        EXPECT_EQ(trace(), (lines{"select 1", status(r.capture)})) << r.capture;
    }
    EXPECT_EQ(ops->cdrv_get_state(0, nullptr), relay_invalid_parameter);
    EXPECT_TRUE(trace().empty());

    // An invalid cache is reloaded: twenty debug-port reads.
    ASSERT_EQ(ops->cdrv_enter_debug(0, 0), relay_ok);
    EXPECT_EQ(trace(), (lines{"select 1", "select 1"}));
    relay_core_mode mode = 77;
    ASSERT_EQ(ops->cdrv_get_state(0, &mode), relay_ok);
    lines t = trace();
    EXPECT_EQ(t.size(), 2 + 20 * 3u);
    EXPECT_EQ(count(t, "DR8 92"), 8);
}

TEST_F(DogwoodTest, ARunningCoreOnWaitOrStopShowsItsMode)
{
    assemble(0x40, {"wait"});
    assemble(0x50, {"stop"});
    relay_core_mode mode = 77;
    write_reg(45, 0x40);
    ASSERT_EQ(ops->cdrv_go(0), relay_ok);
    ASSERT_EQ(ops->cdrv_get_state(0, &mode), relay_ok);
    EXPECT_EQ(mode, relay_mode_wait);
    ASSERT_EQ(ops->cdrv_halt(0), relay_ok);
    write_reg(45, 0x50);
    ASSERT_EQ(ops->cdrv_go(0), relay_ok);
    ASSERT_EQ(ops->cdrv_get_state(0, &mode), relay_ok);
    EXPECT_EQ(mode, relay_mode_sleep);
}

TEST_F(DogwoodTest, GoToADebugThenAHardwareBreakpointThenAFiveInstructionStep)
{
    uint32_t end = assemble(0x40, {"move #$1234,x0", "move x0,x:$10", "nop", "debug",
                                   "move x:$20,x1", "move x0,y:$30", "inc a", "inc a", "inc a",
                                   "inc a", "inc a", "inc a"});
    assemble(end, {"jmp $4c"});
    write_reg(45, 0x40);
    trace();

    // Go: the core stops on the DEBUG at $44.
    ASSERT_EQ(ops->cdrv_go(0), relay_ok);
    lines t = trace();
    EXPECT_EQ(t, join({{"select 1", status()}, port_read(0, 24, 0), port_write(0, 24, 0),
                       port_write(0x0A, 24, 0x0AF080), port_write(0x6A, 24, 0x40)}));
    ASSERT_TRUE(wait_for_stop(ops));
    EXPECT_EQ(dogwood_chip_pc(chip), 0x45u);
    EXPECT_EQ(read_reg(45), dogwood_chip_pc(chip));
    EXPECT_EQ(read_reg(61) & 0x1C, 0x04u);                // a debug instruction stopped it
    EXPECT_EQ((read_reg(72) - 1) & 0xFFFF, 0x44u);        // the stop address
    EXPECT_EQ(sim_reg("x0"), 0x1234u);

    // The memory breakpoint unit: an x read at $20, comparator 1 alone.
    write_reg(66, 0x20);
    write_reg(67, 0x20);
    write_reg(64, 0);
    write_reg(65, 2 | 2 << 2 | 1 << 4 | 1 << 10);
    ASSERT_EQ(ops->cdrv_go(0), relay_ok);
    ASSERT_TRUE(wait_for_stop(ops));
    EXPECT_EQ(dogwood_chip_pc(chip), 0x46u);
    EXPECT_EQ(read_reg(45), dogwood_chip_pc(chip));
    EXPECT_EQ(read_reg(61) & 0x1C, 0x08u);
    EXPECT_EQ((read_reg(72) - 1) & 0xFFFF, 0x45u);
    EXPECT_EQ(sim_reg("x1"), sim_mem(1, 0x20));

    // Five instructions traced.
    write_reg(65, 0);
    uint64_t before = chip.instructions;
    uint32_t a = sim_reg("a1");
    ASSERT_EQ(ops->cdrv_step(0, 5), relay_ok);
    EXPECT_EQ(chip.instructions - before, 5u);
    EXPECT_EQ(dogwood_chip_pc(chip), 0x4Bu);
    EXPECT_EQ(read_reg(45), dogwood_chip_pc(chip));
    EXPECT_EQ(read_reg(61) & 0x1C, 0x10u);
    EXPECT_EQ(read_reg(69), 0u);   // the trace counter ran out
    EXPECT_EQ(sim_reg("a1"), a);   // a counts in a0 first; four incs came after the moves
    EXPECT_EQ(sim_reg("a0"), 4u);
    EXPECT_TRUE(chip.faults.empty()) << chip.faults[0];
}

TEST_F(DogwoodTest, AStepOfOneAfterAPcWriteJumpsAndCountsTheJump)
{
    assemble(0x60, {"inc a", "inc a"});
    set_sim_reg("a0", 0);
    write_reg(45, 0x60);
    trace();
    ASSERT_EQ(ops->cdrv_step(0, 1), relay_ok);
    lines t = trace();
    lines head = join({{"select 1", status()}, port_read(18, 17, 0), port_read(0, 24, 0),
                       port_write(0x00, 24, 1), port_write(0x0D, 16, 1),
                       port_write(0x0A, 24, 0x0AF080), port_write(0x6A, 24, 0x60)});
    ASSERT_GE(t.size(), head.size());
    EXPECT_EQ(lines(t.begin(), t.begin() + long(head.size())), head);
    EXPECT_EQ(sim_reg("a0"), 1u);   // the jump, then one instruction
    EXPECT_EQ(dogwood_chip_pc(chip), 0x61u);
    EXPECT_EQ(read_reg(45), 0x61u);
    // Without a pending pc the count is the count.
    ASSERT_EQ(ops->cdrv_step(0, 1), relay_ok);
    EXPECT_EQ(count(trace(), "DR16 0000"), 1);   // otc := 0
    EXPECT_EQ(sim_reg("a0"), 2u);
    EXPECT_EQ(read_reg(45), 0x62u);
}

TEST_F(DogwoodTest, StepAndGoNeedDebugModeAndACount)
{
    EXPECT_EQ(ops->cdrv_step(0, 0), relay_invalid_parameter);
    EXPECT_EQ(trace(), lines{"select 1"});
    assemble(0x40, {"nop", "jmp $40"});
    write_reg(45, 0x40);
    ASSERT_EQ(ops->cdrv_go(0), relay_ok);
    trace();
    EXPECT_EQ(ops->cdrv_step(0, 1), relay_core_not_responding);
    EXPECT_EQ(trace(), (lines{"select 1", status(1)}));
    EXPECT_EQ(ops->cdrv_go(0), relay_core_not_responding);
    EXPECT_EQ(trace(), (lines{"select 1", status(1)}));
    chip.captures = {7};
    EXPECT_EQ(ops->cdrv_go(0), relay_cable_disconnected);
    EXPECT_EQ(chip.mode, dogwood_mode_execute);
}

TEST_F(DogwoodTest, AHaltRequestsDebugModeAndReloadsTheCache)
{
    assemble(0x40, {"inc a", "jmp $40"});
    write_reg(45, 0x40);
    ASSERT_EQ(ops->cdrv_go(0), relay_ok);
    dogwood_chip_run(chip, 7);
    trace();
    ASSERT_EQ(ops->cdrv_halt(0), relay_ok);
    lines t = trace();
    lines request = {"select 1", status(1), "IR4 6"};
    for (int i = 0; i < 20; i++)
        request.push_back("IR4 7");
    request.push_back(status());
    ASSERT_EQ(t.size(), request.size() + 20 * 3);
    EXPECT_EQ(lines(t.begin(), t.begin() + long(request.size())), request);
    EXPECT_EQ(chip.requests, 20u);
    EXPECT_EQ(read_reg(45), dogwood_chip_pc(chip));
    // Halting a halted core with a valid cache reads the status alone.
    trace();
    ASSERT_EQ(ops->cdrv_halt(0), relay_ok);
    EXPECT_EQ(trace(), (lines{"select 1", status()}));
}

// Running in batches (as the Relay stand-in runs the chip): the core runs
// on between the host's calls, a halt stops it mid-loop with the pc the
// simulator has, and a go resumes the loop there: N loop instructions
// since the start leave a0 = (N + 2) / 3 and the pc at the N % 3rd.
TEST_F(DogwoodTest, ABatchRunningCoreHaltsAndResumesWhereItStopped)
{
    chip.lockstep = 0;
    chip.batch = 1000;
    assemble(0x40, {"inc a", "nop", "jmp $40"});
    const uint32_t loop_pc[3] = {0x40, 0x41, 0x42};
    for (const char *part : {"a0", "a1", "a2"})
        set_sim_reg(part, 0);
    write_reg(45, 0x40);
    uint64_t start = chip.instructions + 1;   // the jump to $40 is one of its own
    ASSERT_EQ(ops->cdrv_go(0), relay_ok);
    for (int round = 0; round < 3; round++) {
        relay_core_mode mode = 77;
        ASSERT_EQ(ops->cdrv_get_state(0, &mode), relay_ok);
        EXPECT_EQ(mode, relay_mode_execute);
        ASSERT_EQ(ops->cdrv_halt(0), relay_ok);
        ASSERT_EQ(chip.mode, dogwood_mode_debug);
        uint64_t n = chip.instructions - start;
        EXPECT_GE(n, 1000u * (round + 1));   // a batch at least at each scan
        EXPECT_EQ(sim_reg("a0"), uint32_t((n + 2) / 3)) << round;
        EXPECT_EQ(dogwood_chip_pc(chip), loop_pc[n % 3]) << round;
        EXPECT_EQ(read_reg(45), dogwood_chip_pc(chip)) << round;
        EXPECT_EQ(read_reg(1), 0u) << round;   // a1: a read while halted mid-loop
        ASSERT_EQ(ops->cdrv_go(0), relay_ok);
    }
    EXPECT_TRUE(chip.faults.empty()) << chip.faults[0];
}

TEST_F(DogwoodTest, AHaltThatGetsNoAnswerGivesUpAfter101Polls)
{
    assemble(0x40, {"jmp $40"});
    write_reg(45, 0x40);
    ASSERT_EQ(ops->cdrv_go(0), relay_ok);
    chip.ignore_requests = true;
    trace();
    EXPECT_EQ(ops->cdrv_halt(0), relay_core_not_responding);
    lines t = trace();
    EXPECT_EQ(count(t, status(1)), 1 + 101);
    EXPECT_EQ(count(t, "yield"), 10);
    EXPECT_EQ(t.back(), status(1));
    // The cache stays invalid: the stop is reloaded once it comes.
    chip.ignore_requests = false;
    dogwood_chip_stop(chip);
    relay_core_mode mode;
    ASSERT_EQ(ops->cdrv_get_state(0, &mode), relay_ok);
    EXPECT_EQ(count(trace(), "DR8 92"), 8);
}

TEST_F(DogwoodTest, AnExecutedWordWaitsTenPollsWithOneYield)
{
    chip.stall_at = int64_t(chip.executed) + 1;
    chip.stall_captures = 10;
    uint32_t v = 0;
    EXPECT_EQ(ops->cdrv_read_register(0, 0, &v), relay_core_not_responding);
    lines t = trace();
    EXPECT_EQ(count(t, status(1)), 10);
    EXPECT_EQ(count(t, "yield"), 1);
    EXPECT_EQ(t.back(), "yield");
    // Nine slow polls are waited out.
    chip.stall_at = int64_t(chip.executed) + 1;
    chip.stall_captures = 9;
    EXPECT_EQ(ops->cdrv_read_register(0, 0, &v), relay_ok);
    EXPECT_EQ(count(trace(), "yield"), 0);
}

TEST_F(DogwoodTest, EnteringDebugWithAReloadRestartsAtTheFetchAddress)
{
    assemble(0x70, {"inc a", "debug"});
    set_sim_reg("a0", 0);
    dogwood_chip_reset(chip, false);   // running from the reset address
    set_sim_reg("pc", 0x70);
    dogwood_chip_stop(chip);           // the host saw the chip stop by itself
    ASSERT_EQ(ops->cdrv_enter_debug(0, 1), relay_ok);
    EXPECT_EQ(read_reg(45), 0x70u);
    trace();
    ASSERT_EQ(ops->cdrv_go(0), relay_ok);
    lines t = trace();
    EXPECT_EQ(lines(t.end() - 6, t.end()),
              join({port_write(0x0A, 24, 0x0AF080), port_write(0x6A, 24, 0x70)}));
    ASSERT_TRUE(wait_for_stop(ops));
    EXPECT_EQ(sim_reg("a0"), 1u);
    EXPECT_EQ(read_reg(45), 0x72u);
}

TEST_F(DogwoodTest, AResetIntoDebugModeStopsAtTheResetAddress)
{
    uint32_t reset_pc = dogwood_chip_pc(chip);
    assemble(0x40, {"nop", "jmp $40"});
    write_reg(45, 0x40);
    ASSERT_EQ(ops->cdrv_go(0), relay_ok);
    dogwood_chip_run(chip, 5);
    dogwood_chip_reset(chip, true);
    ASSERT_EQ(ops->cdrv_enter_debug(0, 1), relay_ok);
    EXPECT_EQ(read_reg(45), reset_pc);
    EXPECT_EQ(read_reg(61) & 0x1C, 0u);
}

// The pipeline as the chip leaves it always gives the executed address;
// the other rules are reached with a pipeline set by hand.
TEST_F(DogwoodTest, ThePcFollowsTheTraceBufferOrTheFetchAddressWhenThePipelineIsEmpty)
{
    set_sim_mem(0, 0x120, 0x0E1234);   // one word by the length table
    set_sim_mem(0, 0x130, 0x0AF0A5);   // two words
    struct row {
        uint32_t opabex, opabfr, newest;
        bool newest_again;   // the newest entry was there at the last reload too
        uint32_t pc;
    };
    const row rows[] = {
        {0x100, 0x100, 0x120, false, 0x121},   // a new change of flow: after it
        {0x100, 0x100, 0x130, false, 0x132},
        {0x100, 0x100, 0x130, true, 0x100},    // seen before: opabex, fetch agrees
        {0x100, 0x101, 0x130, true, 0x0FF},    // fetch differs: one back
        {0x100, 0x101, 0x10130, false, 0x0FF}, // flagged entries do not count
    };
    for (const row &r : rows) {
        auto reload = [&] {
            chip.opabex = r.opabex;
            chip.opabdr = r.opabex;
            chip.opabfr = r.opabfr;
            chip.trace[dogwood_trace_entries - 1] = r.newest;
            ASSERT_EQ(ops->cdrv_enter_debug(0, 0), relay_ok);
            settle();
        };
        if (r.newest_again)
            reload();
        reload();
        EXPECT_EQ(read_reg(45), r.pc) << std::hex << r.newest;
        chip.trace[dogwood_trace_entries - 1] = 0;
        ASSERT_EQ(ops->cdrv_enter_debug(0, 0), relay_ok);
        settle();
    }
}

TEST_F(DogwoodTest, TheTraceBufferHoldsTheLastChangesOfFlowOldestFirst)
{
    assemble(0x40, {"jmp $50"});
    assemble(0x50, {"jsr $60"});
    assemble(0x60, {"rts"});
    assemble(0x51, {"debug"});
    uint32_t from = dogwood_chip_pc(chip);
    write_reg(45, 0x40);
    ASSERT_EQ(ops->cdrv_go(0), relay_ok);   // the jump pair runs at the old pc
    ASSERT_TRUE(wait_for_stop(ops));
    EXPECT_EQ(read_reg(76), 0u);
    EXPECT_EQ(read_reg(77), from);
    EXPECT_EQ(read_reg(78), 0x40u);
    EXPECT_EQ(read_reg(79), 0x50u);
    EXPECT_EQ(read_reg(80), 0x60u);   // the rts; the debug after it changed nothing
}

}  // namespace
}  // namespace dt
