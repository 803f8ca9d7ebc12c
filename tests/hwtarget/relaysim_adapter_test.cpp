// The target adapter against relaysim: what it reads and writes is the
// simulated chip's content as relaysim dumps it, and runs go, halt, step
// and poll on the chip, through both JTAG paths of the server.
#include "relaysim_fixture.h"

#include "platform/tcp_link.h"

namespace {

// The IDCODE of a dogwood-a chip: version 1, part $D00A, maker $0F1.
constexpr uint32_t dogwood_a_idcode = 1u << 28 | 0xD00Au << 12 | 0x0F1u << 1 | 1;

// The parameter is the value of the server's --jtag option, so each TEST_P below runs once for
// "direct" and once for "portprobe" with the same expectations.
class RelaysimPathTest : public RelaysimTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override { start({"--jtag", GetParam()}); }
};

INSTANTIATE_TEST_SUITE_P(Jtag, RelaysimPathTest, ::testing::Values("direct", "portprobe"));

TEST_P(RelaysimPathTest, CoreRegistersAreTheChips)
{
    // Values are set through the control channel and read through the adapter, then the other way
    // round. A numbering mistake shared by the adapter's read and write would thus still be seen.
    ctl("set r0 1234");
    ctl("set r1 FEDC");
    ctl("set x0 ABCD");
    uint32_t v[4] = {};
    hw_target_status st = {};
    // Registers 25 and 26 are r0 and r1; 37 and 38, used below, are x0 and x1.
    ASSERT_EQ(hw_read_core_regs(0, 25, 2, v, &st), hw_result_ok);
    EXPECT_EQ(v[0], 0x1234u);
    EXPECT_EQ(v[1], 0xFEDCu);
    EXPECT_EQ(st.device_status, hw_status_debug);
    ASSERT_EQ(hw_read_core_regs(0, 37, 1, v, &st), hw_result_ok);
    EXPECT_EQ(v[0], 0xABCDu);

    const uint32_t w[2] = {0x1234, 0x8765};
    ASSERT_EQ(hw_write_core_regs(0, 37, 2, w, &st), hw_result_ok);
    EXPECT_EQ(chip_reg("x0"), 0x1234u);
    EXPECT_EQ(chip_reg("x1"), 0x8765u);
    // A register the driver refuses is a failure, not success.
    EXPECT_EQ(hw_read_core_regs(0, 82, 1, v, &st), hw_result_failed);
}

TEST_P(RelaysimPathTest, DebugPortRunSkipsOtlcrAndReadsTheIdAlone)
{
    // The filling shows which entries the call leaves alone.
    uint32_t v[22];
    for (uint32_t &x : v)
        x = 0xDEAD;
    // Taking the lines also empties the log, so the lines read after the call begin with its own
    // requests.
    served();
    ASSERT_EQ(hw_read_emport_regs(0, 0, 22, v, nullptr), hw_result_ok);
    // The fields add up to 0x1D00A1E3: 1 in the top four bits, $D00A above bit 12, $0F1 shifted up
    // by one, and the lowest bit set.
    EXPECT_EQ(v[20], dogwood_a_idcode);
    // The run starts at register 61, so entry 21 would be register 82, the one refused in the test
    // above. The call skips it, leaves its entry as it was and still succeeds.
    EXPECT_EQ(v[21], 0xDEADu);
    std::vector<std::string> lines = served();
    ASSERT_GE(lines.size(), 2u);
    // Here w8 is the count and w10 the first register. Entry 20 is register 61 + 20 = 81 and is
    // read by itself first; the second request then takes the 20 registers 61 to 80.
    EXPECT_EQ(lines[0], "read_registers 0/0/0 w8=1 w10=81 -> 0");
    EXPECT_EQ(lines[1], "read_registers 0/0/0 w8=20 w10=61 -> 0");
}

