// Stops inside a hardware loop on the simulated chip, driven through the
// target adapter as a debugger drives it: the FIR example's filter loop
// (examples/fir.lod), a do loop of eight passes over p:$4a..$50 whose rep
// at $4d runs the mac at $4e three times.  Each test checks lc and the pc
// at every stop against what the program does pass by pass.
#include "relaysim_fixture.h"

namespace {

constexpr uint32_t relay_lc = 7, relay_pc = 45;
// Debug-port block indices of ombc, obcr, omlr0 and omlr1.
constexpr int emport_ombc = 3;

constexpr uint32_t at_start = 0x40, at_body = 0x4a, at_rep = 0x4d, at_mac = 0x4e,
                   at_macr = 0x4f, at_la = 0x50;
constexpr uint32_t word_macr = 0x2050D3, word_move_out = 0x5E5D00;

class RelaysimLoopTest : public RelaysimTest {
protected:
    void SetUp() override
    {
        start({"--lockstep", "3"});
        poke('p', at_start, {0x300000, 0x0503A0, 0x340000, 0x0503A4, 0x61F400, 0x000100,
                             0x65F400, 0x000200, 0x060880, 0x000050, 0x44D900, 0x446000,
                             0xF09813, 0x0603A0, 0xF098D2, word_macr, word_move_out, 0x0C0051});
        poke('x', 0x100, {0x4000, 0, 0, 0, 0x2000, 0x2000, 0x2000, 0x2000});
        poke('y', 0, {0x0CCD, 0x199A, 0x2666, 0x3333});
    }
    uint32_t reg(uint32_t n)
    {
        uint32_t v = 0;
        EXPECT_EQ(hw_read_core_regs(0, n, 1, &v, nullptr), hw_result_ok);
        return v;
    }
    void write_p(uint32_t address, uint32_t word)
    {
        ASSERT_EQ(hw_write_target_words(0, 0, address, 1, &word, nullptr), hw_result_ok);
    }
    // The next stop as {pc, lc}.
    std::pair<uint32_t, uint32_t> stop()
    {
        EXPECT_TRUE(wait_stop());
        return {reg(relay_pc), reg(relay_lc)};
    }
    // Goes on from a stop as the debugger does when nobody wrote the pc.
    void resume() { ASSERT_EQ(hw_relay_go(0, 0, 0, nullptr), hw_result_ok); }
    using stops = std::vector<std::pair<uint32_t, uint32_t>>;
};

// The debug port's jump (a go or a step from a written pc) is no
// instruction of the loop: from a stop at la it counts no turn, so the
// passes go on one by one.
TEST_F(RelaysimLoopTest, JumpFromTheDebugPortCountsNoLoopTurn)
{
    write_p(at_macr, 0x000200);
    ASSERT_EQ(hw_relay_go_at(0, at_start, nullptr), hw_result_ok);
    EXPECT_EQ(stop(), std::make_pair(at_la, 8u)) << "pass 1, shown past the debug word";

    // A step from the written pc: the jump, then macr; the core stops at la.
    write_p(at_macr, word_macr);
    ASSERT_EQ(hw_write_core_regs(0, relay_pc, 1, &at_macr, nullptr), hw_result_ok);
    ASSERT_EQ(hw_relay_step(0, 1, nullptr), hw_result_ok);
    EXPECT_EQ(stop(), std::make_pair(at_la, 8u));

    // A go from la: the word there ends pass 1, pass 2 stops at $4c.
    write_p(at_body + 2, 0x000200);
    ASSERT_EQ(hw_relay_go_at(0, at_la, nullptr), hw_result_ok);
    EXPECT_EQ(stop(), std::make_pair(at_body + 3, 7u));
}

// A debug word that a repeat runs, or that is the last of the loop, stops
// the core before the run or the turn it ends is counted; going on by the
// resume pair completes it, so the next stop is the next run or pass.
TEST_F(RelaysimLoopTest, DebugWordsStopAtEveryRunAndPass)
{
    write_p(at_mac, 0x000200);
    ASSERT_EQ(hw_relay_go_at(0, at_start, nullptr), hw_result_ok);
    stops seen;
    for (int i = 0; i < 4; i++) {
        seen.push_back(stop());
        resume();
    }
    EXPECT_EQ(seen, (stops{{at_macr, 3}, {at_macr, 2}, {at_macr, 1}, {at_macr, 3}}));
    ASSERT_TRUE(wait_stop());
    EXPECT_EQ(reg(relay_lc), 2u) << "the next pass's second run";

    // A go from elsewhere ends the repeat under way.
    write_p(at_mac, 0xF098D2);
    write_p(at_la, 0x000200);
    ASSERT_EQ(hw_relay_go_at(0, at_start, nullptr), hw_result_ok);
    seen.clear();
    for (int i = 0; i < 3; i++) {
        seen.push_back(stop());
        resume();
    }
    EXPECT_EQ(seen, (stops{{at_la + 1, 8}, {at_la + 1, 7}, {at_la + 1, 6}}));
}

// The breakpoint unit on the program bus stops the core before the word
// whose fetch it matched, at its address; going on runs that word from the
// port (no fetch), so each stop is the next run or pass.
TEST_F(RelaysimLoopTest, ProgramBusBreakpointStopsBeforeTheFetchedWord)
{
    struct row {
        uint32_t address;
        stops want;
    };
    const row rows[] = {
        {at_rep, {{at_rep, 8}, {at_rep, 7}, {at_rep, 6}}},
        {at_mac, {{at_mac, 3}, {at_mac, 2}, {at_mac, 1}, {at_mac, 3}}},
        {at_la, {{at_la, 8}, {at_la, 7}, {at_la, 6}}},
    };
    for (const row &r : rows) {
        // pa bus, comparator 1 on reads equal to omlr0, either comparator.
        const uint32_t unit[4] = {0, 0x1 | 0x2 << 2 | 0x1 << 4 | 0x1 << 10, r.address, r.address};
        ASSERT_EQ(hw_write_emport_regs(0, emport_ombc, 4, unit, nullptr), hw_result_ok);
        ASSERT_EQ(hw_relay_go_at(0, at_start, nullptr), hw_result_ok);
        stops seen;
        for (size_t i = 0; i < r.want.size(); i++) {
            seen.push_back(stop());
            resume();
        }
        EXPECT_EQ(seen, r.want) << "at $" << std::hex << r.address;
        ASSERT_TRUE(wait_stop());
    }
}

} // namespace
