// The cedar driver's view of the core's mode, its register cache and run
// control: status reads, refreshes, halt, go, step and enter_debug, with
// their scans checked line by line.
#include "cedar_fixture.h"

namespace ct {
namespace {

// Distinct values in every debug-port register and trace entry, and a
// stop at `pc` so the chip presents its pipeline and resume pair.
void fill_port(cedar_chip &c, uint32_t pc = 0x000400)
{
    // Each register gets a value that names its position, for example 0x100AAA at 0x0A, so a read
    // from the wrong place shows up as a mismatch.
    for (uint32_t s = 0; s < 32; s++)
        c.port[s] = 0x100000 + s * 0x111;
    for (uint32_t i = 0; i < cedar_trace_entries; i++)
        c.trace[i] = 0x000200 + i;
    // Bit 24 lies above the 24-bit address and is the entry's flag; one flagged entry among plain
    // ones shows whether the bit survives the read.
    c.trace[3] |= 1u << 24;
    c.regs[cedar_sr] = 0x000300;
    c.stop_opilr = 0x0A0B0C;
    c.stop_opdbr = 0x0D0E0F;
    c.pc = pc;
    cedar_chip_stop(c);
}

// Predicts what a refresh will find once the core has stopped, without stopping the real chip.
// Halt and step tests need this because their expected scans are built while the chip has yet to
// run or stop.
cedar_chip stopped_copy(const cedar_chip &c)
{
    cedar_chip e = c;
    cedar_chip_stop(e);
    return e;
}

TEST_F(CedarTest, GetStateRefreshesOnlyAnInvalidCache)
{
    fill_port(chip);
    lines want = join({{status()}, refresh(chip)});
    // 99 is a marker: finding relay_mode_debug afterwards proves that the call stored a mode.
    relay_core_mode mode = 99;
    ASSERT_EQ(ops->cdrv_get_state(0, &mode), relay_ok);
    EXPECT_EQ(mode, relay_mode_debug);
    EXPECT_EQ(trace(), want);
    ASSERT_EQ(ops->cdrv_get_state(0, &mode), relay_ok);
    // The first call filled the cache, so the second needs the status scan and nothing more.
    EXPECT_EQ(trace(), lines{status()});
    EXPECT_TRUE(chip.faults.empty()) << chip.faults[0];
}

TEST_F(CedarTest, RunningModesAndInvalidCaptures)
{
    struct row {
        cedar_chip_mode mode;
        uint32_t capture;
        relay_core_mode want;
    };
    for (row r : {row{cedar_mode_execute, 1, relay_mode_execute},
                  row{cedar_mode_sleep, 5, relay_mode_sleep},
                  row{cedar_mode_wait, 9, relay_mode_wait}}) {
        chip.mode = r.mode;
        relay_core_mode mode = 99;
        EXPECT_EQ(ops->cdrv_get_state(0, &mode), relay_ok);
        EXPECT_EQ(mode, r.want);
        EXPECT_EQ(trace(), lines{status(r.capture)});
    }
    // The four captures the driver accepts, 1, 5, 9 and 13, end in binary 01, as JTAG requires of
    // an instruction register capture. Each value in this list ends in other bits, so it cannot
    // come from a working chain.
    for (uint32_t capture : {0u, 2u, 3u, 4u, 7u, 15u}) {
        chip.captures.push_back(capture);
        relay_core_mode mode = 99;
        EXPECT_EQ(ops->cdrv_get_state(0, &mode), relay_core_not_responding) << capture;
        // A failed call leaves the caller's variable untouched.
        EXPECT_EQ(mode, 99u);
        EXPECT_EQ(trace(), lines{status(capture)});
    }
    relay_core_mode mode;
    // A null pointer and a device outside the table are refused before anything is scanned.
    EXPECT_EQ(ops->cdrv_get_state(0, nullptr), relay_invalid_parameter);
    EXPECT_EQ(ops->cdrv_get_state(1, &mode), relay_invalid_parameter);
    EXPECT_TRUE(trace().empty());
}

TEST_F(CedarTest, PortPositionsAndTraceBufferByRegisterNumber)
{
    fill_port(chip);
    const cedar_chip before = chip;   // ogdb and opdbr change as the refresh runs
    settle();
    // Port position for register numbers 45 to 65, indexed by n - 45. Registers 52 to 60 share
    // position 0x0E, and numbering then goes back to 0x0A: register 61 has index 16, which holds
    // 0x0A.
    const uint8_t selects[21] = {0x00, 0x01, 0x02, 0x05, 0x06, 0x09, 0x0D, 0x0E, 0x0E,
                                 0x0E, 0x0E, 0x0E, 0x0E, 0x0E, 0x0E, 0x0E, 0x0A, 0x0B,
                                 0x0F, 0x10, 0x11};
    for (uint32_t n = 45; n <= 65; n++)
        EXPECT_EQ(read_reg(n), before.port[selects[n - 45]]) << n;
    for (uint32_t n = 66; n <= 77; n++)
        EXPECT_EQ(read_reg(n), before.trace[n - 66]) << n;   // oldest first, flag in bit 24
    EXPECT_EQ(read_reg(78), before.port[0x0C]);
    // 21 port registers, 12 trace entries and register 78 make 34 reads, each costing one status
    // scan.
    EXPECT_EQ(trace(), lines(34, status()));   // the cache answers
}

TEST_F(CedarTest, HaltRequestsDebugModeAndRefreshes)
{
    chip.mode = cedar_mode_execute;
    fill_port(chip, 0x001234);
    // fill_port ends with a stop, so the running mode has to be set again; in debug mode the halt
    // would send no request.
    chip.mode = cedar_mode_execute;
    // A request scan captures the mode as it was before the request took effect. The first
    // therefore still shows 1, and a second is needed to see D.
    lines want = join({{status(1), "IR4 7 -> 1", "IR4 7 -> D"}, refresh(stopped_copy(chip))});
    ASSERT_EQ(ops->cdrv_halt(0), relay_ok);
    EXPECT_EQ(trace(), want);
    EXPECT_EQ(chip.mode, cedar_mode_debug);
    EXPECT_EQ(read_reg(80), 0x001234u);
}

TEST_F(CedarTest, HaltInDebugModeSendsNoRequestAndKeepsThePendingPc)
{
    settle();
    ASSERT_EQ(ops->cdrv_write_register(0, 80, 0x000777), relay_ok);
    // Without this the scans of the register write would be counted against the halt.
    trace();
    EXPECT_EQ(ops->cdrv_halt(0), relay_ok);
    EXPECT_EQ(trace(), lines{status()});
    EXPECT_EQ(chip.requests, 0u);
    EXPECT_EQ(read_reg(80), 0x000777u);
    EXPECT_EQ(trace(), lines{status()});   // and the cache stayed valid
}

TEST_F(CedarTest, HaltGivesUpAfterTwentyRequests)
{
    struct row {
        unsigned ignored;
        relay_status want;
        size_t request_scans;
    };
    // With 18 requests ignored the 19th stops the core and the 20th captures D, just within the
    // limit. With 19 ignored the 20th does stop it but still captures 1, so the driver has given
    // up by then.
    for (row r : {row{18, relay_ok, 20}, row{19, relay_core_not_responding, 20},
                  row{~0u, relay_core_not_responding, 20}}) {
        // Attaching device 0 builds a new table, so no row starts with the cache of the row
        // before.
        ASSERT_EQ(ops->cdrv_attach_device(0), relay_ok);
        chip.mode = cedar_mode_execute;
        chip.request_delay = r.ignored;
        EXPECT_EQ(ops->cdrv_halt(0), r.want) << r.ignored;
        lines t = trace();
        size_t requests = 0;
        for (const std::string &l : t)
            requests += l.rfind("IR4 7 -> ", 0) == 0;
        EXPECT_EQ(requests, r.request_scans) << r.ignored;
        // Entry 0 is the opening status scan, which puts the 20th request at index 20. relay_ok is
        // zero, so a non-zero want selects the failing capture.
        EXPECT_EQ(t[20], r.want ? "IR4 7 -> 1" : "IR4 7 -> D");
        chip.request_delay = 0;
    }
}

TEST_F(CedarTest, GoRestoresSrAndTraceBitAndResumes)
{
    fill_port(chip);
    chip.port[0x00] = 0x00F0F1;   // oscr with trace mode on
    cedar_chip_stop(chip);
    settle();
    // Status register first, then oscr is read and written back with bit 0 cleared and its other
    // bits kept, 0x00F0F1 to 0x00F0F0. The resume pair comes last because it sets the core
    // running, after which nothing more could be restored.
    lines want = join({exec_imm(0x05F439, 0x000300), port_read(0x80, 0x00F0F1),
                       port_write(0x00, 0x00F0F0), port_write(0x0A, 0x0A0B0C),
                       port_write(0x6A, 0x0D0E0F)});
    ASSERT_EQ(ops->cdrv_go(0), relay_ok);
    EXPECT_EQ(trace(), want);
    ASSERT_EQ(chip.exits.size(), 1u);
    EXPECT_FALSE(chip.exits[0].jump);
    EXPECT_EQ(chip.mode, cedar_mode_execute);
    relay_core_mode mode;
    EXPECT_EQ(ops->cdrv_get_state(0, &mode), relay_ok);
    EXPECT_EQ(mode, relay_mode_execute);
    EXPECT_TRUE(chip.faults.empty()) << chip.faults[0];
}

TEST_F(CedarTest, GoToAWrittenPcJumps)
{
    settle();
    ASSERT_EQ(ops->cdrv_write_register(0, 80, 0x000ABC), relay_ok);
    trace();
    ASSERT_EQ(ops->cdrv_go(0), relay_ok);
    lines t = trace();
    ASSERT_GE(t.size(), 4u);
    // Instead of the saved pair the driver writes a jump instruction and its target. Each port
    // write makes two trace lines, so the pair is the last four; the size check above keeps the
    // iterator arithmetic in range.
    EXPECT_EQ(lines(t.end() - 4, t.end()),
              join({port_write(0x0A, 0x0AF080), port_write(0x6A, 0x000ABC)}));
    EXPECT_EQ(chip.pc, 0x000ABCu);
}

TEST_F(CedarTest, StepOneRunsTheResumedInstruction)
{
    fill_port(chip, 0x000100);
    settle();
    cedar_chip after = chip;
    after.pc = 0x000101;
    after.port[0x00] |= 1;      // trace mode stays on until the next go
    after.port[0x0D] = 0;
    // Built before the step, since it reads oscr from the live chip and the step sets bit 0 there.
    lines want = join({exec_imm(0x05F439, 0x000300), port_read(0x80, chip.port[0]),
                       port_write(0x00, chip.port[0] | 1), port_write(0x0D, 0),
                       port_write(0x0A, 0x0A0B0C), port_write(0x6A, 0x0D0E0F), {status()},
                       refresh(stopped_copy(after))});
    ASSERT_EQ(ops->cdrv_step(0, 1), relay_ok);
    EXPECT_EQ(trace(), want);
    ASSERT_EQ(chip.exits.size(), 1u);
    EXPECT_EQ(chip.exits[0].trace_count, 0u);
    EXPECT_EQ(chip.exits[0].oscr & 1, 1u);
    EXPECT_EQ(read_reg(80), 0x000101u);
    EXPECT_TRUE(chip.faults.empty()) << chip.faults[0];
}

TEST_F(CedarTest, StepOneFromAWrittenPcCountsTheJump)
{
    fill_port(chip, 0x000100);
    settle();
    ASSERT_EQ(ops->cdrv_write_register(0, 80, 0x000200), relay_ok);
    ASSERT_EQ(ops->cdrv_step(0, 1), relay_ok);
    ASSERT_EQ(chip.exits.size(), 1u);
    EXPECT_TRUE(chip.exits[0].jump);
    EXPECT_EQ(chip.exits[0].data, 0x000200u);
    // The jump to 0x200 is itself an instruction, so the counter is 1 where a plain single step
    // has 0. The core runs the jump and then the word at 0x200, ending at 0x201.
    EXPECT_EQ(chip.exits[0].trace_count, 1u);
    EXPECT_EQ(read_reg(80), 0x000201u);
}

TEST_F(CedarTest, StepCounts)
{
    struct row {
        int32_t count;
        bool pc_pending;
        relay_status want;
        uint32_t trace_count;
    };
    // The counter is count - 1, plus 1 for the jump when a pc is pending, and must fit in 24 bits.
    // So 0x1000000 gives 0xFFFFFF without a pending pc but overflows with one. A count of 0 is
    // refused even with a pending pc, although the sum would be 0.
    const row rows[] = {
        {.count = 0, .pc_pending = false, .want = relay_invalid_parameter},
        {.count = -1, .pc_pending = false, .want = relay_invalid_parameter},
        {.count = 0, .pc_pending = true, .want = relay_invalid_parameter},
        {.count = 5, .pc_pending = false, .want = relay_ok, .trace_count = 4},
        {.count = 0x1000000, .pc_pending = false, .want = relay_ok, .trace_count = 0xFFFFFF},
        {.count = 0x1000001, .pc_pending = false, .want = relay_invalid_parameter},
        {.count = 0xFFFFFF, .pc_pending = true, .want = relay_ok, .trace_count = 0xFFFFFF},
        {.count = 0x1000000, .pc_pending = true, .want = relay_invalid_parameter},
    };
    for (const row &r : rows) {
        settle();
        if (r.pc_pending) {
            ASSERT_EQ(ops->cdrv_write_register(0, 80, 0x000010), relay_ok);
        }
        trace();
        // Exits add up over the rows, so each row compares against the number before its own step.
        size_t exits = chip.exits.size();
        EXPECT_EQ(ops->cdrv_step(0, r.count), r.want) << r.count;
        if (r.want) {
            EXPECT_TRUE(trace().empty()) << r.count;
            EXPECT_EQ(chip.exits.size(), exits);
            // The refused step leaves the written pc pending. Forgetting it here keeps the next
            // row from counting a jump it did not ask for.
            ASSERT_EQ(ops->cdrv_enter_debug(0, 0), relay_ok);
            continue;
        }
        ASSERT_EQ(chip.exits.size(), exits + 1);
        EXPECT_EQ(chip.exits.back().trace_count, r.trace_count) << r.count;
    }
}

TEST_F(CedarTest, StepThatNeverStopsAnswers5)
{
    settle();
    // Keeps the core running well beyond the number of polls the driver makes.
    chip.step_delay = 100;
    EXPECT_EQ(ops->cdrv_step(0, 1), relay_core_not_responding);
    lines t = trace();
    // 21 polls after leaving debug mode, then the refresh's own mode check.
    ASSERT_GE(t.size(), 22u);
    EXPECT_EQ(lines(t.end() - 22, t.end()), lines(22, status(1)));
}

TEST_F(CedarTest, EnterDebugForgetsTheCacheAndThePendingPc)
{
    fill_port(chip, 0x000500);
    settle();
    ASSERT_EQ(ops->cdrv_write_register(0, 80, 0x000999), relay_ok);
    trace();
    EXPECT_EQ(ops->cdrv_enter_debug(0, 0), relay_ok);
    // With 0 as its second argument the call sends no scans; it just drops what the driver
    // remembers.
    EXPECT_TRUE(trace().empty());
    lines want = refresh(chip);
    EXPECT_EQ(ops->cdrv_enter_debug(0, 1), relay_ok);
    // With 1 the refresh follows at once, without the status scan that get_state makes first.
    EXPECT_EQ(trace(), want);
    // The chip's own pc, not the discarded 0x000999.
    EXPECT_EQ(read_reg(80), 0x000500u);
}

// With the pipeline registers equal, the pc comes from the newest trace
// entry: a new entry without its flag points at the last instruction run,
// and the pc follows it by that instruction's length.
TEST_F(CedarTest, PcFromTheTraceBuffer)
{
    struct row {
        const char *what;
        uint32_t newest;      // trace entry after the second stop
        uint32_t opabfr;
        uint32_t word_at;     // the p word at the entry's address
        uint32_t want;
    };
    const uint32_t ex = 0x000300, old_entry = 0x000050;
    // Without a new unflagged entry the pc is ex - 1, or ex itself when opabfr equals it.
    // Otherwise it is the entry's address plus the length of the word there: 0x60 + 1 for the
    // one-word instruction, 0x60 + 2 for the jump. A word the driver does not know counts as two
    // words long.
    const row rows[] = {
        {.what = "no new entry", .newest = old_entry, .opabfr = 0x000302, .want = ex - 1},
        {.what = "no new entry, fetched = executed", .newest = old_entry, .opabfr = ex,
         .want = ex},
        {.what = "flagged entry", .newest = 0x1000060, .opabfr = 0x000302, .want = ex - 1},
        {.what = "one-word instruction", .newest = 0x000060, .opabfr = 0x000302,
         .word_at = 0x050400, .want = 0x000061},
        {.what = "two-word jump", .newest = 0x000060, .opabfr = 0x000302,
         .word_at = 0x0AF0A0, .want = 0x000062},
        {.what = "unknown word", .newest = 0x000060, .opabfr = 0x000302,
         .word_at = 0x123456, .want = 0x000062},
    };
    for (const row &r : rows) {
        // A new table also forgets the trace entry seen in the previous row, so old_entry is
        // learnt afresh below.
        ASSERT_EQ(ops->cdrv_attach_device(0), relay_ok);
        chip.pipeline_auto = false;
        // Equal values in these two registers are what sends the driver to the trace buffer for
        // the pc.
        chip.port[cedar_opabex] = chip.port[cedar_opabdr] = ex;
        chip.port[cedar_opabfr] = r.opabfr;
        // The buffer is ordered oldest first, so index 11 is the newest of its 12 entries.
        // Settling with old_entry in place lets the driver see it once; the change after that is
        // what makes an entry new.
        chip.trace[11] = old_entry;
        settle();
        chip.trace[11] = r.newest;
        // The mask takes off the flag, so 0x1000060 refers to address 0x60.
        chip.mem[0][r.newest & 0xFFFFFF] = r.word_at;
        // A forced refresh is needed, because get_state would find the cache valid and not look at
        // the trace again.
        ASSERT_EQ(ops->cdrv_enter_debug(0, 1), relay_ok);
        EXPECT_EQ(read_reg(80), r.want) << r.what;
    }
    EXPECT_TRUE(chip.faults.empty()) << chip.faults[0];
}

}  // namespace
}  // namespace ct