TEST_P(RelaysimPathTest, MemoryWordsAreTheChips)
{
    const uint32_t x[3] = {0x1234, 0xABCD, 0x0001};
    // The second argument picks the memory: 0 is p, 1 is x and 2 is y, as the checks through the
    // control channel show.
    ASSERT_EQ(hw_write_target_words(0, 1, 0x40, 3, x, nullptr), hw_result_ok);
    EXPECT_EQ(chip_mem('x', 0x40, 3), (std::vector<uint32_t>{0x1234, 0xABCD, 0x0001}));
    // Program words are 24 bits wide. All bits set, only the lowest and only the highest would
    // show a lost or misplaced byte.
    const uint32_t p[4] = {0x123456, 0xFFFFFF, 0x000001, 0x800000};
    ASSERT_EQ(hw_write_target_words(0, 0, 0x100, 4, p, nullptr), hw_result_ok);
    EXPECT_EQ(chip_mem('p', 0x100, 4), (std::vector<uint32_t>(p, p + 4)));
    std::vector<std::string> lines = served();
    ASSERT_GE(lines.size(), 2u);
    // Three x words of two bytes each make w8=6, with w6=2 as the width and w7=64 for address
    // 0x40. The result after the arrow is cut off before comparing.
    EXPECT_EQ(lines[0].substr(0, lines[0].find(" ->")),
              "write_memory 0/0/0 w5=1 w6=2 w7=64 w8=6 +6");

    // 0xF333 has its top bit set and must come back as 0x0000F333, not sign-extended.
    poke('y', 0x20, {0x1111, 0x2222, 0xF333});
    uint32_t back[4] = {};
    ASSERT_EQ(hw_read_target_words(0, 2, 0x20, 3, back, nullptr), hw_result_ok);
    EXPECT_EQ(std::vector<uint32_t>(back, back + 3),
              (std::vector<uint32_t>{0x1111, 0x2222, 0xF333}));
    ASSERT_EQ(hw_read_target_words(0, 0, 0x100, 4, back, nullptr), hw_result_ok);
    EXPECT_EQ(std::vector<uint32_t>(back, back + 4), std::vector<uint32_t>(p, p + 4));

    served();
    ASSERT_EQ(hw_fill_target_words(0, 0, 0x180, 10, 0x123456, nullptr), hw_result_ok);
    // Eleven words are read after a fill of ten, so the last one shows that the fill stopped in
    // time.
    EXPECT_EQ(chip_mem('p', 0x180, 11), (std::vector<uint32_t>{0x123456, 0x123456, 0x123456,
                                                              0x123456, 0x123456, 0x123456,
                                                              0x123456, 0x123456, 0x123456,
                                                              0x123456, 0}));
    lines = served();
    ASSERT_GE(lines.size(), 1u);
    // The length is given in bytes, 10 words of 3, but the request carries the three-byte pattern
    // only once.
    EXPECT_EQ(lines[0], "fill_memory 0/0/0 w6=3 w7=384 w8=30 +3 -> 0");
}

TEST_P(RelaysimPathTest, GoHaltStepAndPoll)
{
    // A program that stops by itself, and one that never stops.
    poke('p', 0x40, {insn_move_x0, 0x0B0C, insn_nop, insn_debug});
    // The jump at 0x81 takes two words and leads to itself, so only a halt ends this program.
    poke('p', 0x80, {insn_nop, insn_jmp, 0x81});
    hw_target_status st = {};
    int stopped = 1;
    // The chip is in debug mode already, but no run was started, so there is no stop to report.
    ASSERT_EQ(hw_relay_poll_stop(0, &stopped), hw_result_ok);
    EXPECT_EQ(stopped, 0);

    ASSERT_EQ(hw_relay_go_at(0, 0x40, &st), hw_result_ok);
    EXPECT_TRUE(hw_adapter_running());
    ASSERT_TRUE(wait_stop());
    EXPECT_FALSE(hw_adapter_running());
    EXPECT_EQ(chip_reg("x0"), 0x0B0Cu);
    uint32_t pc = 0;
    ASSERT_EQ(hw_read_core_regs(0, 45, 1, &pc, &st), hw_result_ok);
    // The move fills 0x40 and 0x41, the nop 0x42 and the debug instruction 0x43. The pc is left
    // one past the instruction that stopped the core.
    EXPECT_EQ(pc, 0x44u);

    ASSERT_EQ(hw_relay_go_at(0, 0x80, &st), hw_result_ok);
    EXPECT_EQ(st.device_status, hw_status_executing);
    ASSERT_EQ(hw_relay_poll_stop(0, &stopped), hw_result_ok);
    EXPECT_EQ(stopped, 0);
    ASSERT_EQ(hw_relay_halt(0, 1, &st), hw_result_ok);
    EXPECT_EQ(st.device_status, hw_status_debug);
    ASSERT_EQ(hw_read_core_regs(0, 45, 1, &pc, &st), hw_result_ok);
    // The halt can catch the two-word jump at different points, so a range is checked, not one
    // address.
    EXPECT_GE(pc, 0x81u);
    EXPECT_LE(pc, 0x83u);

    // Steps from a written pc: one instruction each.
    poke('p', 0xC0, {insn_nop, insn_nop, insn_nop, insn_nop});
    const uint32_t at = 0xC0;
    ASSERT_EQ(hw_write_core_regs(0, 45, 1, &at, &st), hw_result_ok);
    ASSERT_EQ(hw_relay_step(0, 1, &st), hw_result_ok);
    // A step returns before its stop has been seen, so the pc is read only after waiting for it.
    ASSERT_TRUE(wait_stop());
    ASSERT_EQ(hw_read_core_regs(0, 45, 1, &pc, &st), hw_result_ok);
    EXPECT_EQ(pc, 0xC1u);
    ASSERT_EQ(hw_relay_step(0, 2, &st), hw_result_ok);
    ASSERT_TRUE(wait_stop());
    ASSERT_EQ(hw_read_core_regs(0, 45, 1, &pc, &st), hw_result_ok);
    EXPECT_EQ(pc, 0xC3u);
}

