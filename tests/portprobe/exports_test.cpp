// portprobe through its exports, loaded with dlopen as the Relay loads it,
// on the simulated port with a TAP model behind it.
#include <dlfcn.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <set>

#include "sim_host.h"

namespace pt {
namespace {

// The eight data pins 2 to 9 are bits 0 to 7 of the data register, so pin n is bit n - 2: pin 9
// gives 1 << 7.
constexpr uint8_t pin2 = 1 << 0, pin6 = 1 << 4, pin9 = 1 << 7;

TEST_F(SimPortTest, OpenSetsPowerAndTrstHighAndTheAuxPinLow)
{
    const api &m = module();
    // The value comes to 0x6F: pins 9 and 6 low, pin 2 high. That is the opposite of what opening
    // must leave, so the check below holds only if opening wrote these pins itself.
    lpt1.record.data = 0xFF & ~pin9 & ~pin6;  // what the port held before
    lpt1.record.data |= pin2;
    EXPECT_EQ(m.JtagDrv_Open(1), 0);
    EXPECT_EQ(lpt1.record.data & (pin9 | pin6 | pin2), pin9 | pin6);
    // Reopening writes the pins again, whatever the port held meanwhile.
    lpt1.record.data = 0;
    EXPECT_EQ(m.JtagDrv_Open(1), 0);
    EXPECT_EQ(lpt1.record.data & (pin9 | pin6 | pin2), pin9 | pin6);
    // Pin 2 is where the two ways of opening differ: init_jtag_controller leaves it high,
    // JtagDrv_Open low.
    EXPECT_EQ(m.init_jtag_controller(1), 0);
    EXPECT_EQ(lpt1.record.data & (pin9 | pin6 | pin2), pin9 | pin6 | pin2);
    EXPECT_TRUE(take_periods().empty());  // opening clocks nothing
}

TEST_F(SimPortTest, PortNumbersUseTheirLow16BitsAndOddBasesAreNoPort)
{
    const api &m = module();
    sim_port base;
    // The odd base is offered too, so its refusal below can't be put down to a missing port; it
    // has to come from the number itself.
    offered_ports()[0x378] = &base;
    offered_ports()[0x379] = &base;
    EXPECT_EQ(m.JtagDrv_Open(0x10378), 0);
    // 0x10378 & 0xFFFF is 0x378. Data writes on this record prove that the high half was dropped
    // and that this port was the one opened.
    EXPECT_NE(base.record.data_writes, 0u);
    for (uint32_t n : {0u, 5u, 0x379u, 2u})
        EXPECT_EQ(m.JtagDrv_Open(n), -1) << n;
    // Only the even base and LPT2 were asked for; 0, 5 and $379 are no port.
    EXPECT_EQ(asked_ports(), (std::vector<uint32_t>{0x378, 2}));
}

TEST_F(SimPortTest, AFailedOpenLeavesEveryPinExportWithoutEffect)
{
    const api &m = module();
    sim_port wrong_version;
    // The version is one too high. The check of data_writes further down shows that a port refused
    // for its version gets no pin write at all.
    wrong_version.record.version = pp_sim_port_version + 1;
    offered_ports()[3] = &wrong_version;
    ASSERT_EQ(m.JtagDrv_Open(1), 0);
    // Taken while port 1 is still open. The comparison at the end therefore also covers closing
    // it: neither the close nor the calls after it may write its data register.
    uint64_t writes = lpt1.record.data_writes;
    EXPECT_EQ(m.JtagDrv_Open(3), -1);  // closes port 1 first
    // The result is 0 although LPT2 isn't offered and JtagDrv_Open would return -1 for it. A
    // caller can't tell from this export whether a port is open.
    EXPECT_EQ(m.init_jtag_controller(2), 0);
    EXPECT_EQ(wrong_version.record.data_writes, 0u);

    uint8_t in[3] = {0xAA, 0xBB, 0xCC};
    // 20 bits take (20 + 7) / 8 = 3 bytes, so the whole array is cleared even with no port to read
    // from.
    m.scan_in(1, 20, in, 1);
    EXPECT_EQ(in[0] | in[1] | in[2], 0);  // in bytes come back zeroed
    std::fill(in, in + 3, 0x55);
    // 9 bits take 2 bytes, so the third must keep its 0x55. The same buffer serves as out and in.
    m.scan_io(0, 9, in, in, 1);
    EXPECT_EQ(in[0] | in[1], 0);
    EXPECT_EQ(in[2], 0x55);
    m.scan_out(1, 8, in, 1);
    m.write_pin(1);
    EXPECT_EQ(m.state_move(2), 0);
    EXPECT_EQ(m.reset_tap(1, 1), 0);
    EXPECT_EQ(lpt1.record.data_writes, writes);
    EXPECT_EQ(lpt1.record.status_reads, 0u);
}

TEST_F(SimPortTest, PortFailuresShowWhereAnExportHasAResult)
{
    const api &m = module();
    ASSERT_NO_FATAL_FAILURE(open_in_idle());
    // From here the simulated port turns requests down while it is still open, which is a
    // different case from having no port: the exports reach it and fail.
    lpt1.record.refuse = 1;
    EXPECT_EQ(m.state_move(2), 0);
    EXPECT_EQ(m.reset_tap(0, 1), 0);
    // The bytes start as 0xFF so that a scan which left them alone on failure would show.
    uint8_t in[2] = {0xFF, 0xFF};
    m.scan_in(1, 16, in, 1);
    EXPECT_EQ(in[0] | in[1], 0);  // nothing was read
    EXPECT_EQ(m.JtagDrv_Open(1), -1);
    lpt1.record.refuse = 0;
    EXPECT_EQ(m.state_move(1), 0);  // that opening left the port closed
    EXPECT_EQ(m.JtagDrv_Open(1), 0);
    EXPECT_EQ(m.state_move(1), 1);
}

TEST_F(SimPortTest, ResetClocksFiveTmsHighAndTheMoveToItsEndState)
{
    const api &m = module();
    ASSERT_EQ(m.JtagDrv_Open(1), 0);  // (a first opening writes pin 9 before TRST)
    int pulses = lpt1.t.trst_pulses;
    // The first argument is cut to its low byte: 0x100 becomes 0, so TRST stays still and the
    // reset is done by TMS alone. Five clocks with TMS high reach Test-Logic-Reset from whatever
    // state the TAP is in.
    EXPECT_NE(m.reset_tap(0x100, 1), 0);  // only the low byte is the TRST flag
    EXPECT_EQ(take_periods(), tms_periods({1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(lpt1.t.trst_pulses, pulses);
    EXPECT_EQ(lpt1.t.chain.state, jtag_run_test_idle);

    EXPECT_NE(m.reset_tap(1, 0), 0);
    EXPECT_EQ(lpt1.t.trst_pulses, pulses + 1);
    // Five ones are the reset itself. The sixth is the move from state 0 to state 0, whose row is
    // a single clock with TMS high, which keeps the TAP where it is.
    EXPECT_EQ(take_periods(), tms_periods({1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(lpt1.t.chain.state, jtag_test_logic_reset);
}

struct move_case {
    // These are the state codes the exports take: 0 Test-Logic-Reset, 1 Run-Test/Idle, 2 Pause-DR,
    // 3 Pause-IR. The tms list is in clock order, and lands is the state the TAP model must show
    // afterwards.
    int from, to;
    std::initializer_list<int> tms;
    jtag_tap_state lands;
};

TEST_F(SimPortTest, MovesClockTheirTableRowAndRememberTheState)
{
    const api &m = module();
    ASSERT_EQ(m.JtagDrv_Open(1), 0);
    // As an example, 1 to 2 with TMS 1, 0, 1, 0 passes Select-DR-Scan, Capture-DR and Exit1-DR and
    // stops in Pause-DR. Going from 2 to 2 isn't empty: it leaves the pause, passes Update-DR and
    // makes a full round through Capture-DR.
    const move_case cases[] = {
        {.from = 1, .to = 1, .tms = {0}, .lands = jtag_run_test_idle},
        {.from = 0, .to = 0, .tms = {1}, .lands = jtag_test_logic_reset},
        {.from = 1, .to = 2, .tms = {1, 0, 1, 0}, .lands = jtag_pause_dr},
        {.from = 2, .to = 2, .tms = {1, 1, 1, 0, 1, 0}, .lands = jtag_pause_dr},
        {.from = 3, .to = 1, .tms = {1, 1, 0}, .lands = jtag_run_test_idle},
        {.from = 0, .to = 3, .tms = {0, 1, 1, 0, 1, 0}, .lands = jtag_pause_ir},
        {.from = 2, .to = 0, .tms = {1, 1, 1, 1, 1}, .lands = jtag_test_logic_reset},
    };
    for (const move_case &c : cases) {
        // The reset's end state puts both the TAP and the module's remembered state at the start
        // of the move. Its own periods are thrown away next, so that just the move is compared.
        ASSERT_NE(m.reset_tap(0, c.from), 0);
        take_periods();
        EXPECT_EQ(m.state_move(c.to), 1) << c.from << "->" << c.to;
        EXPECT_EQ(take_periods(), tms_periods(c.tms)) << c.from << "->" << c.to;
        EXPECT_EQ(lpt1.t.chain.state, c.lands) << c.from << "->" << c.to;
    }
}

TEST_F(SimPortTest, EmptyMovesOnlySetTheRememberedState)
{
    const api &m = module();
    ASSERT_NO_FATAL_FAILURE(open_in_idle());
    // state_jump changes the remembered state without a clock and returns it, cut to the low byte:
    // 0x104 gives 4. The TAP itself stays in Run-Test/Idle.
    EXPECT_EQ(m.state_jump(0x104), 4);
    // From 4 to 5 the table has no clocks, yet the call counts as a success and the module now
    // remembers 5. The next call does the same with 6, a code whose row and column are empty.
    EXPECT_EQ(m.state_move(5), 1);
    EXPECT_EQ(m.state_move(6), 1);
    EXPECT_EQ(m.state_move(2), 1);  // from 6: nothing
    EXPECT_EQ(m.state_move(200), 1);
    EXPECT_TRUE(take_periods().empty());
    EXPECT_EQ(m.state_jump(5), 5);
    EXPECT_EQ(m.state_move(1), 1);  // row 5 now: Exit1-IR to Run-Test/Idle
    // Only the clocks are compared, not the state reached: the jump didn't move the TAP, so it
    // really started from Run-Test/Idle and not from Exit1-IR.
    EXPECT_EQ(take_periods(), tms_periods({1, 0}));
}

TEST_F(SimPortTest, AMoveAfterOneIntoAShiftStateLeavesShiftFirst)
{
    const api &m = module();
    ASSERT_NO_FATAL_FAILURE(open_in_idle());
    EXPECT_EQ(m.state_move(4), 1);
    EXPECT_EQ(take_periods(), tms_periods({1, 0, 0}));
    EXPECT_EQ(lpt1.t.chain.state, jtag_shift_dr);
    EXPECT_EQ(m.state_move(1), 1);
    // The table's rows for 4 and 5 start in Exit1, but a plain move into Shift-DR leaves the TAP
    // in Shift. One extra clock with TMS high therefore comes first, then the row 1, 0 through
    // Update-DR to Run-Test/Idle.
    EXPECT_EQ(take_periods(), tms_periods({1, 1, 0}));
    EXPECT_EQ(lpt1.t.chain.state, jtag_run_test_idle);

    EXPECT_EQ(m.state_move(5), 1);
    EXPECT_EQ(lpt1.t.chain.state, jtag_shift_ir);
    take_periods();
    EXPECT_EQ(m.state_move(2), 1);
    // The first 1 leaves Shift-IR for Exit1-IR. The rest goes through Update-IR, Select-DR-Scan,
    // Capture-DR and Exit1-DR to Pause-DR.
    EXPECT_EQ(take_periods(), tms_periods({1, 1, 1, 0, 1, 0}));
    EXPECT_EQ(lpt1.t.chain.state, jtag_pause_dr);
}

struct scan_case {
    // Only the low byte chooses the register: 0x201 is a DR scan, while 0x100 has a low byte of 0
    // and is an IR scan.
    uint32_t dr;
    unsigned bits;
    // It is 3 for DR (TMS 1, 0, 0) and 4 for IR, which needs one more clock to get past
    // Select-DR-Scan.
    unsigned lead;  // periods before the first bit
};

TEST_F(SimPortTest, ScansClockTheMoveTheBitsAndTheEndMove)
{
    const api &m = module();
    ASSERT_EQ(m.JtagDrv_Open(1), 0);
    const scan_case cases[] = {
        {.dr = 1, .bits = 1, .lead = 3},     {.dr = 1, .bits = 8, .lead = 3},
        {.dr = 0x201, .bits = 13, .lead = 3}, {.dr = 0, .bits = 4, .lead = 4},
        {.dr = 0x100, .bits = 9, .lead = 4},
    };
    for (const scan_case &c : cases) {
        ASSERT_NE(m.reset_tap(0, 1), 0);
        take_periods();
        uint8_t out[2] = {0x5A, 0x13};
        m.scan_out(c.dr, c.bits, out, 1);
        std::vector<period> p = take_periods();
        // The 2 stands for the end move from Exit1 through Update to Run-Test/Idle. The 13-bit DR
        // scan therefore takes 3 + 13 + 2 = 18 periods.
        ASSERT_EQ(p.size(), c.lead + c.bits + 2) << c.dr << "/" << c.bits;
        std::vector<period> want = c.lead == 3 ? tms_periods({1, 0, 0}) : tms_periods({1, 1, 0, 0});
        // Bits leave from bit 0 of byte 0 upwards, so 0x5A goes out as 0, 1, 0, 1, 1, 0, 1, 0. TMS
        // is high on the last bit because the clock that shifts it also takes the TAP from Shift
        // to Exit1.
        for (unsigned i = 0; i < c.bits; i++)
            want.push_back({.tms = i + 1 == c.bits, .tdi = bool(out[i / 8] >> (i % 8) & 1)});
        for (period e : tms_periods({1, 0}))
            want.push_back(e);
        EXPECT_EQ(p, want) << c.dr << "/" << c.bits;
        EXPECT_EQ(lpt1.t.chain.state, jtag_run_test_idle);
    }
}

TEST_F(SimPortTest, ScanIoReadsTheIdcodeLeastSignificantByteFirst)
{
    const api &m = module();
    ASSERT_NO_FATAL_FAILURE(open_in_idle());
    uint8_t ir = 0x5, in[5] = {};
    m.scan_io(0, 4, &ir, in, 1);  // no instruction of the device: BYPASS
    EXPECT_EQ(in[0], 0x01);        // the capture ends in binary 01
    // The scan ended in state 1, so it passed Update-IR and the device has taken over the 4 bits.
    EXPECT_EQ(lpt1.t.chain.devices[0].instruction, 5u);
    ir = 2;
    m.scan_io(0, 4, &ir, in, 1);
    // This byte lies just behind the 32 bits asked for and shows whether the scan writes too far.
    in[4] = 0xEE;
    uint64_t requests = lpt1.record.requests;
    // A null out pointer is accepted here. The four bytes form 0x4BA00477 with the lowest byte
    // first, since the register leaves the device from its bit 0.
    m.scan_io(1, 32, nullptr, in, 1);
    EXPECT_EQ(lpt1.record.requests, requests + 1);  // one scan, one request
    EXPECT_EQ(in[0], 0x77);
    EXPECT_EQ(in[1], 0x04);
    EXPECT_EQ(in[2], 0xA0);
    EXPECT_EQ(in[3], 0x4B);
    EXPECT_EQ(in[4], 0xEE);  // nothing past the count's bytes

    // scan_in holds TDI high, so the 4 bits following the IDCODE are ones from the scan itself.
    // They make 0x0F, and the upper half of the old 0xEE has to go.
    m.scan_in(1, 36, in, 1);  // 32 bits of IDCODE, then the ones shifted in behind
    EXPECT_EQ(in[3], 0x4B);
    EXPECT_EQ(in[4], 0x0F);   // bits above the count are cleared
}

// A device with a 16-bit register under instruction 3 that keeps what a
// scan left in it.
struct latch_chip {
    uint16_t value = 0x0F0F;
    // This is the history of updates, in order. It shows a scan that ended without passing
    // Update-DR, which value alone could not.
    std::vector<uint16_t> updates;
    static unsigned capture(void *ctx, uint32_t ins, uint8_t *bits)
    {
        auto *c = static_cast<latch_chip *>(ctx);
        // The length returned is that of the register captured; for instructions other than 3 this
        // chip offers none.
        if (ins != 3)
            return 0;
        // The low byte goes first because the chain shifts from bit 0 of the first byte. The
        // update hook puts the bytes together in the same order.
        bits[0] = uint8_t(c->value);
        bits[1] = uint8_t(c->value >> 8);
        return 16;
    }
    static void update(void *ctx, uint32_t, const uint8_t *bits, unsigned)
    {
        auto *c = static_cast<latch_chip *>(ctx);
        c->value = uint16_t(bits[0] | bits[1] << 8);
        c->updates.push_back(c->value);
    }
    static constexpr jtag_device_hooks hooks = {.capture_dr = capture, .update_dr = update};
};

TEST_F(SimPortTest, ScanInShiftsOnesAndScanOutShiftsTheOutBits)
{
    const api &m = module();
    // The chip is declared before the port so that it is destroyed after it: the port's chain
    // keeps its address as ctx.
    latch_chip chip;
    sim_port port;
    ASSERT_EQ(jtag_chain_add(port.t.chain, {.name = "latch", .ir_length = 4, .hooks = &latch_chip::hooks,
                                            .ctx = &chip}), 0);
    offered_ports()[2] = &port;
    ASSERT_EQ(m.JtagDrv_Open(2), 0);
    ASSERT_NE(m.reset_tap(1, 1), 0);
    uint8_t ir = 3;
    m.scan_out(0, 4, &ir, 1);
    uint8_t in[2] = {};
    // This scan changes the register as well as reading it: 0x0F0F comes out while sixteen ones go
    // in, and the end move through Update-DR stores 0xFFFF.
    m.scan_in(1, 16, in, 1);
    EXPECT_EQ(in[0] | in[1] << 8, 0x0F0F);
    const uint8_t out[2] = {0x34, 0x12};
    m.scan_out(1, 16, out, 1);
    // The register is captured before the shift, so the 0x1234 read back comes from the scan_out
    // before this one. Its own out bits stay unlatched.
    m.scan_io(1, 16, out, in, 2);  // ends in Pause-DR: no update
    EXPECT_EQ(chip.updates, (std::vector<uint16_t>{0xFFFF, 0x1234}));
    EXPECT_EQ(in[0] | in[1] << 8, 0x1234);
    EXPECT_EQ(port.t.chain.state, jtag_pause_dr);
}

TEST_F(SimPortTest, AZeroBitScanClocksNothing)
{
    const api &m = module();
    ASSERT_NO_FATAL_FAILURE(open_in_idle());
    uint64_t writes = lpt1.record.data_writes;
    uint8_t in = 0xA5;
    // A count of 0 returns with the buffer untouched. That differs from a scan that fails for want
    // of a port, which clears the bytes its count covers.
    m.scan_io(1, 0x10000, &in, &in, 1);  // the count's low 16 bits are 0
    m.scan_in(0, 0, &in, 1);
    m.scan_out(1, 0, &in, 1);
    EXPECT_TRUE(take_periods().empty());
    EXPECT_EQ(lpt1.record.data_writes, writes);
    EXPECT_EQ(in, 0xA5);
    EXPECT_EQ(m.state_move(1), 1);  // still in state 1
    // A single clock with TMS low is the row from 1 to 1, so none of the empty scans altered the
    // remembered state.
    EXPECT_EQ(take_periods(), tms_periods({0}));
}

TEST_F(SimPortTest, SpeedSetsTheRepeatCountByThresholds)
{
    const api &m = module();
    // The pairs sit on both sides of each threshold, such as 190 giving 1 and 189 giving 2.
    // 0xFFFFFFFF giving 0 shows that the speed is compared as unsigned; as -1 it would give the
    // slowest setting.
    const std::pair<uint32_t, int32_t> cases[] = {
        {0xFFFFFFFF, 0}, {380, 0}, {379, 1}, {190, 1}, {189, 2}, {125, 2}, {124, 4}, {72, 4},
        {71, 8},         {40, 8},  {39, 16}, {22, 16}, {21, 32}, {11, 32}, {10, 64}, {0, 64},
    };
    for (auto [speed, repeat] : cases)
        EXPECT_EQ(m.jtag_speed(speed), repeat) << speed;
}

// Everything one export sends to the port from the same starting point.
struct traffic {
    // These are the raw data writes with their repeats, while periods holds the TCK periods the
    // model made of them. The test needs both: the first must grow with the repeat count, the
    // second must not.
    std::vector<uint8_t> pin_writes;
    std::vector<period> periods;
    uint8_t in[4];
    uint64_t requests;
};

using port_op = void (*)(const api &, uint8_t *);

struct repeat_case {
    const char *name;
    port_op op;
    // Their number doesn't depend on the repeat count, so they are taken off before the rest is
    // compared. With w single writes and one batch, the counts are w + 1 and 3w + 1.
    uint64_t batches;  // requests that carry a whole move or scan
};

TEST_F(SimPortTest, EveryWriteGoesOutRepeatPlusOneTimesBatchedOrNot)
{
    const api &m = module();
    auto run = [&](uint32_t speed, port_op op) {
        // Opening and reset run at repeat 0 in both runs, and the speed under test is set after
        // them. The recordings are then cleared, so that what remains comes from op alone.
        m.jtag_speed(380);
        EXPECT_EQ(m.JtagDrv_Open(1), 0);
        EXPECT_NE(m.reset_tap(0, 1), 0);
        m.jtag_speed(speed);
        lpt1.t.pin_writes.clear();
        lpt1.t.periods.clear();
        // Zeroing matters for the operations that don't touch in: their four bytes still have to
        // compare equal between the runs.
        traffic t = {};
        uint64_t requests = lpt1.record.requests;
        op(m, t.in);
        t.requests = lpt1.record.requests - requests;
        t.pin_writes = lpt1.t.pin_writes;
        t.periods = take_periods();
        return t;
    };
    const repeat_case cases[] = {
        {.name = "reset_tap", .op = [](const api &a, uint8_t *) { a.reset_tap(1, 0); }, .batches = 1},
        {.name = "write_pin", .op = [](const api &a, uint8_t *) { a.write_pin(1); a.write_pin(0); }, .batches = 0},
        {.name = "state_move", .op = [](const api &a, uint8_t *) { a.state_move(3); }, .batches = 1},
        {.name = "scan_io", .op = [](const api &a, uint8_t *in) {
             const uint8_t o[4] = {0x12, 0x34, 0x56, 0x78};
             a.scan_io(1, 30, o, in, 1);
         }, .batches = 1},
        {.name = "scan_out", .op = [](const api &a, uint8_t *) {
             const uint8_t o = 0x9;
             a.scan_out(0, 4, &o, 1);
         }, .batches = 1},
    };
    for (const repeat_case &c : cases) {
        traffic once = run(380, c.op);
        // A speed of 150 lies between 125 and 189 and gives repeat 2, so a write goes out three
        // times.
        traffic thrice = run(150, c.op);
        ASSERT_FALSE(once.pin_writes.empty()) << c.name;
        // The repeats of one write must follow it directly: a, b becomes a, a, a, b, b, b.
        // Repeating the whole sequence instead would add TCK edges and clock the TAP further.
        std::vector<uint8_t> expanded;
        for (uint8_t w : once.pin_writes)
            expanded.insert(expanded.end(), 3, w);
        EXPECT_EQ(thrice.pin_writes, expanded) << c.name;
        EXPECT_EQ(thrice.periods, once.periods) << c.name;
        EXPECT_TRUE(std::equal(once.in, once.in + 4, thrice.in)) << c.name;
        // Writes outside a batch are a request each.
        EXPECT_EQ(thrice.requests - c.batches, 3 * (once.requests - c.batches)) << c.name;
    }
}

TEST_F(SimPortTest, ATckPeriodCostsTwoWrites)
{
    const api &m = module();
    ASSERT_NO_FATAL_FAILURE(open_in_idle());
    uint64_t writes = lpt1.record.data_writes;
    uint8_t out[8] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    m.scan_out(1, 64, out, 1);
    // There are 3 + 64 + 2 = 69 periods, hence 138 writes. A change of TMS or TDI must share the
    // write that lowers TCK; a write of its own would break this count.
    EXPECT_EQ(lpt1.record.data_writes - writes, 2 * (3 + 64 + 2u));
    m.write_pin(0);  // already low, but this write carries TCK's falling edge
    writes = lpt1.record.data_writes;
    m.write_pin(0);
    EXPECT_EQ(lpt1.record.data_writes, writes);
}

TEST_F(SimPortTest, LongScansAtTheSlowestSpeedCaptureEveryBit)
{
    // One device in BYPASS: each bit comes back one place later, behind
    // its 0.  At repeat 64 a bit takes 131 port accesses, so these scans
    // go out in many requests; the count of a scan is its low 16 bits.
    const api &m = module();
    EXPECT_EQ(m.jtag_speed(0), 64);
    ASSERT_NO_FATAL_FAILURE(open_in_idle());
    uint8_t ir = 0xF;
    m.scan_out(0, 4, &ir, 1);
    std::mt19937 rng(88);
    for (uint32_t count : {65535u, 100000u}) {
        // 100000 & 0xFFFF is 34464, so the second scan is shorter than the first.
        unsigned bits = count & 0xFFFF;
        // The extra byte in the input buffer is a guard: it must still be 0xCD when the scan is
        // done.
        std::vector<uint8_t> out((bits + 7) / 8), in(out.size() + 1, 0xCD);
        for (uint8_t &b : out)
            b = uint8_t(rng());
        uint64_t requests = lpt1.record.requests;
        m.scan_io(1, count, out.data(), in.data(), 1);
        // A bit costs 2 * 65 writes and one read, which makes the 131. For 65535 bits that is
        // 8,585,085 accesses and a lower bound of 56 requests.
        EXPECT_GE(lpt1.record.requests - requests, bits * 131u / 155648 + 1);
        unsigned wrong = 0;
        for (unsigned i = 0; i < bits; i++) {
            // Bit 0 is the 0 that BYPASS captures; from then on bit i must equal out bit i - 1. A
            // bit lost or doubled where one request ends and the next begins would shift the
            // comparison from there on.
            bool want = i > 0 && (out[(i - 1) / 8] >> ((i - 1) % 8) & 1);
            wrong += (in[i / 8] >> (i % 8) & 1) != want;
        }
        EXPECT_EQ(wrong, 0u) << count;
        EXPECT_EQ(in[out.size()], 0xCD) << count;
        // This applies to 65535 bits, which leave 7 in the last byte, so its top bit must be
        // clear. 34464 is a multiple of 8 and has no spare bits.
        if (bits % 8) {
            EXPECT_EQ(in[bits / 8] >> (bits % 8), 0) << count;
        }
        EXPECT_EQ(lpt1.t.chain.state, jtag_run_test_idle);
    }
}

TEST_F(SimPortTest, VersionDelayAndTheNoOps)
{
    const api &m = module();
    uint32_t major = 0, minor = 0;
    m.JtagDrv_Version(&major, &minor);
    EXPECT_EQ(major, 2u);
    EXPECT_EQ(minor, 2u);

    auto t0 = std::chrono::steady_clock::now();
    m.os_delay(65537);  // the low 16 bits: 1 ms
    auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(waited, std::chrono::milliseconds(1));
    // The upper limit is wide enough for a busy machine and still catches a delay that used the
    // full 65537 ms, about 65 seconds.
    EXPECT_LT(waited, std::chrono::seconds(10));

    // The no-ops share one function under several names, so comparing addresses covers the ones
    // that aren't called below.
    void *one = module_symbol("jtag_divisor");
    for (const char *name : {"jtag_driver_configuration", "jtag_get_base_address",
                             "jtag_set_base_address", "release_to_os", "scan_chain_position"})
        EXPECT_EQ(module_symbol(name), one) << name;
    ASSERT_EQ(m.JtagDrv_Open(1), 0);
    uint64_t writes = lpt1.record.data_writes;
    m.jtag_divisor();
    m.release_to_os();
    EXPECT_EQ(lpt1.record.data_writes, writes);
}

TEST(PortprobeModule, ExportsExactlyTheTwentyTwoFunctions)
{
    std::string command = std::string(DSP_NM) + " -D --defined-only '" PORTPROBE_MODULE "'";
    FILE *p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::set<std::string> names;
    char line[512];
    while (fgets(line, sizeof line, p)) {
        char address[64], kind[8], name[256];
        // A defined symbol is printed as address, kind and name. Lines without three fields are
        // passed over, and the widths leave room for the terminating zero in each buffer.
        if (sscanf(line, "%63s %7s %255s", address, kind, name) == 3)
            names.insert(name);
    }
    // A failing nm is caught here; otherwise it would show up as a confusing list of missing
    // names.
    ASSERT_EQ(pclose(p), 0);
    const std::set<std::string> want = {
        "JtagDrv_Close",  "JtagDrv_Open",      "JtagDrv_Version",    "Jtag_ShutdownController",
        "init_jtag_controller", "jtag_divisor", "jtag_driver_configuration",
        "jtag_get_base_address", "jtag_logging_off", "jtag_logging_on", "jtag_set_base_address",
        "jtag_speed",     "os_delay",          "release_to_os",      "reset_tap",
        "scan_chain_position", "scan_in",      "scan_io",            "scan_out",
        "state_jump",     "state_move",        "write_pin",
    };
    EXPECT_EQ(want.size(), 22u);
    // Comparing whole sets fails for an extra export as well as for a missing one.
    EXPECT_EQ(names, want);
}

TEST(PortprobeModule, WithoutTheSimulatedPortLptOneIsAParportDevice)
{
    // With a real port present the openings below could succeed and drive its pins, so the test
    // steps aside.
    if (access("/dev/parport0", F_OK) == 0)
        GTEST_SKIP() << "this machine has a parallel port";
    unsetenv(PP_SIM_PORT_ENV);
    EXPECT_EQ(module().JtagDrv_Open(1), -1);
    EXPECT_EQ(module().JtagDrv_Open(0x378), -1);
    // The variable has to hold more than just some text: "0" leaves the simulated port off, and
    // the opening fails as it did without the variable.
    setenv(PP_SIM_PORT_ENV, "0", 1);
    EXPECT_EQ(module().JtagDrv_Open(1), -1);
    EXPECT_EQ(module().state_move(1), 0);
}

}  // namespace
}  // namespace pt