// ---- The server's own semantics (direct path only)

class RelaysimDirectTest : public RelaysimTest {
protected:
    void SetUp() override { start(); }
    std::vector<uint32_t> status_bytes()
    {
        uint32_t v[6] = {};
        // Reading takes the event bytes, so a second call does not show them again. EXPECT is used
        // because ASSERT cannot return from a function that yields a value.
        EXPECT_EQ(hw_relay_status(1, v), hw_result_ok);
        return std::vector<uint32_t>(v, v + 6);
    }
};

TEST_F(RelaysimDirectTest, StatusBytesReportOnceWhatHappened)
{
    // Before anything: debug mode, nothing to report, no notification yet.
    EXPECT_EQ(status_bytes(), (std::vector<uint32_t>{0, 0, 0, 0, 0, 255}));

    // A core that stops by itself after go: bytes 1 and 2, reported once.
    poke('p', 0x40, {insn_nop, insn_debug});
    ASSERT_EQ(hw_write_core_regs(0, 45, 1, std::vector<uint32_t>{0x40}.data(), nullptr),
              hw_result_ok);
    // A go without the adapter's refreshes, which would take the bytes.
    ASSERT_EQ(relay_req_go(hw_core_handle(1)), relay_ok);
    int64_t deadline = tcp_now_ms() + 10000;
    std::vector<uint32_t> b;
    // The reading that shows the stop is also the one that clears it, so it has to be kept in b; a
    // fresh reading for the checks below would find zeros. The deadline turns a missing stop into
    // a failed check in place of an endless loop.
    do
        b = status_bytes();
    while (b[1] == 0 && tcp_now_ms() < deadline);
    EXPECT_EQ(b[0], relay_mode_debug);
    EXPECT_EQ(b[1], 1u);
    EXPECT_EQ(b[2], 1u);
    EXPECT_EQ(status_bytes(), (std::vector<uint32_t>{0, 0, 0, 0, 0, 255}));

    // A halt changes the run state but is no stop by itself (the refresh
    // after the halt is the first to report it).
    poke('p', 0x80, {insn_jmp, 0x80});
    ASSERT_EQ(hw_relay_go_at(0, 0x80, nullptr), hw_result_ok);
    // Thrown away on purpose: it takes whatever the go has left to report, so that the change seen
    // after the halt is the halt's own.
    status_bytes();
    hw_target_status st = {};
    ASSERT_EQ(hw_relay_halt(0, 1, &st), hw_result_ok);
    EXPECT_EQ(st.status_byte[1], 0u);
    EXPECT_EQ(st.status_byte[2], 1u);
    // The halt's refresh, whose bytes were checked just above in st, has already taken the change.
    EXPECT_EQ(status_bytes()[2], 0u);

    // An outside reset: byte 3; into user mode also a run-state change.
    // (The core then runs from its reset address over empty memory; the
    // debug instruction at $41 is taken out of its way.)
    poke('p', 0x40, {insn_jmp, 0x40});
    ctl("reset user");
    b = status_bytes();
    EXPECT_EQ(b[0], relay_mode_execute);
    EXPECT_EQ(b[2], 1u);
    EXPECT_EQ(b[3], 1u);
    EXPECT_EQ(status_bytes()[3], 0u);
    ctl("reset debug");
    b = status_bytes();
    EXPECT_EQ(b[0], relay_mode_debug);
    EXPECT_EQ(b[3], 1u);
}

TEST_F(RelaysimDirectTest, NotificationsAreRecordedAndFiveArmsADelayedGo)
{
    poke('p', 0x40, {insn_nop, insn_nop, insn_debug});
    ASSERT_EQ(hw_write_core_regs(0, 45, 1, std::vector<uint32_t>{0x40}.data(), nullptr),
              hw_result_ok);
    ASSERT_EQ(hw_notify_state(1, 2), hw_result_ok);
    ASSERT_EQ(hw_relay_resume(0, 0, 0, nullptr), hw_result_ok);
    EXPECT_EQ(status_bytes()[4], 1u);
    // This is a second reading and the value is still there: byte 5 is not cleared by being read,
    // unlike bytes 1 to 3.
    EXPECT_EQ(status_bytes()[5], 2u);
    std::string state = ctl("state");
    EXPECT_NE(state.find("armed=1"), std::string::npos) << state;
    EXPECT_NE(state.find("notes=2"), std::string::npos) << state;
    EXPECT_EQ(relay_req_notify(hw_core_handle(1), 3), relay_invalid_parameter);

    // Nothing ran before the outside start.
    EXPECT_NE(ctl("state").find("mode=0 running=0"), std::string::npos);
    // The first start uses up the armed go; the second finds nothing armed and returns 0.
    EXPECT_EQ(ctl("start"), "1");
    EXPECT_EQ(ctl("start"), "0");
    int64_t deadline = tcp_now_ms() + 10000;
    while (ctl("state").find("running=1") != std::string::npos && tcp_now_ms() < deadline)
        ;
    // The debug instruction is at 0x42, and the pc again stands one past it.
    EXPECT_EQ(chip_reg("pc"), 0x43u);
}

TEST_F(RelaysimDirectTest, ResetModesAndStepCountOnTheWire)
{
    hw_target_status st = {};
    served();
    // This combination is refused before anything goes out, as the empty log shows.
    EXPECT_EQ(hw_set_reset_mode(0, 2, 1, &st), hw_result_failed);
    EXPECT_TRUE(served().empty());

    ASSERT_EQ(hw_set_reset_mode(0, 2, 0, &st), hw_result_ok);
    EXPECT_EQ(st.device_status, hw_status_executing);
    EXPECT_TRUE(hw_adapter_running());
    ASSERT_EQ(hw_set_reset_mode(0, 0, 3, &st), hw_result_ok);
    EXPECT_EQ(st.device_status, hw_status_debug);
    EXPECT_FALSE(hw_adapter_running());
    std::vector<std::string> lines = served();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "reset_run 0/0/0 -> 0");
    bool debug_reset = false;
    // The line is looked for anywhere in the log because other requests may come between the two
    // resets.
    for (const std::string &l : lines)
        debug_reset |= l == "reset_debug 0/0/0 -> 0";
    EXPECT_TRUE(debug_reset);

    ASSERT_EQ(hw_relay_step(0, 70000, &st), hw_result_ok);
    lines = served();
    ASSERT_FALSE(lines.empty());
    // The count goes out in 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(lines[0], "step 0/0/0 w9=4464 -> 0");
    ASSERT_TRUE(wait_stop());
}

TEST_F(RelaysimDirectTest, SilentServerTimesOutAndAClosedOneFails)
{
    ASSERT_EQ(hw_set_relay_timeout(1), hw_result_ok);
    uint32_t v = 0;
    ctl("silent on");
    int64_t begun = tcp_now_ms();
    EXPECT_EQ(hw_read_core_regs(0, 25, 1, &v, nullptr), hw_result_timeout);
    EXPECT_LT(tcp_now_ms() - begun, 8000);
    ctl("silent off");
    // Without this the next read would return a time-out at once, although the server answers
    // again.
    relay_clear_stall(slot); // as before the next command
    EXPECT_EQ(hw_read_core_regs(0, 25, 1, &v, nullptr), hw_result_ok);

    // Events on the way are skipped.
    ctl("event");
    ctl("event");
    EXPECT_EQ(hw_read_core_regs(0, 25, 1, &v, nullptr), hw_result_ok);

    ctl("close");
    // A closed connection gives a plain failure at once, unlike the silent server's time-out.
    EXPECT_EQ(hw_read_core_regs(0, 25, 1, &v, nullptr), hw_result_failed);
}

TEST_F(RelaysimDirectTest, VersionClockAndChain)
{
    char text[80] = {};
    ASSERT_EQ(hw_relay_version(text, sizeof text), hw_result_ok);
    EXPECT_NE(std::string(text).find("{4.03}"), std::string::npos) << text;
    ASSERT_EQ(hw_set_clock(1, 18600), hw_result_ok);
    // The simulated chip reports a quarter of the value set: 18600 / 4 = 4650.
    EXPECT_NE(ctl("state").find("clock=4650"), std::string::npos);

    uint32_t count = 0, types[4] = {};
    // No room is given for triples, which is enough here because a type 2 core has none.
    ASSERT_EQ(relay_req_get_chain(slot, 0, &count, 4, types, 0, nullptr), relay_ok);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(types[0], 2u);
    const uint32_t same[1] = {2}, other[1] = {1};
    // The chain is fixed by the server, so setting it only succeeds when it names what is there. A
    // different type is a bad parameter, and a second converter a bad handle.
    EXPECT_EQ(relay_req_set_chain(slot, 0, 1, same, nullptr), relay_ok);
    EXPECT_EQ(relay_req_set_chain(slot, 0, 1, other, nullptr), relay_invalid_parameter);
    EXPECT_EQ(relay_req_set_chain(slot, 1, 1, same, nullptr), relay_invalid_handle);
}

}  // namespace
